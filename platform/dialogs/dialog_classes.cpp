// The class library's dialog, property-page and property-sheet classes
// (platform/dialogs/dialog_classes.h).

#include "platform/dialogs/dialog_classes.h"

#include "platform/controls/controls.h"
#include "platform/errors.h"
#include "platform/resources.h"

#include <vector>

// The exchange's flag picks the direction: set, the button's state goes into value; clear, value
// goes to the button. A missing control fails the exchange before value is touched.
void DDX_Check(CDataExchange* dx, int id, int& value)
{
    const HWND control = GetDlgItem(dx->m_hDlg, id);
    if (!control) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate) value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
    else SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Text(CDataExchange* dx, int id, std::u16string& value)
{
    const HWND control = GetDlgItem(dx->m_hDlg, id);
    if (!control) {
        dx->Fail();
        return;
    }
    if (!dx->m_bSaveAndValidate) {
        SetWindowTextW(control, value.c_str());
        return;
    }
    // The length leaves out the terminator, so the buffer gets one unit more, and the resize cuts
    // it back to what was really copied. For "abc", length is 3, the buffer holds 4 units and the
    // text ends at 3. An empty control gives an empty string.
    const int length = GetWindowTextLengthW(control);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
    value = std::move(text);
}

void DDX_Control(CDataExchange* dx, int id, HWND& control)
{
    // Ignores the direction, so the UpdateData(FALSE) of OnInitDialog already fills the member. A
    // missing control sets it to null as well as failing the exchange.
    control = GetDlgItem(dx->m_hDlg, id);
    if (!control) dx->Fail();
}

// --- CDialog -------------------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, HWND parent, HINSTANCE instance)
    : m_nIDTemplate(templateId), m_pParentWnd(parent), m_hInstance(instance)
{
}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    // The object's address travels as the creation parameter and comes back to Route as
    // WM_INITDIALOG's lParam. The object must therefore live until this modal call returns.
    return DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(static_cast<WORD>(m_nIDTemplate)), m_pParentWnd, &Route,
                           reinterpret_cast<LPARAM>(this));
}

HWND CDialog::GetDlgItem(int id) const
{
    // The :: is needed to reach the Win32 function, because the unqualified name finds this
    // member. EndDialog below does the same.
    return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    // Without a window the exchange fails before DoDataExchange runs, so an override can count on
    // a dialog handle in the exchange object.
    if (!m_hWnd) return FALSE;
    CDataExchange dx(m_hWnd, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

void CDialog::EndDialog(INT_PTR result)
{
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog()
{
    // An override that doesn't call this base version must fill the controls itself. Answering
    // TRUE lets the dialog manager set the initial focus.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open. OnCancel makes no exchange, so the members keep
    // their values from before.
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

HBRUSH CDialog::OnCtlColor(HDC, HWND, UINT)
{
    return nullptr;
}

BOOL CDialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return FALSE;
}

INT_PTR CDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The answers for initialization, commands and colours are returned directly as the dialog
    // procedure's value. Other messages need the separate result slot used below.
    if (message == WM_INITDIALOG) return OnInitDialog();
    if (message == WM_COMMAND) return OnCommand(wParam, lParam);
    // The colour messages are consecutive, so the difference is the CTLCOLOR_ kind:
    // WM_CTLCOLORMSGBOX gives 0 and WM_CTLCOLORSTATIC gives 6.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        return reinterpret_cast<INT_PTR>(OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                                    message - WM_CTLCOLORMSGBOX));
    LRESULT result = 0;
    if (!OnMessage(message, wParam, lParam, result)) return FALSE;
    // A dialog procedure's TRUE says only that the message was handled; the actual answer is read
    // from DWLP_MSGRESULT. An unhandled message returns earlier and leaves that slot alone.
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

namespace {

CDialog* ObjectOf(HWND window)
{
    return reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
}

// Runs a message of `window` through its object, which WM_INITDIALOG names; the object lets go
// of the window as it is destroyed.
INT_PTR Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CDialog* named,
                 INT_PTR (*handle)(CDialog&, UINT, WPARAM, LPARAM))
{
    // The link must stand before the handler runs, since OnInitDialog uses m_hWnd. Messages that
    // arrive before WM_INITDIALOG find no object and get FALSE, the default handling.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(named));
        named->m_hWnd = window;
    }
    CDialog* self = ObjectOf(window);
    if (!self) return FALSE;
    const INT_PTR answer = handle(*self, message, wParam, lParam);
    // The unlinking comes after the handler, so the handler for this last message still sees
    // m_hWnd. It also means that the object must not be destroyed inside its own handler.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        self->m_hWnd = nullptr;
    }
    return answer;
}

} // namespace

INT_PTR CDialog::Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* named = message == WM_INITDIALOG ? reinterpret_cast<CDialog*>(lParam) : nullptr;
    return Dispatch(window, message, wParam, lParam, named,
                    [](CDialog& d, UINT m, WPARAM w, LPARAM l) { return d.Handle(m, w, l); });
}

INT_PTR CDialog::RoutePage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a page, lParam points to the sheet's page record, and the record's own lParam holds the
    // object that the CPropertyPage constructor stored there. The cast to CDialog* relies on
    // CDialog being the page's first base.
    CDialog* named = message == WM_INITDIALOG
                         ? reinterpret_cast<CDialog*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam)
                         : nullptr;
    return Dispatch(window, message, wParam, lParam, named,
                    [](CDialog& d, UINT m, WPARAM w, LPARAM l) { return d.Handle(m, w, l); });
}

// --- CPropertyPage -------------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, HINSTANCE instance) : CDialog(templateId, nullptr, instance)
{
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.hInstance = instance;
    m_psp.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(templateId));
    m_psp.pfnDlgProc = &CDialog::RoutePage;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

BOOL CPropertyPage::OnSetActive()
{
    // The first activation follows WM_INITDIALOG, where the default OnInitDialog has already
    // written the controls, so a second write is skipped. CPropertySheet::DoModal sets the flag
    // again for each run.
    if (m_firstActive) m_firstActive = false;
    else UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

INT_PTR CPropertyPage::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_NOTIFY) return CDialog::Handle(message, wParam, lParam);
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    LRESULT result = 0;
    // The notifications differ in polarity: for PSN_KILLACTIVE, PSN_WIZFINISH and PSN_QUERYCANCEL
    // a nonzero result refuses, while the handlers answer TRUE to agree. So OnKillActive's FALSE
    // becomes TRUE and the page stays.
    switch (nm->code) {
    case PSN_SETACTIVE:
        result = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        result = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_WIZBACK:
        result = OnWizardBack();
        break;
    case PSN_WIZNEXT:
        result = OnWizardNext();
        break;
    case PSN_WIZFINISH:
        result = OnWizardFinish() ? FALSE : TRUE;
        break;
    case PSN_QUERYCANCEL:
        result = OnQueryCancel() ? FALSE : TRUE;
        break;
    case PSN_APPLY:
        result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        break;
    case PSN_RESET:
        break;
    default:
        // Other notifications, such as those of the page's own controls, go through the base class
        // to OnMessage.
        return CDialog::Handle(message, wParam, lParam);
    }
    if (m_hWnd) SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

// --- CPropertySheet ------------------------------------------------------------------------------

namespace {

// The sheet whose frame is being made on this thread, for the callback that has no word of its
// own.
thread_local CPropertySheet* tBuilding = nullptr;

} // namespace

// A null caption becomes an empty string, as std::u16string can't be built from a null pointer.
CPropertySheet::CPropertySheet(LPCWSTR caption, HWND parent, UINT selectPage)
    : m_caption(caption ? caption : u""), m_parent(parent), m_startPage(selectPage)
{
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // The sheet stores only the pointer, so the page must outlive its use here. DoModal gathers
    // its records at the start, so a page added during a run joins only the next one.
    page->m_sheet = this;
    m_pages.push_back(page);
}

INT_PTR CPropertySheet::DoModal()
{
    // PropertySheetW wants the records in one contiguous array, so they are copied out of the
    // pages. The array and m_caption stay alive for the whole modal call.
    std::vector<PROPSHEETPAGEW> records;
    for (CPropertyPage* page : m_pages) {
        page->m_firstActive = true;
        records.push_back(page->m_psp);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = m_flags;
    header.hwndParent = m_parent;
    header.hInstance = m_hInstance;
    header.pszCaption = m_caption.c_str();
    header.nPages = static_cast<UINT>(records.size());
    header.nStartPage = m_startPage;
    header.ppsp = records.data();
    header.pfnCallback = &CPropertySheet::Callback;
    // A page's handler may run another sheet on this thread. Saving and restoring the outer
    // pointer keeps the two runs apart.
    CPropertySheet* const outer = tBuilding;
    tBuilding = this;
    const INT_PTR result = PropertySheetW(&header);
    tBuilding = outer;
    m_hWnd = nullptr;
    return result;
}

int CPropertySheet::Callback(HWND sheet, UINT message, LPARAM)
{
    // Only PSCB_INITIALIZED matters here. m_hWnd is set before OnInitDialog so that an override
    // can already use the sheet's buttons.
    if (message == PSCB_INITIALIZED && tBuilding) {
        tBuilding->m_hWnd = sheet;
        tBuilding->OnInitDialog();
    }
    return 0;
}

void CPropertySheet::SetWizardButtons(DWORD flags) const
{
    if (m_hWnd) PostMessageW(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

BOOL CPropertySheet::SetActivePage(int index) const
{
    // The && binds tighter than ?:, so a sheet without a window answers FALSE and sends nothing.
    return m_hWnd && SendMessageW(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0) ? TRUE : FALSE;
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd) return -1;
    // Two steps are needed: the sheet first names the current page's window, then turns that
    // window into an index. Without a sheet window the answer is -1.
    const LRESULT page = SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
    return static_cast<int>(SendMessageW(m_hWnd, PSM_HWNDTOINDEX, static_cast<WPARAM>(page), 0));
}

HWND CPropertySheet::GetDlgItem(int id) const
{
    return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
}
