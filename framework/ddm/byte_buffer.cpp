#include "framework/ddm/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace Zqpf {

namespace {

// The room kept beyond the capacity for the zero byte after the data.
constexpr UINT64 kTail = 4;

CByteBuffer* Allocate(UINT64 capacity)
{
    const UINT64 bytes = sizeof(CByteBuffer) + capacity + kTail;
    if (capacity > std::numeric_limits<UINT32>::max() || bytes > std::numeric_limits<size_t>::max())
        throw std::bad_alloc();
    void* block = std::malloc(static_cast<size_t>(bytes));
    if (!block) throw std::bad_alloc();
    CByteBuffer* buffer = static_cast<CByteBuffer*>(block);
    buffer->used = 0;
    buffer->capacity = static_cast<UINT32>(capacity);
    buffer->Data()[0] = 0;
    return buffer;
}

} // namespace

void BufferCreate(CByteBuffer** buffer)
{
    if (!buffer || *buffer) return;
    *buffer = Allocate(kByteBufferStep);
}

void BufferAppend(CByteBuffer** buffer, const void* source, UINT32 length)
{
    if (!buffer || !*buffer || length == 0) return;
    CByteBuffer* current = *buffer;
    if (current->capacity - current->used <= length) {
        // Whole steps, in 64 bits: a length near 4 GiB must not wrap the new capacity below
        // what is copied into it. At least the capacity doubles, so that many small appends
        // copy the bytes a few times in all rather than once every 1024 bytes; where doubling
        // would pass 32 bits, the steps the append needs are enough.
        const UINT64 needed = UINT64(current->capacity) + UINT64(kByteBufferStep) * (1 + length / kByteBufferStep);
        const UINT64 doubled = UINT64(current->capacity) * 2;
        const UINT64 grown = doubled > needed && doubled <= std::numeric_limits<UINT32>::max() ? doubled : needed;
        CByteBuffer* larger = Allocate(grown);
        larger->used = current->used;
        if (current->used != 0) {
            std::memcpy(larger->Data(), current->Data(), current->used);
            larger->Data()[current->used] = 0;
        }
        std::free(current);
        current = larger;
        *buffer = current;
    }
    std::memcpy(current->Data() + current->used, source, length);
    current->used += length;
    current->Data()[current->used] = 0;
}

void FreeByteBuffer(CByteBuffer* buffer)
{
    std::free(buffer);
}

} // namespace Zqpf
