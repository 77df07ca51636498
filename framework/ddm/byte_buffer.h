#pragma once
// A growable byte buffer that always ends with a zero byte, so that its contents can be used as a
// C string at any time; the PostScript text writers of the overlays build their output in it.
//
// The buffer is one heap block (CByteBuffer below, then its data: capacity bytes and four bytes of
// room beyond them) reached through a pointer its user keeps, null while there is none. Bytes used
// stay below the capacity after every append, and the byte after them is 0. Growth is in whole
// steps of 1024 bytes, at least one step and enough for the bytes appended and the zero byte,
// and at least to twice the capacity (while that fits 32 bits): many small appends then move the
// bytes a few times in all.
//
// The user frees the block with FreeByteBuffer and resets the pointer; setting bytes used and the
// first data byte to 0 empties it for reuse. One thread at a time.

#include "platform/types.h"

namespace Zqpf {

struct CByteBuffer
{
    UINT32 used;
    UINT32 capacity; // bytes of data room
    // The data follow: capacity + 4 bytes.
    BYTE* Data() { return reinterpret_cast<BYTE*>(this + 1); }
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};
static_assert(sizeof(CByteBuffer) == 8);

inline constexpr UINT32 kByteBufferStep = 1024;

// Makes a buffer of capacity 1024, empty, in *buffer, unless *buffer already holds one (then
// nothing changes). Throws std::bad_alloc when the memory cannot be had.
void BufferCreate(CByteBuffer** buffer);

// Appends `length` bytes of `source` (zero bytes included) to the buffer in *buffer, which
// BufferCreate made; 0 bytes change nothing. The block may move: *buffer is set to the new one.
// Throws std::bad_alloc when the memory cannot be had or the grown capacity would not fit 32
// bits; *buffer is then unchanged and still valid.
void BufferAppend(CByteBuffer** buffer, const void* source, UINT32 length);

// Frees the block (null: nothing).
void FreeByteBuffer(CByteBuffer* buffer);

} // namespace Zqpf
