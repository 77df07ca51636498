#include "ui/sheets/sheets.h"

#include "ui/featurectrls/displays/CDlgPosterBooklet.h"
#include "ui/sheets/tabs/CDspAdvanced.h"
#include "ui/sheets/tabs/CTabBasic.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/display_support.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace Zqpf {
namespace {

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
    *Tab: TAB_T013_Basic
    *PropSheet: DLG_C000_Sheet
    {
        *PropPage: CTAB_C004_EdgeErase
        *PropPage: CTAB_C005_Other
    }
}
*Tab: TAB_T013_Basic
{
}
*Tab: TAB_T013_Basic_Orsky
{
}
*Tab: TAB_T003_PaperOutput
{
}
*Tab: TAB_T001_Other
{
}
*Tab: TAB_T007_Advanced
{
    *Tree: TRE_T007_Advanced
    {
        *Node: ND_T007_Verdict
        {
            *Feature: Verdict
        }
    }
}
*Tab: TAB_T008_AdvancedConfiguration
{
    *Tree: TRE_T008_AdvancedConfiguration
    {
        *Node: ND_T008_Verdict
        {
            *Feature: Verdict
        }
        *Node: ND_T008_Heading
        {
        }
    }
}
*Dialog: DLG_D061_PosterBooklet
{
    *Resource: RESDLL.Layouts.900
}
*Dialog: DLG_D061_PosterBookletWithTrimmer
{
}
*Dialog: DLG_D061_PosterBooklet_Creep
{
}
*Dialog: DLG_D061_PosterBookletWithTrimmer_Creep
{
}
*Dialog: DLG_D061_posterbooklet
{
}
*PropSheet: DLG_C000_Sheet
{
}
*PropPage: CTAB_C004_EdgeErase
{
    *CheckBox: CHK_Verdict
    {
        *Feature: Verdict
    }
}
*PropPage: CTAB_C005_Other
{
}
)";

// A control that passes or fails its validation.
class CVerdict final : public CCtrlBase
{
public:
    CVerdict(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, bool valid)
        : CCtrlBase(owner, data, dialog, "CHK_Verdict", 0), m_valid(valid)
    {
    }
    bool InitControl(CToolTip*) override { return true; }
    bool Validate() override { return m_valid; }

private:
    bool m_valid;
};

class CSheetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.options["IsOpenPosterBookletDialog"] = "False";
        t.options["IsOpenEdgeErasePropPage"] = "False";
        t.Feature("Verdict", {"Off", "On"});
        model.Rules(kLayout);
        RegisterSheets();
    }

    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

TEST_F(CSheetsTest, TheFactoryMakesEachNamedClassAndTheGenericOneOtherwise)
{
    struct CCase
    {
        const char* name;
        const std::type_info& type;
    };
    const CCase cases[] = {
        {"TAB_T013_Basic", typeid(CTabBasic)},
        {"TAB_T013_Basic_Orsky", typeid(CTabBasic)},
        {"TAB_T003_PaperOutput", typeid(CTabPaperOutput)},
        {"TAB_T001_Other", typeid(CDspTab)},
        {"TAB_T007_Advanced", typeid(CDspAdvanced)},
        {"TAB_T008_AdvancedConfiguration", typeid(CDspAdvancedConfiguration)},
        {"DLG_D061_PosterBooklet", typeid(CDlgPosterBooklet)},
        {"DLG_D061_PosterBookletWithTrimmer", typeid(CDlgPosterBooklet)},
        {"DLG_D061_PosterBooklet_Creep", typeid(CDlgPosterBooklet)},
        {"DLG_D061_PosterBookletWithTrimmer_Creep", typeid(CDlgPosterBooklet)},
        {"DLG_D061_posterbooklet", typeid(CDspDlg)}, // names compare case-sensitively
        {"CTAB_C004_EdgeErase", typeid(CPropPageEdgeErase)},
        {"CTAB_C005_Other", typeid(CDspPropPage)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CDspBase> made = CreateDisplay(&info, &model.data, true, c.name);
        ASSERT_NE(made, nullptr);
        const CDspBase& display = *made;
        EXPECT_EQ(typeid(display), c.type);
    }
    // The tree tabs come prepared: their items built, checked by the data manager's rules.
    for (const auto& [name, count] : {std::pair<const char*, size_t>{"TAB_T007_Advanced", 1},
                                      std::pair<const char*, size_t>{"TAB_T008_AdvancedConfiguration", 2}}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<CDspBase> made = CreateDisplay(&info, &model.data, true, name);
        auto* tree = dynamic_cast<CDspTreeTab*>(made.get());
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetOptItems().size(), count);
        EXPECT_EQ(tree->GetCstHandler(), model.data.GetCstHandler());
        EXPECT_EQ(tree->GetTabSubClass(), nullptr) << "made when the page is first active";
    }
    // A sheet's pages come from the same factory.
    const std::unique_ptr<CDspBase> sheet = CreateDisplay(&info, &model.data, true, "DLG_C000_Sheet");
    auto* pages = dynamic_cast<CDspPropSheet*>(sheet.get());
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->Pages().size(), 2u);
    const CDspBase& first = *pages->Pages()[0];
    EXPECT_EQ(typeid(first), typeid(CPropPageEdgeErase));
}

TEST_F(CSheetsTest, ThePosterDialogsFlagIsTrueWhileItIsOpenAndFalseWhenItGoes)
{
    std::string whileOpen;
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        whileOpen = t.options["IsOpenPosterBookletDialog"];
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    {
        std::unique_ptr<CDspBase> made = CreateDisplay(&info, &model.data, true, "DLG_D061_PosterBooklet");
        auto* dialog = dynamic_cast<CDspDlg*>(made.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->UseToolTip());
        EXPECT_EQ(dialog->Open(), IDCANCEL);
        EXPECT_EQ(whileOpen, "True");
        // Closed, but the object still stands: the rules of the open dialog still apply.
        EXPECT_EQ(t.options["IsOpenPosterBookletDialog"], "True");
    }
    PlvSetDialogHook({});
    EXPECT_EQ(t.options["IsOpenPosterBookletDialog"], "False");
}

TEST_F(CSheetsTest, TheEdgeErasePageKeepsItsFlagWhileItRefusesToBeLeft)
{
    for (const bool valid : {false, true}) {
        SCOPED_TRACE(valid ? "left" : "refused");
        plvtest::CControlHost host;
        CPropPageEdgeErase page(&info, &model.data, "CTAB_C004_EdgeErase", true);
        page.AttachWindow(host.window);
        ASSERT_TRUE(page.AddControl(std::make_unique<CVerdict>(&info, &model.data, host.window, valid)));
        CMsgInfo record(WM_NOTIFY, 0, 0, host.window);
        page.OnSetActive(record);
        EXPECT_EQ(t.options["IsOpenEdgeErasePropPage"], "True");
        EXPECT_EQ(page.OnKillActive(record), valid ? 0 : 1);
        EXPECT_EQ(t.options["IsOpenEdgeErasePropPage"], valid ? "False" : "True");
    }
}

TEST_F(CSheetsTest, TheStatusProgramIsAskedForOnlyWhileTheMNDeviceTalks)
{
    struct CCase
    {
        const char* name;
        const char* featureSet;
        const char* link;
        const char* protectedProcess;
        bool configurationLibrary; // the sheet's opening reads the device and keeps the link
        int starts;
    };
    const CCase cases[] = {
        {"the link of the MN set on", "MN", "On", "False", true, 1},
        // Without the device configuration the opening turns the link off.
        {"no configuration library", "MN", "On", "False", false, 0},
        {"the link off", "MN", "Off", "False", true, 0},
        {"a protected process", "MN", "On", "True", true, 0},
        {"another feature set with its link on", "ZQ", "On", "False", true, 0},
    };
    for (const char* name : {"TAB_T013_Basic", "TAB_T003_PaperOutput"}) {
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            t.options["pfsst_FeatureSet"] = c.featureSet;
            t.options["BiDirectionalCommunication"] = c.link;
            t.options["GetTrayInfomation"] = c.link;
            t.options["IsIEProtectedProcess"] = c.protectedProcess;
            CADCInfomationControl::SetRunHookForTest(
                c.configurationLibrary
                    ? CADCInfomationControl::RunHook(
                          [](const std::string&, const std::string&, std::string*) { return INT32{0}; })
                    : nullptr);
            plvtest::CControlHost host;
            std::unique_ptr<CDspBase> made = CreateDisplay(&info, &model.data, true, name);
            auto* tab = dynamic_cast<CDspTab*>(made.get());
            ASSERT_NE(tab, nullptr);
            tab->AttachWindow(host.window);
            CMsgInfo record(WM_INITDIALOG, 0, 0, host.window);
            EXPECT_EQ(tab->OnInitDialog(record), 1);
            CBidiADCInitializer& link = name == std::string("TAB_T013_Basic")
                                            ? static_cast<CTabBasic*>(tab)->BidiLink()
                                            : static_cast<CTabPaperOutput*>(tab)->BidiLink();
            EXPECT_EQ(link.StartCount(), c.starts);
            CADCInfomationControl::SetRunHookForTest(nullptr);
        }
    }
}

} // namespace
} // namespace Zqpf
