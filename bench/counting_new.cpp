/*
 * The replaced operators all take memory from malloc and return it with free, and the array forms
 * of operator new forward to the single ones, so one request is counted once.
 */
#include "bench/counting_new.h"

#include <cstdlib>
#include <new>

std::atomic<bool> g_counting{false};
std::atomic<size_t> g_bytes{0};
std::atomic<size_t> g_blocks{0};

void* operator new(size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_bytes += size;
        ++g_blocks;
    }
    // malloc(0) may return null, which would look like failure here, so zero bytes become one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_bytes += size;
        ++g_blocks;
    }
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
