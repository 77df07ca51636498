#pragma once
// Device-independent bitmaps read from outside bytes: resource libraries' bitmaps and icon
// images, and callers' DIBs (SetDIBits, StretchDIBits, CreateDIBitmap). Platform code only.
//
// Every field is checked against the bytes there before a pixel is read: the header's size, the
// width, height, planes, bit count and compression, the colour table's size, and the rows'
// stride x height; a DIB that breaks a rule is refused, never read past.

#include "platform/gdi/gdi_table.h"
#include "platform/types.h"

#include <memory>
#include <span>
#include <vector>

struct CDibHeader
{
    int width = 0;
    int height = 0; // rows (positive)
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = 0;
    DWORD masks[3]{};
    std::vector<COLORREF> colours; // the colour table
    size_t headerBytes = 0;        // header, masks and colour table
    size_t stride = 0;             // bytes of one row
};

// Reads a DIB's header and colour table from the first bytes of `bytes`; false with `*error`
// (ERROR_INVALID_PARAMETER, or ERROR_NOT_ENOUGH_MEMORY beyond the largest bitmap).
bool PlvReadDibHeader(std::span<const BYTE> bytes, CDibHeader* header, DWORD* error);

// The field that a bit-field mask picks out of a pixel, scaled to 0..255. Masks come from
// documents, so any value is read in bounded steps: 0 reads 0, a mask with gaps is read by its
// lowest run of bits.
BYTE PlvMaskChannel(DWORD value, DWORD mask);

// The source rectangle (x, y, width, height) of a DIB as the transfers read it, its top measured
// from the bottom row of a bottom-up DIB (`fromBottom`, with the DIB's `height` rows). False when
// an edge lies beyond the coordinates a rectangle holds: the values are a caller's (a document's).
bool PlvDibSourceRect(long long x, long long y, long long width, long long height, bool fromBottom, long long rows,
                      RECT* source);

// The colour of one pixel of a row (whose bytes the caller checked: `row` holds `stride`).
COLORREF PlvDibPixel(const CDibHeader& header, const BYTE* row, int x);

// The pixels of `rows` rows of the DIB (from the first row stored) as a top-down colour surface
// of the header's width; `bits` must hold them (false with ERROR_INVALID_PARAMETER otherwise).
std::shared_ptr<CSurface> PlvDecodeDibRows(const CDibHeader& header, std::span<const BYTE> bits, int rows,
                                           DWORD* error);

// A packed DIB (header, colour table, then the rows), as a bitmap resource keeps it: its pixels,
// top-down. Null with `*error` for a damaged one. With `rowsOverride` > 0 only that many rows
// are read (an icon image's colour half), and `*rowsEnd` answers where the rows ended.
std::shared_ptr<CSurface> PlvDecodePackedDib(std::span<const BYTE> packed, DWORD* error, int rowsOverride = 0,
                                             size_t* rowsEnd = nullptr, CDibHeader* headerOut = nullptr);
