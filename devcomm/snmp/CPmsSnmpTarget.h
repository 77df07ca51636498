/*
 * Declares the two target kinds over one template base, which implements the common setters and
 * getters, the ownership of the address and the shared half of copying for whichever interface it
 * is given. The final classes add the security part: a community, or a user with protocols, pass
 * phrases and engine id. Targets read one another through query_interface and not by class, so
 * CopyFields works between different kinds. Objects come from make() and end through destroy().
 */
#pragma once
// The community and user-based SNMP targets.

#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmcSecretText.h"
#include "devcomm/snmp/CPmcText.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

// The fields every target has: the part that `query_interface` (NPmsTargetId::kCommon) yields.
struct CPmsTargetFields
{
    // CopyFields assigns this struct as a whole, so a field has to be a plain value. Anything
    // owned, as the address is, stays outside and is cloned.
    int version = -1;
    int timeout = -1;
    int retries = 0;
    unsigned maxMessageSize = 0;
    unsigned short port = 0;
};

// The common operations over the fields, for both kinds.
template <class I> class TPmsTargetBase : public I
{
public:
    void set_version(int version) override { m_fields.version = version; }
    void set_timeout(int milliseconds) override { m_fields.timeout = milliseconds; }
    void set_retries(int retries) override { m_fields.retries = retries; }
    void set_max_message_size(unsigned bytes) override { m_fields.maxMessageSize = bytes; }
    void set_port(unsigned short port) override { m_fields.port = port; }
    int get_version() const override { return m_fields.version; }
    int get_timeout() const override { return m_fields.timeout; }
    int get_retries() const override { return m_fields.retries; }
    unsigned get_max_message_size() const override { return m_fields.maxMessageSize; }
    unsigned short get_port() const override { return m_fields.port; }
    // Keeps a clone, so the caller still owns what it passed; null removes the address.
    int set_address(const IPmcNetworkAddress* address) override
    {
        IPmcNetworkAddress* copy = nullptr;
        if (address) {
            // Cloning comes before the release below. A failed clone therefore leaves the old
            // address in place, and passing the target's own address works because it is read
            // while still alive.
            const int status = address->clone(&copy);
            if (status != 0) return status;
        }
        if (m_address) m_address->release();
        m_address = copy;
        return 0;
    }
    // Lent, not given: the pointer is valid until the address is next replaced or the target ends.
    // Null when no address is set.
    IPmcNetworkAddress* get_address() const override { return m_address; }

protected:
    TPmsTargetBase() = default;
    // Protected, so code outside cannot delete a target through this base; the final classes do it
    // in destroy().
    ~TPmsTargetBase()
    {
        if (m_address) m_address->release();
    }
    // Copies the other's common fields and a clone of its address: 0, -2 when it has no common
    // fields, or the clone's status (nothing changed then).
    int CopyFields(const IPmsSnmpTarget* other)
    {
        void* fields = nullptr;
        other->query_interface(NPmsTargetId::kCommon, &fields);
        if (!fields) return -2;
        // The address goes first because cloning it can fail. The assignment after it cannot, so
        // an error leaves both the address and the fields as they were.
        const int status = set_address(other->get_address());
        if (status != 0) return status;
        m_fields = *static_cast<const CPmsTargetFields*>(fields);
        return 0;
    }
    // The part `id` common to both kinds (the target and its fields), or null.
    void* CommonPart(unsigned id) const
    {
        // Converted to the interface before it becomes void*, since the caller casts back to that
        // type.
        if (id == NPmsTargetId::kTarget)
            return const_cast<IPmsSnmpTarget*>(static_cast<const IPmsSnmpTarget*>(this));
        // Points at the live fields, not at a copy: it is valid only as long as the target, and a
        // write through it changes the target.
        if (id == NPmsTargetId::kCommon) return const_cast<CPmsTargetFields*>(&m_fields);
        return nullptr;
    }

    CPmsTargetFields m_fields;
    // Owned; released when replaced and in the destructor.
    IPmcNetworkAddress* m_address = nullptr;
};

// A v1 or v2c target with its community (a secret, see IPmsCommunityTarget).
class CPmsCommunityTarget final : public TPmsTargetBase<IPmsCommunityTarget>
{
public:
    int accept(IPmsTargetVisitor* visitor) override;
    void destroy() override;
    // Drops the community only; version, port, address and the other common fields stay.
    void clear() override { m_community.clear(); }
    IPmsSnmpTarget* clone(int* status) const override;
    int copy_from(const IPmsSnmpTarget* other) override;
    bool equals(const IPmsSnmpTarget* other) const override;
    int get_kind() const override { return 0; }
    void query_interface(unsigned id, void** out) const override;
    int set_community(const char* text) override { return m_community.assign(text); }
    // Null while the community is absent, as in a new target or after clear, so check it before
    // using it as text.
    const char* get_community() const override { return m_community.get(); }

    // A new target; null when memory runs out.
    static CPmsCommunityTarget* make();

private:
    // Private because destroy() runs delete on the object: a target on the stack or inside another
    // object must not be possible.
    CPmsCommunityTarget() = default;
    ~CPmsCommunityTarget() = default;
    CPmcSecretText m_community;
};

// An SNMPv3 target with its user (pass phrases are secrets, see IPmsUsmTarget).
class CPmsUsmTarget final : public TPmsTargetBase<IPmsUsmTarget>
{
public:
    int accept(IPmsTargetVisitor* visitor) override;
    void destroy() override;
    void clear() override {}
    IPmsSnmpTarget* clone(int* status) const override;
    int copy_from(const IPmsSnmpTarget* other) override;
    bool equals(const IPmsSnmpTarget* other) const override;
    int get_kind() const override { return 1; }
    void query_interface(unsigned id, void** out) const override;
    // Points into the target's own text, so copy it if it has to outlive the target or the next
    // set_user_name.
    const char* get_user_name() const override { return m_userName.c_str(); }
    int get_security_level() const override { return m_level; }
    int get_auth_protocol() const override { return m_authProtocol; }
    int get_priv_protocol() const override { return m_privProtocol; }
    const char* get_auth_pass_phrase() const override { return m_authPassPhrase.c_str(); }
    const char* get_priv_pass_phrase() const override { return m_privPassPhrase.c_str(); }
    const char* get_context_name() const override { return m_contextName.c_str(); }
    // The address of a member and so never null; an empty id shows as length 0.
    const CPmcByteString* get_engine_id() const override { return &m_engineId; }
    int set_user_name(const char* text) override;
    int set_security_level(int level) override;
    int set_auth_protocol(int protocol) override;
    int set_priv_protocol(int protocol) override;
    int set_auth_pass_phrase(const char* text) override;
    int set_priv_pass_phrase(const char* text) override;
    int set_context_name(const char* text) override;
    int set_engine_id(const void* bytes, size_t length) override;

    // Null when the target or one of its two empty pass phrases cannot be made.
    static CPmsUsmTarget* make();

private:
    CPmsUsmTarget() = default;
    ~CPmsUsmTarget() = default;

    CPmcText m_userName;
    int m_level = 0;
    int m_authProtocol = 0;
    int m_privProtocol = 0;
    CPmcSecretText m_authPassPhrase;
    CPmcSecretText m_privPassPhrase;
    CPmcText m_contextName;
    CPmcByteString m_engineId;
};
