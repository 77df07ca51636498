/*
 * Checks the exact text that each job-control item writes, chiefly through tables of rows. A row
 * names an item, the model's options, the job's texts and the expected output; RunRows builds a
 * fresh model and job record for it, runs the item and compares. Every row's output also goes
 * through a PJL grammar check, so a wrong expectation that would break a header fails as well.
 * Cases that need binary items, changing limits or the clock build their model and record by hand
 * after the table. FormatDelayedPrintTime is tested apart from the items, with fixed times.
 */
#include "framework/jobheader/CPjlCommand_JobControl.h"

#include "framework/foundation/scramble.h"
#include "framework/jobheader/testhelpers/pjl_grammar.h"
#include "framework/jobheader/testhelpers/table_model.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace Zqpf {
namespace {

using Options = std::map<std::string, std::string>;
using Runner = std::function<std::string(IDeviceModelMgr*, CJobInfo*, INT)>;

// Hides the item's type behind one function signature, so rows for different classes can share a
// table. The item is constructed anew on each call and does not outlive it.
template <typename Item> Runner Of()
{
    return [](IDeviceModelMgr* model, CJobInfo* info, INT kind) { return Item(model, info).Run(kind); };
}

// The accounting record with `flags` and the given fields.
accounting::Record Record(DWORD flags,
                          std::initializer_list<std::pair<AccountingField, std::u16string>> fields)
{
    // Starts zeroed, so fields that a test does not name are empty. The flags take the first four
    // bytes; a text that WriteText refuses fails the test but does not stop it.
    accounting::Record record{};
    std::memcpy(record.data(), &flags, 4);
    for (const auto& [field, text] : fields) EXPECT_TRUE(accounting::WriteText(record, field, text));
    return record;
}

// Filled by position in the tables, so the order of the members matters to each row.
struct Row
{
    const char* name;
    Runner run;
    Options options;
    std::map<UINT, std::string> items; // job-information texts
    std::string expected;              // PCL XL line ends
    // Last and with a default, so that only rows for PostScript or KVL have to name a kind.
    INT kind = kPdlPcl;
};

class CJobControlItemsTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so all of them start with the same user and computer
    // name in the settings.
    void SetUp() override
    {
        PlvSetSetting("UserName", "jo");
        PlvSetSetting("ComputerName", "ws1");
    }

    // Runs every row's item on a model of its options and a record of its items; each text must
    // also pass the grammar check.
    void RunRows(const std::vector<Row>& rows, const accounting::Record* record = nullptr)
    {
        // The model and the job record are made inside the loop, so no option or text carries over
        // from one row to the next.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            plvtest::CTableModel model;
            model.options = row.options;
            // Both limits are present for each row. The rows with a host of 20 and a user of 33
            // characters are built to exceed 15 and 32.
            model.optionAttributes[{"PJLInfo", "CNAM", "*MaxLength:"}] = {"15"};
            model.optionAttributes[{"PJLInfo", "JOAU", "*MaxLength:"}] = {"32"};
            CJobInfo info;
            // A failed ASSERT leaves only this helper: the rows after it are not run, but the
            // calling test goes on.
            if (record) {
                ASSERT_TRUE(info.SetItemData(CJobInfo::AccountingRecord, record->data(), record->size()));
            }
            for (const auto& [id, text] : row.items) ASSERT_TRUE(info.SetItemString(id, text));
            const std::string written = row.run(&model, &info, row.kind);
            EXPECT_EQ(written, row.expected);
            // The universal exit is ESC and eight characters without a line end, so its 9 bytes
            // are cut off before the grammar check. The expected line end follows the PDL kind: CR
            // LF for PostScript, LF for the others.
            EXPECT_TRUE(plvtest::IsPjlText(written.starts_with("\x1B") ? written.substr(9) : written,
                                           row.kind == kPdlPostScript ? "\r\n" : "\n", model.IsPjlUtf8()));
        }
    }
};

TEST_F(CJobControlItemsTest, FrameItems)
{
    // The PostScript rows differ from the others in their CR LF ends, which shows that the line
    // end comes from the kind passed to Run and not from the item. The universal exit is expected
    // without any line end.
    RunRows({
        {"universal exit", Of<CPjlCommand_UEL>(), {}, {}, "\x1B%-12345X"},
        {"end of job", Of<CPjlCommand_EOJ>(), {}, {}, "@PJL EOJ\n"},
        {"end of job, PostScript", Of<CPjlCommand_EOJ>(), {}, {}, "@PJL EOJ\r\n", kPdlPostScript},
        {"printer job", Of<CPjlCommand_JOBMODE>(), {}, {}, "@PJL JOB MODE=PRINTER\n"},
        {"fax job", Of<CPjlCommand_JOBMODE>(), {}, {{CJobInfo::JobType, "Fax"}}, "@PJL JOB MODE=DIRECTFAX\n"},
        {"PostScript",
         Of<CPjlCommand_ENTERLANGUAGE>(),
         {},
         {},
         "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n",
         kPdlPostScript},
        {"PCL XL", Of<CPjlCommand_ENTERLANGUAGE>(), {}, {}, "@PJL ENTER LANGUAGE=PCLXL\n"},
        {"KVL", Of<CPjlCommand_ENTERLANGUAGE>(), {}, {}, "@PJL ENTER LANGUAGE=KVL\n", kPdlKvl},
    });
}

TEST_F(CJobControlItemsTest, SimpleItemsAndWhenTheyWriteNothing)
{
    // Pairs most items with the input that must silence them: a missing or empty text, or the
    // wrong job kind. The C1 control row holds U+0085 as the UTF-8 bytes C2 85; its literal is
    // split because a "b" straight after \x85 would be read as another hex digit. The JCID rows
    // carry a "JobID" of 77 next to the monitor id, so the output tells which source won: the
    // monitor when on and filled, else 77.
    RunRows({
        {"job-owner attribute",
         Of<CPjlCommand_JOBATTR>(),
         {},
         {{CJobInfo::JobOwnerAttribute, "@JOAU=owner"}},
         "@PJL SET JOBATTR=\"@JOAU=owner\"\n"},
        {"no job-owner attribute", Of<CPjlCommand_JOBATTR>(), {}, {}, ""},
        {"empty job-owner attribute", Of<CPjlCommand_JOBATTR>(), {}, {{CJobInfo::JobOwnerAttribute, ""}}, ""},
        {"mail address",
         Of<CPjlCommand_JCRQ>(),
         {},
         {{CJobInfo::EMailAddress, "jo@example.invalid"}},
         "@PJL SET JOBATTR=\"@JCRQ=jo@example.invalid\"\n"},
        {"no mail address", Of<CPjlCommand_JCRQ>(), {}, {}, ""},
        {"secure-print user",
         Of<CPjlCommand_USERNAME>(),
         {},
         {{CJobInfo::JobType, "SecurePrint"}, {CJobInfo::SecurePrintUserID, "jo smith"}},
         "@PJL SET USERNAME=\"jo smith\"\n"},
        {"sample-print user",
         Of<CPjlCommand_USERNAME>(),
         {},
         {{CJobInfo::JobType, "SamplePrint"}, {CJobInfo::SecurePrintUserID, "jo"}},
         "@PJL SET USERNAME=\"jo\"\n"},
        {"a secure-print user with a C1 control in a UTF-8 job",
         Of<CPjlCommand_USERNAME>(),
         {{"pfsst_PJLUTF8", "On"}},
         {{CJobInfo::JobType, "SecurePrint"},
          {CJobInfo::SecurePrintUserID, "a\xC2\x85"
                                        "b"}},
         ""},
        {"user of a normal job", Of<CPjlCommand_USERNAME>(), {}, {{CJobInfo::SecurePrintUserID, "jo"}}, ""},
        {"empty user", Of<CPjlCommand_USERNAME>(), {}, {{CJobInfo::JobType, "SecurePrint"}}, ""},
        {"form job user",
         Of<CPjlCommand_USERNAME>(),
         {},
         {{CJobInfo::JobType, "Form"}, {CJobInfo::SecurePrintUserID, "jo"}},
         ""},
        {"client id from the monitor",
         Of<CPjlCommand_JCID>(),
         {{"UseDocumentMonitor", "On"}, {"JobID", "77"}},
         {{CJobInfo::ClientJobId, "client.12"}},
         "@PJL SET JOBATTR=\"@JCID=client.12\"\n"},
        {"monitor off: the job id option",
         Of<CPjlCommand_JCID>(),
         {{"UseDocumentMonitor", "Off"}, {"JobID", "77"}},
         {{CJobInfo::ClientJobId, "client.12"}},
         "@PJL SET JOBATTR=\"@JCID=77\"\n"},
        {"no client id: the job id option",
         Of<CPjlCommand_JCID>(),
         {{"UseDocumentMonitor", "On"}, {"JobID", "77"}},
         {},
         "@PJL SET JOBATTR=\"@JCID=77\"\n"},
        {"no id at all", Of<CPjlCommand_JCID>(), {{"JobID", ""}}, {}, ""},
    });
}

TEST_F(CJobControlItemsTest, BannerTabsAndPages)
{
    // The forced "OFF" is tested against a "BannerSheet" that says otherwise for a secure job and
    // against an unreadable one for a mailbox job. A fax or form job with the same option writes
    // nothing. The tab value "12mm" must come out as the number 12. For posters, "3x3" gives P9,
    // the unlisted "2x3" gives no line, and the same "3x3" in a PostScript job gives "1", because
    // there the poster setting is not consulted and no pages-per-sheet item is set.
    RunRows({
        {"banner by the printer",
         Of<CPjlCommand_BANR>(),
         {{"BannerSheet", "Printer"}},
         {},
         "@PJL SET JOBATTR=\"@BANR=DEVICE\"\n"},
        {"banner start page",
         Of<CPjlCommand_BANR>(),
         {{"BannerSheet", "StartPage"}},
         {},
         "@PJL SET JOBATTR=\"@BANR=START\"\n"},
        {"no banner",
         Of<CPjlCommand_BANR>(),
         {{"BannerSheet", "None"}},
         {},
         "@PJL SET JOBATTR=\"@BANR=OFF\"\n"},
        {"other banner", Of<CPjlCommand_BANR>(), {{"BannerSheet", "Other"}}, {}, ""},
        {"banner unreadable", Of<CPjlCommand_BANR>(), {}, {}, ""},
        {"secure job never",
         Of<CPjlCommand_BANR>(),
         {{"BannerSheet", "Printer"}},
         {{CJobInfo::JobType, "SecurePrint"}},
         "@PJL SET JOBATTR=\"@BANR=OFF\"\n"},
        {"mailbox job never",
         Of<CPjlCommand_BANR>(),
         {},
         {{CJobInfo::JobType, "SaveToMailBox"}},
         "@PJL SET JOBATTR=\"@BANR=OFF\"\n"},
        {"fax job: nothing",
         Of<CPjlCommand_BANR>(),
         {{"BannerSheet", "Printer"}},
         {{CJobInfo::JobType, "Fax"}},
         ""},
        {"form job: nothing",
         Of<CPjlCommand_BANR>(),
         {{"BannerSheet", "Printer"}},
         {{CJobInfo::JobType, "Form"}},
         ""},
        {"no tab shift",
         Of<CPjlCommand_TABS>(),
         {{"TabMarginShift", "NoShift"}},
         {},
         "@PJL SET JOBATTR=\"@TABS=OFF\"\n"},
        {"tab shift",
         Of<CPjlCommand_TABS>(),
         {{"TabMarginShift", "Shift"}, {"TabMarginShiftValue", "12mm"}},
         {},
         "@PJL SET JOBATTR=\"@TABS=12\"\n"},
        {"tab shift without a value", Of<CPjlCommand_TABS>(), {{"TabMarginShift", "Shift"}}, {}, ""},
        {"tab shift of a fax",
         Of<CPjlCommand_TABS>(),
         {{"TabMarginShift", "NoShift"}},
         {{CJobInfo::JobType, "Fax"}},
         ""},
        {"form job: one page",
         Of<CPjlCommand_NLPP>(),
         {{"PageLayout", "Poster"}},
         {{CJobInfo::JobType, "Form"}},
         "@PJL SET JOBATTR=\"@NLPP=1\"\n"},
        {"no pages per sheet", Of<CPjlCommand_NLPP>(), {}, {}, "@PJL SET JOBATTR=\"@NLPP=1\"\n"},
        {"poster 3x3",
         Of<CPjlCommand_NLPP>(),
         {{"PageLayout", "Poster"}, {"PosterMode", "3x3"}},
         {},
         "@PJL SET JOBATTR=\"@NLPP=P9\"\n"},
        {"poster 2x3: no line at all",
         Of<CPjlCommand_NLPP>(),
         {{"PageLayout", "Poster"}, {"PosterMode", "2x3"}},
         {},
         ""},
        {"poster of a PostScript job: pages",
         Of<CPjlCommand_NLPP>(),
         {{"PageLayout", "Poster"}, {"PosterMode", "3x3"}},
         {},
         "@PJL SET JOBATTR=\"@NLPP=1\"\r\n",
         kPdlPostScript},
    });

    // Pages per sheet from the record's 16-bit item.
    plvtest::CTableModel model;
    // Built by hand because the rows can set only texts, while this item is a number stored as two
    // raw bytes.
    CJobInfo info;
    const WORD four = 4;
    ASSERT_TRUE(info.SetItemData(CJobInfo::PagesPerSheet, &four, 2));
    // Run as KVL without a "PageLayout" option, so the item passes the poster branch and reaches
    // the page count: 4 gives "N4".
    EXPECT_EQ(CPjlCommand_NLPP(&model, &info).Run(kPdlKvl), "@PJL SET JOBATTR=\"@NLPP=N4\"\n");
}

TEST_F(CJobControlItemsTest, HostName)
{
    // Each refusal still gives a line with the replacement. The 20 characters are beyond the limit
    // of 15 and also beyond the item's own room: 21 * 2 = 42 bytes against 32.
    RunRows({
        {"host name",
         Of<CPjlCommand_CNAM>(),
         {},
         {{CJobInfo::HostName, "ws1"}},
         "@PJL SET JOBATTR=\"@CNAM=ws1\"\n"},
        {"20 characters do not fit",
         Of<CPjlCommand_CNAM>(),
         {},
         {{CJobInfo::HostName, "a-host-of-20-chars.x"}},
         "@PJL SET JOBATTR=\"@CNAM=UnknownHost\"\n"},
        {"empty host",
         Of<CPjlCommand_CNAM>(),
         {},
         {{CJobInfo::HostName, ""}},
         "@PJL SET JOBATTR=\"@CNAM=UnknownHost\"\n"},
        {"a quote in the host",
         Of<CPjlCommand_CNAM>(),
         {},
         {{CJobInfo::HostName, "ws\"1"}},
         "@PJL SET JOBATTR=\"@CNAM=UnknownHost\"\n"},
    });
    // The option's limit and its character check decide too; without a limit there is no line.
    plvtest::CTableModel model;
    // The limit is now 3 and the allowed codes are 61 to 7A hex, the letters a to z. The three
    // names that follow each change one thing, so each failure has a single cause.
    model.optionAttributes[{"PJLInfo", "CNAM", "*MaxLength:"}] = {"3"};
    model.optionAttributes[{"PJLInfo", "CNAM", "*MinMaxSb:"}] = {"61,7A"};
    CJobInfo info;
    // Three letters within the range: passes both checks.
    ASSERT_TRUE(info.SetItemString(CJobInfo::HostName, "abc"));
    EXPECT_EQ(CPjlCommand_CNAM(&model, &info).Run(kPdlPcl), "@PJL SET JOBATTR=\"@CNAM=abc\"\n");
    // Four letters are allowed characters but exceed the limit of 3.
    ASSERT_TRUE(info.SetItemString(CJobInfo::HostName, "abcd"));
    EXPECT_EQ(CPjlCommand_CNAM(&model, &info).Run(kPdlPcl), "@PJL SET JOBATTR=\"@CNAM=UnknownHost\"\n");
    // Short enough, but the digit 1 is 31 hex and lies outside the range.
    ASSERT_TRUE(info.SetItemString(CJobInfo::HostName, "ab1"));
    EXPECT_EQ(CPjlCommand_CNAM(&model, &info).Run(kPdlPcl), "@PJL SET JOBATTR=\"@CNAM=UnknownHost\"\n")
        << "refused by the string-code check";
    // With the limit gone, not even the replacement may appear, although the same host is still
    // set.
    model.optionAttributes.clear();
    EXPECT_EQ(CPjlCommand_CNAM(&model, &info).Run(kPdlPcl), "");
}

TEST_F(CJobControlItemsTest, JobOwnerFromTheUserOrTheRecord)
{
    // Both sets turn accounting on and differ only in the selection, so any difference in the
    // output comes from the billing choice.
    const Options on = {{"AccountingSystem", "UseDevice"}, {"AccountIDSelection", "JobOwner"}};
    Options billing = on;
    billing["AccountIDSelection"] = "BillingID";
    // The user name is the source when the record's flags name no entered owner.
    RunRows({
        {"accounting off",
         Of<CPjlCommand_JOAU>(),
         {{"AccountingSystem", "None"}},
         {{CJobInfo::UserName, "jo"}},
         ""},
        {"accounting unreadable", Of<CPjlCommand_JOAU>(), {}, {{CJobInfo::UserName, "jo"}}, ""},
        {"the user",
         Of<CPjlCommand_JOAU>(),
         on,
         {{CJobInfo::UserName, "jo"}},
         "@PJL SET JOBATTR=\"@JOAU=jo\"\n"},
        {"an unknown user: no line", Of<CPjlCommand_JOAU>(), on, {{CJobInfo::UserName, "UnknownUser"}}, ""},
        {"billing id: the user is not named",
         Of<CPjlCommand_JOAU>(),
         billing,
         {{CJobInfo::UserName, "jo"}},
         "@PJL SET JOBATTR=\"@JOAU=UnknownUser\"\n"},
        {"a user too long", Of<CPjlCommand_JOAU>(), on, {{CJobInfo::UserName, std::string(33, 'u')}}, ""},
        {"a user that tries a command",
         Of<CPjlCommand_JOAU>(),
         on,
         {{CJobInfo::UserName, "jo\"\n@PJL SET HOLD=OFF"}},
         ""},
    });
    // The flag makes the entered owner the source. The first row also sets the user name "jo",
    // which must lose to it.
    const accounting::Record entered =
        Record(accounting::kOwnerNameEntered, {{accounting::kSettingsJobOwnerName, u"Jo Owner"}});
    // The billing row shows that an entered owner is hidden behind the unknown user just as a user
    // name is.
    RunRows(
        {
            {"the entered owner",
             Of<CPjlCommand_JOAU>(),
             on,
             {{CJobInfo::UserName, "jo"}},
             "@PJL SET JOBATTR=\"@JOAU=Jo Owner\"\n"},
            {"billing id", Of<CPjlCommand_JOAU>(), billing, {}, "@PJL SET JOBATTR=\"@JOAU=UnknownUser\"\n"},
        },
        &entered);
    // Both owners are present and both flags set, so the output shows which field was read. "Jo
    // Owner" would appear if the settings field were used; the quote in the pop-up owner leads to
    // the unknown user instead of a missing line.
    const accounting::Record popup = Record(
        accounting::kPopupValues | accounting::kOwnerNameEntered,
        {{accounting::kSettingsJobOwnerName, u"Jo Owner"}, {accounting::kPopupJobOwnerName, u"Pop \"Owner"}});
    RunRows({{"a pop-up owner with a quote",
              Of<CPjlCommand_JOAU>(),
              on,
              {},
              "@PJL SET JOBATTR=\"@JOAU=UnknownUser\"\n"}},
            &popup);

    // The rendering side's override comes first.
    plvtest::CTableModel model;
    // Neither a user name nor an accounting record is set here, so the expected name can come only
    // from the override.
    model.options = on;
    model.optionAttributes[{"PJLInfo", "JOAU", "*MaxLength:"}] = {"32"};
    CJobInfo info;
    // Stored as two raw bytes, like the other 16-bit items.
    const WORD flags = 0x01;
    ASSERT_TRUE(info.SetItemData(CJobInfo::OverrideFlags, &flags, 2));
    ASSERT_TRUE(info.SetItemString(CJobInfo::JobOwnerNameOverride, "override"));
    EXPECT_EQ(CPjlCommand_JOAU(&model, &info).Run(kPdlPcl), "@PJL SET JOBATTR=\"@JOAU=override\"\n");
}

TEST_F(CJobControlItemsTest, AccountAttributes)
{
    // The three sets differ in one option each: "BillingID" empties the owner password and the
    // department, and "UseTool" removes the account lines.
    const Options on = {{"AccountingSystem", "UseDevice"}, {"AccountIDSelection", "UseAll"}};
    Options billing = on;
    billing["AccountIDSelection"] = "BillingID";
    Options tool = on;
    tool["AccountingSystem"] = "UseTool";
    const std::u16string ownerPassword = u"c2NyYW1ibGVk"; // scrambled forms, as the record keeps them
    const std::u16string billingPassword = u"YmlsbGluZw==";
    // Flags of 0 select the settings fields. The pop-up account id "PA" is stored as well, so a
    // read from the wrong half would show up in the DAID row.
    const accounting::Record settings = Record(0, {{accounting::kSettingsAccountId, u"A-17"},
                                                   {accounting::kSettingsJobOwnerPassword, ownerPassword},
                                                   {accounting::kSettingsBillingId, u"B-9"},
                                                   {accounting::kSettingsBillingPassword, billingPassword},
                                                   {accounting::kPopupAccountId, u"PA"}});
    // Keeps two outcomes apart: an attribute with an empty value when the billing id is selected,
    // and no line at all when accounting is off, when the job is a fax or when the account id is
    // not used. The account row expects two lines, with the id ahead of its password.
    RunRows(
        {
            {"owner password", Of<CPjlCommand_JOEP>(), on, {}, "@PJL SET JOBATTR=\"@JOEP=c2NyYW1ibGVk\"\n"},
            {"owner password, billing id",
             Of<CPjlCommand_JOEP>(),
             billing,
             {},
             "@PJL SET JOBATTR=\"@JOEP=\"\n"},
            {"owner password, accounting off", Of<CPjlCommand_JOEP>(), {}, {}, ""},
            {"department", Of<CPjlCommand_DAID>(), on, {}, "@PJL SET JOBATTR=\"@DAID=A-17\"\n"},
            {"department, billing id", Of<CPjlCommand_DAID>(), billing, {}, "@PJL SET JOBATTR=\"@DAID=\"\n"},
            {"account",
             Of<CPjlCommand_ACID>(),
             on,
             {},
             "@PJL SET JOBATTR=\"@ACID=B-9\"\n@PJL SET JOBATTR=\"@ACEP=YmlsbGluZw==\"\n"},
            {"account of a fax", Of<CPjlCommand_ACID>(), on, {{CJobInfo::JobType, "Fax"}}, ""},
            {"account by the tool", Of<CPjlCommand_ACID>(), tool, {}, ""},
            {"account not used", Of<CPjlCommand_ACID>(), {{"AccountingSystem", "UseDevice"}}, {}, ""},
        },
        &settings);
    // The settings half still holds "A-17" while the pop-up id is empty, so an empty DAID proves
    // that the item does not fall back from one half to the other.
    const accounting::Record popup =
        Record(accounting::kPopupValues,
               {{accounting::kSettingsAccountId, u"A-17"}, {accounting::kPopupAccountId, u""}});
    // An empty owner password and department are still sent, but without a billing id neither ACID
    // nor ACEP is written.
    RunRows(
        {
            {"pop-up owner password written even when empty",
             Of<CPjlCommand_JOEP>(),
             on,
             {},
             "@PJL SET JOBATTR=\"@JOEP=\"\n"},
            {"pop-up department written even when empty",
             Of<CPjlCommand_DAID>(),
             on,
             {},
             "@PJL SET JOBATTR=\"@DAID=\"\n"},
            {"no billing id: no account lines", Of<CPjlCommand_ACID>(), on, {}, ""},
        },
        &popup);

    // Values that cannot stand in a PJL line give the line of an unreadable value: empty.
    const accounting::Record unsafe = Record(0, {{accounting::kSettingsAccountId, u"A\"\n@PJL SET HOLD=OFF"},
                                                 {accounting::kSettingsJobOwnerPassword, u"pw\u0085"},
                                                 {accounting::kSettingsBillingId, u"B-9"},
                                                 {accounting::kSettingsBillingPassword, u"\x1B%-12345X"}});
    // The owner password ends in U+0085, a control character outside ASCII, so its row runs as a
    // UTF-8 job.
    Options utf8 = on;
    utf8["pfsst_PJLUTF8"] = "On";
    // None of the unsafe text may appear, not even in part. In the last row the good billing id
    // keeps its line and only the password is emptied, which shows that the two values are judged
    // one by one.
    RunRows(
        {
            {"an unsafe department", Of<CPjlCommand_DAID>(), on, {}, "@PJL SET JOBATTR=\"@DAID=\"\n"},
            {"an unsafe owner password, UTF-8",
             Of<CPjlCommand_JOEP>(),
             utf8,
             {},
             "@PJL SET JOBATTR=\"@JOEP=\"\n"},
            {"an unsafe billing password",
             Of<CPjlCommand_ACID>(),
             on,
             {},
             "@PJL SET JOBATTR=\"@ACID=B-9\"\n@PJL SET JOBATTR=\"@ACEP=\"\n"},
        },
        &unsafe);
}

TEST_F(CJobControlItemsTest, HoldModes)
{
    // The pass code is put into the job's record already scrambled, and the item must copy it
    // unchanged.
    const std::string key = EncryptString("1234");
    // The mailbox password is given to the item as plain text. The comparison works only because
    // EncryptString returns the same text for the same input.
    const std::string box = EncryptString("box-pw");
    // The plain secure and mailbox rows show that the first HOLD line does not depend on a
    // password, while HOLDTYPE and the key line come and go together. The mailbox number stands
    // unquoted after the key. A delayed job without a time writes nothing, since it has no HOLD
    // line of its own.
    RunRows({
        {"normal job", Of<CPjlCommand_HOLD>(), {}, {}, ""},
        {"form job", Of<CPjlCommand_HOLD>(), {}, {{CJobInfo::JobType, "Form"}}, ""},
        {"secure job",
         Of<CPjlCommand_HOLD>(),
         {},
         {{CJobInfo::JobType, "SecurePrint"}},
         "@PJL SET HOLD=STORE\n"},
        {"secure job with a pass code",
         Of<CPjlCommand_HOLD>(),
         {},
         {{CJobInfo::JobType, "SecurePrint"}, {CJobInfo::SecurePrintPasscode, key}},
         "@PJL SET HOLD=STORE\n@PJL SET HOLDTYPE=PRIVATE\n@PJL SET HOLDENCRYPTKEY=\"" + key + "\"\n"},
        {"sample job",
         Of<CPjlCommand_HOLD>(),
         {},
         {{CJobInfo::JobType, "SamplePrint"}},
         "@PJL SET HOLD=PROOF\n"},
        {"mailbox job",
         Of<CPjlCommand_HOLD>(),
         {{"MailboxPassword", "box-pw"}, {"MailboxNumber", "12"}},
         {{CJobInfo::JobType, "SaveToMailBox"}},
         "@PJL SET HOLD=BOXSTORE\n@PJL SET HOLDTYPE=PRIVATE\n@PJL SET BOXENCRYPTKEY=\"" + box +
             "\"\n@PJL SET BOXNUMBER=12\n"},
        {"mailbox job without a password",
         Of<CPjlCommand_HOLD>(),
         {{"MailboxPassword", ""}},
         {{CJobInfo::JobType, "SaveToMailBox"}},
         "@PJL SET HOLD=BOXSTORE\n"},
        {"delayed job without a time", Of<CPjlCommand_HOLD>(), {}, {{CJobInfo::JobType, "DelayedPrint"}}, ""},
    });
    // Guards the rows above: they would also pass if EncryptString handed its input back
    // unchanged.
    EXPECT_EQ(key.find("1234"), std::string::npos) << "the pass code travels scrambled only";

    // A delayed job's time: its line has the form of a date and the set time.
    plvtest::CTableModel model;
    // The option is text, so 0x0800 is passed as "2048" and must be read back as hour 8, minute 0.
    model.options["DelayedPrintTime"] = std::to_string(0x0800);
    CJobInfo info;
    ASSERT_TRUE(info.SetItemString(CJobInfo::JobType, "DelayedPrint"));
    // The item reads the clock itself, so the date cannot be predicted. Only the length, the start
    // and the time at the end are compared.
    const std::string line = CPjlCommand_HOLD(&model, &info).Run(kPdlPcl);
    // Has to be an ASSERT: on a shorter line, line.size() - 8 below could wrap round and make
    // substr throw.
    ASSERT_EQ(line.size(), std::string("@PJL SET JOBATTR=\"@PRTM=2024:01:02:08:00\"\n").size()) << line;
    EXPECT_EQ(line.substr(0, 24), "@PJL SET JOBATTR=\"@PRTM=");
    // The last 8 characters are ":08:00", the closing quote and the LF.
    EXPECT_EQ(line.substr(line.size() - 8), ":08:00\"\n");
}

TEST(FormatDelayedPrintTimeTest, TodayOrTomorrow)
{
    // Sets only the fields that the date calculation needs; seconds and the day of the week stay
    // 0.
    const auto at = [](WORD year, WORD month, WORD day, WORD hour, WORD minute) {
        SYSTEMTIME t{};
        t.wYear = year;
        t.wMonth = month;
        t.wDay = day;
        t.wHour = hour;
        t.wMinute = minute;
        return t;
    };
    // The first three rows surround the turning point: 07:59 and 08:00 are still today for a
    // setting of 08:00, 09:30 is not. The last two make the added day cross a boundary: 29
    // February of a leap year becomes 1 March, and 31 December becomes 1 January of the next year.
    // There 0x0B1E is 11:30, already past at noon. This Row hides the one used by the fixture.
    struct Row
    {
        const char* name;
        SYSTEMTIME now;
        INT setting;
        const char* expected;
    } rows[] = {
        {"08:00 at 09:30: tomorrow", at(2024, 5, 14, 9, 30), 0x0800, "2024:05:15:08:00"},
        {"08:00 at 07:59: today", at(2024, 5, 14, 7, 59), 0x0800, "2024:05:14:08:00"},
        {"the same minute: today", at(2024, 5, 14, 8, 0), 0x0800, "2024:05:14:08:00"},
        {"end of a month", at(2024, 2, 29, 23, 0), 0x0100, "2024:03:01:01:00"},
        {"end of a year", at(2023, 12, 31, 12, 0), 0x0B1E, "2024:01:01:11:30"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // EXPECT lets the remaining rows run after a failure, and the trace names the row that
        // failed.
        EXPECT_EQ(FormatDelayedPrintTime(row.now, row.setting), row.expected);
    }
}

TEST_F(CJobControlItemsTest, FaxSettingsAndDestinationLines)
{
    // Shared by the first row and the last, which shows that the same settings write nothing when
    // the job is not a fax.
    const Options fax = {
        {"FaxResolution", "Superfine400dpi"}, {"FaxPrintReport", "OnError"}, {"FaxSendMarker", "On"}};
    // The first row fixes the order: resolution, FARE, report, sender mark, then the destination
    // lines. In the row of lines that would break the header, five of six are dropped: one for its
    // CR and open quote, two for an odd number of quotes, one that starts with ESC, and one
    // without "@PJL". Only the line with DESE=4 is left, so a refused line does not stop those
    // after it. The PostScript row shows that a stored LF is replaced by the job's own CR LF.
    RunRows({
        {"fax settings and lines",
         Of<CPjlCommand_FARE>(),
         fax,
         {{CJobInfo::JobType, "Fax"},
          {CJobInfo::FaxCommands, "@PJL SET JOBATTR=\"@DESE=0123\"\n@PJL SET JOBATTR=\"@DESN=Office\"\n"}},
         "@PJL SET RESOLUTION=400\n@PJL SET JOBATTR=\"@FARE=SUPERFINE\"\n@PJL SET JOBATTR=\"@TRRE=ONERROR\"\n"
         "@PJL SET JOBATTR=\"@TXHE=ON\"\n@PJL SET JOBATTR=\"@DESE=0123\"\n@PJL SET "
         "JOBATTR=\"@DESN=Office\"\n"},
        {"the last line without LF is not written",
         Of<CPjlCommand_FARE>(),
         {},
         {{CJobInfo::JobType, "Fax"},
          {CJobInfo::FaxCommands, "@PJL SET JOBATTR=\"@DESE=1\"\n@PJL SET JOBATTR=\"@DESE=2\""}},
         "@PJL SET JOBATTR=\"@DESE=1\"\n"},
        {"PostScript line ends",
         Of<CPjlCommand_FARE>(),
         {{"FaxResolution", "Standard"}},
         {{CJobInfo::JobType, "Fax"}, {CJobInfo::FaxCommands, "@PJL SET JOBATTR=\"@DESE=1\"\n"}},
         "@PJL SET RESOLUTION=200\r\n@PJL SET JOBATTR=\"@FARE=NORMAL\"\r\n@PJL SET JOBATTR=\"@DESE=1\"\r\n",
         kPdlPostScript},
        {"lines that would break the header",
         Of<CPjlCommand_FARE>(),
         {{"FaxSendMarker", "Off"}},
         {{CJobInfo::JobType, "Fax"},
          {CJobInfo::FaxCommands, "@PJL SET JOBATTR=\"@DESE=1\r\n@PJL SET HOLD=OFF\"\n"
                                  "@PJL SET JOBATTR=\"@DESE=2\n"
                                  "\x1B%-12345X@PJL\n"
                                  "DESE=3\n"
                                  "@PJL SET JOBATTR=\"@DESE=4\"\n"}},
         "@PJL SET JOBATTR=\"@TXHE=OFF\"\n@PJL SET JOBATTR=\"@DESE=4\"\n"},
        {"not a fax job",
         Of<CPjlCommand_FARE>(),
         fax,
         {{CJobInfo::FaxCommands, "@PJL SET JOBATTR=\"@DESE=1\"\n"}},
         ""},
    });
}

TEST_F(CJobControlItemsTest, LoginUser)
{
    // Separates a name of blanks, which becomes "UnknownUser", from an empty one, which gives no
    // line. The last two rows hold a line break and an ESC; the whole line is dropped then, not
    // shortened to the part before them.
    RunRows({
        {"the user",
         Of<CPjlCommand_LUNA>(),
         {},
         {{CJobInfo::UserName, "jo"}},
         "@PJL SET JOBATTR=\"@LUNA=jo\"\n"},
        {"a blank user",
         Of<CPjlCommand_LUNA>(),
         {},
         {{CJobInfo::UserName, "   "}},
         "@PJL SET JOBATTR=\"@LUNA=UnknownUser\"\n"},
        {"no user", Of<CPjlCommand_LUNA>(), {}, {{CJobInfo::UserName, ""}}, ""},
        {"a user that ends the line",
         Of<CPjlCommand_LUNA>(),
         {},
         {{CJobInfo::UserName, "jo\"\r\n@PJL SET JOBATTR=\"@ACID=1234"}},
         ""},
        {"a user with the universal exit",
         Of<CPjlCommand_LUNA>(),
         {},
         {{CJobInfo::UserName, "jo\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL"}},
         ""},
    });
    // The rendering side's override: allowed, too long, or one that tries a command.
    plvtest::CTableModel model;
    // The same record is used for all three overrides, with "jo" kept as the user name, so a
    // refused override is recognised by the name that takes its place.
    CJobInfo info;
    ASSERT_TRUE(info.SetItemString(CJobInfo::UserName, "jo"));
    const WORD flags = 0x20;
    ASSERT_TRUE(info.SetItemData(CJobInfo::OverrideFlags, &flags, 2));
    ASSERT_TRUE(info.SetItemString(CJobInfo::LoginUserOverride, "login"));
    EXPECT_EQ(CPjlCommand_LUNA(&model, &info).Run(kPdlPcl), "@PJL SET JOBATTR=\"@LUNA=login\"\n");
    // 600 characters need 1202 bytes with the NUL, against a room of 522.
    ASSERT_TRUE(info.SetItemString(CJobInfo::LoginUserOverride, std::string(600, 'l')));
    EXPECT_EQ(CPjlCommand_LUNA(&model, &info).Run(kPdlPcl), "@PJL SET JOBATTR=\"@LUNA=jo\"\n")
        << "an override beyond 522 bytes is not used";
    // Short enough, but the quote and LF make it unusable, so the item goes back to the user name
    // and the line is kept.
    ASSERT_TRUE(info.SetItemString(CJobInfo::LoginUserOverride, "x\"\n@PJL EOJ"));
    EXPECT_EQ(CPjlCommand_LUNA(&model, &info).Run(kPdlPcl), "@PJL SET JOBATTR=\"@LUNA=jo\"\n");
}

} // namespace
} // namespace Zqpf
