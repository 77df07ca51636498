/*
 * Checks the scrambler byte by byte, its status codes, the choice of key and the printable form in
 * both directions. The fixture stores a known key in the machine setting before each test, and
 * expected bytes are computed from a copy of that key in the fixture, not from the code under
 * test. Most checks run through tables of named rows, with SCOPED_TRACE putting the row's name
 * into a failure message.
 */
#include "framework/foundation/scramble.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;
using Zqpf::DecryptString;
using Zqpf::EncryptString;
using Zqpf::kCodecBadLength;
using Zqpf::kCodecNullPointer;
using Zqpf::kCodecOk;
using Zqpf::kCodecTooSmall;
using Zqpf::ScrambleBytes;
using Zqpf::ScrambleKey;

// Fills output buffers beforehand so that bytes the function did not write can be recognised.
constexpr BYTE kUntouched = 0xEE;

// Runs with a known key, set through the machine setting (the test main clears it after
// each test).
class ScrambleTest : public ::testing::Test
{
protected:
    // Has to stay equal to the digits stored in SetUp, since Reference and the expected bytes are
    // computed from it.
    static constexpr ScrambleKey kKey = {0x12, 0x34, 0xA5, 0x7F};
    // The digits mix lower and upper case on purpose, so both forms are parsed in each test.
    void SetUp() override { PlvSetSetting("ScrambleKey", "1234a57F"); }

    static std::string Reference(std::string_view text)
    {
        std::string out(text);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ kKey[i % 4]);
        return out;
    }
};

TEST_F(ScrambleTest, CombinesEveryByteWithItsKeyByte)
{
    // Lengths 1 to 9 cover a short group alone, full groups alone, and one or two full groups
    // followed by a short one.
    for (std::size_t n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const std::string input = "\x01\x80\xFF password"s.substr(0, n);
        std::vector<BYTE> out(n, kUntouched);
        // An impossible starting value shows that the function sets the length itself instead of
        // adding to what it finds.
        INT length = -7;
        ASSERT_EQ(ScrambleBytes(reinterpret_cast<const BYTE*>(input.data()), static_cast<INT>(n), out.data(),
                                &length, static_cast<INT>(n)),
                  kCodecOk);
        EXPECT_EQ(length, static_cast<INT>(n));
        EXPECT_EQ(std::string(out.begin(), out.end()), Reference(input));

        // Scrambling the output once more has to restore the input, which is what DecryptString
        // depends on.
        std::vector<BYTE> back(n, kUntouched);
        ASSERT_EQ(ScrambleBytes(out.data(), static_cast<INT>(n), back.data(), &length, static_cast<INT>(n)),
                  kCodecOk);
        EXPECT_EQ(std::string(back.begin(), back.end()), input);
    }
}

TEST_F(ScrambleTest, StatusCodesAndPartialWrites)
{
    const BYTE input[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The three flags replace one pointer each with null. The row that combines a null input with
    // length 0 fixes the order of the checks: pointers come before lengths.
    struct Row
    {
        const char* name;
        bool nullInput, nullOutput, nullLength;
        INT inputLength, capacity;
        INT expected;
        INT expectedLength; // -1: the out length is left alone
    } rows[] = {
        {"null input", true, false, false, 4, 9, kCodecNullPointer, -1},
        {"null output", false, true, false, 4, 9, kCodecNullPointer, -1},
        {"null out length", false, false, true, 4, 9, kCodecNullPointer, -1},
        {"null before bad length", true, false, false, 0, 0, kCodecNullPointer, -1},
        {"length 0", false, false, false, 0, 9, kCodecBadLength, -1},
        {"negative length", false, false, false, -3, 9, kCodecBadLength, -1},
        {"capacity 0", false, false, false, 4, 0, kCodecBadLength, -1},
        {"negative capacity", false, false, false, 4, -1, kCodecBadLength, -1},
        {"first group does not fit", false, false, false, 6, 3, kCodecTooSmall, 0},
        {"last short group does not fit", false, false, false, 6, 5, kCodecTooSmall, 4},
        {"second full group does not fit", false, false, false, 9, 7, kCodecTooSmall, 4},
        {"third group does not fit", false, false, false, 9, 8, kCodecTooSmall, 8},
        {"short input, short capacity", false, false, false, 3, 2, kCodecTooSmall, 0},
        {"exact fit", false, false, false, 9, 9, kCodecOk, 9},
        {"capacity to spare", false, false, false, 5, 9, kCodecOk, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> out(9, kUntouched);
        // An arbitrary mark: where a row expects -1, finding 4242 again proves that the call left
        // the length alone.
        INT length = 4242;
        const INT status = ScrambleBytes(row.nullInput ? nullptr : input, row.inputLength,
                                         row.nullOutput ? nullptr : out.data(),
                                         row.nullLength ? nullptr : &length, row.capacity);
        // For example, input 9 with capacity 7: the first group of four fits and leaves 3, the
        // second needs 4, so the call stops with kCodecTooSmall and a length of 4.
        EXPECT_EQ(status, row.expected);
        EXPECT_EQ(length, row.expectedLength < 0 ? 4242 : row.expectedLength);
        // Exactly the counted bytes are written; the rest of the buffer stays as it was.
        const INT written = row.expectedLength < 0 ? 0 : row.expectedLength;
        for (INT i = 0; i < 9; ++i) {
            const BYTE expected = i < written ? static_cast<BYTE>(input[i] ^ kKey[i % 4]) : kUntouched;
            EXPECT_EQ(out[i], expected) << "byte " << i;
        }
    }
}

TEST_F(ScrambleTest, KeyComesFromTheSettingWithTheBuiltInDefault)
{
    EXPECT_EQ(Zqpf::GetScrambleKey(), kKey);
    EXPECT_EQ(EncryptString("abc"), "c1bG"); // 0x73 0x56 0xC6: the Base64 of "abc" xor the key

    // The last three values are exactly eight characters long, so they pass the length check and
    // must be refused for a character that is not a digit.
    struct Row
    {
        const char* name;
        const char* value;
    } invalid[] = {
        {"empty", ""},
        {"seven digits", "1234567"},
        {"nine digits", "123456789"},
        {"not hexadecimal", "1234567G"},
        {"prefixed", "0x123456"},
        {"blank inside", "1234 678"},
    };
    for (const auto& row : invalid) {
        SCOPED_TRACE(row.name);
        // Each value replaces the one before it, starting with the valid key from SetUp, so the
        // default can only come from the refusal.
        PlvSetSetting("ScrambleKey", row.value);
        EXPECT_EQ(Zqpf::GetScrambleKey(), Zqpf::kDefaultScrambleKey);
    }
    // A setting that is absent altogether is a separate case from one that holds an empty text.
    PlvClearSetting("ScrambleKey");
    EXPECT_EQ(Zqpf::GetScrambleKey(), Zqpf::kDefaultScrambleKey);

    // A key of zeros leaves the bytes alone, so the printable form is plain Base64.
    PlvSetSetting("ScrambleKey", "00000000");
    EXPECT_EQ(EncryptString("abc"), "YWJj");
}

TEST_F(ScrambleTest, EncryptDecryptRoundTrips)
{
    std::string allBytes;
    // Starts at 1 because DecryptString cuts at the first NUL, so a text containing one would not
    // come back whole.
    for (int i = 1; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    // The literal in the last row is written in two pieces because an "a" directly after \x7F
    // would be read as another digit of that escape.
    struct Row
    {
        const char* name;
        std::string text;
    } rows[] = {
        {"one character", "a"},
        {"two characters", "ab"},
        {"three characters", "abc"},
        {"four characters", "abcd"},
        {"five characters", "abcde"},
        {"blanks and punctuation", "pass word = 1+2/3"},
        {"UTF-8", "p\xC3\xA4ss\xE2\x82\xAC"},
        {"every byte but NUL", allBytes},
        {"long", std::string(1000, 'x')},
        // Each of these characters equals its key byte and scrambles to a 0 byte.
        {"characters equal to their key bytes", "\x12\x34\xA5\x7F"
                                                "a\x34"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string printable = EncryptString(row.text);
        // Each started group of three bytes gives four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8, and 1000 bytes give 1336.
        EXPECT_EQ(printable.size(), (row.text.size() + 2) / 3 * 4);
        // Holds even where scrambled bytes are 0, because they are encoded by length and Base64
        // has no NUL among its characters.
        EXPECT_EQ(printable.find('\0'), std::string::npos);
        EXPECT_EQ(DecryptString(printable), row.text);
    }
    EXPECT_EQ(EncryptString("12345").size(), 8u);
}

TEST_F(ScrambleTest, EmptyAndUndecodableTexts)
{
    EXPECT_EQ(EncryptString(""), "");
    // The texts with a NUL inside carry the s suffix, which keeps their full length; a plain
    // literal would end at the NUL before it reached EncryptString.
    struct Row
    {
        const char* name;
        std::string text;
        std::string expected;
    } rows[] = {
        {"empty", "", ""},
        {"one character is too short for its buffer", "Y", ""},
        {"decodes to no bytes", "YQ", ""},
        {"only padding", "====", ""},
        {"not Base64 at all", "!!!!", ""},
        {"only white space", "  \t ", ""},
        {"cut at the first NUL byte after unscrambling", EncryptString("ab\0cd"s), "ab"},
        {"unscrambles to a leading NUL", EncryptString("\0abc"s), ""},
        {"decoding stops at a NUL in the text", EncryptString("secret") + "\0"s + EncryptString("more"),
         "secret"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecryptString(row.text), row.expected);
    }
    // Arbitrary text never fails harder than an empty or meaningless result.
    std::string noise;
    // As 73 is odd, the first 256 steps produce every byte value once, NUL included; the sequence
    // begins 11, 84, 157.
    for (int i = 0; i < 300; ++i) noise.push_back(static_cast<char>((i * 73 + 11) & 0xFF));
    // Only the size is checked, since the content of such a result has no defined meaning.
    EXPECT_LE(DecryptString(noise).size(), noise.size());
}

} // namespace
