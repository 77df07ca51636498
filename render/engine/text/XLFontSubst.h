#pragma once
// The substitution of a TrueType face by one of the printer's device fonts: the printer's font
// substitution table (face name to device font name) and a scoring of every device font by
// character set, name aliases, pitch, family, slant and weight.

#include "platform/ddi_text.h"
#include "platform/types.h"

struct XLPDEV;
struct XLFontSubTable;

// Result codes of the matchers.
inline constexpr int kXLMatchNotFound = 1;
inline constexpr int kXLMatchFound = 2;
inline constexpr int kXLMatchNoMemory = 3;
inline constexpr int kXLMatchNoMetrics = 4;
inline constexpr int kXLMatchBadInput = 5;

// A device font as the scoring sees it.
struct XLSubstEntry
{
    const WCHAR* name;   // null: an entry without a name
    BYTE pitchAndFamily; // bit 0 set: variable pitch; family in the upper four bits
    BYTE charSet;
    WORD weight;
    DWORD italic;
};

// The face of a text run.
struct XLSubstFace
{
    const WCHAR* name;
    BYTE charSet;
    BYTE pitchAndFamily; // low two bits: 1 fixed, 2 variable
    WORD weight;
    USHORT selection; // bit 0 italic
    bool simulatedItalic;
};

// The device font for the TrueType face of `font`: 0 with *index the device-data font's index
// (0-based) or 0xFFFF for none; -1 when the run must fail.
int XLFindSubstituteDeviceFont(XLPDEV* pdev, FONTOBJ* font, WORD* index);
// The matchers over explicit entries; result codes above.
int XLMatchByTable(const XLFontSubTable* table, const XLSubstFace* face, WORD count,
                   const XLSubstEntry* entries, WORD* index);
int XLMatchByFamily(const XLFontSubTable* table, const XLSubstFace* face, WORD count,
                    const XLSubstEntry* entries, WORD* index);

// The scoring steps over `count` entries and their scores; each raises the scores it gives.
void XLScoreCharset(const XLSubstFace* face, WORD count, const XLSubstEntry* entries, BYTE* scores,
                    BYTE maximum);
void XLScoreNameAliases(const XLSubstFace* face, WORD count, const XLSubstEntry* entries, BYTE* scores);
void XLScoreFamily(const XLSubstFace* face, WORD count, const XLSubstEntry* entries, BYTE* scores,
                   BYTE maximum);
void XLScoreStyle(const XLSubstFace* face, WORD count, const XLSubstEntry* entries, BYTE* scores,
                  BYTE maximum);

// The current alias table. Query 1: its group count (*name untouched); query 2: a heap copy
// (XLFreeBuffer) of member `member` of group `group` in *name, or null past the group's end.
// 0 when the group is past the table's end.
int XLAliasList(int query, int group, int member, WCHAR** name);
// Makes the Latin table current (every job start does); XLUseFullAliasTable the full one.
void XLUseLatinAliasTable();
void XLUseFullAliasTable();
// True when `name` equals a member of group `group` (0-based) over the shorter length.
bool XLNameInAliasGroup(const WCHAR* name, int group);
// 0 when the two names agree over the length of the shorter one.
int XLNamePrefixEqual(const WCHAR* a, const WCHAR* b);
