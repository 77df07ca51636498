#pragma once
// The log manager interface: the one process-wide owner of every log session and stream.

class IPmcLogSession;
class IPmcLogSessionGroup;
class IPmcLogStream;
class IPmcLogStreamType;

// Every status out-parameter may be null. Sessions and streams handed out stay the manager's:
// a caller never releases them. Every operation is safe from any thread.
class IPmcLogManager
{
public:
    // The session of that name (exact, case-sensitive), created and registered with "All" when
    // it does not exist yet; `stream` (when not null) is attached to a new session. Never null:
    // "null_session" with -2 for a null name, -3 when no session can be made, or the status of
    // "All" when it refuses the new member.
    virtual IPmcLogSession* create_session(const char* name, IPmcLogStream* stream, int* status) = 0;
    // The group interface of the session of that name: status 0 for "All"; -1 and null for a
    // session that is no group; -6 and null when no session has that name; the do-nothing group
    // of "null_session" with -2 for a null name.
    virtual IPmcLogSessionGroup* get_group(const char* name, int* status) = 0;
    // create_session(name, null, status): what every module uses.
    virtual IPmcLogSession* get_session(const char* name, int* status) = 0;
    // The same as get_group.
    virtual IPmcLogSessionGroup* find_group(const char* name, int* status) = 0;
    // The stream of that name, opened from the stream type `type` ("stdout" or "file") when it
    // is not open yet. An open name of another type gives that type's null stream; a null
    // name gives the type's null stream (a null type meaning "stdout"); null only for a type that
    // is not registered.
    virtual IPmcLogStream* open_stream(const char* type, const char* name) = 0;
    // The open stream of that name (status 0), or the null standard stream (status 0, or -2 for
    // a null name).
    virtual IPmcLogStream* find_stream(const char* name, int* status) = 0;
    // Appends a stream type (kept, not owned). 0, -2 for null, -3. Only before streams are
    // opened: the type list is not guarded.
    virtual int add_stream_type(IPmcLogStreamType* type) = 0;
    // Releases every session and stream and returns "All" to its defaults. Sessions and streams
    // handed out before are gone; the library's log handles resolve anew.
    virtual void reset() = 0;

protected:
    ~IPmcLogManager() = default;
};
