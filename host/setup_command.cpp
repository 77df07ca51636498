/*
 * Runs the printer driver's setup steps without a wizard on screen and turns their outcome into
 * exit codes. CWizardSteps makes hidden windows, hands them to the driver engine as its labels and
 * progress bar, and LabelProc prints what they receive, so the engine's progress reaches standard
 * output. The install commands first ask whether the printer is there, then install, and on
 * failure print two messages and start the removal. Report prints the engine's result and maps 0
 * to exit code 0 and the rest to 1. The plug command works on Plug and Play alone and needs no
 * engine.
 */
#include "host/setup_command.h"

#include "setup/driver/CPrintDriver.h"

#include "platform/paths.h"
#include "platform/setupapi.h"
#include "platform/sync.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <charconv>
#include <cstdio>

namespace plvhost {

namespace {

constexpr char16_t kLabelClass[] = u"PlvSetupLabel";

// A label that shows what it receives on standard output, as the wizard's labels would on the
// screen; the progress bar likewise.
LRESULT LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Label stores the bare pointer and copies nothing, so the name must outlive the window; the
    // callers here pass string literals.
    const auto* name = reinterpret_cast<const char*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_SETTEXT && lParam) {
        const std::u16string text(reinterpret_cast<const char16_t*>(lParam));
        if (!text.empty()) std::printf("%s: %s\n", name, PlvUtf16ToUtf8(text).c_str());
    } else if (message == Setup::PBM_SETPOS) {
        std::printf("progress: %u\n", static_cast<unsigned>(wParam));
        // The position is answered here, while WM_SETTEXT goes on to DefWindowProcW, which stores
        // the text as the window's own.
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Label(const char* name)
{
    const HWND window = CreateWindowExW(0, kLabelClass, u"", 0, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(name));
    return window;
}

// The engine with the wizard's four windows, over the build's staged package.
struct CWizardSteps
{
    CWizardSteps() : driver(PlvWindowsPath(PLV_SETUP_PACKAGE))
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = LabelProc;
        wc.lpszClassName = kLabelClass;
        // A second registration in the same process fails, which does no harm: the class from the
        // first one is still there for Label.
        RegisterClassExW(&wc);
        status = Label("status");
        // The note shares the name "status", so its messages print with the same prefix as the
        // status label's.
        note = Label("status");
        from = Label("from");
        to = Label("to");
        progress = Label("progress");
        driver.SetStatusLabel(status);
        driver.SetFileLabels(from, to);
        driver.SetProgressBar(progress);
    }
    ~CWizardSteps()
    {
        for (HWND window : {status, note, from, to, progress})
            if (window) DestroyWindow(window);
    }
    Setup::CPrintDriver driver;
    HWND status = nullptr, note = nullptr, from = nullptr, to = nullptr, progress = nullptr;
};

int Report(DWORD result)
{
    std::printf("result: %u\n", static_cast<unsigned>(result));
    return result == 0 ? 0 : 1;
}

} // namespace

bool ParseIpv4Address(const std::string& text, unsigned char bytes[4])
{
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != '.') return false;
            ++at;
        }
        unsigned value = 0;
        const auto [next, ec] = std::from_chars(at, end, value);
        // from_chars takes no sign or blank for an unsigned number. The length test stops "0001",
        // the value test stops "256", and "007" passes as 7.
        if (ec != std::errc() || next == at || next - at > 3 || value > 255) return false;
        bytes[i] = static_cast<unsigned char>(value);
        at = next;
    }
    return at == end;
}

int RunSetupNetworkCommand(const std::string& address)
{
    unsigned char bytes[4];
    if (!ParseIpv4Address(address, bytes)) {
        std::fprintf(stderr, "plvhost: not an IPv4 address: %s\n", address.c_str());
        return 2;
    }
    if (!Setup::IsDeviceAddress(bytes[0], bytes[1], bytes[2], bytes[3])) {
        std::fprintf(stderr,
                     "plvhost: %s is no printer's own address (an unspecified, broadcast or multicast one)\n",
                     address.c_str());
        return 2;
    }
    CWizardSteps steps;
    // As the wizard's detection does: an installed network printer is left as it is.
    if (steps.driver.IsNetworkPrinterInstalled()) {
        std::printf("already installed\n");
        return 0;
    }
    steps.driver.SetPortAddress(bytes[0], bytes[1], bytes[2], bytes[3]);
    DWORD result = steps.driver.AddTcpIpPort();
    // Without its port the network printer is not installed; the first failing step's code stays
    // in result.
    if (result == 0) result = steps.driver.Install(Setup::KindNetwork);
    if (result != 0) {
        SetWindowTextW(steps.status, u"网络打印驱动安装失败!");
        SetWindowTextW(steps.note, u"正在清除驱动痕迹!");
        Sleep(1000);
        // The removal's own result is dropped, so the report names the step that failed.
        steps.driver.Uninstall(Setup::KindNetwork);
    }
    return Report(result);
}

int RunSetupRemoveCommand(const std::string& kind)
{
    CWizardSteps steps;
    // A kind other than "network" counts as USB.
    const bool network = kind == "network";
    const bool installed =
        network ? steps.driver.IsNetworkPrinterInstalled() != FALSE : steps.driver.IsUsbPrinterInstalled() != 0;
    if (!installed) {
        std::printf("not installed\n");
        return 0;
    }
    return Report(steps.driver.Uninstall(network ? Setup::KindNetwork : Setup::KindUsb));
}

int RunSetupUsbCommand()
{
    CWizardSteps steps;
    if (steps.driver.IsUsbPrinterInstalled() != 0) {
        std::printf("already installed\n");
        return 0;
    }
    const DWORD result = steps.driver.Install(Setup::KindUsb);
    if (result != 0) {
        SetWindowTextW(steps.status, u"本地打印驱动安装失败!");
        SetWindowTextW(steps.note, u"正在清除驱动痕迹!");
        Sleep(1000);
        steps.driver.Uninstall(Setup::KindUsb);
    }
    return Report(result);
}

int RunSetupPlugUsbCommand(bool plug)
{
    PlvPnpDevice printer;
    printer.instanceId = u"USB\\VID_0EFD&PID_0062\\ZX7300LV0001";
    printer.hardwareIds = {u"USB\\VID_0EFD&PID_0062&REV_0100", u"USB\\VID_0EFD&PID_0062"};
    printer.className = u"Printer";
    printer.classGuid = GUID_DEVCLASS_PRINTER;
    printer.description = u"RX7300LV";
    printer.interfaces.push_back({GUID_DEVINTERFACE_USBPRINT, {}, {{u"Port Number", 1}}});
    PlvPnpDevice scan;
    scan.instanceId = u"USB\\VID_0EFD&PID_0062&MI_01\\6&2F0A1C&0&0001";
    scan.hardwareIds = {u"USB\\VID_0EFD&PID_0062&REV_0000&MI_01", u"USB\\VID_0EFD&PID_0062&MI_01"};
    scan.className = u"Image";
    scan.classGuid = GUID_DEVCLASS_IMAGE;
    scan.description = u"RX7300LV Scanner";
    scan.interfaces.push_back({GUID_DEVINTERFACE_IMAGE, {}, {}});
    DWORD rc = ERROR_SUCCESS;
    for (const PlvPnpDevice* device : {&printer, &scan}) {
        const DWORD one = plug ? PlvPlugDevice(*device) : PlvUnplugDevice(device->instanceId);
        // Unplugging a device that is not there counts as done. The loop goes on after a failure,
        // so both functions are tried and rc holds the last error.
        if (one != ERROR_SUCCESS && !(one == ERROR_NO_SUCH_DEVINST && !plug)) rc = one;
    }
    if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "plvhost: the device could not be %s: error %u\n", plug ? "plugged" : "unplugged",
                     static_cast<unsigned>(rc));
        return 1;
    }
    std::printf("%s\n", plug ? "plugged" : "unplugged");
    return 0;
}

} // namespace plvhost
