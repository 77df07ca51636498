#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/factory/named_controls.h"

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/combos/CComboBox_InputBinAndPaperInfo.h"
#include "ui/controls/combos/CEditComboBox.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Summary.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/lists/CCheckBox.h"
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/lists/CTreeView.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/menus/CMenuItems_PaperInDevice.h"
#include "ui/controls/pictures/CBitmapCtrl.h"
#include "ui/controls/radios/CRadioButtons.h"
#include "ui/controls/statics/CIconCtrl.h"
#include "ui/controls/statics/CSliderCtrl.h"
#include "ui/controls/statics/CStaticText.h"
#include "ui/controls/testhelpers/fields_dialog.h"
#include "ui/controls/testhelpers/named_row_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;

// One entry of every kind on a tab, and the menus a button or a summary box would open.
const std::string kKindsLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_Kinds
    {
        *Dialog: DLG_Kinds
    }
}
*Dialog: DLG_Kinds
{
}
*Tab: TAB_Kinds
{
    *StaticText: TXT_Plain
    {
        *Feature: Staple
    }
    *StaticTextWithGroup: GRP_Group
    {
        *Feature: Staple
    }
    *StaticTextTitle: TXT_Title
    {
        *Feature: Staple
    }
    *StaticTextDescription: TXT_Description
    {
        *Feature: Staple
    }
    *ComboBox: CMB_Combo
    {
        *Feature: Staple
    }
    *IconicComboBox: CMB_Iconic
    {
        *Feature: Staple
    }
    *ListBox: LST_List
    {
        *Feature: Staple
    }
    *EditBox: EDT_Text
    {
        *Feature: UserName
    }
    *EditBox: EDT_Number
    {
        *Feature: Copies
    }
    *EditBox: EDT_Pick
    {
        *Feature: Staple
    }
    *EditBox: EDT_NoType
    {
        *Feature: Bare
    }
    *EditComboBox: CMB_Edit
    {
        *Feature: UserName
    }
    *PushButton: BTN_Push
    {
        *Feature: OpenThing
    }
    *RadioButtons: RBS_Radios
    {
        *Feature: Duplex
        *RadioButton: RBT_Off
    }
    *RadioButtonsWithGroup: RBG_Radios
    {
        *Feature: Duplex
    }
    *CheckBox: CHK_Check
    {
        *Feature: Duplex
    }
    *SpinEditBox: SPN_Spin
    {
        *Feature: Copies
    }
    *Bitmap: BMP_Plain
    {
        *Feature: Staple
    }
    *ClickBitmap: BMP_Action
    {
        *Feature: OpenThing
    }
    *ClickBitmap: BMP_ThreeValues
    {
        *Feature: Mode
    }
    *ClickBitmap: BMP_Bare
    {
        *Feature: Bare
    }
    *Icon: ICN_Icon
    {
        *Feature: Staple
    }
    *ClickIcon: ICN_Click
    {
        *Feature: Staple
    }
    *DateTime: DTP_Time
    {
        *Feature: Staple
    }
    *Slider: SLD_Slider
    {
        *Feature: Copies
    }
    *Tree: TV_Tree
    {
        *Node: ND_Node
        {
            *Feature: Staple
            *SubNode: SN_Sub
        }
    }
    *StaticControl: STC_Control
    {
        *Feature: Staple
    }
    *Menu: MN_Inner
    *MenuItem: MI_Inner
    *MenuSeparator: MS_Inner
}
*Menu: MN_Finish
{
    *MenuItem: MI_Staple
    {
        *Feature: Staple
    }
    *MenuItem: MI_Open
    {
        *Feature: OpenThing
    }
    *MenuSeparator: MS_One
    *MenuItem: MI_PaperSize
    {
        *Feature: PaperSize
    }
    *MenuItem: MI_PaperInDevice
    {
        *Feature: PaperSize
    }
}
*Menu: MN_CoverSelectPaper
{
    *MenuItem: MI_Cover
    {
        *Feature: Staple
    }
}
)";

// Adds to the base fixture the feature data on which the class of an edit box, a clickable picture
// or a menu item depends. The layout is not loaded here, so a test calls model.Rules before it
// makes anything.
class CFactoryTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        t.featureAttributes[{"UserName", "*InputType:"}] = {"Text"};
        t.featureAttributes[{"Copies", "*InputType:"}] = {"Integer"};
        // A value that is neither "Text" nor "Integer", so EDT_Pick gets no control; EDT_NoType
        // covers the feature with no value set.
        t.featureAttributes[{"Staple", "*InputType:"}] = {"PickOne"};
        // Three values, one more than the action picture of BMP_Action has, so that both sides of
        // the choice between the two picture classes are tested.
        t.featureAttributes[{"Mode", "*Action:"}] = {"OpenDialog", "DLG_Kinds", "TAB_Kinds"};
        // Bare gets a name and an empty option list, but neither "*Action:" nor "*InputType:". It
        // drives two fallbacks: EDT_NoType makes nothing and BMP_Bare makes a CClickBitmap.
        t.featureNames["Bare"] = u"Bare";
        t.options["Bare"] = "";
        t.Feature("PaperSize", {"A4", "A3"});
    }
    // Makes the control `name` as the display `display` would ask for it; null means that neither
    // a group nor the layout kind gave a class. A non-null `context` is enough to turn HasContext
    // true.
    std::unique_ptr<CCtrlBase> Make(const std::string& name, void* context = nullptr,
                                    const std::string& display = "TAB_Kinds")
    {
        return CCtrCreator(&info, &model.data).CreateControl(name, dialog, display, context);
    }
    // Goes the full path, by name and then by kind, and returns a prepared entry. The ids expected
    // below count from the default 7.
    std::unique_ptr<CMenuEntry> Entry(INT kind, const std::string& name, WORD first = 7)
    {
        return CCtrCreator(&info, &model.data).CreateMenuEntry(dialog, kind, name, first);
    }
};

// typeid of what was made; typeid(void) for nothing.
template <typename T> std::type_index TypeOf(const std::unique_ptr<T>& made)
{
    // typeid on the dereferenced pointer gives the dynamic type, because the class is polymorphic.
    // The null test must come first, as an empty pointer has no object to look at. No object has
    // type void, so that index cannot collide with a real class.
    return made ? std::type_index(typeid(*made)) : std::type_index(typeid(void));
}

// Walks the entries of kKindsLayout and checks class and tag. No group lists these names, so each
// falls through the named table to CreateControlByKind.
TEST_F(CFactoryTest, EveryKindGetsItsClassAndTag)
{
    model.Rules(kKindsLayout);
    struct CCase
    {
        const char* name;
        // std::type_index has no default constructor, so a case cannot leave its class out;
        // typeid(void) states that nothing is made.
        std::type_index made;
        INT tag;
    };
    const CCase cases[] = {
        {"TXT_Plain", typeid(CStaticText), 0},
        {"GRP_Group", typeid(CStaticTextWithGroup), 0},
        {"TXT_Title", typeid(CStaticTextTitle), 3},
        {"TXT_Description", typeid(CStaticTextDescription), 0},
        {"CMB_Combo", typeid(CComboBox), 3},
        {"CMB_Iconic", typeid(CIconicComboBox), 3},
        {"LST_List", typeid(CListBox), 0},
        {"EDT_Text", typeid(CEditBox), 0},
        {"EDT_Number", typeid(CEditBox_Value), 0},
        {"EDT_Pick", typeid(void), 0},
        {"EDT_NoType", typeid(void), 0},
        {"CMB_Edit", typeid(CEditComboBox), 3},
        {"BTN_Push", typeid(CButton), 0},
        {"RBS_Radios", typeid(CRadioButtons), 3},
        {"RBG_Radios", typeid(CRadioButtons_withGroupBox), 0},
        {"CHK_Check", typeid(CCheckBox), 0},
        {"SPN_Spin", typeid(CSpinEditBox), 0},
        {"BMP_Plain", typeid(CBitmapCtrl), 0},
        // Two "*Action:" values make an action picture; three, with options, a picture that
        // selects; neither a plain clickable one.
        {"BMP_Action", typeid(CActionBitmap), 0},
        {"BMP_ThreeValues", typeid(CSelectOptionBitmap), 0},
        {"BMP_Bare", typeid(CClickBitmap), 0},
        {"ICN_Icon", typeid(CIconCtrl), 3},
        {"ICN_Click", typeid(CClickIconCtrl), 3},
        {"DTP_Time", typeid(CTimeCtrl), 3},
        {"SLD_Slider", typeid(CSliderCtrl), 3},
        {"TV_Tree", typeid(CTreeView), 3},
        {"STC_Control", typeid(CStaticControl), 3},
        // What the owners make themselves: displays, a group's radio button, menus, a tree's nodes.
        {"TAB_Kinds", typeid(void), 0},
        {"DLG_Kinds", typeid(void), 0},
        {"RBT_Off", typeid(void), 0},
        {"ND_Node", typeid(void), 0},
        {"SN_Sub", typeid(void), 0},
        {"MN_Inner", typeid(void), 0},
        {"MI_Inner", typeid(void), 0},
        {"MS_Inner", typeid(void), 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CCtrlBase> made = Make(c.name);
        // ASSERT ends the test at the first wrong class, so the tag check runs on the expected
        // type only. The message tests `made` again, because an empty pointer must not be
        // dereferenced.
        ASSERT_EQ(TypeOf(made), c.made) << (made ? typeid(*made).name() : "nothing");
        if (made) {
            EXPECT_EQ(made->GetTag(), c.tag);
        }
    }
    auto number = Make("EDT_Number");
    // The reference form of dynamic_cast throws std::bad_cast for a wrong class, so a mismatch
    // fails the test. Scale 1 is what the "Integer" rule gives.
    EXPECT_EQ(dynamic_cast<CEditBox_Value&>(*number).GetScale(), 1);
    // The button keeps the display's name: its defaults and help go by it.
    auto button = Make("BTN_Push", nullptr, "DLG_Kinds");
    EXPECT_EQ(dynamic_cast<CButton&>(*button).GetDisplayName(), "DLG_Kinds");
}

// Stand-ins for the classes of the libraries above, each telling which group made it.
template <int Group> class CMarked final : public CCtrlBase
{
public:
    using CCtrlBase::CCtrlBase;
};
// Each Group instantiates a class of its own, so typeid alone shows which row was used: CMarked<2>
// can come only from a row that holds &MakeMarked<2>. The tag is 0.
template <int Group> std::unique_ptr<CCtrlBase> MakeMarked(const CNamedControlRequest& request)
{
    return std::make_unique<CMarked<Group>>(request.owner, request.data, request.dialogWindow, request.controlName, 0);
}
// A maker may decline by returning null; the lookup then goes on to the next group instead of
// ending with no control.
std::unique_ptr<CCtrlBase> MakeNothing(const CNamedControlRequest&)
{
    return nullptr;
}
bool HasContext(const CNamedControlRequest& request)
{
    return request.controlContext != nullptr;
}

// CHK_Check has a maker that declines, and CMB_Combo is listed both here and in kSecondRows, so
// this group is seen both passing a name on and winning it.
constexpr CNamedControlRow kFirstRows[] = {{"CHK_Check", &MakeNothing}, {"CMB_Combo", &MakeMarked<1>}};
// Each name meets a different case: CMB_Combo is also in an earlier group, BTN_Push in a
// conditional one, CHK_Check in a group that declines, and CMB_ICONIC differs in case from the
// layout's CMB_Iconic.
constexpr CNamedControlRow kSecondRows[] = {{"CMB_Combo", &MakeMarked<2>}, {"BTN_Push", &MakeMarked<2>},
                                            {"CHK_Check", &MakeMarked<2>}, {"CMB_ICONIC", &MakeMarked<2>}};
constexpr CNamedControlRow kFavouriteRows[] = {{"CMB_Edit", &MakeMarked<3>}, {"BTN_Push", &MakeMarked<3>}};
// Listed last, but placed first: the order decides, not the registration.
const CNamedControlGroup kFirst{10, kFirstRows};
// The first field is the place in the order, and a lower number is asked earlier: 5, 10, 20 puts
// kFavourites before kFirst before kSecond. kFirst and kSecond give no condition, so they apply
// with or without a context.
const CNamedControlGroup kSecond{20, kSecondRows};
// The third field is the condition, asked for each request. When it is false the whole group is
// skipped.
const CNamedControlGroup kFavourites{5, kFavouriteRows, &HasContext};

// Follows the lookup through three groups registered out of order. For BTN_Push without a context,
// place 5 is skipped by its condition, place 10 does not list the name, and place 20 makes
// CMarked<2>; with a context, place 5 makes CMarked<3>.
TEST_F(CFactoryTest, TheNamedTableGoesByExactNamesInGroupOrder)
{
    model.Rules(kKindsLayout);
    RegisterNamedControls(&kSecond);
    RegisterNamedControls(&kFirst);
    RegisterNamedControls(&kFavourites);
    RegisterNamedControls(&kFirst); // again: still one group
    int context = 0;
    struct CCase
    {
        const char* what;
        const char* name;
        void* context;
        std::type_index made;
    };
    const CCase cases[] = {
        {"the first group that lists the name", "CMB_Combo", nullptr, typeid(CMarked<1>)},
        {"a group whose maker makes nothing passes it on", "CHK_Check", nullptr, typeid(CMarked<2>)},
        {"a group's condition false: the next group", "BTN_Push", nullptr, typeid(CMarked<2>)},
        {"the condition true: the earlier group", "BTN_Push", &context, typeid(CMarked<3>)},
        {"only the favourites list it: its kind without a context", "CMB_Edit", nullptr, typeid(CEditComboBox)},
        {"and with one the favourites' class", "CMB_Edit", &context, typeid(CMarked<3>)},
        {"a name that differs only in case misses the table", "CMB_Iconic", nullptr, typeid(CIconicComboBox)},
        {"a name no group lists", "LST_List", nullptr, typeid(CListBox)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TypeOf(Make(c.name, c.context)), c.made);
        // The display that asks is never tested.
        EXPECT_EQ(TypeOf(Make(c.name, c.context, "DLG_Kinds")), c.made);
    }
    // One call is enough although kFirst was registered twice. With place 10 gone, the row in
    // place 20 takes CMB_Combo over.
    UnregisterNamedControls(&kFirst);
    EXPECT_EQ(TypeOf(Make("CMB_Combo")), std::type_index(typeid(CMarked<2>)));
    // Removing the last two groups both sets up the check of the fallback to the kind and leaves
    // the shared table as the test found it.
    UnregisterNamedControls(&kSecond);
    UnregisterNamedControls(&kFavourites);
    EXPECT_EQ(TypeOf(Make("CMB_Combo")), std::type_index(typeid(CComboBox))) << "nothing registered: the kind";
}

// Every row of the framework's own classes, with what its constructor was given.
TEST_F(CFactoryTest, TheFrameworksOwnClassesStandInTheTableFromTheStart)
{
    using plvtest::decimal;
    using plvtest::none;
    using plvtest::offsets;
    using plvtest::summary;
    using plvtest::tag;
    using plvtest::text;
    using plvtest::trays;
    using CRowCheck = plvtest::CRowCheck;
    // A named entry with its class and a check of the constructor arguments, which the type alone
    // does not show: MakeTrays<true> and MakeTrays<false> make the same class.
    struct CRow
    {
        const char* name;
        std::type_index type;
        CRowCheck check;
    };
    // These shared checks repeat the arguments of the makers in framework_rows.cpp, so a change
    // there has to be made here too.
    const CRowCheck units = tag(3);
    const CRowCheck tenths = decimal(1, 10, true);
    // Mirrors kWholeTenths. Only the first number, 0 against 1, tells it from the tenths above,
    // and both belong to the same class, so the type check cannot tell them apart.
    const CRowCheck wholeTenths = decimal(0, 10, true);
    const std::type_index decimalType = typeid(CSpinEditBox_Decimal);
    const std::type_index unitsType = typeid(CRadioButtons_Units);
    const std::type_index unitTextType = typeid(CStaticText_Units);
    const std::type_index traysType = typeid(CComboBox_InputBinAndPaperInfo);
    const std::type_index spSummaryType = typeid(CEditBox_SPPaperSummary);
    const CRow rows[] = {
        {"TXT_T001_AccountingInfo", typeid(CStaticText_Info), text(0)},
        {"TXT_T001_BiDiSetupInfo", typeid(CStaticText_Info), text(0)},
        {"TXT_T001_InstallableOptionsInfo", typeid(CStaticText_Info), text(0)},
        {"BTN_T003_SelectFinishing", typeid(CButtonSummary),
         summary("TAB_T003_PaperOutput", "EDT_T003_FinishingSummary")},
        {"EDT_T003_FinishingSummary", typeid(CEditBox_FinishingSummary), none},
        {"EDT_T003_PaperSummary", typeid(CEditBox_PaperSummary), none},
        {"EDT_T005_ImageShiftSummary", typeid(CEditBox_ImageShiftSummary), none},
        {"BTN_T006_Watermark", typeid(CButtonSummary),
         summary("TAB_T006_LayoutWatermark", "EDT_T006_Watermark")},
        {"EDT_T006_Watermark", typeid(CEditBox_WatermarkSummary), none},
        {"CLI_T013_COLORMODE", typeid(CClickIconCtrl), offsets(9, 9)},
        {"CLI_T016_COLORMODE", typeid(CClickIconCtrl), offsets(9, 9)},
        {"CMB_T016_InputBin", traysType, trays(true)},
        {"RBN_C008_Units", unitsType, units},
        {"EDT_D001_AccountID", typeid(CEditBoxSBCS), none},
        {"EDT_D001_DomainID", typeid(CEditBoxSBCS), none},
        {"EDT_D007_PaperSummary", typeid(CEditBox_PaperSummary), none},
        {"CMB_D008_BackCoverTray", traysType, trays(true)},
        {"CMB_D008_FrontCoverTray", traysType, trays(true)},
        {"CMB_D008_SeparatorTray", traysType, trays(true)},
        {"CMB_D009_OHPPaperTray", traysType, trays(false)},
        {"EDT_D009_PaperSummary", typeid(CEditBox_PaperSummary), none},
        {"RBN_D014_Units", unitsType, units},
        {"TXT_D014_UnitTrimWidth", unitTextType, text(0)},
        {"SPN_D024_LeftRightShift", decimalType, tenths},
        {"SPN_D024_UpDownShift", decimalType, tenths},
        {"RBN_D026_wmUnits", unitsType, units},
        {"SPN_D026_wmHorizontal", decimalType, wholeTenths},
        {"SPN_D026_wmVertical", decimalType, wholeTenths},
        {"RBN_D028_Units", unitsType, units},
        {"SPN_D028_MarginShiftSide1", decimalType, wholeTenths},
        {"SPN_D028_MarginShiftSide2", decimalType, wholeTenths},
        {"TXT_D028_MarginShiftSide1_Units", unitTextType, text(0)},
        {"TXT_D028_MarginShiftSide2_Units", unitTextType, text(0)},
        {"RBN_D034_CustomPageUnits", unitsType, units},
        {"SPN_D034_CustomPageLength", decimalType, tenths},
        {"SPN_D034_CustomPageWidth", decimalType, tenths},
        {"TXT_D034_UNITCUSTOMPAGELENGTH", unitTextType, text(0)},
        {"TXT_D034_UNITCUSTOMPAGEWIDTH", unitTextType, text(0)},
        {"EDT_D035_BackCoverPaperSummary", spSummaryType, none},
        {"EDT_D035_CoverPaperSummary", spSummaryType, none},
        {"EDT_D035_JobSettingReferenceSummary", spSummaryType, none},
        {"EDT_D036_InsertPaperSummary", spSummaryType, none},
        {"EDT_D036_JobSettingReferenceSummary", spSummaryType, none},
        {"EDT_D037_ExceptionPaperSummary", spSummaryType, none},
        {"EDT_D037_JobSettingReferenceSummary", spSummaryType, none},
        {"EDT_D039_SPPaperSummary", spSummaryType, none},
        {"EDT_D039_SPPaperSummary2nd", spSummaryType, none},
        {"RBN_D040_CustomPageUnits", unitsType, units},
        {"RBN_D040_CustomPageUnits2nd", unitsType, units},
        {"SPN_D040_CustomPageLength", decimalType, tenths},
        {"SPN_D040_CustomPageLength2nd", decimalType, tenths},
        {"SPN_D040_CustomPageWidth", decimalType, tenths},
        {"SPN_D040_CustomPageWidth2nd", decimalType, tenths},
        {"TXT_D040_CustomPageLength_Unit", unitTextType, text(0)},
        {"TXT_D040_CustomPageLength_Unit2nd", unitTextType, text(0)},
        {"TXT_D040_CustomPageWidth_Unit", unitTextType, text(0)},
        {"TXT_D040_CustomPageWidth_Unit2nd", unitTextType, text(0)},
        {"RBN_D052_CustomFormUnits", unitsType, units},
        {"TXT_D052_UNITCUSTOMFORMLENGTH", unitTextType, text(0)},
        {"TXT_D052_UNITCUSTOMFORMWIDTH", unitTextType, text(0)},
        {"RBN_D059_Units", unitsType, units},
        {"TXT_D059_UnitTrimWidth", unitTextType, text(0)},
        {"CMB_D060_OHPPaperTray", traysType, trays(false)},
        {"RBN_D061_Units", unitsType, units},
        {"SPN_D061_CenterMarginWidth", decimalType, wholeTenths},
        {"SPN_D061_CreepSize", decimalType, decimal(2, 100, true)},
        {"TXT_D061_CenterMarginsUnit", unitTextType, text(0)},
        {"TXT_D061_UnitTrimWidth", unitTextType, text(0)},
        {"CMB_D066_InputBin", traysType, trays(true)},
        {"RBN_D071_Units", unitsType, units},
        {"TXT_D071_UnitMargins_Bottom", unitTextType, text(0)},
        {"TXT_D071_UnitMargins_Left", unitTextType, text(0)},
        {"TXT_D071_UnitMargins_Right", unitTextType, text(0)},
        {"TXT_D071_UnitMargins_Top", unitTextType, text(0)},
        {"SPN_D074_ScaleHorizontal", decimalType, decimal(2, 100, false)},
        {"SPN_D074_ScaleVertical", decimalType, decimal(2, 100, false)},
        {"SPN_D078_CreepSize", decimalType, decimal(2, 100, true)},
    };
    // Each name an entry of a dialog, with a kind whose generic class is another.
    std::string layout = "*Dialog: DLG_Rows\n{\n";
    // The first row gives "*ListBox: TXT_T001_AccountingInfo"; if the table had no row for it, the
    // name would become a CListBox and the type check would fail.
    for (const CRow& row : rows)
        layout += std::string("    *ListBox: ") + row.name + "\n    {\n        *Feature: Staple\n    }\n";
    // The first name once more with a lower-case prefix, then the brace that closes DLG_Rows.
    layout += "    *ListBox: txt_T001_AccountingInfo\n    {\n        *Feature: Staple\n    }\n}\n";
    model.Rules(kKindsLayout + layout);
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        // This test registers no group, so the classes come from the rows that the table holds by
        // itself.
        const std::unique_ptr<CCtrlBase> made = Make(row.name, nullptr, "DLG_Rows");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(TypeOf(made), row.type);
        row.check(*made, nullptr);
    }
    EXPECT_EQ(TypeOf(Make("txt_T001_AccountingInfo", nullptr, "DLG_Rows")), std::type_index(typeid(CListBox)))
        << "another case misses the table";
}

// The places of the displays' groups keep the table's order, whichever library registers first.
constexpr CNamedControlRow kGraphicsTabRows[] = {{"BTN_Push", &MakeMarked<5>}};
constexpr CNamedControlRow kLayoutDialogRows[] = {{"BTN_Push", &MakeMarked<6>}};
// Places by display number: tab 5 here, dialog 16 below. The framework has groups in these same
// two places, but they do not list BTN_Push and so do not decide the result.
const CNamedControlGroup kGraphicsTab{NamedGroupOfTab(5), kGraphicsTabRows};
const CNamedControlGroup kLayoutDialog{NamedGroupOfDialog(16), kLayoutDialogRows};

// Registers the pair in both orders and expects the tab's class each time. If registration
// decided, the first round would give CMarked<6>.
TEST_F(CFactoryTest, ATabsGroupComesBeforeEveryDialogsGroupWhateverRegistersFirst)
{
    model.Rules(kKindsLayout);
    // Checked when compiling: tab 18 lies before page 2 and page 15 before dialog 1, so the three
    // ranges do not overlap at these numbers.
    static_assert(NamedGroupOfTab(18) < NamedGroupOfPage(2) && NamedGroupOfPage(15) < NamedGroupOfDialog(1));
    for (bool dialogFirst : {true, false}) {
        SCOPED_TRACE(dialogFirst ? "the dialog's library first" : "the tab's library first");
        RegisterNamedControls(dialogFirst ? &kLayoutDialog : &kGraphicsTab);
        RegisterNamedControls(dialogFirst ? &kGraphicsTab : &kLayoutDialog);
        EXPECT_EQ(TypeOf(Make("BTN_Push")), std::type_index(typeid(CMarked<5>)));
        // Both groups go inside the loop, so the next round starts without them and the order of
        // registration really differs.
        UnregisterNamedControls(&kGraphicsTab);
        UnregisterNamedControls(&kLayoutDialog);
    }
}

// A named menu entry's class of a library above: a menu item of the paper sizes, a special-page
// paper menu.
class CPaperSizeItems final : public CMenuItems
{
public:
    using CMenuItems::CMenuItems;
};
// Stands in for the class registered as "CMenu_SPSelectPaper". It adds nothing to CMenu but a type
// of its own, by which typeid tells it from the generic menu.
class CSelectPaperMenu final : public CMenu
{
public:
    using CMenu::CMenu;
};
// Has the signature that RegisterMenuEntryClass takes. `firstId` goes straight to the constructor,
// on which the check of GetFirstCommandId relies for the registered classes.
template <typename T>
std::unique_ptr<CMenuEntry> MakeEntry(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                      WORD firstId)
{
    return std::make_unique<T>(owner, data, dialog, name, firstId);
}

// A feature hidden by the rules gives nothing by name or by kind, a dimmed one still gets its
// entry, and a name whose class is not registered falls back to its layout kind. The numbering of
// a whole menu is checked last.
TEST_F(CFactoryTest, MenuEntriesByNameThenByKind)
{
    struct CCase
    {
        const char* what;
        const char* rules;
        bool registered;
        INT kind;
        const char* name;
        std::type_index made;
    };
    const CCase cases[] = {
        {"a menu", "", false, kLayoutMenu, "MN_Finish", typeid(CMenu)},
        {"the items of a feature's options", "", false, kLayoutMenuAction, "MI_Staple", typeid(CMenuItems)},
        {"an action for a feature with an \"*Action:\"", "", false, kLayoutMenuAction, "MI_Open",
         typeid(CMenuAction)},
        {"a separator", "", false, kLayoutMenuSeparator, "MS_One", typeid(CMenuSeparator)},
        {"a kind that is no menu entry", "", false, 5, "MI_Staple", typeid(void)},
        {"the tray papers at once", "", false, kLayoutMenuAction, "MI_PaperInDevice",
         typeid(CMenuItems_PaperInDevice)},
        {"a named class not registered: its kind", "", false, kLayoutMenuAction, "MI_PaperSize", typeid(CMenuItems)},
        {"registered: its class", "", true, kLayoutMenuAction, "MI_PaperSize", typeid(CPaperSizeItems)},
        {"dimmed by the rules: made", "LIST(PaperSize,DIMOUT,NONE,)", true, kLayoutMenuAction, "MI_PaperSize",
         typeid(CPaperSizeItems)},
        {"hidden by the rules: nothing, though its name is known", "LIST(PaperSize,HIDE,NONE,)", true,
         kLayoutMenuAction, "MI_PaperSize", typeid(void)},
        {"hidden: nor by kind", "LIST(Staple,HIDE,NONE,)", false, kLayoutMenuAction, "MI_Staple", typeid(void)},
        {"hidden: nor the tray papers", "LIST(PaperSize,HIDE,NONE,)", false, kLayoutMenuAction, "MI_PaperInDevice",
         typeid(void)},
        {"a special-page paper menu not registered: a menu", "", false, kLayoutMenu, "MN_CoverSelectPaper",
         typeid(CMenu)},
        {"registered: its class", "", true, kLayoutMenu, "MN_CoverSelectPaper", typeid(CSelectPaperMenu)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        // `*c.rules` is the first character, which is zero for an empty string; such a case loads
        // the layout without a rule set.
        model.Rules(kKindsLayout + (*c.rules ? RuleSet("R", {c.rules}) : std::string()));
        // A null maker clears the class, which is how a case without registration undoes the one
        // before it. The call still returns true, because the class name is one that an entry name
        // has.
        ASSERT_TRUE(RegisterMenuEntryClass("CMenuItems_PaperSize", c.registered ? &MakeEntry<CPaperSizeItems> : nullptr));
        ASSERT_TRUE(RegisterMenuEntryClass("CMenu_SPSelectPaper", c.registered ? &MakeEntry<CSelectPaperMenu> : nullptr));
        const std::unique_ptr<CMenuEntry> entry = Entry(c.kind, c.name);
        EXPECT_EQ(TypeOf(entry), c.made);
        if (entry) {
            EXPECT_EQ(entry->GetFirstCommandId(), 7);
        }
    }
    // The last case leaves both classes registered. Clearing them restores the shared table and
    // lets the menu built below use the generic classes.
    RegisterMenuEntryClass("CMenuItems_PaperSize", nullptr);
    RegisterMenuEntryClass("CMenu_SPSelectPaper", nullptr);
    EXPECT_FALSE(RegisterMenuEntryClass("CMenuItems_Nothing", &MakeEntry<CPaperSizeItems>)) << "no name has it";
    // The lookup gives a class name, not an object. Entry name and class name need not agree: this
    // name ends in "2nd" and its class does not.
    EXPECT_EQ(MenuEntryClassOf(kLayoutMenuAction, "MI_SPTray8Inserter2nd"), "CMenuAction_SPTray8Inserter");
    EXPECT_EQ(MenuEntryClassOf(kLayoutMenu, "MI_PaperSize"), "") << "a name goes with its kind";

    // The entry made is prepared: the menu built its items, each one command id from 7 (its
    // own item first), the staple options and the action.
    model.Rules(kKindsLayout);
    const std::unique_ptr<CMenuEntry> menu = Entry(kLayoutMenu, "MN_Finish");
    // 7 + 9 is 16: the menu and its children use the ids 7 to 15, and 16 is the next free one.
    // Changing the options of Staple or the items of MN_Finish moves this number.
    EXPECT_EQ(menu->GetNextCommandId(), 7 + 1 + 4 + 1 + 1 + 2);
}

} // namespace
} // namespace Zqpf
