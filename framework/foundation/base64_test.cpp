/*
 * Drives the Base64 encoder and decoder through two helpers, Encode and Decode, which hand the
 * codec exactly sized buffers and return its status with the bytes produced. Most tests are tables
 * of rows that state an input, a capacity and the expected result. The helpers check for
 * themselves that a failing call leaves the out length alone, so a row needs no field for it. The
 * status code test calls the codec directly instead, since null pointers and negative sizes cannot
 * pass through the helpers.
 */
#include "framework/foundation/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;
using Zqpf::Base64Decode;
using Zqpf::Base64Encode;
using Zqpf::kCodecBadLength;
using Zqpf::kCodecNullPointer;
using Zqpf::kCodecOk;
using Zqpf::kCodecTooSmall;

// Holds raw bytes after decoding, so the text may contain NULs. It is empty whenever the status is
// not kCodecOk.
struct CResult
{
    INT status;
    std::string text;
};

// Not a character of the Base64 alphabet, so it cannot be mistaken for encoder output.
constexpr char kUntouched = '#';
// Far above any length these tests produce, so an out length that still equals it was not written.
constexpr INT kLengthUntouched = 12345;

// Encodes into an exactly sized heap buffer filled with kUntouched, so that a write past the
// capacity is caught by the sanitizer and a write on failure shows in the result.
CResult Encode(std::string_view bytes, INT capacity)
{
    std::vector<char> out(static_cast<std::size_t>(capacity), kUntouched);
    INT length = kLengthUntouched;
    const INT status = Base64Encode(reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<INT>(bytes.size()), out.data(), &length, capacity);
    if (status != kCodecOk) {
        EXPECT_EQ(length, kLengthUntouched);
        EXPECT_EQ(std::string(out.begin(), out.end()), std::string(out.size(), kUntouched));
        return {status, {}};
    }
    // The length counts characters without a terminator: "f" gives 4 in a buffer of exactly 4, so
    // the encoder has no room to add a NUL.
    return {status, std::string(out.data(), static_cast<std::size_t>(length))};
}

// Decodes from an exactly sized heap copy of `text` (no terminator after it), so that a read
// past the given length is caught by the sanitizer.
CResult Decode(std::string_view text, INT capacity)
{
    std::vector<char> in(text.begin(), text.end());
    std::vector<BYTE> out(static_cast<std::size_t>(capacity), static_cast<BYTE>(kUntouched));
    INT length = kLengthUntouched;
    const INT status = Base64Decode(in.data(), static_cast<INT>(in.size()), out.data(), &length, capacity);
    if (status != kCodecOk) {
        EXPECT_EQ(length, kLengthUntouched);
        return {status, {}};
    }
    // Built from a range and not from a C string, so decoded zero bytes stay in the result.
    return {status, std::string(out.begin(), out.begin() + length)};
}

// The smallest capacity that Base64Decode accepts for a text of n characters.
INT DecodeCapacity(std::size_t n)
{
    // Each started group of four characters counts as three bytes: 5 characters give 3 * (8 / 4) =
    // 6. White space counts too, because the rule looks at the text's length and not at what it
    // decodes to.
    return static_cast<INT>(3 * ((n + 3) / 4));
}

// Both directions run with the smallest capacity accepted, so each row also checks the size rule.
// The bytes FB EF BE split into four 6-bit values of 62, hence "++++", and the single FF after
// them gives 63 and 48, hence "/w==".
TEST(Base64Test, Rfc4648VectorsBothWays)
{
    struct Row
    {
        const char* name;
        // A std::string and not a pointer, so that the row of zero bytes keeps its length of 4.
        std::string bytes;
        std::string text;
    } rows[] = {
        {"f", "f", "Zg=="},
        {"fo", "fo", "Zm8="},
        {"foo", "foo", "Zm9v"},
        {"foob", "foob", "Zm9vYg=="},
        {"fooba", "fooba", "Zm9vYmE="},
        {"foobar", "foobar", "Zm9vYmFy"},
        {"abc", "abc", "YWJj"},
        {"a", "a", "YQ=="},
        {"ab", "ab", "YWI="},
        {"last characters of the alphabet", "\xFB\xEF\xBE\xFF", "++++/w=="},
        {"zero bytes", "\0\0\0\0"s, "AAAAAA=="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CResult encoded = Encode(row.bytes, static_cast<INT>(row.text.size()));
        EXPECT_EQ(encoded.status, kCodecOk);
        EXPECT_EQ(encoded.text, row.text);
        const CResult decoded = Decode(row.text, DecodeCapacity(row.text.size()));
        EXPECT_EQ(decoded.status, kCodecOk);
        EXPECT_EQ(decoded.text, row.bytes);
    }
}

TEST(Base64Test, EveryByteValueRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // A step of 37 leaves remainder 1 when divided by 3, so the lengths 1, 38, 75 and so on take
    // each of the three padding cases in turn.
    for (std::size_t n = 1; n <= bytes.size(); n += 37) {
        SCOPED_TRACE(n);
        const std::string part = bytes.substr(0, n);
        // The exact encoded size, four characters for each started group of three bytes: n = 38
        // gives 4 * (40 / 3) = 52.
        const CResult encoded = Encode(part, static_cast<INT>(4 * ((n + 2) / 3)));
        // Stops the test here on failure, because the decoding below would otherwise run on an
        // empty text.
        ASSERT_EQ(encoded.status, kCodecOk);
        const CResult decoded = Decode(encoded.text, DecodeCapacity(encoded.text.size()));
        ASSERT_EQ(decoded.status, kCodecOk);
        EXPECT_EQ(decoded.text, part);
    }
}

// Malformed or cut-off text is no error for the decoder: it answers kCodecOk with the bytes
// completed before the point where it stopped. An unfinished last group of two characters gives
// nothing, while one of three gives its first byte.
TEST(Base64Test, DecodingRules)
{
    struct Row
    {
        const char* name;
        std::string text;
        // Follows the whole length, skipped characters included: " Y W J j " has 9 characters and
        // needs 9, although only 3 bytes come out.
        INT capacity;
        std::string bytes;
    } rows[] = {
        {"blanks before and between characters", " Y W J j ", 9, "abc"},
        {"every kind of white space", "\tZm9v\r\n\v\fYmFy\n", 12, "foobar"},
        {"two characters give nothing", "YQ", 3, ""},
        {"three characters give the first byte only", "YWI", 3, "a"},
        {"'=' third ends after one byte", "YQ==Zm9v", 6, "a"},
        {"'=' fourth ends after two bytes", "YWI=Zm9v", 6, "ab"},
        {"'=' in a later group", "Zm9vYg==YWJj", 9, "foob"},
        {"stops at a NUL inside the length", "YWJj\0Zm9v"s, 9, "abc"},
        {"NUL inside a group", "YW\0J"s, 3, ""},
        {"only white space", "   \n", 3, ""},
        {"last group cut short by the length", "YWJjZg", 6, "abc"},
        {"white space at the end of the length", "YWJjZm  ", 6, "abc"},
        {"character outside the alphabet ends decoding", "YWJj*m9v", 6, "abc"},
        {"'=' first ends decoding", "=Zm9v", 6, ""},
        {"one character", "Y", 3, ""},
        {"capacity above the minimum", "YWJj", 100, "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CResult decoded = Decode(row.text, row.capacity);
        EXPECT_EQ(decoded.status, kCodecOk);
        EXPECT_EQ(decoded.text, row.bytes);
    }
}

TEST(Base64Test, StatusCodes)
{
    const BYTE bytes[] = {'a', 'b', 'c'};
    // The huge length row passes 0x7FFFFFFF with this short array, so the decoder must refuse the
    // capacity before it reads the text. Adding 3 to that length also overflows a 32-bit signed
    // integer, so the size sum needs a wider type.
    const char text[] = "YWJj";
    char chars[8] = {};
    BYTE out[8] = {};
    // Shared by the calls below and checked once at the end. This works because each of those
    // calls is expected to fail and so to leave it alone.
    INT length = kLengthUntouched;
    // The codec calls run while this table is being initialized; the loop afterwards only compares
    // the stored answers. The row with a null input and zero sizes fixes the order of the checks:
    // null pointers come first.
    struct Row
    {
        const char* name;
        INT status;
        INT expected;
    } rows[] = {
        {"encode: null input", Base64Encode(nullptr, 3, chars, &length, 8), kCodecNullPointer},
        {"encode: null output", Base64Encode(bytes, 3, nullptr, &length, 8), kCodecNullPointer},
        {"encode: null out length", Base64Encode(bytes, 3, chars, nullptr, 8), kCodecNullPointer},
        {"encode: null before bad length", Base64Encode(nullptr, 0, chars, &length, 0), kCodecNullPointer},
        {"encode: length 0", Base64Encode(bytes, 0, chars, &length, 8), kCodecBadLength},
        {"encode: negative length", Base64Encode(bytes, -1, chars, &length, 8), kCodecBadLength},
        {"encode: capacity 0", Base64Encode(bytes, 3, chars, &length, 0), kCodecBadLength},
        {"encode: negative capacity", Base64Encode(bytes, 3, chars, &length, -4), kCodecBadLength},
        {"decode: null input", Base64Decode(nullptr, 4, out, &length, 8), kCodecNullPointer},
        {"decode: null output", Base64Decode(text, 4, nullptr, &length, 8), kCodecNullPointer},
        {"decode: null out length", Base64Decode(text, 4, out, nullptr, 8), kCodecNullPointer},
        {"decode: length 0", Base64Decode(text, 0, out, &length, 8), kCodecBadLength},
        {"decode: negative length", Base64Decode(text, -4, out, &length, 8), kCodecBadLength},
        {"decode: capacity 0", Base64Decode(text, 4, out, &length, 0), kCodecBadLength},
        {"decode: huge length needs a huge capacity", Base64Decode(text, 0x7FFFFFFF, out, &length, 8),
         kCodecTooSmall},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.status, row.expected);
    }
    EXPECT_EQ(length, kLengthUntouched);
}

TEST(Base64Test, CapacityTooSmallWritesNothing)
{
    struct Row
    {
        const char* name;
        bool encode;
        std::string input;
        // Mostly one below the minimum: four bytes encode to 8 characters, so 7 is refused, and
        // five characters need 6 bytes, so 5 is refused.
        INT capacity;
    } rows[] = {
        {"encode one byte into 3", true, "a", 3},
        {"encode four bytes into 7", true, "abcd", 7},
        {"encode three bytes into 2", true, "abc", 2},
        {"decode one character into 2", false, "Y", 2},
        {"decode four characters into 2", false, "YWJj", 2},
        {"decode five characters into 5", false, "YWJjZ", 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The helpers also check that the out length and the buffer stay untouched.
        const CResult result = row.encode ? Encode(row.input, row.capacity) : Decode(row.input, row.capacity);
        EXPECT_EQ(result.status, kCodecTooSmall);
    }
    // The exact minimum is accepted.
    EXPECT_EQ(Encode("a", 4).status, kCodecOk);
    // One character decodes to nothing, yet the capacity for a full group is still required.
    EXPECT_EQ(Decode("Y", 3).status, kCodecOk);
}

TEST(Base64Test, IsBase64SpaceIsExactlyTheSixSpaceCharacters)
{
    // Runs through negative values as well, since a signed char above 0x7F arrives as one and must
    // not be taken for a space.
    for (int c = -128; c < 128; ++c) {
        SCOPED_TRACE(c);
        // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return; 32 is the
        // blank.
        const bool expected = (c >= 9 && c <= 13) || c == 32;
        EXPECT_EQ(Zqpf::IsBase64Space(static_cast<char>(c)), expected);
    }
}

} // namespace
