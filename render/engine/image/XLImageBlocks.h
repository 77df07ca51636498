#pragma once
// Image data blocks: the rows of an image cut into ReadImage blocks of at most 350,000 raw
// bytes, each compressed with the method the job's spool cache allows (run-length or delta row
// in mode 7; JPEG in mode 4 for the images it suits), and sent raw when compression does not
// pay on the first block.

#include "platform/types.h"

struct XLPDEV;
struct XLImageBand;
struct XLImageDesc;
struct XLTempFile;

// CompressMode values of ReadImage.
inline constexpr BYTE kXLModeNone = 0;
inline constexpr BYTE kXLModeRunLength = 1;
inline constexpr BYTE kXLModeJpeg = 2;
inline constexpr BYTE kXLModeDeltaRow = 3;

inline constexpr DWORD kXLMaxBlockBytes = 350000;

// XLCompressJPEG answers.
inline constexpr int kXLJpegDone = 0;
inline constexpr int kXLJpegNotSmaller = 3;
inline constexpr int kXLJpegNoFile = 5;
inline constexpr int kXLJpegMissing = 16;
inline constexpr int kXLJpegReadBack = 4101;

// The run-length (PackBits) form of `length` bytes into `output`, or only its length when
// `output` is null. The output is never longer than length + length / 127 + 2 bytes.
DWORD XLCompressRLE(BYTE* output, const BYTE* input, DWORD length);
// The delta-row form of `row` against `seed` (both `length` bytes), without the count in front:
// its length, or -1 when it would pass `capacity` bytes.
LONG XLDeltaRow(BYTE* output, DWORD capacity, const BYTE* row, const BYTE* seed, DWORD length);
// StartLine, BlockHeight, CompressMode, PadBytesMultiple (only when not 4), ReadImage and the
// data length; 0 or -1.
int XLReadImage(XLPDEV* pdev, WORD startLine, WORD blockHeight, BYTE compressMode, BYTE padMultiple, DWORD length);
// Writes `rows` rows of `rowBytes` bytes (one after another in `pixels`) in blocks as the band's
// compression request asks. 1, or 0 on failure.
int XLWriteImageBands(XLPDEV* pdev, DWORD rowBytes, DWORD rows, XLImageBand* band, const BYTE* pixels);

// The method choice of the JPEG path.
struct XLCompressionChoice
{
    BYTE eligible;
    BYTE bits;
    DWORD width;
    DWORD method;
    BYTE* pixelKind;
    DWORD* blockBytes;
    DWORD mode;
    BYTE rop;
};
// Stores the method in *method; 1 when it is 1 (no special compression).
int XLChooseCompression(const XLCompressionChoice* choice, const BYTE* pixels, DWORD* method);
// Exchanges the first and third byte of every 3-byte pixel.
void XLSwapRGB(BYTE* pixels, DWORD width, DWORD rows);
// JPEG-encodes the pixels (blue, green, red, or gray) through the job's temporary file and puts
// the data in their place: kXLJpegDone with *length the data's length, *pixelKind 5 and
// *writtenAs 4; kXLJpegNotSmaller, kXLJpegNoFile, kXLJpegMissing, kXLJpegReadBack, or the
// encoder's error code.
int XLCompressJPEG(XLTempFile* file, BYTE* pixelKind, DWORD bits, DWORD width, DWORD rows, BYTE* writtenAs,
                   DWORD* length, BYTE* pixels);
// Tries the whole image as JPEG: 1 when written (only EndImage follows; desc->writtenAs is then
// 4) or when nothing was written (the caller writes it the normal way); 0 when it failed after
// starting or the encoder's data cannot be read back.
int XLWriteImageJPEG(XLPDEV* pdev, XLImageDesc* desc, XLImageBand* band, const BYTE* pixels);
