#pragma once
// The operator writers around the drawing operators: comments (device attribute comments and
// trace lines), the page start with its media attributes, the reset of the graphics-state
// cache, the pass-through of application data and the three writers of a stream (macro). Each
// answers 0 (or a byte count where said) and -1 at the first failing write.

#include "platform/types.h"

struct XLPDEV;

// Attribute identifiers and operators of the page stream.
inline constexpr WORD kXLAttrMediaSize = 37;
inline constexpr WORD kXLAttrMediaSource = 38;
inline constexpr WORD kXLAttrOrientation = 40;
inline constexpr WORD kXLAttrCustomMediaSize = 47;
inline constexpr WORD kXLAttrCustomMediaSizeUnits = 48;
inline constexpr WORD kXLAttrCommentData = 129;
inline constexpr WORD kXLAttrStreamName = 139;
inline constexpr WORD kXLAttrStreamDataLength = 140;
inline constexpr BYTE kXLOpBeginSession = 0x41;
inline constexpr BYTE kXLOpEndSession = 0x42;
inline constexpr BYTE kXLOpBeginPage = 0x43;
inline constexpr BYTE kXLOpEndPage = 0x44;
inline constexpr BYTE kXLOpComment = 0x47;
inline constexpr BYTE kXLOpOpenDataSource = 0x48;
inline constexpr BYTE kXLOpCloseDataSource = 0x49;
inline constexpr BYTE kXLOpBeginStream = 0x5B;
inline constexpr BYTE kXLOpReadStream = 0x5C;
inline constexpr BYTE kXLOpEndStream = 0x5D;
inline constexpr BYTE kXLOpExecStream = 0x5E;
inline constexpr BYTE kXLOpPassThrough = 0xBF;
// The name of the one stream the renderer defines.
inline constexpr char kXLStreamName[] = "MACRO";

// CommentData (the text's bytes without its zero, as a ubyte array) and Comment.
int XLComment(XLPDEV* pdev, const char* text);
// The same for `length` bytes that need not be text.
int XLCommentBytes(XLPDEV* pdev, const BYTE* bytes, size_t length);
// Orientation 0; MediaSource unless the source is negative as a 16-bit number; a negative media
// size gives CustomMediaSize (millimetres, real32 pair) and CustomMediaSizeUnits 1, else
// MediaSize; then BeginPage.
// The graphics-state cache is reset after it: a page starts in the default state.
int XLBeginPage(XLPDEV* pdev, LONG mediaSource, LONG mediaSize, float customWidth, float customHeight);
// Marks the graphics-state cache unknown; 0.
int XLResetGraphicsState(XLPDEV* pdev);
// The application's PASSTHROUGH data: a little-endian 16-bit count, then the bytes. Written as
// PassThrough, embedded data with a 4-byte length, the bytes; the count written, or -1 for a
// count of 0 or one larger than the data that follows.
int XLDrvPassThrough(XLPDEV* pdev, DWORD inputSize, const void* input);
// StreamName and BeginStream; the uint32 length, StreamDataLength and ReadStream (the caller
// then writes the embedded data and EndStream); StreamName and ExecStream.
int XLBeginStream(XLPDEV* pdev);
int XLReadStream(XLPDEV* pdev, DWORD length);
int XLExecStream(XLPDEV* pdev);
int XLPutStreamName(XLPDEV* pdev);
