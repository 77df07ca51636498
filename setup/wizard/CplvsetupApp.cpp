// The installer program (setup/wizard/CplvsetupApp.h).

#include "setup/wizard/CplvsetupApp.h"

#include "setup/driver/CPrintDriver.h"
#include "setup/wizard/CInstallSheet.h"

#include "platform/controls/commctrl.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/msi.h"
#include "platform/mutex.h"
#include "platform/process_control.h"
#include "platform/system_info.h"

namespace Setup {

// The temporary CPrintDriver resolves the argument, an empty one included, so the runtime check
// and the sheet both work from the folder that class settled on.
CplvsetupApp::CplvsetupApp(std::u16string packageFolder)
    : CWinApp(u"plvsetup"), m_packageFolder(CPrintDriver(std::move(packageFolder)).PackageFolder())
{
}

void CplvsetupApp::StartInstaller(const char16_t* name) const
{
    const std::u16string program = m_packageFolder + u"\\scan\\file\\" + name;
    // The quotes keep a path with spaces together as the program's name. The string is a local,
    // non-const copy because CreateProcessW may write into the command line it is given.
    std::u16string command = u"\"" + program + u"\" /passive /norestart";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // Not waited for; a failure to start it is not reported.
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        if (process.hProcess) CloseHandle(process.hProcess);
        if (process.hThread) CloseHandle(process.hThread);
    }
}

void CplvsetupApp::CheckRuntimeLibraries() const
{
    // An empty folder would turn the path into "\scan\file\...", which is looked up on the current
    // drive.
    if (m_packageFolder.empty()) return;
    SYSTEM_INFO system{};
    // The native processor, asked by name as on systems that may lack the call.
    using NativeInfo = void (*)(LPSYSTEM_INFO);
    const auto native = reinterpret_cast<NativeInfo>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(u"kernel32.dll"), "GetNativeSystemInfo")));
    // GetSystemInfo reports an x86 processor to a 32-bit process on 64-bit Windows, which would
    // hide the need for the x64 library.
    if (native) native(&system);
    else GetSystemInfo(&system);
    const WORD architecture = system.wProcessorArchitecture;
    if (architecture != PROCESSOR_ARCHITECTURE_INTEL && architecture != PROCESSOR_ARCHITECTURE_AMD64) return;
    // Any state but INSTALLSTATE_DEFAULT counts as missing. A 64-bit machine is checked for both
    // libraries, an x86 one for the first alone.
    if (MsiQueryProductStateA(kRuntimeX86) != INSTALLSTATE_DEFAULT) StartInstaller(u"vcredist_x86.exe");
    if (architecture == PROCESSOR_ARCHITECTURE_AMD64 && MsiQueryProductStateA(kRuntimeX64) != INSTALLSTATE_DEFAULT)
        StartInstaller(u"vcredist_x64.exe");
}

BOOL CplvsetupApp::InitInstance()
{
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, kSetupMutex);
    // The error must be read straight after CreateMutexW: for an existing name the call still
    // returns a valid handle, and the error code alone tells the two starts apart.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex) CloseHandle(mutex);
        return FALSE;
    }
    // Held until the program ends.
    m_mutex = mutex;
    // Placed after the mutex check, so a second start launches no library installers.
    CheckRuntimeLibraries();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    CInstallSheet sheet(m_packageFolder);
    sheet.SetWizardMode();
    sheet.DoModal();
    return FALSE;
}

} // namespace Setup
