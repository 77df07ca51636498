#include "ui/sheets/status/CButton_PrinterStatus.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/sheets/bidi/printer_bidi.h"

#include "platform/window.h"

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
const CNamedControlGroup kPaperOutputGroup{NamedGroupOfTab(3), kPaperOutputRows};
const CNamedControlGroup kBasicGroup{NamedGroupOfTab(13), kBasicRows};
const CNamedControlGroup kTrayOutputGroup{NamedGroupOfTab(16), kTrayOutputRows};

// The feature of a button that starts the status program.
constexpr char kStatusProgramFeature[] = "InvokeBidi";

} // namespace

LRESULT CButton_PrinterStatus::OnCommand(CMsgInfo& message)
{
    if (GetFeatureName() == kStatusProgramFeature) OpenStatusProgram(m_data);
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
