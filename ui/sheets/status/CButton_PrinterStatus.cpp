#include "ui/sheets/status/CButton_PrinterStatus.h"

#include "ui/controls/factory/named_controls.h"

#include <new>

namespace Zqpf {

namespace {

std::unique_ptr<CCtrlBase> MakePrinterStatusButton(const CNamedControlRequest& request)
{
    return CreatePrinterStatusButton(request.owner, request.data, request.dialogWindow, request.controlName,
                                     request.displayName);
}

constexpr CNamedControlRow kPrinterStatusRows[] = {
    {"BTN_T003_InvokeEWS", &MakePrinterStatusButton},
    {"BTN_T013_InvokeEWS", &MakePrinterStatusButton},
    {"BTN_T016_InvokeEWS", &MakePrinterStatusButton},
};
constexpr INT kPrinterStatusOrder = 1206;
const CNamedControlGroup kPrinterStatusGroup{kPrinterStatusOrder, kPrinterStatusRows};

} // namespace

std::unique_ptr<CButton_PrinterStatus> CreatePrinterStatusButton(CSystemUIInfo* owner, IDataMgr* data,
                                                                 HWND dialog, const std::string& name,
                                                                 const std::string& displayName)
{
    return std::unique_ptr<CButton_PrinterStatus>(
        new (std::nothrow) CButton_PrinterStatus(owner, data, dialog, name, displayName));
}

void RegisterPrinterStatusButtons()
{
    RegisterNamedControls(&kPrinterStatusGroup);
}

} // namespace Zqpf
