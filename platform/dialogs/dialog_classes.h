#pragma once
// The class library's dialog, property-page and property-sheet classes, at their least, over the
// dialog manager (platform/dialogs/dialog.h) and the property sheets (platform/controls/prsht.h).
//
// A CDialog object runs a dialog of the program's resources. Its procedure routes what it gets to
// the object's virtual handlers: WM_INITDIALOG to OnInitDialog (which exchanges the members into
// the controls), WM_COMMAND to OnCommand (IDOK to OnOK, which exchanges the controls back into
// the members and ends the dialog with IDOK when that succeeded; IDCANCEL to OnCancel), the
// WM_CTLCOLOR... messages to OnCtlColor (a null brush answer leaves the colours to the dialog
// manager), and everything else to OnMessage.
//
// Data exchange: DoDataExchange binds members to controls with the DDX_ functions; UpdateData
// (TRUE) reads the controls into the members, UpdateData(FALSE) writes the members into the
// controls. A DDX_ function that cannot read its control fails the exchange (UpdateData answers
// FALSE).
//
// A CPropertyPage is a page of a CPropertySheet. The sheet's notifications reach its handlers:
// PSN_SETACTIVE OnSetActive (FALSE: the page is not shown), PSN_KILLACTIVE OnKillActive (which
// exchanges the controls into the members; FALSE keeps the page), PSN_WIZBACK and PSN_WIZNEXT
// OnWizardBack and OnWizardNext (0: the page before or after; -1: stay; a template id: that
// page), PSN_WIZFINISH OnWizardFinish (TRUE: the wizard may end), PSN_QUERYCANCEL OnQueryCancel
// (TRUE: it may be cancelled), PSN_APPLY OnApply. From the second activation on, OnSetActive
// writes the members into the controls again.
//
// A CPropertySheet holds its pages (borrowed, in the order added) and runs them modally as a
// property sheet or, after SetWizardMode, as a wizard. Its OnInitDialog runs once the sheet's
// frame and buttons stand, before the first page is made.

#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/types.h"
#include "platform/window.h"

#include <string>
#include <vector>

class CDataExchange
{
public:
    CDataExchange(HWND dialog, BOOL saveAndValidate) : m_hDlg(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // Marks the exchange failed (a control was missing or unreadable).
    void Fail() { m_bFailed = TRUE; }

    HWND m_hDlg;
    BOOL m_bSaveAndValidate;
    BOOL m_bFailed = FALSE;
};

// The check state of a button (BST_UNCHECKED 0, BST_CHECKED 1, BST_INDETERMINATE 2).
void DDX_Check(CDataExchange* dx, int id, int& value);
// The text of a control.
void DDX_Text(CDataExchange* dx, int id, std::u16string& value);
// Binds a member to the control's window (both directions: the window of the control).
void DDX_Control(CDataExchange* dx, int id, HWND& control);

// The control-colour kinds of OnCtlColor, from the WM_CTLCOLOR... message.
inline constexpr UINT CTLCOLOR_MSGBOX = 0;
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;

class CDialog
{
public:
    // The RT_DIALOG resource `templateId` of `instance` (null: the program), owned by `parent`.
    explicit CDialog(UINT templateId, HWND parent = nullptr, HINSTANCE instance = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog modally: the value EndDialog gave, -1 when it cannot be made.
    virtual INT_PTR DoModal();

    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetDlgItem(int id) const;
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(INT_PTR result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    // TRUE when the command was handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The brush for a control's background; null for the dialog manager's colours.
    virtual HBRUSH OnCtlColor(HDC dc, HWND control, UINT kind);
    // Any other message: TRUE when it was handled, with `result` as the answer.
    virtual BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    HWND m_hWnd = nullptr;
    UINT m_nIDTemplate;
    HWND m_pParentWnd;
    HINSTANCE m_hInstance;

protected:
    // Routes a message of the object's window to its handlers (see above).
    virtual INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog procedure of the objects: the object is the window's DWLP_USER, taken from
    // WM_INITDIALOG's lParam (the object itself, or for a page the record that names it).
    static INT_PTR Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR RoutePage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

class CPropertySheet;

class CPropertyPage : public CDialog
{
public:
    explicit CPropertyPage(UINT templateId, HINSTANCE instance = nullptr);

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual LRESULT OnWizardBack() { return 0; }
    virtual LRESULT OnWizardNext() { return 0; }
    virtual BOOL OnWizardFinish() { return TRUE; }
    virtual BOOL OnQueryCancel() { return TRUE; }
    virtual BOOL OnApply() { return TRUE; }
    // A page ends with its sheet: OK and Cancel are the sheet's.
    void OnOK() override {}
    void OnCancel() override {}

    // The sheet that holds the page (null before it is added).
    CPropertySheet* GetSheet() const { return m_sheet; }
    // The page's record for the sheet.
    const PROPSHEETPAGEW& Record() const { return m_psp; }

protected:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CPropertySheet;
    PROPSHEETPAGEW m_psp{};
    CPropertySheet* m_sheet = nullptr;
    bool m_firstActive = true;
};

class CPropertySheet
{
public:
    CPropertySheet(LPCWSTR caption, HWND parent = nullptr, UINT selectPage = 0);
    virtual ~CPropertySheet() = default;
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    void AddPage(CPropertyPage* page);
    void SetWizardMode() { m_flags |= PSH_WIZARD; }
    bool IsWizard() const { return (m_flags & PSH_WIZARD) != 0; }
    // The sheet's result (PropertySheetW's), -1 when it cannot be made.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog() { return TRUE; }

    // Posted, as the sheet's buttons change once the page's handler returned.
    void SetWizardButtons(DWORD flags) const;
    BOOL SetActivePage(int index) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    int GetActiveIndex() const;
    HWND GetDlgItem(int id) const;
    HWND GetSafeHwnd() const { return m_hWnd; }

    HWND m_hWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;

private:
    static int Callback(HWND sheet, UINT message, LPARAM lParam);

    std::u16string m_caption;
    HWND m_parent;
    UINT m_startPage;
    DWORD m_flags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_HASHELP;
    std::vector<CPropertyPage*> m_pages;
};
