#pragma once
// SNMP targets: where and how a PDU is sent.

#include <cstddef>

class CPmcByteString;
class IPmcNetworkAddress;
class IPmsSnmpTarget;

// Versions of a target.
namespace NPmsVersion {
inline constexpr int kNotSet = -1;
inline constexpr int kV1 = 0;
inline constexpr int kV2c = 1;
inline constexpr int kV3 = 2;
} // namespace NPmsVersion

// The ids under which a target's `query_interface` yields its parts.
namespace NPmsTargetId {
inline constexpr unsigned kTarget = 0;     // the IPmsSnmpTarget
inline constexpr unsigned kCommon = 1;     // the common fields (CPmsTargetFields)
inline constexpr unsigned kCommunity = 2;  // the IPmsCommunityTarget
inline constexpr unsigned kCommunity2 = 3; // the same
inline constexpr unsigned kUsm = 4;        // the IPmsUsmTarget
inline constexpr unsigned kUsm2 = 5;       // the same
} // namespace NPmsTargetId

class IPmsTargetVisitor
{
public:
    virtual int visit_community_target(IPmsSnmpTarget* target) = 0;
    virtual int visit_usm_target(IPmsSnmpTarget* target) = 0;

protected:
    ~IPmsTargetVisitor() = default;
};

// A target: the SNMP version (-1 not set, 0 v1, 1 v2c, 2 v3), the time-out of one try in
// milliseconds (-1 not set), the number of further tries, the maximum message size and the port
// used when the agent's address carries none, the agent's network address, and the security
// part: a community (IPmsCommunityTarget, v1 and v2c) or an SNMPv3 user (IPmsUsmTarget).
//
// Made by pms_create_snmp_target, pms_create_community_target and pms_create_usm_target, ended
// by `destroy`. Statuses: 0, -2 bad argument, -3 memory. No lock: a target is used by one
// thread at a time and handed over whole.
class IPmsSnmpTarget
{
public:
    // visit_community_target or visit_usm_target with this target; the visit's status.
    virtual int accept(IPmsTargetVisitor* visitor) = 0;
    virtual void destroy() = 0;
    // A community target drops its community; a user-based target does nothing.
    virtual void clear() = 0;
    // A new target of the same kind and content; a failing copy's status with null.
    virtual IPmsSnmpTarget* clone(int* status) const = 0;
    // Copies the common fields (the address as a clone), then the other's security part of this target's
    // kind; -2 for null or a target of the other kind (after the common fields were copied).
    virtual int copy_from(const IPmsSnmpTarget* other) = 0;
    // The same kind and the same security part (community, or user name, level, protocols, pass
    // phrases and context name); the common fields and the engine id are not compared.
    virtual bool equals(const IPmsSnmpTarget* other) const = 0;
    // 0 for a community target, 1 for a user-based one.
    virtual int get_kind() const = 0;
    // Stores the part named by `id` (NPmsTargetId), or null; nothing when out is null.
    virtual void query_interface(unsigned id, void** out) const = 0;
    virtual void set_version(int version) = 0;
    virtual void set_timeout(int milliseconds) = 0;
    virtual void set_retries(int retries) = 0;
    virtual void set_max_message_size(unsigned bytes) = 0;
    virtual void set_port(unsigned short port) = 0;
    virtual int get_version() const = 0;
    virtual int get_timeout() const = 0;
    virtual int get_retries() const = 0;
    virtual unsigned get_max_message_size() const = 0;
    virtual unsigned short get_port() const = 0;
    // Destroys the old address and keeps a clone of `address` (none for null); the clone's
    // status (-2 when it cannot be made).
    virtual int set_address(const IPmcNetworkAddress* address) = 0;
    // The agent's address, owned by the target, or null.
    virtual IPmcNetworkAddress* get_address() const = 0;

protected:
    ~IPmsSnmpTarget() = default;
};

// The community target's own operations. The community is a secret: it is kept only while the
// target lives, wiped when it goes, and masked in every log line meanwhile.
class IPmsCommunityTarget : public IPmsSnmpTarget
{
public:
    // A copy of the text; null leaves the community absent. -3 when memory runs out (the
    // community then absent).
    virtual int set_community(const char* text) = 0;
    // The community, or null when absent.
    virtual const char* get_community() const = 0;

protected:
    ~IPmsCommunityTarget() = default;
};

// Security levels and protocol codes of a user-based target are given meaning by the SNMPv3
// user settings and the PDU adapter; the target only keeps them.
//
// The user-based target's own operations. The pass phrases are secrets: kept only while the
// target lives, wiped when they are replaced or the target goes, masked in every log line
// meanwhile. Texts set from null become empty.
class IPmsUsmTarget : public IPmsSnmpTarget
{
public:
    static constexpr size_t kMaxUserName = 32;

    virtual const char* get_user_name() const = 0;
    virtual int get_security_level() const = 0;
    virtual int get_auth_protocol() const = 0;
    virtual int get_priv_protocol() const = 0;
    virtual const char* get_auth_pass_phrase() const = 0;
    virtual const char* get_priv_pass_phrase() const = 0;
    virtual const char* get_context_name() const = 0;
    // The engine id, owned by the target (empty until set).
    virtual const CPmcByteString* get_engine_id() const = 0;
    // -2 for more than kMaxUserName characters (nothing changes).
    virtual int set_user_name(const char* text) = 0;
    virtual int set_security_level(int level) = 0;
    virtual int set_auth_protocol(int protocol) = 0;
    virtual int set_priv_protocol(int protocol) = 0;
    // 0, or -3 when memory runs out (the phrase is then empty).
    virtual int set_auth_pass_phrase(const char* text) = 0;
    virtual int set_priv_pass_phrase(const char* text) = 0;
    virtual int set_context_name(const char* text) = 0;
    // The bytes when both bytes and length are non-zero, else empty. 0 or -3.
    virtual int set_engine_id(const void* bytes, size_t length) = 0;

protected:
    ~IPmsUsmTarget() = default;
};
