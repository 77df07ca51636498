/*
 * Installs the network printer through CPrintDriver and reads the outcome back from the registry,
 * the spooler, win.ini, the shell links and the files' access lists. The fixture's RunInstall adds
 * the port before it installs, and the tests of the full installation go through it. Another test
 * takes the manual steps in their order of port, driver and printer, and one adds the same port
 * twice. The last test makes a step fail in two ways, rolls it back with Uninstall and checks that
 * the traces are gone. The expected names and paths are mostly written out, so a changed constant
 * in the installer shows up here.
 */
#include "setup/driver/CPrintDriver.h"
#include "setup/driver/file_ops.h"
#include "setup/driver/setup_test_support.h"
#include "setup/services/shortcuts.h"

#include "platform/shell_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

using namespace Setup;
using namespace setuptest;

namespace {

constexpr char16_t kTcpPorts[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
// The well-known identifiers of the local Users group and of Everyone. They are compared as text
// because the groups' display names differ with the system's language.
constexpr char16_t kUsersSid[] = u"S-1-5-32-545";
constexpr char16_t kEveryoneSid[] = u"S-1-1-0";

// Holds one driver object on the staged package for the tests that need no other; the roll-back
// test builds its own on a damaged package.
class NetworkInstallTest : public CSetupTest
{
protected:
    std::u16string Program(std::u16string_view name) const { return Join(m_driver.ProgramFolder(), name); }

    // The port comes first because the installation puts the printer on it, and a failed port ends
    // the run with its own error. Only the last byte of the address can be chosen: the default 5
    // gives 10.0.0.5.
    DWORD RunInstall(CPrintDriver& driver, BYTE last = 5)
    {
        driver.SetPortAddress(10, 0, 0, last);
        DWORD rc = driver.AddTcpIpPort();
        if (rc == ERROR_SUCCESS) rc = driver.Install(KindNetwork);
        return rc;
    }

    // A USB printer as the other installation leaves it: its driver and a printer on "FILE:".
    void AddUsbPrinter() { ASSERT_TRUE(AddPrinterOnFile(u"RX7300LV", kUsbModel)) << GetLastError(); }

    CPrintDriver m_driver{Package()};
};

// The whole network installation on a fresh machine, read back piece by piece.
TEST_F(NetworkInstallTest, InstallsThePrinterOnItsPortWithTheMonitorAndTheShortcuts)
{
    // Copies kept by an earlier installation: the one of this printer goes, another one stays.
    const std::u16string inf = Join(WindowsFolder(), u"INF");
    // The folder is made before the INF copies are written into it.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(inf)));
    // The name is in lower case on purpose: the installer compares it without regard to case, so
    // this copy must go, together with OEM7.PNF of the same number.
    WriteText(Join(inf, u"KXV7.INF"), "[Strings]\r\nKXV_PRINT=\"rx7300lv lan\"\r\n");
    ASSERT_TRUE(Exists(Join(inf, u"KXV7.INF")));
    WriteText(Join(inf, u"OEM7.PNF"), "old");
    // This name begins with the printer's full name, so a comparison by prefix would delete the
    // copy; only a whole match may.
    WriteText(Join(inf, u"KXV8.INF"), "[Strings]\r\nKXV_PRINT=\"RX7300LV LAN 2\"\r\n");
    WriteText(Join(inf, u"OEM8.PNF"), "other");
    // The rights of this folder are read near the end of the test, so it has to exist before the
    // installation runs.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(Join(WindowsFolder(), u"Temp"))));

    // The status monitor that the installation starts makes its settings file a plain one as it
    // begins, at a moment of its own. Held as by a monitor already running (the object the monitor
    // is named by), the one started ends at once and leaves the files as the installation made them.
    const HANDLE running = CreateMutexW(nullptr, FALSE, u"plvmon.EXE");
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(RunInstall(m_driver), ERROR_SUCCESS);

    // The port, as the port monitor kept PORT_DATA_1.
    const std::u16string port = std::u16string(kTcpPorts) + u"\\10.0.0.5";
    // AddTcpIpPort fills host name and IP address from the same text, so both values must be
    // equal.
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, port.c_str(), u"HostName"), u"10.0.0.5");
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, port.c_str(), u"IPAddress"), u"10.0.0.5");
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, port.c_str(), u"PortNumber"), 9100u);
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, port.c_str(), u"Protocol"), 1u);
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, port.c_str(), u"SNMP Enabled"), 0u);

    // The printer on it, with the INF's driver and files.
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"RX7300LV LAN", &printer, nullptr));
    DWORD needed = 0;
    // Called without a buffer to learn the size. Its result is not checked, as it is meant to
    // fail; the second call is the one that must succeed.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    EXPECT_EQ(std::u16string(p2->pPortName), u"10.0.0.5");
    EXPECT_EQ(std::u16string(p2->pDriverName), u"RX7300LV LAN");
    // The call puts the size of the driver record into needed, replacing the printer's size left
    // there.
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> drv(needed);
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, drv.data(), needed, &needed));
    // The handle can be closed before the record is read, because the strings of d3 lie in the drv
    // buffer and not behind the handle.
    ClosePrinter(printer);
    const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(drv.data());
    const std::u16string installed = Join(DriverFolder(), u"3");
    EXPECT_EQ(std::u16string(d3->pDriverPath), Join(installed, u"RX7300LV_UNIDRV_NET.DLL"));
    EXPECT_EQ(std::u16string(d3->pDataFile), Join(installed, u"RX7300LV_DRV_NET.GPD"));
    EXPECT_EQ(std::u16string(d3->pConfigFile), Join(installed, u"RX7300LV_UNIDRVUI_NET.DLL"));
    EXPECT_EQ(std::u16string(d3->pMonitorName), u"RX7300LV_NET MONITOR Language Monitor");
    size_t dependent = 0;
    // The list is a run of terminated strings closed by an empty one, so each step skips the text
    // and its terminator. For "A", "BC" the walk goes from 0 to 2 to 5, finds the empty string
    // there and has counted two.
    for (const WCHAR* f = d3->pDependentFiles; f && *f; f += std::char_traits<char16_t>::length(f) + 1) ++dependent;
    EXPECT_EQ(dependent, 17u) << "every file of the INF but the four main ones";
    // The processor files came from the processor folder of this 64-bit machine.
    EXPECT_NE(plvtest::ReadHostFile(PlvMapPath(Join(installed, u"RX7300LV_PUI_NET.DLL"))).find("(amd64)"),
              std::string::npos);

    // What the status monitor reads, and its start at every logon by its quoted path.
    WCHAR value[64] = {};
    GetProfileStringW(u"DRVSTM_RX7300LV", u"PrintPortInUse", u"", value, 64);
    EXPECT_EQ(std::u16string(value), u"10.0.0.5");
    const std::u16string monitor = Program(u"plvmon.EXE");
    EXPECT_EQ(monitor, u"C:\\Program Files\\ZORV\\K7WB\\plvmon.EXE");
    // The Run value must carry the quotes: the path has a space in "Program Files", and without
    // them the command could be split there.
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kRunKey, kNetworkRunValue), u"\"" + monitor + u"\"");

    // The monitor was started once, by its full path and without arguments.
    int starts = 0;
    // The starts are recorded by the platform layer, so the monitor counts as started although the
    // mutex held above made it end at once. Other programs started during the installation are
    // passed over.
    for (const PlvProcessStart& start : PlvStartedProcesses()) {
        if (!PlvEqualsNoCase(start.applicationName, monitor)) continue;
        ++starts;
        EXPECT_EQ(start.commandLine, u"\"" + monitor + u"\"");
    }
    EXPECT_EQ(starts, 1);

    // The shortcuts, read back through the shell's link object.
    const std::u16string menu = ModelMenuFolder();
    // The link is loaded from disk again instead of only being looked for, so a file that exists
    // but holds no valid link fails at loaded.
    const CShortcut status = ReadShortcut(ShortcutPath(menu, kNetworkMonitorShortcut));
    ASSERT_TRUE(status.loaded);
    EXPECT_EQ(status.target, monitor);
    EXPECT_EQ(status.description, kNetworkMonitorShortcut);
    const CShortcut manual = ReadShortcut(ShortcutPath(menu, kManualShortcut));
    ASSERT_TRUE(manual.loaded) << "no USB printer: the manual's shortcut is made here";
    EXPECT_EQ(manual.target, Program(kManual));
    EXPECT_FALSE(Exists(ShortcutPath(menu, kNetworkScanShortcut))) << "there is no scan program";

    // The copies, their attributes and their rights.
    for (const char16_t* name : {u"plvmon.EXE", u"RX7300LV_RES_NET.DAT", u"RX7300LV_GETIP.exe", u"plvnetcfg.exe",
                                 u"plvportcfg.EXE", u"RX7300LV_LOG.EXE", u"RX7300LV_EXEPrintLog_NET.DLL", kManual})
        EXPECT_TRUE(Exists(Program(name))) << PlvUtf16ToUtf8(name);
    const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // Masking with both bits and comparing with both demands hidden and system together; one of
    // them alone would fail.
    EXPECT_EQ(GetFileAttributesW(Program(u"RX7300LV_SMD_NET.DAT").c_str()) & hiddenSystem, hiddenSystem);
    EXPECT_EQ(GetFileAttributesW(Join(m_driver.VendorFolder(), kVendorDataFile).c_str()) & hiddenSystem, hiddenSystem);
    // The program itself must have neither bit, so a copy step that hid the whole folder's files
    // would be noticed.
    EXPECT_EQ(GetFileAttributesW(Program(u"plvmon.EXE").c_str()) & hiddenSystem, 0u);
    EXPECT_TRUE(Exists(Join(SystemFolder(), u"RX7300LV_PLM_NET.DLL")));
    // The driver files are expected in the driver folder itself, besides the copies the spooler
    // uses in its subfolder 3.
    for (int f = 0; f < kDriverFileCount; ++f)
        EXPECT_TRUE(Exists(Join(DriverFolder(), FileName(static_cast<EFile>(f), KindNetwork))))
            << PlvUtf16ToUtf8(FileName(static_cast<EFile>(f), KindNetwork));
    WCHAR common[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common), S_OK);
    const std::u16string database = Join(Join(Join(common, kVendorFolder), kDatabaseFolder), kDatabaseFile);
    EXPECT_TRUE(Exists(database));

    // These four files are the ones ordinary users must be able to change. The list below holds
    // folders and programs where a user's write access would let that user replace what others
    // run.
    const std::vector<std::u16string> userData = {Program(u"RX7300LV_SMD_NET.DAT"), Program(u"RX7300LV_RES_NET.DAT"),
                                                  Join(m_driver.VendorFolder(), kVendorDataFile), database};
    const std::vector<std::u16string> adminOnly = {m_driver.VendorFolder(), m_driver.ProgramFolder(),
                                                   Program(u"plvmon.EXE"), Program(u"plvnetcfg.exe"),
                                                   DriverFolder(), Join(DriverFolder(), u"RX7300LV_RES_NET.DAT"),
                                                   Join(installed, u"RX7300LV_UNIDRV_NET.DLL"),
                                                   Join(WindowsFolder(), u"Temp")};
    for (const std::u16string& path : userData) {
        const std::vector<CAccessEntry> entries = FileAccess(path);
        bool usersModify = false;
        for (const CAccessEntry& e : entries) {
            EXPECT_NE(e.sid, kEveryoneSid) << PlvUtf16ToUtf8(path);
            // Only an entry set on the file itself counts, and it must be exactly the modify right
            // with no inheritance flags. Full control for the users would leave usersModify false
            // and fail the test.
            if (e.sid == kUsersSid && !e.inherited()) {
                usersModify = e.mask == FILE_MODIFY_ACCESS && e.inheritance == 0;
            }
        }
        EXPECT_TRUE(usersModify) << "the users may write " << PlvUtf16ToUtf8(path);
    }
    for (const std::u16string& path : adminOnly) {
        EXPECT_EQ(NonAdministratorWriter(path), "") << PlvUtf16ToUtf8(path);
        const std::vector<CAccessEntry> entries = FileAccess(path);
        // An empty list would let the loop below pass without having looked at a single entry.
        EXPECT_FALSE(entries.empty()) << PlvUtf16ToUtf8(path);
        for (const CAccessEntry& e : entries) {
            EXPECT_NE(e.sid, kEveryoneSid) << PlvUtf16ToUtf8(path);
            EXPECT_TRUE(e.inherited()) << "nothing granted on " << PlvUtf16ToUtf8(path);
        }
    }

    // The system kept the INF's copy; the older copy of this printer is gone, the other one stays.
    EXPECT_TRUE(Exists(Join(inf, u"oem0.inf")));
    EXPECT_TRUE(Exists(Join(inf, u"oem0.pnf")));
    EXPECT_FALSE(Exists(Join(inf, u"KXV7.INF")));
    EXPECT_FALSE(Exists(Join(inf, u"OEM7.PNF")));
    EXPECT_TRUE(Exists(Join(inf, u"KXV8.INF")));
    EXPECT_TRUE(Exists(Join(inf, u"OEM8.PNF")));
    // Released only after the last file has been checked, since a monitor started without this
    // mutex could change the files in between.
    CloseHandle(running);
}

// The manual's shortcut belongs to both printers and is left to the USB installation when that
// printer is there. The printer on FILE: is enough for IsUsbPrinterInstalled to say so.
TEST_F(NetworkInstallTest, WithTheUsbPrinterInstalledOnlyTheNetworkShortcutsAreMade)
{
    AddUsbPrinter();
    ASSERT_EQ(RunInstall(m_driver), ERROR_SUCCESS);
    const std::u16string menu = ModelMenuFolder();
    EXPECT_TRUE(ReadShortcut(ShortcutPath(menu, kNetworkMonitorShortcut)).loaded);
    EXPECT_FALSE(Exists(ShortcutPath(menu, kManualShortcut)));
}

// The steps the wizard does not call: the driver by AddPrinterDriver and the printer by
// AddPrinter, with the win.ini entries and the monitor of the installation.
TEST_F(NetworkInstallTest, TheManualStepsInstallTheDriverAndThePrinterThemselves)
{
    m_driver.SetPortAddress(10, 0, 0, 9);
    // The order matters: the printer added later needs its port and its driver to exist.
    ASSERT_EQ(m_driver.AddTcpIpPort(), ERROR_SUCCESS);
    ASSERT_EQ(m_driver.InstallNetworkManual(), ERROR_SUCCESS);
    auto defaultPrinter = [] {
        WCHAR name[128] = {};
        DWORD size = 128;
        return GetDefaultPrinterW(name, &size) ? std::u16string(name) : std::u16string(u"<none>");
    };
    // With both printer drivers chosen in the wizard the default printer stays as it was;
    // otherwise the network printer becomes it.
    const std::u16string before = defaultPrinter();
    m_driver.SetBothPrintersSelected(true);
    ASSERT_EQ(m_driver.AddNetworkPrinterManual(), ERROR_SUCCESS);
    EXPECT_EQ(defaultPrinter(), before);
    // The same object runs the step again with only the choice changed, so the default printer can
    // have changed through that choice alone.
    m_driver.SetBothPrintersSelected(false);
    EXPECT_EQ(m_driver.AddNetworkPrinterManual(), ERROR_SUCCESS) << "a printer that exists counts as added";
    EXPECT_EQ(defaultPrinter(), u"RX7300LV LAN");
    EXPECT_EQ(NonAdministratorWriter(Join(Join(DriverFolder(), u"3"), u"RX7300LV_RES_NET.DAT")), "");
    HANDLE printer = nullptr;
    // The printer is read after the step has restarted the spooler, so what is found here has
    // outlived the restart.
    ASSERT_TRUE(OpenPrinterW(u"RX7300LV LAN", &printer, nullptr));
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    ClosePrinter(printer);
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    EXPECT_EQ(std::u16string(p2->pPortName), u"10.0.0.9");
    // The manual step stores the driver's name as the printer's comment.
    EXPECT_EQ(std::u16string(p2->pComment), u"RX7300LV LAN");
    for (const auto& [section, key, expected] :
         {std::tuple{u"plvsetup", u"STM", u"1"}, std::tuple{u"plvsetup", u"Driver", u"0"},
          std::tuple{u"DRVSTM_RX7300LV", u"Connect", u"1"}, std::tuple{u"DRVSTM_RX7300LV", u"PrintPortInUse", u"10.0.0.9"}}) {
        // The buffer is cleared in each round, so that an entry that is not there cannot pass with
        // the text of the one before.
        WCHAR value[64] = {};
        GetProfileStringW(section, key, u"", value, 64);
        EXPECT_EQ(std::u16string(value), expected) << PlvUtf16ToUtf8(key);
    }
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kRunKey, kNetworkRunValue), u"\"" + Program(u"plvmon.EXE") + u"\"");
}

// The second call meets ERROR_ALREADY_EXISTS, which AddTcpIpPort turns into success; a repeated
// installation to the same address depends on this.
TEST_F(NetworkInstallTest, APortThatExistsCountsAsCreated)
{
    m_driver.SetPortAddress(10, 0, 0, 5);
    ASSERT_EQ(m_driver.AddTcpIpPort(), ERROR_SUCCESS);
    EXPECT_EQ(m_driver.AddTcpIpPort(), ERROR_SUCCESS);
}

// A failed step is rolled back as the wizard does, and nothing of the installation stays.
TEST_F(NetworkInstallTest, AFailedStepFailsAndItsRollBackLeavesNothingBehind)
{
    // A package whose INF does not offer the printer's model; the rest as staged.
    const std::string broken = plvtest::Root() + "/c/brokenpkg";
    // The iterator names a folder before its contents, so the target folder exists when the links
    // are made in it. Cutting the package's path off the front leaves "/print/plvinfnet.INF",
    // which is added to the new root.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PLV_SETUP_PACKAGE)) {
        const std::string to = broken + entry.path().string().substr(std::string(PLV_SETUP_PACKAGE).size());
        if (entry.is_directory()) std::filesystem::create_directories(to);
        else std::filesystem::create_symlink(entry.path(), to);
    }
    // The link must go before the changed INF is written; writing through it would alter the
    // staged package itself.
    std::filesystem::remove(broken + "/print/plvinfnet.INF");
    std::ifstream good(std::string(PLV_SETUP_PACKAGE) + "/print/plvinfnet.INF", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    // The 14 characters replaced are the quoted name, and the equals sign after it stays. The new
    // name does not contain the searched text, so the search from the start comes to an end.
    for (size_t at = text.find("\"RX7300LV LAN\"="); at != std::string::npos; at = text.find("\"RX7300LV LAN\"="))
        text.replace(at, 14, "\"RX7300LV XYZ\"");
    plvtest::WriteHostFile(broken + "/print/plvinfnet.INF", text);

    // The first case fails before anything is copied, the second after the files are in place, so
    // the roll-back is tried on both an untouched and a half-finished installation.
    struct
    {
        const char* what;
        bool portMonitorFails;
        DWORD expected;
    } cases[] = {
        {"the port monitor refuses", true, ERROR_ACCESS_DENIED},
        {"the installation entry point refuses the INF", false, ERROR_UNKNOWN_PRINTER_DRIVER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPrintDriver driver(PlvWindowsPath(broken));
        driver.SetPortAddress(10, 0, 0, 6);
        // Without administrator rights the port monitor cannot be opened for administration. The
        // setting is cleared right after the port step, so the roll-back runs with full rights.
        if (c.portMonitorFails) PlvSetSetting("UserIsAdmin", "0");
        DWORD rc = driver.AddTcpIpPort();
        PlvClearSetting("UserIsAdmin");
        if (rc == ERROR_SUCCESS) rc = driver.Install(KindNetwork);
        // In the second case this is the entry point's own error, which InstallNetwork prefers to
        // its general kPrinterMissing.
        EXPECT_EQ(rc, c.expected);
        // The result is not checked; what counts is the state of the machine read below.
        driver.Uninstall(KindNetwork);

        HANDLE printer = nullptr;
        EXPECT_FALSE(OpenPrinterW(u"RX7300LV LAN", &printer, nullptr));
        // An installed value would begin with the quote of the monitor's path, so these three
        // characters tell that no value is there.
        EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kRunKey, kNetworkRunValue).substr(0, 3), u"<no");
        EXPECT_TRUE(ProcessesOf(driver.ProgramFolder() + u"\\plvmon.EXE").empty());
        for (int f = 0; f < kDriverFileCount; ++f)
            EXPECT_FALSE(Exists(Join(DriverFolder(), FileName(static_cast<EFile>(f), KindNetwork))));
        for (const char16_t* name : {u"plvmon.EXE", u"RX7300LV_SMD_NET.DAT", u"RX7300LV_RES_NET.DAT", kManual,
                                     u"plvnetcfg.exe", u"RX7300LV_LOG.EXE"})
            EXPECT_FALSE(Exists(Join(driver.ProgramFolder(), name))) << PlvUtf16ToUtf8(name);
        EXPECT_FALSE(Exists(Join(SystemFolder(), u"RX7300LV_PLM_NET.DLL")));
        EXPECT_FALSE(Exists(Join(WindowsFolder(), u"INF\\oem0.inf")));
        EXPECT_FALSE(Exists(ShortcutPath(ModelMenuFolder(), kNetworkMonitorShortcut)));
        WCHAR value[64] = {};
        // The default "none" tells a removed entry from one that is there but empty.
        GetProfileStringW(u"DRVSTM_RX7300LV", u"PrintPortInUse", u"none", value, 64);
        EXPECT_EQ(std::u16string(value), u"none");
    }
}

} // namespace
