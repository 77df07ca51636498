/*
 * Plays a service control manager on top of the registry and the platform settings. Handles carry
 * just a name and the rights granted at opening; run state and start type are read afresh from
 * storage on each call, so several handles to one service agree. A control call first resolves its
 * handle and rights through Lookup, then checks the service's state, and only then writes. The
 * spooler is special throughout: its run state is a setting, while its start type is in the
 * registry like that of other services.
 */
#include "platform/services.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char16_t kServicesKey[] = u"SYSTEM\\CurrentControlSet\\Services";
constexpr char16_t kSpooler[] = u"Spooler";


// One class serves both the manager and services, told apart by whether the name is empty.
// OpenServiceW refuses empty names, so a service can't pass for the manager.
class CServiceObject : public CPlvHandleObject
{
public:
    CServiceObject(std::u16string name, DWORD access)
        : CPlvHandleObject(PlvHandleKind::Service), m_name(std::move(name)),
          m_access(access)
    {
    }
    std::u16string m_name; // empty: the manager
    // The rights asked for at opening. Later calls are checked against these and not against the
    // admin setting, so a handle keeps its rights if that setting changes.
    DWORD m_access;
};

// Returns FALSE so that callers can set the error and leave in one statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool UserIsAdmin()
{
    return PlvGetSettingDword("UserIsAdmin", 1) != 0;
}

bool IsSpooler(std::u16string_view name)
{
    return PlvEqualsNoCase(name, kSpooler);
}

std::u16string KeyOf(std::u16string_view name)
{
    return std::u16string(kServicesKey) + u"\\" + std::u16string(name);
}

// A service exists if its key can be opened. The spooler is answered first because its key may not
// have been made yet.
bool Exists(std::u16string_view name)
{
    if (IsSpooler(name)) return true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Gives the fallback when the key or value is missing, and also when the value isn't a REG_DWORD
// of full size, so callers can't tell a malformed value from an absent one.
DWORD ReadDword(std::u16string_view name, const char16_t* value, DWORD fallback)
{
    DWORD data = 0;
    DWORD size = sizeof data;
    DWORD type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return fallback;
    const LSTATUS rc = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof data ? data : fallback;
}

// Creates the key when it is missing, which is how the spooler gets one at its first start type
// change. Returns the registry's error code and leaves the last error to the caller.
DWORD WriteDword(std::u16string_view name, const char16_t* value, DWORD data)
{
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &key, nullptr);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    rc = RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return static_cast<DWORD>(rc);
}

DWORD StateOf(std::u16string_view name)
{
    // The setting knows only on and off, so the spooler is never reported as pending.
    if (IsSpooler(name)) return PlvGetSettingDword("SpoolerRunning", 1) != 0 ? SERVICE_RUNNING : SERVICE_STOPPED;
    return ReadDword(name, u"PlvState", SERVICE_STOPPED);
}

DWORD SetState(std::u16string_view name, DWORD state)
{
    if (IsSpooler(name)) {
        PlvSetSetting("SpoolerRunning", state == SERVICE_STOPPED ? "0" : "1");
        return ERROR_SUCCESS;
    }
    return WriteDword(name, u"PlvState", state);
}

// Without a stored value the spooler counts as automatic and other services as on demand.
DWORD StartTypeOf(std::u16string_view name)
{
    return ReadDword(name, u"Start", IsSpooler(name) ? SERVICE_AUTO_START : SERVICE_DEMAND_START);
}

// The services (other than the spooler, which depends on none) whose "DependOnService" names
// this one.
std::vector<std::u16string> Dependants(std::u16string_view name)
{
    std::vector<std::u16string> out;
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, &root) != ERROR_SUCCESS) return out;
    // Walks the subkeys by index until the enumeration fails, which also covers the end of the
    // list. A service whose key can't be opened is skipped.
    for (DWORD index = 0;; ++index) {
        WCHAR child[256];
        // Set again on each pass, because the call replaces the capacity with the length of the
        // name it found.
        DWORD length = 256;
        if (RegEnumKeyExW(root, index, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, child, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        std::vector<WCHAR> data(4096);
        // The size offered is in bytes and leaves out the last two characters: 4096 * 2 - 4 =
        // 8188. The vector starts zeroed, so those two stay 0 and the walk below ends even if the
        // stored list lacks its terminators.
        DWORD size = static_cast<DWORD>(data.size() * sizeof(WCHAR)) - 2 * sizeof(WCHAR);
        DWORD type = 0;
        if (RegQueryValueExW(key, u"DependOnService", nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                             &size) == ERROR_SUCCESS &&
            type == REG_MULTI_SZ) {
            // A REG_MULTI_SZ is a run of zero-terminated strings closed by an empty one; each step
            // skips a string and its terminator.
            for (const WCHAR* p = data.data(); *p; p += std::char_traits<char16_t>::length(p) + 1)
                if (PlvEqualsNoCase(p, name)) {
                    out.emplace_back(child);
                    // One match is enough, and stopping here keeps a service that lists the name
                    // twice from appearing twice.
                    break;
                }
        }
        RegCloseKey(key);
    }
    RegCloseKey(root);
    return out;
}

// Resolves a handle of the wanted sort, manager or service, and requires all bits of access to
// have been granted. An access of 0 checks the handle alone. On null the last error is set, so
// callers just return.
CServiceObject* Lookup(SC_HANDLE handle, bool manager, DWORD access)
{
    auto* object = static_cast<CServiceObject*>(
        PlvLookupHandle(reinterpret_cast<HANDLE>(handle), PlvHandleKind::Service));
    if (!object || object->m_name.empty() != manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((object->m_access & access) != access) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

void FillStatus(std::u16string_view name, SERVICE_STATUS* status)
{
    std::memset(status, 0, sizeof *status);
    status->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status->dwCurrentState = StateOf(name);
    // The 1 is the accept-stop bit: a stopped or stop-pending service reports that it accepts no
    // controls.
    status->dwControlsAccepted = status->dwCurrentState == SERVICE_RUNNING ? 1u : 0u;
    if (!IsSpooler(name)) status->dwWaitHint = ReadDword(name, u"PlvWaitHint", 0);
}

} // namespace

SC_HANDLE OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD desiredAccess)
{
    if ((machineName && *machineName) || databaseName) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    // The mask removes the rights open to everybody; a remaining bit needs an administrator.
    if (!UserIsAdmin() && (desiredAccess & ~(SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return reinterpret_cast<SC_HANDLE>(PlvRegisterHandle(std::make_unique<CServiceObject>(u"", desiredAccess)));
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess)
{
    // Needs a manager handle but no particular right on it; the rights on the service are decided
    // below.
    if (!Lookup(manager, true, 0)) return nullptr;
    if (!serviceName || !*serviceName) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    // Existence is checked before rights, so a missing service gives the same error to
    // administrators and others.
    if (!Exists(serviceName)) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    if (!UserIsAdmin() &&
        (desiredAccess & ~(SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG | SERVICE_ENUMERATE_DEPENDENTS))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return reinterpret_cast<SC_HANDLE>(
        PlvRegisterHandle(std::make_unique<CServiceObject>(serviceName, desiredAccess)));
}

BOOL CloseServiceHandle(SC_HANDLE handle)
{
    return PlvCloseHandleOfKind(reinterpret_cast<HANDLE>(handle), PlvHandleKind::Service);
}

BOOL ChangeServiceConfigW(SC_HANDLE service, DWORD serviceType, DWORD startType, DWORD errorControl,
                          LPCWSTR binaryPathName, LPCWSTR loadOrderGroup, LPDWORD tagId, LPCWSTR dependencies,
                          LPCWSTR serviceStartName, LPCWSTR password, LPCWSTR displayName)
{
    CServiceObject* object = Lookup(service, false, SERVICE_CHANGE_CONFIG);
    if (!object) return FALSE;
    // Refuses the whole call if a field other than the start type is given, before anything is
    // written.
    if (serviceType != SERVICE_NO_CHANGE || errorControl != SERVICE_NO_CHANGE || binaryPathName ||
        loadOrderGroup || tagId || dependencies || serviceStartName || password || displayName)
        return Fail(ERROR_INVALID_PARAMETER);
    // Must come before the range check, which would reject SERVICE_NO_CHANGE (0xFFFFFFFF) as being
    // above SERVICE_DISABLED.
    if (startType == SERVICE_NO_CHANGE) return TRUE;
    if (startType < SERVICE_AUTO_START || startType > SERVICE_DISABLED) return Fail(ERROR_INVALID_PARAMETER);
    const DWORD rc = WriteDword(object->m_name, u"Start", startType);
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

// Works by name, without a handle or rights. A name with no key gives the default start type and
// not an error.
DWORD PlvServiceStartType(LPCWSTR serviceName)
{
    return StartTypeOf(serviceName);
}

BOOL StartServiceW(SC_HANDLE service, DWORD, LPCWSTR*)
{
    CServiceObject* object = Lookup(service, false, SERVICE_START);
    if (!object) return FALSE;
    // State is checked before start type, so a running service that has since been disabled
    // reports that it is already running.
    if (StateOf(object->m_name) != SERVICE_STOPPED) return Fail(ERROR_SERVICE_ALREADY_RUNNING);
    if (StartTypeOf(object->m_name) == SERVICE_DISABLED) return Fail(ERROR_SERVICE_DISABLED);
    const DWORD rc = SetState(object->m_name, SERVICE_RUNNING);
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status)
{
    // Handled apart from stopping because it needs a different right and accepts a null status.
    if (control == SERVICE_CONTROL_INTERROGATE) {
        CServiceObject* object = Lookup(service, false, SERVICE_QUERY_STATUS);
        if (!object) return FALSE;
        if (status) FillStatus(object->m_name, status);
        return TRUE;
    }
    if (control != SERVICE_CONTROL_STOP) return Fail(ERROR_INVALID_SERVICE_CONTROL);
    CServiceObject* object = Lookup(service, false, SERVICE_STOP);
    if (!object) return FALSE;
    if (!status) return Fail(ERROR_INVALID_PARAMETER);
    const DWORD state = StateOf(object->m_name);
    if (state == SERVICE_STOPPED) return Fail(ERROR_SERVICE_NOT_ACTIVE);
    if (state == SERVICE_STOP_PENDING) return Fail(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    // Looks at direct dependants only. One that is stop-pending still blocks the stop, as the test
    // is for anything but stopped.
    for (const std::u16string& dependant : Dependants(object->m_name))
        if (StateOf(dependant) != SERVICE_STOPPED) return Fail(ERROR_DEPENDENT_SERVICES_RUNNING);
    // A hanging stop still succeeds as a call: the caller gets TRUE with SERVICE_STOP_PENDING in
    // the status and has to poll to see that it doesn't finish. The spooler is left out, since its
    // setting can't hold a pending state.
    const bool hangs = !IsSpooler(object->m_name) && ReadDword(object->m_name, u"PlvStopHangs", 0) != 0;
    const DWORD rc = SetState(object->m_name, hangs ? SERVICE_STOP_PENDING : SERVICE_STOPPED);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    // Filled after the write, so it shows the new state.
    FillStatus(object->m_name, status);
    return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status)
{
    CServiceObject* object = Lookup(service, false, SERVICE_QUERY_STATUS);
    if (!object) return FALSE;
    if (!status) return Fail(ERROR_INVALID_PARAMETER);
    FillStatus(object->m_name, status);
    return TRUE;
}

BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE level, LPBYTE buffer, DWORD bufferSize,
                          LPDWORD bytesNeeded)
{
    CServiceObject* object = Lookup(service, false, SERVICE_QUERY_STATUS);
    if (!object) return FALSE;
    if (level != SC_STATUS_PROCESS_INFO || !bytesNeeded) return Fail(ERROR_INVALID_PARAMETER);
    *bytesNeeded = sizeof(SERVICE_STATUS_PROCESS);
    if (!buffer || bufferSize < sizeof(SERVICE_STATUS_PROCESS)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    SERVICE_STATUS plain;
    FillStatus(object->m_name, &plain);
    SERVICE_STATUS_PROCESS full{};
    // The seven fields of SERVICE_STATUS lead SERVICE_STATUS_PROCESS in the same order, so 28
    // bytes are copied over and the process id and flags stay 0. Both layouts have to change
    // together.
    std::memcpy(&full, &plain, sizeof plain);
    // Copied as bytes because the caller's buffer is a plain BYTE pointer with no promised
    // alignment.
    std::memcpy(buffer, &full, sizeof full);
    return TRUE;
}

BOOL EnumDependentServicesW(SC_HANDLE service, DWORD serviceState, LPENUM_SERVICE_STATUSW services,
                            DWORD bufferSize, LPDWORD bytesNeeded, LPDWORD servicesReturned)
{
    CServiceObject* object = Lookup(service, false, SERVICE_ENUMERATE_DEPENDENTS);
    if (!object) return FALSE;
    if (!bytesNeeded || !servicesReturned || serviceState < SERVICE_ACTIVE || serviceState > SERVICE_STATE_ALL)
        return Fail(ERROR_INVALID_PARAMETER);
    *servicesReturned = 0;
    // The list is settled before sizing, so the size and the copying below work from the same
    // names. A stop-pending service counts as active.
    std::vector<std::u16string> chosen;
    for (std::u16string& name : Dependants(object->m_name)) {
        const bool active = StateOf(name) != SERVICE_STOPPED;
        if ((active && (serviceState & SERVICE_ACTIVE)) || (!active && (serviceState & SERVICE_INACTIVE)))
            chosen.push_back(std::move(name));
    }
    size_t needed = chosen.size() * sizeof(ENUM_SERVICE_STATUSW);
    // Each name is stored twice, as service name and as display name, with its terminator. For one
    // service "Fax" that is 2 * 4 * 2 = 16 bytes on top of its entry.
    for (const std::u16string& name : chosen) needed += 2 * (name.size() + 1) * sizeof(WCHAR);
    *bytesNeeded = static_cast<DWORD>(needed);
    // Nothing to return is a success even with a null buffer, so a sizing call doesn't always fail
    // with ERROR_MORE_DATA.
    if (chosen.empty()) return TRUE;
    if (!services || bufferSize < needed) return Fail(ERROR_MORE_DATA);
    // The strings start right behind the array of entries, in the same block. The entries point
    // into it, so they are valid only as long as the caller keeps the buffer.
    BYTE* strings = reinterpret_cast<BYTE*>(services) + chosen.size() * sizeof(ENUM_SERVICE_STATUSW);
    for (size_t i = 0; i < chosen.size(); ++i) {
        const size_t bytes = (chosen[i].size() + 1) * sizeof(WCHAR);
        services[i].lpServiceName = reinterpret_cast<LPWSTR>(strings);
        std::memcpy(strings, chosen[i].c_str(), bytes);
        strings += bytes;
        services[i].lpDisplayName = reinterpret_cast<LPWSTR>(strings);
        std::memcpy(strings, chosen[i].c_str(), bytes);
        strings += bytes;
        FillStatus(chosen[i], &services[i].ServiceStatus);
    }
    *servicesReturned = static_cast<DWORD>(chosen.size());
    return TRUE;
}
