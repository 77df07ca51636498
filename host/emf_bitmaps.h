#pragma once
// The bitmap records of a metafile (BITBLT, STRETCHBLT, MASKBLT, SETDIBITSTODEVICE,
// STRETCHDIBITS, ALPHABLEND, TRANSPARENTBLT) played into the renderer's blit hooks, as the
// graphics engine plays them: the record's device-independent bitmap becomes an engine bitmap
// with its colour translation, its destination is mapped to device pixels, and the hook the
// record asks for is called. Every offset and size the record gives (header, colour table,
// pixels) is checked against the record before a byte of it is read.

#include "platform/ddi_draw.h"
#include "platform/types.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace plvhost {

// The record kinds.
inline constexpr DWORD kEmrBitBlt = 76;
inline constexpr DWORD kEmrStretchBlt = 77;
inline constexpr DWORD kEmrMaskBlt = 78;
inline constexpr DWORD kEmrSetDIBitsToDevice = 80;
inline constexpr DWORD kEmrStretchDIBits = 81;
inline constexpr DWORD kEmrAlphaBlend = 114;
inline constexpr DWORD kEmrTransparentBlt = 116;

bool IsBitmapRecord(DWORD type);

// What a bitmap record is drawn with: the target, the clip and brush in force, and the mapping
// of logical points to device pixels.
struct CBitmapTarget
{
    SURFOBJ* surface = nullptr;
    CLIPOBJ* clip = nullptr;
    BRUSHOBJ* brush = nullptr;
    std::function<POINTL(double x, double y)> device;
    // The logical palette selected into the device context (COLORREFs), which the colour table
    // of a DIB_PAL_COLORS bitmap indexes; null for the default palette.
    const std::vector<COLORREF>* palette = nullptr;
};

// The default palette's twenty colours (COLORREFs).
const std::vector<COLORREF>& DefaultPalette();

// The answer of one record.
struct CBitmapPlay
{
    bool called = false; // a hook was called
    bool ok = true;      // what it answered
    std::string note;    // what of the record was not drawn as it asks (once a kind)
};

// False when the record is malformed (the reason in *error).
bool PlayBitmapRecord(DWORD type, std::span<const BYTE> record, const CBitmapTarget& target, CBitmapPlay* play,
                      std::string* error);

} // namespace plvhost
