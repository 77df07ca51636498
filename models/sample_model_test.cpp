#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kInstalled = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

// The sample model's driver files: the main description first, then the included files, the
// driver's configuration file, the help file, the fax page's drawing and the core drivers'
// descriptions in the order of their upper-cased names; the staged model adds its compiled layout and string libraries and its
// device data pair.
const std::vector<std::u16string> kDescriptionFiles = {
    u"AURC4530.dxd", u"AURC4530.cfg", u"AURC4530.CHM", u"AURC4530.GPD", u"AURC4530.PPD",
    u"AURCST.dxh",   u"AURDEV.dxh",   u"AURFAXPG.PXL", u"AURFIN.dxh",   u"AURFOLD.dxh",
    u"AURIMAGE.dxh", u"AURJOB.dxh",   u"AURLAYT.dxh",  u"AURMEDIA.dxh", u"AURPAPER.dxh", u"AURPJL.dxh",
    u"AURSPCST.dxh",
    u"AURUI.dxh",    u"AURUIVAR.dxh"};

std::vector<std::u16string> StagedFiles()
{
    std::vector<std::u16string> files = kDescriptionFiles;
    // The compiled layout and string libraries, in the order of the upper-cased names, as the
    // installer lists them.
    for (const std::u16string library : {u"AURLAY.DLL", u"AURSTR.DLL"}) {
        const auto after = std::find_if(files.begin() + 1, files.end(),
                                        [&](const std::u16string& name) { return name > library; });
        files.insert(after, library);
    }
    // "AURC4530.CDD" sorts before the ".CFG", "AURC4530.DDD" after the ".CHM".
    files.insert(files.begin() + 1, u"AURC4530.cdd");
    files.insert(files.begin() + 4, u"AURC4530.ddd");
    return files;
}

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
    ASSERT_NO_FATAL_FAILURE(ExpectInstalled(plvmodels::SampleModelFolder(), kDescriptionFiles));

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
    ASSERT_NO_FATAL_FAILURE(ExpectInstalled(staged, StagedFiles()));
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

// Runs of the main job side by side on one machine root each install the sample printer when
// they find it missing: all of them succeed, and the files are copied once.
TEST(SampleModelTest, ProcessesInstallingAtOnceAllSucceed)
{
    const std::string staged = plvmodels::StagedSampleModelFolder();
    constexpr int kProcesses = 6;
    constexpr int kRounds = 5;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kRounds; ++i) {
                const DWORD err = plvmodels::InstallSampleModel(staged);
                if (err != ERROR_SUCCESS) ::_exit(static_cast<int>(err & 0xFF) | 0x80);
                HANDLE h = nullptr;
                if (!OpenPrinterW(plvmodels::kSampleModelName, &h, nullptr)) ::_exit(1);
                ClosePrinter(h);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectInstalled(staged, StagedFiles()));

    // Installed and unchanged: a further run writes nothing and needs no administrator.
    struct stat before, after;
    const std::string main = PlvMapPath(std::u16string(kInstalled) + u"AURC4530.dxd");
    ASSERT_EQ(::stat(main.c_str(), &before), 0);
    PlvSetSetting("UserIsAdmin", "0");
    EXPECT_EQ(plvmodels::InstallSampleModel(staged), ERROR_SUCCESS);
    ASSERT_EQ(::stat(main.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    struct stat source;
    ASSERT_EQ(::stat((staged + "/AURC4530.dxd").c_str(), &source), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, source.st_mtim.tv_sec) << "the copy keeps the source's time";
    EXPECT_EQ(after.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
}

} // namespace
