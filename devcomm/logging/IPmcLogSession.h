#pragma once
// The log session interfaces: what a log name stands for.

#include "devcomm/logging/IPmcObject.h"

#include <cstdarg>

class IPmcLogStream;

// Log levels: bit values, of which a session keeps a mask. A line of level L is written only
// when L AND the mask is not 0.
namespace NPmcLogLevel {
inline constexpr unsigned kError = 1;
inline constexpr unsigned kWarning = 2;
inline constexpr unsigned kInformation = 4;
inline constexpr unsigned kDebug = 8;
inline constexpr unsigned kTrace = 16; // enter and exit lines
inline constexpr unsigned kAll = 31;
} // namespace NPmcLogLevel

// Header flags of a line: which identifying fields it carries (the others are blanks).
namespace NPmcLogHeader {
inline constexpr int kTime = 1;
inline constexpr int kProcess = 2;
inline constexpr int kThread = 4;
inline constexpr int kDefault = 7;
} // namespace NPmcLogHeader

// A log session filters lines by level, builds each line and hands it to the streams attached
// to it. Three kinds answer it: an ordinary named session, the broadcast session "All" (which
// passes every setting and stream on to every other session and does not log itself: -6), and
// "null_session" (which does nothing and logs nothing: 0). Sessions are owned by the log manager;
// a caller never releases one it got from the manager.
//
// Lines of one session reach its streams one whole line at a time; every session is safe to
// use from any thread.
class IPmcLogSession : public IPmcObject
{
public:
    virtual const char* get_name() = 0;
    // Attaches a stream (borrowed: the session never releases it). A stream with the same
    // stream name as one already attached is ignored. 0; -2 for a null stream.
    virtual int attach_stream(IPmcLogStream* stream) = 0;
    virtual void set_level_mask(unsigned mask) = 0;
    virtual unsigned get_level_mask() = 0;
    // The number of four-space steps that precede every message.
    virtual void set_indent(unsigned count) = 0;
    virtual unsigned get_indent() = 0;
    virtual int set_header_flags(int flags) = 0;
    virtual int get_header_flags() = 0;
    // The base of the process and thread identifiers in a line: 10 or 16. Other values give -2
    // on an ordinary session and leave the base unchanged.
    virtual int set_number_base(int base) = 0;
    virtual int get_number_base() = 0;
    // Reserved: -6 on every session but "null_session" (0).
    virtual int reserved_15(int value, void* data) = 0;
    // Writes one line of `level` from a printf-style format (a null format writes a fixed
    // notice). 0, or the last failing stream's status (every stream still gets the line).
    virtual int log(unsigned level, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;
    virtual int log_v(unsigned level, const char* format, va_list arguments) = 0;

protected:
    ~IPmcLogSession() = default;
};

// Control of an ordinary session (and of the settings of "All").
class IPmcLogSessionControl
{
public:
    // Clears the session and, with bit 0 of `flags` set, deletes it.
    virtual void destroy(int flags) = 0;
    // Detaches every stream and restores the defaults: mask 0, indent 0, header flags 7,
    // number base 10. On "All" it also empties the member list first.
    virtual void reset() = 0;

protected:
    ~IPmcLogSessionControl() = default;
};

// The group interface of "All": the sessions that take over its settings and streams.
class IPmcLogSessionGroup
{
public:
    // Copies the settings of "All" (mask, header flags, number base, indent, in this order) into
    // `session`, attaches every stream of "All" to it and appends it to the members. 0 (also
    // when it is a member already); -2 for a null session; a failing attach's status, the
    // session then not a member.
    virtual int add_member(IPmcLogSession* session) = 0;
    // Takes `session` out of the members; the session, or null when it was not a member.
    virtual IPmcLogSession* remove_member(IPmcLogSession* session) = 0;

protected:
    ~IPmcLogSessionGroup() = default;
};

// The broadcast session's own interface is its group interface.
using IPmcLogBroadcastSession = IPmcLogSessionGroup;
