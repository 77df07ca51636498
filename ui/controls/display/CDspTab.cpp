/*
 * Carries displays through their life as Windows pages and dialogs. A tab hands its page header to
 * the sheet's host, a dialog runs modally from Open, and a dialog with pages builds its own
 * property sheet from the headers of its pages. Window procedures get the object through lParam;
 * HandleMessage then picks the messages that concern the display as a whole and leaves the rest to
 * CDspBasic, which serves the controls. The option CurrentDisplay is shared state that follows the
 * page or dialog in use.
 */
#include "ui/controls/display/CDspTab.h"

#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/display/display_support.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/ddm/CNqdHandler.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/actctx.h"
#include "platform/compstui.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/resources.h"

#include <list>

namespace Zqpf {

namespace {

HMODULE DialogModule(IDataMgr* data, const std::u16string& libraries, UINT id)
{
    return data ? data->FindResourceModule(libraries, static_cast<WORD>(id), RT_DIALOG) : nullptr;
}

} // namespace

CDspTab::~CDspTab()
{
    // The context is made at most once by Create and kept in the member, so it is released once,
    // and not at all if it was never made.
    if (m_actCtx != INVALID_HANDLE_VALUE) ReleaseActCtx(m_actCtx);
}

// The title and lParam point into this object, so the header may be used only while the tab lives
// and its display name stays unchanged.
PROPSHEETPAGEW CDspTab::PageHeader()
{
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(PROPSHEETPAGEW);
    page.dwFlags = PSP_USETITLE;
    page.hInstance = DialogModule(m_data, m_resourceLibraries, m_resourceId);
    page.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(m_resourceId));
    page.pszTitle = m_displayName.c_str();
    page.pfnDlgProc = &DspPageProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    return page;
}

INT_PTR CDspTab::Create()
{
    PROPSHEETPAGEW page = PageHeader();
    // A second call reuses the context of the first. If none can be made, the page is still added,
    // only without the flag that tells Windows to read hActCtx.
    if (m_actCtx == INVALID_HANDLE_VALUE) m_actCtx = CreatePlugInActCtx();
    if (m_actCtx != INVALID_HANDLE_VALUE) {
        page.dwFlags |= PSP_USEFUSIONCONTEXT;
        page.hActCtx = m_actCtx;
    }
    // Stays 0 when there is no owner, no block or no sheet function; the stored handle is then
    // null and the caller gets 0.
    LONG_PTR handle = 0;
    if (m_owner && m_owner->hasBlock && m_owner->sheetFunction)
        handle = m_owner->sheetFunction(m_owner->sheetHandle, CPSFUNC_ADD_PROPSHEETPAGEW,
                                        reinterpret_cast<LPARAM>(&page), 0);
    SetHandle(reinterpret_cast<HANDLE>(handle));
    return handle;
}

LRESULT CDspTab::HandleMessage(CMsgInfo& message)
{
    switch (message.message) {
    case WM_INITDIALOG:
        return OnInitDialog(message);
    case kMsgSettingsChanged:
        return OnSettingsChanged(message);
    case kMsgRunPending:
        return RunPendingCommands(message);
    case WM_NOTIFY:
        // A notification without its record, or with a code not listed here, goes on to the base,
        // which passes it to the control it concerns.
        if (const auto* header = reinterpret_cast<const NMHDR*>(message.lParam)) {
            switch (header->code) {
            case PSN_SETACTIVE:
                return OnSetActive(message);
            case PSN_KILLACTIVE:
                return OnKillActive(message);
            case PSN_APPLY:
                return OnApply(message);
            case PSN_RESET:
                return OnReset(message);
            case PSN_QUERYCANCEL:
                return OnQueryCancel(message);
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    return CDspBasic::HandleMessage(message);
}

// The answer 1 leaves the focus to the dialog manager for now; the tab sets its own initial focus
// when it becomes active.
LRESULT CDspTab::OnInitDialog(CMsgInfo&)
{
    PrepareSession(true, m_window);
    CreateControls();
    return 1;
}

LRESULT CDspTab::OnSettingsChanged(CMsgInfo& message)
{
    const HWND sheet = GetParent(m_window);
    // Only the page that the sheet is showing may name itself as current; without the test, a
    // hidden tab that gets this message would take the option over.
    if (sheet && reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) == m_window &&
        m_data)
        m_data->SetOptionString("CurrentDisplay", m_name);
    if (sheet) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(m_window), 0);
    return CDspBasic::HandleMessage(message);
}

LRESULT CDspTab::OnSetActive(CMsgInfo& message)
{
    // The name is set before Reevaluate, so the evaluation already sees this tab as the current
    // one; the focus comes last, after the settings have settled.
    if (m_data) m_data->SetOptionString("CurrentDisplay", m_name);
    ResetUnits(m_data);
    if (m_data) m_data->Reevaluate();
    return SetInitialFocus(message);
}

// The sheet reads the answer to a notification from this slot and not from the procedure's return
// value, so a handler has to fill it before it returns.
void CDspTab::SetResult(LONG_PTR result)
{
    SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
}

LRESULT CDspTab::OnApply(CMsgInfo&)
{
    // This check runs first and only outside the device sheet. A conflict answer of 0 refuses the
    // apply and keeps the user on the present page, and the controls are then not validated at
    // all.
    if (m_owner && m_owner->sheetKind != CSystemUIInfo::kDeviceSheet && m_data) {
        CNqdHandler marking(m_owner->printer, dynamic_cast<CDeviceModelMgr*>(m_data->GetDeviceModelMgr()));
        if (marking.IsInteractionEnabled() && marking.CheckConflict(m_window) == 0) {
            SetResult(PSNRET_INVALID_NOCHANGEPAGE);
            return 1;
        }
    }
    // Refusal is written in advance, so a failed validation only has to return; on success the
    // final 0 replaces it.
    SetResult(PSNRET_INVALID);
    if (!Validate()) return 2;
    if (m_owner && m_owner->hasBlock && m_owner->sheetFunction)
        m_owner->sheetFunction(m_owner->sheetHandle, CPSFUNC_SET_RESULT,
                               reinterpret_cast<LPARAM>(GetHandle()), CPSUI_OK);
    // The zero answer makes the notification's result PSNRET_NOERROR.
    return 0;
}

LRESULT CDspTab::OnKillActive(CMsgInfo&)
{
    // The units are reset and the controls told of the leave only once the page may really go. On
    // failure TRUE in the result slot keeps it active, and its controls hear nothing.
    if (Validate()) {
        ResetUnits(m_data);
        NotifyControlsLeave();
        return 0;
    }
    SetResult(TRUE);
    return 1;
}

LRESULT CDspTab::OnReset(CMsgInfo&)
{
    return 0;
}

LRESULT CDspTab::OnQueryCancel(CMsgInfo&)
{
    NotifyControlsLeave();
    return 0;
}

LRESULT CDspTab::RunPendingCommands(CMsgInfo& message)
{
    // The items all run before the first is freed, and their answers are not used. DeleteChildren
    // then empties the list, so no item runs twice.
    for (const std::unique_ptr<CPendingItem>& item : m_pending) item->Run();
    DeleteChildren();
    if (!CheckJobTypeRequiredSettings(m_data, m_owner, m_window)) PostSettingsChanged(message);
    return 1;
}

// Leaves out the tab's steps: a page of a dialog neither renames the current display nor marks the
// sheet as changed, and that sheet is opened without an Apply button anyway.
LRESULT CDspPropPage::OnSettingsChanged(CMsgInfo& message)
{
    return CDspBasic::HandleMessage(message);
}

// Needs neither the conflict check nor the report to the host: the page sits in the property sheet
// that CDspPropSheet::Open runs, and the outcome comes back from there.
LRESULT CDspPropPage::OnApply(CMsgInfo&)
{
    if (Validate()) return 0;
    SetResult(PSNRET_INVALID);
    return 2;
}

// Sets no activation context in the header, because CDspPropSheet::Open holds one active around
// the whole sheet.
bool CDspPropPage::FillPageHeader(PROPSHEETPAGEW* page)
{
    *page = PageHeader();
    return true;
}

// Nothing is made ahead of time; the window comes into being in Open.
INT_PTR CDspDlg::Create()
{
    return 0;
}

LRESULT CDspDlg::HandleMessage(CMsgInfo& message)
{
    if (message.message == WM_INITDIALOG) return OnInitDialog(message);
    return CDspBasic::HandleMessage(message);
}

LRESULT CDspDlg::OnInitDialog(CMsgInfo& message)
{
    if (m_data) m_data->SetOptionString("CurrentDisplay", m_name);
    ResetUnits(m_data);
    SetWindowTextW(m_window, m_displayName.c_str());
    // The controls have to exist before SetInitialFocus, which refreshes them and looks for the
    // item among them.
    CreateControls();
    if (m_data) m_data->Reevaluate();
    return SetInitialFocus(message);
}

LRESULT CDspDlg::OnCommand(CMsgInfo& message)
{
    const WORD id = LOWORD(message.wParam);
    // OK and Cancel are taken here before the base looks for a control with that id.
    if (id == IDOK) {
        OnOK(message);
        return 0;
    }
    if (id == IDCANCEL) {
        OnCancel(message);
        return 0;
    }
    return CDspBasic::OnCommand(message);
}

INT_PTR CDspDlg::Open()
{
    const HMODULE module = DialogModule(m_data, m_resourceLibraries, m_resourceId);
    CPlugInActivation activation;
    // Answers -1, the value DialogBoxParamW itself gives on failure, so a caller has one test for
    // both. The activation object lives until the return and so covers the whole modal run, which
    // ends with the IDOK or IDCANCEL given to EndDialog.
    if (!activation.Active()) return -1;
    return DialogBoxParamW(module, MAKEINTRESOURCEW(static_cast<WORD>(m_resourceId & 0xFFFF)),
                           static_cast<HWND>(m_context), &DspDialogProc, reinterpret_cast<LPARAM>(this));
}

void CDspDlg::OnOK(CMsgInfo&)
{
    // A failed validation leaves the dialog open with the user's input in place.
    if (Validate()) EndDialog(m_window, IDOK);
}

void CDspDlg::OnCancel(CMsgInfo&)
{
    // Cancelling never validates.
    NotifyControlsLeave();
    EndDialog(m_window, IDCANCEL);
}

CDspPropSheet::~CDspPropSheet()
{
    // The pages go first, while the other members of the sheet are still there.
    m_pages.clear();
}

void CDspPropSheet::CreatePages()
{
    m_startPage = 0;
    // Starts afresh, so a second call replaces the pages instead of doubling them; without data
    // the dialog is left with none. Items for which the factory answers null are passed over.
    m_pages.clear();
    std::list<std::string> items;
    if (!m_data || !m_data->EnumDescendants(m_name, items, false)) return;
    for (const std::string& item : items) {
        // The sheet's permission, not this dialog's own: a dialog opened without it from a tab
        // of a sheet that has it still gives its pages the sheet's.
        if (std::unique_ptr<CDspPropPage> page =
                CDspCreator().CreatePage(m_owner, m_data, m_owner ? m_owner->canChange : true, item))
            m_pages.push_back(std::move(page));
    }
}

void CDspPropSheet::SetStartPage(const std::string& name)
{
    std::list<std::string> items;
    if (m_data) m_data->EnumDescendants(m_name, items, false);
    UINT index = 0;
    for (const std::string& item : items) {
        if (item == name) break;
        ++index;
    }
    m_startPage = index;
}

INT_PTR CDspPropSheet::Open()
{
    // The header below points straight into this array, so it must keep its size and stay alive
    // until the property sheet closes.
    std::vector<PROPSHEETPAGEW> pages(m_pages.size());
    for (size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->FillPageHeader(&pages[i]);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(PROPSHEETHEADERW);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = static_cast<HWND>(m_context);
    header.hInstance = DialogModule(m_data, m_resourceLibraries, m_resourceId);
    header.pszCaption = m_displayName.c_str();
    header.nPages = static_cast<UINT>(pages.size());
    header.nStartPage = m_startPage;
    header.ppsp = pages.data();

    using CPropertySheet = INT_PTR (*)(LPCPROPSHEETHEADERW);
    // Looked up on the first call and kept for the life of the process. A failed lookup is kept as
    // well, so later calls answer -1 without trying again.
    static const CPropertySheet propertySheet = [] {
        const HMODULE comctl = LoadLibraryW(u"Comctl32.dll");
        return comctl ? reinterpret_cast<CPropertySheet>(
                            reinterpret_cast<void (*)()>(GetProcAddress(comctl, "PropertySheetW")))
                      : nullptr;
    }();
    if (!propertySheet) return -1;
    CPlugInActivation activation;
    const INT_PTR result = propertySheet(&header);
    // -1: the sheet could not be made, which the caller must tell from the user's OK.
    if (result < 0) return -1;
    // PropertySheetW gives 0 when nothing was saved and a positive number when it was, so 0
    // becomes IDCANCEL and 1, for example, IDOK, the same answers as a plain dialog's.
    return result == 0 ? IDCANCEL : IDOK;
}

} // namespace Zqpf
