/*
 * Turns the current watermark's stored settings into the arguments of one text or bitmap stamp
 * call. DrawPageWatermark is the entry: it loads the record, settles position and area flag, then
 * branches on the record's kind. Each branch reads its remaining settings from the model at draw
 * time, so the result depends on both the record and the model's current options. Nothing is kept
 * between calls, and a branch reads all it needs before it calls its painter, so a failed read
 * leaves the page unmarked.
 */
#include "ui/docevent/stamps/watermark_gdi.h"

#include "ui/docevent/object/devmode_option.h"

#include "framework/ddm/watermarks/CWatermarkInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace Zqpf {

namespace {

// The high byte is the column (1 left, 2 centre, 3 right) and the low byte the row (1 top, 2
// middle, 3 bottom): "RightTop" is column 3, row 1, hence 0x0301. No entry is 0, which leaves 0
// free to mean that no position was found.
constexpr std::array<std::pair<std::string_view, WORD>, 9> kPositionCodes = {{
    {"LeftTop", 0x0101},
    {"Top", 0x0201},
    {"RightTop", 0x0301},
    {"Left", 0x0102},
    {"Center", 0x0202},
    {"Right", 0x0302},
    {"LeftBottom", 0x0103},
    {"Bottom", 0x0203},
    {"RightBottom", 0x0303},
}};

} // namespace

void LightenPixels(BYTE* pixels, size_t count, WORD density)
{
    if (!pixels) return;
    // The step is four bytes per pixel, but only bytes 0 to 2 change; the fourth keeps its value.
    // The buffer must hold at least count * 4 bytes.
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < 3; ++k) pixels[i * 4 + k] = LightenByte(pixels[i * 4 + k], density);
}

WORD GetWatermarkPositionCode(IDeviceModelMgr* model)
{
    std::string position;
    if (!model || model->GetOptionString("wmPosition", position) != S_OK) return 0;
    // The match is exact and case-sensitive, so "center" falls through to 0 just like an
    // unreadable setting.
    for (const auto& [keyword, code] : kPositionCodes)
        if (keyword == position) return code;
    return 0;
}

WORD GetWatermarkBorderCode(IDeviceModelMgr* model)
{
    std::string border;
    if (!model || model->GetOptionString("wmBorder", border) != S_OK) return 0;
    if (border == "Off") return 0;
    if (border == "Circle") return 2;
    return 1;
}

bool MakeWatermarkFont(IDeviceModelMgr* model, WORD resolution, const LOGFONTW& stored, LOGFONTW* font)
{
    *font = stored;
    // A negative height makes GDI match the character height rather than the cell height. MulDiv
    // rounds to the nearest: 10 points at 600 dpi give 6000 / 72 = 83.3, stored as -83.
    font->lfHeight = -MulDiv(stored.lfHeight, resolution, 72);
    font->lfWidth = -MulDiv(stored.lfWidth, resolution, 72);
    INT angle = 0;
    if (!model || model->GetOptionInt("wmAngle", angle) != S_OK) {
        font->lfEscapement = 0;
        return false;
    }
    // GDI counts angles in tenths of a degree, so 45 becomes 450. Escapement turns the line and
    // orientation the characters; they are kept equal because GDI's compatible graphics mode needs
    // them to match.
    font->lfEscapement = font->lfOrientation = angle * 10;
    return true;
}

bool ConvertWatermarkOffset(const CStampContext& context, FLOAT width, FLOAT height, FLOAT offsets[2])
{
    std::string paper;
    if (!ReadDevmodeOption(context.model, context.devmode, "PaperSize", paper) || paper.empty()) return false;
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    // The attribute must supply at least 16 bytes, the size of the four 32-bit edges copied below.
    if (context.model->GetOptionAttribute("PaperSize", paper.c_str(), "ImageableArea", &type, &data, &size) !=
            S_OK ||
        !data || size < 16)
        return false;
    INT32 area[4] = {}; // left, bottom, right, top
    std::memcpy(area, data, sizeof area);
    // The drawable area stands for the imageable area's own width and height, so that an offset
    // moves the mark by its length on the paper. The model's paper records hold the upper edge
    // before the lower one: the height is the distance between the two, whichever comes first.
    float horizontalExtent = std::fabs(static_cast<float>(area[2]) - static_cast<float>(area[0]));
    float verticalExtent = std::fabs(static_cast<float>(area[3]) - static_cast<float>(area[1]));
    std::string orientation;
    if (!ReadDevmodeOption(context.model, context.devmode, "Orientation", orientation)) return false;
    // The edges are taken as those of the upright sheet, so landscape swaps the extents to line
    // them up with the caller's width and height.
    if (orientation == "Landscape") std::swap(horizontalExtent, verticalExtent);
    // An extent of nothing gives no proportion to move by.
    if (!(horizontalExtent > 0) || !(verticalExtent > 0)) return false;
    INT horizontal = 0, vertical = 0;
    if (context.model->GetOptionInt("wmHorizontal", horizontal) != S_OK ||
        context.model->GetOptionInt("wmVertical", vertical) != S_OK)
        return false;
    // Dividing the extent by 100 brings it to the unit of the setting. With a setting of 100, a
    // width of 4800 pixels and an extent of 200000: 200000 / 100 = 2000, and 100 * 4800 / 2000 =
    // 240 pixels. Both offsets are written only here, after the last check, so a false return
    // leaves the caller's array as it was.
    offsets[0] = static_cast<float>(horizontal) * width / (horizontalExtent / 100.0f);
    offsets[1] = static_cast<float>(vertical) * height / (verticalExtent / 100.0f);
    return true;
}

bool DrawPageTextWatermark(const CWMDrawContext& context, const CStampContext& painter,
                           const KVL_PAGEINFO& info, WORD resolution, const WATERMARK_RECORD& record,
                           WORD position, SHORT areaFlag)
{
    // The colour is lightened here, channel by channel, before the painter gets it; the bitmap
    // branch instead hands the density on to its painter.
    const int density = record.density;
    const BYTE red = LightenByte(GetRValue(record.color), density);
    const BYTE green = LightenByte(GetGValue(record.color), density);
    const BYTE blue = LightenByte(GetBValue(record.color), density);
    const COLORREF color = RGB(red, green, blue);
    std::string options;
    if (!context.model || context.model->GetOptionString("WatermarkOptions", options) != S_OK) return false;
    // The result is ignored on purpose: without a readable angle the font is still filled in and
    // scaled, with escapement 0.
    LOGFONTW font{};
    (void)MakeWatermarkFont(context.model, resolution, record.font, &font);
    const WORD border = GetWatermarkBorderCode(context.model);
    // The scan is bounded by the array, so a text that fills it with no terminator is taken whole.
    size_t length = 0;
    while (length < std::size(record.text) && record.text[length]) ++length;
    return DrawTextStamp(painter, context.dc, info, resolution, static_cast<SHORT>(position), font,
                         std::u16string(record.text, length), color, 0, 0, static_cast<SHORT>(border),
                         areaFlag);
}

bool DrawPageBitmapWatermark(const CWMDrawContext& context, const CStampContext& painter,
                             const KVL_PAGEINFO& info, WORD resolution, const WATERMARK_RECORD& record,
                             WORD position, SHORT areaFlag)
{
    if (!context.model) return false;
    std::u16string file;
    if (context.model->GetOptionW("wmBitmap", file) != S_OK) {
        // An empty path cannot be had as a wide text: it reads as none.
        std::string narrow;
        // A path that reads as narrow text but not as wide text is a failure; only a readable,
        // empty one carries on.
        if (context.model->GetOptionString("wmBitmap", narrow) != S_OK || !narrow.empty()) return false;
        file.clear();
    }
    // This comes before the scale, options and colour mode are read, so with no bitmap chosen
    // their absence cannot turn success into failure.
    if (file.empty()) return true;
    INT scale = 0;
    std::string options;
    if (context.model->GetOptionInt("wmScale", scale) != S_OK ||
        context.model->GetOptionString("WatermarkOptions", options) != S_OK)
        return false;
    const bool transparent = options == "Transparency";
    std::string colorMode;
    // The colour mode comes through the painter's model and DEVMODE, and an empty answer counts as
    // a failure rather than as colour.
    if (!ReadDevmodeOption(painter.model, painter.devmode, "ColorMode", colorMode) || colorMode.empty())
        return false;
    const bool mono = colorMode == "Mono";
    return DrawBitmapStamp(painter, context.dc, info, resolution, static_cast<SHORT>(position), file,
                           transparent ? 1 : 0, scale, areaFlag, mono ? 1 : 0,
                           static_cast<WORD>(record.density));
}

bool DrawPageWatermark(const CWMDrawContext& context, const KVL_PAGEINFO& info)
{
    if (!context.model || !context.devmode) return false;
    // Must be a positive dots-per-inch figure, since the font size is scaled by it.
    const WORD resolution = static_cast<WORD>(context.devmode->dmPrintQuality);
    WATERMARK_RECORD record{};
    CWatermarkInfo watermark(context.model);
    if (!watermark.GetWatermark(&record)) return false;
    WORD position = 0;
    SHORT areaFlag = 0;
    // A repeated mark keeps position 0 and area flag 0. A single mark has flag 1 even when its
    // position keyword is unknown and the code is 0, so the flag still tells the two cases apart.
    if (!record.repeat) {
        position = GetWatermarkPositionCode(context.model);
        areaFlag = 1;
    }
    const CStampContext painter{context.model, context.devmode, 0};
    // Kind 1 is the bitmap mark; every other value is drawn as text.
    if (record.kind == 1)
        return DrawPageBitmapWatermark(context, painter, info, resolution, record, position, areaFlag);
    return DrawPageTextWatermark(context, painter, info, resolution, record, position, areaFlag);
}

} // namespace Zqpf
