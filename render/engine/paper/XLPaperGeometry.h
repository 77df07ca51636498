#pragma once
// The paper geometry of a renderer context: the input paper, on which the document is laid
// out, and the output paper, the sheet the printer prints. Both are computed once when the
// context is set up, from the shell's paper settings, the spooler's forms and the paper entries
// of the model's device data.
//
// Units: the spooler's forms and the shell's paper queries give micrometres, the device data
// tenths of a millimetre; the record keeps 1/18432 inch, so that every later conversion works on
// one unit. A micrometre v becomes v x 18432 / 25400 and a tenth t becomes t x 100 x 18432 /
// 25400 (floating point, truncated); a stored value s goes back to tenths as (50 + s x 25400 /
// 18432) / 100 (the division by 100 an integer one). A tenth t at resolution r is t x r / 254
// device pixels, plus one when the remainder x 10 / 254 exceeds 4.
//
// The functions answer 1 on success and 0 on failure unless said otherwise.

#include "platform/types.h"

struct XLPDEV;
struct XLDddPaperNode;
struct XLDeviceData;

struct XLPaperGeometry
{
    WCHAR formName[32];     // the spooler form name, zero-padded
    char paperKeyword[32];  // the option keyword of the paper feature
    DWORD left;             // imageable area, from the left and top edges
    DWORD top;
    DWORD right;
    DWORD bottom;
    DWORD width;            // paper size
    DWORD height;
    DWORD rotated;          // 1 when turned for landscape
    DWORD fromDefaults;     // 1 when the output paper is the device data's default
    XLDddPaperNode* devicePaper; // the device-data entry (owned by the record's context)
};

// Units.
DWORD XLMicronsToUnits(LONG microns);
DWORD XLTenthsToUnits(LONG tenths);
LONG XLUnitsToTenths(DWORD units);
LONG XLTenthsToPixels(LONG tenths, LONG resolution);

// Fills the input record, then the output record, then turns the input record for landscape
// (dmOrientation 2); the output record is never turned.
int XLSetupPaperGeometry(XLPDEV* pdev);
int XLSetupInputPaper(XLPDEV* pdev, XLPaperGeometry* input);
int XLSetupOutputPaper(XLPDEV* pdev, XLPaperGeometry* input, XLPaperGeometry* output);
// The shell's default paper with its device-data entry: size from the entry, imageable area
// the paper less the entry's margins.
int XLSetDefaultPaper(XLPDEV* pdev, XLPaperGeometry* record);
// A custom paper of width a and height b in tenths (a form of `formName` in the spooler's list
// stands instead), laid out with the margins of the custom-size entry (code 262). Fails without
// "*RMUserPaperUnit:" in the device description.
int XLSetCustomPaper(XLPDEV* pdev, LONG width, LONG height, const WCHAR* formName, XLPaperGeometry* record);
// The imageable area of a record from a paper size and margins, all in tenths.
void XLSetImageableArea(XLPaperGeometry* record, LONG width, LONG height, LONG left, LONG top, LONG right,
                        LONG bottom);
// The entry's margins in tenths (all 0 with `edgeToEdge`).
int XLGetPaperMargins(const XLDddPaperNode* entry, bool edgeToEdge, LONG* left, LONG* top, LONG* right,
                      LONG* bottom);
// The type-10 entry of `code` (searched from index 1) as a new node in *entry (the caller's);
// the device-data status codes: 0 found, 2 no entry with that code, others failures.
WORD XLFindDevicePaper(XLDeviceData* data, WORD code, XLDddPaperNode** entry);
// Paper size and imageable area from the entry's size and margins.
int XLGeometryFromDevicePaper(const XLDddPaperNode* entry, XLPaperGeometry* record, bool edgeToEdge);
// 1 when the size (1/18432 inch) lies within the entry's size range.
int XLPaperFitsDevicePaper(const XLDddPaperNode* entry, DWORD width, DWORD height);
// The built-in form whose one-based number is the entry's paper code becomes the record's form
// name; otherwise the record is left as it is.
int XLReadDevicePaperFormName(XLPDEV* pdev, XLPaperGeometry* record);
// Frees the record's device-data entry and clears its pointer.
void XLFreePaperEntry(XLPaperGeometry* record);
