/*
 * Builds the sample picture anew from its bitmap resource with the current colour settings
 * applied. The settings select ranges of the colour table, AdjustSampleColours changes those
 * ranges, and LoadBitmapImage turns the pixels and the changed table into a bitmap for the
 * display. The pixels themselves are not edited: a colour changes wherever its table entry is
 * used. The scale bar at the end is independent of this.
 */
#include "ui/featurectrls/graphics/CBitmapCtrl_ImageSettingsPreview.h"

#include "ui/controls/display/setting_rules.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Zqpf {

namespace {

// The three settings that govern one part of the sample, and the first and last colour-table entry
// of that part, both included.
struct CSettingsRow
{
    const char* lightness;
    const char* contrast;
    const char* saturation;
    WORD first;
    WORD last;
};

// The order matters: AdjustSampleColours takes row 0 for the whole page and rows 1 to 3 for the
// parts. The parts join without a gap and together cover the range of row 0. Entries 0, 1 and
// those from 128 on belong to no row.
constexpr CSettingsRow kRows[] = {
    {"LightnessAll", "ContrastAll", "SaturationAll", 2, 127},
    {"LightnessImage", "ContrastImage", "SaturationImage", 2, 97},
    {"LightnessText", "ContrastText", "SaturationText", 98, 113},
    {"LightnessGraph", "ContrastGraph", "SaturationGraph", 114, 127},
};

SHORT ReadSetting(IDataMgr* data, const char* feature)
{
    // A setting that cannot be read counts as 0. The clamp comes before the narrowing cast, so
    // 40000 becomes 32767 instead of wrapping to -25536.
    INT value = 0;
    if (!data || FAILED(data->GetOptionInt(feature, value))) return 0;
    return static_cast<SHORT>(std::clamp<INT>(value, -32768, 32767));
}

} // namespace

void AdjustSampleColours(IDataMgr* data, std::array<RGBQUAD, kPaletteColours>& colours)
{
    const bool monochrome = IsSettingEqual(data, "ColorSwitch", "Mono") || IsSettingEqual(data, "OutputColor", "Gray");
    const bool all = IsSettingEqual(data, "ElementSettingsMode", "All");
    // Runs for row 0 alone or for rows 1 to 3, never for both, so no entry is adjusted twice.
    for (size_t row = all ? 0 : 1; row < (all ? 1 : 4); ++row) {
        const CSettingsRow& settings = kRows[row];
        CColourRange range;
        range.first = settings.first;
        range.last = settings.last;
        range.lightness = ReadSetting(data, settings.lightness);
        range.contrast = ReadSetting(data, settings.contrast);
        range.saturation = monochrome ? 0 : ReadSetting(data, settings.saturation);
        AdjustColourRange(colours, range, monochrome);
    }
}

bool CBitmapCtrl_ImageSettingsPreview::NeedsRedraw(bool, bool)
{
    return true;
}

HBITMAP CBitmapCtrl_ImageSettingsPreview::LoadBitmapImage(HMODULE module, INT id)
{
    // A resource number must fit 16 bits; without this check the cast below would turn 65537 into
    // 1 and load another picture.
    if (!module || id <= 0 || id > 0xFFFF) return nullptr;
    const LPCWSTR name = MAKEINTRESOURCEW(static_cast<WORD>(id));
    const HRSRC found = FindResourceW(module, name, RT_BITMAP);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes) return nullptr;
    CPaletteDib dib;
    // The resource size bounds what may be read. A bitmap of another kind is loaded unadjusted, a
    // damaged one gives null, and just the adjustable kind goes on below.
    switch (ReadPaletteDib(std::span<const BYTE>(bytes, SizeofResource(module, found)), dib)) {
    case CPaletteDibKind::kOther: return LoadBitmapW(module, name);
    case CPaletteDibKind::kDamaged: return nullptr;
    case CPaletteDibKind::kAdjustable: break;
    }
    AdjustSampleColours(m_data, dib.colours);

    // LOGPALETTE already contains one entry, hence one fewer to add.
    std::vector<BYTE> paletteBytes(sizeof(LOGPALETTE) + (kPaletteColours - 1) * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(paletteBytes.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(kPaletteColours);
    // Copied field by field because RGBQUAD starts with blue and PALETTEENTRY with red.
    for (size_t i = 0; i < kPaletteColours; ++i)
        logical->palPalEntry[i] = PALETTEENTRY{dib.colours[i].rgbRed, dib.colours[i].rgbGreen, dib.colours[i].rgbBlue, 0};
    const HPALETTE palette = CreatePalette(logical);

    // BITMAPINFO declares room for one colour, so header and full table are laid out one after the
    // other in a buffer, as SetDIBits reads them.
    std::vector<BYTE> infoBytes(sizeof(BITMAPINFOHEADER) + kPaletteColours * sizeof(RGBQUAD));
    std::memcpy(infoBytes.data(), &dib.header, sizeof(BITMAPINFOHEADER));
    std::memcpy(infoBytes.data() + sizeof(BITMAPINFOHEADER), dib.colours.data(), kPaletteColours * sizeof(RGBQUAD));
    const auto* info = reinterpret_cast<const BITMAPINFO*>(infoBytes.data());

    const HWND window = GetControlWindow();
    // Without a window this is the screen's DC, so a bitmap can still be made.
    const HDC windowDC = GetDC(window);
    const HDC memory = windowDC ? CreateCompatibleDC(windowDC) : nullptr;
    HBITMAP bitmap = nullptr;
    if (memory) {
        const HPALETTE previousPalette = palette ? SelectPalette(memory, palette, FALSE) : nullptr;
        if (palette) RealizePalette(memory);
        // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would
        // give a monochrome result.
        bitmap = CreateCompatibleBitmap(windowDC, dib.header.biWidth, dib.header.biHeight);
        // SetDIBits needs a bitmap that is not selected into a DC. If it copies no lines, the
        // bitmap is dropped and the result is null.
        if (bitmap && SetDIBits(memory, bitmap, 0, static_cast<UINT>(dib.header.biHeight), dib.pixels.data(), info,
                                DIB_RGB_COLORS) == 0) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
        // The old palette goes back first, so that the new one is no longer selected when it is
        // deleted below.
        if (previousPalette) SelectPalette(memory, previousPalette, FALSE);
        DeleteDC(memory);
    }
    if (windowDC) ReleaseDC(window, windowDC);
    if (palette) DeleteObject(palette);
    return bitmap;
}

int CBitmapCtrl_Lightness::ScaleX(int)
{
    // A client area starts at 0, so its right edge is its width; without a window the result is 0.
    RECT client{0, 0, 0, 0};
    if (const HWND window = GetControlWindow()) GetClientRect(window, &client);
    return client.right;
}

} // namespace Zqpf
