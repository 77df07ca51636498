/*
 * Checks how CPjlCommand builds the PJL text of a print job: line ends, text encoding, the refusal
 * of values that could break out of their line, string limits, and the reading of job and option
 * settings. The tests put items over the fixture's table model and job info, call the writers or
 * checks directly, and compare text, return value and code. The model option "pfsst_PJLUTF8"
 * selects UTF-8; without it the "AnsiCodePage" setting decides the bytes, so table rows set both
 * before they build their item. Many cases are table rows run in a loop, where SCOPED_TRACE names
 * the failing row.
 */
#include "framework/jobheader/CPjlCommand.h"

#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/job_texts.h"
#include "framework/jobheader/testhelpers/pjl_grammar.h"
#include "framework/jobheader/testhelpers/table_model.h"

#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

// An item of the tests: writes a fixed line, a JOBATTR line and the universal exit language.
class CTwoLines : public CPjlCommand
{
public:
    using CPjlCommand::CheckLimitedStringUtf8;
    using CPjlCommand::CPjlCommand;
    // Run returns what this override appends. The two writer calls add the line end of the current
    // PDL kind, while the exit sequence is appended raw and so ends the text without one.
    void Append(std::string& text) override
    {
        WriteLine(text, "@PJL EOJ");
        WriteAttribute(text, "TEST", "1");
        text.append("\x1B%-12345X");
    }
};

class CPjlCommandTest : public ::testing::Test
{
protected:
    // Switching off erases the option instead of storing another value, so the ANSI cases run with
    // the option absent.
    void UseUtf8(bool on)
    {
        if (on)
            m_model.options["pfsst_PJLUTF8"] = "On";
        else
            m_model.options.erase("pfsst_PJLUTF8");
    }
    // Items are given the addresses of these two members, which outlive any item declared inside a
    // test body.
    plvtest::CTableModel m_model;
    CJobInfo m_info;
};

TEST_F(CPjlCommandTest, LineEndFollowsThePdlKind)
{
    // Before any Run the item already has a kind, PostScript, and with it CR LF. Tests that call
    // the writers without a Run rely on this and expect "\r\n".
    CTwoLines item(&m_model, &m_info);
    EXPECT_EQ(item.GetPdlKind(), kPdlPostScript);
    EXPECT_EQ(item.GetLineEnd(), "\r\n");
    EXPECT_EQ(item.Run(kPdlPcl), "@PJL EOJ\n@PJL SET JOBATTR=\"@TEST=1\"\n\x1B%-12345X");
    EXPECT_EQ(item.GetPdlKind(), kPdlPcl);
    EXPECT_EQ(item.Run(kPdlKvl), "@PJL EOJ\n@PJL SET JOBATTR=\"@TEST=1\"\n\x1B%-12345X");
    // The third Run on the same item shows that the kind is set anew by each Run and that the
    // returned text starts empty: nothing of the PCL or KVL output is carried over.
    EXPECT_EQ(item.Run(kPdlPostScript), "@PJL EOJ\r\n@PJL SET JOBATTR=\"@TEST=1\"\r\n\x1B%-12345X");

    CTwoLines ps(&m_model, &m_info);
    EXPECT_EQ(ps.RunPostScript(), "@PJL EOJ\r\n@PJL SET JOBATTR=\"@TEST=1\"\r\n\x1B%-12345X");
    EXPECT_EQ(ps.GetPdlKind(), kPdlPostScript);
    const INT sheets = 3;
    // CTwoLines makes no use of the sheet count, so the text must equal that of a plain Run with
    // the PCL kind.
    EXPECT_EQ(ps.RunWithSheetCount(kPdlPcl, &sheets), "@PJL EOJ\n@PJL SET JOBATTR=\"@TEST=1\"\n\x1B%-12345X");

    CPjlCommand base(&m_model, &m_info);
    EXPECT_EQ(base.Run(kPdlPcl), "") << "the base writes nothing";
}

TEST_F(CPjlCommandTest, WritersInBothEncodings)
{
    const std::u16string japanese = u"\u65E5\u672C";
    // In UTF-16 this is two code units but one character, so UTF-8 must give a single four-byte
    // sequence, and code page 932, which lacks it, one "?" and not two.
    const std::u16string pair = u"\U00020BB7"; // outside the BMP: a surrogate pair
    struct Row
    {
        const char* name;
        bool utf8;
        const char* ansiCodePage;
        std::u16string value;
        std::string encoded;
    } rows[] = {
        {"Japanese, UTF-8", true, "1252", japanese, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"Japanese, code page 932", false, "932", japanese, "\x93\xFA\x96\x7B"},
        {"Japanese, code page 1252", false, "1252", japanese, "??"},
        {"surrogate pair, UTF-8", true, "932", pair, "\xF0\xA0\xAE\xB7"},
        {"surrogate pair, code page 932", false, "932", pair, "?"},
        {"accent, code page 1252", false, "1252", u"caf\u00E9", "caf\xE9"},
        {"a look-alike quote is not mapped to a quote", false, "1252", u"a\uFF02b", "a?b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        UseUtf8(row.utf8);
        CPjlCommand item(&m_model, &m_info);
        // Stops the test here if the option did not take effect, since the byte comparisons below
        // would then be made against the wrong encoding.
        ASSERT_EQ(item.IsUtf8(), row.utf8);
        // Run is called for its effect on the line end: it switches the item to PCL, so the lines
        // below end in "\n". The base writes nothing, so the result can be dropped.
        item.Run(kPdlPcl);
        // Text that is already there must survive, which shows that the writers append to the
        // string and do not replace it.
        std::string text = "before\n";
        EXPECT_TRUE(item.WriteAttributeW(text, "CNAM", row.value));
        EXPECT_TRUE(item.WriteJobNameLine(text, row.value));
        EXPECT_TRUE(plvtest::BytesEqual(text, "before\n@PJL SET JOBATTR=\"@CNAM=" + row.encoded +
                                                  "\"\n@PJL SET JOBNAME=\"" + row.encoded + "\"\n"));
    }
}

TEST_F(CPjlCommandTest, LineFormsOfTheWriters)
{
    CPjlCommand item(&m_model, &m_info);
    std::string text;
    // The last argument decides whether the value is put in quotes: false gives HOLD=STORE, true
    // gives USERNAME="jo smith".
    EXPECT_TRUE(item.WriteSetLine(text, "HOLD", "STORE", false));
    EXPECT_TRUE(item.WriteSetLine(text, "USERNAME", "jo smith", true));
    EXPECT_TRUE(item.WriteAttribute(text, "JOEP", ""));
    // An empty raw attribute has neither name nor value, so it is refused and adds no line. An
    // empty value after a name is different: the JOEP line above is written as "@JOEP=".
    EXPECT_FALSE(item.WriteRawAttribute(text, ""));
    EXPECT_TRUE(item.WriteRawAttribute(text, "@JOAU=owner"));
    EXPECT_EQ(text, "@PJL SET HOLD=STORE\r\n"
                    "@PJL SET USERNAME=\"jo smith\"\r\n"
                    "@PJL SET JOBATTR=\"@JOEP=\"\r\n"
                    "@PJL SET JOBATTR=\"@JOAU=owner\"\r\n");

    // Long values are written whole: no line buffer cuts them.
    const std::string longValue(5000, 'v');
    std::string line;
    EXPECT_TRUE(item.WriteAttribute(line, "ACNA", longValue));
    EXPECT_EQ(line, "@PJL SET JOBATTR=\"@ACNA=" + longValue + "\"\r\n");
}

TEST_F(CPjlCommandTest, NoValueStartsACommandOfItsOwn)
{
    // A document name and a user name that try to end the line or the quoted text.
    const std::u16string document = u"report\"\r\n@PJL SET HOLD=OFF\r\n@PJL SET JOBATTR=\"@X=";
    const std::u16string user = u"jo\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL";
    // Two literals need care. The NUL row passes the length 3, because a string built from the
    // bare pointer would end at the NUL. The delete row is split after \x7F, because a "b"
    // directly behind it would be read as another hex digit.
    struct Row
    {
        const char* name;
        std::u16string value;
        bool safe;
    } rows[] = {
        {"document name with a quote and line ends", document, false},
        {"user name with the universal exit", user, false},
        {"quote", u"a\"b", false},
        {"line feed", u"a\nb", false},
        {"carriage return", u"a\rb", false},
        {"tab", u"a\tb", false},
        {"NUL", std::u16string(u"a\0b", 3), false},
        {"delete",
         u"a\x7F"
         u"b",
         false},
        {"C1 control", u"a\u0085b", false},
        {"plain", u"Quarterly report (final) = 100%", true},
        {"Japanese", u"\u65E5\u672C\u8A9E", true},
        {"a look-alike quote", u"\uFF02", true},
    };
    // Each value is judged under both encodings, and the wide writers must give the same verdict
    // in both.
    for (const bool utf8 : {false, true}) {
        UseUtf8(utf8);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (utf8 ? ", UTF-8" : ", ANSI"));
            CPjlCommand item(&m_model, &m_info);
            std::string text;
            // The check and the two wide writers have to agree, so a caller may test a value first
            // and rely on the writer to reach the same answer.
            EXPECT_EQ(CPjlCommand::IsPjlSafeValueW(row.value), row.safe);
            EXPECT_EQ(item.WriteAttributeW(text, "LUNA", row.value), row.safe);
            EXPECT_EQ(item.WriteJobNameLine(text, row.value), row.safe);
            if (!row.safe) {
                EXPECT_EQ(text, "") << "nothing reaches the stream";
            }
            // The narrow writers take the value in the job's encoding and judge it alike.
            bool ascii = true;
            // Below 0x80 a UTF-16 unit and its byte have the same value, so those rows can be
            // copied unit by unit; the others need a real conversion.
            for (const char16_t c : row.value) ascii = ascii && c < 0x80;
            std::string narrow(row.value.begin(), row.value.end()); // an ASCII row as bytes
            bool lost = false;
            // A lossy result has to be skipped as well. If a control character turned into "?",
            // the narrow value would be harmless and would no longer match the verdict of its row.
            // The short-circuit on ascii keeps the copied bytes as they are.
            if (!ascii && (!ConvertToCodePage(row.value, utf8 ? CP_UTF8 : CP_ACP, narrow, &lost) || lost))
                continue; // no such value in this encoding
            // A fresh string collects the output of the three narrow writers, so one comparison
            // below covers all four calls.
            std::string lines;
            EXPECT_EQ(item.IsPjlSafeValue(narrow), row.safe);
            EXPECT_EQ(item.WriteAttribute(lines, "LUNA", narrow), row.safe);
            EXPECT_EQ(item.WriteSetLine(lines, "USERNAME", narrow, true), row.safe);
            EXPECT_EQ(item.WriteSetLine(lines, "HOLD", narrow, false), row.safe);
            EXPECT_EQ(item.WriteRawAttribute(lines, narrow), row.safe);
            if (row.safe) {
                // For a good value the four lines are checked by the grammar helper as a whole,
                // with CR LF because no Run has changed the kind.
                EXPECT_TRUE(plvtest::IsPjlText(lines, "\r\n", utf8)) << lines;
            } else {
                EXPECT_EQ(lines, "");
            }
        }
    }

    // Narrow bytes are read as the job's encoding reads them; a line left out says why in those
    // terms.
    struct Bytes
    {
        const char* name;
        bool utf8;
        const char* ansiCodePage;
        std::string value;
        bool safe;
        const char* reason;
    };
    // The same bytes can be good or bad depending on the encoding. C2 85 is the single control
    // U+0085 in UTF-8 but two printable characters in code page 1252. The C1 range ends at U+009F,
    // so C2 9F is refused and C2 A0 is accepted. As above, literals are split where a following
    // "b" would extend the hex escape.
    const Bytes bytes[] = {
        {"a C1 control in UTF-8", true, "1252",
         "a\xC2\x85"
         "b",
         false, "the control character U+0085"},
        {"the last C1 control", true, "1252", "\xC2\x9F", false, "the control character U+009F"},
        {"the first character after them", true, "1252", "\xC2\xA0", true, ""},
        {"no UTF-8: a lone continuation byte", true, "1252",
         "a\x85"
         "b",
         false, "bytes that do not read as text"},
        {"no UTF-8: a cut sequence", true, "1252", "a\xE6\x97", false, "bytes that do not read as text"},
        {"the same bytes in an ANSI job read as characters", false, "1252",
         "a\xC2\x85"
         "b",
         true, ""},
        {"an undefined byte of the ANSI code page reads as a C1 control", false, "1252", "a\x81", false,
         "the control character U+0081"},
        {"a double-byte character's trail byte is never a quote or a control", false, "932",
         "\x93\xFA\x96\x7B\x81\x40", true, ""},
    };
    for (const Bytes& row : bytes) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        UseUtf8(row.utf8);
        CPjlCommand item(&m_model, &m_info);
        std::string text;
        EXPECT_EQ(item.IsPjlSafeValue(row.value), row.safe);
        EXPECT_EQ(item.WriteSetLine(text, "USERNAME", row.value, true), row.safe);
        // For a good value the reason is the empty string, which is what the accepted rows hold.
        EXPECT_EQ(item.UnsafeReason(row.value), row.reason);
        if (!row.safe) {
            // Exactly one entry is expected although the value was judged three times: the refused
            // WriteSetLine records it, while IsPjlSafeValue and UnsafeReason leave the list alone.
            // The assertion also guards front(), which must not be called on an empty list.
            ASSERT_EQ(item.GetLeftOutLines().size(), 1u);
            EXPECT_EQ(item.GetLeftOutLines().front().character, row.reason);
        }
        // The tests' grammar check refuses the line such a value would make.
        EXPECT_EQ(plvtest::IsPjlText("@PJL SET USERNAME=\"" + row.value + "\"\r\n", "\r\n", row.utf8),
                  row.safe);
    }
}

// Each line a writer leaves out is recorded with the line it would have begun and the first
// character that kept it out, so that the job's maker can say why a line is missing.
TEST_F(CPjlCommandTest, ALeftOutLineNamesItsLineAndCharacter)
{
    // Where a value holds several bad characters, the first one is reported: u"a\rb\"" has a CR
    // before its quote, so CR is named.
    struct Row
    {
        const char* name;
        std::u16string value;
        const char* character;
        // False for the C1 row, because copying U+0085 into a char gives the lone byte 0x85, whose
        // meaning depends on the encoding, and not a faithful narrow form of the value.
        bool narrow; // the narrow writers refuse it too
    } rows[] = {
        {"quote", u"jo\"x", "a double quote", true},
        {"carriage return first", u"a\rb\"", "CR (U+000D)", true},
        {"escape", u"\x1B%-12345X", "ESC (U+001B)", true},
        {"tab", u"a\tb", "TAB (U+0009)", true},
        {"delete", u"a\u007Fb", "the control character U+007F", true},
        {"C1 control", u"a\u0085b", "the control character U+0085", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CPjlCommand item(&m_model, &m_info);
        std::string text;
        EXPECT_FALSE(item.WriteAttributeW(text, "JOEN", row.value));
        EXPECT_FALSE(item.WriteJobNameLine(text, row.value));
        // A recorded line stops before the "=" that leads to the value, so the refused text itself
        // does not appear in it. For an attribute it includes the opening quote and the
        // attribute's name.
        std::vector<std::string> expected{"@PJL SET JOBATTR=\"@JOEN", "@PJL SET JOBNAME"};
        if (row.narrow) {
            const std::string narrow(row.value.begin(), row.value.end()); // ASCII rows
            EXPECT_FALSE(item.WriteSetLine(text, "USERNAME", narrow, true));
            EXPECT_FALSE(item.WriteAttribute(text, "ACNA", narrow));
            // The raw writer receives name and value as one string, yet the record must end at the
            // name: "@LUNA=jo\"x" is listed with "@LUNA".
            EXPECT_FALSE(item.WriteRawAttribute(text, "@LUNA=" + narrow));
            expected.insert(expected.end(),
                            {"@PJL SET USERNAME", "@PJL SET JOBATTR=\"@ACNA", "@PJL SET JOBATTR=\"@LUNA"});
        }
        EXPECT_EQ(text, "");
        const auto& leftOut = item.GetLeftOutLines();
        std::vector<std::string> lines;
        for (const auto& line : leftOut) {
            lines.push_back(line.line);
            EXPECT_EQ(line.character, row.character) << line.line;
        }
        // Comparing whole vectors also fixes the order: entries stand in the order of the refused
        // calls, and they add up over the life of the item.
        EXPECT_EQ(lines, expected);
    }
    // A new item starts with an empty list, and a line that was written must leave it empty.
    CPjlCommand item(&m_model, &m_info);
    std::string text;
    EXPECT_TRUE(item.WriteSetLine(text, "USERNAME", "jo", true));
    EXPECT_TRUE(item.GetLeftOutLines().empty());
    EXPECT_EQ(CPjlCommand::UnsafeCharacterName("plain text"), "");
}

TEST_F(CPjlCommandTest, StringLimitTable)
{
    const std::u16string smile = u"\U0001F600";
    // The result and the code are separate answers. An empty host name in an ANSI job is refused
    // while the code stays kStringOk, so a caller has to look at the return value and not at the
    // code alone.
    struct Row
    {
        const char* name;
        bool utf8;
        const char* ansiCodePage;
        WORD id;
        std::u16string text;
        bool ok;
        INT code;
        // The text after the check. It differs from the input where an accepted string was cut;
        // refused strings come back unchanged. In UTF-16 units, 63 letters and a surrogate pair
        // make 65, so a limit of 64 drops the whole pair and leaves 63. In code page 932, "a" and
        // 31 kana take 1 + 62 = 63 bytes, and one more kana would make 65.
        std::u16string after;
    } rows[] = {
        {"host name, UTF-8, empty", true, "1252", kLimitHostName, u"", false, kStringEmpty, u""},
        {"host name, UTF-8, 40 characters: no limit", true, "1252", kLimitHostName, std::u16string(40, u'h'),
         true, kStringOk, std::u16string(40, u'h')},
        {"host name, ANSI, empty", false, "1252", kLimitHostName, u"", false, kStringOk, u""},
        {"host name, ANSI, 40 characters", false, "1252", kLimitHostName, std::u16string(40, u'h'), false,
         kStringTooLong, std::u16string(40, u'h')},
        {"host name, ANSI, 32 characters", false, "1252", kLimitHostName, std::u16string(32, u'h'), true,
         kStringOk, std::u16string(32, u'h')},
        {"host name, blanks allowed", true, "1252", kLimitHostName, u"   ", true, kStringOk, u"   "},
        {"owner, UTF-8, blanks", true, "1252", kLimitJobOwnerName, u" \u3000", false, kStringBadChars,
         u" \u3000"},
        {"owner, ANSI, blanks", false, "1252", kLimitJobOwnerName, u"   ", false, kStringBadChars, u"   "},
        {"owner, ANSI Shift-JIS blanks", false, "932", kLimitJobOwnerName, u" \u3000", false, kStringBadChars,
         u" \u3000"},
        {"job name, UTF-8, cut", true, "1252", kLimitJobName, std::u16string(100, u'j'), true, kStringOk,
         std::u16string(64, u'j')},
        {"job name, ANSI, cut", false, "1252", kLimitJobName, std::u16string(100, u'j'), true, kStringOk,
         std::u16string(64, u'j')},
        {"job name, UTF-8, cut before a surrogate pair", true, "1252", kLimitJobName,
         std::u16string(63, u'j') + smile + u"x", true, kStringOk, std::u16string(63, u'j')},
        {"job name, ANSI, cut by double-byte characters", false, "932", kLimitJobName,
         u"a" + std::u16string(40, u'\u3042'), true, kStringOk, u"a" + std::u16string(31, u'\u3042')},
        {"job name, UTF-8, control character", true, "1252", kLimitJobName, u"a\tb", false, kStringBadChars,
         u"a\tb"},
        {"job name, ANSI, no counterpart", false, "1252", kLimitJobName, u"\u65E5", false, kStringBadChars,
         u"\u65E5"},
        {"job name, UTF-8, no counterpart is printable", true, "1252", kLimitJobName, u"\u65E5", true,
         kStringOk, u"\u65E5"},
        {"document name keeps 260", true, "1252", kLimitDocumentName, std::u16string(300, u'd'), true,
         kStringOk, std::u16string(260, u'd')},
        {"unknown id: only the characters", true, "1252", 99, std::u16string(500, u'u'), true, kStringOk,
         std::u16string(500, u'u')},
        {"unknown id, ANSI, empty is refused with code 0", false, "1252", 99, u"", false, kStringOk, u""},
        {"unknown id, control character", true, "1252", 99, u"\x1B", false, kStringBadChars, u"\x1B"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        UseUtf8(row.utf8);
        const CPjlCommand item(&m_model, &m_info);
        std::u16string text = row.text;
        // Starts at -1 so that a check which forgets to set the code cannot pass for kStringOk.
        INT code = -1;
        EXPECT_EQ(item.CheckLimitedString(row.id, text, code), row.ok);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(text, row.after);
    }
}

// The rows show how the flags combine. Length-only wins over the cut flag, so "abcde" with a
// maximum of 4 is refused and not shortened. Without either flag the maximum is not applied. The
// minimum is tested after the cut: "abcd" cut to 2 leaves "ab", which is below 3. A string cut
// down to nothing is an error even without kStringEmptyIsError.
TEST_F(CPjlCommandTest, Utf8LimitCheckByFlag)
{
    struct Row
    {
        const char* name;
        DWORD flags;
        WORD minimum, maximum;
        std::u16string text;
        bool ok;
        INT code;
        std::u16string after;
    } rows[] = {
        {"empty, not an error", 0, 0, 4, u"", true, kStringOk, u""},
        {"empty is an error", kStringEmptyIsError, 0, 4, u"", false, kStringEmpty, u""},
        {"length only, fits", kStringLengthOnly, 0, 4, u"a\tbc", true, kStringOk, u"a\tbc"},
        {"length only, too long", kStringLengthOnly | kStringCutToMaximum, 0, 4, u"abcde", false,
         kStringTooLong, u"abcde"},
        {"no maximum without a cut", 0, 0, 4, u"abcdefgh", true, kStringOk, u"abcdefgh"},
        {"cut", kStringCutToMaximum, 0, 4, u"abcdefgh", true, kStringOk, u"abcd"},
        {"cut to nothing", kStringCutToMaximum, 0, 1, u"\U0001F600", false, kStringEmpty, u""},
        {"cut to a maximum of 0", kStringCutToMaximum, 0, 0, u"abc", false, kStringEmpty, u""},
        {"blank", kStringBlankIsError, 0, 4, u"\u3000", false, kStringBadChars, u"\u3000"},
        {"too short", 0, 3, 0, u"ab", false, kStringTooShort, u"ab"},
        {"too short after a cut", kStringCutToMaximum, 3, 2, u"abcd", false, kStringTooShort, u"ab"},
    };
    // CTwoLines is used because its using-declaration makes CheckLimitedStringUtf8 callable from
    // here.
    CTwoLines item(&m_model, &m_info);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string text = row.text;
        INT code = -1;
        EXPECT_EQ(item.CheckLimitedStringUtf8(text, row.flags, row.minimum, row.maximum, code), row.ok);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(text, row.after);
    }
}

TEST_F(CPjlCommandTest, SetLimitMaxChangesOnlyThatItemsTable)
{
    CPjlCommand item(&m_model, &m_info);
    const CPjlCommand other(&m_model, &m_info);
    EXPECT_TRUE(item.SetLimitMax(kLimitHostName, 10));
    // No entry has the id 5, so nothing is changed and the call reports false.
    EXPECT_FALSE(item.SetLimitMax(5, 10));
    EXPECT_FALSE(item.SetLimitMax(0, 10)) << "the end entry is no entry";
    EXPECT_EQ(item.GetLimit(kLimitHostName).maximum, 10);
    // Changing the maximum must leave the entry's flags as they were.
    EXPECT_EQ(item.GetLimit(kLimitHostName).flags, 0x0008000Fu);
    // The second item still has 32, so each item works on limits of its own and not on a shared
    // table.
    EXPECT_EQ(other.GetLimit(kLimitHostName).maximum, 32);
    EXPECT_EQ(item.GetLimit(42).id, 0) << "an unknown id gives the end entry";
    // One character more than the new maximum of 10. The option for UTF-8 is not set here, which
    // matters: the host name has no upper limit in a UTF-8 job, as the limit table test shows.
    std::u16string name(11, u'h');
    INT code = 0;
    EXPECT_FALSE(item.CheckLimitedString(kLimitHostName, name, code));
    EXPECT_EQ(code, kStringTooLong);
}

TEST_F(CPjlCommandTest, IsPrintableInAnsiCodePage)
{
    struct Row
    {
        const char* name;
        const char* ansiCodePage;
        std::u16string text;
        bool printable;
    } rows[] = {
        {"ASCII", "1252", u"Host 1 (a=b)", true},
        {"empty", "1252", u"", true},
        {"accent", "1252", u"caf\u00E9", true},
        {"tab", "1252", u"a\tb", false},
        {"delete", "1252", u"\x7F", false},
        {"euro sign is 0x80", "1252", u"\u20AC", false},
        {"no-break space is 0xA0", "1252", u"\u00A0", false},
        {"no counterpart becomes a question mark", "1252", u"\u65E5", true},
        {"double-byte characters", "932", u"\u65E5\u672C", true},
        {"half-width katakana", "932", u"\uFF71", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        EXPECT_EQ(CPjlCommand::IsPrintableInAnsiCodePage(row.text), row.printable);
    }
}

TEST_F(CPjlCommandTest, JobKindAndOptionReads)
{
    // Names are matched with their exact case, so "fax" is not Fax. An unknown name and a missing
    // one both fall back to NormalPrint.
    struct Row
    {
        const char* type; // null: JobType not set
        JobKind kind;
    } rows[] = {
        {"NormalPrint", JobKind::NormalPrint},
        {"SecurePrint", JobKind::SecurePrint},
        {"SamplePrint", JobKind::SamplePrint},
        {"DelayedPrint", JobKind::DelayedPrint},
        {"Fax", JobKind::Fax},
        {"SaveToMailBox", JobKind::SaveToMailBox},
        {"Form", JobKind::Form},
        {"fax", JobKind::NormalPrint},
        {"Other", JobKind::NormalPrint},
        {nullptr, JobKind::NormalPrint},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type ? row.type : "not set");
        // A job info per row keeps the row without a type truly unset; a shared one would still
        // hold the type of the row before.
        CJobInfo info;
        if (row.type) {
            ASSERT_TRUE(info.SetItemString(CJobInfo::JobType, row.type));
        }
        EXPECT_EQ(CPjlCommand(&m_model, &info).GetJobKind(), row.kind);
    }
    // A null job info is accepted and gives the same fallback as a missing type.
    EXPECT_EQ(CPjlCommand(&m_model, nullptr).GetJobKind(), JobKind::NormalPrint);

    m_model.options["BannerSheet"] = "Printer";
    // This feature has no entry among the options, so the read falls back to its "DefaultOption"
    // attribute and takes the first of the listed values, "NoShift".
    m_model.featureAttributes[{"TabMarginShift", "DefaultOption"}] = {"NoShift", "Other"};
    const CPjlCommand item(&m_model, &m_info);
    std::string value;
    EXPECT_TRUE(item.GetOptionOrDefault("BannerSheet", value));
    EXPECT_EQ(value, "Printer");
    EXPECT_TRUE(item.GetOptionOrDefault("TabMarginShift", value));
    EXPECT_EQ(value, "NoShift");
    EXPECT_FALSE(item.GetOptionOrDefault("Unknown", value));
    EXPECT_TRUE(item.IsOptionValue("BannerSheet", "Printer"));
    EXPECT_FALSE(item.IsOptionValue("BannerSheet", "printer")) << "compared exactly";
    // An option that cannot be read matches nothing, not even the empty string, so a missing
    // option is not mistaken for an empty one.
    EXPECT_FALSE(item.IsOptionValue("Unknown", ""));

    // Without a model the reads fail quietly: the job counts as ANSI and no option is found.
    const CPjlCommand noModel(nullptr, nullptr);
    EXPECT_FALSE(noModel.IsUtf8());
    EXPECT_FALSE(noModel.GetOptionOrDefault("BannerSheet", value));

    m_model.options["pfsst_PJLUTF8"] = "on";
    EXPECT_FALSE(CPjlCommand(&m_model, &m_info).IsUtf8()) << "only \"On\" switches UTF-8 on";
}

} // namespace
} // namespace Zqpf
