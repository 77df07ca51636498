/*
 * Checks the ordinary, broadcast and null sessions by logging into recording streams and comparing
 * what these stored. The expectations rest on fixed columns: 23 + 2 for the time, 8 + 2 each for
 * process and thread and 16 + 2 for the name put the level text at column 63, and its 7 characters
 * put the indent and message at column 70. An ordinary session needs both a stream and a mask
 * before it writes, so most tests set these first. Sessions live on the heap and are ended
 * explicitly, while the streams belong to the tests and are only borrowed.
 */
#include "devcomm/logging/CPmcLogBroadcastSession.h"
#include "devcomm/logging/CPmcLogSession.h"
#include "devcomm/logging/CPmcNullLogSession.h"
#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/IPmcOwningList.h"

#include "platform/sync.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

using plvtest::CRecordingStream;

// Logs through log_v, so that tests can pass any format, a null one included.
int LogV(IPmcLogSession* session, unsigned level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The session reads the arguments while log_v runs, so the status is kept and va_end waits
    // until the call has returned.
    const int status = session->log_v(level, format, arguments);
    va_end(arguments);
    return status;
}

// A session made on the heap, as the manager makes them, ended at the end of the test.
class CSessionFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the session ends while m_stream
        // still exists. The pointer is null when a test has already ended the session itself.
        if (m_session) m_session->release();
    }
    CPmcLogSession* m_session = new CPmcLogSession("snmp");
    CRecordingStream m_stream{"rec"};
};

using CPmcLogSessionTest = CSessionFixture;

// With the initial mask 0 even an error is filtered, as 1 AND 0 is 0. That counts as success, so
// the answer is 0 and the attached stream stays empty.
TEST_F(CPmcLogSessionTest, DefaultSessionWritesNothing)
{
    ASSERT_EQ(m_session->attach_stream(&m_stream), 0);
    EXPECT_EQ(m_session->log(NPmcLogLevel::kError, "[RequestSession::send_sync] %d", -203), 0);
    EXPECT_TRUE(m_stream.lines().empty());
    EXPECT_EQ(m_session->get_level_mask(), 0u);
    EXPECT_EQ(m_session->get_header_flags(), 7);
    EXPECT_EQ(m_session->get_number_base(), 10);
    EXPECT_EQ(m_session->get_indent(), 0u);
}

// Clearing the header flags blanks the time, process and thread but keeps their widths, so the
// name still starts at column 45. The other tests rely on this to compare lines without knowing
// the time or the identifiers.
TEST_F(CPmcLogSessionTest, LineWithoutHeaderFields)
{
    ASSERT_EQ(m_session->attach_stream(&m_stream), 0);
    m_session->set_level_mask(NPmcLogLevel::kError);
    ASSERT_EQ(m_session->set_header_flags(0), 0);
    EXPECT_EQ(m_session->log(NPmcLogLevel::kError, "message %d", 5), 0);
    const std::string expected = std::string(23, ' ') + ", " + std::string(8, ' ') + ", " +
                                 std::string(8, ' ') + ", snmp            , Error, message 5";
    ASSERT_EQ(m_stream.lines().size(), 1u);
    EXPECT_EQ(m_stream.lines()[0], expected);
}

// The time and the identifiers differ from run to run, so a pattern checks the shape of the line
// and the identifiers are compared with the platform's own answers.
TEST_F(CPmcLogSessionTest, LineWithEveryHeaderField)
{
    ASSERT_EQ(m_session->attach_stream(&m_stream), 0);
    m_session->set_level_mask(NPmcLogLevel::kAll);
    ASSERT_EQ(m_session->log(NPmcLogLevel::kDebug, "x"), 0);
    ASSERT_EQ(m_session->set_number_base(16), 0);
    // A refused base leaves the earlier one in force, so the next line is still written with base
    // 16.
    EXPECT_EQ(m_session->set_number_base(8), NPmcStatus::kBadArgument);
    EXPECT_EQ(m_session->get_number_base(), 16);
    ASSERT_EQ(m_session->log(NPmcLogLevel::kDebug, "y"), 0);
    const auto lines = m_stream.lines();
    ASSERT_EQ(lines.size(), 2u);

    // Both lines must match this pattern, which shows that the number base changes the two
    // identifiers and not the date and time. The groups catch the process, the thread and the
    // one-character message.
    const std::regex format(
        R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d:\d{3}, (.{8}), (.{8}), snmp {12}, Debug, (.)$)");
    std::smatch m;
    char pid[16], tid[16];
    std::snprintf(pid, sizeof pid, "%8d", static_cast<int>(GetCurrentProcessId()));
    std::snprintf(tid, sizeof tid, "%8d", static_cast<int>(GetCurrentThreadId()));
    ASSERT_TRUE(std::regex_match(lines[0], m, format)) << lines[0];
    EXPECT_EQ(m[1], pid);
    EXPECT_EQ(m[2], tid);
    // No earlier part of this line can hold an x, so the position found is that of the message: 23
    // + 2 + 8 + 2 + 8 + 2 + 16 + 2 + 7 = 70.
    EXPECT_EQ(lines[0].find("x"), 70u); // the header is 70 characters long

    std::snprintf(pid, sizeof pid, "%08X", static_cast<unsigned>(GetCurrentProcessId()));
    ASSERT_TRUE(std::regex_match(lines[1], m, format)) << lines[1];
    EXPECT_EQ(m[1], pid);
}

// The filter tests for a common bit, while the level text needs an exact value. Level 3 under mask
// 1 shares bit 0 and is written, but has no text of its own; level 2 under mask 1 gives 0 and is
// dropped.
TEST_F(CPmcLogSessionTest, LevelTextsAndMasks)
{
    ASSERT_EQ(m_session->attach_stream(&m_stream), 0);
    ASSERT_EQ(m_session->set_header_flags(0), 0);
    struct Row
    {
        const char* name;
        unsigned mask;
        unsigned level;
        bool written;
        const char* text;
    };
    const Row rows[] = {
        {"error", 31, 1, true, "Error, "},
        {"warning", 31, 2, true, "Warn , "},
        {"information", 31, 4, true, "Info , "},
        {"debug", 31, 8, true, "Debug, "},
        {"trace", 31, 16, true, "Trace, "},
        {"all", 31, 31, true, "All  , "},
        {"level 3 under mask 1 has no level text", 1, 3, true, ""},
        {"level outside the mask", 1, 2, false, ""},
        {"level 0 is never written", 31, 0, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_session->set_level_mask(row.mask);
        // The stream keeps the lines of earlier rows, so each row is judged by the growth of the
        // count: one more when written, none when filtered.
        const size_t before = m_stream.lines().size();
        EXPECT_EQ(m_session->log(row.level, "m"), 0);
        const auto lines = m_stream.lines();
        ASSERT_EQ(lines.size(), before + (row.written ? 1 : 0));
        if (row.written) {
            // Column 63 is where the level text starts. A row with an empty text therefore expects
            // the message directly there, not at column 70.
            EXPECT_EQ(lines.back().substr(63), std::string(row.text) + "m");
        }
    }
}

// Both sessions share one stream, so the recorded lines stand in the order of the log calls
// whichever session made them.
TEST_F(CPmcLogSessionTest, IndentNameCutNullFormatAndLongMessages)
{
    CPmcLogSession* longName = new CPmcLogSession("abcdefghijklmnopqrst");
    for (IPmcLogSession* s :
         {static_cast<IPmcLogSession*>(m_session), static_cast<IPmcLogSession*>(longName)}) {
        ASSERT_EQ(s->attach_stream(&m_stream), 0);
        s->set_level_mask(NPmcLogLevel::kAll);
        ASSERT_EQ(s->set_header_flags(0), 0);
    }
    // Two steps of four blanks give the 8 blanks expected in front of the message.
    m_session->set_indent(2);
    ASSERT_EQ(m_session->log(NPmcLogLevel::kInformation, "indented"), 0);
    m_session->set_indent(0);
    ASSERT_EQ(longName->log(NPmcLogLevel::kInformation, "named"), 0);
    ASSERT_EQ(LogV(m_session, NPmcLogLevel::kError, nullptr), 0);
    // The header takes 70 of the 1024 characters, so 954 of the 3000 remain and the rest is cut
    // without an error status.
    const std::string huge(3000, 'h');
    ASSERT_EQ(m_session->log(NPmcLogLevel::kError, "%s", huge.c_str()), 0);
    // 1000 steps would be 4000 blanks; they stop at the end of the buffer after 954, which leaves
    // no room for the message.
    m_session->set_indent(1000); // more indent than the line holds
    ASSERT_EQ(m_session->log(NPmcLogLevel::kError, "never shown"), 0);

    const auto lines = m_stream.lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(63), "Info , " + std::string(8, ' ') + "indented");
    // The 20 characters are the name cut from 20 to 16, the separator and the first two letters of
    // the level text, so the cut name does not shift the columns behind it.
    EXPECT_EQ(lines[1].substr(45, 20), "abcdefghijklmnop, In");
    EXPECT_EQ(lines[2].substr(70), CPmcLogSession::kNullMessage);
    EXPECT_EQ(lines[3].size(), CPmcLogSession::kLineLength);
    EXPECT_EQ(lines[3].substr(70), std::string(1024 - 70, 'h'));
    EXPECT_EQ(lines[4].size(), CPmcLogSession::kLineLength);
    EXPECT_EQ(lines[4].find("never"), std::string::npos);
    longName->release();
}

// A failing stream does not keep the line from the streams behind it, and a later success does not
// clear its status. When several fail, the one attached last decides the answer.
TEST_F(CPmcLogSessionTest, StreamsGetEveryLineAndTheLastFailureIsReported)
{
    CRecordingStream failing("failing", NPmcStatus::kOpenFailed);
    CRecordingStream alsoFailing("also failing", NPmcStatus::kOutOfRange);
    CRecordingStream sameName("rec");
    ASSERT_EQ(m_session->attach_stream(&failing), 0);
    ASSERT_EQ(m_session->attach_stream(&m_stream), 0);
    EXPECT_EQ(m_session->attach_stream(&m_stream), 0); // twice: ignored
    EXPECT_EQ(m_session->attach_stream(&sameName), 0); // same stream name: ignored
    EXPECT_EQ(m_session->attach_stream(nullptr), NPmcStatus::kBadArgument);
    m_session->set_level_mask(NPmcLogLevel::kAll);

    // The failing stream comes first and m_stream succeeds after it, yet the failure is still what
    // the caller gets.
    EXPECT_EQ(m_session->log(NPmcLogLevel::kError, "one"), NPmcStatus::kOpenFailed);
    EXPECT_EQ(m_stream.lines().size(), 1u);
    EXPECT_TRUE(sameName.lines().empty());
    ASSERT_EQ(m_session->attach_stream(&alsoFailing), 0);
    EXPECT_EQ(m_session->log(NPmcLogLevel::kError, "two"), NPmcStatus::kOutOfRange);
    EXPECT_EQ(failing.lines().size(), 2u);
    EXPECT_EQ(m_stream.lines().size(), 2u);

    int status = -1;
    IPmcOwningList<IPmcLogStream>* snapshot = m_session->snapshot_streams(&status);
    ASSERT_EQ(status, 0);
    // The three are failing, m_stream and alsoFailing; the repeated stream and the one with the
    // same name were never added.
    ASSERT_EQ(snapshot->count(), 3u);
    snapshot->destroy(); // borrows: the streams live on
    EXPECT_STREQ(failing.get_name(), "failing");

    m_session->reset();
    EXPECT_EQ(m_session->get_level_mask(), 0u);
    // The mask is set again after the reset, as otherwise the filter alone would explain the
    // silence. Now the missing line proves that the streams were detached too, and a session
    // without streams answers 0.
    m_session->set_level_mask(1);
    EXPECT_EQ(m_session->log(NPmcLogLevel::kError, "three"), 0);
    EXPECT_EQ(m_stream.lines().size(), 2u);
}

// The remembered secrets are shared by all sessions, so the test forgets its own one again rather
// than leave it to later tests.
TEST_F(CPmcLogSessionTest, SecretsNeverReachAStream)
{
    static const char kCommunity[] = "s3cr3t-Community";
    // The length leaves out the terminating zero, which is not part of the text to be masked;
    // forget is given the same length.
    ASSERT_EQ(NPmcLogSecrets::remember(kCommunity, sizeof kCommunity - 1), 0);
    ASSERT_EQ(m_session->attach_stream(&m_stream), 0);
    m_session->set_level_mask(NPmcLogLevel::kAll);
    ASSERT_EQ(m_session->set_header_flags(0), 0);
    ASSERT_EQ(m_session->log(NPmcLogLevel::kDebug, "community %s, again %s.", kCommunity, kCommunity), 0);
    // A secret cut at the end of the line shows none of its bytes.
    const std::string filler(1024 - 70 - 4, 'f');
    // The filler has 950 characters and ends at column 1020, so only 4 of the secret's 16 fit on
    // the line. Masking applied after the cut would find no complete match and let those 4
    // through.
    ASSERT_EQ(m_session->log(NPmcLogLevel::kDebug, "%s%s", filler.c_str(), kCommunity), 0);
    NPmcLogSecrets::forget(kCommunity, sizeof kCommunity - 1);
    ASSERT_EQ(m_session->log(NPmcLogLevel::kDebug, "%s", "s3cr3t"), 0);

    const auto lines = m_stream.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(70), "community ****, again ****.");
    EXPECT_EQ(lines[1].substr(70), filler + "****");
    EXPECT_EQ(lines[1].find("s3cr"), std::string::npos);
    EXPECT_EQ(lines[2].substr(70), "s3cr3t");
}

// The session has two interface bases, so the pointer given back depends on the identifier asked
// for. The casts in the comparisons matter, because a void pointer must be turned back into
// exactly the type it was made from.
TEST_F(CPmcLogSessionTest, AnswersItsInterfaces)
{
    void* out = nullptr;
    EXPECT_EQ(m_session->query_interface(NPmcLogId::kSession, &out), 0);
    EXPECT_EQ(out, static_cast<IPmcLogSession*>(m_session));
    EXPECT_EQ(m_session->query_object(NPmcLogId::kSessionControl, &out), 0);
    EXPECT_EQ(out, static_cast<IPmcLogSessionControl*>(m_session));
    EXPECT_EQ(m_session->query_interface(NPmcLogId::kSessionGroup, &out), NPmcStatus::kNoInterface);
    // The pointer still held the control interface from the query before; a refused query clears
    // it.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_session->reserved(), NPmcStatus::kNotSupported);
    EXPECT_EQ(m_session->reserved_15(1, nullptr), NPmcStatus::kNotAvailable);

    // The control's destroy with bit 0 ends the session.
    static_cast<IPmcLogSessionControl*>(m_session)->destroy(1);
    // The session is gone after destroy, so the pointer is cleared to keep TearDown from releasing
    // it a second time.
    m_session = nullptr;
}

// Settings must reach members present when they are made as well as members that join later, so
// one session is added before them and one after.
TEST(CPmcLogBroadcastSessionTest, PassesSettingsAndStreamsToEveryMember)
{
    CPmcLogBroadcastSession all;
    CPmcLogSession* early = new CPmcLogSession("early");
    CRecordingStream stream("shared");
    ASSERT_EQ(all.add_member(early), 0);
    EXPECT_EQ(all.add_member(early), 0); // once only
    EXPECT_EQ(all.add_member(nullptr), NPmcStatus::kBadArgument);
    EXPECT_EQ(all.add_member(&all), NPmcStatus::kBadArgument);

    all.set_level_mask(NPmcLogLevel::kAll);
    ASSERT_EQ(all.attach_stream(&stream), 0);
    EXPECT_EQ(all.attach_stream(&stream), 0);
    ASSERT_EQ(all.set_header_flags(0), 0);
    all.set_indent(1);
    ASSERT_EQ(all.set_number_base(8), 0); // "All" keeps any base; members keep theirs
    EXPECT_EQ(all.get_number_base(), 8);
    EXPECT_EQ(early->get_number_base(), 10);
    // A base that ordinary sessions accept is set before the second session joins, so that it can
    // be seen to take over 16.
    ASSERT_EQ(all.set_number_base(16), 0);

    CPmcLogSession* late = new CPmcLogSession("late");
    ASSERT_EQ(all.add_member(late), 0);
    EXPECT_EQ(late->get_level_mask(), 31u);
    EXPECT_EQ(late->get_header_flags(), 0);
    EXPECT_EQ(late->get_number_base(), 16);
    EXPECT_EQ(late->get_indent(), 1u);

    EXPECT_EQ(early->log(NPmcLogLevel::kWarning, "from early"), 0);
    EXPECT_EQ(late->log(NPmcLogLevel::kTrace, "from late"), 0);
    // The group itself cannot be logged through: both calls are refused, and the stream ends up
    // with just the two lines of the members.
    EXPECT_EQ(all.log(NPmcLogLevel::kError, "from All"), NPmcStatus::kNotAvailable);
    EXPECT_EQ(LogV(&all, NPmcLogLevel::kError, "from All"), NPmcStatus::kNotAvailable);
    const auto lines = stream.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(45), "early           , Warn , " + std::string(4, ' ') + "from early");
    EXPECT_EQ(lines[1].substr(45), "late            , Trace, " + std::string(4, ' ') + "from late");

    // Removal hands the member back without ending it, and a second removal finds nothing. The
    // mask set afterwards therefore reaches only the session still in the group.
    EXPECT_EQ(all.remove_member(early), early);
    EXPECT_EQ(all.remove_member(early), nullptr);
    all.set_level_mask(0);
    EXPECT_EQ(early->get_level_mask(), 31u);
    EXPECT_EQ(late->get_level_mask(), 0u);

    void* out = nullptr;
    ASSERT_EQ(all.query_interface(NPmcLogId::kBroadcastSession, &out), 0);
    EXPECT_EQ(out, static_cast<IPmcLogSessionGroup*>(&all));
    ASSERT_EQ(all.query_interface(NPmcLogId::kSessionControl, &out), 0);
    static_cast<IPmcLogSessionControl*>(out)->reset();
    EXPECT_EQ(all.get_header_flags(), 7);
    EXPECT_EQ(all.get_number_base(), 10);
    EXPECT_EQ(all.remove_member(late), nullptr); // the member list was emptied
    all.release();                               // does nothing to "All"
    EXPECT_STREQ(all.get_name(), "All");
    // The group does not own its members, so the test ends both sessions, after the group has let
    // go of them.
    early->release();
    late->release();
}

// Settings are accepted but not kept: after a mask of 31 the getter still answers 0. The group
// interface is answered, while the control and broadcast interfaces are refused.
TEST(CPmcNullLogSessionTest, DoesNothing)
{
    CPmcNullLogSession null;
    CRecordingStream stream("s");
    EXPECT_EQ(null.attach_stream(&stream), 0);
    null.set_level_mask(31);
    EXPECT_EQ(null.log(NPmcLogLevel::kError, "x"), 0);
    EXPECT_TRUE(stream.lines().empty());
    EXPECT_EQ(null.get_level_mask(), 0u);
    EXPECT_EQ(null.get_number_base(), 10);
    EXPECT_EQ(null.reserved_15(0, nullptr), 0);
    EXPECT_STREQ(null.get_name(), "null_session");
    void* out = nullptr;
    EXPECT_EQ(null.query_interface(NPmcLogId::kSessionControl, &out), NPmcStatus::kNoInterface);
    EXPECT_EQ(null.query_interface(NPmcLogId::kBroadcastSession, &out), NPmcStatus::kNoInterface);
    ASSERT_EQ(null.query_interface(NPmcLogId::kSessionGroup, &out), 0);
    auto* group = static_cast<IPmcLogSessionGroup*>(out);
    EXPECT_EQ(group->add_member(&null), 0);
    EXPECT_EQ(group->remove_member(&null), nullptr);
}

} // namespace
