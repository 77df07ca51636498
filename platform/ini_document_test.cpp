/*
 * Checks CPlvIniDocument entirely in memory: a byte string becomes a document, a query or an edit
 * runs on it, and the answer or the resulting bytes are compared with literals. Most tests are
 * tables whose rows each build their own document, so no row depends on an earlier one. The tests
 * of successful edits compare the whole file rather than the edited line, which also catches
 * damage to neighbouring lines. Literals that hold a NUL carry an explicit length, since a
 * conversion from a plain literal would stop at that NUL.
 */
#include "platform/ini_document.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Copies by the view's length, so NUL bytes and bytes above 0x7F reach the document unaltered.
std::vector<BYTE> Bytes(std::string_view s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}

std::string Text(const std::vector<BYTE>& b)
{
    return std::string(b.begin(), b.end());
}

// The code page matters only for text without a byte-order mark; rows with a mark pass one too,
// but their expected values do not depend on it.
CPlvIniDocument Doc(std::string_view s, UINT cp = 1252)
{
    return CPlvIniDocument(Bytes(s), cp);
}

// UTF-16LE bytes of an ASCII text, with the byte-order mark.
std::string Utf16File(std::string_view ascii)
{
    std::string out = "\xFF\xFE";
    // Each character becomes its low byte followed by a zero high byte, so 'k' gives 6B 00. This
    // holds for ASCII only.
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

TEST(CPlvIniDocumentTest, FindsValuesAsTheSystemReadsThem)
{
    struct Row
    {
        const char* name;
        std::string file;
        std::u16string section;
        std::u16string key;
        // nullopt stands for a missing section or key, while an empty string is a value that was
        // found: "k=" must give u"" but the bare line "k" must give nullopt.
        std::optional<std::u16string> value;
    } rows[] = {
        {"plain", "[S]\r\nk=v\r\n", u"S", u"k", u"v"},
        {"section and key without regard to case", "[Section]\r\nKey=v\r\n", u"sECTION", u"kEY", u"v"},
        {"blanks around names and values", "  [ S ]  \r\n\t k \t=  v w \t\r\n", u"S", u"k", u"v w"},
        {"caller's names are trimmed too", "[S]\nk=v\n", u"  S ", u" k\t", u"v"},
        {"first of duplicate keys", "[S]\nk=1\nK=2\n", u"S", u"k", u"1"},
        {"first of duplicate sections", "[S]\na=1\n[s]\nk=2\n", u"S", u"k", std::nullopt},
        {"quotes are kept here", "[S]\nk=\"v\"\n", u"S", u"k", u"\"v\""},
        {"comment is no key", "[S]\n;k=v\n", u"S", u";k", std::nullopt},
        {"semicolon inside a value stays", "[S]\nk=v ; not a comment\n", u"S", u"k", u"v ; not a comment"},
        {"only the first equals sign splits", "[S]\nk=a=b\n", u"S", u"k", u"a=b"},
        {"empty value", "[S]\nk=\n", u"S", u"k", u""},
        {"line without equals sign is no key", "[S]\nk\n", u"S", u"k", std::nullopt},
        {"keys before any section belong to none", "k=v\n[S]\n", u"", u"k", std::nullopt},
        {"text after the header is ignored", "[S] ; note\nk=v\n", u"S", u"k", u"v"},
        {"name runs to the last bracket", "[a]b]\nk=v\n", u"a]b", u"k", u"v"},
        {"bracket without close is an entry", "[S]\n[x=1\n", u"S", u"[x", u"1"},
        {"LF line ends", "[S]\nk=v", u"S", u"k", u"v"},
        {"no final line end", "[S]\r\nk=v", u"S", u"k", u"v"},
        {"lone CR ends no line", "[S]\rk=v\n", u"S", u"k", std::nullopt},
        {"NUL ends the line's text", std::string("[S]\nk=v\0w\nj=x\n", 15), u"S", u"k", u"v"},
        {"line after a NUL is read", std::string("[S]\nk=v\0w\nj=x\n", 15), u"S", u"j", u"x"},
        {"missing section", "[S]\nk=v\n", u"T", u"k", std::nullopt},
        {"empty file", "", u"S", u"k", std::nullopt},
    };
    for (const auto& row : rows) {
        // The rows share the same assertion line, so a failure can be told apart only by the row's
        // name.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Doc(row.file).FindValue(row.section, row.key), row.value);
    }
}

TEST(CPlvIniDocumentTest, ListsTheFileAsItIs)
{
    // The section One ends at "[]": a header with an empty name still closes the section before
    // it. The later "[one]" is a second copy, so its b=2 must not turn up in the key or line
    // listings.
    const CPlvIniDocument doc = Doc("; head\r\n"
                                    "[One]\r\n"
                                    "a = 1\r\n"
                                    "; skipped\r\n"
                                    "\r\n"
                                    "bare line\r\n"
                                    "=empty key\r\n"
                                    "A=again\r\n"
                                    "[]\r\n"
                                    "[Two]\r\n"
                                    "[one]\r\n"
                                    "b=2\r\n");
    // The nameless header is left out, but the duplicate is listed with its own spelling.
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::u16string>{u"One", u"Two", u"one"}));
    EXPECT_EQ(doc.KeyNames(u"ONE"), (std::vector<std::u16string>{u"a", u"A"}));
    // Blanks around '=' are dropped, so "a = 1" is listed as "a=1". The entry with the empty key
    // appears here although KeyNames leaves it out.
    EXPECT_EQ(doc.SectionLines(u"one"),
              (std::vector<std::u16string>{u"a=1", u"bare line", u"=empty key", u"A=again"}));
    // A section that exists without entries gives an empty list; only a missing section gives
    // nullopt.
    EXPECT_EQ(doc.KeyNames(u"Two"), std::vector<std::u16string>());
    EXPECT_EQ(doc.KeyNames(u"Three"), std::nullopt);
    EXPECT_EQ(doc.SectionLines(u"Three"), std::nullopt);
}

TEST(CPlvIniDocumentTest, DecodesEachEncoding)
{
    // The code page 932 row with 5C and 5D has trail bytes equal to ASCII '\' and ']', so it fails
    // if the text is examined byte by byte instead of as decoded characters.
    struct Row
    {
        const char* name;
        std::string file;
        UINT cp;
        CPlvIniDocument::Encoding encoding;
        std::u16string value;
    } rows[] = {
        {"ANSI 1252", "[S]\r\nk=caf\xE9\r\n", 1252, CPlvIniDocument::Encoding::Ansi, u"caf\u00E9"},
        {"ANSI 932", "[S]\r\nk=\x93\xFA\x96\x7B\r\n", 932, CPlvIniDocument::Encoding::Ansi, u"\u65E5\u672C"},
        {"932 trail byte that is a backslash or bracket", "[S]\nk=\x95\x5C\x83\x5D\n", 932,
         CPlvIniDocument::Encoding::Ansi, u"\u8868\u30BE"},
        {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\nk=\xE6\x97\xA5\r\n", 1252, CPlvIniDocument::Encoding::Utf8,
         u"\u65E5"},
        {"UTF-16LE mark", Utf16File("[S]\r\nk=v\r\n"), 1252, CPlvIniDocument::Encoding::Utf16Le, u"v"},
        {"UTF-16LE with an odd last byte", Utf16File("[S]\nk=v") + "x", 1252,
         CPlvIniDocument::Encoding::Utf16Le, u"v"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CPlvIniDocument doc = Doc(row.file, row.cp);
        EXPECT_EQ(doc.GetEncoding(), row.encoding);
        EXPECT_EQ(doc.FindValue(u"S", u"k"), row.value);
    }
    // A UTF-16 line end is the unit 0x000A, not any 0x0A byte.
    const std::string wide("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x0A\x4E\n\0", 18);
    // U+4E0A is stored as the bytes 0A 4E. Splitting at any 0A byte would end the line right after
    // "k=" and give an empty value. The length 18 is the two mark bytes plus eight two-byte units.
    EXPECT_EQ(Doc(wide).FindValue(u"S", u"k"), std::u16string(u"\u4E0A"));
}

struct EditRow
{
    const char* name;
    std::string before;
    // A plain function pointer, so a row's lambda cannot capture anything and must spell out its
    // arguments. RunEdits ignores what the edit returns and judges by the bytes.
    void (*edit)(CPlvIniDocument&);
    std::string after;
};

void RunEdits(const std::vector<EditRow>& rows, UINT cp = 1252)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPlvIniDocument doc = Doc(row.before, cp);
        row.edit(doc);
        EXPECT_TRUE(plvtest::BytesEqual(Text(doc.Bytes()), row.after));
        // Ties the flag to the bytes: an edit that leaves the file identical, such as setting the
        // value it already has, must not report a change.
        EXPECT_EQ(doc.IsChanged(), row.before != row.after);
    }
}

TEST(CPlvIniDocumentTest, SetValueChangesOnlyItsLine)
{
    // A rewritten entry loses its old blanks: "  Key = old  " becomes "Key=new", with the file's
    // spelling of the key. Names are trimmed but the value is not, so " v " is written with its
    // blanks. When text is added after a last line without a line end, that line is ended first;
    // otherwise "a=1" and "b=2" would run together.
    RunEdits({
        {"replaces in place, keeps the key as written and everything else",
         "; top\r\n[Sec]\r\n  Key = old  \r\n\r\nother=1\r\n",
         [](CPlvIniDocument& d) { d.SetValue(u"SEC", u"key", u"new"); },
         "; top\r\n[Sec]\r\nKey=new\r\n\r\nother=1\r\n"},
        {"value written as given", "[S]\r\n", [](CPlvIniDocument& d) { d.SetValue(u"S", u"k", u" v "); },
         "[S]\r\nk= v \r\n"},
        {"adds after the last entry, before trailing comments",
         "[A]\r\na=1\r\n; about B\r\n\r\n[B]\r\nb=2\r\n",
         [](CPlvIniDocument& d) { d.SetValue(u"a", u"n", u"x"); },
         "[A]\r\na=1\r\nn=x\r\n; about B\r\n\r\n[B]\r\nb=2\r\n"},
        {"adds after the header of an empty section", "[A]\r\n\r\n[B]\r\n",
         [](CPlvIniDocument& d) { d.SetValue(u"A", u"n", u"x"); }, "[A]\r\nn=x\r\n\r\n[B]\r\n"},
        {"adds the section at the end", "[A]\r\na=1\r\n",
         [](CPlvIniDocument& d) { d.SetValue(u" New ", u" k ", u"v"); }, "[A]\r\na=1\r\n[New]\r\nk=v\r\n"},
        {"ends a last line that has no line end", "[A]\r\na=1",
         [](CPlvIniDocument& d) { d.SetValue(u"A", u"b", u"2"); }, "[A]\r\na=1\r\nb=2\r\n"},
        {"header at the very end", "[A]", [](CPlvIniDocument& d) { d.SetValue(u"A", u"b", u"2"); },
         "[A]\r\nb=2\r\n"},
        {"new file", "", [](CPlvIniDocument& d) { d.SetValue(u"S", u"k", u"v"); }, "[S]\r\nk=v\r\n"},
        {"follows the file's LF line ends", "[A]\na=1\n",
         [](CPlvIniDocument& d) { d.SetValue(u"B", u"b", u"2"); }, "[A]\na=1\n[B]\nb=2\n"},
        {"changes the first of duplicates only", "[S]\nk=1\n[s]\nk=2\n",
         [](CPlvIniDocument& d) { d.SetValue(u"S", u"K", u"9"); }, "[S]\nk=9\n[s]\nk=2\n"},
        {"same value changes nothing", "[S]\r\nk=v\r\n",
         [](CPlvIniDocument& d) { d.SetValue(u"S", u"k", u"v"); }, "[S]\r\nk=v\r\n"},
        {"keeps the bytes after a NUL", std::string("[S]\nk=1\0junk\nj=2\n", 17),
         [](CPlvIniDocument& d) { d.SetValue(u"S", u"j", u"3"); }, std::string("[S]\nk=1\0junk\nj=3\n", 17)},
    });
}

TEST(CPlvIniDocumentTest, DeletesKeysAndSections)
{
    // DeleteKey removes k=1 and k=2 together, because removing only the first would let the second
    // become the key's value. It leaves k=3 in the second [S], which lookups do not reach.
    // DeleteSection takes every copy, as a remaining [a] would otherwise become the section that
    // is found. The comment "; c" goes because it stands before the last entry b=2, while "; about
    // B" stands after it and stays.
    RunEdits({
        {"key, keeping comments and blank lines", "[S]\r\n; c\r\nk=1\r\n\r\nj=2\r\n",
         [](CPlvIniDocument& d) { d.DeleteKey(u"s", u"K"); }, "[S]\r\n; c\r\n\r\nj=2\r\n"},
        {"every entry of the key in the first section", "[S]\nk=1\nk=2\n[S]\nk=3\n",
         [](CPlvIniDocument& d) { d.DeleteKey(u"S", u"k"); }, "[S]\n[S]\nk=3\n"},
        {"the last line without line end", "[S]\nj=1\nk=2",
         [](CPlvIniDocument& d) { d.DeleteKey(u"S", u"k"); }, "[S]\nj=1\n"},
        {"missing key changes nothing", "[S]\nk=1\n", [](CPlvIniDocument& d) { d.DeleteKey(u"S", u"x"); },
         "[S]\nk=1\n"},
        {"missing section changes nothing", "[S]\nk=1\n", [](CPlvIniDocument& d) { d.DeleteKey(u"T", u"k"); },
         "[S]\nk=1\n"},
        {"section up to its last entry, every copy", "[A]\na=1\n; c\nb=2\n; about B\n[B]\nx=1\n[a]\nz=9\n",
         [](CPlvIniDocument& d) { d.DeleteSection(u"A"); }, "; about B\n[B]\nx=1\n"},
        {"missing section", "[A]\n", [](CPlvIniDocument& d) { d.DeleteSection(u"B"); }, "[A]\n"},
    });
}

TEST(CPlvIniDocumentTest, ReplacesSections)
{
    // The header line is not replaced: calling with u"a" leaves "[A]" as spelled, and an empty
    // list leaves the bare header, unlike DeleteSection.
    RunEdits({
        {"replaces entries, keeps trailing comments", "[A]\r\na=1\r\n;x\r\nb=2\r\n; about B\r\n[B]\r\n",
         [](CPlvIniDocument& d) {
             // The empty string in the middle must leave no blank line between x=1 and y=2.
             d.ReplaceSection(u"a", {u"x=1", u"", u"y=2"});
         },
         "[A]\r\nx=1\r\ny=2\r\n; about B\r\n[B]\r\n"},
        {"adds a missing section", "[A]\r\na=1", [](CPlvIniDocument& d) { d.ReplaceSection(u"B", {u"b=2"}); },
         "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
        {"empty list empties the section", "[A]\na=1\n[B]\n",
         [](CPlvIniDocument& d) { d.ReplaceSection(u"A", {}); }, "[A]\n[B]\n"},
    });
}

TEST(CPlvIniDocumentTest, RefusesTextsThatWouldAddLines)
{
    // One document serves all the calls, so the final IsChanged check covers every refusal at
    // once.
    CPlvIniDocument doc = Doc("[S]\r\nk=v\r\n");
    // If accepted, the text after the CR LF would become a section header of its own.
    EXPECT_FALSE(doc.SetValue(u"S", u"k", u"v\r\n[Evil]"));
    EXPECT_FALSE(doc.SetValue(u"S\n", u"k", u"v"));
    // CR counts as a blank that trimming removes, so the refusal has to look at the key as given;
    // after trimming it would be a harmless "k".
    EXPECT_FALSE(doc.SetValue(u"S", u"k\r", u"v"));
    // The explicit length keeps the NUL inside the view; without it the value would be just "a"
    // and be accepted.
    EXPECT_FALSE(doc.SetValue(u"S", u"k", std::u16string_view(u"a\0b", 3)));
    EXPECT_FALSE(doc.DeleteKey(u"S", u"k\n"));
    EXPECT_FALSE(doc.DeleteSection(u"S\n"));
    EXPECT_FALSE(doc.ReplaceSection(u"S", {u"a=1\nb=2"}));
    EXPECT_FALSE(doc.IsChanged());
}

TEST(CPlvIniDocumentTest, WritesChangedLinesInTheFilesEncoding)
{
    // Covers the writing direction: new text takes the encoding of the existing bytes, and the
    // mark stays. In the last row the added line end, header and entry must all be two-byte units.
    struct Row
    {
        const char* name;
        std::string before;
        UINT cp;
        std::u16string value;
        std::string after;
    } rows[] = {
        {"new file in the ANSI code page", "", 932, u"\u65E5\u672C", "[S]\r\nk=\x93\xFA\x96\x7B\r\n"},
        {"characters the code page lacks become '?'", "", 1252, u"a\u65E5b", "[S]\r\nk=a?b\r\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[S]\r\nk=x\r\n", 1252, u"\u65E5",
         "\xEF\xBB\xBF[S]\r\nk=\xE6\x97\xA5\r\n"},
        {"UTF-16LE kept", Utf16File("[S]\r\nk=x\r\n"), 1252, u"yz", Utf16File("[S]\r\nk=yz\r\n")},
        {"UTF-16LE section added", Utf16File("[A]"), 1252, u"v", Utf16File("[A]\r\n[S]\r\nk=v\r\n")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPlvIniDocument doc = Doc(row.before, row.cp);
        // A refused edit ends the whole test here, since comparing the bytes afterwards would say
        // nothing about encoding.
        ASSERT_TRUE(doc.SetValue(u"S", u"k", row.value));
        EXPECT_TRUE(plvtest::BytesEqual(Text(doc.Bytes()), row.after));
    }
}

TEST(CPlvIniDocumentTest, HandlesLongLinesAndManyLines)
{
    std::string file = "[S]\n";
    for (int i = 0; i < 20000; ++i) file += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // The long value is the last line and has no line end, so it also tests reading up to the end
    // of the bytes.
    file += "long=" + std::string(1 << 20, 'x');
    CPlvIniDocument doc = Doc(file);
    EXPECT_EQ(doc.FindValue(u"S", u"k19999"), std::u16string(u"19999"));
    EXPECT_EQ(doc.FindValue(u"S", u"long")->size(), size_t{1} << 20);
    // The 20000 numbered keys plus "long".
    EXPECT_EQ(doc.KeyNames(u"S")->size(), 20001u);
    ASSERT_TRUE(doc.SetValue(u"S", u"k0", u"zero"));
    EXPECT_EQ(doc.FindValue(u"S", u"k0"), std::u16string(u"zero"));
    // "k0=0" becomes "k0=zero", one character replaced by four, so the file grows by exactly 3
    // bytes. The unended last line must therefore not have gained a line end.
    EXPECT_EQ(doc.Bytes().size(), file.size() + 3);
}

} // namespace
