#pragma once
// The bitmap records of a metafile (BITBLT, STRETCHBLT, MASKBLT, SETDIBITSTODEVICE,
// STRETCHDIBITS, ALPHABLEND, TRANSPARENTBLT) played on a printer DC as the GDI calls they
// record: the record's device-independent bitmap goes to StretchDIBits or SetDIBitsToDevice with
// the record's raster operation, a transfer without source to PatBlt, a masked one as three
// transfers, a blend or a transparent colour with the bitmap handed on whole (so that its own
// alpha is kept). The destination is in the DC's logical units. Every offset and size the
// record gives (header, colour table, pixels) is checked against the record before a byte of it
// is read or handed on.

#include "platform/gdi.h"
#include "platform/types.h"

#include <span>
#include <string>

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

// The answer of one record.
struct CBitmapPlay
{
    bool called = false; // a drawing call was made
    bool ok = true;      // what it answered
    std::string note;    // what of the record was not drawn as it asks (once a kind)
};

// False when the record is malformed (the reason in *error).
bool PlayBitmapRecord(DWORD type, std::span<const BYTE> record, HDC dc, CBitmapPlay* play, std::string* error);

} // namespace plvhost
