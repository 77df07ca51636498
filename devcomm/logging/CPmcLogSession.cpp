/*
 * Builds one log line for a named session and hands it to each attached stream. A call is filtered
 * by the level mask first; then header, indent and message are put together in a fixed stack
 * buffer, secrets in the message are masked, and the finished text goes out. The settings are
 * atomics that can be read without the lock, while the stream list and the writing are guarded by
 * m_lock. The session only borrows its streams: clearing or deleting it leaves them alive.
 */
#include "devcomm/logging/CPmcLogSession.h"

#include "devcomm/logging/IPmcLogStream.h"
#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcOwningList.h"

#include "platform/sync.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Appends to the line being built, cutting at its end.
class CLineBuilder
{
public:
    // The limit does not count the terminating zero, so the buffer must hold limit + 1 bytes.
    // m_length never exceeds the limit, which keeps the subtraction for the remaining room from
    // wrapping.
    CLineBuilder(char* buffer, size_t limit) : m_buffer(buffer), m_limit(limit) { m_buffer[0] = '\0'; }

    void put(const char* text, size_t length)
    {
        const size_t room = m_limit - m_length;
        if (length > room) length = room;
        std::memcpy(m_buffer + m_length, text, length);
        m_length += length;
        m_buffer[m_length] = '\0';
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void blanks(size_t count)
    {
        const size_t room = m_limit - m_length;
        if (count > room) count = room;
        std::memset(m_buffer + m_length, ' ', count);
        m_length += count;
        m_buffer[m_length] = '\0';
    }

    // Formats into the rest of the buffer; true when the text was cut.
    bool format(const char* fmt, va_list arguments) __attribute__((format(printf, 2, 0)))
    {
        const size_t room = m_limit - m_length;
        // vsnprintf counts the terminating zero in its size, hence room + 1, and returns the
        // length it wanted. With room for 10 and a text of 25, 10 characters are kept and the
        // result is true; a text of exactly 10 is not cut.
        const int wanted = std::vsnprintf(m_buffer + m_length, room + 1, fmt, arguments);
        if (wanted < 0) {
            // After a formatting error the content is unspecified, so the line is ended where it
            // stood before.
            m_buffer[m_length] = '\0';
            return false;
        }
        const size_t got = static_cast<size_t>(wanted) < room ? static_cast<size_t>(wanted) : room;
        m_length += got;
        return static_cast<size_t>(wanted) > room;
    }

    size_t length() const { return m_length; }
    bool full() const { return m_length >= m_limit; }

private:
    char* m_buffer;
    size_t m_limit;
    size_t m_length = 0;
};

// Matches whole values, not bits: a combination such as error plus warning gets no tag, and the
// message then starts seven columns earlier.
const char* LevelText(unsigned level)
{
    switch (level) {
    case NPmcLogLevel::kError:
        return "Error, ";
    case NPmcLogLevel::kWarning:
        return "Warn , ";
    case NPmcLogLevel::kInformation:
        return "Info , ";
    case NPmcLogLevel::kDebug:
        return "Debug, ";
    case NPmcLogLevel::kTrace:
        return "Trace, ";
    case NPmcLogLevel::kAll:
        return "All  , ";
    default:
        return "";
    }
}

// Both forms are at least eight characters wide, the same as the blanks used when the column is
// switched off.
void PutIdentifier(CLineBuilder& line, DWORD id, int base)
{
    char text[16];
    const int n = base == 16 ? std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(id))
                             : std::snprintf(text, sizeof text, "%8d", static_cast<int>(id));
    if (n > 0)
        line.put(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
}

} // namespace

CPmcLogSession::CPmcLogSession(const char* name) : m_name(name) {}

CPmcLogSession::~CPmcLogSession() = default;

int CPmcLogSession::query_interface(const char* id, void** out)
{
    if (!id || !out) return NPmcStatus::kBadArgument;
    // The caller gets an untyped pointer, so it must be cast to exactly the interface asked for;
    // each cast selects the matching base of this object.
    if (NPmcLogId::matches(id, NPmcLogId::kObject) || NPmcLogId::matches(id, NPmcLogId::kSession)) {
        *out = static_cast<IPmcLogSession*>(this);
        return NPmcStatus::kOk;
    }
    if (NPmcLogId::matches(id, NPmcLogId::kSessionControl)) {
        *out = static_cast<IPmcLogSessionControl*>(this);
        return NPmcStatus::kOk;
    }
    *out = nullptr;
    return NPmcStatus::kNoInterface;
}

int CPmcLogSession::query_object(const char* id, void** out)
{
    return query_interface(id, out);
}
int CPmcLogSession::reserved()
{
    return NPmcStatus::kNotSupported;
}
// There is no reference count: the object is gone at once, so this suits only sessions made with
// `new`.
void CPmcLogSession::release()
{
    delete this;
}
const char* CPmcLogSession::get_name()
{
    return m_name.c_str();
}

// Also called by attach_stream while it holds m_lock, so the lock must allow its owner to enter
// again.
bool CPmcLogSession::has_stream_named(const char* name)
{
    CPmcLockGuard guard(m_lock);
    for (IPmcLogStream* s : m_streams) {
        if (std::strcmp(s->get_name(), name) == 0) return true;
    }
    return false;
}

// An index past the end gives null, which lets a caller walk the streams without knowing their
// number.
IPmcLogStream* CPmcLogSession::stream_at(size_t index)
{
    CPmcLockGuard guard(m_lock);
    return index < m_streams.size() ? m_streams[index] : nullptr;
}

int CPmcLogSession::attach_stream(IPmcLogStream* stream)
{
    if (!stream) return NPmcStatus::kBadArgument;
    CPmcLockGuard guard(m_lock);
    // A second stream of the same name is ignored with success and the first one stays, so a line
    // is not written twice to one name.
    if (has_stream_named(stream->get_name())) return NPmcStatus::kOk;
    try {
        m_streams.push_back(stream);
    } catch (const std::bad_alloc&) {
        return NPmcStatus::kNoMemory;
    }
    return NPmcStatus::kOk;
}

void CPmcLogSession::set_level_mask(unsigned mask)
{
    m_mask.store(mask, std::memory_order_relaxed);
}
unsigned CPmcLogSession::get_level_mask()
{
    return m_mask.load(std::memory_order_relaxed);
}
void CPmcLogSession::set_indent(unsigned count)
{
    m_indent.store(count, std::memory_order_relaxed);
}
unsigned CPmcLogSession::get_indent()
{
    return m_indent.load(std::memory_order_relaxed);
}

int CPmcLogSession::set_header_flags(int flags)
{
    m_headerFlags.store(flags, std::memory_order_relaxed);
    return NPmcStatus::kOk;
}

int CPmcLogSession::get_header_flags()
{
    return m_headerFlags.load(std::memory_order_relaxed);
}

int CPmcLogSession::set_number_base(int base)
{
    // PutIdentifier knows only these two forms; another value is refused and the current base
    // stays.
    if (base != 10 && base != 16) return NPmcStatus::kBadArgument;
    m_numberBase.store(base, std::memory_order_relaxed);
    return NPmcStatus::kOk;
}

int CPmcLogSession::get_number_base()
{
    return m_numberBase.load(std::memory_order_relaxed);
}
int CPmcLogSession::reserved_15(int, void*)
{
    return NPmcStatus::kNotAvailable;
}

int CPmcLogSession::log(unsigned level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int status = log_v(level, format, arguments);
    va_end(arguments);
    return status;
}

// The argument list is consumed once, and the streams share the one finished text. The result is 0
// for a filtered line or when no stream fails.
int CPmcLogSession::log_v(unsigned level, const char* format, va_list arguments)
{
    // Logging is off as delivered: a line of a level the mask leaves out returns before the
    // lock, so that the traffic paths pay nothing for their log calls.
    if ((level & m_mask.load(std::memory_order_relaxed)) == 0) return NPmcStatus::kOk;
    CPmcLockGuard guard(m_lock);
    // Tested again because another thread may have changed the mask, for example through reset,
    // while this one waited for the lock.
    if ((level & m_mask.load(std::memory_order_relaxed)) == 0) return NPmcStatus::kOk;

    char buffer[kLineLength + 1];
    CLineBuilder line(buffer, kLineLength);
    const int flags = m_headerFlags.load(std::memory_order_relaxed);
    const int base = m_numberBase.load(std::memory_order_relaxed);
    if (flags & NPmcLogHeader::kTime) {
        SYSTEMTIME st;
        GetLocalTime(&st);
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d:%03d", st.wYear,
                                    st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
        if (n > 0)
            line.put(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
    } else {
        // Same width as the formatted time, so the later columns do not move.
        line.blanks(23);
    }
    line.put(", ");
    if (flags & NPmcLogHeader::kProcess)
        PutIdentifier(line, GetCurrentProcessId(), base);
    else
        line.blanks(8);
    line.put(", ");
    if (flags & NPmcLogHeader::kThread)
        PutIdentifier(line, GetCurrentThreadId(), base);
    else
        line.blanks(8);
    line.put(", ");
    char name[24];
    // Pads short names and cuts long ones to 16 characters to keep the columns aligned.
    std::snprintf(name, sizeof name, "%-16.16s", m_name.c_str());
    line.put(name);
    line.put(", ");
    line.put(LevelText(level));
    // Multiplied in 64 bits: an indent of 1073741824 would wrap to 0 in 32 bits. The value is
    // limited before it is narrowed, and the builder then cuts it to the room left.
    const unsigned long long indent = 4ull * m_indent.load(std::memory_order_relaxed);
    line.blanks(indent < kLineLength ? static_cast<size_t>(indent) : kLineLength);

    size_t length = line.length();
    // A large indent can use up the whole line; it then goes out without a message.
    if (!line.full()) {
        const size_t messageStart = length;
        bool cut;
        if (format) {
            cut = line.format(format, arguments);
        } else {
            line.put(kNullMessage);
            cut = false;
        }
        // Masks before a stream sees the text, and only from the message on. The cut flag matters
        // because a shortened message may end in the middle of a secret.
        length = NPmcLogSecrets::mask(buffer, messageStart, line.length(), sizeof buffer, cut);
    }
    (void)length;

    int status = NPmcStatus::kOk;
    // Writing under the lock keeps this session's lines in order and makes a reset wait until the
    // line is out. A failing stream does not stop the others; the last failure is returned.
    for (IPmcLogStream* stream : m_streams) {
        const int written = stream->write_line(buffer);
        if (written != NPmcStatus::kOk) status = written;
    }
    return status;
}

void CPmcLogSession::reset()
{
    CPmcLockGuard guard(m_lock);
    m_streams.clear();
    m_mask.store(0, std::memory_order_relaxed);
    m_indent.store(0, std::memory_order_relaxed);
    m_headerFlags.store(NPmcLogHeader::kDefault, std::memory_order_relaxed);
    m_numberBase.store(10, std::memory_order_relaxed);
}

// Without bit 1 the object is only cleared and remains usable, which suits a session that was not
// made with `new`.
void CPmcLogSession::destroy(int flags)
{
    reset();
    if (flags & 1) delete this;
}

// Copies the pointers, so the caller can go through them without holding the session's lock. The
// list borrows the streams, and destroying it must leave them alone.
IPmcOwningList<IPmcLogStream>* CPmcLogSession::snapshot_streams(int* status)
{
    IPmcOwningList<IPmcLogStream>* list = pmc_create_borrowing_list<IPmcLogStream>(status);
    if (!list) return nullptr;
    CPmcLockGuard guard(m_lock);
    for (IPmcLogStream* s : m_streams) {
        const int pushed = list->push_back(s);
        if (pushed != NPmcStatus::kOk) {
            // A partial list is never handed out: it is destroyed and the caller gets null with
            // the status of the failed step.
            list->destroy();
            if (status) *status = pushed;
            return nullptr;
        }
    }
    return list;
}
