#pragma once
// The questions of DeviceCapabilities (the DC_ indexes) and the flags of their answers.
//
// An answer that fills an output buffer follows the size-query protocol: with a null buffer
// the call answers the number of elements, so that the caller can size the buffer; names are
// written in slots of a fixed number of wide characters, each ended by a NUL within its slot.

#include "platform/types.h"

inline constexpr WORD DC_FIELDS = 1;
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_MINEXTENT = 4;
inline constexpr WORD DC_MAXEXTENT = 5;
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_DUPLEX = 7;
inline constexpr WORD DC_SIZE = 8;
inline constexpr WORD DC_EXTRA = 9;
inline constexpr WORD DC_VERSION = 10;
inline constexpr WORD DC_DRIVER = 11;
inline constexpr WORD DC_BINNAMES = 12;
inline constexpr WORD DC_ENUMRESOLUTIONS = 13;
inline constexpr WORD DC_FILEDEPENDENCIES = 14;
inline constexpr WORD DC_TRUETYPE = 15;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_ORIENTATION = 17;
inline constexpr WORD DC_COPIES = 18;
inline constexpr WORD DC_BINADJUST = 19;
inline constexpr WORD DC_EMF_COMPLIANT = 20;
inline constexpr WORD DC_DATATYPE_PRODUCED = 21;
inline constexpr WORD DC_COLLATE = 22;
inline constexpr WORD DC_MANUFACTURER = 23;
inline constexpr WORD DC_MODEL = 24;
inline constexpr WORD DC_PERSONALITY = 25;
inline constexpr WORD DC_PRINTRATE = 26;
inline constexpr WORD DC_PRINTRATEUNIT = 27;
inline constexpr WORD DC_PRINTERMEM = 28;
inline constexpr WORD DC_MEDIAREADY = 29;
inline constexpr WORD DC_STAPLE = 30;
inline constexpr WORD DC_PRINTRATEPPM = 31;
inline constexpr WORD DC_COLORDEVICE = 32;
inline constexpr WORD DC_NUP = 33;
inline constexpr WORD DC_MEDIATYPENAMES = 34;
inline constexpr WORD DC_MEDIATYPES = 35;

// DC_TRUETYPE answer bits.
inline constexpr DWORD DCTT_BITMAP = 0x0000001;
inline constexpr DWORD DCTT_DOWNLOAD = 0x0000002;
inline constexpr DWORD DCTT_SUBDEV = 0x0000004;
inline constexpr DWORD DCTT_DOWNLOAD_OUTLINE = 0x0000008;

// The wide characters of one name slot, its NUL included.
inline constexpr size_t CCHPAPERNAME = 64;     // DC_PAPERNAMES
inline constexpr size_t CCHBINNAME = 24;       // DC_BINNAMES
inline constexpr size_t CCHMEDIATYPENAME = 32; // DC_MEDIATYPENAMES
