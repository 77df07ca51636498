#pragma once
// The windows of the display objects.
//
// CDspTab: a page of the printing-preferences or printer-properties sheet, handed to the print
// system's common property-sheet UI. It answers the sheet's notifications: activation (the
// current display, the units reset, the rules, the initial focus), leaving (only when its
// controls validate), OK or Apply (the document-marking check on a document sheet, then the
// controls' validation; the result goes to the common UI), cancel. The settings-changed notice
// marks the sheet changed and names the tab "CurrentDisplay" when it is the page shown; the
// run-pending message runs and deletes the queued work, then checks the job type.
//
// CDspPropPage: a page of a sheet of the plug-in's own (CDspPropSheet); it fills its page record
// for that sheet and refreshes its controls on the settings-changed notice, nothing more.
//
// CDspDlg: a modal dialog: OK ends it when its controls validate, Cancel always. Open answers
// IDOK, IDCANCEL, or -1 when it could not be made.
//
// CDspPropSheet: a modal dialog whose pages are CDspPropPage. Open answers IDOK when OK ended it
// (or an Apply succeeded), IDCANCEL when it was cancelled, -1 when it could not be made.
//
// Every window runs inside the plug-in's own manifest activation context.

#include "ui/controls/display/CDspBase.h"

#include "platform/controls/prsht.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CDspTab : public CDspBasic
{
public:
    using CDspBasic::CDspBasic;
    ~CDspTab() override;

    // Makes the page and hands it to the common UI; the page handle (0 on failure), kept.
    INT_PTR Create() override;
    LRESULT HandleMessage(CMsgInfo& message) override;
    LRESULT OnInitDialog(CMsgInfo& message) override;

    virtual LRESULT OnSettingsChanged(CMsgInfo& message);
    virtual LRESULT OnSetActive(CMsgInfo& message);
    virtual LRESULT OnApply(CMsgInfo& message);
    virtual LRESULT OnKillActive(CMsgInfo& message);
    virtual LRESULT OnReset(CMsgInfo& message);
    virtual LRESULT OnQueryCancel(CMsgInfo& message);
    virtual LRESULT RunPendingCommands(CMsgInfo& message);

protected:
    // The page record of this display's template (PSP_USETITLE, the page procedure).
    PROPSHEETPAGEW PageHeader();
    void SetResult(LONG_PTR result);

    HANDLE m_actCtx = INVALID_HANDLE_VALUE;
};

class CDspPropPage : public CDspTab
{
public:
    using CDspTab::CDspTab;

    LRESULT OnSettingsChanged(CMsgInfo& message) override;
    LRESULT OnApply(CMsgInfo& message) override;
    virtual bool FillPageHeader(PROPSHEETPAGEW* page);
};

class CDspDlg : public CDspBasic
{
public:
    using CDspBasic::CDspBasic;

    // A dialog is opened, not created: 0.
    INT_PTR Create() override;
    LRESULT HandleMessage(CMsgInfo& message) override;
    LRESULT OnInitDialog(CMsgInfo& message) override;
    LRESULT OnCommand(CMsgInfo& message) override;

    virtual INT_PTR Open();
    virtual void OnOK(CMsgInfo& message);
    virtual void OnCancel(CMsgInfo& message);
};

class CDspPropSheet : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    ~CDspPropSheet() override;

    INT_PTR Open() override;
    // The page whose layout name is `name` shows first; an unknown name gives the page count.
    virtual void SetStartPage(const std::string& name);
    // A page for each display item below the sheet, from the display factory.
    virtual void CreatePages();

    const std::vector<std::unique_ptr<CDspPropPage>>& Pages() const { return m_pages; }
    UINT StartPage() const { return m_startPage; }

private:
    std::vector<std::unique_ptr<CDspPropPage>> m_pages;
    UINT m_startPage = 0;
};

} // namespace Zqpf
