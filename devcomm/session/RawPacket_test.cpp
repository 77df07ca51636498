#include "devcomm/session/RawPacket.h"

#include "devcomm/session/pmc_request_id.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

TEST(RawPacketTest, OwnsItsBufferByKind)
{
    int status = -1;
    RawPacket* raw = pmc_create_raw_packet(&status);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(raw->base(), nullptr);
    EXPECT_EQ(raw->read_position(), nullptr);
    EXPECT_EQ(raw->remaining_size(), 0u);

    ASSERT_TRUE(raw->allocate(16));
    EXPECT_EQ(raw->length(), 16u);
    EXPECT_EQ(raw->remaining_size(), 16u);
    EXPECT_TRUE(raw->set_read_position(10));
    EXPECT_EQ(raw->remaining_size(), 6u);
    EXPECT_FALSE(raw->set_read_position(17));
    EXPECT_EQ(raw->remaining_size(), 6u);

    // attach frees the library buffer (ASan would see a leak or a wrong free) and takes a C one.
    auto* heap = static_cast<unsigned char*>(std::malloc(4));
    std::memcpy(heap, "abcd", 4);
    raw->attach(heap, 4, RawPacket::kCHeap);
    EXPECT_EQ(raw->base(), heap);
    EXPECT_EQ(raw->read_position(), heap);
    EXPECT_EQ(raw->remaining_size(), 4u);

    // detach hands it out; destroying the packet then frees nothing.
    size_t length = 0;
    int kind = 0;
    unsigned char* out = raw->detach(&length, &kind);
    EXPECT_EQ(out, heap);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(kind, RawPacket::kCHeap);
    EXPECT_EQ(raw->base(), nullptr);
    raw->destroy();
    std::free(out);
}

TEST(RawPacketTest, RequestIdsStartAtRandomAndStayNonNegative)
{
    // Two sequences almost never start at the same number (one chance in 2^31).
    CPmcRequestIdSequence a;
    CPmcRequestIdSequence b;
    const int firstA = a.next();
    const int firstB = b.next();
    EXPECT_NE(firstA, firstB);
    EXPECT_EQ(a.next(), (firstA + 1) & 0x7FFFFFFF);

    CPmcRequestIdSequence top(0x7FFFFFFFu);
    EXPECT_EQ(top.next(), 0x7FFFFFFF);
    EXPECT_EQ(top.next(), 0);
    CPmcRequestIdSequence wrapped(0xFFFFFFFFu);
    EXPECT_EQ(wrapped.next(), 0x7FFFFFFF);
    EXPECT_EQ(wrapped.next(), 0);

    const int process = pmc_next_request_id();
    EXPECT_GE(process, 0);
    EXPECT_EQ(pmc_next_request_id(), (process + 1) & 0x7FFFFFFF);
}

} // namespace
