#include "platform/message_box.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, RecordsEachBoxAndAnswersItsDefaultButton)
{
    struct Row
    {
        const char* name;
        UINT type;
        int expected;
    } rows[] = {
        {"OK", MB_OK | MB_ICONEXCLAMATION, IDOK},
        {"OK and Cancel", MB_OKCANCEL, IDOK},
        {"OK and Cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"Yes and No", MB_YESNO, IDYES},
        {"Yes, No and Cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", row.type), row.expected);
    }
    const auto records = PlvMessageBoxRecords();
    ASSERT_EQ(records.size(), std::size(rows));
    EXPECT_EQ(records[0].text, u"text");
    EXPECT_EQ(records[0].caption, u"caption");
    EXPECT_EQ(records[0].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST(MessageBoxTest, QueuedAnswersComeFirstInOrder)
{
    PlvQueueMessageBoxAnswer(IDNO);
    PlvQueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, MB_YESNO), IDYES) << "queue used up";
    const auto records = PlvMessageBoxRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, u"") << "a null text is recorded as empty";
}

} // namespace
