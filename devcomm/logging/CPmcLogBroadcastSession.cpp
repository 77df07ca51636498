/*
 * Keeps one set of log settings and streams and copies each change to every member session. A
 * setter stores the value first, in the inner session or in m_numberBase, and then calls the same
 * setter on the members. A session that joins later receives the stored values and streams in
 * add_member, so both ways lead to the same state. Changes and joins run under the inner session's
 * lock, so a joining session cannot miss a change made meanwhile.
 */
#include "devcomm/logging/CPmcLogBroadcastSession.h"

#include "devcomm/logging/IPmcLogStream.h"
#include "devcomm/pmc_status.h"

#include <algorithm>
#include <new>

CPmcLogBroadcastSession::CPmcLogBroadcastSession() : m_inner("All"), m_control(*this) {}

// The members are plain pointers that this object does not own, so they are not released here.
CPmcLogBroadcastSession::~CPmcLogBroadcastSession() = default;

// The casts matter because the session and group bases may lie at different addresses, and the
// control is an object of its own. A null argument leaves *out untouched; an unknown id sets it to
// null.
int CPmcLogBroadcastSession::query_interface(const char* id, void** out)
{
    if (!id || !out) return NPmcStatus::kBadArgument;
    if (NPmcLogId::matches(id, NPmcLogId::kObject) || NPmcLogId::matches(id, NPmcLogId::kSession)) {
        *out = static_cast<IPmcLogSession*>(this);
        return NPmcStatus::kOk;
    }
    if (NPmcLogId::matches(id, NPmcLogId::kSessionControl)) {
        *out = static_cast<IPmcLogSessionControl*>(&m_control);
        return NPmcStatus::kOk;
    }
    if (NPmcLogId::matches(id, NPmcLogId::kSessionGroup) ||
        NPmcLogId::matches(id, NPmcLogId::kBroadcastSession)) {
        *out = static_cast<IPmcLogSessionGroup*>(this);
        return NPmcStatus::kOk;
    }
    *out = nullptr;
    return NPmcStatus::kNoInterface;
}

int CPmcLogBroadcastSession::query_object(const char* id, void** out)
{
    return query_interface(id, out);
}
int CPmcLogBroadcastSession::reserved()
{
    return NPmcStatus::kNotSupported;
}
const char* CPmcLogBroadcastSession::get_name()
{
    return "All";
}

int CPmcLogBroadcastSession::attach_stream(IPmcLogStream* stream)
{
    if (!stream) return NPmcStatus::kBadArgument;
    CPmcLockGuard guard(m_inner.lock());
    // Streams are told apart by name: a second stream with a name already attached is answered
    // with kOk and not attached.
    if (m_inner.has_stream_named(stream->get_name())) return NPmcStatus::kOk;
    int status = m_inner.attach_stream(stream);
    if (status != NPmcStatus::kOk) return status;
    // A member that fails does not stop the others, and nothing is undone. The status returned is
    // that of the last member that failed.
    for (IPmcLogSession* member : m_members) {
        const int attached = member->attach_stream(stream);
        if (attached != NPmcStatus::kOk) status = attached;
    }
    return status;
}

void CPmcLogBroadcastSession::set_level_mask(unsigned mask)
{
    CPmcLockGuard guard(m_inner.lock());
    m_inner.set_level_mask(mask);
    for (IPmcLogSession* member : m_members) member->set_level_mask(mask);
}

unsigned CPmcLogBroadcastSession::get_level_mask()
{
    return m_inner.get_level_mask();
}

void CPmcLogBroadcastSession::set_indent(unsigned count)
{
    CPmcLockGuard guard(m_inner.lock());
    m_inner.set_indent(count);
    for (IPmcLogSession* member : m_members) member->set_indent(count);
}

unsigned CPmcLogBroadcastSession::get_indent()
{
    return m_inner.get_indent();
}

int CPmcLogBroadcastSession::set_header_flags(int flags)
{
    CPmcLockGuard guard(m_inner.lock());
    (void)m_inner.set_header_flags(flags);
    for (IPmcLogSession* member : m_members) (void)member->set_header_flags(flags);
    return NPmcStatus::kOk;
}

int CPmcLogBroadcastSession::get_header_flags()
{
    return m_inner.get_header_flags();
}

int CPmcLogBroadcastSession::set_number_base(int base)
{
    CPmcLockGuard guard(m_inner.lock());
    // "All" keeps whatever it is given; each member keeps only a base it accepts.
    m_numberBase = base;
    for (IPmcLogSession* member : m_members) (void)member->set_number_base(base);
    return NPmcStatus::kOk;
}

int CPmcLogBroadcastSession::get_number_base()
{
    CPmcLockGuard guard(m_inner.lock());
    return m_numberBase;
}

int CPmcLogBroadcastSession::reserved_15(int, void*)
{
    return NPmcStatus::kNotAvailable;
}
int CPmcLogBroadcastSession::log(unsigned, const char*, ...)
{
    return NPmcStatus::kNotAvailable;
}
int CPmcLogBroadcastSession::log_v(unsigned, const char*, va_list)
{
    return NPmcStatus::kNotAvailable;
}

int CPmcLogBroadcastSession::add_member(IPmcLogSession* session)
{
    // "All" as its own member would make every setter call itself without end.
    if (!session || session == this) return NPmcStatus::kBadArgument;
    CPmcLockGuard guard(m_inner.lock());
    // A session that is already a member keeps its present settings; nothing is copied again.
    if (std::find(m_members.begin(), m_members.end(), session) != m_members.end()) return NPmcStatus::kOk;
    session->set_level_mask(m_inner.get_level_mask());
    (void)session->set_header_flags(m_inner.get_header_flags());
    (void)session->set_number_base(m_numberBase);
    session->set_indent(m_inner.get_indent());
    int status = NPmcStatus::kOk;
    // stream_at answers null past the last stream, which ends the loop.
    for (size_t i = 0; IPmcLogStream* stream = m_inner.stream_at(i); ++i) {
        status = session->attach_stream(stream);
        if (status != NPmcStatus::kOk) break;
    }
    // The session is not a member then, but it keeps the settings and streams it has received so
    // far; the log manager releases such a session.
    if (status != NPmcStatus::kOk) return status;
    try {
        m_members.push_back(session);
    } catch (const std::bad_alloc&) {
        return NPmcStatus::kNoMemory;
    }
    return NPmcStatus::kOk;
}

// Only takes the session off the list: it keeps its settings and streams, and releasing it is left
// to the caller. Null when it was no member.
IPmcLogSession* CPmcLogBroadcastSession::remove_member(IPmcLogSession* session)
{
    CPmcLockGuard guard(m_inner.lock());
    auto it = std::find(m_members.begin(), m_members.end(), session);
    if (it == m_members.end() || !session) return nullptr;
    m_members.erase(it);
    return session;
}

void CPmcLogBroadcastSession::reset()
{
    CPmcLockGuard guard(m_inner.lock());
    // The pointers are dropped without being used, so the log manager may release the sessions
    // before it calls this.
    m_members.clear();
    m_inner.reset();
    m_numberBase = 10;
}
