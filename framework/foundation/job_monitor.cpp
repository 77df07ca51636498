/*
 * Finds an optional document-monitor library through the registry, binds its entry points on first
 * use and forwards the driver's calls to them. JobMonitorLoadApi is the way in: it looks up the
 * paths, binds the library when it has no user yet, counts the new user and asks the library for a
 * client. Module, entry table and user count share one state, and the table holds null wherever
 * nothing is bound, so a forwarding call only has to test its own entry. JobMonitorSetData picks
 * the record layout by what the bound library offers.
 */
#include "framework/foundation/job_monitor.h"

#include "framework/foundation/outside_library.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/version.h"

#include <array>
#include <cstring>
#include <string>

namespace Zqpf {

namespace {

constexpr char16_t kClientKey[] = u"SOFTWARE\\Ordell\\Stelwick\\Client\\DocMon";
constexpr char16_t kLibraryValue[] = u"WybApi";
// The longest paths read from the key, in characters with the NUL.
constexpr DWORD kMaxMonitorPath = 260;
// A longer value is not cut: RegQueryValueExW fails for want of room, and the component then
// counts as absent.
constexpr DWORD kMaxLibraryPath = 128;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;

using InitializeFn = HANDLE (*)(int);
using UninitializeFn = int (*)(HANDLE);
using ExecFn = int (*)(HANDLE);
using CreateIdFn = INT_PTR (*)(HANDLE, void*);
using SetDataFn = int (*)(HANDLE, const void*);

// The entry points in binding order: the required ones, then the optional ones.
enum Entry
{
    // Each number is an index into both kEntryNames and the bound table, so a new entry must take
    // the same place in the enum and in the names.
    kSetGroupStyle,
    kCreateJobId,
    kSetJobId,
    kUnInitializeDocMon,
    kInitializeDocMon,
    kSetDestinationCount,
    kSetPortName,
    kSetFriendlyName,
    kSetParamStyle,
    kCreateClientId,
    kExecDocMon,
    kExecDocMonPreferences,
    kSetJobDestinations,
    kSetWybData,
    // A count as well as a border: fourteen entries stand before it, and the first optional one
    // takes the same number so that the table has no gap.
    kRequiredEntries,
    kExecDocMonWithStatus = kRequiredEntries,
    kExecDocMonPreferencesWithStatus,
    kSetWybDataEx,
    kEntryCount
};
constexpr const char* kEntryNames[] = {"WybSetGroupStyle",
                                       "WybCreateJobId",
                                       "WybSetJobId",
                                       "WybUnInitializeDocMon",
                                       "WybInitializeDocMon",
                                       "WybSetDestinationCount",
                                       "WybSetPortName",
                                       "WybSetFriendlyName",
                                       "WybSetParamStyle",
                                       "WybCreateClientId",
                                       "WybExecDocMon",
                                       "WybExecDocMonPreferences",
                                       "WybSetJobDestinations",
                                       "WybSetWybData",
                                       "WybExecDocMonWithStatus",
                                       "WybExecDocMonPreferencesWithStatus",
                                       "WybSetWybDataEx"};
// Compares the number of names only. Two names in swapped order would still compile and bind each
// entry to the other's function.
static_assert(std::size(kEntryNames) == kEntryCount);

// `entries` and `extended` describe the library in `module`, and ReleaseLibrary clears the three
// together. The paths outlive the release and are replaced by the next successful search.
struct CClientState
{
    std::u16string monitorPath;
    std::u16string libraryPath;
    HMODULE module = nullptr;
    int users = 0;
    std::array<FARPROC, kEntryCount> entries{};
    bool extended = false;
};

CClientState& State()
{
    static CClientState state;
    return state;
}

// The platform releases every module between tests; the state only forgets it.
const bool kRegistered = (PlvAddResetHook([] { State() = CClientState{}; }), true);

// Null when the entry is not bound. Nothing checks F against the library's function, so the caller
// must name the type that belongs to the entry.
template <class F> F EntryAs(Entry entry)
{
    const FARPROC proc = State().entries[entry];
    return proc ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc)) : nullptr;
}

// A text value of at most `maxChars` characters with its NUL; the text ends at its first NUL
// or at the end of the data, so a value without a terminator is read no further.
bool ReadText(HKEY key, LPCWSTR name, DWORD maxChars, std::u16string& out)
{
    std::vector<WCHAR> buffer(maxChars);
    DWORD size = maxChars * sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    // `size` now holds the bytes stored, not the room offered; 10 bytes bound the text to 5
    // characters.
    out = BoundedText(buffer.data(), size / sizeof(WCHAR));
    return true;
}

bool FileExists(const std::u16string& path)
{
    // An access of 0 asks for neither reading nor writing, only that the path can be opened.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool ReadClientFromRegistry(std::u16string& monitor, std::u16string& library)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClientKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return false;
    // The checks run left to right and stop at the first failure; a null name reads the key's
    // default value. `monitor` may therefore be filled although the function answers false.
    const bool found = ReadText(key, nullptr, kMaxMonitorPath, monitor) && !monitor.empty() &&
                       FileExists(monitor) && ReadText(key, kLibraryValue, kMaxLibraryPath, library);
    RegCloseKey(key);
    return found;
}

// 2 for the Windows 9x family, 3 for the NT family, 0 otherwise.
int PlatformClass()
{
    OSVERSIONINFOW info{};
    // GetVersionExW requires this size to be set before the call.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return 0;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 2;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) return 3;
    return 0;
}

// True when the component is installed; its paths are then in the state.
bool JobMonitorFindApi()
{
    const int platform = PlatformClass();
    if (platform != 2 && platform != 3) return false;
    // Read into locals first, so a failed search leaves the paths already in the state untouched.
    std::u16string monitor, library;
    if (!ReadClientFromRegistry(monitor, library)) return false;
    State().monitorPath = monitor;
    State().libraryPath = library;
    return true;
}

// The table has to go with the module, since its pointers lead into code that may be unmapped once
// FreeLibrary returns. Calling it with nothing loaded is harmless, and the user count is left to
// the caller.
void ReleaseLibrary()
{
    CClientState& state = State();
    if (state.module) FreeLibrary(state.module);
    state.module = nullptr;
    state.entries.fill(nullptr);
    state.extended = false;
}

// Loads the library and binds its entries; false (nothing held) when it cannot be loaded or
// lacks a required entry (then `error` is kJobMonitorMissingEntry).
bool JobMonitorBindApi(int& error)
{
    error = 0;
    CClientState& state = State();
    // `error` stays 0 here and when the load fails; the missing-entry code is kept for a library
    // that did load.
    if (!IsFullyQualifiedPath(state.libraryPath)) return false;
    HMODULE module = LoadLibraryExW(state.libraryPath.c_str(), nullptr, 0);
    if (!module) return false;
    // Stored before the entries are checked, so that ReleaseLibrary can undo the load.
    state.module = module;
    for (int i = 0; i < kEntryCount; ++i) state.entries[i] = GetProcAddress(module, kEntryNames[i]);
    state.extended = state.entries[kSetWybDataEx] != nullptr;
    // Only the required entries are tested; an absent optional one simply stays null in the table.
    for (int i = 0; i < kRequiredEntries; ++i) {
        if (!state.entries[i]) {
            ReleaseLibrary();
            error = kJobMonitorMissingEntry;
            return false;
        }
    }
    return true;
}

// Serves the normal end and a failed initialise alike. From 2 users it goes to 1 and the library
// stays; from 1 it goes to 0 and the library is released. The count never drops below 0.
void DropUser()
{
    CClientState& state = State();
    if (state.users > 0) --state.users;
    if (state.users == 0) ReleaseLibrary();
}

// memcpy works at an unaligned offset. The offset is not checked, so the caller must know that
// four bytes lie there.
INT32 ReadInt32(std::span<const BYTE> bytes, std::size_t offset)
{
    INT32 value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void WriteInt32(BYTE* to, INT32 value)
{
    std::memcpy(to, &value, sizeof value);
}

// Copies the text of a field up to its first NUL, at most `size` bytes; the rest of the
// destination field stays zero.
void CopyTextField(BYTE* to, const BYTE* from, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && from[n] != 0) ++n;
    std::memcpy(to, from, n);
}

} // namespace

bool ConvertJobMonitorRecord(std::span<const BYTE> record, std::vector<BYTE>& out)
{
    if (record.size() < kJobMonitorHeadSize) return false;
    const INT32 count = ReadInt32(record, 4);
    if (count < 0 || count > kMaxJobMonitorEntries) return false;
    const UINT64 entries = static_cast<UINT64>(count);
    // The count is at most 4096 here, so the product stays at or below 3,325,952, and the size
    // check above keeps the subtraction from wrapping. Bytes beyond the last entry are accepted
    // and ignored.
    if (entries * kJobMonitorEntrySize > record.size() - kJobMonitorHeadSize) return false;

    std::vector<BYTE> block(kJobMonitorLegacyHeadSize + kJobMonitorLegacyEntrySize * entries, 0);
    BYTE* head = block.data();
    const BYTE* from = record.data();
    // The compact head has no place for the value at extended offset 0, so the fields after it
    // move down by 4: 4 to 0, 8 to 4, 12 to 8, 16 to 12 and 276 to 272.
    WriteInt32(head + 0, count);
    WriteInt32(head + 4, ReadInt32(record, 8) == 3 ? 2 : 0);
    WriteInt32(head + 8, ReadInt32(record, 12));
    CopyTextField(head + 12, from + 16, 260);
    CopyTextField(head + 272, from + 276, 256);
    const BYTE* first = block.data() + kJobMonitorLegacyHeadSize;
    std::memcpy(head + 528, &first, sizeof first);
    static_assert(sizeof first == 8);

    // Entry fields keep their offsets in both layouts; the compact entry ends at 628 + 32 = 660,
    // and the last 152 bytes of the extended one are left behind. Entry 1 is read at 608 + 812 =
    // 1420 and written at 536 + 660 = 1196.
    for (UINT64 i = 0; i < entries; ++i) {
        const std::size_t offset = kJobMonitorHeadSize + i * kJobMonitorEntrySize;
        const BYTE* entry = from + offset;
        BYTE* compact = block.data() + kJobMonitorLegacyHeadSize + i * kJobMonitorLegacyEntrySize;
        WriteInt32(compact + 0, static_cast<INT32>(kJobMonitorLegacyEntrySize));
        WriteInt32(compact + 4, ReadInt32(record, offset + 4) == 6 ? 1 : 0);
        WriteInt32(compact + 8, ReadInt32(record, offset + 8));
        CopyTextField(compact + 12, entry + 12, 260);
        CopyTextField(compact + 272, entry + 272, 64);
        CopyTextField(compact + 336, entry + 336, 260);
        CopyTextField(compact + 596, entry + 596, 32);
        CopyTextField(compact + 628, entry + 628, 32);
    }
    // The move hands over the block's storage, so the address written at 528 stays right. A copy
    // would have storage of its own while its head still pointed into the old block.
    out = std::move(block);
    return true;
}

HANDLE JobMonitorLoadApi(int argument, int* error)
{
    int ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    // The search runs on every call, also when the library is already bound, so a later user needs
    // the registry entry and the monitor program to be there still.
    if (!JobMonitorFindApi()) return nullptr;
    CClientState& state = State();
    if (state.users == 0 && !JobMonitorBindApi(*error)) return nullptr;
    // Counted before the library is asked for a client, so that DropUser below takes back this
    // call's own user when the answer is null.
    ++state.users;
    HANDLE client = nullptr;
    if (const auto initialize = EntryAs<InitializeFn>(kInitializeDocMon)) client = initialize(argument);
    if (client) return client;
    DropUser();
    return nullptr;
}

HANDLE JobMonitorInitialize(int argument)
{
    int error = 0;
    return JobMonitorLoadApi(argument, &error);
}

int JobMonitorUninitialize(HANDLE client)
{
    const auto uninitialize = EntryAs<UninitializeFn>(kUnInitializeDocMon);
    if (!uninitialize) return 0;
    // The library's function must run before DropUser, which may unload the code it lives in. The
    // user is dropped whatever the function answers, so each client should be ended once.
    const int result = uninitialize(client);
    DropUser();
    return result;
}

void JobMonitorExec(HANDLE client)
{
    if (const auto exec = EntryAs<ExecFn>(kExecDocMon)) exec(client);
}

// The call carries no buffer length, so the caller must provide room for whatever the component
// writes.
INT_PTR JobMonitorCreateJobId(HANDLE client, void* argument)
{
    const auto create = EntryAs<CreateIdFn>(kCreateJobId);
    return create ? create(client, argument) : 0;
}

INT_PTR JobMonitorCreateClientId(HANDLE client, void* argument)
{
    const auto create = EntryAs<CreateIdFn>(kCreateClientId);
    return create ? create(client, argument) : 0;
}

int JobMonitorSetData(HANDLE client, const void* record)
{
    if (!record) return 0;
    if (State().extended) {
        const auto setDataEx = EntryAs<SetDataFn>(kSetWybDataEx);
        return setDataEx ? setDataEx(client, record) : 0;
    }
    const auto setData = EntryAs<SetDataFn>(kSetWybData);
    if (!setData) return 0;
    const BYTE* bytes = static_cast<const BYTE*>(record);
    // The record arrives without a length, so the head's count supplies it: two entries give 608 +
    // 2 x 812 = 2232 bytes. The range test comes first because a negative count would turn into a
    // huge size.
    INT32 count = 0;
    std::memcpy(&count, bytes + 4, sizeof count);
    if (count < 0 || count > kMaxJobMonitorEntries) return 0;
    const std::size_t size = kJobMonitorHeadSize + kJobMonitorEntrySize * static_cast<std::size_t>(count);
    std::vector<BYTE> compact;
    if (!ConvertJobMonitorRecord(std::span(bytes, size), compact)) return 0;
    // `compact` lives until this call returns, and so does the address in its head; the block is
    // freed afterwards.
    return setData(client, compact.data());
}

} // namespace Zqpf
