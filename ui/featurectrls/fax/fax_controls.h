#pragma once
// The fax tab's tool button ("BTN_T012_FaxExeTool"): it opens the fax library's phone book over
// the dialog with the per-user fax data folder, when the library the description names
// ("*DFaxDLL:") is there and takes the help file; in every case it then does what a button
// does. The button makes and owns its fax library proxy; the proxy asks the sheet's UI
// information for the help file and the printer.

#include "ui/controls/buttons/CButton.h"

#include "framework/model/outside/CDFaxHandlerProxy.h"

#include <memory>
#include <string>

namespace Zqpf {

class CButton_FaxExeTool : public CButton_DOT
{
public:
    CButton_FaxExeTool(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                       const std::string& displayName);
    ~CButton_FaxExeTool() override;

    LRESULT OnCommand(CMsgInfo& message) override;

private:
    // The proxy's view of the sheet.
    class CSheetHelp : public CDFaxHandlerProxy::IHelpProvider
    {
    public:
        explicit CSheetHelp(CSystemUIInfo* owner) : m_owner(owner) {}
        bool GetHelpFile(std::u16string& path) override;
        HANDLE GetPrinterHandle() override;

    private:
        CSystemUIInfo* m_owner;
    };

    CSheetHelp m_help;
    std::unique_ptr<CDFaxHandlerProxy> m_fax;
};

} // namespace Zqpf
