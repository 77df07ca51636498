/*
 * Installs printers with chosen dependent files and checks the resulting file set as a whole: the
 * count, the names in reading order, the folder and the cache path for each kind of place. One
 * shared checker does this for ordinary drivers, for a driver that can no longer be read and for
 * the sample model, so they are all held to the same rules.
 */
#include "framework/foundation/CDxdFileInfo.h"

#include "framework/foundation/testhelpers/test_printer.h"
#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plvtest::CPrinterHandle;
using Zqpf::CDxdFileInfo;

std::u16string Installed(const std::u16string& name)
{
    return plvtest::kInstalledDriverFolder + name;
}

std::u16string TempFolder()
{
    WCHAR buffer[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    EXPECT_GT(n, 0u);
    // On success the returned length leaves out the terminating null, so it is the exact length of
    // the path.
    return std::u16string(buffer, n);
}

// Checks everything the file set answers against the expected files (bare names in the
// installed driver folder, in reading order) and cache name.
void ExpectFileSet(const CDxdFileInfo& info, const std::vector<std::u16string>& files,
                   const std::u16string& cacheName)
{
    // Fatal, so that a wrong count ends the check here and the loop does not report a mismatch for
    // each index.
    ASSERT_EQ(info.GetCount(), files.size());
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(info.GetFileName(static_cast<INT32>(i)), Installed(files[i]));
    // The two indexes just outside the range, one below the first file and one past the last; for
    // an empty set these are -1 and 0.
    EXPECT_EQ(info.GetFileName(-1), u"");
    EXPECT_EQ(info.GetFileName(static_cast<INT32>(files.size())), u"");
    EXPECT_EQ(info.GetKind(), 2);
    // Without files there is no folder either, so the path for place 0 below is the bare cache
    // name.
    const std::u16string folder = files.empty() ? u"" : plvtest::kInstalledDriverFolder;
    EXPECT_EQ(info.GetFolder(), folder);
    EXPECT_EQ(info.getCacheFileName(), cacheName);
    EXPECT_EQ(info.GetCacheFilePath(0), folder + cacheName);
    EXPECT_EQ(info.GetCacheFilePath(1), TempFolder() + cacheName);
    // 5 and -1 stand for the places other than 0 and 1, above and below them.
    EXPECT_EQ(info.GetCacheFilePath(5), u"C:\\temp\\" + cacheName);
    EXPECT_EQ(info.GetCacheFilePath(-1), u"C:\\temp\\" + cacheName);
}

TEST(CDxdFileInfoTest, TakesTheDescriptionFilesInReadingOrderAndNamesTheCache)
{
    struct Row
    {
        const char* name;
        std::vector<std::u16string> dependents;
        // `dependents` is the order of installation and `files` the expected reading order. In the
        // third row "model.dxdbak" fails on the length of its tail and "old.dxdt.bak" on its last
        // dot, which leaves two of six.
        std::vector<std::u16string> files;
        std::u16string cacheName; // empty: the driver's name + ".dxdc"
    } rows[] = {
        {"compiled and text first, then .dxdt, then .dxds",
         {u"a.dxdt", u"b.dxd", u"c.dxds", u"d.dxdb"},
         {u"b.dxd", u"d.dxdb", u"a.dxdt", u"c.dxds"},
         u""},
        {"kinds keep the driver's order within a pass",
         {u"s2.dxds", u"t2.dxdt", u"m2.dxdb", u"s1.dxds", u"t1.dxdt", u"m1.dxd"},
         {u"m2.dxdb", u"m1.dxd", u"t2.dxdt", u"t1.dxdt", u"s2.dxds", u"s1.dxds"},
         u""},
        {"extensions by their whole tail, without regard to case",
         {u"model.dxdbak", u"MODEL.DXD", u"paper.dxh", u"old.dxdt.bak", u"Z.DxDs", u"model.cfg"},
         {u"MODEL.DXD", u"Z.DxDs"},
         u""},
        {"the package names its cache",
         {u"X.dxd", u"custom.dxdc", u"second.dxdc"},
         {u"X.dxd"},
         u"custom.dxdc"},
        {"a cache name whatever its case", {u"X.dxd", u"Upper.DXDC"}, {u"X.dxd"}, u"Upper.DXDC"},
        {"no description files", {u"model.cfg", u"res.dll"}, {}, u""},
        {"no dependent files", {}, {}, u""},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own driver and printer, lettered from 'A', so no row sees the files of
        // an earlier one. The letter also enters the default cache name: the first row expects
        // "Plv Dxd Driver A.dxdc".
        const std::u16string driver = u"Plv Dxd Driver " + std::u16string(1, static_cast<char16_t>(u'A' + n));
        const std::u16string printer = u"Plv Dxd " + std::u16string(1, static_cast<char16_t>(u'A' + n));
        ++n;
        ASSERT_TRUE(plvtest::InstallTestPrinter(driver, printer, row.dependents));
        CPrinterHandle h;
        ASSERT_TRUE(plvtest::OpenTestPrinter(printer, false, &h));
        const CDxdFileInfo info(h.get());
        ExpectFileSet(info, row.files, row.cacheName.empty() ? driver + u".dxdc" : row.cacheName);
    }
}

TEST(CDxdFileInfoTest, UnreadableDriverGivesAnEmptySet)
{
    // Both files would show in the results if the driver could still be read: "a.dxd" in the list
    // and "c.dxdc" as the cache name.
    ASSERT_TRUE(plvtest::InstallTestPrinter(u"Plv Gone Driver", u"Plv Gone", {u"a.dxd", u"c.dxdc"}));
    CPrinterHandle use, admin;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Gone", false, &use));
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Plv Gone", true, &admin));
    ASSERT_TRUE(DeletePrinter(admin.get())) << GetLastError();
    // Built after the deletion, so the constructor's query fails, and it must give an empty set
    // without throwing.
    const CDxdFileInfo info(use.get());
    // Without a driver name the cache name is the extension alone.
    ExpectFileSet(info, {}, u".dxdc");
}

TEST(CDxdFileInfoTest, SampleModelReadsItsMainDescriptionOnly)
{
    ASSERT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
    CPrinterHandle h;
    ASSERT_TRUE(plvtest::OpenTestPrinter(plvmodels::kSampleModelName, false, &h));
    // The checker compares the exact count, so an include taken for a description file would fail
    // the test.
    const CDxdFileInfo info(h.get());
    // The includes (.dxh) are read through their #include only.
    ExpectFileSet(info, {u"AURC4530.dxd"}, u"PLV Aurora C4530 MFP.dxdc");
}

} // namespace
