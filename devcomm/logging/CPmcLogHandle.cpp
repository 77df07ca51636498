#include "devcomm/logging/CPmcLogHandle.h"

#include "devcomm/logging/CPmcLogManager.h"

CPmcLogHandle g_pmcSocketLog("socket");
CPmcLogHandle g_pmcSnmpLog("snmp");

CPmcLogHandle::CPmcLogHandle(const char* name) : m_name(name) {}

IPmcLogSession* CPmcLogHandle::get()
{
    // The session is stored before its generation, and read after it: a matching generation
    // always comes with the session that was resolved for it.
    const unsigned generation = pmc_log_generation();
    if (m_generation.load(std::memory_order_acquire) == generation) {
        if (IPmcLogSession* session = m_session.load(std::memory_order_acquire)) return session;
    }
    CPmcLockGuard guard(m_lock);
    IPmcLogSession* session = m_session.load(std::memory_order_acquire);
    if (!session || m_generation.load(std::memory_order_acquire) != generation) {
        int status = 0;
        session = pmc_get_log_manager()->get_session(m_name.c_str(), &status);
        // A failed look-up answers "null_session"; it is not kept, so the next call tries again.
        if (status != 0) return session;
        m_session.store(session, std::memory_order_release);
        m_generation.store(generation, std::memory_order_release);
    }
    return session;
}

CPmcTraceScope::CPmcTraceScope(CPmcLogHandle& handle, const char* function)
    : m_function(function ? function : ""), m_session(handle.get())
{
    (void)m_session->log(NPmcLogLevel::kTrace, "[%s] enter.", m_function);
}

CPmcTraceScope::~CPmcTraceScope()
{
    (void)m_session->log(NPmcLogLevel::kTrace, "[%s] exit.", m_function);
}
