/*
 * Checks the texts, styles and answers of the constraint messages against a fake data manager and
 * recorded message boxes. The fixture fills a new CFakeDataMgr for each test, and P builds the
 * expected paragraph in the fake's made-up format. The first tests try the functions that name a
 * pair and read limits, and the cases where no box may appear. TheCatalogue then runs two tables
 * of messages through one check, which compares the newest recorded box with the row and expects
 * exactly one new box per row.
 */
#include "framework/constraints/CCstMessage.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CCstMessage_CustomForm.h"
#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Given.h"
#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/constraints/CCstMessage_Text.h"
#include "framework/constraints/testing/CFakeDataMgr.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Zqpf;

const HWND kNoOwner = nullptr;
// The catalogue check also compares the library lists recorded by the fake with this value, so a
// message that loses its module names on the way to an inner message is noticed.
constexpr char16_t kModules[] = u"AURSTR.DLL";

// The made-up text of `id` formatted over `inserts` (see CFakeDataMgr): "[id:a|b||]".
std::u16string P(UINT id, std::vector<std::u16string> inserts = {})
{
    // Without inserts the text is expected just as the fake stores it, with no formatting step.
    if (inserts.empty()) return CFakeDataMgr::MadeUpText(id);
    // Padding to four supplies the empty places at the end: id 4106 with "Staple" and "On" gives
    // "[4106:Staple|On||]". A fifth insert would be dropped here without notice, so an expectation
    // can cover four at most.
    inserts.resize(4);
    const std::string digits = std::to_string(id);
    return u"[" + std::u16string(digits.begin(), digits.end()) + u":" + inserts[0] + u"|" + inserts[1] +
           u"|" + inserts[2] + u"|" + inserts[3] + u"]";
}

// A data manager with the features the catalogue's messages are tried on.
class CCstMessageTest : public ::testing::Test
{
protected:
    CCstMessageTest()
    {
        // The names contain the marks that the messages have to remove or split at: access keys as
        // "&" or "(&T)", a "%s" for a value, a line break, and "\r" between a default text, a
        // variant key and that key's text. So "DocName" reads "Document Name" by default and
        // "Stored Name" for the key "EDT_X".
        data.featureNames = {
            {"PaperSize", u"Paper &Size"},
            {"Staple", u"Staple(&T)"},
            {"Duplex", u"2-Sided Printing %s\nsecond line"},
            {"DocName", u"Document Name\rEDT_X\rStored Name"},
            {"NoLimits", u"Free Text"},
            {"WatermarkName", u"Watermark Name"},
            {"Watermark", u"Watermark"},
            {"wmName", u"(not shown)"},
            {"SecurePrintUserID", u"User ID"},
            {"MailboxNumber", u"Mailbox Number"},
            {"RetrieveDocType", u"Retrieve\rCMB_D005_RetrieveDocType\rDocument Type"},
            {"RetrieveDocName", u"Name\rEDT_D005_RetrieveDocName\rDocument to Retrieve"},
            {"HFDatePosition", u"Date Position"},
            {"HFFont", u"Header Font"},
            {"JobType", u"Job Type"},
            {"FormFolder", u"Form Folder"},
            {"Blank", u"  "},
        };
        // Two entries serve other features when their option is empty: "None" of "Watermark" is
        // expected for "wmName", and "Not Printed" of "HFUserIDToPrint" for "HFDatePosition".
        data.optionNames = {
            {{"PaperSize", "A3"}, u"A3\rK\rA3 (variant)"},
            {{"PaperSize", "A4"}, u"A4"},
            {{"Staple", "On"}, u"&On"},
            {{"Staple", "Off"}, u"Off"},
            {{"Duplex", "Long"}, u"Long Edge"},
            {{"Watermark", "None"}, u"None"},
            {{"HFUserIDToPrint", "Off"}, u"Not Printed"},
            {{"HFDatePosition", "TopLeft"}, u"Top Left"},
            {{"JobType", "Secure"}, u"Secure Print"},
            {{"JobType", "Mailbox"}, u"Mailbox"},
        };
        // "DocName" has two maximum values, of which the first, 31, is the one expected in the
        // texts. "NoLimits" has no entry here, which makes it the case of missing limits.
        data.attributes = {
            {{"DocName", "*MinLength:"}, {"1"}},    {{"DocName", "*MaxLength:"}, {"31", "64"}},
            {{"FormFolder", "*MinLength:"}, {"2"}}, {{"FormFolder", "*MaxLength:"}, {"12"}},
            {{"FormName", "*MaxLength:"}, {"8"}},
        };
        data.current = {{"WatermarkName", "DRAFT"}, {"wmName", "Secret"}, {"ShareCustomForm", "On"}};
        // The two limits differ, so the number in the box tells which attribute _99 or _100 has
        // read.
        data.globals = {{"*MaxCommonForm:", "50"}, {"*MaxLocalForm:", "20"}};
    }

    CFakeDataMgr data;
};

TEST_F(CCstMessageTest, TheTextsThatNameAPair)
{
    struct Row
    {
        const char* name;
        std::string feature;
        std::string option;
        // The expected return value; when it is false the two texts below are not compared.
        bool named;
        std::u16string featureText;
        std::u16string optionText;
    } rows[] = {
        {"display names without access keys, the default variant", "PaperSize", "A3", true, u"Paper Size",
         u"A3"},
        {"a parenthesised access key", "Staple", "On", true, u"Staple", u"On"},
        {"cut at the value's place and the line break, no trailing blank", "Duplex", "Long", true,
         u"2-Sided Printing", u"Long Edge"},
        {"the watermark's own name", "wmName", "any", true, u"(not shown)", u"Secret"},
        {"no watermark", "wmName", "", true, u"(not shown)", u"None"},
        {"a header position that is off", "HFDatePosition", "", true, u"Date Position", u"Not Printed"},
        {"a header position", "HFDatePosition", "TopLeft", true, u"Date Position", u"Top Left"},
        {"a font name as it is", "HFFont", "Sans \xC3\xA9", true, u"Header Font", u"Sans \u00E9"},
        {"an option without a name", "PaperSize", "B9", true, u"Paper Size", u""},
        {"a feature without a name", "Unknown", "X", false, u"", u""},
        {"a name of blanks", "Blank", "X", false, u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCstMessage message(data, kModules, kNoOwner);
        // The entry already in the list shows that the names are appended and that earlier inserts
        // stay in place.
        std::vector<std::u16string> inserts = {u"kept"};
        // An option without a name still counts as named and adds an empty text, as "B9" shows; a
        // missing or blank feature name makes the call fail.
        EXPECT_EQ(message.GetConflictFeatureNames(row.feature, row.option, inserts), row.named);
        if (row.named) {
            EXPECT_EQ(inserts, (std::vector<std::u16string>{u"kept", row.featureText, row.optionText}));
        } else {
            // A refused pair must add nothing at all, since a lone feature text would shift the
            // inserts that follow.
            EXPECT_EQ(inserts, (std::vector<std::u16string>{u"kept"}));
        }
    }
    // The first macro asked for must be the one that lists the features hidden from messages, here
    // with an empty argument.
    EXPECT_EQ(data.macros.front(),
              (std::pair<std::string, std::string>{"@CM_NoConstraintMessageFeatures", ""}));
}

TEST_F(CCstMessageTest, AFeatureTheDescriptionHidesFromMessagesIsNeverNamed)
{
    // From here on "Staple" counts as hidden although it still has a display name in the fixture.
    data.unnamedFeatures = std::vector<std::string>{"Staple"};
    CCstMessage plain(data, kModules, kNoOwner);
    std::vector<std::u16string> inserts;
    EXPECT_FALSE(plain.GetConflictFeatureNames("Staple", "On", inserts));
    EXPECT_TRUE(inserts.empty());

    // As the first pair nothing is shown; as a further pair it is left out.
    CCstMessage_07 refusal(data, kModules, kNoOwner);
    // The second pair could be named, but the hidden feature is the requested one, so the whole
    // box is dropped and the result is false.
    EXPECT_FALSE(refusal.ConfirmChange("Staple", "On", {{"PaperSize", "A4"}}));
    EXPECT_FALSE(CCstMessage_08_WithCheck(data, kModules, kNoOwner).ShowMessage("Staple", "On", {}, {}));
    EXPECT_FALSE(CCstMessage_07_forNullUserID(data, kModules, kNoOwner).ShowMessage("Staple", "On"));
    EXPECT_FALSE(CCstMessage_42_forNullMailboxNumber(data, kModules, kNoOwner).ShowMessage("Staple", "On"));
    // This message answers a button, so 0 stands for "no box shown" where the others return false.
    EXPECT_EQ(CCstMessage_25(data, kModules, kNoOwner).ShowDefault("Staple", "On", {}), 0);
    // The records add up over the calls, so this one line covers all the refusals above.
    EXPECT_TRUE(PlvMessageBoxRecords().empty());
    CCstMessage_08 question(data, kModules, kNoOwner);
    // "Staple" is hidden in both lists. The first list then has no line left, and the second keeps
    // only "Duplex"; the question itself is still shown and confirmed by the default answer.
    EXPECT_TRUE(
        question.ShowMessage("PaperSize", "A4", {{"Staple", "On"}}, {{"Staple", "Off"}, {"Duplex", "Long"}}));
    const auto boxes = PlvMessageBoxRecords();
    // An assertion rather than an expectation, because boxes[0] must not be read when nothing was
    // shown.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              P(4014, {u"Paper Size", u"A4"}) + P(4015) + P(4106, {u"2-Sided Printing", u"Long Edge"}));
}

TEST_F(CCstMessageTest, LengthLimits)
{
    CCstMessage message(data, kModules, kNoOwner);
    // The maximum starts with a text of its own, so the checks can tell a written value from one
    // left alone.
    std::u16string minimum, maximum = u"unchanged";
    EXPECT_TRUE(message.GetLengthLimits("DocName", minimum, maximum));
    EXPECT_EQ(minimum, u"1");
    EXPECT_EQ(maximum, u"31") << "the first value";
    // With no limits the minimum is set to "0" but the maximum keeps its old content. A caller
    // that reuses a string would therefore show the previous feature's maximum and needs an empty
    // one to start with.
    EXPECT_FALSE(message.GetLengthLimits("NoLimits", minimum, maximum));
    EXPECT_EQ(minimum, u"0");
    EXPECT_EQ(maximum, u"31") << "left as it was";

    struct Row
    {
        std::u16string text;
        std::u16string half;
    } halves[] = {{u"31", u"15"},    {u"", u"0"},  {u"-7", u"-3"},
                  {u" 12abc", u"6"}, {u"x", u"0"}, {u"99999999999", u"1073741823"}};
    // The number at the start of the text is halved towards zero: " 12abc" reads as 12 and gives
    // 6, "-7" gives -3, and a text without a number gives 0. "99999999999" does not fit and is
    // held at 2147483647, which gives 1073741823. The narrowed copy of the text is only for the
    // failure output.
    for (const auto& row : halves)
        EXPECT_EQ(HalfOfText(row.text), row.half) << std::string(row.text.begin(), row.text.end());
}

TEST_F(CCstMessageTest, ThePlainMessageShowsNothingAndConfirmsEverything)
{
    CCstMessage message(data, kModules, kNoOwner);
    // The base class answers 0 from Show and true from both confirmations without a box, so a
    // message that does not override one of them lets the change pass.
    EXPECT_EQ(message.Show(), 0);
    EXPECT_TRUE(message.Confirm({{"PaperSize", "A3"}}));
    EXPECT_TRUE(message.ConfirmChange("PaperSize", "A3", {}));
    EXPECT_TRUE(PlvMessageBoxRecords().empty());
}

// Every message of the catalogue, shown once with the default answers: its caption, text and
// style as the catalogue gives them.
TEST_F(CCstMessageTest, TheCatalogue)
{
    // "Staple" appears twice with different options. This separates messages that name each
    // feature once, such as _07, from those that give each pair its own line, such as _34.
    const CFeatureOptionPairs pairs = {{"Staple", "On"}, {"Staple", "Off"}, {"Duplex", "Long"}};
    const std::u16string staple = P(4106, {u"Staple", u"On"});
    const std::u16string stapleOff = P(4106, {u"Staple", u"Off"});
    const std::u16string duplex = P(4106, {u"2-Sided Printing", u"Long Edge"});
    const std::u16string paperA3 = P(4012, {u"Paper Size", u"A3"});
    // CCstMessage_10 keeps a reference to its insert, so the text is a local that lives as long as
    // the table's calls.
    const std::u16string insert = u"held by the caller";
    using Show = std::function<int(CFakeDataMgr&)>;
    // The message type arrives wrapped in std::type_identity, because the messages have no default
    // constructor and an object could not be passed just to name the type.
    auto fixed = [](auto tag) -> Show {
        using T = typename decltype(tag)::type;
        // The message is created when the row runs, not when the table is built, so it works on
        // the data manager that check passes in.
        return [](CFakeDataMgr& d) { return T(d, kModules, kNoOwner).Show(); };
    };
    struct Row
    {
        const char* name;
        Show show;
        // Either a button id or, for messages that return bool, 1 for true; the int(...) casts in
        // the rows bring both into one type.
        int answer;
        UINT style;
        std::u16string caption;
        std::u16string text;
    } rows[] = {
        {"01 a value out of range",
         [](CFakeDataMgr& d) {
             // Everything from "[" on is removed, "(sets)" included, and the line break before it
             // becomes the blank at the end of "Copies ".
             return CCstMessage_01(d, kModules, kNoOwner)
                 .ShowMessage(u"Copies\n[1\uFF5E999] (sets)", u"1", u"999");
         },
         IDOK, 48, P(4030), P(4031, {u"Copies ", u"1", u"999"})},
        {"01 a label without its hint",
         [](CFakeDataMgr& d) {
             // The label has no hint for 1 and 9, so nothing is cut. The first line break becomes
             // a blank and the second stays.
             return CCstMessage_01(d, kModules, kNoOwner).ShowMessage(u"Copies\nper set\n", u"1", u"9");
         },
         IDOK, 48, P(4030), P(4031, {u"Copies per set\n", u"1", u"9"})},
        {"05 a text's length",
         [](CFakeDataMgr& d) {
             // The caller's text takes the place of the display name; the subject feature supplies
             // only the limits.
             return CCstMessage_05(d, kModules, kNoOwner, "DocName").ShowMessage(u"the text");
         },
         IDOK, 48, P(4125), P(4126, {u"the text", u"1", u"31"})},
        {"07 a refusal names each feature once",
         [&](CFakeDataMgr& d) {
             // The second "Staple" pair is missing from the expected text, as its feature has
             // already been named. The result is true because the box was shown.
             return int(CCstMessage_07(d, kModules, kNoOwner).ConfirmChange("PaperSize", "A3", pairs));
         },
         1, 48, P(4011), paperA3 + staple + duplex},
        {"07 secure print without a user ID",
         [](CFakeDataMgr& d) {
             // The place of the option's name in the second paragraph is taken by a resource text,
             // 4040, as a missing user ID has no option to name.
             return int(CCstMessage_07_forNullUserID(d, kModules, kNoOwner).ShowMessage("JobType", "Secure"));
         },
         1, 48, P(4011), P(4012, {u"Job Type", u"Secure Print"}) + P(4106, {u"User ID", P(4040)})},
        {"08 a confirmation leaves out the changed feature",
         [&](CFakeDataMgr& d) {
             // Pairs of the changed feature are left out of both lists whatever their option: "A4"
             // from the first and "A3" from the second. Text 4015 separates what remains of the
             // two lists.
             return int(CCstMessage_08(d, kModules, kNoOwner)
                            .ShowMessage("PaperSize", "A3", {{"PaperSize", "A4"}, {"Staple", "On"}},
                                         {{"PaperSize", "A3"}, {"Duplex", "Long"}}));
         },
         1, 68, P(4013), P(4014, {u"Paper Size", u"A3"}) + staple + P(4015) + duplex},
        {"08 with the check box, no printer: shown plainly",
         [&](CFakeDataMgr& d) {
             // In a box an empty "wmName" is named as "Watermark" with "None", while
             // GetConflictFeatureNames alone gives the feature's own text. Both "Staple" pairs are
             // listed, unlike in _07.
             return int(CCstMessage_08_WithCheck(d, kModules, kNoOwner).ShowMessage("wmName", "", {}, pairs));
         },
         1, 68, P(4013), P(4014, {u"Watermark", u"None"}) + P(4015) + staple + stapleOff + duplex},
        {"10 the caller's ids, style and text",
         [&](CFakeDataMgr& d) {
             return CCstMessage_10(d, kModules, kNoOwner, insert, 65).ShowMessage(900, 901);
         },
         IDOK, 65, P(900), P(901, {u"held by the caller"})},
        {"16 a report of its own pairs",
         [&](CFakeDataMgr& d) {
             // The pairs are given at construction here, and Show reports them without further
             // arguments.
             return CCstMessage_16(d, kModules, kNoOwner, {{"Duplex", "Long"}}).Show();
         },
         IDOK, 48, P(4127), P(4128) + duplex},
        {"16 ConfirmChange leaves out the requested pair only",
         [](CFakeDataMgr& d) {
             // Only the exact pair "PaperSize", "A3" is left out; "A4" of the same feature stays,
             // which is where _16 differs from _08.
             return int(CCstMessage_16(d, kModules, kNoOwner)
                            .ConfirmChange("PaperSize", "A3",
                                           {{"PaperSize", "A3"}, {"PaperSize", "A4"}, {"Staple", "On"}}));
         },
         1, 48, P(4127), P(4128) + P(4106, {u"Paper Size", u"A4"}) + P(4106, {u"Staple", u"On"})},
        {"16 with given ids",
         [&](CFakeDataMgr& d) {
             return CCstMessage_16(d, kModules, kNoOwner).ShowMessage(900, 901, {{"wmName", ""}});
         },
         IDOK, 48, P(900), P(901) + P(4106, {u"Watermark", u"None"})},
        {"24 {N, Min, Max, Max/2}",
         [](CFakeDataMgr& d) { return CCstMessage_24(d, kModules, kNoOwner, "DocName").Show(); }, IDOK, 48,
         P(4016), P(4017, {u"Document Name", u"1", u"31", u"15"})},
        {"24 without limits",
         [](CFakeDataMgr& d) { return CCstMessage_24(d, kModules, kNoOwner, "NoLimits").Show(); }, IDOK, 48,
         P(4016), P(4017, {u"Free Text", u"0", u"", u"0"})},
        {"24 of a variant key",
         [](CFakeDataMgr& d) {
             // The variant key changes the display name alone; the limits are still those of
             // "DocName".
             return CCstMessage_24_forRetrieveDocName(d, kModules, kNoOwner, "DocName", "EDT_X").Show();
         },
         IDOK, 48, P(4016), P(4017, {u"Stored Name", u"1", u"31", u"15"})},
        {"25",
         [&](CFakeDataMgr& d) {
             return CCstMessage_25(d, kModules, kNoOwner)
                 .ShowMessage(900, 901, "PaperSize", "A3", {{"Duplex", "Long"}});
         },
         IDOK, 48, P(900), P(901, {u"Paper Size", u"A3"}) + duplex},
        {"25 its default texts",
         [](CFakeDataMgr& d) {
             // With no pairs the box consists of its first paragraph only.
             return CCstMessage_25(d, kModules, kNoOwner).ShowDefault("PaperSize", "A3", {});
         },
         IDOK, 48, P(4129), P(4132, {u"Paper Size", u"A3"})},
        {"26 an inner 25",
         [](CFakeDataMgr& d) {
             // The box has the ids of _26 but the layout of _25, since the inner message does the
             // showing; check still expects one box, not two.
             return CCstMessage_26(d, kModules, kNoOwner)
                 .ShowMessage("PaperSize", "A3", {{"Duplex", "Long"}});
         },
         IDOK, 48, P(4133), P(4134, {u"Paper Size", u"A3"}) + P(4106, {u"2-Sided Printing", u"Long Edge"})},
        {"29 {N, number}",
         [](CFakeDataMgr& d) { return CCstMessage_29(d, kModules, kNoOwner, "WatermarkName", -12).Show(); },
         IDOK, 48, P(4018), P(4019, {u"Watermark Name", u"-12"})},
        {"30 {N, text}",
         [](CFakeDataMgr& d) {
             return CCstMessage_30(d, kModules, kNoOwner, "WatermarkName", u"DRAFT").Show();
         },
         IDOK, 65, P(4020), P(4021, {u"Watermark Name", u"DRAFT"})},
        {"32", [](CFakeDataMgr& d) { return CCstMessage_32(d, kModules, kNoOwner).ShowMessage(900, 901); },
         IDOK, 48, P(900), P(901)},
        {"34 an inner 16",
         [&](CFakeDataMgr& d) { return CCstMessage_34(d, kModules, kNoOwner).ShowMessage(pairs); }, IDOK, 48,
         P(4135), P(4136) + staple + stapleOff + duplex},
        {"35 an inner 16",
         [](CFakeDataMgr& d) { return CCstMessage_35(d, kModules, kNoOwner).ShowMessage({}); }, IDOK, 48,
         P(4137), P(4138)},
        {"36 the current value",
         [](CFakeDataMgr& d) { return CCstMessage_36(d, kModules, kNoOwner, "WatermarkName").Show(); }, IDOK,
         65, P(4022), P(4023, {u"DRAFT"})},
        {"41 {N, Min, Max}",
         [](CFakeDataMgr& d) { return CCstMessage_41(d, kModules, kNoOwner, "DocName").Show(); }, IDOK, 48,
         P(4067), P(4068, {u"Document Name", u"1", u"31"})},
        {"42 a mailbox job without its number",
         [](CFakeDataMgr& d) {
             // The job type and its option fill the first paragraph. The second names the mailbox
             // number, with text 4041 where its value would be.
             return int(CCstMessage_42_forNullMailboxNumber(d, kModules, kNoOwner)
                            .ShowMessage("JobType", "Mailbox"));
         },
         1, 48, P(4038), P(4039, {u"Job Type", u"Mailbox"}) + P(4106, {u"Mailbox Number", P(4041)})},
        {"42 a mailbox job without its document name",
         [](CFakeDataMgr& d) {
             // The first insert is the text of the given id 902. The other two names are variant
             // texts of "RetrieveDocType" and "RetrieveDocName", so the default texts "Retrieve"
             // and "Name" must not appear.
             return int(
                 CCstMessage_42_forNullDocName(d, kModules, kNoOwner).ShowMessage(902, "RetrieveDocType"));
         },
         1, 48, P(4038), P(4039, {P(902), u"Document Type"}) + P(4106, {u"Document to Retrieve", P(4042)})},
        {"48 the form folder", [](CFakeDataMgr& d) { return CCstMessage_48(d, kModules, kNoOwner).Show(); },
         IDOK, 48, P(4069), P(4070, {u"2", u"12", u"6", u"8"})},
        {"54 {N, Min, Max}",
         [](CFakeDataMgr& d) { return CCstMessage_54(d, kModules, kNoOwner, "DocName").Show(); }, IDOK, 48,
         P(4024), P(4025, {u"Document Name", u"1", u"31"})},
        {"55 {N, number, Max}",
         [](CFakeDataMgr& d) { return CCstMessage_55(d, kModules, kNoOwner).ShowMessage("DocName", 40); },
         IDOK, 48, P(4026), P(4027, {u"Document Name", u"40", u"31"})},
        {"57 {N, text}",
         [](CFakeDataMgr& d) {
             return CCstMessage_57(d, kModules, kNoOwner, "WatermarkName", u"Mine").Show();
         },
         IDOK, 48, P(4099), P(4105, {u"Watermark Name", u"Mine"})},
        {"59 a question over pairs",
         [](CFakeDataMgr& d) {
             // _59 has a closing text, so the box ends with 4141 and the result depends on the
             // button; the default OK gives true.
             return int(CCstMessage_59(d, kModules, kNoOwner, "WatermarkName", u"Fav")
                            .Confirm({{"Duplex", "Long"}}));
         },
         1, 65, P(4139),
         P(4140, {u"Watermark Name", u"Fav"}) + P(4106, {u"2-Sided Printing", u"Long Edge"}) +
             P(4141, {u"Fav"})},
        {"60 a report over pairs",
         [](CFakeDataMgr& d) {
             // The closing id is 0, so no paragraph follows the pairs and the result is true
             // whatever the button.
             return int(CCstMessage_60(d, kModules, kNoOwner, "WatermarkName", u"Fav")
                            .Confirm({{"Duplex", "Long"}}));
         },
         1, 48, P(4142), P(4143, {u"Watermark Name", u"Fav"}) + P(4106, {u"2-Sided Printing", u"Long Edge"})},
        {"61 a report over pairs",
         [](CFakeDataMgr& d) {
             // An empty list is no reason to skip the box: the opening paragraph is shown alone.
             return int(CCstMessage_61(d, kModules, kNoOwner, "WatermarkName", u"Fav").Confirm({}));
         },
         1, 48, P(4146), P(4147, {u"Watermark Name", u"Fav"})},
        {"86 {N}; {text1, text2}",
         [](CFakeDataMgr& d) {
             // The two texts are shown as given, in the line text 4106 that also serves for pairs.
             return CCstMessage_86(d, kModules, kNoOwner).ShowMessage("DocName", u"10.0", u"99.9");
         },
         IDOK, 48, P(4097), P(4098, {u"Document Name"}) + P(4106, {u"10.0", u"99.9"})},
        {"90 {N} with given ids",
         [](CFakeDataMgr& d) {
             return CCstMessage_90(d, kModules, kNoOwner, "DocName").ShowMessage(900, 901);
         },
         IDOK, 48, P(900), P(901, {u"Document Name"})},
        {"94", [](CFakeDataMgr& d) { return CCstMessage_94(d, kModules, kNoOwner).ShowMessage(900, 901); },
         IDYES, 68, P(900), P(901)},
        {"96 {N, Max}",
         [](CFakeDataMgr& d) { return CCstMessage_96(d, kModules, kNoOwner).ShowMessage("DocName"); }, IDOK,
         48, P(4095), P(4096, {u"Document Name", u"31"})},
        {"97 {text} with given ids",
         [](CFakeDataMgr& d) {
             return CCstMessage_97(d, kModules, kNoOwner).ShowMessage(900, 901, u"Form A");
         },
         IDYES, 68, P(900), P(901, {u"Form A"})},
        {"98 {text}",
         [](CFakeDataMgr& d) { return CCstMessage_98(d, kModules, kNoOwner).ShowMessage(u"Form A"); }, IDOK,
         48, P(4077), P(4078, {u"Form A"})},
        {"99 the common form limit",
         [](CFakeDataMgr& d) {
             // The feature and option are arbitrary, as _99 reads neither; the 50 comes from
             // "*MaxCommonForm:".
             return int(CCstMessage_99(d, kModules, kNoOwner).ConfirmChange("X", "Y", {}));
         },
         1, 65, P(4079), P(4080, {u"50"})},
        {"100 the local limit when the change stops sharing",
         [](CFakeDataMgr& d) {
             // The requested "Off" counts although the current state in the fixture is "On", so
             // the local limit 20 is shown and not 50.
             return int(CCstMessage_100(d, kModules, kNoOwner).ConfirmChange("ShareCustomForm", "Off", {}));
         },
         1, 48, P(4081), P(4082, {u"20"})},
        {"100 the common limit while forms are shared",
         [](CFakeDataMgr& d) {
             // "New" is not a share state. The current "On" is read instead, which leads to the
             // common limit 50.
             return int(CCstMessage_100(d, kModules, kNoOwner).ConfirmChange("CustomForm", "New", {}));
         },
         1, 48, P(4081), P(4082, {u"50"})},
        {"102", [](CFakeDataMgr& d) { return CCstMessage_102(d, kModules, kNoOwner).ShowMessage(900, 901); },
         IDOK, 65, P(900), P(901)},
        {"118 ignores its first list",
         [](CFakeDataMgr& d) {
             // "Duplex" stands in the first list and must not appear. From the second list the
             // pair of the changed feature is left out although its option differs, which leaves
             // "Staple".
             return int(CCstMessage_118(d, kModules, kNoOwner)
                            .ShowMessage("PaperSize", "A3", {{"Duplex", "Long"}},
                                         {{"PaperSize", "A4"}, {"Staple", "On"}}));
         },
         1, 68, P(4170), P(4171) + P(4106, {u"Staple", u"On"})},
        {"119 {N, Min, Max}",
         [](CFakeDataMgr& d) { return CCstMessage_119(d, kModules, kNoOwner, "DocName").Show(); }, IDOK, 48,
         P(4172), P(4173, {u"Document Name", u"1", u"31"})},
        {"119 of a variant key",
         [](CFakeDataMgr& d) {
             return CCstMessage_119_forRetrieveDocName(d, kModules, kNoOwner, "DocName", "EDT_X").Show();
         },
         IDOK, 48, P(4172), P(4173, {u"Stored Name", u"1", u"31"})},
        {"Completed {text}",
         [](CFakeDataMgr& d) { return CCstMessage_Completed(d, kModules, kNoOwner).ShowMessage(u"Form A"); },
         IDOK, 65, P(23084), P(23085, {u"Form A"})},
    };
    // The messages of one fixed text: style, caption and text.
    struct Fixed
    {
        const char* name;
        Show show;
        // The expected styles are written as numbers, so a change to a style constant is noticed:
        // 48 for kWarning and 65 for kOkCancel. The other table also has 68 for kYesNo.
        UINT style;
        UINT caption;
        UINT text;
    } fixedRows[] = {
        {"31", fixed(std::type_identity<CCstMessage_31>{}), 65, 4061, 4062},
        {"44", fixed(std::type_identity<CCstMessage_44>{}), 65, 4113, 4114},
        {"50", fixed(std::type_identity<CCstMessage_50>{}), 48, 4107, 4108},
        {"51", fixed(std::type_identity<CCstMessage_51>{}), 48, 4109, 4110},
        {"68", fixed(std::type_identity<CCstMessage_68>{}), 48, 4043, 4044},
        {"70", fixed(std::type_identity<CCstMessage_70>{}), 48, 4045, 4046},
        {"75", fixed(std::type_identity<CCstMessage_75>{}), 48, 4036, 4037},
        {"76", fixed(std::type_identity<CCstMessage_76>{}), 48, 4028, 4029},
        {"78", fixed(std::type_identity<CCstMessage_78>{}), 65, 4032, 4033},
        {"79", fixed(std::type_identity<CCstMessage_79>{}), 48, 4034, 4035},
        {"80", fixed(std::type_identity<CCstMessage_80>{}), 48, 4073, 4074},
        {"81", fixed(std::type_identity<CCstMessage_81>{}), 48, 4071, 4072},
        {"87", fixed(std::type_identity<CCstMessage_87>{}), 48, 4047, 4048},
        {"104", fixed(std::type_identity<CCstMessage_104>{}), 48, 4119, 4120},
        {"106", fixed(std::type_identity<CCstMessage_106>{}), 48, 4144, 4145},
        {"107", fixed(std::type_identity<CCstMessage_107>{}), 48, 4150, 4151},
        {"108", fixed(std::type_identity<CCstMessage_108>{}), 48, 4152, 4153},
        {"109", fixed(std::type_identity<CCstMessage_109>{}), 48, 4154, 4155},
        {"110", fixed(std::type_identity<CCstMessage_110>{}), 48, 4156, 4157},
        {"111", fixed(std::type_identity<CCstMessage_111>{}), 48, 4148, 4149},
        {"112", fixed(std::type_identity<CCstMessage_112>{}), 48, 4166, 4167},
        {"113", fixed(std::type_identity<CCstMessage_113>{}), 48, 4158, 4159},
        {"114", fixed(std::type_identity<CCstMessage_114>{}), 48, 4164, 4165},
        {"115", fixed(std::type_identity<CCstMessage_115>{}), 48, 4160, 4161},
        {"116", fixed(std::type_identity<CCstMessage_116>{}), 48, 4162, 4163},
        {"117", fixed(std::type_identity<CCstMessage_117>{}), 48, 4168, 4169},
    };
    // The one check for both tables. It works on the fixture's data manager, which all rows share,
    // so a row must not change names, limits or current options that a later row relies on.
    auto check = [&](const char* name, const Show& show, int answer, UINT style,
                     const std::u16string& caption, const std::u16string& text) {
        SCOPED_TRACE(name);
        // Emptied for each row, so that the loop at the end judges only the lists this message has
        // asked for.
        data.libraries.clear();
        // The records are not cleared between rows; the count before the call is what makes "one
        // box" measurable.
        const size_t before = PlvMessageBoxRecords().size();
        EXPECT_EQ(show(data), answer);
        const auto boxes = PlvMessageBoxRecords();
        // A failure returns from this lambda only, so back() is not reached without a new box and
        // the remaining rows still run.
        ASSERT_EQ(boxes.size(), before + 1) << "one box";
        const PlvMessageBoxRecord& box = boxes.back();
        EXPECT_EQ(box.type, style);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, text);
        // This also covers the _08_WithCheck row, which without a printer has to fall back to a
        // box with no check box.
        EXPECT_FALSE(box.withCheck);
        // Inner messages are covered too: _26, _34 and _35 must pass on the module names they were
        // given. A row that records no list passes this loop.
        for (const auto& list : data.libraries) EXPECT_EQ(list, kModules);
    };
    for (const auto& row : rows) check(row.name, row.show, row.answer, row.style, row.caption, row.text);
    // The default answer is OK for both styles in this table, so IDOK fits each row. P gets no
    // inserts, as these texts have none.
    for (const auto& row : fixedRows) check(row.name, row.show, IDOK, row.style, P(row.caption), P(row.text));
}

} // namespace
