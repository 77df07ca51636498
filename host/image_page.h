#pragma once
// A PNG or JPEG file printed as one page: the picture fitted into the printable area (as large as
// it fits, its proportions kept, centred), drawn on the printer DC as an application scales a
// picture to the page (StretchDIBits), which the DC's core hands to the driver's blits.

#include "platform/gdi.h"
#include "platform/types.h"

#include <span>
#include <string>
#include <vector>

namespace plvhost {

enum class EImageKind { None, Png, Jpeg };

// The kind by the file's own signature.
EImageKind ImageKind(std::span<const BYTE> bytes);

// A decoded picture: rows top first, three bytes a pixel in red, green, blue order.
struct CPicture
{
    DWORD width = 0;
    DWORD height = 0;
    std::vector<BYTE> rgb;
};

// Decodes a PNG or JPEG file's bytes; false with the reason for a damaged file or one of more
// than 65,535 pixels a side or 64 Mi pixels.
bool DecodePicture(std::span<const BYTE> bytes, CPicture* picture, std::string* error);

// Draws the picture on the printer DC `dc` (in device pixels, MM_TEXT) into its printable area of
// `width` x `height` pixels. False when the drawing call failed.
bool PlayPicture(const CPicture& picture, HDC dc, LONG width, LONG height);

} // namespace plvhost
