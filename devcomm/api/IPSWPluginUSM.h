#pragma once
// The SNMPv3 user plug-in: where every SNMP client of a session takes its version choice and
// its user-based security settings.

#include "devcomm/api/PSWSnmpV3Settings.h"
#include "devcomm/api/psw_export.h"

// The texts are answered as pointers into the plug-in's own members, which `set_settings`
// overwrites in place: the objects that keep them (the device option and status objects) see
// the new texts after a later `set_settings`, with the numbers they copied. A plug-in must
// outlive the objects that use it and must not be set while one of them is reading.
class PSW_EXPORT_CLASS IPSWPluginUSM
{
public:
    // The version selector (2: SNMPv3 with these settings, any other value community-based
    // requests) and the caller's record (null: every default).
    virtual void set_settings(int version, const PSWSnmpV3Settings* settings) = 0;
    // Ends the plug-in through its destructor.
    virtual void release() = 0;
    virtual int get_version() const = 0;
    virtual const char* get_user_name() const = 0;
    virtual int get_security_level() const = 0;
    virtual int get_auth_protocol() const = 0;
    virtual int get_priv_protocol() const = 0;
    virtual const char* get_auth_pass_phrase() const = 0;
    virtual const char* get_priv_pass_phrase() const = 0;
    virtual const char* get_context_name() const = 0;
    virtual ~IPSWPluginUSM() = default;
};
