/*
 * Runs the installation and removal of the network scan program and of the local scan driver, then
 * checks what they leave behind in files, attributes, access entries, registry, processes and
 * notification icons. The fixture starts with a driver object over Package(). Tests that need the
 * network program call InstallNetworkScan first, which replaces that object with one over a copied
 * package. Paths in the program folder are asked from the current object, so they follow the
 * replacement. A simulated condition, such as an old Windows version, is switched on by a setting
 * and cleared in the same test.
 */
#include "setup/scan/CScanDriver.h"

#include "setup/driver/file_ops.h"
#include "setup/driver/setup_test_support.h"

#include "platform/setupapi.h"
#include "platform/shell_notify.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace Setup;
using namespace setuptest;

namespace {

constexpr char16_t kDataFolder[] = u"C:\\ProgramData\\ZORV\\K7WB";
// The built-in Users group, named by its SID because the group's display name differs between
// Windows languages.
constexpr char16_t kUsersSid[] = u"S-1-5-32-545";

// An inherited entry does not count: only an entry set on the file itself shows that the
// installation granted the users something beyond the rights of the folder.
bool UsersMayModify(const std::u16string& path)
{
    for (const CAccessEntry& e : FileAccess(path))
        if (e.sid == kUsersSid && !e.inherited()) return true;
    return false;
}

DWORD Attributes(const std::u16string& path)
{
    return GetFileAttributesW(path.c_str());
}

class ScanDriverTest : public CSetupTest
{
protected:
    // `name` may hold a subfolder, as in "tessdata\\chi_sim.traineddata".
    std::u16string Program(std::u16string_view name) const { return Join(m_scan->ProgramFolder(), name); }

    // The network scan program installed from a package whose scan program is the tests' stand-in.
    void InstallNetworkScan()
    {
        // The scan program is replaced in a copy, so the package that the other tests read stays
        // unchanged.
        m_package = CopyPackage();
        PutProgram(Join(m_package, u"scan\\net\\ZORV_WB_K7_Scan.exe"));
        // The package folder can be given only to the constructor, hence a new object instead of a
        // setter call.
        m_scan = std::make_unique<CScanDriver>(m_package);
        // The address has to be set before InstallScan, which writes it into the settings file.
        m_scan->SetDeviceAddress(u"0.0.0.0");
        ASSERT_EQ(m_scan->InstallScan(KindNetwork), ERROR_SUCCESS);
    }

    // Empty until InstallNetworkScan has run.
    std::u16string m_package;
    std::unique_ptr<CScanDriver> m_scan = std::make_unique<CScanDriver>(Package());
};

TEST_F(ScanDriverTest, AFreshNetworkInstallationCopiesTheProgramWithItsSettingsAndStartsIt)
{
    // An earlier database stays as it was.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(kDataFolder)));
    // The text differs from the package's own database, so an overwrite during the installation
    // would show in the comparison below.
    WriteText(Join(kDataFolder, u"RX7300LV.MDB"), "the user's scans");
    InstallNetworkScan();
    const std::u16string program = Program(u"ZORV_WB_K7_Scan.exe");
    EXPECT_TRUE(m_scan->HasNetworkScanProgram());

    WCHAR value[32] = {};
    // Reads the address back through the profile API, from the section and key that the
    // installation writes. 32 characters are ample for a dotted address, which needs at most 15
    // and the terminator.
    GetPrivateProfileStringW(u"Scan", u"NetScan", u"", value, 32, Program(u"RX7300LV_NET_Param.ini").c_str());
    EXPECT_EQ(std::u16string(value), u"0.0.0.0");
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(Join(kDataFolder, u"RX7300LV.MDB"))), "the user's scans");

    // Attributes: the data files and the status library hidden and system, the libraries not.
    const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const char16_t* name : {u"RX7300LV_NET_Param.ini", u"plvstat.dll", u"RX7300LVTwainSettingsNet.ini",
                                 u"zorvA3Settings.ini"})
        EXPECT_EQ(Attributes(Program(name)) & hiddenSystem, hiddenSystem) << PlvUtf16ToUtf8(name);
    for (const char16_t* name : {u"cximage.dll", u"plvconv.dll", u"pdflib.dll", u"plvlogview.exe", u"tbb.dll",
                                 u"opencv_video231.dll", u"SnmpSharpNet.dll", u"tessdata\\chi_sim.traineddata"}) {
        // A missing file answers INVALID_FILE_ATTRIBUTES, which has every bit set. Testing for it
        // first tells an absent library from one that is wrongly hidden.
        ASSERT_NE(Attributes(Program(name)), INVALID_FILE_ATTRIBUTES) << PlvUtf16ToUtf8(name);
        EXPECT_EQ(Attributes(Program(name)) & hiddenSystem, 0u) << PlvUtf16ToUtf8(name);
    }
    // The users may change their data files, not the program or its libraries.
    for (const char16_t* name : {u"RX7300LV_NET_Param.ini", u"RX7300LVTwainSettingsNet.ini", u"zorvA3Settings.ini"})
        EXPECT_TRUE(UsersMayModify(Program(name))) << PlvUtf16ToUtf8(name);
    EXPECT_FALSE(UsersMayModify(program));
    EXPECT_FALSE(UsersMayModify(Program(u"cximage.dll")));

    // The logon entry is named after the program and holds its full path in quotes, so that a path
    // with spaces still starts as one program.
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kRunKey, u"ZORV_WB_K7_Scan.exe"), u"\"" + program + u"\"");
    // One process, looked up by full path: the installation has started the program and has done
    // so once.
    EXPECT_EQ(ProcessesOf(program).size(), 1u);
}

TEST_F(ScanDriverTest, AFreshDatabaseIsCopiedForTheUsers)
{
    // No database is written beforehand here, unlike in the test above, so the package's one has
    // to arrive.
    InstallNetworkScan();
    const std::u16string database = Join(kDataFolder, u"RX7300LV.MDB");
    // The package's database carries this text, which identifies the copy's source.
    EXPECT_NE(plvtest::ReadHostFile(PlvMapPath(database)).find("placeholder of file/RX7300LV.MDB"), std::string::npos);
    EXPECT_EQ(Attributes(database) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_TRUE(UsersMayModify(database));
}

TEST_F(ScanDriverTest, RemovalWithKeepTakesTheProgramAndItsSettingsOnly)
{
    InstallNetworkScan();
    const std::u16string program = Program(u"ZORV_WB_K7_Scan.exe");
    // The program's icon, and a program of the same name elsewhere that is not ours.
    auto icons = [] {
        // The comparison gives 0 or 1, so adding it counts the icons whose tip is the program's
        // name, whichever folder the program runs from.
        size_t n = 0;
        for (const PlvNotifyIcon& icon : PlvNotificationAreaIcons()) n += icon.tip == u"ZORV_WB_K7_Scan.exe";
        return n;
    };
    // The package's own copy serves as the foreign program: same file name, different folder.
    const std::u16string other = Join(m_package, u"scan\\net\\ZORV_WB_K7_Scan.exe");
    // CreateProcessW may write into its command line, so it gets a modifiable string and not a
    // literal.
    std::u16string line = u"\"" + other + u"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(other.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    // Closing the handle does not end the process; it keeps running and is looked up by path
    // below.
    CloseHandle(started.hProcess);
    (void)plvtest::WaitUntil([&] { return icons() >= 2; });
    // The icons appear some time after the programs start, hence the wait. Two is the base for the
    // check after the removal: the installed program's icon and the foreign one's.
    ASSERT_EQ(icons(), 2u);

    // With `keep` 1 the program, its settings and the status library go, while the other libraries
    // and the OCR data stay; the two loops below check each side.
    ASSERT_EQ(m_scan->UninstallScan(KindNetwork, 1), ERROR_SUCCESS);
    EXPECT_TRUE(ProcessesOf(program).empty());
    EXPECT_EQ(ProcessesOf(other).size(), 1u) << "only the program folder's scan program is ended";
    // The ended program's icon is gone as well, and the one left belongs to the foreign program.
    EXPECT_EQ(icons(), 1u);
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kRunKey, u"ZORV_WB_K7_Scan.exe"), u"<no value>");
    for (const char16_t* name : {u"ZORV_WB_K7_Scan.exe", u"RX7300LV_NET_Param.ini", u"plvstat.dll",
                                 u"RX7300LVTwainSettingsNet.ini", u"zorvA3Settings.ini"})
        EXPECT_FALSE(Exists(Program(name))) << PlvUtf16ToUtf8(name);
    for (const char16_t* name : {u"cximage.dll", u"plvconv.dll", u"pdflib.dll", u"plvlogview.exe", u"tbb.dll",
                                 u"opencv_core231.dll", u"tessdata\\chi_sim.traineddata"})
        EXPECT_TRUE(Exists(Program(name))) << PlvUtf16ToUtf8(name);
}

TEST_F(ScanDriverTest, TheProgramFolderGoesOnlyWhenNothingElseIsLeftInIt)
{
    // The round with the extra file comes first. It leaves the program folder standing, so the
    // second round also shows that an existing folder is installed into and then removed.
    for (bool other : {true, false}) {
        SCOPED_TRACE(other ? "another file in the folder" : "nothing else");
        InstallNetworkScan();
        if (other) WriteText(Program(u"plvnetcfg.exe"), "the network printer's tool");
        // With `keep` 0 the libraries and the OCR folder are deleted too, which is what can leave
        // the program folder empty.
        ASSERT_EQ(m_scan->UninstallScan(KindNetwork, 0), ERROR_SUCCESS);
        EXPECT_FALSE(Exists(Program(u"cximage.dll")));
        EXPECT_FALSE(Exists(Program(u"tessdata")));
        // The folder's existence must equal `other`: true while plvnetcfg.exe is in it, false when
        // the removal has emptied it.
        EXPECT_EQ(Exists(m_scan->ProgramFolder()), other);
        EXPECT_EQ(Exists(Program(u"plvnetcfg.exe")), other);
        if (other) {
            // Without this the extra file would survive into the second round and keep the folder
            // there as well.
            DeleteFileForced(Program(u"plvnetcfg.exe"));
            std::filesystem::remove_all(PlvMapPath(m_package));
        }
    }
}

TEST_F(ScanDriverTest, TheRemovalDeletesOnlyTheScanDriversInfCopies)
{
    const std::u16string inf = Join(WindowsFolder(), u"INF");
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(inf)));
    // The value is in lower case while OEM13.INF below has it in capitals: the comparison must
    // ignore case.
    WriteText(Join(inf, u"OEM12.INF"), "[Strings]\r\nOEM_SCAN=\"zorv rx7300lv scan\"\r\n");
    // Windows keeps a precompiled .PNF beside an INF; it has to go together with its INF.
    WriteText(Join(inf, u"OEM12.PNF"), "pnf");
    // A value longer than is read is not the scan driver's, however it begins.
    WriteText(Join(inf, u"OEM13.INF"), "[Strings]\r\nOEM_SCAN=\"ZORV RX7300LV SCAN" + std::string(300, 'x') + "\"\r\n");
    // An INF without the OEM_SCAN string, like another driver's, must be left alone.
    WriteText(Join(inf, u"OEM14.INF"), "[Strings]\r\nKXV_PRINT=\"RX7300LV LAN\"\r\n");
    // Nothing was installed in this test, so the removal must also succeed when the program's
    // files are absent.
    ASSERT_EQ(m_scan->RemoveScanProgram(0), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(Join(inf, u"OEM12.INF")));
    EXPECT_FALSE(Exists(Join(inf, u"OEM12.PNF")));
    EXPECT_TRUE(Exists(Join(inf, u"OEM13.INF")));
    EXPECT_TRUE(Exists(Join(inf, u"OEM14.INF")));
}

TEST_F(ScanDriverTest, AnUnsupportedWindowsIsRefused)
{
    // This is the version number of Windows NT 4.0.
    PlvSetSetting("OsReportedVersion", "4.0.1381");
    EXPECT_EQ(m_scan->InstallScan(KindNetwork), kUnsupportedWindows);
    // The refusal comes before the first copy: not even the program folder has been made.
    EXPECT_FALSE(Exists(m_scan->ProgramFolder()));
    PlvClearSetting("OsReportedVersion");
}

// The local scan driver on the scan interface, beside an installed USB printer.
TEST_F(ScanDriverTest, TheLocalScanDriverGoesOntoTheScanInterfaceAndLeavesTheUsbPrinter)
{
    EXPECT_EQ(m_scan->InstallLocalScan(), kNoUsbPort) << "no device";
    ASSERT_EQ(PlvPlugDevice(ModelPrinter(1)), ERROR_SUCCESS);
    EXPECT_EQ(m_scan->InstallLocalScan(), kNoUsbPort) << "a device without a scan interface";
    EXPECT_FALSE(m_scan->IsScanDevicePresent());
    ASSERT_EQ(PlvPlugDevice(ModelScanner()), ERROR_SUCCESS);
    EXPECT_TRUE(m_scan->IsScanDevicePresent());
    CPrintDriver printer(Package());
    // The USB printer is installed before the scan driver so that the removal below has something
    // it must leave untouched.
    ASSERT_EQ(printer.Install(KindUsb), ERROR_SUCCESS);

    ASSERT_EQ(m_scan->InstallLocalScan(), ERROR_SUCCESS);
    const std::u16string device = std::u16string(u"SYSTEM\\CurrentControlSet\\Enum\\") + kScanDevice;
    // Read while the driver is installed, because the value names the driver's class key and is
    // gone after the removal, when that key is checked too.
    const std::u16string driver = RegString(HKEY_LOCAL_MACHINE, device.c_str(), u"Driver");
    // rfind with position 0 tests for a prefix: the driver must be registered under the imaging
    // device class, whatever number follows.
    EXPECT_EQ(driver.rfind(u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\", 0), 0u) << PlvUtf16ToUtf8(driver);
    // A working interface is left as it is: no update (which would fail now) is tried.
    PlvSetSetting("PlugAndPlayUpdateError", "5");
    EXPECT_EQ(m_scan->InstallLocalScan(), ERROR_SUCCESS);
    PlvClearSetting("PlugAndPlayUpdateError");

    ASSERT_EQ(m_scan->UninstallLocalScan(), ERROR_SUCCESS);
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, device.c_str(), u"Driver"), u"<no key>");
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Control\\Class\\" + driver).c_str(), u"DriverDesc"),
              u"<no key>");
    HKEY key = nullptr;
    // The device interface's registration must be gone too. In such key names each backslash of
    // the device path is written as #.
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\"
                            u"##?#USB#VID_0EFD&PID_0062&MI_01#6&2F0A1C&0&0001#{6bdd1fc6-810f-11d0-bec7-08002be2092f}",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    // The USB printer and its device keys stand.
    const std::u16string printerDevice = std::u16string(u"SYSTEM\\CurrentControlSet\\Enum\\") + kPrinterDevice;
    EXPECT_NE(RegString(HKEY_LOCAL_MACHINE, printerDevice.c_str(), u"Driver"), u"<no key>");
    EXPECT_TRUE(printer.IsUsbPrinterPresent());

    // Without the printer, its device keys go as well.
    ASSERT_EQ(printer.Uninstall(KindUsb), ERROR_SUCCESS);
    // The device is plugged in again with no printer installed, so that its key is there for the
    // scan removal to delete.
    ASSERT_EQ(PlvPlugDevice(ModelPrinter(1)), ERROR_SUCCESS);
    ASSERT_EQ(m_scan->UninstallLocalScan(), ERROR_SUCCESS);
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, printerDevice.c_str(), u"HardwareID"), u"<no key>");
}

} // namespace
