// Plug and Play on the machine root: plugged devices, their enumeration into the registry, the
// Setup API's device and driver lists, the driver update and the configuration manager's calls.

#include "platform/setupapi.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/inf_file.h"
#include "platform/printui.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// A device is present while its record stands below this key. Unplugging deletes the record but
// leaves the Enum entry, so a device can be known without being present.
constexpr char16_t kPluggedKey[] = u"SYSTEM\\PlvPlugAndPlay\\Plugged";
constexpr char16_t kEnumKey[] = u"SYSTEM\\CurrentControlSet\\Enum";
constexpr char16_t kInterfacesKey[] = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses";
constexpr char16_t kClassKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Class";
// Stands for the root of the device tree. NodeOf numbers devices from 2, so the two cannot meet.
constexpr DEVINST kRootNode = 1;
// The longest REG_MULTI_SZ or text this stand-in reads back from the registry, in bytes.
constexpr DWORD kMaxValueBytes = 4096;

std::u16string Join(std::u16string_view a, std::u16string_view b)
{
    return std::u16string(a) + u"\\" + std::u16string(b);
}

// Changes ASCII letters and leaves other characters as they are.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return text;
}

// Lets a BOOL call set its error and return FALSE in one statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Lower case is used in the names of interface keys, upper case in ClassGUID values and class
// keys. The text takes 38 characters and a NUL, which fits the 40.
std::u16string GuidText(const GUID& g, bool lower)
{
    char text[40];
    std::snprintf(text, sizeof text, lower ? "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}"
                                           : "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return PlvUtf8ToUtf16(text);
}

// Pads to four digits, so 7 gives "0007", the form of the software keys and of a record's
// interface keys.
std::u16string Number4(DWORD n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04u", static_cast<unsigned>(n));
    return PlvUtf8ToUtf16(text);
}

// The record key of a plugged device: its instance id with "#" for "\".
std::u16string RecordName(std::u16string id)
{
    // A backslash would split the name into several key levels. "USB\X\1" becomes the single level
    // "USB#X#1", and since IsInstanceId refuses "#", two valid ids cannot end up with the same
    // name through this change.
    for (char16_t& c : id)
        if (c == u'\\') c = u'#';
    return id;
}

// Accepts exactly three non-empty parts, such as "USB\X\1", in printable ASCII and at most 200
// characters. The id is used as a key path below Enum and as a record name, so both uses rely on
// this check.
bool IsInstanceId(std::u16string_view id)
{
    if (id.empty() || id.size() > 200 || id.front() == u'\\' || id.back() == u'\\') return false;
    int separators = 0;
    for (size_t i = 0; i < id.size(); ++i) {
        const char16_t c = id[i];
        // "#" is what RecordName puts in place of the backslash, so an id that already held one
        // would make the record name ambiguous.
        if (c < 0x20 || c > 0x7E || c == u'#' || c == u'/' || c == u',') return false;
        if (c == u'\\') {
            // Two backslashes in a row would mean an empty part. The first and last characters
            // were tested above, so the parts at the ends are not empty either.
            if (i > 0 && id[i - 1] == u'\\') return false;
            ++separators;
        }
    }
    return separators == 2;
}

// Owns one registry key handle and closes it on destruction. Copying is disabled so that a handle
// is closed once. Call Open or Create once per object: each stores into m_key without closing a
// handle that is already there.
class CKey
{
public:
    CKey() = default;
    ~CKey()
    {
        if (m_key) RegCloseKey(m_key);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    bool Open(HKEY root, const std::u16string& path, REGSAM access = KEY_READ)
    {
        return RegOpenKeyExW(root, path.c_str(), 0, access, &m_key) == ERROR_SUCCESS;
    }
    // The disposition tells the caller whether the key is new or was there before, which Enumerate
    // uses to keep existing values.
    LSTATUS Create(HKEY root, const std::u16string& path, DWORD* disposition = nullptr)
    {
        return RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, disposition);
    }
    HKEY get() const { return m_key; }

    // A missing value, one of another type and one longer than kMaxValueBytes all read as empty
    // text.
    std::u16string String(const char16_t* name) const
    {
        std::vector<BYTE> data = Raw(name, REG_SZ);
        std::u16string out(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
        // The stored size normally counts the terminator, so the text is cut at its first NUL.
        const size_t nul = out.find(u'\0');
        if (nul != std::u16string::npos) out.resize(nul);
        return out;
    }
    std::vector<std::u16string> Multi(const char16_t* name) const
    {
        std::vector<BYTE> data = Raw(name, REG_MULTI_SZ);
        std::vector<std::u16string> out;
        const std::u16string all(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find(u'\0', start);
            if (end == std::u16string::npos) end = all.size();
            // An empty string ends the list: "A", NUL, "B", NUL, NUL gives A and B. A last string
            // without its NUL is still taken, up to the end of the data.
            if (end == start) break;
            out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // Returns no value when the entry is missing or is not a DWORD, so a caller can tell that from
    // a stored zero.
    std::optional<DWORD> Dword(const char16_t* name) const
    {
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof value)
            return std::nullopt;
        return value;
    }
    void SetString(const char16_t* name, const std::u16string& text) const
    {
        // The size is in bytes and includes the terminator: "USB" is four characters, thus 8
        // bytes.
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    }
    void SetMulti(const char16_t* name, const std::vector<std::u16string>& items) const
    {
        std::u16string all;
        for (const std::u16string& item : items) all += item + u'\0';
        // Closes the list after the NUL of its last item: "A" and "BC" take 2 + 3 + 1 = 6
        // characters.
        all += u'\0';
        RegSetValueExW(m_key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(all.data()),
                       static_cast<DWORD>(all.size() * sizeof(WCHAR)));
    }
    void SetDword(const char16_t* name, DWORD value) const
    {
        RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    std::vector<std::u16string> SubKeys() const
    {
        std::vector<std::u16string> out;
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
            // The call overwrites this with the length of the name it found, so it has to be set
            // to the full room again for each key.
            DWORD length = 256;
            if (RegEnumKeyExW(m_key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            out.emplace_back(name, length);
        }
        return out;
    }

private:
    std::vector<BYTE> Raw(const char16_t* name, DWORD wanted) const
    {
        std::vector<BYTE> data(kMaxValueBytes);
        DWORD size = kMaxValueBytes, type = 0;
        // The test of m_key lets the readers built on this return empty on a key that was not
        // opened.
        if (!m_key ||
            RegQueryValueExW(m_key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS || type != wanted)
            return {};
        // The callers view the data as 16-bit characters, so an odd last byte is dropped: 7 bytes
        // become 6.
        data.resize(size & ~DWORD{1});
        return data;
    }

    HKEY m_key = nullptr;
};

// --- device nodes: instance ids by number, the same for the life of the process ----------------

std::mutex& NodeLock()
{
    // A static inside a function is built on first use, and C++ makes that safe between threads.
    static std::mutex lock;
    return lock;
}
// Hold NodeLock while using the reference. Entries are appended and not removed, since a node
// number is a position in this list.
std::vector<std::u16string>& Nodes()
{
    static std::vector<std::u16string> nodes;
    return nodes;
}

// Gives an id the number it already has, or the next one. Ids that differ in ASCII case are the
// same device and share a number.
DEVINST NodeOf(const std::u16string& id)
{
    std::lock_guard<std::mutex> guard(NodeLock());
    auto& nodes = Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (PlvEqualsNoCase(nodes[i], id)) return static_cast<DEVINST>(i + 2);
    nodes.push_back(id);
    // The new entry is at size - 1, and positions are shifted by 2: the first id gives size 1 and
    // node 2.
    return static_cast<DEVINST>(nodes.size() + 1);
}

// The reverse of NodeOf. A number says that the id was seen in this process, not that the device
// is still present or in the registry.
std::optional<std::u16string> IdOf(DEVINST node)
{
    std::lock_guard<std::mutex> guard(NodeLock());
    const auto& nodes = Nodes();
    // The test for less than 2 has to come first, because node - 2 is unsigned and would wrap to a
    // huge position.
    if (node < 2 || node - 2 >= nodes.size()) return std::nullopt;
    // Returns a copy made under the lock; a reference could dangle once another thread appends and
    // the vector moves.
    return nodes[node - 2];
}

// --- plugged devices ---------------------------------------------------------------------------

bool IsPlugged(const std::u16string& id)
{
    CKey key;
    // The record's existence alone decides; its values are not read.
    return key.Open(HKEY_LOCAL_MACHINE, Join(kPluggedKey, RecordName(id)));
}

// Rebuilds a device from what PlvPlugDevice stored. Returns nothing when the record is absent or
// its InstanceId is not valid.
std::optional<PlvPnpDevice> ReadRecord(const std::u16string& recordName)
{
    CKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, Join(kPluggedKey, recordName))) return std::nullopt;
    PlvPnpDevice d;
    d.instanceId = key.String(u"InstanceId");
    d.hardwareIds = key.Multi(u"HardwareID");
    d.compatibleIds = key.Multi(u"CompatibleIDs");
    d.className = key.String(u"Class");
    PlvParseGuid(key.String(u"ClassGUID"), &d.classGuid);
    d.description = key.String(u"DeviceDesc");
    for (const std::u16string& sub : key.SubKeys()) {
        CKey item;
        if (!item.Open(key.get(), sub)) continue;
        PlvPnpInterface i;
        // The class is part of the interface's key path, so an interface without a readable one is
        // left out while the rest of the device is kept.
        if (!PlvParseGuid(item.String(u"InterfaceClass"), &i.interfaceClass)) continue;
        i.reference = item.String(u"Reference");
        CKey parameters;
        if (parameters.Open(item.get(), u"Parameters")) {
            for (DWORD n = 0;; ++n) {
                WCHAR name[256];
                // The call changes length and size, so they start afresh for each value.
                DWORD length = 256, type = 0, value = 0, size = sizeof value;
                if (RegEnumValueW(parameters.get(), n, name, &length, nullptr, &type, reinterpret_cast<LPBYTE>(&value),
                                  &size) != ERROR_SUCCESS)
                    break;
                if (type == REG_DWORD && size == sizeof value) i.parameters.emplace_back(std::u16string(name, length), value);
            }
        }
        d.interfaces.push_back(std::move(i));
    }
    // The id becomes a key path in Enumerate, so it is checked again here even though plugging
    // checked it.
    if (!IsInstanceId(d.instanceId)) return std::nullopt;
    return d;
}

// An interface with its own reference uses that as its key name; otherwise the name is derived
// from the instance id and class. Enumerate and PlvUnplugDevice both go through here and so reach
// the same key.
std::u16string InterfaceKey(const PlvPnpDevice& d, const PlvPnpInterface& i)
{
    const std::u16string name =
        i.reference.empty() ? PlvInterfaceKeyName(d.instanceId, i.interfaceClass) : i.reference;
    return Join(Join(kInterfacesKey, GuidText(i.interfaceClass, true)), name);
}

// Writes what the system writes for a present device, keeping what is there.
void Enumerate(const PlvPnpDevice& d)
{
    CKey device;
    DWORD disposition = 0;
    if (device.Create(HKEY_LOCAL_MACHINE, Join(kEnumKey, d.instanceId), &disposition) != ERROR_SUCCESS) return;
    // Identity values are written for a new key or for one without hardware ids. For a known
    // device they are kept, so the class that BindDriver stored from an INF survives plugging the
    // device in again.
    if (disposition == REG_CREATED_NEW_KEY || device.Multi(u"HardwareID").empty()) {
        device.SetMulti(u"HardwareID", d.hardwareIds);
        if (!d.compatibleIds.empty()) device.SetMulti(u"CompatibleIDs", d.compatibleIds);
        device.SetString(u"ClassGUID", GuidText(d.classGuid, false));
        device.SetString(u"Class", d.className);
        device.SetString(u"DeviceDesc", d.description);
    }
    for (const PlvPnpInterface& i : d.interfaces) {
        const std::u16string path = InterfaceKey(d, i);
        CKey item;
        // Creating also opens a key that exists, so enumerating twice leads back to the same
        // interface.
        if (item.Create(HKEY_LOCAL_MACHINE, path) != ERROR_SUCCESS) continue;
        item.SetString(u"DeviceInstance", d.instanceId);
        CKey control;
        if (control.Create(HKEY_LOCAL_MACHINE, Join(path, u"#\\Control")) == ERROR_SUCCESS)
            control.SetDword(u"Linked", 1);
        CKey parameters;
        if (parameters.Create(HKEY_LOCAL_MACHINE, Join(path, u"#\\Device Parameters")) == ERROR_SUCCESS) {
            // Existing parameters win over the record's. A port number stored earlier therefore
            // stays with the device when it is plugged in again with another value.
            for (const auto& [name, value] : i.parameters)
                if (!parameters.Dword(name.c_str())) parameters.SetDword(name.c_str(), value);
            // Printing ports get a base name when neither the registry nor the record's parameters
            // supplied one.
            if (i.interfaceClass == GUID_DEVINTERFACE_USBPRINT && parameters.String(u"Base Name").empty())
                parameters.SetString(u"Base Name", u"USB");
        }
    }
}

// Enumerates each present device whose record can be read. Devices that are not plugged keep their
// Enum entries untouched.
void EnumerateAll()
{
    CKey plugged;
    if (!plugged.Open(HKEY_LOCAL_MACHINE, kPluggedKey)) return;
    for (const std::u16string& name : plugged.SubKeys())
        if (auto d = ReadRecord(name)) Enumerate(*d);
}

// --- the device information set ----------------------------------------------------------------

struct CDeviceEntry
{
    std::u16string id;
    GUID classGuid{};
    DEVINST node = 0;
};

// One INF model together with the path and provider of the INF it came from, so that the detail
// call need not read the file again.
struct CDriverEntry
{
    PlvInfModel model;
    std::u16string infPath;
    std::u16string provider;
};

// The state behind an HDEVINFO: the devices found when it was made, its install parameters and its
// driver list. SetupDiSetDeviceInstallParamsW has to name an INF here before
// SetupDiBuildDriverInfoList can fill the drivers.
class CDeviceInfoSet : public CPlvHandleObject
{
public:
    CDeviceInfoSet() : CPlvHandleObject(PlvHandleKind::DeviceInfoSet)
    {
        // The set's own block is what callers get back, so its size field has to be valid from the
        // start.
        params.cbSize = sizeof params;
    }
    std::vector<CDeviceEntry> devices;
    SP_DEVINSTALL_PARAMS_W params{};
    std::vector<CDriverEntry> drivers;
    bool driversBuilt = false;
};

// The lookup asks for this kind of handle, which is what the downcast relies on. Callers return
// FALSE on null without setting an error themselves.
CDeviceInfoSet* SetOf(HDEVINFO set)
{
    return static_cast<CDeviceInfoSet*>(PlvLookupHandle(set, PlvHandleKind::DeviceInfoSet));
}

// Finds the entry by its node number, so data passed in must come from a device of this same set.
// The pointer is into the set's vector and lives no longer than that.
const CDeviceEntry* DeviceOf(CDeviceInfoSet* set, const SP_DEVINFO_DATA* data)
{
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return nullptr;
    for (const CDeviceEntry& d : set->devices)
        if (d.node == data->DevInst) return &d;
    return nullptr;
}

// Every device of the Enum tree: "<bus>\<device>\<instance>".
std::vector<std::u16string> AllDevices()
{
    std::vector<std::u16string> out;
    CKey root;
    if (!root.Open(HKEY_LOCAL_MACHINE, kEnumKey)) return out;
    for (const std::u16string& bus : root.SubKeys()) {
        CKey busKey;
        if (!busKey.Open(root.get(), bus)) continue;
        for (const std::u16string& device : busKey.SubKeys()) {
            CKey deviceKey;
            if (!deviceKey.Open(busKey.get(), device)) continue;
            // The three key levels give the three parts of an instance id. Devices no longer
            // plugged are listed too, so callers that want present ones filter with IsPlugged.
            for (const std::u16string& instance : deviceKey.SubKeys()) out.push_back(bus + u"\\" + device + u"\\" + instance);
        }
    }
    return out;
}

// A match in either list is enough, so a driver can also be found through a compatible id.
bool HasId(const std::u16string& instanceId, std::u16string_view hardwareId)
{
    CKey device;
    if (!device.Open(HKEY_LOCAL_MACHINE, Join(kEnumKey, instanceId))) return false;
    for (const char16_t* property : {u"HardwareID", u"CompatibleIDs"})
        for (const std::u16string& id : device.Multi(property))
            if (PlvEqualsNoCase(id, hardwareId)) return true;
    return false;
}

// The USB printing port of a device: "USB<nnn>" of its printing-port interface.
std::u16string UsbPortOf(const std::u16string& instanceId)
{
    CKey interfaces;
    if (!interfaces.Open(HKEY_LOCAL_MACHINE, Join(kInterfacesKey, GuidText(GUID_DEVINTERFACE_USBPRINT, true))))
        return {};
    for (const std::u16string& name : interfaces.SubKeys()) {
        CKey item;
        // The interface points to its device through this value; the key's name is not taken
        // apart, as it may be a free reference.
        if (!item.Open(interfaces.get(), name) || !PlvEqualsNoCase(item.String(u"DeviceInstance"), instanceId)) continue;
        CKey parameters;
        if (!parameters.Open(item.get(), u"#\\Device Parameters")) continue;
        const auto number = parameters.Dword(u"Port Number");
        // The name has three digits, so numbers from 1 to 999 are accepted: 7 gives "USB007". An
        // interface without such a number is passed over and the search goes on.
        if (!number || *number == 0 || *number > 999) continue;
        char text[16];
        std::snprintf(text, sizeof text, "USB%03u", static_cast<unsigned>(*number));
        return PlvUtf8ToUtf16(text);
    }
    return {};
}

// Gives the device its driver's software key below the class key.
DWORD BindDriver(const std::u16string& instanceId, const PlvInfDevices& inf, const PlvInfModel& model,
                 const std::u16string& hardwareId, const std::u16string& infName)
{
    CKey device;
    if (!device.Open(HKEY_LOCAL_MACHINE, Join(kEnumKey, instanceId), KEY_ALL_ACCESS)) return ERROR_NO_SUCH_DEVINST;
    const std::u16string classText = GuidText(inf.classGuid, false);
    // A device that already has a software key keeps it, so installing again rewrites the values
    // in place instead of using up another number.
    std::u16string driver = device.String(u"Driver");
    if (driver.empty()) {
        CKey classKey;
        if (classKey.Create(HKEY_LOCAL_MACHINE, Join(kClassKey, classText)) != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
        const std::vector<std::u16string> taken = classKey.SubKeys();
        // Takes the lowest free number: with 0000 and 0002 in use, the driver becomes
        // "{class}\0001".
        for (DWORD n = 0; n < 10000 && driver.empty(); ++n) {
            bool used = false;
            for (const std::u16string& t : taken) used = used || PlvEqualsNoCase(t, Number4(n));
            if (!used) driver = classText + u"\\" + Number4(n);
        }
    }
    CKey software;
    if (software.Create(HKEY_LOCAL_MACHINE, Join(kClassKey, driver)) != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
    software.SetString(u"DriverDesc", model.description);
    software.SetString(u"InfPath", infName);
    software.SetString(u"InfSection", model.installSection);
    software.SetString(u"MatchingDeviceId", Lower(hardwareId));
    software.SetString(u"ProviderName", inf.provider);
    // The link is written after the software key has been filled. CM_Get_DevNode_Status takes a
    // non-empty Driver value as the sign of an installed device.
    device.SetString(u"Driver", driver);
    device.SetString(u"ClassGUID", classText);
    device.SetString(u"Class", inf.className);
    return ERROR_SUCCESS;
}

} // namespace

// --- the stand-in's own calls ------------------------------------------------------------------

std::u16string PlvInterfaceKeyName(const std::u16string& instanceId, const GUID& interfaceClass)
{
    // For "USB\X\1" this gives "##?#USB#X#1#{class}" with the class in lower case, all in one key
    // level.
    return u"##?#" + RecordName(instanceId) + u"#" + GuidText(interfaceClass, true);
}

// Replaces the device's record and enumerates it at once. The id must be valid and at least one
// hardware id given, because Enumerate treats a device without hardware ids as not yet described.
DWORD PlvPlugDevice(const PlvPnpDevice& device)
{
    if (!IsInstanceId(device.instanceId) || device.hardwareIds.empty()) return ERROR_INVALID_PARAMETER;
    const std::u16string path = Join(kPluggedKey, RecordName(device.instanceId));
    // Removes an older record first, so that interfaces or compatible ids missing from the new
    // description do not linger. The result is ignored, as there may be no such record.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    CKey record;
    if (const LSTATUS rc = record.Create(HKEY_LOCAL_MACHINE, path); rc != ERROR_SUCCESS) return rc;
    record.SetString(u"InstanceId", device.instanceId);
    record.SetMulti(u"HardwareID", device.hardwareIds);
    if (!device.compatibleIds.empty()) record.SetMulti(u"CompatibleIDs", device.compatibleIds);
    record.SetString(u"Class", device.className);
    record.SetString(u"ClassGUID", GuidText(device.classGuid, false));
    record.SetString(u"DeviceDesc", device.description);
    for (size_t n = 0; n < device.interfaces.size(); ++n) {
        const PlvPnpInterface& i = device.interfaces[n];
        CKey item;
        // The number only keeps the names apart; ReadRecord goes through whatever subkeys it
        // finds.
        if (item.Create(record.get(), u"Interface" + Number4(static_cast<DWORD>(n))) != ERROR_SUCCESS) continue;
        item.SetString(u"InterfaceClass", GuidText(i.interfaceClass, false));
        item.SetString(u"Reference", i.reference);
        CKey parameters;
        if (parameters.Create(item.get(), u"Parameters") != ERROR_SUCCESS) continue;
        for (const auto& [name, value] : i.parameters) parameters.SetDword(name.c_str(), value);
    }
    Enumerate(device);
    return ERROR_SUCCESS;
}

// Makes the device absent but keeps its Enum entry, interface parameters and software key, so its
// driver and port are there when it returns.
DWORD PlvUnplugDevice(const std::u16string& instanceId)
{
    if (!IsInstanceId(instanceId)) return ERROR_INVALID_PARAMETER;
    // Read before the deletion below, because the interfaces to unlink are known from the record
    // alone.
    const auto record = ReadRecord(RecordName(instanceId));
    if (!record) return ERROR_NO_SUCH_DEVINST;
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Join(kPluggedKey, RecordName(instanceId)).c_str());
    for (const PlvPnpInterface& i : record->interfaces) {
        CKey control;
        // Opened and not created: an interface that was not enumerated has nothing to unlink.
        if (control.Open(HKEY_LOCAL_MACHINE, Join(InterfaceKey(*record, i), u"#\\Control"), KEY_ALL_ACCESS))
            control.SetDword(u"Linked", 0);
    }
    return ERROR_SUCCESS;
}

std::vector<std::u16string> PlvPluggedDevices()
{
    std::vector<std::u16string> out;
    CKey plugged;
    if (!plugged.Open(HKEY_LOCAL_MACHINE, kPluggedKey)) return out;
    // Reports the id stored in the record, since the key's name has "#" for its backslashes.
    for (const std::u16string& name : plugged.SubKeys())
        if (auto d = ReadRecord(name)) out.push_back(d->instanceId);
    return out;
}

// --- Setup API ---------------------------------------------------------------------------------

BOOL SetupDiGetINFClassW(LPCWSTR infName, GUID* classGuid, LPWSTR className, DWORD classNameSize, LPDWORD requiredSize)
{
    if (!infName || !classGuid) return Fail(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> bytes;
    DWORD error = ERROR_SUCCESS;
    if (!PlvReadInfFile(infName, &bytes, &error)) return Fail(error);
    const auto inf = PlvReadInfDevices(bytes, &error);
    if (!inf) return Fail(error);
    const DWORD needed = static_cast<DWORD>(inf->className.size() + 1);
    // The size and the class GUID are handed out before the buffer is tested. A caller can pass no
    // buffer, get ERROR_INSUFFICIENT_BUFFER and still use both.
    if (requiredSize) *requiredSize = needed;
    *classGuid = inf->classGuid;
    if (!className || classNameSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(className, inf->className.c_str(), needed * sizeof(WCHAR));
    return TRUE;
}

// Takes a snapshot: devices plugged or removed later do not change a set already made. The
// enumerator and window arguments are ignored.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR, HWND, DWORD flags)
{
    const bool all = (flags & DIGCF_ALLCLASSES) != 0;
    if (!all && !classGuid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_DEVINFO_HANDLE;
    }
    auto set = std::make_unique<CDeviceInfoSet>();
    for (const std::u16string& id : AllDevices()) {
        // Without DIGCF_PRESENT, devices that are known but not plugged are included.
        if ((flags & DIGCF_PRESENT) && !IsPlugged(id)) continue;
        CKey device;
        if (!device.Open(HKEY_LOCAL_MACHINE, Join(kEnumKey, id))) continue;
        GUID guid{};
        PlvParseGuid(device.String(u"ClassGUID"), &guid);
        if (!all && !(guid == *classGuid)) continue;
        set->devices.push_back({id, guid, NodeOf(id)});
    }
    return PlvRegisterHandle(std::move(set));
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    return PlvCloseHandleOfKind(set, PlvHandleKind::DeviceInfoSet);
}

// Callers count the index up from 0 until ERROR_NO_MORE_ITEMS. The caller sets cbSize beforehand,
// and the node number filled in here is what later calls find the device by.
BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, SP_DEVINFO_DATA* data)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
    if (index >= set->devices.size()) return Fail(ERROR_NO_MORE_ITEMS);
    data->ClassGuid = set->devices[index].classGuid;
    data->DevInst = set->devices[index].node;
    data->Reserved = index;
    return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO handle, SP_DEVINFO_DATA* data, DWORD property, LPDWORD type,
                                       LPBYTE buffer, DWORD size, LPDWORD required)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    const CDeviceEntry* device = DeviceOf(set, data);
    if (!device) return Fail(ERROR_INVALID_PARAMETER);
    CKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, Join(kEnumKey, device->id))) return Fail(ERROR_NO_SUCH_DEVINST);
    std::u16string value;
    DWORD valueType = REG_SZ;
    auto multi = [&](const char16_t* name) {
        valueType = REG_MULTI_SZ;
        for (const std::u16string& item : key.Multi(name)) value += item + u'\0';
        // Adds the list's closing NUL when there are items; an empty list stays empty and is
        // reported as missing below.
        if (!value.empty()) value += u'\0';
    };
    switch (property) {
    case SPDRP_HARDWAREID: multi(u"HardwareID"); break;
    case SPDRP_COMPATIBLEIDS: multi(u"CompatibleIDs"); break;
    case SPDRP_DEVICEDESC: value = key.String(u"DeviceDesc"); break;
    case SPDRP_CLASS: value = key.String(u"Class"); break;
    case SPDRP_DRIVER: value = key.String(u"Driver"); break;
    default: return Fail(ERROR_INVALID_PARAMETER);
    }
    // A missing property fails before any size is reported, which tells it apart from a buffer
    // that is too small.
    if (value.empty()) return Fail(ERROR_INVALID_DATA);
    if (valueType == REG_SZ) value += u'\0';
    const DWORD bytes = static_cast<DWORD>(value.size() * sizeof(WCHAR));
    // Size and type are set before the buffer test, so a first call without a buffer can ask for
    // them. The one id "AB" needs 4 characters, thus 8 bytes.
    if (required) *required = bytes;
    if (type) *type = valueType;
    if (!buffer || size < bytes) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, value.data(), bytes);
    return TRUE;
}

BOOL SetupDiGetDeviceInstallParamsW(HDEVINFO handle, SP_DEVINFO_DATA* data, SP_DEVINSTALL_PARAMS_W* params)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    // The parameters belong to the whole set. Device data is optional and, when given, is only
    // checked to be of this set.
    if (data && !DeviceOf(set, data)) return Fail(ERROR_INVALID_PARAMETER);
    if (!params || params->cbSize != sizeof(SP_DEVINSTALL_PARAMS_W)) return Fail(ERROR_INVALID_USER_BUFFER);
    *params = set->params;
    return TRUE;
}

BOOL SetupDiSetDeviceInstallParamsW(HDEVINFO handle, SP_DEVINFO_DATA* data, const SP_DEVINSTALL_PARAMS_W* params)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    if (data && !DeviceOf(set, data)) return Fail(ERROR_INVALID_PARAMETER);
    if (!params || params->cbSize != sizeof(SP_DEVINSTALL_PARAMS_W)) return Fail(ERROR_INVALID_USER_BUFFER);
    // The path must end within its field.
    if (std::char_traits<char16_t>::find(params->DriverPath, MAX_PATH, u'\0') == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // Stores a copy for later calls. A driver list already built is not changed by this.
    set->params = *params;
    return TRUE;
}

BOOL SetupDiBuildDriverInfoList(HDEVINFO handle, SP_DEVINFO_DATA* data, DWORD driverType)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    // Lists are built for the set as a whole and for class drivers, so device data or another
    // driver type is refused.
    if (data || driverType != SPDIT_CLASSDRIVER) return Fail(ERROR_INVALID_PARAMETER);
    // The drivers come from one named INF, so both the flag and the path have to be set
    // beforehand.
    if (!(set->params.Flags & DI_ENUMSINGLEINF) || !set->params.DriverPath[0]) return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string path = set->params.DriverPath;
    std::vector<BYTE> bytes;
    DWORD error = ERROR_SUCCESS;
    if (!PlvReadInfFile(path, &bytes, &error)) return Fail(error);
    const auto inf = PlvReadInfDevices(bytes, &error);
    if (!inf) return Fail(error);
    // The old list is cleared after the new INF has been read, so a failed build leaves it as it
    // was.
    set->drivers.clear();
    for (const PlvInfModel& model : inf->models) set->drivers.push_back({model, path, inf->provider});
    set->driversBuilt = true;
    return TRUE;
}

BOOL SetupDiDestroyDriverInfoList(HDEVINFO handle, SP_DEVINFO_DATA*, DWORD)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    // Drops the drivers but keeps the devices and install parameters, so the list can be built
    // again.
    set->drivers.clear();
    set->driversBuilt = false;
    return TRUE;
}

namespace {

void CopyField(WCHAR* field, size_t room, const std::u16string& text)
{
    // One place is held back for the NUL, so longer text is cut: a field of 256 takes 255
    // characters. The room must be at least 1.
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(field, text.data(), n * sizeof(WCHAR));
    field[n] = u'\0';
}

} // namespace

BOOL SetupDiEnumDriverInfoW(HDEVINFO handle, SP_DEVINFO_DATA* data, DWORD driverType, DWORD index,
                            SP_DRVINFO_DATA_W* info)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    if (data || driverType != SPDIT_CLASSDRIVER) return Fail(ERROR_INVALID_PARAMETER);
    if (!info || info->cbSize != sizeof(SP_DRVINFO_DATA_W)) return Fail(ERROR_INVALID_USER_BUFFER);
    if (index >= set->drivers.size()) return Fail(ERROR_NO_MORE_ITEMS);
    const CDriverEntry& driver = set->drivers[index];
    info->DriverType = SPDIT_CLASSDRIVER;
    // Carries the driver's position to SetupDiGetDriverInfoDetailW. It is shifted by one so that a
    // zeroed structure is not mistaken for the first driver.
    info->Reserved = index + 1;
    CopyField(info->Description, 256, driver.model.description);
    CopyField(info->MfgName, 256, driver.model.manufacturer);
    CopyField(info->ProviderName, 256, driver.provider);
    info->DriverDate = {};
    info->DriverVersion = 0;
    return TRUE;
}

// Takes the driver that SetupDiEnumDriverInfoW put into info, so the same list must still be in
// place. The ids are a variable tail after the fixed fields, and the size may be asked for first
// with no detail and a size of 0.
BOOL SetupDiGetDriverInfoDetailW(HDEVINFO handle, SP_DEVINFO_DATA* data, SP_DRVINFO_DATA_W* info,
                                 SP_DRVINFO_DETAIL_DATA_W* detail, DWORD detailSize, LPDWORD required)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    if (data || !info || info->cbSize != sizeof(SP_DRVINFO_DATA_W)) return Fail(ERROR_INVALID_PARAMETER);
    if (info->Reserved == 0 || info->Reserved > set->drivers.size()) return Fail(ERROR_INVALID_PARAMETER);
    const CDriverEntry& driver = set->drivers[info->Reserved - 1];
    std::u16string ids;
    for (const std::u16string& id : driver.model.hardwareIds) ids += id + u'\0';
    ids += u'\0';
    // The structure ends in an array, so the size is counted from where that array begins and not
    // from the structure's whole size.
    const DWORD fixed = offsetof(SP_DRVINFO_DETAIL_DATA_W, HardwareID);
    const DWORD needed = fixed + static_cast<DWORD>(ids.size() * sizeof(WCHAR));
    if (required) *required = needed;
    if (!detail) return detailSize == 0 ? Fail(ERROR_INSUFFICIENT_BUFFER) : Fail(ERROR_INVALID_USER_BUFFER);
    if (detail->cbSize != sizeof(SP_DRVINFO_DETAIL_DATA_W) || detailSize < sizeof(SP_DRVINFO_DETAIL_DATA_W))
        return Fail(ERROR_INVALID_USER_BUFFER);
    detail->InfDate = {};
    const std::u16string first = driver.model.hardwareIds.front();
    detail->CompatIDsOffset = static_cast<DWORD>(first.size() + 1);
    // Everything after the first id, with the closing NUL. For ids "A1" and "B2" the text has 7
    // characters, the offset is 3 and the length 7 - 2 - 1 = 4.
    detail->CompatIDsLength = static_cast<DWORD>(ids.size() - first.size() - 1);
    detail->Reserved = info->Reserved;
    CopyField(detail->SectionName, 256, driver.model.installSection);
    CopyField(detail->InfFileName, MAX_PATH, driver.infPath);
    CopyField(detail->DrvDescription, 256, driver.model.description);
    // The ids that fit, each whole, with the list's end.
    const size_t room = (detailSize - fixed) / sizeof(WCHAR);
    size_t n = 0;
    for (size_t start = 0; start < ids.size();) {
        const size_t end = ids.find(u'\0', start);
        // An id needs its own NUL and one more place for the list's end. With room for 4
        // characters, "A1" ends at 2 and fits since 2 + 2 = 4, while "B2" ends at 5 and is left
        // out.
        if (end == start || end + 2 > room) break;
        n = end + 1;
        start = end + 1;
    }
    std::memcpy(detail->HardwareID, ids.data(), n * sizeof(WCHAR));
    detail->HardwareID[n] = u'\0';
    // Reports the shortage after filling what fits, so the fixed fields and the first whole ids
    // are usable despite the error.
    if (detailSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return TRUE;
}

// Removes the device's software key and Enum entry but not its plugged record. A device still
// plugged therefore comes back without a driver at the next enumeration.
BOOL SetupDiRemoveDevice(HDEVINFO handle, SP_DEVINFO_DATA* data)
{
    CDeviceInfoSet* set = SetOf(handle);
    if (!set) return FALSE;
    const CDeviceEntry* device = DeviceOf(set, data);
    if (!device) return Fail(ERROR_INVALID_PARAMETER);
    if (PlvGetSettingDword("UserIsAdmin", 1) == 0) return Fail(ERROR_ACCESS_DENIED);
    std::u16string driver;
    {
        // The block closes this key before its tree is deleted below. The driver name is read
        // first, because it is stored nowhere else once the device's entry is gone.
        CKey key;
        if (!key.Open(HKEY_LOCAL_MACHINE, Join(kEnumKey, device->id))) return Fail(ERROR_NO_SUCH_DEVINST);
        driver = key.String(u"Driver");
    }
    if (!driver.empty()) RegDeleteTreeW(HKEY_LOCAL_MACHINE, Join(kClassKey, driver).c_str());
    const LSTATUS rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, Join(kEnumKey, device->id).c_str());
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

// Installs the model that lists hardwareId on each present device with that id. The order is:
// choose the model, collect the devices, then for each one set up its printer if the class asks
// for it, keep the INF and bind the driver.
BOOL UpdateDriverForPlugAndPlayDevicesW(HWND, LPCWSTR hardwareId, LPCWSTR fullInfPath, DWORD installFlags,
                                        BOOL* rebootRequired)
{
    if (rebootRequired) *rebootRequired = FALSE;
    // Flags outside the lowest three bits are refused.
    if (!hardwareId || !*hardwareId || !fullInfPath || (installFlags & ~DWORD{0x7})) return Fail(ERROR_INVALID_PARAMETER);
    // A setting can make the call fail with a chosen error, before the rights are checked or the
    // INF is read.
    if (const DWORD injected = PlvGetSettingDword("PlugAndPlayUpdateError", 0)) return Fail(injected);
    if (PlvGetSettingDword("UserIsAdmin", 1) == 0) return Fail(ERROR_ACCESS_DENIED);
    std::vector<BYTE> bytes;
    DWORD error = ERROR_SUCCESS;
    if (!PlvReadInfFile(fullInfPath, &bytes, &error)) return Fail(error);
    const auto inf = PlvReadInfDevices(bytes, &error);
    if (!inf) return Fail(error);
    const PlvInfModel* model = nullptr;
    for (const PlvInfModel& m : inf->models)
        for (const std::u16string& id : m.hardwareIds)
            if (!model && PlvEqualsNoCase(id, hardwareId)) model = &m;
    if (!model) return Fail(ERROR_NO_COMPAT_DRIVERS);

    std::vector<std::u16string> targets;
    for (const std::u16string& id : AllDevices())
        if (IsPlugged(id) && HasId(id, hardwareId)) targets.push_back(id);
    // The registry knowing the device is not enough: without a plugged one nothing is installed.
    if (targets.empty()) return Fail(ERROR_NO_SUCH_DEVINST);

    const bool printer = PlvEqualsNoCase(inf->className, u"Printer");
    for (const std::u16string& id : targets) {
        if (printer) {
            const std::u16string port = UsbPortOf(id);
            // The printer has to be attached to a port, so a device without a usable port number
            // stops the installation.
            if (port.empty()) return Fail(ERROR_UNKNOWN_PORT);
            // The model's description serves both as the printer's name and as the driver's model
            // name. Quotes keep names and paths with spaces in one piece.
            const std::u16string command = u"/if /b \"" + model->description + u"\" /f \"" + fullInfPath + u"\" /r \"" +
                                           port + u"\" /m \"" + model->description + u"\"";
            error = PlvPrintUIEntry(command.c_str());
            // The device's printer stands already: the driver is installed again on it.
            if (error != ERROR_SUCCESS && error != ERROR_PRINTER_ALREADY_EXISTS) return Fail(error);
        }
        std::u16string kept;
        // The device records the name of the kept copy instead of the caller's path, so the copy
        // must be made before binding.
        if ((error = PlvKeepInfCopy(bytes, fullInfPath, &kept)) != ERROR_SUCCESS) return Fail(error);
        // A failure returns at once; devices earlier in the list keep the driver they were given.
        if ((error = BindDriver(id, *inf, *model, hardwareId, kept)) != ERROR_SUCCESS) return Fail(error);
    }
    return TRUE;
}

// --- configuration manager ---------------------------------------------------------------------

CONFIGRET CM_Locate_DevNodeW(DEVINST* devInst, LPCWSTR deviceId, ULONG flags)
{
    if (!devInst) return CR_INVALID_POINTER;
    // No id, or an empty one, asks for the root of the tree.
    if (!deviceId || !*deviceId) {
        *devInst = kRootNode;
        return CR_SUCCESS;
    }
    const std::u16string id = deviceId;
    CKey key;
    if (!IsInstanceId(id) || !key.Open(HKEY_LOCAL_MACHINE, Join(kEnumKey, id))) return CR_NO_SUCH_DEVNODE;
    // With the phantom flag a device known to the registry is enough; otherwise it also has to be
    // plugged.
    if (!(flags & CM_LOCATE_DEVNODE_PHANTOM) && !IsPlugged(id)) return CR_NO_SUCH_DEVNODE;
    *devInst = NodeOf(id);
    return CR_SUCCESS;
}

// For the root, goes through all plugged devices; for another node, through that device alone.
CONFIGRET CM_Reenumerate_DevNode(DEVINST devInst, ULONG)
{
    if (devInst == kRootNode) {
        EnumerateAll();
        return CR_SUCCESS;
    }
    const auto id = IdOf(devInst);
    if (!id) return CR_INVALID_DEVNODE;
    // A device that is no longer plugged has no record, so nothing is written and the call still
    // succeeds.
    if (const auto record = ReadRecord(RecordName(*id))) Enumerate(*record);
    return CR_SUCCESS;
}

CONFIGRET CM_Get_DevNode_Status(ULONG* status, ULONG* problemNumber, DEVINST devInst, ULONG)
{
    if (!status || !problemNumber) return CR_INVALID_POINTER;
    if (devInst == kRootNode) {
        *status = DN_DRIVER_LOADED | DN_STARTED;
        *problemNumber = 0;
        return CR_SUCCESS;
    }
    const auto id = IdOf(devInst);
    if (!id) return CR_INVALID_DEVNODE;
    CKey key;
    // An unknown number gave CR_INVALID_DEVNODE above; a known one whose device is unplugged or
    // removed ends here.
    if (!IsPlugged(*id) || !key.Open(HKEY_LOCAL_MACHINE, Join(kEnumKey, *id))) return CR_NO_SUCH_DEVNODE;
    // BindDriver writes this value, so a device that was enumerated but not installed is reported
    // with a problem.
    if (key.String(u"Driver").empty()) {
        *status = DN_HAS_PROBLEM;
        *problemNumber = CM_PROB_FAILED_INSTALL;
    } else {
        *status = DN_DRIVER_LOADED | DN_STARTED;
        *problemNumber = 0;
    }
    return CR_SUCCESS;
}
