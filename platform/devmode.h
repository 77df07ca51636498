/*
 * Fixes the byte layout of a device mode in its wide and 8-bit forms and names the values its
 * fields take. A reader needs dmSize and dmDriverExtra first, to know how many bytes there are,
 * then dmFields, to know which members hold a value, and only then a member and the constants of
 * its group. The two forms place every member after the device name at different offsets, so a
 * buffer has to be read in the form it was written in; nothing here converts one to the other. The
 * static_asserts stop the build when an edit moves a checked member.
 */
#pragma once
// DEVMODEW: the device mode that carries a job's and a printer's settings between the
// application, the print core, the driver's plug-ins and the spooler.
//
// The public part is 220 bytes with the system's field order and offsets; dmSize gives its size
// and dmDriverExtra the number of private driver bytes that follow it directly, so a whole
// DEVMODE is dmSize + dmDriverExtra bytes. Build one in a buffer of that size; read untrusted
// bytes field by field, never by casting.

#include "platform/types.h"

#include <cstddef>

// Counts characters, not bytes: the same 32 makes a 64-byte array in DEVMODEW and a 32-byte one in
// DEVMODEA. A NUL-terminated name has room for 31 characters.
inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;

struct DEVMODEW
{
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    // The private driver bytes start at dmSize, which need not equal sizeof(DEVMODEW): with dmSize
    // 220 and dmDriverExtra 100 they occupy offsets 220 to 319. Each count is a WORD, but their
    // sum can reach 131070, so add them in a wider type.
    WORD dmSize;
    WORD dmDriverExtra;
    // A member's value means something only when its bit is set here, as zero can be a real value.
    // The member must also lie within dmSize: dmColor ends at offset 94, so a structure with
    // dmSize 76 does not hold it, whatever its bit says.
    DWORD dmFields;
    // Two views of the same 16 bytes, offsets 76 to 91: eight SHORTs for a printer, or a position
    // and two DWORDs for a display. Writing one view overwrites the other, so one structure cannot
    // carry both.
    union {
        struct
        {
            SHORT dmOrientation;
            SHORT dmPaperSize;
            SHORT dmPaperLength;
            SHORT dmPaperWidth;
            SHORT dmScale;
            SHORT dmCopies;
            SHORT dmDefaultSource;
            SHORT dmPrintQuality;
        };
        struct
        {
            // The 8 bytes of dmPosition cover dmOrientation to dmPaperWidth; dmDisplayOrientation
            // then covers dmScale and dmCopies, and dmDisplayFixedOutput covers dmDefaultSource
            // and dmPrintQuality.
            POINTL dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        };
    };
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    // This lone WORD at offset 166 brings the DWORDs after it to 168, a multiple of 4, so the
    // compiler inserts no padding. One more 16-bit member before it would shift the DWORDs and add
    // a gap.
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    // One DWORD at offset 180 with two meanings: DM_DISPLAYFLAGS in dmFields marks the first,
    // DM_NUP the second.
    union {
        DWORD dmDisplayFlags;
        DWORD dmNup;
    };
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    // The reserved pair takes up offsets 204 to 211; without it the panning members would move
    // down by 8 bytes and the total size would shrink to 212.
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
// These offsets are the format exchanged as raw bytes, so a failing assert means that the
// structure must be put back, not that the number should be adjusted.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
// The same 76 as dmOrientation above: it proves that both views of the union start together.
static_assert(offsetof(DEVMODEW, dmPosition) == 76);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmNup) == 180);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200);
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);
using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;
using DEVMODE = DEVMODEW;
using PDEVMODE = DEVMODEW*;
using LPDEVMODE = DEVMODEW*;

// The ANSI form of a DEVMODE, as programs that work in the system code page hand it: the same
// fields with 8-bit device and form names, a 156-byte public part.
struct DEVMODEA
{
    // Single bytes in a code page, not UTF-16 units. This alone moves dmSize from offset 68 in the
    // wide form to 36 here, so reading one form as the other takes its size from unrelated bytes.
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    // Only the printer view is declared here, without the union of DEVMODEW; a display position
    // would have to be read from the bytes at offset 44 onwards.
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    // The wide form shares this slot with dmNup. Here it has the one name, so a value marked by
    // DM_NUP is found in dmDisplayFlags, at offset 116.
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
// The two names account for the whole difference: each is 32 bytes shorter than its wide
// counterpart, and 220 - 64 = 156.
static_assert(sizeof(DEVMODEA) == 156);
// Members between the names sit 32 bytes lower than in the wide form (dmFields 40 against 72),
// those after the form name 64 bytes lower (dmLogPixels 102 against 166).
static_assert(offsetof(DEVMODEA, dmSpecVersion) == 32 && offsetof(DEVMODEA, dmFields) == 40);
static_assert(offsetof(DEVMODEA, dmColor) == 60 && offsetof(DEVMODEA, dmFormName) == 70);
static_assert(offsetof(DEVMODEA, dmLogPixels) == 102 && offsetof(DEVMODEA, dmICMMethod) == 124);
static_assert(offsetof(DEVMODEA, dmPanningHeight) == 152);

inline constexpr WORD DM_SPECVERSION = 0x0401;

// dmFields: which fields hold a value.
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
// Each flag is a bit of its own, to be combined with | and tested with &: dmFields 0x00000103 says
// that orientation, paper size and copies hold values.
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_SCALE = 0x00000010;
// Marks dmPosition, which overlays the members of DM_ORIENTATION, DM_PAPERSIZE, DM_PAPERLENGTH and
// DM_PAPERWIDTH; set together with one of those, it would describe the same bytes twice.
inline constexpr DWORD DM_POSITION = 0x00000020;
inline constexpr DWORD DM_NUP = 0x00000040;
inline constexpr DWORD DM_DISPLAYORIENTATION = 0x00000080;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_COLOR = 0x00000800;
inline constexpr DWORD DM_DUPLEX = 0x00001000;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr DWORD DM_TTOPTION = 0x00004000;
inline constexpr DWORD DM_COLLATE = 0x00008000;
inline constexpr DWORD DM_FORMNAME = 0x00010000;
inline constexpr DWORD DM_LOGPIXELS = 0x00020000;
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
inline constexpr DWORD DM_ICMMETHOD = 0x00800000;
inline constexpr DWORD DM_ICMINTENT = 0x01000000;
inline constexpr DWORD DM_MEDIATYPE = 0x02000000;
inline constexpr DWORD DM_DITHERTYPE = 0x04000000;
inline constexpr DWORD DM_PANNINGWIDTH = 0x08000000;
inline constexpr DWORD DM_PANNINGHEIGHT = 0x10000000;
inline constexpr DWORD DM_DISPLAYFIXEDOUTPUT = 0x20000000;

// Modes of DocumentProperties and of the plug-ins' document-property calls.
inline constexpr DWORD DM_UPDATE = 1;
inline constexpr DWORD DM_COPY = 2;
inline constexpr DWORD DM_PROMPT = 4;
inline constexpr DWORD DM_MODIFY = 8;
// The IN and OUT names are aliases of the four modes above, so either spelling gives the same
// call. These modes reuse the numbers of the dmFields flags (DM_COPY and DM_PAPERSIZE are both 2),
// and as both sets are DWORDs the compiler does not notice a mix-up.
inline constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
inline constexpr DWORD DM_IN_PROMPT = DM_PROMPT;
inline constexpr DWORD DM_OUT_BUFFER = DM_COPY;
inline constexpr DWORD DM_OUT_DEFAULT = DM_UPDATE;
inline constexpr DWORD DM_ADVANCED = 0x10;
inline constexpr DWORD DM_NOPERMISSION = 0x20;
inline constexpr DWORD DM_USER_DEFAULT = 0x40;

// dmOrientation.
inline constexpr SHORT DMORIENT_PORTRAIT = 1;
inline constexpr SHORT DMORIENT_LANDSCAPE = 2;

// dmPaperSize.
inline constexpr SHORT DMPAPER_LETTER = 1;
inline constexpr SHORT DMPAPER_LETTERSMALL = 2;
inline constexpr SHORT DMPAPER_TABLOID = 3;
inline constexpr SHORT DMPAPER_LEDGER = 4;
inline constexpr SHORT DMPAPER_LEGAL = 5;
inline constexpr SHORT DMPAPER_STATEMENT = 6;
inline constexpr SHORT DMPAPER_EXECUTIVE = 7;
inline constexpr SHORT DMPAPER_A3 = 8;
inline constexpr SHORT DMPAPER_A4 = 9;
inline constexpr SHORT DMPAPER_A4SMALL = 10;
inline constexpr SHORT DMPAPER_A5 = 11;
inline constexpr SHORT DMPAPER_B4 = 12;
inline constexpr SHORT DMPAPER_B5 = 13;
inline constexpr SHORT DMPAPER_FOLIO = 14;
inline constexpr SHORT DMPAPER_QUARTO = 15;
inline constexpr SHORT DMPAPER_10X14 = 16;
inline constexpr SHORT DMPAPER_11X17 = 17;
inline constexpr SHORT DMPAPER_NOTE = 18;
inline constexpr SHORT DMPAPER_ENV_9 = 19;
inline constexpr SHORT DMPAPER_ENV_10 = 20;
inline constexpr SHORT DMPAPER_ENV_11 = 21;
inline constexpr SHORT DMPAPER_ENV_12 = 22;
inline constexpr SHORT DMPAPER_ENV_14 = 23;
inline constexpr SHORT DMPAPER_CSHEET = 24;
inline constexpr SHORT DMPAPER_DSHEET = 25;
inline constexpr SHORT DMPAPER_ESHEET = 26;
inline constexpr SHORT DMPAPER_ENV_DL = 27;
inline constexpr SHORT DMPAPER_ENV_C5 = 28;
inline constexpr SHORT DMPAPER_ENV_C3 = 29;
inline constexpr SHORT DMPAPER_ENV_C4 = 30;
inline constexpr SHORT DMPAPER_ENV_C6 = 31;
inline constexpr SHORT DMPAPER_ENV_C65 = 32;
inline constexpr SHORT DMPAPER_ENV_B4 = 33;
inline constexpr SHORT DMPAPER_ENV_B5 = 34;
inline constexpr SHORT DMPAPER_ENV_B6 = 35;
inline constexpr SHORT DMPAPER_ENV_ITALY = 36;
inline constexpr SHORT DMPAPER_ENV_MONARCH = 37;
inline constexpr SHORT DMPAPER_ENV_PERSONAL = 38;
inline constexpr SHORT DMPAPER_FANFOLD_US = 39;
inline constexpr SHORT DMPAPER_FANFOLD_STD_GERMAN = 40;
inline constexpr SHORT DMPAPER_FANFOLD_LGL_GERMAN = 41;
inline constexpr SHORT DMPAPER_ISO_B4 = 42;
inline constexpr SHORT DMPAPER_JAPANESE_POSTCARD = 43;
inline constexpr SHORT DMPAPER_9X11 = 44;
inline constexpr SHORT DMPAPER_10X11 = 45;
inline constexpr SHORT DMPAPER_15X11 = 46;
inline constexpr SHORT DMPAPER_ENV_INVITE = 47;
// Numbering jumps from 47 to 50: 48 and 49 have no name here, so a value between DMPAPER_FIRST and
// DMPAPER_LAST is not necessarily one of these constants.
inline constexpr SHORT DMPAPER_LETTER_EXTRA = 50;
inline constexpr SHORT DMPAPER_LEGAL_EXTRA = 51;
inline constexpr SHORT DMPAPER_TABLOID_EXTRA = 52;
inline constexpr SHORT DMPAPER_A4_EXTRA = 53;
inline constexpr SHORT DMPAPER_LETTER_TRANSVERSE = 54;
inline constexpr SHORT DMPAPER_A4_TRANSVERSE = 55;
inline constexpr SHORT DMPAPER_LETTER_EXTRA_TRANSVERSE = 56;
inline constexpr SHORT DMPAPER_A_PLUS = 57;
inline constexpr SHORT DMPAPER_B_PLUS = 58;
inline constexpr SHORT DMPAPER_LETTER_PLUS = 59;
inline constexpr SHORT DMPAPER_A4_PLUS = 60;
inline constexpr SHORT DMPAPER_A5_TRANSVERSE = 61;
inline constexpr SHORT DMPAPER_B5_TRANSVERSE = 62;
inline constexpr SHORT DMPAPER_A3_EXTRA = 63;
inline constexpr SHORT DMPAPER_A5_EXTRA = 64;
inline constexpr SHORT DMPAPER_B5_EXTRA = 65;
inline constexpr SHORT DMPAPER_A2 = 66;
inline constexpr SHORT DMPAPER_A3_TRANSVERSE = 67;
inline constexpr SHORT DMPAPER_A3_EXTRA_TRANSVERSE = 68;
inline constexpr SHORT DMPAPER_DBL_JAPANESE_POSTCARD = 69;
inline constexpr SHORT DMPAPER_A6 = 70;
inline constexpr SHORT DMPAPER_JENV_KAKU2 = 71;
inline constexpr SHORT DMPAPER_JENV_KAKU3 = 72;
inline constexpr SHORT DMPAPER_JENV_CHOU3 = 73;
inline constexpr SHORT DMPAPER_JENV_CHOU4 = 74;
inline constexpr SHORT DMPAPER_LETTER_ROTATED = 75;
inline constexpr SHORT DMPAPER_A3_ROTATED = 76;
inline constexpr SHORT DMPAPER_A4_ROTATED = 77;
inline constexpr SHORT DMPAPER_A5_ROTATED = 78;
inline constexpr SHORT DMPAPER_B4_JIS_ROTATED = 79;
inline constexpr SHORT DMPAPER_B5_JIS_ROTATED = 80;
inline constexpr SHORT DMPAPER_JAPANESE_POSTCARD_ROTATED = 81;
inline constexpr SHORT DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED = 82;
inline constexpr SHORT DMPAPER_A6_ROTATED = 83;
inline constexpr SHORT DMPAPER_JENV_KAKU2_ROTATED = 84;
inline constexpr SHORT DMPAPER_JENV_KAKU3_ROTATED = 85;
inline constexpr SHORT DMPAPER_JENV_CHOU3_ROTATED = 86;
inline constexpr SHORT DMPAPER_JENV_CHOU4_ROTATED = 87;
inline constexpr SHORT DMPAPER_B6_JIS = 88;
inline constexpr SHORT DMPAPER_B6_JIS_ROTATED = 89;
inline constexpr SHORT DMPAPER_12X11 = 90;
inline constexpr SHORT DMPAPER_JENV_YOU4 = 91;
inline constexpr SHORT DMPAPER_JENV_YOU4_ROTATED = 92;
inline constexpr SHORT DMPAPER_P16K = 93;
inline constexpr SHORT DMPAPER_P32K = 94;
inline constexpr SHORT DMPAPER_P32KBIG = 95;
inline constexpr SHORT DMPAPER_PENV_1 = 96;
// Only the ends of this run are named; 97 to 104 lie between them, as 110 to 117 do between the
// rotated pair below.
inline constexpr SHORT DMPAPER_PENV_10 = 105;
// From DMPAPER_DBL_JAPANESE_POSTCARD (69) to DMPAPER_JENV_CHOU4 (74), and from DMPAPER_P16K (93)
// to DMPAPER_PENV_10 (105), the rotated form is the upright number plus 13: 93 gives 106, 105
// gives 118. Other sizes follow no such step, as A4 is 9 and its rotated form 77.
inline constexpr SHORT DMPAPER_P16K_ROTATED = 106;
inline constexpr SHORT DMPAPER_P32K_ROTATED = 107;
inline constexpr SHORT DMPAPER_P32KBIG_ROTATED = 108;
inline constexpr SHORT DMPAPER_PENV_1_ROTATED = 109;
inline constexpr SHORT DMPAPER_PENV_10_ROTATED = 118;
inline constexpr SHORT DMPAPER_FIRST = DMPAPER_LETTER;
// Has to follow the highest number in the list when a size is added; it stays below DMPAPER_USER,
// where the driver's own sizes begin.
inline constexpr SHORT DMPAPER_LAST = DMPAPER_PENV_10_ROTATED;
inline constexpr SHORT DMPAPER_USER = 256;

// dmDefaultSource.
inline constexpr SHORT DMBIN_UPPER = 1;
// Same value as DMBIN_UPPER, so a switch cannot have a case for both.
inline constexpr SHORT DMBIN_ONLYONE = 1;
inline constexpr SHORT DMBIN_LOWER = 2;
inline constexpr SHORT DMBIN_MIDDLE = 3;
inline constexpr SHORT DMBIN_MANUAL = 4;
inline constexpr SHORT DMBIN_ENVELOPE = 5;
inline constexpr SHORT DMBIN_ENVMANUAL = 6;
inline constexpr SHORT DMBIN_AUTO = 7;
inline constexpr SHORT DMBIN_TRACTOR = 8;
inline constexpr SHORT DMBIN_SMALLFMT = 9;
inline constexpr SHORT DMBIN_LARGEFMT = 10;
inline constexpr SHORT DMBIN_LARGECAPACITY = 11;
// 12 and 13 are not named, so the range from DMBIN_FIRST to DMBIN_LAST has a gap too.
inline constexpr SHORT DMBIN_CASSETTE = 14;
inline constexpr SHORT DMBIN_FORMSOURCE = 15;
inline constexpr SHORT DMBIN_FIRST = DMBIN_UPPER;
inline constexpr SHORT DMBIN_LAST = DMBIN_FORMSOURCE;
inline constexpr SHORT DMBIN_USER = 256;

// dmPrintQuality, when negative.
inline constexpr SHORT DMRES_DRAFT = -1;
// The scale runs downwards: the better the quality, the smaller the number, so a plain "greater
// than" puts draft above high.
inline constexpr SHORT DMRES_LOW = -2;
inline constexpr SHORT DMRES_MEDIUM = -3;
inline constexpr SHORT DMRES_HIGH = -4;

// dmColor.
inline constexpr SHORT DMCOLOR_MONOCHROME = 1;
// Counted from 1, as orientation and duplex are, so a zero-filled structure matches no constant of
// these groups.
inline constexpr SHORT DMCOLOR_COLOR = 2;

// dmDuplex.
inline constexpr SHORT DMDUP_SIMPLEX = 1;
inline constexpr SHORT DMDUP_VERTICAL = 2;
inline constexpr SHORT DMDUP_HORIZONTAL = 3;

// dmTTOption.
inline constexpr SHORT DMTT_BITMAP = 1;
// Consecutive numbers, not bits, unlike the DCTT_ answers in platform/devcaps.h: option n
// corresponds to the bit 1 << (n - 1), so DMTT_SUBDEV is 3 while DCTT_SUBDEV is 4.
inline constexpr SHORT DMTT_DOWNLOAD = 2;
inline constexpr SHORT DMTT_SUBDEV = 3;
inline constexpr SHORT DMTT_DOWNLOAD_OUTLINE = 4;

// dmCollate.
inline constexpr SHORT DMCOLLATE_FALSE = 0;
// With DMCOLLATE_FALSE being 0, a zeroed dmCollate looks like a deliberate "no"; only DM_COLLATE
// in dmFields tells the two apart.
inline constexpr SHORT DMCOLLATE_TRUE = 1;

// dmNup.
inline constexpr DWORD DMNUP_SYSTEM = 1;
inline constexpr DWORD DMNUP_ONEUP = 2;

// dmICMMethod.
inline constexpr DWORD DMICMMETHOD_NONE = 1;
inline constexpr DWORD DMICMMETHOD_SYSTEM = 2;
inline constexpr DWORD DMICMMETHOD_DRIVER = 3;
inline constexpr DWORD DMICMMETHOD_DEVICE = 4;
// Values from 256 up are left to drivers, here as in the other groups with a _USER constant, so
// code that switches on these members needs a default branch.
inline constexpr DWORD DMICMMETHOD_USER = 256;

// dmICMIntent.
inline constexpr DWORD DMICM_SATURATE = 1;
inline constexpr DWORD DMICM_CONTRAST = 2;
inline constexpr DWORD DMICM_COLORIMETRIC = 3;
inline constexpr DWORD DMICM_ABS_COLORIMETRIC = 4;
inline constexpr DWORD DMICM_USER = 256;

// dmMediaType.
inline constexpr DWORD DMMEDIA_STANDARD = 1;
inline constexpr DWORD DMMEDIA_TRANSPARENCY = 2;
inline constexpr DWORD DMMEDIA_GLOSSY = 3;
inline constexpr DWORD DMMEDIA_USER = 256;

// dmDitherType.
inline constexpr DWORD DMDITHER_NONE = 1;
inline constexpr DWORD DMDITHER_COARSE = 2;
inline constexpr DWORD DMDITHER_FINE = 3;
inline constexpr DWORD DMDITHER_LINEART = 4;
inline constexpr DWORD DMDITHER_ERRORDIFFUSION = 5;
// Skips from 5 to 10, so a table indexed by dither type would have empty entries at 6 to 9.
inline constexpr DWORD DMDITHER_GRAYSCALE = 10;
inline constexpr DWORD DMDITHER_USER = 256;

// The smallest dmSize the spooler accepts: the fields up to and including dmFields.
inline constexpr WORD PLV_MIN_DEVMODE_SIZE = 76;
