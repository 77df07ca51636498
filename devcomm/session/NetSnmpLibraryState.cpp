#include "devcomm/session/NetSnmpLibraryState.h"

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/netsnmp_library.h"
#include "devcomm/transport/pmc_socket_api.h"

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/wincrypt.h"

#include <algorithm>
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

} // namespace

CPmcNetSnmpOperation::CPmcNetSnmpOperation()
{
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
