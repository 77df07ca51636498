/*
 * Turns the text attributes of "PaperSize" options into lengths and computes printable sizes and
 * the fit-to-paper zoom from them. CPaperInfo holds the figures of one paper, while the free
 * functions combine them with the current settings, which they read from the manager anew at every
 * call. CalcFitToPaperZoom sits on top: GetSourcePaperSize and GetOutputPrintableSize each build a
 * CPaperInfo and hand it to GetImageableSize. For the output the order matters: the printable size
 * comes first, then the margin shift may replace one extent, and the poster tiles multiply the
 * result last.
 */
#include "framework/model/paper/CPaperInfo.h"

#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/paper/margin_shift.h"
#include "framework/model/paper/paper_units.h"

#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <new>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kSameAsPaperSize = "SameAsPaperSize";
constexpr const char* kCustomSize = "SpecifySize";
// The origins of the centred printable area are read at this many units per inch.
constexpr INT32 kOriginUnits = 1200;

// The attribute's texts as numbers; false when it cannot be read or has fewer than `count`.
bool ReadNumbers(IDeviceModelMgr* manager, const std::string& option, const char* attribute, size_t count,
                 std::vector<INT32>& numbers)
{
    std::list<std::string> texts;
    // Too few texts count as a failure, so callers may index up to count - 1 without a check of
    // their own. Surplus texts are accepted and converted too.
    if (manager->GetOptionAttributeString(kPaperSize, option, attribute, texts) != S_OK ||
        texts.size() < count)
        return false;
    // Cleared only once the read has succeeded; on failure the caller's vector stays as it was.
    numbers.clear();
    for (const std::string& text : texts) numbers.push_back(LeadingDecimal(text));
    return true;
}

// The current "PaperSize" for "SameAsPaperSize", else the keyword itself.
std::string ResolvePaper(IDeviceModelMgr* manager, const std::string& keyword)
{
    if (keyword != kSameAsPaperSize) return keyword;
    std::string current;
    (void)manager->GetOptionString(kPaperSize, current);
    return current;
}

// Sums and products of lengths are taken in 64 bits and kept within 32.
INT32 Clamp(INT64 value)
{
    // Operands must be widened before the arithmetic, as clamping a sum that has already
    // overflowed would be too late: 2 x 2000000000 taken in 64 bits is 4000000000 and becomes
    // 2147483647 here.
    return static_cast<INT32>(std::clamp<INT64>(value, INT32_MIN, INT32_MAX));
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // A text shorter than the prefix is no error: substr cuts to what there is, and the comparison
    // then fails.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

// Reads nothing: the figures stay 0 until Load, and "SameAsPaperSize" is not resolved here but in
// Create. The manager is borrowed and must still exist when Load is called.
CPaperInfo::CPaperInfo(IDeviceModelMgr* manager, std::string keyword)
    : m_manager(manager), m_keyword(std::move(keyword))
{
}

CPaperInfo::~CPaperInfo() = default;

std::unique_ptr<CPaperInfo> CPaperInfo::Create(IDeviceModelMgr* manager, const std::string& keyword)
{
    std::unique_ptr<CPaperInfo> info(new (std::nothrow) CPaperInfo(manager, ResolvePaper(manager, keyword)));
    if (info) (void)info->Load();
    return info;
}

// The members are not reset first, so a repeated Load that fails keeps the figures of the earlier
// one.
bool CPaperInfo::Load()
{
    std::vector<INT32> dimension;
    if (!ReadNumbers(m_manager, m_keyword, "PaperDimension", 2, dimension)) return false;
    // Stored before the area is read, so that a paper without "ImageableArea" still has its size.
    m_width = dimension[0];
    m_length = dimension[1];
    std::vector<INT32> area; // top, bottom, right, left
    if (!ReadNumbers(m_manager, m_keyword, "ImageableArea", 4, area)) return false;
    const INT32 top = area[0], bottom = area[1], right = area[2], left = area[3];
    // The area gives positions of edges, not widths of margins. A sheet 210000 wide with left 4000
    // and right 205000 has an imageable width of 201000 and a right margin of 5000.
    m_imageableWidth = Clamp(INT64(right) - left);
    m_imageableLength = Clamp(INT64(top) - bottom);
    m_leftMargin = left;
    m_bottomMargin = bottom;
    m_rightMargin = Clamp(INT64(m_width) - right);
    m_topMargin = Clamp(INT64(m_length) - top);
    return true;
}

bool IsOptionSelected(IDeviceModelMgr* manager, const std::string& feature, const std::string& option)
{
    std::string current;
    // An unreadable feature counts as not selected. A negated test, such as the one for "NoShift"
    // below, is therefore true when the setting cannot be read.
    return manager->GetOptionString(feature, current) == S_OK && current == option;
}

bool GetCustomOriginAttribute(IDeviceModelMgr* manager, const std::string& name, INT32& value)
{
    std::list<std::string> texts;
    if (manager->GetOptionAttributeString(kPaperSize, kCustomSize, name, texts) != S_OK || texts.empty())
        return false;
    // One unit is 25400 / 1200 micrometres, so an origin of 240 becomes 5080.
    value = MasterUnitsToMicrometres(LeadingDecimal(texts.front()), kOriginUnits);
    return true;
}

bool GetPrintableOrigin(IDeviceModelMgr* manager, const std::string& keyword, INT32& x, INT32& y)
{
    const std::string paper = ResolvePaper(manager, keyword);
    std::list<std::string> texts;
    if (manager->GetOptionAttributeString(kPaperSize, paper, "*PrintableOrigin:", texts) != S_OK ||
        texts.empty())
        return false;
    INT32 ox = 0, oy = 0;
    // Both coordinates are parsed into locals first, so a malformed pair changes neither output.
    if (!ParseUnitPair(texts.front(), ox, oy)) return false;
    x = MasterUnitsToMicrometres(ox, kOriginUnits);
    y = MasterUnitsToMicrometres(oy, kOriginUnits);
    return true;
}

bool GetImageableSize(IDeviceModelMgr* manager, const std::string& keyword, const CPaperInfo& info,
                      INT32& width, INT32& length)
{
    const bool postScript = IsOptionSelected(manager, "PDLKind", "PS");
    // PostScript takes the area as described and returns before "Margins" is looked at, so "None"
    // has no effect there. The area is read again through the keyword; `info` serves the other
    // branch only.
    if (postScript) {
        std::vector<INT32> area; // top, bottom, right, left
        if (!ReadNumbers(manager, keyword, "ImageableArea", 4, area)) return false;
        width = Clamp(INT64(area[2]) - area[3]);
        length = Clamp(INT64(area[0]) - area[1]);
        return true;
    }
    // An origin that cannot be read leaves 0 here, which makes the whole sheet printable along
    // that axis.
    INT32 ox = 0, oy = 0;
    if (StartsWith(keyword, "ZQC_") || StartsWith(keyword, "ZQL_") || keyword == kCustomSize) {
        (void)GetCustomOriginAttribute(manager, "*CustPrintableOriginX:", ox);
        (void)GetCustomOriginAttribute(manager, "*CustPrintableOriginY:", oy);
    } else {
        (void)GetPrintableOrigin(manager, keyword, ox, oy);
    }
    // The origin is taken off both sides. With a width of 210000 and an origin of 2116, 205768
    // remains.
    width = Clamp(INT64(info.GetWidth()) - 2 * INT64(ox));
    length = Clamp(INT64(info.GetLength()) - 2 * INT64(oy));
    if (IsOptionSelected(manager, "Margins", "None")) {
        width = info.GetWidth();
        length = info.GetLength();
    }
    return true;
}

bool GetSourcePaperSize(IDeviceModelMgr* manager, const std::string& keyword, INT32& width, INT32& length)
{
    const std::unique_ptr<CPaperInfo> info = CPaperInfo::Create(manager, keyword);
    if (!info) return false;
    (void)GetImageableSize(manager, keyword, *info, width, length);
    // All four settings must hold; otherwise the size from GetImageableSize stands. Unlike the
    // centred area, this one allows unequal margins: 210000 - 4000 - 5000 = 201000.
    if (IsOptionSelected(manager, "ImageableAreaSetting", "On") &&
        IsOptionSelected(manager, "SpecifyMargins", "On") && IsOptionSelected(manager, "PDLKind", "KVL") &&
        IsOptionSelected(manager, "Margins", "Standard")) {
        width = Clamp(INT64(info->GetWidth()) - info->GetLeftMargin() - info->GetRightMargin());
        length = Clamp(INT64(info->GetLength()) - info->GetTopMargin() - info->GetBottomMargin());
    }
    return true;
}

bool GetOutputPrintableSize(IDeviceModelMgr* manager, const std::string& keyword, INT32& width, INT32& length)
{
    const std::unique_ptr<CPaperInfo> info = CPaperInfo::Create(manager, keyword);
    if (!info) return false;
    // The fallback for when GetImageableSize fails below; it is 0 for a paper whose area could not
    // be loaded.
    width = info->GetImageableWidth();
    length = info->GetImageableLength();
    // GetImageableSize looks attributes up under the very keyword it gets, so "SameAsPaperSize"
    // has to be replaced by the real paper first.
    const std::string paper = ResolvePaper(manager, keyword);
    INT32 w = width, l = length;
    if (GetImageableSize(manager, paper, *info, w, l)) {
        width = w;
        length = l;
    }

    if (IsOptionSelected(manager, "MarginShiftAutoFit", "On") &&
        !IsOptionSelected(manager, "MarginShiftPosition", "NoShift") &&
        !IsOptionSelected(manager, "PDLKind", "PS")) {
        std::string position;
        (void)manager->GetOptionString("MarginShiftPosition", position);
        INT shift = 0;
        (void)manager->GetOptionInt("MarginShiftSide1", shift);
        // Tenths of a millimetre to micrometres: 100 becomes 10000, which is 10 mm.
        const INT32 s = Clamp(INT64(shift) * 100);
        // The margin's edge of the sheet: 1 left, 2 right, 3 bottom, 4 top.
        const int edge = MarginShiftSheetEdge(position);
        // At most one extent changes, and only when the shift is strictly larger than the margin
        // on that edge. With a left margin of 4000, a right margin of 5000 and a shift of 10000, a
        // 210000 wide sheet keeps 195000; a shift of 3000 changes nothing. Edge 0 matches no
        // branch.
        if (edge == 3 && info->GetBottomMargin() < s)
            length = Clamp(INT64(info->GetLength()) - info->GetTopMargin() - s);
        else if (edge == 4 && info->GetTopMargin() < s)
            length = Clamp(INT64(info->GetLength()) - info->GetBottomMargin() - s);
        else if (edge == 1 && info->GetLeftMargin() < s)
            width = Clamp(INT64(info->GetWidth()) - info->GetRightMargin() - s);
        else if (edge == 2 && info->GetRightMargin() < s)
            width = Clamp(INT64(info->GetWidth()) - info->GetLeftMargin() - s);
    }

    WORD columns = 0, rows = 0;
    // When the mode cannot be split into tiles, the size of a single sheet is kept.
    if (IsOptionSelected(manager, "PageLayout", "Poster") && GetPosterTiles(manager, columns, rows)) {
        if (columns == 1 && rows == 2) {
            // The old width must be saved before it is overwritten: 201000 x 284000 becomes 284000
            // x 402000.
            const INT32 turned = width;
            width = length;
            length = Clamp(2 * INT64(turned));
        } else {
            width = Clamp(INT64(width) * columns);
            length = Clamp(INT64(length) * rows);
        }
    }
    return true;
}

bool GetPosterTiles(IDeviceModelMgr* manager, WORD& columns, WORD& rows)
{
    std::string mode;
    if (manager->GetOptionString("PosterMode", mode) != S_OK) return false;
    // Only a lower-case "x" separates, and something must follow it, so "2" and "2x" are refused
    // before either output is written.
    const size_t x = mode.find('x');
    if (x == std::string::npos || x + 1 >= mode.size()) return false;
    columns = static_cast<WORD>(LeadingDecimal(std::string_view(mode).substr(0, x)));
    rows = static_cast<WORD>(LeadingDecimal(std::string_view(mode).substr(x + 1)));
    return true;
}

UINT CalcFitToPaperZoom(IDeviceModelMgr* manager, const std::string& source, const std::string& output)
{
    INT32 sourceWidth = 0, sourceLength = 0, outputWidth = 0, outputLength = 0;
    if (!GetSourcePaperSize(manager, source, sourceWidth, sourceLength) ||
        !GetOutputPrintableSize(manager, output, outputWidth, outputLength))
        return 0;
    // A page with no printable extent fits at no zoom.
    if (sourceWidth <= 0 || sourceLength <= 0) return 0;
    const auto axis = [](INT32 to, INT32 from) -> UINT {
        // Works in tenths of a percent, where adding 5 rounds to the nearest whole percent: a
        // ratio of 0.7349 gives 739 and so 73, while 0.7350 gives 740 and so 74.
        const float scaled = std::trunc(float(to) * 1000.0f / float(from) + 5.0f);
        // Converting a negative float to UINT is undefined, so such values end here as 0.
        if (!(scaled > 0.0f)) return 0;
        // This is the largest float below 2^32; anything greater would not fit the conversion to
        // UINT.
        if (scaled >= 4294967040.0f) return UINT(0xFFFFFFFFu) / 10;
        return UINT(scaled) / 10;
    };
    // The tighter axis decides, so that the page fits in both directions.
    return std::min(axis(outputWidth, sourceWidth), axis(outputLength, sourceLength));
}

} // namespace Zqpf
