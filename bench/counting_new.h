#pragma once
// Counts the bytes and blocks asked of operator new while counting is on. The replacement
// operators live in their own file, so that the compiler never inlines the matching
// operator delete (and its free) into a caller that it saw allocate with operator new.

#include <atomic>
#include <cstddef>

extern std::atomic<bool> g_counting;
extern std::atomic<size_t> g_bytes;
extern std::atomic<size_t> g_blocks;
