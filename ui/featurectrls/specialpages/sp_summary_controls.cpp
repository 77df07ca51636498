/*
 * Shows the job's covers, inserts and exceptions as rows and lets a person edit, delete, move, add
 * and undo them. The list view, the buttons and the action bitmaps hold no list of their own: they
 * work on the one model that GetSheetSPDisplayInfo returns, in which element i is row i. Delete,
 * move and undo change that model, store it packed as feature data through StoreList and post a
 * settings change; edit and add go through RunOperationDialog. The list view's SyncFromFeature
 * then brings rows and model together. A table at the end ties control names to these classes.
 */
#include "ui/featurectrls/specialpages/sp_summary_controls.h"

#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include "framework/constraints/CCstMessage_Given.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <list>
#include <memory>
#include <type_traits>

namespace Zqpf {

namespace {

// String ids of the column titles; the first one also opens the text of a row's tip.
constexpr UINT kStrColumnPages = 54432;
constexpr UINT kStrColumnKind = 54433;
constexpr UINT kStrColumnPaper = 54434;
// Starting width of every column. The first two keep it, so they take 180 together, while the
// third is sized again later.
constexpr int kColumnWidth = 90;

// Caption and text ids go in pairs to AskDelete, one pair for the selected rows and one for the
// whole list.
constexpr UINT kDeleteCaption = 4057;
constexpr UINT kDeleteText = 4058;
constexpr UINT kDeleteAllCaption = 4059;
constexpr UINT kDeleteAllText = 4060;

// Stores the list packed in "SpecialPagesSummary" as the result of operation `code`.
void StoreList(IDataMgr* data, INT code)
{
    CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
    list->SetLastAction(&code);
    UINT32 size = 0;
    const BYTE* packed = list->GetSummaryData(&size);
    // Without a data manager the last action is still recorded in the model; only the storing is
    // left out.
    if (data) data->SetFeatureData("SpecialPagesSummary", packed, size);
}

// Runs the dialog of an operation: `pending` while it is open; the last operation becomes `code`
// when it ends with OK (and, with `needsChange`, only when the list changed), else stays.
void RunOperationDialog(CSystemUIInfo* owner, IDataMgr* data, HWND dialogWindow, const std::string& dialog,
                        bool permission, INT code, bool needsChange)
{
    CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
    // Read before the dialog opens, because operations carried out inside it can record a last
    // action of their own through StoreList.
    const INT previous = list->GetLastAction();
    list->SetMode(&code);
    const LRESULT result = OpenSpecialPageDialog(owner, data, dialogWindow, dialog, permission);
    // Only a dialog that ended otherwise than with 1 gets the earlier action written back. An OK
    // that needed a change and brought none leaves the value as it stands after the dialog.
    if (result != 1)
        list->SetLastAction(&previous);
    else if (!needsChange || list->IsModified())
        list->SetLastAction(&code);
    // Reached on every path, so the pending mode never outlasts the dialog.
    const INT none = CSP_ListViewDisplayInfo::kOpNone;
    list->SetMode(&none);
}

// The list view's column `column`: 0 the pages, 1 the kind, 2 the paper.
std::u16string SPColumnText(const CSPElement& element, int column, IDataMgr* data)
{
    return column == 0 ? element.GetPageText(data) : column == 1 ? element.GetKindText(data) : element.GetSummary(data);
}

// True only for an explicit Yes. Without a data manager the question cannot be asked and counts as
// No, so nothing is deleted.
bool AskDelete(IDataMgr* data, HWND dialog, const std::u16string& libraries, UINT caption, UINT text)
{
    if (!data) return false;
    CCstMessage_94 message(*data, libraries, dialog);
    return message.ShowMessage(caption, text) == IDYES;
}

std::u16string Libraries(IDataMgr* data)
{
    std::u16string libraries;
    // A failed lookup gives an empty string, not whatever the call may have left in it.
    if (data && !data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

// The check matters: SetFocus with a null window would take the keyboard focus away from every
// window.
void FocusButton(HWND button)
{
    if (button) SetFocus(button);
}

} // namespace

// Front and back cover share one dialog. Any other kind gives an empty name, meaning there is
// nothing to open; the double click tests for that before it goes on.
std::string SpecialPageDialogFor(INT kind)
{
    switch (kind) {
    case CSPElement::kFrontCover:
    case CSPElement::kBackCover:
        return "DLG_D035_AddCovers";
    case CSPElement::kInsert:
        return "DLG_D036_AddInserts";
    case CSPElement::kException:
        return "DLG_D037_AddExceptions";
    default:
        return {};
    }
}

LRESULT OpenSpecialPageDialog(CSystemUIInfo* owner, IDataMgr* data, HWND dialogWindow,
                              const std::string& dialog, bool permission)
{
    return static_cast<LRESULT>(OpenDialogByName(owner, data, permission, dialog, dialogWindow));
}

// ---------------------------------------------------------------------------------------------
// The list view

CListView_SP_Summary::CListView_SP_Summary(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                           const std::string& name)
    : CListView(owner, data, dialog, name)
{
    SetTag(3);
    // Done before the early return below, so that the DetachSPView in the destructor has its
    // counterpart even when the control has no window.
    AttachSPView(0);
    const HWND list = GetControlWindow();
    if (!list) return;
    // Columns show only in report view. The style is read and added to, so the other bits survive.
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_REPORT);
    // The first value is the mask and the second the new bits, so only these two extended styles
    // change.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x21, 0x21);
    const UINT titles[] = {kStrColumnPages, kStrColumnKind, kStrColumnPaper};
    for (int i = 0; i < 3; ++i) {
        // Stays empty when no title is found; data() then still points to a terminator, so the
        // column is inserted with a blank heading and the three indexes hold.
        std::u16string title;
        if (data) data->GetPlugInString(titles[i], title);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = kColumnWidth;
        column.pszText = title.data();
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    // On the last column this value stretches the width to the rest of the list.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, static_cast<LPARAM>(LVSCW_AUTOSIZE_USEHEADER));
}

CListView_SP_Summary::~CListView_SP_Summary()
{
    const HWND list = GetControlWindow();
    // The window can outlive this object, so it gets its own procedure back; otherwise ListProc
    // would go on calling through a pointer to a destroyed view. m_previousProc is set only once
    // SubclassWindow has done its work, and the window may already be gone.
    if (list && m_previousProc && IsWindow(list)) {
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        SetWindowLongPtrW(list, GWLP_USERDATA, 0);
    }
    // The tab and the dialog show one list: it is emptied only when neither shows it any more.
    DetachSPView(0);
}

// Writes one element into one row. With `insert` the first column creates the row and the other
// two are set on it, since a list view item can be inserted only through subitem 0; without it the
// row must exist already.
void CListView_SP_Summary::SetRowTexts(int row, const CSPElement& element, bool insert)
{
    const HWND list = GetControlWindow();
    for (int column = 0; column < 3; ++column) {
        std::u16string text = SPColumnText(element, column, m_data);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.iSubItem = column;
        item.pszText = text.data();
        SendMessageW(list, column == 0 && insert ? LVM_INSERTITEMW : LVM_SETITEMW, 0,
                     reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW state{};
    // The mask limits the change to the selection, so the row's focus is untouched. The element's
    // state is kept as the LVIS_SELECTED bit itself and needs no conversion.
    state.stateMask = LVIS_SELECTED;
    state.state = static_cast<UINT>(element.GetState());
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

// Rebuilds the rows in model order. Row i is element i from here on, and reading the selection,
// the tips and the refreshes below all rely on it, so the list must not be sorted on its own.
void CListView_SP_Summary::FillRows()
{
    const HWND list = GetControlWindow();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    const CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    for (size_t i = 0; i < model->GetElementCount(); ++i)
        SetRowTexts(static_cast<int>(i), *model->GetElement(i), true);
}

// Rewrites the texts without removing rows, so focus and scroll position stay; this suits a move,
// which changes the order but not the count. When the counts differ, nothing is touched, since the
// indexes would no longer match.
void CListView_SP_Summary::FillRowsInPlace()
{
    const HWND list = GetControlWindow();
    const CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    if (static_cast<size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) != model->GetElementCount()) return;
    for (size_t i = 0; i < model->GetElementCount(); ++i)
        SetRowTexts(static_cast<int>(i), *model->GetElement(i), false);
}

// Runs after UpdateNumberInSequence reports a change. It rewrites only the paper column, and only
// for rows on tab paper, then sets their selection again; other rows keep their texts.
void CListView_SP_Summary::RefreshTabRows()
{
    const HWND list = GetControlWindow();
    const CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    if (static_cast<size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) != model->GetElementCount()) return;
    for (size_t i = 0; i < model->GetElementCount(); ++i) {
        const CSPElement* element = model->GetElement(i);
        if (!IsTabPaperType(element->GetPaperType())) continue;
        std::u16string text = element->GetSummary(m_data);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.iSubItem = 2;
        item.pszText = text.data();
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = static_cast<UINT>(element->GetState());
        SendMessageW(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
    }
}

// Brings the rows and the model together in either direction: a changed list is written to the
// rows, while a selection made by keyboard is first read from them. The result is the state flags
// taken before any of this work.
LRESULT CListView_SP_Summary::SyncFromFeature(CMsgInfo&)
{
    const BYTE flags = GetStateFlags();
    OnBindingChanged();
    const INT state = GetAttachedObject() ? GetAttachedObject()->GetDisplayState() : kDisplayNormal;
    // The window is taken over here, on the first sync that finds one; later calls return at once.
    SubclassWindow();
    const HWND list = GetControlWindow();
    CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    if (!list) return flags;
    // A disabled list shows no rows although the model keeps its elements. This is why the return
    // from disabled to normal fills the rows again below even when the list has not changed.
    if (state == kDisplayDisabled) {
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        ApplyDisplayState(kDisplayDisabled, nullptr);
    } else {
        // The tab and the dialog show one list: a change shown by the other view (which cleared
        // the flag) is still new to this one.
        const bool changed = model->IsModified() || model->GetRevision() != m_shownRevision;
        if (changed || (m_previousState == kDisplayDisabled && state == kDisplayNormal)) {
            // A move keeps the number of elements, so texts can be replaced in place. If the
            // counts differ after all, for instance because the rows were emptied while disabled,
            // the rows are rebuilt.
            if (changed && model->GetLastAction() == CSP_ListViewDisplayInfo::kOpMove &&
                static_cast<size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) == model->GetElementCount())
                FillRowsInPlace();
            else
                FillRows();
            // The flag is shared by both views and the revision is this view's own, so both have
            // to be brought up to date.
            model->SetModified(false);
            m_shownRevision = model->GetRevision();
        } else {
            // After a key press the rows are ahead of the model, so their selection is read first.
            // Without that the loop below would put the old selection back and undo the key press.
            if (m_selectionDirty) {
                for (size_t i = 0; i < model->GetElementCount(); ++i) {
                    const LRESULT rowState = SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_SELECTED);
                    model->GetElement(i)->SetState(static_cast<INT>(rowState & LVIS_SELECTED));
                }
                // This may change the selection of cover elements, which is why the model is
                // written back to the rows afterwards.
                model->SyncBothCoverSelection();
            }
            for (size_t i = 0; i < model->GetElementCount(); ++i) {
                LVITEMW item{};
                item.stateMask = LVIS_SELECTED;
                item.state = static_cast<UINT>(model->GetElement(i)->GetState());
                SendMessageW(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
            }
            m_selectionDirty = false;
            // A full fill has fresh texts already, so the partial refresh belongs to this branch
            // only.
            if (model->UpdateNumberInSequence(m_data)) RefreshTabRows();
        }
        // Fits the paper column to its texts; with no rows there is nothing to measure and the
        // width is left alone.
        if (model->HasElements())
            SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, static_cast<LPARAM>(LVSCW_AUTOSIZE));
        UpdateDisplayStateDefault();
        // The search starts at -1, before the first row, and also gives -1 when no row has the
        // focus.
        model->SetFocusedRow(
            static_cast<INT>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
    }
    LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0) {
        // An empty list is taken out of the tab order, so the Tab key passes over it.
        style &= ~static_cast<LONG_PTR>(WS_TABSTOP);
    } else {
        style |= WS_TABSTOP;
        // With nothing selected, the first row gets the focus but not the selection, so that the
        // arrow keys have a place to start from.
        if (SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) < 0) {
            LVITEMW item{};
            item.stateMask = 0xF;
            item.state = LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    SetWindowLongPtrW(list, GWL_STYLE, style);
    // Remembered for the next sync, which compares it to notice the change from disabled to
    // normal.
    m_previousState = state;
    return flags;
}

void CListView_SP_Summary::SubclassWindow()
{
    const HWND list = GetControlWindow();
    // m_previousProc also marks the window as taken over. A second pass would store ListProc as
    // its own predecessor, and passing on a message would then never end.
    if (!list || m_previousProc) return;
    // Set before the procedure is exchanged, because ListProc needs the pointer from its first
    // message on.
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProc)));
}

LRESULT CListView_SP_Summary::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CListView_SP_Summary*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // With the user data empty there is no object to ask, and so no stored procedure either; the
    // system's default one answers.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo record(message, wParam, lParam, self->GetDialogWindow());
    return self->OnMessage(record);
}

// The list's own tooltip sends its request for text to the list window and not to the dialog, so
// it can be caught only here. Everything else goes on to the list's earlier procedure.
LRESULT CListView_SP_Summary::OnMessage(CMsgInfo& message)
{
    if (message.message == WM_NOTIFY && message.lParam &&
        reinterpret_cast<const NMHDR*>(message.lParam)->code == TTN_GETDISPINFOW)
        return OnRowTip(message);
    return DefaultProc(message);
}

LRESULT CListView_SP_Summary::DefaultProc(CMsgInfo& message)
{
    // Before SubclassWindow has run there is no earlier procedure to call.
    if (!m_previousProc) return E_FAIL;
    return CallWindowProcW(m_previousProc, GetControlWindow(), message.message, message.wParam,
                           message.lParam);
}

LRESULT CListView_SP_Summary::OnRowTip(CMsgInfo& message)
{
    const HWND list = GetControlWindow();
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT window{};
    GetWindowRect(list, &window);
    LVHITTESTINFO hit{};
    // The cursor comes in screen coordinates and is made relative to the list's window: with the
    // cursor at x 340 and the left edge at 300 the test uses 40.
    hit.pt = POINT{cursor.x - window.left, cursor.y - window.top};
    hit.flags = LVHT_ONITEM;
    const LRESULT row = SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // The hit test gives -1 away from any row, and the request is then left without a text.
    if (row < 0) return 1;
    const CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    m_tip.clear();
    if (const CSPElement* element = model->GetElement(static_cast<size_t>(row))) {
        std::u16string title;
        if (m_data) m_data->GetPlugInString(kStrColumnPages, title);
        // Title and pages are joined by a space, the kind and the paper follow after semicolons,
        // so one tip holds what the three columns show.
        m_tip = title + u" " + element->GetPageText(m_data) + u";  " +
                element->GetKindText(m_data) + u";  " + element->GetSummary(m_data);
    }
    auto* tip = reinterpret_cast<NMTTDISPINFOW*>(message.lParam);
    // The tooltip reads the text through this pointer after the method has returned, so it has to
    // point into a member; a local string would be gone by then.
    tip->lpszText = m_tip.data();
    return 0;
}

// Supplies nothing on this path; the texts of the rows come from OnRowTip through the list's own
// window procedure.
LRESULT CListView_SP_Summary::OnGetToolTipText(CMsgInfo&)
{
    return 1;
}

// Copies the rows' selection into the model at once, unlike a key press, which leaves that to the
// next sync. The change is posted after the covers are matched, so whoever reacts to it finds the
// final selection.
LRESULT CListView_SP_Summary::OnClick(CMsgInfo& message)
{
    const HWND list = GetControlWindow();
    CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    const LRESULT rows = list ? SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : 0;
    // Bounded by both counts, as the rows may not yet match the model, for example while they are
    // emptied.
    for (LRESULT i = 0; i < rows && static_cast<size_t>(i) < model->GetElementCount(); ++i) {
        const LRESULT state = SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED);
        model->GetElement(static_cast<size_t>(i))->SetState(static_cast<INT>(state & LVIS_SELECTED));
    }
    model->SyncBothCoverSelection();
    PostSettingsChanged(message);
    return 1;
}

// The notification arrives before the list has acted on the key, so the rows still show the old
// selection. It only marks the selection as dirty; SyncFromFeature reads the rows later.
LRESULT CListView_SP_Summary::OnListKeyDown(CMsgInfo& message)
{
    if (!GetSheetSPDisplayInfo()->HasElements() || !message.lParam) return 1;
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(message.lParam);
    switch (key->wVKey) {
    // Only keys that can move or toggle the selection count; others must not cause a settings
    // change.
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
        m_selectionDirty = true;
        PostSettingsChanged(message);
        break;
    default:
        break;
    }
    return 1;
}

LRESULT CListView_SP_Summary::OnDoubleClick(CMsgInfo&)
{
    const std::string dialog = SpecialPageDialogFor(GetSheetSPDisplayInfo()->GetSelectedKind(nullptr));
    // Opens nothing when the selection has no dialog of its own. Here OK alone records an edit,
    // whereas the Edit button also asks for a changed list.
    if (!dialog.empty())
        RunOperationDialog(m_owner, m_data, m_dialog, dialog, HasPermission(),
                           CSP_ListViewDisplayInfo::kOpEdit, false);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The buttons

CButton_SP_Edit::CButton_SP_Edit(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                 const std::string& displayName)
    : CButton_DOT(owner, data, dialog, name, displayName)
{
}

// The pattern the buttons here share: the condition can only disable. When it holds, the button
// shows the state it would have anyway, so one disabled for another reason stays so. Edit needs a
// selection of a single kind, because each kind has its own dialog.
void CButton_SP_Edit::UpdateDisplayStateDefault()
{
    ApplyDisplayState(GetSheetSPDisplayInfo()->HasSingleKindSelection() ? GetDisplayState() : kDisplayDisabled,
                      nullptr);
}

LRESULT CButton_SP_Edit::OnCommand(CMsgInfo&)
{
    OpenActionDialog(SpecialPageDialogFor(GetSheetSPDisplayInfo()->GetSelectedKind(nullptr)));
    // The dialog took the focus, so it is handed back to the button whatever the outcome.
    FocusButton(GetControlWindow());
    return 1;
}

void CButton_SP_Edit::OpenActionDialog(const std::string& dialog)
{
    RunOperationDialog(m_owner, m_data, m_dialog, dialog, HasPermission(), CSP_ListViewDisplayInfo::kOpEdit,
                       true);
}

// Any selection will do here, mixed kinds included, since deleting needs no dialog for one kind.
void CButton_SP_Delete::UpdateDisplayStateDefault()
{
    ApplyDisplayState(GetSheetSPDisplayInfo()->HasSelection() ? GetDisplayState() : kDisplayDisabled, nullptr);
}

LRESULT CButton_SP_Delete::OnCommand(CMsgInfo& message)
{
    if (AskDelete(m_data, m_dialog, Libraries(m_data), kDeleteCaption, kDeleteText)) {
        // Stored only when the model reports a deletion, so an idle attempt does not replace the
        // last action. The settings change is posted after every Yes.
        if (GetSheetSPDisplayInfo()->DeleteSelectedAndSync(m_data))
            StoreList(m_data, CSP_ListViewDisplayInfo::kOpDelete);
        PostSettingsChanged(message);
    }
    FocusButton(GetControlWindow());
    return 1;
}

void CButton_SP_DeleteAll::UpdateDisplayStateDefault()
{
    ApplyDisplayState(GetSheetSPDisplayInfo()->HasElements() ? GetDisplayState() : kDisplayDisabled, nullptr);
}

LRESULT CButton_SP_DeleteAll::OnCommand(CMsgInfo& message)
{
    // The same course as for single rows, with a question of its own and the whole list as the
    // target.
    if (AskDelete(m_data, m_dialog, Libraries(m_data), kDeleteAllCaption, kDeleteAllText)) {
        if (GetSheetSPDisplayInfo()->DeleteAllAndSync(m_data)) StoreList(m_data, CSP_ListViewDisplayInfo::kOpDeleteAll);
        PostSettingsChanged(message);
    }
    FocusButton(GetControlWindow());
    return 1;
}

void CButton_SP_Undo::UpdateDisplayStateDefault()
{
    const CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    const INT own = GetDisplayState();
    const bool allowed = model->CanUndo(m_data);
    ApplyDisplayState(allowed ? own : kDisplayDisabled, nullptr);
    const INT last = model->GetLastAction();
    // Once the list is empty, Delete and Delete All are disabled, and one of them may have held
    // the focus. Undo takes it over, for example after two of two rows were deleted, so that the
    // keyboard still has somewhere to be.
    const bool emptied = (last == CSP_ListViewDisplayInfo::kOpDelete && !model->HasElements()) ||
                         last == CSP_ListViewDisplayInfo::kOpDeleteAll;
    if (own == kDisplayNormal && allowed && emptied) FocusButton(GetControlWindow());
}

LRESULT CButton_SP_Undo::OnCommand(CMsgInfo& message)
{
    // An undo is recorded as an action of its own; the Help button watches for it.
    if (GetSheetSPDisplayInfo()->Undo(m_data)) StoreList(m_data, CSP_ListViewDisplayInfo::kOpUndo);
    PostSettingsChanged(message);
    return 0;
}

// A direction of 0 moves the selection up and any other value moves it down; CanMove, Move and the
// choice of picture all read it this way.
CButton_SP_Move::CButton_SP_Move(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                 const std::string& displayName, INT direction)
    : CButton(owner, data, dialog, name, displayName), m_direction(direction)
{
}

CButton_SP_Move::~CButton_SP_Move() = default;

// One flag for all move buttons. A button that has just reached its limit raises it, and the next
// movable button to be updated takes the focus and lowers it.
bool& CButton_SP_Move::MoveFocusFlag()
{
    static bool flag = false;
    return flag;
}

bool CButton_SP_Move::CanMove()
{
    const CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    return m_direction == 0 ? model->CanMoveUp(m_data) : model->CanMoveDown(m_data);
}

bool CButton_SP_Move::Move()
{
    CSP_ListViewDisplayInfo* model = GetSheetSPDisplayInfo();
    return m_direction == 0 ? model->MoveUp() : model->MoveDown();
}

// Looks for the attribute at the feature first and then at its current option. The first value
// names the library and the second is the bitmap's id; fewer than two count as not found and
// further ones are ignored.
bool CButton_SP_Move::ReadBitmapAttribute(std::string& libraries, INT& id)
{
    if (!m_data) return false;
    std::list<std::string> values;
    if (FAILED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Bitmap:", values)) ||
        values.size() < 2) {
        // Drops what the first attempt may have left, so that old values do not mix with the
        // option's.
        values.clear();
        std::string option;
        if (FAILED(m_data->GetOptionString(GetFeatureName(), option)) ||
            FAILED(m_data->GetOptionAttributeString(GetFeatureName(), option, "*Bitmap:", values)) ||
            values.size() < 2)
            return false;
    }
    libraries = values.front();
    return StrToInt(std::next(values.begin())->c_str(), &id);
}

bool CButton_SP_Move::DrawBitmap(const std::string& libraries, INT id)
{
    const HWND button = GetControlWindow();
    // An id must fit into 16 bits, as the cast below would turn 65537 into 1 and load another
    // bitmap.
    if (!button || !m_data || id <= 0 || id > 0xFFFF) return false;
    std::u16string modules;
    // A name that is not a known default resource is taken as the module's own name.
    if (!m_data->GetDefaultResourceDLL(libraries, modules)) modules = Utf8ToWString(libraries);
    const HMODULE module = m_data->FindResourceModule(modules, static_cast<WORD>(id), RT_BITMAP);
    const HBITMAP image = module ? LoadBitmapW(module, MAKEINTRESOURCEW(static_cast<WORD>(id))) : nullptr;
    if (!image) return false;
    BITMAP size{};
    GetObjectW(image, sizeof size, &size);
    const int width = size.bmWidth, height = size.bmHeight;
    RECT client{};
    GetClientRect(button, &client);
    // Centres the picture: a button 40 wide and an image 16 wide give an offset of 12. A larger
    // image gets a negative offset and is cut evenly on both sides.
    const int x = (client.right - client.left - width) / 2;
    const int y = (client.bottom - client.top - height) / 2;

    // Magenta is the transparent colour: a mask of it, the image's magenta turned white, then
    // the mask's holes and the image onto the button.
    const HDC dc = GetDC(button);
    const HDC imageDc = CreateCompatibleDC(dc);
    const HDC maskDc = CreateCompatibleDC(dc);
    const HDC invertedDc = CreateCompatibleDC(dc);
    const HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    const HBITMAP inverted = CreateCompatibleBitmap(dc, width, height);
    const HGDIOBJ oldImage = SelectObject(imageDc, image);
    const HGDIOBJ oldMask = SelectObject(maskDc, mask);
    const HGDIOBJ oldInverted = SelectObject(invertedDc, inverted);
    // When a colour bitmap is copied into a monochrome one, pixels of the background colour become
    // white and the rest black, so this line decides what the mask treats as transparent.
    SetBkColor(imageDc, RGB(255, 0, 255));
    BitBlt(maskDc, 0, 0, width, height, imageDc, 0, 0, SRCCOPY);
    // The reverse of the mask: white where the picture is, black where it is transparent.
    BitBlt(invertedDc, 0, 0, width, height, maskDc, 0, 0, NOTSRCCOPY);
    // Combines the inverted source with the target: transparent pixels turn white and picture
    // pixels keep their colour.
    BitBlt(imageDc, 0, 0, width, height, invertedDc, 0, 0, MERGEPAINT);
    // First the picture's shape is turned white on the button, then the AND puts the image there.
    // Outside the shape the button is combined with black and then with white, which leaves it
    // unchanged.
    BitBlt(dc, x, y, width, height, invertedDc, 0, 0, SRCPAINT);
    BitBlt(dc, x, y, width, height, imageDc, 0, 0, SRCAND);
    // The old objects go back first, because a bitmap cannot be deleted while it is selected into
    // a device context.
    SelectObject(imageDc, oldImage);
    SelectObject(maskDc, oldMask);
    SelectObject(invertedDc, oldInverted);
    DeleteObject(inverted);
    DeleteObject(mask);
    DeleteObject(image);
    DeleteDC(invertedDc);
    DeleteDC(maskDc);
    DeleteDC(imageDc);
    // This context came from GetDC, so it is released, while the three made here are deleted.
    ReleaseDC(button, dc);
    return true;
}

bool CButton_SP_Move::RepaintBitmap()
{
    std::string libraries;
    INT id = 0;
    // Needed even when the id is replaced below, because the library still comes from the
    // attribute; without it nothing is drawn.
    if (!ReadBitmapAttribute(libraries, id)) return false;
    const INT own = GetDisplayState();
    // A button that cannot be used gets another picture, one for each direction, in place of the
    // one the attribute names.
    if (!CanMove() || own == kDisplayDisabled || own == kDisplayHidden) id = m_direction == 0 ? 54448 : 54449;
    return DrawBitmap(libraries, id);
}

LRESULT CButton_SP_Move::WindowProc(CMsgInfo& message)
{
    const LRESULT result = CButton::WindowProc(message);
    // The arrow goes on after the base class has painted, which would otherwise cover it.
    if (message.message == WM_PAINT) RepaintBitmap();
    return result;
}

void CButton_SP_Move::UpdateDisplayStateDefault()
{
    const bool movable = CanMove();
    const INT own = GetDisplayState();
    // A button that cannot move is disabled whether or not it has an arrow to draw.
    ApplyDisplayState(movable ? own : kDisplayDisabled, nullptr);
    // Takes over the focus from a move button that reached its limit. The flag is lowered at once,
    // so a later update does not pull the focus here again.
    if (movable && own != kDisplayDisabled && own != kDisplayHidden && MoveFocusFlag()) {
        FocusButton(GetControlWindow());
        MoveFocusFlag() = false;
    }
    RepaintBitmap();
}

LRESULT CButton_SP_Move::SyncFromFeature(CMsgInfo& message)
{
    const LRESULT result = CButton::SyncFromFeature(message);
    // The arrow leaves its transparent pixels untouched, so the background is erased as well;
    // otherwise parts of the former picture would show through.
    if (const HWND button = GetControlWindow()) InvalidateRect(button, nullptr, TRUE);
    return result;
}

LRESULT CButton_SP_Move::OnCommand(CMsgInfo& message)
{
    // Checked again at the time of the click, since the list may have changed after the button was
    // last updated.
    if (!CanMove()) return 0;
    if (Move()) {
        StoreList(m_data, CSP_ListViewDisplayInfo::kOpMove);
        const HWND button = GetControlWindow();
        // Say the second element is moved up: it is now first, this button will be disabled, and
        // the flag lets the other direction take the focus. It is raised only when the button
        // really has the focus, and before the change is posted, so that the updates that follow
        // find it.
        if (!CanMove() && button && GetFocus() == button) MoveFocusFlag() = true;
    }
    PostSettingsChanged(message);
    return 0;
}

void CButton_SP_Move::UpdateText()
{
    // The arrow stands in for a caption, so the title is emptied, unless the title window is the
    // button itself.
    if (const HWND title = GetTitleWindow(); title && title != GetControlWindow()) SetWindowTextW(title, u"");
}

// Any dialog but the one for covers is ignored. OK counts as adding covers only when the list has
// changed, whereas inserts and exceptions are recorded on OK alone.
void CButton_SP_AddCovers::OpenActionDialog(const std::string& dialog)
{
    if (dialog != "DLG_D035_AddCovers") return;
    RunOperationDialog(m_owner, m_data, m_dialog, dialog, HasPermission(),
                       CSP_ListViewDisplayInfo::kOpAddCovers, true);
}

// Depends on whether the model can take another insert, not on the selection. The insert bitmap
// asks the same question, so both accept or refuse a click together.
void CButton_SP_AddInserts::UpdateDisplayStateDefault()
{
    ApplyDisplayState(GetSheetSPDisplayInfo()->CanAddInsert() ? GetDisplayState() : kDisplayDisabled, nullptr);
}

void CButton_SP_AddInserts::OpenActionDialog(const std::string& dialog)
{
    if (dialog != "DLG_D036_AddInserts") return;
    RunOperationDialog(m_owner, m_data, m_dialog, dialog, HasPermission(),
                       CSP_ListViewDisplayInfo::kOpAddInserts, false);
}

// Follows the model's answer for exceptions, which is separate from the one for inserts, so one
// button can be usable while the other is not.
void CButton_SP_AddExceptions::UpdateDisplayStateDefault()
{
    ApplyDisplayState(GetSheetSPDisplayInfo()->CanAddException() ? GetDisplayState() : kDisplayDisabled, nullptr);
}

void CButton_SP_AddExceptions::OpenActionDialog(const std::string& dialog)
{
    if (dialog != "DLG_D037_AddExceptions") return;
    RunOperationDialog(m_owner, m_data, m_dialog, dialog, HasPermission(),
                       CSP_ListViewDisplayInfo::kOpAddExceptions, false);
}

// Takes the focus once after an undo. The mark keeps later updates from pulling it back while undo
// is still the last action, and any other action clears it; two undos in a row therefore move the
// focus only the first time.
void CButton_SP_Help::UpdateDisplayStateDefault()
{
    if (GetSheetSPDisplayInfo()->GetLastAction() != CSP_ListViewDisplayInfo::kOpUndo) {
        m_focusTaken = false;
        return;
    }
    if (m_focusTaken) return;
    FocusButton(GetControlWindow());
    m_focusTaken = true;
}

// While no insert can be added, the base class is not asked, so the bitmap neither shows its
// cursor nor starts its action; the fixed results take the place of the base class's answer.
LRESULT CActionBitmap_Inserts::OnSetCursor(CMsgInfo& message)
{
    return GetSheetSPDisplayInfo()->CanAddInsert() ? CActionBitmap::OnSetCursor(message) : 1;
}

bool CActionBitmap_Inserts::OnClicked(CMsgInfo& message)
{
    return GetSheetSPDisplayInfo()->CanAddInsert() ? CActionBitmap::OnClicked(message) : true;
}

// The same gate as for inserts, with the model's answer for exceptions.
LRESULT CActionBitmap_Exceptions::OnSetCursor(CMsgInfo& message)
{
    return GetSheetSPDisplayInfo()->CanAddException() ? CActionBitmap::OnSetCursor(message) : 1;
}

bool CActionBitmap_Exceptions::OnClicked(CMsgInfo& message)
{
    return GetSheetSPDisplayInfo()->CanAddException() ? CActionBitmap::OnClicked(message) : true;
}

} // namespace Zqpf

namespace Zqpf {

namespace {

// Buttons are built with a display name and the other controls without one. The choice must be
// made at compile time, because the branch not taken would otherwise have to compile for a type
// that lacks such a constructor.
template <typename T> std::unique_ptr<CCtrlBase> MakeSP(const CNamedControlRequest& request)
{
    if constexpr (std::is_base_of_v<CButton, T>)
        return std::make_unique<T>(request.owner, request.data, request.dialogWindow, request.controlName,
                                   request.displayName);
    else
        return std::make_unique<T>(request.owner, request.data, request.dialogWindow, request.controlName);
}

// The direction is a template argument because a table row holds just a name and a plain function
// pointer, with no room for a further value.
template <INT Direction> std::unique_ptr<CCtrlBase> MakeMove(const CNamedControlRequest& request)
{
    return std::make_unique<CButton_SP_Move>(request.owner, request.data, request.dialogWindow,
                                             request.controlName, request.displayName, Direction);
}

// Every control has two rows, one name with T010 and one with D045, leading to the same class; a
// new control needs both to appear in both places. IncreasePageOrder has direction 0 and so moves
// the selection up.
constexpr CNamedControlRow kSpecialPagesRows[] = {
    {"LST_T010_SpecialPagesSummary", &MakeSP<CListView_SP_Summary>},
    {"LST_D045_SpecialPagesSummary", &MakeSP<CListView_SP_Summary>},
    {"BTN_T010_SpecialPagesEdit", &MakeSP<CButton_SP_Edit>},
    {"BTN_D045_SpecialPagesEdit", &MakeSP<CButton_SP_Edit>},
    {"BTN_T010_SpecialPagesDelete", &MakeSP<CButton_SP_Delete>},
    {"BTN_D045_SpecialPagesDelete", &MakeSP<CButton_SP_Delete>},
    {"BTN_T010_SpecialPagesDeleteAll", &MakeSP<CButton_SP_DeleteAll>},
    {"BTN_D045_SpecialPagesDeleteAll", &MakeSP<CButton_SP_DeleteAll>},
    {"BTN_T010_IncreasePageOrder", &MakeMove<0>},
    {"BTN_D045_IncreasePageOrder", &MakeMove<0>},
    {"BTN_T010_DecreasePageOrder", &MakeMove<1>},
    {"BTN_D045_DecreasePageOrder", &MakeMove<1>},
    {"BTN_T010_SpecialPagesUndo", &MakeSP<CButton_SP_Undo>},
    {"BTN_D045_SpecialPagesUndo", &MakeSP<CButton_SP_Undo>},
    {"BTN_T010_AddCovers", &MakeSP<CButton_SP_AddCovers>},
    {"BTN_D045_AddCovers", &MakeSP<CButton_SP_AddCovers>},
    {"BTN_T010_AddInserts", &MakeSP<CButton_SP_AddInserts>},
    {"BTN_D045_AddInserts", &MakeSP<CButton_SP_AddInserts>},
    {"BTN_T010_AddExceptions", &MakeSP<CButton_SP_AddExceptions>},
    {"BTN_D045_AddExceptions", &MakeSP<CButton_SP_AddExceptions>},
    {"BTN_T010_SpecialPagesHelp", &MakeSP<CButton_SP_Help>},
    {"BTN_D045_SpecialPagesHelp", &MakeSP<CButton_SP_Help>},
    {"BMP_T010_AddCovers", &MakeSP<CActionBitmap_Covers>},
    {"BMP_D045_AddCovers", &MakeSP<CActionBitmap_Covers>},
    {"BMP_T010_AddInserts", &MakeSP<CActionBitmap_Inserts>},
    {"BMP_D045_AddInserts", &MakeSP<CActionBitmap_Inserts>},
    {"BMP_T010_AddExceptions", &MakeSP<CActionBitmap_Exceptions>},
    {"BMP_D045_AddExceptions", &MakeSP<CActionBitmap_Exceptions>},
};
// At the place of the special-pages tab; the special-pages dialog lists the same controls.
constexpr INT kSpecialPagesOrder = NamedGroupOfTab(10);
// Registered by address, so it lives at namespace scope and remains valid after
// RegisterSpecialPagesControls has returned.
const CNamedControlGroup kSpecialPagesGroup{kSpecialPagesOrder, kSpecialPagesRows};

} // namespace

void RegisterSpecialPagesControls()
{
    RegisterNamedControls(&kSpecialPagesGroup);
}

} // namespace Zqpf
