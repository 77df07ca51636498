/*
 * Exercises the USB side of CPrintDriver from port lookup to removal. The lookup test writes the
 * interface keys by hand; the others plug a described device in and run the installation, then
 * read the outcome back from the spooler, registry, files and started processes. Plugging comes
 * before the install call, because the port and the device are looked up at that moment. A last
 * case installs the network printer beside the USB one to see what a removal spares.
 */
#include "setup/driver/CPrintDriver.h"
#include "setup/driver/file_ops.h"
#include "setup/driver/setup_test_support.h"

#include "platform/setupapi.h"
#include "platform/shell_notify.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Setup;
using namespace setuptest;

namespace {

// Must stay equal to the path FindUsbPort opens; otherwise the table's keys would lie where the
// lookup never looks.
constexpr char16_t kInterfaces[] =
    u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
constexpr const char16_t* kPrinterId = kPrinterDevice;

// Creates the key when it is missing. A failed ASSERT leaves only this helper, not the test that
// called it.
void SetDword(const std::u16string& path, const char16_t* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

class UsbInstallTest : public CSetupTest
{
protected:
    // Answers "port|driver", such as "USB003|RX7300LV", so one comparison checks both. The first
    // GetPrinterW call only asks for the size; the strings of PRINTER_INFO_2W lie in the same
    // buffer, so they are copied out before it goes.
    std::u16string PrinterPort(const char16_t* printer)
    {
        HANDLE h = nullptr;
        if (!OpenPrinterW(printer, &h, nullptr)) return u"<no printer>";
        DWORD needed = 0;
        GetPrinterW(h, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        GetPrinterW(h, 2, buffer.data(), needed, &needed);
        ClosePrinter(h);
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        return std::u16string(info->pPortName) + u"|" + info->pDriverName;
    }
};

// The printing-port interfaces a device may leave, and the port each lookup finds.
TEST_F(UsbInstallTest, FindUsbPortReadsTheLinkedInterfaceOfTheDevice)
{
    struct CCase
    {
        const char* what;
        const char16_t* instance; // an interface key name, null for none
        int linked;               // -1: no "#\Control"
        DWORD port;
        DWORD portType;
        // FindUsbPort creates a missing "#\Control" only for codes above 9, so 11 takes that path
        // and 6 does not.
        BYTE osCode;
        DWORD result;
        const char16_t* portName;
    } cases[] = {
        {"port 3, linked", u"##?#USB#VID_0EFD&PID_0062#1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", 1, 3, REG_DWORD, 11, 0, u"USB003"},
        {"no control key, Windows 7", u"##?#USB#VID_0EFD&PID_0062#1#{x}", -1, 7, REG_DWORD, 11, 0, u"USB007"},
        {"no control key, XP", u"##?#USB#VID_0EFD&PID_0062#1#{x}", -1, 7, REG_DWORD, 6, kNoUsbPort, u""},
        {"not linked", u"##?#USB#VID_0EFD&PID_0062#1#{x}", 0, 3, REG_DWORD, 11, kNoUsbPort, u""},
        {"lower-case name", u"##?#usb#vid_0efd&pid_0062&rev_0100#1#{x}", 1, 12, REG_DWORD, 11, 0, u"USB012"},
        {"another device", u"##?#USB#VID_1111&PID_0062#1#{x}", 1, 3, REG_DWORD, 11, kNoUsbPort, u""},
        {"port number as text", u"##?#USB#VID_0EFD&PID_0062#1#{x}", 1, 3, REG_SZ, 11, kNoUsbPort, u""},
        {"port 0", u"##?#USB#VID_0EFD&PID_0062#1#{x}", 1, 0, REG_DWORD, 11, kNoUsbPort, u""},
        {"no device", nullptr, 0, 0, REG_DWORD, 11, kNoUsbPort, u""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows share instance names, so leftovers would change later answers: the "Linked" value
        // made in the Windows 7 row would let the XP row find port 7.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kInterfaces);
        if (c.instance) {
            const std::u16string base = Join(kInterfaces, c.instance);
            if (c.linked >= 0) SetDword(Join(base, u"#\\Control"), u"Linked", static_cast<DWORD>(c.linked));
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Join(base, u"#\\Device Parameters").c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            // The value name is written in lower case here and mixed case below, since the lookup
            // compares upper-cased names. The text "3" with its terminator is four bytes, the size
            // of a DWORD, so only the type check can reject it.
            if (c.portType == REG_DWORD)
                RegSetValueExW(key, u"port number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.port), 4);
            else
                RegSetValueExW(key, u"Port Number", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"3"), 4);
            RegCloseKey(key);
        }
        // A new object for each row, so a port name found earlier cannot show up where an empty
        // one is expected.
        CPrintDriver driver(Package());
        driver.SetOsCode(c.osCode);
        EXPECT_EQ(driver.FindUsbPort(), c.result);
        EXPECT_EQ(driver.PortName(), c.portName);
        // Holds for the Windows 7 row alone: the test wrote no "Linked" there, so the 1 must come
        // from the lookup itself.
        if (c.linked < 0 && c.osCode > 9) {
            EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, Join(Join(kInterfaces, c.instance), u"#\\Control").c_str(), u"Linked"), 1u);
        }
    }
}

// The whole Plug and Play installation with the device plugged in, then its removal.
TEST_F(UsbInstallTest, InstallsThePrinterOnTheDevicesPortAndUninstallRemovesItsTraces)
{
    const std::u16string package = CopyPackage();
    // Put in the package before the install, which is expected to leave this program registered
    // and running from the program folder.
    PutProgram(Join(package, u"print\\RX7300LV_PSM.EXE"));
    ASSERT_EQ(PlvPlugDevice(ModelPrinter(3)), ERROR_SUCCESS);
    CPrintDriver driver(package);
    ASSERT_EQ(driver.Install(KindUsb), ERROR_SUCCESS);

    EXPECT_EQ(driver.PortName(), u"USB003");
    EXPECT_EQ(PrinterPort(u"RX7300LV"), u"USB003|RX7300LV");
    WCHAR name[64];
    DWORD size = 64;
    ASSERT_TRUE(GetDefaultPrinterW(name, &size));
    EXPECT_EQ(std::u16string(name), u"RX7300LV");
    WCHAR value[8] = {};
    GetProfileStringW(u"Q1Setup", u"AUTOSELECT", u"", value, 8);
    EXPECT_EQ(std::u16string(value), u"1");
    const std::u16string monitor = Join(driver.ProgramFolder(), u"RX7300LV_PSM.EXE");
    // The quotes belong to the stored value, so the path is compared together with them.
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kRunKey, u"RX7300LVPrinterState"), u"\"" + monitor + u"\"");
    EXPECT_EQ(ProcessesOf(monitor).size(), 1u);
    // The device now has its driver, and the INF was kept by the system.
    const std::u16string driverKey = RegString(HKEY_LOCAL_MACHINE, (std::u16string(u"SYSTEM\\CurrentControlSet\\Enum\\") + kPrinterId).c_str(), u"Driver");
    // Searching backwards from position 0 can match only at the start, so the part after the class
    // GUID is left open.
    EXPECT_EQ(driverKey.rfind(u"{4D36E979-E325-11CE-BFC1-08002BE10318}\\", 0), 0u) << PlvUtf16ToUtf8(driverKey);
    EXPECT_TRUE(Exists(Join(WindowsFolder(), u"INF\\oem0.inf")));
    // The resource data file, which the driver reads for every user's jobs, and the program
    // folder: none but the administrators may change them.
    EXPECT_EQ(NonAdministratorWriter(Join(Join(DriverFolder(), u"3"), u"RX7300LV_RES.DAT")), "");
    EXPECT_EQ(NonAdministratorWriter(driver.ProgramFolder()), "");

    // The status program's icon goes with the program.
    ASSERT_EQ(driver.Uninstall(KindUsb), ERROR_SUCCESS);
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"RX7300LV", &printer, nullptr));
    EXPECT_TRUE(ProcessesOf(monitor).empty());
    // The two markers differ on purpose: the Run key stays and loses only its value, while the
    // device's own key is gone altogether.
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kRunKey, u"RX7300LVPrinterState"), u"<no value>");
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_0EFD&PID_0062\\ZX7300LV0001", u"Driver"), u"<no key>");
    EXPECT_FALSE(Exists(Join(WindowsFolder(), u"INF\\oem0.inf")));
    EXPECT_FALSE(Exists(Join(WindowsFolder(), u"INF\\oem0.pnf")));
}

// The steps the wizard does not call, the driver by AddPrinterDriver and the printer by
// AddPrinter: the resource data file stays the administrators' as well.
TEST_F(UsbInstallTest, TheManualStepsLeaveTheResourceFileToTheAdministrators)
{
    const std::u16string package = CopyPackage();
    PutProgram(Join(package, u"print\\RX7300LV_PSM.EXE"));
    ASSERT_EQ(PlvPlugDevice(ModelPrinter(3)), ERROR_SUCCESS);
    CPrintDriver driver(package);
    // FindUsbPort decides by the system code whether it may create a missing "#\Control", so the
    // code is detected first.
    driver.DetectOsCode();
    ASSERT_EQ(driver.FindUsbPort(), ERROR_SUCCESS);
    // Adds the language monitor and the driver; the next step adds the printer that needs them, so
    // the order matters.
    ASSERT_EQ(driver.InstallUsbManual(), ERROR_SUCCESS);
    ASSERT_EQ(driver.AddUsbPrinterManual(), ERROR_SUCCESS);
    const std::u16string resource = Join(Join(DriverFolder(), u"3"), u"RX7300LV_RES.DAT");
    // Checked first, so that a missing file cannot pass for one nobody else may write.
    ASSERT_TRUE(Exists(resource));
    EXPECT_EQ(NonAdministratorWriter(resource), "");
}

// Covers the three ways InstallUsb can go when the driver update does not do the work: the
// fallback runs, the fallback cannot start, or no present device matches and the update is
// skipped.
TEST_F(UsbInstallTest, AFailedDriverUpdateRunsTheFallbackAndItsOutcomeIsThePrinters)
{
    const std::u16string package = CopyPackage();
    const std::u16string fallback = Join(package, u"print\\plvdrvadd.exe");
    // Stays in force for the first two blocks, making UpdateDriverForPlugAndPlayDevicesW fail so
    // that InstallUsb turns to the fallback; it is cleared before the third.
    PlvSetSetting("PlugAndPlayUpdateError", "0xE000020B");
    ASSERT_EQ(PlvPlugDevice(ModelPrinter(1)), ERROR_SUCCESS);
    {
        // The fallback installs the printer: success, judged by the printer.
        PutProgram(fallback);
        CPrintDriver driver(package);
        EXPECT_EQ(driver.Install(KindUsb), ERROR_SUCCESS);
        EXPECT_EQ(PrinterPort(u"RX7300LV"), u"USB001|RX7300LV");
        const auto started = PlvStartedProcesses();
        // Guards the front() calls below. The fallback is expected first because the status
        // monitor is started only after the printer has been found.
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started.front().applicationName, fallback) << "the package's fallback, by its full path";
        EXPECT_EQ(started.front().commandLine, u"\"" + fallback + u"\"");
        ASSERT_EQ(driver.Uninstall(KindUsb), ERROR_SUCCESS);
        // The removal took the device's keys; the cable is still in.
        ASSERT_EQ(PlvPlugDevice(ModelPrinter(1)), ERROR_SUCCESS);
    }
    {
        // No fallback: the program start's error.
        ASSERT_TRUE(DeleteFileForced(fallback));
        CPrintDriver driver(package);
        // CreateProcessW fails, and InstallUsb returns that error at once, before it asks whether
        // the printer exists.
        EXPECT_EQ(driver.Install(KindUsb), ERROR_FILE_NOT_FOUND);
    }
    PlvClearSetting("PlugAndPlayUpdateError");
    {
        // A device on the model's port whose hardware ids are another's: no update is tried and
        // the missing printer is the answer.
        ASSERT_EQ(PlvUnplugDevice(kPrinterId), ERROR_SUCCESS);
        PlvPnpDevice other = ModelPrinter(2);
        other.instanceId = u"USB\\VID_0EFD&PID_0062\\OTHER0001";
        // The two lookups read different things. FindUsbPort matches the instance name, which
        // still holds VID_0EFD, so a port is found; IsModelDevice compares the first hardware id,
        // where 0EFE differs from 0EFD in the last digit, so the device loop ends without an
        // update.
        other.hardwareIds = {u"USB\\VID_0EFE&PID_0062&REV_0100"};
        ASSERT_EQ(PlvPlugDevice(other), ERROR_SUCCESS);
        CPrintDriver driver(package);
        EXPECT_EQ(driver.Install(KindUsb), kPrinterMissing);
        HANDLE printer = nullptr;
        EXPECT_FALSE(OpenPrinterW(u"RX7300LV", &printer, nullptr));
    }
}

TEST_F(UsbInstallTest, WithoutTheDeviceTheInstallationAnswersNoPortAndChangesNothing)
{
    CPrintDriver driver(Package());
    EXPECT_EQ(driver.Install(KindUsb), kNoUsbPort);
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"RX7300LV", &printer, nullptr));
    EXPECT_FALSE(Exists(driver.ProgramFolder()));
    // Unplugged after an installation: the interface is no longer linked.
    ASSERT_EQ(PlvPlugDevice(ModelPrinter(2)), ERROR_SUCCESS);
    // IsUsbDevicePresent enumerates present devices, while FindUsbPort reads the registry's
    // interface keys; both have to follow the unplugging.
    EXPECT_TRUE(driver.IsUsbDevicePresent());
    ASSERT_EQ(PlvUnplugDevice(kPrinterId), ERROR_SUCCESS);
    EXPECT_FALSE(driver.IsUsbDevicePresent());
    EXPECT_EQ(driver.FindUsbPort(), kNoUsbPort);
}

// Uninstalling the USB printer leaves the network printer's shared tools.
TEST_F(UsbInstallTest, TheUsbRemovalKeepsTheNetworkPrintersSharedTools)
{
    CPrintDriver network(Package());
    network.SetPortAddress(10, 0, 0, 9);
    ASSERT_EQ(network.AddTcpIpPort(), ERROR_SUCCESS);
    ASSERT_EQ(network.Install(KindNetwork), ERROR_SUCCESS);
    ASSERT_EQ(PlvPlugDevice(ModelPrinter(4)), ERROR_SUCCESS);
    // A second object, so nothing the network installation kept in memory can help the USB removal
    // decide what to leave.
    CPrintDriver usb(Package());
    ASSERT_EQ(usb.Install(KindUsb), ERROR_SUCCESS);
    ASSERT_EQ(usb.Uninstall(KindUsb), ERROR_SUCCESS);
    // EXPECT rather than ASSERT lets the loop go on, so each missing tool is reported by name.
    for (const char16_t* name : {u"plvnetcfg.exe", u"plvportcfg.EXE", u"RX7300LV_LOG.EXE"})
        EXPECT_TRUE(Exists(Join(usb.ProgramFolder(), name))) << PlvUtf16ToUtf8(name);
    HANDLE printer = nullptr;
    // ASSERT, because ClosePrinter below needs a handle that was really opened.
    ASSERT_TRUE(OpenPrinterW(u"RX7300LV LAN", &printer, nullptr));
    ClosePrinter(printer);
}

} // namespace
