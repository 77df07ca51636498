/*
 * Checks how a stored favourite is turned into a tree of setting lines, by building nodes against
 * a real tree-view window and reading the results back. The whole-tree tests store favourites in a
 * fake model, select one in a cache, refresh the tree object and compare the window's items with
 * expected indented text. The value-line tests skip the whole tree and ask the node creator for a
 * single node, then compare its name, marks and children. Both groups share the model's table of
 * options, attributes and writes, so a test that changes the table also changes what later steps
 * of that test see. Favourites must be stored or added, and one selected, before a tree or node is
 * expected to show their values.
 */
#include "ui/favorites/tree/CTreeView_Favorite.h"
#include "ui/favorites/tree/favorite_nodes.h"

#include "ui/controls/display/session_seams.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "framework/foundation/testhelpers/outside_libraries.h"

#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/strings.h"

#include "platform/controls/commctrl.h"
#include "platform/gdi.h"
#include "platform/testhelpers/control_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <typeindex>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using namespace plvfavtest;

// Two tabs with settings and one without: duplicates, a picture, a temporary setting, a
// dialog opened twice, a target the layout lacks, "IndependentScaling", a label of its own, and
// a tab named by a group of its own.
const std::string kTreeLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_Main
    *Tab: TAB_Other
    *Tab: TAB_Empty
}
*Tab: TAB_Main
{
    *rcNameID: RESDLL.Layouts.5960
    *ComboBox: CMB_Paper
    {
        *Feature: PaperSize
    }
    *ComboBox: CMB_PaperAgain
    {
        *Feature: PaperSize
    }
    *Bitmap: BMP_Pages
    {
        *Feature: MultipleUp
    }
    *PushButton: BTN_More
    {
        *Feature: OpenMore
    }
    *PushButton: BTN_MoreAgain
    {
        *Feature: OpenMoreToo
    }
    *PushButton: BTN_Nowhere
    {
        *Feature: OpenNowhere
    }
    *ComboBox: CMB_Scaling
    {
        *Feature: IndependentScaling
    }
    *ComboBox: CMB_Scratch
    {
        *Feature: Scratch
    }
    *ComboBox: CMB_T003_SelectFavoriteName
    {
        *Feature: Copies
    }
}
*Dialog: DLG_More
{
    *rcNameID: RESDLL.Layouts.5961
    *ComboBox: CMB_Pages
    {
        *FavoriteName: RESDLL.Layouts.5962
        *Feature: MultipleUp
    }
    *EditBox: EDT_Zoom
    {
        *Feature: SpecifyZoomValue
    }
    *EditBox: EDT_Copies
    {
        *Feature: Copies
    }
}
*Tab: TAB_Other
{
    *rcNameID: RESDLL.Layouts.5964
    *FavoriteID: GRP_Output
    *ComboBox: CMB_NotInTheGroup
    {
        *Feature: Copies
    }
    *StaticTextWithGroup: GRP_Output
    {
        *rcNameID: RESDLL.Layouts.5963
        *ComboBox: CMB_OutputPaper
        {
            *Feature: OutputPaperSize
        }
    }
}
*Tab: TAB_Empty
{
    *rcNameID: RESDLL.Layouts.5964
    *StaticText: TXT_Nothing
    {
        *rcNameID: RESDLL.Layouts.5964
    }
}
*Dialog: DLG_Edit
{
    *Tree: TV_Fav
    {
        *Resource: RESDLL.Layouts.302
        *rcNameID: RESDLL.Layouts.5965
    }
}
)";

// The administrator pre-configuration the nodes read.
std::vector<std::string>& PreConfigLines()
{
    // One list shared by the tests in this process. The factory installed in SetUp reads it when
    // called, so a test can fill it after SetUp, provided it does so before the tree asks for the
    // configuration.
    static std::vector<std::string> lines;
    return lines;
}

// Gives each test a model with the layout above, a host window with a tree control, and session
// seams that supply the pre-configuration. Helpers store favourites, build the tree object and
// read the window back as text.
class FavoriteTreeTest : public CFavoriteStoreFixture
{
protected:
    void SetUp() override
    {
        CFavoriteStoreFixture::SetUp();
        // The original seams are kept and only a changed copy is installed, so the other seams go
        // on working and TearDown can put back exactly what was there.
        m_seams = GetSessionSeams();
        CSessionSeams seams = m_seams;
        // The handle is ignored and nothing is captured. Each call builds a new object from the
        // lines as they stand at that moment, so objects made earlier do not follow later changes
        // to the list.
        seams.makePreConfig = [](HANDLE) { return std::make_unique<CPreConfigInfo>(PreConfigLines()); };
        SetSessionSeams(seams);
        // The list is static and outlives the fixture. Without this, a line set by one test, such
        // as the one showing IndependentScaling, would change the tree of the next.
        PreConfigLines().clear();
        CFavoritesTable& t = m_model.table;
        t.featureAttributes[{"SpecifyZoomValue", "*InputType:"}] = {"Integer"};
        t.featureAttributes[{"MultipleUp", "*InputType:"}] = {"PickOne"};
        Kept(t, "IndependentScaling", {"Off", "On"}, "Off");
        t.Feature("Scratch", {"A", "B"});
        t.featureAttributes[{"Scratch", "*OEMDataType:"}] = {"TEMPORARY"};
        // Both features open the same dialog through different buttons. The expected trees hold a
        // single "More Settings" branch, which is how the tests notice a dialog being listed
        // twice.
        for (const char* open : {"OpenMore", "OpenMoreToo"}) {
            t.options[open] = "";
            t.featureAttributes[{open, "*Action:"}] = {"OpenDialog", "DLG_More"};
        }
        // DLG_Nowhere has no block in the layout, so this feature covers an open action that leads
        // nowhere. It must yield no line and no failure.
        t.options["OpenNowhere"] = "";
        t.featureAttributes[{"OpenNowhere", "*Action:"}] = {"OpenDialog", "DLG_Nowhere"};
        m_model.Rules(kTreeLayout);
        // The last argument is the control's number and matches the 302 in the *Resource entry of
        // TV_Fav. The tree object never receives this handle; it is given only the host window and
        // the name TV_Fav, so the two numbers must stay equal.
        m_tree = m_host.Child(WC_TREEVIEWW, u"", 0, 10, 10, 300, 300, 302);
    }
    void TearDown() override
    {
        // The seams are global to the process, so they are restored for whatever test runs next,
        // before the base fixture is taken down.
        SetSessionSeams(m_seams);
        CFavoriteStoreFixture::TearDown();
    }
    // A stored favourite of the current settings with `feature` at `option` meanwhile.
    void SaveWith(const std::u16string& name, const std::string& feature, const std::string& option)
    {
        CFavoritesTable& t = m_model.table;
        const std::string before = t.options[feature];
        t.options[feature] = option;
        CUICmd_Favorite command(&m_model.data);
        Save(command, name, u"");
        // Putting the old option back keeps favourites independent: storing "Two" and then "Four"
        // leaves the table as the user had it, and a later comparison of the table starts from
        // unchanged settings.
        t.options[feature] = before;
    }
    std::unique_ptr<CTreeView_Favorite> Tree(CFavoriteDataCache* cache)
    {
        // The tree gets the cache as a plain pointer. The tests declare the cache before the tree,
        // so the tree is destroyed first; keep that order.
        auto tree = std::make_unique<CTreeView_Favorite>(&m_info, &m_model.data, m_host.window, "TV_Fav", cache);
        tree->InitControl(nullptr);
        return tree;
    }
    void Select(CFavoriteDataCache& cache, const std::u16string& name) { cache.SetCurrentIndex(cache.IndexOf(name)); }
    LRESULT Sync(CTreeView_Favorite& tree)
    {
        // Stands for the dialog's first message, with both parameters zero. The tests call it
        // after Select to bring the window into line with the chosen favourite.
        CMsgInfo message(WM_INITDIALOG, 0, 0, m_host.window);
        return tree.RefreshBeforeFocus(message);
    }
    // The tree's items as the window holds them: two blanks a level, " (expanded)" after an
    // expanded item.
    std::vector<std::string> Lines(HTREEITEM parent = TVI_ROOT, int level = 0)
    {
        // Walks depth first: the first child of the parent, then its siblings, with each item's
        // own children added directly after it. Collapsed branches are walked as well, because the
        // child relation does not depend on what is visible, so the result holds hidden items too.
        std::vector<std::string> lines;
        for (auto item = reinterpret_cast<HTREEITEM>(
                 SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
             item; item = reinterpret_cast<HTREEITEM>(
                       SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            WCHAR text[256] = {};
            TVITEMW read{};
            read.mask = TVIF_TEXT | TVIF_STATE;
            read.hItem = item;
            // Limits the returned state to the expanded bit. The buffer above holds 255 characters
            // and a terminator, so a longer item would be compared in cut form.
            read.stateMask = TVIS_EXPANDED;
            read.pszText = text;
            read.cchTextMax = 256;
            SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
            lines.push_back(std::string(static_cast<size_t>(2 * level), ' ') + WStringToUtf8(text) +
                            ((read.state & TVIS_EXPANDED) ? " (expanded)" : ""));
            for (std::string& below : Lines(item, level + 1)) lines.push_back(std::move(below));
        }
        return lines;
    }

    CSessionSeams m_seams;
    plvtest::CControlHost m_host;
    // Initialised with the fixture and handed to trees and nodes by address, so it has to live as
    // long as they do. Being a member, it outlasts the objects created inside a test body.
    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND m_tree = nullptr;
};

TEST_F(FavoriteTreeTest, ATabPerBranchTheFavouritesOwnValuesMarkedAndTheirBranchesExpanded)
{
    SaveWith(u"Two", "MultipleUp", "2Up");
    SaveWith(u"Plain", "MultipleUp", "None");
    CFavoriteDataCache cache(&m_model.data);
    Select(cache, u"Two");
    const auto tree = Tree(&cache);
    EXPECT_EQ(Sync(*tree), 0);
    // A leading asterisk marks a value that differs from the default. Only the 2Up line differs,
    // so its branch and the tab above it are open while Output stays closed. The second tab is
    // named by GRP_Output, not by its own *rcNameID, and lists only that group's controls, so the
    // Copies box outside the group is missing. The tab without settings gives no item.
    const std::vector<std::string> two{
        "Main (expanded)",
        "  PaperSize : A4",
        "  More Settings (expanded)",
        "    *Pages per Sheet : MultipleUp 2Up",
        "    SpecifyZoomValue : 100",
        "    Copies : 1",
        "Output",
        "  OutputPaperSize : OutputPaperSize A4",
    };
    EXPECT_EQ(Lines(), two) << "duplicates, pictures, temporary settings, the favourites' own controls, a "
                               "target the layout lacks and an unshown IndependentScaling are left out";
    EXPECT_TRUE(IsWindowVisible(m_tree));
    // Filling and expanding a tree can leave it scrolled down, so the first visible item is
    // compared with the root item.
    const LRESULT root = SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    EXPECT_EQ(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), root) << "the tree shows its top";

    Select(cache, u"Plain");
    Sync(*tree);
    // The same lines as before, without the asterisk or any open branch. This also shows that the
    // expansion left by "Two" does not survive the switch to another favourite.
    const std::vector<std::string> plain{
        "Main",
        "  PaperSize : A4",
        "  More Settings",
        "    Pages per Sheet : MultipleUp None",
        "    SpecifyZoomValue : 100",
        "    Copies : 1",
        "Output",
        "  OutputPaperSize : OutputPaperSize A4",
    };
    EXPECT_EQ(Lines(), plain) << "the default everywhere: nothing marked, nothing expanded";
}

TEST_F(FavoriteTreeTest, IndependentScalingIsShownOnlyWhenTheAdministratorShowsIt)
{
    SaveWith(u"Scaled", "IndependentScaling", "On");
    // Set before the tree is made, so the factory finds it. The stored "On" differs from the
    // default "Off", hence the asterisk expected below and the open Main branch. Without this line
    // the feature is left out, as the first test expects.
    PreConfigLines() = {"IndependentScaling.Display=Show"};
    CFavoriteDataCache cache(&m_model.data);
    Select(cache, u"Scaled");
    const auto tree = Tree(&cache);
    Sync(*tree);
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  *IndependentScaling : On"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.front(), "Main (expanded)");
}

TEST_F(FavoriteTreeTest, TheFeaturesTheConstraintHandlerHidesAreNoLines)
{
    // Parses the layout again with one more rule set that hides SpecifyZoomValue. The later check
    // for Copies, from the same dialog, proves that the dialog's branch was built and only the
    // hidden line is gone.
    m_model.Rules(kTreeLayout + plvtest::RuleSet("HideZoom", {"LIST(SpecifyZoomValue,HIDE,NONE,)"}));
    SaveWith(u"Two", "MultipleUp", "2Up");
    CFavoriteDataCache cache(&m_model.data);
    Select(cache, u"Two");
    const auto tree = Tree(&cache);
    Sync(*tree);
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "    SpecifyZoomValue : 100"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    Copies : 1"), lines.end());
}

TEST_F(FavoriteTreeTest, OnlyAnotherFavouriteRebuildsAndTheUsersSettingsStayAsTheyWere)
{
    SaveWith(u"Two", "MultipleUp", "2Up");
    SaveWith(u"Four", "MultipleUp", "4Up");
    // Changed after both favourites were stored, so the user's 7 differs from the 1 they hold. If
    // a refresh left the favourite's values in the model, the comparison with the copy taken below
    // would fail.
    m_model.table.options["Copies"] = "7";
    CFavoriteDataCache cache(&m_model.data);
    Select(cache, u"Two");
    const auto tree = Tree(&cache);
    const auto before = m_model.table.options;
    Sync(*tree);
    EXPECT_EQ(tree->ShownName(), u"Two");
    EXPECT_EQ(m_model.table.options, before);
    // The same favourite again: the tree keeps its items.
    const LRESULT first = SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    // Drops the writes of the first refresh so that the list holds only those of the second.
    // Building a tree puts the favourite's values into the model for a while, so an empty list
    // shows that no rebuild took place.
    m_model.table.writes.clear();
    Sync(*tree);
    EXPECT_EQ(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), first);
    EXPECT_TRUE(m_model.table.writes.empty()) << "nothing is set into the model";
    Select(cache, u"Four");
    Sync(*tree);
    EXPECT_EQ(tree->ShownName(), u"Four");
    // Index 3 is the first line inside the dialog's branch: Main, PaperSize and More Settings come
    // before it.
    EXPECT_EQ(Lines()[3], "    *Pages per Sheet : MultipleUp 4Up");
    EXPECT_EQ(m_model.table.options, before) << "the favourite's values were the model's only while building";
}

// A facade whose tab listing throws, after the favourite's values are in the model.
class CThrowingTabs : public plvtest::CControlsDataMgr
{
public:
    // Only the tab listing is replaced; the other queries keep the base behaviour, so work gets as
    // far as listing tabs before it fails.
    bool EnumTabs(const std::string&, std::list<std::string>&) override
    {
        throw std::invalid_argument("CLayoutHandler::GetInterpreter()");
    }
};

TEST_F(FavoriteTreeTest, AThrowingLayoutQueryStillGivesTheUsersSettingsBack)
{
    SaveWith(u"Two", "MultipleUp", "2Up");
    CThrowingTabs data;
    // The throwing facade shares the fixture's table, handler and layout by pointer. The options
    // compared at the end are therefore the very ones the tree changed while it worked.
    data.SetDeviceModelMgr(&m_model.table);
    data.SetCstHandler(m_model.handler.get());
    data.SetLayoutHandler(m_model.layout.get());
    CFavoriteDataCache cache(&data);
    Select(cache, u"Two");
    CTreeView_Favorite tree(&m_info, &data, m_host.window, "TV_Fav", &cache);
    const auto before = m_model.table.options;
    CMsgInfo message(WM_INITDIALOG, 0, 0, m_host.window);
    // The favourite holds MultipleUp at 2Up, a value SaveWith took back out of the table. If the
    // exception skipped the restoring step, 2Up would remain in the options and the next
    // comparison would fail.
    EXPECT_THROW(tree.SyncFromFeature(message), std::invalid_argument);
    EXPECT_EQ(m_model.table.options, before);
}

TEST_F(FavoriteTreeTest, WithoutAnyFavouriteTheTreeIsEmptyHiddenAndTheModelUntouched)
{
    // A second model with no stored favourite, used in place of the fixture's own. The fixture
    // still provides the window, so m_tree remains the control to inspect.
    CFavoritesModel empty;
    empty.table.Feature("MultipleUp", {"None", "2Up"});
    empty.Rules(kTreeLayout);
    CFavoriteDataCache cache(&empty.data);
    // The case depends on there being no current entry. Stopping here keeps a stray favourite from
    // making the later checks misleading.
    ASSERT_EQ(cache.CurrentEntry(), nullptr);
    CTreeView_Favorite tree(&m_info, &empty.data, m_host.window, "TV_Fav", &cache);
    tree.InitControl(nullptr);
    // Forgets what setting up the model and the control wrote, so the last check covers the
    // refresh alone.
    empty.table.writes.clear();
    CMsgInfo message(WM_INITDIALOG, 0, 0, m_host.window);
    tree.RefreshBeforeFocus(message);
    EXPECT_TRUE(tree.GetChildren().empty());
    EXPECT_EQ(SendMessageW(m_tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(m_tree));
    EXPECT_TRUE(empty.table.writes.empty());
}

TEST(FavoriteTreeTextTest, PlaceholdersAndSpansAreStripped)
{
    struct CCase
    {
        const char16_t* text;
        const char16_t* expected;
    };
    // "Shift %s [mm]" loses both the placeholder and the bracketed span, leaving the two blanks
    // that stood around them. "%%ss" loses its inner "%s" and the remains join into a new "%s",
    // which stays because the result is not scanned again. A closing bracket before any opening
    // one, or an opening one never closed, is ordinary text, and several spans can go from one
    // string.
    const CCase cases[] = {
        {u"Shift %s [mm]", u"Shift  "},
        {u"%%ss", u"%s"},
        {u"a] b [c", u"a] b [c"},
        {u"a]b[c]d", u"a]bd"},
        {u"[x][y]z", u"z"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(CNodeItem_Favorite::StripPlaceholders(c.text), c.expected) << WStringToUtf8(c.text);
}

// --- the value lines -------------------------------------------------------------------------------

// One edit box per feature of the value lines, and the layout names with classes of their own.
const char* const kValueEntries[][2] = {
    {"EDT_CreepSize", "CreepSize"},
    {"EDT_Margins_Left", "Margins_Left"},
    {"EDT_TabMarginShiftValue", "TabMarginShiftValue"},
    {"EDT_ScaleHorizontal", "ScaleHorizontal"},
    {"EDT_DelayedPrintTime", "DelayedPrintTime"},
    {"EDT_Passcode", "Passcode"},
    {"EDT_LowDensity_Black", "LowDensity_Black"},
    {"EDT_wmColor", "wmColor"},
    {"EDT_wmLogfont", "wmLogfont"},
    {"ND_D010_StapleInMenu", "StapleInMenu"},
    {"ND_D010_PunchHoleInMenu", "PunchHoleInMenu"},
    {"RBN_D013_HolePunch", "PunchPosition"},
    {"EDT_ProfileMonitor", "ProfileMonitor"},
    {"EDT_ImageOrder", "ImageOrder"},
    {"EDT_HFFont", "HFFont"},
    {"EDT_SeparatorLocations", "SeparatorLocations"},
    {"EDT_MixPageSize", "MixPageSize"},
    {"EDT_MarginsEntry1_PaperSize", "MarginsEntry1_PaperSize"},
    {"ND_T007_UseDocumentMonitor_Favorite", "UseDocumentMonitor"},
    {"ND_T007_CheckBufferSize_Favorite", "CheckBufferSize"},
    {"ND_T014_OpenEditWatermark", "wmName"},
    {"EDT_TrimWidth", "TrimWidth"},
    {"EDT_FinishingSizeLength", "FinishingSizeLength"},
};

std::string ValuesLayout()
{
    // Appends a special-pages tab and a dialog with one edit box per table entry; the first entry
    // gives EDT_CreepSize with CreepSize. No button opens this dialog, so the tests reach its
    // controls by asking for nodes by layout name. All are written as edit boxes, whatever the
    // prefix of their name, so the control's type cannot be what separates the node classes.
    std::string text = "*Tab: TAB_T010_SpecialPages\n{\n    *rcNameID: RESDLL.Layouts.5963\n}\n*Dialog: DLG_Values\n{\n";
    for (const auto& entry : kValueEntries)
        text += std::string("    *EditBox: ") + entry[0] + "\n    {\n        *Feature: " + entry[1] + "\n    }\n";
    return kTreeLayout + text + "}\n";
}

// A logical font as hexadecimal text: `face` (at most 32 units, no zero added), height, weight,
// italic; `size` bytes of it.
std::string FontHex(const std::u16string& face, LONG height, LONG weight, BYTE italic, size_t size = sizeof(LOGFONTW))
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    // Copies no terminator. A shorter face ends in the zeros of the cleared structure, while one
    // of 32 units fills the array with no zero at all, which the long-face case relies on. A
    // longer face is cut to 32.
    std::memcpy(font.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE) * sizeof(WCHAR));
    // The size must not exceed the structure, since that many bytes are read from it. A smaller
    // size yields the truncated font that a node must reject.
    return BytesToHex(reinterpret_cast<const BYTE*>(&font), size);
}

// Adds a feature for each kind of value line and builds single nodes for them, with the settings
// of the favourite and of the model chosen separately.
class FavoriteValueLineTest : public FavoriteTreeTest
{
protected:
    void SetUp() override
    {
        FavoriteTreeTest::SetUp();
        CFavoritesTable& t = m_model.table;
        t.Feature("Units", {"Millimeter", "Inches", "Point"});
        // These have no options and a default of "0", so any other number in a favourite is
        // marked. Lengths are stored in small units: a CreepSize of 125 means 1.25 mm, or 0.049
        // inches, while a Margins_Left of 5000 means 500 mm, or 19.69 inches.
        for (const char* number : {"CreepSize", "Margins_Left", "TabMarginShiftValue", "ScaleHorizontal",
                                   "DelayedPrintTime", "LowDensity_Black", "wmColor"})
            Kept(t, number, {}, "0");
        // Only these four have an input type. The time, density and colour features go without one
        // and still get their own form of line.
        for (const char* number : {"CreepSize", "Margins_Left", "TabMarginShiftValue", "ScaleHorizontal"})
            t.featureAttributes[{number, "*InputType:"}] = {"Integer"};
        t.featureNames["LowDensity_Black"] = u"Low\nBlack";
        Kept(t, "Passcode", {}, "");
        t.featureAttributes[{"Passcode", "*Security:"}] = {"Encrypt"};
        // The default that font cases are measured against: Arial, regular, size 10. A favourite
        // with bold italic Arial at 12 therefore marks Style and Size but not Face.
        Kept(t, "wmLogfont", {}, FontHex(u"Arial", 10, 400, 0));
        Kept(t, "StapleInMenu", {"Off", "Staple4", "Left"}, "Off");
        Kept(t, "PunchHoleInMenu", {"None", "CoilPunch", "Left"}, "None");
        Kept(t, "PunchPosition", {"Left", "Right"}, "Right");
        t.optionNames[{"PunchPosition", "Left"}] = u"Left\nTop";
        Kept(t, "ProfileMonitor", {"Auto", "FileName"}, "Auto");
        Kept(t, "MonitorICCSetting", {}, "");
        Kept(t, "ImageOrder", {"Regular_Horz", "Converse_Horz", "Vert"}, "Vert");
        Kept(t, "HFFont", {}, "");
        Kept(t, "SeparatorLocations", {}, "");
        Kept(t, "MixPageSize", {"Off", "On"}, "Off");
        Kept(t, "SpecifyMargins", {"Off", "On"}, "Off");
        Kept(t, "SpecifyMarginsPaperSize", {"Off", "On"}, "Off");
        Kept(t, "MarginsEntry1_PaperSize", {"NotDefined", "A4"}, "NotDefined");
        Kept(t, "UseDocumentMonitor", {"Off", "On"}, "Off");
        Kept(t, "CheckBufferSize", {"Off", "On"}, "Off");
        Kept(t, "wmName", {}, "");
        Kept(t, "TrimWidth", {}, "0");
        t.featureAttributes[{"TrimWidth", "*InputType:"}] = {"Integer"};
        t.options["BookletTrim"] = "Off";
        // The trim line shows what is left of half the long edge: half of 2970 is 1485, less the
        // favourite's 85 gives 1400, shown in tenths of a millimetre as 140.0.
        t.options["TrimWidthLongEdgeSize"] = "2970";
        Kept(t, "FinishingSizeLength", {}, "0");
        Kept(t, "FinishingSize", {"A4", "A3"}, "A3");
        t.optionAttributes[{"FinishingSize", "A4", "PaperDimension"}] = {"210000", "297000"};
        // Moves the model off its A3 default. The length line is worked out from the current size,
        // so 297000 shows as 297.0 and is marked even when the favourite stores nothing.
        t.options["FinishingSize"] = "A4";
        // Pads the number to two digits, giving SeparatorLocation01 to SeparatorLocation20. Places
        // left at "0" are omitted from the joined line, so setting only 03 and 07 gives "5,9".
        for (int i = 1; i <= 20; ++i)
            Kept(t, std::string("SeparatorLocation") + (i < 10 ? "0" : "") + std::to_string(i), {}, "0");
        // Texts the nodes fetch by number. "Sans" appears when the header font is empty, and "Left
        // &First" is expected without its ampersand.
        m_model.data.strings = {{20540, u"Sans"},         {20629, u"Face"},  {20630, u"Size"},
                                {20631, u"Style"},        {20632, u"Regular"}, {20633, u"Italic"},
                                {20634, u"Bold"},         {20635, u"Bold Italic"}, {13423, u"Left &First"},
                                {13424, u"Right First"}};
        // Replaces the layout parsed by the base SetUp, which lacks the controls these tests look
        // up.
        m_model.Rules(ValuesLayout());
    }
    // The node of `layout` with an imported favourite holding `settings` selected, the model's
    // options `model` set meanwhile; null when the creator makes none or InitControl drops it.
    std::unique_ptr<CNodeItem_Favorite> Node(const std::string& layout, const CFavoriteSettings& settings,
                                             const std::map<std::string, std::string>& model = {})
    {
        // These options stay in the table after the call. In a loop over cases a later case
        // inherits them, so one that depends on Units or MultipleUp has to set it itself.
        for (const auto& [feature, option] : model) m_model.table.options[feature] = option;
        // Replacing the cache destroys the previous one, which an earlier node may still point to.
        // Release a node before asking for the next; the loops do so by declaring it inside their
        // body.
        m_cache = std::make_unique<CFavoriteDataCache>(&m_model.data);
        auto entry = std::make_unique<CFavoriteEntry>();
        entry->initialName = entry->name = u"Imported";
        entry->settings = settings;
        m_cache->AddEntry(std::move(entry));
        Select(*m_cache, u"Imported");
        FavNodeEntry entryOf;
        entryOf.kind = 12;
        entryOf.layoutName = layout;
        // A layout name without a feature must reach the creator with an empty feature name, not
        // with whatever the failed lookup left behind.
        if (!m_model.data.GetFeature(layout, entryOf.featureName)) entryOf.featureName.clear();
        CFavNodeCreator creator(&m_info, &m_model.data, m_cache.get());
        std::unique_ptr<CNodeItem_Favorite> node = creator.CreateNode(m_host.window, entryOf, m_tree, nullptr);
        // A node that refuses to initialise is dropped, so callers see null for it just as for one
        // never created. The creator itself ends with this function while the node lives on.
        if (node && !node->InitControl(nullptr)) node.reset();
        return node;
    }
    // The node's line, then its children's, each with " (marked)" where the node marked itself
    // (a branch takes its children's marks only when it is inserted).
    std::vector<std::string> Shown(CNodeItem& node)
    {
        // Children come as the general node type, so the cast finds out whether a mark can be
        // asked for. The mark is reported separately from the asterisk in the name, so a case
        // fails if the two disagree. Each level of recursion adds two blanks.
        auto* favorite = dynamic_cast<CNodeItem_Favorite*>(&node);
        std::vector<std::string> lines{WStringToUtf8(node.Name()) + (favorite && favorite->IsMarked() ? " (marked)" : "")};
        for (const auto& child : node.GetChildren())
            for (std::string& line : Shown(*child)) lines.push_back("  " + line);
        return lines;
    }
    // Kept in the fixture because a node returned by the helper still points to it. It is
    // destroyed before the base fixture's model, on which it was built.
    std::unique_ptr<CFavoriteDataCache> m_cache;
};

TEST_F(FavoriteValueLineTest, EachKindOfSettingReadsAsItsControlShowsIt)
{
    // The settings go into the imported favourite and the model's options into the table, so a
    // case can tell which of the two a line is taken from. An empty list of expected lines means
    // that no node may result.
    struct CCase
    {
        const char* name;
        const char* layout;
        CFavoriteSettings settings;
        std::map<std::string, std::string> model;
        std::vector<std::string> expected;
    };
    const std::u16string arialBold = Utf8ToWString(FontHex(u"Arial", 12, 700, 1));
    // Fills the face array completely. A reader that looked for a terminating zero would run on
    // into whatever follows the name.
    const std::u16string longFace = Utf8ToWString(FontHex(std::u16string(32, u'W'), 10, 400, 0));
    // Several values are packed. The time 2309 is 9 times 256 plus 5, shown as 9:5 without
    // padding. The colour 16744448 is FF8000 in hexadecimal with red in the low byte, giving 0,
    // 128 and 255. The lowest 32-bit number has no positive counterpart in 32 bits, so only its
    // sign is shown. A favourite without a usable font gives an empty face and size 0, unmarked,
    // although the default is Arial at 10.
    const CCase cases[] = {
        {"hundredths of a millimetre", "EDT_CreepSize", {{"CreepSize", u"125"}}, {{"Units", "Millimeter"}},
         {"*CreepSize : 1.25 (marked)"}},
        {"the same in inches, rounded", "EDT_CreepSize", {{"CreepSize", u"125"}}, {{"Units", "Inches"}},
         {"*CreepSize : 0.049 (marked)"}},
        {"the default, unmarked", "EDT_CreepSize", {}, {{"Units", "Millimeter"}}, {"CreepSize : 0.00"}},
        {"the sign before the magnitude", "EDT_Margins_Left", {{"Margins_Left", u"-25"}}, {{"Units", "Millimeter"}},
         {"*Margins_Left : -2.5 (marked)"}},
        {"500 mm in inches: no 32-bit overflow", "EDT_Margins_Left", {{"Margins_Left", u"5000"}},
         {{"Units", "Inches"}}, {"*Margins_Left : 19.69 (marked)"}},
        {"the lowest 32-bit number has no magnitude to show", "EDT_Margins_Left",
         {{"Margins_Left", u"-2147483648"}}, {{"Units", "Millimeter"}}, {"*Margins_Left : - (marked)"}},
        {"units without a number", "EDT_Margins_Left", {{"Margins_Left", u"25"}}, {{"Units", "Point"}},
         {"*Margins_Left :  (marked)"}},
        {"the tab shift in millimetres whatever the units", "EDT_TabMarginShiftValue",
         {{"TabMarginShiftValue", u"125"}}, {{"Units", "Inches"}}, {"*TabMarginShiftValue : 12.5 (marked)"}},
        {"a scale", "EDT_ScaleHorizontal", {{"ScaleHorizontal", u"10050"}}, {}, {"*ScaleHorizontal : 100.50 (marked)"}},
        {"a negative scale signed once", "EDT_ScaleHorizontal", {{"ScaleHorizontal", u"-50"}}, {},
         {"*ScaleHorizontal : -0.50 (marked)"}},
        {"the largest scale whole", "EDT_ScaleHorizontal", {{"ScaleHorizontal", u"2147483647"}}, {},
         {"*ScaleHorizontal : 21474836.47 (marked)"}},
        {"a time without leading zeros", "EDT_DelayedPrintTime", {{"DelayedPrintTime", u"2309"}}, {},
         {"*DelayedPrintTime : 9:5 (marked)"}},
        {"the longest time whole", "EDT_DelayedPrintTime", {{"DelayedPrintTime", u"65535"}}, {},
         {"*DelayedPrintTime : 255:255 (marked)"}},
        {"a secret as its length", "EDT_Passcode", {{"Passcode", u"1234"}}, {}, {"*Passcode : **** (marked)"}},
        {"a density label cut at its line break", "EDT_LowDensity_Black", {{"LowDensity_Black", u"5"}}, {},
         {"*Low : 5 (marked)"}},
        {"a colour by its parts, marked where they differ", "EDT_wmColor", {{"wmColor", u"16744448"}}, {},
         {"wmColor", "  R : 0", "  *G : 128 (marked)", "  *B : 255 (marked)"}},
        {"the default colour", "EDT_wmColor", {}, {}, {"wmColor", "  R : 0", "  G : 0", "  B : 0"}},
        {"a font by face, style and size", "EDT_wmLogfont", {{"wmLogfont", arialBold}}, {},
         {"wmLogfont", "  Face : Arial", "  *Style : Bold Italic (marked)", "  *Size : 12 (marked)"}},
        {"91 bytes are no font", "EDT_wmLogfont",
         {{"wmLogfont", Utf8ToWString(FontHex(u"Courier", 12, 700, 1, sizeof(LOGFONTW) - 1))}}, {},
         {"wmLogfont", "  Face : ", "  Style : Regular", "  Size : 0"}},
        {"odd hex digits are no font", "EDT_wmLogfont", {{"wmLogfont", arialBold + u"0"}}, {},
         {"wmLogfont", "  Face : ", "  Style : Regular", "  Size : 0"}},
        {"a face of 32 units without a zero", "EDT_wmLogfont", {{"wmLogfont", longFace}}, {},
         {"wmLogfont", "  *Face : " + std::string(32, 'W') + " (marked)", "  Style : Regular", "  Size : 10"}},
        {"Staple4 reads as Off, unmarked with an Off default", "ND_D010_StapleInMenu", {{"StapleInMenu", u"Staple4"}}, {},
         {"StapleInMenu : StapleInMenu Off"}},
        {"another staple", "ND_D010_StapleInMenu", {{"StapleInMenu", u"Left"}}, {},
         {"*StapleInMenu : StapleInMenu Left (marked)"}},
        {"a coil punch reads as None", "ND_D010_PunchHoleInMenu", {{"PunchHoleInMenu", u"CoilPunch"}}, {},
         {"PunchHoleInMenu : PunchHoleInMenu None"}},
        {"a position on one line", "RBN_D013_HolePunch", {{"PunchPosition", u"Left"}}, {},
         {"*PunchPosition : Left Top (marked)"}},
        {"a profile by its file", "EDT_ProfileMonitor", {{"MonitorICCSetting", u"mine.icc"}},
         {{"ProfileMonitor", "FileName"}}, {"*ProfileMonitor : mine.icc (marked)"}},
        {"a profile by its option", "EDT_ProfileMonitor", {{"ProfileMonitor", u"Auto"}}, {{"ProfileMonitor", "Auto"}},
         {"*ProfileMonitor : ProfileMonitor Auto (marked)"}},
        {"two pages a sheet in words of their own", "EDT_ImageOrder", {{"ImageOrder", u"Regular_Horz"}},
         {{"MultipleUp", "2Up"}}, {"*ImageOrder : Left First (marked)"}},
        {"another order with two pages a sheet", "EDT_ImageOrder", {{"ImageOrder", u"Vert"}}, {{"MultipleUp", "2Up"}},
         {"*ImageOrder : ImageOrder Vert (marked)"}},
        {"an empty header font", "EDT_HFFont", {{"HFFont", u""}}, {}, {"HFFont : Sans"}},
        {"a header font", "EDT_HFFont", {{"HFFont", u"Serif"}}, {}, {"*HFFont : Serif (marked)"}},
        {"separator places", "EDT_SeparatorLocations", {{"SeparatorLocation03", u"5"}, {"SeparatorLocation07", u"9"}},
         {}, {"*SeparatorLocations : 5,9 (marked)"}},
        {"no separator places", "EDT_SeparatorLocations", {}, {}, {"SeparatorLocations : "}},
        {"the mixed sizes by the paper's partner", "EDT_MixPageSize", {{"PaperSize", u"A3"}}, {},
         {"*MixPageSize : PaperSize A4 (marked)"}},
        {"a paper without a partner", "EDT_MixPageSize", {{"PaperSize", u"Letter"}}, {}, {"*MixPageSize :  (marked)"}},
        {"a set's paper while margins are given per paper", "EDT_MarginsEntry1_PaperSize",
         {{"SpecifyMargins", u"On"}, {"SpecifyMarginsPaperSize", u"On"}, {"MarginsEntry1_PaperSize", u"A4"}}, {},
         {"*MarginsEntry1_PaperSize A4 (marked)"}},
        {"no set while the favourite gives no margins", "EDT_MarginsEntry1_PaperSize",
         {{"SpecifyMargins", u"Off"}, {"SpecifyMarginsPaperSize", u"On"}, {"MarginsEntry1_PaperSize", u"A4"}}, {}, {}},
        {"no set while it is unused", "EDT_MarginsEntry1_PaperSize",
         {{"SpecifyMargins", u"On"}, {"SpecifyMarginsPaperSize", u"On"}}, {}, {}},
        {"no buffer check on this system", "ND_T007_CheckBufferSize_Favorite", {}, {}, {}},
        {"the trim width as the rest of half the long edge", "EDT_TrimWidth", {{"TrimWidth", u"85"}},
         {{"Units", "Millimeter"}}, {"*TrimWidth : 140.0 (marked)"}},
        {"the finishing length of the model's size, marked by it", "EDT_FinishingSizeLength", {},
         {{"Units", "Millimeter"}}, {"*FinishingSizeLength : 297.0 (marked)"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CNodeItem_Favorite> node = Node(c.layout, c.settings, c.model);
        // An empty list is met by a null node only; a node with no text would fail here. The loop
        // goes on because there is nothing further to compare.
        if (c.expected.empty()) {
            EXPECT_EQ(node, nullptr) << "no node";
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Shown(*node), c.expected);
    }
}

TEST_F(FavoriteValueLineTest, TheCreatorPicksTheClassByFeatureLayoutAndInputType)
{
    struct CCase
    {
        const char* layout;
        const char* inputType; // null: none
        const std::type_info& expected;
    };
    // The first four rows keep the same control and vary only the input type: none and an unknown
    // one both fall back to plain text. The colour row has the Integer type and still gets the
    // colour class, so a specific match goes before the input type.
    const CCase cases[] = {
        {"EDT_CreepSize", nullptr, typeid(CNodeItem_Favorite_Text)},
        {"EDT_CreepSize", "Integer", typeid(CNodeItem_Favorite_Number)},
        {"EDT_CreepSize", "PickOne", typeid(CNodeItem_Favorite_PickOne)},
        {"EDT_CreepSize", "Other", typeid(CNodeItem_Favorite_Text)},
        {"EDT_wmColor", "Integer", typeid(CNodeItem_Favorite_Color)},
        {"EDT_LowDensity_Black", nullptr, typeid(CNodeItem_Favorite_Density)},
        {"ND_D010_StapleInMenu", nullptr, typeid(CNodeItem_Favorite_StapleInMenu_AtMixedSizeSettings)},
        {"RBN_D013_HolePunch", nullptr, typeid(CNodeItem_Favorite_PunchHolePositionAndStaplePosition)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + (c.inputType ? c.inputType : "none"));
        std::string feature;
        ASSERT_TRUE(m_model.data.GetFeature(c.layout, feature));
        // Sets or removes the attribute for each row, because SetUp gives CreepSize the Integer
        // type and an earlier row may have left another one behind.
        if (c.inputType) m_model.table.featureAttributes[{feature, "*InputType:"}] = {c.inputType};
        else m_model.table.featureAttributes.erase({feature, "*InputType:"});
        const std::unique_ptr<CNodeItem_Favorite> node = Node(c.layout, {});
        ASSERT_NE(node, nullptr);
        // Applied to a reference to a polymorphic object, typeid yields the class actually
        // created, so a derived class standing in for the expected one would be noticed.
        const CNodeItem_Favorite& made = *node;
        EXPECT_EQ(std::type_index(typeid(made)), std::type_index(c.expected));
    }
    // Filtered entries are no nodes at all.
    CFavNodeCreator creator(&m_info, &m_model.data, m_cache.get());
    // Here the creator itself must return null, without InitControl being involved. Copies makes
    // an ordinary line elsewhere in the layout, so its feature name alone cannot be what rules out
    // the two entries that carry it.
    for (const FavNodeEntry& entry : {FavNodeEntry{2, "BTN_Edit", "OpenEdit", "DLG_D048_EditSetting"},
                                      FavNodeEntry{9, "CMB_T003_SelectFavoriteName", "Copies", ""},
                                      FavNodeEntry{9, "LST_T017_DualColorHue", "Copies", ""},
                                      FavNodeEntry{26, "MNU_Mark", "", "MN_SelectWatermark"}})
        EXPECT_EQ(creator.CreateNode(m_host.window, entry, m_tree, nullptr), nullptr) << entry.layoutName;
}

TEST_F(FavoriteValueLineTest, TheDocumentMonitorsSwitchIsANodeOnlyWhereItsClientIsInstalled)
{
    (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, plvtest::kJobMonitorKey);
    // The registry key is removed first, so a key left by an earlier run cannot make the node
    // appear.
    EXPECT_EQ(Node("ND_T007_UseDocumentMonitor_Favorite", {}), nullptr) << "no client";
    // A fatal failure inside a helper ends only that helper. The wrapper ends the test as well,
    // since the remaining checks mean nothing without the installed client.
    ASSERT_NO_FATAL_FAILURE(plvtest::InstallJobMonitor());
    const std::unique_ptr<CNodeItem_Favorite> node = Node("ND_T007_UseDocumentMonitor_Favorite", {});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(WStringToUtf8(node->Name()), "UseDocumentMonitor : Off");
    (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, plvtest::kJobMonitorKey);
}

TEST_F(FavoriteValueLineTest, AWatermarkEntryIsANodeOnlyWithAWatermarkToShow)
{
    // Works without a cache: the decision rests on the model's current wmName, which is empty for
    // the first call and "Draft" for the second.
    CFavNodeCreator creator(&m_info, &m_model.data, nullptr);
    const FavNodeEntry edit{kFavLayoutNode, "ND_T014_OpenEditWatermark", "wmName", ""};
    m_model.table.options["wmName"] = "";
    EXPECT_EQ(creator.CreateNode(m_host.window, edit, m_tree, nullptr), nullptr);
    m_model.table.options["wmName"] = "Draft";
    EXPECT_NE(creator.CreateNode(m_host.window, edit, m_tree, nullptr), nullptr);
}

// A list of two pages, packed as the model keeps it.
class CTwoPages : public CSP_ListViewDisplayInfo
{
public:
    // Puts one cover and one exception element straight into the base class's list, so the rows
    // below cover two kinds of page with different texts.
    CTwoPages()
    {
        m_elements.push_back(std::make_unique<CSP_CoverElement>("Both", "A4", "White", "Plain", "Blank", "On",
                                                                "Millimeter", 0, 0, 1, 0));
        m_elements.push_back(std::make_unique<CSP_ExceptionElement>("A5", "White", "Plain", "None", "Millimeter", 3,
                                                                    5, 0, 0, 0));
    }
};

TEST_F(FavoriteValueLineTest, TheSpecialPagesAreTheRowsOfTheFavouritesListAndTheirBranchIsOpen)
{
    CTwoPages pages;
    UINT32 size = 0;
    const BYTE* packed = pages.GetSummaryData(&size);
    ASSERT_GT(size, 0u);
    // Copies the packed bytes into the model's own data. No favourite is stored or selected in
    // this test; the nodes find the list through the model.
    m_model.table.featureData["SpecialPagesSummary"].assign(packed, packed + size);
    // Two lists live in the same map: key 0 is the sheet's and key 1 the one filled for the
    // favourite. The sheet's count is taken before the node is built, so that mixing up the keys
    // shows at the end.
    const INT sheetKey = 0;
    CSP_ListViewDisplayInfo* sheet = GetSPDisplayInfo(GetSPDisplayInfoMap(), &sheetKey);
    const size_t sheetElements = sheet->GetElementCount();
    m_cache = std::make_unique<CFavoriteDataCache>(&m_model.data);
    CFavNodeCreator creator(&m_info, &m_model.data, m_cache.get());
    // A tab entry has no layout or feature name; the tab's name in the last field is what leads to
    // the special-pages class.
    const FavNodeEntry tab{kFavLayoutTab, "", "", "TAB_T010_SpecialPages"};
    std::unique_ptr<CNodeItem_Favorite> top = creator.CreateNode(m_host.window, tab, m_tree, nullptr);
    ASSERT_NE(dynamic_cast<CNodeItem_Favorite_SpecialPages*>(top.get()), nullptr);
    ASSERT_TRUE(top->InitControl(nullptr));
    EXPECT_EQ(WStringToUtf8(top->Name()), "Output");
    ASSERT_EQ(top->GetChildren().size(), 2u) << "one line per page of the list";
    const INT favoriteKey = 1;
    // Read only after InitControl, which fills this list. Children and rows must have the same
    // order, as they are compared by index.
    const auto& rows = GetSPDisplayInfo(GetSPDisplayInfoMap(), &favoriteKey)->GetElements();
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::u16string line = top->GetChildren()[i]->Name();
        EXPECT_EQ(line, rows[i]->GetPageText(&m_model.data) + u" : " + rows[i]->GetKindText(&m_model.data) + u" : " +
                            rows[i]->GetSummary(&m_model.data));
        EXPECT_NE(line.front(), u'*');
    }
    // A branch takes over marks and expands only on insertion, so the two checks that follow would
    // be premature before this call.
    top->InsertItem(TVI_ROOT);
    EXPECT_TRUE(top->IsMarked());
    TVITEMW state{};
    state.mask = TVIF_STATE;
    state.hItem = top->GetItemHandle();
    state.stateMask = TVIS_EXPANDED;
    SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_TRUE(state.state & TVIS_EXPANDED) << "a branch with pages is open though no line is marked";
    EXPECT_EQ(sheet->GetElementCount(), sheetElements) << "the sheet's own list is not touched";
}

TEST_F(FavoriteValueLineTest, TheSpecialPagesOfAFavouriteWithoutAnyLeaveTheSheetsListAlone)
{
    const INT sheetKey = 0;
    CSP_ListViewDisplayInfo* sheet = GetSPDisplayInfo(GetSPDisplayInfoMap(), &sheetKey);
    const size_t sheetElements = sheet->GetElementCount();
    m_cache = std::make_unique<CFavoriteDataCache>(&m_model.data);
    CNodeItem_Favorite_SpecialPages top(&m_info, &m_model.data, m_host.window, "TAB_Main", m_tree, m_cache.get(),
                                        nullptr);
    // Unlike a value node with nothing to show, this branch accepts initialisation when it has no
    // pages. It then has no children and no mark, and the sheet's list under key 0 keeps its
    // length.
    EXPECT_TRUE(top.InitControl(nullptr)) << "kept without elements";
    EXPECT_TRUE(top.GetChildren().empty());
    EXPECT_FALSE(top.IsMarked());
    EXPECT_EQ(sheet->GetElementCount(), sheetElements);
}

} // namespace
} // namespace Zqpf
