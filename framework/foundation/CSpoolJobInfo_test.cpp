/*
 * Runs the job record holder against real jobs started on a test printer. The fixture opens the
 * printer twice: jobs are started, written and queried through m_use, and the deletion goes
 * through m_admin. StartJob supplies the id that each holder is built with, and the document it
 * starts stays open until the test ends or aborts it.
 */
#include "framework/foundation/CSpoolJobInfo.h"

#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plvtest::CPrinterHandle;
using Zqpf::CSpoolJobInfo;

constexpr const char16_t* kDriver = u"Plv Job Driver";
constexpr const char16_t* kPrinter = u"Plv Job Printer";

class CSpoolJobInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallTestPrinter(kDriver, kPrinter, {}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kPrinter, false, &m_use));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kPrinter, true, &m_admin));
    }

    // Returns the new job's id, or 0 when the spooler refuses, with the last error left for the
    // caller's message. The name is copied first because DOC_INFO_1W takes a pointer to non-const
    // text.
    DWORD StartJob(const char16_t* document)
    {
        std::u16string name(document);
        DOC_INFO_1W doc{name.data(), nullptr, nullptr};
        return StartDocPrinterW(m_use.get(), 1, reinterpret_cast<LPBYTE>(&doc));
    }

    CPrinterHandle m_use;
    CPrinterHandle m_admin;
};

TEST_F(CSpoolJobInfoTest, EachLevelHoldsTheJob)
{
    const DWORD job = StartJob(u"Report.txt");
    ASSERT_NE(job, 0u) << GetLastError();
    DWORD written = 0;
    char bytes[] = "job bytes";
    // The 9 characters go out without the array's NUL, so the level 2 record must report a Size of
    // 9 too.
    ASSERT_TRUE(WritePrinter(m_use.get(), bytes, sizeof bytes - 1, &written));
    ASSERT_TRUE(EndDocPrinter(m_use.get()));

    CSpoolJobInfo one(m_use.get(), job, 1);
    ASSERT_TRUE(one.Update());
    ASSERT_NE(one.GetInfo1(), nullptr);
    EXPECT_EQ(one.GetInfo2(), nullptr);
    EXPECT_EQ(one.GetInfo1()->JobId, job);
    EXPECT_EQ(std::u16string(one.GetInfo1()->pDocument), u"Report.txt");
    EXPECT_EQ(std::u16string(one.GetInfo1()->pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(one.GetInfo1()->pUserName), PlvCurrentUserName());

    CSpoolJobInfo two(m_use.get(), job, 2);
    ASSERT_TRUE(two.Update());
    ASSERT_NE(two.GetInfo2(), nullptr);
    EXPECT_EQ(std::u16string(two.GetInfo2()->pDocument), u"Report.txt");
    EXPECT_EQ(std::u16string(two.GetInfo2()->pMachineName), u"\\\\" + PlvComputerName());
    EXPECT_EQ(std::u16string(two.GetInfo2()->pDriverName), kDriver);
    EXPECT_EQ(two.GetInfo2()->Size, sizeof bytes - 1);

    // A job deleted since leaves the holder empty.
    ASSERT_TRUE(SetJobW(m_admin.get(), job, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
    // The holder had a record from the Update above, so this shows that a failed fetch also drops
    // the old one.
    EXPECT_FALSE(two.Update());
    EXPECT_EQ(two.GetBuffer(), nullptr);
}

TEST_F(CSpoolJobInfoTest, UnknownJobOrLevelHoldsNothing)
{
    const DWORD job = StartJob(u"Doc");
    ASSERT_NE(job, 0u) << GetLastError();
    struct Row
    {
        const char* name;
        DWORD job;
        WORD level;
    } rows[] = {
        {"a job the printer does not have", job + 100, 1},
        {"an unknown level", job, 3},
    };
    // Each row spoils one argument only: the first pairs a foreign job id with the valid level 1,
    // the second the real job with level 3.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSpoolJobInfo info(m_use.get(), row.job, row.level);
        EXPECT_FALSE(info.Update());
        EXPECT_EQ(info.GetBuffer(), nullptr);
    }
    // The job was started but never ended, so the document is still open on m_use and is discarded
    // here.
    EXPECT_TRUE(AbortPrinter(m_use.get()));
}

} // namespace
