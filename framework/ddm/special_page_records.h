#pragma once
// The packed list of a job's special pages (covers, inserts and exceptions), as the special-pages
// list of the user interface keeps it in a settings value, and its reader.
//
// The list: a 4-byte header (the writer's; the reader skips it), records back to back, then an
// end byte 0. Each record starts with its type and its whole length in bytes; the next record
// starts that many bytes on. Multi-byte fields are little-endian and unaligned; codes are the
// "*Value:" numbers of options. The writer fills kSpecialPageListSize bytes at most.
//
//   cover, type 1 (front) or 2 (back), 14 bytes: options, paper size (2), colour, type,
//       printing options, inserter tray, units, custom size first and second number (2 each)
//   insert, type 3, 17 bytes: options, paper size (2), colour, type, inserter tray, units, first
//       and second insert number (2 each), custom size first and second number (2 each)
//   exception, type 4, 16 bytes: paper size (2), colour, type, duplex, units, first and second
//       exception number (2 each), custom size first and second number (2 each)
// The custom size is in tenths of a millimetre, meaningful with the paper size "SpecifySize".
//
// The list comes from a settings value that any program may have written: every record is read
// within the buffer's size, and a list that does not hold together is refused whole.

#include "platform/types.h"

#include <cstddef>
#include <vector>

namespace Zqpf {

inline constexpr size_t kSpecialPageListSize = 8283;

inline constexpr BYTE kSpecialPageEnd = 0;
inline constexpr BYTE kSpecialPageFrontCover = 1;
inline constexpr BYTE kSpecialPageBackCover = 2;
inline constexpr BYTE kSpecialPageInsert = 3;
inline constexpr BYTE kSpecialPageException = 4;

// One record as the reader gives it. Fields a type does not carry are 0, except that an
// exception's inserter tray is 256 (none).
struct SpecialPageRecord
{
    BYTE type = 0;
    BYTE options = 0;         // cover or insert options
    BYTE printingOptions = 0; // covers
    WORD paperSize = 0;
    BYTE paperColor = 0;
    BYTE paperType = 0;
    WORD inserterTray = 0;
    BYTE duplex = 0; // exceptions
    BYTE units = 0;
    WORD customFirst = 0;
    WORD customSecond = 0;
    WORD numberFirst = 0; // insert or exception numbers
    WORD numberSecond = 0;

    bool operator==(const SpecialPageRecord&) const = default;
};

// The records in order, the end entry last, and the read cursor of the display that walks them.
struct SpecialPageRecordList
{
    std::vector<SpecialPageRecord> records;
    size_t cursor = 0;
};

// Empties the list and its cursor.
void InitSpecialPageRecords(SpecialPageRecordList& list);

// Reads the list in `buffer` of `size` bytes into `list` (emptied first): the records and the end
// entry, the cursor on the first. The number of records read, the end entry not counted; 0 and
// an empty list when the buffer is malformed: no end byte within it, a record of an unknown type,
// a record that does not fit, or a length byte below its type's length.
size_t ParseSpecialPageRecords(SpecialPageRecordList& list, const BYTE* buffer, size_t size);

} // namespace Zqpf
