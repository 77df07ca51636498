#pragma once
// The private escape through which other programs read and change the driver's settings on a
// printer device context: its number, the packet it carries, the setting table and the codes
// the receiver answers (CDdmEscapeContext.h serves them).
//
// One buffer travels as the escape's input and carries the answer back; all integers are
// little-endian:
//
//   0  INT32  Result        the sender sets -10; the receiver writes the answer of every packet
//                           it handles, and leaves a packet it does not handle as it was
//   4  WORD   CommandClass  0 session command, 1 size query, 2 get data, 3 set data
//   6  WORD   SubCommand    1000-1002 in class 0, 1-14 in the data classes
//   8  INT32  Value         the sub-command's parameter
//  12  DWORD  DataSize      get: room of the data area; set: bytes of data; size query: the
//                           receiver writes the size it needs here
//  16         data
//
// DataSize is the sender's word. The receiver also knows how many bytes the escape gave it and
// handles no get or set whose data area reaches beyond them.
//
// The setting table (sub-command 1): WORD Count, WORD reserved, DWORD DataSize (the value
// area's bytes), Count entries of 12 bytes (WORD Id, WORD Type, DWORD Size, DWORD Offset into
// the value area), then the value area. Types: 1 a 32-bit integer, 2 single-byte text of Size
// bytes, 3 the 60-byte single-byte LOGFONT. Texts on the escape are in the ANSI code page.
//
// The structures below are for building packets; packets received are read field by field.

#include "platform/types.h"

#include <cstddef>

namespace Zqpf {

inline constexpr INT DDMESC_INTERFACE = 4608;

// Command classes.
inline constexpr WORD DDMESC_CLASS_SESSION = 0;
inline constexpr WORD DDMESC_CLASS_QUERYSIZE = 1;
inline constexpr WORD DDMESC_CLASS_GET = 2;
inline constexpr WORD DDMESC_CLASS_SET = 3;

// Session commands (class 0).
inline constexpr WORD DDMESC_OPEN = 1000;
inline constexpr WORD DDMESC_CONFIRM = 1001;
inline constexpr WORD DDMESC_SAVE = 1002;

// Data sub-commands.
inline constexpr WORD DDMESC_SETTINGTABLE = 1;
inline constexpr WORD DDMESC_DEVMODE = 2;
inline constexpr WORD DDMESC_FONTTABLE = 3;
inline constexpr WORD DDMESC_MARKINGDATA = 4;
inline constexpr WORD DDMESC_WATERMARKLIST = 5;
inline constexpr WORD DDMESC_WATERMARKENTRY = 6;
inline constexpr WORD DDMESC_MARGINLIST = 9;
inline constexpr WORD DDMESC_MARGINENTRY = 10;
inline constexpr WORD DDMESC_EXTRAVALUES = 11;
inline constexpr WORD DDMESC_DEVICEOPTIONS = 12;
inline constexpr WORD DDMESC_SUPPORTINFO = 13;
inline constexpr WORD DDMESC_SUPPORTIDLIST = 14;

// Session modes: bit 0 of the open's Value.
inline constexpr INT32 DDMESC_MODE_USER = 0;
inline constexpr INT32 DDMESC_MODE_PRINTER = 1;

// Entry actions of sub-commands 6 and 10; the first bit set in this order is done.
inline constexpr INT32 DDMESC_ENTRY_ACCESS = 1;
inline constexpr INT32 DDMESC_ENTRY_APPLY = 2;
inline constexpr INT32 DDMESC_ENTRY_DELETE = 4;

// Options of the DEVMODE get and set (Value bits).
inline constexpr INT32 DDMESC_DEVMODE_DOCFILE = 1; // the document file the DEVMODE names
inline constexpr INT32 DDMESC_DEVMODE_NEWFILE = 2; // the session's own document file (get)

// Support items and list kinds.
inline constexpr INT32 DDMESC_SUPPORT_PUFC = 1;
inline constexpr INT32 DDMESC_IDLIST_STAMP = 2;
inline constexpr INT32 DDMESC_IDLIST_MARGINS = 4;

// Setting table value types.
inline constexpr WORD DDM_TYPE_INTEGER = 1;
inline constexpr WORD DDM_TYPE_STRING = 2;
inline constexpr WORD DDM_TYPE_LOGFONT = 3;

// Results.
inline constexpr INT32 DDMESC_OK = 1;
inline constexpr INT32 DDMESC_ERR_UNKNOWN_ITEM = -4;
inline constexpr INT32 DDMESC_ERR_TOO_SMALL = -5;
inline constexpr INT32 DDMESC_ERR_WRONG_SIZE = -8;
inline constexpr INT32 DDMESC_ERR_FAILED = -10;
inline constexpr INT32 DDMESC_ERR_UNKNOWN_LIST = -12;
inline constexpr INT32 DDMESC_ERR_UNKNOWN_PAPER = -21;
inline constexpr INT32 DDMESC_ERR_NO_WATERMARK = -22;
inline constexpr INT32 DDMESC_ERR_PRINTER_NOT_OPENED = -26;
// The automatic device configuration's failure n (1 to 8) answers DDMESC_ERR_PRINTER_NOT_OPENED - n.
inline constexpr INT32 DDMESC_ERR_NOT_SUPPORTED = -35;

// Sizes of the fixed parts.
inline constexpr DWORD kDdmPacketHeaderSize = 16;
inline constexpr DWORD kDdmTableHeaderSize = 8;
inline constexpr DWORD kDdmTableEntrySize = 12;
inline constexpr DWORD kDdmLogFontASize = 60;
inline constexpr DWORD kDdmExtraValuesSize = 8;
inline constexpr DWORD kDdmDeviceTextSize = 512;
inline constexpr DWORD kDdmDeviceOptionsSize = 2 * kDdmDeviceTextSize;

struct DDMESC_PACKET
{
    INT32 Result;
    WORD CommandClass;
    WORD SubCommand;
    INT32 Value;
    DWORD DataSize;
};
static_assert(sizeof(DDMESC_PACKET) == kDdmPacketHeaderSize && offsetof(DDMESC_PACKET, CommandClass) == 4 &&
              offsetof(DDMESC_PACKET, SubCommand) == 6 && offsetof(DDMESC_PACKET, Value) == 8 &&
              offsetof(DDMESC_PACKET, DataSize) == 12);

struct DDM_SETTING_TABLE
{
    WORD Count;
    WORD Reserved;
    DWORD DataSize;
};
static_assert(sizeof(DDM_SETTING_TABLE) == kDdmTableHeaderSize && offsetof(DDM_SETTING_TABLE, DataSize) == 4);

struct DDM_SETTING_ENTRY
{
    WORD Id;
    WORD Type;
    DWORD Size;
    DWORD Offset;
};
static_assert(sizeof(DDM_SETTING_ENTRY) == kDdmTableEntrySize && offsetof(DDM_SETTING_ENTRY, Size) == 4 &&
              offsetof(DDM_SETTING_ENTRY, Offset) == 8);

} // namespace Zqpf
