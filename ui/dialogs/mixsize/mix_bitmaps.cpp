/*
 * Turns a dialog's print settings into the number of one preview bitmap by packing them into a bit
 * code and looking that code up. The first control reads eight settings into process-wide strings,
 * adds up the bits kMixBits gives them and searches its own copy of the map that MixCodeTable
 * builds once. The second works out its code afresh at every call and scans kSecondRows for it. A
 * code without a bitmap ends in a plain sheet. For drawing, the first control also copies its
 * window's pixels into a memory DC that it keeps until it is destroyed.
 */
#include "ui/dialogs/mixsize/mix_bitmaps.h"

#include "ui/controls/display/setting_rules.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/reset.h"
#include "platform/window.h"

#include <algorithm>
#include <array>
#include <string>

namespace Zqpf {

namespace {

// The plain sheets of the preview, portrait and otherwise.
constexpr INT kPlainPortrait = 56568;
constexpr INT kPlainLandscape = 56569;
constexpr INT kSecondPlainPortrait = 27264;
constexpr INT kSecondPlainLandscape = 27265;

// A matching row adds value << shift to the code, so "Staple4" gives 2 << 8 = 512. Rows of value 0
// add nothing but must be present, because GetMixedPreviewId treats an option without a row as
// having no preview.
struct CMixBit
{
    const char* feature;
    const char* option;
    UINT32 value;
    UINT32 shift;
};

// How each setting adds to the preview code. Several options share a value: every punch is
// bit 0, two and four staples are one value, and the sizes set bit 10 (small) or 11 (large).
constexpr CMixBit kMixBits[] = {
    {"PunchHoleInMenu", "None", 0, 0},
    {"PunchHoleInMenu", "2Hole", 1, 0},
    {"PunchHoleInMenu", "3Hole", 1, 0},
    {"PunchHoleInMenu", "4Hole", 1, 0},
    {"ZFoldHalfSheet", "Off", 0, 2},
    {"ZFoldHalfSheet", "On", 1, 2},
    {"ZFoldHalfSheetOrientation", "LeftBind", 0, 3},
    {"ZFoldHalfSheetOrientation", "RightBind", 1, 3},
    {"MixPageOrientation", "Portrait", 0, 4},
    {"MixPageOrientation", "Landscape", 1, 4},
    {"Orientation", "Portrait", 0, 5},
    {"Orientation", "Landscape", 1, 5},
    {"ImageRotation", "Off", 0, 6},
    {"ImageRotation", "Portrait", 1, 6},
    {"ImageRotation", "Landscape", 2, 6},
    {"ImageRotation", "All", 3, 6},
    {"StapleInMenu", "Off", 0, 8},
    {"StapleInMenu", "Staple1", 1, 8},
    {"StapleInMenu", "Staple2", 2, 8},
    {"StapleInMenu", "Staple4", 2, 8},
    {"PaperSize", "A4", 1, 10},
    {"PaperSize", "A3", 1, 11},
    {"PaperSize", "B4", 1, 11},
    {"PaperSize", "B5", 1, 10},
    {"PaperSize", "Letter", 1, 10},
    {"PaperSize", "Tabloid", 1, 11},
    {"PaperSize", "8KAI", 1, 11},
    {"PaperSize", "8KAI_GCO", 1, 11},
    {"PaperSize", "16KAI", 1, 10},
    {"PaperSize", "16KAI_GCO", 1, 10},
};

// The eight settings the preview reads, in their order, with the values they start at.
constexpr std::array<const char*, 8> kMixFeatures = {"PunchHoleInMenu", "ZFoldHalfSheet", "ZFoldHalfSheetOrientation",
                                                     "MixPageOrientation", "Orientation", "ImageRotation",
                                                     "StapleInMenu", "PaperSize"};
// Matched to kMixFeatures by index, so the two arrays must change together. These starts make code
// 1024, as A4 sets bit 10 and the other seven add 0, which is id 55800.
constexpr std::array<const char*, 8> kMixStarts = {"None", "Off", "LeftBind", "Portrait",
                                                   "Portrait", "Off", "Off", "A4"};

// The values of the last call, kept for the process (tests start afresh with its state).
std::array<std::string, 8>& MixValues()
{
    static std::array<std::string, 8> values = [] {
        std::array<std::string, 8> starts;
        for (size_t i = 0; i < starts.size(); ++i) starts[i] = kMixStarts[i];
        return starts;
    }();
    return values;
}

// The comma expression drops the call's result and yields true, so the hook is registered as a
// side effect of initialising this constant.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   for (size_t i = 0; i < kMixStarts.size(); ++i) MixValues()[i] = kMixStarts[i];
                               }),
                               true);

// One arrangement of binding side and the two orientations, each 0 or 1. In the tables below a
// row's index is the place added to the bitmap id, so moving a row changes which picture its
// settings show.
struct CTriple
{
    UINT32 rightBind;
    UINT32 mixLandscape;
    UINT32 landscape;
};

// The Z-fold rows of the first two blocks hold their eight places in an order of their own.
constexpr CTriple kZFoldBlock0[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}};
// The rows of block 0 with the halves swapped: a triple at place p there is at p ^ 4 here. Each
// table must hold the eight combinations once, or some codes would be overwritten and others left
// out.
constexpr CTriple kZFoldBlock1[] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}};

// The 768 codes with a size bit: made by walking every value of every field once, so that no
// two settings that differ meet one id (the fields' bits do not overlap).
const std::map<UINT32, INT32>& MixCodeTable()
{
    static const std::map<UINT32, INT32> table = [] {
        std::map<UINT32, INT32> codes;
        // Rotations take groups of 16 ids, the middle two swapped: "Portrait" (1) starts 32 ids
        // into its block, "Landscape" (2) starts 16 in.
        constexpr UINT32 kGroupOfRotation[] = {0, 2, 1, 3};
        for (UINT32 staples = 0; staples < 3; ++staples)
            for (UINT32 punch = 0; punch < 2; ++punch)
                for (UINT32 large = 0; large < 2; ++large)
                    for (UINT32 rotation = 0; rotation < 4; ++rotation)
                        for (UINT32 zfold = 0; zfold < 2; ++zfold)
                            for (UINT32 place = 0; place < 8; ++place) {
                                const UINT32 block = 4 * staples + 2 * punch + large;
                                // In the usual order the bits of place are the triple itself:
                                // place 1 is right bind, 2 paired pages landscape, 4 landscape.
                                CTriple triple{place & 1, (place >> 1) & 1, (place >> 2) & 1};
                                if (zfold && block == 0) triple = kZFoldBlock0[place];
                                if (zfold && block == 1) triple = kZFoldBlock1[place];
                                const UINT32 code = punch | zfold << 2 | triple.rightBind << 3 |
                                                    triple.mixLandscape << 4 | triple.landscape << 5 | rotation << 6 |
                                                    staples << 8 | (large ? 1u << 11 : 1u << 10);
                                // Z-fold on A4 with paired pages landscape is code 1024 + 16 + 4 =
                                // 1044, at place 1 of block 0: 55800 + 8 + 1 = 55809. On A3 the
                                // same triple is at place 5 of block 1: 55800 + 64 + 8 + 5 =
                                // 55877.
                                codes[code] = static_cast<INT32>(55800 + 64 * block + 16 * kGroupOfRotation[rotation] +
                                                                 8 * zfold + place);
                            }
        return codes;
    }();
    return table;
}

// One row serves three codes that differ in the fitting digit, so 32 rows cover 96 codes. Ids
// repeat within and between rows, so an id does not lead back to a single code.
struct CSecondRow
{
    UINT32 code; // size, orientation, paired orientation and rotation digits
    INT32 fitOff;
    INT32 pattern1;
    INT32 otherBind;
};

// Size 1 small, 2 large; 0x10 portrait, 0x20 landscape; 0x100 paired pages portrait, 0x200
// landscape; rotation 0x1000 "Off", 0x2000 "Portrait", 0x4000 "Landscape", 0x8000 any other.
// The ids for "FitToOrientation" "Off" (fitting digit 0x20000), and, fitted, for
// "BindPosition" "Pattern1" (0x110000) and any other (0x210000).
constexpr CSecondRow kSecondRows[] = {
    {0x1111, 27202, 27202, 27235}, {0x1211, 27201, 27200, 27232}, {0x1121, 27247, 27210, 27247},
    {0x1221, 27244, 27208, 27244}, {0x1112, 27261, 27224, 27260}, {0x1212, 27263, 27226, 27263},
    {0x1122, 27217, 27216, 27248}, {0x1222, 27219, 27218, 27251}, {0x2111, 27207, 27207, 27238},
    {0x2211, 27205, 27204, 27236}, {0x2121, 27246, 27211, 27246}, {0x2221, 27244, 27208, 27244},
    {0x2112, 27256, 27229, 27257}, {0x2212, 27259, 27230, 27259}, {0x2122, 27216, 27217, 27249},
    {0x2222, 27219, 27218, 27251}, {0x4111, 27202, 27202, 27235}, {0x4211, 27200, 27201, 27233},
    {0x4121, 27243, 27214, 27243}, {0x4221, 27241, 27213, 27241}, {0x4112, 27261, 27224, 27260},
    {0x4212, 27262, 27227, 27262}, {0x4122, 27221, 27220, 27252}, {0x4222, 27222, 27223, 27254},
    {0x8111, 27207, 27207, 27238}, {0x8211, 27204, 27205, 27237}, {0x8121, 27242, 27215, 27242},
    {0x8221, 27241, 27213, 27241}, {0x8112, 27256, 27229, 27257}, {0x8212, 27258, 27231, 27258},
    {0x8122, 27220, 27221, 27253}, {0x8222, 27222, 27223, 27254},
};

} // namespace

INT32 MixPreviewIdOfCode(UINT32 code)
{
    const auto found = MixCodeTable().find(code);
    return found == MixCodeTable().end() ? 0 : found->second;
}

INT32 MixSecondPatternIdOfCode(UINT32 code)
{
    for (const CSecondRow& row : kSecondRows) {
        // Row codes stay below 0x10000, so the fitting part can be ORed in without touching their
        // digits. Code 0x111211 meets row 0x1211 at the second test and gives 27200.
        if (code == (0x20000 | row.code)) return row.fitOff;
        if (code == (0x110000 | row.code)) return row.pattern1;
        if (code == (0x210000 | row.code)) return row.otherBind;
    }
    return 0;
}

CBitmapCtrl_MixBitmap::CBitmapCtrl_MixBitmap(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name)
    : CBitmapCtrl(owner, data, dialog, name)
{
    // Named with its class because a virtual call made during construction does not reach a
    // derived class's override.
    CBitmapCtrl_MixBitmap::InitBitmapTable();
}

CBitmapCtrl_MixBitmap::~CBitmapCtrl_MixBitmap()
{
    // A bitmap cannot be deleted while it is selected into a DC, so the previous object goes back
    // first, then the DC is deleted, then the bitmap.
    if (m_backgroundDC) {
        SelectObject(m_backgroundDC, m_backgroundPrevious);
        DeleteDC(m_backgroundDC);
    }
    if (m_backgroundBitmap) DeleteObject(m_backgroundBitmap);
}

void CBitmapCtrl_MixBitmap::InitBitmapTable()
{
    if (m_codes.empty()) m_codes = MixCodeTable();
}

INT CBitmapCtrl_MixBitmap::GetBitmapId()
{
    std::u16string libraries;
    UINT id = 0;
    // The && order keeps id from being used unless the lookup filled it. Without data, a dialog or
    // that resource, the box counts as unchecked.
    const bool checked = m_data && m_dialog &&
                         m_data->GetResource("CHK_D010_EnableMixSizePrint", "Resource", libraries, id) &&
                         IsDlgButtonChecked(m_dialog, static_cast<int>(id)) == BST_CHECKED;
    return checked ? GetMixedPreviewId() : GetPlainBitmapId();
}

INT CBitmapCtrl_MixBitmap::GetPlainBitmapId()
{
    return IsSettingEqual(m_data, "Orientation", "Portrait") ? kPlainPortrait : kPlainLandscape;
}

INT CBitmapCtrl_MixBitmap::GetMixedPreviewId()
{
    std::array<std::string, 8>& values = MixValues();
    for (size_t i = 0; i < kMixFeatures.size(); ++i) {
        std::string option;
        // Reading into a local first means that a failed read leaves the stored value as it was.
        if (m_data && SUCCEEDED(m_data->GetOptionString(kMixFeatures[i], option))) values[i] = option;
    }
    if (m_codes.empty()) return GetPlainBitmapId();
    UINT32 code = 0;
    for (size_t i = 0; i < kMixFeatures.size(); ++i) {
        const CMixBit* bit = nullptr;
        for (const CMixBit& row : kMixBits)
            if (kMixFeatures[i] == std::string(row.feature) && values[i] == row.option) {
                bit = &row;
                break;
            }
        // This exit does not look at the orientation: "Legal" has no row, so even a landscape job
        // gets 56568. A code missing from the map, below, does go by orientation.
        if (!bit) return kPlainPortrait;
        code += bit->value << bit->shift;
    }
    const auto found = m_codes.find(code);
    return found == m_codes.end() ? GetPlainBitmapId() : found->second;
}

bool CBitmapCtrl_MixBitmap::NeedsRedraw(bool, bool)
{
    return true;
}

bool CBitmapCtrl_MixBitmap::PrepareBackground(HDC dc, int cx, int cy)
{
    const HWND window = GetControlWindow();
    if (!window) return false;
    RECT client{};
    GetClientRect(window, &client);
    const HDC windowDC = GetDC(window);
    if (!windowDC) return false;
    // The DC and bitmap are made once, at the client size of the first call, and reused; the
    // pixels are copied again each time. If the bitmap cannot be made, the DC is dropped and reset
    // to null, so the next call starts over.
    if (!m_backgroundDC) {
        m_backgroundDC = CreateCompatibleDC(windowDC);
        // A width or height of 0 would make GDI return a 1 by 1 monochrome bitmap, hence the
        // minimum of 1.
        m_backgroundBitmap =
            m_backgroundDC ? CreateCompatibleBitmap(windowDC, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1))
                           : nullptr;
        if (!m_backgroundBitmap) {
            if (m_backgroundDC) DeleteDC(m_backgroundDC);
            m_backgroundDC = nullptr;
            ReleaseDC(window, windowDC);
            return false;
        }
        m_backgroundPrevious = SelectObject(m_backgroundDC, m_backgroundBitmap);
    }
    BitBlt(m_backgroundDC, 0, 0, client.right, client.bottom, windowDC, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDC);
    return StretchBlt(dc, 0, 0, cx, cy, m_backgroundDC, 0, 0, client.right, client.bottom, SRCCOPY) != FALSE;
}

// Leaving the window alone also keeps it in step with the background bitmap, which is not made
// again for a new size.
void CBitmapCtrl_MixBitmap::MoveTo(const RECT&)
{
}

// Goes by the stored setting, not the check box. Both lookups use 0 for "no picture", so either
// one failing drops through to the plain sheet.
INT CBitmapCtrl_MixBitmap_Second::GetBitmapId()
{
    if (!IsSettingEqual(m_data, "EnableMixSizePrint", "False"))
        if (const UINT32 code = ComputeCode())
            if (const INT32 id = MixSecondPatternIdOfCode(code)) return id;
    return IsSettingEqual(m_data, "Orientation", "Portrait") ? kSecondPlainPortrait : kSecondPlainLandscape;
}

bool CBitmapCtrl_MixBitmap_Second::NeedsRedraw(bool, bool)
{
    return true;
}

UINT32 CBitmapCtrl_MixBitmap_Second::ComputeCode()
{
    std::string orientation;
    std::string paired;
    std::string rotation;
    std::string fit;
    std::string bind;
    // The binding is required even when fitting is "Off" and it would not affect the code.
    if (!m_data || FAILED(m_data->GetOptionString("Orientation", orientation)) ||
        FAILED(m_data->GetOptionString("MixPageOrientation", paired)) ||
        FAILED(m_data->GetOptionString("ImageRotation", rotation)) ||
        FAILED(m_data->GetOptionString("FitToOrientation", fit)) ||
        FAILED(m_data->GetOptionString("BindPosition", bind)))
        return 0;
    UINT32 code = 0;
    // The small list is asked first, so a paper in both lists would count as small.
    if (IsCurrentPaperSizeIn(m_data, "@CM_PaperSize_Small"))
        code = 1;
    else if (IsCurrentPaperSizeIn(m_data, "@CM_PaperSize_Big"))
        code = 2;
    else
        return 0;
    code += orientation == "Portrait" ? 0x10 : 0x20;
    code += paired == "Portrait" ? 0x100 : 0x200;
    code += rotation == "Off" ? 0x1000 : rotation == "Portrait" ? 0x2000 : rotation == "Landscape" ? 0x4000 : 0x8000;
    // A3 with both orientations and the rotation "Landscape", not fitted, adds up to 2 + 0x20 +
    // 0x200 + 0x4000 + 0x20000 = 0x24222, whose id is 27222.
    code += fit == "Off" ? 0x20000 : bind == "Pattern1" ? 0x110000 : 0x210000;
    return code;
}

} // namespace Zqpf
