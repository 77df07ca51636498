/*
 * Exercises the device, driver, print-monitor and notification-icon calls of a platform layer that
 * offers Windows APIs over host files. A device is plugged in from a plain record and then read
 * back through the SetupDi, CM, registry and spooler calls, which must all agree on its state. The
 * driver tests first write a small package into the host folder behind C:\pkg and then hand the
 * path of its INF to the calls. Several expectations, such as the first device lists, the name
 * oem0.inf and the missing default printer, hold only when a test starts with no such state left
 * over.
 */
#include "platform/setupapi.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/inf_file.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/shell_notify.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// A printer INF of one model for two hardware ids, with one file of each kind.
const std::string kInf = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                         "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=%MAKER%\r\n"
                         "[Manufacturer]\r\n%MAKER%=Models,NTamd64\r\n"
                         "[Models.NTamd64]\r\n\"Test Model\"=Test.Install,USB\\VID_1234&PID_0001,USB\\Compat\r\n"
                         "\"Other Model\"=Test.Install,USB\\VID_1234&PID_0002\r\n\"No Id\"=Test.Install\r\n"
                         "[Test.Install]\r\nCopyFiles=Files\r\nDriverFile=drv.dll\r\nDataFile=data.gpd\r\n"
                         "ConfigFile=ui.dll\r\n[Files]\r\ndrv.dll\r\nui.dll\r\ndata.gpd\r\n"
                         "[Strings]\r\nMAKER=\"Maker\"\r\n";
// Must name the file that WritePackage creates, since the driver calls open the INF through this
// path.
constexpr char16_t kInfPath[] = u"C:\\pkg\\test.inf";
// The instance id: a hardware id followed by a serial. It also serves as the registry path below
// Enum and as the key for unplugging, so the tests share this one spelling.
constexpr char16_t kDevice[] = u"USB\\VID_1234&PID_0001\\SERIAL1";

// Writes the INF and the three files it lists to the mapped host folder. Each driver file holds
// just its own name as content. The ASSERT ends only this helper when the folder can't be made,
// and the calling test goes on.
void WritePackage()
{
    const std::string folder = PlvMapPath(u"C:\\pkg");
    ASSERT_TRUE(PlvCreateHostFolders(folder));
    plvtest::WriteHostFile(folder + "/test.inf", kInf);
    for (const char* file : {"drv.dll", "ui.dll", "data.gpd"}) plvtest::WriteHostFile(folder + "/" + file, file);
}

// Builds a device whose more specific hardware id, the one with the revision, comes first. The INF
// lists only the second id, so a driver match has to look beyond the first. The port number
// becomes the spooler's port name: 5 is expected as USB005 and 2 as USB002.
PlvPnpDevice Printer(DWORD port)
{
    PlvPnpDevice d;
    d.instanceId = kDevice;
    d.hardwareIds = {u"USB\\VID_1234&PID_0001&REV_0100", u"USB\\VID_1234&PID_0001"};
    d.className = u"Printer";
    d.classGuid = GUID_DEVCLASS_PRINTER;
    d.description = u"Test";
    d.interfaces.push_back({GUID_DEVINTERFACE_USBPRINT, {}, {{u"Port Number", port}}});
    return d;
}

// Lists the first hardware id of each device that the flags and the optional class select. It
// enumerates by index until the call fails, so the result's size is also the number of devices.
std::vector<std::u16string> Devices(DWORD flags, const GUID* guid = nullptr)
{
    std::vector<std::u16string> out;
    const HDEVINFO set = SetupDiGetClassDevsW(guid, nullptr, nullptr, flags);
    EXPECT_NE(set, INVALID_DEVINFO_HANDLE);
    SP_DEVINFO_DATA data{};
    // SetupAPI checks cbSize to know the record's layout, so it is set before the record is passed
    // in.
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
        WCHAR ids[256] = {};
        DWORD type = 0, needed = 0;
        EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, &type, reinterpret_cast<BYTE*>(ids),
                                                      sizeof ids, &needed));
        EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
        // The property is a list of NUL-terminated strings, and building the string from the
        // pointer stops at the first NUL, so only the first id is kept.
        out.emplace_back(ids);
    }
    // Tells a normal end of the list from a failed enumeration. It is read before the set is
    // destroyed, because that call may change the last error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    SetupDiDestroyDeviceInfoList(set);
    return out;
}

TEST(PlvInfDevicesTest, ReadsTheClassAndEveryModelWithItsHardwareIds)
{
    // Starts as a nonzero value so that the codes checked below must come from the reader.
    DWORD error = 1;
    const auto inf = PlvReadInfDevices(std::span(reinterpret_cast<const BYTE*>(kInf.data()), kInf.size()), &error);
    ASSERT_TRUE(inf) << error;
    EXPECT_EQ(inf->className, u"Printer");
    EXPECT_TRUE(inf->classGuid == GUID_DEVCLASS_PRINTER);
    EXPECT_EQ(inf->provider, u"Maker");
    ASSERT_EQ(inf->models.size(), 2u) << "a model without a hardware id is no device's driver";
    EXPECT_EQ(inf->models[0].description, u"Test Model");
    EXPECT_EQ(inf->models[0].hardwareIds, (std::vector<std::u16string>{u"USB\\VID_1234&PID_0001", u"USB\\Compat"}));
    // Three malformed class GUIDs: one with a digit short in the last group, one cut off and
    // without braces, and one of the right length whose last digit is not hexadecimal.
    for (const char* broken : {"ClassGUID={4D36E979-E325-11CE-BFC1-08002BE1031}", "ClassGUID=4D36E979",
                               "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE1031G}"}) {
        std::string text = kInf;
        // Replaces exactly the original entry's length, so the line break after it stays and the
        // rest of the INF is unchanged even where the broken entry is shorter.
        text.replace(text.find("ClassGUID="), std::string("ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}").size(), broken);
        EXPECT_FALSE(PlvReadInfDevices(std::span(reinterpret_cast<const BYTE*>(text.data()), text.size()), &error))
            << broken;
        EXPECT_EQ(error, ERROR_INVALID_DATA);
    }
}

TEST(PlvPlugAndPlayTest, PlugsEnumeratesAndUnplugsADevice)
{
    // An empty record and an instance id with a ".." segment are both refused. Instance ids form
    // registry paths, so their segments matter.
    EXPECT_EQ(PlvPlugDevice(PlvPnpDevice{}), ERROR_INVALID_PARAMETER);
    PlvPnpDevice bad = Printer(1);
    bad.instanceId = u"USB\\..\\x\\y";
    EXPECT_EQ(PlvPlugDevice(bad), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(PlvPlugDevice(Printer(5)), ERROR_SUCCESS);
    EXPECT_EQ(Devices(DIGCF_PRESENT | DIGCF_ALLCLASSES), (std::vector<std::u16string>{u"USB\\VID_1234&PID_0001&REV_0100"}));
    // Without DIGCF_ALLCLASSES the class GUID filters the set: the printer class finds the device
    // and the image class finds nothing.
    EXPECT_EQ(Devices(DIGCF_PRESENT, &GUID_DEVCLASS_PRINTER).size(), 1u);
    EXPECT_TRUE(Devices(DIGCF_PRESENT, &GUID_DEVCLASS_IMAGE).empty());

    // The property's size is told when the buffer is too small.
    const HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
    // Eight bytes hold four UTF-16 characters, far less than the id list. The full need is 54
    // characters, or 108 bytes.
    BYTE small[8];
    DWORD needed = 0;
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, nullptr, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, (30u + 1 + 21 + 1 + 1) * 2) << "both ids with their NULs and the list's end";
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_DRIVER, nullptr, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << "no driver yet";
    ULONG status = 0, problem = 0;
    // A device without a driver is still a present node, so the status call succeeds and reports
    // the failed install as the node's problem.
    EXPECT_EQ(CM_Get_DevNode_Status(&status, &problem, data.DevInst, 0), CR_SUCCESS);
    EXPECT_EQ(problem, CM_PROB_FAILED_INSTALL);

    // Removed, the device comes back, still without a driver, at the next enumeration.
    ASSERT_TRUE(SetupDiRemoveDevice(set, &data));
    SetupDiDestroyDeviceInfoList(set);
    EXPECT_TRUE(Devices(DIGCF_PRESENT | DIGCF_ALLCLASSES).empty());
    DEVINST root = 0;
    // A null device id locates the root of the device tree, so enumerating again from there
    // reaches the removed device, which is still plugged in.
    ASSERT_EQ(CM_Locate_DevNodeW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL), CR_SUCCESS);
    ASSERT_EQ(CM_Reenumerate_DevNode(root, 0), CR_SUCCESS);
    EXPECT_EQ(Devices(DIGCF_PRESENT | DIGCF_ALLCLASSES).size(), 1u);

    // Unplugged: not present, found as a phantom only, its interface no longer linked.
    ASSERT_EQ(PlvUnplugDevice(kDevice), ERROR_SUCCESS);
    // A second unplug fails because the device is no longer present, although its record stays, as
    // the list without DIGCF_PRESENT shows.
    EXPECT_EQ(PlvUnplugDevice(kDevice), ERROR_NO_SUCH_DEVINST);
    EXPECT_TRUE(Devices(DIGCF_PRESENT | DIGCF_ALLCLASSES).empty());
    EXPECT_EQ(Devices(DIGCF_ALLCLASSES).size(), 1u);
    DEVINST node = 0;
    EXPECT_EQ(CM_Locate_DevNodeW(&node, kDevice, CM_LOCATE_DEVNODE_NORMAL), CR_NO_SUCH_DEVNODE);
    EXPECT_EQ(CM_Locate_DevNodeW(&node, kDevice, CM_LOCATE_DEVNODE_PHANTOM), CR_SUCCESS);
    // The phantom lookup gives a node handle, but a node that is not present has no status to
    // report.
    EXPECT_EQ(CM_Get_DevNode_Status(&status, &problem, node, 0), CR_NO_SUCH_DEVNODE);
    // The interface's key lies below its class GUID under a name derived from the device and that
    // GUID. The "#" subkey stands for an interface without a reference string.
    const std::u16string control =
        u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\\" +
        PlvInterfaceKeyName(kDevice, GUID_DEVINTERFACE_USBPRINT) + u"\\#\\Control";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, control.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    // Starts at 1, so the 0 expected below can only come from the registry value.
    DWORD linked = 1, size = sizeof linked;
    EXPECT_EQ(RegQueryValueExW(key, u"Linked", nullptr, nullptr, reinterpret_cast<BYTE*>(&linked), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(linked, 0u);
    // The port stays with the spooler, as the USB port monitor keeps it.
    DWORD count = 0;
    // Asks for the size only: with no buffer the call fails but sets needed, which then sizes the
    // real one.
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> ports(needed);
    ASSERT_TRUE(EnumPortsW(nullptr, 2, ports.data(), needed, &needed, &count));
    bool usb = false;
    for (DWORD i = 0; i < count; ++i) {
        const auto& p = reinterpret_cast<const PORT_INFO_2W*>(ports.data())[i];
        // The names are pointers into the same buffer, so it must outlive the loop. The flag
        // becomes true only if the port from plugging with number 5 exists and belongs to the USB
        // monitor.
        if (std::u16string(p.pPortName) == u"USB005") usb = std::u16string(p.pMonitorName) == u"USB Monitor";
    }
    EXPECT_TRUE(usb);
}

TEST(PlvPlugAndPlayTest, TheDriverListOfAnInfGivesEachModelsDetail)
{
    WritePackage();
    ASSERT_EQ(PlvPlugDevice(Printer(1)), ERROR_SUCCESS);
    GUID guid{};
    // Too short on purpose: "Printer" takes seven characters and a NUL, and needed is expected as
    // 8, counted in characters rather than bytes.
    WCHAR name[4];
    DWORD needed = 0;
    EXPECT_FALSE(SetupDiGetINFClassW(kInfPath, &guid, name, 4, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, 8u);
    WCHAR className[MAX_PATH];
    ASSERT_TRUE(SetupDiGetINFClassW(kInfPath, &guid, className, MAX_PATH, &needed));
    EXPECT_EQ(std::u16string(className), u"Printer");
    EXPECT_FALSE(SetupDiGetINFClassW(u"C:\\pkg\\none.inf", &guid, className, MAX_PATH, &needed));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    const HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    EXPECT_FALSE(SetupDiBuildDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER)) << "no INF named";
    SP_DEVINSTALL_PARAMS_W params{};
    params.cbSize = sizeof params;
    ASSERT_TRUE(SetupDiGetDeviceInstallParamsW(set, nullptr, &params));
    // Makes DriverPath name one INF file instead of a folder to search. The parameters are set
    // with a null device, so they belong to the whole set, as does the class driver list built
    // from them. Without them the build above fails.
    params.Flags = DI_ENUMSINGLEINF;
    std::char_traits<char16_t>::copy(params.DriverPath, kInfPath, std::char_traits<char16_t>::length(kInfPath) + 1);
    ASSERT_TRUE(SetupDiSetDeviceInstallParamsW(set, nullptr, &params));
    ASSERT_TRUE(SetupDiBuildDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER));
    SP_DRVINFO_DATA_W info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SetupDiEnumDriverInfoW(set, nullptr, SPDIT_CLASSDRIVER, 0, &info));
    EXPECT_EQ(std::u16string(info.Description), u"Test Model");
    EXPECT_EQ(std::u16string(info.ProviderName), u"Maker");
    // A buffer of the record alone: the fixed part and the ids that fit, and the size it needs.
    alignas(8) BYTE buffer[sizeof(SP_DRVINFO_DETAIL_DATA_W) + 64] = {};
    auto* detail = reinterpret_cast<SP_DRVINFO_DETAIL_DATA_W*>(buffer);
    // Holds the size of the fixed record, not of the buffer, which is passed separately. The value
    // 8 tried further down is refused with ERROR_INVALID_USER_BUFFER.
    detail->cbSize = sizeof(SP_DRVINFO_DETAIL_DATA_W);
    EXPECT_FALSE(SetupDiGetDriverInfoDetailW(set, nullptr, &info, detail, sizeof(SP_DRVINFO_DETAIL_DATA_W), &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(detail->DrvDescription), u"Test Model");
    EXPECT_EQ(std::u16string(detail->HardwareID), u"");
    ASSERT_TRUE(SetupDiGetDriverInfoDetailW(set, nullptr, &info, detail, sizeof buffer, &needed));
    EXPECT_EQ(std::u16string(detail->HardwareID), u"USB\\VID_1234&PID_0001");
    EXPECT_EQ(std::u16string(detail->SectionName), u"Test.Install");
    EXPECT_EQ(std::u16string(detail->InfFileName), kInfPath);
    // Index 1 is "Other Model". Index 2 must fail, since the INF's third model has no hardware id
    // and is left out of the list.
    ASSERT_TRUE(SetupDiEnumDriverInfoW(set, nullptr, SPDIT_CLASSDRIVER, 1, &info));
    EXPECT_FALSE(SetupDiEnumDriverInfoW(set, nullptr, SPDIT_CLASSDRIVER, 2, &info));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    detail->cbSize = 8;
    EXPECT_FALSE(SetupDiGetDriverInfoDetailW(set, nullptr, &info, detail, sizeof buffer, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
    ASSERT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // The first call already ended the set, so its handle is no longer valid.
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_FALSE(CloseHandle(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES)))
        << "a device set is closed by its own call";
}

TEST(PlvPlugAndPlayTest, TheDriverUpdateInstallsThePrinterOnTheDevicesPort)
{
    WritePackage();
    struct
    {
        const char* what;
        const char16_t* id;
        DWORD error;
    } refusals[] = {
        {"no device", u"USB\\VID_1234&PID_0001", ERROR_NO_SUCH_DEVINST},
        {"an id the INF does not serve", u"USB\\VID_9999&PID_0001", ERROR_NO_COMPAT_DRIVERS},
    };
    // No device is plugged in for either case, so the second error shows that an INF not serving
    // the id is reported ahead of a missing device.
    for (const auto& r : refusals) {
        EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesW(nullptr, r.id, kInfPath, INSTALLFLAG_FORCE, nullptr)) << r.what;
        EXPECT_EQ(GetLastError(), r.error) << r.what;
    }
    ASSERT_EQ(PlvPlugDevice(Printer(2)), ERROR_SUCCESS);
    // While this setting holds a number as text, the update fails with that number as its last
    // error. It must be cleared again before the real installation below.
    PlvSetSetting("PlugAndPlayUpdateError", "1460");
    EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"usb\\vid_1234&pid_0001", kInfPath, 0, nullptr));
    EXPECT_EQ(GetLastError(), 1460u);
    PlvClearSetting("PlugAndPlayUpdateError");

    // Starts as TRUE to prove that the call writes its answer. The id is given in lower case, so
    // matching has to ignore case.
    BOOL reboot = TRUE;
    ASSERT_TRUE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"usb\\vid_1234&pid_0001", kInfPath, INSTALLFLAG_FORCE, &reboot))
        << GetLastError();
    EXPECT_FALSE(reboot);
    HANDLE printer = nullptr;
    // The printer takes the model's description from the INF as its name, and its port comes from
    // the port number of the device's interface.
    ASSERT_TRUE(OpenPrinterW(u"Test Model", &printer, nullptr));
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    ClosePrinter(printer);
    EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPortName), u"USB002");
    // The INF is copied unchanged into the system's INF folder under the first free oem name.
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(u"C:\\Windows\\INF\\oem0.inf")), kInf);

    // The device has its driver's software key, and works.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(u"SYSTEM\\CurrentControlSet\\Enum\\") + kDevice).c_str(),
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR driver[128] = {};
    // Keeps the last character out of the call's reach. The zeroed array then still ends in a NUL
    // even if the stored value has none.
    DWORD size = sizeof driver - 2;
    ASSERT_EQ(RegQueryValueExW(key, u"Driver", nullptr, nullptr, reinterpret_cast<BYTE*>(driver), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(driver), u"{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000");
    // The Driver value is a path relative to the Class key: the class GUID and a four-digit
    // instance number, here the first one.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            (std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Class\\") + driver).c_str(), 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR inf[32] = {};
    // The previous query replaced size with the length of what it read, so it has to be set anew
    // for this buffer.
    size = sizeof inf - 2;
    ASSERT_EQ(RegQueryValueExW(key, u"InfPath", nullptr, nullptr, reinterpret_cast<BYTE*>(inf), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(inf), u"oem0.inf");
    DEVINST node = 0;
    ULONG status = 0, problem = 1;
    ASSERT_EQ(CM_Locate_DevNodeW(&node, kDevice, 0), CR_SUCCESS);
    ASSERT_EQ(CM_Get_DevNode_Status(&status, &problem, node, 0), CR_SUCCESS);
    EXPECT_EQ(problem, 0u);
    // Again: the printer stands already, the driver is installed on the device again.
    EXPECT_TRUE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"USB\\VID_1234&PID_0001", kInfPath, INSTALLFLAG_FORCE, nullptr));
    // Installing the same package again must not add a second copy of its INF.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\INF\\oem1.inf"), INVALID_FILE_ATTRIBUTES);
}

TEST(PlvSpoolerMonitorsTest, MonitorsAreAddedAndDeletedAndTheDefaultPrinterIsTheUsers)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Windows\\System32")));
    // AddMonitorW looks for the monitor's library in the system folder, so it has to exist before
    // the cases run.
    plvtest::WriteHostFile(PlvMapPath(u"C:\\Windows\\System32\\lm.dll"), "lm");
    // Mutable strings, because MONITOR_INFO_2W takes non-const pointers. The cases point into
    // them, so they must stay alive and unchanged through the loop.
    std::u16string name = u"Test Monitor", env = u"Windows x64", dll = u"lm.dll", missing = u"none.dll",
                   other = u"Windows NT x86", builtin = u"USB Monitor";
    struct
    {
        const char* what;
        MONITOR_INFO_2W info;
        DWORD error;
    } cases[] = {
        {"a library not in the system folder", {name.data(), env.data(), missing.data()}, ERROR_MOD_NOT_FOUND},
        {"another environment", {name.data(), other.data(), dll.data()}, ERROR_INVALID_ENVIRONMENT},
        {"a built-in monitor", {builtin.data(), env.data(), dll.data()}, ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
        {"no name", {nullptr, env.data(), dll.data()}, ERROR_INVALID_PARAMETER},
        {"added", {name.data(), env.data(), dll.data()}, ERROR_SUCCESS},
        {"added twice", {name.data(), env.data(), dll.data()}, ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
    };
    // The order matters: "added twice" fails only because "added" ran just before it, and the
    // deletion after the loop needs that monitor too.
    for (auto& c : cases) {
        const BOOL ok = AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&c.info));
        // The last error means something only after a failure, so a successful call is counted as
        // ERROR_SUCCESS.
        EXPECT_EQ(ok ? ERROR_SUCCESS : GetLastError(), c.error) << c.what;
    }
    EXPECT_TRUE(DeleteMonitorW(nullptr, env.data(), name.data()));
    EXPECT_FALSE(DeleteMonitorW(nullptr, env.data(), name.data()));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINT_MONITOR);

    WCHAR printer[64];
    // The size is in characters, not bytes. The call fails here because no default printer is set,
    // not for lack of room.
    DWORD size = 64;
    EXPECT_FALSE(GetDefaultPrinterW(printer, &size));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetDefaultPrinterW(u"No Such Printer"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

// Follows one icon through its states: changing it fails before it is added, adding it twice
// fails, and a change keeps it as a single entry. Dropping the process's icons then leaves nothing
// to delete.
TEST(PlvNotificationAreaTest, IconsAreKeptPerProcessAndDroppedWithIt)
{
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.uID = 7;
    icon.uFlags = NIF_TIP;
    // The count includes the NUL: six characters and one here, seven and one for "changed".
    std::char_traits<char16_t>::copy(icon.szTip, u"status", 7);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &icon)) << "not there yet";
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &icon));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &icon));
    std::char_traits<char16_t>::copy(icon.szTip, u"changed", 8);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &icon));
    auto icons = PlvNotificationAreaIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, u"changed");
    EXPECT_EQ(icons[0].processId, static_cast<DWORD>(::getpid()));
    EXPECT_EQ(PlvRemoveNotifyIconsOfProcess(static_cast<DWORD>(::getpid())), 1u);
    EXPECT_TRUE(PlvNotificationAreaIcons().empty());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &icon));
    // The icon is gone by now, so this refusal comes from the wrong record size and not from a
    // duplicate.
    icon.cbSize = 8;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &icon));
}

} // namespace
