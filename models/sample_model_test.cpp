#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kInstalled = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

class CHandle
{
public:
    ~CHandle()
    {
        if (h) ClosePrinter(h);
    }
    HANDLE h = nullptr;
};

std::vector<BYTE> Fetch(HANDLE h, DWORD level, bool driver)
{
    DWORD needed = 0;
    if (driver)
        GetPrinterDriverW(h, nullptr, level, nullptr, 0, &needed);
    else
        GetPrinterW(h, level, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    const BOOL ok = driver ? GetPrinterDriverW(h, nullptr, level, buf.data(), needed, &needed)
                           : GetPrinterW(h, level, buf.data(), needed, &needed);
    EXPECT_TRUE(ok) << GetLastError();
    return buf;
}

std::vector<std::u16string> Entries(const WCHAR* p)
{
    std::vector<std::u16string> out;
    while (p && *p) {
        out.emplace_back(p);
        p += out.back().size() + 1;
    }
    return out;
}

// What the driver of the installed sample printer lists, and that each listed file is the
// source's copy.
void ExpectInstalled(const std::string& source, const std::vector<std::u16string>& dependents)
{
    CHandle printer;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer.h, nullptr)) << GetLastError();
    const std::vector<BYTE> p2 = Fetch(printer.h, 2, false);
    PRINTER_INFO_2W info{};
    std::memcpy(&info, p2.data(), sizeof info);
    EXPECT_EQ(std::u16string(info.pDriverName), plvmodels::kSampleModelName);
    EXPECT_EQ(std::u16string(info.pPortName), u"FILE:");

    const std::vector<BYTE> d3 = Fetch(printer.h, 3, true);
    DRIVER_INFO_3W driver{};
    std::memcpy(&driver, d3.data(), sizeof driver);
    EXPECT_EQ(std::u16string(driver.pName), plvmodels::kSampleModelName);
    std::vector<std::u16string> expected;
    for (const auto& f : dependents) expected.push_back(kInstalled + f);
    EXPECT_EQ(Entries(driver.pDependentFiles), expected);
    for (const auto& f : dependents) {
        SCOPED_TRACE(PlvUtf16ToUtf8(f));
        bool ok = false;
        const std::string copy = plvtest::ReadHostFile(PlvMapPath(kInstalled + f), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(copy, plvtest::ReadHostFile(source + "/" + PlvUtf16ToUtf8(f)));
    }
}

TEST(SampleModelTest, InstallsTheModelFolderOnce)
{
    ASSERT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(
        ExpectInstalled(plvmodels::SampleModelFolder(), {u"AURC4530.dxd", u"AURCST.dxh", u"AURDEV.dxh", u"AURFIN.dxh",
                                                         u"AURJOB.dxh", u"AURPAPER.dxh", u"AURPJL.dxh"}));

    // Again: the printer stays the one printer.
    ASSERT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buf.data(), needed, &needed, &count));
    EXPECT_EQ(count, 1u);
}

TEST(SampleModelTest, InstallsTheBuildsStagedModel)
{
    const std::string staged = plvmodels::StagedSampleModelFolder();
    ASSERT_EQ(plvmodels::InstallSampleModel(staged), ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(
        ExpectInstalled(staged, {u"AURC4530.dxd", u"AURCST.dxh", u"AURDEV.dxh", u"AURFIN.dxh", u"AURJOB.dxh",
                                 u"AURPAPER.dxh", u"AURPJL.dxh", u"AURSTR.DLL"}));
}

TEST(SampleModelTest, TakesTheDriverFilesOfAFolderAndRefreshesThem)
{
    const std::string staged = plvtest::Root() + "/staged";
    ASSERT_TRUE(PlvCreateHostFolders(staged + "/folder.dll"));
    for (const char* f : {"AURC4530.dxd", "AURPAPER.dxh", "AURFIN.dxh", "AURSTR.rc"})
        plvtest::WriteHostFile(staged + "/" + f,
                               plvtest::ReadHostFile(plvmodels::SampleModelFolder() + "/" + f));
    plvtest::WriteHostFile(staged + "/aurstr.dll", "a string library");
    plvtest::WriteHostFile(staged + "/AURC4530.cfg", "[Log]\r\n");
    plvtest::WriteHostFile(staged + "/notes.txt", "not a driver file");
    const std::vector<std::u16string> files = {u"AURC4530.dxd", u"AURC4530.cfg", u"AURFIN.dxh",
                                               u"AURPAPER.dxh", u"aurstr.dll"};
    EXPECT_EQ(plvmodels::SampleModelDependentFiles(staged), files);
    ASSERT_EQ(plvmodels::InstallSampleModel(staged), ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(ExpectInstalled(staged, files));

    // An edited model and a new library reach the printer that is already there.
    plvtest::WriteHostFile(staged + "/AURFIN.dxh", "*% edited\r\n");
    plvtest::WriteHostFile(staged + "/AURLAY.DLL", "a layout library");
    ASSERT_EQ(plvmodels::InstallSampleModel(staged), ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(ExpectInstalled(staged, {u"AURC4530.dxd", u"AURC4530.cfg", u"AURFIN.dxh",
                                                     u"AURLAY.DLL", u"AURPAPER.dxh", u"aurstr.dll"}));
}

TEST(SampleModelTest, MissingMainDescriptionInstallsNothing)
{
    const std::string partial = plvtest::Root() + "/partial";
    ASSERT_TRUE(PlvCreateHostFolders(partial));
    plvtest::WriteHostFile(partial + "/AURPAPER.dxh", "*% an include only\r\n");
    EXPECT_EQ(plvmodels::InstallSampleModel(partial), ERROR_FILE_NOT_FOUND);
    HANDLE h = nullptr;
    EXPECT_FALSE(OpenPrinterW(plvmodels::kSampleModelName, &h, nullptr));
    EXPECT_EQ(plvmodels::InstallSampleModel(plvtest::Root() + "/nowhere"), ERROR_FILE_NOT_FOUND);
}

} // namespace
