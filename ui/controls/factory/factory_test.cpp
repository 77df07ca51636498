#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/factory/named_controls.h"

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/combos/CEditComboBox.h"
#include "ui/controls/edits/CEditBox.h"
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

#include <gtest/gtest.h>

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

class CFactoryTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        t.featureAttributes[{"UserName", "*InputType:"}] = {"Text"};
        t.featureAttributes[{"Copies", "*InputType:"}] = {"Integer"};
        t.featureAttributes[{"Staple", "*InputType:"}] = {"PickOne"};
        t.featureAttributes[{"Mode", "*Action:"}] = {"OpenDialog", "DLG_Kinds", "TAB_Kinds"};
        t.featureNames["Bare"] = u"Bare";
        t.options["Bare"] = "";
        t.Feature("PaperSize", {"A4", "A3"});
    }
    std::unique_ptr<CCtrlBase> Make(const std::string& name, void* context = nullptr,
                                    const std::string& display = "TAB_Kinds")
    {
        return CCtrCreator(&info, &model.data).CreateControl(name, dialog, display, context);
    }
    std::unique_ptr<CMenuEntry> Entry(INT kind, const std::string& name, WORD first = 7)
    {
        return CCtrCreator(&info, &model.data).CreateMenuEntry(dialog, kind, name, first);
    }
};

// typeid of what was made; typeid(void) for nothing.
template <typename T> std::type_index TypeOf(const std::unique_ptr<T>& made)
{
    return made ? std::type_index(typeid(*made)) : std::type_index(typeid(void));
}

TEST_F(CFactoryTest, EveryKindGetsItsClassAndTag)
{
    model.Rules(kKindsLayout);
    struct CCase
    {
        const char* name;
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
        ASSERT_EQ(TypeOf(made), c.made) << (made ? typeid(*made).name() : "nothing");
        if (made) EXPECT_EQ(made->GetTag(), c.tag);
    }
    auto number = Make("EDT_Number");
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
template <int Group> std::unique_ptr<CCtrlBase> MakeMarked(const CNamedControlRequest& request)
{
    return std::make_unique<CMarked<Group>>(request.owner, request.data, request.dialogWindow, request.controlName, 0);
}
std::unique_ptr<CCtrlBase> MakeNothing(const CNamedControlRequest&)
{
    return nullptr;
}
bool HasContext(const CNamedControlRequest& request)
{
    return request.controlContext != nullptr;
}

constexpr CNamedControlRow kFirstRows[] = {{"CHK_Check", &MakeNothing}, {"CMB_Combo", &MakeMarked<1>}};
constexpr CNamedControlRow kSecondRows[] = {{"CMB_Combo", &MakeMarked<2>}, {"BTN_Push", &MakeMarked<2>},
                                            {"CHK_Check", &MakeMarked<2>}, {"CMB_ICONIC", &MakeMarked<2>}};
constexpr CNamedControlRow kFavouriteRows[] = {{"CMB_Edit", &MakeMarked<3>}, {"BTN_Push", &MakeMarked<3>}};
// Listed last, but placed first: the order decides, not the registration.
const CNamedControlGroup kFirst{10, kFirstRows};
const CNamedControlGroup kSecond{20, kSecondRows};
const CNamedControlGroup kFavourites{5, kFavouriteRows, &HasContext};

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
    UnregisterNamedControls(&kFirst);
    EXPECT_EQ(TypeOf(Make("CMB_Combo")), std::type_index(typeid(CMarked<2>)));
    UnregisterNamedControls(&kSecond);
    UnregisterNamedControls(&kFavourites);
    EXPECT_EQ(TypeOf(Make("CMB_Combo")), std::type_index(typeid(CComboBox))) << "nothing registered: the kind";
}

// A named menu entry's class of a library above: a menu item of the paper sizes, a special-page
// paper menu.
class CPaperSizeItems final : public CMenuItems
{
public:
    using CMenuItems::CMenuItems;
};
class CSelectPaperMenu final : public CMenu
{
public:
    using CMenu::CMenu;
};
template <typename T>
std::unique_ptr<CMenuEntry> MakeEntry(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                      WORD firstId)
{
    return std::make_unique<T>(owner, data, dialog, name, firstId);
}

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
        model.Rules(kKindsLayout + (*c.rules ? RuleSet("R", {c.rules}) : std::string()));
        ASSERT_TRUE(RegisterMenuEntryClass("CMenuItems_PaperSize", c.registered ? &MakeEntry<CPaperSizeItems> : nullptr));
        ASSERT_TRUE(RegisterMenuEntryClass("CMenu_SPSelectPaper", c.registered ? &MakeEntry<CSelectPaperMenu> : nullptr));
        const std::unique_ptr<CMenuEntry> entry = Entry(c.kind, c.name);
        EXPECT_EQ(TypeOf(entry), c.made);
        if (entry) EXPECT_EQ(entry->GetFirstCommandId(), 7);
    }
    RegisterMenuEntryClass("CMenuItems_PaperSize", nullptr);
    RegisterMenuEntryClass("CMenu_SPSelectPaper", nullptr);
    EXPECT_FALSE(RegisterMenuEntryClass("CMenuItems_Nothing", &MakeEntry<CPaperSizeItems>)) << "no name has it";
    EXPECT_EQ(MenuEntryClassOf(kLayoutMenuAction, "MI_SPTray8Inserter2nd"), "CMenuAction_SPTray8Inserter");
    EXPECT_EQ(MenuEntryClassOf(kLayoutMenu, "MI_PaperSize"), "") << "a name goes with its kind";

    // The entry made is prepared: the menu built its items, each one command id from 7 (its
    // own item first), the staple options and the action.
    model.Rules(kKindsLayout);
    const std::unique_ptr<CMenuEntry> menu = Entry(kLayoutMenu, "MN_Finish");
    EXPECT_EQ(menu->GetNextCommandId(), 7 + 1 + 4 + 1 + 1 + 2);
}

} // namespace
} // namespace Zqpf
