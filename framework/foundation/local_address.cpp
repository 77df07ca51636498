/*
 * Finds one address of the local machine by looking up its own host name through a socket library
 * that is loaded by name for each call. Both finders take the same path: load the library, bind
 * every function they need, start it, read the host name, look it up and choose from the list,
 * returning a kAddr code and filling the answer only on kAddrOk. The public functions turn that
 * into 1 or 0 and copy the text out. The module name is the one piece of shared mutable state;
 * scoped objects hold the library and the lists, so early returns clean up too.
 */
#include "framework/foundation/local_address.h"

#include "platform/module.h"
#include "platform/reset.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace Zqpf {

namespace {

namespace ws = winsock;

constexpr const WCHAR* kSocketLibrary = u"Ws2_32";
constexpr int kHostNameBytes = 260;
constexpr DWORD kNumericHostBytes = 1025;
constexpr size_t kIPv4TextBytes = 16;
constexpr size_t kIPv6TextBytes = 33;

// Read whenever a CSocketLibrary is constructed. It keeps the caller's pointer, not a copy of the
// name, so a name set for a test must stay valid until it is replaced.
const WCHAR* g_socketLibrary = kSocketLibrary;

// Exists for the side effect of its initializer, which registers the hook during static
// initialization.
const bool g_resetHook = [] {
    PlvAddResetHook([] { g_socketLibrary = kSocketLibrary; });
    return true;
}();

// Leaves *proc null when the module has no such function, so a chain of calls stops at the first
// missing name. T must be a function pointer type.
template <typename T> bool Bind(HMODULE module, const char* name, T* proc)
{
    // Through void (*)(), the generic function pointer type, as the casts of bound entries go.
    *proc = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    return *proc != nullptr;
}

// The loaded socket library, started for version 2.2; cleans up and releases it when it ends,
// so that the library never stays loaded.
class CSocketLibrary
{
public:
    CSocketLibrary() : m_module(LoadLibraryW(g_socketLibrary)) {}
    ~CSocketLibrary()
    {
        // The order matters: m_cleanup points into the module, so it must run before FreeLibrary
        // can unload it.
        if (m_started) m_cleanup();
        if (m_module) FreeLibrary(m_module);
    }
    CSocketLibrary(const CSocketLibrary&) = delete;
    CSocketLibrary& operator=(const CSocketLibrary&) = delete;

    HMODULE Module() const { return m_module; }

    // Binds WSAStartup and WSACleanup; false when the library or either is missing.
    bool BindStartup()
    {
        // The module is tested first, so nothing is looked up in a library that did not load.
        // Start() calls m_startup unchecked and therefore needs this to have returned true.
        return m_module && Bind(m_module, "WSAStartup", &m_startup) &&
               Bind(m_module, "WSACleanup", &m_cleanup);
    }

    // Starts the library asking for 2.2; false when that fails or answers another version. A
    // start that succeeded is always cleaned up, whatever version it gave.
    bool Start()
    {
        ws::WSADATA data{};
        if (m_startup(ws::kVersion22, &data) != 0) return false;
        // Set before the version is compared: an answer of 0x0101 makes Start() return false, but
        // the destructor still has a start to balance.
        m_started = true;
        return data.wVersion == ws::kVersion22;
    }

private:
    HMODULE m_module;
    ws::PFN_WSAStartup m_startup = nullptr;
    ws::PFN_WSACleanup m_cleanup = nullptr;
    bool m_started = false;
};

bool HostName(ws::PFN_gethostname gethostname, char (&name)[kHostNameBytes])
{
    std::memset(name, 0, sizeof name);
    if (gethostname(name, kHostNameBytes) != 0) return false;
    // Terminates the name even if the library filled all 260 bytes.
    name[kHostNameBytes - 1] = 0;
    return true;
}

// Copies the answer (at most `capacity` - 1 characters) and its NUL.
void CopyOut(const std::string& answer, char* text, size_t capacity)
{
    // With capacity 16, a text of 15 characters is copied whole and its NUL goes to index 15; one
    // of 16 is cut to 15. The capacity must be at least 1, or the subtraction wraps.
    const size_t n = answer.size() < capacity ? answer.size() : capacity - 1;
    std::memcpy(text, answer.data(), n);
    text[n] = 0;
}

bool IsLinkLocal4(const BYTE* address)
{
    return address[0] == 169 && address[1] == 254;
}

// Everything is bound before the library is started, so a missing function gives kAddrNoLibrary
// without a start to undo.
WORD FindIPv4(std::string& answer)
{
    CSocketLibrary library;
    ws::PFN_gethostname gethostname = nullptr;
    ws::PFN_gethostbyname gethostbyname = nullptr;
    ws::PFN_inet_ntoa inet_ntoa = nullptr;
    ws::PFN_inet_addr inet_addr = nullptr;
    if (!library.BindStartup() || !Bind(library.Module(), "gethostname", &gethostname) ||
        !Bind(library.Module(), "gethostbyname", &gethostbyname) ||
        !Bind(library.Module(), "inet_ntoa", &inet_ntoa) || !Bind(library.Module(), "inet_addr", &inet_addr))
        return kAddrNoLibrary;
    if (!library.Start()) return kAddrStartupFailed;
    char name[kHostNameBytes];
    if (!HostName(gethostname, name)) return kAddrHostNameFailed;
    const ws::hostent* host = gethostbyname(name);
    if (!host) return kAddrHostUnknown;

    // The result is copied into a string at once because inet_ntoa returns a buffer that its next
    // call overwrites.
    auto dotted = [&](const BYTE* address) -> std::string {
        ws::in_addr in{};
        std::memcpy(&in.s_addr, address, sizeof in.s_addr);
        const char* text = inet_ntoa(in);
        return text ? std::string(text) : std::string();
    };
    std::string fallback;
    bool haveFallback = false, sawLoopback = false;
    // The length check guards the 4-byte copy in dotted. With another length the list is not read
    // and the result is kAddrNoneUsable.
    if (host->h_addr_list && host->h_length == 4) {
        for (char** entry = host->h_addr_list; *entry; ++entry) {
            const BYTE* address = reinterpret_cast<const BYTE*>(*entry);
            if (IsLinkLocal4(address) && !haveFallback) {
                fallback = dotted(address);
                haveFallback = true;
                continue;
            }
            const std::string text = dotted(address);
            if (text.empty()) continue;
            if (text != "127.0.0.1") {
                answer = text;
                return kAddrOk;
            }
            sawLoopback = true;
        }
    }
    if (haveFallback) {
        answer = fallback;
        return kAddrOk;
    }
    return sawLoopback ? kAddrOnlyLoopback : kAddrNoneUsable;
}

// Frees an address list of getaddrinfo when it ends.
class CAddrInfoList
{
public:
    // Must be declared after the CSocketLibrary that supplied `free`: locals end in reverse order,
    // so the list is then freed while the library is still loaded and started.
    explicit CAddrInfoList(ws::PFN_freeaddrinfo free) : m_free(free) {}
    ~CAddrInfoList()
    {
        if (m_list) m_free(m_list);
    }
    CAddrInfoList(const CAddrInfoList&) = delete;
    CAddrInfoList& operator=(const CAddrInfoList&) = delete;
    ws::ADDRINFOA** Out() { return &m_list; }
    const ws::ADDRINFOA* Get() const { return m_list; }

private:
    ws::PFN_freeaddrinfo m_free;
    ws::ADDRINFOA* m_list = nullptr;
};

// The 16 address bytes of an IPv6 entry; false for any other entry or a short address.
bool IPv6Bytes(const ws::ADDRINFOA* entry, BYTE (&bytes)[16])
{
    // The lookup by host name sets no family, so IPv4 entries arrive here too and are turned away.
    // The length check keeps the copy of bytes 8 to 23 inside the 28-byte record.
    if (entry->ai_family != ws::kAfInet6 || !entry->ai_addr || entry->ai_addrlen < sizeof(ws::sockaddr_in6))
        return false;
    std::memcpy(bytes, static_cast<const BYTE*>(entry->ai_addr) + offsetof(ws::sockaddr_in6, sin6_addr),
                sizeof bytes);
    return true;
}

bool IsExcludedLinkLocal6(const BYTE (&b)[16])
{
    static constexpr BYTE kOne[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr BYTE kFffd[16] = {0xfe, 0x80, 0,    0,    0,    0,    0,    0,
                                       0,    0,    0xff, 0xff, 0xff, 0xff, 0xff, 0xfd};
    return std::memcmp(b, kOne, 16) == 0 || std::memcmp(b, kFffd, 16) == 0;
}

WORD FindIPv6(std::string& answer)
{
    CSocketLibrary library;
    ws::PFN_gethostname gethostname = nullptr;
    ws::PFN_getaddrinfo getaddrinfo = nullptr;
    ws::PFN_getnameinfo getnameinfo = nullptr;
    ws::PFN_freeaddrinfo freeaddrinfo = nullptr;
    if (!library.BindStartup() || !Bind(library.Module(), "gethostname", &gethostname) ||
        !Bind(library.Module(), "getaddrinfo", &getaddrinfo) ||
        !Bind(library.Module(), "getnameinfo", &getnameinfo) ||
        !Bind(library.Module(), "freeaddrinfo", &freeaddrinfo))
        return kAddrNoLibrary;
    if (!library.Start()) return kAddrStartupFailed;
    char name[kHostNameBytes];
    if (!HostName(gethostname, name)) return kAddrHostNameFailed;

    ws::ADDRINFOA hints{};
    hints.ai_flags = ws::kAiPassive;
    CAddrInfoList results(freeaddrinfo);
    if (getaddrinfo(name, nullptr, &hints, results.Out()) != 0) return kAddrLookupFailed;

    // Writes `out` only on success, so a failed conversion leaves the fallback as it was.
    auto numeric = [&](const ws::ADDRINFOA* entry, std::string& out) {
        char text[kNumericHostBytes] = {};
        if (getnameinfo(entry->ai_addr, static_cast<int>(entry->ai_addrlen), text, kNumericHostBytes, nullptr,
                        0, ws::kNiNumericHost) != 0)
            return false;
        text[kNumericHostBytes - 1] = 0;
        out = text;
        return true;
    };
    std::string chosen, fallback;
    bool found = false, haveFallback = false, sawLoopback = false, sawExcluded = false;
    // Ends at the first address outside fe80::/16 that converts to text and is not "::1".
    // Link-local entries are merely remembered, so a global address wins even when it comes later.
    for (const ws::ADDRINFOA* entry = results.Get(); entry && !found; entry = entry->ai_next) {
        BYTE bytes[16];
        if (!IPv6Bytes(entry, bytes)) continue;
        if (bytes[0] != 0xfe || bytes[1] != 0x80) {
            std::string text;
            if (!numeric(entry, text)) continue;
            if (text != "::1") {
                chosen = text;
                found = true;
            } else {
                sawLoopback = true;
            }
        } else if (!haveFallback) {
            // Tested before conversion, so an excluded address never becomes the fallback, while a
            // usable link-local after it still can.
            if (IsExcludedLinkLocal6(bytes)) {
                sawExcluded = true;
            } else if (numeric(entry, fallback)) {
                haveFallback = true;
                sawExcluded = false;
            }
        }
    }
    if (!found) {
        // A list with no IPv6 entry sets none of the flags and gives kAddrNoneUsable.
        if (!haveFallback) return sawLoopback || sawExcluded ? kAddrOnlyLoopback : kAddrNoneUsable;
        chosen = fallback;
    }

    // The numeric text (a zone suffix included) gives back the address bytes.
    ws::ADDRINFOA numericHints{};
    // kAiNumericHost limits this call to parsing the literal, so no name lookup takes place.
    numericHints.ai_flags = ws::kAiPassive | ws::kAiNumericHost;
    numericHints.ai_family = ws::kAfInet6;
    CAddrInfoList parsed(freeaddrinfo);
    if (getaddrinfo(chosen.c_str(), nullptr, &numericHints, parsed.Out()) != 0 || !parsed.Get())
        return kAddrLookupFailed;
    BYTE bytes[16];
    if (!IPv6Bytes(parsed.Get(), bytes)) return kAddrLookupFailed;
    char hex[kIPv6TextBytes] = {};
    // Each round writes two digits and a NUL that the next round overwrites. The last one starts
    // at hex[30] and puts its NUL at hex[32], the end of the 33-byte buffer.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    answer.assign(hex, 32);
    return kAddrOk;
}

} // namespace

// The answer is the finder's own string, so it outlives the library, which is already released
// when the text is copied out.
int GetLocalIPv4Address(char* text, WORD* error)
{
    std::string answer;
    *error = FindIPv4(answer);
    if (*error != kAddrOk) {
        text[0] = 0;
        return 0;
    }
    CopyOut(answer, text, kIPv4TextBytes);
    return 1;
}

int GetLocalIPv6Address(char* text, WORD* error)
{
    std::string answer;
    *error = FindIPv6(answer);
    if (*error != kAddrOk) {
        text[0] = 0;
        return 0;
    }
    CopyOut(answer, text, kIPv6TextBytes);
    return 1;
}

void SetSocketLibraryForTest(const WCHAR* moduleName)
{
    g_socketLibrary = moduleName ? moduleName : kSocketLibrary;
}

} // namespace Zqpf
