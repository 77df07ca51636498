#pragma once
// Plug and Play on the machine root: the devices plugged into it, the device-installation calls
// of the Setup API, the driver update of a device from an INF, and the configuration manager's
// locate, re-enumerate and status calls.
//
// What is modelled. A device is plugged with PlvPlugDevice (a test, or the main job, stands for
// the cable): its record lies under HKEY_LOCAL_MACHINE "SYSTEM\PlvPlugAndPlay\Plugged" and it
// is "present" while the record is there. Enumerating a present device (at plugging, and on
// CM_Reenumerate_DevNode) writes what the system writes for it, unless it is there already:
//   SYSTEM\CurrentControlSet\Enum\<instance id>   "HardwareID" and "CompatibleIDs"
//       (REG_MULTI_SZ), "ClassGUID", "Class", "DeviceDesc"; "Driver" once a driver is installed
//   SYSTEM\CurrentControlSet\Control\DeviceClasses\{interface class}\<interface>
//       for each interface of the device: "DeviceInstance", and below it "#\Control" with
//       "Linked" (REG_DWORD, 1 while the device is present) and "#\Device Parameters"; a USB
//       printing port ({28d78fad-5a12-11d1-ae5b-0000f803a8c2}) has there "Port Number"
//       (REG_DWORD) and "Base Name" "USB", and the spooler lists it as the port "USB<nnn>".
// Unplugging removes the record and sets "Linked" to 0; the device keys stay, as the system keeps
// those of a device it has met. A device's driver is installed by
// UpdateDriverForPlugAndPlayDevicesW (below); the driver's software key is
// "SYSTEM\CurrentControlSet\Control\Class\{class}\<nnnn>" with "DriverDesc", "InfPath",
// "MatchingDeviceId" and "ProviderName".
//
// What is not: no bus, hubs or parent devices (every device is a child of the root), no
// hardware profiles (DIGCF_PROFILE is accepted), no class or co-installers, no driver ranking or
// signing, no automatic installation when a device appears (the "Found New Hardware" wizard of
// the system): a device stays without a driver until a program installs one.

#include "platform/types.h"

#include <string>
#include <vector>

// --- the stand-in's own calls ---------------------------------------------------------------

struct PlvPnpInterface
{
    GUID interfaceClass{};
    std::u16string reference;              // the interface's key name; empty: made from the device
    std::vector<std::pair<std::u16string, DWORD>> parameters; // REG_DWORD values of "#\Device Parameters"
};

struct PlvPnpDevice
{
    std::u16string instanceId;                // "USB\VID_0EFD&PID_0062\5&2A1B&0&1"
    std::vector<std::u16string> hardwareIds;  // most specific first
    std::vector<std::u16string> compatibleIds;
    std::u16string className;
    GUID classGuid{};
    std::u16string description;
    std::vector<PlvPnpInterface> interfaces;
};

// The interface class of USB printing ports and of still-image devices.
inline constexpr GUID GUID_DEVINTERFACE_USBPRINT = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
inline constexpr GUID GUID_DEVINTERFACE_IMAGE = {0x6bdd1fc6, 0x810f, 0x11d0, {0xbe, 0xc7, 0x08, 0x00, 0x2b, 0xe2, 0x09, 0x2f}};
inline constexpr GUID GUID_DEVCLASS_PRINTER = {0x4d36e979, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
inline constexpr GUID GUID_DEVCLASS_IMAGE = {0x6bdd1fc6, 0x810f, 0x11d0, {0xbe, 0xc7, 0x08, 0x00, 0x2b, 0xe2, 0x09, 0x2f}};

// Plugs the device in and enumerates it; replaces the record of a device of that instance id.
// A Win32 error (ERROR_INVALID_PARAMETER for an instance id that is not "<bus>\<device>\<n>" of
// printable characters, or a device without hardware ids).
DWORD PlvPlugDevice(const PlvPnpDevice& device);
// Unplugs it; ERROR_NO_SUCH_DEVINST (as a Win32 error) when it is not plugged.
DWORD PlvUnplugDevice(const std::u16string& instanceId);
// The instance ids of the plugged devices.
std::vector<std::u16string> PlvPluggedDevices();
// A key name for an interface of the device: "##?#<instance id, "\" as "#">#<interface class>".
std::u16string PlvInterfaceKeyName(const std::u16string& instanceId, const GUID& interfaceClass);

// The failure of every later UpdateDriverForPlugAndPlayDevicesW in this process, for tests: the
// setting "PlugAndPlayUpdateError" (a Win32 error, 0 for none).

// --- Setup API ---------------------------------------------------------------------------------

using HDEVINFO = void*;
using DEVINST = DWORD;
using CONFIGRET = DWORD;

inline constexpr DWORD DIGCF_DEFAULT = 0x01;
inline constexpr DWORD DIGCF_PRESENT = 0x02;
inline constexpr DWORD DIGCF_ALLCLASSES = 0x04;
inline constexpr DWORD DIGCF_PROFILE = 0x08;
inline constexpr DWORD DI_ENUMSINGLEINF = 0x00010000;
inline constexpr DWORD DI_FLAGSEX_ALLOWEXCLUDEDDRVS = 0x00000800;
inline constexpr DWORD SPDIT_CLASSDRIVER = 1;
inline constexpr DWORD SPDIT_COMPATDRIVER = 2;
inline constexpr DWORD SPDRP_DEVICEDESC = 0;
inline constexpr DWORD SPDRP_HARDWAREID = 1;
inline constexpr DWORD SPDRP_COMPATIBLEIDS = 2;
inline constexpr DWORD SPDRP_CLASS = 7;
inline constexpr DWORD SPDRP_DRIVER = 9;
inline constexpr DWORD INSTALLFLAG_FORCE = 0x00000001;

// The Setup API's own errors, as the thread's last error.
inline constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;
inline constexpr DWORD ERROR_NO_SUCH_DEVINST = 0xE000020B;
inline constexpr DWORD ERROR_INVALID_CLASS = 0xE0000209;
inline constexpr DWORD ERROR_NO_DEVICE_SELECTED = 0xE0000211;
inline constexpr DWORD ERROR_NO_COMPAT_DRIVERS = 0xE0000228;

inline const HDEVINFO INVALID_DEVINFO_HANDLE = reinterpret_cast<HDEVINFO>(static_cast<intptr_t>(-1));

struct SP_DEVINFO_DATA
{
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
};
static_assert(sizeof(SP_DEVINFO_DATA) == 32);

struct SP_DEVINSTALL_PARAMS_W
{
    DWORD cbSize;
    DWORD Flags;
    DWORD FlagsEx;
    HWND hwndParent;
    void* InstallMsgHandler;
    PVOID InstallMsgHandlerContext;
    void* FileQueue;
    ULONG_PTR ClassInstallReserved;
    DWORD Reserved;
    WCHAR DriverPath[MAX_PATH];
};
static_assert(sizeof(SP_DEVINSTALL_PARAMS_W) == 584);

struct SP_DRVINFO_DATA_V2_W
{
    DWORD cbSize;
    DWORD DriverType;
    ULONG_PTR Reserved;
    WCHAR Description[256];
    WCHAR MfgName[256];
    WCHAR ProviderName[256];
    FILETIME DriverDate;
    DWORDLONG DriverVersion;
};
static_assert(sizeof(SP_DRVINFO_DATA_V2_W) == 1568);
using SP_DRVINFO_DATA_W = SP_DRVINFO_DATA_V2_W;

struct SP_DRVINFO_DETAIL_DATA_W
{
    DWORD cbSize;
    FILETIME InfDate;
    DWORD CompatIDsOffset;
    DWORD CompatIDsLength;
    ULONG_PTR Reserved;
    WCHAR SectionName[256];
    WCHAR InfFileName[MAX_PATH];
    WCHAR DrvDescription[256];
    WCHAR HardwareID[1];
};
static_assert(sizeof(SP_DRVINFO_DETAIL_DATA_W) == 1584);

// The class of an INF ([Version] Class and ClassGUID). ERROR_INSUFFICIENT_BUFFER when the name
// does not fit (with *requiredSize, in characters with the NUL); the INF reader's errors.
BOOL SetupDiGetINFClassW(LPCWSTR infName, GUID* classGuid, LPWSTR className, DWORD classNameSize,
                         LPDWORD requiredSize);

// The devices of a class (or of every class with DIGCF_ALLCLASSES), only the present ones with
// DIGCF_PRESENT, in the order of their instance ids. INVALID_DEVINFO_HANDLE with the error on
// failure. Enumerator and parent window are not used.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND parent, DWORD flags);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
// The device at `index`; FALSE with ERROR_NO_MORE_ITEMS after the last.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* data);
// A registry property of the device: SPDRP_HARDWAREID and SPDRP_COMPATIBLEIDS (REG_MULTI_SZ),
// SPDRP_DEVICEDESC, SPDRP_CLASS, SPDRP_DRIVER (REG_SZ). ERROR_INSUFFICIENT_BUFFER (with
// *requiredSize in bytes) when the buffer is too small, ERROR_INVALID_DATA when the device has
// none.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, SP_DEVINFO_DATA* data, DWORD property, LPDWORD propertyRegType,
                                       LPBYTE buffer, DWORD bufferSize, LPDWORD requiredSize);
// The set's installation parameters (`data` null: the set's own); cbSize must be the record's.
BOOL SetupDiGetDeviceInstallParamsW(HDEVINFO set, SP_DEVINFO_DATA* data, SP_DEVINSTALL_PARAMS_W* params);
BOOL SetupDiSetDeviceInstallParamsW(HDEVINFO set, SP_DEVINFO_DATA* data, const SP_DEVINSTALL_PARAMS_W* params);
// The class drivers of the INF named by the parameters' DriverPath (DI_ENUMSINGLEINF required
// here: there is no driver store to search); `data` must be null.
BOOL SetupDiBuildDriverInfoList(HDEVINFO set, SP_DEVINFO_DATA* data, DWORD driverType);
BOOL SetupDiDestroyDriverInfoList(HDEVINFO set, SP_DEVINFO_DATA* data, DWORD driverType);
// The driver at `index`; FALSE with ERROR_NO_MORE_ITEMS after the last.
BOOL SetupDiEnumDriverInfoW(HDEVINFO set, SP_DEVINFO_DATA* data, DWORD driverType, DWORD index,
                            SP_DRVINFO_DATA_W* driverInfo);
// The detail of a driver: its section, INF path, description and hardware ids (the model's
// own first, then its compatible ids, each ended by a NUL and the list by a second one).
// detail->cbSize must be sizeof(SP_DRVINFO_DETAIL_DATA_W) and the buffer at least that big
// (ERROR_INVALID_USER_BUFFER); a buffer too small for every id gets the ids that fit, and
// ERROR_INSUFFICIENT_BUFFER with *requiredSize.
BOOL SetupDiGetDriverInfoDetailW(HDEVINFO set, SP_DEVINFO_DATA* data, SP_DRVINFO_DATA_W* driverInfo,
                                 SP_DRVINFO_DETAIL_DATA_W* detail, DWORD detailSize, LPDWORD requiredSize);
// Removes the device: its instance key and its driver's software key. A device still plugged
// comes back, without a driver, at the next enumeration.
BOOL SetupDiRemoveDevice(HDEVINFO set, SP_DEVINFO_DATA* data);

// Installs the INF's driver for the hardware id (compared without regard to case with the
// models' ids) on every present device that has that id among its hardware or compatible ids.
// For a printer INF the system's printer installation runs for each device (platform/printui.h):
// the driver and a printer named after the model on the device's USB printing port, and the INF
// kept as "oem<N>.inf"; for any other class the INF is kept the same way. Each device then has
// its "Driver" and software key. Errors: ERROR_FILE_NOT_FOUND for a missing INF, the reader's
// ERROR_INVALID_DATA, ERROR_NO_COMPAT_DRIVERS when no model of the INF has the id,
// ERROR_NO_SUCH_DEVINST when no present device has it, or the printer installation's error.
// *rebootRequired (when given) becomes FALSE.
BOOL UpdateDriverForPlugAndPlayDevicesW(HWND parent, LPCWSTR hardwareId, LPCWSTR fullInfPath, DWORD installFlags,
                                        BOOL* rebootRequired);

// --- configuration manager ---------------------------------------------------------------------

inline constexpr CONFIGRET CR_SUCCESS = 0x00;
inline constexpr CONFIGRET CR_INVALID_POINTER = 0x03;
inline constexpr CONFIGRET CR_INVALID_DEVNODE = 0x05;
inline constexpr CONFIGRET CR_NO_SUCH_DEVNODE = 0x0D;
inline constexpr ULONG CM_LOCATE_DEVNODE_NORMAL = 0x0;
inline constexpr ULONG CM_LOCATE_DEVNODE_PHANTOM = 0x1;
inline constexpr ULONG CM_LOCATE_DEVNODE_CANCELREMOVE = 0x2;
inline constexpr ULONG DN_DRIVER_LOADED = 0x00000002;
inline constexpr ULONG DN_STARTED = 0x00000008;
inline constexpr ULONG DN_HAS_PROBLEM = 0x00000400;
inline constexpr ULONG CM_PROB_FAILED_INSTALL = 28;

// The device node of an instance id (null or empty: the root of the tree). A device that is
// not present is found only with CM_LOCATE_DEVNODE_PHANTOM.
CONFIGRET CM_Locate_DevNodeW(DEVINST* devInst, LPCWSTR deviceId, ULONG flags);
// Enumerates the present devices below the node again (the root: all of them).
CONFIGRET CM_Reenumerate_DevNode(DEVINST devInst, ULONG flags);
// A present device with a driver: DN_DRIVER_LOADED | DN_STARTED and problem 0; without one:
// DN_HAS_PROBLEM and CM_PROB_FAILED_INSTALL. CR_NO_SUCH_DEVNODE for a device not present.
CONFIGRET CM_Get_DevNode_Status(ULONG* status, ULONG* problemNumber, DEVINST devInst, ULONG flags);
