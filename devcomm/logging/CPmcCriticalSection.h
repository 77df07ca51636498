#pragma once
// The library's owner of one critical section, and a guard for a scope.

#include "platform/sync.h"

// Owns one recursive critical section from construction to destruction. Not copyable or
// movable, since the section's storage must not change its address.
class CPmcCriticalSection
{
public:
    CPmcCriticalSection() { InitializeCriticalSection(&m_cs); }
    ~CPmcCriticalSection() { DeleteCriticalSection(&m_cs); }
    CPmcCriticalSection(const CPmcCriticalSection&) = delete;
    CPmcCriticalSection& operator=(const CPmcCriticalSection&) = delete;

    void enter() { EnterCriticalSection(&m_cs); }
    void leave() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};

// Holds a CPmcCriticalSection from construction to the end of the scope.
class CPmcLockGuard
{
public:
    explicit CPmcLockGuard(CPmcCriticalSection& cs) : m_cs(cs) { m_cs.enter(); }
    ~CPmcLockGuard() { m_cs.leave(); }
    CPmcLockGuard(const CPmcLockGuard&) = delete;
    CPmcLockGuard& operator=(const CPmcLockGuard&) = delete;

private:
    CPmcCriticalSection& m_cs;
};
