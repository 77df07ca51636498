/*
 * Finds the optional marking library through the registry, loads it and forwards calls to its
 * exported entries by name. QuenliaCreateHandle stores the module in one process-wide state, the
 * wrappers look up their entries there at each call, and QuenliaReleaseHandle unloads it. Calls
 * outside such a cycle reach no entry and give fixed fallback values. The registry queries for the
 * installation and for the printers need no loaded library.
 */
#include "framework/foundation/document_marking.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/strings.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/reset.h"

#include <cstring>
#include <string>
#include <vector>

namespace Zqpf {

namespace {

constexpr char16_t kInstallKey[] = u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic";
constexpr char16_t kInstallPathValue[] = u"DRVIFInstallPath";
constexpr char16_t kPrintersKey[] = u"PRINTERS";
// The longest install path read, in characters with the NUL.
constexpr DWORD kMaxInstallPath = 256;
// The most bytes of one "PRINTERS" value looked at.
constexpr DWORD kMaxPrintersData = 1u << 20;

// Says that an unexpected error occurred and that the changes to the hidden print settings are
// discarded.
constexpr char16_t kWarningText[] =
    u"予期しないエラーが発生しました。\n[隠し印刷の設定]の変更は破棄されます。";
constexpr char16_t kWarningCaption[] = u"警告";

using LoadLibraryExAFn = HMODULE (*)(LPCSTR, HANDLE, DWORD);
using FreeLibraryFn = BOOL (*)(HMODULE);
using GetProcAddressFn = FARPROC (*)(HMODULE, LPCSTR);

// The loader procedures stay valid from one cycle to the next, while `library` is set only between
// a successful load and its release. The kernel handle comes from GetModuleHandleW, which takes no
// reference, so it is not freed.
struct CMarkingState
{
    HMODULE kernel = nullptr;
    LoadLibraryExAFn loadLibraryEx = nullptr;
    FreeLibraryFn freeLibrary = nullptr;
    GetProcAddressFn getProcAddress = nullptr;
    HMODULE library = nullptr;
};

// A local static is constructed at its first use, so no code can meet it before its
// initialization.
CMarkingState& State()
{
    static CMarkingState state;
    return state;
}

// The platform releases every module between tests; the state only forgets them.
const bool kRegistered = (PlvAddResetHook([] { State() = CMarkingState{}; }), true);

// The cast goes through void (*)() because compilers accept that type as a neutral step between
// unrelated function types. F must match the entry's real signature, since nothing checks it.
template <class F> F ProcAs(FARPROC proc)
{
    return proc ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc)) : nullptr;
}

// The kernel's loader procedures, looked up once; on failure all are cleared (tried again next
// time).
bool GetKernelProcedures()
{
    CMarkingState& state = State();
    if (state.kernel && state.loadLibraryEx && state.freeLibrary && state.getProcAddress) return true;
    state.kernel = GetModuleHandleW(u"KERNEL32");
    state.loadLibraryEx =
        ProcAs<LoadLibraryExAFn>(state.kernel ? GetProcAddress(state.kernel, "LoadLibraryExA") : nullptr);
    state.freeLibrary =
        ProcAs<FreeLibraryFn>(state.kernel ? GetProcAddress(state.kernel, "FreeLibrary") : nullptr);
    state.getProcAddress =
        ProcAs<GetProcAddressFn>(state.kernel ? GetProcAddress(state.kernel, "GetProcAddress") : nullptr);
    if (state.kernel && state.loadLibraryEx && state.freeLibrary && state.getProcAddress) return true;
    // All or nothing: a partly filled state would let a library be loaded with no means to release
    // it.
    state.kernel = nullptr;
    state.loadLibraryEx = nullptr;
    state.freeLibrary = nullptr;
    state.getProcAddress = nullptr;
    return false;
}

// "DRVIFInstallPath" up to its first NUL or the end of its data.
bool ReadInstallPath(std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    std::vector<WCHAR> buffer(kMaxInstallPath);
    // Bytes, not characters: 256 characters are 512 bytes. A longer value makes the query fail, so
    // a cut path is not returned.
    DWORD size = kMaxInstallPath * sizeof(WCHAR);
    const bool ok = RegQueryValueExW(key, kInstallPathValue, nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok) return false;
    // The registry does not guarantee a terminator, so the text is limited by the returned size as
    // well.
    path = BoundedText(buffer.data(), size / sizeof(WCHAR));
    return true;
}

// The install path when it may be loaded: fully qualified, so the search path plays no part.
bool ReadLoadablePath(std::u16string& path)
{
    return ReadInstallPath(path) && IsFullyQualifiedPath(path);
}

// Null when no library is loaded or the name is not exported; the callers turn both into their
// fallback value.
FARPROC Entry(const char* name)
{
    CMarkingState& state = State();
    if (!state.library || !state.getProcAddress) return nullptr;
    return state.getProcAddress(state.library, name);
}

void ReleaseLibrary()
{
    CMarkingState& state = State();
    if (state.library && state.freeLibrary) state.freeLibrary(state.library);
    // Cleared so that later calls find no entry in an unloaded module.
    state.library = nullptr;
}

void ShowWarning(HWND parent)
{
    if (parent) MessageBoxW(parent, kWarningText, kWarningCaption, MB_OK | MB_ICONEXCLAMATION);
}

// True when the value name contains "TYPE_" and its sixth character is a decimal digit.
bool IsTypeValueName(std::u16string_view name)
{
    // The size test protects the access to index 5. "TYPE_1" passes with '1' there; "XTYPE_1"
    // contains the prefix but has '_' at that place and fails.
    return name.find(u"TYPE_") != std::u16string_view::npos && name.size() > 5 && name[5] >= u'0' &&
           name[5] <= u'9';
}

// True when the first occurrence of `name` in `data` has a double quote on both sides.
bool ListsQuoted(std::u16string_view data, std::u16string_view name)
{
    const size_t at = data.find(name);
    // Position 0 has no character before it to be a quote. An empty name is found at 0 as well, so
    // a driver name that converts to nothing matches no printer. For "Printer A" in quotes the
    // name starts at 1 and the closing quote is at 1 + 9 = 10.
    if (at == std::u16string_view::npos || at == 0) return false;
    const size_t after = at + name.size();
    return data[at - 1] == u'"' && after < data.size() && data[after] == u'"';
}

} // namespace

bool IsQuenliaInstalled()
{
    std::u16string path;
    if (!ReadLoadablePath(path)) return false;
    // Opening the file proves that it exists and can be read; without backup semantics a directory
    // fails here. The library itself is not loaded.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool IsQuenliaPrinter(const char* driverName)
{
    if (!driverName) return false;
    const std::u16string name = AnsiToWString(driverName);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    HKEY printers = nullptr;
    const bool opened = RegOpenKeyExW(key, kPrintersKey, 0, KEY_READ, &printers) == ERROR_SUCCESS;
    // The sub key's handle stays valid on its own, so the parent can be closed before the result
    // is looked at.
    RegCloseKey(key);
    if (!opened) return false;

    bool listed = false;
    DWORD values = 0, maxName = 0, maxData = 0;
    // Gives the longest name in characters, without its NUL, and the longest data in bytes, so one
    // pair of buffers serves all values. One value at or above the limit makes the whole key count
    // as not listing the printer.
    if (RegQueryInfoKeyW(printers, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &maxName,
                         &maxData, nullptr, nullptr) == ERROR_SUCCESS &&
        maxData < kMaxPrintersData) {
        std::vector<WCHAR> valueName(maxName + 1);
        std::vector<BYTE> data(maxData + 1);
        for (DWORD i = 0; i < values && !listed; ++i) {
            // RegEnumValueW replaces both sizes with the actual ones, so they must be set to the
            // full capacity again in each turn.
            DWORD nameChars = maxName + 1;
            DWORD dataBytes = maxData + 1;
            DWORD type = 0;
            if (RegEnumValueW(printers, i, valueName.data(), &nameChars, nullptr, &type, data.data(),
                              &dataBytes) != ERROR_SUCCESS)
                break;
            // The byte data is copied into properly aligned characters. An odd last byte is
            // dropped: 7 bytes give 3 characters.
            std::u16string text(dataBytes / sizeof(WCHAR), u'\0');
            if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(WCHAR));
            listed =
                IsTypeValueName(std::u16string_view(valueName.data(), nameChars)) && ListsQuoted(text, name);
        }
    }
    RegCloseKey(printers);
    return listed;
}

// Each step needs the one before it: the path, the loader procedures, the library, then its entry.
// The altered search path flag makes the system look for the library's own dependencies in the
// library's folder first.
HANDLE QuenliaCreateHandle(const char* printerName, const char* modelName, const char* language,
                           unsigned version)
{
    std::u16string path;
    if (!ReadLoadablePath(path)) return nullptr;
    if (!GetKernelProcedures()) return nullptr;
    CMarkingState& state = State();
    // The platform's narrow loader takes UTF-8.
    state.library = state.loadLibraryEx(WStringToUtf8(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!state.library) return nullptr;
    using CreateHandleFn = HANDLE (*)(const char*, const char*, const char*, unsigned);
    HANDLE handle = nullptr;
    if (const auto create = ProcAs<CreateHandleFn>(Entry("ZQNQD_CreateHandle")))
        handle = create(printerName, modelName, language, version);
    // The library stays loaded here, because the handle and the later calls depend on its code.
    if (handle) return handle;
    // Without a handle the caller has nothing to release, so the load is undone at once.
    ReleaseLibrary();
    return nullptr;
}

// Unloads the library even when the release entry is missing. The entry must run first, as its
// code is gone afterwards.
int QuenliaReleaseHandle(HANDLE handle)
{
    if (!State().library) return 0;
    using ReleaseHandleFn = int (*)(HANDLE);
    int result = 0;
    if (const auto release = ProcAs<ReleaseHandleFn>(Entry("ZQNQD_ReleaseHandle"))) result = release(handle);
    ReleaseLibrary();
    return result;
}

int QuenliaDisplayUI(HANDLE handle, HWND parent, void* settings, unsigned size, BOOL* markingOn)
{
    using DisplayUIFn = int (*)(HANDLE, HWND, void*, unsigned, BOOL*);
    // Starting at -1 lets a missing entry and an entry that answers -1 share the same warning
    // below.
    int result = -1;
    if (const auto display = ProcAs<DisplayUIFn>(Entry("ZQNQD_DisplayUI")))
        result = display(handle, parent, settings, size, markingOn);
    if (result == -1) ShowWarning(parent);
    return result;
}

int QuenliaGetSizeOfSettings(HANDLE handle)
{
    using Fn = int (*)(HANDLE);
    const auto entry = ProcAs<Fn>(Entry("ZQNQD_GetSizeOfSettings"));
    // -1 and not 0, so that a missing entry differs from a size of zero.
    return entry ? entry(handle) : -1;
}

// Both buffers are passed on with their sizes as given. The 0 for a missing entry looks the same
// as a 0 from the entry itself.
int QuenliaSetSettings(HANDLE handle, const void* data, unsigned size, const void* data2, int size2)
{
    using Fn = int (*)(HANDLE, const void*, unsigned, const void*, int);
    const auto entry = ProcAs<Fn>(Entry("ZQNQD_SetNQDSettings"));
    return entry ? entry(handle, data, size, data2, size2) : 0;
}

int QuenliaCheckConflict(HANDLE handle, void* driverSettings, const void* data, unsigned size, HWND parent)
{
    using Fn = int (*)(HANDLE, void*, const void*, unsigned, HWND);
    int result = -1;
    if (const auto entry = ProcAs<Fn>(Entry("ZQNQD_CheckConflict")))
        result = entry(handle, driverSettings, data, size, parent);
    // The caller gets -1 in any case; the message box appears only when there is a parent window.
    if (result == -1) ShowWarning(parent);
    return result;
}

int QuenliaGetNumOfIDs(HANDLE handle)
{
    using Fn = int (*)(HANDLE);
    const auto entry = ProcAs<Fn>(Entry("ZQNQD_GetNumOfIDs"));
    return entry ? entry(handle) : -1;
}

// No array size is passed on, so the caller must provide room for all the records the library will
// write.
int QuenliaGetIDList(HANDLE handle, void* records)
{
    using Fn = int (*)(HANDLE, void*);
    const auto entry = ProcAs<Fn>(Entry("ZQNQD_GetIDList"));
    return entry ? entry(handle, records) : 0;
}

int QuenliaSetDriverSettings(HANDLE handle, void* driverSettings)
{
    using Fn = int (*)(HANDLE, void*);
    const auto entry = ProcAs<Fn>(Entry("ZQNQD_SetDriverSettings"));
    return entry ? entry(handle, driverSettings) : 0;
}

int QuenliaGetNumOfOutputs(HANDLE handle)
{
    using Fn = int (*)(HANDLE);
    const auto entry = ProcAs<Fn>(Entry("ZQNQD_GetNumOfOutputs"));
    return entry ? entry(handle) : -1;
}

// Needs a cycle open in this process, like the other wrappers; with no library loaded it answers
// 0.
int QuenliaSetJobInfo(HANDLE handle, void* jobInfo)
{
    using Fn = int (*)(HANDLE, void*);
    const auto entry = ProcAs<Fn>(Entry("ZQNQD_SetJobInfo"));
    return entry ? entry(handle, jobInfo) : 0;
}

int QuenliaAddTM(HANDLE handle, const char* jobFile, const char* outputFile, void* jobRecord, int output)
{
    using Fn = int (*)(HANDLE, const char*, const char*, void*, int);
    const auto entry = ProcAs<Fn>(Entry("ZQNQD_AddTM"));
    return entry ? entry(handle, jobFile, outputFile, jobRecord, output) : 0;
}

} // namespace Zqpf
