#pragma once
// The arithmetic of the renderer's own colour adjustments: colour temperature with a gamma
// curve, RGB input ICC profiles (matrix and curves, or the profile's colour table resampled to
// 17 x 17 x 17 points), brightness, contrast and saturation as a 3 x 3 matrix with offsets in
// 16.16 fixed point, the dual-colour tables that map every colour onto one printing colour, and
// the gray conversions.
//
// Pixels are three bytes in blue, green, red order throughout, as the engine keeps them. Per
// pixel everything is integer arithmetic on tables (matrices applied after a right shift by 2,
// 12-bit fractions, a 4096-entry output table); floating point is used only while tables are
// built. A null transform copies the pixels; a null source or destination does nothing.

#include "platform/types.h"

#include <cstddef>

// Grid points per axis of every colour table here, and the table's entry count.
inline constexpr int kXLLutPoints = 17;
inline constexpr size_t kXLLutEntries = size_t{kXLLutPoints} * kXLLutPoints * kXLLutPoints;

// Transform modes.
inline constexpr LONG kXLTransformNone = -1;
inline constexpr LONG kXLTransformMatrix = 0;
inline constexpr LONG kXLTransformLut = 1;

// One adjustment: 8-bit code values through the input curves to 16-bit linear values, then a
// matrix (16.16, row-major, rows giving red, green, blue) or a colour table (17^3 entries of
// three 16-bit linear values, red index major, blue minor), then the sRGB output encoding.
struct XLColorTransform
{
    WORD curves[3][256];
    LONG matrix[9];
    WORD* lut;
    LONG mode;
    // The matrix's values at the corners of the cube of near-white inputs (0xEFFF to 0xFFFF on
    // every axis; corner index: red 1, green 2, blue 4), with white itself pinned to white.
    LONG corners[8][3];
    LONG nearWhite;
};

// Brightness, contrast and saturation: nine 16.16 coefficients and three equal 16.16 offsets.
struct XLBcsMatrix
{
    LONG m[9];
    LONG offset[3];
};
// Brightness and contrast of gray colours: factor and offset, 16.16.
struct XLBcsGray
{
    LONG factor;
    LONG offset;
};

// The dual-colour table of a job: the printing colour (table 0 to 5), the variant (1 the
// saturation variant) and the 17^3 table of three 16-bit values.
struct XLDualColorLut
{
    LONG color;
    LONG variant;
    WORD* lut;
};

// Result codes of the profile reader.
inline constexpr int kXLIccCannotOpen = -2;
inline constexpr int kXLIccReadError = -3;
inline constexpr int kXLIccCannotClose = -4;
inline constexpr int kXLIccNotProfile = -5;
inline constexpr int kXLIccWrongSpace = -6;
inline constexpr int kXLIccMissingTags = -7;
inline constexpr int kXLIccNoMemory = -8;

// The largest profile file the reader takes: a profile holds at most a 255-point table of
// 16-bit entries on three axes (about 100 MB); real input profiles are far below this limit.
inline constexpr DWORD kXLIccMaxFileSize = 64u << 20;

// Temperature 5000, 6500 or 9300 kelvin with gamma x 10 of 10, 14, 18, 22 or 26: 0; anything
// else -1 and the transform copies.
int XLBuildTemperatureMatrix(XLColorTransform* transform, LONG kelvin, LONG gamma10);
// Reads the profile file `name` (ANSI): 0, or one of the kXLIcc codes (mode -1 then).
int XLLoadIccProfile(XLColorTransform* transform, const char* name);
// The same over the bytes of a profile; every offset, size, count and grid is checked against
// `size` before anything is read or allocated. 0 or a kXLIcc code other than -2 and -4.
int XLParseIccProfile(XLColorTransform* transform, const BYTE* data, size_t size);
// Frees the colour table; mode -1, no near-white cube.
void XLFreeColorTransform(XLColorTransform* transform);

// The 256-entry input curve of a TRC tag of `count` 16-bit entries: 0 the identity, 1 a gamma of
// entry / 256, 256 the entries themselves, any other count resampled.
void XLCurveFromTrc(const WORD* entries, DWORD count, WORD* curve);
// Resamples `n` values (n >= 2) to `m` by linear interpolation, the ends copied.
void XLResampleTable(const WORD* in, DWORD n, WORD* out, DWORD m);

// Inputs clamped to -100 .. 100. 0, -1 without a record.
int XLBuildBcsMatrix(XLBcsMatrix* matrix, LONG brightness, LONG saturation, LONG contrast);
int XLBuildBcsGray(XLBcsGray* gray, LONG brightness, LONG contrast);
void XLApplyBcs(const XLBcsMatrix* matrix, const BYTE* source, BYTE* destination, size_t pixels);
// The gray record over single gray bytes.
void XLApplyBcsGray(const XLBcsGray* gray, const BYTE* source, BYTE* destination, size_t pixels);

void XLConvertPixels(const XLColorTransform* transform, const BYTE* source, BYTE* destination, size_t pixels);

// The dual-colour table for printing colour `setting` (1 red, 2 blue, 3 green, 4 cyan, 5 magenta,
// 6 yellow; any other red) and its variant; 0, -8 when the table cannot be allocated.
int XLBuildDualColorLut(XLDualColorLut* lut, LONG setting, bool saturation);
void XLFreeDualColorLut(XLDualColorLut* lut);
// Through the dual-colour table only.
void XLConvertPixelsRGB(const XLDualColorLut* lut, const BYTE* source, BYTE* destination, size_t pixels);
// The table's bytes at grid point (r, g, b) of table `table` (0 to 5) of a variant: red, green,
// blue into out.
void XLDualColorEntry(int table, bool saturation, int r, int g, int b, BYTE* out);

// Gray of an image pixel (B, G, R): (77 R + 151 G + 28 B) / 256.
BYTE XLImageGray(const BYTE* pixel);
// Gray of a brush pixel: R = G = B keeps its value, else ((R + B) x 85 + G x 86) / 256.
BYTE XLBrushGray(const BYTE* pixel);

// Interpolation inside a profile's own table of `grid` points per axis (three inputs, three
// outputs; 16-bit big-endian entries or 8-bit entries counted as entry x 256) at coordinates
// 0 .. 1; outputs rounded.
void XLInterpolateLut16(const BYTE* table, int grid, const double* at, double* out);
void XLInterpolateLut8(const BYTE* table, int grid, const double* at, double* out);
