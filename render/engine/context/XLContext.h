#pragma once
// The renderer context's lifecycle: creation with the GDIINFO and DEVINFO answers, the
// surface-size query, ResetPDEV and destruction, with the typed parameter readers the rest of
// the renderer uses.
//
// A context lives on a private heap of its own (XLPDEV.h). Creation leaves nothing behind when
// it fails: the heap is destroyed and the resource library's reference dropped.

#include "platform/ddi.h"
#include "platform/devmode.h"
#include "platform/types.h"

struct XLPDEV;
struct XLMarginsRecord;
class COemPDEVUni;

// The GDIINFO and DEVINFO bytes copied at most.
inline constexpr ULONG kXLGdiInfoBytes = 320;
inline constexpr ULONG kXLDevInfoBytes = 312;
// flGraphicsCaps.
inline constexpr FLONG kXLGraphicsCaps = 0x11F;
inline constexpr FLONG kXLGraphicsCapsNoBlend = 0x211F; // parameter 1333 is 0
inline constexpr ULONG kXLTextCaps = 0x19F7;

// A new context for the plug-in PDEV `pdev`, or null. `gdiInfo`, `devInfo`, `engine` and
// `printer` must be given. Fills at most gdiSize bytes of the GDIINFO and devSize bytes of the
// DEVINFO and zeroes the caller's `patternCount` pattern surfaces (the renderer offers none).
XLPDEV* XLDrvEnablePDEV(DEVMODEW* devmode, WCHAR* reserved, ULONG patternCount, HSURF* patterns, ULONG gdiSize,
                        GDIINFO* gdiInfo, ULONG devSize, DEVINFO* devInfo, HANDLE engine, const WCHAR* printerName,
                        HANDLE printer, COemPDEVUni* pdev);
// Moves the job of `oldPdev` to `newPdev` (ResetPDEV). TRUE when the job may go on; FALSE with
// ERROR_INVALID_PARAMETER for a context whose magic is wrong, and FALSE (the job moved all the
// same) when either job is aborted or a logical page is open.
BOOL XLDrvResetPDEV(XLPDEV* oldPdev, XLPDEV* newPdev);
// The printable width and height and the paper size in device pixels at the print quality,
// over a temporary context; 1, or 0 when an argument is missing or the set-up fails.
int XLGetSurfaceSize(HANDLE engine, HANDLE printer, COemPDEVUni* pdev, LONG* printableWidth,
                     LONG* printableHeight, LONG* paperSize);
// Frees the font substitution table, the device data, the paper records' device-data entries
// and the private heap (with the context). Null does nothing.
void XLFreePDEVData(XLPDEV* pdev);

// The set-up common to creation and the surface-size query; 1 or 0.
int XLInitPDEV(XLPDEV* pdev);
// The GDIINFO (at most min(size, 320) bytes written) and DEVINFO (at most min(size, 312)); 1 or 0.
int XLFillGdiInfo(XLPDEV* pdev, const XLMarginsRecord* margins, ULONG size, GDIINFO* buffer);
int XLFillDevInfo(XLPDEV* pdev, ULONG size, DEVINFO* buffer);
// Resets the private escape state; 0.
int XLInitPrivateEscapeState(XLPDEV* pdev);

// Typed parameter readers: the value, 0 when the parameter cannot be read.
DWORD XLGetParamFlag(XLPDEV* pdev, WORD id);
SHORT XLGetParamShort(XLPDEV* pdev, WORD id);
WORD XLGetParamUInt16(XLPDEV* pdev, WORD id);
DWORD XLGetDmFields(XLPDEV* pdev);

// The halftone pattern size of a resolution.
ULONG XLHalftonePatternSize(LONG resolution);

// The printable area, offsets and paper size of a context in tenths of a millimetre, by the
// GDIINFO's rules (the shell's margins when given).
struct XLPrintableArea
{
    LONG printableWidth, printableHeight;
    LONG offsetX, offsetY;
    LONG paperWidth, paperHeight;
};
XLPrintableArea XLComputePrintableArea(XLPDEV* pdev, const XLMarginsRecord* margins);
