#pragma once
// The installer program: one instance on the machine at a time (the named mutex
// "H/WN4815Setup.exe"; a second start ends at once, without a window or a message), the check of
// the runtime libraries that the scan program needs, then the wizard, after which the program
// ends.
//
// The runtime libraries' installers lie in the package's "scan\file" folder, the package being
// the folder of the installer's own program (never the current directory). A missing library's
// installer is started by its full path, with a quoted command line, and not waited for.

#include "platform/types.h"
#include "platform/winapp.h"

#include <string>

namespace Setup {

inline constexpr char16_t kSetupMutex[] = u"H/WN4815Setup.exe";
inline constexpr char kRuntimeX86[] = "{F0C3E5D1-1ADE-321E-8167-68EF0DE699A5}";
inline constexpr char kRuntimeX64[] = "{1D8E6291-B0D5-35EC-8441-6616F567A0F7}";

class CplvsetupApp : public CWinApp
{
public:
    // `packageFolder`: a Windows path; empty for the running program's folder.
    explicit CplvsetupApp(std::u16string packageFolder = {});
    // Answers FALSE: the program ends when the wizard ends.
    BOOL InitInstance() override;

    // Starts the installer of each runtime library that the machine lacks for its processor.
    void CheckRuntimeLibraries() const;
    // The mutex held while the program runs (null before InitInstance or for a second start).
    HANDLE Mutex() const { return m_mutex; }

private:
    void StartInstaller(const char16_t* name) const;

    std::u16string m_packageFolder;
    HANDLE m_mutex = nullptr;
};

} // namespace Setup
