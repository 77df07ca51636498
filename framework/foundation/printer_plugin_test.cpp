/*
 * Exercises the plug-in loader and the plug-in log against real test libraries and a real log
 * file. The fixture opens a names library and registers it as the resource module; each loader
 * test then installs plug-in files in chosen folders and checks what gets loaded. The log test
 * makes its calls first and then splits the file into lines. The tests rely on the settings being
 * reset between them, since none restores what it set.
 */
#include "framework/foundation/printer_plugin.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/fileapi.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/sync.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zqps;

// The resource library whose string 2 names the plug-in, opened as data.
class PrinterPluginTest : public ::testing::Test
{
protected:
    void SetUp() override { UseNames("resources/PLVFPLNAME.DLL"); }
    void UseNames(const std::string& built)
    {
        const std::u16string path = PlvWindowsPath(plvtest::BuiltProgram(built));
        // Opened as data, the library serves its string resources without its code being run.
        m_names.reset(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_NE(m_names, nullptr) << built;
        // The settings keep only the raw handle, so `m_names` has to hold the library open for as
        // long as the loader may read from it.
        SetPrinterPluginResourceModule(m_names.get());
    }
    Zqpf::CModulePtr m_names;
};

std::string LogFile(const std::u16string& baseName)
{
    WCHAR temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // The path is put together the same way as in the log writer. A log that was never created is
    // expected to read as an empty text.
    return plvtest::ReadHostFile(PlvMapPath(std::u16string(temp, n) + baseName + u".log"));
}

TEST_F(PrinterPluginTest, LoadsThePlugInBesideTheDriverOnce)
{
    ASSERT_TRUE(LoadPrinterPlugin());
    const HMODULE module = GetPrinterPluginModule();
    ASSERT_NE(module, nullptr);
    std::u16string path(MAX_PATH, u'\0');
    // The call returns the length without the terminator, so this drops the unused rest of the
    // buffer.
    path.resize(GetModuleFileNameW(module, path.data(), MAX_PATH));
    EXPECT_EQ(path, Zqpf::PlugInFolder() + u"plvtestplugin.fpl");
    EXPECT_TRUE(LoadPrinterPlugin());
    EXPECT_EQ(GetPrinterPluginModule(), module) << "kept, not loaded again";
}

TEST_F(PrinterPluginTest, AGivenFolderIsUsedAndTheSearchPathNever)
{
    // A plug-in on the search path alone is not found.
    ASSERT_TRUE(plvtest::InstallBuiltFile("framework/foundation/plvtestplugin.fpl",
                                          u"C:\\Windows\\System32\\plvtestplugin.fpl"));
    // No plug-in has been installed in this folder yet, so success could only come from the search
    // path.
    SetPrinterPluginFolder(u"C:\\Plugins");
    EXPECT_FALSE(LoadPrinterPlugin());
    EXPECT_EQ(GetPrinterPluginModule(), nullptr);

    // A relative folder would be resolved through the search path: refused.
    ASSERT_TRUE(plvtest::InstallBuiltFile("framework/foundation/plvtestplugin.fpl",
                                          u"C:\\Plugins\\plvtestplugin.fpl"));
    // The file now exists in C:\Plugins, so a failure here comes from the relative folder and not
    // from a missing library.
    SetPrinterPluginFolder(u"Plugins");
    EXPECT_FALSE(LoadPrinterPlugin());

    SetPrinterPluginFolder(u"C:\\Plugins");
    EXPECT_TRUE(LoadPrinterPlugin()) << "tried again after a failure";
}

TEST_F(PrinterPluginTest, APlugInWithoutItsEntryIsHeldButNotAccepted)
{
    ASSERT_TRUE(
        plvtest::InstallBuiltFile("modules/plvtestplugin_bare.fpl", u"C:\\Plugins\\plvtestplugin.fpl"));
    // This folder already ends with a backslash, while the other tests leave it out; the loader
    // adds one only where it is missing.
    SetPrinterPluginFolder(u"C:\\Plugins\\");
    EXPECT_FALSE(LoadPrinterPlugin());
    EXPECT_NE(GetPrinterPluginModule(), nullptr) << "its strings can still be read";
    // The full plug-in replaces it at the next try.
    ASSERT_TRUE(
        plvtest::InstallBuiltFile("framework/foundation/plvtestplugin.fpl", u"C:\\Other\\plvtestplugin.fpl"));
    // The module held from the first try has no entry, so the loader releases it and loads from
    // the new folder instead of returning early.
    SetPrinterPluginFolder(u"C:\\Other");
    EXPECT_TRUE(LoadPrinterPlugin());
}

TEST_F(PrinterPluginTest, NamesThatReachAnotherFolderAreRefusedAndLogged)
{
    UseNames("resources/PLVFPLBAD.DLL"); // "..\plvtestplugin"
    // The file is placed exactly where "C:\Plugins\.." leads. A loader that followed the name
    // would find it, so the failure proves the refusal.
    ASSERT_TRUE(
        plvtest::InstallBuiltFile("framework/foundation/plvtestplugin.fpl", u"C:\\plvtestplugin.fpl"));
    SetPrinterPluginFolder(u"C:\\Plugins");
    SetPluginLogThreshold(kPluginLogInfo);
    SetPluginLogBaseName(u"plvplugin");
    EXPECT_FALSE(LoadPrinterPlugin());
    const std::string log = LogFile(u"plvplugin");
    // Code 123 is the loader's preset ERROR_INVALID_NAME, which shows that no load was attempted.
    // The 609 is the loader's fixed line constant, not the position of the call.
    EXPECT_NE(log.find("ZQPS[ERROR]: printer_plugin.cpp(609): Cannot load the Printer DLL [name = "
                       "C:\\Plugins\\..\\plvtestplugin.fpl, err = 123].\r\n"),
              std::string::npos)
        << log;
}

TEST_F(PrinterPluginTest, WithoutItsNameStringNothingIsLoaded)
{
    SetPrinterPluginResourceModule(nullptr); // the test program carries no string 2
    EXPECT_FALSE(LoadPrinterPlugin());
}

TEST(PluginLogTest, WritesOnlyAtOrAboveItsThreshold)
{
    // The missing format is reported even though the log is still off, because it is checked
    // before the threshold.
    EXPECT_EQ(WritePluginLog(kPluginLogError, nullptr, 0, nullptr, nullptr), -1);
    SetPluginLogBaseName(u"plvlog");
    // The highest level is used to show that threshold 0 stops everything, not just the low
    // levels.
    EXPECT_EQ(WritePluginLog(kPluginLogAssert, "x.cpp", 1, nullptr, "off"), 0);
    EXPECT_EQ(LogFile(u"plvlog"), "") << "threshold 0: the log is off";

    SetPluginLogThreshold(kPluginLogWarn);
    EXPECT_EQ(WritePluginLog(kPluginLogNotice, nullptr, 0, nullptr, "below"), 0);
    // Covers the full prefix: the folder is stripped from the source path, the function name
    // follows, and the line feed at the end is dropped.
    EXPECT_EQ(
        WritePluginLog(kPluginLogWarn, "C:\\src\\account.cpp", 42, "Collect", "value %d of %s\n", 7, "x"), 0);
    EXPECT_EQ(WritePluginLog(kPluginLogError, nullptr, 0, nullptr, "plain"), 0);
    EXPECT_EQ(WritePluginLog(kPluginLogAssert, nullptr, 0, nullptr, "%s", std::string(400, 'm').c_str()), 0);

    const std::string log = LogFile(u"plvlog");
    // Each line starts with the local time "YYYY/MM/DD hh:mm:ss ".
    std::vector<std::string> lines;
    for (size_t start = 0; start < log.size();) {
        const size_t end = log.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    // Of the calls with a format, "off" and "below" wrote nothing, which leaves three lines.
    ASSERT_EQ(lines.size(), 3u) << log;
    for (const auto& line : lines) {
        // The stamp takes 20 characters: 10 for the date, a blank, 8 for the time and a blank. The
        // text therefore starts at index 20.
        ASSERT_GT(line.size(), 20u);
        EXPECT_EQ(line[4], '/');
        EXPECT_EQ(line[13], ':');
        EXPECT_EQ(line[19], ' ');
    }
    EXPECT_EQ(lines[0].substr(20), "ZQPS[WARN]: account.cpp(42): Collect: value 7 of x");
    EXPECT_EQ(lines[1].substr(20), "ZQPS[ERROR]: plain");
    EXPECT_EQ(lines[2].substr(20), "ZQPS[ASSERT]: " + std::string(255, 'm')) << "the message is cut at 255";
}

} // namespace
