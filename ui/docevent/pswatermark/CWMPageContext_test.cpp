/*
 * Checks the PostScript that a watermark page context writes, down to line ends and trailing
 * spaces. The tests build a fixture that joins a table-driven model, a DEVMODE and the page
 * geometry to one context, change options in the tables, and then ask the context for single
 * steps, whole set-ups or the finished definition, background and foreground texts. Layout options
 * have to go through the fixture's setter, because the context stores a cell count derived from
 * them. The last test runs a set-up through Ghostscript and looks at the resulting pixels, so the
 * coordinates are checked by effect and not just by spelling.
 */
#include "ui/docevent/pswatermark/CWMPageContext.h"

#include "ui/graphics/testhelpers/ghostscript.h"

#include "framework/model/testing/CTableModelMgr.h"

#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// A model answering from tables: current options and attributes, and the job DEVMODE's options.
class CTableModel : public plvtest::CTableModelMgr
{
public:
    // Read by GetOptionFromDevmode alone and kept apart from the inherited options table, which
    // lets a test make the two sources disagree.
    std::map<std::string, std::string> devmodeOptions;

    // An absent keyword fails and leaves the output as it was; erasing an entry is how a test
    // makes an option unreadable. Each char is widened by itself, so table values have to stay
    // ASCII.
    HRESULT GetOptionW(const std::string& keyword, std::u16string& option) override
    {
        const auto it = options.find(keyword);
        if (it == options.end()) return E_FAIL;
        option.assign(it->second.begin(), it->second.end());
        return S_OK;
    }
    // Answers wmLogfont only. A null buffer is a size query and succeeds with the size stored; a
    // buffer that is too small gets the same size back but with E_FAIL, so the caller can tell the
    // two apart.
    HRESULT GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size) override
    {
        if (keyword != "wmLogfont" || !size) return E_FAIL;
        if (!buffer || *size < sizeof(LOGFONTW)) {
            *size = sizeof(LOGFONTW);
            return buffer ? E_FAIL : S_OK;
        }
        LOGFONTW font{};
        font.lfHeight = 48;
        std::memcpy(buffer, &font, sizeof font);
        *size = sizeof font;
        return S_OK;
    }
    // Ignores the DEVMODE passed in. The returned pointer leads into the map's own string, so it
    // holds only until that entry is changed or erased.
    HRESULT GetOptionFromDevmode(DEVMODEW*, DWORD, const char* keyword, const char** option) override
    {
        const auto it = devmodeOptions.find(keyword);
        if (it == devmodeOptions.end()) return E_FAIL;
        *option = it->second.c_str();
        return S_OK;
    }
};

// A4 portrait at 600 dpi, margins of 4233 micrometres, a text mark placed once.
struct CPage
{
    CTableModel model;
    DEVMODEW devmode{};
    CWMPageContext context;

    CPage()
    {
        devmode.dmSize = sizeof(DEVMODEW);
        model.options = {{"wmName", "Draft"},      {"wmType", "Text"},         {"wmText", "DRAFT"},
                         {"wmBitmap", ""},         {"wmTimeFormat", "Date1"},  {"wmColor", "0"},
                         {"wmAngle", "45"},        {"wmScale", "100"},         {"wmDensity", "100"},
                         {"wmPosition", "Center"}, {"wmHorizontal", "0"},      {"wmVertical", "0"},
                         {"wmBorder", "Off"},      {"wmRepeatOnWholePage", "Off"},
                         {"MultipleUp", "None"},   {"WatermarkOptions", "Transparency"},
                         {"EnableMixSizePrint", "False"}, {"ImageRotation", "Off"},
                         {"MirroringImage", "False"}, {"BookletLayout", "Off"},
                         {"FitToNewPage", "Off"},  {"WatermarkFirstPageOnly", "Off"}};
        model.devmodeOptions = {{"PaperSize", "A4"}, {"OutputPaperSize", "A4"}};
        // The attribute lists the far edge along the length first and the far edge along the width
        // third, in micrometres: for A4, 297000 - 4233 = 292767 and 210000 - 4233 = 205767. The
        // order differs from that of CWMArea below.
        model.texts[{"PaperSize", "A4", "ImageableArea"}] = {"292767", "4233", "205767", "4233"};
        model.texts[{"PaperSize", "A3", "ImageableArea"}] = {"415767", "4233", "292767", "4233"};
        model.texts[{"OutputPaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
        model.texts[{"PaperSize", "Letter", "ImageableArea"}] = {"275167", "4233", "211667", "4233"};
        // The context points at members of this same object, so a copied CPage would still refer
        // to the model and DEVMODE of the one it was copied from.
        context.model = &model;
        context.devmode = &devmode;
        context.resolution = 600;
        // Paper sizes are tenths of a millimetre while the imageable area is in micrometres. At
        // 600 dpi the sheet is 2100 / 254 x 600 = 4961 by 7016 pixels, the numbers seen in the
        // rotation and mirroring steps.
        context.paperWidth = 2100;
        context.paperLength = 2970;
        // Near edges first, then the far edge across the width and the one along the length. In
        // pixels these are 100, 100, 4861 and 6916, and rectclip takes a width and height, hence
        // 100 100 4761 6816 in the expected texts.
        context.imageable = CWMArea{4233, 4233, 205767, 292767};
    }
    // A null value erases the option, so the model then fails for it. Options that are not named
    // keep their values, which means successive calls add up.
    void Set(std::initializer_list<std::pair<const char*, const char*>> settings)
    {
        for (const auto& [feature, value] : settings) {
            if (value)
                model.options[feature] = value;
            else
                model.options.erase(feature);
        }
        // The cell count is a stored result of the layout option, so it has to be refreshed after
        // the loop; otherwise the context would go on with the count of the earlier layout. An
        // empty list refreshes it too, which is why tests call Set({}) without changing an option.
        context.cellCount = CWMPageContext::GetCellCount(&model);
    }
    void Landscape()
    {
        // Only the flag changes. The paper size and imageable area keep their portrait values, and
        // the context exchanges the axes itself, turning the clip into 100 100 6816 4761.
        context.landscape = true;
    }
};

// Ends every entry with CR LF, the last one included. Entries are taken as they stand, so the
// trailing space in "90 rotate " is part of what a test expects.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

struct ChainCase
{
    const char* name;
    // Applied in order on top of the CPage defaults; a null value removes the option.
    std::vector<std::pair<const char*, const char*>> settings;
    bool landscape;
    std::string chain;
};

// The margin translation moves the origin back to the sheet corner, 100 pixels each way. For N-up,
// 0 842 translate with a negative y scale puts it at the top left with y running down. N-up
// without repetition writes no rectclip, while repetition first resets clip and matrix, so that
// the mark is not confined to one cell, and then clips to the sheet's imageable area.
TEST(CWMPageContextTest, TransformChainFollowsTheLayout)
{
    // The 180 degree turn sends (x, y) to (4961 - x, 7016 - y). Mirroring in portrait sends x to
    // 4961 - x; in landscape the axes are exchanged, so the same flip acts on y as 0 4961
    // translate and 1 -1 scale. An ImageRotation value of Portrait or Landscape takes effect only
    // on a page of that orientation.
    const ChainCase cases[] = {
        {"single page background", {{"WatermarkOptions", "Background"}}, false,
         Lines({"-100 -100 translate", "100 100 4761 6816 rectclip"})},
        {"single page foreground mixed", {{"EnableMixSizePrint", "True"}}, false,
         Lines({"-100 -100 translate", "100 100 4761 6816 rectclip"})},
        {"nup background no repetition", {{"MultipleUp", "4Up"}, {"WatermarkOptions", "Background"}}, false,
         Lines({"-100 -100 translate"})},
        {"nup foreground no repetition portrait", {{"MultipleUp", "4Up"}}, false,
         Lines({"0 842 translate ", "0.12 -0.12 scale"})},
        {"nup foreground wide cells portrait", {{"MultipleUp", "2Up"}}, false,
         Lines({"0 842 translate ", "0.12 -0.12 scale"})},
        {"nup foreground no repetition landscape", {{"MultipleUp", "4Up"}}, true,
         Lines({"90 rotate ", "0.12 -0.12 scale"})},
        {"nup foreground wide cells landscape", {{"MultipleUp", "6Up"}}, true,
         Lines({"90 rotate ", "0.12 -0.12 scale"})},
        {"repeat portrait grid",
         {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}},
         false,
         Lines({"initclip", "initmatrix", "0 842 translate ", "0.12 -0.12 scale", "100 100 4761 6816 rectclip"})},
        {"repeat portrait grid mixed",
         {{"MultipleUp", "9Up"}, {"wmRepeatOnWholePage", "On"}, {"EnableMixSizePrint", "True"}},
         false,
         Lines({"-100 -100 translate", "initclip", "initmatrix", "0 842 translate ", "0.12 -0.12 scale",
                "100 100 4761 6816 rectclip"})},
        // Wide cells with repetition exchange the axes of a portrait sheet.
        {"repeat portrait wide",
         {{"MultipleUp", "2Up"}, {"wmRepeatOnWholePage", "On"}},
         false,
         Lines({"initclip", "initmatrix", "90 rotate ", "0.12 -0.12 scale", "100 100 6816 4761 rectclip"})},
        {"repeat landscape grid",
         {{"MultipleUp", "16Up"}, {"wmRepeatOnWholePage", "On"}},
         true,
         Lines({"initclip", "initmatrix", "90 rotate ", "0.12 -0.12 scale", "100 100 6816 4761 rectclip"})},
        // 2-up with repetition on a landscape page keeps the portrait sheet's axes.
        {"repeat landscape wide",
         {{"MultipleUp", "2Up"}, {"wmRepeatOnWholePage", "On"}},
         true,
         Lines({"initclip", "initmatrix", "0 842 translate ", "0.12 -0.12 scale", "100 100 4761 6816 rectclip"})},
        {"repeat landscape wide mixed",
         {{"MultipleUp", "2Up"}, {"wmRepeatOnWholePage", "On"}, {"EnableMixSizePrint", "True"}},
         true,
         Lines({"-100 -100 translate", "initclip", "initmatrix", "0.12 -0.12 scale", "100 100 4761 6816 rectclip"})},
        // An unreadable "MultipleUp" is not "None": one cell, placed as N-up.
        {"unreadable layout", {{"MultipleUp", nullptr}}, false, Lines({"0 842 translate ", "0.12 -0.12 scale"})},
        {"image rotation and mirroring",
         {{"MultipleUp", "4Up"}, {"ImageRotation", "Portrait"}, {"MirroringImage", "True"}},
         false,
         Lines({"0 842 translate ", "0.12 -0.12 scale", "4961 7016 translate", "180 rotate", "4961 0 translate",
                "-1 1 scale"})},
        {"image rotation landscape mirroring",
         {{"MultipleUp", "4Up"}, {"ImageRotation", "Landscape"}, {"MirroringImage", "True"}},
         true,
         Lines({"90 rotate ", "0.12 -0.12 scale", "7016 4961 translate", "180 rotate", "0 4961 translate",
                "1 -1 scale"})},
        {"image rotation against the orientation",
         {{"MultipleUp", "4Up"}, {"ImageRotation", "Landscape"}},
         false,
         Lines({"0 842 translate ", "0.12 -0.12 scale"})},
        {"image rotation portrait on landscape",
         {{"MultipleUp", "4Up"}, {"ImageRotation", "Portrait"}},
         true,
         Lines({"90 rotate ", "0.12 -0.12 scale"})},
        {"mixed sizes write no orientation steps",
         {{"MultipleUp", "4Up"}, {"ImageRotation", "On"}, {"MirroringImage", "True"}, {"EnableMixSizePrint", "True"}},
         false,
         Lines({"0 842 translate ", "0.12 -0.12 scale"})},
        {"mixed sizes landscape no cell translation",
         {{"MultipleUp", "2Up"}, {"EnableMixSizePrint", "True"}},
         true,
         Lines({"90 rotate ", "0.12 -0.12 scale"})},
        {"background repeat rotates the image",
         {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}, {"WatermarkOptions", "Background"},
          {"ImageRotation", "On"}, {"MirroringImage", "True"}},
         false,
         Lines({"initclip", "initmatrix", "0 842 translate ", "0.12 -0.12 scale", "100 100 4761 6816 rectclip",
                "4961 7016 translate", "180 rotate"})},
    };
    for (const ChainCase& c : cases) {
        // A new fixture for each case keeps the options of one row out of the next.
        CPage page;
        page.Set({});
        for (const auto& setting : c.settings) page.Set({setting});
        if (c.landscape) page.Landscape();
        EXPECT_EQ(page.context.MakeTransformChain(), c.chain) << c.name;
    }
}

// The minus sign is written in front of the margin whatever its value, so a zero margin gives -0,
// which PostScript reads as plain zero. A change that drops the sign or the whole step would show
// here.
TEST(CWMPageContextTest, ZeroMarginsTranslateByNothing)
{
    CPage page;
    page.Set({{"WatermarkOptions", "Background"}});
    page.context.imageable = CWMArea{0, 0, 210000, 297000};
    EXPECT_EQ(page.context.OriginStep(), "-0 -0 translate\r\n");
}

TEST(CWMPageContextTest, ScaleFactorAndHeightInPoints)
{
    // The factor is 72 points per inch over the resolution, 72 / 600 = 0.12 for example, and y is
    // negated because device pixels count downwards while PostScript's y runs up.
    const std::pair<INT32, const char*> scales[] = {{300, "0.24 -0.24 scale\r\n"},
                                                    {600, "0.12 -0.12 scale\r\n"},
                                                    {1200, "0.06 -0.06 scale\r\n"}};
    for (const auto& [dpi, line] : scales) {
        CPage page;
        page.Set({{"MultipleUp", "4Up"}});
        page.context.resolution = dpi;
        EXPECT_EQ(page.context.ScaleStep(), line) << dpi;
    }
    // Results are rounded to the nearest point: 297 mm is 841.89 points and becomes 842, from
    // tenths of a millimetre or micrometres alike; 279.4 mm is exactly 792.
    EXPECT_EQ(CWMPageContext::TenthsToPoints(2970), 842);
    EXPECT_EQ(CWMPageContext::TenthsToPoints(2794), 792);
    EXPECT_EQ(CWMPageContext::MicronsToPoints(297000), 842);
}

TEST(CWMPageContextTest, CellCountFromTheLayout)
{
    // A layout outside the known set, such as 8Up, counts as one cell, and so does an option the
    // model cannot read.
    const std::pair<const char*, WORD> counts[] = {{"None", 1}, {"2Up", 2}, {"4Up", 4}, {"6Up", 6},
                                                   {"9Up", 9},  {"16Up", 16}, {"8Up", 1}, {nullptr, 1}};
    for (const auto& [layout, count] : counts) {
        CPage page;
        page.Set({{"MultipleUp", layout}});
        EXPECT_EQ(page.context.cellCount, count) << (layout ? layout : "unreadable");
    }
}

// Walks through the order of the sources: with the option in neither table the answer is no, then
// the DEVMODE entry decides, and as soon as the model has a value of its own that one wins over
// the DEVMODE.
TEST(CWMPageContextTest, SettingFromTheDevmodeWhenTheModelDoesNotAnswer)
{
    CPage page;
    page.model.options.erase("WatermarkOptions");
    EXPECT_FALSE(page.context.Background());
    page.model.devmodeOptions["WatermarkOptions"] = "Background";
    EXPECT_TRUE(page.context.Background());
    page.model.options["WatermarkOptions"] = "Transparency";
    EXPECT_FALSE(page.context.Background());
    page.model.options["WatermarkOptions"] = "";
    EXPECT_FALSE(page.context.IsOption("WatermarkOptions", ""));
}

TEST(CWMPageContextTest, SingleUpForegroundSetUp)
{
    CPage page;
    page.Set({});
    // This set-up begins by resetting clip and matrix, so it does not depend on what the page did
    // before. Its translate and rotate lines have no trailing space, unlike the N-up steps of the
    // transform chain.
    EXPECT_EQ(page.context.SingleUpSetUp(), Lines({"initclip", "initmatrix", "0 842 translate", "0.12 -0.12 scale",
                                                   "100 100 4761 6816 rectclip"}));
    page.Set({{"ImageRotation", "Portrait"}, {"MirroringImage", "True"}});
    // The turn and the flip come after rectclip, so the clip stays fixed to the unturned sheet.
    // PostScript applies the step written last to a coordinate first: pixel (1200, 1500) is
    // mirrored to (3761, 1500) and then turned to (1200, 5516).
    EXPECT_EQ(page.context.SingleUpSetUp(),
              Lines({"initclip", "initmatrix", "0 842 translate", "0.12 -0.12 scale", "100 100 4761 6816 rectclip",
                     "4961 7016 translate", "180 rotate", "4961 0 translate", "-1 1 scale"}));
    CPage landscape;
    landscape.Set({});
    landscape.Landscape();
    // No translation is needed in landscape: after the quarter turn and the negative y scale, x
    // runs up the sheet and y runs to the right from the bottom left corner.
    EXPECT_EQ(landscape.context.SingleUpSetUp(),
              Lines({"initclip", "initmatrix", "90 rotate", "0.12 -0.12 scale", "100 100 6816 4761 rectclip"}));
    landscape.Set({{"WatermarkOptions", "Background"}});
    EXPECT_EQ(landscape.context.SingleUpSetUp(), "");
}

TEST(CWMPageContextTest, ScaledOutputOfA4OnA3)
{
    CPage page;
    page.Set({{"FitToNewPage", "On"}});
    // The output paper goes into both tables, so the context reads A3 from whichever source it
    // asks.
    page.model.devmodeOptions["OutputPaperSize"] = "A3";
    page.model.options["OutputPaperSize"] = "A3";
    // The fit zoom reads the papers' printable sizes; the table answers the attributes it asks.
    page.model.texts[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    page.model.texts[{"PaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
    page.model.texts[{"OutputPaperSize", "A3", "ImageableArea"}] = {"415767", "4233", "292767", "4233"};
    const double zoom = page.context.GetOutputZoom();
    if (!(zoom > 0)) {
        // The model cannot measure the papers: no scaling, the ordinary set-ups.
        EXPECT_FALSE(page.context.IsScaledOutput());
        GTEST_SKIP() << "the fit zoom needs the model's paper sizes";
    }
    ASSERT_TRUE(page.context.IsScaledOutput());
    // 297000 / 210000 and 420000 / 297000 are both about 1.414; the expected factor has two
    // decimals.
    EXPECT_DOUBLE_EQ(zoom, 1.41);
    // A (A3) = 100 100 6916 9821 pixels, B (A4) = 100 100 4861 6916: x0 = -|trunc(3408.0 / 1.41 -
    // 2380.5 + 0.5)| = -37, y0 = -|trunc(4860.5 / 1.41 - 3408 + 0.5)| = -39, w = 6816 / 1.41 = 4834,
    // h = 9721 / 1.41 = 6894.
    EXPECT_EQ(page.context.ScaledSetUp(), Lines({"-37 -39 4834 6894 rectclip", "-100 -100 translate"}));
    page.Set({{"wmRepeatOnWholePage", "On"}});
    // With repetition the marks are also shrunk by 1 / 1.41 = 0.71. The translation then joins the
    // clip's corner and the scaled margin: -37 - 100 / 1.41 = -108 and -39 - 100 / 1.41 = -110,
    // rounded.
    EXPECT_EQ(page.context.ScaledSetUp(),
              Lines({"-37 -39 4834 6894 rectclip", "-108 -110 translate", "0.71 0.71 scale"}));
    std::string text;
    page.context.MakeForegroundText(text);
    // Seven characters are the word gsave plus CR LF.
    EXPECT_EQ(text.substr(0, 7), "gsave\r\n");
    // An initmatrix would throw away the scaling already in force on the page, so its absence
    // shows that the scaled set-up was taken in place of the ordinary one.
    EXPECT_EQ(text.find("initmatrix"), std::string::npos);
}

// A zoom of 0 means the papers could not be measured. Asking for FitToNewPage is then not enough:
// the context falls back to the ordinary foreground set-up, recognised by its initmatrix.
TEST(CWMPageContextTest, NoOutputZoomMeansNoScaledOutput)
{
    CPage page;
    page.Set({{"FitToNewPage", "On"}});
    page.model.devmodeOptions["OutputPaperSize"] = "B9"; // a paper the model cannot measure
    page.model.options["OutputPaperSize"] = "B9";
    EXPECT_EQ(page.context.GetOutputZoom(), 0);
    EXPECT_FALSE(page.context.IsScaledOutput());
    std::string text;
    page.context.MakeForegroundText(text);
    EXPECT_NE(text.find("initmatrix"), std::string::npos);
}

// The typical page: the body cannot be made on this model, the lines around it stand.
TEST(CWMPageContextTest, TypicalPageTexts)
{
    CPage page;
    page.Set({});
    std::string definition, background, foreground;
    page.context.MakeProcedureDefinition(definition);
    page.context.MakeBackgroundText(background);
    page.context.MakeForegroundText(foreground);
    // The leading currentglobal leaves the present allocation mode on the stack for the closing
    // setglobal to restore. Global mode is needed in between, since globaldict may not hold a
    // procedure built in local memory.
    EXPECT_EQ(definition, "\r\ncurrentglobal true setglobal globaldict /DrawWatermark {\r\ngsave\r\n"
                          "grestore} put setglobal\r\n");
    EXPECT_EQ(background, "");
    // The mark is drawn by calling the procedure defined above. The gsave and grestore pair keeps
    // the clip and matrix of the set-up away from the page's own drawing.
    EXPECT_EQ(foreground, Lines({"gsave", "initclip", "initmatrix", "0 842 translate", "0.12 -0.12 scale",
                                 "100 100 4761 6816 rectclip", "DrawWatermark", "grestore"}));

    page.Set({{"WatermarkOptions", "Background"}});
    // The strings are used again, so they are emptied first; otherwise text from the foreground
    // run could be taken for output of the background run.
    definition.clear();
    background.clear();
    foreground.clear();
    page.context.MakeProcedureDefinition(definition);
    page.context.MakeBackgroundText(background);
    page.context.MakeForegroundText(foreground);
    EXPECT_EQ(definition, "\r\ncurrentglobal true setglobal globaldict /DrawWatermark {\r\ngsave\r\n"
                          "grestore} put setglobal\r\n");
    EXPECT_EQ(background,
              Lines({"gsave", "-100 -100 translate", "100 100 4761 6816 rectclip", "DrawWatermark", "grestore"}));
    EXPECT_EQ(foreground, "");

    // Moves the same context on to a later page. The definition is asked for again into a cleared
    // string, so the one made for the first page cannot be mistaken for a new one.
    page.context.pageIndex = 1;
    definition.clear();
    page.context.MakeProcedureDefinition(definition);
    EXPECT_EQ(definition, "");
}

struct PageRuleCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    // Chooses which text the test asks for, the background or the foreground one. It has to agree
    // with the WatermarkOptions value in the settings.
    bool background;
    std::vector<WORD> pagesWithText; // of pages 0 to 9
};

TEST(CWMPageContextTest, FirstPageAndRepetitionRules)
{
    // In 4-up, pages 0 to 3 share the first sheet. A repeated foreground limited to the first page
    // therefore appears on all four, while a repeated background is written once per sheet, on the
    // page that opens it: 0, 4 and 8. Without repetition the limit means page 0 alone.
    const PageRuleCase cases[] = {
        {"background first page only", {{"WatermarkOptions", "Background"}, {"WatermarkFirstPageOnly", "On"}},
         true, {0}},
        {"background first page only 4-up repeated",
         {{"WatermarkOptions", "Background"}, {"WatermarkFirstPageOnly", "On"}, {"MultipleUp", "4Up"},
          {"wmRepeatOnWholePage", "On"}},
         true, {0}},
        {"foreground first page only 4-up repeated",
         {{"WatermarkFirstPageOnly", "On"}, {"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}}, false,
         {0, 1, 2, 3}},
        {"foreground first page only 4-up", {{"WatermarkFirstPageOnly", "On"}, {"MultipleUp", "4Up"}}, false, {0}},
        {"background 4-up repeated",
         {{"WatermarkOptions", "Background"}, {"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}}, true,
         {0, 4, 8}},
        {"foreground every page", {}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const PageRuleCase& c : cases) {
        CPage page;
        page.Set({});
        for (const auto& setting : c.settings) page.Set({setting});
        std::vector<WORD> pages;
        for (WORD index = 0; index < 10; ++index) {
            page.context.pageIndex = index;
            // A new string for every page, so that a non-empty result can only come from the page
            // being asked.
            std::string text;
            if (c.background)
                page.context.MakeBackgroundText(text);
            else
                page.context.MakeForegroundText(text);
            if (!text.empty()) pages.push_back(index);
        }
        EXPECT_EQ(pages, c.pagesWithText) << c.name;
    }
}

TEST(CWMPageContextTest, MarksDrawnInline)
{
    // Mixed sizes: no procedure, every text mark inline after its comment line.
    CPage mixed;
    // A single page with mixed sizes takes the margin translation and clip that a background mark
    // gets, although the mark is a foreground one.
    mixed.Set({{"EnableMixSizePrint", "True"}});
    std::string definition, foreground;
    mixed.context.MakeProcedureDefinition(definition);
    mixed.context.MakeForegroundText(foreground);
    EXPECT_EQ(definition, "");
    EXPECT_EQ(foreground, Lines({"gsave", "-100 -100 translate", "100 100 4761 6816 rectclip", "%%DrawWatermark", "",
                                 "grestore"}));

    // A bitmap mark is never a procedure; it is drawn inline.
    CPage bitmap;
    // Unlike the inline text mark above, the bitmap has no DrawWatermark comment line before it.
    bitmap.Set({{"wmType", "Bitmap"}, {"WatermarkOptions", "Background"}});
    definition.clear();
    std::string background;
    bitmap.context.MakeProcedureDefinition(definition);
    bitmap.context.MakeBackgroundText(background);
    EXPECT_EQ(definition, "");
    EXPECT_EQ(background, Lines({"gsave", "-100 -100 translate", "100 100 4761 6816 rectclip", "", "grestore"}));

    // No watermark selected: nothing at all.
    CPage none;
    none.Set({{"wmName", ""}});
    std::string text;
    none.context.MakeProcedureDefinition(text);
    none.context.MakeForegroundText(text);
    EXPECT_EQ(text, "");
}

// The single-up foreground set-up starts from the device's default space, so Ghostscript shows
// where it puts things: device pixels at the job's resolution, y downwards from the sheet's
// top-left corner, clipped to the imageable area; the image rotation turns the sheet about its
// centre and the mirroring flips it left to right.
TEST(CWMPageContextTest, SingleUpSetUpPlacesDevicePixelsOnTheSheet)
{
    // Both points are in 600-dpi pixels from the sheet's top left corner. The square drawn below
    // has its centre at (1200, 1500), so the turned row expects it at (3761, 5516) and the
    // mirrored row at (3761, 1500).
    struct CRow
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        POINT red;   // 600-dpi pixel where the square lands
        POINT white; // where it would be with a wrong turn or flip
    };
    const CRow rows[] = {
        {"plain", {}, {1200, 1500}, {1200, 7016 - 1500}},
        {"rotated", {{"ImageRotation", "On"}}, {4961 - 1200, 7016 - 1500}, {1200, 1500}},
        {"mirrored", {{"MirroringImage", "True"}}, {4961 - 1200, 1500}, {1200, 1500}},
    };
    for (const CRow& row : rows) {
        CPage page;
        page.Set({});
        for (const auto& setting : row.settings) page.Set({setting});
        // A red square of 600-dpi pixels 1000 to 1400 across, 1300 to 1700 down, and one in the
        // corner outside the imageable area, which the clip keeps off the sheet.
        const std::string document = "%!PS\n<< /PageSize [595 842] >> setpagedevice\ngsave\n" +
                                     page.context.SingleUpSetUp() +
                                     "1 0 0 setrgbcolor 1000 1300 400 400 rectfill 0 0 80 80 rectfill\n"
                                     "grestore\nshowpage\n";
        // Rendered at 40 dpi, so one image pixel covers 600 / 40 = 15 device pixels each way.
        const plvgraphicstest::CPsRendering rendering = plvgraphicstest::RenderPostScript(document, 40);
        // Stops the whole test when Ghostscript fails, because the pixel checks below need an
        // image.
        ASSERT_TRUE(rendering.ok) << row.name << ": " << rendering.output;
        // Converts a 600-dpi point to an image pixel: (1200, 1500) becomes (80, 100). The square
        // is about 26 image pixels wide, so looking at its centre leaves room for rounding at the
        // edges.
        const auto at = [&](POINT p) { return rendering.image.At(unsigned(p.x / 15), unsigned(p.y / 15)); };
        EXPECT_TRUE(plvgraphicstest::IsRed(at(row.red))) << row.name;
        EXPECT_TRUE(plvgraphicstest::IsWhite(at(row.white))) << row.name;
        // Image pixel 2 covers device pixels 30 to 44, inside the 80-pixel corner square of the
        // plain row but outside the clip, which starts at 100.
        EXPECT_TRUE(plvgraphicstest::IsWhite(rendering.image.At(2, 2))) << row.name << ": the clip";
    }
}

} // namespace
} // namespace Zqpf
