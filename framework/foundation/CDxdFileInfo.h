#pragma once
// The files that make up a printer's device description and the place of its compiled cache.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

// The description loader's view of a printer's driver package: the description files among
// the driver's dependent files, in the order they are read, and where the cache file of the
// compiled description lives. The package decides which files a printer uses by listing them;
// the list is built once, by the constructor. The printer handle is borrowed: it must stay
// open while the object is used (the cache name asks the driver again).
//
// Reading order: first every ".dxdb" and ".dxd" file (compiled and text descriptions together,
// in the driver's order), then every ".dxdt" file, then every ".dxds" file; extensions compare
// without regard to ASCII case, and an include such as ".dxh" is never a description file.
//
// The virtual operations keep their order (destructor, GetCount, GetFileName, GetKind,
// GetCacheFilePath); derived kinds add theirs after them.
class CDxdFileInfo
{
public:
    // Builds the list from the driver's level-3 information; a driver that cannot be read or
    // has no dependent files gives an empty list. Throws std::invalid_argument("CDxdFileInfo")
    // when anything in the construction throws (an allocation, for instance).
    explicit CDxdFileInfo(HANDLE printer);
    CDxdFileInfo(const CDxdFileInfo&) = delete;
    CDxdFileInfo& operator=(const CDxdFileInfo&) = delete;
    virtual ~CDxdFileInfo();

    // The number of description files; 0 for an empty list.
    virtual UINT32 GetCount() const;
    // The file name (full path as the driver lists it) at `index`; empty for an index outside
    // 0 to GetCount() - 1.
    virtual std::u16string GetFileName(INT32 index) const;
    // The kind of this file set: always 2.
    virtual INT32 GetKind() const;
    // The printer the list was built for (borrowed).
    HANDLE GetPrinter() const { return m_printer; }
    // The full path of the cache file in `place`: 0 the description folder (the first file's
    // folder, empty when there is none, so the path is then the bare cache name), 1 the user's
    // temporary folder (GetTempPathW; empty when that fails, "C:\temp\" when its answer does not
    // fit 8192 characters); any other place "C:\temp\". The folder is followed directly by
    // getCacheFileName(). The loader tries place 0 first and place 1 when the cache cannot be
    // used there. Throws std::invalid_argument("getCacheFileName") as getCacheFileName does.
    virtual std::u16string GetCacheFilePath(INT32 place) const;

    // The cache file's name without folder: the part after the last backslash of the first
    // dependent file with the extension ".dxdc" that holds a backslash, so the package can
    // name its cache; otherwise GetDriverName() + ".dxdc" (".dxdc" alone when the driver name
    // cannot be had). Throws std::invalid_argument("getCacheFileName") when the driver query
    // throws.
    std::u16string getCacheFileName() const;

    // The description folder: the first file name up to and including its last backslash,
    // or empty.
    const std::u16string& GetFolder() const { return m_folder; }

private:
    std::vector<std::u16string> m_files;
    std::u16string m_folder;
    HANDLE m_printer;
};

} // namespace Zqpf
