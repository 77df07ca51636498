/*
 * Lists the stored special pages and deletes one or all of them by driving the tab's dialog, which
 * does the deleting itself. Both commands fill the one list that GetSheetSPDisplayInfo hands out,
 * and clear it again while the CBoundModel it was loaded from is still alive. A deletion has three
 * stages: check the request against a first binding, show the tab and press its button, then bind
 * afresh and list what is left. It counts as done only if the last count is lower than the first.
 */
#include "host/special_pages_command.h"

#include "host/show_dialog.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/sprules/SPCapabilityLists.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "models/sample_model.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <cstdio>
#include <string>
#include <vector>

namespace plvhost {

namespace {

constexpr const char* kTab = "TAB_T010_SpecialPages";
constexpr int kListId = 1601; // the tab's list view

// The sheet's list as the special-pages tab loads it when it opens; false when the printer
// cannot be bound (said on standard error).
Zqpf::CSP_ListViewDisplayInfo* LoadSheetList(CBoundModel& bound)
{
    std::string error;
    if (!bound.Bind(&error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return nullptr;
    }
    // Callers share this object and do not own it, so rows left by an earlier load or by the
    // dialog are dropped before it is filled.
    Zqpf::CSP_ListViewDisplayInfo* list = Zqpf::GetSheetSPDisplayInfo();
    list->Clear();
    // The evaluation comes before the load, so the rows are read from the settings as they stand
    // after it.
    Zqpf::CSPConstraintMgr::GetInstance()->EvaluateWithDialogsOpen(&bound.facade);
    list->LoadFromSettings(&bound.facade);
    return list;
}

void PrintList(Zqpf::CSP_ListViewDisplayInfo& list, Zqpf::IDataMgr& data)
{
    std::printf("Special pages of the printer \"%s\" (%zu):\n",
                Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), list.GetElementCount());
    if (list.IsDataDamaged()) {
        std::printf("The stored special pages do not hold together: none are shown.\n");
        return;
    }
    if (!list.HasElements()) std::printf("  none\n");
    // Rows are printed from 1, the numbering that the delete command takes: element 0 is row 1.
    for (size_t i = 0; i < list.GetElementCount(); ++i) {
        const Zqpf::CSPElement* e = list.GetElement(i);
        std::printf("  %zu  %s | %s | %s\n", i + 1, Zqpf::WStringToUtf8(e->GetPageText(&data)).c_str(),
                    Zqpf::WStringToUtf8(e->GetKindText(&data)).c_str(),
                    Zqpf::WStringToUtf8(e->GetSummary(&data)).c_str());
    }
}

// One rule pass over the loaded list, as the special-pages tab runs it when it is left, and the
// switches it set; the settings are not saved.
void PrintRuleSwitches(Zqpf::IDataMgr& data)
{
    {
        // The lists live only in this block and are destroyed before the switches are read back
        // from the data.
        Zqpf::SPCapabilityLists lists = Zqpf::LoadSPCapabilityLists(&data);
        Zqpf::EvaluateSPConstraints(lists);
    }
    std::string set;
    for (const std::string& name : Zqpf::SPSwitchNames()) {
        std::string value;
        // A switch that cannot be read counts as not set, as does one with a value other than
        // exactly "True".
        if (FAILED(data.GetOptionString(name, value)) || value != "True") continue;
        set += (set.empty() ? "" : ", ") + name;
    }
    std::printf("Rule switches set: %s\n", set.empty() ? "none" : set.c_str());
}

// EnumChildWindows also visits nested children, so the list view is found inside a page of the
// sheet. The callback captures nothing, as a Windows callback must, and reaches the result through
// its LPARAM. Null when no child has the id.
HWND FindListView(HWND window)
{
    struct CSearch
    {
        HWND found = nullptr;
    } search;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<CSearch*>(param);
            if (GetDlgCtrlID(child) != kListId) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The user's click on row `row` (from 0) of the list view; rows below its window are reached
// from the first with the arrow key.
void SelectRow(HWND list, int row)
{
    RECT client{};
    GetClientRect(list, &client);
    RECT rect{};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // A row that ends below the client area gets no direct click, even if partly visible.
    // Otherwise the click goes to its middle: a row from (0, 40) to (300, 60) is clicked at (150,
    // 50).
    if (rect.bottom <= client.bottom) {
        PlvUserClick(list, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        return;
    }
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
    PlvUserClick(list, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    // Row 5 takes five presses, counted from row 0, which the click has just selected.
    for (int i = 0; i < row; ++i) PlvUserKey(VK_DOWN);
}

} // namespace

int RunSpecialPagesCommand()
{
    CBoundModel bound;
    Zqpf::CSP_ListViewDisplayInfo* list = LoadSheetList(bound);
    if (!list) return 1;
    PrintList(*list, bound.facade);
    PrintRuleSwitches(bound.facade);
    list->Clear();
    return 0;
}

int RunSpecialPageCommand(const std::string& action, const std::string& row)
{
    // Any other action is treated as the deletion of one row.
    const bool all = action == "delete-all";
    size_t index = 0;
    size_t before = 0;
    {
        // This binding ends with the block, before the dialog opens; only the index and the count
        // outlive it.
        CBoundModel bound;
        Zqpf::CSP_ListViewDisplayInfo* list = LoadSheetList(bound);
        if (!list) return 1;
        const size_t count = list->GetElementCount();
        before = count;
        list->Clear();
        if (!all) {
            INT number = 0;
            // With three rows, "3" gives index 2, while "0" and "4" are refused before any dialog
            // is shown.
            if (!Zqpf::StrToInt(row.c_str(), &number) || number < 1 || static_cast<size_t>(number) > count) {
                std::fprintf(stderr, "plvhost: the special pages have no row %s (they have %zu): nothing was written\n",
                             row.c_str(), count);
                return 1;
            }
            index = static_cast<size_t>(number - 1);
        } else if (count == 0) {
            std::fprintf(stderr, "plvhost: there are no special pages to delete: nothing was written\n");
            return 1;
        }
    }

    CShowDialogResult result;
    std::string error;
    const std::string button = all ? "BTN_T010_SpecialPagesDeleteAll" : "BTN_T010_SpecialPagesDelete";
    // The button's question, answered as the user answers it.
    PlvQueueMessageBoxAnswer(IDYES);
    // The callback selects the row before the button is pressed, and pumps messages so that the
    // selection is handled first. Delete-all needs no selection.
    const bool shown = ShowDialog(
        kTab, "", &result, &error, {{CUserAction::Click, button, {}}}, true, [all, index](HWND sheet) {
            if (all) return;
            if (const HWND list = FindListView(sheet)) SelectRow(list, static_cast<int>(index));
            PlvPumpMessages();
        });
    Zqpf::GetSheetSPDisplayInfo()->Clear();
    if (!shown) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    if (!result.ending.empty()) std::printf("%s\n", result.ending.c_str());
    // A new binding is made, so that the listing and the count come from the settings after the
    // dialog, not from the first load.
    CBoundModel after;
    Zqpf::CSP_ListViewDisplayInfo* list = LoadSheetList(after);
    if (!list) return 1;
    const size_t left = list->GetElementCount();
    PrintList(*list, after.facade);
    list->Clear();
    // The dialog can be shown and closed without deleting: going from 3 rows to 2 succeeds,
    // staying at 3 is an error.
    if (left >= before) {
        std::fprintf(stderr, "plvhost: the special-pages tab deleted nothing\n");
        return 1;
    }
    return 0;
}

} // namespace plvhost
