/*
 * Checks the buffer's growth and contents through its public functions, reading the used and
 * capacity fields directly. A holder keeps the pointer that create and append update, and frees
 * the block when the test ends, even after a failed assertion. The cases cover the exact
 * capacities, growth by doubling, embedded zero bytes and a refused append.
 */
#include "framework/ddm/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace byte_buffer_test {
namespace {

using Zqpf::CByteBuffer;

// Frees the buffer at the end of the test.
struct CHeld
{
    // Must start as null, since BufferCreate leaves a non-null pointer alone; freeing null does
    // nothing.
    CByteBuffer* buffer = nullptr;
    ~CHeld() { Zqpf::FreeByteBuffer(buffer); }
};

TEST(ByteBufferTest, GrowsInWholeStepsAndStaysTerminated)
{
    struct Row
    {
        const char* name;
        UINT32 first;  // appended to a fresh buffer
        UINT32 second; // then
        // Appending 1024 to an empty buffer needs 1024 + 1024 * (1 + 1) = 3072, more than the
        // doubled 2048. With 600 and 600 the 424 bytes left are too few, and both sums give 2048.
        UINT32 capacity;
    };
    const Row rows[] = {
        {"1023 bytes fit", 1023, 0, 1024},
        {"1024 bytes leave no room for the zero", 1024, 0, 3072},
        {"3000 bytes", 3000, 0, 4096},
        {"0 bytes to a full buffer", 1023, 0, 1024},
        {"one more to a full buffer", 1023, 1, 2048},
        {"pieces", 600, 600, 2048},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CHeld held;
        Zqpf::BufferCreate(&held.buffer);
        ASSERT_NE(held.buffer, nullptr);
        EXPECT_EQ(held.buffer->capacity, 1024u);
        EXPECT_EQ(held.buffer->used, 0u);
        EXPECT_STREQ(held.buffer->Text(), "");
        std::string expected;
        for (UINT32 length : {row.first, row.second}) {
            std::string piece(length, '\0');
            // The alphabet runs on across the pieces, so a misplaced piece shows; without zero
            // bytes, Text() can be compared whole.
            for (UINT32 i = 0; i < length; ++i) piece[i] = static_cast<char>('a' + (expected.size() + i) % 26);
            Zqpf::BufferAppend(&held.buffer, piece.data(), length);
            expected += piece;
            ASSERT_EQ(held.buffer->used, expected.size());
            EXPECT_LT(held.buffer->used, held.buffer->capacity);
            EXPECT_EQ(held.buffer->Data()[held.buffer->used], 0) << "a zero after every append";
        }
        EXPECT_EQ(held.buffer->capacity, row.capacity);
        EXPECT_EQ(std::string(held.buffer->Text()), expected);
    }
}

// A text written a byte at a time: the buffer grows by doubling, a few times in all, and holds
// every byte.
TEST(ByteBufferTest, ManySmallAppendsGrowItAFewTimes)
{
    CHeld held;
    Zqpf::BufferCreate(&held.buffer);
    std::string expected;
    int growths = 0;
    for (UINT32 i = 0; i < 100000; ++i) {
        const char byte = static_cast<char>('a' + i % 26);
        const UINT32 before = held.buffer->capacity;
        Zqpf::BufferAppend(&held.buffer, &byte, 1);
        expected += byte;
        if (held.buffer->capacity != before) {
            ++growths;
            EXPECT_EQ(held.buffer->capacity, 2 * before) << "at " << i;
        }
    }
    // 65536 is too small for 100000 bytes and 131072 is enough.
    EXPECT_EQ(growths, 7) << "1024 to 131072";
    EXPECT_EQ(held.buffer->used, expected.size());
    EXPECT_EQ(std::string(held.buffer->Text()), expected);
}

TEST(ByteBufferTest, KeepsZeroBytesAndAnExistingBuffer)
{
    CHeld held;
    Zqpf::BufferCreate(&held.buffer);
    const char bytes[] = {'a', 0, 'b', 0};
    // Only three of the four bytes are appended; the fourth is compared with the terminator.
    Zqpf::BufferAppend(&held.buffer, bytes, 3);
    CByteBuffer* before = held.buffer;
    Zqpf::BufferCreate(&held.buffer);
    EXPECT_EQ(held.buffer, before) << "a second create leaves it";
    EXPECT_EQ(held.buffer->used, 3u);
    EXPECT_EQ(std::memcmp(held.buffer->Data(), bytes, 4), 0) << "the bytes and the zero after them";
}

TEST(ByteBufferTest, RefusesGrowthBeyond32Bits)
{
    CHeld held;
    Zqpf::BufferCreate(&held.buffer);
    Zqpf::BufferAppend(&held.buffer, "abc", 3);
    CByteBuffer* before = held.buffer;
    // The capacity for 4 GiB - 1 more would wrap 32 bits: refused before a byte is read.
    EXPECT_THROW(Zqpf::BufferAppend(&held.buffer, "x", 0xFFFFFFFFu), std::bad_alloc);
    // The append would need 1024 + 4294967296 bytes of capacity. Since the larger block is
    // requested before anything is changed, the old one survives the exception.
    EXPECT_EQ(held.buffer, before);
    EXPECT_EQ(held.buffer->used, 3u);
    EXPECT_STREQ(held.buffer->Text(), "abc");
}

} // namespace
} // namespace byte_buffer_test
