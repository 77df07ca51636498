/*
 * Checks the lines that the JOBNAME, ACNA, JOBOFFSET and MDOC items write, by running an item
 * against a hand-filled model and comparing its exact text. The two name items share a fixture
 * that holds the length limits; a row lays its options over a copy of that model and puts its job
 * type and document name into a new job info. JOBOFFSET and MDOC go through the shared row runner,
 * and the paper rules of JOBOFFSET through a model built from a small description text. An empty
 * expected string means that the item must write nothing.
 */
#include "framework/jobheader/CPjlCommand_JobName.h"

#include "framework/jobheader/testhelpers/item_rows.h"
#include "framework/jobheader/testhelpers/macro_model.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;
using plvtest::SetLine;

// The macros of offset stacking: a list of paper types (empty while "OffsetList" is "Empty")
// and one of output sizes.
constexpr std::string_view kOffsetMacros = R"(
*ConstraintMacro: CM_PaperType_CanOffset_OutputMethod
{
    *Switch: OffsetList
    {
        *Case: Empty
        {
            *Return: LIST()
        }
    }
    *Return: LIST(Plain,Recycled)
}
*ConstraintMacro: CM_PaperSize_CanOffset_OutputMethod
{
    *Return: LIST(A4,Letter)
}
)";

// One job and the text expected for it. A null job type leaves the item unset, which stands for a
// normal job, and an empty document name is likewise not set at all rather than set to an empty
// text.
struct NameRow
{
    const char* name;
    std::map<std::string, std::string> options;
    const char* jobType;
    std::string document;
    std::string expected;
};

class CJobNameItemsTest : public ::testing::Test
{
protected:
    // The two groups of attributes get different limits so that the result tells which one was
    // used: "Quarterly" becomes "Quarterl" with 8 and "Quart" with 5. A test may add or erase
    // attributes after this, since the fixture is built anew for the next test.
    void SetUp() override
    {
        m_model.optionAttributes[{"PJLInfo", "JOBNAME", "*MaxLength:"}] = {"8"};
        m_model.optionAttributes[{"PJLInfo", "ACNA", "*MaxLength:"}] = {"8"};
        m_model.optionAttributes[{"MFPJLInfo_Ponly", "JOBNAME", "*MaxLength:"}] = {"5"};
        m_model.optionAttributes[{"MFPJLInfo_Ponly", "ACNA", "*MaxLength:"}] = {"5"};
    }
    // Runs one item for a row and returns its text for the caller to compare. Besides that
    // comparison, the text must pass the PJL grammar check with the line end of the page language
    // and the encoding the model is set to.
    template <typename Item> std::string Run(const NameRow& row, INT kind = kPdlPcl)
    {
        // The row works on a copy, so its options cannot reach the next row, while attributes that
        // a test changed in m_model beforehand are still seen.
        plvtest::CTableModel model = m_model;
        for (const auto& [feature, option] : row.options) model.options[feature] = option;
        CJobInfo info;
        if (row.jobType) {
            EXPECT_TRUE(info.SetItemString(CJobInfo::JobType, row.jobType));
        }
        if (!row.document.empty()) {
            EXPECT_TRUE(info.SetItemString(CJobInfo::DocumentName, row.document));
        }
        const std::string written = Item(&model, &info).Run(kind);
        // The encoding is asked of the copy and not of m_model, because "pfsst_PJLUTF8" may have
        // come from the row's options.
        EXPECT_TRUE(plvtest::IsPjlText(written, plvtest::LineEndOf(kind), model.IsPjlUtf8())) << written;
        return written;
    }

    plvtest::CTableModel m_model;
};

TEST_F(CJobNameItemsTest, TheStoredJobsName)
{
    const NameRow rows[] = {
        {"a normal job never gets one",
         {{"RetrieveDocType", "Manual"}, {"RetrieveDocName", "Keep"}},
         nullptr,
         "Report",
         ""},
        {"a fax job neither", {}, "Fax", "Report", ""},
        {"the user's name for a secure job",
         {{"RetrieveDocType", "Manual"}, {"RetrieveDocName", "Keep me"}},
         "SecurePrint",
         "Report",
         "@PJL SET JOBNAME=\"Keep me\"\n"},
        {"the user's name must pass the text checks",
         {{"RetrieveDocType", "Manual"}, {"RetrieveDocName", "K\xC3\xA9"}},
         "SecurePrint",
         "Report",
         ""},
        {"the document name otherwise", {}, "SamplePrint", "Report", "@PJL SET JOBNAME=\"Report\"\n"},
        {"a mailbox job",
         {{"RetrieveDocType", "Auto"}},
         "SaveToMailBox",
         "Report",
         "@PJL SET JOBNAME=\"Report\"\n"},
        {"cut to the maximum off a printer-type device",
         {},
         "DelayedPrint",
         "Quarterly",
         "@PJL SET JOBNAME=\"Quarterl\"\n"},
        {"dropped whole on a printer-type device",
         {{"pfsst_DeviceType", "Printer"}},
         "DelayedPrint",
         "Quarterly",
         ""},
        {"the printer-only rule cuts to its own maximum",
         {{"pfsst_DeviceType", "Printer"}, {"pfsst_PJLDocNameSameAsMF_Ponly", "True"}},
         "DelayedPrint",
         "Quarterly",
         "@PJL SET JOBNAME=\"Quart\"\n"},
        {"no document name", {}, "SecurePrint", "", ""},
    };
    // The range is hexadecimal, space to tilde. The two bytes C3 and A9 in the row with the user's
    // name lie above 7E, so that row gets no line, and the document name "Report" does not step in
    // for it.
    m_model.optionAttributes[{"PJLInfo", "JOBNAME", "*MinMaxSb:"}] = {"20,7E"};
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Run<CPjlCommand_JOBNAME>(row), row.expected);
    }
    // With the limit gone, even "Report", which would fit in 8, gives no line: a missing maximum
    // does not mean an unlimited name.
    m_model.optionAttributes.erase({"PJLInfo", "JOBNAME", "*MaxLength:"});
    EXPECT_EQ(Run<CPjlCommand_JOBNAME>({"", {}, "SecurePrint", "Report", ""}), "") << "no maximum, no line";
}

// ACNA takes the document name for a fax job and a normal job alike, where JOBNAME wrote nothing.
// The rows then separate the three outcomes for a long name: dropped, written because it just
// fits, or cut.
TEST_F(CJobNameItemsTest, TheDocumentNameAttribute)
{
    // The line feed is the tenth character of "Quarterly\nplan", so a cut to 8 would leave the
    // clean text "Quarterl". The empty result therefore shows that the characters are checked
    // before the cut. "ExactlyNine" has 11 characters: on a printer-type device it is dropped, but
    // with UTF-8 on it is cut to "ExactlyN".
    const NameRow rows[] = {
        {"the document name, for every job kind", {}, "Fax", "Report", AttrLine("ACNA", "Report")},
        {"a line feed drops the name, though the cut would remove it", {}, nullptr, "Quarterly\nplan", ""},
        {"a name longer than the maximum on a printer-type device",
         {{"pfsst_DeviceType", "Printer"}},
         nullptr,
         "ExactlyNine",
         ""},
        {"eight characters fit",
         {{"pfsst_DeviceType", "Printer"}},
         nullptr,
         "Exactly8",
         AttrLine("ACNA", "Exactly8")},
        {"in UTF-8 the name is cut",
         {{"pfsst_DeviceType", "Printer"}, {"pfsst_PJLUTF8", "On"}},
         nullptr,
         "ExactlyNine",
         AttrLine("ACNA", "ExactlyN")},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Run<CPjlCommand_ACNA>(row), row.expected);
    }
    // AttrLine ends its line with a line feed unless told otherwise; PostScript jobs use carriage
    // return and line feed, so the end is passed here.
    EXPECT_EQ(Run<CPjlCommand_ACNA>({"", {}, nullptr, "Report", ""}, kPdlPostScript),
              AttrLine("ACNA", "Report", "\r\n"))
        << "in a PostScript job too";
}

// An account name handed over in the job info replaces the document name, provided that its flag
// is set. The three job infos cover an override that is used, one that is too long, and one whose
// flag is missing.
TEST_F(CJobNameItemsTest, TheRenderingSidesAccountNameOverride)
{
    // Sets both halves of an override, the flag and the text. The assertions sit in a lambda, so a
    // failing one leaves the lambda and not the test.
    const auto withOverride = [](CJobInfo& info, const std::string& text) {
        const WORD flags = 0x40; // the override of the account name
        ASSERT_TRUE(info.SetItemData(CJobInfo::OverrideFlags, &flags, sizeof(flags)));
        ASSERT_TRUE(info.SetItemString(CJobInfo::AccountNameOverride, text));
    };
    // The lower-case override would fail this range and the limit of 8 if either were applied to
    // it, while the document name "DOC" passes both. So the results below can be traced to the
    // override alone.
    m_model.optionAttributes[{"PJLInfo", "ACNA", "*MinMaxSb:"}] = {"41,5A"}; // capitals only
    CJobInfo info;
    ASSERT_TRUE(info.SetItemString(CJobInfo::JobType, "Fax"));
    ASSERT_TRUE(info.SetItemString(CJobInfo::DocumentName, "DOC"));
    withOverride(info, "account name beyond eight");
    EXPECT_EQ(CPjlCommand_ACNA(&m_model, &info).Run(kPdlPcl), AttrLine("ACNA", "account name beyond eight"))
        << "as it is, for a fax job too: no limit and no character check";
    // Storing 300 characters succeeds, so it is the item that refuses them. "DOC" would be a valid
    // name, which makes the empty result proof that there is no fallback.
    CJobInfo tooLong;
    ASSERT_TRUE(tooLong.SetItemString(CJobInfo::DocumentName, "DOC"));
    withOverride(tooLong, std::string(300, 'a'));
    EXPECT_EQ(CPjlCommand_ACNA(&m_model, &tooLong).Run(kPdlPcl), "")
        << "an override beyond the name's buffer: neither cut nor replaced by the document name";
    // The text is stored but the flags are not, so the override must be ignored.
    CJobInfo plain;
    ASSERT_TRUE(plain.SetItemString(CJobInfo::DocumentName, "DOC"));
    ASSERT_TRUE(plain.SetItemString(CJobInfo::AccountNameOverride, "not allowed"));
    EXPECT_EQ(CPjlCommand_ACNA(&m_model, &plain).Run(kPdlPcl), AttrLine("ACNA", "DOC"))
        << "without its override bit the document name is used";
}

// Goes through the offset choices first, then through the settings that turn a chosen offset off,
// and last through the lists in the description. A ruled-out offset still writes lines, those of
// "off"; an unknown choice or a fax job writes none.
TEST(CJobOffsetItemTest, OffsetStackingAndWhatRulesItOut)
{
    const auto item = plvtest::RunItem<CPjlCommand_JOBOFFSET>();
    // What "None" and a ruled-out offset share: the OFF line followed by a counter of 0. The
    // per-job and per-set lines come without OCSN.
    const std::string off = SetLine("JOBOFFSET", "OFF") + AttrLine("OCSN", "0");
    // The counter comes from "PageOffset" for pages and from "CollateOffset" for collated sets.
    // When it is missing, the OCSN line is still written with an empty value. The rows that rule
    // offset out start from "OffsetPerJob", which alone would give ON.
    const std::vector<plvtest::ItemRow> rows = {
        {"per page",
         item,
         {{"OffsetStacking", "OffsetPerPage"}, {"PageOffset", "3"}},
         SetLine("JOBOFFSET", "PAGES") + AttrLine("OCSN", "3")},
        {"per page without a counter",
         item,
         {{"OffsetStacking", "OffsetPerPage"}},
         SetLine("JOBOFFSET", "PAGES") + AttrLine("OCSN", "")},
        {"per collated set",
         item,
         {{"OffsetStacking", "OffsetPerCollate"}, {"CollateOffset", "2"}},
         SetLine("JOBOFFSET", "COPIES") + AttrLine("OCSN", "2")},
        {"none", item, {{"OffsetStacking", "None"}}, off},
        {"per set: no attribute", item, {{"OffsetStacking", "OffsetPerSet"}}, SetLine("JOBOFFSET", "SET")},
        {"per job", item, {{"OffsetStacking", "OffsetPerJob"}}, SetLine("JOBOFFSET", "ON")},
        {"another value", item, {{"OffsetStacking", "Sideways"}}, ""},
        {"the side tray rules it out",
         item,
         {{"OffsetStacking", "OffsetPerJob"}, {"OutputBin", "SideTray"}},
         off},
        {"a booklet", item, {{"OffsetStacking", "OffsetPerJob"}, {"BookletFinishing", "Fold"}}, off},
        {"a fold", item, {{"OffsetStacking", "OffsetPerJob"}, {"FoldingType", "ZTriFoldSingleInside"}}, off},
        {"folding off",
         item,
         {{"OffsetStacking", "OffsetPerJob"}, {"FoldingType", "Off"}},
         SetLine("JOBOFFSET", "ON")},
        {"a fax job", item, {{"OffsetStacking", "OffsetPerJob"}}, "", kPdlPcl, "Fax"},
        {"a PostScript job too",
         item,
         {{"OffsetStacking", "OffsetPerJob"}},
         "@PJL SET JOBOFFSET=ON\r\n",
         kPdlPostScript},
    };
    plvtest::RunItemRows(rows);

    // The description's macros decide by the paper type and the output size.
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        std::string expected;
    };
    // "OffsetStacking" is left out here because the loop sets it to "OffsetPerJob" for each row. A
    // row therefore expects ON unless one of the two lists lacks its paper. In the bypass row
    // "Plain" is listed but "OHP" is not, so the result "off" shows that "BypassPaperType" was the
    // one looked up.
    const Row macros[] = {
        {"a paper type the macro lists",
         {{"InputBin", "Tray1"}, {"PaperType", "Plain"}},
         SetLine("JOBOFFSET", "ON")},
        {"a paper type it does not", {{"InputBin", "Tray1"}, {"PaperType", "Label1"}}, off},
        {"the bypass tray's paper type",
         {{"InputBin", "Bypass"}, {"PaperType", "Plain"}, {"BypassPaperType", "OHP"}},
         off},
        {"an empty list rules offset out",
         {{"InputBin", "Tray1"}, {"PaperType", "Plain"}, {"OffsetList", "Empty"}},
         off},
        {"without a paper source the paper type is not asked",
         {{"PaperType", "Label1"}},
         SetLine("JOBOFFSET", "ON")},
        {"an output size the macro does not list", {{"OutputPaperSize", "A3"}}, off},
        {"the same as the paper size, which it lists",
         {{"OutputPaperSize", "SameAsPaperSize"}, {"PaperSize", "A4"}},
         SetLine("JOBOFFSET", "ON")},
        {"the same as a paper size it does not list",
         {{"OutputPaperSize", "SameAsPaperSize"}, {"PaperSize", "B4"}},
         off},
    };
    for (const Row& row : macros) {
        SCOPED_TRACE(row.name);
        plvtest::CMacroModel model(kOffsetMacros);
        model.options = row.options;
        // Must come after the row's options are assigned, as that assignment replaces the whole
        // map.
        model.options["OffsetStacking"] = "OffsetPerJob";
        CJobInfo info;
        EXPECT_EQ(CPjlCommand_JOBOFFSET(&model, &info).Run(kPdlPcl), row.expected);
    }
    // A description without the macros leaves the tests without effect.
    plvtest::CMacroModel bare("*Feature: X\n");
    // Neither "Label1" nor "A3" is in the lists of kOffsetMacros, so with those macros this job
    // would be off. ON shows that a missing macro is not taken for an empty list.
    bare.options = {{"OffsetStacking", "OffsetPerJob"},
                    {"InputBin", "Tray1"},
                    {"PaperType", "Label1"},
                    {"OutputPaperSize", "A3"}};
    CJobInfo info;
    EXPECT_EQ(CPjlCommand_JOBOFFSET(&bare, &info).Run(kPdlPcl), SetLine("JOBOFFSET", "ON"));
}

// MDOC passes the number on as it is, and is left out when the option is missing or the job is a
// form. The PostScript row spells the line out in full to pin down the quoting and the line end.
TEST(CJobOffsetItemTest, TheDocumentsNumberInASequence)
{
    const auto item = plvtest::RunItem<CPjlCommand_MDOC>();
    plvtest::RunItemRows({
        {"a number", item, {{"NumberInSequence", "4"}}, AttrLine("MDOC", "4")},
        {"none", item, {}, ""},
        {"a form job", item, {{"NumberInSequence", "4"}}, "", kPdlPcl, "Form"},
        {"PostScript", item, {{"NumberInSequence", "2"}}, "@PJL SET JOBATTR=\"@MDOC=2\"\r\n", kPdlPostScript},
    });
}

} // namespace
} // namespace Zqpf
