/*
 * Pins the edge behaviour of the text helpers: where a conversion stops, what a parser does with
 * overflow or junk, and which outputs stay untouched on failure. The larger tests are tables whose
 * loops name the current row through SCOPED_TRACE, so a failed expectation points at its input.
 * Output variables are preloaded with values that no correct result gives, which makes an unwanted
 * write visible. Two tests first set a platform setting, the ANSI code page or the user name, and
 * then expect the helper to follow it.
 */
#include "framework/foundation/strings.h"

#include "platform/errors.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <climits>

namespace Zqpf {
namespace {

TEST(StringsTest, ConversionsStopAtNulAndKeepBadUtf8Visible)
{
    // The explicit length 5 puts the NUL inside the text; a plain literal would have ended there
    // before the helper saw it.
    EXPECT_EQ(Utf8ToWString(std::string("ab\0cd", 5)), u"ab");
    // 0xC3 announces a two-byte sequence that never comes, so the lone lead byte turns into one
    // U+FFFD.
    EXPECT_EQ(Utf8ToWString("a\xC3"), u"a\uFFFD");
    // The character lies above U+FFFF: two UTF-16 units go in and a single four-byte UTF-8
    // sequence must come out.
    EXPECT_EQ(WStringToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWString(""), u"");
    EXPECT_EQ(ToWString("abc", 12345), u"");
    EXPECT_EQ(ToNarrowString(u"abc", 12345), "");
    EXPECT_EQ(WStringToAnsi(u"caf\u00E9"), "caf\xE9");
    EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    // Changed after the checks above, because they expect 0xE9 to be an accented letter. Under 932
    // the two bytes 93 FA form one character.
    PlvSetSetting("AnsiCodePage", "932");
    EXPECT_EQ(AnsiToWString("\x93\xFA"), u"\u65E5");
}

TEST(StringsTest, AllocWideStringHandsOverABuffer)
{
    WCHAR* buffer = reinterpret_cast<WCHAR*>(1);
    // Three letters plus the terminating NUL make 4. ASSERT stops the test here, since the next
    // lines read and free the buffer.
    ASSERT_EQ(AllocWideString("abc", &buffer, 65001), 4);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    delete[] buffer;
    // The variable still holds the freed address, so the null check that follows proves that the
    // failure path itself writes the pointer.
    EXPECT_EQ(AllocWideString("abc", &buffer, 12345), 0);
    EXPECT_EQ(buffer, nullptr);
}

TEST(StringsTest, WideHexEncoding)
{
    // The "non-ascii digit" row has exactly four units, a full-width 4 among them, so it passes
    // the length rule and must fail on the digit rule.
    struct Row
    {
        const char* name;
        std::u16string hex;
        std::u16string text;
    } rows[] = {
        {"one unit", u"0041", u"A"},
        {"mixed case digits", u"004A004a", u"JJ"},
        {"not a multiple of four", u"041", u""},
        {"bad digit", u"00g1", u""},
        {"non-ascii digit", u"00\uFF141", u""},
        {"empty", u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HexToWString(row.hex), row.text);
    }
    // The last character is a surrogate pair and therefore gives two groups, d83d and de00.
    EXPECT_EQ(WStringToHex(u"A\u00E9\U0001F600"), u"004100e9d83dde00");
    EXPECT_EQ(HexToWString(WStringToHex(u"Fav \u65E5")), u"Fav \u65E5");
}

TEST(StringsTest, ByteHexEncoding)
{
    const BYTE bytes[] = {0x0A, 0xFF, 0x00};
    EXPECT_EQ(BytesToHex(bytes, 3), "0aff00");

    // `size` is the capacity passed in and `sizeAfter` what the variable must hold afterwards; it
    // differs just in "too small", where 1 becomes the 2 bytes needed. In "1g" the good first
    // digit counts alone and gives 0x01.
    struct Row
    {
        const char* name;
        std::string hex;
        DWORD size;
        HRESULT hr;
        std::vector<BYTE> bytes;
        DWORD sizeAfter;
    } rows[] = {
        {"fits", "0a0B", 2, S_OK, {0x0A, 0x0B}, 2},
        {"too small", "0a0B", 1, E_OUTOFMEMORY, {}, 2},
        {"not hex", "zz", 4, E_FAIL, {}, 4},
        {"odd last digit", "abc", 4, S_OK, {0xAB, 0x0C}, 4},
        {"second digit bad", "1g", 4, S_OK, {0x01}, 4},
        {"bad later group writes nothing", "01zz", 4, E_FAIL, {}, 4},
        {"empty", "", 0, S_OK, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BYTE buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        DWORD size = row.size;
        EXPECT_EQ(HexToBytes(row.hex, buf, &size), row.hr);
        EXPECT_EQ(size, row.sizeAfter);
        // Bytes past the expected ones must still be 0xEE. For the failing rows the list is empty,
        // so all four are checked for a stray write.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(buf[i], i < row.bytes.size() ? row.bytes[i] : 0xEE) << i;
    }
}

TEST(StringsTest, StrictNumberParsers)
{
    // The function pointer lets three parsers with the same signature share one table. `value` is
    // ignored in rows where `ok` is false.
    struct Row
    {
        const char* name;
        bool (*parse)(const char*, UINT32*);
        const char* text;
        bool ok;
        UINT32 value;
    } rows[] = {
        {"uint max", StrToUInt, "4294967295", true, 4294967295u},
        {"uint overflow", StrToUInt, "4294967296", false, 0},
        {"uint long overflow", StrToUInt, "99999999999", false, 0},
        {"uint trailing junk", StrToUInt, "12a", false, 0},
        {"uint sign", StrToUInt, "+1", false, 0},
        {"uint empty", StrToUInt, "", true, 0},
        {"uint null", StrToUInt, nullptr, true, 0},
        {"hex eight digits", HexStrToUInt, "FFFFffff", true, 0xFFFFFFFFu},
        {"hex nine digits", HexStrToUInt, "100000000", false, 0},
        {"hex bad", HexStrToUInt, "12g", false, 0},
        {"hex empty", HexStrToUInt, "", true, 0},
        {"parse hex prefix", ParseUInt, "0x1F", true, 31},
        {"parse upper prefix", ParseUInt, "0X1f", true, 31},
        {"parse bare prefix", ParseUInt, "0X", false, 0},
        {"parse nine hex digits", ParseUInt, "0x123456789", false, 0},
        {"parse decimal", ParseUInt, "0123", true, 123},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UINT32 v = 0xDEADBEEF;
        EXPECT_EQ(row.parse(row.text, &v), row.ok);
        // After a refusal the preset pattern must survive, which shows that the parser writes its
        // output on success alone.
        EXPECT_EQ(v, row.ok ? row.value : 0xDEADBEEF);
    }
    UINT32 v;
    EXPECT_FALSE(ParseUInt("1", nullptr));
    EXPECT_TRUE(ParseUInt(nullptr, &v));
}

TEST(StringsTest, SignedNumberParser)
{
    // The limits are uneven: 2147483648 is accepted with a minus sign and refused without one.
    struct Row
    {
        const char* name;
        const char* text;
        bool ok;
        INT32 value;
    } rows[] = {
        {"min", "-2147483648", true, INT_MIN},
        {"below min", "-2147483649", false, 0},
        {"max", "2147483647", true, INT_MAX},
        {"above max", "2147483648", false, 0},
        {"leading zeros", "-007", true, -7},
        {"lone minus", "-", true, 0},
        {"minus junk", "-1a", false, 0},
        {"double minus", "--1", false, 0},
        {"null", nullptr, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        INT32 v = 12345;
        EXPECT_EQ(StrToInt(row.text, &v), row.ok);
        EXPECT_EQ(v, row.ok ? row.value : 12345);
    }
}

TEST(StringsTest, TolerantNumberReaderSaturatesAt32Bits)
{
    // " 0x10" gives 0 because the prefix counts at the very start of the text; behind a blank the
    // base is 10 and reading stops at the x.
    struct Row
    {
        const char* name;
        std::string text;
        DWORD value;
    } rows[] = {
        {"hex", "0x10", 16},
        {"upper hex", "0XfF", 255},
        {"leading zero is decimal", "010", 10},
        {"blanks and junk", " 12abc", 12},
        {"minus one", "-1", 0xFFFFFFFFu},
        {"no digits", "abc", 0},
        {"empty", "", 0},
        {"positive overflow saturates", "99999999999", 0x7FFFFFFFu},
        {"negative overflow saturates", "-99999999999", 0x80000000u},
        {"hex above the signed range saturates", "0xFFFFFFFF", 0x7FFFFFFFu},
        {"signed min", "-2147483648", 0x80000000u},
        {"plus sign", "+7", 7},
        {"prefix after a blank is decimal", " 0x10", 0},
        {"bare prefix", "0xg", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringToULong(row.text), row.value);
        EXPECT_EQ(ParseNumberString(row.text), row.value);
    }
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
}

TEST(StringsTest, TextCleanUps)
{
    // "a&&&b" is read from the left: the first two marks give one "&" and the third is dropped. In
    // "Cannot print\nnow %s" the cuts leave "Cannot print\nnow ", then "Cannot print", then
    // "Cannot ".
    struct Row
    {
        const char* name;
        std::u16string (*fn)(std::u16string_view);
        std::u16string in;
        std::u16string out;
    } rows[] = {
        {"mnemonic in parentheses", RemoveMnemonic, u"Print(&P)", u"Print"},
        {"adjacent mnemonics", RemoveMnemonic, u"A(&B)(&C)", u"A"},
        {"doubled ampersand", RemoveMnemonic, u"Save && Close", u"Save & Close"},
        {"leading mark", RemoveMnemonic, u"&Open", u"Open"},
        {"unclosed parenthesis", RemoveMnemonic, u"(&)", u"()"},
        {"three ampersands", RemoveMnemonic, u"a&&&b", u"a&b"},
        {"new lines", RemoveNewLines, u"a\nb\r\n", u"ab\r"},
        {"placeholder", CutAtPlaceholder, u"Paper size %s is not available", u"Paper size "},
        {"line feed first", CutAtPlaceholder, u"Cannot print\nnow %s", u"Cannot "},
        {"no blank", CutAtPlaceholder, u"Error%s", u"Error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.fn(row.in), row.out);
    }
    EXPECT_EQ(ToUpperA("abz\xE9Z1"), "ABZ\xE9Z1");
    EXPECT_EQ(UrlEncode("a b/c"), "a+b%2Fc");
    EXPECT_EQ(UrlEncode("\xC3\xA9~"), "%C3%A9%7E");
}

TEST(StringsTest, WeightUnitsAndPoints)
{
    EXPECT_TRUE(ContainsWeightUnit(u"80 gsm"));
    EXPECT_TRUE(ContainsWeightUnit(u"80 g/m2"));
    EXPECT_TRUE(ContainsWeightUnit(u"80 g/\u33A1"));
    EXPECT_FALSE(ContainsWeightUnit(u"80 GSM"));
    EXPECT_FALSE(ContainsWeightUnit(u"80 g/m"));

    // 2100 * 72 / 254 is 595.28, shown as 595; 254 tenths are one inch and so 72 points.
    EXPECT_EQ(TenthMmToPoint(2100), 595);
    EXPECT_EQ(TenthMmToPoint(-2100), -595);
    EXPECT_EQ(TenthMmToPoint(254), 72);
    EXPECT_EQ(TenthMmToPoint(0), 0);
    // The product with 72 needs more than 32 bits, although the quotient fits again.
    EXPECT_EQ(TenthMmToPoint(INT_MIN), -608735522); // no overflow on the most negative input
}

TEST(StringsTest, CurrentUserNameComesFromThePlatform)
{
    PlvSetSetting("UserName", "j\u00F6rg");
    std::u16string name = u"unchanged";
    ASSERT_TRUE(GetCurrentUserName(name));
    EXPECT_EQ(name, u"j\u00F6rg");
}

} // namespace
} // namespace Zqpf
