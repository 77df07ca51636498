/*
 * Checks the setting items and the two comment items by comparing the text they write. The setting
 * items go through a shared row runner. Date and time are compared through AppendAt with fixed
 * times, since Run takes the clock and can only be matched by form. The document name goes through
 * a fixture that stores it in a job record and sets the encoding in both the record and the model.
 * An empty expected text means that the item must write nothing.
 */
#include "framework/jobheader/CPjlCommand_ImageOption.h"

#include "framework/jobheader/testhelpers/item_rows.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;
using plvtest::RunItem;

// GREN has the most rows because the imager type, the two overrides and the correction setting
// decide in turn, and a later one counts only if the earlier ones let it.
TEST(CPjlCommandImageOptionTest, GradationSharpnessAndPrintMode)
{
    const auto gren = RunItem<CPjlCommand_GREN>();
    const auto emod = RunItem<CPjlCommand_EMOD>();
    const auto idft = RunItem<CPjlCommand_IDFT>();
    // A row holds its name, the item, the settings, the expected text and, where they matter, the
    // PDL kind and the job type; without these two the job is a plain PCL XL one.
    plvtest::RunItemRows({
        {"gradation on",
         gren,
         {{"pfsst_ImagerType", "Brak"}, {"GradationCorrection", "On"}},
         AttrLine("GREN", "ON")},
        {"gradation off on BrakV2",
         gren,
         {{"pfsst_ImagerType", "BrakV2"}, {"GradationCorrection", "Off"}},
         AttrLine("GREN", "OFF")},
        {"another imager: nothing", gren, {{"pfsst_ImagerType", "ZERO"}, {"GradationCorrection", "On"}}, ""},
        {"imager unreadable: the settings decide",
         gren,
         {{"GradationCorrection", "On"}},
         AttrLine("GREN", "ON")},
        {"guarantee on turns it off",
         gren,
         {{"GuaranteePrint", "On"}, {"GradationCorrection", "On"}},
         AttrLine("GREN", "OFF")},
        {"high resolution turns it off", gren, {{"ImageQuality", "HighResolution"}}, AttrLine("GREN", "OFF")},
        {"high quality keeps it",
         gren,
         {{"ImageQuality", "HighQuality"}, {"GradationCorrection", "On"}},
         AttrLine("GREN", "ON")},
        {"gradation unreadable", gren, {{"ImageQuality", "HighQuality"}}, ""},
        {"gradation in a fax job",
         gren,
         {{"GradationCorrection", "On"}},
         AttrLine("GREN", "ON"),
         kPdlKvl,
         "Fax"},
        {"gradation in a form job", gren, {{"GradationCorrection", "On"}}, "", kPdlPcl, "Form"},
        {"gradation in PostScript", gren, {{"GradationCorrection", "On"}}, "", kPdlPostScript},
        {"print mode on", emod, {{"Vireolume", "On"}}, AttrLine("EMOD", "ON"), kPdlKvl},
        {"print mode off", emod, {{"Vireolume", "Off"}}, AttrLine("EMOD", "OFF"), kPdlKvl},
        {"print mode of no row", emod, {{"Vireolume", "Auto"}}, "", kPdlKvl},
        {"no print mode in PCL XL", emod, {{"Vireolume", "On"}}, ""},
        {"sharpness none", idft, {{"Sharpness", "None"}}, AttrLine("IDFT", "1")},
        {"sharpness low", idft, {{"Sharpness", "Low"}}, AttrLine("IDFT", "2")},
        {"sharpness medium", idft, {{"Sharpness", "Medium"}}, AttrLine("IDFT", "3")},
        {"sharpness high", idft, {{"Sharpness", "High"}}, AttrLine("IDFT", "4"), kPdlKvl},
        {"sharpness of no row", idft, {{"Sharpness", "Highest"}}, ""},
        {"sharpness in a fax job", idft, {{"Sharpness", "High"}}, "", kPdlPcl, "Fax"},
    });
}

TEST(CPjlCommandImageOptionTest, DateAndTimeLines)
{
    plvtest::CTableModel model;
    CJobInfo info;
    // One item serves the whole test. It works on the same info throughout, so the job type set
    // near the end takes effect at its next Run.
    CPjlCommand_COMMENTDATE item(&model, &info);
    (void)item.Run(kPdlPcl); // the line end of the job
    // One-digit values show the zero padding, and month 2 differs from day 3 so that a swapped
    // order would be seen.
    SYSTEMTIME time{};
    time.wYear = 2025;
    time.wMonth = 2;
    time.wDay = 3;
    time.wHour = 9;
    time.wMinute = 5;
    time.wSecond = 7;
    std::string text;
    item.AppendAt(text, time);
    EXPECT_EQ(text, "@PJL COMMENT DATE=02/03/2025\n@PJL COMMENT TIME=09:05:07\n");
    time.wHour = 23;
    time.wMinute = 59;
    time.wSecond = 59;
    time.wMonth = 12;
    time.wDay = 31;
    // AppendAt adds to the text, so the first two lines must go before the next comparison.
    text.clear();
    item.AppendAt(text, time);
    EXPECT_EQ(text, "@PJL COMMENT DATE=12/31/2025\n@PJL COMMENT TIME=23:59:59\n");

    // Run takes the local time: two lines of that form, in PCL XL jobs only.
    const std::string now = item.Run(kPdlPcl);
    // regex_match has to cover the whole string, so an extra line or a missing line end fails as
    // well.
    EXPECT_TRUE(std::regex_match(now, std::regex("@PJL COMMENT DATE=\\d\\d/\\d\\d/\\d{4}\n"
                                                 "@PJL COMMENT TIME=\\d\\d:\\d\\d:\\d\\d\n")))
        << now;
    EXPECT_EQ(item.Run(kPdlKvl), "");
    EXPECT_EQ(item.Run(kPdlPostScript), "");
    ASSERT_TRUE(info.SetItemString(CJobInfo::JobType, "Form"));
    EXPECT_EQ(item.Run(kPdlPcl), "");
}

// GoogleTest makes a new fixture for each test, so the attribute set on the model in one test does
// not reach the other. Within a test the model is shared by the calls, while Dname makes a new job
// record each time.
class CCommentDnameTest : public ::testing::Test
{
protected:
    // The DNAME line for a document name stored in a record of `utf8`, the model's
    // "pfsst_PJLUTF8" following it.
    std::string Dname(const std::u16string& name, bool utf8, INT kind = kPdlPcl)
    {
        m_model.options["pfsst_PJLUTF8"] = utf8 ? "On" : "Off";
        CJobInfo info;
        info.SetUtf8(utf8);
        // EXPECT is used because a fatal ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(info.SetItemW(CJobInfo::DocumentName, name));
        const std::string text = CPjlCommand_COMMENTDNAME(&m_model, &info).Run(kind);
        EXPECT_TRUE(plvtest::IsPjlText(text, "\n", utf8));
        return text;
    }
    plvtest::CTableModel m_model;
};

TEST_F(CCommentDnameTest, TheDocumentNameInTheJobsEncoding)
{
    // With code page 1252 fixed, U+00E9 becomes the single byte E9 in the rows without UTF-8,
    // against C3 A9 in the UTF-8 rows.
    PlvSetSetting("AnsiCodePage", "1252");
    // 261 characters is the shortest length that gets cut. The long names are ASCII, so 260
    // characters are also 260 bytes. The last rows expect no line at all: a name with a line end
    // or a quote is dropped whole, not repaired.
    struct Row
    {
        const char* name;
        std::u16string document;
        bool utf8;
        std::string expected;
    } rows[] = {
        {"ASCII", u"report.txt", false, "@PJL COMMENT DNAME=report.txt\n"},
        {"unquoted, blanks kept", u"Q3 report (draft).docx", true,
         "@PJL COMMENT DNAME=Q3 report (draft).docx\n"},
        {"accents in UTF-8", u"Caf\u00E9 m\u00E9nu.pdf", true,
         "@PJL COMMENT DNAME=Caf\xC3\xA9 m\xC3\xA9nu.pdf\n"},
        {"accents in the ANSI code page", u"Caf\u00E9 m\u00E9nu.pdf", false,
         "@PJL COMMENT DNAME=Caf\xE9 m\xE9nu.pdf\n"},
        {"300 characters: the first 260", std::u16string(300, u'd'), true,
         "@PJL COMMENT DNAME=" + std::string(260, 'd') + "\n"},
        {"261 characters of a UTF-8 record", std::u16string(261, u'e'), true,
         "@PJL COMMENT DNAME=" + std::string(260, 'e') + "\n"},
        {"blanks only", u"   ", true, ""},
        {"empty", u"", false, ""},
        {"a line end", u"a\nb", true, ""},
        {"a line end in the ANSI form", u"a\r\n@PJL EOJ", false, ""},
        {"a quote", u"say \"hi\"", true, ""},
    };
    for (const auto& row : rows) {
        // Names the row in a failure message, since all rows share one expectation.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Dname(row.document, row.utf8), row.expected);
    }
}

TEST_F(CCommentDnameTest, WrittenOnlyWhereTheDeviceTakesIt)
{
    // The character check of "PJLInfo"/"ACNA": printable ASCII only.
    m_model.optionAttributes[{"PJLInfo", "ACNA", "*MinMaxSb:"}] = {"20,7E"};
    EXPECT_EQ(Dname(u"plain.txt", false), "@PJL COMMENT DNAME=plain.txt\n");
    // U+00E9 lies above 7E, and the whole name is refused rather than written without that
    // character.
    EXPECT_EQ(Dname(u"caf\u00E9.txt", false), "");
    // The same name passed above, so the PDL kind alone silences the item here.
    EXPECT_EQ(Dname(u"plain.txt", false, kPdlKvl), "");
    EXPECT_EQ(Dname(u"plain.txt", false, kPdlPostScript), "");

    // This record has a usable name, which leaves the job type as the reason for the empty text.
    CJobInfo form;
    ASSERT_TRUE(form.SetItemString(CJobInfo::DocumentName, "plain.txt"));
    ASSERT_TRUE(form.SetItemString(CJobInfo::JobType, "Form"));
    EXPECT_EQ(CPjlCommand_COMMENTDNAME(&m_model, &form).Run(kPdlPcl), "");
    CJobInfo none;
    EXPECT_EQ(CPjlCommand_COMMENTDNAME(&m_model, &none).Run(kPdlPcl), "") << "no document name";
    // With a null record the item asks for the job kind before it tests the pointer, so this call
    // also needs GetJobKind to cope with null.
    EXPECT_EQ(CPjlCommand_COMMENTDNAME(&m_model, nullptr).Run(kPdlPcl), "");
}

} // namespace
} // namespace Zqpf
