#pragma once
// The typed nodes of a device data set and the queries on them.
//
// Every node record starts with 32 bits that are skipped and the node's 16-bit key; its fields
// follow without padding. A text is a text field (XLDddFile.h); a key list is 4 skipped bytes,
// a 16-bit count and that many 16-bit keys; a value is an 8-bit kind, a 16-bit length and its
// payload (kind 1: one byte, a flag; kind 6: a text of the length; kind 10: 4 bytes; another
// kind: the length in bytes, kept as raw bytes; a length of 0: no value and no payload). Fields
// present only from a format revision are read only when the file's revision reaches it.
//
// Value description (types 5 and 6): name, range key, attribute (16 bits), first key list,
// second key list, flag (8 bits, from 0x200), second name (from 0x400). Type 5 is the value list
// of the query 0x8002 (the paper sources of the sample model: key = the paper source value),
// type 6 that of 0x8003 (the media types: key = the media type value).
//
// Paper description (type 10), key = the paper code: name, class (8 bits), first, second and
// third range keys, first and second attribute (16 bits), flag (8 bits, from 0x200), fourth
// range key (from 0x200; 0 = none), third attribute (from 0x500). What each field means, in
// tenths of a millimetre where it is a length (every reader of paper entries goes by this):
//   first range      the paper's size range: first pair (smallest width, largest width),
//                    second pair (smallest height, largest height). A paper of a fixed size
//                    has its two width fields (and its two height fields) equal; a paper whose
//                    size the user gives (the custom size, code 262) spans its range.
//   second range     the margins: first pair (left, top), second pair (right, bottom).
//   third range      the printable area's limits: first pair (largest printable width,
//                    largest printable height), second pair (smallest printable width,
//                    smallest printable height). XLDddGetPair answers these two pairs.
//   fourth range     the margins when the paper is fed long edge first (left, top; right,
//                    bottom); none when 0.
//   class            0 a standard size, 1 a size the user gives, 2 an envelope.
//   first attribute  the paper's media size code in the page stream.
//   second attribute the paper code the device prints it as; 0xFFFF (-1) is the output marker:
//                    the paper is not printed as it is, but on the default paper.
//   flag             bit 0: the paper may be fed long edge first.
//   third attribute  the paper source (a key of the type-5 list) the paper comes from by default.
//
// Device font (type 11): name (the wide face name), second name (the page stream's 16-character
// font name; empty: "Courier" padded), first and second name lists (a 16-bit count c, c 16-bit
// byte lengths, then the c text fields' bytes in order: the names the font stands in for, and
// the names of its styles), a skipped block (16-bit length and that many bytes), the font record
// (32-bit length and that many bytes: the metrics header and its blocks, copied only with the
// load flag), attribute (16 bits: the symbol set, 0 = 590), items (from 0x400: a 16-bit count and
// that many values; a value other than a text longer than its 8-byte slot is refused with 1).
//
// Range (type 17): first pair, second pair (two 16-bit values each). A value or paper
// description keeps the pairs of its ranges; a range key that no range node has fails the parse.
//
// Nodes are allocated by the reader and owned by the caller (XLDddFreeNode). Values of raw kinds
// point into the file's buffer and are valid while the file is open; all else is copied.

#include "render/engine/devdata/XLDddFile.h"

#include "platform/types.h"

#include <string>
#include <vector>

struct XLDddPair
{
    WORD first = 0;
    WORD second = 0;
};

struct XLDddRange
{
    XLDddPair first;
    XLDddPair second;
};

struct XLDddValueNode : XLDddNode
{
    XLDddText name;
    WORD rangeKey = 0;
    XLDddRange range;
    WORD attribute = 0;
    std::vector<WORD> firstKeys;
    std::vector<WORD> secondKeys;
    BYTE flag = 0;
    XLDddText secondName;
};

struct XLDddPaperNode : XLDddNode
{
    XLDddText name;
    BYTE paperClass = 0;
    WORD rangeKeys[4] = {};
    XLDddRange ranges[4];
    WORD firstAttribute = 0;
    WORD secondAttribute = 0;
    BYTE flag = 0;
    WORD thirdAttribute = 0;
};

// The paper entry's meaning, as above.
inline XLDddPair XLDddPaperWidths(const XLDddPaperNode& p)
{
    return p.ranges[0].first;
}
inline XLDddPair XLDddPaperHeights(const XLDddPaperNode& p)
{
    return p.ranges[0].second;
}
inline bool XLDddPaperIsFixedSize(const XLDddPaperNode& p)
{
    return p.ranges[0].first.first == p.ranges[0].first.second;
}
inline bool XLDddPaperFits(const XLDddPaperNode& p, DWORD width, DWORD height)
{
    return width >= p.ranges[0].first.first && width <= p.ranges[0].first.second &&
           height >= p.ranges[0].second.first && height <= p.ranges[0].second.second;
}
struct XLDddMargins
{
    WORD left, top, right, bottom;
};
inline XLDddMargins XLDddPaperMargins(const XLDddPaperNode& p)
{
    return {p.ranges[1].first.first, p.ranges[1].first.second, p.ranges[1].second.first,
            p.ranges[1].second.second};
}
inline XLDddPair XLDddPaperMaxPrintable(const XLDddPaperNode& p)
{
    return p.ranges[2].first;
}
inline XLDddPair XLDddPaperMinPrintable(const XLDddPaperNode& p)
{
    return p.ranges[2].second;
}
inline constexpr WORD kXLDddOutputMarker = 0xFFFF;
inline bool XLDddPaperIsOutputMarked(const XLDddPaperNode& p)
{
    return p.secondAttribute == kXLDddOutputMarker;
}

struct XLDddFontItem
{
    BYTE kind = 0;
    WORD length = 0;
    BYTE slot[8] = {};
    std::u16string text; // kind 6
};

struct XLDddFontNode : XLDddNode
{
    XLDddText name;
    XLDddText secondName;
    std::vector<XLDddText> firstNames;
    std::vector<XLDddText> secondNames;
    std::vector<BYTE> fontData; // with the load flag
    DWORD fontDataLength = 0;   // as stored, also without it
    WORD attribute = 0;
    std::vector<XLDddFontItem> items;
};

struct XLDddRangeNode : XLDddNode
{
    XLDddRange range;
};

// Query identifiers: the node type each names.
inline constexpr WORD kXLDddQueryPaper = 0x8001;  // type 10
inline constexpr WORD kXLDddQueryValueA = 0x8002; // type 5
inline constexpr WORD kXLDddQueryValueB = 0x8003; // type 6
// The node type of a query identifier and the key from the caller's value (0 without one);
// false for another identifier.
bool XLDddKeyForParam(WORD query, const WORD* value, WORD* type, WORD* key);

// Parses the record at the read position of `source` as a node of `type` into a new node.
WORD XLDddParseNode(bool load, XLDddFile* source, XLDddFile* ddd, XLDddFile* cdd, WORD type,
                    XLDddNode** node);
// The node of `type` with `key` (XLDddLookup) or at the 1-based `ordinal` (XLDddGetByOrdinal),
// allocated for the caller. `load` copies a font's record.
WORD XLDddLookup(bool load, XLDddFile* ddd, XLDddFile* cdd, WORD type, WORD key, XLDddNode** node);
WORD XLDddGetByOrdinal(bool load, XLDddFile* ddd, XLDddFile* cdd, WORD type, WORD ordinal, XLDddNode** node);
// The node a query identifier names for the key *value; *type receives its type. The node
// output is null on every failure.
WORD XLDddGetValue(bool load, XLDddFile* ddd, XLDddFile* cdd, WORD query, const WORD* value, WORD* type,
                   XLDddNode** node);
// The two pairs of a range node found by key.
WORD XLDddGetRange(XLDddFile* ddd, XLDddFile* cdd, WORD key, XLDddPair* first, XLDddPair* second);
// The two pairs of a paper node's third range: 0; 1 (outputs cleared) for another node.
WORD XLDddGetPair(const XLDddNode* paper, XLDddPair* first, XLDddPair* second);
// Item `number` (1-based) of a font node: its length, kind and value (the text for kind 6, else
// the 8-byte slot). 0 when written; 2 (nothing written) for 0 or a number above the count; 1 for
// a node that is not a font node.
WORD XLDddGetFontItem(const XLDddNode* font, WORD number, WORD* length, BYTE* kind, const void** value);
