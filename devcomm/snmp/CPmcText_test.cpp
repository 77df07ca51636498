/*
 * Checks CPmcText through its public calls, comparing content, length and capacity after each kind
 * of change. Tests with many similar cases run through a table whose row name goes into the
 * failure trace. Storage is observed from outside only, by capacity or by whether c_str returns
 * another address.
 */
#include "devcomm/snmp/CPmcText.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lengths sit close to the class limits, where the terminator's own byte decides: 63 bytes
// still fit in 64, while 64 bytes need the 128 class. From 1024 on, the storage is the length plus
// one.
TEST(CPmcTextTest, StorageGrowsInCapacityClasses)
{
    struct Row
    {
        const char* name;
        size_t length;
        size_t capacity;
    };
    const Row rows[] = {
        {"empty owns nothing", 0, 0}, {"one byte", 1, 64},        {"63 bytes", 63, 64},
        {"64 bytes", 64, 128},        {"127 bytes", 127, 128},    {"128 bytes", 128, 256},
        {"511 bytes", 511, 512},      {"1023 bytes", 1023, 1024}, {"1024 bytes", 1024, 1025},
        {"5000 bytes", 5000, 5001},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string content(row.length, 'x');
        CPmcText text;
        text.assign(content.data(), content.size());
        EXPECT_EQ(text.capacity(), row.capacity);
        EXPECT_EQ(text.length(), row.length);
        EXPECT_EQ(std::string(text.c_str()), content);
        EXPECT_EQ(text.c_str()[row.length], '\0');
    }
}

TEST(CPmcTextTest, AppendReallocatesOnlyWhenTheContentNoLongerFits)
{
    CPmcText text;
    text.assign(std::string(63, 'a').c_str());
    ASSERT_EQ(text.capacity(), 64u);
    text.append('b');
    EXPECT_EQ(text.capacity(), 128u);
    EXPECT_EQ(text.length(), 64u);
    EXPECT_EQ(text.c_str()[63], 'b');

    // Growing piece by piece to 1024 bytes replaces the storage at most five times.
    CPmcText grown;
    // A new text points at the shared empty text, so the first append counts as a change of
    // address too. The address changes again when the length reaches 64, 128, 256, 512 and 1024,
    // six changes in all.
    const char* storage = grown.c_str();
    int reallocations = 0;
    for (int i = 0; i < 1024; ++i) {
        grown.append('.');
        if (grown.c_str() != storage) ++reallocations;
        storage = grown.c_str();
    }
    EXPECT_EQ(reallocations, 6); // the first byte makes storage, five reallocations follow
    EXPECT_EQ(grown.length(), 1024u);
    EXPECT_EQ(grown.capacity(), 1025u);
}

TEST(CPmcTextTest, AssignAndAppendAcceptTheirOwnContent)
{
    CPmcText text("1.3.6.1.2.1");
    text.assign(text.c_str());
    EXPECT_STREQ(text.c_str(), "1.3.6.1.2.1");
    // Source and destination overlap: the three bytes from offset 2 of the text itself, 3.6, must
    // end up at its front.
    text.assign(text.c_str() + 2, 3);
    EXPECT_STREQ(text.c_str(), "3.6");

    // Appending a text to itself across a capacity class reads the old storage before freeing it.
    CPmcText doubled;
    // 40 bytes live in the 64-byte class and 80 need 128, so the source pointer refers to the very
    // storage that the append replaces.
    doubled.assign(std::string(40, 'z').c_str());
    doubled.append(doubled.c_str(), doubled.length());
    EXPECT_EQ(doubled.length(), 80u);
    EXPECT_EQ(std::string(doubled.c_str()), std::string(80, 'z'));
    EXPECT_EQ(doubled.capacity(), 128u);

    CPmcText big;
    big.assign(std::string(700, 'q').c_str());
    // 699 bytes fit in the 701 already owned, so the content moves down by one byte within the
    // same storage.
    big.assign(big.c_str() + 1, 699);
    EXPECT_EQ(big.length(), 699u);
}

TEST(CPmcTextTest, Erase)
{
    struct Row
    {
        const char* name;
        const char* text;
        size_t position;
        size_t count;
        const char* expected;
        bool storageFreed;
    };
    const Row rows[] = {
        {"to the end", "1.3.6", 2, CPmcText::npos, "1.", false},
        {"whole text frees storage", "1.3.6", 0, 10, "", true},
        {"middle moves the tail down", "1.3.6", 1, 2, "1.6", false},
        {"exactly to the end cuts", "1.3.6", 3, 2, "1.3", false},
        {"position past the end", "1.3.6", 5, 1, "1.3.6", false},
        {"empty text", "", 0, 1, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPmcText text(row.text);
        text.erase(row.position, row.count);
        EXPECT_STREQ(text.c_str(), row.expected);
        EXPECT_EQ(text.length(), std::string(row.expected).size());
        EXPECT_EQ(text.capacity() == 0, row.storageFreed);
    }
}

TEST(CPmcTextTest, FindStepsOverDoubleByteCharacters)
{
    CPmcText oid("1.3.6");
    EXPECT_EQ(oid.find('.', 2), 3u);
    EXPECT_EQ(oid.find('.'), 1u);
    EXPECT_EQ(oid.find('.', 4), CPmcText::npos);
    EXPECT_EQ(oid.find('.', 5), CPmcText::npos);
    EXPECT_EQ(oid.find('\0'), CPmcText::npos);

    // 0x81 0x40 is one character of code page 932; its trail byte is '@'.
    CPmcText sjis("\x81\x40@");
    // The same object is searched under both code pages, so the page must be looked up at each
    // call. The bytes are 81 40 40: under 932 the first two form one character and the match is at
    // 2; under 1252 each byte is a character and the match is at 1.
    PlvSetSetting("AnsiCodePage", "932");
    EXPECT_EQ(sjis.find('@'), 2u);
    PlvSetSetting("AnsiCodePage", "1252");
    EXPECT_EQ(sjis.find('@'), 1u);
}

TEST(CPmcTextTest, CompareByUnsignedBytesWithTheTerminator)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* other;
        int expected;
    };
    // As a signed char 0xff would be -1 and sort below 'a' (97); taken as unsigned it is 255 and
    // sorts above.
    const Row rows[] = {
        {"equal", "1.3.6", "1.3.6", 0},
        {"proper prefix is smaller", "1.3", "1.3.6", -1},
        {"longer is larger", "1.3.6", "1.3", 1},
        {"bytes compare unsigned", "\xff", "a", 1},
        {"null compares as empty", "", nullptr, 0},
        {"anything is above null", "a", nullptr, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CPmcText(row.text).compare(row.other), row.expected);
    }
}

TEST(CPmcTextTest, ClearedAndCopiedTexts)
{
    CPmcText text("socket");
    text.clear();
    ASSERT_NE(text.c_str(), nullptr);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.capacity(), 0u);

    CPmcText source("snmp");
    CPmcText copy(source);
    EXPECT_TRUE(copy.equals(source));
    // Different addresses mean separate storage, so the append to source below must not show in
    // copy.
    EXPECT_NE(copy.c_str(), source.c_str());
    source.append(".log");
    EXPECT_STREQ(copy.c_str(), "snmp");
    EXPECT_FALSE(copy.equals(source));

    CPmcText moved(std::move(source));
    EXPECT_STREQ(moved.c_str(), "snmp.log");
    EXPECT_STREQ(source.c_str(), ""); // NOLINT(bugprone-use-after-move): a moved-from text is empty

    CPmcText assigned;
    assigned = moved;
    assigned.append('!');
    EXPECT_STREQ(moved.c_str(), "snmp.log");
    EXPECT_STREQ(assigned.c_str(), "snmp.log!");
    assigned.assign(static_cast<const char*>(nullptr));
    EXPECT_TRUE(assigned.empty());
}

} // namespace
