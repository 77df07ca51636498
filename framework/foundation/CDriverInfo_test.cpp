/*
 * Exercises the driver records and their query functions against printers installed through the
 * test helpers, and the extension comparison on plain strings. The fixture installs one driver
 * with four dependent files and keeps a handle to its printer for the tests. Tests of failure add
 * a second printer that is deleted while a handle to it is still held. Expected paths are built
 * from the installed driver folder, since the spooler lists dependent files by full path.
 */
#include "framework/foundation/CDriverInfo.h"

#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plvtest::CPrinterHandle;
using Zqpf::CDriverInfo;
using Zqpf::CDriverInfo1;
using Zqpf::CDriverInfo3;

constexpr const char16_t* kDriver = u"Plv Info Driver";
constexpr const char16_t* kPrinter = u"Plv Info Printer";

std::u16string Installed(const char16_t* name)
{
    return std::u16string(plvtest::kInstalledDriverFolder) + name;
}

// Copies each entry out of the walk; the callback answers false throughout, so the result shows
// the entire list in order.
std::vector<std::u16string> Entries(const WCHAR* list)
{
    std::vector<std::u16string> out;
    Zqpf::ForEachMultiSzEntry(list, [&](std::u16string_view e) {
        out.emplace_back(e);
        return false;
    });
    return out;
}

class CDriverInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: "MODEL.CFG" stands before "y.cfg", so a search for the first ".cfg"
        // has two candidates and must pick the upper-case one.
        ASSERT_TRUE(
            plvtest::InstallTestPrinter(kDriver, kPrinter, {u"b.dxd", u"MODEL.CFG", u"x.dll", u"y.cfg"}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(kPrinter, false, &m_use));
    }

    // A handle whose printer was deleted since: every spooler call on it fails.
    void OpenDeadHandle(CPrinterHandle* dead)
    {
        ASSERT_TRUE(plvtest::InstallTestPrinter(u"Plv Doomed Driver", u"Plv Doomed", {}));
        ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Doomed", false, dead));
        // The deletion goes through a second handle opened with true, while the one given to the
        // caller was opened earlier with false and is not used here.
        CPrinterHandle admin;
        ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Doomed", true, &admin));
        ASSERT_TRUE(DeletePrinter(admin.get())) << GetLastError();
    }

    CPrinterHandle m_use;
};

TEST_F(CDriverInfoTest, EachLevelHoldsItsRecord)
{
    CDriverInfo1 one;
    one.Load(m_use.get(), 1);
    ASSERT_NE(one.GetInfo(), nullptr);
    EXPECT_EQ(one.GetLevel(), 1u);
    // Wrapped in a string so that the text is compared and not the two pointers.
    EXPECT_EQ(std::u16string(one.GetInfo()->pName), kDriver);

    CDriverInfo3 three;
    three.Load(m_use.get(), 3);
    ASSERT_NE(three.GetInfo(), nullptr);
    // Points into the buffer owned by `three`, so it is good only while that object lives and is
    // not loaded again.
    const DRIVER_INFO_3W* r = three.GetInfo();
    EXPECT_EQ(r->cVersion, 3u);
    EXPECT_EQ(std::u16string(r->pName), kDriver);
    EXPECT_EQ(std::u16string(r->pDriverPath), Installed(u"plvrend.dll"));
    EXPECT_EQ(std::u16string(r->pDataFile), Installed(u"model.gpd"));
    EXPECT_EQ(std::u16string(r->pConfigFile), Installed(u"plvui.dll"));
    EXPECT_EQ(Entries(r->pDependentFiles),
              (std::vector<std::u16string>{Installed(u"b.dxd"), Installed(u"MODEL.CFG"), Installed(u"x.dll"),
                                           Installed(u"y.cfg")}));

    // A record is typed only as the level it was loaded at.
    CDriverInfo3 wrongLevel;
    wrongLevel.Load(m_use.get(), 1);
    // A held buffer proves that the level 1 fetch worked, so the null from GetInfo below comes
    // from the level check (1 against 3) and not from a failed load.
    EXPECT_NE(wrongLevel.GetBuffer(), nullptr);
    EXPECT_EQ(wrongLevel.GetInfo(), nullptr);
}

TEST_F(CDriverInfoTest, FailedLoadHoldsNoBuffer)
{
    CPrinterHandle dead;
    // An ASSERT inside the helper only returns from the helper; this wrapper makes such a failure
    // stop the test as well.
    ASSERT_NO_FATAL_FAILURE(OpenDeadHandle(&dead));
    struct Row
    {
        const char* name;
        HANDLE printer;
        DWORD level;
    } rows[] = {
        {"a deleted printer", dead.get(), 3},
        {"no handle", nullptr, 1},
        {"an unknown level", m_use.get(), 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh object is filled successfully for each row first, so that the null results below
        // show a dropped record and not one that was never loaded.
        CDriverInfo3 info;
        info.Load(m_use.get(), 3);
        ASSERT_NE(info.GetInfo(), nullptr);
        // Loading again drops the record held even when the new fetch fails.
        info.Load(row.printer, row.level);
        EXPECT_EQ(info.GetBuffer(), nullptr);
        EXPECT_EQ(info.GetInfo(), nullptr);
        // Load has stored the requested level by now, 7 in the last row for instance, but GetLevel
        // answers 0 because no buffer is held.
        EXPECT_EQ(info.GetLevel(), 0u);
    }
}

TEST_F(CDriverInfoTest, DriverNameAndDependentFileByExtension)
{
    CPrinterHandle dead;
    ASSERT_NO_FATAL_FAILURE(OpenDeadHandle(&dead));
    // This driver is readable but lists no dependent files, which tests the empty list separately
    // from the failed query on the dead handle.
    ASSERT_TRUE(plvtest::InstallTestPrinter(u"Plv Bare Driver", u"Plv Bare", {}));
    CPrinterHandle bare;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Bare", false, &bare));

    EXPECT_EQ(Zqpf::GetDriverName(m_use.get()), kDriver);
    EXPECT_EQ(Zqpf::GetDriverName(bare.get()), u"Plv Bare Driver");
    EXPECT_EQ(Zqpf::GetDriverName(dead.get()), u"");

    struct Row
    {
        const char* name;
        HANDLE printer;
        std::u16string extension;
        // The match is expected exactly as listed: asking for ".cfg" gives the path ending in
        // "MODEL.CFG", with its case kept.
        std::u16string expected;
    } rows[] = {
        {"the first of two matches, either case", m_use.get(), u".cfg", Installed(u"MODEL.CFG")},
        {"upper-case extension asked", m_use.get(), u".DXD", Installed(u"b.dxd")},
        {"another extension", m_use.get(), u".dll", Installed(u"x.dll")},
        {"an extension without its dot matches nothing", m_use.get(), u"cfg", u""},
        {"no match", m_use.get(), u".gpd", u""},
        {"a driver without dependent files", bare.get(), u".cfg", u""},
        {"a driver that cannot be read", dead.get(), u".cfg", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Failure, an absent list and no match all give the same empty text, so a caller cannot
        // tell them apart by the result.
        EXPECT_EQ(Zqpf::GetDependentFileByExt(row.printer, row.extension), row.expected);
    }
}

TEST(HasFileExtensionTest, ComparesTheTailFromTheLastDot)
{
    // The last two rows guard the edges of the case folding. U+00C4 and U+00E4 differ by 0x20,
    // just as 'A' and 'a' do, and so do '[' (0x5B, right after 'Z') and '{' (0x7B); a fold
    // reaching past 'Z' would wrongly match them. In the folder row the tail from the last dot is
    // ".dxd\model", 10 characters against 4, so the sizes already differ.
    struct Row
    {
        const char* name;
        std::u16string file;
        std::u16string extension;
        bool expected;
    } rows[] = {
        {"upper-case name", u"C:\\x\\model.DXDB", u".dxdb", true},
        {"upper-case extension", u"model.dxdb", u".DXDB", true},
        {"a shorter extension", u"model.dxd", u".dxdb", false},
        {"a longer extension", u"model.dxdbak", u".dxdb", false},
        {"a later dot decides", u"archive.dxdb.bak", u".dxdb", false},
        {"no dot", u"C:\\x\\model", u".dxd", false},
        {"a dot in the folder only", u"C:\\x.dxd\\model", u".dxd", false},
        {"the name is only the extension", u".dxd", u".dxd", true},
        {"extension without its dot", u"model.dxd", u"dxd", false},
        {"an empty extension never matches a dot", u"model.", u"", false},
        {"only A-Z fold", u"model.\u00C4", u".\u00E4", false},
        {"letters beyond Z stay", u"model.[", u".{", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Zqpf::HasFileExtension(row.file, row.extension), row.expected);
    }
}

} // namespace
