#pragma once
// The framework's owner of one critical section.

#include "platform/sync.h"

namespace Zqpf {

// Owns one critical section for its whole life: initialised by the constructor, deleted by
// the destructor. The process-wide locks of the plug-ins are objects of this class with
// static storage (constructed by the module's static initialisation, before any entry point
// runs, and destroyed at unload); other objects hold one as a member.
//
// There is no lock or unlock operation: users enter and leave `m_cs` with EnterCriticalSection
// and LeaveCriticalSection around the data it guards, or hold a CCriticalSection2Guard for a
// scope. The section is
// recursive: the owning thread may enter again and must leave as often as it entered. Not
// copyable or movable, since the section's storage must not change its address.
class CCriticalSection2
{
public:
    CCriticalSection2() { InitializeCriticalSection(&m_cs); }
    virtual ~CCriticalSection2() { DeleteCriticalSection(&m_cs); }

    CCriticalSection2(const CCriticalSection2&) = delete;
    CCriticalSection2& operator=(const CCriticalSection2&) = delete;

    CRITICAL_SECTION m_cs;
};

// Holds a CCriticalSection2 from construction to the end of the scope.
class CCriticalSection2Guard
{
public:
    explicit CCriticalSection2Guard(CCriticalSection2& cs) : m_cs(cs) { EnterCriticalSection(&m_cs.m_cs); }
    ~CCriticalSection2Guard() { LeaveCriticalSection(&m_cs.m_cs); }

    CCriticalSection2Guard(const CCriticalSection2Guard&) = delete;
    CCriticalSection2Guard& operator=(const CCriticalSection2Guard&) = delete;

private:
    CCriticalSection2& m_cs;
};

} // namespace Zqpf
