/*
 * Runs CommonPropertySheetUIW end to end with a pretend plug-in whose option items fill a tree
 * page. A dialog hook, set before each call that shows the sheet, plays the user while it is up:
 * it picks rows, types, clicks and at last closes the sheet, which lets the call return. Meanwhile
 * the plug-in's sheet function and item callback append to one log, which the hook empties between
 * steps so that each step's notifications can be compared in order. Results, rows and flags
 * gathered in the hook are mostly checked after the call, and the hook is then cleared.
 */
#include "platform/compstui.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/testdata/resource_ids.h"
#include "platform/testhelpers/message_log.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A caller's option items as a tree tab keeps them: a heading, a range, a list with an extension
// check box and options hidden and disabled, a hidden item, a push button and a disabled list
// with an extension push button.
struct COptionItems
{
    // For the up-down type the second parameter carries the limits, IconID the lowest value and
    // lParam the highest, here 1 to 999. The first holds only the text.
    OPTPARAM copies[2]{};
    OPTTYPE copiesType{};
    OPTPARAM orientation[4]{};
    OPTTYPE orientationType{};
    EXTCHKBOX rotate{};
    OPTPARAM help[1]{};
    OPTTYPE helpType{};
    OPTPARAM finisher[2]{};
    OPTTYPE finisherType{};
    EXTPUSH settings{};
    OPTITEM items[6]{};
    DLGPAGE page{};
    COMPROPSHEETUI ui{};

    // Everything is linked by pointers into this same object, from the header to the items, their
    // types and the parameters. A copied object would still point into the one it was copied from,
    // so it has to stay where it was built.
    COptionItems(PFNCPSUICALLBACK callback)
    {
        // Each record carries its own size and is refused when that is wrong. A single parameter
        // left at zero would turn away the whole page, as the damage test shows with
        // orientation[3].
        for (OPTPARAM* p : {&copies[0], &copies[1], &orientation[0], &orientation[1], &orientation[2], &orientation[3],
                            &help[0], &finisher[0], &finisher[1]})
            p->cbSize = sizeof(OPTPARAM);
        copies[0].pData = u"copies";
        copies[1].IconID = 1;
        copies[1].lParam = 999;
        orientation[0].pData = u"Portrait";
        orientation[1].pData = u"Landscape";
        orientation[2].pData = u"Hidden";
        orientation[2].Flags = OPTPF_HIDE;
        orientation[3].pData = u"Rotated";
        orientation[3].Flags = OPTPF_DISABLED;
        // A push button of this type keeps a function in pData instead of text. The function
        // pointer goes through a plain function type first, then to the string pointer the field
        // is declared as.
        help[0].Style = PUSHBUTTON_TYPE_CALLBACK;
        help[0].pData = reinterpret_cast<LPCWSTR>(reinterpret_cast<void (*)()>(callback));
        finisher[0].pData = u"None";
        finisher[1].pData = u"Stapler";
        const auto type = [](OPTTYPE& t, BYTE kind, WORD count, OPTPARAM* params) {
            t.cbSize = sizeof(OPTTYPE);
            t.Type = kind;
            t.Count = count;
            t.pOptParam = params;
        };
        type(copiesType, TVOT_UDARROW, 2, copies);
        type(orientationType, TVOT_COMBOBOX, 4, orientation);
        type(helpType, TVOT_PUSHBUTTON, 1, help);
        type(finisherType, TVOT_COMBOBOX, 2, finisher);
        rotate.cbSize = sizeof(EXTCHKBOX);
        rotate.pTitle = u"Rotate by 180";
        settings.cbSize = sizeof(EXTPUSH);
        settings.pTitle = u"Settings...";
        // Sel means different things by type: for a list it is the index of the chosen option, for
        // the range it is the number itself. So Copies starts at the number 1, while Finisher's 1
        // is the second option, Stapler.
        const auto item = [&](int i, BYTE level, LPCWSTR name, DWORD flags, OPTTYPE* t, LONG sel) {
            items[i].cbSize = sizeof(OPTITEM);
            items[i].Level = level;
            items[i].pName = name;
            items[i].Flags = flags;
            items[i].pOptType = t;
            items[i].Sel = sel;
        };
        // With no option type the item has no value to show, so its row reads just Paper, and the
        // level 2 items after it become its children.
        item(0, 1, u"Paper", 0, nullptr, 64077);
        item(1, 2, u"Copies", OPTIF_CALLBACK, &copiesType, 1);
        item(2, 2, u"Orientation", OPTIF_CALLBACK, &orientationType, 0);
        items[2].pExtChkBox = &rotate;
        // The hidden item shares its option type with the Finisher item, so a change to
        // finisherType touches both.
        item(3, 2, u"Secret", OPTIF_CALLBACK | OPTIF_HIDE, &finisherType, 0);
        item(4, 1, u"Help", OPTIF_CALLBACK, &helpType, 0);
        // The extension check box and push button pointers share storage in the item.
        // OPTIF_EXT_IS_EXTPUSH tells the reader which of the two is there, so it must go together
        // with pExtPush below.
        item(5, 1, u"Finisher", OPTIF_CALLBACK | OPTIF_EXT_IS_EXTPUSH | OPTIF_DISABLED, &finisherType, 1);
        items[5].pExtPush = &settings;
        page.cbSize = sizeof(DLGPAGE);
        page.pTabName = u"Advanced";
        page.DlgTemplateID = DP_STD_TREEVIEWPAGE;
        ui.cbSize = sizeof(COMPROPSHEETUI);
        ui.Flags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
        // An arbitrary mark that the callback expects to get back unchanged in each call.
        ui.UserData = 0x5151;
        ui.pfnCallBack = callback;
        ui.pOptItem = items;
        ui.cOptItem = 6;
        ui.pDlgPage = &page;
        ui.cDlgPage = 1;
        ui.CallerVersion = 0x100;
        ui.OptItemVersion = 0x100;
    }
};

// The plug-in's side: a sheet function that adds the tree page and a page of its own, and the
// items' callback; both log what they get.
struct CPlugIn
{
    // The sheet function and the callback are static and get no pointer to the object, so they
    // find it here. The constructor sets the slot and the destructor clears it, which means only
    // one plug-in may be alive at a time.
    static CPlugIn*& Current()
    {
        static CPlugIn* p = nullptr;
        return p;
    }
    COptionItems options{&Callback};
    std::vector<std::string> log;
    // The handle and function are kept from the INIT call, so that the callback and the dialog
    // hooks can call into the sheet later.
    HANDLE sheet = nullptr;
    PFNCOMPROPSHEET function = nullptr;
    // Null when the option items were refused.
    HANDLE treePage = nullptr;
    // Holds the number of pages after a successful add, 1 here, and the error code after a refused
    // one.
    DWORD treeCount = 0;
    HMODULE module = nullptr;
    // When false, INIT succeeds without adding a page, which makes the whole call fail for want of
    // pages.
    bool addPages = true;
    // What the callback does for a reason (answers CPSUICB_ACTION_NONE when unset).
    std::function<LONG(CPSUICBPARAM&)> onCallback;

    CPlugIn() { Current() = this; }
    ~CPlugIn() { Current() = nullptr; }

    // Answers the sheet's reasons and logs each one it knows. The meaning of lParam changes with
    // the reason: the caller's number at INIT, a structure for the header and the result, and the
    // final outcome at DESTROY.
    static LONG_PTR Sheet(PROPSHEETUI_INFO* info, LPARAM lParam)
    {
        CPlugIn& self = *Current();
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            self.log.push_back("INIT " + std::to_string(lParam));
            self.sheet = info->hComPropSheet;
            self.function = info->pfnComPropSheet;
            if (!self.addPages) return 1;
            // The tree page goes in first, so it is the page shown when the sheet opens, and the
            // hooks can reach it as the current page.
            self.treePage = reinterpret_cast<HANDLE>(self.function(self.sheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                                   reinterpret_cast<LPARAM>(&self.options.ui),
                                                                   reinterpret_cast<LPARAM>(&self.treeCount)));
            PROPSHEETPAGEW page{};
            page.dwSize = sizeof(page);
            page.hInstance = self.module;
            page.pszTemplate = MAKEINTRESOURCEW(IDD_PAGE_GENERAL);
            page.pfnDlgProc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
            self.function(self.sheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
            header->pTitle = u"Office printer";
            // This flag has the sheet add its own word to the title, so the caption becomes
            // "Office printer Properties".
            header->Flags = PSUIHDRF_PROPTITLE;
            self.log.push_back("GET_INFO_HEADER");
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT: {
            const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
            // Comparing the handle proves that the result is reported for the page it was set on.
            // CPSUI_OK on the tree page gives "SET_RESULT tree 1".
            self.log.push_back(std::string("SET_RESULT ") + (result->hSetResult == self.treePage ? "tree " : "? ") +
                               std::to_string(result->Result));
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY:
            self.log.push_back("DESTROY " + std::to_string(lParam));
            return 1;
        default:
            return 0;
        }
    }

    // Checks that the parameter block refers to this caller's own items, logs the reason, and only
    // then runs the test's handler. Because of that order, whatever the handler sets off is logged
    // after its cause, as with APPLYNOW followed by SET_RESULT.
    static LONG Callback(CPSUICBPARAM* param)
    {
        CPlugIn& self = *Current();
        EXPECT_EQ(param->cbSize, sizeof(CPSUICBPARAM));
        EXPECT_EQ(param->UserData, 0x5151u);
        EXPECT_EQ(param->pOptItem, self.options.items);
        // The current item points into the caller's array, so the difference is its index; -1
        // stands for no current item.
        const int item = param->pCurItem ? static_cast<int>(param->pCurItem - self.options.items) : -1;
        // Indexed by the reason's value. Reasons the tests do not name keep their number as text,
        // and values past the table are printed as numbers below.
        static const char* const kReasons[] = {"SEL_CHANGED", "PUSHBUTTON", "ECB_CHANGED", "3",         "4",  "EXTPUSH",
                                               "APPLYNOW",    "SETFOCUS",   "8",           "9",         "SETACTIVE"};
        std::string entry = param->Reason < 11 ? kReasons[param->Reason] : std::to_string(param->Reason);
        entry += " " + std::to_string(item);
        // The new value is already in the item when the callback runs, and the old one comes
        // separately. Moving from Portrait to Landscape logs "SEL_CHANGED 2 1 was 0".
        if (param->Reason == CPSUICB_REASON_SEL_CHANGED)
            entry += " " + std::to_string(param->pCurItem->Sel) + " was " + std::to_string(param->OldSel);
        self.log.push_back(entry);
        return self.onCallback ? self.onCallback(*param) : CPSUICB_ACTION_NONE;
    }

    // Hands over the entries so far and leaves the log empty, so the next call returns only what
    // came after this one.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

// Loads the test resource module, which supplies the dialog template for the plug-in's plain page.
class PlvCommonUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string path = std::filesystem::canonical(plvtest::BuiltProgram("resources/PLVTEST.DLL")).string();
        // Mapped as data: the module is needed for its resources and none of its code runs.
        m_module = LoadLibraryExW(PlvWindowsPath(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(m_module);
    }

    // The rows of the page's tree, depth first, indented by level.
    static std::vector<std::u16string> Rows(HWND tree)
    {
        std::vector<std::u16string> out;
        // A std::function rather than auto, because the walk calls itself for the children. The
        // loop goes along the siblings and stops at a null item, so an empty branch adds nothing.
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int level) {
            for (; item; item = reinterpret_cast<HTREEITEM>(
                             SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
                WCHAR text[64]{};
                TVITEMW tv{};
                tv.mask = TVIF_TEXT;
                tv.hItem = item;
                tv.pszText = text;
                tv.cchTextMax = 64;
                SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
                // Two spaces a level: Copies, one level below Paper, comes out as "  Copies: 1".
                out.push_back(std::u16string(static_cast<size_t>(level) * 2, u' ') + text);
                walk(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                     level + 1);
            }
        };
        walk(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
        return out;
    }

    HMODULE m_module = nullptr;
};

// Follows one session through selection, typing, pushing, Apply and OK. The steps build on each
// other: picking the orientation enables the Finisher and sets the copies to 5, which the later
// steps rely on.
TEST_F(PlvCommonUITest, TheUserWorksTheOptionItemPage)
{
    CPlugIn plugIn;
    plugIn.module = m_module;
    COptionItems& o = plugIn.options;
    plugIn.onCallback = [&](CPSUICBPARAM& p) -> LONG {
        if (p.Reason == CPSUICB_REASON_SEL_CHANGED && p.pCurItem == &o.items[2]) {
            // The orientation enables the finisher and changes the copies.
            o.items[5].Flags = (o.items[5].Flags & ~OPTIF_DISABLED) | OPTIF_CHANGED;
            o.items[1].Sel = 5;
            o.items[1].Flags |= OPTIF_CHANGED;
            // This answer makes the page look for items marked OPTIF_CHANGED, read them again and
            // clear the mark. The new copies and the enabled Finisher show up because both items
            // were marked before returning.
            return CPSUICB_ACTION_OPTIF_CHANGED;
        }
        if (p.Reason == CPSUICB_REASON_APPLYNOW) {
            // Setting the result inside the callback calls the sheet function back at once, so
            // SET_RESULT is logged before the apply step ends.
            plugIn.function(plugIn.sheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(plugIn.treePage), CPSUI_OK);
            return CPSUICB_ACTION_ITEMS_APPLIED;
        }
        return CPSUICB_ACTION_NONE;
    };
    std::vector<std::string> opened, picked, typed, pushed, applied;
    std::vector<std::u16string> rowsAtStart, rowsAfterPick, comboRows;
    std::u16string caption;
    DWORD finisherFlags = 0;
    // The call below does not return until the sheet is closed, so all the user's work has to be
    // done from this hook.
    PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
        caption = plvtest::WindowText(sheet);
        const HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        const HWND tree = GetDlgItem(page, kCpsuiTreeViewId);
        ASSERT_TRUE(tree);
        rowsAtStart = Rows(tree);
        opened = plugIn.Take();

        // An option of a list: the hidden one is not offered, the disabled one not taken.
        ASSERT_TRUE(PlvUserPickOptItem(page, 2));
        const HWND combo = GetDlgItem(page, kCpsuiListId);
        ASSERT_TRUE(IsWindowVisible(combo));
        for (int i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[32]{};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            comboRows.push_back(text);
        }
        // Rows of the list are not option indexes: Hidden has no row, so row 2 is option 3, the
        // disabled Rotated. The attempt leaves Sel at 0 and logs no change.
        EXPECT_TRUE(PlvUserPickComboEntry(combo, 2, true));
        EXPECT_EQ(o.items[2].Sel, 0) << "a disabled option is not taken";
        EXPECT_TRUE(PlvUserPickComboEntry(combo, 1, true));
        // The check box belongs to the item picked above, so this logs ECB_CHANGED 2 and sets
        // OPTIF_ECB_CHECKED in its flags.
        PlvUserClick(GetDlgItem(page, kCpsuiExtCheckId));
        picked = plugIn.Take();
        rowsAfterPick = Rows(tree);
        finisherFlags = o.items[5].Flags;

        // A number typed into the range, clamped to it when the field is left.
        ASSERT_TRUE(PlvUserPickOptItem(page, 1));
        const HWND edit = GetDlgItem(page, kCpsuiRangeId);
        ASSERT_TRUE(IsWindowVisible(edit));
        PlvUserClick(edit);
        // End and then Shift+Home select the whole text, so the typing replaces the 5 rather than
        // adding to it.
        PlvUserKey(VK_END);
        PlvUserKey(VK_HOME, kPlvShift);
        PlvUserType(u"1200");
        // Leaving the field commits the number. 1200 is above the limit of 999, so the item gets
        // 999 and the log reads "SEL_CHANGED 1 999 was 5".
        PlvUserTab();
        typed = plugIn.Take();

        // The push-button item and the extension push button.
        ASSERT_TRUE(PlvUserPickOptItem(page, 4));
        PlvUserClick(GetDlgItem(page, kCpsuiPushId));
        ASSERT_TRUE(PlvUserPickOptItem(page, 5));
        // The Finisher began disabled; its button works now only because the orientation callback
        // took the flag away.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kCpsuiExtPushId)));
        PlvUserClick(GetDlgItem(page, kCpsuiExtPushId));
        pushed = plugIn.Take();

        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW))) << "a change tells the sheet";
        // Apply keeps the sheet open, and the tree page is made active again afterwards, hence the
        // closing SETACTIVE 5. OK below applies once more but ends with DESTROY instead.
        PlvUserClick(GetDlgItem(sheet, ID_APPLY_NOW));
        applied = plugIn.Take();
        PlvUserClick(GetDlgItem(sheet, IDOK));
    });
    // A value that is neither outcome, so the check below shows that the call stored one.
    DWORD result = 99;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, &CPlugIn::Sheet, 42, &result), 1);
    PlvSetDialogHook({});
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    EXPECT_EQ(plugIn.treeCount, 1u);
    EXPECT_EQ(caption, u"Office printer Properties");
    EXPECT_EQ(rowsAtStart, (std::vector<std::u16string>{u"Paper", u"  Copies: 1", u"  Orientation: Portrait", u"Help",
                                                        u"Finisher: Stapler"}))
        << "the hidden item is left out";
    EXPECT_EQ(opened, (std::vector<std::string>{"INIT 42", "GET_INFO_HEADER", "SETACTIVE 0"}));
    EXPECT_EQ(comboRows, (std::vector<std::u16string>{u"Portrait", u"Landscape", u"Rotated"}));
    EXPECT_EQ(picked, (std::vector<std::string>{"SETFOCUS 2", "SEL_CHANGED 2 1 was 0", "ECB_CHANGED 2"}));
    EXPECT_TRUE(o.items[2].Flags & OPTIF_ECB_CHECKED);
    EXPECT_EQ(rowsAfterPick, (std::vector<std::u16string>{u"Paper", u"  Copies: 5", u"  Orientation: Landscape", u"Help",
                                                          u"Finisher: Stapler"}))
        << "the items marked changed are read again";
    EXPECT_EQ(finisherFlags & (OPTIF_CHANGED | OPTIF_DISABLED), 0u) << "the mark is cleared";
    EXPECT_EQ(typed, (std::vector<std::string>{"SETFOCUS 1", "SEL_CHANGED 1 999 was 5"}));
    EXPECT_EQ(o.items[1].Sel, 999);
    EXPECT_EQ(pushed, (std::vector<std::string>{"SETFOCUS 4", "PUSHBUTTON 4", "SETFOCUS 5", "EXTPUSH 5"}));
    EXPECT_EQ(applied, (std::vector<std::string>{"APPLYNOW 5", "SET_RESULT tree 1", "SETACTIVE 5"}));
    EXPECT_EQ(plugIn.Take(), (std::vector<std::string>{"APPLYNOW 5", "SET_RESULT tree 1", "DESTROY 1"}));
}

// Breaks one field at a time in otherwise good items and expects the tree page to be refused with
// the matching error.
TEST_F(PlvCommonUITest, RefusesDamagedRecordsAndLeavesThemAlone)
{
    struct CCase
    {
        const char* name;
        // Applied before the sheet opens, to a fresh set of items.
        std::function<void(COptionItems&)> damage;
        // The code expected in the plug-in's treeCount.
        LONG error;
    };
    // Some of the damage sits where the user would not see it, in the hidden item 3 and the
    // disabled option 3, so checking has to cover every record and not just the visible ones. The
    // counts have lower limits too: a range needs both its parameters, and a list at least one
    // option.
    const CCase cases[] = {
        {"the header's size", [](COptionItems& o) { o.ui.cbSize = 120; }, ERR_CPSUI_INVALID_PDATA},
        {"an item's size", [](COptionItems& o) { o.items[3].cbSize = 80; }, ERR_CPSUI_INVALID_OPTITEM_CBSIZE},
        {"no items", [](COptionItems& o) { o.ui.cOptItem = 0; }, ERR_CPSUI_NULL_POPTITEM},
        {"a type's size", [](COptionItems& o) { o.finisherType.cbSize = 40; }, ERR_CPSUI_INVALID_OPTTYPE_CBSIZE},
        {"a parameter's size", [](COptionItems& o) { o.orientation[3].cbSize = 0; }, ERR_CPSUI_INVALID_OPTPARAM_CBSIZE},
        {"a range of one parameter", [](COptionItems& o) { o.copiesType.Count = 1; }, ERR_CPSUI_INVALID_OPTTYPE_COUNT},
        {"a list without options", [](COptionItems& o) { o.orientationType.Count = 0; }, ERR_CPSUI_INVALID_OPTTYPE_COUNT},
        {"an extension's size", [](COptionItems& o) { o.rotate.cbSize = 8; }, ERR_CPSUI_INVALID_ECB_CBSIZE},
        {"an extension push's size", [](COptionItems& o) { o.settings.cbSize = 8; }, ERR_CPSUI_INVALID_EXTPUSH_CBSIZE},
        {"a page of another template", [](COptionItems& o) { o.page.DlgTemplateID = 140; }, ERR_CPSUI_INVALID_PDLGPAGE},
        {"a page's size", [](COptionItems& o) { o.page.cbSize = 16; }, ERR_CPSUI_INVALID_DLGPAGE_CBSIZE},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPlugIn plugIn;
        plugIn.module = m_module;
        c.damage(plugIn.options);
        // Taken after the damage and before the call, so the comparison at the end finds any write
        // to the records, even one made before the refusal.
        const std::vector<BYTE> before(reinterpret_cast<const BYTE*>(&plugIn.options),
                                       reinterpret_cast<const BYTE*>(&plugIn.options) + sizeof(COptionItems));
        PlvSetDialogHook([](HWND sheet, const PlvDialogRecord&) { PlvUserClick(GetDlgItem(sheet, IDCANCEL)); });
        DWORD result = 99;
        // The plain page is still added, so the sheet shows.
        EXPECT_EQ(CommonPropertySheetUIW(nullptr, &CPlugIn::Sheet, 0, &result), 1);
        PlvSetDialogHook({});
        EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
        EXPECT_EQ(plugIn.treePage, nullptr);
        // The error comes back through the page count, which is unsigned, so it is read as a
        // signed number here.
        EXPECT_EQ(static_cast<LONG>(plugIn.treeCount), c.error);
        EXPECT_EQ(0, std::memcmp(before.data(), &plugIn.options, before.size())) << "nothing written";
        EXPECT_EQ(plugIn.log.back(), "DESTROY 0");
    }
}

// Covers a sheet function that adds no page, and then one sheet function added by another, with
// results set by valid and unknown handles.
TEST_F(PlvCommonUITest, SheetFunctionsAddedAndRefused)
{
    CPlugIn plugIn;
    plugIn.module = m_module;
    plugIn.addPages = false;
    DWORD result = 99;
    // No sheet is shown, so no hook is needed. The function still gets its header request and a
    // DESTROY, and the result is cancel.
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, &CPlugIn::Sheet, 7, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
    EXPECT_EQ(plugIn.Take(), (std::vector<std::string>{"INIT 7", "GET_INFO_HEADER", "DESTROY 0"}));
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));

    // The core's function adds the plug-in's: the plug-in gets its own handle, and its set-result
    // reaches it and then the core.
    static std::vector<std::string>* coreLog = nullptr;
    std::vector<std::string> core;
    coreLog = &core;
    plugIn.addPages = true;
    const PFNPROPSHEETUI coreSheet = [](PROPSHEETUI_INFO* info, LPARAM lParam) -> LONG_PTR {
        coreLog->push_back("core " + std::to_string(info->Reason));
        // Adds the plug-in's function with 5 as its own lParam, which is why the plug-in logs INIT
        // 5 although the outer call passes 0. A failed add returns 0 and so fails the core's INIT.
        if (info->Reason == PROPSHEETUI_REASON_INIT)
            return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                         reinterpret_cast<LPARAM>(&CPlugIn::Sheet), 5) != 0;
        if (info->Reason == PROPSHEETUI_REASON_SET_RESULT)
            coreLog->push_back("core result " + std::to_string(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result));
        return 1;
    };
    plugIn.onCallback = [&](CPSUICBPARAM& p) -> LONG {
        if (p.Reason == CPSUICB_REASON_APPLYNOW) {
            EXPECT_EQ(plugIn.function(plugIn.sheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(plugIn.treePage), CPSUI_OK), 1);
        }
        return CPSUICB_ACTION_NONE;
    };
    PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
        // The tree page and the plain page, both added through the plug-in's handle.
        EXPECT_EQ(plugIn.function(plugIn.sheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
        EXPECT_EQ(plugIn.function(plugIn.sheet, CPSFUNC_SET_RESULT, 0x1234, CPSUI_OK), -1) << "not one of its handles";
        PlvUserClick(GetDlgItem(sheet, IDOK));
    });
    // Found by name in the built-in module.
    const HMODULE compstui = LoadLibraryW(u"compstui.dll");
    ASSERT_TRUE(compstui);
    using Entry = LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, DWORD*);
    // The exported entry goes through a plain function type before being cast to its real
    // signature, which must match that of CommonPropertySheetUIW.
    const auto entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(compstui, "CommonPropertySheetUIW")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry(nullptr, coreSheet, 0, &result), 1);
    PlvSetDialogHook({});
    FreeLibrary(compstui);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    EXPECT_EQ(plugIn.Take(), (std::vector<std::string>{"INIT 5", "SETACTIVE 0", "APPLYNOW 0", "SET_RESULT tree 1",
                                                       "DESTROY 1"}))
        << "the header is the first function's";
    // The numbers are the reasons INIT, GET_INFO_HEADER, SET_RESULT and DESTROY, in that order.
    // DESTROY has the value 2 but comes last.
    EXPECT_EQ(core, (std::vector<std::string>{"core 0", "core 1", "core 3", "core result 1", "core 2"}));
}

// Looks at the pixels instead of the log: the picked row must be highlighted, and the list's field
// must be drawn in its place.
TEST_F(PlvCommonUITest, DrawsTheTreeAndTheCurrentItemsControls)
{
    CPlugIn plugIn;
    plugIn.module = m_module;
    int highlighted = 0, comboShown = 0;
    PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
        const HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_TRUE(PlvUserPickOptItem(page, 2));
        PlvWindowPicture picture;
        ASSERT_TRUE(PlvRenderWindow(sheet, &picture));
        // Window rectangles are in screen coordinates while the picture starts at the sheet's
        // corner, so the loops subtract frame. With the sheet at 100, screen column 130 is picture
        // column 30.
        RECT frame{}, tree{}, combo{};
        GetWindowRect(sheet, &frame);
        GetWindowRect(GetDlgItem(page, kCpsuiTreeViewId), &tree);
        GetWindowRect(GetDlgItem(page, kCpsuiListId), &combo);
        for (int y = tree.top; y < tree.bottom; ++y)
            for (int x = tree.left; x < tree.right; ++x)
                highlighted += picture.At(x - frame.left, y - frame.top) == GetSysColor(COLOR_HIGHLIGHT);
        // The inset of 3 pixels keeps the field's border out of the count. Only a strip at the
        // left, where the text starts, is read; pixels unlike the dialog's face colour show that
        // something was drawn there.
        for (int y = combo.top + 3; y < combo.bottom - 3; ++y)
            for (int x = combo.left + 3; x < combo.left + 20; ++x)
                comboShown += picture.At(x - frame.left, y - frame.top) != GetSysColor(COLOR_3DFACE);
        PlvUserClick(GetDlgItem(sheet, IDCANCEL));
    });
    DWORD result = 0;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, &CPlugIn::Sheet, 0, &result), 1);
    PlvSetDialogHook({});
    EXPECT_GT(highlighted, 100) << "the current row in the highlight colours";
    EXPECT_GT(comboShown, 50) << "the list's field under the tree";
}

} // namespace
