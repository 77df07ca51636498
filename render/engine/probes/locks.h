#pragma once
// The renderer's process-wide locks.
//
// Nine re-entrant critical sections, indexes 0 to 8, and the glyph-set lock, each created with a
// spin count of 4000 when the renderer library loads. The rendering plug-in's module entry
// creates any that are still missing at process attach and deletes them at process detach (the
// glyph set is freed under its lock first); a program that links the renderer directly keeps
// them until it exits. What each guards:
//   0 the device data: mapping and copying the device data files, their format revision, the
//     loading of a context's device data and the caches built from it
//   1 the resource-string library handle and its reference count, the renderer module's
//     directory
//   2 the temporary-file registry and its registry root
//   3 the font alias table
//   4 the bit-reversal table of the raster output
//   5 not used
//   6 the document-marking plug-in and the job monitor
//   7 the emboldening data of the text output
//   8 not used
// Entering or leaving an index outside 0..8, or a lock whose section could not be created,
// does nothing. A thread may enter a lock it holds again and leaves it as often.

#include "platform/types.h"

inline constexpr int kXLLockDeviceData = 0;
inline constexpr int kXLLockResource = 1;
inline constexpr int kXLLockTempFiles = 2;
inline constexpr int kXLLockFontAlias = 3;
inline constexpr int kXLLockBitReversal = 4;
inline constexpr int kXLLockMarking = 6;
inline constexpr int kXLLockEmbolden = 7;
inline constexpr int kXLLockCount = 9;

void XLEnterLock(int index);
void XLLeaveLock(int index);

// The glyph-set lock: the process-wide glyph set of the device fonts is computed and read under
// it (OEMQueryFontTree).
void XLEnterGlyphSetLock();
void XLLeaveGlyphSetLock();

// The module entry's work: creates every lock not yet created (true when all ten stand), and
// deletes every created one. Entering a deleted lock does nothing.
bool XLCreateLocks();
void XLDeleteLocks();
// Whether lock `index` (0 to 8, or kXLLockCount for the glyph-set lock) stands now.
bool XLLockCreated(int index);

// Holds one renderer lock for a scope.
class CXLLockGuard
{
public:
    explicit CXLLockGuard(int index) : m_index(index) { XLEnterLock(index); }
    ~CXLLockGuard() { XLLeaveLock(m_index); }
    CXLLockGuard(const CXLLockGuard&) = delete;
    CXLLockGuard& operator=(const CXLLockGuard&) = delete;

private:
    int m_index;
};
