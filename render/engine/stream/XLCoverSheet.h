#pragma once
// The two binary records the job layer writes into a generated cover sheet page: the
// positioned-text record (labels from resource strings and the job's texts, laid out from fixed
// tables, with each character's advance width from the device font's metrics) and the file-name
// record. Both are big-endian, unlike the page stream.

#include "platform/types.h"

#include <string>
#include <vector>

struct XLPDEV;

// The cover sheet's settings (parameters 1804 to 1809 and 1820 to 1823).
struct XLCoverSettings
{
    SHORT variant;                // 1804: non-zero chooses the tables' variant 1
    const WCHAR* senderCode;      // 1805 (at most 4 characters)
    const WCHAR* destinations;    // 1806
    SHORT option1807, option1808, option1809;
    const WCHAR* texts[4];        // 1820 to 1823
    DWORD severalDestinations;
};

// The destination record: a flag, a prefix selector and its texts 1 to 5.
struct XLCoverDestination
{
    DWORD flag;
    DWORD prefixSelector;
    const WCHAR* texts[5];
};

// The prefix texts of parameters 5141 (selector 2) and 5143 (selector 1).
struct XLCoverPrefixes
{
    const WCHAR* prefix5141;
    const WCHAR* prefix5143;
};

// One text of the sheet: position (tenths of a millimetre), size (decipoints), font number.
struct XLCoverText
{
    WORD x, y, size, font;
    WCHAR text[129];
};
inline constexpr size_t kXLCoverTextMax = 40;

// The texts of the sheet, at most 40, from the fixed tables; -1 when composition fails.
int XLComposeCoverTexts(const XLCoverDestination* destination, const XLCoverSettings* settings,
                        const XLCoverPrefixes* prefixes, std::vector<XLCoverText>* texts);
// Splits `text` (converted to ANSI) into at most `maxLines` lines of at most `maxBytes` bytes,
// at CR LF pairs and before a character that would not fit; a double-byte character is never
// split.
std::vector<std::u16string> XLSplitCoverText(const std::u16string& text, int maxBytes, int maxLines);

// An upper bound of the positioned-text record's size; exact when every character is a byte.
int XLMeasureCoverSheetText(const XLCoverDestination* destination, const XLCoverSettings* settings,
                            const XLCoverPrefixes* prefixes);
// Writes the positioned-text record into `out` and answers its size; -1 on failure (an unknown
// font, a character without a width, device data that cannot be read).
int XLBuildCoverSheetText(const XLCoverDestination* destination, const XLCoverSettings* settings,
                          const XLCoverPrefixes* prefixes, XLPDEV* pdev, void* spare, std::vector<BYTE>* out);
// The file-name record of the document's title (parameter 1830's file title); its size, 0
// without a title, -1 on failure.
int XLBuildFileNameStamp(XLPDEV* pdev, std::vector<BYTE>* out);
// The file title of a path: no folder, no extension, at most 255 characters.
std::u16string XLFileTitle(const std::u16string& path);

// The width table of a device font record (the metrics header and its blocks): the characters
// of its first..last range take the widths of its table (negative ones 0), every other
// character that of the default character; a record without a table gives every character its
// maximum width, halved for the double-byte character sets 128, 129, 134 and 136.
struct XLWidthTable
{
    LONG widths[256];
    LONG others;
};
bool XLUnpackWidthTable(const std::vector<BYTE>& record, XLWidthTable* table);
// The width of a code (a double-byte code is lead x 256 + trail).
LONG XLWidthOf(const XLWidthTable& table, UINT code);
