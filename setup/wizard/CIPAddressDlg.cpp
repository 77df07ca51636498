// The address dialog of the network device (setup/wizard/CIPAddressDlg.h).

#include "setup/wizard/CIPAddressDlg.h"

#include "setup/wizard/wizard_ids.h"
#include "setup/driver/CPrintDriver.h"

#include "platform/controls/commctrl.h"
#include "platform/ini.h"
#include "platform/message_box.h"
#include "platform/utf.h"

#include <cstdlib>

namespace Setup {

namespace {

constexpr std::string_view kModel = "RX7300LV";

} // namespace

CIPAddressDlg::CIPAddressDlg(std::array<BYTE, 4>& address, std::u16string programFolder, HWND parent)
    : CDialog(IDD_ADDRESS, parent), m_address(address), m_programFolder(std::move(programFolder))
{
}

std::optional<std::array<BYTE, 4>> CIPAddressDlg::EntryAddress(std::string_view devices)
{
    const size_t p = devices.find(kModel);
    if (p == std::string_view::npos) return std::nullopt;
    const size_t q = devices.find(';', p);
    // The address lies between the separator after the name and the closing character before
    // the ';': an entry too short for that holds none.
    if (q == std::string_view::npos || q < p + 10) return std::nullopt;
    const std::string_view text = devices.substr(p + 9, q - p - 10);
    std::array<BYTE, 4> address{};
    size_t at = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t dot = i < 3 ? text.find('.', at) : text.size();
        if (dot == std::string_view::npos) return std::nullopt;
        const int value = std::atoi(std::string(text.substr(at, dot - at)).c_str());
        if (value < 0 || value > 255) return std::nullopt;
        address[i] = static_cast<BYTE>(value);
        at = dot + 1;
    }
    return address;
}

void CIPAddressDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_ADDRESS_FIELDS, m_control);
    if (!m_control) return;
    if (dx->m_bSaveAndValidate) {
        DWORD packed = 0;
        SendMessageW(m_control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&packed));
        m_address = {FIRST_IPADDRESS(packed), SECOND_IPADDRESS(packed), THIRD_IPADDRESS(packed), FOURTH_IPADDRESS(packed)};
        return;
    }
    // The pre-fill is seen once, as the dialog opens.
    if (m_prefilled) return;
    m_prefilled = true;
    const std::u16string file = m_programFolder + u"\\zorvA3Settings.ini";
    WCHAR devices[261] = {};
    GetPrivateProfileStringW(u"a3device", u"devices", u"", devices, 261, file.c_str());
    if (const auto address = EntryAddress(PlvUtf16ToUtf8(devices)))
        SendMessageW(m_control, IPM_SETADDRESS, 0, MAKEIPADDRESS((*address)[0], (*address)[1], (*address)[2], (*address)[3]));
}

void CIPAddressDlg::OnOK()
{
    DWORD packed = 0;
    const LRESULT filled = SendDlgItemMessageW(m_hWnd, IDC_ADDRESS_FIELDS, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&packed));
    UpdateData(TRUE);
    // Four fields, and an address a printer can have.
    if (filled == 4 && IsDeviceAddress(FIRST_IPADDRESS(packed), SECOND_IPADDRESS(packed), THIRD_IPADDRESS(packed),
                                       FOURTH_IPADDRESS(packed))) {
        CDialog::OnOK();
        return;
    }
    MessageBoxW(m_hWnd, u"IP输入错误，请重新输入！", u"警告", MB_ICONWARNING | MB_OK);
}

void CIPAddressDlg::OnCancel()
{
    // The installer ends here, with what the steps before did left in place.
    std::exit(0);
}

} // namespace Setup
