/*
 * Checks the layout handler against a small layout written as text below, and then against a
 * sample model's description file. The fixture parses the text, hands the handler a settings table
 * and initialises it once; its tests then ask questions by item name. The handler keeps pointers
 * to the description and the settings, so a test can change the table and ask again. The last test
 * builds its own handler and walks down from the two sheets.
 */
#include "framework/model/layout/CLayoutHandler.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Zqpf::CLayoutHandler;

// The settings the switches read: a table of current options; a feature it lacks fails.
class CSettings : public Zqpf::CDeviceModelMgrStub
{
public:
    // Answers the handler when it resolves a switch. A missing feature gives E_FAIL and also
    // clears the text, so no option from an earlier read can pass for a current one.
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        const auto found = options.find(keyword);
        if (found == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    std::map<std::string, std::string> options;
};

// A layout of its own (controls carry blocks, since a later entry of the same keyword would
// overwrite one without): items at each level, names met twice, a "*Tab:" and a "*Menu:" written
// inside another item, switches with and without a default, nested switches, resources that
// resolve and do not, and the two sheets' hierarchies (one with a name below itself).
const char* const kLayout = R"(
*DefaultStringDLL: Strings
*DefaultLayoutDLL: Layouts
*Feature: RESDLL
{
    *Option: Strings
    {
        *Name: "S1.DLL, S2.DLL"
    }
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
    *Option: Spare
    {
        *Name: "S1.DLL"
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_B
    *Tab: TAB_A
    {
        *Dialog: DLG_X
        {
            *Menu: MNU_Top
        }
    }
    *PropSheet: SHT_S
    {
        *PropPage: PPG_P
    }
}
*LayoutHierarchy: DEVPROP
{
    *Tab: TAB_C
    {
        *Dialog: DLG_Loop
        {
            *Dialog: DLG_Loop
        }
    }
}
*Tab: TAB_B
{
    *ComboBox: CMB_B1
    {
        *Feature: Staple
    }
}
*Tab: TAB_A
{
    *Resource: RESDLL.Layouts.101
    *Title: RESDLL.Missing.5
    *rcNameID: RESDLL.Strings.12a
    *SubResource: RESDLL.Spare.7
    *ComboBox: CMB_Direct
    {
        *Feature: PaperSize
        *Feature: Second
    }
    *RadioButtons: RBS_Group
    {
        *RadioButton: RBT_One
        *StaticTextWithGroup: GRP_Nested
        {
            *CheckBox: CHK_Deep
        }
    }
    *Tab: TAB_Inner
    *Menu: MNU_Nested
    {
        *MenuItem: MIT_Nested
    }
    *CheckBox: DUP_Level
    {
    }
    *ComboBox: DUP_Row
    {
    }
    *CheckBox: DUP_Row
    {
    }
    *StaticText: TXT_Switch
    {
        *Switch: Staple
        {
            *Case: None
            {
                *Feature: Dummy
            }
            *Default: X
            {
                *Feature: StaplePosition
            }
        }
    }
    *StaticText: TXT_CaseOnly
    {
        *Switch: Staple
        {
            *Case: A
            {
                *Feature: OnlyA
            }
        }
    }
    *StaticText: TXT_Nested
    {
        *Action: OpenDialog
        *Switch: Staple
        {
            *Case: None
            {
                *Switch: Punch
                {
                    *Case: On
                    {
                        *Feature: PunchPosition
                        *Action: OpenMenu
                    }
                }
            }
            *Default: X
            {
                *Feature: StaplePosition
            }
        }
    }
}
*Menu: MNU_Top
{
    *MenuItem: MIT_Top
}
*Dialog: DLG_X
{
    *EditBox: EDT_X
}
*Dialog: DUP_Level
*Tab: DUP_Parent
*Dialog: DUP_Parent
{
    *ComboBox: CMB_UnderDropped
}
*Tab: TAB_C
*Dialog: DLG_Loop
*PropSheet: SHT_S
*PropPage: PPG_P
)";

class CLayoutHandlerTest : public ::testing::Test
{
protected:
    // The description is parsed first because Initialize indexes it. If the ASSERT fails,
    // GoogleTest skips the test body, so no test runs on a handler without an index.
    void SetUp() override
    {
        m_description = plvtest::DescriptionFromText(kLayout, u"C:\\m\\layout.dxd");
        m_settings.options = {{"Staple", "None"}, {"Punch", "On"}};
        ASSERT_TRUE(m_layout.Initialize(m_description.get(), &m_settings));
    }

    // Starts from a new list, because EnumLayout appends. The call must answer true even for an
    // item without children, such as CHK_Deep.
    std::list<std::string> Layout(const std::string& name, bool fileOrder)
    {
        std::list<std::string> names;
        EXPECT_TRUE(m_layout.EnumLayout(name, names, fileOrder));
        return names;
    }
    std::string Feature(const std::string& name)
    {
        std::string feature;
        return m_layout.GetFeature(name, feature) ? feature : "(none)";
    }

    // The declaration order matters: members are destroyed in reverse, so the handler goes before
    // the settings and the description it borrows.
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    CSettings m_settings;
    CLayoutHandler m_layout;
};

// A level counts the items from the top down to the name itself: TAB_A is 1, RBS_Group 2,
// GRP_Nested 3 and CHK_Deep 4. Where two entries share a name, type id and level together show
// which of them stands.
TEST_F(CLayoutHandlerTest, IndexesItemsByLevelWithTheFirstOfANameStanding)
{
    struct Row
    {
        const char* name;
        INT typeId;
        INT level;
    };
    const Row rows[] = {
        {"TAB_A", 1, 1},
        {"DLG_X", 2, 1},
        {"MNU_Top", 26, 1},
        // A control directly in a tab is an item one level down.
        {"CMB_Direct", 9, 2},
        {"RBS_Group", 15, 2},
        {"RBT_One", 17, 3},
        // A level 2 keyword inside a level 2 item counts; a level 3 one inside that too.
        {"GRP_Nested", 6, 3},
        {"CHK_Deep", 18, 4},
        // A menu written inside an item is a level 2 item of the same type id.
        {"MNU_Nested", 26, 2},
        {"MIT_Nested", 27, 3},
        // The top-level dialog stands before the check box of the same name (level 1 before 3);
        // within a block the combo box row stands before the check box row.
        {"DUP_Level", 2, 1},
        {"DUP_Row", 9, 2},
        // The dialog dropped for the tab's name still carries its own items.
        {"DUP_Parent", 1, 1},
        {"CMB_UnderDropped", 9, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_layout.GetLayoutTypeID(row.name), row.typeId);
        EXPECT_EQ(m_layout.GetLayoutLevel(row.name), row.level);
    }
    // A tab written inside another item is no item.
    EXPECT_THROW(m_layout.GetLayoutTypeID("TAB_Inner"), std::invalid_argument);
}

TEST_F(CLayoutHandlerTest, UnknownNamesRaiseTheExactTexts)
{
    // Holds each call as a function, so that it runs inside the loop's try block and not while the
    // table is built.
    struct Row
    {
        const char* name;
        std::function<void()> call;
        const char* text;
    };
    std::list<std::string> names;
    std::vector<std::string> features;
    std::u16string libraries;
    UINT id = 0;
    std::string text;
    // TAB_Inner is written in the layout but is no item, so it fails like a name found nowhere.
    // "docprop" shows that the sheet kind is compared with its case. "Icon" fails on the
    // attribute, since TAB_A itself is an item.
    const Row rows[] = {
        {"EnumLayout", [&] { m_layout.EnumLayout("TAB_Inner", names, false); },
         "CLayoutHandler::GetInterpreter()"},
        {"GetResource", [&] { m_layout.GetResource("Nothing", "Resource", libraries, id); },
         "CLayoutHandler::GetInterpreter()"},
        {"GetFeature", [&] { m_layout.GetFeature("Nothing", text); }, "CLayoutHandler::GetInterpreter()"},
        {"GetFeatures", [&] { m_layout.GetFeatures("Nothing", features); },
         "CLayoutHandler::GetInterpreter()"},
        {"GetLayoutAttrID", [&] { m_layout.GetLayoutAttrID(text, "*Action:", "Nothing"); },
         "CLayoutHandler::GetInterpreter()"},
        {"GetLayoutLevel", [&] { m_layout.GetLayoutLevel("Nothing"); }, "CLayoutHandler::GetInterpreter()"},
        {"GetLayoutTypeID", [&] { m_layout.GetLayoutTypeID("Nothing"); },
         "CLayoutHandler::GetLayoutTypeID()"},
        {"EnumTopLevels", [&] { m_layout.EnumTopLevels("docprop", names); },
         "CRootInterpreter::EnumTopLevels"},
        {"EnumTabs", [&] { m_layout.EnumTabs("PRINTER", names); }, "CRootInterpreter::EnumTabs"},
        {"GetResource Icon", [&] { m_layout.GetResource("TAB_A", "Icon", libraries, id); },
         "CDXDInterpreter::GetResource"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), row.text);
        }
    }
    // Names outside the layout are no error for the hierarchy walks.
    EXPECT_TRUE(m_layout.EnumDescendants("Nothing", names, true));
    // The list is shared with the throwing calls above, so finding it empty also shows that none
    // of them appended before throwing.
    EXPECT_TRUE(names.empty());
}

// With Staple at None and Punch at On, TXT_Nested goes through the case None to the case On and
// finds PunchPosition. That case also holds the action OpenMenu, yet the answer is OpenDialog: an
// entry directly in the block comes before those in its switches.
TEST_F(CLayoutHandlerTest, SwitchesFollowTheCurrentOptions)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        const char* item;
        const char* feature;
        const char* action;
    };
    // An unreadable option differs from one that no case names: TXT_Switch takes its default for
    // "Center" but gives nothing when Staple is missing. Nor does a nested switch without a match
    // return to the outer default: Punch at Off gives no feature, although that default holds
    // StaplePosition.
    const Row rows[] = {
        {"a case that matches", {{"Staple", "None"}}, "TXT_Switch", "Dummy", ""},
        {"the default for any other option", {{"Staple", "Center"}}, "TXT_Switch", "StaplePosition", ""},
        {"a case compares exactly", {{"Staple", "none"}}, "TXT_Switch", "StaplePosition", ""},
        {"an unreadable switch feature selects nothing", {}, "TXT_Switch", "(none)", ""},
        {"a case without a default", {{"Staple", "B"}}, "TXT_CaseOnly", "(none)", ""},
        {"the case itself", {{"Staple", "A"}}, "TXT_CaseOnly", "OnlyA", ""},
        {"nested switches",
         {{"Staple", "None"}, {"Punch", "On"}},
         "TXT_Nested",
         "PunchPosition",
         "OpenDialog"},
        {"a nested switch that selects nothing",
         {{"Staple", "None"}, {"Punch", "Off"}},
         "TXT_Nested",
         "(none)",
         "OpenDialog"},
        {"an attribute of the block itself wins",
         {{"Staple", "Left"}},
         "TXT_Nested",
         "StaplePosition",
         "OpenDialog"},
        {"a direct feature", {}, "CMB_Direct", "PaperSize", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the table changes and the handler is not initialised again, so the switches must be
        // resolved at each call, not while indexing.
        m_settings.options = row.options;
        EXPECT_EQ(Feature(row.item), row.feature);
        // The old text must be gone after the call: an item without an action, such as TXT_Switch,
        // has to leave it empty.
        std::string action = "stale";
        EXPECT_EQ(m_layout.GetLayoutAttrID(action, "*Action:", row.item), row.action);
    }
}

// The settings play no part here. Under the fixture's options GetFeature gives only PunchPosition
// for TXT_Nested, while GetFeatures adds StaplePosition from the branch not taken.
TEST_F(CLayoutHandlerTest, GetFeaturesCollectsEveryBranch)
{
    struct Row
    {
        const char* item;
        std::vector<std::string> features;
    };
    const Row rows[] = {
        {"CMB_Direct", {"PaperSize", "Second"}},
        {"TXT_Switch", {"Dummy", "StaplePosition"}},
        {"TXT_Nested", {"PunchPosition", "StaplePosition"}},
        {"RBT_One", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        std::vector<std::string> features;
        EXPECT_EQ(m_layout.GetFeatures(row.item, features), !row.features.empty());
        EXPECT_EQ(features, row.features);
    }
}

// EnumTopLevels goes to every depth and sorts, so MNU_Top is listed although it sits under DLG_X
// under TAB_A. EnumTabs stays on the first level in file order: TAB_B comes before TAB_A, and
// SHT_S is left out.
TEST_F(CLayoutHandlerTest, TopLevelsCoverTheWholeHierarchyWhileTabsAreTheFirstRow)
{
    std::list<std::string> names;
    EXPECT_TRUE(m_layout.EnumTopLevels("DOCPROP", names));
    EXPECT_EQ(names, (std::list<std::string>{"DLG_X", "MNU_Top", "PPG_P", "SHT_S", "TAB_A", "TAB_B"}));
    names.clear();
    EXPECT_TRUE(m_layout.EnumTabs("DOCPROP", names));
    EXPECT_EQ(names, (std::list<std::string>{"TAB_B", "TAB_A"})) << "file order, tabs only";
    names.clear();
    EXPECT_TRUE(m_layout.EnumTopLevels("DEVPROP", names));
    EXPECT_EQ(names, (std::list<std::string>{"DLG_Loop", "TAB_C"}));

    // A description without the sheet's hierarchy.
    const auto bare = plvtest::DescriptionFromText("*Tab: T\n", u"C:\\m\\bare.dxd");
    // Declared after the description it borrows, so it is destroyed first. A missing hierarchy
    // answers false, unlike an unknown sheet kind, which throws.
    CLayoutHandler layout;
    layout.Initialize(bare.get(), &m_settings);
    names.clear();
    EXPECT_FALSE(layout.EnumTopLevels("DEVPROP", names));
    EXPECT_FALSE(layout.EnumTabs("DOCPROP", names));
    EXPECT_TRUE(names.empty());
}

// Each name is followed by all that lies below it before its next sibling comes: TAB_A, DLG_X,
// MNU_Top, then SHT_S. "Root" covers both hierarchies in file order, so the DOCPROP names precede
// TAB_C.
TEST_F(CLayoutHandlerTest, HierarchyChildrenAreDepthFirstAndTheWalkEnds)
{
    std::list<std::string> names;
    EXPECT_TRUE(m_layout.GetHierarchyChildren("Root", names));
    EXPECT_EQ(names, (std::list<std::string>{"TAB_B", "TAB_A", "DLG_X", "MNU_Top", "SHT_S", "PPG_P", "TAB_C",
                                             "DLG_Loop", "DLG_Loop"}));
    names.clear();
    EXPECT_TRUE(m_layout.EnumDescendants("TAB_A", names, false));
    EXPECT_EQ(names, (std::list<std::string>{"DLG_X", "MNU_Top"}));
    // A name below itself is listed once more but not walked again.
    names.clear();
    EXPECT_TRUE(m_layout.EnumDescendants("DLG_Loop", names, false));
    EXPECT_EQ(names, (std::list<std::string>{"DLG_Loop"}));
    names.clear();
    // The unique form also sorts: the nine names of the first check become eight, because DLG_Loop
    // is kept once.
    EXPECT_TRUE(m_layout.EnumDescendants("Root", names, true));
    EXPECT_EQ(names, (std::list<std::string>{"DLG_Loop", "DLG_X", "MNU_Top", "PPG_P", "SHT_S", "TAB_A",
                                             "TAB_B", "TAB_C"}));
}

// Groups do not follow the type ids: RBS_Group (15) comes before CMB_Direct (9). Within a group
// file order stays, so TXT_Switch precedes TXT_CaseOnly. Only direct children are listed, which
// leaves out RBT_One inside RBS_Group.
TEST_F(CLayoutHandlerTest, EnumLayoutGroupsByRowOrKeepsFileOrder)
{
    // DUP_Row appears twice, as combo box and as check box: children are listed by entry, while a
    // question by that name reaches only the combo box.
    EXPECT_EQ(Layout("TAB_A", false),
              (std::list<std::string>{"MNU_Nested", "RBS_Group", "TXT_Switch", "TXT_CaseOnly", "TXT_Nested",
                                      "CMB_Direct", "DUP_Row", "DUP_Level", "DUP_Row"}));
    EXPECT_EQ(Layout("TAB_A", true),
              (std::list<std::string>{"CMB_Direct", "RBS_Group", "MNU_Nested", "DUP_Level", "DUP_Row",
                                      "DUP_Row", "TXT_Switch", "TXT_CaseOnly", "TXT_Nested"}));
    EXPECT_EQ(Layout("RBS_Group", false), (std::list<std::string>{"GRP_Nested", "RBT_One"}));
    EXPECT_EQ(Layout("CHK_Deep", true), std::list<std::string>{});
}

// A reference names the pseudo feature RESDLL, one of its options and an id. For
// RESDLL.Layouts.101 the option Layouts has the name L.DLL, so the answer is that library and 101.
TEST_F(CLayoutHandlerTest, ResourcesResolveThroughTheResourceFeature)
{
    struct Row
    {
        const char* attribute;
        bool found;
        std::u16string libraries;
        UINT id;
    };
    // The attribute "Name" reads the entry "*rcNameID:". Its id 12a is refused as a whole, not
    // read as 12 up to the letter.
    const Row rows[] = {
        {"Resource", true, u"L.DLL", 101},     {"SubResource", true, u"S1.DLL", 7},
        {"Title", false, u"(kept)", 0},        // the option "Missing" does not exist
        {"Name", false, u"(kept)", 0},         // "12a" is no id
        {"FavoriteName", false, u"(kept)", 0}, // no entry
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attribute);
        // Both outputs start with marks to show what a failure does: the library text must stay as
        // it was, while the id must turn from 99 into 0.
        std::u16string libraries = u"(kept)";
        UINT id = 99;
        EXPECT_EQ(m_layout.GetResource("TAB_A", row.attribute, libraries, id), row.found);
        EXPECT_EQ(libraries, row.libraries);
        EXPECT_EQ(id, row.id);
    }

    std::list<std::string> names;
    EXPECT_TRUE(m_layout.GetResourceDLLNames(names));
    // A library list counts as one name: "S1.DLL, S2.DLL" is not split, and it sorts after
    // "S1.DLL", its own beginning.
    EXPECT_EQ(names, (std::list<std::string>{"L.DLL", "S1.DLL", "S1.DLL, S2.DLL"}));
    std::u16string libraries;
    EXPECT_TRUE(m_layout.GetDefaultResourceDLL("Layout", libraries));
    EXPECT_EQ(libraries, u"L.DLL");
    EXPECT_FALSE(m_layout.GetDefaultResourceDLL("Bitmap", libraries));
}

// Every item of the sample printer's layout: the sheets hold the tabs, dialogs and pages the
// model offers, and each control is bound to a feature of the sample description.
TEST(CLayoutHandlerSampleTest, TheSamplePrintersLayoutNamesItsOwnFeatures)
{
    const std::string folder = plvmodels::StagedSampleModelFolder();
    const std::u16string path = PlvWindowsPath(folder + "/AURC4530.dxd");
    Zqpf::CDeviceDescription_PlugIn_bin description{Zqpf::CDxdImage(Zqpf::CDxdTree(path.c_str()))};
    description.SetDescriptionFolder(path.c_str());
    // The table stays empty, so no switch feature can be read. The walk below still sees the
    // bindings, because GetFeatures takes every branch whatever the settings.
    CSettings settings;
    CLayoutHandler layout;
    ASSERT_TRUE(layout.Initialize(&description, &settings));

    std::list<std::string> tabs;
    ASSERT_TRUE(layout.EnumTabs("DOCPROP", tabs));
    EXPECT_EQ(tabs, (std::list<std::string>{"TAB_T001_Basic", "TAB_T013_Basic", "TAB_T002_Finishing",
                                            "TAB_T003_PaperOutput", "TAB_T020_JobControl", "TAB_T007_Advanced", "TAB_T010_SpecialPages",
                                            "TAB_T006_LayoutWatermark", "TAB_T014_WatermarkForm"}));
    std::list<std::string> top;
    ASSERT_TRUE(layout.EnumTopLevels("DEVPROP", top));
    EXPECT_EQ(top,
              (std::list<std::string>{"DLG_D003_DeviceAddress", "PPG_P001_About", "TAB_T004_Configuration"}));

    Zqpf::CDXDAccess access(&description);
    std::vector<std::string> features;
    access.GetValues(nullptr, "*Feature:", features, false);
    std::list<std::string> items;
    for (const char* kind : {"DOCPROP", "DEVPROP"}) layout.EnumTopLevels(kind, items);
    size_t controls = 0;
    // Walks breadth first: an item is taken from the front and checked, and its children join the
    // back, until the list is empty.
    while (!items.empty()) {
        const std::string item = items.front();
        items.pop_front();
        SCOPED_TRACE(item);
        std::u16string libraries;
        UINT id = 0;
        const INT type = layout.GetLayoutTypeID(item);
        if (type != 28) { // a menu separator has no resource
            EXPECT_TRUE(layout.GetResource(item, "Resource", libraries, id) ||
                        layout.GetResource(item, "Name", libraries, id));
        }
        std::vector<std::string> bound;
        if (layout.GetFeatures(item, bound)) {
            for (const std::string& feature : bound)
                EXPECT_NE(std::find(features.begin(), features.end(), feature), features.end()) << feature;
        }
        std::list<std::string> children;
        layout.EnumLayout(item, children, true);
        // Counted before the splice, which moves the nodes out and leaves `children` empty.
        controls += children.size();
        items.splice(items.end(), children);
    }
    // Keeps the loop from passing merely because it found few or no items to check.
    EXPECT_GT(controls, 40u);
}

} // namespace
