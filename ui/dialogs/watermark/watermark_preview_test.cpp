/*
 * Exercises the watermark preview and the anchor's radio buttons against real windows, with
 * settings served from an in-memory table. The first fixture fills the table, creates a dialog
 * with the picture control and lets each test open a preview on it by name. Tests then change
 * settings, paint or send mouse messages, and read back the geometry, the window's pixels, the
 * dialog's fields or the stored options. Settings, paper and control size must be in place before
 * Open, which builds and paints a new preview. The second fixture adds two radio buttons to a
 * shared dialog and checks what a change of anchor does to the offsets.
 */
#include "ui/dialogs/dialog_controls.h"

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/dialogs/dialog.h"
#include "platform/settings.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace Zqpf {
namespace {

// The dialog needs no behaviour of its own; TRUE for WM_INITDIALOG just leaves the focus to the
// default handling.
INT_PTR WatermarkPreviewProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Both previews use resource 200 and the same feature, so one window in the test dialog can serve
// as the tab's preview or the editor's, depending on the name given to Open.
const std::string kWatermarkPreviewLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_T014_WatermarkForm
{
    *Bitmap: BMP_T014_wmPreviewBitmap
    {
        *Resource: RESDLL.Layouts.200
        *Feature: wmName
    }
}
*Dialog: DLG_D026_EditWatermark
{
    *Bitmap: BMP_D026_wmPreviewBitmap
    {
        *Resource: RESDLL.Layouts.200
        *Feature: wmName
    }
}
)";

constexpr const char* kWmTab = "BMP_T014_wmPreviewBitmap";
constexpr const char* kWmEditor = "BMP_D026_wmPreviewBitmap";

// The limits are wide because shrinking the page blends the letters' edges with white; an exact
// comparison would miss most of a thin stroke.
bool IsMarkRed(COLORREF c)
{
    return GetRValue(c) > 180 && GetGValue(c) < 120 && GetBValue(c) < 120;
}

// A4 with the sample's printable origin (198, 198) in 1/1200 inch, a red text mark "MARK" of
// 72 points at the centre, and the preview in colour.
class CWatermarkPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 96 dpi is the basis of the numbers in these tests. The setting outlives a test, so
        // TearDown puts it back.
        PlvSetSetting("ScreenDpi", "96");
        t.options["PDLKind"] = "PCL";
        t.options["wmPreviewPaperSize"] = "A4";
        t.options["wmPreviewOrientation"] = "Portrait";
        t.options["wmPreviewInColor"] = "On";
        t.options["Units"] = "Millimeter";
        t.options["wmName"] = "Mine";
        t.options["wmType"] = "Text";
        t.options["wmTimeFormat"] = "Date";
        t.options["wmText"] = "MARK";
        t.options["wmBitmap"] = "";
        // A COLORREF keeps red in its lowest byte, so 255 is pure red, which IsMarkRed looks for.
        t.options["wmColor"] = "255";
        t.options["wmAngle"] = "0";
        t.options["wmScale"] = "100";
        t.options["wmDensity"] = "100";
        t.options["wmPosition"] = "Center";
        t.options["wmHorizontal"] = "0";
        t.options["wmVertical"] = "0";
        t.options["wmBorder"] = "Off";
        t.options["wmRepeatOnWholePage"] = "Off";
        t.options["SpecifyMargins"] = "Off";
        // Offsets are in tenths of a millimetre, so the range is 200 mm either way, wide enough
        // not to cut the drags in these tests.
        t.featureAttributes[{"wmHorizontal", "*MinValue:"}] = {"-2000"};
        t.featureAttributes[{"wmHorizontal", "*MaxValue:"}] = {"2000"};
        t.featureAttributes[{"wmVertical", "*MinValue:"}] = {"-2000"};
        t.featureAttributes[{"wmVertical", "*MaxValue:"}] = {"2000"};
        Paper("A4", "210000", "297000");
        // 198 / 1200 inch is 4.191 mm, which is 15.84 and so 16 pixels at 96 dpi.
        t.optionAttributes[{"PaperSize", "A4", "*PrintableOrigin:"}] = {"PAIR(198, 198)"};
        LOGFONTW font{};
        font.lfHeight = 72;
        font.lfWeight = 700;
        const std::u16string face = u"Arial";
        std::copy(face.begin(), face.end(), font.lfFaceName);
        // The font is stored as the raw bytes of the whole LOGFONTW, the fields left at 0
        // included.
        t.featureData["wmLogfont"].assign(reinterpret_cast<BYTE*>(&font), reinterpret_cast<BYTE*>(&font) + sizeof font);
        model.Rules(kWatermarkPreviewLayout);
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(940), nullptr, &WatermarkPreviewProc, 0);
        ASSERT_NE(dialog, nullptr);
        MoveWindow(dialog, 0, 0, 500, 400, FALSE);
        // With this size an upright A4 page becomes 141 x 200 at (4, 5), the layout the worked
        // numbers in the tests refer to.
        Size(150, 210);
    }
    void TearDown() override
    {
        // The preview has subclassed the picture control, so it has to go before the window does.
        // The chosen-picture flag is global and is cleared so that it cannot swallow a press in
        // the next test.
        preview.reset();
        DestroyWindow(dialog);
        PlvSetSetting("ScreenDpi", "96");
        CBitmapCtrl_WatermarkPreview::SetPictureJustChosen(false);
    }
    // The dimension is given as texts in thousandths of a millimetre, as ImageableMicrons reads
    // it.
    void Paper(const std::string& name, const std::string& width, const std::string& length)
    {
        t.optionAttributes[{"PaperSize", name, "PaperDimension"}] = {width, length};
    }
    void Size(int width, int height) { MoveWindow(Picture(), 10, 10, width, height, FALSE); }
    HWND Picture() { return GetDlgItem(dialog, 200); }
    // Follows the order of a real dialog: create, InitControl, RefreshBeforeFocus, then the first
    // paint. The old preview is released first, so that two never hold the same window. After
    // return the geometry and the mark's size are known, if the page could be made.
    CBitmapCtrl_WatermarkPreview& Open(const char* name)
    {
        preview.reset();
        preview = std::make_unique<CBitmapCtrl_WatermarkPreview>(&info, &model.data, dialog, name);
        EXPECT_TRUE(preview->InitControl(nullptr));
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        preview->RefreshBeforeFocus(init);
        EXPECT_EQ(preview->GetControlWindow(), Picture());
        Paint();
        return *preview;
    }
    // UpdateWindow sends WM_PAINT at once, so the pixels and the geometry can be read as soon as
    // this returns.
    void Paint()
    {
        InvalidateRect(Picture(), nullptr, TRUE);
        UpdateWindow(Picture());
    }
    COLORREF Pixel(int x, int y)
    {
        const HDC dc = GetDC(Picture());
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(Picture(), dc);
        return color;
    }
    // The box of the pixels `match` takes inside the client area; empty when none.
    template <typename Match> RECT Box(Match match)
    {
        RECT client{};
        GetClientRect(Picture(), &client);
        // The box starts inside out. When nothing matches, right stays 0, and the tests use that
        // to tell that no mark was drawn.
        RECT box{client.right, client.bottom, 0, 0};
        const HDC dc = GetDC(Picture());
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                if (match(GetPixel(dc, x, y))) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        ReleaseDC(Picture(), dc);
        return box;
    }
    CBitmapCtrl_WatermarkPreview::CGeometry Geometry()
    {
        CBitmapCtrl_WatermarkPreview::CGeometry g;
        EXPECT_TRUE(preview->Geometry(g));
        return g;
    }
    // The preview ignores moves without MK_LBUTTON, so every message but the release carries it.
    // Negative coordinates survive MAKELPARAM as 16-bit values, and the preview reads them back as
    // signed.
    void Mouse(UINT message, int x, int y)
    {
        SendMessageW(Picture(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }
    std::u16string Field(int id)
    {
        WCHAR text[32] = {};
        GetDlgItemTextW(dialog, id, text, 32);
        return text;
    }

    plvtest::CControlsModel model;
    // A reference into `model`, which therefore has to be declared before it.
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND dialog = nullptr;
    std::unique_ptr<CBitmapCtrl_WatermarkPreview> preview;
};

TEST_F(CWatermarkPreviewTest, LaysOutTheSmallPaperAndThePageAtTheScreensResolution)
{
    struct CCase
    {
        const char* dpi;
        const char* orientation;
        int cw, ch;
        LONG x0, y0, w, h, W, H, IL, IT, IR, IB, mx, my;
    };
    // The rows cover both orientations, two resolutions and a smaller control. In the last one w =
    // 90 and h = 90 x 210000 / 297000 = 63, so y0 = (140 - 63) / 2 = 38; the page is 1684 x 1191
    // with a printable edge of 24, and 24 x 90 / 1684 is cut to 1.
    const CCase cases[] = {
        {"96", "Portrait", 150, 210, 4, 5, 141, 200, 794, 1123, 16, 16, 778, 1107, 2, 2},
        {"96", "Landscape", 210, 150, 5, 4, 200, 141, 1123, 794, 16, 16, 1107, 778, 2, 2},
        {"96", "Portrait", 100, 140, 4, 5, 91, 130, 794, 1123, 16, 16, 778, 1107, 1, 1},
        {"144", "Portrait", 150, 210, 4, 5, 141, 200, 1191, 1684, 24, 24, 1167, 1660, 2, 2},
        {"144", "Landscape", 100, 140, 5, 38, 90, 63, 1684, 1191, 24, 24, 1660, 1167, 1, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + " " + c.orientation + " " + std::to_string(c.cw));
        // Set before Open, because each new preview makes its own GDIInfo for the screen's
        // resolution.
        PlvSetSetting("ScreenDpi", c.dpi);
        t.options["wmPreviewOrientation"] = c.orientation;
        Size(c.cw, c.ch);
        Open(kWmTab);
        const auto g = Geometry();
        EXPECT_EQ(g.x0, c.x0);
        EXPECT_EQ(g.y0, c.y0);
        EXPECT_EQ(g.w, c.w);
        EXPECT_EQ(g.h, c.h);
        EXPECT_EQ(g.W, c.W);
        EXPECT_EQ(g.H, c.H);
        EXPECT_EQ(g.IL, c.IL);
        EXPECT_EQ(g.IT, c.IT);
        EXPECT_EQ(g.IR, c.IR);
        EXPECT_EQ(g.IB, c.IB);
        EXPECT_EQ(g.mx, c.mx);
        EXPECT_EQ(g.my, c.my);
        EXPECT_EQ(g.scale, 1.0);
    }
}

TEST_F(CWatermarkPreviewTest, TakesThePrintableAreaByThePageLanguageAndThePaper)
{
    RECT area{};
    SIZE size{};
    // The printable origin of the paper, symmetric.
    ASSERT_TRUE(CBitmapCtrl_WatermarkPreview::ImageableMicrons(&model.data, "A4", area, size));
    // 198 x 25400 / 1200 = 4191 thousandths of a millimetre, taken off at both ends of each side.
    EXPECT_EQ(area.left, 4191);
    EXPECT_EQ(area.top, 4191);
    EXPECT_EQ(area.right, 210000 - 4191);
    EXPECT_EQ(area.bottom, 297000 - 4191);
    // PostScript: bottom, top, right and left of "ImageableArea" as written.
    t.options["PDLKind"] = "PS";
    t.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"290000", "5000", "200000", "10000"};
    ASSERT_TRUE(CBitmapCtrl_WatermarkPreview::ImageableMicrons(&model.data, "A4", area, size));
    EXPECT_EQ(area.left, 10000);
    EXPECT_EQ(area.top, 5000);
    EXPECT_EQ(area.right, 200000);
    EXPECT_EQ(area.bottom, 290000);
    t.options["PDLKind"] = "PCL";
    // A custom size takes the origin of "SpecifySize".
    Paper("ZQC_1", "100000", "150000");
    t.optionAttributes[{"PaperSize", "SpecifySize", "*CustPrintableOriginX:"}] = {"396"};
    t.optionAttributes[{"PaperSize", "SpecifySize", "*CustPrintableOriginY:"}] = {"120"};
    ASSERT_TRUE(CBitmapCtrl_WatermarkPreview::ImageableMicrons(&model.data, "ZQC_1", area, size));
    // 396 / 1200 inch is 8382 and 120 / 1200 inch is 2540. The two values differ, so an exchange
    // of x and y would show.
    EXPECT_EQ(area.left, 8382);
    EXPECT_EQ(area.top, 2540);
    EXPECT_EQ(area.right, 100000 - 8382);
    // Origins that are not "(x, y)" give no rectangle; nor does a paper without a dimension.
    for (const char* text : {"PAIR(198, 198", "198, 198", "(", "PAIR(198 198)"}) {
        // The variants lack the closing bracket, the name and brackets, everything after the
        // bracket, or the comma.
        SCOPED_TRACE(text);
        t.optionAttributes[{"PaperSize", "A4", "*PrintableOrigin:"}] = {text};
        EXPECT_FALSE(CBitmapCtrl_WatermarkPreview::ImageableMicrons(&model.data, "A4", area, size));
    }
    EXPECT_FALSE(CBitmapCtrl_WatermarkPreview::ImageableMicrons(&model.data, "Letter", area, size));
}

TEST_F(CWatermarkPreviewTest, TakesTheUsersMarginsOfThePaperOrOfEveryOtherSize)
{
    t.Feature("MarginsEntryList", {"MarginsEntry1_PaperSize", "MarginsEntry2_PaperSize", "MarginsEntry_OtherSize"});
    // The first entry is not in use, and its sides are all 1. Picking it by mistake would show at
    // once in the expected numbers.
    t.options["MarginsEntry1_PaperSize"] = "NotDefined";
    t.options["MarginsEntry2_PaperSize"] = "A4";
    const char* sides[] = {"_Left", "_Top", "_Right", "_Bottom"};
    for (int i = 0; i < 4; ++i) {
        t.options[std::string("MarginsEntry1") + sides[i]] = "1";
        t.options[std::string("MarginsEntry2") + sides[i]] = std::to_string(100 + i);
        // The names without an entry number belong to the common set, which serves papers that
        // have no entry of their own.
        t.options[std::string("Margins") + sides[i]] = std::to_string(200 + i);
    }
    t.options["SpecifyMarginsPaperSize"] = "On";
    struct CCase
    {
        const char* specify;
        const char* bySize;
        const char* paper;
        LONG left, top, right, bottom;
    };
    // In turn: the paper's own entry, the common set for a paper without one, the common set
    // because the choice by size is off, and nothing because margins are off.
    const CCase cases[] = {
        {"On", "On", "A4", 100, 101, 102, 103},
        {"On", "On", "A5", 200, 201, 202, 203},
        {"On", "Off", "A4", 200, 201, 202, 203},
        {"Off", "On", "A4", 0, 0, 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.specify) + c.bySize + c.paper);
        t.options["SpecifyMargins"] = c.specify;
        t.options["SpecifyMarginsPaperSize"] = c.bySize;
        const RECT m = CBitmapCtrl_WatermarkPreview::UserMarginTenths(&model.data, c.paper);
        EXPECT_EQ(m.left, c.left);
        EXPECT_EQ(m.top, c.top);
        EXPECT_EQ(m.right, c.right);
        EXPECT_EQ(m.bottom, c.bottom);
    }
    // In page pixels from the printable edge (4191 um), rounded half up: 10 mm is 22 pixels, 0 mm
    // lies inside it (-15.8 pixels);
    // a repeated mark has none.
    t.options["SpecifyMargins"] = "On";
    // The last case left "SpecifyMarginsPaperSize" on, so A4 uses its own entry of 100 to 103
    // tenths. The top of 101 gives 5909 thousandths, 22.3 pixels, and so 22 as well.
    Open(kWmTab);
    auto g = Geometry();
    EXPECT_EQ(g.L, 22);
    EXPECT_EQ(g.T, 22);
    EXPECT_EQ(g.ox, 22 * 141 / 794);
    // The other three sides stay set, so the margins still count as given. Four zeros would mean
    // none and give 0 instead of -16.
    t.options["MarginsEntry2_Left"] = "0";
    Paint();
    EXPECT_EQ(Geometry().L, -16);
    t.options["wmRepeatOnWholePage"] = "On";
    Paint();
    g = Geometry();
    EXPECT_EQ(g.L, 0);
    EXPECT_EQ(g.T, 0);
    EXPECT_EQ(g.B, 0);
}

TEST_F(CWatermarkPreviewTest, APageThatCannotBeMadeDrawsNothing)
{
    struct CCase
    {
        const char* what;
        const char* width;
        const char* origin;
        int cw;
    };
    // Each row stops the preparation at another place: the layout refuses the side of 0, the
    // origin cannot be parsed, and the control has no more than the 10 pixels kept free.
    const CCase cases[] = {
        {"a side of 0", "0", "PAIR(198, 198)", 150},
        {"a broken origin", "210000", "PAIR(198;198)", 150},
        {"a control of 8 pixels", "210000", "PAIR(198, 198)", 8},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        Paper("A4", c.width, "297000");
        t.optionAttributes[{"PaperSize", "A4", "*PrintableOrigin:"}] = {c.origin};
        Size(c.cw, 210);
        // The editor's preview with a name and no repetition would allow a drag, so it is the
        // failed preparation that has to stop the mouse below.
        Open(kWmEditor);
        CBitmapCtrl_WatermarkPreview::CGeometry g;
        EXPECT_FALSE(preview->Geometry(g));
        EXPECT_EQ(Box(IsMarkRed).right, 0) << "no mark";
        // A whole press, move and release, so that a failure to clear the dragging state in one
        // handler would show at the end.
        Mouse(WM_LBUTTONDOWN, 4, 100);
        Mouse(WM_MOUSEMOVE, 4, 100);
        Mouse(WM_LBUTTONUP, 4, 100);
        EXPECT_EQ(t.options["wmHorizontal"], "0");
        EXPECT_FALSE(preview->IsDragging());
    }
}

TEST_F(CWatermarkPreviewTest, DrawsTheMarkOnThePaperWithItsShadowAndOnTheTabItsOutline)
{
    for (const char* name : {kWmTab, kWmEditor}) {
        SCOPED_TRACE(name);
        Open(name);
        const auto g = Geometry();
        const bool tab = std::string(name) == kWmTab;
        const COLORREF shadow = GetSysColor(tab ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
        const int s = tab ? 3 : 5;
        // The shadow is the paper moved by s, so its last column is x0 + w + s - 1, and the pixel
        // after it must be background again. The same holds for the last row.
        EXPECT_EQ(Pixel(g.x0 + g.w + s - 1, g.y0 + g.h / 2), shadow);
        EXPECT_EQ(Pixel(g.x0 + g.w / 2, g.y0 + g.h + s - 1), shadow);
        EXPECT_NE(Pixel(g.x0 + g.w + s, g.y0 + g.h / 2), shadow);
        EXPECT_EQ(Pixel(g.x0 + 1, g.y0 + 1), RGB(255, 255, 255)) << "the paper";
        // Written as an equality of two truths: the left edge has the outline's colour on the tab
        // and must not have it in the editor.
        EXPECT_EQ(Pixel(g.x0, g.y0 + g.h / 2) == GetSysColor(COLOR_3DDKSHADOW), tab) << "the outline";
        // The red mark about the paper's centre, inside the printable area.
        const RECT red = Box(IsMarkRed);
        ASSERT_GT(red.right, red.left);
        // Three pixels of play, because the letters do not fill the text's box evenly and the
        // shrinking blurs their edges.
        EXPECT_NEAR((red.left + red.right) / 2.0, g.x0 + g.w / 2.0, 3);
        EXPECT_NEAR((red.top + red.bottom) / 2.0, g.y0 + g.h / 2.0, 3);
        EXPECT_GE(red.left, g.x0 + g.mx);
        EXPECT_LE(red.right, g.x0 + g.w - g.mx);
    }
    // No name, no mark.
    t.options["wmName"] = "";
    Open(kWmTab);
    EXPECT_EQ(Box(IsMarkRed).right, 0);
}

TEST_F(CWatermarkPreviewTest, TheEditorFramesAPlacedMarkAndJoinsItToItsAnchor)
{
    // An exact match, since the frame, the dots and the line are drawn in pure magenta and the red
    // mark cannot be mistaken for them.
    const auto magenta = [](COLORREF c) { return c == RGB(255, 0, 255); };
    struct CCase
    {
        const char* position;
        const char* horizontal;
        const char* name;
        bool frame;
    };
    // With an offset of 0 no frame is expected, whatever the position. On the tab none appears
    // even with an offset.
    const CCase cases[] = {
        {"Center", "0", kWmEditor, false},
        {"LeftTop", "0", kWmEditor, false},
        {"LeftTop", "200", kWmEditor, true},
        {"Center", "200", kWmEditor, true},
        {"LeftTop", "200", kWmTab, false},
    };
    // The two boxes are kept for the comparison after the loop: the frame with its dots and line,
    // and the frame of a centred mark, which has no dots.
    RECT dots{}, frameOnly{};
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + c.horizontal + " " + c.name);
        t.options["wmPosition"] = c.position;
        t.options["wmHorizontal"] = c.horizontal;
        Open(c.name);
        const RECT box = Box(magenta);
        EXPECT_EQ(box.right > box.left, c.frame);
        if (c.frame && std::string(c.position) == "LeftTop") dots = box;
        if (c.frame && std::string(c.position) == "Center") frameOnly = box;
    }
    // The anchor's dot lies at the printable corner, left of and above the frame alone.
    const auto g = Geometry();
    EXPECT_LE(dots.left, g.x0 + g.mx + 2);
    EXPECT_LE(dots.top, g.y0 + g.my + 2);
    EXPECT_GT(frameOnly.left, g.x0 + g.w / 4);
}

TEST_F(CWatermarkPreviewTest, TheDropIsStoredInWholeMillimetresFromTheAnchor)
{
    Open(kWmEditor);
    const auto g = Geometry();
    ASSERT_EQ(g.w, 141);
    ASSERT_EQ(g.h, 200);
    // With the paper at (4, 5) this is the point (74, 105).
    const int cx = g.x0 + g.w / 2, cy = g.y0 + g.h / 2;
    const double mx = cx, my = cy;
    // At the paper's centre with "Center" and no margins: 0 and 0.
    Mouse(WM_LBUTTONDOWN, cx + 5, cy);
    EXPECT_TRUE(preview->IsDragging());
    Mouse(WM_MOUSEMOVE, cx, cy);
    EXPECT_EQ(t.options["wmHorizontal"], "0");
    EXPECT_EQ(t.options["wmVertical"], "0");
    // 20 pixels right, 30 up: E0 = round(20 x 794 / 141) = 113 pixels, 29.9 mm; F0 = 168, 44.5 mm.
    Mouse(WM_MOUSEMOVE, cx + 20, cy - 30);
    EXPECT_EQ(t.options["wmHorizontal"], "300");
    EXPECT_EQ(t.options["wmVertical"], "440");
    EXPECT_EQ(Field(41038), u"30");
    EXPECT_EQ(Field(41040), u"44");
    // Leaving the area: held at its border (the top left corner of the printable area).
    Mouse(WM_MOUSEMOVE, -50, -50);
    EXPECT_EQ(t.options["wmHorizontal"], "-1010");
    EXPECT_EQ(t.options["wmVertical"], "1460");
    Mouse(WM_LBUTTONUP, cx, cy);
    EXPECT_FALSE(preview->IsDragging());
    // In inches the fields show one decimal.
    t.options["Units"] = "Inches";
    // A press alone is a full step: it stores the offsets and fills the fields without any move.
    Mouse(WM_LBUTTONDOWN, cx + 20, cy - 30);
    EXPECT_EQ(Field(41038), u"1.2");
    EXPECT_EQ(Field(41040), u"1.8");
    Mouse(WM_LBUTTONUP, cx, cy);

    // Each anchor: the mark's centre dropped where the mark sits at its anchor gives (about) 0.
    const SIZE mark = preview->MarkSize();
    ASSERT_GT(mark.cx, 0);
    // Half the mark is cut to whole page pixels first, as DragStep does, and then brought to the
    // small paper's scale.
    const double u = mark.cx / 2 * double(g.w) / g.W, v = mark.cy / 2 * double(g.h) / g.H;
    // Where the mark's centre lies on the small paper when the mark touches the printable edge on
    // that side.
    const double left = g.x0 + g.mx + u, right = g.x0 + g.w - g.mx - u;
    const double top = g.y0 + g.my + v, bottom = g.y0 + g.h - g.my - v;
    struct CCase
    {
        const char* position;
        double x, y;
    };
    const CCase cases[] = {
        {"LeftTop", left, top},       {"Top", mx, top},       {"RightTop", right, top},
        {"Left", left, my},           {"Center", mx, my},     {"Right", right, my},
        {"LeftBottom", left, bottom}, {"Bottom", mx, bottom}, {"RightBottom", right, bottom},
        {"Elsewhere", mx, my},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.position);
        t.options["wmPosition"] = c.position;
        Mouse(WM_LBUTTONDOWN, int(c.x + 0.5), int(c.y + 0.5));
        Mouse(WM_LBUTTONUP, int(c.x + 0.5), int(c.y + 0.5));
        // One preview pixel is about 1.5 mm.
        EXPECT_LE(std::abs(std::atoi(t.options["wmHorizontal"].c_str())), 30);
        EXPECT_LE(std::abs(std::atoi(t.options["wmVertical"].c_str())), 30);
    }
}

TEST_F(CWatermarkPreviewTest, TheMouseDoesNothingWhereNoDragMayStart)
{
    struct CCase
    {
        const char* what;
        const char* name;
        const char* wmName;
        const char* repeat;
        bool chosen;
        int x, y;
    };
    // (75, 105) is next to the paper's centre, where a drag could otherwise start. (2, 2) lies
    // before the paper, which begins at (4, 5).
    const CCase cases[] = {
        {"on the tab", kWmTab, "Mine", "Off", false, 75, 105},
        {"without a name", kWmEditor, "", "Off", false, 75, 105},
        {"repeated", kWmEditor, "Mine", "On", false, 75, 105},
        {"outside the area", kWmEditor, "Mine", "Off", false, 2, 2},
        {"after a picture was chosen", kWmEditor, "Mine", "Off", true, 95, 105},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        t.options["wmName"] = c.wmName;
        t.options["wmRepeatOnWholePage"] = c.repeat;
        t.options["wmHorizontal"] = "0";
        Open(c.name);
        CBitmapCtrl_WatermarkPreview::SetPictureJustChosen(c.chosen);
        Mouse(WM_LBUTTONDOWN, c.x, c.y);
        EXPECT_FALSE(preview->IsDragging());
        // The press swallowed by a chosen picture is the one thing the flag takes.
        if (!c.chosen) Mouse(WM_MOUSEMOVE, c.x + 20, c.y);
        Mouse(WM_LBUTTONUP, c.x + 20, c.y);
        EXPECT_EQ(t.options["wmHorizontal"], "0");
        // The last row sets the flag and its press has to clear it; in the other rows it was never
        // set.
        EXPECT_FALSE(CBitmapCtrl_WatermarkPreview::PictureJustChosen());
    }
}

} // namespace
} // namespace Zqpf

namespace Zqpf {
namespace {

class CWatermarkPositionTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the lines below fill its table and the buttons
        // need its dialog.
        plvtest::CFieldsDialogTest::SetUp();
        t.Feature("wmPosition", {"LeftTop", "Center"});
        t.options["wmPosition"] = "Center";
        // Neither offset is 0, so both a reset and its absence can be seen.
        t.options["wmHorizontal"] = "120";
        t.options["wmVertical"] = "-40";
        model.Rules(plvtest::kFieldsLayout + R"(
*Dialog: DLG_D026_EditWatermark
{
    *RadioButtons: RBN_D026_wmPosition
    {
        *Resource: RESDLL.Layouts.140
        *Feature: wmPosition
        *RadioButton: RBT_D026_LeftTop
        {
            *Resource: RESDLL.Layouts.141
        }
        *RadioButton: RBT_D026_Center
        {
            *Resource: RESDLL.Layouts.142
        }
    }
}
)");
        // WS_GROUP on the first button starts a group of automatic radio buttons, which the second
        // one joins. The ids match the resources named in the layout.
        for (const auto& [id, style] : {std::pair<int, DWORD>{141, WS_GROUP}, std::pair<int, DWORD>{142, 0}})
            buttons.push_back(CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | style,
                                              250, 100 + 12 * static_cast<int>(buttons.size()), 60, 10, dialog,
                                              reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr));
    }
    void TearDown() override
    {
        // The controls are closed while their buttons still exist, then the buttons are destroyed,
        // and the base fixture cleans up last.
        CloseControls();
        for (const HWND button : buttons) DestroyWindow(button);
        plvtest::CFieldsDialogTest::TearDown();
    }
    void Choose(CRadioButtons_WmPosition& group, int id)
    {
        // The button is checked first, because OnCommand asks the dialog which one is checked.
        // CheckRadioButton sends no click, so the command is handed to the group directly.
        CheckRadioButton(dialog, 141, 142, id);
        CMsgInfo command(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)), dialog);
        group.OnCommand(command);
    }
    std::vector<HWND> buttons;
};

TEST_F(CWatermarkPositionTest, ANewAnchorStartsWithNoOffsets)
{
    auto& group = *Open<CRadioButtons_WmPosition>("RBN_D026_wmPosition");
    // Choosing the anchor that is already set must not touch the offsets. The second choice
    // changes it, stores the new position and sets both offsets to 0.
    Choose(group, 142);
    EXPECT_EQ(t.options["wmHorizontal"], "120") << "the same anchor keeps its offsets";
    EXPECT_EQ(t.options["wmVertical"], "-40");
    Choose(group, 141);
    EXPECT_EQ(t.options["wmPosition"], "LeftTop");
    EXPECT_EQ(t.options["wmHorizontal"], "0");
    EXPECT_EQ(t.options["wmVertical"], "0");
}

} // namespace
} // namespace Zqpf
