/*
 * Answers questions about the surroundings of the running process: system version, integrity
 * level, the kind of print dialog that called, user name, country and screen scale. The probes ask
 * the platform anew on each call; the state kept between calls is three cached version
 * comparisons, which a reset hook clears. The longest path is GetUIInvocationType: it climbs the
 * window's parent chain, reads a title there and compares it with the system's own localized
 * title, whose resource file depends on a language override or on GetOSVersionType. A platform
 * call that fails mostly ends in false or in a value meaning unknown, and handles and modules are
 * released before the answer is returned.
 */
#include "framework/foundation/system_probes.h"

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/handles.h"
#include "platform/locale.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/resources.h"
#include "platform/security.h"
#include "platform/version.h"
#include "platform/window.h"
#include "platform/utf.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

// ---- Version caches ----------------------------------------------------------------------

// One cached answer of IsOSVersionOrLater: 0 not asked yet, 1 false, 2 true.
struct CVersionCache
{
    UINT major;
    UINT minor;
    std::atomic<int> state{0};

    // Needs no lock: two threads that both find 0 both ask the system, get the same answer and
    // store the same value.
    bool Get()
    {
        int s = state.load(std::memory_order_acquire);
        if (s == 0) {
            s = IsOSVersionOrLater(major, minor) ? 2 : 1;
            state.store(s, std::memory_order_release);
        }
        return s == 2;
    }
};

CVersionCache g_xpOrLater{5, 1};
CVersionCache g_vistaOrLater{6, 0};
CVersionCache g_win10OrLater{10, 0};

// Puts the caches back to "not asked", so the next Get queries the platform again. A new
// CVersionCache object must be added here, or it keeps its old answer across a reset.
void ResetVersionCaches()
{
    g_xpOrLater.state.store(0);
    g_vistaOrLater.state.store(0);
    g_win10OrLater.state.store(0);
}

// The comma expression registers the hook during static initialization; the bool merely carries
// that call.
const bool kRegistered = (PlvAddResetHook(&ResetVersionCaches), true);

// ---- Small helpers ------------------------------------------------------------------------

// How far a parent chain is followed at most; real chains are a few windows deep.
constexpr int kMaxWindowDepth = 256;
// Window titles, the localized title and folder texts are read into buffers of this size.
constexpr int kTextChars = 260;
constexpr size_t kMaxModulePathChars = 520;

// String identifiers of the title inside the printer UI's resources. The classic one goes with the
// language override and version types 1 to 3, the other with types 4 and 5.
constexpr UINT kTitleIdClassic = 18026;
constexpr UINT kTitleIdMui = 15382;
// A title read through the MUI identifier starts with three characters that are not part of it.
constexpr size_t kMuiTitlePrefixChars = 3;

// The built-in printing-defaults titles, in the order they are tried.
constexpr const char16_t* kBuiltinTitles[] = {u"標準の設定", u"Printing Defaults"};
// The temporary-folder templates, in the order they are tried.
constexpr const char16_t* kTempTemplates[] = {u"%TMP%\\", u"%TEMP%\\", u"%windir%\\"};

// Start value of a result whose function may turn out not to exist: it makes "not found" look like
// a failed call.
constexpr HRESULT kCallFailed = E_FAIL;

std::u16string SystemDirectory()
{
    WCHAR buffer[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a count of MAX_PATH or
    // more means that no usable path was written.
    return n > 0 && n < MAX_PATH ? std::u16string(buffer, n) : std::u16string();
}

std::u16string WindowsDirectory()
{
    WCHAR buffer[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::u16string(buffer, n) : std::u16string();
}

std::u16string Ascii(const char* text)
{
    std::u16string out;
    while (*text) out.push_back(static_cast<char16_t>(*text++));
    return out;
}

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) { return PlvEqualsNoCase(a, b); }

// The leading decimal number of a text, as the C library's integer conversion reads it:
// leading blanks and a sign accepted, reading stops at the first non-digit, no digits give 0.
long long LeadingDecimal(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    // The sign is consumed whichever it is, but only a minus sets the flag.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long n = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Tested before the multiplication, so n ends at about 10^13 at most and cannot overflow.
        if (n > 1'000'000'000'000LL) break; // far beyond any code we compare with
        n = n * 10 + (text[i] - u'0');
    }
    return negative ? -n : n;
}

unsigned long LeadingHex(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    // The optional prefix is skipped; "0x" with nothing behind it gives 0.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
    unsigned long n = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        // Another digit would push the value past 32 bits, so reading stops and the rest is
        // ignored. Leading zeros cost nothing: "00000411" gives 0x411.
        if (n > 0x0FFFFFFFul) break;
        n = n * 16 + digit;
    }
    return n;
}

std::u16string WindowText(HWND window)
{
    WCHAR buffer[kTextChars + 1] = {};
    const int n = GetWindowTextW(window, buffer, kTextChars + 1);
    // A window without a text and a failed call both return 0 and give an empty text.
    return std::u16string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// The file name of a module path without its folder and extension.
std::u16string FileTitle(std::u16string_view path)
{
    // "C:\\Windows\\System32\\SHELL32.dll" gives "SHELL32". Cutting the folder first keeps a dot
    // in a folder name from being taken for the extension.
    const size_t slash = path.find_last_of(u"\\/:");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string_view::npos) name = name.substr(0, dot);
    return std::u16string(name);
}

// The occurrence rule: when the driver name itself holds the title, the window title must hold
// it a second time after the first occurrence; otherwise one occurrence suffices.
bool TitleOccurs(std::u16string_view text, std::u16string_view title, LPCWSTR driverName)
{
    // An empty title would be found at position 0 of any text and so match every window.
    if (title.empty()) return false;
    const size_t first = text.find(title);
    if (first == std::u16string_view::npos) return false;
    // With the driver name "Printing Defaults X", a window text "Printing Defaults X" has one hit
    // that comes from the name itself and is refused. The search for the second hit starts at 17,
    // behind the first.
    if (driverName && std::u16string_view(driverName).find(title) != std::u16string_view::npos) {
        const size_t after = first + title.size();
        if (after > text.size()) return false;
        return text.find(title, after) != std::u16string_view::npos;
    }
    return true;
}

// The first preferred UI language of the user by name, through the function bound from
// "Kernel32.dll" at run time (older systems do not have it).
bool FirstPreferredUiLanguage(std::u16string& language)
{
    using PFN_GetUserPreferredUILanguages = BOOL (*)(DWORD, PULONG, PZZWSTR, PULONG);
    HMODULE kernel = LoadLibraryW(u"Kernel32.dll");
    if (!kernel) return false;
    bool ok = false;
    const FARPROC proc = GetProcAddress(kernel, "GetUserPreferredUILanguages");
    if (proc) {
        // FARPROC has a different signature, so the cast passes through a neutral function type.
        // The signature declared above must match the real function, as nothing checks it.
        const auto fn = reinterpret_cast<PFN_GetUserPreferredUILanguages>(reinterpret_cast<void (*)()>(proc));
        ULONG count = 0;
        ULONG size = 0;
        // The first call, without a buffer, asks for the length of the list; the second fills it.
        if (fn(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
            // One unit more than reported stays zero, so the list ends inside the vector in any
            // case.
            std::vector<WCHAR> list(size + 1, 0);
            if (fn(MUI_LANGUAGE_NAME, &count, list.data(), &size) && count > 0 && list[0] != 0) {
                // The list holds NUL-separated names, and assigning from a pointer stops at the
                // first NUL, which picks the first language.
                language = list.data();
                ok = true;
            }
        }
    }
    FreeLibrary(kernel);
    return ok;
}

// The user's language override of the desktop, as a hexadecimal language identifier text.
bool ReadMultiUiLanguageId(std::u16string& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    WCHAR buffer[kTextChars + 1] = {};
    // In bytes, and one unit less than the buffer holds: registry data may lack its NUL, and the
    // spare zero unit then ends the text.
    DWORD size = kTextChars * sizeof(WCHAR);
    DWORD type = REG_NONE;
    const LSTATUS status =
        RegQueryValueExW(key, u"MultiUILanguageID", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return false;
    // The size came back in bytes and may include the terminator, so the text is cut at its first
    // NUL below.
    value.assign(buffer, size / sizeof(WCHAR));
    const size_t nul = value.find(u'\0');
    if (nul != std::u16string::npos) value.resize(nul);
    return true;
}

// The system printer UI's localized printing-defaults title.
bool ReadLocalizedPrintingDefaultsTitle(std::u16string& title)
{
    std::u16string folder;
    std::u16string file;
    UINT id = 0;
    std::u16string languageId;
    // The override wins over the version. Without it, types 1 to 3 read the library in the system
    // folder, and types 4 and 5 read a resource file in a subfolder named after the user's first
    // UI language.
    if (ReadMultiUiLanguageId(languageId)) {
        char hex[16];
        // Normalizes the registry text to at least four lower-case digits for the folder name:
        // "00000411" becomes "0411". A text without hex digits gives "0000".
        std::snprintf(hex, sizeof hex, "%04lx", LeadingHex(languageId));
        folder = WindowsDirectory() + u"\\MUI\\Fallback\\" + Ascii(hex) + u"\\";
        file = u"printui.dll.mui";
        id = kTitleIdClassic;
    } else {
        const int versionType = GetOSVersionType();
        if (versionType >= 1 && versionType <= 3) {
            folder = SystemDirectory() + u"\\";
            file = u"printui.dll";
            id = kTitleIdClassic;
        } else if (versionType == 4 || versionType == 5) {
            std::u16string language;
            if (!FirstPreferredUiLanguage(language)) return false;
            folder = SystemDirectory() + u"\\" + language + u"\\";
            file = u"printui.dll.mui";
            id = kTitleIdMui;
        } else {
            return false;
        }
    }
    const std::u16string path = folder + file;
    if (path.size() > kMaxModulePathChars) return false;

    // The module holds only resources: it is opened as data and none of its code runs.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return false;
    WCHAR buffer[kTextChars + 1] = {};
    const int n = LoadStringW(module, id, buffer, kTextChars + 1);
    // LoadStringW has copied the string into the local buffer, so the module can go before the
    // text is used.
    FreeLibrary(module);
    if (n <= 0) return false;
    std::u16string text(buffer, static_cast<size_t>(n));
    if (id == kTitleIdMui) {
        // A string too short to hold anything past its prefix gives no title (an empty title
        // would match every sheet).
        if (text.size() <= kMuiTitlePrefixChars) return false;
        // The size test above guarantees that at least one character remains.
        text.erase(0, kMuiTitlePrefixChars);
    }
    title = std::move(text);
    return true;
}

// The title check of a document sheet that may be the printing-defaults sheet.
bool IsPrintingDefaultsSheet(HWND window, LPCWSTR driverName, int* match)
{
    // The text of the highest window in the chain that still has a parent.
    std::u16string text;
    HWND current = window;
    // The text is read after the parent test, so the topmost window's own title is never taken. In
    // a chain A, B, C with C on top the result is B's text. A window without a parent leaves the
    // text empty, and then no title matches.
    for (int depth = 0; current && depth < kMaxWindowDepth; ++depth) {
        HWND parent = GetParent(current);
        if (!parent) break;
        text = WindowText(current);
        current = parent;
    }

    std::u16string localized;
    // The localized title is tried first and reports 3. When it cannot be read or does not occur,
    // the built-in titles follow and report 2; no match at all reports 1.
    if (ReadLocalizedPrintingDefaultsTitle(localized) && TitleOccurs(text, localized, driverName)) {
        *match = 3;
        return true;
    }
    for (const char16_t* builtin : kBuiltinTitles) {
        if (TitleOccurs(text, builtin, driverName)) {
            *match = 2;
            return true;
        }
    }
    *match = 1;
    return false;
}

// True when the top-level window above `window` belongs to the module "SHELL32".
bool IsShellWindow(HWND window)
{
    HWND top = window;
    // Unlike the walk for the title, this one ends on the topmost window itself. The depth limit
    // also ends a chain that would never run out.
    for (int depth = 0; top && depth < kMaxWindowDepth; ++depth) {
        HWND parent = GetParent(top);
        if (!parent) break;
        top = parent;
    }
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(instance, path, MAX_PATH);
    // A count equal to the buffer size means a truncated path, whose file name could not be relied
    // on.
    if (n == 0 || n >= MAX_PATH) return false;
    return FileTitle(std::u16string_view(path, n)) == u"SHELL32";
}

bool ReadUserCountryCode(long long& code)
{
    WCHAR buffer[64] = {};
    // The call returns 0 on failure; `code` then keeps the caller's value.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, 64) == 0) return false;
    code = LeadingDecimal(buffer);
    return true;
}

} // namespace

bool IsOSVersionOrLater(UINT major, UINT minor)
{
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    // The two conditions are compared as one version, major first: 10.0 satisfies a request for
    // 5.1 although its minor number is lower.
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, mask) != FALSE;
}

bool IsVistaOrLater()
{
    return g_vistaOrLater.Get();
}

// Gives 1, 2 and 3 for versions 5.0, 5.1 and 5.2, 4 for major 6, 5 from 10.0 on and 0 for the rest
// or on failure. ReadLocalizedPrintingDefaultsTitle tests these numbers in groups, so renumbering
// changes which file it opens.
int GetOSVersionType()
{
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info))) return 0;
    if (info.dwMajorVersion < 5) return 0;
    if (info.dwMajorVersion == 5) {
        switch (info.dwMinorVersion) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 0;
        }
    }
    if (info.dwMajorVersion == 6) return 4;
    return g_win10OrLater.Get() ? 5 : 0;
}

// Gives 0 below medium, 1 from medium to below high, 2 from high up, and 3 when the level cannot
// be learned. IsProtectedModeProcess relies on 0 never standing for a failure.
int GetProcessIntegrityLevel()
{
    constexpr int kUnknown = 3;
    if (!IsVistaOrLater()) return kUnknown;
    HANDLE token = nullptr;
    // A thread that impersonates has a token of its own, which takes precedence; other threads
    // have none, and the process token is used.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return kUnknown;

    int level = kUnknown;
    DWORD needed = 0;
    // This size query is expected to fail: just the insufficient-buffer error with a plausible
    // size leads on to the real read.
    if (!GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &needed) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed >= sizeof(TOKEN_MANDATORY_LABEL)) {
        std::vector<BYTE> buffer(needed);
        if (GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), needed, &needed)) {
            TOKEN_MANDATORY_LABEL label;
            // Copies the fixed head out of the byte buffer. Its Sid pointer still points into that
            // buffer, which must therefore outlive the calls below.
            std::memcpy(&label, buffer.data(), sizeof label);
            const PUCHAR count = GetSidSubAuthorityCount(label.Label.Sid);
            // The level is the last sub-authority of the SID. A count of zero has no last entry
            // and leaves the level unknown.
            const PDWORD last =
                count && *count > 0 ? GetSidSubAuthority(label.Label.Sid, *count - 1u) : nullptr;
            if (last) {
                const DWORD rid = *last;
                // Ranges, not exact values: an identifier between medium and high, such as 0x2100,
                // counts as 1.
                level = rid < SECURITY_MANDATORY_MEDIUM_RID ? 0 : rid < SECURITY_MANDATORY_HIGH_RID ? 1 : 2;
            }
        }
    }
    CloseHandle(token);
    return level;
}

bool IsProtectedModeProcess()
{
    HMODULE library = LoadLibraryExW(u"ieframe.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) return false;
    using PFN_IEIsProtectedModeProcess = HRESULT (*)(BOOL*);
    BOOL isProtected = FALSE;
    HRESULT hr = kCallFailed;
    if (const FARPROC proc = GetProcAddress(library, "IEIsProtectedModeProcess"))
        hr = reinterpret_cast<PFN_IEIsProtectedModeProcess>(reinterpret_cast<void (*)()>(proc))(&isProtected);
    FreeLibrary(library);
    // A positive answer decides at once, and a successful call without one means no. A failed call
    // or a function that was not found falls through to the integrity level, where an unknown
    // level (3) counts as not protected.
    if (isProtected) return true;
    if (SUCCEEDED(hr)) return false;
    return GetProcessIntegrityLevel() == 0;
}

int GetUIInvocationType(HWND window, LPCWSTR driverName, int kind, int* match)
{
    int ignored = 0;
    if (!match) match = &ignored;
    *match = 0;
    // Before version 5.1 the passed kind is corrected by the owner of the top window. Outside the
    // shell every kind becomes 2, so the answer is 3; inside it, 2 becomes 1 and the title
    // decides.
    if (!g_xpOrLater.Get()) {
        if (!IsShellWindow(window))
            kind = 2;
        else if (kind == 2)
            kind = 1;
    }
    switch (kind) {
    case 0:
        return 0;
    case 1:
        // The one branch that looks at titles and sets *match to a value other than 0.
        return IsPrintingDefaultsSheet(window, driverName, match) ? 1 : 2;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 10;
    }
}

bool ExpandEnvironmentFolder(std::u16string& folder)
{
    for (const char16_t* templ : kTempTemplates) {
        WCHAR buffer[kTextChars] = {};
        // An undefined variable stays in the text as written, so an unchanged result means that
        // the variable is missing and the next template is tried.
        if (ExpandEnvironmentStringsForUserW(nullptr, templ, buffer, kTextChars) &&
            std::u16string_view(buffer) != std::u16string_view(templ)) {
            // The templates' trailing backslash is kept, so a file name can be appended directly.
            // When no template expands, the caller's folder stays as it was.
            folder = buffer;
            return true;
        }
    }
    return false;
}

bool GetProcessExeName(std::u16string& name)
{
    const LPWSTR commandLine = GetCommandLineW();
    if (!commandLine) return false;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (!args) return false;
    bool ok = false;
    if (count > 0 && args[0]) {
        const std::u16string_view first(args[0]);
        const size_t slash = first.find_last_of(u'\\');
        // Copied into a string of its own because `first` looks into the argument block that
        // LocalFree releases below.
        name = std::u16string(slash == std::u16string_view::npos ? first : first.substr(slash + 1));
        ok = true;
    }
    LocalFree(args);
    return ok;
}

bool IsSplwow64Process()
{
    std::u16string name;
    // The name is the first word of the command line as the starter wrote it, with or without an
    // extension, so both spellings are compared. An unreadable name gives false.
    return GetProcessExeName(name) &&
           (EqualsNoCaseAscii(name, u"splwow64") || EqualsNoCaseAscii(name, u"splwow64.exe"));
}

bool IsSpoolerProcess()
{
    std::u16string name;
    return GetProcessExeName(name) &&
           (EqualsNoCaseAscii(name, u"spoolsv") || EqualsNoCaseAscii(name, u"spoolsv.exe"));
}

bool GetWinlogonDefaultUserName(std::u16string& name)
{
    constexpr DWORD kMaxBytes = 256;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool ok = false;
    DWORD size = 0;
    // The first query fetches just the size in bytes; an absent value, an empty one or one above
    // the limit gives false.
    if (RegQueryValueExW(key, u"DefaultUserName", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size >= 1 && size <= kMaxBytes) {
        // Twice the value's size: the text always ends inside the buffer.
        std::vector<WCHAR> buffer(size, 0);
        // The capacity is again in bytes, half of what the vector holds. A value that grew between
        // the two queries makes the second one fail instead of being cut.
        DWORD read = size;
        if (RegQueryValueExW(key, u"DefaultUserName", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(buffer.data()), &read) == ERROR_SUCCESS) {
            name = buffer.data();
            ok = true;
        }
    }
    RegCloseKey(key);
    return ok;
}

int ScaleForDpi(HDC dc, int value, int axis)
{
    // Any other index falls back to the vertical resolution, so an arbitrary device capability is
    // never used as a scale.
    if (axis != LOGPIXELSX && axis != LOGPIXELSY) axis = LOGPIXELSY;
    // 96 dots per inch is the scale of 1: at 144, 10 becomes 15. Dividing as double keeps the
    // fraction and avoids an integer overflow in the product.
    const double scaled = GetDeviceCaps(dc, axis) / 96.0 * value;
    // Converting a value outside int's range is undefined; such a product stops at the range's end.
    if (scaled >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (scaled <= static_cast<double>(INT_MIN)) return INT_MIN;
    // The fraction is dropped towards zero: 5 at 120 dots per inch is 6.25 and gives 6, and -5
    // gives -6.
    return static_cast<int>(scaled);
}

bool IsLetterCountry()
{
    long long code = 0;
    if (!ReadUserCountryCode(code)) return false;
    // The gaps matter: 55 and 593 give false, so neighbouring ranges must not be merged. An
    // unreadable country code also gives false.
    return (code >= 1 && code <= 2) || (code >= 50 && code <= 54) || (code >= 56 && code <= 59) ||
           (code >= 500 && code <= 592) || (code >= 594 && code <= 599);
}

bool IsCyrillicGreekCountry()
{
    long long code = 0;
    if (!ReadUserCountryCode(code)) return false;
    // Exact codes, not ranges. The number is compared after parsing, so leading zeros in the
    // locale text make no difference.
    return code == 7 || code == 30 || code == 359;
}

} // namespace Zqpf
