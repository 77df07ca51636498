/*
 * Tests the private profile (INI) calls by laying down exact file bytes on the host, calling the
 * API with a Windows path, and checking the result, the last error and the bytes left behind. The
 * fixture ties both views together, since the Windows path and the host helpers name one file.
 * Table-driven tests share a loop that prints the row's name on failure. Later tests cover code
 * pages, file rights, and what several processes or threads see when they write at once. Those
 * that fork must end the child inside the test body, so that it never returns into the test
 * runner.
 */
#include "platform/ini.h"
#include "platform/memory.h"
#include "platform/aclapi.h"
#include "platform/fileapi.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// The path as a program passes it; the fixture's Host() turns it into the host path of the same
// file.
constexpr char16_t kFile[] = u"C:\\Data\\test.ini";

// Put and Get go past the profile API, so a fault in its writer cannot be hidden by a matching
// fault in its reader.
class IniTest : public ::testing::Test
{
protected:
    // The profile calls don't create folders: a write to a missing one fails with
    // ERROR_PATH_NOT_FOUND, as WriteRefusals checks. A failed ASSERT here also keeps the test body
    // from running.
    void SetUp() override { ASSERT_TRUE(PlvCreateHostFolders(plvtest::Root() + "/c/Data")); }

    static std::string Host() { return PlvMapPath(kFile); }
    static void Put(std::string_view bytes) { plvtest::WriteHostFile(Host(), bytes); }
    // The optional flag tells a missing file from an empty one, which the returned text alone
    // would not.
    static std::string Get(bool* ok = nullptr) { return plvtest::ReadHostFile(Host(), ok); }

    // The value through GetPrivateProfileStringW with a roomy buffer.
    static std::u16string Read(const char16_t* section, const char16_t* key,
                               const char16_t* defaultText = u"", const char16_t* file = kFile)
    {
        // Holds values up to 511 characters; a longer one would come back cut. Using the returned
        // count rather than the NUL keeps any NUL inside the result visible to the comparison.
        WCHAR buf[512];
        const DWORD n = GetPrivateProfileStringW(section, key, defaultText, buf, 512, file);
        return std::u16string(buf, n);
    }
};

// Each odd line serves a row of the next test: name3 has no '=' and so is no key, name2 and name5
// carry the two kinds of quotes, and section2 is empty but must still be listed.
constexpr char kSample[] = "[section1]\r\n"
                           "name1=val1\r\n"
                           "name2=\"val2\"\r\n"
                           "name3\r\n"
                           "name4=a\r\n"
                           "name5='q'\r\n"
                           "[section2]\r\n";

// Covers the three modes of one call: both names given reads a value, a null key lists keys, a
// null section lists sections. Values are cut to size - 1 characters and one NUL, lists to size -
// 2 and two NULs.
TEST_F(IniTest, GetStringAnswersEachModeWithTheSystemsCuts)
{
    Put(kSample);
    // The explicit length is needed because a plain literal would stop at its first NUL. Four
    // names of 5 characters with their NULs make 24, and the NUL that ends the list makes 25.
    const std::u16string keys(u"name1\0name2\0name4\0name5\0\0", 25);
    const std::u16string names(u"section1\0section2\0\0", 19);
    struct Row
    {
        const char* name;
        const char16_t* section;
        const char16_t* key;
        const char16_t* defaultText;
        DWORD size;
        // A trailing 'x' in a row proves that the call wrote nothing past that point. With size 4,
        // "val1" becomes 'v', 'a', 'l', NUL, and the fifth character must still be 'x'.
        std::u16string expected; // the start of the buffer afterwards (it was filled with 'x')
        // For a value the count leaves out the NUL. For a list it takes in the NUL after each name
        // but not the last one, so the two section names give 9 + 9 = 18. Cut to size 16, the list
        // gives 14.
        DWORD result;
    } rows[] = {
        {"value", u"section1", u"name1", u"default", 256, {u"val1\0", 5}, 4},
        {"double quotes removed", u"section1", u"name2", u"default", 256, {u"val2\0", 5}, 4},
        {"single quotes removed", u"section1", u"name5", u"default", 256, {u"q\0", 2}, 1},
        {"names without regard to case", u"SECTION1", u"NAME1", u"default", 256, {u"val1\0", 5}, 4},
        {"missing key gives the default", u"section1", u"nokey", u"default", 256, {u"default\0", 8}, 7},
        {"missing section gives the default", u"nosection", u"name1", u"default", 256, {u"default\0", 8}, 7},
        {"line without '=' is no key", u"section1", u"name3", u"default", 256, {u"default\0", 8}, 7},
        {"default loses its trailing blanks", u"section1", u"nokey", u"one two  ", 256, {u"one two\0", 8}, 7},
        {"null default is empty", u"section1", u"nokey", nullptr, 256, {u"\0x", 2}, 0},
        {"value cut to size - 1", u"section1", u"name1", u"default", 4, {u"val\0x", 5}, 3},
        {"value that just fits", u"section1", u"name1", u"default", 5, {u"val1\0x", 6}, 4},
        {"size 1 holds the NUL only", u"section1", u"name4", u"default", 1, {u"\0x", 2}, 0},
        {"default cut as a value", u"section1", u"nokey", u"default", 4, {u"def\0x", 5}, 3},
        {"null key lists the keys", u"section1", nullptr, u"default", 256, keys + u"x", 24},
        {"key list cut with two NULs",
         u"section1",
         nullptr,
         u"default",
         16,
         {u"name1\0name2\0na\0\0x", 17},
         14},
        {"null section lists the sections", nullptr, u"name1", u"default", 256, names + u"x", 18},
        {"section list cut with two NULs", nullptr, nullptr, nullptr, 16, {u"section1\0secti\0\0x", 17}, 14},
        {"section list that just fits", nullptr, nullptr, nullptr, 19, names + u"x", 18},
        {"section list one short", nullptr, nullptr, nullptr, 18, {u"section1\0section\0\0x", 19}, 16},
        {"list in two characters", nullptr, nullptr, nullptr, 2, {u"\0\0x", 3}, 0},
        {"list in one character", nullptr, nullptr, nullptr, 1, {u"\0x", 2}, 0},
        {"keys of a missing section", u"nosection", nullptr, u"default", 256, {u"\0\0x", 3}, 0},
        {"size 0 writes nothing", u"section1", u"name1", u"default", 0, u"x", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Larger than the largest size in the table (256), so a write just past the stated size
        // lands in the buffer and shows up as a changed 'x'.
        std::u16string buf(300, u'x');
        EXPECT_EQ(
            GetPrivateProfileStringW(row.section, row.key, row.defaultText, buf.data(), row.size, kFile),
            row.result);
        EXPECT_EQ(buf.substr(0, row.expected.size()), row.expected);
    }
}

// A default alone can't tell a caller whether the key was there, so the last error must: it is set
// when something is missing and left as it was on success.
TEST_F(IniTest, ReadsReportWhatIsMissing)
{
    Put(kSample);
    // An arbitrary marker: if a successful read cleared or set the last error, the value would no
    // longer be 1234.
    SetLastError(1234);
    EXPECT_EQ(Read(u"section1", u"name1"), u"val1");
    EXPECT_EQ(GetLastError(), 1234u) << "a successful read leaves the last error alone";
    EXPECT_EQ(Read(u"section1", u"nokey", u"d"), u"d");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Cleared so that the code expected next can't be left over from the missing key above.
    SetLastError(0);
    EXPECT_EQ(Read(u"section1", u"name1", u"d", u"C:\\Data\\missing.ini"), u"d");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    SetLastError(0);
    // A null buffer with a size above 0 is refused, not treated as a question for the needed size.
    EXPECT_EQ(GetPrivateProfileStringW(u"section1", u"name1", u"d", nullptr, 10, kFile), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    WCHAR buf[16];
    SetLastError(0);
    // A null section is an error here, although GetPrivateProfileStringW takes it as a request for
    // the section names.
    EXPECT_EQ(GetPrivateProfileSectionW(nullptr, buf, 16, kFile), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(IniTest, NamesWithoutFolderAndNullNameMeanTheWindowsFolder)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"bare", u"plain.ini"));
    EXPECT_EQ(plvtest::ReadHostFile(plvtest::Root() + "/c/Windows/plain.ini"), "[S]\r\nk=bare\r\n");
    // Asking in other letter case for the file just written shows that the path lookup ignores
    // case even where host file names don't.
    EXPECT_EQ(Read(u"S", u"k", u"", u"C:\\WINDOWS\\PLAIN.INI"), u"bare");

    ASSERT_TRUE(WriteProfileStringW(u"W", u"k", u"win"));
    EXPECT_EQ(plvtest::ReadHostFile(plvtest::Root() + "/c/Windows/win.ini"), "[W]\r\nk=win\r\n");
    // A null file name reads what WriteProfileStringW wrote, so both forms must settle on the same
    // win.ini.
    EXPECT_EQ(Read(u"W", u"k", u"", nullptr), u"win");
    WCHAR buf[8];
    EXPECT_EQ(GetProfileStringW(u"W", u"k", u"", buf, 8), 3u);
    EXPECT_EQ(std::u16string(buf), u"win");
    EXPECT_EQ(GetProfileIntW(u"W", u"missing", 7), 7u);
}

// An edit may touch only the line it is about. Comments, blank lines and the order of the rest
// must come through six changes and one deletion that finds nothing.
TEST_F(IniTest, WritesKeepEveryOtherLine)
{
    Put("; settings\r\n"
        "[A]\r\n"
        "  x = 1  \r\n"
        "\r\n"
        "; about B\r\n"
        "[B]\r\n"
        "y=2\r\n"
        "z=3");
    // The names match without regard to case, and the file's own spelling stays: the key is passed
    // as "X" but the line becomes "x=9". The blanks around the old key and value go.
    EXPECT_TRUE(WritePrivateProfileStringW(u"a", u"X", u"9", kFile));
    // A new key goes after the last line of the section that isn't blank or a comment, so it lands
    // under "x=9" and the comment about B stays next to its section.
    EXPECT_TRUE(WritePrivateProfileStringW(u"A", u"new", u"n", kFile));
    EXPECT_TRUE(WritePrivateProfileStringW(u"B", u"y", nullptr, kFile));
    // The last line, "z=3", has no line end in the input. The writer must add one first, or the
    // result would be "z=3w=4".
    EXPECT_TRUE(WritePrivateProfileStringW(u"B", u"w", u"4", kFile));
    EXPECT_TRUE(WritePrivateProfileStringW(u"C", u"c", u"5", kFile));
    // A null key removes the section with its header, so the section made one line earlier leaves
    // no trace in the expected bytes.
    EXPECT_TRUE(WritePrivateProfileStringW(u"C", nullptr, nullptr, kFile));
    EXPECT_TRUE(WritePrivateProfileStringW(u"D", u"d", nullptr, kFile))
        << "deleting what is missing succeeds";
    EXPECT_TRUE(plvtest::BytesEqual(Get(), "; settings\r\n"
                                           "[A]\r\n"
                                           "x=9\r\n"
                                           "new=n\r\n"
                                           "\r\n"
                                           "; about B\r\n"
                                           "[B]\r\n"
                                           "z=3\r\n"
                                           "w=4\r\n"));
}

// A new file has no encoding of its own to keep, so the text goes out in the ANSI code page, and
// what that page can't hold is lost.
TEST_F(IniTest, WriteCreatesTheFileInTheAnsiCodePage)
{
    PlvSetSetting("AnsiCodePage", "932");
    // U+00E9 has no place in code page 932 and is written as '?'. The read below returns that '?'
    // too, so the loss is permanent.
    EXPECT_TRUE(WritePrivateProfileStringW(u"\u8A2D\u5B9A", u"k", u"\u65E5\u672C\u00E9", kFile));
    EXPECT_TRUE(plvtest::BytesEqual(Get(), "[\x90\xDD\x92\xE8]\r\nk=\x93\xFA\x96\x7B?\r\n"));
    EXPECT_EQ(Read(u"\u8A2D\u5B9A", u"k"), u"\u65E5\u672C?");
}

TEST_F(IniTest, UnicodeFilesStayUnicode)
{
    // UTF-16 with the low byte first: 2 bytes of byte order mark, then two lines of 5 characters
    // at 2 bytes each, 22 in all. The length must be given because of the zero bytes.
    const std::string before("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE5\x65\r\0\n\0", 22);
    Put(before);
    EXPECT_EQ(Read(u"s", u"K"), u"\u65E5");
    // U+672C becomes the bytes 2C 67 and the mark stays, so the encoding found in the file wins
    // over the ANSI code page on a write.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"\u672C", kFile));
    EXPECT_TRUE(
        plvtest::BytesEqual(Get(), std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x2C\x67\r\0\n\0", 22)));
}

// A refused write must return FALSE, set the right error and leave the disk as it was, both the
// existing file and the missing folder.
TEST_F(IniTest, WriteRefusals)
{
    Put("[S]\r\nk=v\r\n");
    struct Row
    {
        const char* name;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        const char16_t* file;
        DWORD error;
    } rows[] = {
        {"null section", nullptr, u"k", u"v", kFile, ERROR_INVALID_PARAMETER},
        {"cache flush form", nullptr, nullptr, nullptr, kFile, ERROR_INVALID_PARAMETER},
        {"line break in a value", u"S", u"k", u"v\r\n[Other]", kFile, ERROR_INVALID_PARAMETER},
        {"line break in a key", u"S", u"k\nj", u"v", kFile, ERROR_INVALID_PARAMETER},
        {"missing folder", u"S", u"k", u"v", u"C:\\NoSuchFolder\\x.ini", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringW(row.section, row.key, row.value, row.file));
        EXPECT_EQ(GetLastError(), row.error);
    }
    // One check after the loop is enough: had any row changed the file, the difference would still
    // be here.
    EXPECT_EQ(Get(), "[S]\r\nk=v\r\n");
    // Starts as true, so the false expected below has to come from the helper.
    bool exists = true;
    plvtest::ReadHostFile(plvtest::Root() + "/c/NoSuchFolder/x.ini", &exists);
    EXPECT_FALSE(exists);
}

// Keeping the mode matters when a write makes a new file and moves it over the old one, since the
// new one would start with default rights. A file without write permission must refuse the edit
// even where its folder would allow a replacement.
TEST_F(IniTest, WriteKeepsTheFilesModeAndRefusesAReadOnlyFile)
{
    Put("[S]\r\nk=v\r\n");
    ASSERT_EQ(::chmod(Host().c_str(), 0640), 0);
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"w", kFile));
    struct stat st;
    ASSERT_EQ(::stat(Host().c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(::chmod(Host().c_str(), 0444), 0);
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"x", kFile));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The value is still "w" from the first write, so the refused one changed nothing.
    EXPECT_EQ(Get(), "[S]\r\nk=w\r\n");
}

// A profile file is written in place on Windows: an edit keeps who may write it and whether it is
// hidden, as a program that shares its settings file with other users needs.
TEST_F(IniTest, WriteKeepsTheFilesAttributesAndRights)
{
    Put("[S]\r\nk=v\r\n");
    ASSERT_TRUE(SetFileAttributesW(kFile, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    // An array and not a literal, because the trustee's name field is a pointer to writable
    // characters.
    WCHAR users[] = u"Users";
    EXPLICIT_ACCESS_W grant{};
    grant.grfAccessPermissions = 0x1301BF; // modify
    grant.grfAccessMode = GRANT_ACCESS;
    grant.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    grant.Trustee.ptstrName = users;
    PACL acl = nullptr;
    // Passing no old list makes the new one hold just this grant. SetEntriesInAclW allocates it,
    // so the test frees it with LocalFree once it has been applied.
    ASSERT_EQ(SetEntriesInAclW(1, &grant, nullptr, &acl), ERROR_SUCCESS);
    std::u16string name(kFile);
    ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                                    nullptr),
              ERROR_SUCCESS);
    LocalFree(acl);
    // Reads the access masks back through the API in list order, so that two calls can be compared
    // directly. The DACL points into the descriptor, which is why the descriptor is freed last and
    // the DACL not at all.
    const auto rights = [] {
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        EXPECT_EQ(GetNamedSecurityInfoW(kFile, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                        nullptr, &descriptor),
                  ERROR_SUCCESS);
        ULONG count = 0;
        PEXPLICIT_ACCESS_W entries = nullptr;
        std::vector<ACCESS_MASK> masks;
        if (dacl && GetExplicitEntriesFromAclW(dacl, &count, &entries) == ERROR_SUCCESS)
            for (ULONG i = 0; i < count; ++i) masks.push_back(entries[i].grfAccessPermissions);
        LocalFree(entries);
        LocalFree(descriptor);
        return masks;
    };
    const std::vector<ACCESS_MASK> before = rights();
    // Without an entry to begin with, comparing two empty lists below would prove nothing.
    ASSERT_FALSE(before.empty());

    // Two rounds, because the second edit works on a file that the first one has already written,
    // and the rights must survive that as well.
    for (const char16_t* value : {u"w", u"x"}) {
        EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", value, kFile));
        EXPECT_EQ(Read(u"S", u"k"), value);
        // Masked to the two bits under test, so that other attributes of the file don't matter.
        EXPECT_EQ(GetFileAttributesW(kFile) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                  DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM});
        EXPECT_EQ(rights(), before);
    }
    // A file the write makes has none of them.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\Data\\new.ini"));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\new.ini") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
}

// Deleting what isn't there counts as success, but it must not leave an empty file behind.
TEST_F(IniTest, DeletionsOnAMissingFileCreateNothing)
{
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", nullptr, kFile));
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", nullptr, nullptr, kFile));
    bool exists = true;
    Get(&exists);
    EXPECT_FALSE(exists);
}

// The value goes through the same quote removal as a string read and is then parsed up to the
// first character that doesn't fit. Text without digits gives 0; the default is for a missing key
// or an empty value.
TEST_F(IniTest, GetIntReadsLeadingDigits)
{
    struct Row
    {
        const char* name;
        const char* line; // the line of key k in section S, or none
        INT defaultValue;
        // The result is unsigned, so "-3" comes back as 2^32 - 3 = 4294967293, and 4294967298
        // wraps to 4294967298 - 4294967296 = 2.
        UINT expected;
    } rows[] = {
        {"decimal", "k=12", 5, 12},
        {"plus sign", "k=+7", 5, 7},
        {"minus sign", "k=-3", 5, static_cast<UINT>(-3)},
        {"stops at the first other character", "k=12abc", 5, 12},
        {"no digits give 0", "k=abc", 5, 0},
        {"a blank after the sign ends the number", "k=- 1", 5, 0},
        {"no hexadecimal prefix", "k=0x10", 5, 0},
        {"quotes removed first", "k=\"42\"", 5, 42},
        {"largest value", "k=4294967295", 5, 4294967295u},
        {"wraps modulo 2^32", "k=4294967298", 5, 2},
        {"empty value gives the default", "k=", 5, 5},
        {"missing key gives the default", nullptr, -1, static_cast<UINT>(-1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rewrites the whole file for each row, so no key from an earlier row can answer. A null
        // line leaves an empty line in the section.
        Put(std::string("[S]\r\n") + (row.line ? row.line : "") + "\r\n");
        EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", row.defaultValue, kFile), row.expected);
        // The ANSI form must agree with the wide one on each row.
        EXPECT_EQ(GetPrivateProfileIntA("S", "k", row.defaultValue, "C:\\Data\\test.ini"), row.expected);
    }
}

// Whole sections are read and written as lists of lines, each ended by a NUL, with one more NUL at
// the end.
TEST_F(IniTest, SectionsAsDoubleNulLists)
{
    Put("[A]\r\n a = 1 \r\n;comment\r\nbare\r\nq=\"v\"\r\n[B]\r\n[C]\r\nc=1\r\n");
    struct Row
    {
        const char* name;
        const char16_t* section;
        DWORD size;
        // Blanks go at both ends and around '=', comments are left out, and the line without '='
        // stays. The three lines take 4 + 5 + 6 = 15 characters with their NULs, which is the
        // result; the closing NUL isn't counted.
        std::u16string expected;
        DWORD result;
    } rows[] = {
        {"lines trimmed, quotes kept", u"a", 64, {u"a=1\0bare\0q=\"v\"\0\0x", 17}, 15},
        {"cut with two NULs", u"A", 10, {u"a=1\0bare\0\0x", 11}, 8},
        {"empty section", u"B", 64, {u"\0\0x", 3}, 0},
        {"missing section", u"Z", 64, {u"\0\0x", 3}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string buf(80, u'x');
        EXPECT_EQ(GetPrivateProfileSectionW(row.section, buf.data(), row.size, kFile), row.result);
        EXPECT_EQ(buf.substr(0, row.expected.size()), row.expected);
    }
    std::u16string buf(80, u'x');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf.data(), 80, kFile), 6u);
    EXPECT_EQ(buf.substr(0, 8), std::u16string(u"A\0B\0C\0\0x", 8));

    // Replaces the lines of [A], its comment included, and keeps the header as the file spells it.
    // The literal's own NUL supplies the second one that ends the list.
    EXPECT_TRUE(WritePrivateProfileSectionW(u"a", u"x=1\0y=2\0", kFile));
    // Null data removes the section and its header.
    EXPECT_TRUE(WritePrivateProfileSectionW(u"C", nullptr, kFile));
    EXPECT_TRUE(WritePrivateProfileSectionW(u"D", u"d=4\0", kFile));
    EXPECT_EQ(Get(), "[A]\r\nx=1\r\ny=2\r\n[B]\r\n[D]\r\nd=4\r\n");
}

// A structure is stored as two hexadecimal digits for each byte, followed by one byte holding the
// sum of the data modulo 256.
TEST_F(IniTest, StructsCarryAChecksum)
{
    const BYTE data[] = {0x01, 0xAB, 0xFF};
    ASSERT_TRUE(WritePrivateProfileStructW(u"S", u"k", data, sizeof data, kFile));
    // 0x01 + 0xAB + 0xFF = 0x1AB, of which the low byte AB is the checksum.
    EXPECT_EQ(Get(), "[S]\r\nk=01ABFFAB\r\n");
    BYTE back[3] = {};
    ASSERT_TRUE(GetPrivateProfileStructW(u"S", u"k", back, sizeof back, kFile));
    EXPECT_EQ(std::vector<BYTE>(back, back + 3), std::vector<BYTE>(data, data + 3));

    struct Row
    {
        const char* name;
        const char* value;
        // The text must have exactly 2 * (size + 1) digits: size 3 needs 8, so the same text fails
        // for size 4, which needs 10, and for size 2, which needs 6.
        UINT size;
        BOOL ok;
        DWORD error;
    } rows[] = {
        {"lower case digits", "01abffab", 3, TRUE, 0},
        {"quoted", "\"01ABFFAB\"", 3, TRUE, 0},
        {"wrong checksum", "01ABFFAC", 3, FALSE, ERROR_INVALID_DATA},
        {"not a hexadecimal digit", "01ABFGAB", 3, FALSE, ERROR_INVALID_DATA},
        {"too short for the size", "01ABFFAB", 4, FALSE, ERROR_INVALID_DATA},
        {"too long for the size", "01ABFFAB", 2, FALSE, ERROR_INVALID_DATA},
        {"odd length", "01ABFFA", 3, FALSE, ERROR_INVALID_DATA},
        {"empty structure", "00", 0, TRUE, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Put(std::string("[S]\r\nk=") + row.value + "\r\n");
        // One byte more than the largest structure that is read successfully. The fill value makes
        // a partial write visible: a wrong checksum shows only at the last digits, yet no data
        // byte may have reached the caller by then.
        BYTE out[4] = {0x55, 0x55, 0x55, 0x55};
        SetLastError(0);
        EXPECT_EQ(GetPrivateProfileStructW(u"S", u"k", out, row.size, kFile), row.ok);
        EXPECT_EQ(GetLastError(), row.error);
        if (!row.ok) {
            EXPECT_EQ(std::vector<BYTE>(out, out + 4), std::vector<BYTE>(4, 0x55)) << "left untouched";
        }
    }

    SetLastError(0);
    EXPECT_FALSE(GetPrivateProfileStructW(u"S", u"missing", back, 3, kFile));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(WritePrivateProfileStructW(u"S", u"k", nullptr, 0, kFile)) << "null data deletes the key";
    EXPECT_EQ(Get(), "[S]\r\n");
}

// In code page 932 these characters take two bytes, so a cut by bytes can fall inside one. The
// half that would remain is replaced by a NUL, though the returned count still includes it.
TEST_F(IniTest, AnsiFormsNeverCutACharacterInTwo)
{
    PlvSetSetting("AnsiCodePage", "932");
    Put("[S]\r\nk=\x93\xFA\x96\x7B\r\n");
    char buf[16];
    std::fill(buf, buf + 16, 'x');
    // Size 7 leaves 5 bytes after the two closing NULs: "k=", one whole character and the first
    // half of the next. That half becomes NUL, so three NULs stand before the untouched 'x' and
    // the count is 5.
    EXPECT_EQ(GetPrivateProfileSectionA("s", buf, 7, "C:\\Data\\test.ini"), 5u);
    EXPECT_EQ(std::string(buf, 8), std::string("k=\x93\xFA\0\0\0x", 8));
    std::fill(buf, buf + 16, 'x');
    // Size 4 leaves 3 bytes for the value, which is one and a half characters; the count is 3
    // although only two bytes hold text.
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buf, 4, "C:\\Data\\test.ini"), 3u);
    EXPECT_EQ(std::string(buf, 5), std::string("\x93\xFA\0\0x", 5));
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buf, 16, "C:\\Data\\test.ini"), 4u);
    EXPECT_EQ(std::string(buf), "\x93\xFA\x96\x7B");

    EXPECT_TRUE(WritePrivateProfileStringA("\x90\xDD\x92\xE8", "Port", "10.0.0.5", "C:\\Data\\test.ini"));
    // Written through the ANSI form and read through the wide one: the section name must pass
    // through the code page to reach the same section.
    EXPECT_EQ(Read(u"\u8A2D\u5B9A", u"port"), u"10.0.0.5");
    EXPECT_TRUE(WriteProfileStringA("Setup", "AUTOSELECT", "1"));
    EXPECT_EQ(GetProfileStringA("setup", "autoselect", "", buf, 16), 1u);
    EXPECT_EQ(GetProfileIntA("Setup", "AUTOSELECT", 0), 1u);
}

// A write reads the file, changes it and stores it again. Without a lock across all three steps,
// two writers could start from the same text and the later one would drop the other's key.
TEST_F(IniTest, WritersInSeveralProcessesLoseNoKey)
{
    constexpr int kProcesses = 4;
    constexpr int kKeys = 40;
    // Gives names such as "p2k7", different for each writer and number. They are plain ASCII, so
    // widening char by char is exact.
    auto key = [](int p, int i) {
        const std::string k = "p" + std::to_string(p) + "k" + std::to_string(i);
        return std::u16string(k.begin(), k.end());
    };
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child leaves with _exit in both cases. Returning would run the rest of the tests
            // a second time, and exit would run the parent's cleanup in the copy.
            for (int i = 0; i < kKeys; ++i)
                if (!WritePrivateProfileStringW(u"Shared", key(p, i).c_str(), u"1", kFile)) ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child exits with 1 if any of its writes failed, which tells a refused write from a
        // lost key.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kKeys; ++i) EXPECT_EQ(Read(u"Shared", key(p, i).c_str()), u"1");

    // Threads of one process exclude each other in the same way.
    std::vector<std::thread> threads;
    for (int t = 0; t < kProcesses; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // are still running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kKeys; ++i)
                WritePrivateProfileStringW(u"Threads", key(t, i).c_str(), u"2", kFile);
        });
    }
    for (auto& t : threads) t.join();
    // Ample room: each thread's names take 10 * 5 + 30 * 6 = 230 characters with their NULs, so
    // four threads need 920.
    std::u16string keys(8192, u'\0');
    const DWORD n = GetPrivateProfileStringW(u"Threads", nullptr, u"", keys.data(), 8192, kFile);
    // Each listed name ends with one NUL inside the returned count, so counting NULs counts keys:
    // 4 * 40 = 160.
    EXPECT_EQ(std::count(keys.begin(), keys.begin() + n, u'\0'), kProcesses * kKeys);
}

// A reader that takes no lock must find either the old file or the new one in full, even when the
// writer is killed halfway.
TEST_F(IniTest, ReadersNeverSeeATornFile)
{
    // Long enough that a file rewritten in place would spend real time half written, which gives
    // the reader a chance to catch it.
    const std::u16string big(200000, u'a');
    const std::string withBig = "[S]\r\nk=" + std::string(big.size(), 'a') + "\r\n";
    const std::string withSmall = "[S]\r\nk=b\r\n";
    // Done before the fork so that the first read already finds one of the two accepted versions.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"b", kFile));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // This loop has no end of its own; the parent stops it with SIGKILL, so no cleanup code in
        // the child gets to run.
        for (bool flip = false;; flip = !flip)
            WritePrivateProfileStringW(u"S", u"k", flip ? big.c_str() : u"b", kFile);
    }
    for (int i = 0; i < 3000; ++i) {
        // Reads the host file directly and not through the profile API, so no lock of that API can
        // hide a torn state.
        const std::string now = Get();
        if (now != withBig && now != withSmall) ADD_FAILURE() << "torn file of " << now.size() << " bytes";
    }
    // Killed wherever it is, the writer leaves one whole version behind.
    ::kill(pid, SIGKILL);
    int status = 0;
    // Waiting until the child is gone makes sure that nothing changes the file during the last
    // read.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string last = Get();
    EXPECT_TRUE(last == withBig || last == withSmall);
}

} // namespace
