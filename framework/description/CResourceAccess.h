#pragma once
// The process-wide cache of resource libraries.
//
// Every resource handler of the process shares one CResourceAccess: the folder the libraries
// are taken from (that of the last handler made or set, the description folder) and the
// libraries loaded so far, by name. A library is loaded on first use, as a resource file (its
// code never runs and its imports are not resolved), and kept until the process ends; a library
// that failed to load is remembered as failed and never tried again in this process, even when
// the file appears later.
//
// Library names come from the device description and name files of the description folder:
// only a bare file name is accepted. A name that holds a path separator ("\", "/"), a drive
// colon (":") or "..", or that is empty, could reach a file outside that folder; it is refused
// and counts as a library that failed to load.
//
// One process-wide critical section guards the folder and the map; GetModule holds it while it
// loads a library. The instance is made by GetInstance on first use and destroyed at process
// exit (its destructor frees every loaded library). Tests: PlvResetProcessState() destroys it,
// so the next use starts with no library loaded.

#include "platform/types.h"

#include <map>
#include <string>
#include <string_view>

namespace Zqpf {

class CResourceAccess
{
public:
    // The process-wide instance, made on first use; never null.
    static CResourceAccess* GetInstance();

    CResourceAccess(const CResourceAccess&) = delete;
    CResourceAccess& operator=(const CResourceAccess&) = delete;
    // Frees every loaded library, under the critical section.
    virtual ~CResourceAccess();

    // The library `name` of the current folder: from the map when it was asked before (null
    // for one that failed), else loaded now from folder + "\" + name with LoadLibraryExW
    // (DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH) and entered in the map,
    // also when the load failed or the name is refused. While no folder is set nothing is
    // loaded or remembered (null). The module is owned by this cache; the caller must not
    // free it.
    HMODULE GetModule(const std::u16string& name);

    // The folder of the libraries (a Windows path, with or without its trailing backslash).
    void SetFolder(const std::u16string& folder);
    std::u16string GetFolder() const;

    // True when `name` is a bare file name that may be loaded from the folder (see above).
    static bool IsAcceptedLibraryName(std::u16string_view name);

private:
    CResourceAccess();

    std::u16string m_folder;
    // Compared unit by unit, with case; a null module marks a library that failed to load.
    std::map<std::u16string, HMODULE> m_modules;
};

} // namespace Zqpf
