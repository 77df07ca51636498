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
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// The same for the global heap: fixed blocks only (any flag other than GMEM_ZEROINIT fails with
// ERROR_INVALID_PARAMETER), the handle is the block's address.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);

// Frees a block from GlobalAlloc; null does nothing. Answers null on success.
HGLOBAL GlobalFree(HGLOBAL block);
