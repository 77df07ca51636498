/*
 * Checks message boxes against a fake data manager and recorded box calls. The first test follows
 * texts from loading to the joined result, the second runs difficult texts through a table, and
 * the third covers answers, style and consent. A box's answer is queued before it is shown, and
 * the records are read afterwards.
 */
#include "framework/constraints/CMessage.h"

#include "framework/constraints/testing/CFakeDataMgr.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zqpf::CFakeDataMgr;
using Zqpf::CMessage;

// The text of a box with the one paragraph `text` and its inserts.
std::u16string Formatted(const std::u16string& text, const std::vector<std::u16string>& inserts)
{
    CFakeDataMgr data;
    CMessage message(data, u"A.DLL", nullptr, CMessage::kWarning);
    message.AddText(text, inserts);
    return message.BuildText();
}

TEST(CMessageTest, ParagraphsAreFormattedOverTheirInsertsAndJoinedAsTheyAre)
{
    CFakeDataMgr data;
    data.texts = {{10, u"Caption"}, {11, u"%2 of %1.\n"}, {12, u"Next"}};
    CMessage message(data, u"STR.DLL", nullptr, CMessage::kOkCancel);
    message.LoadCaption(10);
    message.AddResourceText(11, {u"Tray 1", u"Paper"});
    message.AddText(u"plain ");
    message.AddResourceText(12);
    message.AddResourceText(13, {u"x"}); // not in the library: the made-up text
    EXPECT_EQ(message.GetCaption(), u"Caption");
    EXPECT_EQ(message.BuildText(), u"Paper of Tray 1.\nplain Next[13:x|||]");
    // Four loads: the caption and texts 11, 12 and 13; the plain paragraph asks for none. The
    // comparison comes before the fake is used again for the second box.
    EXPECT_EQ(data.libraries, (std::vector<std::u16string>(4, u"STR.DLL")));

    // From here a missing text fails to load instead of being made up.
    data.synthesize = false;
    CMessage empty(data, u"STR.DLL", nullptr, CMessage::kWarning);
    empty.LoadCaption(99);
    empty.AddResourceText(98, {u"x"});
    EXPECT_EQ(empty.Show(), IDOK) << "a box whose texts are missing is shown in any case";
    const auto boxes = PlvMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"");
    EXPECT_EQ(boxes[0].text, u"");
}

TEST(CMessageTest, HostileTextsNeverReadAnArgumentThatIsNotThere)
{
    // Rows keep their raw text in different ways: "%1!x!" is refused by the scan, while
    // "%1!40000s!" ends in 's' without a star, passes the scan and fails in the formatter.
    // "%1!-3s!" passes both and pads "a" on the right to three characters.
    struct Row
    {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> inserts;
        std::u16string expected;
    } rows[] = {
        {"without inserts the text stands", u"%1 and %2%%", {}, u"%1 and %2%%"},
        {"more inserts named than given", u"[%1][%2][%9][%99]", {u"a"}, u"[a][][][]"},
        {"an insert is not formatted again", u"%1", {u"%2%n%1"}, u"%2%n%1"},
        {"escapes of the text apply", u"%1%%%n", {u"a"}, u"a%\r\n"},
        {"a form the code does not know stays", u"%1 %s %q", {u"a"}, u"a %s %q"},
        {"a number conversion shows the text as it stands", u"%1!x! %2", {u"a", u"b"}, u"%1!x! %2"},
        {"a width from another insert too", u"%1!*s!", {u"a", u"b"}, u"%1!*s!"},
        {"an unclosed conversion too", u"%1!s", {u"a"}, u"%1!s"},
        {"a text conversion is taken", u"<%1!-3s!>", {u"a"}, u"<a  >"},
        {"a width beyond the bound", u"%1!40000s!", {u"a"}, u"%1!40000s!"},
        {"a lone percent at the end", u"%1 100%", {u"a"}, u"a 100%"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Going through BuildText matters for the row without inserts: FormatMessageText called
        // directly would replace "%1" and "%2" with empty texts.
        EXPECT_EQ(Formatted(row.text, row.inserts), row.expected);
    }
    std::vector<std::u16string> many;
    // More inserts than the argument array takes, so the copy loop has to stop at its own bound.
    for (int i = 1; i <= 120; ++i) many.push_back(u"#");
    EXPECT_EQ(Formatted(u"%99%1", many), u"##") << "at most 99 inserts are addressable";
}

TEST(CMessageTest, ShowsItsBoxAndAFailedBoxIsNoConsent)
{
    CFakeDataMgr data;
    CMessage message(data, u"A.DLL", nullptr, CMessage::kYesNo);
    message.SetCaption(u"Title");
    message.AddText(u"Go on?");
    PlvQueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(message.Show(), IDNO);
    // The queued IDNO went to the first box. This answer differs from the default IDOK, which
    // shows that it came from the box.
    EXPECT_EQ(message.ShowWithCheck(IDOK, u"PRN"), IDYES);
    const auto boxes = PlvMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].type, 68u);
    EXPECT_EQ(boxes[0].text, u"Go on?");
    EXPECT_EQ(boxes[1].text, u"Go on?\n") << "the check box's text ends in one more line break";
    EXPECT_TRUE(boxes[1].withCheck);
    EXPECT_EQ(boxes[1].valueName, u"PRN");

    for (int answer : {IDOK, IDYES}) EXPECT_TRUE(CMessage::IsConsent(answer)) << answer;
    for (int answer : {0, -1, IDCANCEL, IDNO}) EXPECT_FALSE(CMessage::IsConsent(answer)) << answer;
}

} // namespace
