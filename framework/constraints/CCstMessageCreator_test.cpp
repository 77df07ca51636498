/*
 * Checks which class the creator answers for each action kind and message id, and how those
 * messages behave once used. The first test compares exact types and the context handed over; the
 * second calls the messages and reads the recorded boxes, whose captions tell which message
 * produced each one.
 */
#include "framework/constraints/CCstMessageCreator.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/testing/CFakeDataMgr.h"

#include "platform/message_box.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace Zqpf;

TEST(CCstMessageCreatorTest, MessagesByKindAndById)
{
    CFakeDataMgr data;
    data.featureNames = {{"PaperSize", u"Paper Size"}};
    plvtest::RegisterPlainClass(u"PlvTestSheet");
    const HWND owner = CreateWindowExW(0, u"PlvTestSheet", u"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr);
    CCstMessageCreator creator(data, u"AURSTR.DLL", owner);
    struct Row
    {
        // Only labels the trace, so a failing row can be told from its neighbours.
        const char* name;
        INT kind;
        const std::type_info& type;
    } kinds[] = {
        {"0 normal", 0, typeid(CCstMessage)},
        {"1 silent change", 1, typeid(CCstMessage)},
        {"2 change", 2, typeid(CCstMessage_16)},
        {"3 selection change", 3, typeid(CCstMessage_08_WithCheck)},
        {"4 selection", 4, typeid(CCstMessage_08)},
        {"5 marked", 5, typeid(CCstMessage)},
        {"6 not allowed", 6, typeid(CCstMessage_07)},
        {"7 show", 7, typeid(CCstMessage)},
        {"-1", -1, typeid(CCstMessage)},
    };
    for (const auto& row : kinds) {
        SCOPED_TRACE(row.name);
        // The id is one that CreateMessageByID would map to CCstMessage_113, so a plain message
        // for kind 0 shows that CreateMessage does not look at it.
        const std::unique_ptr<CCstMessage> message = creator.CreateMessage(row.kind, "WARNING_113");
        ASSERT_NE(message, nullptr);
        // typeid of the dereferenced pointer gives the dynamic type, exactly. A dynamic_cast would
        // also accept CCstMessage_08_WithCheck where CCstMessage_08 is expected, and so could not
        // tell kinds 3 and 4 apart.
        EXPECT_EQ(typeid(*message), row.type) << "the id does not matter to the base";
        EXPECT_EQ(message->GetModuleNames(), u"AURSTR.DLL");
        EXPECT_EQ(message->GetOwnerWindow(), owner);
        // Comparing addresses proves that the message refers to the caller's manager and not to a
        // copy.
        EXPECT_EQ(&message->GetDataMgr(), &data);
    }
    const auto selection = creator.CreateMessage(CCstMessageCreator::kSelectionChange, "");
    const auto* family = dynamic_cast<CCstMessage_08*>(selection.get());
    ASSERT_NE(family, nullptr) << "the SelectionChange action's interface";
    EXPECT_EQ(family->GetStyle(), CMessage::kYesNo);
    // The reference form of dynamic_cast throws std::bad_cast on a wrong type, which fails the
    // test. The temporary message lives until the end of the full expression, so GetStyle reads a
    // live object.
    EXPECT_EQ(
        dynamic_cast<CCstMessage_08&>(*creator.CreateMessage(CCstMessageCreator::kSelection, "")).GetStyle(),
        CMessage::kYesNo);

    struct Id
    {
        const char* id;
        const std::type_info& type;
    } ids[] = {{"WARNING_113", typeid(CCstMessage_113)},
               {"WARNING_115", typeid(CCstMessage_115)},
               {"WARNING_99", typeid(CCstMessage)},
               {"warning_113", typeid(CCstMessage)},
               {"", typeid(CCstMessage)}};
    // The lower-case and empty ids pin down the exact comparison: both must give the plain
    // message.
    for (const auto& row : ids) {
        SCOPED_TRACE(row.id);
        const std::unique_ptr<CCstMessage> message = creator.CreateMessageByID(row.id);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(typeid(*message), row.type);
    }
}

TEST(CCstMessageCreatorTest, UnknownKindsConfirmWithoutABoxAndTheRefusalShowsOne)
{
    CFakeDataMgr data;
    data.featureNames = {{"PaperSize", u"Paper Size"}};
    CCstMessageCreator creator(data, u"AURSTR.DLL", nullptr);
    for (INT kind : {0, 5}) {
        const auto message = creator.CreateMessage(kind, "");
        EXPECT_TRUE(message->ConfirmChange("PaperSize", "A3", {}));
        EXPECT_EQ(message->Show(), 0);
    }
    // No box so far, so the records checked below start at index 0 with the Change report.
    EXPECT_TRUE(PlvMessageBoxRecords().empty());

    // The Change report confirms whatever the user answers; the refusal is shown.
    PlvQueueMessageBoxAnswer(IDCANCEL);
    // IDCANCEL is no consent, yet the result is true. The empty pair list does not suppress the
    // box either, as the first record below shows.
    EXPECT_TRUE(creator.CreateMessage(CCstMessageCreator::kChange, "")->ConfirmChange("PaperSize", "A3", {}));
    EXPECT_TRUE(
        creator.CreateMessage(CCstMessageCreator::kNotAllow, "")->ConfirmChange("PaperSize", "A3", {}));
    EXPECT_TRUE(
        creator.CreateMessage(CCstMessageCreator::kSelection, "")->ConfirmChange("PaperSize", "A3", {}))
        << "the Selection message's confirmation is the base's";
    const auto boxes = PlvMessageBoxRecords();
    // Three confirmations but two boxes: the Selection message adds none.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, CFakeDataMgr::MadeUpText(4127));
    EXPECT_EQ(boxes[1].caption, CFakeDataMgr::MadeUpText(4011));
    EXPECT_EQ(creator.CreateMessageByID("WARNING_115")->Show(), IDOK);
    EXPECT_EQ(PlvMessageBoxRecords().back().caption, CFakeDataMgr::MadeUpText(4160));
}

} // namespace
