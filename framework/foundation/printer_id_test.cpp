/*
 * Tests how a printer gets its identifier: made on the first request through a writable handle,
 * stored, and from then on returned unchanged. Each test opens its own handles, because the right
 * a handle carries decides whether an identifier can be made. The stored value is read separately
 * from GetPrinterID, so that what was returned can be compared with what was kept. The last test
 * lets several processes ask at once and expects a single answer.
 */
#include "framework/foundation/printer_data.h"

#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using plvtest::CPrinterHandle;

// Becomes the front part of a made identifier. The pattern in the first test spells the same text,
// so the two must change together.
constexpr const char16_t* kDriver = u"Plv Id Driver";

class PrinterIdTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(plvtest::InstallTestPrinter(kDriver, u"Plv Id", {})); }

    static std::u16string Stored(HANDLE h)
    {
        std::u16string id = u"<none>";
        Zqpf::GetPrinterDataString(h, u"", u"PRNID", id);
        return id;
    }
};

TEST_F(PrinterIdTest, MadeOnceFromTheDriverNameAndAUuidThenKept)
{
    CPrinterHandle admin, use;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Id", true, &admin));
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Id", false, &use));
    EXPECT_EQ(Stored(use.get()), u"<none>");

    std::u16string first;
    ASSERT_TRUE(Zqpf::GetPrinterID(admin.get(), &first));
    // regex_match has to cover the whole text: 13 characters of driver name, the colon and 36 of
    // UUID, 50 in all.
    EXPECT_TRUE(std::regex_match(
        PlvUtf16ToUtf8(first),
        std::regex("Plv Id Driver:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << PlvUtf16ToUtf8(first);
    EXPECT_EQ(Stored(use.get()), first);

    std::u16string again, byUse;
    ASSERT_TRUE(Zqpf::GetPrinterID(admin.get(), &again));
    EXPECT_EQ(again, first);
    ASSERT_TRUE(Zqpf::GetPrinterID(use.get(), &byUse)) << "a stored identifier reads with the use right";
    EXPECT_EQ(byUse, first);
    // A caller may ask only whether there is an identifier.
    EXPECT_TRUE(Zqpf::GetPrinterID(admin.get(), nullptr));

    // Another printer gets its own identifier.
    ASSERT_TRUE(plvtest::InstallTestPrinter(kDriver, u"Plv Id Two", {}));
    CPrinterHandle two;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Id Two", true, &two));
    std::u16string other;
    ASSERT_TRUE(Zqpf::GetPrinterID(two.get(), &other));
    // Both printers use the same driver, so the difference must come from the UUID.
    EXPECT_NE(other, first);
}

TEST_F(PrinterIdTest, StoredIdentifierIsNeverReplaced)
{
    CPrinterHandle admin;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Id", true, &admin));
    // Names a driver other than this printer's, so an identifier made afresh could not pass for
    // it.
    ASSERT_TRUE(Zqpf::SetPrinterID(admin.get(), u"Older Driver:00000000-0000-0000-0000-000000000001"));
    std::u16string id;
    ASSERT_TRUE(Zqpf::GetPrinterID(admin.get(), &id));
    EXPECT_EQ(id, u"Older Driver:00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(Stored(admin.get()), id);
}

TEST_F(PrinterIdTest, ReadOnlyHandleHasNoIdentifier)
{
    CPrinterHandle use;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Id", false, &use));
    // The second round shows that a failed attempt does not change the next answer.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        std::u16string id = u"unchanged";
        EXPECT_FALSE(Zqpf::GetPrinterID(use.get(), &id));
        EXPECT_EQ(id, u"unchanged");
        EXPECT_EQ(Stored(use.get()), u"<none>");
    }
    // Nothing was left behind: the first writable handle makes the identifier as usual.
    CPrinterHandle admin;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Id", true, &admin));
    std::u16string made;
    ASSERT_TRUE(Zqpf::GetPrinterID(admin.get(), &made));
    std::u16string seen;
    // This handle was opened before the identifier existed and now answers with it.
    ASSERT_TRUE(Zqpf::GetPrinterID(use.get(), &seen));
    EXPECT_EQ(seen, made);
}

TEST_F(PrinterIdTest, DeletedPrinterHasNoIdentifier)
{
    CPrinterHandle admin;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Id", true, &admin));
    // The handle stays open after the delete, so the next call reaches a printer that is gone
    // through a handle that was once good.
    ASSERT_TRUE(DeletePrinter(admin.get())) << GetLastError();
    std::u16string id = u"unchanged";
    EXPECT_FALSE(Zqpf::GetPrinterID(admin.get(), &id));
    EXPECT_EQ(id, u"unchanged");
}

// Processes that find the identifier missing at the same moment (each a fork that opens its
// own handle and waits at a common start line) must all come back with the one identifier
// that stays stored.
TEST_F(PrinterIdTest, ProcessesCreatingAtOnceAgree)
{
    constexpr int kRounds = 12;
    constexpr int kProcesses = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new printer for each round, because a stored identifier would leave nothing to race
        // for.
        const std::u16string printer = u"Plv Race " + PlvUtf8ToUtf16(std::to_string(round));
        ASSERT_TRUE(plvtest::InstallTestPrinter(kDriver, printer, {}));

        // `start` never carries a byte, its closing is the signal; `results` brings the
        // identifiers back.
        int start[2], results[2];
        ASSERT_EQ(::pipe(start), 0);
        ASSERT_EQ(::pipe(results), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            // The child leaves through _exit on every path, so it never runs the rest of the test
            // or the parent's exit handlers. Each exit code marks the step that failed.
            if (pid == 0) {
                ::close(start[1]);
                ::close(results[0]);
                HANDLE h = nullptr;
                PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
                if (!OpenPrinterW(printer.c_str(), &h, &defaults)) ::_exit(2);
                char go = 0;
                // Returns 0 only when every write end is closed, which is why the child first
                // closes its own copy.
                if (::read(start[0], &go, 1) != 0) ::_exit(3); // the start line: end of file
                std::u16string id;
                if (!Zqpf::GetPrinterID(h, &id)) ::_exit(4);
                // The newline separates the answers. A line of about 51 bytes is below the size up
                // to which pipe writes are atomic, so lines of different children do not mix.
                const std::string line = PlvUtf16ToUtf8(id) + "\n";
                if (::write(results[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                    ::_exit(5);
                ClosePrinter(h);
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(start[0]);
        ::close(results[1]);
        ::usleep(50 * 1000); // let every child reach the start line
        ::close(start[1]);
        std::string answers;
        char buf[512];
        // Ends once the last child has closed its write end; the parent must have closed its own
        // before, or this would wait for ever.
        for (ssize_t n; (n = ::read(results[0], buf, sizeof buf)) > 0;)
            answers.append(buf, static_cast<size_t>(n));
        ::close(results[0]);
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        }

        std::set<std::string> distinct;
        int count = 0;
        for (size_t pos = 0, nl; (nl = answers.find('\n', pos)) != std::string::npos; pos = nl + 1, ++count)
            distinct.insert(answers.substr(pos, nl - pos));
        EXPECT_EQ(count, kProcesses);
        // An ASSERT, because the comparison below reads the first element of the set.
        ASSERT_EQ(distinct.size(), 1u) << answers;
        CPrinterHandle h;
        ASSERT_TRUE(plvtest::OpenTestPrinter(printer, false, &h));
        // Agreement among the children is not enough: the identifier they returned must also be
        // the stored one.
        EXPECT_EQ(PlvUtf16ToUtf8(Stored(h.get())), *distinct.begin());
    }
}

} // namespace
