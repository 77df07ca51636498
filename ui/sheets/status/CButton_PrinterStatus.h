#pragma once
// CButton_PrinterStatus: the printer-status button of the Paper/Output, Basic and Tray/Output
// tabs ("BTN_T003_InvokeEWS", "BTN_T013_InvokeEWS", "BTN_T016_InvokeEWS"), a button of the tab
// like any other (tag 0, the tab's layout name kept). Bound to "InvokeBidi", a click starts the
// status program for the user. Bound to any other feature, a click asks the device for its
// network address (the device configuration's address mode) and opens the device's own web
// page, "http://" + address + "/", with the shell's "open". The address comes from the
// network: only an IPv4 address, an IPv6 address (put in brackets) or a host name of letters,
// digits, hyphens and dots is opened; anything else opens nothing.

#include "ui/controls/buttons/CButton.h"

#include <memory>
#include <string>

namespace Zqpf {

class CButton_PrinterStatus : public CButton
{
public:
    using CButton::CButton;

    // See above; the focus back on the button, then the base button's click.
    LRESULT OnCommand(CMsgInfo& message) override;
};

// The button for the named-control table: (owner, data manager, dialog window, layout name, the
// layout name of the display that holds it); null when it cannot be allocated.
std::unique_ptr<CButton_PrinterStatus> CreatePrinterStatusButton(CSystemUIInfo* owner, IDataMgr* data,
                                                                 HWND dialog, const std::string& name,
                                                                 const std::string& displayName);

// The web page of the device at `address`, or empty when the address is not one (see above).
std::u16string DevicePageAddress(const std::string& address);

// Its rows of the named-control table ("BTN_T003_InvokeEWS", "BTN_T013_InvokeEWS",
// "BTN_T016_InvokeEWS"); RegisterSheets adds them.
void RegisterPrinterStatusButtons();

} // namespace Zqpf
