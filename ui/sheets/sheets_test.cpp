#include "ui/sheets/sheets.h"

#include "ui/dialogs/dialog_controls.h"
#include "ui/dialogs/dialog_displays.h"
#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/favorite_dialogs.h"
#include "ui/featurectrls/displays/CDlgPosterBooklet.h"
#include "ui/sheets/about/CDlgAbout.h"
#include "ui/sheets/tabs/CDlgProFileSettings.h"
#include "ui/sheets/tabs/CDspAdvanced.h"
#include "ui/sheets/tabs/CTabBasic.h"
#include "ui/sheets/tabs/CTabConfiguration.h"
#include "ui/sheets/tabs/CTabFinishingDisplays.h"
#include "ui/sheets/tabs/CTabSepcialPage.h"
#include "ui/specialpages/sp_dialogs.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/testhelpers/sp_records.h"
#include "ui/controls/testhelpers/fields_dialog.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/controls/watermarks/CWaterMarkList.h"

#include "framework/ddm/deviceconfig/CADCInfomationControl.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/strings.h"

#include "models/sample_model.h"

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/spooler.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Zqpf {
namespace {

// The items of the factory's names, each of the layout type its table asks for, and a few more.
const std::vector<std::string> kTabItems = {
    "TAB_T003_PaperOutput",
    "TAB_T013_Basic",
    "TAB_T013_Basic_Orsky",
    "TAB_T010_SpecialPages",
    "TAB_T006_LayoutWatermark",
    "TAB_T014_WatermarkForm",
    "TAB_T012_Fax",
    "TAB_T001_Configuration",
    "TAB_T016_TrayOutput",
    "TAB_T016_TrayOutput_Orsky",
    "TAB_T018_PerfectBinding",
    "TAB_T001_Other",
    "TAB_T013_basic",
};
// Layout gives each of these a resource line, so one argument moves all of them to another
// template. Near misses such as DLG_D061_posterbooklet are listed as well: the factory throws for
// a name the layout lacks, so a name expected to yield the generic class must still exist here.
const std::vector<std::string> kDialogItems = {
    "DLG_D066_AdvancedTraySelection",
    "DLG_D008_SeparatorsCovers",
    "DLG_D009_TransparencySeparators",
    "DLG_D060_TransparencySeparators",
    "DLG_D018_SaveSetting",
    "DLG_D019_LoadSetting",
    "DLG_D026_EditWatermark",
    "DLG_D029_About",
    "DLG_D030_EnterUserDetails",
    "DLG_D035_AddCovers",
    "DLG_D036_AddInserts",
    "DLG_D037_AddExceptions",
    "DLG_D034_SpecifyPaperSize",
    "D032_InstallableOptions",
    "DLG_D032_InstallableOptions",
    "DLG_D010_MixedSizeSettings",
    "DLG_D010_MixedSizeSettings_Second",
    "DLG_D045_SpecialPages",
    "DLG_D040_SPSpecifyPaperSize",
    "DLG_D040_SPSpecifyPaperSize2nd",
    "DLG_D052_CustomForm",
    "DLG_D016_BookletCreation",
    "DLG_D025_BookletFinishing",
    "DLG_D048_EditSetting",
    "DLG_D058_SaveSetting",
    "DLG_D059_TrimmerSquareFold",
    "DLG_D014_Folding",
    "DLG_D014_FoldingWithTrimmer",
    "DLG_D061_PosterBooklet",
    "DLG_D061_PosterBookletWithTrimmer",
    "DLG_D061_PosterBooklet_Creep",
    "DLG_D061_PosterBookletWithTrimmer_Creep",
    "DLG_D061_posterbooklet",
    "DLG_D001_Accounting",
    "DLG_D002_SecurePrint",
    "DLG_D003_SamplePrint",
    "DLG_D099_Other",
};
const std::vector<std::string> kPageItems = {"CTAB_C002_ProFileSettings", "CTAB_C004_EdgeErase",
                                             "CTAB_C008_BodyFinishingSettings", "CTAB_C005_Other"};

// Every item above, the dialogs on `dialogTemplate` (900 is the test's); the tree tabs, a
// sheet of two pages and a page-table name that is a dialog.
std::string Layout(int dialogTemplate = 900)
{
    // The two pages of DLG_C000_Sheet are named only under LayoutHierarchy; its own block further
    // down is empty. ND_T008_Heading has no feature on purpose, since the tree test counts it as
    // an item. CTAB_C002_AsDialog has the beginning of a page name but is declared as a dialog,
    // for the test that CreatePage refuses it.
    std::string text = R"(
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
*PropSheet: DLG_C000_Sheet
{
}
*Dialog: CTAB_C002_AsDialog
{
}
*Dialog: DLG_D018_NameBoxes
{
    *ComboBox: CMB_D018_SaveSettingName
    {
        *Resource: RESDLL.Layouts.1018
    }
    *ComboBox: CMB_D019_LoadSettingName
    {
        *Resource: RESDLL.Layouts.1019
    }
}
)";
    // The generated items follow the fixed text. Tabs get an empty block, because their tests need
    // only the name and the layout type.
    for (const std::string& name : kTabItems) text += "*Tab: " + name + "\n{\n}\n";
    // With the default argument a dialog's resource reads RESDLL.Layouts.900; with 999 it names a
    // template that does not exist, which is how a test makes the opening fail.
    for (const std::string& name : kDialogItems)
        text += "*Dialog: " + name + "\n{\n    *Resource: RESDLL.Layouts." + std::to_string(dialogTemplate) +
                "\n}\n";
    // Only CTAB_C004_EdgeErase gets a control. CHK_Verdict is the item name that CVerdict passes
    // to its base class, so it has to be described somewhere in the layout.
    for (const std::string& name : kPageItems)
        text += "*PropPage: " + name + "\n{\n" +
                (name == "CTAB_C004_EdgeErase"
                     ? "    *CheckBox: CHK_Verdict\n    {\n        *Feature: Verdict\n    }\n"
                     : "") +
                "}\n";
    return text;
}

// A control that passes or fails its validation.
class CVerdict final : public CCtrlBase
{
public:
    // The item name is fixed, so each instance refers to the same layout entry, and only the
    // verdict differs from one instance to the next.
    CVerdict(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, bool valid)
        : CCtrlBase(owner, data, dialog, "CHK_Verdict", 0), m_valid(valid)
    {
    }
    bool InitControl(CToolTip*) override { return true; }
    // A false answer is what makes a page refuse to be left (OnKillActive gives 1) or refuse an
    // apply (OnApply gives 2) in the tests below.
    bool Validate() override { return m_valid; }

private:
    bool m_valid;
};

// Googletest builds a new fixture for each test, so options, features and write logs do not carry
// over. What is stored under the printer's key can outlast a test, and so can process-wide objects
// such as the special pages list; tests that use those clear them first.
class CSheetsTest : public ::testing::Test
{
protected:
    // The order matters: the printer must be installed before it can be opened, and the layout and
    // the classes must be in place before a test calls the factory. A fatal assertion here skips
    // the test body but not TearDown.
    void SetUp() override
    {
        // Both flags start as "False", so that a later "True" shows that the page or dialog under
        // test wrote it.
        t.options["IsOpenPosterBookletDialog"] = "False";
        t.options["IsOpenEdgeErasePropPage"] = "False";
        // The tree nodes and the check box in the layout refer to this feature, so it is put into
        // the table before the rules are loaded.
        t.Feature("Verdict", {"Off", "On"});
        // The watermark list and the favourites keep their stores under the printer's key.
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
        t.printer = printer;
        model.Rules(Layout());
        // This runs once for every test, so when the tests share a process the registration is
        // repeated and has to tolerate that.
        RegisterSheets();
    }
    void TearDown() override
    {
        // The handle is still null when SetUp stopped before or at OpenPrinterW, and TearDown runs
        // in that case too.
        if (printer) ClosePrinter(printer);
    }

    // The fixture owns this handle. The table's printer member only borrows it, and a test that
    // puts another handle there must put this one back before closing its own.
    HANDLE printer = nullptr;
    plvtest::CControlsModel model;
    // A shorthand into the model. Members are initialised in the order of declaration, so the
    // model has to stay above this reference.
    plvtest::CControlsTable& t = model.table;
    // The displays keep a pointer to this context, which the factory test compares by address, so
    // it must live longer than they do. Its canChange value decides the permission of a sheet's
    // pages.
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

// Goes through the factory's names row by row and compares the dynamic type of what comes back,
// then checks what happens to names of the wrong layout type and to names the layout does not
// have. A new row here also needs its name in one of the lists above or in the fixed layout text,
// otherwise the factory throws std::invalid_argument for it.
TEST_F(CSheetsTest, TheFactoryMakesEachNamedClassAndTheGenericOneOtherwise)
{
    // Selects which of the factory's three functions a row calls. DLG_C000_Sheet is a property
    // sheet, yet it is made by CreateDialog and so counts as a dialog.
    enum class Kind
    {
        Tab,
        Dialog,
        Page
    };
    struct CCase
    {
        Kind kind;
        const char* name;
        // A std::type_info cannot be copied into a table; std::type_index wraps it in a value that
        // can be stored and compared.
        std::type_index type;
    };
    // Several names may share a class, as DLG_D016_BookletCreation and DLG_D025_BookletFinishing
    // do. The rows that end in CDspTab, CDspDlg or CDspPropPage are names without a class of their
    // own. The comparison is for the exact type, so a derived class in place of a generic one
    // would fail.
    const CCase cases[] = {
        {Kind::Tab, "TAB_T003_PaperOutput", typeid(CTabPaperOutput)},
        {Kind::Tab, "TAB_T013_Basic", typeid(CTabBasic)},
        {Kind::Tab, "TAB_T013_Basic_Orsky", typeid(CTabBasic)},
        {Kind::Tab, "TAB_T007_Advanced", typeid(CDspAdvanced)},
        {Kind::Tab, "TAB_T008_AdvancedConfiguration", typeid(CDspAdvancedConfiguration)},
        {Kind::Tab, "TAB_T010_SpecialPages", typeid(CTabSepcialPage)},
        {Kind::Tab, "TAB_T006_LayoutWatermark", typeid(CTabLayoutWatermark)},
        {Kind::Tab, "TAB_T014_WatermarkForm", typeid(CTabWatermarkForm)},
        {Kind::Tab, "TAB_T012_Fax", typeid(CTabFax)},
        {Kind::Tab, "TAB_T001_Configuration", typeid(CTabConfiguration)},
        {Kind::Tab, "TAB_T016_TrayOutput", typeid(CTabTrayOutput)},
        {Kind::Tab, "TAB_T016_TrayOutput_Orsky", typeid(CTabTrayOutput)},
        {Kind::Tab, "TAB_T018_PerfectBinding", typeid(CTabPerfectBinding)},
        {Kind::Tab, "TAB_T001_Other", typeid(CDspTab)},
        {Kind::Tab, "TAB_T013_basic", typeid(CDspTab)}, // names compare case-sensitively
        {Kind::Dialog, "DLG_D066_AdvancedTraySelection", typeid(CDlgAdvancedTraySelection)},
        {Kind::Dialog, "DLG_D008_SeparatorsCovers", typeid(CDlgSeparatorsCovers)},
        {Kind::Dialog, "DLG_D009_TransparencySeparators", typeid(CDlgTransparencySeparators)},
        {Kind::Dialog, "DLG_D060_TransparencySeparators", typeid(CDlgTransparencySeparators)},
        {Kind::Dialog, "DLG_D018_SaveSetting", typeid(CDlgSaveSetting)},
        {Kind::Dialog, "DLG_D019_LoadSetting", typeid(CDlgLoadSetting)},
        {Kind::Dialog, "DLG_D026_EditWatermark", typeid(CDlgEditWatermark)},
        {Kind::Dialog, "DLG_D029_About", typeid(CDlgAbout)},
        {Kind::Dialog, "DLG_D030_EnterUserDetails", typeid(CDlgEnterUserDetails)},
        {Kind::Dialog, "DLG_D035_AddCovers", typeid(CDlgAddCovers)},
        {Kind::Dialog, "DLG_D036_AddInserts", typeid(CDlgAddInserts)},
        {Kind::Dialog, "DLG_D037_AddExceptions", typeid(CDlgAddExceptions)},
        {Kind::Dialog, "DLG_D034_SpecifyPaperSize", typeid(CDlgSpecifyPaperSize)},
        {Kind::Dialog, "D032_InstallableOptions", typeid(CDlgSpecifyPaperSize)},
        // The row is compared as written: the project's installable-options dialog is generic.
        {Kind::Dialog, "DLG_D032_InstallableOptions", typeid(CDspDlg)},
        {Kind::Dialog, "DLG_D010_MixedSizeSettings", typeid(CDlgMixedSizeSettings)},
        {Kind::Dialog, "DLG_D010_MixedSizeSettings_Second", typeid(CDlgMixedSizeSettings)},
        {Kind::Dialog, "DLG_D045_SpecialPages", typeid(CDlgSepcialPage)},
        {Kind::Dialog, "DLG_D040_SPSpecifyPaperSize", typeid(CDlgSPSpecifyPaperSize)},
        {Kind::Dialog, "DLG_D040_SPSpecifyPaperSize2nd", typeid(CDlgSPSpecifyPaperSize2nd)},
        {Kind::Dialog, "DLG_D052_CustomForm", typeid(CDlgCustomForm)},
        {Kind::Dialog, "DLG_D016_BookletCreation", typeid(CDlgBookletCreation)},
        {Kind::Dialog, "DLG_D025_BookletFinishing", typeid(CDlgBookletCreation)},
        {Kind::Dialog, "DLG_D048_EditSetting", typeid(CDlgEditSetting)},
        {Kind::Dialog, "DLG_D058_SaveSetting", typeid(CDlgFavoriteSaveSetting)},
        {Kind::Dialog, "DLG_D059_TrimmerSquareFold", typeid(CDlgTrimmerSquareFold)},
        {Kind::Dialog, "DLG_D014_Folding", typeid(CDlgFolding)},
        {Kind::Dialog, "DLG_D014_FoldingWithTrimmer", typeid(CDlgFolding)},
        {Kind::Dialog, "DLG_D061_PosterBooklet", typeid(CDlgPosterBooklet)},
        {Kind::Dialog, "DLG_D061_PosterBookletWithTrimmer", typeid(CDlgPosterBooklet)},
        {Kind::Dialog, "DLG_D061_PosterBooklet_Creep", typeid(CDlgPosterBooklet)},
        {Kind::Dialog, "DLG_D061_PosterBookletWithTrimmer_Creep", typeid(CDlgPosterBooklet)},
        {Kind::Dialog, "DLG_D061_posterbooklet", typeid(CDspDlg)},
        {Kind::Dialog, "DLG_D001_Accounting", typeid(CDlgAccounting)},
        {Kind::Dialog, "DLG_D002_SecurePrint", typeid(CDlgSecurePrint)},
        {Kind::Dialog, "DLG_D003_SamplePrint", typeid(CDlgSamplePrint)},
        {Kind::Dialog, "DLG_D099_Other", typeid(CDspDlg)},
        {Kind::Dialog, "DLG_C000_Sheet", typeid(CDspPropSheet)},
        {Kind::Page, "CTAB_C002_ProFileSettings", typeid(CDlgProFileSettings)},
        {Kind::Page, "CTAB_C004_EdgeErase", typeid(CPropPageEdgeErase)},
        {Kind::Page, "CTAB_C008_BodyFinishingSettings", typeid(CDlgBodyFinishingSettings)},
        {Kind::Page, "CTAB_C005_Other", typeid(CDspPropPage)},
    };
    CDspCreator creator;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDspBase> made;
        // An exception is turned into a failure of this row alone, so the remaining rows are still
        // checked. Uncaught, it would end the whole test at the first bad name.
        try {
            switch (c.kind) {
            case Kind::Tab:
                made = creator.CreateTab(&info, &model.data, true, c.name);
                break;
            case Kind::Dialog:
                made = creator.CreateDialog(&info, &model.data, true, c.name);
                break;
            case Kind::Page:
                made = creator.CreatePage(&info, &model.data, true, c.name);
                break;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "an exception: " << e.what();
            continue;
        }
        // A null result ends the test here, since the checks below dereference the pointer.
        ASSERT_NE(made, nullptr);
        // Applied to a reference to a polymorphic object, typeid yields the type of the object
        // itself and not CDspBase. The separate reference also keeps the smart pointer's operator
        // out of the typeid operand.
        const CDspBase& display = *made;
        EXPECT_EQ(std::type_index(typeid(display)), c.type);
        EXPECT_EQ(made->GetName(), c.name);
        EXPECT_TRUE(made->IsFlagSet());
        // Compared by address: the display must refer to the caller's own context and data
        // manager, not to copies of them.
        EXPECT_EQ(made->GetUIInfo(), &info);
        EXPECT_EQ(made->GetDataMgr(), &model.data);
    }
    // The permission flag is handed on as given.
    EXPECT_FALSE(creator.CreateTab(&info, &model.data, false, "TAB_T012_Fax")->IsFlagSet());
    EXPECT_FALSE(creator.CreateDialog(&info, &model.data, false, "DLG_D029_About")->IsFlagSet());

    // Outside its table each kind makes only its own layout type.
    EXPECT_EQ(creator.CreateTab(&info, &model.data, true, "DLG_D099_Other"), nullptr) << "type 2";
    // The name exists in the layout, so this is a null result and not an exception. The exception
    // is kept for names that are missing altogether.
    EXPECT_EQ(creator.CreateTab(&info, &model.data, true, "CTAB_C005_Other"), nullptr) << "type 4";
    EXPECT_EQ(creator.CreateDialog(&info, &model.data, true, "TAB_T001_Other"), nullptr) << "type 1";
    EXPECT_EQ(creator.CreateDialog(&info, &model.data, true, "CTAB_C005_Other"), nullptr) << "type 4";
    EXPECT_EQ(creator.CreatePage(&info, &model.data, true, "TAB_T001_Other"), nullptr) << "type 1";
    EXPECT_EQ(creator.CreatePage(&info, &model.data, true, "DLG_D099_Other"), nullptr) << "type 2";
    // A page is asked for its type before its row: a page-table name that is a dialog is none.
    EXPECT_EQ(creator.CreatePage(&info, &model.data, true, "CTAB_C002_AsDialog"), nullptr);
    // A name the layout lacks: the description layer's exception, not caught by the factory.
    EXPECT_THROW(creator.CreateTab(&info, &model.data, true, "TAB_T099_Missing"), std::invalid_argument);
    EXPECT_THROW(creator.CreateDialog(&info, &model.data, true, "DLG_D099_Missing"), std::invalid_argument);
    EXPECT_THROW(creator.CreatePage(&info, &model.data, true, "CTAB_C099_Missing"), std::invalid_argument);
    // A table row for a name the layout lacks: its constructor reads the item and throws.
    EXPECT_THROW(creator.CreateTab(&info, &model.data, true, "TAB_T007_Advanced_Missing"),
                 std::invalid_argument);
}

// Checks what the factory has already done by the time it returns: tree items and handlers for the
// two tree tabs, and child pages for a sheet. The sheet part runs all four combinations of the two
// permissions, because with equal values it could not be told which of them the pages took.
TEST_F(CSheetsTest, TheTreeTabsComePreparedAndASheetsPagesExistWithTheSheetsPermission)
{
    // The tree tabs come prepared: their items built, checked by the data manager's rules (the
    // Advanced tab through its own handler over them).
    for (const auto& [name, count] : {std::pair<const char*, size_t>{"TAB_T007_Advanced", 1},
                                      std::pair<const char*, size_t>{"TAB_T008_AdvancedConfiguration", 2}}) {
        SCOPED_TRACE(name);
        // The factory is a temporary that is gone after this statement, so the tab must not depend
        // on it afterwards.
        const std::unique_ptr<CDspBase> made = CDspCreator().CreateTab(&info, &model.data, true, name);
        auto* tree = dynamic_cast<CDspTreeTab*>(made.get());
        ASSERT_NE(tree, nullptr);
        // TAB_T007_Advanced has one node. TAB_T008_AdvancedConfiguration has two, and the heading
        // without a feature is counted like the other, which gives 2.
        EXPECT_EQ(tree->GetOptItems().size(), count);
        // When the tab has a handler of its own, that handler must pass on to the data manager's;
        // otherwise the tab must use the data manager's handler directly.
        if (auto* own = dynamic_cast<CCstHandler_Stelwick*>(tree->GetCstHandler()))
            EXPECT_EQ(own->GetTargetHandler(), model.data.GetCstHandler());
        else
            EXPECT_EQ(tree->GetCstHandler(), model.data.GetCstHandler());
        // The branch above accepts either arrangement for either tab. This pins the wrapping
        // handler to TAB_T007_Advanced and rules it out for the other.
        EXPECT_EQ(dynamic_cast<CCstHandler_Stelwick*>(tree->GetCstHandler()) != nullptr,
                  std::string(name) == "TAB_T007_Advanced");
        EXPECT_EQ(tree->GetTabSubClass(), nullptr) << "made when the page is first active";
    }
    // A dialog of type 3 is a sheet whose pages stand when the factory returns; they carry the
    // sheet context's permission, not the dialog's.
    for (const bool sheetMayChange : {true, false}) {
        for (const bool dialogMayChange : {true, false}) {
            SCOPED_TRACE(std::string("sheet ") + (sheetMayChange ? "may" : "may not") + ", dialog " +
                         (dialogMayChange ? "may" : "may not"));
            // Set before the factory is called, because the pages are built inside that call and
            // take their permission then. With the sheet allowed and the dialog not, the sheet's
            // own flag is false while both pages have theirs set.
            info.canChange = sheetMayChange;
            const std::unique_ptr<CDspDlg> sheet =
                CDspCreator().CreateDialog(&info, &model.data, dialogMayChange, "DLG_C000_Sheet");
            auto* pages = dynamic_cast<CDspPropSheet*>(sheet.get());
            ASSERT_NE(pages, nullptr);
            EXPECT_EQ(pages->IsFlagSet(), dialogMayChange);
            // The count comes from the hierarchy entry of the sheet, which names
            // CTAB_C004_EdgeErase and CTAB_C005_Other.
            ASSERT_EQ(pages->Pages().size(), 2u);
            const CDspBase& first = *pages->Pages()[0];
            EXPECT_EQ(std::type_index(typeid(first)), std::type_index(typeid(CPropPageEdgeErase)));
            for (const auto& page : pages->Pages()) EXPECT_EQ(page->IsFlagSet(), sheetMayChange);
        }
    }
}

// The watermark editor's OK: every refusal keeps the dialog open with the settings as typed and
// nothing stored; what passes is stored in the user's list, normalised by its type.
TEST_F(CSheetsTest, TheWatermarkEditorsOkKeepsOnlyWhatItMayKeep)
{
    // One predefined watermark called Draft. The first row of the table below tries to store a
    // user mark under that very name.
    t.Feature("WaterMarkDefaultList", {"WM1"});
    t.optionAttributes[{"WaterMarkDefaultList", "WM1", "*Name:"}] = {"Draft"};
    t.Feature("Watermark", {"None", "Custom1", "Custom2"}); // room for two of the user's
    t.Feature("PDLKind", {"PS", "PCLXL"});
    t.Feature("WatermarkOptions", {"Transparency", "Background"});
    t.options["wmOldName"] = "";
    const std::unique_ptr<CDspDlg> made = CDspCreator().CreateDialog(&info, &model.data, true, "DLG_D026_EditWatermark");
    auto* editor = dynamic_cast<CDlgEditWatermark*>(made.get());
    ASSERT_NE(editor, nullptr);
    CWaterMarkList* list = editor->WatermarkList();
    // The user's marks are stored under the printer's key and may be left from an earlier run.
    // After this the list holds nothing of the user's, and "Kept" becomes the one mark the rows
    // rely on.
    ASSERT_EQ(list->DeleteAllUserDefined(&model.data), S_OK);
    t.options["wmName"] = "Kept";
    ASSERT_EQ(list->SaveUserDefined(&model.data, u"Kept"), S_OK);

    // One press of OK: the settings as typed, the state of the list, and the message boxes
    // expected in their order. An answer of 0 means that none is queued.
    struct CCase
    {
        const char* name;
        std::string isNew, wmName, oldName, type, bitmap;
        bool fillList;     // a second user mark makes the list full
        int answer;        // the answer queued for a question
        std::vector<std::u16string> captions;
        bool accepted;
    };
    const std::string tooLong(64, 'x'); // more than a stored name may hold
    // With fillList the marks Kept and Filler take both places. Renaming Kept to Other then counts
    // as a further mark and is refused, while saving Kept under its own name replaces it and
    // passes. The two rows that reuse the name Kept differ only in the answer to the question,
    // which shows that the answer alone decides.
    const CCase cases[] = {
        {"a predefined name", "True", "Draft", "", "Text", "", false, 0, {u"Predefined Name"}, false},
        {"an empty name", "True", "", "", "Text", "", false, 0, {u"Invalid Text"}, false},
        {"new, the list full", "True", "Other", "", "Text", "", true, 0, {u"Too Many Watermarks"}, false},
        {"edited under a new name, the list full", "False", "Other", "Kept", "Text", "", true, 0,
         {u"Too Many Watermarks"}, false},
        {"edited under its own name, the list full", "False", "Kept", "Kept", "Text", "", true, 0, {}, true},
        {"new over a user mark, declined", "True", "Kept", "", "Text", "", false, IDCANCEL, {u"Name in Use"}, false},
        {"new over a user mark, confirmed", "True", "Kept", "", "Text", "", false, IDOK, {u"Name in Use"}, true},
        {"a picture without a file", "True", "Pic", "", "Bitmap", "", false, 0, {u"No Picture"}, false},
        {"a name the store refuses", "True", tooLong, "", "Text", "", false, 0, {u"Watermark Not Kept"}, false},
        {"a new text mark", "True", "Fresh", "", "Text", "C:\\p.bmp", false, 0, {}, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier row may have stored, so each row starts with Kept alone. Most of
        // these names are absent at any one time, hence the ignored result.
        for (const char16_t* extra : {u"Fresh", u"Filler", u"Pic"}) (void)list->DeleteUserDefined(&model.data, extra);
        if (c.fillList) {
            t.options["wmName"] = "Filler";
            ASSERT_EQ(list->SaveUserDefined(&model.data, u"Filler"), S_OK);
        }
        // All the settings are written again for each row, because an accepted row changes several
        // of them and the same editor object serves the whole loop.
        t.options["IsNewWatermark"] = c.isNew;
        t.options["wmName"] = c.wmName;
        t.options["wmOldName"] = c.oldName;
        t.options["wmType"] = c.type;
        t.options["wmBitmap"] = c.bitmap;
        // A scale of 150 and the selection Custom1 serve as markers. A refused row must leave the
        // 150 in place; an accepted text mark must end with 100 and with "None" selected.
        t.options["wmScale"] = "150";
        // Set by hand, since the dialog was constructed before the loop and an accepted row has
        // left the flag "False".
        t.options["IsOpenWatermarkDialog"] = "True";
        t.options["Watermark"] = "Custom1";
        // Taken after the list was prepared, so that only the effect of Accept is measured. The
        // message box count likewise marks where this row's boxes begin.
        const UINT count = list->GetCount();
        const size_t boxes = PlvMessageBoxRecords().size();
        // Queued only for rows that expect a question; an answer nobody takes would still be
        // waiting when a later row asks one.
        if (c.answer) PlvQueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(editor->Accept(), c.accepted);
        EXPECT_EQ(plvtest::Captions(boxes), c.captions);
        EXPECT_EQ(t.options["IsOpenWatermarkDialog"], c.accepted ? "False" : "True");
        // A refused row ends here. The checks after it describe a stored mark.
        if (!c.accepted) {
            EXPECT_EQ(list->GetCount(), count) << "nothing stored";
            EXPECT_EQ(t.options["wmScale"], "150") << "the settings as typed";
            continue;
        }
        EXPECT_TRUE(list->IsUserDefined(Utf8ToWString(c.wmName)));
        // The last row shows this best: it is a text mark typed with C:\p.bmp, and the path must
        // be gone after OK.
        EXPECT_EQ(t.options["wmBitmap"], "") << "a text mark keeps no picture";
        EXPECT_EQ(t.options["wmScale"], "100");
        EXPECT_EQ(t.options["wmTimeFormat"], "DateAndTime");
        EXPECT_EQ(t.options["Watermark"], "None");
    }

    // A picture mark is never transparent on PostScript.
    (void)list->DeleteUserDefined(&model.data, u"Fresh");
    // Fresh has just been deleted to make room. Together with Kept it would fill both places, and
    // a new mark called Pic would be refused as one too many.
    t.options["IsNewWatermark"] = "True";
    t.options["wmName"] = "Pic";
    t.options["wmType"] = "Bitmap";
    t.options["wmBitmap"] = "C:\\logo.bmp";
    // A non-zero angle, and below it the transparent option, are values that a picture mark on
    // PostScript must not keep, so the checks can see both being replaced.
    t.options["wmAngle"] = "45";
    t.options["PDLKind"] = "PS";
    t.options["WatermarkOptions"] = "Transparency";
    EXPECT_TRUE(editor->Accept());
    EXPECT_EQ(t.options["WatermarkOptions"], "Background");
    EXPECT_EQ(t.options["wmAngle"], "0");
    EXPECT_EQ(t.options["wmBorder"], "Off");
    // The text goes back to its default because the mark is a picture, just as the picture path
    // was emptied for a text mark. The path itself is kept here.
    EXPECT_EQ(t.options["wmText"], "Watermark text");
    EXPECT_EQ(t.options["wmBitmap"], "C:\\logo.bmp");
}

// The editor opened for a new watermark starts from the defaults with the default name and text;
// opened to edit, it shows the current watermark as it is. Cancel leaves its flag "False".
TEST_F(CSheetsTest, TheWatermarkEditorOpensANewWatermarkWithItsDefaultTexts)
{
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew ? "new" : "editing");
        // Written before the dialog is made, so that both its construction and its opening see
        // which kind of watermark is meant.
        t.options["IsNewWatermark"] = isNew ? "True" : "False";
        t.options["wmName"] = "Current";
        t.options["wmText"] = "current text";
        std::unique_ptr<CDspDlg> dialog = CDspCreator().CreateDialog(&info, &model.data, true, "DLG_D026_EditWatermark");
        ASSERT_NE(dialog, nullptr);
        std::string name, text;
        // The hook runs inside the modal Open. It reads the options at the moment the user would
        // see them and then clicks Cancel, which is what lets Open return.
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
            name = t.options["wmName"];
            text = t.options["wmText"];
            PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        EXPECT_EQ(dialog->Open(), IDCANCEL);
        // The hook holds references to locals of this round, so it is removed before they go out
        // of scope.
        PlvSetDialogHook({});
        EXPECT_EQ(name, isNew ? "New watermark" : "Current");
        EXPECT_EQ(text, isNew ? "Watermark text" : "current text");
        // The flag is checked after destruction, because cancelling alone leaves it as it was
        // while the object exists.
        dialog.reset();
        EXPECT_EQ(t.options["IsOpenWatermarkDialog"], "False");
    }
}

// The editor's Defaults: a new watermark keeps its typed name and starts over with the default
// text; an edited predefined watermark comes back as the model ships it.
TEST_F(CSheetsTest, TheWatermarkEditorsDefaultsKeepTheTypedName)
{
    // The predefined mark has both a name and a text here, so that restoring it can be told apart
    // from falling back to the general default text.
    t.Feature("WaterMarkDefaultList", {"WM1"});
    t.optionAttributes[{"WaterMarkDefaultList", "WM1", "*Name:"}] = {"Draft"};
    t.optionAttributes[{"WaterMarkDefaultList", "WM1", "*Text:"}] = {"DRAFT"};
    t.options["PaperSize"] = "A3";
    t.options["Orientation"] = "Landscape";
    std::string layout = Layout();
    const std::string editor = "*Dialog: DLG_D026_EditWatermark\n{\n";
    // The button is inserted directly behind the opening brace of the dialog's block. The search
    // text must match what Layout writes, character for character, so a change to that format has
    // to be repeated here.
    layout.insert(layout.find(editor) + editor.size(), "    *PushButton: BTN_D026_Defaults\n    {\n    }\n");
    // Loaded again because SetUp used the layout without the button; the control below is created
    // for an item that must already be described.
    model.Rules(layout);
    CButton_DefaultWatermark button(&info, &model.data, nullptr, "BTN_D026_Defaults", "Defaults");
    struct CCase
    {
        const char* name;
        const char* isNew;
        const char* oldName;
        std::string text;
    };
    // The mark being edited is looked up by wmOldName, as wmName is "Typed" in every row. "Mine"
    // is not predefined and gets the general text, while "Draft" leads to WM1 and its text DRAFT.
    const CCase cases[] = {
        {"new", "True", "", "Watermark text"},
        {"editing the user's", "False", "Mine", "Watermark text"},
        {"editing a predefined one", "False", "Draft", "DRAFT"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["IsNewWatermark"] = c.isNew;
        t.options["wmOldName"] = c.oldName;
        t.options["wmName"] = "Typed";
        t.options["wmText"] = "typed text";
        button.ExecuteDefault();
        EXPECT_EQ(t.options["wmName"], "Typed");
        EXPECT_EQ(t.options["wmText"], c.text);
        // The preview takes over the document's current paper size and orientation, which were set
        // before the loop.
        EXPECT_EQ(t.options["wmPreviewPaperSize"], "A3");
        EXPECT_EQ(t.options["wmPreviewOrientation"], "Landscape");
    }
}

// Covers what the constructors alone do, before a window exists: options written, helper objects
// obtained, and texts left empty. Each part makes its own dialog in an inner scope, so that one is
// destroyed before the next is built.
TEST_F(CSheetsTest, TheDialogsConstructionSetsWhatItsTableSays)
{
    // The watermark editor: the name it opens with, its flag, the process's list.
    for (const std::u16string& name : {std::u16string(u"Confidential"), std::u16string()}) {
        SCOPED_TRACE(name.empty() ? "no name" : "a name");
        // Copying unit by unit narrows each character to a byte, which keeps the text intact
        // because the names here are plain ASCII.
        t.options["wmName"] = std::string(name.begin(), name.end());
        // A value the constructor must overwrite; had the option been empty, the second round
        // would pass even if nothing was written.
        t.options["wmOldName"] = "Stale";
        t.options["IsOpenWatermarkDialog"] = "False";
        const std::unique_ptr<CDspDlg> made =
            CDspCreator().CreateDialog(&info, &model.data, true, "DLG_D026_EditWatermark");
        auto* editor = dynamic_cast<CDlgEditWatermark*>(made.get());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(t.options["wmOldName"], std::string(name.begin(), name.end()));
        EXPECT_EQ(t.options["IsOpenWatermarkDialog"], "True");
        EXPECT_NE(editor->WatermarkList(), nullptr);
    }
    // The custom-form dialog takes the process's form manager.
    {
        const std::unique_ptr<CDspDlg> made =
            CDspCreator().CreateDialog(&info, &model.data, true, "DLG_D052_CustomForm");
        auto* forms = dynamic_cast<CDlgCustomForm*>(made.get());
        ASSERT_NE(forms, nullptr);
        EXPECT_NE(forms->FormManager(), nullptr);
    }
    // The favourites dialogs hand their own object to their controls.
    for (const char* name : {"DLG_D018_SaveSetting", "DLG_D019_LoadSetting"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<CDspDlg> made = CDspCreator().CreateDialog(&info, &model.data, true, name);
        CDspFavoriteInfo* favorites = nullptr;
        if (auto* save = dynamic_cast<CDlgSaveSetting*>(made.get())) {
            favorites = save->FavoriteInfo();
            ASSERT_NE(favorites, nullptr);
            // The controls reach the favourites through the dialog's control context, so both must
            // be the same object. Releasing has to clear both pointers, which the check after the
            // branches completes.
            EXPECT_EQ(made->GetControlContext(), favorites);
            save->ReleaseFavoriteInfo();
            EXPECT_EQ(save->FavoriteInfo(), nullptr);
        } else if (auto* load = dynamic_cast<CDlgLoadSetting*>(made.get())) {
            favorites = load->FavoriteInfo();
            ASSERT_NE(favorites, nullptr);
            EXPECT_EQ(made->GetControlContext(), favorites);
            load->ReleaseFavoriteInfo();
            EXPECT_EQ(load->FavoriteInfo(), nullptr);
        } else {
            ADD_FAILURE() << "no favourites dialog";
        }
        EXPECT_EQ(made->GetControlContext(), nullptr) << "released";
    }
    {
        // Empties the log of the table, so that whatever it holds afterwards was written by the
        // construction of this dialog.
        t.writes.clear();
        const std::unique_ptr<CDspDlg> made =
            CDspCreator().CreateDialog(&info, &model.data, true, "DLG_D048_EditSetting");
        auto* edit = dynamic_cast<CDlgEditSetting*>(made.get());
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->DataCache(), nullptr);
        EXPECT_EQ(edit->GetControlContext(), edit->DataCache());
        EXPECT_EQ(edit->DataCache()->GetDataMgr(), &model.data);
        // A dialog that has not been opened must not look as if it had been confirmed; the save
        // dialog below is held to the same rule.
        EXPECT_FALSE(edit->IsCommitted());
        EXPECT_TRUE(t.writes.empty()) << "the working copy writes no setting";
    }
    {
        const std::unique_ptr<CDspDlg> made =
            CDspCreator().CreateDialog(&info, &model.data, true, "DLG_D058_SaveSetting");
        auto* save = dynamic_cast<CDlgFavoriteSaveSetting*>(made.get());
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->IsClosedWithOK());
    }
    for (const char* name : {"DLG_D002_SecurePrint", "DLG_D003_SamplePrint"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<CDspDlg> made = CDspCreator().CreateDialog(&info, &model.data, true, name);
        if (auto* secure = dynamic_cast<CDlgSecurePrint*>(made.get()))
            EXPECT_TRUE(secure->Text().empty());
        else if (auto* sample = dynamic_cast<CDlgSamplePrint*>(made.get()))
            EXPECT_TRUE(sample->Text().empty());
        else
            ADD_FAILURE() << "no print dialog";
    }
    const std::unique_ptr<CDspBase> tab =
        CDspCreator().CreateTab(&info, &model.data, true, "TAB_T001_Configuration");
    auto* configuration = dynamic_cast<CTabConfiguration*>(tab.get());
    ASSERT_NE(configuration, nullptr);
    // The two texts are filled when the tab is initialised, not when it is constructed. Another
    // test reads them as "True" after OnInitDialog.
    EXPECT_TRUE(configuration->FirstText().empty());
    EXPECT_TRUE(configuration->SecondText().empty());
}

// Runs ten dialogs through three endings, thirty rounds in all. The flag must stay "True" while
// the object exists and fall back to "False" when it is destroyed, including the case where no
// window could be made.
TEST_F(CSheetsTest, TheFinishingDialogsFlagsGoBackToFalseHoweverTheDialogEnded)
{
    struct CCase
    {
        const char* name;
        const char* flag;
    };
    // Variants of a dialog share one flag, so both booklet dialogs and both folding dialogs have
    // to reset the same option.
    const CCase cases[] = {
        {"DLG_D008_SeparatorsCovers", "IsOpenSeparatorsCoversDialog"},
        {"DLG_D009_TransparencySeparators", "IsOpenTransparencySeparatorsDialog"},
        {"DLG_D060_TransparencySeparators", "IsOpenTransparencySeparatorsDialog"},
        {"DLG_D016_BookletCreation", "IsOpenBookletCreationDialog"},
        {"DLG_D025_BookletFinishing", "IsOpenBookletCreationDialog"},
        {"DLG_D059_TrimmerSquareFold", "IsOpenTrimmerSquareFoldDialog"},
        {"DLG_D014_Folding", "IsOpenFoldingDialog"},
        {"DLG_D014_FoldingWithTrimmer", "IsOpenFoldingDialog"},
        {"DLG_D061_PosterBooklet", "IsOpenPosterBookletDialog"},
        {"DLG_D026_EditWatermark", "IsOpenWatermarkDialog"},
    };
    // NoWindow is not something a user does: the template is missing, so Open fails before the
    // hook can run.
    enum class End
    {
        OK,
        Cancel,
        NoWindow
    };
    for (const CCase& c : cases) {
        for (const End end : {End::OK, End::Cancel, End::NoWindow}) {
            SCOPED_TRACE(std::string(c.name) + (end == End::OK       ? " OK"
                                                : end == End::Cancel ? " Cancel"
                                                                     : " no window"));
            // A template the resources lack: the window cannot be made.
            model.Rules(Layout(end == End::NoWindow ? 999 : 900));
            std::unique_ptr<CDspDlg> dialog = CDspCreator().CreateDialog(&info, &model.data, true, c.name);
            ASSERT_NE(dialog, nullptr);
            // The watermark editor's OK keeps only a named watermark, and closes its flag itself.
            const bool editor = std::string(c.name) == "DLG_D026_EditWatermark";
            if (editor) {
                // Without a name the editor would refuse OK and stay open, and the round for that
                // ending would not finish as expected.
                t.options["wmName"] = "Flag test";
                t.options["wmType"] = "Text";
            }
            // What the description's rules do while the dialog is open.
            t.options[c.flag] = "True";
            // Stays empty when the hook is not reached, which is how the round without a window
            // proves that nothing was shown.
            std::string whileOpen;
            PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
                whileOpen = t.options[c.flag];
                PlvUserClick(GetDlgItem(window, end == End::OK ? IDOK : IDCANCEL));
            });
            const INT_PTR result = dialog->Open();
            PlvSetDialogHook({});
            // The result is -1 when the window could not be created, as with the Windows dialog
            // functions; otherwise it is the button that was pressed.
            EXPECT_EQ(result, end == End::OK ? IDOK : end == End::Cancel ? IDCANCEL : -1);
            EXPECT_EQ(whileOpen, end == End::NoWindow ? "" : "True");
            // The watermark editor is the exception: its accepted OK sets the flag to "False" at
            // once, while its other endings wait for destruction like the rest.
            EXPECT_EQ(t.options[c.flag], editor && end == End::OK ? "False" : "True")
                << "kept while the object stands";
            // Destroying the object is the step under test; closing the window was not enough to
            // reset the flag.
            dialog.reset();
            EXPECT_EQ(t.options[c.flag], "False");
        }
    }
}

// Activating the tab raises the three flags for its rule passes and puts them back, then reloads
// the list. Leaving it works out the SP_CNST options from the pages in that list.
TEST_F(CSheetsTest, TheSpecialPagesTabRunsItsRulesWithTheAddDialogsOpenAndReloadsItsList)
{
    plvtest::AddSpecialPageFeatures(t);
    // One flag starts as "True" and two as "False". If the tab simply wrote "False" at the end
    // instead of the earlier values, the inserts flag would show it.
    t.options["IsOpenAddCoversDialog"] = "False";
    t.options["IsOpenAddInsertsDialog"] = "True";
    t.options["IsOpenAddExceptionsDialog"] = "False";
    // The stored summary holds one cover and one insert and no exception. That gives two elements
    // after the reload, and later two of the three page kinds reported as present.
    t.featureData["SpecialPagesSummary"] = plvtest::CSPBytes().Cover(1, 1).Insert(3).Bytes();
    model.Rules(Layout());
    // The list belongs to the process and not to this test. It is emptied here so that its later
    // content can only come from the reload, and again at the end for the tests that follow.
    GetSheetSPDisplayInfo()->Clear();

    plvtest::CControlHost host;
    const std::unique_ptr<CDspBase> made =
        CDspCreator().CreateTab(&info, &model.data, true, "TAB_T010_SpecialPages");
    auto* tab = dynamic_cast<CTabSepcialPage*>(made.get());
    ASSERT_NE(tab, nullptr);
    tab->AttachWindow(host.window);
    // Construction may have written options as well; the log is cleared so that the comparison
    // sees only what activation does.
    t.writes.clear();
    CMsgInfo record(WM_NOTIFY, 0, 0, host.window);
    tab->OnSetActive(record);
    // The three flags "True" for the passes, then their earlier values back.
    const std::vector<std::pair<std::string, std::string>> flags = {
        {"IsOpenAddCoversDialog", "True"},     {"IsOpenAddInsertsDialog", "True"},
        {"IsOpenAddExceptionsDialog", "True"}, {"IsOpenAddCoversDialog", "False"},
        {"IsOpenAddInsertsDialog", "True"},    {"IsOpenAddExceptionsDialog", "False"},
    };
    std::vector<std::pair<std::string, std::string>> written;
    // Other options may be written during the passes, so only names that begin with IsOpenAdd are
    // kept. Their order is compared too: three raises first, then three restores.
    for (const auto& w : t.writes)
        if (w.first.rfind("IsOpenAdd", 0) == 0) written.push_back(w);
    EXPECT_EQ(written, flags);
    EXPECT_EQ(t.options["IsOpenAddInsertsDialog"], "True");
    EXPECT_EQ(GetSheetSPDisplayInfo()->GetElementCount(), 2u) << "reloaded from the settings";
    // Leaving the tab runs one rule pass over the pages it leaves.
    for (const char* name : {"SP_CNST_7031", "SP_CNST_8975", "SP_CNST_6558", "SP_CNST_6589"})
        t.Feature(name, {"False", "True"});
    EXPECT_EQ(tab->OnKillActive(record), 0) << "the base's answer";
    EXPECT_EQ(t.options["SP_CNST_7031"], "True") << "the list holds pages";
    EXPECT_EQ(t.options["SP_CNST_8975"], "True") << "a cover";
    EXPECT_EQ(t.options["SP_CNST_6558"], "True") << "an insert";
    EXPECT_EQ(t.options["SP_CNST_6589"], "False") << "no exception";
    GetSheetSPDisplayInfo()->Clear();
}

// Activation sets the flag and a successful leave clears it. When a control fails its validation
// the tab stays in front, so the flag must stay with it.
TEST_F(CSheetsTest, TheFaxTabKeepsItsFlagWhileItStaysInFront)
{
    for (const bool valid : {false, true}) {
        SCOPED_TRACE(valid ? "left" : "refused");
        // Declared before the tab, so that the window is destroyed after the tab that is attached
        // to it.
        plvtest::CControlHost host;
        t.options["IsOpenFaxTab"] = "False";
        const std::unique_ptr<CDspBase> made =
            CDspCreator().CreateTab(&info, &model.data, true, "TAB_T012_Fax");
        auto* tab = dynamic_cast<CTabFax*>(made.get());
        ASSERT_NE(tab, nullptr);
        tab->AttachWindow(host.window);
        ASSERT_TRUE(tab->AddControl(std::make_unique<CVerdict>(&info, &model.data, host.window, valid)));
        CMsgInfo record(WM_NOTIFY, 0, 0, host.window);
        tab->OnSetActive(record);
        EXPECT_EQ(t.options["IsOpenFaxTab"], "True");
        // Zero lets the sheet move on and 1 keeps the page in front, which follows the convention
        // of the PSN_KILLACTIVE notification.
        EXPECT_EQ(tab->OnKillActive(record), valid ? 0 : 1);
        EXPECT_EQ(t.options["IsOpenFaxTab"], valid ? "False" : "True");
    }
}

// Here the test does not set the flag itself, so the "True" seen by the hook was written by the
// dialog.
TEST_F(CSheetsTest, ThePosterDialogsFlagIsTrueWhileItIsOpenAndFalseWhenItGoes)
{
    std::string whileOpen;
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        whileOpen = t.options["IsOpenPosterBookletDialog"];
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    {
        // The inner scope ends the dialog's life before the last check, which looks at the flag
        // after destruction.
        std::unique_ptr<CDspDlg> made =
            CDspCreator().CreateDialog(&info, &model.data, true, "DLG_D061_PosterBooklet");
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

// The page is constructed directly and not through a sheet, so activation and leaving can be
// called in isolation. The refused round comes first and is followed by one that passes.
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

// An accepted apply on either of two tabs stores the current settings as the favourite "Last
// Used", but only for the KVL kind and outside a protected process. The encrypted passcode must
// not be among the stored features.
TEST_F(CSheetsTest, AnApplyThatWentThroughKeepsItsSettingsAsThePreviousFavourite)
{
    // The favourites of the table: "Standard" and "Previous", one setting and one secret.
    t.Feature("FavoriteDefaultList", {"Standard", "Previous"});
    t.optionNames[{"FavoriteDefaultList", "Standard"}] = u"Standard";
    t.optionNames[{"FavoriteDefaultList", "Previous"}] = u"Last Used";
    // The default of 1 is what a read returns when the favourite holds no value of its own, so "1"
    // in the checks below means that nothing was kept.
    t.Feature("Copies", {});
    t.featureAttributes[{"Copies", "*OEMDataType:"}] = {"OEMDM"};
    t.featureAttributes[{"Copies", "DefaultOption"}] = {"1"};
    const std::string secret = "Kettle-Zebra-4711";
    // The passcode is marked for encryption and is given a value different from its empty default,
    // so leaving it out must come from that mark and not from an unchanged value.
    t.featureAttributes[{"SecurePrintPasscode", "*OEMDataType:"}] = {"OEMDM"};
    t.featureAttributes[{"SecurePrintPasscode", "*Security:"}] = {"Encrypt"};
    t.featureAttributes[{"SecurePrintPasscode", "DefaultOption"}] = {""};
    struct CCase
    {
        const char* name;
        const char* pdl;
        const char* protectedProcess;
        bool valid;
        bool kept;
    };
    // Each later row differs from the first in a single point: the printer kind, the protected
    // process or the validation. Each of them alone must prevent the storing.
    const CCase cases[] = {
        {"a KVL printer", "KVL", "False", true, true},
        {"a PS printer", "PS", "False", true, false},
        {"a protected browser process", "KVL", "True", true, false},
        {"a refused apply", "KVL", "False", false, false},
    };
    // The favourites live under the printer's user key, which a handle with every right names.
    HANDLE all = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &all, &rights));
    // The table uses the handle with full rights while the loop runs. It has to go back to the
    // fixture's handle before this one is closed.
    t.printer = all;
    for (const char* name : {"TAB_T013_Basic", "TAB_T003_PaperOutput"}) {
        // Counts up from 2, so the applied value is not the default 1 and differs from row to row.
        // A tab's four rows apply 2, 3, 4 and 5, and a value left from an earlier row would be
        // noticed.
        int copies = 2;
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            t.options["PDLKind"] = c.pdl;
            t.options["IsIEProtectedProcess"] = c.protectedProcess;
            t.options["SecurePrintPasscode"] = secret;
            CUICmd_Favorite command(&model.data);
            const std::u16string previous = command.GetPreviousName();
            ASSERT_EQ(previous, u"Last Used");
            // Empties the favourite of the previous row, so that a row which must not store
            // anything really finds it empty.
            ASSERT_TRUE(command.ClearFavoriteSettings(previous));
            const std::string applied = std::to_string(copies++);
            t.options["Copies"] = applied;

            plvtest::CControlHost host;
            std::unique_ptr<CDspBase> made = CDspCreator().CreateTab(&info, &model.data, true, name);
            auto* tab = dynamic_cast<CDspTab*>(made.get());
            ASSERT_NE(tab, nullptr);
            tab->AttachWindow(host.window);
            ASSERT_TRUE(tab->AddControl(std::make_unique<CVerdict>(&info, &model.data, host.window, c.valid)));
            CMsgInfo apply(WM_NOTIFY, 0, 0, host.window);
            // An apply that went through answers 0. The refusal answers 2, the value of
            // PSNRET_INVALID_NOCHANGEPAGE, which keeps the sheet open on the current page.
            EXPECT_EQ(tab->OnApply(apply), c.valid ? 0 : 2);

            std::u16string value;
            bool usedDefault = false;
            command.ReadFavoriteValue(previous, "Copies", value, usedDefault);
            EXPECT_EQ(value, c.kept ? Utf8ToWString(applied) : u"1");
            CFeatureList stored;
            ASSERT_TRUE(command.GetStoredFeatures(previous, stored));
            // The list of stored features is compared as a whole, so a feature stored in addition
            // to Copies fails the check as well.
            EXPECT_EQ(stored, c.kept ? CFeatureList{"Copies"} : CFeatureList{}) << "never the secret";
        }
    }
    // Restored first, so that the table does not refer to a closed handle.
    t.printer = printer;
    ClosePrinter(all);
}

// A table that records what the settings model is asked to transfer.
class CTransferTable : public plvtest::CControlsTable
{
public:
    // Target and kind of each request in the order of the calls; the tests compare the whole list,
    // so an extra transfer is noticed.
    std::vector<std::pair<HANDLE, INT>> transfers;
    // Records the request and reports success without moving anything, so the tab carries on as
    // after a real transfer.
    HRESULT TransferSettings(HANDLE target, INT kind) override
    {
        transfers.emplace_back(target, kind);
        return S_OK;
    }
};

// Stands outside the fixture because it needs a table of another type, and therefore registers the
// classes and opens the printer itself. The tab remembers two switches at initialisation; an apply
// that finds either of them changed resets the popup's name and account and asks for one transfer.
TEST(CTabConfigurationTest, AChangeOfWhetherPreviousAccountSettingsShowResetsThePopupAndTransfersItsStore)
{
    RegisterSheets();
    const std::string layout = R"(
*Tab: TAB_T001_Configuration
{
}
*Dialog: DLG_D030_EnterUserDetails
{
    *EditBox: EDT_D030_JobOwnerName_Popup
    {
        *Feature: JobOwnerName_Popup
    }
    *EditBox: EDT_D030_AccountID_Popup
    {
        *Feature: AccountID_Popup
    }
}
)";
    struct CCase
    {
        const char* name;
        const char* admin;
        const char* user;
        bool reset;
    };
    const CCase cases[] = {
        {"no change", "True", "True", false},
        {"the administrator's switch", "False", "True", true},
        {"the user's switch", "True", "False", true},
    };
    ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row, so the transfer log starts empty and no reset from an earlier
        // row is left in the options.
        plvtest::CControlsModelOver<CTransferTable> model;
        CTransferTable& t = model.table;
        t.printer = printer;
        // The empty default is what a reset returns the two popup settings to, so a reset can be
        // told from the values "ann" and "77".
        for (const char* feature : {"JobOwnerName_Popup", "AccountID_Popup"})
            t.featureAttributes[{feature, "DefaultOption"}] = {""};
        t.options["JobOwnerName_Popup"] = "ann";
        t.options["AccountID_Popup"] = "77";
        t.options["DisplayPreviousAccountSettings_Admin"] = "True";
        t.options["DisplayPreviousAccountSettings_User"] = "True";
        model.Rules(layout);
        CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDeviceSheet};
        // The tab's context gets the same handle that the expected transfer names as its target.
        info.printer = printer;
        plvtest::CControlHost host;
        std::unique_ptr<CDspBase> made = CDspCreator().CreateTab(&info, &model.data, true, "TAB_T001_Configuration");
        auto* tab = dynamic_cast<CTabConfiguration*>(made.get());
        ASSERT_NE(tab, nullptr);
        tab->AttachWindow(host.window);
        CMsgInfo init(WM_INITDIALOG, 0, 0, host.window);
        // At this point the tab takes its copy of both switches, which is why they are set to
        // "True" above and changed only afterwards.
        EXPECT_EQ(tab->OnInitDialog(init), 1);
        EXPECT_EQ(tab->FirstText(), "True");
        EXPECT_EQ(tab->SecondText(), "True");

        t.options["DisplayPreviousAccountSettings_Admin"] = c.admin;
        t.options["DisplayPreviousAccountSettings_User"] = c.user;
        CMsgInfo apply(WM_NOTIFY, 0, 0, host.window);
        EXPECT_EQ(tab->OnApply(apply), 0);
        EXPECT_EQ(t.options["JobOwnerName_Popup"], c.reset ? "" : "ann");
        EXPECT_EQ(t.options["AccountID_Popup"], c.reset ? "" : "77");
        using CTransfers = std::vector<std::pair<HANDLE, INT>>;
        // One transfer to this printer with kind 4 after a change, even though two settings are
        // reset; none at all when both switches kept their values.
        const CTransfers expected = c.reset ? CTransfers{{printer, 4}} : CTransfers{};
        EXPECT_EQ(t.transfers, expected);
        // The switches as applied are what the next apply compares with.
        t.options["JobOwnerName_Popup"] = "bob";
        // The first apply must have stored the new switches as the basis for comparison. With the
        // old ones still in place, this second apply would wipe "bob" and add another transfer.
        EXPECT_EQ(tab->OnApply(apply), 0);
        EXPECT_EQ(t.options["JobOwnerName_Popup"], "bob") << "no second reset";
        EXPECT_EQ(t.transfers.size(), c.reset ? 1u : 0u);
    }
    ClosePrinter(printer);
}

// Two tabs own such a link, and both must follow the same rule: a start needs the MN feature set,
// the link turned on and a process that is not protected.
TEST_F(CSheetsTest, TheStatusProgramIsAskedForOnlyWhileTheMNDeviceTalks)
{
    struct CCase
    {
        const char* name;
        const char* featureSet;
        const char* link;
        const char* protectedProcess;
        int starts;
    };
    // The first row fulfils all the conditions and each other row breaks exactly one of them, so a
    // start in a later row points to the condition that was ignored.
    const CCase cases[] = {
        // The opening's quiet read of the device (here without its library) leaves the link.
        {"the link of the MN set on", "MN", "On", "False", 1},
        {"the link off", "MN", "Off", "False", 0},
        {"a protected process", "MN", "On", "True", 0},
        {"another feature set with its link on", "ZQ", "On", "False", 0},
    };
    for (const char* name : {"TAB_T013_Basic", "TAB_T003_PaperOutput"}) {
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            t.options["pfsst_FeatureSet"] = c.featureSet;
            // Both options get the same value, so a row turns the whole communication on or off
            // and does not leave it half enabled.
            t.options["BiDirectionalCommunication"] = c.link;
            t.options["GetTrayInfomation"] = c.link;
            t.options["IsIEProtectedProcess"] = c.protectedProcess;
            plvtest::CControlHost host;
            std::unique_ptr<CDspBase> made = CDspCreator().CreateTab(&info, &model.data, true, name);
            auto* tab = dynamic_cast<CDspTab*>(made.get());
            ASSERT_NE(tab, nullptr);
            tab->AttachWindow(host.window);
            CMsgInfo record(WM_INITDIALOG, 0, 0, host.window);
            EXPECT_EQ(tab->OnInitDialog(record), 1);
            // The link is reached through the concrete classes, so the tab's name decides the
            // cast. This relies on the factory making exactly those two classes for these names,
            // which the first test checks.
            CBidiADCInitializer& link = name == std::string("TAB_T013_Basic")
                                            ? static_cast<CTabBasic*>(tab)->BidiLink()
                                            : static_cast<CTabPaperOutput*>(tab)->BidiLink();
            EXPECT_EQ(link.StartCount(), c.starts);
        }
    }
}

} // namespace
} // namespace Zqpf
