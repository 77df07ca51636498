/*
 * Checks the name derivation and the reading of the enabler file. The expected rotations and
 * digests come from the shell tools tr and md5sum, so the tests do not repeat the arithmetic they
 * check. The fixture installs a printer and opens it twice, with and without the right to write
 * its data. The steps of its one test build on each other: the name is first missing, then stored,
 * then replaced.
 */
#include "framework/foundation/log_enabler.h"

#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The output of a shell command fed with `input` (through a file of the machine root).
std::string Run(const std::string& command, const std::string& input)
{
    // Feeding the input through a file keeps quotes, backslashes and line feeds in the texts away
    // from the shell's own parsing.
    const std::string file = plvtest::Root() + "/tool-input";
    plvtest::WriteHostFile(file, input);
    std::string output;
    if (FILE* pipe = ::popen((command + " < '" + file + "'").c_str(), "r")) {
        char buffer[256];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        ::pclose(pipe);
    }
    // Empty when the pipe could not be opened, which no comparison with a 32-digit digest accepts.
    return output;
}

std::string Md5sum(const std::string& bytes)
{
    // The tool prints the digest, blanks and a file name; the first 32 characters are the digest
    // alone.
    return Run("md5sum", bytes).substr(0, 32);
}

std::string Tr(const std::string& bytes)
{
    // The second set starts at 'P' (80), 47 places after '!' (33), runs to '~' and goes on from
    // '!' to 'O', so both sets have 94 characters in rotated order.
    return Run("tr '!-~' 'P-~!-O'", bytes);
}

// Besides plain names these hold an empty text, characters special to a shell, UTF-8 sequences of
// two and three bytes, and control characters, which the rotation must leave alone.
const std::string kTexts[] = {
    "",           "AZ az",          "PLV Aurora C4530 MFP",
    "~!{}|\\\"'", "Grüße aus Köln", "\xE6\xA8\x99\xE6\xBA\x96 Printer",
    "a\tb\nc",
};

TEST(LogEnablerTest, Rot47IsTrsRotationAndItsOwnInverse)
{
    // A fixed pair that needs no tool: 'Z' (90) gives 104 % 94 + 33 = 43, '+', and the blank (32)
    // lies below the range and stays.
    EXPECT_EQ(Zqpf::Rot47(u"AZ az"), u"p+ 2K");
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        const std::u16string wide = Zqpf::Utf8ToWString(text);
        const std::u16string turned = Zqpf::Rot47(wide);
        // Units outside 33 to 126 stay, so the UTF-8 form of the result is what tr makes of the
        // UTF-8 bytes.
        EXPECT_EQ(Zqpf::WStringToUtf8(turned), Tr(text));
        EXPECT_EQ(Zqpf::Rot47(turned), wide);
    }
}

TEST(LogEnablerTest, Md5IsMd5sumsDigest)
{
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        std::string hex;
        EXPECT_TRUE(Zqpf::CalcMD5Hex(text, hex));
        EXPECT_EQ(hex, Md5sum(text));
    }
    std::string hex;
    // The shared texts each fit one 64-byte MD5 block; this one spans many.
    ASSERT_TRUE(Zqpf::CalcMD5Hex(std::string(100000, 'x'), hex));
    EXPECT_EQ(hex, Md5sum(std::string(100000, 'x')));
}

TEST(LogEnablerTest, TheNameIsTheMd5OfTheRotatedDriverName)
{
    const std::string driver = "PLV Aurora C4530 MFP";
    EXPECT_EQ(Zqpf::DeriveLogEnablerName(Zqpf::Utf8ToWString(driver)),
              Zqpf::Utf8ToWString(Md5sum(Tr(driver))));
}

class CheckLogEnablerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the body can rely on both
        // handles.
        ASSERT_TRUE(plvtest::InstallTestPrinter(kDriver, kPrinter, {}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kPrinter, true, &m_admin));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kPrinter, false, &m_user));
    }

    // The enabler path as the user's temporary folder gives it.
    static std::u16string TempFolder()
    {
        // GetTempPathW returns the length without the terminator and ends the path with a
        // backslash, so a file name can follow directly.
        WCHAR buffer[MAX_PATH];
        const DWORD n = GetTempPathW(MAX_PATH, buffer);
        return std::u16string(buffer, n);
    }

    static constexpr const char16_t* kDriver = u"PLV Log Driver";
    static constexpr const char16_t* kPrinter = u"PLV Log Printer";
    plvtest::CPrinterHandle m_admin;
    plvtest::CPrinterHandle m_user;
};

TEST_F(CheckLogEnablerTest, DerivesAndKeepsTheNameAndReadsTheFileInTheTemporaryFolder)
{
    const std::u16string derived = Zqpf::DeriveLogEnablerName(kDriver);
    std::u16string folder, path;
    // Starting at 1 shows that the zeros expected below were really written by the call.
    DWORD mask = 1;
    LONG expiry = 1;
    // A handle with the use right only derives the name but cannot keep it.
    ASSERT_TRUE(Zqpf::CheckLogEnabler(m_user.get(), folder, mask, expiry, path));
    EXPECT_EQ(path, TempFolder() + derived + u".cfg");
    std::u16string stored;
    EXPECT_FALSE(Zqpf::GetPrinterDataString(m_user.get(), u"", Zqpf::kLogEnablerNameValue, stored));
    EXPECT_EQ(folder, u"");
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(expiry, 0);

    ASSERT_TRUE(Zqpf::CheckLogEnabler(m_admin.get(), folder, mask, expiry, path));
    // Reading through the other handle shows that the name now belongs to the printer, not to the
    // handle that stored it.
    ASSERT_TRUE(Zqpf::GetPrinterDataString(m_user.get(), u"", Zqpf::kLogEnablerNameValue, stored));
    EXPECT_EQ(stored, derived);

    struct Row
    {
        const char* name;
        std::string file;
        std::u16string folder;
        DWORD mask;
        LONG expiry;
    };
    // 0x10000000 is 268435456. The rows mix both line endings, and the last one shows that a FLAG
    // in a foreign section does not count and that nothing of the previous row's results remains.
    const Row rows[] = {
        {"hexadecimal flag",
         "[LOG_ENABLER]\r\nDEST_DIR=D:\\logs\r\nFLAG=0x10000000\r\nEXPIRE_DATE=1893456000\r\n", u"D:\\logs",
         268435456u, 1893456000},
        {"hexadecimal expiry, decimal flag", "[LOG_ENABLER]\nFLAG=7\nEXPIRE_DATE=0x70000000\n", u"", 7u,
         0x70000000},
        {"another section", "[OTHER]\nFLAG=7\n", u"", 0u, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The path is in Windows form and still set from the previous call; it must be mapped to
        // the host's file before writing.
        plvtest::WriteHostFile(PlvMapPath(path), row.file);
        ASSERT_TRUE(Zqpf::CheckLogEnabler(m_user.get(), folder, mask, expiry, path));
        EXPECT_EQ(folder, row.folder);
        EXPECT_EQ(mask, row.mask);
        EXPECT_EQ(expiry, row.expiry);
    }

    // A name kept in the printer's data is used as it is, and the folder follows the user's TMP.
    ASSERT_TRUE(Zqpf::SetPrinterDataString(m_admin.get(), u"", Zqpf::kLogEnablerNameValue, u"kept"));
    // The folder is set without a final backslash, yet the expected path has one before the name.
    PlvSetSetting("Env_TMP", "C:\\Scratch");
    ASSERT_TRUE(Zqpf::CheckLogEnabler(m_user.get(), folder, mask, expiry, path));
    EXPECT_EQ(path, u"C:\\Scratch\\kept.cfg");
}

} // namespace
