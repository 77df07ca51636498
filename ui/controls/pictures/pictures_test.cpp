/*
 * Exercises the picture controls on real dialog windows and judges them by what a user would
 * notice: pixels, window sizes, the cursor, option writes and notices. The fixture describes two
 * features, one with a picture per option and one whose picture is built of layers. A test sets
 * rules and options, opens a control by its layout name and then either paints it over red and
 * reads pixels back, or sends it mouse input. Settings, rules and recorded calls are shared state,
 * so the tests reset or clear them before the step they measure.
 */
#include "ui/controls/pictures/CBitmapCtrl.h"

#include "ui/controls/display/CDspBase.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/dialog_stand_in.h"
#include "ui/controls/testhelpers/names_dialog.h"
#include "ui/controls/testhelpers/picture_paint.h"

#include "platform/dialogs/user_input.h"
#include "platform/gdi.h"
#include "platform/settings.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::kNamesLayout;
using plvtest::RuleSet;

// The dialogs the sheets' factory was asked for.
std::vector<std::string>& AskedDialogs()
{
    // Lives as long as the program, so a test has to clear it before the click whose requests it
    // wants to count.
    static std::vector<std::string> asked;
    return asked;
}

// Red is the background only and occurs in none of the blocks the tests look for; a red pixel
// therefore means that the picture let the dialog show through.
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Orientation: a single picture per option (the test program's bitmaps 27001 and 27002, named
// as the description names them: library=id); Finishing: a mixed picture of the layers of its
// hidden options.
class CPictureTest : public plvtest::CNamesDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CNamesDialogTest::SetUp();
        t.Feature("Orientation", {"Portrait", "Landscape"});
        t.optionAttributes[{"Orientation", "Portrait", "*Bitmap:"}] = {"L.DLL=27001"};
        t.optionAttributes[{"Orientation", "Landscape", "*Bitmap:"}] = {"L.DLL=27002"};
        t.Feature("Finishing", {"Staple", "Punch", "Fold"});
        // This attribute makes the feature's picture a mixed one: its layers come from several
        // options, each placed by its own offsets, instead of from the current option alone.
        t.featureAttributes[{"Finishing", "*ImageMixed:"}] = {"True"};
        t.optionAttributes[{"Finishing", "Staple", "*Bitmap:"}] = {"L.DLL=27002"};
        t.optionAttributes[{"Finishing", "Staple", "*XOffset:"}] = {"5"};
        t.optionAttributes[{"Finishing", "Staple", "*YOffset:"}] = {"3"};
        t.optionAttributes[{"Finishing", "Punch", "*Bitmap:"}] = {"L.DLL=27003"};
        t.optionAttributes[{"Finishing", "Punch", "*XOffset:"}] = {"30"};
        t.optionAttributes[{"Finishing", "Punch", "*YOffset:"}] = {"12"};
        t.optionAttributes[{"Finishing", "Fold", "*Bitmap:"}] = {"L.DLL=27001"};
        model.data.libraries["Layout"] = u"L.DLL";
    }
    // The picture's window painted over a red background, as the dialog's colour lies under it.
    void PaintOverRed(HWND picture) { plvtest::PaintOverColour(picture, kRed); }
    COLORREF Pixel(HWND picture, int x, int y)
    {
        const HDC dc = GetDC(picture);
        // Coordinates are relative to the client area, and the colour is what is on the window
        // now, so the picture has to be painted before this is called.
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(picture, dc);
        return color;
    }
    SIZE SizeOf(HWND window)
    {
        RECT rect{};
        // The rectangle is in screen coordinates; only its differences are used, which makes the
        // result independent of where the dialog stands.
        GetWindowRect(window, &rect);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }
};

TEST_F(CPictureTest, ASinglePictureIsScaledByTheScreensResolution)
{
    struct CCase
    {
        const char* name;
        const char* dpi;
        int scale; // in halves
    };
    // At 96 dpi the factor is 2/2, so the 100 x 50 bitmap keeps its size; at 144 dpi it is 3/2 and
    // the bitmap becomes 150 x 75.
    const CCase cases[] = {{"96 dpi", "96", 2}, {"144 dpi", "144", 3}};
    model.Rules(kNamesLayout);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the control is opened, because the size checked below is the one it takes on
        // when it opens and paints at this resolution.
        PlvSetSetting("ScreenDpi", c.dpi);
        CloseControls();
        const HWND picture = NameItem(160);
        // The window starts at 60 x 30, a size that matches neither case, so the sizes below can
        // only come from the control.
        MoveWindow(picture, 150, 15, 60, 30, FALSE);
        OpenName<CBitmapCtrl>("BMP_Orientation");
        PaintOverRed(picture);
        const auto at = [&](int n) { return n * c.scale / 2; };
        const SIZE size = SizeOf(picture);
        EXPECT_EQ(size.cx, at(100)) << "the window moved to the scaled bitmap";
        EXPECT_EQ(size.cy, at(50));
        RECT rect = made.back().get() ? static_cast<CBitmapCtrl*>(made.back().get())->GetRect() : RECT{};
        EXPECT_EQ(rect.right - rect.left, at(100));
        EXPECT_EQ(rect.left, 150) << "in place";
        // The black block of (10, 10) to (30, 20), stretched; red wherever the bitmap is magenta.
        EXPECT_EQ(Pixel(picture, at(10), at(10)), kBlack);
        // The block's far edge is exclusive. At 144 dpi it covers 15 to 44 across and 15 to 29
        // down, so (44, 29) is black and (45, 30) is already background.
        EXPECT_EQ(Pixel(picture, at(30) - 1, at(20) - 1), kBlack);
        EXPECT_EQ(Pixel(picture, at(30), at(20)), kRed);
        EXPECT_EQ(Pixel(picture, at(10) - 1, at(10)), kRed);
        EXPECT_EQ(Pixel(picture, at(100) - 1, at(50) - 1), kRed);
    }
    // The other option's picture after a change of the setting.
    t.options["Orientation"] = "Landscape";
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, names);
    // The first call notices that the option differs from the one shown and asks for a redraw; the
    // same message again finds them equal. A control that forgot to remember the new value would
    // return 1 twice.
    EXPECT_EQ(made.back()->SyncFromFeature(changed), 1) << "a new value redraws";
    EXPECT_EQ(made.back()->SyncFromFeature(changed), 0) << "nothing new, no redraw";
    PaintOverRed(NameItem(160));
    EXPECT_EQ(Pixel(NameItem(160), 0, 0), kBlue);
    // The resolution is still 144 dpi from the last case. The blue block of 27002 is 10 pixels
    // wide and high, so it is stretched to 15 and covers 0 to 14; (15, 15) is the first pixel past
    // it.
    EXPECT_EQ(Pixel(NameItem(160), 15, 15), kRed);
}

TEST_F(CPictureTest, AMixedPictureLayersItsHiddenOptionsAtTheirOffsets)
{
    t.options["Finishing"] = "Fold";
    // Hiding an option is what makes it a layer here, so the two rules select Staple and Punch for
    // the picture while the current option Fold stays out.
    model.Rules(kNamesLayout + RuleSet("HideStaple", {"LIST(Finishing.Staple,HIDE,NONE,)"}) +
                RuleSet("HidePunch", {"LIST(Finishing.Punch,HIDE,NONE,)"}));
    // A resolution that would enlarge a single picture by half, so that the unchanged width of 120
    // proves something.
    PlvSetSetting("ScreenDpi", "144");
    const HWND picture = NameItem(161);
    MoveWindow(picture, 150, 60, 120, 60, FALSE);
    CBitmapCtrl* mixed = OpenName<CBitmapCtrl>("BMP_Finishing");
    PaintOverRed(picture);
    ASSERT_EQ(mixed->Layers().size(), 2u) << "Fold is shown, so it is no layer";
    EXPECT_EQ(mixed->Layers()[0]->bitmapId, 27002);
    EXPECT_EQ(mixed->Layers()[1]->x, 30);
    EXPECT_EQ(SizeOf(picture).cx, 120) << "a mixed picture keeps its window and is not scaled";
    struct CCase
    {
        const char* name;
        int x, y;
        COLORREF color;
    };
    // Staple is placed at (5, 3) and its 10 x 10 block fills 5 to 14 across and 3 to 12 down.
    // Punch is placed at (30, 12) and drawn later. The point (100, 50) is beyond both layers,
    // where the background has to survive.
    const CCase cases[] = {
        {"the first layer's block", 5, 3, kBlue},
        {"its last pixel", 14, 12, kBlue},
        {"its transparent part", 20, 8, kRed},
        {"the second layer's block over the first's transparent part", 30, 12, kGreen},
        {"the second layer's transparent part", 60, 25, kRed},
        {"no layer", 100, 50, kRed},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pixel(picture, c.x, c.y), c.color);
    }
}

TEST_F(CPictureTest, AClickablePictureStepsItsOption)
{
    model.Rules(kNamesLayout);
    CSelectOptionBitmap* picture = OpenName<CSelectOptionBitmap>("BMP_Orientation");
    const HWND window = NameItem(160);
    // With CS_DBLCLKS the second press of a quick pair would arrive as a double-click message
    // instead of a button press, and one of the two steps would be lost.
    EXPECT_EQ(GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS, 0u);
    notices = 0;
    PlvUserDoubleClick(window, POINT{5, 5});
    // Portrait steps to Landscape, and from the last option the picture wraps round to the first.
    EXPECT_EQ(t.writes, (std::vector<std::pair<std::string, std::string>>{{"Orientation", "Landscape"},
                                                                          {"Orientation", "Portrait"}}))
        << "two quick clicks are two steps";
    EXPECT_EQ(notices, 2);
    // The hand over an enabled picture, the arrow kept over a disabled one.
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // The cursor is put back to the arrow before each move; otherwise a hand left from earlier
    // would hide whether this move set it.
    SetCursor(arrow);
    PlvUserMove(window, POINT{6, 6});
    EXPECT_EQ(GetCursor(), hand);
    model.Rules(kNamesLayout + RuleSet("Dim", {"LIST(Orientation,DIMOUT,NONE,)"}));
    CMsgInfo changed(kMsgSettingsChanged, 0, 0, names);
    // The new rule reaches the window only through a synchronisation; the assertion below makes
    // sure that it did before the cursor is tested.
    picture->SyncFromFeature(changed);
    ASSERT_FALSE(IsWindowEnabled(window));
    SetCursor(arrow);
    PlvUserMove(window, POINT{8, 8});
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(CPictureTest, APictureWithOneSelectableOptionPostsNothing)
{
    for (const char* rule :
         {"LIST(Orientation.Landscape,DIMOUT,NONE,)", "LIST(Orientation.Landscape,NOTALLOW,NONE,)"}) {
        SCOPED_TRACE(rule);
        CloseControls();
        model.Rules(kNamesLayout + RuleSet("One", {rule}));
        t.options["Orientation"] = "Portrait";
        model.Refresh();
        OpenName<CSelectOptionBitmap>("BMP_Orientation");
        // Cleared after opening, so that only what the click writes is counted.
        t.writes.clear();
        notices = 0;
        PlvUserClick(NameItem(160), POINT{5, 5});
        EXPECT_TRUE(t.writes.empty());
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(t.options["Orientation"], "Portrait");
    }
}

TEST_F(CPictureTest, AnActionPictureOpensItsDialog)
{
    struct CCase
    {
        const char* name;
        std::list<std::string> action; // empty: none
        std::vector<std::string> asked;
        int notices;
    };
    // Opening a dialog and announcing are separate results: an action of another kind asks for no
    // dialog yet still gives one notice, while a feature without an action gives neither.
    const std::vector<CCase> cases = {
        {"a dialog to open", {"OpenDialog", "DLG_Covers"}, {"DLG_Covers"}, 1},
        {"another action only announces", {"Frobnicate", "x"}, {}, 1},
        {"no action", {}, {}, 0},
    };
    // Has to stay alive for the whole loop, as it answers the requests for "DLG_Covers" while the
    // clicks are handled.
    const plvtest::CDialogStandIn dialogs({"DLG_Covers"}, plvtest::RecordingNoDialog(AskedDialogs()));
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The attribute is removed altogether, not set to an empty list, since the case is about a
        // feature that has no action.
        if (c.action.empty())
            t.featureAttributes.erase({"Orientation", "*Action:"});
        else
            t.featureAttributes[{"Orientation", "*Action:"}] = c.action;
        model.Rules(kNamesLayout);
        CloseControls();
        OpenName<CActionBitmap>("BMP_Orientation");
        AskedDialogs().clear();
        notices = 0;
        PlvUserClick(NameItem(160), POINT{5, 5});
        EXPECT_EQ(AskedDialogs(), c.asked);
        EXPECT_EQ(notices, c.notices);
    }
}

} // namespace
} // namespace Zqpf
