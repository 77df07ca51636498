/*
 * Exercises the log manager end to end: lookup by name, streams, reset, settings, masking of
 * secrets and concurrent writing. Some tests build a private CPmcLogManager, where `false` ignores
 * the settings and `true` reads them; the others go through pmc_log and the static handles, and so
 * share the process's manager. Output is judged from captured standard output or from files read
 * back under the test's machine root. Settings have to be stored before the manager that reads
 * them is made. Many checks cut a line at fixed columns: the session name starts at 45 and, after
 * a single-level tag, the message at 70.
 */
#include "devcomm/logging/CPmcLogManager.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"
#include "devcomm/pmc_status.h"

#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plvtest::CRecordingStream;

// Must name the same folder that the file stream puts below the machine root, or the tests would
// read the wrong file.
std::string LogFile(const std::string& name)
{
    return plvtest::Root() + "/log/plvcomm/" + name;
}

// Splits at line feeds and drops a trailing carriage return, so that file and console text compare
// alike: "a\r\nb\r\n" gives {"a", "b"}, with no empty last entry.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Everything under the machine root, to show that nothing was written.
std::vector<std::string> FilesUnderRoot()
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(plvtest::Root()))
        files.push_back(e.path().string());
    return files;
}

// With mask 0, a log call reports success and leaves no trace on the console or on disk.
TEST(CPmcLogManagerTest, AsDeliveredNothingIsWritten)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(pmc_log("PSW", NPmcLogLevel::kError, "pGetData->init() %d", -2), 0);
    EXPECT_EQ(g_pmcSnmpLog.get()->log(NPmcLogLevel::kAll, "every level"), 0);
    {
        // The braces end the scope, and with it the exit line, before the captured output is read.
        CPmcTraceScope trace(g_pmcSocketLog, "NPmcSocketAPI::set_api");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The listing includes directories, so even creating an empty log folder would fail this
    // check.
    EXPECT_TRUE(FilesUnderRoot().empty());
    for (const char* name : {"All", "PSW", "socket", "snmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pmc_get_log_session(name)->get_level_mask(), 0u);
    }
}

// Covers what a lookup returns for known, unknown and null names, and which status goes with it.
TEST(CPmcLogManagerTest, SessionsByName)
{
    CPmcLogManager manager(false);
    int status = -1;
    IPmcLogSession* all = manager.get_session("All", &status);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(all->get_name(), "All");
    // Logging straight to "All" reports kNotAvailable here, whereas an ordinary session with mask
    // 0 returns 0.
    EXPECT_EQ(all->log(NPmcLogLevel::kError, "x"), NPmcStatus::kNotAvailable);

    IPmcLogSession* psw = manager.get_session("PSW", &status);
    EXPECT_EQ(manager.get_session("PSW", nullptr), psw);
    // Session names are case-sensitive, so "psw" gets a session of its own.
    EXPECT_NE(manager.get_session("psw", nullptr), psw);

    // A null name reports kBadArgument but still yields a usable session, so callers may chain a
    // call onto the result without testing the pointer.
    IPmcLogSession* null = manager.get_session(nullptr, &status);
    EXPECT_EQ(status, NPmcStatus::kBadArgument);
    EXPECT_STREQ(null->get_name(), "null_session");
    EXPECT_EQ(null->log(NPmcLogLevel::kError, "x"), 0);
    EXPECT_EQ(null->get_number_base(), 10);

    EXPECT_NE(manager.get_group("All", &status), nullptr);
    EXPECT_EQ(status, 0);
    // Unlike a session lookup, a group lookup creates nothing for an unknown name: it returns a
    // null pointer.
    EXPECT_EQ(manager.get_group("missing", &status), nullptr);
    EXPECT_EQ(status, NPmcStatus::kNotAvailable);
    // "PSW" exists but is an ordinary session and not a group, which gives kFailed and not
    // kNotAvailable.
    EXPECT_EQ(manager.find_group("PSW", &status), nullptr);
    EXPECT_EQ(status, NPmcStatus::kFailed);
    EXPECT_NE(manager.get_group(nullptr, &status), nullptr); // the null group
    EXPECT_EQ(status, NPmcStatus::kBadArgument);

    CRecordingStream stream("given");
    IPmcLogSession* withStream = manager.create_session("with stream", &stream, &status);
    // A new session starts with mask 0, so without this line the stream would receive nothing.
    withStream->set_level_mask(NPmcLogLevel::kError);
    EXPECT_EQ(withStream->log(NPmcLogLevel::kError, "to the given stream"), 0);
    EXPECT_EQ(stream.lines().size(), 1u);
}

TEST(CPmcLogManagerTest, StreamsByName)
{
    CPmcLogManager manager(false);
    IPmcLogStream* file = manager.open_stream("file", "shared");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->get_type_name(), "file");
    EXPECT_EQ(manager.open_stream("file", "shared"), file);
    // The name already belongs to a stream of another type, so the null stream of the requested
    // type comes back and not the file stream.
    EXPECT_EQ(manager.open_stream("stdout", "shared"), &CPmcNullStdoutStream::instance());
    int status = -1;
    EXPECT_EQ(manager.find_stream("shared", &status), file);
    EXPECT_EQ(status, 0);
    // Finding never opens a stream. A name that is not open gives the null stream with status 0,
    // so the status alone does not tell whether it was found.
    EXPECT_EQ(manager.find_stream("not open", &status), &CPmcNullStdoutStream::instance());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(manager.find_stream(nullptr, &status), &CPmcNullStdoutStream::instance());
    EXPECT_EQ(status, NPmcStatus::kBadArgument);
    // An unknown type gives a null pointer, while a null type or name gives a null stream that can
    // be called.
    EXPECT_EQ(manager.open_stream("syslog", "x"), nullptr);
    EXPECT_EQ(manager.open_stream(nullptr, "x"), &CPmcNullStdoutStream::instance());
    EXPECT_EQ(manager.open_stream("file", nullptr), &CPmcNullFileStream::instance());
    EXPECT_EQ(manager.add_stream_type(nullptr), NPmcStatus::kBadArgument);
}

// Checks which objects survive a reset and that the settings made on them do not.
TEST(CPmcLogManagerTest, ResetReturnsAllToItsDefaults)
{
    CPmcLogManager manager(false);
    IPmcLogSession* all = manager.get_session("All", nullptr);
    all->set_level_mask(31);
    ASSERT_EQ(all->attach_stream(manager.open_stream("stdout", "console")), 0);
    manager.get_session("PSW", nullptr)->set_level_mask(4);
    // Read after the set-up, so that the difference below can only come from the reset.
    const unsigned generation = pmc_log_generation();

    manager.reset();
    EXPECT_NE(pmc_log_generation(), generation);
    // "All" is a member of the manager, so its address survives a reset, but its mask and streams
    // do not.
    EXPECT_EQ(manager.get_session("All", nullptr), all);
    EXPECT_EQ(all->get_level_mask(), 0u);
    EXPECT_EQ(manager.find_stream("console", nullptr), &CPmcNullStdoutStream::instance());
    // Has to be looked up again, because the reset released the earlier "PSW" session and pointers
    // to it are no longer valid.
    IPmcLogSession* psw = manager.get_session("PSW", nullptr);
    EXPECT_EQ(psw->get_level_mask(), 0u);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(psw->log(NPmcLogLevel::kError, "x"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Attaching one stream to "All" and raising its mask must reach the C function, plain session
// pointers and the static handles alike.
TEST(CPmcLogManagerTest, TurningOutputOnReachesEveryModule)
{
    IPmcLogManager* manager = pmc_get_log_manager();
    // Fetched before the stream is attached, to prove that the change also reaches sessions that
    // already exist.
    IPmcLogSession* existing = pmc_get_log_session("PSW");
    IPmcLogSession* all = manager->get_session("All", nullptr);
    ASSERT_EQ(all->attach_stream(manager->open_stream("stdout", "console")), 0);
    all->set_level_mask(NPmcLogLevel::kAll);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(pmc_log("PSW", NPmcLogLevel::kError, "[PSWInit] %d", -2), 0);
    EXPECT_EQ(existing->log(NPmcLogLevel::kInformation, "existing"), 0);
    EXPECT_EQ(g_pmcSnmpLog.get()->log(NPmcLogLevel::kDebug, "[RequestSession::send_sync] sent"), 0);
    {
        CPmcTraceScope trace(g_pmcSocketLog, "NPmcSocketAPI::set_api");
    }
    const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStdout());
    // Three messages plus the enter and exit lines of the trace scope make five.
    ASSERT_EQ(lines.size(), 5u);
    // The skipped 45 columns are the time (23), the process (8) and the thread (8), each followed
    // by a two-character separator: 23 + 2 + 8 + 2 + 8 + 2. They vary from run to run.
    EXPECT_EQ(lines[0].substr(45), "PSW             , Error, [PSWInit] -2");
    EXPECT_EQ(lines[1].substr(45), "PSW             , Info , existing");
    EXPECT_EQ(lines[2].substr(45), "snmp            , Debug, [RequestSession::send_sync] sent");
    EXPECT_EQ(lines[3].substr(45), "socket          , Trace, [NPmcSocketAPI::set_api] enter.");
    EXPECT_EQ(lines[4].substr(45), "socket          , Trace, [NPmcSocketAPI::set_api] exit.");

    // Changes made through a single session stay with it: "snmp" falls silent while "PSW" still
    // writes.
    pmc_set_log_level("snmp", 0);
    pmc_set_log_header("PSW", 0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "off"), 0);
    EXPECT_EQ(pmc_log("PSW", NPmcLogLevel::kError, "bare"), 0);
    // With header flag 0 the time, process and thread columns are filled with blanks and not left
    // out, so the later columns keep their places.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(23, ' ') + ", " + std::string(8, ' ') +
                                                            ", " + std::string(8, ' ') +
                                                            ", PSW             , Error, bare\n");
    EXPECT_EQ(pmc_log_reserved("PSW", 1, nullptr), NPmcStatus::kNotAvailable);
    EXPECT_EQ(pmc_log_reserved(nullptr, 1, nullptr), 0);
}

// A static handle caches its session pointer and must drop it when the log generation changes.
TEST(CPmcLogManagerTest, HandlesResolveAnewAfterAReset)
{
    IPmcLogSession* before = g_pmcSocketLog.get();
    EXPECT_EQ(before, pmc_get_log_session("socket"));
    EXPECT_STREQ(g_pmcSocketLog.name(), "socket");
    // The test does not compare the old and new pointers with each other, because a new session
    // may be given the freed address.
    pmc_get_log_manager()->reset();
    IPmcLogSession* after = g_pmcSocketLog.get(); // never the released session
    EXPECT_EQ(after, pmc_get_log_session("socket"));
    EXPECT_EQ(after->get_level_mask(), 0u);
}

// The session's own mask setting takes the place of the general one: mask 1 lets only the error of
// "PSW" through, while 31 lets the debug line of "snmp" through.
TEST(CPmcLogManagerTest, SettingsTurnLogsOnAndPlaceTheFile)
{
    PlvSetSetting("CommLogFile", "plvcomm.log");
    PlvSetSetting("CommLogMask", "0x1");
    PlvSetSetting("CommLogMask_snmp", "31");
    EXPECT_EQ(pmc_log("PSW", NPmcLogLevel::kError, "psw error"), 0);
    EXPECT_EQ(pmc_log("PSW", NPmcLogLevel::kDebug, "psw debug"), 0);
    EXPECT_EQ(g_pmcSnmpLog.get()->log(NPmcLogLevel::kDebug, "snmp debug"), 0);
    const std::vector<std::string> lines = Lines(plvtest::ReadHostFile(LogFile("plvcomm.log")));
    // The debug line of "PSW" also returned 0, so its absence shows only in the count of lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(45), "PSW             , Error, psw error");
    EXPECT_EQ(lines[1].substr(45), "snmp            , Debug, snmp debug");
}

// A refused path surfaces as kOpenFailed from the log call, and no file appears at the place it
// pointed to.
TEST(CPmcLogManagerTest, SettingsThatPointOutsideTheLogFolderWriteNothing)
{
    const fs::path outside = fs::path(plvtest::Root()) / "outside";
    fs::create_directories(outside);
    struct Row
    {
        const char* name;
        std::string file;
    };
    const Row rows[] = {
        {"absolute", (outside / "abs.log").string()},
        {"parent", "../../outside/up.log"},
        {"relative to the current folder", "./here.log"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("CommLogFile", row.file);
        PlvSetSetting("CommLogMask", "31");
        // A private manager for each row, since the settings are read at construction and the
        // process's manager would keep the first row's path.
        CPmcLogManager manager(true);
        EXPECT_EQ(manager.get_session("PSW", nullptr)->log(NPmcLogLevel::kError, "x"),
                  NPmcStatus::kOpenFailed);
    }
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists("here.log"));
}

TEST(CPmcLogManagerTest, TheMaximumSizeComesFromTheSettings)
{
    PlvSetSetting("CommLogFile", "sized.log");
    PlvSetSetting("CommLogMaxSize", "200");
    PlvSetSetting("CommLogMask", "31");
    PlvSetSetting("CommLogStdout", "1");
    CPmcLogManager manager(true);
    IPmcLogSession* psw = manager.get_session("PSW", nullptr);
    ::testing::internal::CaptureStdout();
    // Each line takes 70 columns of header, the message and a two-byte line end: 70 + 5 + 2 = 77
    // for "first" and 78 for "second". Together they fill 155 of 200 bytes, and "third" would
    // bring the file to 232, so it goes to a new file and the first two move to the backup.
    EXPECT_EQ(psw->log(NPmcLogLevel::kError, "first"), 0);
    EXPECT_EQ(psw->log(NPmcLogLevel::kError, "second"), 0); // 77 + 78 bytes: no room for a third
    EXPECT_EQ(psw->log(NPmcLogLevel::kError, "third"), 0);
    // The size limit concerns the file alone; the console receives the three lines.
    EXPECT_EQ(Lines(::testing::internal::GetCapturedStdout()).size(), 3u);
    EXPECT_EQ(Lines(plvtest::ReadHostFile(LogFile("sized.log.bak"))).size(), 2u);
    const std::vector<std::string> lines = Lines(plvtest::ReadHostFile(LogFile("sized.log")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(70), "third");
}

// Every mask on, every way a module logs: the community, the pass phrases and the key that the
// SNMP layer holds never reach the log file.
TEST(CPmcLogManagerTest, SecretsAreNeverLoggedAtAnyLevel)
{
    PlvSetSetting("CommLogFile", "secrets.log");
    PlvSetSetting("CommLogMask", "31");
    PlvSetSetting("CommLogStdout", "1");
    static const char kCommunity[] = "pr1vate-c0mmunity";
    static const char kPassPhrase[] = "auth pass phrase 42";
    static const unsigned char kKey[] = {0xde, 0xad, 0xbe, 0xef, 0x01, 0x02, 0x03, 0x04};
    // The length leaves out the terminating zero, which is not part of the secret as it appears in
    // a line.
    ASSERT_EQ(NPmcLogSecrets::remember(kCommunity, sizeof kCommunity - 1), 0);
    ASSERT_EQ(NPmcLogSecrets::remember(kPassPhrase, sizeof kPassPhrase - 1), 0);
    ASSERT_EQ(NPmcLogSecrets::remember_key(kKey, sizeof kKey), 0);

    ::testing::internal::CaptureStdout();
    // Each single level and the combined value 31 are tried, since a line passes when it shares at
    // least one bit with the mask.
    for (unsigned level : {1u, 2u, 4u, 8u, 16u, 31u}) {
        pmc_log("PSW", level, "community=%s phrase=[%s]", kCommunity, kPassPhrase);
        // The key was registered as bytes but is logged as hexadecimal text, in both letter cases.
        g_pmcSnmpLog.get()->log(level, "key %s / %s", "deadbeef01020304", "DEADBEEF01020304");
        g_pmcSocketLog.get()->log(level, "%.*s", static_cast<int>(sizeof kCommunity - 1), kCommunity);
    }
    {
        // The scope's name is caller text too, so the enter and exit lines must be masked like
        // messages.
        CPmcTraceScope trace(g_pmcSnmpLog, kPassPhrase);
    }
    const std::string console = ::testing::internal::GetCapturedStdout();
    // Remembered secrets are held for the whole process, so leaving them registered would mask
    // matching text in later tests.
    NPmcLogSecrets::forget(kCommunity, sizeof kCommunity - 1);
    NPmcLogSecrets::forget(kPassPhrase, sizeof kPassPhrase - 1);
    NPmcLogSecrets::forget_key(kKey, sizeof kKey);

    const std::string file = plvtest::ReadHostFile(LogFile("secrets.log"));
    // Six levels with three lines each, plus the two trace lines, make 20. This shows that lines
    // were masked and not dropped.
    EXPECT_EQ(Lines(file).size(), 20u);
    for (const std::string& text : {file, console}) {
        for (const char* secret : {"pr1vate", "c0mmunity", "pass phrase", "deadbeef", "DEADBEEF"}) {
            SCOPED_TRACE(secret);
            EXPECT_EQ(text.find(secret), std::string::npos);
        }
        EXPECT_NE(text.find("community=**** phrase=[****]"), std::string::npos);
    }
}

// Two sessions and several threads write one file stream that rotates meanwhile: every line in
// the file and its backup is whole.
TEST(CPmcLogManagerTest, ConcurrentSessionsShareOneFileWithoutTornLines)
{
    PlvSetSetting("CommLogFile", "shared.log");
    // Small enough to force rotation: the 1200 lines average 115.5 bytes (70 + 19 + 24.5 + 2),
    // about 138600 bytes in all.
    PlvSetSetting("CommLogMaxSize", "40000");
    PlvSetSetting("CommLogMask", "31");
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes `t` while the threads
        // run.
        threads.emplace_back([t] {
            IPmcLogSession* session = (t % 2 ? g_pmcSnmpLog : g_pmcSocketLog).get();
            for (int i = 0; i < kLines; ++i) {
                // The tail of 0 to 49 '#' characters gives lines different lengths, so a mixed or
                // shortened line shows up in the size check.
                EXPECT_EQ(session->log(NPmcLogLevel::kDebug, "writer %d line %04d %s", t, i,
                                       std::string(static_cast<size_t>(i % 50), '#').c_str()),
                          0);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    size_t total = 0;
    for (const char* name : {"shared.log.bak", "shared.log"}) {
        for (const std::string& line : Lines(plvtest::ReadHostFile(LogFile(name)))) {
            int t = -1, i = -1;
            // Parses the writer and line number back from the message, from which the expected
            // session and length are worked out.
            ASSERT_EQ(std::sscanf(line.c_str() + 70, "writer %d line %d", &t, &i), 2) << line;
            const std::string session = t % 2 ? "snmp            " : "socket          ";
            EXPECT_EQ(line.substr(45, 16), session) << line;
            // For i = 57 the tail has 7 characters, so the line must be 70 + 19 + 7 = 96 long.
            EXPECT_EQ(line.size(),
                      70 + std::string("writer 0 line 0000 ").size() + static_cast<size_t>(i % 50))
                << line;
            ++total;
        }
    }
    // The count is not compared with 1200, because two files of this size cannot hold everything
    // that was written.
    EXPECT_GT(total, 0u);
    EXPECT_LT(fs::file_size(LogFile("shared.log")), 40000u);
}

} // namespace
