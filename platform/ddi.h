#pragma once
// The graphics engine's device-driver structures and services that the rendering plug-in uses:
// the device's capability answers (GDIINFO, DEVINFO), the drawing surface and the core driver's
// device object behind it, palettes.
//
// The structures are laid out byte for byte as on 64-bit Windows, since the engine copies them
// by size; the fields carry the system's names. The host plays the graphics engine: it hands
// the plug-in these records and reads what it wrote.

#include "platform/devmode.h"
#include "platform/gdi.h"
#include "platform/types.h"

#include <cstddef>

using FLONG = ULONG;
using LDECI4 = LONG;
PLV_DECLARE_HANDLE(HPALETTE);
PLV_DECLARE_HANDLE(HSURF);
PLV_DECLARE_HANDLE(HDEV);
using DHPDEV = void*;
using DHSURF = void*;
using SIZEL = SIZE;

struct CIECHROMA
{
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};

struct COLORINFO
{
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);

inline constexpr ULONG GDI_DRIVER_VERSION = 0x400;
inline constexpr ULONG DT_RASPRINTER = 2;
inline constexpr ULONG HT_FORMAT_1BPP = 0;
inline constexpr ULONG HT_FORMAT_24BPP = 2;
inline constexpr ULONG HT_FLAG_HAS_BLACK_DYE = 0x2;
inline constexpr ULONG BMF_24BPP = 5;

struct GDIINFO
{
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};
static_assert(sizeof(GDIINFO) == 320);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, szlPhysSize) == 96 &&
              offsetof(GDIINFO, ciDevice) == 108 && offsetof(GDIINFO, ulHTPatternSize) == 236 &&
              offsetof(GDIINFO, flHTFlags) == 244 && offsetof(GDIINFO, pHTPatA) == 280 &&
              offsetof(GDIINFO, ulPhysicalPixelGamma) == 312);

inline constexpr FLONG GCAPS_BEZIERS = 0x00000001;
inline constexpr FLONG GCAPS_OPAQUERECT = 0x00000008;

struct DEVINFO
{
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};
static_assert(sizeof(DEVINFO) == 312);
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4 && offsetof(DEVINFO, lfAnsiVarFont) == 96 &&
              offsetof(DEVINFO, lfAnsiFixFont) == 188 && offsetof(DEVINFO, cFonts) == 280 &&
              offsetof(DEVINFO, cxDither) == 288 && offsetof(DEVINFO, hpalDefault) == 296 &&
              offsetof(DEVINFO, flGraphicsCaps2) == 304);

// The core driver's device object of one device context: what the plug-ins reach through a
// surface's PDEV. pdevOEM is the rendering plug-in's own per-PDEV object.
struct DEVOBJ
{
    DWORD dwSize;
    PVOID pdevOEM;
    HANDLE hEngine;
    HANDLE hPrinter;
    HANDLE hOEM;
    DEVMODEW* pPublicDM;
    PVOID pOEMDM;
    PVOID pDrvProcs;
};
static_assert(sizeof(DEVOBJ) == 64 && offsetof(DEVOBJ, pdevOEM) == 8 && offsetof(DEVOBJ, pPublicDM) == 40);
using PDEVOBJ = DEVOBJ*;

// A drawing surface. dhpdev is the core driver's device object (DEVOBJ) of the device context.
struct SURFOBJ
{
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;
    PVOID pvScan0;
    LONG lDelta;
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};
static_assert(sizeof(SURFOBJ) == 80 && offsetof(SURFOBJ, dhpdev) == 16 && offsetof(SURFOBJ, sizlBitmap) == 32 &&
              offsetof(SURFOBJ, pvBits) == 48 && offsetof(SURFOBJ, iType) == 76);

// Palette kinds.
inline constexpr ULONG PAL_INDEXED = 0x1;
inline constexpr ULONG PAL_BITFIELDS = 0x2;
inline constexpr ULONG PAL_RGB = 0x4;
inline constexpr ULONG PAL_BGR = 0x8;

// A palette of `kind` (one of the PAL_ kinds) with `count` colours (`colors` read only for an
// indexed palette; the masks for bit fields); null for another kind, an indexed palette
// without colours or no memory.
HPALETTE EngCreatePalette(ULONG kind, ULONG count, ULONG* colors, FLONG red, FLONG green, FLONG blue);
// Deletes a palette; FALSE for a value that is not a live palette.
BOOL EngDeletePalette(HPALETTE palette);
// The kind of a live palette; 0 for any other value. For the host and the tests.
ULONG PlvPaletteKind(HPALETTE palette);
