/*
 * Drives tabs, dialogs and property sheets with simulated clicks and checks their return values,
 * the settings they write and the results they report. A small layout text supplies the displays,
 * and its combo boxes are replaced by controls that refuse their value on request. Tabs hand their
 * page records to a fake common UI, and RunTabs then shows those records in a modal property
 * sheet. The user's actions run inside a dialog hook, because the opening call returns only once
 * the window has closed. The fake UI pointer and the refusal list are static, so the fixture
 * resets them around each test.
 */
#include "ui/controls/display/CDspTab.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/display/display_support.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/compstui.h"
#include "platform/controls/commctrl.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The displays under test. CMB_A, CMB_B, CMB_D and CMB_P must match the rows of kCheckedRows, or
// the refusing controls would not be used. Resources 999 and 998 are the ones the tests expect to
// fail to open.
const std::string kLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_A
    *Tab: TAB_B
    *PropSheet: SHT_S
    {
        *PropPage: PPG_P
        *PropPage: PPG_Q
    }
    *PropSheet: SHT_Broken
    {
        *PropPage: PPG_Broken
    }
}
*Tab: TAB_A
{
    *Resource: RESDLL.Layouts.910
    *ComboBox: CMB_A
    {
        *Resource: RESDLL.Layouts.101
        *Feature: Staple
    }
}
*Tab: TAB_B
{
    *Resource: RESDLL.Layouts.911
    *ComboBox: CMB_B
    {
        *Resource: RESDLL.Layouts.102
        *Feature: Staple
    }
}
*Dialog: DLG_D
{
    *Resource: RESDLL.Layouts.900
    *ComboBox: CMB_D
    {
        *Resource: RESDLL.Layouts.101
        *Feature: Staple
    }
}
*Dialog: DLG_Missing
{
    *Resource: RESDLL.Layouts.999
}
*PropSheet: SHT_S
{
    *Resource: RESDLL.Layouts.900
}
*PropPage: PPG_P
{
    *Resource: RESDLL.Layouts.910
    *ComboBox: CMB_P
    {
        *Resource: RESDLL.Layouts.101
        *Feature: Staple
    }
}
*PropPage: PPG_Q
{
    *Resource: RESDLL.Layouts.911
}
*PropSheet: SHT_Broken
{
    *Resource: RESDLL.Layouts.900
}
*PropPage: PPG_Broken
{
    *Resource: RESDLL.Layouts.998
}
)";

// Which controls refuse their value now.
std::vector<std::string>& Invalid()
{
    // Function-local and shared, so a test can change the answer of controls that already exist,
    // even while their window is open.
    static std::vector<std::string> names;
    return names;
}

class CChecked final : public CCtrlBase
{
public:
    using CCtrlBase::CCtrlBase;
    bool Validate() override
    {
        // The list is read at each call, not at construction; a name that is not in it validates.
        const std::vector<std::string>& invalid = Invalid();
        return std::find(invalid.begin(), invalid.end(), GetName()) == invalid.end();
    }
};

std::unique_ptr<CCtrlBase> MakeChecked(const CNamedControlRequest& request)
{
    return std::make_unique<CChecked>(request.owner, request.data, request.dialogWindow, request.controlName,
                                      0);
}
constexpr CNamedControlRow kCheckedRows[] = {
    {"CMB_A", &MakeChecked}, {"CMB_B", &MakeChecked}, {"CMB_D", &MakeChecked}, {"CMB_P", &MakeChecked}};
// Kept at namespace scope because TearDown must unregister the same address that SetUp registered.
const CNamedControlGroup kCheckedControls{0, kCheckedRows};

// What the common property-sheet UI is asked for, and the pages it shows.
struct CCommonUI
{
    // The callback is a plain function with no context argument, so it finds its object through
    // this pointer. Returning a reference lets the fixture assign it.
    static CCommonUI*& Current()
    {
        static CCommonUI* current = nullptr;
        return current;
    }
    static LONG_PTR Function(HANDLE, UINT function, LPARAM lParam1, LPARAM lParam2)
    {
        // Dereferenced unchecked: the pointer must be set before a tab calls in.
        CCommonUI& self = *Current();
        if (function == CPSFUNC_ADD_PROPSHEETPAGEW) {
            // The record is copied, but its lParam still points at the display, so a tab must
            // outlive the sheet that shows its page.
            self.pages.push_back(*reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
            // A made-up handle, never 0 because 0 means failure: the first page gets 1 * 16 = 16,
            // the second 2 * 16 = 32.
            return static_cast<LONG_PTR>(self.pages.size()) * 16;
        }
        // Kept as a pair of page handle and result value, in the order of the call's arguments.
        if (function == CPSFUNC_SET_RESULT) self.results.emplace_back(lParam1, lParam2);
        return 0;
    }
    std::vector<PROPSHEETPAGEW> pages;
    std::vector<std::pair<LPARAM, LPARAM>> results;
};

class CDspTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.Feature("Staple", {"None", "Left"});
        t.Feature("Units", {"Millimeter", "Inches"});
        // The value that activating a display is expected to put back into "Units".
        t.featureAttributes[{"Units", "DefaultOption"}] = {"Millimeter"};
        model.Rules(kLayout);
        CCommonUI::Current() = &ui;
        m_info.hasBlock = true;
        m_info.sheetFunction = &CCommonUI::Function;
        RegisterNamedControls(&kCheckedControls);
        // The list outlives a test, so a name left by an earlier one would make controls here
        // refuse.
        Invalid().clear();
    }
    void TearDown() override
    {
        UnregisterNamedControls(&kCheckedControls);
        // A test that stops at a failed ASSERT may leave its hook behind, with references to
        // locals that are gone.
        PlvSetDialogHook({});
        CCommonUI::Current() = nullptr;
    }

    // The tabs' pages in a sheet of the common UI, worked by `user`.
    INT_PTR RunTabs(const std::function<void(HWND sheet, HWND tabs)>& user)
    {
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // With this flag ppsp is read as an array of page records rather than handles, which is
        // why the fake UI keeps the records.
        header.dwFlags = PSH_PROPSHEETPAGE;
        header.pszCaption = u"Printing preferences";
        header.nPages = static_cast<UINT>(ui.pages.size());
        header.ppsp = ui.pages.data();
        PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
            user(sheet, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)));
        });
        const INT_PTR result = PropertySheetW(&header);
        // The hook holds `user` and its captures by reference, so it must go before this call
        // returns.
        PlvSetDialogHook({});
        return result;
    }

    // Declared ahead of `t`, which binds to its table during construction.
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CCommonUI ui;
};

// Each case picks the second tab, presses OK and, where a control refused, mends it and presses OK
// again. With CMB_A invalid the pick itself is refused: tab 0 stays, the second page is never
// made, and one result is set. With CMB_B invalid the pick succeeds and only OK is refused; the
// total of 2 shows that the refused OK added no result.
TEST_F(CDspTabTest, TabsGoToTheCommonUIAndAnswerTheSheet)
{
    struct CCase
    {
        const char* name;
        std::vector<std::string> invalid;
        bool pickSecond; // the user tries the second tab first
        bool okTwice;    // OK again after the controls were mended
        INT_PTR result;
        int shownAfterPick; // the tab shown after the pick
        size_t setResults;
    };
    const CCase cases[] = {
        {"every value valid", {}, true, false, 1, 1, 2},
        // The second tab was never shown, so only the first is applied.
        {"an invalid value keeps the page", {"CMB_A"}, true, true, 1, 0, 1},
        {"an invalid value keeps the sheet open at OK", {"CMB_B"}, true, true, 1, 1, 2},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.pages.clear();
        ui.results.clear();
        Invalid() = c.invalid;
        // Both tabs live to the end of the loop body, past the sheet that uses their pages.
        CDspTab first(&m_info, &model.data, "TAB_A", true);
        CDspTab second(&m_info, &model.data, "TAB_B", true);
        EXPECT_EQ(first.Create(), 16);
        EXPECT_EQ(second.Create(), 32);
        ASSERT_EQ(ui.pages.size(), 2u);
        EXPECT_EQ(ui.pages[0].dwSize, 104u);
        EXPECT_EQ(ui.pages[0].dwFlags, PSP_USETITLE | PSP_USEFUSIONCONTEXT) << "under the plug-in's manifest";
        // Stays -1 if the hook never ran, which matches no case.
        int shown = -1;
        bool openAfterOk = false;
        const INT_PTR result = RunTabs([&](HWND sheet, HWND tabs) {
            if (c.pickSecond) PlvUserPickTab(tabs, 1);
            shown = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
            PlvUserClick(GetDlgItem(sheet, IDOK));
            openAfterOk = IsWindowVisible(sheet) != FALSE;
            if (c.okTwice) {
                Invalid().clear();
                PlvUserClick(GetDlgItem(sheet, IDOK));
            }
        });
        EXPECT_EQ(shown, c.shownAfterPick);
        // okTwice doubles as the expectation here, since it is set in just the cases with an
        // invalid control.
        EXPECT_EQ(openAfterOk, c.okTwice) << "open while a value is invalid";
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ui.results.size(), c.setResults) << "each tab sets the result once it applied";
        for (const auto& [handle, value] : ui.results) EXPECT_EQ(value, CPSUI_OK);
    }
}

TEST_F(CDspTabTest, SettingsNoticesActivationAndPendingWork)
{
    CDspTab first(&m_info, &model.data, "TAB_A", true);
    CDspTab second(&m_info, &model.data, "TAB_B", true);
    first.Create();
    second.Create();
    struct CItem final : CPendingItem
    {
        explicit CItem(int* runs) : runs(runs) {}
        // Counts through a pointer, because the item is deleted after its run and could not be
        // asked later.
        LRESULT Run() override { return ++*runs; }
        int* runs;
    };
    int runs = 0;
    RunTabs([&](HWND sheet, HWND tabs) {
        PlvUserPickTab(tabs, 1);
        EXPECT_EQ(t.options["CurrentDisplay"], "TAB_B") << "the tab activated";
        // A notice on the tab that is not shown: it marks the sheet changed, not the display.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
        // SendMessageW returns after the page has handled the notice, so its effects can be
        // checked on the next line.
        SendMessageW(first.GetHwnd(), kMsgSettingsChanged, 0, 0);
        EXPECT_EQ(t.options["CurrentDisplay"], "TAB_B");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
        // "Units" goes back to its default when a tab is activated.
        t.options["Units"] = "Inches";
        // Returning to the first tab activates it again, which is what triggers the reset from
        // "Inches".
        PlvUserPickTab(tabs, 0);
        EXPECT_EQ(t.options["Units"], "Millimeter");
        // Queued work runs once and goes.
        first.AddPending(std::make_unique<CItem>(&runs));
        first.AddPending(std::make_unique<CItem>(&runs));
        SendMessageW(first.GetHwnd(), kMsgRunPending, 0, 0);
        EXPECT_EQ(runs, 2);
        EXPECT_TRUE(first.Pending().empty());
        // With the queue empty the count must stay at 2; a rise would mean the items were kept
        // after their run.
        SendMessageW(first.GetHwnd(), kMsgRunPending, 0, 0);
        EXPECT_EQ(runs, 2);
        // Closes the modal sheet, so that RunTabs can return.
        PlvUserClick(GetDlgItem(sheet, IDCANCEL));
    });
}

TEST_F(CDspTabTest, DialogsEndWithOKOnlyWhenValidAndCancelAlways)
{
    struct CCase
    {
        const char* name;
        bool invalid;
        bool cancel;
        INT_PTR result;
    };
    const CCase cases[] = {
        {"OK", false, false, IDOK},
        {"Cancel with an invalid value", true, true, IDCANCEL},
        {"OK with an invalid value does nothing", true, false, IDCANCEL}, // the dialog is then escaped
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Invalid() = c.invalid ? std::vector<std::string>{"CMB_D"} : std::vector<std::string>{};
        // Set away from the default in every case, so the "Millimeter" seen in the hook proves the
        // reset took place as the dialog opened.
        t.options["Units"] = "Inches";
        CDspDlg dialog(&m_info, &model.data, "DLG_D", true);
        bool stayed = false;
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
            EXPECT_EQ(t.options["CurrentDisplay"], "DLG_D");
            EXPECT_EQ(t.options["Units"], "Millimeter");
            EXPECT_EQ(dialog.Controls().size(), 1u) << "made by the control factory";
            PlvUserClick(GetDlgItem(window, c.cancel ? IDCANCEL : IDOK));
            stayed = IsWindowVisible(window) != FALSE;
        });
        EXPECT_EQ(dialog.Open(), c.result);
        // True only for the third case: a refused OK keeps the window, while Cancel closes it
        // despite the invalid value.
        EXPECT_EQ(stayed, c.invalid && !c.cancel);
        PlvSetDialogHook({});
    }
    // The layout names this dialog, but its resource 999 gives no template, so Open fails before
    // any window shows.
    CDspDlg missing(&m_info, &model.data, "DLG_Missing", true);
    EXPECT_EQ(missing.Open(), -1) << "no template";
}

TEST_F(CDspTabTest, SheetsOfPagesAnswerOKCancelOrThatTheyCouldNotBeMade)
{
    std::unique_ptr<CDspDlg> made = CDspCreator().CreateDialog(&m_info, &model.data, true, "SHT_S");
    // A view only; `made` keeps ownership.
    auto* sheet = dynamic_cast<CDspPropSheet*>(made.get());
    ASSERT_NE(sheet, nullptr) << "the generic display of a property-sheet item";
    ASSERT_EQ(sheet->Pages().size(), 2u) << "its pages made at once";
    sheet->SetStartPage("PPG_Q");
    // PPG_Q is second in the hierarchy, hence index 1; the unknown name below gives 2, one past
    // the last page.
    EXPECT_EQ(sheet->StartPage(), 1u);
    sheet->SetStartPage("PPG_Unknown");
    EXPECT_EQ(sheet->StartPage(), 2u) << "the page count";
    // Moves the start page back to a real index before the sheet is opened.
    sheet->SetStartPage("PPG_P");

    // The same sheet object is opened twice, so the IDCANCEL answer also shows that no IDOK is
    // left over from the first round.
    for (const int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        PlvSetDialogHook(
            [&](HWND window, const PlvDialogRecord&) { PlvUserClick(GetDlgItem(window, button)); });
        EXPECT_EQ(sheet->Open(), button);
        PlvSetDialogHook({});
    }

    // A sheet whose page template is missing never shows: -1, not OK.
    std::unique_ptr<CDspDlg> broken = CDspCreator().CreateDialog(&m_info, &model.data, true, "SHT_Broken");
    auto* brokenSheet = dynamic_cast<CDspPropSheet*>(broken.get());
    ASSERT_NE(brokenSheet, nullptr);
    // The pages exist as objects by now; the missing template 998 matters only when the sheet is
    // opened.
    EXPECT_EQ(brokenSheet->Open(), -1);

    EXPECT_EQ(CDspCreator().CreateDialog(&m_info, &model.data, true, "CMB_A"), nullptr)
        << "a control is no display";
}

} // namespace
} // namespace Zqpf
