/*
 * Runs the printer record holder against a test printer that the fixture installs and opens twice
 * before each test. Records are fetched through m_use, while changes to the printer and its
 * deletion go through m_admin. SetGlobalDevmode plants a paper size by way of level 8, and the
 * tests look for it in the DEVMODE of records fetched later.
 */
#include "framework/foundation/CPrinterInfo.h"

#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using plvtest::CPrinterHandle;
using Zqpf::CPrinterInfo;

constexpr const char16_t* kInfoDriver = u"Plv Info Driver";
constexpr const char16_t* kInfoPrinter = u"Plv Info Printer";

class CPrinterInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallTestPrinter(kInfoDriver, kInfoPrinter, {u"b.dxd"}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kInfoPrinter, false, &m_use));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kInfoPrinter, true, &m_admin));
    }

    // Stores a DEVMODE that marks only the paper size as set. A failed ASSERT here returns from
    // this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void SetGlobalDevmode(SHORT paper)
    {
        DEVMODEW dm{};
        // The count is in bytes: 16 UTF-16 units make 32. The terminator is not copied but comes
        // from the zeroed struct, so the name must stay shorter than the 32 units of dmDeviceName.
        std::memcpy(dm.dmDeviceName, kInfoPrinter, std::char_traits<char16_t>::length(kInfoPrinter) * 2);
        dm.dmSpecVersion = DM_SPECVERSION;
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_PAPERSIZE;
        dm.dmPaperSize = paper;
        PRINTER_INFO_8W info8{&dm};
        ASSERT_TRUE(SetPrinterW(m_admin.get(), 8, reinterpret_cast<LPBYTE>(&info8), 0)) << GetLastError();
    }

    CPrinterHandle m_use;
    CPrinterHandle m_admin;
};

TEST_F(CPrinterInfoTest, EachLevelHoldsItsRecord)
{
    // Has to come before the fetches below, because the level 2 and level 8 records are checked
    // for this paper size.
    ASSERT_NO_FATAL_FAILURE(SetGlobalDevmode(DMPAPER_A4));

    CPrinterInfo byDefault(m_use.get());
    EXPECT_EQ(byDefault.GetLevel(), 4);
    EXPECT_EQ(byDefault.GetBuffer(), nullptr) << "nothing is fetched before Update";
    ASSERT_TRUE(byDefault.Update());
    ASSERT_NE(byDefault.GetInfo4(), nullptr);
    EXPECT_EQ(std::u16string(byDefault.GetInfo4()->pPrinterName), kInfoPrinter);
    EXPECT_NE(byDefault.GetInfo4()->Attributes & PRINTER_ATTRIBUTE_LOCAL, 0u);
    EXPECT_EQ(byDefault.GetInfo2(), nullptr) << "a level-4 record is not typed as another level";

    CPrinterInfo two(m_use.get(), 2);
    ASSERT_TRUE(two.Update());
    ASSERT_NE(two.GetInfo2(), nullptr);
    EXPECT_EQ(std::u16string(two.GetInfo2()->pPrinterName), kInfoPrinter);
    EXPECT_EQ(std::u16string(two.GetInfo2()->pDriverName), kInfoDriver);
    EXPECT_EQ(std::u16string(two.GetInfo2()->pPortName), u"FILE:");
    ASSERT_NE(two.GetInfo2()->pDevMode, nullptr);
    EXPECT_EQ(two.GetInfo2()->pDevMode->dmPaperSize, DMPAPER_A4);

    CPrinterInfo five(m_use.get(), 5);
    ASSERT_TRUE(five.Update());
    ASSERT_NE(five.GetInfo5(), nullptr);
    EXPECT_EQ(std::u16string(five.GetInfo5()->pPrinterName), kInfoPrinter);
    EXPECT_EQ(std::u16string(five.GetInfo5()->pPortName), u"FILE:");

    CPrinterInfo eight(m_use.get(), 8);
    ASSERT_TRUE(eight.Update());
    ASSERT_NE(eight.GetInfo8(), nullptr);
    ASSERT_NE(eight.GetInfo8()->pDevMode, nullptr);
    EXPECT_EQ(eight.GetInfo8()->pDevMode->dmPaperSize, DMPAPER_A4);
}

TEST_F(CPrinterInfoTest, UpdateReplacesTheRecordAndDropsItOnFailure)
{
    ASSERT_NO_FATAL_FAILURE(SetGlobalDevmode(DMPAPER_A4));
    CPrinterInfo info(m_use.get(), 8);
    ASSERT_TRUE(info.Update());
    ASSERT_EQ(info.GetInfo8()->pDevMode->dmPaperSize, DMPAPER_A4);

    // The second Update fetches afresh: the record shows the change made in between.
    ASSERT_NO_FATAL_FAILURE(SetGlobalDevmode(DMPAPER_A3));
    // Update frees the old buffer, so the record is taken from GetInfo8 again and no pointer is
    // carried across the call.
    ASSERT_TRUE(info.Update());
    EXPECT_EQ(info.GetInfo8()->pDevMode->dmPaperSize, DMPAPER_A3);

    // Once the printer is gone the old record is not kept.
    ASSERT_TRUE(DeletePrinter(m_admin.get())) << GetLastError();
    // The handle m_use is still open here; what makes the fetch fail is the deletion made through
    // the other handle.
    EXPECT_FALSE(info.Update());
    EXPECT_EQ(info.GetBuffer(), nullptr);
    EXPECT_EQ(info.GetInfo8(), nullptr);
}

TEST_F(CPrinterInfoTest, UnknownLevelHoldsNothing)
{
    // Level 3 has no typed getter, so the raw buffer is what shows that nothing was kept.
    CPrinterInfo info(m_use.get(), 3);
    EXPECT_FALSE(info.Update());
    EXPECT_EQ(info.GetBuffer(), nullptr);
}

} // namespace
