/*
 * Gives the status button to three tabs and decides what a click on it does. Each tab has a
 * one-row group that ties a layout name to the same factory function; RegisterPrinterStatusButtons
 * must add the groups to the named-control table before a button can be made by name. On a click,
 * OnCommand either starts the status program or reads the device's address, has DevicePageAddress
 * turn it into a page address and hands the shell a non-empty result.
 */
#include "ui/sheets/status/CButton_PrinterStatus.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/sheets/bidi/printer_bidi.h"

#include "framework/ddm/deviceconfig/CADCInfomationControl.h"
#include "framework/foundation/strings.h"

#include "platform/shell_execute.h"
#include "platform/window.h"

#include <memory>
#include <new>

namespace Zqpf {

namespace {

std::unique_ptr<CCtrlBase> MakePrinterStatusButton(const CNamedControlRequest& request)
{
    return CreatePrinterStatusButton(request.owner, request.data, request.dialogWindow, request.controlName,
                                     request.displayName);
}

// One row in the group of each tab that carries the button.
constexpr CNamedControlRow kPaperOutputRows[] = {{"BTN_T003_InvokeEWS", &MakePrinterStatusButton}};
constexpr CNamedControlRow kBasicRows[] = {{"BTN_T013_InvokeEWS", &MakePrinterStatusButton}};
constexpr CNamedControlRow kTrayOutputRows[] = {{"BTN_T016_InvokeEWS", &MakePrinterStatusButton}};
// The groups are registered by address, so they stay at namespace scope, where they live as long
// as the program.
const CNamedControlGroup kPaperOutputGroup{NamedGroupOfTab(3), kPaperOutputRows};
const CNamedControlGroup kBasicGroup{NamedGroupOfTab(13), kBasicRows};
const CNamedControlGroup kTrayOutputGroup{NamedGroupOfTab(16), kTrayOutputRows};

// The feature of a button that starts the status program.
constexpr char kStatusProgramFeature[] = "InvokeBidi";

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::u16string DevicePageAddress(const std::string& address)
{
    // Empty text and text over 253 characters are refused with an empty page. This also makes the
    // front() calls below valid.
    if (address.empty() || address.size() > 253) return {};
    size_t colons = 0;
    bool hexOnly = true, hostName = true;
    for (const char c : address) {
        if (c == ':') ++colons;
        else if (c != '.' && !IsHex(c)) hexOnly = false;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '.') hostName = false;
    }
    // An IPv6 address goes in brackets; anything with another character opens nothing.
    if (colons >= 2 && hexOnly && colons <= 7) return u"http://[" + Utf8ToWString(address) + u"]/";
    // IPv4 addresses pass here too, as digits and dots. A single colon, as in "file:", fits
    // neither this test nor the one above.
    if (colons == 0 && hostName && address.front() != '-' && address.front() != '.')
        return u"http://" + Utf8ToWString(address) + u"/";
    return {};
}

LRESULT CButton_PrinterStatus::OnCommand(CMsgInfo& message)
{
    if (GetFeatureName() == kStatusProgramFeature) {
        OpenStatusProgram(m_data);
    } else if (m_data) {
        // Only the device's address is read; nothing of its configuration is applied.
        std::unique_ptr<CADCInfomationControl> configuration(new (std::nothrow)
                                                                 CADCInfomationControl(m_dialog, m_data));
        std::string address;
        // A failed allocation or a result other than 0 opens no page, yet the click still goes on
        // to the focus and the base class.
        if (configuration && configuration->Execute(2, &address) == 0) {
            const std::u16string page = DevicePageAddress(address);
            if (!page.empty()) (void)ShellExecuteW(m_dialog, u"open", page.c_str(), u"", u"", SW_SHOW);
        }
    }
    if (const HWND button = GetControlWindow()) SetFocus(button);
    return CButton::OnCommand(message);
}

std::unique_ptr<CButton_PrinterStatus> CreatePrinterStatusButton(CSystemUIInfo* owner, IDataMgr* data,
                                                                 HWND dialog, const std::string& name,
                                                                 const std::string& displayName)
{
    return std::unique_ptr<CButton_PrinterStatus>(
        new (std::nothrow) CButton_PrinterStatus(owner, data, dialog, name, displayName));
}

void RegisterPrinterStatusButtons()
{
    RegisterNamedControls(&kPaperOutputGroup);
    RegisterNamedControls(&kBasicGroup);
    RegisterNamedControls(&kTrayOutputGroup);
}

} // namespace Zqpf
