#pragma once
// XLPDEV: the renderer context of one printer device context.
//
// Every renderer function takes the context first. It holds what the renderer knows of its
// device context; this record begins with the groups that the parameter engine, the device
// data, the files and the trace read: the magic value at both ends, the printer, the state
// flags, the device data with its two files, the plug-in PDEV through which the settings model
// is reached, the override table and the colour-device byte. The rest of the context (paper
// geometry, fonts, the output stream, the job and page state) joins it with the code that uses
// it.
//
// A context whose magic is wrong at either end is no context: XLIsValidPDEV says so, and the
// functions that check it treat such a record as missing. The record is plain data; it owns
// nothing by itself (its creator frees the device data with it).

#include "platform/types.h"

#include <cstddef>

class COemPDEVUni;
struct XLDeviceData;
struct XLDddFile;

// 'QMVD' at both ends once the context is set up.
inline constexpr DWORD kXLPDEVMagic = 0x514D5644;

// State flags of the context (XLPDEV::stateFlags).
inline constexpr DWORD kXLStateDocumentStarted = 0x4;      // a document was started here
inline constexpr DWORD kXLStatePageFailed = 0x8;           // a page could not be started
inline constexpr DWORD kXLStateOverridesCaptured = 0x1000; // the override table holds values
inline constexpr DWORD kXLStateNoSession = 0x4000;         // DrvStartPage found no session
inline constexpr DWORD kXLStateInPage = 0x8000;            // between DrvStartPage and DrvSendPage
inline constexpr DWORD kXLStateFromReset = 0x100000;       // made by ResetPDEV
inline constexpr DWORD kXLStateReplaced = 0x80000000;      // replaced by a newer context

// One captured renderer parameter (XLParamOverride of the parameter engine): active flag (1 =
// captured), identifier, parameter type, and the value's bytes from the start.
struct XLParamOverride
{
    DWORD active;
    WORD id;
    WORD type;
    DWORD value;
};
static_assert(sizeof(XLParamOverride) == 12);
static_assert(offsetof(XLParamOverride, id) == 4);
static_assert(offsetof(XLParamOverride, value) == 8);

// Twelve captured parameters and the terminator (identifier 0).
inline constexpr size_t kXLOverrideCount = 12;

struct XLPDEV
{
    DWORD leadingMagic;
    // The spooler job of the document (0 before StartDoc).
    DWORD jobId;
    // The printer's spooler handle (not owned).
    HANDLE printer;
    // kXLState... bits.
    DWORD stateFlags;
    // The model's device data (XLLoadDeviceData) and its two files, the ".ddd" (key tree) and
    // the ".cdd" (value area), as lookups take them; null without device data.
    XLDeviceData* deviceData;
    XLDddFile* deviceKeys;
    XLDddFile* deviceValues;
    // The shell's per-PDEV object: the settings-interface manager of this device context.
    COemPDEVUni* pluginPdev;
    // The parameter overrides (XLInitParamOverrides).
    XLParamOverride overrides[kXLOverrideCount + 1];
    // From "*RMColorDevice:": 1 BW, 2 COLOR, 18 COLORONLY; 0 when the keyword is missing.
    BYTE colorDevice;
    DWORD trailingMagic;
};

// True when `pdev` is not null and carries the magic value at both ends.
inline bool XLIsValidPDEV(const XLPDEV* pdev)
{
    return pdev && pdev->leadingMagic == kXLPDEVMagic && pdev->trailingMagic == kXLPDEVMagic;
}
