// What the installer's tests put in place of the package's outside programs, acting by the name
// it is started under (its first argument, the program's own Windows path):
//   plvdrvadd.exe   the USB driver's fallback: installs the printer "RX7300LV" from the
//                   "plvinfusb.INF" beside it on the first USB printing port; exit 0 when the
//                   printer then stands, else 1
//   plvimgadd.exe   the scan driver's fallback: ends at once with 0
//   any other name  a status or scan program: puts its notification-area icon (its file name as
//                   the tip) and runs until it is ended

#include "platform/errors.h"
#include "platform/printui.h"
#include "platform/shell_notify.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/utf.h"

#include <string>
#include <vector>

namespace {

std::u16string FirstUsbPort()
{
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPortsW(nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) return {};
    const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (std::u16string_view(ports[i].pName).substr(0, 3) == u"USB") return ports[i].pName;
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 1) return 2;
    const std::u16string self = PlvUtf8ToUtf16(argv[0]);
    const size_t slash = self.find_last_of(u'\\');
    const std::u16string folder = slash == std::u16string::npos ? u"." : self.substr(0, slash);
    const std::u16string name = slash == std::u16string::npos ? self : self.substr(slash + 1);
    if (PlvEqualsNoCase(name, u"plvdrvadd.exe")) {
        const std::u16string command = u"/if /b \"RX7300LV\" /f \"" + folder + u"\\plvinfusb.INF\" /r \"" + FirstUsbPort() +
                                       u"\" /m \"RX7300LV\"";
        return PlvPrintUIEntry(command.c_str()) == ERROR_SUCCESS ? 0 : 1;
    }
    if (PlvEqualsNoCase(name, u"plvimgadd.exe")) return 0;
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.uID = 1;
    icon.uFlags = NIF_TIP;
    const size_t n = std::min<size_t>(name.size(), 127);
    std::char_traits<char16_t>::copy(icon.szTip, name.data(), n);
    Shell_NotifyIconW(NIM_ADD, &icon);
    for (;;) Sleep(1000);
}
