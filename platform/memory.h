#pragma once
// The local and global heaps: blocks that system calls and the driver's own functions hand to
// their callers for freeing with LocalFree (CommandLineToArgvW, message formatting, ...) or
// GlobalFree (lists handed out by the driver's configuration file, ...).

#include "platform/types.h"

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// A block of `bytes` bytes (at least 1), aligned for any type; zero-filled with LMEM_ZEROINIT.
// Only fixed blocks exist: any flag other than LMEM_ZEROINIT fails with ERROR_INVALID_PARAMETER;
// out of memory fails with ERROR_NOT_ENOUGH_MEMORY. The handle is the block's address.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);

// Frees a block from LocalAlloc; null does nothing. Answers null on success.
HLOCAL LocalFree(HLOCAL block);

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// The same for the global heap. A fixed block's handle is its address. A moveable block
// (GMEM_MOVEABLE) is reached only through GlobalLock, which answers its address and counts the
// lock; its handle is not an address. Any other flag fails with ERROR_INVALID_PARAMETER.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);

// Frees a block from GlobalAlloc, locked or not; null does nothing. Answers null on success.
HGLOBAL GlobalFree(HGLOBAL block);

// The address of a block: a moveable block's lock count grows by one; a fixed block's handle is
// its address. Null for null.
LPVOID GlobalLock(HGLOBAL block);
// Drops one lock of a moveable block: TRUE while it stays locked, FALSE (with the last error
// NO_ERROR) once it is unlocked, FALSE with ERROR_NOT_LOCKED when it was not locked. FALSE for
// a fixed block.
BOOL GlobalUnlock(HGLOBAL block);

// For tests of callers that must survive a shortage: the next GlobalAlloc of exactly `bytes`
// bytes fails with ERROR_NOT_ENOUGH_MEMORY, once. 0 clears it.
void PlvFailNextGlobalAlloc(SIZE_T bytes);
