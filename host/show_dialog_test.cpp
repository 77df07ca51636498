// Every tab, page and dialog of the sample printer's layout shown as the main job shows it, in
// process: the listing, the picture, and the settings left as they were.

#include "host/show_dialog.h"

#include "host/sample_settings.h"

#include "framework/model/layout/CLayoutHandler.h"

#include "platform/sync.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace plvhost {
namespace {

// The tabs, pages and dialogs the layout's sheets name, from the layout itself.
std::vector<std::string> LayoutDisplays()
{
    CSampleSettings model;
    std::string error;
    EXPECT_TRUE(model.Open(false, &error)) << error;
    Zqpf::CLayoutHandler layout;
    layout.Initialize(model.Description(), &model.Manager());
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Zqpf::CLayoutHierarchyRecord& record : layout.GetHierarchy()) {
        const INT kind = layout.GetLayoutTypeID(record.name);
        if (kind >= 1 && kind <= 4 && seen.insert(record.name).second) names.push_back(record.name);
    }
    return names;
}

// Every "-> Feature = value" of a listing, and the option its list shows selected.
struct CListed
{
    std::string value;
    std::string selected;
};
std::map<std::string, CListed> Listed(const CShowDialogResult& result)
{
    std::map<std::string, CListed> listed;
    std::string feature;
    for (const std::string& line : result.lines) {
        if (line.rfind("    options: ", 0) == 0) {
            const size_t open = line.find('[');
            if (open != std::string::npos && !feature.empty())
                listed[feature].selected = line.substr(open + 1, line.find(' ', open) - open - 1);
            continue;
        }
        feature.clear();
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const size_t equals = line.find(" = ", arrow);
        feature = line.substr(arrow + 4, equals - arrow - 4);
        listed[feature].value = line.substr(equals + 3, line.find(" | ", equals) - equals - 3);
    }
    return listed;
}

bool HasLine(const CShowDialogResult& result, const std::string& start)
{
    for (const std::string& line : result.lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

TEST(ShowDialogTest, EveryTabPageAndDialogOfTheSampleLayoutShows)
{
    const std::vector<std::string> names = LayoutDisplays();
    ASSERT_EQ(names.size(), 10u) << "six tabs, three dialogs and the About page";
    const std::filesystem::path folder = std::filesystem::path(plvtest::Root()) / "pictures";
    std::filesystem::create_directories(folder);

    CSampleSettings current;
    std::string error;
    ASSERT_TRUE(current.Open(false, &error)) << error;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string png = (folder / (name + ".png")).string();
        CShowDialogResult result;
        ASSERT_TRUE(ShowDialog(name, png, &result, &error)) << error;
        EXPECT_NE(result.heading.find(name), std::string::npos);
        EXPECT_FALSE(result.lines.empty()) << "every display of the sample has controls";
        EXPECT_EQ(std::system(("pngcheck -q '" + png + "' >/dev/null").c_str()), 0) << "a valid picture";
        EXPECT_FALSE(std::filesystem::exists(png + ".partial-" + std::to_string(GetCurrentProcessId())));
        // What each list shows selected is the feature's current option, as --features shows it.
        for (const auto& [feature, listed] : Listed(result)) {
            SCOPED_TRACE(feature);
            std::string option;
            if (listed.value == "(hidden)" || listed.value == "(no value)") continue;
            ASSERT_EQ(current.Manager().GetOptionString(feature, option), S_OK);
            EXPECT_EQ(listed.value, option.empty() ? "\"\"" : option);
            if (!listed.selected.empty()) {
                EXPECT_EQ(listed.selected, option);
            }
        }
    }
}

TEST(ShowDialogTest, TheBasicTabListsEachControlWithItsClass)
{
    CShowDialogResult result;
    std::string error;
    ASSERT_TRUE(ShowDialog("TAB_T001_Basic", "", &result, &error)) << error;
    EXPECT_EQ(result.heading, "Tab TAB_T001_Basic \"Basic\" of the printer \"PLV Aurora C4530 MFP\"");
    for (const char* start : {"GRP_T001_Paper CStaticTextWithGroup -> PaperGroupTitle",
                              "CMB_T001_PaperSize CComboBox -> PaperSize = A4 | text ",
                              "RBS_T001_Orientation CRadioButtons -> Orientation = ",
                              "SPN_T001_Copies CSpinEditBox -> Copies = 1 | text \"1\" | shown",
                              "CMB_T001_MultipleUp CIconicComboBox -> MultipleUp = "})
        EXPECT_TRUE(HasLine(result, start)) << start;
}

TEST(ShowDialogTest, ASecretShowsHiddenAndTheButtonsHaveTheirActions)
{
    CShowDialogResult result;
    std::string error;
    ASSERT_TRUE(ShowDialog("DLG_D001_SecurePrint", "", &result, &error)) << error;
    EXPECT_TRUE(HasLine(result, "EDT_D001_SecurePrintPasscode CEditBox -> SecurePrintPasscode = (hidden) | text (hidden)"));
    EXPECT_TRUE(HasLine(result, "BTN_D001_OK CButton -> OK = (no value) | text \"OK\" | shown"));
    EXPECT_TRUE(HasLine(result, "BTN_D001_Cancel CButton -> Cancel = (no value) | text \"Cancel\" | shown"));
    ASSERT_TRUE(ShowDialog("TAB_T003_JobControl", "", &result, &error)) << error;
    EXPECT_TRUE(HasLine(result, "BTN_T003_SecurePrint CButton -> OpenSecurePrint = (no value) | text \"Secure Print...\""));
}

TEST(ShowDialogTest, TheAdvancedTabShowsItsTreeOfItems)
{
    CShowDialogResult result;
    std::string error;
    ASSERT_TRUE(ShowDialog("TAB_T007_Advanced", "", &result, &error)) << error;
    EXPECT_EQ(result.heading, "Tab TAB_T007_Advanced \"Advanced\" of the printer \"PLV Aurora C4530 MFP\"");
    const std::vector<std::string> expected = {
        "  Paper/Output | shown",
        "    Paper Size -> PaperSize = A4 | shows \"A4 (210 x 297 mm)\" | shown",
        "    Collate -> Collate = On | shows \"On\" | shown",
        "  Color Mode -> OutputColor = Auto | shows \"Auto Color\" | extension check box TonerSave = Off | shown",
        "  Sheet Marks -> SheetMarks = Off | shows \"Off\" | shown",
        "  Sheets per Subset -> SheetsPerSubsets = 5 | shown",
        "  Secure Print -> OpenSecurePrint = (no value) | button | shown",
        "  Help -> Help = (no value) | button | shown",
        "  Defaults -> Defaults = (no value) | button | shown",
    };
    ASSERT_GE(result.lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(result.lines.begin(), result.lines.begin() + 9), expected);
}

TEST(ShowDialogTest, OnlyTabsPagesAndDialogsOfTheLayoutAreShown)
{
    struct CCase
    {
        const char* name;
        const char* error;
    };
    const CCase cases[] = {
        {"TAB_T001_Nothing", "the layout of the sample printer holds no item \"TAB_T001_Nothing\""},
        {"tab_t001_basic", "the layout of the sample printer holds no item \"tab_t001_basic\""},
        {"CMB_T001_PaperSize", "\"CMB_T001_PaperSize\" is no tab, page or dialog of the layout"},
        {"MNU_T002_FinishingPresets", "\"MNU_T002_FinishingPresets\" is no tab, page or dialog of the layout"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CShowDialogResult result;
        std::string error;
        EXPECT_FALSE(ShowDialog(c.name, "", &result, &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

} // namespace
} // namespace plvhost
