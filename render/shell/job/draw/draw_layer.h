#pragma once
// The job layer's services to the drawing calls: the clip of the page, the path writer, the page
// matrix, and the flat copies of paths with the cache that keeps a complex clip from being
// written again for every object drawn inside it.
//
// A path copy is one block: n records of 16 bytes (a PATHDATA: flags, point count and a pointer
// to the record's points inside the same block), then every point of every record in order (8
// bytes each). Its size is 8 x (2 n + points).

#include "platform/ddi_draw.h"
#include "platform/types.h"

struct XLPDEV;

// A 2 x 3 matrix applied to row vectors: (x, y) becomes (x m11 + y m21 + dx, x m12 + y m22 + dy).
struct XLMatrix
{
    float m11, m12, m21, m22, dx, dy;
};
inline constexpr XLMatrix kXLIdentityMatrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// XLCacheClipPath answers.
inline constexpr int kXLClipPathEmpty = 0;
inline constexpr int kXLClipPathSame = 1;
inline constexpr int kXLClipPathStored = 2;
inline constexpr int kXLClipPathUncached = 3;

// The clip state of the page (XLPDEV::clip.kind): the whole page, a rectangle (kept in
// clip.words as left, top, right, bottom), a path (kept in the clip path cache), or a clip written
// past the selection that is to be reset to the page first.
inline constexpr DWORD kXLClipStateNone = 0;
inline constexpr DWORD kXLClipStateRectangle = 1;
inline constexpr DWORD kXLClipStatePath = 2;
inline constexpr DWORD kXLClipStateReset = 3;

// A complex clip kept as a path copy (the layout below), as the image queue keeps the clip of
// each image it holds.
struct XLStoredClipPath
{
    const void* copy;
    DWORD size;
    DWORD recordCount;
};

// Makes the page's clip match the engine's `clip` for an object within `bounds` (pixels, right
// and bottom exclusive; null when unknown). No clip, a trivial one, or a rectangle that holds the
// whole object: the page. A rectangle: set directly over the page or inside the kept rectangle
// (the operator cuts the clip in force), after a reset to the page otherwise; the same rectangle
// again writes nothing. A complex clip: its path (`stored` when given, else the clip object's),
// unless the path cache finds it in force; a stored path without records or points fails. 1, or
// 0 when writing failed or the clip is of no kind known (after a failed path write the next
// selection starts from the page).
int XLSelectClip(XLPDEV* pdev, CLIPOBJ* clip, int, const RECTL* bounds, const XLStoredClipPath* stored);
// NewPath and the figures of `path` (or of `records` when no path is given); 1, or 0 on failure.
int XLWritePathObj(XLPDEV* pdev, void* pageRecord, PATHOBJ* path, const PATHDATA* records, DWORD recordCount);
// Applies a page matrix to the open page (pages are not stored here); 0.
int XLStoreStateRecord(XLPDEV* pdev, const XLMatrix& matrix);
// Writes the page transform unless it is the one in force; 0 or -1.
int XLUpdatePageTransform(XLPDEV* pdev, const XLMatrix& matrix);
// out = first followed by second.
int XLCombineMatrix(XLMatrix* out, const XLMatrix& first, const XLMatrix& second);
void XLMulMatrix(XLMatrix* out, const XLMatrix& first, const XLMatrix& second);
// Marks the page matrix and the graphics state unknown.
int XLResetStateCache(XLPDEV* pdev);

// Path copies.
DWORD XLMeasurePath(PATHOBJ* path, DWORD* recordCount);
int XLCopyPath(void* block, PATHOBJ* path, DWORD size, DWORD recordCount);
int XLComparePathCopies(const void* a, const void* b, DWORD recordCount, DWORD size);
void XLCopyPathCopy(void* target, const void* source, DWORD recordCount, DWORD size);
// Whether the clip path equals the one in effect; see the kXLClipPath... answers.
int XLCacheClipPath(XLPDEV* pdev, PATHOBJ* path, const void* copy, DWORD size, DWORD recordCount);
