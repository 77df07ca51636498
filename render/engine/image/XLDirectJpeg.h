#pragma once
// Direct JPEG output: an application that opened the private gate sends a JPEG image unchanged
// to the printer, in one or more pieces (PESC_DIRECT_BLT). Each piece comes as a transfer record
// (offsets from its start, little-endian):
//   0 u32 record size (0, or at least 4)      8 u32 offset of the image description
//  12 u32 total JPEG bytes                    16 u32 offset of this piece in the JPEG data
//  20 u32 bytes of this piece                 24 u16 transfer identifier (0 for a new transfer)
//  26 u16 rotation (0, 90, 180, 270)          36 u32 offset of the destination rectangle, 0 none
// The image description: x, y (i16 at +4, +6), destination width and height (u16 at +8, +10),
// two u16 that must be 0 (+12, +14), source width and height (u16 at +16, +18), the offset of the
// piece's bytes (u32 +20), the offset of a bitmap information header (u32 +24) and the raster
// operation (u32 +28, its third byte the ROP3). The bitmap information header gives the width
// (+4), the height (+8) and the compression (+16, 4 for JPEG); the destination rectangle x, y,
// width and height (i16 each).
//
// Every offset and length is bound by the bytes the escape really carried, whatever the record's
// size says (a size of 0 stands for them): a record that points outside them is inconsistent.
// The pieces are gathered, and the image is written whole (its set-up, every byte, its end)
// when the last piece has come: a transfer that stops early (another identifier, the page's or
// the job's end) leaves nothing of it in the page.

#include "platform/types.h"

struct XLPDEV;

inline constexpr ULONG kXLDirectRecordMinimum = 40;
inline constexpr DWORD kXLDirectSourceCopy = 0xCC0020;

// The record's fields once they were checked against the bytes the escape carried.
struct XLDirectRecord
{
    DWORD total, pieceOffset, pieceBytes;
    WORD identifier, rotation;
    SHORT x, y;
    WORD destWidth, destHeight, sourceWidth, sourceHeight;
    DWORD rop;
    DWORD compression;
    const BYTE* piece;
    bool hasRectangle;
    SHORT rect[4];
};

// Reads and checks a record of `size` bytes: 0, -5 when it is inconsistent (an offset or length
// outside it, a field that must be 0 set, a size that disagrees with the bitmap header, a
// rotation that is no quarter turn).
int XLParseDirectRecord(const BYTE* record, ULONG size, XLDirectRecord* out);
// Takes one accepted piece: the first starts the gathering (a colour JPEG marks an undecided
// page as colour), each piece is added, and with the last the image is written into the page:
// the set-up, the whole JPEG and the image end. 0, -1 on a write failure, a compression other
// than JPEG, a JPEG over kXLDirectJpegMaximum bytes or a piece that does not follow the last, -5
// when the record is inconsistent.
int XLWriteDirectJpeg(XLPDEV* pdev, const BYTE* record, ULONG size);
// Ends the transfer under way, if any, and forgets what it gathered: nothing of it is written.
void XLDropDirectJpeg(XLPDEV* pdev);
// The largest JPEG gathered for one transfer.
inline constexpr DWORD kXLDirectJpegMaximum = 64u << 20;
// True when the record is consistent, carries the first piece, turns by a quarter-turn multiple
// and its JPEG has more than one component.
bool XLIsColorDirectJpeg(const BYTE* record, ULONG size);
// The number of components of the JPEG's frame; 0, or -1 when no frame header is found.
int XLJpegComponents(const BYTE* bytes, DWORD count, DWORD* components);
