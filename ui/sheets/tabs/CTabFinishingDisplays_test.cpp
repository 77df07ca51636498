/*
 * Checks the tab, page and dialog classes against a table-made model: which class the factory
 * makes for a name, and what opening, activating, applying and destroying them does to the
 * settings. The tests put options into the table, call the display's handlers directly or open it
 * through the dialog hook, and then read back the options, the recorded writes and the message
 * boxes. The sheet's special-pages list outlives a single test, so the fixture clears it before
 * and after.
 */
#include "ui/sheets/tabs/CTabFinishingDisplays.h"

#include "ui/sheets/sheets.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/testhelpers/sp_records.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/model/testing/cst_doubles.h"

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>

namespace Zqpf {
namespace {

// The hierarchy puts the cover settings page under the perfect-binding tab, so BindingPosition is
// among that tab's descendants and shows whether the tab was reset. The body finishing page stands
// outside the hierarchy.
const std::string kFinishingLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_T006_LayoutWatermark
{
}
*Tab: TAB_T014_WatermarkForm
{
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T018_PerfectBinding
    {
        *PropPage: CTAB_C009_CoverSettings
    }
}
*Tab: TAB_T018_PerfectBinding
{
}
*PropPage: CTAB_C009_CoverSettings
{
    *ComboBox: CMB_C009_BindingPosition
    {
        *Feature: BindingPosition
    }
}
*PropPage: CTAB_C008_BodyFinishingSettings
{
    *ComboBox: CMB_C008_FinishingSize
    {
        *Feature: FinishingSize
    }
}
*Dialog: DLG_D066_AdvancedTraySelection
{
    *Resource: RESDLL.Layouts.900
}
)";

class CFinishingDisplaysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* paper : {"FinishingSize", "BodyPaperSize", "CoverPaperSize"})
            t.Feature(paper, {"A4", "A5"});
        t.Feature("BindingPosition", {"LeftBind", "TopBind"});
        // The current option differs from the default "LeftBind", so a reset of the tab can be
        // seen.
        t.options["BindingPosition"] = "TopBind";
        t.featureAttributes[{"BindingPosition", "DefaultOption"}] = {"LeftBind"};
        t.options["IsOpenAdvancedTraySelection"] = "False";
        t.options["PDLKind"] = "PCL";
        plvtest::AddSpecialPageFeatures(t);
        for (const char* open :
             {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog", "IsOpenAddExceptionsDialog"})
            t.options[open] = "False";
        model.Rules(kFinishingLayout);
        model.data.libraries["String"] = u"S.DLL";
        RegisterSheets();
        GetSheetSPDisplayInfo()->Clear();
    }
    void TearDown() override
    {
        // The list is shared by the tests and the dialog hook holds references to a test's locals,
        // so neither may last beyond the test.
        GetSheetSPDisplayInfo()->Clear();
        PlvSetDialogHook({});
    }
    // Counts the writes to one feature, including those that write the value it already had, which
    // the options alone would not show.
    size_t Writes(const std::string& feature)
    {
        return static_cast<size_t>(std::count_if(t.writes.begin(), t.writes.end(),
                                                 [&](const auto& write) { return write.first == feature; }));
    }

    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

TEST_F(CFinishingDisplaysTest, TheFactoryMakesTheseDisplaysByName)
{
    struct CCase
    {
        const char* name;
        const std::type_info& type;
        int kind; // 1 a tab, 2 a dialog, 4 a page
    };
    const CCase cases[] = {
        {"TAB_T006_LayoutWatermark", typeid(CTabLayoutWatermark), 1},
        {"TAB_T014_WatermarkForm", typeid(CTabWatermarkForm), 1},
        {"TAB_T018_PerfectBinding", typeid(CTabPerfectBinding), 1},
        {"CTAB_C008_BodyFinishingSettings", typeid(CDlgBodyFinishingSettings), 4},
        {"DLG_D066_AdvancedTraySelection", typeid(CDlgAdvancedTraySelection), 2},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDspCreator creator;
        // The dialog and page results are converted by hand, because the branches of the
        // conditional need one common pointer type.
        const std::unique_ptr<CDspBase> made =
            c.kind == 1   ? creator.CreateTab(&info, &model.data, true, c.name)
            : c.kind == 2 ? std::unique_ptr<CDspBase>(creator.CreateDialog(&info, &model.data, true, c.name))
                          : std::unique_ptr<CDspBase>(creator.CreatePage(&info, &model.data, true, c.name));
        ASSERT_NE(made, nullptr);
        // typeid on a reference to a polymorphic class gives the class of the object itself, so
        // the comparison is with what the factory made and not with CDspBase.
        const CDspBase& display = *made;
        EXPECT_EQ(typeid(display), c.type);
    }
}

TEST_F(CFinishingDisplaysTest, TheTraySelectionsFlagIsTrueWhileItIsOpenAndFalseWhenItGoes)
{
    std::string whileOpen;
    // The hook runs while the dialog is up: it copies the flag at that moment and then cancels,
    // which lets Open return IDCANCEL.
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        whileOpen = t.options["IsOpenAdvancedTraySelection"];
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    {
        // The inner scope destroys the dialog before the last check, since the flag goes back to
        // "False" in the destructor and not when Open returns.
        std::unique_ptr<CDspDlg> made =
            CDspCreator().CreateDialog(&info, &model.data, true, "DLG_D066_AdvancedTraySelection");
        auto* dialog = dynamic_cast<CDspDlg*>(made.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Open(), IDCANCEL);
        EXPECT_EQ(whileOpen, "True");
    }
    EXPECT_EQ(t.options["IsOpenAdvancedTraySelection"], "False") << "the dialog's rules end with it";
}

TEST_F(CFinishingDisplaysTest, ThePerfectBindingTabRunsTheSpecialPageRulesAtItsFirstActivationOnly)
{
    // One insert and one exception make two list elements, the count expected after a reload.
    plvtest::CSPBytes bytes;
    bytes.Insert(2).Exception(4, 5);
    struct CCase
    {
        const char* name;
        const char* pdl;
        bool data;
        bool runs;
    };
    const CCase cases[] = {
        {"special pages", "PCL", true, true},
        {"never for KVL", "KVL", true, false},
        {"no special pages stored", "PCL", false, false},
    };
    for (const char* name : {"SP_CNST_7031", "SP_CNST_6558", "SP_CNST_6589"}) t.Feature(name, {"False", "True"});
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the table and the list, so the elements and writes of the case before
        // are dropped first.
        GetSheetSPDisplayInfo()->Clear();
        t.writes.clear();
        t.options["PDLKind"] = c.pdl;
        if (c.data)
            t.featureData["SpecialPagesSummary"] = bytes.Bytes();
        else
            t.featureData.erase("SpecialPagesSummary");
        plvtest::CControlHost host;
        CTabPerfectBinding tab(&info, &model.data, "TAB_T018_PerfectBinding", true);
        tab.AttachWindow(host.window);
        CMsgInfo record(WM_NOTIFY, 0, 0, host.window);
        tab.OnSetActive(record);
        // The activation counts as done in the skipped cases too.
        EXPECT_TRUE(tab.FirstActivationDone());
        EXPECT_EQ(Writes("IsOpenAddInsertsDialog"), c.runs ? 2u : 0u) << "marked open, then put back";
        EXPECT_EQ(t.options["IsOpenAddInsertsDialog"], "False");
        EXPECT_EQ(GetSheetSPDisplayInfo()->GetElementCount(), c.runs ? 2u : 0u) << "the sheet's list reloaded";
        // The rule pass over the reloaded insert and exception.
        for (const char* name : {"SP_CNST_7031", "SP_CNST_6558", "SP_CNST_6589"})
            EXPECT_EQ(Writes(name), c.runs ? 2u : 0u) << name << ": reset, then set";
        EXPECT_EQ(t.options["SP_CNST_7031"], c.runs ? "True" : "False");
        // A second activation of the same tab: the write counts stay at 2 or 0, so the first
        // activation alone ran the rules.
        tab.OnSetActive(record);
        EXPECT_EQ(Writes("IsOpenAddInsertsDialog"), c.runs ? 2u : 0u) << "not again";
        EXPECT_EQ(Writes("SP_CNST_7031"), c.runs ? 2u : 0u) << "no second pass";
        // Put back by hand, because the next case runs no rules and expects to read "False".
        t.options["SP_CNST_7031"] = "False";
    }
}

TEST_F(CFinishingDisplaysTest, TheBodyFinishingPageRepairsRefusesAndSwaps)
{
    plvtest::CTableCstHandler rules;
    model.data.SetCstHandler(&rules);
    struct CCase
    {
        const char* name;
        const char* finishing;
        bool hidden;
        bool reset; // the tab back to its defaults when the page opens
    };
    // "Custom" is not in the list of A4 and A5, so it is unlisted without any rule; A5 is listed
    // and becomes hidden through its level. Both reset the tab at opening, but only the hidden one
    // refuses the apply.
    const CCase cases[] = {
        {"consistent", "A4", false, false},
        {"an unlisted finishing size", "Custom", false, true},
        {"a hidden finishing size", "A5", true, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["FinishingSize"] = c.finishing;
        t.options["BindingPosition"] = "TopBind";
        t.options["BodyPaperSize"] = "A5";
        // The level is set for FinishingSize alone, so the body paper, also A5, stays visible and
        // the finishing size decides the outcome.
        rules.optionLevels["FinishingSize"] = {{"A5", c.hidden ? 5 : 0}};
        plvtest::CControlHost host;
        CDlgBodyFinishingSettings page(&info, &model.data, "CTAB_C008_BodyFinishingSettings", true);
        page.AttachWindow(host.window);
        CMsgInfo init(WM_INITDIALOG, 0, 0, host.window);
        page.OnInitDialog(init);
        EXPECT_EQ(t.options["CenterPaperSize"], "A5") << "the body paper";
        EXPECT_EQ(t.options["BindingPosition"], c.reset ? "LeftBind" : "TopBind");

        // Closing: refused while a paper size is hidden, with message 117.
        t.options["FinishingSize"] = c.finishing;
        // The length is shorter than the width, so an apply that goes through must swap them to
        // 300 and 200, while a refused one leaves 200.
        t.options["FinishingSizeLength"] = "200";
        t.options["FinishingSizeWidth"] = "300";
        const size_t boxes = PlvMessageBoxRecords().size();
        // The page's window is a dialog's, whose result the sheet reads.
        const HWND pageWindow = CreateDialogParamW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(900), nullptr,
            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        ASSERT_NE(pageWindow, nullptr);
        CMsgInfo apply(WM_NOTIFY, 0, 0, pageWindow);
        const LRESULT answer = page.OnApply(apply);
        // Read before the window is destroyed, as the result is stored in the window itself.
        const LONG_PTR result = GetWindowLongPtrW(pageWindow, DWLP_MSGRESULT);
        DestroyWindow(pageWindow);
        if (c.hidden) {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(result, 2) << "the page stays open";
            EXPECT_EQ(PlvMessageBoxRecords().size(), boxes + 1);
            EXPECT_EQ(t.options["FinishingSizeLength"], "200") << "nothing applied";
        } else {
            // The unlisted "Custom" comes here as well: it is applied without a message and its
            // sides are swapped.
            EXPECT_EQ(PlvMessageBoxRecords().size(), boxes);
            EXPECT_EQ(t.options["FinishingSizeLength"], "300");
            EXPECT_EQ(t.options["FinishingSizeWidth"], "200");
        }
    }
}

} // namespace
} // namespace Zqpf
