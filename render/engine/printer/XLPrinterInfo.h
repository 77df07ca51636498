#pragma once
// Facts about the renderer's printer from the spooler: its level-5 information, the driver's
// files and directory, and the font substitution table.
//
// The font substitution table is a sequence of pairs of zero-terminated UTF-16 texts (font
// name, substitute), ended by an empty text. The printer's data ("FontSubTableSize" and
// "FontSubTable") may hold one; other programs write it, so it is checked whole before use:
// the stored size must equal the bytes stored, be even, and every text of every pair, and the
// empty text that ends the table, must end within it. A table that fails is not available at
// all (a half-read table would pair names wrongly). Without one, the table is built from the
// device fonts of the device data: each name a font stands in for becomes a font name whose
// substitute is the font's own name.

#include "platform/spooler.h"
#include "platform/types.h"

#include <span>

struct XLPDEV;

// A table in one block of the process's memory (freed with XLFreeFontSubTable).
struct XLFontSubTable
{
    DWORD bytes; // the size of `text`, in bytes
    WCHAR text[1];
};

// The printer's information at level 5 in a new buffer (XLFreeBuffer), or null.
PRINTER_INFO_5W* XLGetPrinterInfo5(HANDLE printer);
// The driver's information at `level` in a new buffer (XLFreeBuffer), or null.
BYTE* XLGetPrinterDriverInfo(HANDLE printer, DWORD level);
// The directory of the driver file: its path up to and including the last backslash before
// its first ".DLL" (any case), as a new text (XLFreeBuffer); null when the path has no ".DLL".
WCHAR* XLGetDriverDirectory(HANDLE printer);

// With `buffer` null: *size receives "FontSubTableSize"; with a buffer of at least *size bytes:
// the bytes of "FontSubTable". 1 on success, 0 otherwise.
int XLReadFontSubTable(HANDLE printer, BYTE* buffer, DWORD* size);
// True when `bytes` is a whole table as described above.
bool XLIsValidFontSubTable(std::span<const BYTE> bytes);
// The table from the printer's data, else from the device data; null when neither exists.
XLFontSubTable* XLGetFontSubTable(XLPDEV* pdev);
// The table built from the device fonts; null when a font node has no name or is of another type.
XLFontSubTable* XLBuildFontSubTable(XLPDEV* pdev);
// The substitute of the first pair whose font name equals `name` exactly, or null (borrowed
// from the table).
const WCHAR* XLFindFontSub(const XLFontSubTable* table, const WCHAR* name);
void XLFreeFontSubTable(XLFontSubTable* table);
