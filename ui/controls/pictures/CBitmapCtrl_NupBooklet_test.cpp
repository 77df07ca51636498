/*
 * Pins the numbering of the layout pictures at two levels. The free functions come first: the two
 * code maps and the booklet table are compared with literal ids, then checked for gaps and
 * repeats. After that the class itself turns settings into an id. Its fixture puts a table of
 * plain option strings behind the data manager; each case starts again from the same base options,
 * lays its few settings over them and asks one long-lived picture object for its id, so a result
 * must depend on the current settings alone.
 */
#include "ui/controls/pictures/CBitmapCtrl_NupBooklet.h"

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace Zqpf {
namespace {

TEST(CBitmapCtrlNupBookletTest, TheCodeMapsNumberTheirCodesAsTheLayoutLibraryDoes)
{
    const CPictureCodeMap layout = MakeLayoutPictureCodes();
    const CPictureCodeMap posters = MakePosterPictureCodes();
    EXPECT_EQ(layout.size(), 680u);
    EXPECT_EQ(posters.size(), 80u);
    struct CCase
    {
        const char* code;
        INT id;
    };
    // The ids show the stride of each part of a code. In the N-up range the codes beginning with C
    // take 40300 to 40511 and those beginning with M take 40512 to 40723, 212 each and 424
    // together. In the booklet range a final B adds 1, so CBPLCNN is 40028 and CBPLCNNB 40029. The
    // last code of each range is included, because a part left out or put in another order would
    // shift it.
    const CCase layoutCases[] = {
        {"CBPLCNN", 40028}, {"CBPLCNNB", 40029}, {"CHPLCNN", 40060}, {"CBLLCNN", 40092}, {"MHLRSHRB", 40283},
        {"C1PNNN", 40300},  {"C1PNNR", 40301},   {"C1LNNR", 40303},  {"C2PNNN", 40304},  {"C4PNNN", 40320},
        {"C4PCNN", 40324},  {"C6PNNN", 40352},   {"C6LQBR", 40383},  {"CCLQBR", 40511},  {"M1PNNN", 40512},
        {"MCLQBR", 40723},
    };
    for (const CCase& c : layoutCases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(layout.count(c.code), 1u);
        EXPECT_EQ(layout.at(c.code), c.id);
    }
    // CPL2NN lies 20 after CPP2NN, so one orientation takes twenty codes; four such blocks make
    // the 80 ids, ending with MBL14NR at 21079.
    const CCase posterCases[] = {
        {"CPP2NN", 21000}, {"CPP12CR", 21015}, {"CPP13NR", 21017}, {"CPL2NN", 21020}, {"MBL14NR", 21079}};
    for (const CCase& c : posterCases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(posters.count(c.code), 1u);
        EXPECT_EQ(posters.at(c.code), c.id);
    }
    EXPECT_EQ(posters.count("CPP13CN"), 0u) << "a strip has no crop marks";
    EXPECT_EQ(layout.count("C2PCNN"), 0u) << "two pages know no vertical order";
    // Each range is filled without a gap and no id is given twice.
    const auto ids = [](const CPictureCodeMap& codes) {
        // A set drops repeated ids, so a set as large as its map proves that no two codes share a
        // picture.
        std::set<INT> out;
        for (const auto& [code, id] : codes) out.insert(id);
        return out;
    };
    const std::set<INT> layoutIds = ids(layout);
    const std::set<INT> posterIds = ids(posters);
    EXPECT_EQ(layoutIds.size(), 680u);
    // Lowest 21000, highest 21079 and 80 distinct values together leave no room for a gap.
    EXPECT_EQ(*posterIds.begin(), 21000);
    EXPECT_EQ(*posterIds.rbegin(), 21079);
    EXPECT_EQ(posterIds.size(), 80u);
    // The loop visits 696 ids, of which the 16 from 40284 to 40299 must be absent, leaving the 680
    // of the map. The two folding pictures, 40284 and 40285, lie in that hole: they are constants
    // and have no code.
    for (INT id = 40028; id <= 40723; ++id)
        EXPECT_EQ(layoutIds.count(id), (id < 40284 || id >= 40300) ? 1u : 0u) << id;
}

TEST(CBitmapCtrlNupBookletTest, TheBookletNupTableHoldsItsIdsInIndexOrder)
{
    const CBookletNupIds& ids = BookletNupPictureIds();
    struct CCase
    {
        size_t index;
        INT id;
    };
    // The first 48 entries belong to two pages per side. Only orders 0 and 2 have pictures there:
    // indices 0 to 11 and 24 to 35 hold 14000 to 14023, while 12 to 23 and 36 to 47 hold 0. From
    // index 48 on the ids run without holes, so index 191 is 14024 + 143 = 14167.
    const CCase cases[] = {{0, 14000}, {11, 14011}, {12, 0},      {23, 0},      {24, 14012},
                           {35, 14023}, {36, 0},    {47, 0},      {48, 14024},  {191, 14167}};
    for (const CCase& c : cases) EXPECT_EQ(ids[c.index], c.id) << c.index;
}

class CNupBookletPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data manager reads its options from the table, so whatever a test writes to
        // t.options is what the picture sees on its next call.
        model.data.SetDeviceModelMgr(&t);
        t.options = {{"PageLayout", "None"},       {"MultipleUp", "None"},    {"OutputColor", "Auto"},
                     {"Orientation", "Portrait"},  {"ImageOrder", "Regular_Horz"}, {"DrawOutlines", "Off"},
                     {"ImageRotation", "Off"},     {"BookletFinishing", "Off"}, {"BindEdge", "LeftTop"},
                     {"Divide", "NoSubsets"},      {"PosterMode", "2x2"},     {"PosterCropMarks", "Off"}};
    }
    plvtest::CControlsModel model;
    // Refers into model and therefore has to be declared after it.
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

TEST_F(CNupBookletPictureTest, ChoosesItsPictureByTheLayoutAndItsCode)
{
    using CSettings = std::map<std::string, std::string>;
    struct CCase
    {
        const char* name;
        CSettings settings;
        INT id;
    };
    // Several cases change a setting that must have no effect. Outlines on a single page still
    // give 40301, the id of C1PNNR, and a vertical order with two pages still gives 40304. For the
    // last booklet entry the index is 48 x 3 + 12 x 3 + 6 x 1 + 2 x 2 + 1 = 191, hence 14167. The
    // unknown poster mode does not give 0 but falls back to a mode that has a picture.
    const CCase cases[] = {
        {"one page", {}, 40300},
        {"one page turned with the document", {{"ImageRotation", "Portrait"}, {"DrawOutlines", "On"}}, 40301},
        {"rotation of all pages", {{"ImageRotation", "All"}, {"Orientation", "Landscape"}}, 40303},
        {"two pages, vertical order is the horizontal one", {{"MultipleUp", "2Up"}, {"ImageOrder", "Regular_Vert"}}, 40304},
        {"four pages, vertical", {{"MultipleUp", "4Up"}, {"ImageOrder", "Regular_Vert"}}, 40324},
        {"six pages", {{"MultipleUp", "6Up"}}, 40352},
        {"grey", {{"OutputColor", "Gray"}}, 40512},
        {"an unknown page count", {{"MultipleUp", "3Up"}}, 0},
        {"booklet dialog open, folding", {{"IsOpenBookletCreationDialog", "True"}, {"BookletLayout", "Off"},
                                          {"BookletFinishing", "Fold"}}, 40284},
        {"booklet dialog open, fold and staple", {{"IsOpenBookletCreationDialog", "True"}, {"BookletLayout", "Off"},
                                                  {"BookletFinishing", "FoldAndStaple"}}, 40285},
        {"booklet dialog open, no finishing: the N-up code", {{"IsOpenBookletCreationDialog", "True"},
                                                              {"BookletLayout", "Off"}}, 40300},
        {"booklet dialog open with a booklet layout", {{"IsOpenBookletCreationDialog", "True"},
                                                       {"BookletLayout", "On"}, {"BookletFinishing", "Fold"}}, 40300},
        {"booklet", {{"PageLayout", "Booklet"}}, 40028},
        {"booklet with outlines", {{"PageLayout", "Booklet"}, {"DrawOutlines", "On"}}, 40029},
        {"booklet folded", {{"PageLayout", "Booklet"}, {"BookletFinishing", "Fold"}}, 40060},
        {"booklet, all of it", {{"PageLayout", "Booklet"}, {"OutputColor", "Gray"}, {"BookletFinishing", "FoldAndStaple"},
                                {"Orientation", "Landscape"}, {"BindEdge", "RightTop"}, {"Divide", "AutoSubsets"},
                                {"ImageRotation", "All"}, {"DrawOutlines", "On"}}, 40283},
        {"booklet of two pages a side", {{"PageLayout", "Booklet"}, {"MultipleUp", "2Up"}}, 14000},
        {"booklet of two pages, vertical", {{"PageLayout", "Booklet"}, {"MultipleUp", "2Up"},
                                            {"ImageOrder", "Regular_Vert"}}, 0},
        {"booklet of eight, last entry", {{"PageLayout", "Booklet"}, {"MultipleUp", "8Up"}, {"ImageOrder", "Converse_Vert"},
                                          {"Orientation", "Landscape"}, {"BookletFinishing", "Fold"}, {"DrawOutlines", "On"}}, 14167},
        {"poster", {{"PageLayout", "Poster"}}, 21000},
        {"poster strip", {{"PageLayout", "Poster"}, {"PosterMode", "1x3"}, {"ImageRotation", "Portrait"}}, 21017},
        {"poster strip with crop marks", {{"PageLayout", "Poster"}, {"PosterMode", "1x3"}, {"PosterCropMarks", "On"}}, 0},
        {"poster of an unknown mode", {{"PageLayout", "Poster"}, {"PosterMode", "5x5"}, {"Orientation", "Landscape"},
                                       {"OutputColor", "Gray"}}, 21068},
    };
    // No dialog window is passed: choosing the id needs the settings only.
    CBitmapCtrl_NupBooklet picture(&info, &model.data, nullptr, "BMP_T006_BookletFinishingBitmap");
    const std::map<std::string, std::string> base = t.options;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Restoring the whole map also removes features that the base lacks, such as
        // "IsOpenBookletCreationDialog", which would otherwise leak from one case into the next.
        t.options = base;
        for (const auto& [feature, option] : c.settings) t.options[feature] = option;
        EXPECT_EQ(picture.GetBitmapId(), c.id);
    }
    t.options = base;
    // Erased rather than set to an empty option, so that reading the layout finds nothing. The
    // base's 2x2 portrait poster then gives the same 21000 as the plain poster case.
    t.options.erase("PageLayout");
    EXPECT_EQ(picture.GetBitmapId(), 21000) << "an unreadable layout is a poster";
    EXPECT_TRUE(picture.NeedsRedraw(false, false));
}

} // namespace
} // namespace Zqpf
