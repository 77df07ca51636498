#pragma once
// The do-nothing session "null_session".

#include "devcomm/logging/IPmcLogSession.h"

// Handed out wherever a session cannot be had, so that every caller always holds a session it
// can log through: every operation does nothing, logging answers 0, the getters answer the
// defaults (mask 0, number base 10). It answers the group interface with a group that does
// nothing (add_member 0, remove_member null). A member of the log manager; `release` does
// nothing. Stateless, so safe from any thread.
class CPmcNullLogSession final : public IPmcLogSession, public IPmcLogSessionGroup
{
public:
    int query_interface(const char* id, void** out) override;
    int query_object(const char* id, void** out) override;
    int reserved() override;
    void release() override {}
    const char* get_name() override { return "null_session"; }
    int attach_stream(IPmcLogStream*) override { return 0; }
    void set_level_mask(unsigned) override {}
    unsigned get_level_mask() override { return 0; }
    void set_indent(unsigned) override {}
    unsigned get_indent() override { return 0; }
    int set_header_flags(int) override { return 0; }
    int get_header_flags() override { return 0; }
    int set_number_base(int) override { return 0; }
    int get_number_base() override { return 10; }
    int reserved_15(int, void*) override { return 0; }
    int log(unsigned, const char*, ...) override { return 0; }
    int log_v(unsigned, const char*, va_list) override { return 0; }

    int add_member(IPmcLogSession*) override { return 0; }
    IPmcLogSession* remove_member(IPmcLogSession*) override { return nullptr; }
};
