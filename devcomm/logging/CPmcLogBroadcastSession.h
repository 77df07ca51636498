#pragma once
// The broadcast session "All".

#include "devcomm/logging/CPmcLogSession.h"

#include <vector>

// "All" holds the settings and streams that every session takes over when the log manager
// creates it, and passes every later setting and stream on to all of them: `set_level_mask`
// (31) on "All" makes every session, existing or created later, write every level, and a stream
// attached to "All" receives the lines of every session. It does not log itself (-6).
//
// It keeps its settings and streams in an inner session named "All" and uses that session's
// lock for its own operations; the members' setters and attaches run inside that lock (lock
// order: "All", then the member). A member of the log manager: `release` does nothing, and its
// control's `destroy` clears it without deleting it.
class CPmcLogBroadcastSession final : public IPmcLogSession, public IPmcLogSessionGroup
{
public:
    CPmcLogBroadcastSession();
    CPmcLogBroadcastSession(const CPmcLogBroadcastSession&) = delete;
    CPmcLogBroadcastSession& operator=(const CPmcLogBroadcastSession&) = delete;
    ~CPmcLogBroadcastSession();

    // IPmcLogSession
    int query_interface(const char* id, void** out) override;
    int query_object(const char* id, void** out) override;
    int reserved() override;
    void release() override {}
    const char* get_name() override;
    int attach_stream(IPmcLogStream* stream) override;
    void set_level_mask(unsigned mask) override;
    unsigned get_level_mask() override;
    void set_indent(unsigned count) override;
    unsigned get_indent() override;
    // Stores any flags and passes them on; 0.
    int set_header_flags(int flags) override;
    int get_header_flags() override;
    // Stores any value (no test for 10 or 16) and passes it on; 0.
    int set_number_base(int base) override;
    int get_number_base() override;
    int reserved_15(int value, void* data) override;
    int log(unsigned level, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    int log_v(unsigned level, const char* format, va_list arguments) override;

    // IPmcLogSessionGroup
    int add_member(IPmcLogSession* session) override;
    IPmcLogSession* remove_member(IPmcLogSession* session) override;

    // Empties the member list, detaches the streams and restores the defaults.
    void reset();

private:
    class CControl final : public IPmcLogSessionControl
    {
    public:
        explicit CControl(CPmcLogBroadcastSession& owner) : m_owner(owner) {}
        void destroy(int) override { m_owner.reset(); }
        void reset() override { m_owner.reset(); }

    private:
        CPmcLogBroadcastSession& m_owner;
    };

    CPmcLogSession m_inner;
    CControl m_control;
    std::vector<IPmcLogSession*> m_members; // guarded by m_inner's lock
    // Its own number base: "All" keeps any value, which its inner session would refuse.
    int m_numberBase = 10; // guarded by m_inner's lock
};
