/*
 * Binds the Winsock and IP helper libraries at run time and offers their functions through two
 * tables of pointers. In each namespace load() opens the library, has set_api() fill the table and
 * publishes the handle last; api() only hands out the table, so a successful load() must come
 * first. The two bindings live for the whole process and are emptied by a reset hook.
 * CPmcWinsockScope builds on this to pair a Winsock startup with its cleanup, and the helpers at
 * the end wrap loading and freeing of libraries.
 */
#include "devcomm/transport/pmc_socket_api.h"

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/pmc_status.h"

#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/version.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Kept apart from kFailed so that a caller can tell a library that did not open from one that
// lacks a function.
constexpr int kLibraryMissing = -10;
constexpr const char* kPrimarySocketLibrary = "ws2_32.dll";
constexpr const char* kFallbackSocketLibrary = "wsock32.dll";
constexpr const char* kIpHelperLibrary = "iphlpapi.dll";

// The lambda behind `assign` captures nothing and so converts to a plain function pointer. One
// loop can then fill members of different function types.
template <typename Table> struct CPmcSlot
{
    const char* name;
    void (*assign)(Table& table, FARPROC proc);
};

// One entry of a function table: the exported name and how its slot takes the address.
#define PMC_SLOT(Table, member, exported)                                                                    \
    CPmcSlot<Table>                                                                                          \
    {                                                                                                        \
        exported, [](Table& t, FARPROC p) {                                                                  \
            t.member = reinterpret_cast<decltype(t.member)>(reinterpret_cast<void (*)()>(p));                \
        }                                                                                                    \
    }

// Each of these must be found, or the library is rejected. The last name differs from its member
// because the library exports it with two leading underscores; the FD_ISSET macro of Winsock calls
// that function.
const CPmcSlot<PmcSocketApi> kRequired[] = {
    PMC_SLOT(PmcSocketApi, WSAStartup, "WSAStartup"),
    PMC_SLOT(PmcSocketApi, WSACleanup, "WSACleanup"),
    PMC_SLOT(PmcSocketApi, WSAGetLastError, "WSAGetLastError"),
    PMC_SLOT(PmcSocketApi, socket, "socket"),
    PMC_SLOT(PmcSocketApi, bind, "bind"),
    PMC_SLOT(PmcSocketApi, htons, "htons"),
    PMC_SLOT(PmcSocketApi, ntohs, "ntohs"),
    PMC_SLOT(PmcSocketApi, getsockname, "getsockname"),
    PMC_SLOT(PmcSocketApi, gethostname, "gethostname"),
    PMC_SLOT(PmcSocketApi, gethostbyname, "gethostbyname"),
    PMC_SLOT(PmcSocketApi, getsockopt, "getsockopt"),
    PMC_SLOT(PmcSocketApi, setsockopt, "setsockopt"),
    PMC_SLOT(PmcSocketApi, inet_addr, "inet_addr"),
    PMC_SLOT(PmcSocketApi, inet_ntoa, "inet_ntoa"),
    PMC_SLOT(PmcSocketApi, sendto, "sendto"),
    PMC_SLOT(PmcSocketApi, recvfrom, "recvfrom"),
    PMC_SLOT(PmcSocketApi, select, "select"),
    PMC_SLOT(PmcSocketApi, closesocket, "closesocket"),
    PMC_SLOT(PmcSocketApi, gethostbyaddr, "gethostbyaddr"),
    PMC_SLOT(PmcSocketApi, getservbyname, "getservbyname"),
    PMC_SLOT(PmcSocketApi, htonl, "htonl"),
    PMC_SLOT(PmcSocketApi, ntohl, "ntohl"),
    PMC_SLOT(PmcSocketApi, connect, "connect"),
    PMC_SLOT(PmcSocketApi, listen, "listen"),
    PMC_SLOT(PmcSocketApi, ioctlsocket, "ioctlsocket"),
    PMC_SLOT(PmcSocketApi, recv, "recv"),
    PMC_SLOT(PmcSocketApi, send, "send"),
    PMC_SLOT(PmcSocketApi, accept, "accept"),
    PMC_SLOT(PmcSocketApi, WSAFDIsSet, "__WSAFDIsSet"),
};
// Adding or removing a slot fails the build until this count is changed with it.
static_assert(sizeof(kRequired) / sizeof(kRequired[0]) == 29, "the 29 required socket functions");

// These count as one feature: the binding is marked extended only when all three are found.
// wsock32.dll does not export them, so a binding to the fallback works without them.
const CPmcSlot<PmcSocketApi> kOptional[] = {
    PMC_SLOT(PmcSocketApi, getaddrinfo, "getaddrinfo"),
    PMC_SLOT(PmcSocketApi, getnameinfo, "getnameinfo"),
    PMC_SLOT(PmcSocketApi, freeaddrinfo, "freeaddrinfo"),
};

const CPmcSlot<PmcIpHelpApi> kIpHelper[] = {
    PMC_SLOT(PmcIpHelpApi, GetBestInterfaceEx, "GetBestInterfaceEx"),
    PMC_SLOT(PmcIpHelpApi, GetAdaptersInfo, "GetAdaptersInfo"),
    PMC_SLOT(PmcIpHelpApi, GetAdaptersAddresses, "GetAdaptersAddresses"),
};

#undef PMC_SLOT

// One binding: its table, its library handle (published last), its lock and the names it
// loads. Lives for the whole process; its end releases the library.
template <typename Table> struct CPmcBinding
{
    Table table{};
    // A non-null value tells readers that the table is complete. The release store in load() and
    // the acquire loads pair up, so a thread that sees the handle also sees the pointers written
    // before it.
    std::atomic<HMODULE> module{nullptr};
    std::atomic<bool> extended{false};
    CPmcCriticalSection lock;
    // An empty fallback means that no second library is tried.
    std::string primary, fallback;

    CPmcBinding(const char* first, const char* second) : primary(first), fallback(second ? second : "") {}
    ~CPmcBinding()
    {
        if (HMODULE m = module.load()) pmc_free_library(m, 0);
    }
};

// The static is built on the first call, and the language guarantees that this happens once even
// with several threads.
CPmcBinding<PmcSocketApi>& SocketBinding()
{
    static CPmcBinding<PmcSocketApi> binding(kPrimarySocketLibrary, kFallbackSocketLibrary);
    return binding;
}

CPmcBinding<PmcIpHelpApi>& IpHelpBinding()
{
    static CPmcBinding<PmcIpHelpApi> binding(kIpHelperLibrary, nullptr);
    return binding;
}

// The lock keeps a concurrent load() out, but api() takes no lock, so no thread may be calling
// through the table at this time. Afterwards the binding is as new and the next load() opens the
// library again.
template <typename Table> void Unbind(CPmcBinding<Table>& b)
{
    CPmcLockGuard guard(b.lock);
    if (HMODULE m = b.module.exchange(nullptr)) pmc_free_library(m, 0);
    b.table = Table{};
    b.extended = false;
}

// The initializer runs for its side effect of registering the hook. The hook unbinds first and
// then restores the default names, so that names set by a test do not reach the next load(). The
// IP helper has no fallback to restore, as nothing changes it.
const bool g_resetHook = [] {
    PlvAddResetHook([] {
        Unbind(SocketBinding());
        Unbind(IpHelpBinding());
        SocketBinding().primary = kPrimarySocketLibrary;
        SocketBinding().fallback = kFallbackSocketLibrary;
        IpHelpBinding().primary = kIpHelperLibrary;
    });
    return true;
}();

void LogMissing(const char* scope, const char* name)
{
    // Read before anything else, since the logging calls may overwrite the thread's last error.
    const DWORD error = GetLastError();
    g_pmcSocketLog.get()->log(NPmcLogLevel::kError, "[%s] fail GetProcAddress \"%s\": GetLastError()=%d",
                              scope, name, static_cast<int>(error));
}

int Startup(WORD version, const char* versionText)
{
    // The table holds null pointers until this succeeds, so WSAStartup cannot be reached before
    // it. A load failure is passed on unchanged, which keeps the missing-library status visible to
    // the caller.
    const int bound = NPmcSocketAPI::load();
    if (bound != NPmcStatus::kOk) return bound;
    WSADATA data;
    if (NPmcSocketAPI::api().WSAStartup(version, &data) != 0) {
        g_pmcSocketLog.get()->log(NPmcLogLevel::kError, "fail WSAStartup(%s). WSAGetLastError()=%d",
                                  versionText, NPmcSocketAPI::api().WSAGetLastError());
        return NPmcStatus::kFailed;
    }
    return NPmcStatus::kOk;
}

} // namespace

namespace NPmcSocketAPI {

// Does not load anything: before a successful load() the pointers in the table are null.
const PmcSocketApi& api()
{
    return SocketBinding().table;
}

// Stops at the first required function that is missing. The module stays the caller's to free,
// whatever the result.
int set_api(HMODULE module)
{
    CPmcTraceScope trace(g_pmcSocketLog, "NPmcSocketAPI::set_api");
    CPmcBinding<PmcSocketApi>& b = SocketBinding();
    for (const auto& slot : kRequired) {
        const FARPROC proc = GetProcAddress(module, slot.name);
        if (!proc) {
            LogMissing("NPmcSocketAPI::set_api", slot.name);
            return NPmcStatus::kFailed;
        }
        slot.assign(b.table, proc);
    }
    for (const auto& slot : kOptional) {
        const FARPROC proc = GetProcAddress(module, slot.name);
        if (!proc) {
            const DWORD error = GetLastError();
            // Only the two "not found" codes mean that the library lacks the function, which is a
            // normal outcome. Any other error fails the binding.
            if (error == ERROR_MOD_NOT_FOUND || error == ERROR_PROC_NOT_FOUND) {
                // An optional slot may already be set when a later one is missing, so callers
                // should ask is_extended() and not test single pointers.
                b.extended = false;
                return NPmcStatus::kOk;
            }
            LogMissing("NPmcSocketAPI::set_api", slot.name);
            return NPmcStatus::kFailed;
        }
        slot.assign(b.table, proc);
    }
    b.extended = true;
    return NPmcStatus::kOk;
}

// Repeated calls are cheap: once the handle is published, the first check returns without taking
// the lock.
int load()
{
    CPmcBinding<PmcSocketApi>& b = SocketBinding();
    if (b.module.load(std::memory_order_acquire)) return NPmcStatus::kOk;
    CPmcLockGuard guard(b.lock);
    // Another thread may have finished the binding while this one waited for the lock; without
    // this second check the library would be opened twice and one handle lost.
    if (b.module.load(std::memory_order_acquire)) return NPmcStatus::kOk;
    HMODULE module = pmc_load_library(b.primary.c_str(), 0);
    if (!module && !b.fallback.empty()) module = pmc_load_library(b.fallback.c_str(), 0);
    if (!module) return kLibraryMissing;
    const int status = set_api(module);
    if (status != NPmcStatus::kOk) {
        // Balances the load above, and with the handle still unpublished a later call starts again
        // from the beginning.
        pmc_free_library(module, 0);
        return status;
    }
    // Must stay after set_api(), because other threads use the table without the lock as soon as
    // they see this handle.
    b.module.store(module, std::memory_order_release);
    return NPmcStatus::kOk;
}

// Loads the library when needed, unlike is_loaded(), and answers false when that fails.
bool is_extended()
{
    return load() == NPmcStatus::kOk && SocketBinding().extended.load();
}

bool is_loaded()
{
    return SocketBinding().module.load(std::memory_order_acquire) != nullptr;
}

// The version word holds the major number in its low byte and the minor number in its high byte.
int startup_v1()
{
    return Startup(0x0101, "1.1");
}

int startup_v2()
{
    return Startup(0x0202, "2.2");
}

void cleanup()
{
    // Without a bound library the WSACleanup pointer is null, so the check prevents a call through
    // it.
    if (is_loaded()) api().WSACleanup();
}

// A null `primary` restores both defaults and ignores `fallback`; a given `primary` with a null
// `fallback` leaves no second choice. New names have no effect while a library is bound, since
// load() then returns early.
void set_library_names_for_test(const char* primary, const char* fallback)
{
    CPmcBinding<PmcSocketApi>& b = SocketBinding();
    CPmcLockGuard guard(b.lock);
    b.primary = primary ? primary : kPrimarySocketLibrary;
    b.fallback = primary ? (fallback ? fallback : "") : kFallbackSocketLibrary;
}

} // namespace NPmcSocketAPI

namespace NPmcIpHelpAPI {

const PmcIpHelpApi& api()
{
    return IpHelpBinding().table;
}

int set_api(HMODULE module)
{
    CPmcTraceScope trace(g_pmcSocketLog, "NPmcIpHelpAPI::set_api");
    CPmcBinding<PmcIpHelpApi>& b = IpHelpBinding();
    for (const auto& slot : kIpHelper) {
        const FARPROC proc = GetProcAddress(module, slot.name);
        // A missing function is logged but does not fail the binding, and its slot becomes null.
        // Callers must test each pointer before use, even after load() has answered kOk.
        if (!proc) LogMissing("NPmcIpHelpAPI::set_api", slot.name);
        slot.assign(b.table, proc);
    }
    return NPmcStatus::kOk;
}

int load()
{
    CPmcBinding<PmcIpHelpApi>& b = IpHelpBinding();
    if (b.module.load(std::memory_order_acquire)) return NPmcStatus::kOk;
    CPmcLockGuard guard(b.lock);
    if (b.module.load(std::memory_order_acquire)) return NPmcStatus::kOk;
    HMODULE module = pmc_load_library(b.primary.c_str(), 0);
    if (!module) return kLibraryMissing;
    const int status = set_api(module);
    if (status != NPmcStatus::kOk) {
        pmc_free_library(module, 0);
        return status;
    }
    b.module.store(module, std::memory_order_release);
    return NPmcStatus::kOk;
}

bool is_loaded()
{
    return IpHelpBinding().module.load(std::memory_order_acquire) != nullptr;
}

// A null name restores the default. As with the socket names, it counts only from the next load()
// that finds nothing bound.
void set_library_name_for_test(const char* name)
{
    CPmcBinding<PmcIpHelpApi>& b = IpHelpBinding();
    CPmcLockGuard guard(b.lock);
    b.primary = name ? name : kIpHelperLibrary;
}

} // namespace NPmcIpHelpAPI

// Any version other than kVersion11 asks for 2.2. A failure is kept in the status, as nothing is
// thrown here.
CPmcWinsockScope::CPmcWinsockScope(EVersion version)
    : m_status(version == kVersion11 ? NPmcSocketAPI::startup_v1() : NPmcSocketAPI::startup_v2())
{
}

CPmcWinsockScope::~CPmcWinsockScope()
{
    // Winsock counts startups and expects one cleanup for each that succeeded, so a failed one
    // must not be matched, or it would end another user's session.
    if (m_status == NPmcStatus::kOk) NPmcSocketAPI::cleanup();
}

// Mode 1 makes the plain attempt and mode 2 the one with the altered search path; any other mode
// tries both in that order. The caller owns the handle and releases it with pmc_free_library().
HMODULE pmc_load_library(const char* fileName, int mode)
{
    if (!fileName) return nullptr;
    if (mode == 1) return LoadLibraryA(fileName);
    if (mode == 2) return LoadLibraryExA(fileName, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    HMODULE module = LoadLibraryA(fileName);
    if (!module) module = LoadLibraryExA(fileName, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

// Mode 0 always frees. Mode 1 frees on the NT platform only and elsewhere answers TRUE with the
// library still loaded; when the platform cannot be read it frees nothing and answers FALSE, as
// does an unknown mode.
BOOL pmc_free_library(HMODULE module, int mode)
{
    if (mode == 0) return FreeLibrary(module);
    if (mode != 1) return FALSE;
    DWORD platform = 0;
    if (!pmc_get_os_platform(&platform)) return FALSE;
    return platform == VER_PLATFORM_WIN32_NT ? FreeLibrary(module) : TRUE;
}

bool pmc_get_os_platform(DWORD* platformId)
{
    OSVERSIONINFOA info;
    std::memset(&info, 0, sizeof info);
    // GetVersionExA uses this size to recognize the structure and fails if it is not set before
    // the call. On failure `platformId` is left as it was.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return false;
    *platformId = info.dwPlatformId;
    return true;
}
