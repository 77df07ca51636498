#include "devcomm/session/NetSnmpLibraryState.h"

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/netsnmp_library.h"
#include "devcomm/transport/pmc_socket_api.h"

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/wincrypt.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Held across each whole operation; recursive, so a test may hold an operation around one.
CPmcCriticalSection& OperationLock()
{
    static CPmcCriticalSection lock;
    return lock;
}

// Everything below is touched only with the operation lock held.
int g_useCount = 0;
std::vector<void*> g_sessions;
HMODULE g_crypto = nullptr;
const char16_t* g_cryptoName = u"advapi32.dll";

using PFN_ACQUIRE = BOOL (*)(HCRYPTPROV*, LPCWSTR, LPCWSTR, DWORD, DWORD);
using PFN_RELEASE = BOOL (*)(HCRYPTPROV, DWORD);

// The provider is bound once: its module loaded and a verify context opened and closed, which
// shows it answers. A failure stays unbound, so the next operation tries again.
int BindCryptoProvider()
{
    if (g_crypto) return NPmcStatus::kOk;
    HMODULE module = LoadLibraryW(g_cryptoName);
    if (!module) return NPmcStatus::kOpenFailed;
    auto acquire = reinterpret_cast<PFN_ACQUIRE>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "CryptAcquireContextW")));
    auto release = reinterpret_cast<PFN_RELEASE>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "CryptReleaseContext")));
    HCRYPTPROV provider = 0;
    if (!acquire || !release || !acquire(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        FreeLibrary(module);
        return NPmcStatus::kOpenFailed;
    }
    release(provider, 0);
    g_crypto = module;
    return NPmcStatus::kOk;
}

// What a keep holds, per thread: its depth, the operation taken at the first SNMPv3 request,
// and the sessions and keys kept under their names.
struct CKeepState
{
    int depth = 0;
    bool engaging = false;
    CPmcNetSnmpOperation* held = nullptr;
    std::unordered_map<std::string, void*> sessions;
    std::unordered_map<std::string, std::string> keys;
};
thread_local CKeepState t_keep;

void Wipe(const std::string& text)
{
    if (!text.empty()) NPmcLogSecrets::wipe(const_cast<char*>(text.data()), text.size());
}

} // namespace

CPmcNetSnmpKeep::CPmcNetSnmpKeep()
{
    ++t_keep.depth;
}

CPmcNetSnmpKeep::~CPmcNetSnmpKeep()
{
    CKeepState& keep = t_keep;
    if (--keep.depth > 0) return;
    // The kept sessions are adopted ones: the held operation's end closes them.
    keep.sessions.clear();
    for (auto& entry : keep.keys) {
        Wipe(entry.first);
        Wipe(entry.second);
    }
    keep.keys.clear();
    delete keep.held;
    keep.held = nullptr;
}

CPmcNetSnmpOperation::CPmcNetSnmpOperation()
{
    CKeepState& keep = t_keep;
    if (keep.depth > 0 && !keep.held && !keep.engaging) {
        // The keep's own hold, taken before this one, outlasts it.
        keep.engaging = true;
        auto* held = new (std::nothrow) CPmcNetSnmpOperation;
        keep.engaging = false;
        if (held && held->status() == NPmcStatus::kOk)
            keep.held = held;
        else
            delete held;
    }
    OperationLock().enter();
    if (g_useCount++ > 0) return; // a test's operation around this one: the library is ready
    m_status = NPmcSocketAPI::load();
    if (m_status == NPmcStatus::kOk) m_status = BindCryptoProvider();
    NPmcNetSnmp::start_library((PlvMachineRoot() + "/var/plvcomm/snmp").c_str());
}

CPmcNetSnmpOperation::~CPmcNetSnmpOperation()
{
    if (--g_useCount == 0) {
        for (void* session : g_sessions) NPmcNetSnmp::close_session(session);
        g_sessions.clear();
        NPmcNetSnmp::clear_library();
    }
    OperationLock().leave();
}

namespace NPmcNetSnmpState {

bool keeping()
{
    return t_keep.depth > 0;
}

void* kept_session(const std::string& key)
{
    CKeepState& keep = t_keep;
    if (!keep.held) return nullptr;
    const auto found = keep.sessions.find(key);
    return found != keep.sessions.end() ? found->second : nullptr;
}

bool keep_session(const std::string& key, void* session)
{
    CKeepState& keep = t_keep;
    if (!keep.held || !session) return false;
    try {
        keep.sessions[key] = session;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void drop_session(void* session)
{
    CKeepState& keep = t_keep;
    for (auto it = keep.sessions.begin(); it != keep.sessions.end(); ++it) {
        if (it->second == session) {
            Wipe(it->first);
            keep.sessions.erase(it);
            return;
        }
    }
}

bool kept_key(const std::string& id, unsigned char* key, size_t room, size_t* length)
{
    CKeepState& keep = t_keep;
    if (!keep.held) return false;
    const auto found = keep.keys.find(id);
    if (found == keep.keys.end() || found->second.size() > room) return false;
    std::memcpy(key, found->second.data(), found->second.size());
    *length = found->second.size();
    return true;
}

void keep_key(const std::string& id, const unsigned char* key, size_t length)
{
    CKeepState& keep = t_keep;
    if (!keep.held) return;
    try {
        std::string& kept = keep.keys[id];
        Wipe(kept);
        kept.assign(reinterpret_cast<const char*>(key), length);
    } catch (const std::bad_alloc&) {
    }
}

void adopt_session(void* session)
{
    CPmcLockGuard guard(OperationLock());
    if (session) g_sessions.push_back(session);
}

void forget_session(void* session)
{
    CPmcLockGuard guard(OperationLock());
    g_sessions.erase(std::remove(g_sessions.begin(), g_sessions.end(), session), g_sessions.end());
}

int use_count()
{
    CPmcLockGuard guard(OperationLock());
    return g_useCount;
}

size_t open_sessions()
{
    CPmcLockGuard guard(OperationLock());
    return g_sessions.size();
}

void set_crypto_module_for_test(const char16_t* name)
{
    CPmcLockGuard guard(OperationLock());
    if (g_crypto) FreeLibrary(g_crypto);
    g_crypto = nullptr;
    g_cryptoName = name ? name : u"advapi32.dll";
}

} // namespace NPmcNetSnmpState
