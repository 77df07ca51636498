#pragma once
// The address dialog of the network device (dialog 135): an IP address control pre-filled from
// the scan program's device list ("zorvA3Settings.ini" in the program folder, [a3device]
// "devices"), whose four fields OK writes into the run page's address. OK refuses an address with
// a blank field; Cancel ends the installer at once, whatever has been installed so far.

#include "platform/dialogs/dialog_classes.h"
#include "platform/types.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Setup {

class CIPAddressDlg : public CDialog
{
public:
    // `address` (borrowed) receives the four fields; `programFolder` holds the device list.
    CIPAddressDlg(std::array<BYTE, 4>& address, std::u16string programFolder, HWND parent);

    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    // The address an entry of the device list gives: the model name "RX7300LV", one separator
    // character, the dotted address, one closing character and ';', the first such entry of the
    // value. None when the value holds no model name, no ';' after it, no room between the two
    // for an address, or no address of four numbers 0 to 255 there.
    static std::optional<std::array<BYTE, 4>> EntryAddress(std::string_view devices);

private:
    std::array<BYTE, 4>& m_address;
    std::u16string m_programFolder;
    HWND m_control = nullptr;
    bool m_prefilled = false;
};

} // namespace Setup
