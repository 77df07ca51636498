/*
 * Tests the finishing preview from the settings table through to the pixels in a real dialog. One
 * fixture keeps settings in a fake device model, fills a FinishingPreviewState from them and
 * compares the resulting layers as plain rows, while table tests write the record's codes directly
 * to reach single rows. A derived fixture adds a dialog and optional tool tip, so that repainting,
 * composed colours and icon summaries can be read back from the windows. The remaining tests cover
 * the text control that writes the output bin, and the code table of the mixed-size picture. Cases
 * share the settings table, so each one resets the entries it depends on before it reads a result.
 */
#include "ui/featurectrls/previews/CBitmapCtrl_MixBitmap_KVL.h"
#include "ui/featurectrls/previews/CFinishingBitmap.h"
#include "ui/featurectrls/previews/finishing_layers.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/constraints/CCstHandler_OutputBin.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"

#include "platform/controls/commctrl.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Zqpf {
namespace {

using CSettings = std::map<std::string, std::string>;
using CLayerRow = std::tuple<INT, INT, INT, INT>; // id, x, y, kind
using CLayerRows = std::vector<CLayerRow>;

// The resource numbers tie these rules to the dialog template: 200 is the picture that
// GetDlgItem(dialog, 200) fetches below, and 201 is the output-bin text. The control names must
// match the strings passed to the constructors.
const std::string kPreviewLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_Previews
{
    *Bitmap: BMP_T013_FinishingBitmap
    {
        *Resource: RESDLL.Layouts.200
        *Feature: FinishingPreview
    }
    *StaticText: TXT_T016_OutputBin
    {
        *Resource: RESDLL.Layouts.201
        *Feature: OutputBin
    }
}
)";

// Answers TRUE to WM_INITDIALOG so that the dialog manager sets the default focus. FALSE for
// everything else leaves the message to default dialog handling, so the controls under test are
// driven only by the calls the tests make.
INT_PTR PreviewsProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The settings of a simple job: one portrait page a sheet, one-sided, colour, nothing added.
const CSettings kPlainJob = {
    {"NupOrientation", "Auto"},     {"Orientation", "Portrait"},    {"Collate", "Off"},
    {"Duplex", "None"},             {"ColorSwitch", "Color"},       {"OutputColor", "Auto"},
    {"OHPInsertEnabled", "Off"},    {"MultipleUp", "None"},         {"ImageOrder", "Regular_Horz"},
    {"DrawOutlines", "Off"},        {"PageLayout", "None"},         {"PosterMode", "2x2"},
    {"PosterCropMarks", "Off"},     {"StapleInMenu", "Off"},        {"PunchHoleInMenu", "None"},
    {"BindEdge", "LeftTop"},        {"Divide", "NoSubsets"},        {"ImageRotation", "Off"},
    {"OHPInsertPrint", "Blank"},    {"BookletFinishing", "Off"},    {"BannerSheet", "Off"},
    {"AddFrontCover", "Off"},       {"PrintOnFrontCover", "Off"},   {"AddBackCover", "Off"},
    {"InsertSeparators", "Off"},    {"FormOverlay", "Off"},         {"EnableMixSizePrint", "False"},
    {"FoldingType", "Off"},         {"ZFoldHalfSheet", "Off"},      {"ZFoldHalfSheetOrientation", "LeftBind"},
    {"EnablePerfectBinding", "False"}, {"PDLKind", "PCL"},          {"FinishingPreview", "On"},
};

// The icons of the plain job: rotation off on a portrait document, not collated.
const CLayerRows kPlainIcons = {{24157, 2, 0, 2}, {24165, 2, 32, 2}};

// Flattens the layers into tuples, because the list holds its layers through pointers and
// comparing those would compare addresses. The order is kept: it is the order of drawing, so a
// swapped pair of layers fails a comparison.
CLayerRows Rows(const CBitmapLayers& layers)
{
    CLayerRows rows;
    for (const auto& layer : layers) rows.emplace_back(layer->bitmapId, layer->x, layer->y, layer->kind);
    return rows;
}

// Takes the first list by value and appends to that copy, so shared constants such as kPlainIcons
// stay unchanged and calls can be nested.
CLayerRows Join(CLayerRows first, const CLayerRows& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Keeps one settings table behind both the facade and the device model. The reference t binds to
// model.table, so model has to be declared before it.
class CFinishingPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Points the facade at the fake table, so a test changes what the preview reads just by
        // assigning to t.options.
        model.data.SetDeviceModelMgr(&t);
        t.options = kPlainJob;
    }
    // Starts from the plain job each time, so nothing leaks from one table case into the next. A
    // change of {"Collate", "On"} therefore gives the plain job with only that one option
    // different.
    void Use(const CSettings& changes)
    {
        t.options = kPlainJob;
        for (const auto& [feature, option] : changes) {
            // The marker removes the entry instead of storing a text, so a read of that feature
            // fails; a stored empty or odd text would still be readable.
            if (option == "<unreadable>")
                t.options.erase(feature);
            else
                t.options[feature] = option;
        }
    }
    // Runs the whole path for one case: settings, record, layers, rows. The printer kind is passed
    // separately because the record has no field for it.
    CLayerRows LayersOf(const CSettings& changes)
    {
        Use(changes);
        FinishingPreviewState state;
        // EXPECT and not ASSERT, since a fatal gtest assertion returns without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(CollectPreviewState(&model.data, &state));
        CBitmapLayers layers;
        BuildFinishingLayers(state, t.options["PDLKind"], layers);
        return Rows(layers);
    }
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
};

// Each case names only its difference from the plain job and lists the complete result, so an
// extra layer fails as surely as a missing one. The group for the sheet comes first and the icons
// last.
TEST_F(CFinishingPreviewTest, LaysItsLayersFromTheSettings)
{
    // The sheet, the page on it and the page's frame, in drawing order. The frame, 23427, is the
    // layer that the monochrome cases lose.
    const CLayerRows plainSheet = {{23301, 95, 15, 1}, {23303, 104, 24, 2}, {23427, 104, 24, 1}};
    struct CCase
    {
        const char* name;
        CSettings settings;
        CLayerRows layers;
    };
    // The icons stand in cells 32 high, four to a column, with columns 34 apart: x 2 with y 0, 32,
    // 64 and 96, then x 36 with y 0 and 32. A turned sheet changes from 23301 at 95, 15 to 23302
    // at 87, 27, which happens for a landscape document and also for a portrait one with two
    // pages. The perfect-binding case sets duplex and a staple as well, to show that neither adds
    // a layer there.
    const CCase cases[] = {
        {"a plain job", {}, Join(plainSheet, kPlainIcons)},
        {"a landscape document", {{"Orientation", "Landscape"}},
         {{23302, 87, 27, 1}, {23305, 96, 36, 2}, {23429, 96, 36, 1}, {24161, 2, 0, 2}, {24165, 2, 32, 2}}},
        {"monochrome drops the page frames", {{"ColorSwitch", "Mono"}},
         {{23301, 95, 15, 1}, {23303, 104, 24, 2}, {24157, 2, 0, 2}, {24165, 2, 32, 2}}},
        {"grey output is monochrome too", {{"OutputColor", "Gray"}},
         {{23301, 95, 15, 1}, {23303, 104, 24, 2}, {24157, 2, 0, 2}, {24165, 2, 32, 2}}},
        {"two pages side by side", {{"MultipleUp", "2Up"}},
         Join({{23302, 87, 27, 1}, {23307, 96, 36, 2}, {23431, 96, 36, 1}}, kPlainIcons)},
        {"two pages in a vertical order: no page image", {{"MultipleUp", "2Up"}, {"ImageOrder", "Regular_Vert"}},
         Join({{23302, 87, 27, 1}, {23431, 96, 36, 1}}, kPlainIcons)},
        {"six pages are drawn as thirty-two", {{"MultipleUp", "6Up"}},
         Join({{23302, 87, 27, 1}, {23419, 96, 36, 2}, {23463, 96, 36, 1}, {23471, 96, 36, 2}}, kPlainIcons)},
        {"long-edge duplex", {{"Duplex", "DuplexLongEdge"}},
         Join(plainSheet, Join({{23503, 140, 7, 1}, {23679, 145, 16, 1}, {23796, 156, 7, 2}}, kPlainIcons))},
        {"a staple at the top left", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}},
         Join(plainSheet, Join({{23806, 97, 17, 3}}, kPlainIcons))},
        {"a poster", {{"PageLayout", "Poster"}, {"PosterCropMarks", "On"}},
         Join({{24008, 93, 14, 2}, {24027, 94, 15, 2}}, kPlainIcons)},
        {"a strip of three: the normal group and the strip, no crop marks",
         {{"PageLayout", "Poster"}, {"PosterMode", "1x3"}, {"PosterCropMarks", "On"}},
         Join(plainSheet, Join({{24022, 93, 14, 2}}, kPlainIcons))},
        {"a strip of four", {{"PageLayout", "Poster"}, {"PosterMode", "1x4"}},
         Join(plainSheet, Join({{24023, 93, 14, 2}}, kPlainIcons))},
        {"a booklet", {{"PageLayout", "Booklet"}}, Join({{23842, 100, 13, 2}, {23958, 104, 22, 1}}, kPlainIcons)},
        {"a booklet of two pages a side in subsets, stapled, on another printer",
         {{"PageLayout", "Booklet"}, {"MultipleUp", "2Up"}, {"Divide", "AutoSubsets"}, {"BookletFinishing", "FoldAndStaple"}},
         Join({{23840, 138, 62, 1}, {23844, 85, 29, 2}, {23962, 104, 34, 1}, {23840, 108, 27, 1}}, kPlainIcons)},
        {"the same booklet on a KVL printer",
         {{"PDLKind", "KVL"}, {"PageLayout", "Booklet"}, {"MultipleUp", "2Up"}, {"Divide", "AutoSubsets"},
          {"BookletFinishing", "FoldAndStaple"}},
         Join({{23848, 114, 64, 2}, {23854, 114, 64, 1}, {23966, 114, 64, 1}, {23840, 138, 62, 1}, {23848, 85, 29, 2},
               {23854, 85, 29, 1}, {23966, 85, 29, 1}, {23878, 85, 29, 1}, {23840, 108, 27, 1}},
              kPlainIcons)},
        {"perfect binding alone with the icons",
         {{"EnablePerfectBinding", "True"}, {"BindingPosition", "RightBind"}, {"CoverPaperPrintingOptions", "FrontOnly"},
          {"Duplex", "DuplexLongEdge"}, {"StapleInMenu", "Staple1"}},
         Join({{28701, 97, 15, 1}}, kPlainIcons)},
        {"collated", {{"Collate", "On"}}, Join(plainSheet, {{24157, 2, 0, 2}, {24166, 2, 32, 2}})},
        {"a banner sheet at the start", {{"BannerSheet", "StartPage"}},
         Join(plainSheet, Join(kPlainIcons, {{24174, 2, 64, 1}}))},
        {"no banner sheet is as any other value", {{"BannerSheet", "None"}}, Join(plainSheet, kPlainIcons)},
        {"printed transparency inserts", {{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Printed"}},
         Join(plainSheet, Join(kPlainIcons, {{24185, 2, 64, 1}}))},
        {"a watermark", {{"wmName", "Draft"}}, Join(plainSheet, Join(kPlainIcons, {{24168, 2, 96, 2}}))},
        {"mixed sizes", {{"EnableMixSizePrint", "True"}}, Join(plainSheet, Join(kPlainIcons, {{24245, 36, 0, 2}}))},
        {"a C fold outside", {{"FoldingType", "CTriFoldSingleOutside"}},
         Join(plainSheet, Join(kPlainIcons, {{24252, 36, 32, 2}}))},
    };
    // Non-fatal checks inside a named trace let every case run and put the case's name in the
    // failure text.
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayersOf(c.settings), c.layers);
    }
}

// A feature that cannot be read matches none of the named options, so its field gets the value
// left for "anything else". Duplex is neither "None" nor "DuplexLongEdge" and becomes 3; the crop
// marks are not "Off" and become 1.
TEST_F(CFinishingPreviewTest, AnUnreadableFeatureTakesTheValueOfAnyOther)
{
    // Only these six features are removed. The rest keep their plain values, which shows that one
    // failed read does not stop the pass over the others.
    Use({{"PageLayout", "<unreadable>"}, {"MultipleUp", "<unreadable>"}, {"PosterCropMarks", "<unreadable>"},
         {"Duplex", "<unreadable>"}, {"ImageRotation", "<unreadable>"}, {"BannerSheet", "<unreadable>"}});
    FinishingPreviewState state;
    ASSERT_TRUE(CollectPreviewState(&model.data, &state));
    EXPECT_EQ(state.pageLayout, 2) << "the booklet group";
    EXPECT_EQ(state.multipleUp, 32);
    EXPECT_EQ(state.posterCropMarks, 1u);
    EXPECT_EQ(state.duplex, 3);
    EXPECT_EQ(state.imageRotation, 3);
    EXPECT_EQ(state.bannerSheet, 0);
    EXPECT_FALSE(CollectPreviewState(&model.data, nullptr));
}

// Writes the staple, punch and folding codes straight into the record, so rows can be reached
// without finding device settings that lead to each code.
TEST(FinishingLayersTest, RowsOfTheFinishersAndFoldsByTheirCodes)
{
    struct CCase
    {
        const char* name;
        WORD staple;
        WORD punch;
        BYTE holes;
        WORD sheet;
        BYTE folding;
        CLayerRows finishers; // after the sheet, pages and frames
        CLayerRows icons;     // after the plain icons
    };
    // Some codes act in two places. Staple code 9 draws the same bitmap as a single staple at the
    // top left, 23806, and also adds the mixed-size icon 24245; folding code 6 adds that icon next
    // to its fold icon 24247. Code 12 has no bitmap, yet the icons after it must still appear.
    const CCase cases[] = {
        {"staples on the left", 1, 0, 0, 1, 0, {{23804, 97, 35, 3}}, {}},
        {"bi-fold with staples on a landscape sheet", 11, 0, 0, 2, 0, {{23817, 133, 42, 3}}, {}},
        {"a row without a bitmap", 12, 0, 0, 2, 0, {}, {}},
        {"the last staple row", 15, 0, 0, 2, 0, {{23821, 107, 96, 3}}, {}},
        {"one staple of a mixed job", 9, 0, 0, 1, 0, {{23806, 97, 17, 3}}, {{24245, 36, 0, 2}}},
        {"three holes at the top", 0, 2, 2, 1, 0, {{23832, 105, 18, 3}}, {}},
        {"holes on the right share the left bitmaps", 0, 3, 0, 1, 0, {{23822, 163, 50, 3}}, {}},
        {"punching a mixed job", 0, 5, 1, 2, 0, {{23825, 90, 37, 3}}, {{24245, 36, 0, 2}}},
        {"a Z fold of a half sheet", 0, 0, 0, 1, 1, {}, {{24247, 36, 32, 2}}},
        {"a bi-fold of several sheets", 0, 0, 0, 1, 5, {}, {{24255, 36, 32, 2}}},
        {"a Z fold of mixed sizes", 0, 0, 0, 1, 6, {}, {{24245, 36, 0, 2}, {24247, 36, 32, 2}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        FinishingPreviewState state;
        // The record's zero defaults are not among the listed values for orientation, duplex or
        // pages a sheet, so the test sets a one-sided portrait job with one page itself.
        state.orientation = 1;
        state.sheetOrientation = c.sheet;
        state.duplex = 1;
        state.multipleUp = 1;
        state.imageOrder = 3;
        // Monochrome leaves out the page frame, which keeps the expected sheet group to two rows.
        state.monochrome = 1;
        state.stapleCode = c.staple;
        state.punchCode = c.punch;
        state.punchHoles = c.holes;
        state.foldingCode = c.folding;
        CBitmapLayers layers;
        BuildFinishingLayers(state, "PCL", layers);
        // Only the sheet's own bitmap follows sheetOrientation. The page stays 23303 at 104, 24
        // because it follows the document's orientation, which is portrait in every case here.
        const CLayerRows sheet = {{c.sheet == 2 ? 23302 : 23301, c.sheet == 2 ? 87 : 95, c.sheet == 2 ? 27 : 15, 1},
                                  {23303, 104, 24, 2}};
        EXPECT_EQ(Rows(layers), Join(Join(sheet, c.finishers), Join(kPlainIcons, c.icons)));
    }
}

// Checks only the duplex layers: the far edge, the marks on it and the binding, in that order.
// Compared with the plain long-edge case, staple code 5 moves the edge from x 140 to 107 and the
// binding from x 156 to 95, the other side of the sheet.
TEST(FinishingLayersTest, DuplexRowsFollowTheEdgeTheSheetAndTheFarSide)
{
    struct CCase
    {
        const char* name;
        WORD duplex;
        WORD pages;
        WORD staple;
        CLayerRow edge;
        CLayerRows marks; // none or one
        CLayerRow binding;
    };
    const CCase cases[] = {
        {"one page, short edge", 3, 1, 0, {23591, 87, 88, 1}, {{23683, 87, 88, 1}}, {23800, 87, 104, 2}},
        {"one page, long edge, staple on the far side", 2, 1, 5, {23505, 107, 7, 1}, {{23681, 110, 16, 1}},
         {23797, 95, 7, 2}},
        {"four pages, long edge", 2, 4, 0, {23527, 140, 7, 1}, {{23699, 140, 7, 1}}, {23796, 156, 7, 2}},
        {"nine pages, long edge", 2, 9, 0, {26221, 140, 7, 1}, {{26253, 140, 7, 1}}, {23796, 156, 7, 2}},
        {"nine pages, short edge", 3, 9, 0, {26237, 87, 88, 1}, {{26261, 87, 88, 1}}, {23800, 87, 104, 2}},
        {"thirty-two pages, short edge", 3, 32, 0, {23663, 160, 19, 1}, {{23763, 160, 19, 1}}, {23802, 176, 19, 2}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        FinishingPreviewState state;
        state.orientation = 1;
        // 32-up turns the sheet; 1-, 4- and 9-up keep it.
        state.sheetOrientation = c.pages == 32 ? 2 : 1;
        state.duplex = c.duplex;
        state.multipleUp = c.pages;
        state.imageOrder = 3;
        state.stapleCode = c.staple;
        CBitmapLayers layers;
        BuildFinishingLayers(state, "PCL", layers);
        // The expected run is put together in drawing order. An edge with no mark would simply
        // give a run of two rows.
        CLayerRows expected = {c.edge};
        expected.insert(expected.end(), c.marks.begin(), c.marks.end());
        expected.push_back(c.binding);
        const CLayerRows all = Rows(layers);
        // After the sheet, the pages, the frames and (32-up) the extra pages.
        const size_t first = c.pages == 32 ? 4 : 3;
        // Has to be fatal: with too few layers, the iterators in the next comparison would run
        // past the end of the list.
        ASSERT_GE(all.size(), first + expected.size());
        // Compares just the slice that starts at the first duplex layer, so staples and icons
        // drawn later do not matter here.
        EXPECT_EQ(CLayerRows(all.begin() + first, all.begin() + first + expected.size()), expected);
    }
}

// Inserts, separators, covers and the banner sheet share a single icon at 2, 64, whose id depends
// on the combination. Blank inserts alone give 24179 and a back cover alone gives 24191, but both
// together give one icon, 24209, and not two layers.
TEST(FinishingLayersTest, InsertAndCoverIconsRunThroughTheirIds)
{
    struct CCase
    {
        const char* name;
        DWORD inserts;
        BYTE printed;
        WORD separators;
        WORD back;
        WORD front;
        DWORD frontPrinted;
        BYTE banner;
        INT id; // 0: no icon
    };
    const CCase cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0, 0, 0},
        {"a banner sheet", 0, 0, 0, 0, 0, 0, 1, 24174},
        {"a blank front cover", 0, 0, 0, 0, 1, 0, 0, 24177},
        {"a back cover", 0, 0, 0, 1, 0, 0, 0, 24191},
        {"separators", 0, 0, 1, 0, 0, 0, 0, 24197},
        {"blank inserts", 1, 0, 0, 0, 0, 0, 0, 24179},
        {"blank inserts and a back cover", 1, 0, 0, 1, 0, 0, 0, 24209},
        {"printed inserts, all covers", 1, 1, 1, 1, 1, 1, 1, 24242},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        FinishingPreviewState state;
        state.orientation = 1;
        state.multipleUp = 1;
        state.monochrome = 1;
        state.pageLayout = 1; // a 3 x 3 poster keeps the group short
        // Rows are in the high byte and columns in the low byte, so 0x0303 is 3 x 3; a strip of
        // one row and four columns would be 0x0104.
        state.posterMode = 0x0303;
        state.ohpInserts = c.inserts;
        state.ohpInsertsPrinted = c.printed;
        state.separators = c.separators;
        state.backCover = c.back;
        state.frontCover = c.front;
        state.frontCoverPrinted = c.frontPrinted;
        state.bannerSheet = c.banner;
        CBitmapLayers layers;
        BuildFinishingLayers(state, "PCL", layers);
        // The poster group is one layer here because the crop marks stay at 0. The rotation and
        // collation icons come before the icon under test.
        CLayerRows expected = Join({{23990 + 4, 93, 14, 2}}, kPlainIcons);
        if (c.id) expected.emplace_back(c.id, 2, 64, 1);
        EXPECT_EQ(Rows(layers), expected);
    }
}

// --- the control in its dialog ----------------------------------------------------------------

class CFinishingPictureTest : public CFinishingPreviewTest
{
protected:
    // The base SetUp fills the settings first; names, strings and layout rules follow, and the
    // dialog is created last, so everything is in place when a test opens the control.
    void SetUp() override
    {
        CFinishingPreviewTest::SetUp();
        model.data.libraries["Layout"] = u"L.DLL";
        // The pieces of a summary: 26300 joins a name to its value, 26301 joins two such parts,
        // and the other two are words that appear in the text.
        model.data.strings = {{26300, u" = "}, {26301, u" / "}, {26302, u"On"}, {20510, u"Header/Footer"}};
        // Gives each plain feature and option its own key as display name, so a summary reads
        // "Orientation = Portrait". Options outside the plain job have no name until a test adds
        // one.
        for (const auto& [feature, option] : kPlainJob) {
            t.featureNames[feature] = Utf8ToWString(feature);
            t.optionNames[{feature, option}] = Utf8ToWString(option);
        }
        model.Rules(kPreviewLayout);
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(950), nullptr, &PreviewsProc, 0);
        ASSERT_NE(dialog, nullptr);
        MoveWindow(dialog, 0, 0, 600, 400, FALSE);
        // Gives the picture a fixed size inside the dialog. Its client area is smaller than 204 by
        // 134, because the control carries a client edge.
        MoveWindow(GetDlgItem(dialog, 200), 20, 10, 204, 134, FALSE);
    }
    // The picture was given both the tip and the dialog, so it is released first, then the tip,
    // and the window they belong to goes last.
    void TearDown() override
    {
        picture.reset();
        tip.reset();
        DestroyWindow(dialog);
    }
    // Brings the control up in the order it needs: construction, InitControl, then the refresh for
    // WM_INITDIALOG. Without tips it passes a null tool tip. The returned reference is valid until
    // TearDown or another Open replaces the picture.
    CFinishingBitmap& Open(bool withTips)
    {
        picture = std::make_unique<CFinishingBitmap>(&info, &model.data, dialog, "BMP_T013_FinishingBitmap");
        if (withTips) {
            tip = std::make_unique<CToolTip>();
            EXPECT_TRUE(tip->Create(dialog, 0));
        }
        EXPECT_TRUE(picture->InitControl(tip.get()));
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        picture->RefreshBeforeFocus(init);
        return *picture;
    }
    HWND Picture() { return GetDlgItem(dialog, 200); }
    // Reads what is on the window at that moment, in client coordinates, so a pending repaint must
    // be carried out with UpdateWindow first.
    COLORREF Pixel(int x, int y)
    {
        const HDC dc = GetDC(Picture());
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(Picture(), dc);
        return color;
    }
    // The tool's rectangle in the dialog and its text.
    std::pair<RECT, std::u16string> Tool(UINT_PTR id)
    {
        // The buffer and the structure start zeroed, so a tool with no text or area comes back as
        // an empty string and an empty rectangle. The tool is identified by window and id
        // together, so both are set before the messages are sent.
        WCHAR text[300] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = dialog;
        tool.uId = id;
        tool.lpszText = text;
        SendMessageW(tip->Window(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(tip->Window(), TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&tool));
        return {tool.rect, text};
    }

    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND dialog = nullptr;
    std::unique_ptr<CToolTip> tip;
    std::unique_ptr<CFinishingBitmap> picture;
};

TEST_F(CFinishingPictureTest, ComposesItsLayersOverThePattern)
{
    Open(false);
    // Marks the whole picture as due, and UpdateWindow then paints it before returning, so the
    // colours read below are current.
    InvalidateRect(Picture(), nullptr, TRUE);
    UpdateWindow(Picture());
    RECT client{};
    GetClientRect(Picture(), &client);
    ASSERT_GT(client.right, 150);
    // The pattern alternates pixel by pixel at the points checked: an even x + y reads green and
    // an odd one grey. So 1, 0 is grey, while 1, 1 and 106, 26 are green.
    constexpr COLORREF kGreen = RGB(0, 128, 0);
    constexpr COLORREF kGrey = RGB(128, 128, 128);
    struct CCase
    {
        const char* name;
        int x, y;
        COLORREF color;
    };
    // Each point is chosen by its place inside a layer. The page starts at 104, 24 and the sheet
    // at 95, 15, so 106, 26 is pixel 2, 2 of the page and pixel 11, 11 of the sheet. The collation
    // icon starts at 2, 32, which makes 33, 63 its last pixel.
    const CCase cases[] = {
        {"the pattern where nothing lies", 1, 0, kGrey},
        {"the pattern's other square", 1, 1, kGreen},
        {"the pattern below the icons", 0, 150 - 30, kGreen},
        {"the rotation icon", 2, 0, RGB(0, 255, 0)},
        {"the collation icon", 33, 63, RGB(255, 255, 0)},
        {"the sheet", 95, 15, RGB(0, 0, 255)},
        {"the sheet's hole under the page's transparent corner shows the pattern", 106, 26, kGreen},
        {"the page over the sheet", 110, 30, RGB(255, 0, 0)},
        {"the page's transparent corner shows the sheet", 104, 24, RGB(0, 0, 255)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pixel(c.x, c.y), c.color);
    }
    const HDC dc = GetDC(Picture());
    // Single points could miss a stray pixel of the transparency colour, so the whole client area
    // is scanned. Counting gives one failure with a total instead of one for each pixel.
    int magenta = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (GetPixel(dc, x, y) == RGB(255, 0, 255)) ++magenta;
    ReleaseDC(Picture(), dc);
    EXPECT_EQ(magenta, 0) << "magenta never reaches the window";
}

TEST_F(CFinishingPictureTest, RepaintsOnlyWhenASettingChanged)
{
    CFinishingBitmap& control = Open(false);
    // Empties the update region left over from opening, so that any area found later was asked for
    // by SyncFromFeature.
    UpdateWindow(Picture());
    RECT update{};
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
    EXPECT_EQ(control.SyncFromFeature(changed), 1);
    EXPECT_EQ(control.SyncFromFeature(changed), 1);
    EXPECT_FALSE(GetUpdateRect(Picture(), &update, FALSE)) << "unchanged settings ask no repaint";
    t.options["Collate"] = "On";
    EXPECT_EQ(control.SyncFromFeature(changed), 1);
    // GetUpdateRect only reports the region and does not validate it, so the repaint is still due
    // and UpdateWindow below carries it out before the pixel is read.
    EXPECT_TRUE(GetUpdateRect(Picture(), &update, FALSE));
    EXPECT_EQ(control.State()->collate, 1u);
    UpdateWindow(Picture());
    EXPECT_EQ(Pixel(33, 63), RGB(0, 128, 0)) << "the new collation icon 24166 is not in the library: the pattern";
    EXPECT_TRUE(control.UseToolTip());
    EXPECT_NE(GetWindowLongPtrW(Picture(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

// Checks the text and the place of every tool after each change of settings, on one control that
// stays open. A tool whose text becomes empty must also lose its rectangle, even when the case
// before it showed one.
TEST_F(CFinishingPictureTest, PlacesTheIconToolsWithTheirSummaries)
{
    struct CCase
    {
        const char* name;
        CSettings settings;
        // Needs one entry for each of the kFinishingToolCount tools, because the loop below
        // indexes it without a check.
        std::vector<std::u16string> texts; // per tool; empty: not shown
    };
    t.featureNames["Watermark"] = u"Watermark";
    // The ampersand is a menu mnemonic; the expected summary "Collate = On" shows that it is
    // removed.
    t.optionNames[{"Collate", "On"}] = u"&On";
    t.optionNames[{"StapleInMenu", "Staple1"}] = u"One";
    t.optionNames[{"ImageRotation", "All"}] = u"All";
    t.optionNames[{"FoldingType", "ZTriFoldSingleInside"}] = u"Z inside";
    t.optionNames[{"BannerSheet", "StartPage"}] = u"Start";
    t.optionNames[{"AddBackCover", "On"}] = u"Yes";
    // "Date" is among the printed items and the second case turns HFDateToPrint on, which brings
    // "Header/Footer = On" into the fourth summary.
    t.optionLists["HFPrintedItems"] = {"UserName", "Date"};
    const CCase cases[] = {
        {"a plain job", {}, {u"Orientation = Portrait", u"Collate = Off", u"", u"", u"", u""}},
        {"rotation, covers, overlays, mixed sizes and a fold",
         {{"ImageRotation", "All"}, {"Collate", "On"}, {"AddBackCover", "On"}, {"BannerSheet", "StartPage"},
          {"wmName", "Draft"}, {"HFDateToPrint", "On"}, {"FormOverlay", "On"}, {"EnableMixSizePrint", "True"},
          {"StapleInMenu", "Staple1"}, {"FoldingType", "ZTriFoldSingleInside"}},
         {u"Orientation = Portrait / ImageRotation = All", u"Collate = On", u"AddBackCover = Yes / BannerSheet = Start",
          u"Watermark = Draft / Header/Footer = On / FormOverlay = On",
          u"StapleInMenu = One / EnableMixSizePrint = On", u"FoldingType = Z inside"}},
        {"staples without mixed sizes show no entry 4", {{"StapleInMenu", "Staple1"}},
         {u"Orientation = Portrait", u"Collate = Off", u"", u"", u"", u""}},
    };
    Open(true);
    RECT window{};
    GetWindowRect(Picture(), &window);
    // Converts the window rectangle from screen to dialog coordinates, since the tools are
    // registered on the dialog. A RECT is passed as two points, hence the count of 2.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&window), 2);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // try_emplace keeps the display names set above and adds raw keys only where none exists.
        // The mixed-size option is thus named "True", yet its summary reads "On", so that word
        // does not come from the option's name.
        for (const auto& [feature, option] : c.settings) t.optionNames.try_emplace({feature, option}, Utf8ToWString(option));
        Use(c.settings);
        CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
        picture->SyncFromFeature(changed);
        for (size_t i = 0; i < kFinishingToolCount; ++i) {
            SCOPED_TRACE(i);
            const auto [rect, text] = Tool(kFinishingFirstToolId + i);
            EXPECT_EQ(text, c.texts[i]);
            if (c.texts[i].empty()) {
                EXPECT_TRUE(IsRectEmpty(&rect));
                continue;
            }
            // The division gives the column and the remainder the row. Tool 5 has column 1 and row
            // 1, so it starts 36 right and 32 down from the window's corner, the same offset as
            // the fold icon.
            const RECT expected{window.left + 2 + 34 * static_cast<LONG>(i / 4), window.top + 32 * static_cast<LONG>(i % 4),
                                window.left + 2 + 34 * static_cast<LONG>(i / 4) + 32,
                                window.top + 32 * static_cast<LONG>(i % 4) + 32};
            EXPECT_TRUE(EqualRect(&rect, &expected));
        }
    }
    // A missing string clears its entry and stops the builders after it.
    model.data.strings.erase(26301);
    // Rotation makes the first summary a two-part one, which needs the erased joining string.
    // Collate is switched on too, so a second entry that still says "Off" shows that its builder
    // did not run.
    Use({{"ImageRotation", "All"}, {"Collate", "On"}});
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
    picture->SyncFromFeature(changed);
    EXPECT_EQ(picture->Tips()->Entries()[0].shown, 0u);
    EXPECT_EQ(picture->Tips()->Entries()[1].text, std::u16string(u"Collate = Off")) << "kept from the last update";
}

TEST_F(CFinishingPictureTest, ALongSummaryIsCutInsideItsEntry)
{
    Open(true);
    // A name of 300 units whose 255th unit starts a surrogate pair.
    std::u16string name(254, u'x');
    // The emoji takes two UTF-16 units, so the name is 254 + 2 + 44 = 300 units long. A cut after
    // 255 units would leave half of the pair at the end.
    name += u"\U0001F600";
    name += std::u16string(44, u'y');
    t.featureNames["Orientation"] = name;
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
    picture->SyncFromFeature(changed);
    const CFinishingSummary& entry = picture->Tips()->Entries()[0];
    EXPECT_EQ(entry.shown, 1u);
    EXPECT_EQ(std::u16string(entry.text), std::u16string(254, u'x')) << "cut before the pair; nothing after it";
}

// Uses the settings fixture with a dialog of its own, as no picture is needed. The control must
// write a bin only when the rules settle on exactly one change and the current bin differs from
// it.
TEST_F(CFinishingPreviewTest, TheOutputBinTextSetsTheOneBinTheRulesResolve)
{
    model.Rules(kPreviewLayout);
    t.options["JobType"] = "SaveToMailBox";
    struct CCase
    {
        const char* name;
        const char* bin;
        std::vector<std::pair<std::string, std::string>> writes;
    };
    const CCase cases[] = {
        {"the rules choose another bin", "SideTray", {{"OutputBin", "CenterTray"}}},
        {"the bin is already right", "CenterTray", {}},
    };
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(950), nullptr, &PreviewsProc, 0);
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["OutputBin"] = c.bin;
        // Clears the recorded writes so that each case sees its own only. An empty list then means
        // that the control wrote nothing at all, not even the same bin again.
        t.writes.clear();
        CStaticText_OutputBin text(&info, &model.data, dialog, "TXT_T016_OutputBin", "DLG_Previews", 0);
        text.InitControl(nullptr);
        CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
        text.SyncFromFeature(changed);
        EXPECT_EQ(t.writes, c.writes);
    }
    // Rules that propose two changes set neither.
    class CTwoChanges : public CCstHandler_OutputBin
    {
    public:
        using CCstHandler_OutputBin::CCstHandler_OutputBin;
        // Stands in for the rules and reports success with two changes. The result expected below
        // is no write, so success alone is not enough for the control to act.
        bool ChangeOption(PVOID, INT, const char*, const char*, CFinalSolutionsInfo* solutions) override
        {
            solutions->SetSolution("OutputBin", "TopTray");
            solutions->SetSolution("Stacker", "True");
            return true;
        }
    };
    class CTwoChangesText : public CStaticText_OutputBin
    {
    public:
        using CStaticText_OutputBin::CStaticText_OutputBin;

    protected:
        // Replaces the handler through the factory method, so the rest of the control runs as in
        // the cases above.
        std::unique_ptr<CCstHandler_OutputBin> MakeBinHandler() override
        {
            return std::make_unique<CTwoChanges>(m_data->GetCstHandler(), m_data->GetDeviceModelMgr());
        }
    };
    t.writes.clear();
    CTwoChangesText several(&info, &model.data, dialog, "TXT_T016_OutputBin", "DLG_Previews", 0);
    several.InitControl(nullptr);
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, dialog);
    several.SyncFromFeature(changed);
    EXPECT_TRUE(t.writes.empty());
    DestroyWindow(dialog);
}

// --- the mixed-size table ---------------------------------------------------------------------

TEST(MixPreviewCodeTableTest, HoldsItsRowsOnceAndLoadsThemIntoEachPicture)
{
    // A repeated code would collapse in the set, so the size checked below counts distinct codes.
    // The same number from CodeCount shows that the picture loads the complete table.
    std::set<std::string> codes;
    for (const MixPreviewCode& row : MixPreviewCodeTable) {
        codes.insert(row.code);
        EXPECT_EQ(row.kind, 3) << row.code;
    }
    EXPECT_EQ(codes.size(), 105u);
    struct CCase
    {
        size_t row;
        const char* code;
        INT id, x, y;
    };
    // Pins rows by index, spread from the first to the last, so an inserted or reordered row shows
    // up. Offsets may be negative: two of these rows start at y -1.
    const CCase cases[] = {{0, "lbp", 26113, 23, 44},     {4, "lA3lpr", 26114, 96, -1},  {7, "lL11lpr", 26117, 96, -1},
                           {67, "rLTll", 26177, 31, 85},  {71, "lpl", 24037, 40, 51},    {75, "lLTp", 24144, 93, 53},
                           {84, "lA4lr", 24140, 52, 80},  {103, "lL11pr", 24152, 41, 51}, {104, "rl", 26180, 104, 41}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(std::string(MixPreviewCodeTable[c.row].code), c.code);
        EXPECT_EQ(MixPreviewCodeTable[c.row].bitmapId, c.id);
        EXPECT_EQ(MixPreviewCodeTable[c.row].x, c.x);
        EXPECT_EQ(MixPreviewCodeTable[c.row].y, c.y);
    }
    plvtest::CControlsModel model;
    model.data.SetDeviceModelMgr(&model.table);
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    // The picture gets no parent window, as looking up codes does not need one.
    CBitmapCtrl_MixBitmap_KVL picture(&info, &model.data, nullptr, "BMP_D010_MixBitmap");
    EXPECT_EQ(picture.CodeCount(), 105u);
    CBitmapLayer layer;
    ASSERT_TRUE(picture.FindCodeLayer("lA4pp", layer));
    EXPECT_EQ(layer.bitmapId, 26126);
    EXPECT_EQ(layer.x, 101);
    EXPECT_FALSE(picture.FindCodeLayer("rA4pp", layer));
}

// A code is built from the binding side, the size, the orientations and a rotation mark. Side 1
// with A3 and portrait pages gives "l" + "A4" + "p" + "p" for the paired sheet and "l" + "A3" +
// "p" for the current one. Rotating all pages adds "r" to both.
TEST(MixPreviewCodeTableTest, BuildsItsCodesAndMissesWhereTheTableHasNoRow)
{
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    model.data.SetDeviceModelMgr(&t);
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CBitmapCtrl_MixBitmap_KVL picture(&info, &model.data, nullptr, "BMP_D010_MixBitmap");
    const CSettings base = {{"PaperSize", "A3"},           {"Orientation", "Portrait"}, {"MixPageOrientation", "Portrait"},
                            {"ImageRotation", "Off"},      {"StapleInMenu", "Off"},     {"PunchHoleInMenu", "None"}};
    struct CCase
    {
        const char* name;
        CSettings settings;
        WORD side;
        const char* paired;  // the code built
        bool pairedHit;
        const char* current;
        bool currentHit;
    };
    // In the last case only the current sheet gets the "r"; the paired code ends in "l" for its
    // landscape pages. Legal contributes no size letters, which leaves "lpp" and "lp", and neither
    // is in the table.
    const CCase cases[] = {
        {"left bind, A3 with A4 pages", {}, 1, "lA4pp", true, "lA3p", true},
        {"right bind: a code only the left letter has", {}, 2, "rA4pp", false, "rA3p", false},
        {"Legal has no letters", {{"PaperSize", "Legal"}}, 1, "lpp", false, "lp", false},
        {"rotation of all pages marks both codes", {{"ImageRotation", "All"}}, 1, "lA4ppr", true, "lA3pr", true},
        {"rotation as the pages lie", {{"ImageRotation", "Portrait"}, {"MixPageOrientation", "Landscape"}}, 1,
         "lA4pl", true, "lA3pr", true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options = base;
        for (const auto& [feature, option] : c.settings) t.options[feature] = option;
        const CMixPreviewCodes codes = BuildMixPreviewCodes(&model.data, c.side);
        // Both codes are optional and are dereferenced below, so the check has to be fatal.
        ASSERT_TRUE(codes.pairedSheet && codes.currentSheet);
        EXPECT_EQ(*codes.pairedSheet, c.paired);
        EXPECT_EQ(*codes.currentSheet, c.current);
        CBitmapLayer layer;
        EXPECT_EQ(picture.FindCodeLayer(*codes.pairedSheet, layer), c.pairedHit);
        EXPECT_EQ(picture.FindCodeLayer(*codes.currentSheet, layer), c.currentHit);
    }
    // Goes back to the base job, which gave codes for side 1, so the empty result below comes from
    // side 0 alone.
    t.options = base;
    EXPECT_FALSE(BuildMixPreviewCodes(&model.data, 0).pairedSheet) << "no Z fold, no codes";
    t.options["StapleInMenu"] = "Staple1";
    EXPECT_FALSE(BuildMixPreviewCodes(&model.data, 1).currentSheet) << "stapled: the fallback rows";
    std::string paired;
    EXPECT_TRUE(GetPairedPaperSize("16KAI_GCO", paired));
    EXPECT_EQ(paired, "8KAI_GCO");
    EXPECT_FALSE(GetPairedPaperSize("Legal", paired));
    // The string still held "8KAI_GCO" from the call before, so finding it empty shows that a size
    // without a partner also clears the output.
    EXPECT_TRUE(paired.empty());
}

} // namespace
} // namespace Zqpf
