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

// Makes the page's clip match the engine's `clip` for an object within `bounds` (pixels, right
// and bottom exclusive; null when unknown). 1, or 0 when writing failed.
int XLSelectClip(XLPDEV* pdev, CLIPOBJ* clip, int, const RECTL* bounds, void* storedClip);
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
