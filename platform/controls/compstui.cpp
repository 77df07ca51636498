// The print system's common property-sheet UI: CommonPropertySheetUIW, its sheet callback and the
// option-item tree page (platform/compstui.h), and the built-in module "compstui.dll".

#include "platform/compstui.h"

#include "platform/api_guard.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/controls.h"
#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/user_input.h"
#include "platform/module.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// --- the records' checks ----------------------------------------------------------------------------

// An item's option type when its records are whole (cbSize of the type and of each of its
// Count parameters); null otherwise or when it has none. The count a type needs: a list at
// least one option, a range its two parameters, a push button one.
const OPTTYPE* TypeOf(const OPTITEM& item, LONG* error = nullptr)
{
    const OPTTYPE* t = item.pOptType;
    const auto fail = [&](LONG e) -> const OPTTYPE* {
        if (error) *error = e;
        return nullptr;
    };
    // An item without a type is normal, so error keeps its value here. CheckRecords relies on that
    // to tell an absent type from a broken one.
    if (!t) return nullptr;
    if (t->cbSize != sizeof(OPTTYPE)) return fail(ERR_CPSUI_INVALID_OPTTYPE_CBSIZE);
    // The counts are settled here because later code reads pOptParam[1] of a range and
    // pOptParam[0] of a push button without looking at Count again. A range with Count 3 is
    // refused just like one with Count 1.
    if (t->Count == 0 || !t->pOptParam || (t->Type == TVOT_UDARROW && t->Count != 2) ||
        (t->Type == TVOT_PUSHBUTTON && t->Count != 1))
        return fail(ERR_CPSUI_INVALID_OPTTYPE_COUNT);
    for (WORD i = 0; i < t->Count; ++i)
        if (t->pOptParam[i].cbSize != sizeof(OPTPARAM)) return fail(ERR_CPSUI_INVALID_OPTPARAM_CBSIZE);
    return t;
}

// The flag decides which of the two extension pointers is read. A null pointer means no extension
// and leaves error untouched; a record of the wrong size also gives false but sets error.
bool HasExtension(const OPTITEM& item, LONG* error = nullptr)
{
    if (item.Flags & OPTIF_EXT_IS_EXTPUSH) {
        if (!item.pExtPush) return false;
        if (item.pExtPush->cbSize == sizeof(EXTPUSH)) return true;
        if (error) *error = ERR_CPSUI_INVALID_EXTPUSH_CBSIZE;
        return false;
    }
    if (!item.pExtChkBox) return false;
    if (item.pExtChkBox->cbSize == sizeof(EXTCHKBOX)) return true;
    if (error) *error = ERR_CPSUI_INVALID_ECB_CBSIZE;
    return false;
}

// Gives 0 or the first error in item order. AddTreePage calls this before it creates anything, so
// a refused header leaves the run as it was. Exactly one page is accepted, and it must name the
// standard tree-view template.
LONG CheckRecords(const COMPROPSHEETUI& ui)
{
    if (!ui.pDlgPage || ui.cDlgPage != 1) return ERR_CPSUI_INVALID_PDLGPAGE;
    if (ui.pDlgPage->cbSize != sizeof(DLGPAGE)) return ERR_CPSUI_INVALID_DLGPAGE_CBSIZE;
    if (ui.pDlgPage->DlgTemplateID != DP_STD_TREEVIEWPAGE) return ERR_CPSUI_INVALID_PDLGPAGE;
    if (!ui.pOptItem || ui.cOptItem == 0) return ERR_CPSUI_NULL_POPTITEM;
    for (WORD i = 0; i < ui.cOptItem; ++i) {
        const OPTITEM& item = ui.pOptItem[i];
        if (item.cbSize != sizeof(OPTITEM)) return ERR_CPSUI_INVALID_OPTITEM_CBSIZE;
        // Both helpers write error on a broken record alone, so a null or false answer with error
        // still 0 means the part is absent and the item passes.
        LONG error = 0;
        if (!TypeOf(item, &error) && error) return error;
        if (!HasExtension(item, &error) && error) return error;
    }
    return 0;
}

// --- the tree page ---------------------------------------------------------------------------------

struct CTreePage
{
    COMPROPSHEETUI ui{}; // the header, copied; the items stay the caller's
    // The property-sheet page record gets pointers to this string and to the template bytes below,
    // so they must stay put while the sheet can use them. CRun::trees holds them until the run
    // ends.
    std::u16string title;
    std::vector<BYTE> dialogTemplate;
    HWND window = nullptr;
    HWND tree = nullptr;
    std::vector<HTREEITEM> rows; // per item, null for one not shown
    // Hidden options get no row, so row and option numbers can differ: with options 0, 1 and 2 and
    // option 1 hidden this holds 0 and 2, and row 1 stands for option 2.
    std::vector<int> listOptions; // the list's rows' option indexes
    // An index into the caller's items, or -1 for none. Item turns -1 into null, so the index can
    // be passed to Valid and Call without a check first.
    int current = -1;
    bool filling = false; // the page sets its controls: their notifications are its own

    OPTITEM* Item(int i) { return i >= 0 && i < ui.cOptItem ? &ui.pOptItem[i] : nullptr; }
    // An item whose record is whole (its cbSize checked again: the caller may change it).
    OPTITEM* Valid(int i)
    {
        OPTITEM* item = Item(i);
        return item && item->cbSize == sizeof(OPTITEM) ? item : nullptr;
    }
};

// The item's row: its name and, for a list or a range, its current option.
std::u16string RowText(CTreePage& page, const OPTITEM& item)
{
    std::u16string text = PlvResourceText(page.ui.hInstCaller, item.pName);
    const OPTTYPE* t = TypeOf(item);
    if (!t) return text;
    if (t->Type == TVOT_COMBOBOX || t->Type == TVOT_LISTBOX) {
        // Sel comes from the caller's record and may lie outside the options; the row then shows
        // the name alone. With the name "Paper" and Sel 1 pointing at "A4" the text is "Paper:
        // A4".
        if (item.Sel >= 0 && item.Sel < t->Count)
            text += u": " + PlvResourceText(page.ui.hInstCaller, t->pOptParam[item.Sel].pData);
    } else if (t->Type == TVOT_UDARROW) {
        text += u": " + PlvUtf8ToUtf16(std::to_string(item.Sel));
    }
    return text;
}

// The rows anew from the items, keeping the current item when it is still shown.
void BuildRows(CTreePage& page)
{
    // Deleting and selecting rows makes the tree report selection changes; with the flag set
    // TreePageProc ignores them. The flag is a plain bool that is cleared at the end, so functions
    // that set it must run one after the other, not inside each other.
    page.filling = true;
    SendMessageW(page.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // There is an entry for skipped items too, so an item's index is also its index here.
    page.rows.assign(page.ui.cOptItem, nullptr);
    // The nearest row of each level above, for the parents of deeper items.
    std::vector<std::pair<int, HTREEITEM>> parents;
    bool hiddenFrom = false;
    int hiddenLevel = 0;
    for (int i = 0; i < page.ui.cOptItem; ++i) {
        const OPTITEM* item = page.Valid(i);
        if (!item) continue;
        // Levels 0, 1 (hidden), 2, 1 show the first and last items: the third is deeper than the
        // hidden one and is skipped, and the fourth, back at level 1, ends the hidden stretch.
        if (hiddenFrom && item->Level > hiddenLevel) continue; // below a hidden item
        hiddenFrom = false;
        if (item->Flags & OPTIF_HIDE) {
            hiddenFrom = true;
            hiddenLevel = item->Level;
            continue;
        }
        while (!parents.empty() && parents.back().first >= item->Level) parents.pop_back();
        const std::u16string text = RowText(page, *item);
        TVINSERTSTRUCTW in{};
        // After the pops the last entry is the nearest earlier row of a lower level. For levels 0,
        // 1, 2, 1 the last item removes the entries of levels 2 and 1 and hangs under level 0.
        // With nothing left, the row goes to the root, whatever its level.
        in.hParent = parents.empty() ? TVI_ROOT : parents.back().second;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        in.item.pszText = const_cast<LPWSTR>(text.c_str());
        // The item's index travels with the row; the selection notification reads it back to set
        // the current item.
        in.item.lParam = i;
        in.item.state = (item->Flags & OPTIF_COLLAPSE) ? 0 : TVIS_EXPANDED;
        in.item.stateMask = TVIS_EXPANDED;
        const auto row = reinterpret_cast<HTREEITEM>(SendMessageW(page.tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
        page.rows[static_cast<size_t>(i)] = row;
        parents.emplace_back(item->Level, row);
    }
    // The current item may have been hidden or become invalid since the last build. It must be
    // dropped before the selection below, and callers refresh the controls afterwards so that they
    // follow the change.
    if (page.current >= 0 && !page.rows[static_cast<size_t>(page.current)]) page.current = -1;
    if (page.current >= 0)
        SendMessageW(page.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(page.rows[static_cast<size_t>(page.current)]));
    page.filling = false;
}

void Show(HWND control, bool shown, bool enabled)
{
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(control, enabled ? TRUE : FALSE);
}

// The current item's controls.
void ShowControls(CTreePage& page)
{
    // Filling the controls can send notifications straight back to TreePageProc. While the flag is
    // set WM_COMMAND is ignored and CommitRange returns, so half-filled controls can't be written
    // into the item.
    page.filling = true;
    const HWND w = page.window;
    const OPTITEM* item = page.Valid(page.current);
    const OPTTYPE* t = item ? TypeOf(*item) : nullptr;
    const bool enabled = item && !(item->Flags & OPTIF_DISABLED);
    // With no item or no usable type, 0xFF stands in as a value that matches none of the types
    // tested below, so the type's controls end up hidden by the same path that shows them.
    const BYTE type = t ? t->Type : 0xFF;
    SetDlgItemTextW(w, kCpsuiItemNameId, item ? PlvResourceText(page.ui.hInstCaller, item->pName).c_str() : u"");

    const HWND list = GetDlgItem(w, kCpsuiListId);
    const bool isList = type == TVOT_COMBOBOX || type == TVOT_LISTBOX;
    // The combo box and listOptions are emptied and refilled together, since a row number is
    // looked up directly in the vector.
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    page.listOptions.clear();
    if (isList) {
        for (WORD i = 0; i < t->Count; ++i) {
            const OPTPARAM& p = t->pOptParam[i];
            if (p.Flags & OPTPF_HIDE) continue;
            const std::u16string text = PlvResourceText(page.ui.hInstCaller, p.pData);
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            // This runs before the push_back, so the vector's size is the row just added: with
            // option 1 hidden, option 2 finds size 1 and selects row 1. If Sel is hidden or out of
            // range, no row is selected.
            if (i == item->Sel) SendMessageW(list, CB_SETCURSEL, page.listOptions.size(), 0);
            page.listOptions.push_back(i);
        }
    }
    Show(list, isList, enabled);

    const bool isRange = type == TVOT_UDARROW;
    const HWND spin = GetDlgItem(w, kCpsuiRangeSpinId);
    if (isRange) {
        // The second parameter holds the range, one end in IconID and the other in lParam. The
        // range goes in before the position because the up-down control limits a new position to
        // its range.
        SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(t->pOptParam[1].IconID), t->pOptParam[1].lParam);
        SendMessageW(spin, UDM_SETPOS32, 0, item->Sel);
        // Written after the spin, which puts its own position into the edit, so the edit ends up
        // showing Sel as it stands.
        SetDlgItemInt(w, kCpsuiRangeId, static_cast<UINT>(item->Sel), TRUE);
    }
    Show(GetDlgItem(w, kCpsuiRangeId), isRange, enabled);
    Show(spin, isRange, enabled);

    const HWND push = GetDlgItem(w, kCpsuiPushId);
    if (type == TVOT_PUSHBUTTON) SetWindowTextW(push, PlvResourceText(page.ui.hInstCaller, item->pName).c_str());
    Show(push, type == TVOT_PUSHBUTTON, enabled);

    const bool extension = item && HasExtension(*item) && !(item->Flags & OPTIF_EXT_HIDE);
    const bool extPush = extension && (item->Flags & OPTIF_EXT_IS_EXTPUSH);
    // The extension has its own disable flag: OPTIF_DISABLED on the item greys the main control
    // but leaves the check box or extension button usable.
    const bool extEnabled = extension && !(item->Flags & OPTIF_EXT_DISABLED);
    const HWND check = GetDlgItem(w, kCpsuiExtCheckId);
    const HWND extButton = GetDlgItem(w, kCpsuiExtPushId);
    if (extension && !extPush) {
        SetWindowTextW(check, PlvResourceText(page.ui.hInstCaller, item->pExtChkBox->pTitle).c_str());
        SendMessageW(check, BM_SETCHECK, (item->Flags & OPTIF_ECB_CHECKED) ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (extPush) SetWindowTextW(extButton, PlvResourceText(page.ui.hInstCaller, item->pExtPush->pTitle).c_str());
    Show(check, extension && !extPush, extEnabled);
    Show(extButton, extPush, extEnabled);
    page.filling = false;
}

// Re-reads the items (all, or those marked OPTIF_CHANGED) and clears their marks.
void Reread(CTreePage& page, bool all)
{
    // Starting from all makes a full re-read rebuild the page even when there is no valid item;
    // otherwise nothing is redrawn unless a mark is found.
    bool any = all;
    for (int i = 0; i < page.ui.cOptItem; ++i) {
        OPTITEM* item = page.Valid(i);
        if (!item || !(all || (item->Flags & OPTIF_CHANGED))) continue;
        any = true;
        // The mark is cleared in both modes, so a later CPSUICB_ACTION_OPTIF_CHANGED answer does
        // not react to it again.
        item->Flags &= ~OPTIF_CHANGED;
    }
    if (!any) return;
    // The rows come first because BuildRows may reset the current item, which ShowControls then
    // reads.
    BuildRows(page);
    ShowControls(page);
}

// Calls the caller's callback (or `function`) and honours its answer.
LONG Call(CTreePage& page, WORD reason, int index, LONG oldSel, PFNCPSUICALLBACK function = nullptr)
{
    // A function passed in, as a push button does, stands in for the page's callback for this one
    // call.
    PFNCPSUICALLBACK callback = function ? function : page.ui.pfnCallBack;
    if (!callback) return CPSUICB_ACTION_NONE;
    // An index of -1 or a broken item gives null; the callback is still called, with a null
    // pCurItem and zero Flags.
    OPTITEM* item = page.Valid(index);
    CPSUICBPARAM param{};
    param.cbSize = sizeof(param);
    param.Reason = reason;
    param.hDlg = page.window;
    param.pOptItem = page.ui.pOptItem;
    param.cOptItem = page.ui.cOptItem;
    param.Flags = item ? static_cast<WORD>(item->Flags) : 0;
    param.pCurItem = item;
    param.OldSel = oldSel;
    param.UserData = page.ui.UserData;
    const LONG answer = callback(&param);
    // The callback may have closed the sheet. Once the window is gone its controls must not be
    // touched, so the answer is returned without a re-read.
    if (!IsWindow(page.window)) return answer;
    // Other answers have no effect here and go back to the caller; the PSN_APPLY branch uses this
    // for CPSUICB_ACTION_NO_APPLY_EXIT.
    if (answer == CPSUICB_ACTION_OPTIF_CHANGED) Reread(page, false);
    else if (answer == CPSUICB_ACTION_REINIT_ITEMS) Reread(page, true);
    return answer;
}

// An item's own callback: only items that ask for it (OPTIF_CALLBACK).
void CallItem(CTreePage& page, WORD reason, int index, LONG oldSel)
{
    // Page-wide reasons such as SETACTIVE and APPLYNOW, and a push button's own function, go
    // through Call directly and so do not depend on this flag.
    const OPTITEM* item = page.Valid(index);
    if (item && (item->Flags & OPTIF_CALLBACK)) Call(page, reason, index, oldSel);
}

void Changed(CTreePage& page)
{
    // PSM_CHANGED tells the sheet, the page's parent, that there is something to apply; it then
    // enables its Apply button if it has one.
    SendMessageW(GetParent(page.window), PSM_CHANGED, reinterpret_cast<WPARAM>(page.window), 0);
}

void SetSel(CTreePage& page, LONG sel)
{
    OPTITEM* item = page.Valid(page.current);
    // An equal value ends here, so committing an unchanged range when the page or the edit loses
    // focus neither marks the sheet as changed nor calls the callback.
    if (!item || item->Sel == sel) return;
    const LONG old = item->Sel;
    // The new value is stored before the callback runs, which finds it in the item and the
    // previous one in OldSel.
    item->Sel = sel;
    if (page.rows[static_cast<size_t>(page.current)]) {
        const std::u16string text = RowText(page, *item);
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = page.rows[static_cast<size_t>(page.current)];
        tv.pszText = const_cast<LPWSTR>(text.c_str());
        SendMessageW(page.tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    }
    Changed(page);
    // The callback comes last because its answer may rebuild the rows and controls, even reset the
    // current item.
    CallItem(page, CPSUICB_REASON_SEL_CHANGED, page.current, old);
}

// The number in the range's edit, clamped, becomes the item's Sel; a text that is no number
// shows Sel again.
void CommitRange(CTreePage& page)
{
    OPTITEM* item = page.Valid(page.current);
    const OPTTYPE* t = item ? TypeOf(*item) : nullptr;
    // CommitRange is called whenever an edit might be pending, whatever kind of item is current,
    // so the cases without a range end here.
    if (!t || t->Type != TVOT_UDARROW || page.filling) return;
    BOOL ok = FALSE;
    const int typed = static_cast<int>(GetDlgItemInt(page.window, kCpsuiRangeId, &ok, TRUE));
    // The two ends may come in either order. std::clamp needs the lower one first, hence the min
    // and max below: ends 1 and 99, or 99 and 1, both turn a typed 150 into 99.
    const LONG low = static_cast<LONG>(t->pOptParam[1].IconID), high = static_cast<LONG>(t->pOptParam[1].lParam);
    const LONG value = ok ? std::clamp<LONG>(typed, std::min(low, high), std::max(low, high)) : item->Sel;
    // The edit is rewritten when its number was unusable or had to be clamped. The flag keeps that
    // write from being handled as the user's own input.
    if (!ok || value != typed) {
        page.filling = true;
        SetDlgItemInt(page.window, kCpsuiRangeId, static_cast<UINT>(value), TRUE);
        page.filling = false;
    }
    // For a text that is no number the value equals Sel, so SetSel returns at once and the
    // restored text is the whole effect.
    SetSel(page, value);
}

CTreePage* PageOfWindow(HWND window)
{
    // The slot is null until WM_INITDIALOG stores the page, so TreePageProc must check for null
    // when earlier messages arrive.
    return reinterpret_cast<CTreePage*>(GetWindowLongPtrW(window, DWLP_USER));
}

HWND Control(HWND page, LPCWSTR cls, int id, DWORD style, RECT units)
{
    // The rectangle comes in dialog units and is converted in the local copy, so the layout
    // follows the page's font.
    MapDialogRect(page, &units);
    const HWND c = CreateWindowExW(0, cls, u"", WS_CHILD | style, units.left, units.top, units.right - units.left,
                                   units.bottom - units.top, page, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)),
                                   nullptr, nullptr);
    // Controls made with CreateWindowExW do not take the dialog's font by themselves, as those
    // from a template do.
    if (c) SendMessageW(c, WM_SETFONT, SendMessageW(page, WM_GETFONT, 0, 0), FALSE);
    return c;
}

INT_PTR TreePageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // A property page gets its PROPSHEETPAGEW in lParam; that record's own lParam is the
        // CTreePage pointer AddTreePage put there.
        auto* page = reinterpret_cast<CTreePage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
        page->window = window;
        page->tree = Control(window, WC_TREEVIEWW, kCpsuiTreeViewId,
                             WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                 TVS_SHOWSELALWAYS,
                             RECT{7, 7, 245, 150});
        Control(window, u"Static", kCpsuiItemNameId, WS_VISIBLE | SS_LEFT, RECT{7, 155, 245, 163});
        // The list, the range's edit and the push button share one spot, as an item's type shows
        // at most one of them. They start hidden. The list has no CBS_SORT because listOptions
        // depends on rows staying in the order they were added.
        Control(window, u"ComboBox", kCpsuiListId, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, RECT{7, 166, 157, 266});
        const HWND edit = Control(window, u"Edit", kCpsuiRangeId, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, RECT{7, 166, 67, 178});
        // UDS_NOTHOUSANDS keeps 1000 from being written with a separator, which GetDlgItemInt
        // would not read as part of the number. UDS_SETBUDDYINT puts the spin's position into the
        // edit attached below.
        const HWND spin = Control(window, UPDOWN_CLASSW, kCpsuiRangeSpinId,
                                  UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, RECT{67, 166, 77, 178});
        SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        Control(window, u"Button", kCpsuiPushId, WS_TABSTOP | BS_PUSHBUTTON, RECT{7, 166, 127, 180});
        Control(window, u"Button", kCpsuiExtCheckId, WS_TABSTOP | BS_AUTOCHECKBOX, RECT{7, 186, 245, 196});
        Control(window, u"Button", kCpsuiExtPushId, WS_TABSTOP | BS_PUSHBUTTON, RECT{7, 200, 127, 214});
        // The first item shown is the current one at the start.
        BuildRows(*page);
        for (int i = 0; i < page->ui.cOptItem && page->current < 0; ++i)
            if (page->rows[static_cast<size_t>(i)]) page->current = i;
        // The first build ran with current at -1 and selected nothing; this second one selects the
        // row of the item just chosen. If no item has a row, current stays -1 and the controls
        // stay hidden.
        BuildRows(*page);
        ShowControls(*page);
        return TRUE;
    }
    CTreePage* page = PageOfWindow(window);
    if (!page) return FALSE;
    switch (message) {
    case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (nm->hwndFrom == page->tree && nm->code == TVN_SELCHANGEDW) {
            if (page->filling) return FALSE;
            const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            // The number in the edit still belongs to the item being left, so it must be committed
            // before current changes; afterwards it would be taken for the new item's value.
            CommitRange(*page);
            page->current = tv->itemNew.hItem ? static_cast<int>(tv->itemNew.lParam) : -1;
            ShowControls(*page);
            CallItem(*page, CPSUICB_REASON_OPTITEM_SETFOCUS, page->current, 0);
            return FALSE;
        }
        // Zero lets the sheet go on: it accepts the activation, allows leaving the page and means
        // PSNRET_NOERROR for PSN_APPLY.
        LONG_PTR result = 0;
        switch (nm->code) {
        case PSN_SETACTIVE:
            Call(*page, CPSUICB_REASON_SETACTIVE, page->current, 0);
            break;
        case PSN_KILLACTIVE:
            CommitRange(*page);
            break;
        case PSN_APPLY:
            // A number still being typed is stored first, so that the callback sees it when it
            // applies the items.
            CommitRange(*page);
            if (Call(*page, CPSUICB_REASON_APPLYNOW, page->current, 0) == CPSUICB_ACTION_NO_APPLY_EXIT)
                result = PSNRET_INVALID_NOCHANGEPAGE;
            break;
        default:
            return FALSE;
        }
        // A dialog procedure returns a notification's result through DWLP_MSGRESULT, and TRUE
        // tells the dialog manager to use it.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_VSCROLL:
        // The up-down control reports a step with SB_THUMBPOSITION after changing its position, so
        // the edit already holds the new number. Other scroll codes are passed over.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(window, kCpsuiRangeSpinId) && LOWORD(wParam) == SB_THUMBPOSITION)
            CommitRange(*page);
        return TRUE;
    case WM_COMMAND: {
        if (page->filling) return FALSE;
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        OPTITEM* item = page->Valid(page->current);
        if (!item) return FALSE;
        if (id == kCpsuiListId && code == CBN_SELCHANGE) {
            // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected. As size_t that
            // becomes a huge number and fails the range check below.
            const auto row = static_cast<size_t>(SendMessageW(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0));
            const OPTTYPE* t = TypeOf(*item);
            if (!t || row >= page->listOptions.size()) return TRUE;
            const int option = page->listOptions[row];
            // Disabled options are listed like the others. Picking one refills the controls from
            // the unchanged Sel, which puts the earlier choice back.
            if (t->pOptParam[option].Flags & OPTPF_DISABLED) ShowControls(*page); // not taken
            else SetSel(*page, option);
            return TRUE;
        }
        if (id == kCpsuiRangeId && code == EN_KILLFOCUS) {
            CommitRange(*page);
            return TRUE;
        }
        if (id == kCpsuiPushId && code == BN_CLICKED) {
            const OPTTYPE* t = TypeOf(*item);
            // The parameter's pData holds a function here instead of a text, but only under the
            // callback style; a button of another style does nothing when clicked.
            if (t && t->Type == TVOT_PUSHBUTTON && t->pOptParam[0].Style == PUSHBUTTON_TYPE_CALLBACK && t->pOptParam[0].pData) {
                const auto function = reinterpret_cast<PFNCPSUICALLBACK>(
                    reinterpret_cast<void (*)()>(const_cast<WCHAR*>(t->pOptParam[0].pData)));
                Call(*page, CPSUICB_REASON_PUSHBUTTON, page->current, item->Sel, function);
            }
            return TRUE;
        }
        if (id == kCpsuiExtCheckId && code == BN_CLICKED) {
            // The BS_AUTOCHECKBOX control has already toggled itself. ShowControls set it from
            // this same flag, so flipping the flag keeps the two in step.
            item->Flags ^= OPTIF_ECB_CHECKED;
            Changed(*page);
            CallItem(*page, CPSUICB_REASON_ECB_CHANGED, page->current, item->Sel);
            return TRUE;
        }
        if (id == kCpsuiExtPushId && code == BN_CLICKED) {
            // Unlike the check box, the extension button does not mark the sheet as changed by
            // itself.
            CallItem(*page, CPSUICB_REASON_EXTPUSH, page->current, item->Sel);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// The page's template: a child page of the usual size in the dialogs' font, without items (the
// page makes its controls when it starts).
std::vector<BYTE> PageTemplate()
{
    CDialogTemplate t;
    t.style = DS_SETFONT | DS_CONTROL | WS_CHILD;
    // The size is in dialog units and holds the rectangles laid out in WM_INITDIALOG, which reach
    // 245 across and 214 down.
    t.cx = 252;
    t.cy = 218;
    t.pointSize = 8;
    t.weight = FW_NORMAL;
    t.typeface = u"MS Shell Dlg";
    return PlvWriteDialogTemplate(t);
}

// --- the sheet functions ---------------------------------------------------------------------------

struct CRun;

// One sheet function and what it added. The node's address is the handle its function receives, so
// a node must not move while it is in use. Children are owned; parent and run point back without
// owning.
struct CNode
{
    PFNPROPSHEETUI function = nullptr;
    // Kept for the node's whole life and passed at each call, so what the function stores in
    // fields that Send does not reset is still there next time.
    PROPSHEETUI_INFO info{};
    CNode* parent = nullptr;
    CRun* run = nullptr;
    // CPSFUNC_SET_RESULT accepts a handle from this list alone, which ties a result to the node
    // that added its source.
    std::vector<HANDLE> added; // the pages and functions added through this node
    std::vector<std::unique_ptr<CNode>> children;
};

// The state of one CommonPropertySheetUIW call, shared by its nodes. It lives on RunCommonUI's
// stack for the whole time the modal sheet is open.
struct CRun
{
    CNode root;
    // Handles in the order they were added, from nested functions too. The run must destroy them
    // unless PropertySheetW has taken them.
    std::vector<HPROPSHEETPAGE> pages;
    std::vector<std::unique_ptr<CTreePage>> trees;
};

std::mutex& NodesLock()
{
    // Made on first use and not destroyed at exit, so the lock stays usable while other static
    // objects are being torn down. The set of nodes below works the same way.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::set<CNode*>& Nodes()
{
    static std::set<CNode*>* nodes = new std::set<CNode*>;
    return *nodes;
}

CNode* NodeOf(HANDLE handle)
{
    std::lock_guard guard(NodesLock());
    auto* node = static_cast<CNode*>(handle);
    // The handle is compared as an address before anything reads through it, so one that is not
    // registered gives null instead of being dereferenced.
    return Nodes().count(node) ? node : nullptr;
}

void Track(CNode* node, bool live)
{
    std::lock_guard guard(NodesLock());
    if (live) Nodes().insert(node);
    else Nodes().erase(node);
}

LONG_PTR ComPropSheet(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2);

LONG_PTR Send(CNode& node, WORD reason, LPARAM lParam)
{
    node.info.cbSize = sizeof(PROPSHEETUI_INFO);
    node.info.Version = PROPSHEETUI_INFO_VERSION;
    node.info.Reason = reason;
    node.info.hComPropSheet = &node;
    node.info.pfnComPropSheet = &ComPropSheet;
    // Cleared before each call so that a result from an earlier reason is not mistaken for this
    // one's.
    node.info.Result = 0;
    // A node without a function answers 0, which the INIT callers treat as a refusal, since they
    // need a value above zero.
    return node.function ? node.function(&node.info, lParam) : 0;
}

// DESTROY to a node's added functions first, then to it.
void Destroy(CNode& node, bool ok)
{
    for (auto& child : node.children) Destroy(*child, ok);
    Send(node, PROPSHEETUI_REASON_DESTROY, ok ? TRUE : FALSE);
    // The handle is withdrawn after DESTROY, so the function can still use it with ComPropSheet
    // during that call. The memory is freed later by the node's owner.
    Track(&node, false);
}

HANDLE AddTreePage(CNode& node, const COMPROPSHEETUI* ui, DWORD* count)
{
    const auto fail = [&](LONG error) -> HANDLE {
        // The count doubles as the error's outlet: it gets 1 on success and the error code, cast
        // to DWORD, on failure. It may be null.
        if (count) *count = static_cast<DWORD>(error);
        return nullptr;
    };
    if (!ui || ui->cbSize != sizeof(COMPROPSHEETUI)) return fail(ERR_CPSUI_INVALID_PDATA);
    if (const LONG error = CheckRecords(*ui)) return fail(error);
    auto page = std::make_unique<CTreePage>();
    // This copies the header but not the item array it points to, so the caller's items must
    // outlive the sheet. The user's choices are written straight into them.
    page->ui = *ui;
    page->title = PlvResourceText(ui->hInstCaller, ui->pDlgPage->pTabName);
    page->dialogTemplate = PageTemplate();
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof(psp);
    psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
    psp.hInstance = ui->hInstCaller;
    psp.pResource = page->dialogTemplate.data();
    psp.pszTitle = page->title.c_str();
    psp.pfnDlgProc = &TreePageProc;
    // Moving the unique_ptr into the run's list does not move the page itself, so this address
    // stays valid.
    psp.lParam = reinterpret_cast<LPARAM>(page.get());
    const HPROPSHEETPAGE handle = CreatePropertySheetPageW(&psp);
    if (!handle) return fail(ERR_CPSUI_GETLASTERROR);
    node.run->pages.push_back(handle);
    node.run->trees.push_back(std::move(page));
    node.added.push_back(handle);
    if (count) *count = 1;
    return handle;
}

LONG_PTR ComPropSheet(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2)
{
    CNode* node = NodeOf(sheet);
    if (!node) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
        const HPROPSHEETPAGE page = function == CPSFUNC_ADD_HPROPSHEETPAGE
                                        ? reinterpret_cast<HPROPSHEETPAGE>(lParam1)
                                        : CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
        if (!page) return 0;
        node->run->pages.push_back(page);
        node->added.push_back(page);
        return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_ADD_PCOMPROPSHEETUIW:
        return reinterpret_cast<LONG_PTR>(
            AddTreePage(*node, reinterpret_cast<const COMPROPSHEETUI*>(lParam1), reinterpret_cast<DWORD*>(lParam2)));
    case CPSFUNC_ADD_PFNPROPSHEETUIW: {
        auto child = std::make_unique<CNode>();
        child->function = reinterpret_cast<PFNPROPSHEETUI>(lParam1);
        child->info.lParamInit = lParam2;
        child->parent = node;
        child->run = node->run;
        CNode* raw = child.get();
        // Registered before INIT because the child's function calls ComPropSheet with its own
        // handle during that call to add its pages; an unknown handle would be refused.
        Track(raw, true);
        node->children.push_back(std::move(child));
        // A child that refuses still gets DESTROY and is then removed from the tree. Its handle
        // enters added after success alone.
        if (Send(*raw, PROPSHEETUI_REASON_INIT, lParam2) <= 0) {
            Destroy(*raw, false);
            node->children.pop_back();
            return 0;
        }
        node->added.push_back(raw);
        return reinterpret_cast<LONG_PTR>(raw);
    }
    case CPSFUNC_GET_PAGECOUNT:
        // Counts the pages of the whole run, not just those this node added.
        return static_cast<LONG_PTR>(node->run->pages.size());
    case CPSFUNC_SET_RESULT: {
        auto from = reinterpret_cast<HANDLE>(lParam1);
        if (std::find(node->added.begin(), node->added.end(), from) == node->added.end()) return -1;
        // The result climbs to the root, and at each step the handle becomes that of the node just
        // told. If nested function B under root A added page P, B is told about P and then A about
        // B.
        for (CNode* n = node; n; n = n->parent) {
            SETRESULT_INFO info{};
            info.cbSize = sizeof(info);
            info.hSetResult = from;
            info.Result = static_cast<LRESULT>(lParam2);
            Send(*n, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
            from = n;
        }
        return 1;
    }
    default:
        return 0;
    }
}

LONG RunCommonUI(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result)
{
    // Set before anything can fail, so the early returns leave the caller with CPSUI_CANCEL.
    if (result) *result = static_cast<DWORD>(CPSUI_CANCEL);
    if (!function) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    CRun run;
    run.root.function = function;
    run.root.info.lParamInit = lParam;
    run.root.run = &run;
    Track(&run.root, true);
    // For failures before the sheet is shown, when the pages still belong to the run and must be
    // destroyed here. The functions get DESTROY first, while the page handles still exist.
    const auto abandon = [&](LONG error) {
        Destroy(run.root, false);
        for (HPROPSHEETPAGE page : run.pages) DestroyPropertySheetPage(page);
        return error;
    };
    if (Send(run.root, PROPSHEETUI_REASON_INIT, lParam) <= 0) return abandon(ERR_CPSUI_GETLASTERROR);
    // The header's answer is not looked at: what the function filled is what counts.
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof(header);
    header.hWndParent = owner;
    (void)Send(run.root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
    // Checked after the header call, so pages a function adds while answering it count too.
    if (run.pages.empty()) return abandon(ERR_CPSUI_NO_PROPSHEETPAGE);

    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof(sheet);
    sheet.dwFlags = ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0) |
                    ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0);
    sheet.hwndParent = owner;
    sheet.hInstance = header.hInst;
    sheet.pszCaption = header.pTitle;
    sheet.nPages = static_cast<UINT>(run.pages.size());
    std::vector<HPROPSHEETPAGE> pages = run.pages;
    sheet.phpage = pages.data();
    const INT_PTR ended = PropertySheetW(&sheet);
    run.pages.clear(); // the sheet took them
    // PropertySheetW gives a negative value on failure. The page list is already empty, so just
    // the functions are told, and the result stays CPSUI_CANCEL.
    if (ended < 0) {
        Destroy(run.root, false);
        return ERR_CPSUI_GETLASTERROR;
    }
    // The reboot and restart codes are positive as well, so they are tested before the general
    // case above zero. Zero means the user cancelled.
    const LRESULT outcome = ended == ID_PSREBOOTSYSTEM      ? CPSUI_REBOOTSYSTEM
                            : ended == ID_PSRESTARTWINDOWS ? CPSUI_RESTARTWINDOWS
                            : ended > 0                    ? CPSUI_OK
                                                           : CPSUI_CANCEL;
    if (result) *result = static_cast<DWORD>(outcome);
    // The functions are told TRUE for OK, reboot and restart alike. The return value is 1 even
    // after a cancel; the caller learns the difference from result.
    Destroy(run.root, outcome != CPSUI_CANCEL);
    return 1;
}

template <typename F> FARPROC Proc(F f)
{
    // Through the generic function pointer type, which any function pointer converts to.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// The comma expression gives the constant a value while the registration runs as its side effect,
// during static initialisation.
const bool kCompstuiRegistered =
    (PlvRegisterBuiltinProc(u"compstui.dll", "CommonPropertySheetUIW", Proc(&CommonPropertySheetUIW)), true);

} // namespace

LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result)
{
    return RunCommonUI(owner, function, lParam, result);
}

bool PlvUserPickOptItem(HWND window, int index)
{
    CTreePage* page = PageOfWindow(window);
    // A hidden or broken item has no row and cannot be picked.
    if (!page || index < 0 || index >= page->ui.cOptItem || !page->rows[static_cast<size_t>(index)]) return false;
    const HTREEITEM row = page->rows[static_cast<size_t>(index)];
    RECT client{};
    GetClientRect(page->tree, &client);
    // The row is found by testing points down the tree's visible height, one pixel at a time. One
    // scrolled out of view or under a collapsed parent is not hit, and the answer is false.
    for (int y = 0; y < client.bottom; ++y) {
        TVHITTESTINFO hit{};
        hit.pt = POINT{20, y};
        if (reinterpret_cast<HTREEITEM>(SendMessageW(page->tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) == row) {
            // The first hit is the row's top visible pixel, so the click goes a little inside it:
            // a hit at y 16 clicks at (60, 18).
            PlvUserClick(page->tree, POINT{hit.pt.x + 40, y + 2});
            return true;
        }
    }
    return false;
}
