/*
 * Checks the byte string's contract: when it owns a copy, how it counts zero bytes, which null
 * arguments it accepts, and that clones are independent. Most strings live on the stack; only
 * those made with new or by `clone` are ended with `destroy`.
 */
#include "devcomm/snmp/CPmcByteString.h"

#include "devcomm/pmc_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Content(const CPmcByteString& s)
{
    // Building a std::string from a null pointer is not allowed, so the empty case is handled
    // apart.
    return s.data() ? std::string(s.data(), s.length()) : std::string();
}

TEST(CPmcByteStringTest, NewAndEmptiedStringsOwnNothing)
{
    CPmcByteString s;
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.set_text(""), 0);
    EXPECT_EQ(s.data(), nullptr);
    ASSERT_EQ(s.set_text("public"), 0);
    EXPECT_EQ(s.length(), 6u);
    // Emptying a filled string must bring back the null pointer, not leave an empty block.
    EXPECT_EQ(s.set_text(nullptr), 0);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.set("x", 0), 0);
    EXPECT_EQ(s.data(), nullptr);
}

TEST(CPmcByteStringTest, EmbeddedZerosCountAndOneTerminatorFollows)
{
    CPmcByteString s;
    const char bytes[] = {0x41, 0x00, 0x42};
    ASSERT_EQ(s.set(bytes, 3), 0);
    EXPECT_EQ(s.length(), 3u);
    // Four bytes are compared for a length of 3, which takes in the terminator.
    EXPECT_EQ(std::memcmp(s.data(), "\x41\x00\x42\x00", 4), 0);
    EXPECT_TRUE(s.equals(bytes, 3));
    EXPECT_FALSE(s.equals_text("A")); // the text stops at the zero byte

    ASSERT_EQ(s.append(bytes, 3), 0);
    EXPECT_EQ(s.length(), 6u);
    // The second copy starts at offset 3, over the old terminator, and not at the zero byte inside
    // the content.
    EXPECT_EQ(std::memcmp(s.data(), "\x41\x00\x42\x41\x00\x42\x00", 7), 0);

    // The string's own bytes may be appended to it.
    ASSERT_EQ(s.append(s.data(), s.length()), 0);
    EXPECT_EQ(s.length(), 12u);
    EXPECT_EQ(s.data()[12], '\0');
}

TEST(CPmcByteStringTest, AppendAndCompare)
{
    CPmcByteString s;
    ASSERT_EQ(s.append_text("1.3.6"), 0);
    ASSERT_EQ(s.append_text(".1"), 0);
    EXPECT_EQ(Content(s), "1.3.6.1");
    EXPECT_EQ(s.data()[s.length()], '\0');
    EXPECT_EQ(s.append_text(nullptr), 0);
    EXPECT_EQ(s.append_string(nullptr), 0);
    EXPECT_EQ(s.append(nullptr, 0), 0);
    // Null is refused only with a non-zero length; the content check below shows that both
    // refusals changed nothing.
    EXPECT_EQ(s.append(nullptr, 3), NPmcStatus::kBadArgument);
    EXPECT_EQ(s.set(nullptr, 3), NPmcStatus::kBadArgument);
    EXPECT_EQ(Content(s), "1.3.6.1");

    CPmcByteString other;
    ASSERT_EQ(other.set_text(".2"), 0);
    ASSERT_EQ(s.append_string(&other), 0);
    EXPECT_EQ(Content(s), "1.3.6.1.2");

    CPmcByteString empty;
    EXPECT_TRUE(empty.equals(nullptr, 0));
    EXPECT_FALSE(s.equals(nullptr, 0));
    EXPECT_FALSE(s.equals_text(nullptr));
    EXPECT_FALSE(s.equals_string(nullptr));
    EXPECT_TRUE(s.equals_text("1.3.6.1.2"));
    EXPECT_FALSE(s.equals_text("1.3.6.1.3"));
    EXPECT_FALSE(s.equals_text("1.3.6.1"));
    EXPECT_TRUE(empty.equals_text(""));
    EXPECT_FALSE(empty.equals_string(&other));
}

TEST(CPmcByteStringTest, CloneOutlivesItsSource)
{
    auto* source = new CPmcByteString;
    // Begins with a zero byte, so a clone that used the text length would come out empty.
    ASSERT_EQ(source->set("\x00\x01\x02", 3), 0);
    CPmcByteString* copy = nullptr;
    ASSERT_EQ(source->clone(&copy), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->data(), source->data());
    // The source goes first, so the checks after it would read freed memory if the clone shared
    // its bytes.
    source->destroy();
    EXPECT_EQ(copy->length(), 3u);
    EXPECT_EQ(std::memcmp(copy->data(), "\x00\x01\x02", 4), 0);

    CPmcByteString* emptyCopy = nullptr;
    CPmcByteString empty;
    ASSERT_EQ(empty.clone(&emptyCopy), 0);
    // Cloning an empty string still gives an object, which the caller must destroy.
    EXPECT_EQ(emptyCopy->length(), 0u);
    EXPECT_TRUE(emptyCopy->equals_string(&empty));
    emptyCopy->destroy();
    copy->destroy();
    EXPECT_EQ(empty.clone(nullptr), NPmcStatus::kBadArgument);
}

} // namespace
