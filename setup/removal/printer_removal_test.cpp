/*
 * Checks what removing the printer driver takes away and what it has to leave behind. The fixture
 * installs the network driver with its printer, and a test then adds its own situation: a second
 * printer, open or stuck jobs, INF copies of other drivers, programs with similar names, a USB
 * printer or the registry traces of a USB device. The test calls Uninstall or DeleteDriverFiles
 * and looks at the spooler, registry, processes and files afterwards. Windows paths are turned
 * into host paths by PlvMapPath wherever a test touches the host's file system directly.
 */
#include "setup/driver/CPrintDriver.h"
#include "setup/driver/file_ops.h"
#include "setup/driver/setup_test_support.h"
#include "setup/services/shortcuts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Setup;
using namespace setuptest;

namespace {

// The test framework builds a new fixture object for each test, so m_driver starts without the
// port address or state that an earlier test gave it.
class PrinterRemovalTest : public CSetupTest
{
protected:
    // The order matters: the address is set for AddTcpIpPort, and the port has to exist before
    // Install puts a printer on it. A failed ASSERT ends this helper, not the test that called it.
    void Install()
    {
        m_driver.SetPortAddress(10, 0, 0, 5);
        ASSERT_EQ(m_driver.AddTcpIpPort(), ERROR_SUCCESS);
        ASSERT_EQ(m_driver.Install(KindNetwork), ERROR_SUCCESS);
    }

    // Another printer on the network driver, on a port of its own.
    void AddPrinter(const char16_t* name, const char16_t* port)
    {
        ASSERT_TRUE(AddPrinterOn(name, port, kNetworkModel)) << GetLastError();
    }

    // A job left spooling on the printer (its document stays open in the handle).
    HANDLE SpoolingJob(const char16_t* printer)
    {
        // The caller owns the handle and has to pass it to ClosePrinter. The document is never
        // ended here, which is what keeps the job in the spooling state.
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(printer, &h, nullptr));
        // A named, writable string, because DOC_INFO_1W takes a non-const pointer; it has to live
        // until StartDocPrinterW returns.
        std::u16string document = u"doc";
        DOC_INFO_1W doc{document.data(), nullptr, nullptr};
        EXPECT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
        char bytes[] = "job bytes";
        DWORD written = 0;
        EXPECT_TRUE(WritePrinter(h, bytes, sizeof bytes, &written));
        return h;
    }

    // Opening by name is the existence check, so the handle is closed at once and cannot hold on
    // to the printer the test asks about.
    bool PrinterExists(const char16_t* name)
    {
        HANDLE h = nullptr;
        if (!OpenPrinterW(name, &h, nullptr)) return false;
        ClosePrinter(h);
        return true;
    }

    // Compares with the marker for a missing key, not the one for a missing value, so a key that
    // lacks just its Driver value still counts as installed.
    bool DriverInstalled()
    {
        return RegString(HKEY_LOCAL_MACHINE,
                         u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\"
                         u"RX7300LV LAN",
                         u"Driver") != u"<no key>";
    }

    std::u16string Program(std::u16string_view name) const { return Join(m_driver.ProgramFolder(), name); }

    CPrintDriver m_driver{Package()};
};

TEST_F(PrinterRemovalTest, RemovesEveryPrinterOfTheDriverWithItsJobsFilesMonitorAndInfCopy)
{
    Install();
    AddPrinter(u"RX7300LV LAN (2)", u"FILE:");
    // Both jobs stay open across Uninstall and their handles are closed after it, so the removal
    // has to cope with printers that still have a document in progress.
    const HANDLE first = SpoolingJob(u"RX7300LV LAN");
    const HANDLE second = SpoolingJob(u"RX7300LV LAN (2)");
    // A copy of another driver's INF that the system kept too.
    const std::u16string inf = Join(WindowsFolder(), u"INF");
    // The value begins with the model's name but goes on with SCAN. A match by prefix would delete
    // this pair, and a match on the whole value leaves it.
    WriteText(Join(inf, u"oem5.inf"), "[Strings]\r\nKXV_PRINT=\"RX7300LV LAN SCAN\"\r\n");
    WriteText(Join(inf, u"oem5.pnf"), "other");
    // The installation must have left this copy, otherwise the check further down that it is gone
    // would pass without proving anything.
    ASSERT_TRUE(Exists(Join(inf, u"oem0.inf")));

    EXPECT_EQ(m_driver.Uninstall(KindNetwork), ERROR_SUCCESS);
    ClosePrinter(first);
    ClosePrinter(second);

    EXPECT_FALSE(PrinterExists(u"RX7300LV LAN"));
    EXPECT_FALSE(PrinterExists(u"RX7300LV LAN (2)"));
    EXPECT_FALSE(DriverInstalled());
    WIN32_FIND_DATAW found;
    // An invalid handle means that no spool file matches the pattern, which is the wanted outcome;
    // the handle is closed just for the failing case.
    const HANDLE spool = FindFirstFileW(Join(SystemFolder(), u"spool\\PRINTERS\\*.SPL").c_str(), &found);
    EXPECT_EQ(spool, INVALID_HANDLE_VALUE) << "the jobs went with their printers";
    if (spool != INVALID_HANDLE_VALUE) FindClose(spool);
    // Each driver file is looked for in two places, the driver folder itself and its version
    // folder 3, since a leftover in either one counts as a failed removal.
    for (int f = 0; f < kDriverFileCount; ++f) {
        const std::u16string name = FileName(static_cast<EFile>(f), KindNetwork);
        EXPECT_FALSE(Exists(Join(DriverFolder(), name))) << PlvUtf16ToUtf8(name);
        EXPECT_FALSE(Exists(Join(Join(DriverFolder(), u"3"), name))) << PlvUtf16ToUtf8(name);
    }
    EXPECT_FALSE(Exists(Join(SystemFolder(), u"RX7300LV_PLM_NET.DLL")));
    for (const char16_t* name : {u"plvmon.EXE", u"RX7300LV_SMD_NET.DAT", u"RX7300LV_RES_NET.DAT", u"RX7300LV_GETIP.exe",
                                 u"RX7300LV_EXEPrintLog_NET.DLL", u"plvnetcfg.exe", u"plvportcfg.EXE", kManual,
                                 u"RX7300LV_LOG.EXE"})
        EXPECT_FALSE(Exists(Program(name))) << PlvUtf16ToUtf8(name);
    // The key itself stays, as other programs use it too; what has to go is the network monitor's
    // value in it.
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kRunKey, kNetworkRunValue), u"<no value>");
    EXPECT_FALSE(Exists(Join(inf, u"oem0.inf")));
    EXPECT_FALSE(Exists(Join(inf, u"oem0.pnf")));
    EXPECT_TRUE(Exists(Join(inf, u"oem5.inf")));
    EXPECT_TRUE(Exists(Join(inf, u"oem5.pnf")));
    const std::u16string menu = ModelMenuFolder();
    EXPECT_FALSE(Exists(ShortcutPath(menu, kNetworkMonitorShortcut)));
    EXPECT_FALSE(Exists(ShortcutPath(menu, kManualShortcut)));
    EXPECT_FALSE(Exists(menu)) << "the empty folder of the model goes with the last printer";
}

TEST_F(PrinterRemovalTest, ADriverTheSpoolerStillHoldsStaysWithItsFiles)
{
    Install();
    // A printer on a port to loopback that takes the job's bytes slowly: the job stays printing.
    CPrintingJob job(u"RX7300LV LAN (stuck)");
    // Without a job that is really printing, the driver would not be in use and the uninstall
    // below would take the ordinary path.
    ASSERT_TRUE(job.printing);

    EXPECT_EQ(m_driver.Uninstall(KindNetwork), ERROR_PRINTER_DRIVER_IN_USE);
    EXPECT_TRUE(DriverInstalled());
    for (int f = 0; f < kDriverFileCount; ++f)
        EXPECT_TRUE(Exists(Join(Join(DriverFolder(), u"3"), FileName(static_cast<EFile>(f), KindNetwork))));
    EXPECT_TRUE(Exists(Program(u"plvmon.EXE"))) << "the files of a driver that stands stay";
    // The idle printer goes although the driver stays: a driver in use stops the removal of files,
    // not that of printers.
    EXPECT_FALSE(PrinterExists(u"RX7300LV LAN"));

    // The stuck printer was already marked for deletion by Uninstall, so ending its job is enough
    // and no second call is needed.
    job.Finish();
    EXPECT_FALSE(PrinterExists(u"RX7300LV LAN (stuck)")) << "the printer went when its job ended";
}

TEST_F(PrinterRemovalTest, TheInfCopiesOfTheKindGoWithTheirPrecompiledFiles)
{
    // The kind decides which INF keys count, and the whole value is compared without regard to
    // case. The text "zorv rx7300lv scan" under OEM_SCAN is deleted for KindUsb, while the same
    // words in capitals stay for KindNetwork, which looks at KXV_PRINT. "RX7300LV LAN 2" stays
    // because the extra characters make it another value.
    struct
    {
        int kind;
        const char* key;
        const char* value;
        bool deleted;
    } cases[] = {
        {KindUsb, "OEM_SCAN", "zorv rx7300lv scan", true},
        {KindUsb, "KXV_PRINT_7300", "rx7300lv", true},
        {KindUsb, "KXV_PRINT", "RX7300LV LAN", false},
        {KindNetwork, "KXV_PRINT", "rx7300lv lan", true},
        {KindNetwork, "KXV_PRINT", "RX7300LV LAN 2", false},
        {KindNetwork, "OEM_SCAN", "ZORV RX7300LV SCAN", false},
    };
    // No driver is installed in this test, so the INF folder has to be created before files are
    // written to it.
    const std::u16string inf = Join(WindowsFolder(), u"INF");
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(inf)));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Both files are written anew for each case, so a deletion in one case cannot decide the
        // result of the next.
        WriteText(Join(inf, u"OEM12.INF"), std::string("[Strings]\r\n") + c.key + "=\"" + c.value + "\"\r\n");
        WriteText(Join(inf, u"OEM12.PNF"), "pnf");
        EXPECT_EQ(m_driver.DeleteDriverFiles(c.kind), ERROR_SUCCESS);
        // The INF and its precompiled PNF are checked against the same flag: they go together or
        // stay together.
        EXPECT_EQ(!Exists(Join(inf, u"OEM12.INF")), c.deleted);
        EXPECT_EQ(!Exists(Join(inf, u"OEM12.PNF")), c.deleted);
    }
}

TEST_F(PrinterRemovalTest, OnlyTheProgramFoldersMonitorIsEnded)
{
    Install();
    // Programs that run on: the monitor's name elsewhere, and a name that holds it.
    const std::string sleep = "/bin/sleep";
    // A folder outside the program folder, used to show that a process is picked by its full path
    // and not by its file name.
    const std::u16string other = u"C:\\Other";
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(other)));
    const std::vector<std::u16string> images = {Program(u"plvmon.EXE"), Join(other, u"plvmon.EXE"),
                                                Join(other, u"oldplvmon.EXE")};
    // The installed monitor ends by itself (it has no window to show yet).
    ASSERT_TRUE(plvtest::WaitUntil([&] { return ProcessesOf(images[0]).empty(); }));
    for (const std::u16string& image : images) {
        // The old file goes first because copy_file fails on an existing target; for the two
        // images that do not exist yet, remove does nothing.
        std::filesystem::remove(PlvMapPath(image));
        std::filesystem::copy_file(sleep, PlvMapPath(image));
        // The image is a copy of sleep, so the argument 30 keeps the process alive for thirty
        // seconds, long enough to be seen before and after the uninstall.
        std::u16string line = u"\"" + image + u"\" 30";
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(CreateProcessW(image.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                   &started));
        CloseHandle(started.hProcess);
        (void)plvtest::WaitUntil([&] { return !ProcessesOf(image).empty(); });
        // Exactly one process per image is needed here, so that the counts after the uninstall
        // tell which of the three was ended.
        ASSERT_EQ(ProcessesOf(image).size(), 1u);
    }
    EXPECT_EQ(m_driver.Uninstall(KindNetwork), ERROR_SUCCESS);
    EXPECT_TRUE(ProcessesOf(images[0]).empty());
    EXPECT_EQ(ProcessesOf(images[1]).size(), 1u);
    EXPECT_EQ(ProcessesOf(images[2]).size(), 1u);
}

TEST_F(PrinterRemovalTest, TheSharedToolsStayWhileThePrinterOfTheOtherKindIsInstalled)
{
    Install();
    // The USB printer: its driver and a printer on "FILE:".
    const std::u16string source = u"C:\\usbsource";
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(source)));
    for (const char16_t* file : {u"u.dll", u"u.gpd", u"ui.dll"}) WriteText(Join(source, file), "usb");
    // The spooler structures take non-const pointers, so each text needs a writable string that
    // outlives the calls below.
    std::u16string model = kUsbModel, env = PLV_SPOOLER_ENVIRONMENT, drv = Join(source, u"u.dll"),
                   data = Join(source, u"u.gpd"), ui = Join(source, u"ui.dll");
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = model.data();
    info.pEnvironment = env.data();
    info.pDriverPath = drv.data();
    info.pDataFile = data.data();
    info.pConfigFile = ui.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    std::u16string port = u"FILE:", processor = u"winprint";
    PRINTER_INFO_2W p{};
    p.pPrinterName = model.data();
    p.pPortName = port.data();
    p.pDriverName = model.data();
    p.pPrintProcessor = processor.data();
    const HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_NE(added, nullptr);
    ClosePrinter(added);
    // Files that serve both kinds of printer. They have to survive the first uninstall and go with
    // the second, when no printer of either kind is left.
    const std::vector<std::u16string> shared = {Program(u"plvnetcfg.exe"), Program(u"plvportcfg.EXE"),
                                                Program(kManual), Program(u"RX7300LV_LOG.EXE")};

    ASSERT_EQ(m_driver.Uninstall(KindNetwork), ERROR_SUCCESS);
    for (const std::u16string& file : shared) EXPECT_TRUE(Exists(file)) << PlvUtf16ToUtf8(file);

    // A second driver object removes the USB kind, so nothing that m_driver remembers from the
    // first removal can help it.
    CPrintDriver usb(Package());
    EXPECT_EQ(usb.Uninstall(KindUsb), ERROR_SUCCESS);
    EXPECT_FALSE(PrinterExists(kUsbModel));
    for (const std::u16string& file : shared) EXPECT_FALSE(Exists(file)) << PlvUtf16ToUtf8(file);
}

// The USB device's traces: the device's instances with the class keys they name, and the
// printing-port interfaces of the device; a key that cannot go keeps its rights.
TEST_F(PrinterRemovalTest, TheUsbDeviceTracesGoAndAKeptKeyKeepsItsRights)
{
    // Creates missing parent keys as well and hands back an open key, which the caller has to
    // close.
    auto create = [](const std::u16string& path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        return key;
    };
    const std::u16string device = u"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_0EFD&PID_0062";
    HKEY instance = create(device + u"\\5&1234");
    const std::u16string driverKey = u"{4d36e979-e325-11ce-bfc1-08002be10318}\\0003";
    // The size is in bytes and includes the terminator: 43 characters give (43 + 1) * 2 = 88.
    RegSetValueExW(instance, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(driverKey.c_str()),
                   static_cast<DWORD>((driverKey.size() + 1) * 2));
    RegCloseKey(instance);
    // A value that tries to name another key is not followed.
    HKEY forged = create(device + u"\\6&5678");
    const std::u16string elsewhere = u"..\\..\\Services\\Spooler";
    RegSetValueExW(forged, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(elsewhere.c_str()),
                   static_cast<DWORD>((elsewhere.size() + 1) * 2));
    RegCloseKey(forged);
    RegCloseKey(create(u"SYSTEM\\CurrentControlSet\\Control\\Class\\" + driverKey));
    // Joined to Control\Class, the forged value climbs two levels to CurrentControlSet and lands
    // on Services\Spooler. This subkey would vanish if the value were followed.
    RegCloseKey(create(u"SYSTEM\\CurrentControlSet\\Services\\Spooler\\Keep"));
    const std::u16string interfaces =
        u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    // Mixed case on purpose: the name has to be matched without regard to case. The next key
    // belongs to another device and must stay.
    RegCloseKey(create(interfaces + u"\\##?#USB#Vid_0efd&Pid_0062#5&1234#{28d78fad}"));
    RegCloseKey(create(interfaces + u"\\##?#USB#Vid_1111&Pid_2222#1#{28d78fad}"));

    EXPECT_EQ(m_driver.Uninstall(KindUsb), ERROR_SUCCESS);
    auto exists = [](const std::u16string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    };
    EXPECT_FALSE(exists(device));
    EXPECT_FALSE(exists(u"SYSTEM\\CurrentControlSet\\Control\\Class\\" + driverKey));
    EXPECT_TRUE(exists(u"SYSTEM\\CurrentControlSet\\Services\\Spooler\\Keep"));
    EXPECT_FALSE(exists(interfaces + u"\\##?#USB#Vid_0efd&Pid_0062#5&1234#{28d78fad}"));
    EXPECT_TRUE(exists(interfaces + u"\\##?#USB#Vid_1111&Pid_2222#1#{28d78fad}"));

    // A key about to go is opened to the administrators alone; when its deletion fails, it
    // gets back the descriptor it had.
    const std::u16string kept = u"SOFTWARE\\PlvKeep";
    RegCloseKey(create(kept + u"\\Child"));
    PACL before = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW((u"MACHINE\\" + kept).c_str(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &before, nullptr, &sd),
              ERROR_SUCCESS);
    // The list points into the security descriptor, so its bytes are copied before LocalFree
    // releases the memory.
    const std::vector<BYTE> original(reinterpret_cast<BYTE*>(before), reinterpret_cast<BYTE*>(before) + before->AclSize);
    LocalFree(sd);
    ASSERT_TRUE(m_driver.OpenKeyTreeToAll(kept.c_str()));
    // The child is checked too, because the rights have to be opened through the whole tree and
    // not just at its top.
    for (const std::u16string& path : {kept, kept + u"\\Child"}) {
        PACL opened = nullptr;
        ASSERT_EQ(GetNamedSecurityInfoW((u"MACHINE\\" + path).c_str(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, &opened, nullptr, &sd),
                  ERROR_SUCCESS);
        ULONG count = 0;
        EXPLICIT_ACCESS_W* entries = nullptr;
        ASSERT_EQ(GetExplicitEntriesFromAclW(opened, &count, &entries), ERROR_SUCCESS);
        // One single entry proves that the former entries were replaced and not merely added to.
        ASSERT_EQ(count, 1u) << PlvUtf16ToUtf8(path);
        LPWSTR sid = nullptr;
        ConvertSidToStringSidW(entries[0].Trustee.ptstrName, &sid);
        // S-1-5-32-544 is the well-known SID of the built-in Administrators group.
        EXPECT_EQ(std::u16string(sid), u"S-1-5-32-544");
        EXPECT_EQ(entries[0].grfAccessPermissions, KEY_ALL_ACCESS);
        LocalFree(sid);
        LocalFree(entries);
        LocalFree(sd);
    }
    m_driver.RestoreKeyRights();
    PACL after = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW((u"MACHINE\\" + kept).c_str(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &after, nullptr, &sd),
              ERROR_SUCCESS);
    // Comparing the raw bytes also catches a change in the order or flags of the entries, which a
    // comparison of the granted rights could miss.
    EXPECT_TRUE(plvtest::BytesEqual(std::span(reinterpret_cast<BYTE*>(after), after->AclSize), original));
    LocalFree(sd);
}

} // namespace
