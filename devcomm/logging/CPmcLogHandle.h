#pragma once
// Static handles of the named logs that many functions use, and the enter/exit tracer.

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/logging/IPmcLogSession.h"
#include "devcomm/snmp/CPmcText.h"

#include <atomic>

// A static object for one named log. `get` looks the session up once, under the handle's own
// lock, and afterwards answers the cached pointer without locking; when the process's log
// manager has been reset or ended meanwhile (pmc_log_generation changed) it looks it up anew,
// so a handle never answers a released session. Never null.
class CPmcLogHandle
{
public:
    explicit CPmcLogHandle(const char* name);
    CPmcLogHandle(const CPmcLogHandle&) = delete;
    CPmcLogHandle& operator=(const CPmcLogHandle&) = delete;

    IPmcLogSession* get();
    const char* name() const { return m_name.c_str(); }

private:
    CPmcCriticalSection m_lock;
    CPmcText m_name;
    std::atomic<IPmcLogSession*> m_session{nullptr};
    std::atomic<unsigned> m_generation{0};
};

// The log of the socket interfaces, the datagram socket and the local interfaces.
extern CPmcLogHandle g_pmcSocketLog;
// The log of the codec, the trap session and observer, and the request sessions.
extern CPmcLogHandle g_pmcSnmpLog;

// A local object of a traced function: writes "[<function>] enter." at construction and
// "[<function>] exit." at the end of the scope, both at the trace level (16). `function` is
// kept as a pointer (a literal such as "NPmcSocketAPI::set_api") and copied into the lines as
// it is.
class CPmcTraceScope
{
public:
    CPmcTraceScope(CPmcLogHandle& handle, const char* function);
    ~CPmcTraceScope();
    CPmcTraceScope(const CPmcTraceScope&) = delete;
    CPmcTraceScope& operator=(const CPmcTraceScope&) = delete;

private:
    const char* m_function;
    IPmcLogSession* m_session;
};
