/*
 * Checks the answers of ShellExecuteW row by row and then reads back what was recorded, once for
 * files and once for URLs. Both tests compare exact record counts, so each needs a machine root
 * that holds no earlier requests.
 */
#include "platform/shell_execute.h"

#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

namespace {

TEST(PlvShellExecuteTest, AnExistingFileIsRecordedAndNothingStarts)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Package")));
    // Only the file's existence matters to the call; its content is not looked at.
    plvtest::WriteHostFile(PlvMapPath(u"C:\\Package\\manual.pdf"), "%PDF-1.4\n");
    const struct
    {
        const char* name;
        const char16_t* file;
        const char16_t* directory;
        INT_PTR answer;
    } rows[] = {
        {"relative to the folder given", u"manual.pdf", u"C:\\Package", 42},
        {"a full path", u"C:\\Package\\manual.pdf", nullptr, 42},
        {"a missing file", u"C:\\Package\\gone.pdf", nullptr, SE_ERR_FNF},
        {"a missing folder", u"C:\\Nowhere\\manual.pdf", nullptr, SE_ERR_PNF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", row.file, nullptr, row.directory, SW_SHOWNORMAL)),
                  row.answer);
    }
    const std::vector<PlvShellExecuteRecord> records = PlvShellExecuteRecords();
    // Two of the four rows succeed. The relative name and the full path must both be stored as the
    // same full path, which the loop below checks.
    ASSERT_EQ(records.size(), 2u);
    for (const PlvShellExecuteRecord& r : records) {
        EXPECT_EQ(r.verb, u"open");
        EXPECT_EQ(r.file, u"C:\\Package\\manual.pdf");
        EXPECT_EQ(r.show, SW_SHOWNORMAL);
    }
}

// A URL goes to the program of its scheme as it stands; a scheme without one opens nothing.
TEST(PlvShellExecuteTest, AUrlIsRecordedForTheSchemesTheMachineHasAProgramFor)
{
    const struct
    {
        const char* name;
        const char16_t* url;
        INT_PTR answer;
    } rows[] = {
        {"http", u"http://print.example/acct?zqid=jo+doe", 42},
        {"https in capitals", u"HTTPS://print.example/", 42},
        {"mailto", u"mailto:desk@example.invalid", 42},
        {"an unknown scheme", u"zq-tool:run", SE_ERR_NOASSOC},
        {"a drive is no scheme", u"C:\\nowhere.exe", SE_ERR_PNF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", row.url, nullptr, nullptr, SW_SHOW)),
                  row.answer);
    }
    const std::vector<PlvShellExecuteRecord> records = PlvShellExecuteRecords();
    // The unknown scheme and the drive path leave no record, and the other three come back in call
    // order.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].file, u"http://print.example/acct?zqid=jo+doe");
    // The capitals survive because only the copy used for matching the scheme is lowered.
    EXPECT_EQ(records[1].file, u"HTTPS://print.example/");
    EXPECT_EQ(records[2].file, u"mailto:desk@example.invalid");
}

} // namespace
