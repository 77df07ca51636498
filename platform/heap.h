#pragma once
// Private heaps: a heap of its own for one owner, from which it takes blocks and which it
// destroys whole, freeing every block still taken from it (the renderer keeps one per device
// context, so that a context's memory goes with it however its job ended).
//
// A heap is thread-safe (the system's heaps are serialised unless asked otherwise); blocks are
// aligned for any type. A block freed twice, or freed to a heap it does not come from, is
// refused (FALSE with ERROR_INVALID_PARAMETER) instead of corrupting either heap.

#include "platform/types.h"

inline constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

// A new growable heap; `initialSize` and `maximumSize` (0: growable) are accepted as the system
// takes them, `options` must be 0. Null with ERROR_INVALID_PARAMETER for other options, or
// ERROR_NOT_ENOUGH_MEMORY.
HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
// Frees every block of the heap and the heap itself. FALSE with ERROR_INVALID_HANDLE for a
// value that is not a live heap.
BOOL HeapDestroy(HANDLE heap);
// A block of `bytes` bytes (at least 1), zero-filled with HEAP_ZERO_MEMORY; null for an unknown
// heap (ERROR_INVALID_HANDLE), other flags (ERROR_INVALID_PARAMETER) or no memory.
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// Frees a block of the heap; a null block succeeds.
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// The number of blocks the heap holds; 0 for an unknown heap. For tests and checks.
SIZE_T PlvHeapBlockCount(HANDLE heap);
