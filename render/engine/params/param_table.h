#pragma once
// The renderer parameter table: where each parameter lives and in which type it is exchanged.
//
// Every renderer parameter is a setting identifier of the settings interface. Each lives in
// one of three blocks, each with a built-in default image:
//   0 the DEVMODE: the 220-byte public part, then the driver's private part as the driver keeps
//     it: its 32-byte header (size, signature 0x5A515046, version, copies of the three, model
//     identifier, flags) at offset 220, then the renderer's fields in identifier order from
//     offset 252 (257 the structure version, 258 the driver version, 259 the model name, 260
//     and 261 the first two flag words, ...);
//   1 a settings block of 4280 bytes whose first 16-bit word is its structure version (1793);
//   2 a settings block of 6148 bytes that begins with its size (16 bits) and its structure
//     version (8204), holding the printer's configuration.
// The table is 13 ranges (XLParamRange) searched in order, each with a list of entries
// (XLParamEntry) ended by identifier 0; a range need not hold every identifier in it (1158
// entries in all). Bit identifiers (1281-1376, 2305-2560, 4097-4160, 4609-4640) name one bit
// of a 32-bit flag word and locate that word. The members 306, 307, 309, 310, 311, 319 of the
// LOGFONT 304 and 359, 360, 362, 363, 364, 372 of the LOGFONT 357 locate their field inside it.
// The tables are constant data.

#include "platform/types.h"

// Parameter types: the type decides the width in which a value is exchanged.
inline constexpr WORD kXLTypeFlag = 1;           // a bit of a flag word, or a flag word: 4 bytes
inline constexpr WORD kXLTypeShort = 2;          // signed 16-bit
inline constexpr WORD kXLTypeUShort = 3;         // unsigned 16-bit
inline constexpr WORD kXLTypeLong = 4;           // 32-bit
inline constexpr WORD kXLTypeULong = 5;          // unsigned 32-bit
inline constexpr WORD kXLTypeText = 6;           // UTF-16 text, exchanged as a pointer (8 bytes)
inline constexpr WORD kXLTypeUnused = 7;         // no entry has it; refused
inline constexpr WORD kXLTypeByte = 8;           // unsigned 8-bit
inline constexpr WORD kXLTypeLogFont = 9;        // LOGFONTW (92 bytes), exchanged as a pointer
inline constexpr WORD kXLTypeLogFontMember = 10; // a 32-bit member of a LOGFONTW parameter

struct XLParamEntry
{
    WORD id;           // 0 ends a list
    WORD storageType;  // the type in the block image
    WORD exchangeType; // the type handed to callers; 0: the storage type
    WORD location;     // byte offset in the block image
    WORD capacity;     // texts and LOGFONTs: bytes with the terminator; else 0
};

struct XLParamRange
{
    WORD block;
    WORD lowest;
    WORD highest;
    const XLParamEntry* entries; // null in the terminator row
};

inline constexpr size_t kXLParamRangeCount = 13;
inline constexpr size_t kXLParamEntryCount = 1158;
extern const XLParamRange kXLParamRanges[kXLParamRangeCount + 1];

// The entry of `id` and its block: the first range that holds the identifier, then its entry
// list. Null when no range holds it or its range has no entry for it.
const XLParamEntry* XLFindParamEntry(WORD id, WORD* block);

// Sizes of the block images and where the flag words of blocks 1 and 2 lie.
struct XLBlockLayout
{
    WORD block0Used;  // bytes of block 0 that its fields take
    WORD block1Used;  // bytes of block 1 that its fields and flag words take
    WORD block2Used;  // the same for block 2
    WORD block1Flags; // eight flag words of 2305-2560
    WORD block2Flags; // two words of 4097-4160, then one of 4609-4640
};
extern const XLBlockLayout kXLBlockLayout;

inline constexpr size_t kXLBlock0Size = 2360;
inline constexpr size_t kXLBlock1Size = 4280;
inline constexpr size_t kXLBlock2Size = 6148;
// Where the private part begins in block 0, and where the renderer's fields begin after its
// header.
inline constexpr size_t kXLPrivatePartOffset = 220;
inline constexpr size_t kXLPrivateFieldsOffset = 252;
