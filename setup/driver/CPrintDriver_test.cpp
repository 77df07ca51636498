/*
 * Checks what a CPrintDriver derives from a simulated machine: the Windows class, the file names,
 * the driver description, the port name and the limits on where files may go. The machine is
 * described by settings such as the reported version and the processor, which a test changes
 * before the step that reads them. LoadFileSet is then called and the driver's getters are
 * compared with literal values. Two tests go further and run Install or CopyDriverFiles, then look
 * at the file system for what must not be there.
 */
#include "setup/driver/CPrintDriver.h"
#include "setup/driver/file_ops.h"
#include "setup/driver/setup_test_support.h"

#include <gtest/gtest.h>

using namespace Setup;
using namespace setuptest;

namespace {

using PrintDriverTest = CSetupTest;

// Each row names a version and processor with the class code, processor folder and environment
// they must give. The calls of OsCodeFor at the end pass the code held so far as the last argument
// and expect it back.
TEST_F(PrintDriverTest, TheWindowsClassFollowsTheVersionAndProcessor)
{
    struct
    {
        const char* version;
        const char* processor;
        BYTE code;
        const char16_t* folder;
        const char16_t* environment;
    } cases[] = {
        {"5.1.2600", "x86", 6, u"print\\i386", u"Windows NT x86"},
        {"6.0.6000", "AMD64", 8, u"print\\amd64", u"Windows x64"},
        {"6.1.7601", "AMD64", 11, u"print\\amd64", u"Windows x64"},
        {"6.1.7601", "x86", 10, u"print\\i386", u"Windows NT x86"},
        {"6.2.9200", "AMD64", 11, u"print\\amd64", u"Windows x64"},
        {"6.2.9200", "6", 12, u"print\\ia64", u"Windows IA64"},
        {"6.3.9600", "AMD64", 0, u"", u""},
        {"10.0.19045", "AMD64", 11, u"print\\amd64", u"Windows x64"},
        {"10.1.1", "AMD64", 0, u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.processor);
        PlvSetSetting("OsReportedVersion", c.version);
        PlvSetSetting("ProcessorArchitecture", c.processor);
        // The object is built anew for each row, after the settings are made. It starts with code
        // 0, so no class from the previous row can carry over into one that expects 0.
        CPrintDriver driver(Package());
        EXPECT_EQ(driver.LoadFileSet(KindNetwork), 1);
        EXPECT_EQ(driver.OsCode(), c.code);
        EXPECT_EQ(driver.ProcessorFolder(), c.folder);
        EXPECT_EQ(driver.Environment(), c.environment);
        // LoadFileSet returns 1 even for class 0, so its result alone does not show that names
        // were loaded.
        EXPECT_EQ(driver.Name(FileStatusMonitor).empty(), c.code == 0) << "class 0 loads no names";
    }
    // Another major version, and an unknown processor with a known version, keep what was there.
    EXPECT_EQ(OsCodeFor(11, 0, 9, 7), 7);
    EXPECT_EQ(OsCodeFor(6, 1, 12, 4), 4);
}

TEST_F(PrintDriverTest, TheNetworkFileSetFillsDriverInfo)
{
    CPrintDriver driver(Package());
    ASSERT_EQ(driver.LoadFileSet(KindNetwork), 1);
    const DRIVER_INFO_3W& info = driver.DriverInfo();
    const std::u16string folder = DriverFolder();
    EXPECT_EQ(info.cVersion, 3u);
    EXPECT_EQ(std::u16string(info.pName), u"RX7300LV LAN");
    EXPECT_EQ(std::u16string(info.pDriverPath), Join(folder, u"RX7300LV_UNIDRV_NET.DLL"));
    EXPECT_EQ(std::u16string(info.pDataFile), Join(folder, u"RX7300LV_DRV_NET.GPD"));
    EXPECT_EQ(std::u16string(info.pConfigFile), Join(folder, u"RX7300LV_UNIDRVUI_NET.DLL"));
    EXPECT_EQ(std::u16string(info.pHelpFile), Join(folder, u"RX7300LV_UNIDRV_NET.HLP"));
    EXPECT_EQ(std::u16string(info.pMonitorName), u"RX7300LV_NET MONITOR Language Monitor");
    std::vector<std::u16string> dependent;
    // The dependent files stand in one block, each name ended by a zero and the list by an empty
    // name. The step skips a name and its zero: 23 characters plus 1 for the first one.
    for (const WCHAR* f = info.pDependentFiles; *f; f += std::char_traits<char16_t>::length(f) + 1)
        dependent.emplace_back(f);
    const std::vector<std::u16string> expected = {
        u"RX7300LV_UNIRES_NET.DLL", u"RX7300LV_STDNAMES_NET.GPD", u"RX7300LV_STDDTYPE_NET.GDL",
        u"RX7300LV_STDSCHEM_NET.GDL", u"RX7300LV_STDSCHMX_NET.GDL", u"RX7300LV_RES_NET.DAT",
        u"RX7300LV_DRV_NET.DLL", u"RX7300LV_PUI_NET.DLL", u"RX7300LV_DRV_NET.INI", u"RX7300LV_TTFSUB_NET.GPD",
        u"RX7300LV_PCLXL_NET.DLL", u"RX7300LV_PCLXL_NET.GPD", u"RX7300LV_P6FONT_NET.GPD", u"RX7300LV_PJL_NET.GPD",
        u"RX7300LV_P6DISP_NET.GPD", u"RX7300LV_PCL5ERES_NET.DLL", u"RX7300LV_PCL6RES_NET.DLL"};
    // The comparison covers order and number, 17 names. The driver, data, configuration and help
    // files have their own fields and are not repeated in the list.
    EXPECT_EQ(dependent, expected);
    EXPECT_EQ(driver.Name(FileStatusMonitor), u"plvmon.EXE");
}

TEST_F(PrintDriverTest, APackageAtADriveRootNamesItsFilesWithoutADoubledBackslash)
{
    // Join always puts a backslash between its parts, so a root kept as "C:\" would give
    // "C:\\print". GetFolders therefore has to hand out "C:".
    CPrintDriver driver(u"C:\\");
    std::u16string package, folder;
    ASSERT_EQ(driver.GetFolders(&package, &folder), ERROR_SUCCESS);
    EXPECT_EQ(package, u"C:");
    ASSERT_EQ(driver.LoadFileSet(KindUsb), 1);
    EXPECT_EQ(driver.FallbackCommand(), u"C:\\print\\plvdrvadd.exe");
}

TEST_F(PrintDriverTest, TheUnsupportedWindowsIsRefusedBeforeAnythingChanges)
{
    PlvSetSetting("OsReportedVersion", "4.0.1381");
    CPrintDriver driver(Package());
    EXPECT_EQ(driver.IsSupportedWindows(), kUnsupportedWindows);
    // With a usable address set, a missing one cannot be what stops Install.
    driver.SetPortAddress(10, 0, 0, 5);
    EXPECT_EQ(driver.Install(KindNetwork), kUnsupportedWindows);
    EXPECT_FALSE(Exists(driver.ProgramFolder()));
    PlvSetSetting("OsReportedVersion", "6.1.7601");
    // The same object now accepts the machine, so the version is read at each call and not kept
    // from the first.
    EXPECT_EQ(driver.IsSupportedWindows(), 0u);
}

TEST_F(PrintDriverTest, TheStepsWriteAndDeleteInsideTheMachineRootOnly)
{
    // The Program Files folder as a setting may name any place; the copies stay out of it.
    PlvSetSetting("ProgramFilesFolder", PlvUtf16ToUtf8(PlvWindowsPath(plvtest::Root() + "/outside")));
    EXPECT_FALSE(IsMachinePath(PlvWindowsPath(plvtest::Root() + "/../elsewhere")));
    EXPECT_FALSE(IsMachinePath(u"Z:\\tmp\\x"));
    EXPECT_TRUE(IsMachinePath(u"C:\\Program Files\\ZORV"));
    EXPECT_TRUE(IsMachinePath(u"C:\\..\\..\\..\\etc")) << "a drive path never climbs above its drive";
    const std::string victim = plvtest::Root() + "/outside-file";
    plvtest::WriteHostFile(victim, "keep");
    EXPECT_FALSE(DeleteFileForced(PlvWindowsPath(victim)));
    // The content is read back because a FALSE result alone would not prove that the file was left
    // untouched.
    EXPECT_EQ(plvtest::ReadHostFile(victim), "keep");
    CPrintDriver driver(Package());
    // The step still succeeds although its Program Files folder lies outside the machine root.
    EXPECT_EQ(driver.CopyDriverFiles(KindNetwork), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(plvtest::Root() + "/outside"));
}

TEST_F(PrintDriverTest, TheSetPortAddressGivesTheDottedName)
{
    CPrintDriver driver(Package());
    driver.SetPortAddress(192, 168, 1, 20);
    EXPECT_EQ(driver.PortName(), u"192.168.1.20");
    driver.SetPortAddress(0, 0, 0, 0);
    EXPECT_EQ(driver.PortName(), u"0.0.0.0");
}

} // namespace
