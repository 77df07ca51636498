/*
 * Checks both preview controls against a small in-memory settings model and a real dialog with a
 * check box and a picture window. The fixture builds the model and the windows anew for each test;
 * the tests then change options or the box and compare the resulting codes and bitmap ids. One
 * test draws the plain sheet and reads pixels back from the screen window. The remembered settings
 * belong to the process, not the fixture, so they can carry over from one control to the next.
 */
#include "ui/dialogs/mixsize/mix_bitmaps.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/picture_paint.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/dialogs/dialog_controls.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace Zqpf {
namespace {

// The mixed-size dialog's check box (501) and picture (502) on the test program's dialog.
const std::string kMixLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D010_MixedSizeSettings
{
    *CheckBox: CHK_D010_EnableMixSizePrint
    {
        *Resource: RESDLL.Layouts.501
        *Feature: EnableMixSizePrint
    }
    *Bitmap: BMP_D010_MixBitmap
    {
        *Resource: RESDLL.Layouts.502
        *Feature: EnableMixSizePrint
    }
}
*ConstraintMacro: CM_PaperSize_Small
{
    *Return: LIST(A4,Letter)
}
*ConstraintMacro: CM_PaperSize_Big
{
    *Return: LIST(A3)
}
)";

// Returning FALSE for every message leaves the handling to the system's default dialog procedure,
// so the dialog adds no behaviour of its own to the tests.
INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

class CMixBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlvSetSetting("ScreenDpi", "96");
        plvtest::CControlsTable& t = model.table;
        // Cases that set nothing rely on the first option of each feature being in force: they
        // expect the codes of A4, portrait, no punch and no staples.
        t.Feature("PunchHoleInMenu", {"None", "2Hole", "3Hole", "4Hole"});
        t.Feature("ZFoldHalfSheet", {"Off", "On"});
        t.Feature("ZFoldHalfSheetOrientation", {"LeftBind", "RightBind"});
        t.Feature("MixPageOrientation", {"Portrait", "Landscape"});
        t.Feature("Orientation", {"Portrait", "Landscape"});
        t.Feature("ImageRotation", {"Off", "Portrait", "Landscape", "All"});
        t.Feature("StapleInMenu", {"Off", "Staple1", "Staple2", "Staple4"});
        // "Legal" is in neither paper size macro above and has no row in the first control's bit
        // table, so it drives the fallback cases of both controls.
        t.Feature("PaperSize", {"A4", "A3", "Legal", "Letter"});
        t.Feature("EnableMixSizePrint", {"True", "False"});
        t.Feature("FitToOrientation", {"Off", "On"});
        t.Feature("BindPosition", {"Pattern1", "Pattern2"});
        model.data.libraries["Layout"] = u"L.DLL";
        model.Rules(kMixLayout);
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(930), nullptr, &QuietProc, 0);
        ASSERT_NE(dialog, nullptr);
        // The child ids 501 and 502 must agree with the layout text, because the control finds the
        // check box by the id that its resource lookup returns.
        check = CreateWindowExW(0, u"BUTTON", u"Mixed", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 5, 5, 60, 12, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(501)), GetModuleHandleW(nullptr), nullptr);
        picture = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 20, 30, 120, 60, dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(502)), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(check, nullptr);
        ASSERT_NE(picture, nullptr);
    }
    void TearDown() override
    {
        // The dialog can be null here, since TearDown also runs after a failed assertion in SetUp.
        // Destroying it destroys both child windows too.
        if (dialog) DestroyWindow(dialog);
        (void)PlvPumpMessages();
    }
    // BM_SETCHECK changes the button without sending a click notification, so the box and the
    // stored "EnableMixSizePrint" can be set to disagree.
    void Check(bool on) { SendMessageW(check, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

    plvtest::CControlsModel model;
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND dialog = nullptr;
    HWND check = nullptr;
    HWND picture = nullptr;
};

TEST_F(CMixBitmapTest, TheCodeTableHoldsEachOfItsCodesOnceWithItsOwnId)
{
    struct CRow
    {
        UINT32 code;
        INT32 id;
    };
    // The rows change little at a time from 1024, plain A4. Adding 4 (Z-fold) moves 8 ids on, 8
    // (right bind) moves 1, and 1 (punch) moves 128, two blocks. The last two rows pin the special
    // Z-fold orders of the first two blocks.
    const CRow telling[] = {
        {1024, 55800}, {1028, 55808}, {1032, 55801}, {2048, 55864}, {1025, 55928},
        {2813, 56567}, {1044, 55809}, {2068, 55877},
    };
    for (const CRow& row : telling) EXPECT_EQ(MixPreviewIdOfCode(row.code), row.id) << row.code;
    CBitmapCtrl_MixBitmap control(&owner, &model.data, dialog, "BMP_D010_MixBitmap");
    ASSERT_EQ(control.Codes().size(), 768u);
    std::set<INT32> ids;
    for (const auto& [code, id] : control.Codes()) {
        // 0xC00 covers bits 10 and 11. Together the two checks demand exactly one of them, as a
        // paper is either small or large.
        EXPECT_NE(code & 0xC00, 0u) << "a size bit in " << code;
        EXPECT_NE(code & 0xC00, 0xC00u) << "one size bit in " << code;
        EXPECT_EQ(code & 2, 0u) << code;
        EXPECT_LT(code >> 8 & 3, 3u) << code;
        ids.insert(id);
    }
    // With 768 different ids, the lowest 55800 and the highest 56567, the range has no gaps: 56567
    // - 55800 + 1 = 768.
    EXPECT_EQ(ids.size(), 768u) << "no two codes meet one id";
    EXPECT_EQ(*ids.begin(), 55800);
    EXPECT_EQ(*ids.rbegin(), 56567);
    EXPECT_EQ(MixPreviewIdOfCode(0), 0) << "no size";
    EXPECT_EQ(MixPreviewIdOfCode(1024 | 3 << 8), 0) << "no staple value 3";
}

TEST_F(CMixBitmapTest, TheCheckBoxChoosesBetweenThePlainSheetAndTheCodesPicture)
{
    CBitmapCtrl_MixBitmap control(&owner, &model.data, dialog, "BMP_D010_MixBitmap");
    struct CCase
    {
        const char* name;
        bool checked;
        std::map<std::string, std::string> settings;
        INT id;
    };
    // Each case lists just what differs from the starting options. The last sets the highest value
    // of every field: 2048 + 512 + 192 + 32 + 16 + 8 + 4 + 1 = 2813, the code of the last id,
    // 56567.
    const std::vector<CCase> cases = {
        {"unchecked, portrait, though stored on", false, {{"EnableMixSizePrint", "True"}}, 56568},
        {"unchecked, landscape", false, {{"Orientation", "Landscape"}, {"EnableMixSizePrint", "True"}}, 56569},
        {"unchecked, stored off, landscape", false, {{"Orientation", "Landscape"}, {"EnableMixSizePrint", "False"}},
         56569},
        {"checked though stored off: A4, nothing else", true, {{"EnableMixSizePrint", "False"}}, 55800},
        {"checked, A3", true, {{"PaperSize", "A3"}}, 55864},
        {"checked, Legal, landscape", true, {{"PaperSize", "Legal"}, {"Orientation", "Landscape"}}, 56568},
        {"checked, Z-fold, left, paired landscape", true, {{"ZFoldHalfSheet", "On"}, {"MixPageOrientation", "Landscape"}},
         55809},
        {"the same on A3", true,
         {{"ZFoldHalfSheet", "On"}, {"MixPageOrientation", "Landscape"}, {"PaperSize", "A3"}}, 55877},
        {"checked, right bind without Z-fold", true, {{"ZFoldHalfSheetOrientation", "RightBind"}}, 55801},
        {"checked, three holes", true, {{"PunchHoleInMenu", "3Hole"}}, 55928},
        {"two staples", true, {{"StapleInMenu", "Staple2"}}, MixPreviewIdOfCode(1024 | 2 << 8)},
        {"four staples: the code of two", true, {{"StapleInMenu", "Staple4"}}, MixPreviewIdOfCode(1024 | 2 << 8)},
        {"everything at once", true,
         {{"PaperSize", "A3"}, {"StapleInMenu", "Staple2"}, {"PunchHoleInMenu", "2Hole"}, {"ZFoldHalfSheet", "On"},
          {"ZFoldHalfSheetOrientation", "RightBind"}, {"Orientation", "Landscape"},
          {"MixPageOrientation", "Landscape"}, {"ImageRotation", "All"}},
         56567},
    };
    const std::map<std::string, std::string> start = model.table.options;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Restoring the full set keeps one case's options out of the next. It also makes all eight
        // settings readable, so nothing remembered from an earlier call can affect the result.
        model.table.options = start;
        for (const auto& [feature, option] : c.settings) model.table.options[feature] = option;
        Check(c.checked);
        EXPECT_EQ(control.GetBitmapId(), c.id);
    }
    EXPECT_TRUE(control.NeedsRedraw(false, false));
}

TEST_F(CMixBitmapTest, ASettingThatCannotBeReadKeepsTheLastCallsValueForTheProcess)
{
    Check(true);
    const std::map<std::string, std::string> start = model.table.options;
    // Nothing readable: the values a process starts with (the tests before left others).
    for (const char* feature : {"PunchHoleInMenu", "ZFoldHalfSheet", "ZFoldHalfSheetOrientation", "MixPageOrientation",
                                "Orientation", "ImageRotation", "StapleInMenu", "PaperSize"})
        model.table.options.erase(feature);
    {
        CBitmapCtrl_MixBitmap first(&owner, &model.data, dialog, "BMP_D010_MixBitmap");
        // No setting can be read here, so the id comes from the remembered values alone. It is
        // 55800 only while those are still at their starts.
        EXPECT_EQ(first.GetBitmapId(), 55800) << "A4, left bind, all portrait, nothing else";
        model.table.options = start;
        model.table.options["PaperSize"] = "A3";
        model.table.options["StapleInMenu"] = "Staple1";
        // Code 2048 + 256 = 2304 is block 4 * 1 + 1 = 5, so the id is 55800 + 320 = 56120. This
        // successful read is what stores A3 and one staple for the step below.
        EXPECT_EQ(first.GetBitmapId(), MixPreviewIdOfCode(2048 | 1 << 8));
    }
    model.table.options.erase("PaperSize");
    model.table.options.erase("StapleInMenu");
    // The first control is already destroyed, so A3 and the staple can reach this one only through
    // the process-wide values. The other six settings are still readable.
    CBitmapCtrl_MixBitmap second(&owner, &model.data, dialog, "BMP_D010_MixBitmap");
    EXPECT_EQ(second.GetBitmapId(), MixPreviewIdOfCode(2048 | 1 << 8)) << "the last call's, of another picture";
}

TEST_F(CMixBitmapTest, ThePlainSheetShowsTheDialogBehindItsMagentaAndKeepsTheTemplatesSize)
{
    Check(false);
    CBitmapCtrl_MixBitmap control(&owner, &model.data, dialog, "BMP_D010_MixBitmap");
    ASSERT_TRUE(control.InitControl(nullptr));
    CMsgInfo sync(kMsgSettingsChanged, 0, 0, dialog);
    (void)control.SyncFromFeature(sync);
    // Differs from both the bitmap's black and its magenta, so a pixel's colour tells whether it
    // came from the picture or from behind it.
    constexpr COLORREF kRed = RGB(200, 0, 0);
    plvtest::PaintOverColour(picture, kRed);
    const HDC dc = GetDC(picture);
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(0, 0, 0)) << "the bitmap's black block";
    EXPECT_EQ(GetPixel(dc, 50, 40), kRed) << "the dialog's colour where the bitmap is magenta";
    ReleaseDC(picture, dc);
    RECT rect{};
    GetWindowRect(picture, &rect);
    // 120 by 60 is the size SetUp gave the picture window, so drawing must not have resized it.
    EXPECT_EQ(rect.right - rect.left, 120);
    EXPECT_EQ(rect.bottom - rect.top, 60);
}

TEST_F(CMixBitmapTest, TheSecondPatternsCodeAndItsTable)
{
    CBitmapCtrl_MixBitmap_Second control(&owner, &model.data, dialog, "BMP_D010_MixBitmap");
    struct CCase
    {
        const char* name;
        std::map<std::string, std::string> settings;
        UINT32 code;
        INT id;
    };
    // The code and the id are checked separately because they can part: with mixed sizes off the
    // code is still 0x21111, as ComputeCode does not look at that setting, while the id is the
    // plain sheet's. The check box plays no part in these cases.
    const std::vector<CCase> cases = {
        {"A4, all portrait, no rotation, not fitted", {}, 0x21111, 27202},
        {"fitted, the first binding", {{"FitToOrientation", "On"}, {"MixPageOrientation", "Landscape"}}, 0x111211, 27200},
        {"fitted, another binding", {{"FitToOrientation", "On"}, {"BindPosition", "Pattern2"}}, 0x211111, 27235},
        {"large, landscape, rotated landscape", {{"PaperSize", "A3"}, {"Orientation", "Landscape"},
                                                 {"MixPageOrientation", "Landscape"}, {"ImageRotation", "Landscape"}},
         0x24222, 27222},
        {"rotation All counts as other", {{"ImageRotation", "All"}, {"MixPageOrientation", "Landscape"}}, 0x28211, 27204},
        {"a size of neither macro, portrait", {{"PaperSize", "Legal"}}, 0, 27264},
        {"a size of neither macro, landscape", {{"PaperSize", "Legal"}, {"Orientation", "Landscape"}}, 0, 27265},
        {"mixed sizes off", {{"EnableMixSizePrint", "False"}}, 0x21111, 27264},
    };
    const std::map<std::string, std::string> start = model.table.options;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.table.options = start;
        for (const auto& [feature, option] : c.settings) model.table.options[feature] = option;
        EXPECT_EQ(control.ComputeCode(), c.code);
        EXPECT_EQ(control.GetBitmapId(), c.id);
    }
    model.table.options = start;
    // Fitting is "Off" at this point, so the binding would not change the code, yet failing to
    // read it still gives 0.
    model.table.options.erase("BindPosition");
    EXPECT_EQ(control.ComputeCode(), 0u) << "a setting that cannot be read";
    EXPECT_EQ(control.GetBitmapId(), 27264);
    // Each of the 96 codes once.
    std::set<UINT32> codes;
    // Two sizes, two orientations, two paired orientations, four rotations and three fittings make
    // 2 * 2 * 2 * 4 * 3 = 96 codes. A code without a row would return 0 and fail the lower bound.
    for (UINT32 size : {1u, 2u})
        for (UINT32 o : {0x10u, 0x20u})
            for (UINT32 m : {0x100u, 0x200u})
                for (UINT32 r : {0x1000u, 0x2000u, 0x4000u, 0x8000u})
                    for (UINT32 f : {0x20000u, 0x110000u, 0x210000u}) {
                        const INT32 id = MixSecondPatternIdOfCode(size | o | m | r | f);
                        EXPECT_GE(id, 27200);
                        EXPECT_LE(id, 27263);
                        codes.insert(size | o | m | r | f);
                    }
    // Counts codes rather than ids, since several codes share a bitmap.
    EXPECT_EQ(codes.size(), 96u);
    EXPECT_EQ(MixSecondPatternIdOfCode(0x21113), 0) << "no size 3";
}

} // namespace
} // namespace Zqpf
