/*
 * Tests the file stream, the stream types "file" and "stdout" and their null streams, using real
 * files below the test root. The fixture takes a stream from the file type, reaches its path and
 * size setters through query_interface and releases it after the case. Its cases set a path and
 * mostly a limit, write lines and compare the bytes on disk, because the length including line
 * ends decides when a file is moved aside. The other cases do without the fixture and call the
 * null streams, the interface queries and the stream types directly.
 */
#include "devcomm/logging/CPmcFileStream.h"
#include "devcomm/logging/CPmcStdoutStream.h"

#include "devcomm/pmc_status.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string LogFolder()
{
    return plvtest::Root() + "/log/plvcomm/";
}

std::string ReadLog(const std::string& name)
{
    return plvtest::ReadHostFile(LogFolder() + name);
}

// A file stream made by its stream type, released at the end of the test.
class CFileStreamFixture : public ::testing::Test
{
protected:
    // No parameter set is given, so the stream starts without a path and a case that writes to a
    // file sets its own. The queried pointer names the same stream, so one release in TearDown is
    // enough.
    void SetUp() override
    {
        IPmcLogStream* stream = m_type.create_stream("test", nullptr);
        void* file = nullptr;
        ASSERT_EQ(stream->query_interface(NPmcLogId::kFileStream, &file), 0);
        m_stream = static_cast<IPmcLogFileStream*>(file);
        ASSERT_STREQ(m_stream->get_name(), "test");
        ASSERT_STREQ(m_stream->get_type_name(), "file");
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion has stopped SetUp, and m_stream is still null if
        // that happened before the query succeeded.
        if (m_stream) m_stream->release();
    }

    CPmcFileStreamType m_type;
    IPmcLogFileStream* m_stream = nullptr;
};

using CPmcFileStreamTest = CFileStreamFixture;

TEST_F(CPmcFileStreamTest, WithoutAPathEveryLineFails)
{
    EXPECT_EQ(m_stream->write_line("lost"), NPmcStatus::kOpenFailed);
    EXPECT_EQ(m_stream->write_line("lost again"), NPmcStatus::kOpenFailed);
    // A failed opening must not leave the log folder behind.
    EXPECT_FALSE(fs::exists(LogFolder()));
}

TEST_F(CPmcFileStreamTest, RotatesBeforeTheLineThatWouldPassTheLimit)
{
    ASSERT_EQ(m_stream->set_path("small.log"), 0);
    // With a limit of 10, a line of 8 characters takes 8 + 2 = 10 bytes and fills the file
    // exactly, so each further line forces a rotation.
    ASSERT_TRUE(m_stream->set_max_size(10));
    EXPECT_EQ(m_stream->write_line("123456789"), NPmcStatus::kNotFound); // 9 + 2 > 10
    // The refused line must not reach the file, not even in part.
    EXPECT_EQ(ReadLog("small.log"), "");
    EXPECT_EQ(m_stream->write_line("12345678"), 0); // exactly 10
    EXPECT_EQ(ReadLog("small.log"), "12345678\r\n");
    EXPECT_EQ(m_stream->write_line("abcdefgh"), 0);
    EXPECT_EQ(ReadLog("small.log.bak"), "12345678\r\n");
    EXPECT_EQ(ReadLog("small.log"), "abcdefgh\r\n");
    // A second rotation replaces the older backup: one generation.
    EXPECT_EQ(m_stream->write_line("ABCDEFGH"), 0);
    EXPECT_EQ(ReadLog("small.log.bak"), "abcdefgh\r\n");
    EXPECT_EQ(ReadLog("small.log"), "ABCDEFGH\r\n");
    EXPECT_FALSE(fs::exists(LogFolder() + "small.log.bak.bak"));
}

TEST_F(CPmcFileStreamTest, AnExistingFileIsAppendedToAndCounts)
{
    // The file exists before the stream opens it; its 5 bytes have to be counted from the start.
    fs::create_directories(LogFolder());
    plvtest::WriteHostFile(LogFolder() + "old.log", "old\r\n");
    ASSERT_EQ(m_stream->set_path("old.log"), 0);
    ASSERT_TRUE(m_stream->set_max_size(20));
    EXPECT_EQ(m_stream->write_line("0123456789"), 0); // 5 + 12 = 17
    EXPECT_EQ(ReadLog("old.log"), "old\r\n0123456789\r\n");
    // Without the 5 older bytes the count would be 12 + 5 = 17, which still fits into 20, and no
    // rotation would happen.
    EXPECT_EQ(m_stream->write_line("abc"), 0); // 17 + 5 > 20
    EXPECT_EQ(ReadLog("old.log.bak"), "old\r\n0123456789\r\n");
    EXPECT_EQ(ReadLog("old.log"), "abc\r\n");
}

TEST_F(CPmcFileStreamTest, DefaultLimitKeepsEveryLineOfTheFullFile)
{
    ASSERT_EQ(m_stream->set_path("big.log"), 0);
    const std::string line(1022, 'x'); // 1024 bytes with its line end: 4096 lines fill 4 MiB
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(m_stream->write_line(line.c_str()), 0);
    EXPECT_EQ(fs::file_size(LogFolder() + "big.log"), 4194304u);
    // A file exactly as large as the limit is still allowed. The next line, 6 bytes with its line
    // end, is the one that moves it aside.
    EXPECT_FALSE(fs::exists(LogFolder() + "big.log.bak"));
    ASSERT_EQ(m_stream->write_line("next"), 0);
    EXPECT_EQ(fs::file_size(LogFolder() + "big.log.bak"), 4194304u);
    EXPECT_EQ(ReadLog("big.log"), "next\r\n");
}

TEST_F(CPmcFileStreamTest, PathsOutsideTheLogFolderAreRefused)
{
    // In order: an absolute path, a leading "..", a ".." after a folder, a drive, the empty path
    // and an empty component between two slashes.
    const char* refused[] = {
        "/tmp/plvcomm.log", "../plvcomm.log", "a/../../b.log", "C:\\plvcomm.log", "", "a//b"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_stream->set_path(path), NPmcStatus::kBadArgument);
    }
    EXPECT_EQ(m_stream->set_path(nullptr), NPmcStatus::kBadArgument);
    // Refused paths leave the stream as it was, without a path, so the line has nowhere to go.
    EXPECT_EQ(m_stream->write_line("nowhere"), NPmcStatus::kOpenFailed);

    // A link planted in place of the log folder is not followed.
    const fs::path outside = fs::path(plvtest::Root()) / "outside";
    fs::create_directories(outside);
    fs::create_directories(plvtest::Root() + "/log");
    fs::create_directory_symlink(outside, plvtest::Root() + "/log/plvcomm");
    // The text of this path is acceptable, so set_path answers 0; the link is met only when the
    // first line opens the file.
    ASSERT_EQ(m_stream->set_path("plvcomm.log"), 0);
    EXPECT_EQ(m_stream->write_line("redirected"), NPmcStatus::kOpenFailed);
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(CPmcFileStreamTest, ANewPathTakesEffectAtTheNextOpening)
{
    ASSERT_EQ(m_stream->set_path("sub/first.log"), 0);
    // "one" and "two" take 5 bytes each, which uses 10 of the 12. "three" takes 7, and 17 would
    // pass the limit, so only this line makes the stream leave the file it has open.
    ASSERT_TRUE(m_stream->set_max_size(12));
    ASSERT_EQ(m_stream->write_line("one"), 0);
    ASSERT_EQ(m_stream->set_path("sub/second.log"), 0);
    ASSERT_EQ(m_stream->write_line("two"), 0); // still the open file
    EXPECT_EQ(ReadLog("sub/first.log"), "one\r\ntwo\r\n");
    ASSERT_EQ(m_stream->write_line("three"), 0); // rotation opens the new path
    EXPECT_EQ(ReadLog("sub/second.log"), "three\r\n");
}

// Lines from many threads reach the file whole, in each thread's order, and with rotation none
// of the lines since the last rotation is lost.
TEST_F(CPmcFileStreamTest, ConcurrentWritersNeverInterleaveWithinALine)
{
    ASSERT_EQ(m_stream->set_path("threads.log"), 0);
    constexpr int kThreads = 6;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                         std::string(static_cast<size_t>(20 + (i * 7 + t) % 90), 'a' + t);
                EXPECT_EQ(m_stream->write_line(line.c_str()), 0);
            }
        });
    }
    for (std::thread& th : threads) th.join();

    // The longest line takes 18 + 109 + 2 = 129 bytes, so all 2400 lines need less than 309600
    // bytes. That is far below the default limit: nothing rotates and one file holds them all.
    std::istringstream in(ReadLog("threads.log"));
    std::map<int, int> next;
    int total = 0;
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        // getline cuts at the line feed and leaves the carriage return, which has to be there and
        // is removed before parsing.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        int t = -1, i = -1;
        char rest[256] = {};
        // The filler holds no blanks, so %s reads it whole, and the width 255 leaves room for the
        // terminating null in rest.
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %255s", &t, &i, rest), 3) << line;
        EXPECT_EQ(std::string(rest), std::string(static_cast<size_t>(20 + (i * 7 + t) % 90), 'a' + t))
            << line;
        // A thread not seen before has next[t] == 0, so its first line must be number 0. A lost or
        // repeated line fails here as well as a swapped one.
        EXPECT_EQ(i, next[t]) << "lines of one thread out of order";
        next[t] = i + 1;
        ++total;
    }
    EXPECT_EQ(total, kThreads * kLines);
}

TEST(CPmcLogStreamTest, NullStreamsStandInAndWriteNothing)
{
    struct Row
    {
        const char* name;
        IPmcLogStream* stream;
        const char* expectedName;
        bool isFileStream;
    };
    const Row rows[] = {
        {"null standard", &CPmcNullStdoutStream::instance(), "null_standard", false},
        {"null file", &CPmcNullFileStream::instance(), "null_file", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.stream->get_name(), row.expectedName);
        EXPECT_STREQ(row.stream->get_type_name(), row.expectedName);
        EXPECT_EQ(row.stream->write_line("nothing"), 0);
        EXPECT_EQ(row.stream->reserved(), NPmcStatus::kNotSupported);
        void* out = nullptr;
        // Only the null file stream offers the file interface, so callers can use the path and
        // size setters on it as on a real one.
        EXPECT_EQ(row.stream->query_interface(NPmcLogId::kFileStream, &out), row.isFileStream ? 0 : -4);
        row.stream->release(); // does nothing to the static object
    }
    EXPECT_TRUE(CPmcNullFileStream::instance().set_max_size(1));
    EXPECT_EQ(CPmcNullFileStream::instance().set_path("x"), 0);
    EXPECT_FALSE(fs::exists(LogFolder()));
}

TEST(CPmcLogStreamTest, QueriesFollowTheFamilyRule)
{
    CPmcStdoutStreamType stdoutType;
    IPmcLogStream* stream = stdoutType.create_stream("console", nullptr);
    // The marker value shows whether a query writes to out: a null argument leaves it alone, while
    // an unknown id sets it to null.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(stream->query_interface(nullptr, &out), NPmcStatus::kBadArgument);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1)); // untouched
    EXPECT_EQ(stream->query_interface(NPmcLogId::kStream, nullptr), NPmcStatus::kBadArgument);
    EXPECT_EQ(stream->query_interface("13102460-7602-11D5-82F1-00E02941DFE1", &out),
              NPmcStatus::kNoInterface);
    EXPECT_EQ(out, nullptr);
    // The same digits in lower case without the last character; a shortened id must not match.
    EXPECT_EQ(stream->query_interface("13102460-7602-11d5-82f1-00e02941dfe", &out), NPmcStatus::kNoInterface);
    EXPECT_EQ(stream->query_interface(NPmcLogId::kFileStream, &out), NPmcStatus::kNoInterface);
    EXPECT_EQ(stream->query_object(NPmcLogId::kObject, &out), 0);
    EXPECT_EQ(out, stream);
    EXPECT_EQ(stream->query_interface(NPmcLogId::kStream, &out), 0);
    EXPECT_EQ(out, stream);
    EXPECT_STREQ(stream->get_type_name(), "stdout");
    EXPECT_STREQ(stream->get_name(), "console");

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(stream->write_line("a line"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a line\n");
    stream->release();
}

// A parameter set of one key.
class CParams final : public IPmcLogStreamParams
{
public:
    CParams(const char* key, const char* value) : m_key(key), m_value(value) {}
    // Remembers the outcome, so get_value answers the value only while the last selected key was
    // the right one. The key must not be null, because a std::string is built from it.
    bool select_key(const char* key) override { return m_selected = std::string(key) == m_key; }
    const char* get_value() override { return m_selected ? m_value : nullptr; }

private:
    std::string m_key;
    // Kept as a pointer so that it can be null, which stands for a key without a value. The text
    // must outlive the set.
    const char* m_value;
    bool m_selected = false;
};

TEST(CPmcLogStreamTest, StreamTypesMakeStreamsOrTheirNullStream)
{
    CPmcFileStreamType fileType;
    CPmcStdoutStreamType stdoutType;
    // A null name asks a type for its null stream; the log manager's open_stream relies on this.
    EXPECT_EQ(fileType.create_stream(nullptr, nullptr), &CPmcNullFileStream::instance());
    EXPECT_EQ(stdoutType.create_stream(nullptr, nullptr), &CPmcNullStdoutStream::instance());
    EXPECT_STREQ(fileType.get_type_name(), "file");
    EXPECT_STREQ(stdoutType.get_type_name(), "stdout");

    // Three sets that must end in the null stream: one without the path key, one with a refused
    // path and one whose key has no value.
    CParams missing("Other", "x.log");
    EXPECT_EQ(fileType.create_stream("f", &missing), &CPmcNullFileStream::instance());
    CParams refused("ExtentionName", "../x.log");
    EXPECT_EQ(fileType.create_stream("f", &refused), &CPmcNullFileStream::instance());
    CParams noValue("ExtentionName", nullptr);
    EXPECT_EQ(fileType.create_stream("f", &noValue), &CPmcNullFileStream::instance());

    CParams good("ExtentionName", "params.log");
    IPmcLogStream* stream = fileType.create_stream("f", &good);
    ASSERT_NE(stream, &CPmcNullFileStream::instance());
    EXPECT_EQ(stream->write_line("from params"), 0);
    stream->release();
    EXPECT_EQ(ReadLog("params.log"), "from params\r\n");
}

} // namespace
