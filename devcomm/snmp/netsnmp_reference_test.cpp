// Net-SNMP's encoder and decoder for the codec tests (see testhelpers/netsnmp_reference.h).

#include "devcomm/snmp/testhelpers/netsnmp_reference.h"

// Net-SNMP's configuration header must come first.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmp_impl.h>
// clang-format on

#include <cstdlib>
#include <cstring>

namespace plvtest {

namespace {

// Turns dotted text without a leading dot into sub-identifiers. The capacity of out goes in
// through *length, and read_objid replaces it with the number of sub-identifiers it stored.
bool ParseOid(const std::string& text, oid* out, size_t* length)
{
    *length = MAX_OID_LEN;
    // An empty text stands for a name of zero sub-identifiers and succeeds without reaching
    // read_objid.
    if (text.empty()) {
        *length = 0;
        return true;
    }
    // The added dot makes the name absolute: "1.3.6" is passed as ".1.3.6". Without it Net-SNMP
    // would read the name relative to its default MIB prefix.
    return read_objid(("." + text).c_str(), out, length) != 0;
}

// The reverse of ParseOid: the sub-identifiers 1, 3, 6 give "1.3.6" and a zero length gives an
// empty text, so names compare equal after a round trip.
std::string OidText(const oid* name, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        if (i) out += '.';
        out += std::to_string(name[i]);
    }
    return out;
}

} // namespace

// Fills a session and a PDU from m and lets snmp_build serialise the two. *out is written only
// when snmp_build returns 0; a name that does not parse also gives false.
bool NetSnmpBuild(const CRefMessage& m, std::vector<unsigned char>* out)
{
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = m.version == 0 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
    // The session merely points into m.community, while the PDU below gets a malloc copy of its
    // own, because snmp_free_pdu frees that one.
    session.community = reinterpret_cast<u_char*>(const_cast<char*>(m.community.data()));
    session.community_len = m.community.size();
    netsnmp_pdu* pdu = snmp_pdu_create(m.pduTag);
    pdu->version = session.version;
    pdu->reqid = m.requestId;
    pdu->errstat = m.errorStatus;
    pdu->errindex = m.errorIndex;
    // Answers carry the community of their request in the PDU.
    pdu->community = static_cast<u_char*>(std::malloc(m.community.size() + 1));
    // The extra byte is the terminating zero, which community_len leaves out: "public" takes 7
    // bytes with a length of 6.
    std::memcpy(pdu->community, m.community.c_str(), m.community.size() + 1);
    pdu->community_len = m.community.size();
    if (m.pduTag == SNMP_MSG_TRAP) {
        oid name[MAX_OID_LEN];
        size_t length = 0;
        if (!ParseOid(m.enterprise, name, &length)) return false;
        // Allocated with malloc because snmp_free_pdu releases it. The allocation is counted in
        // bytes, enterprise_length in sub-identifiers.
        pdu->enterprise = static_cast<oid*>(std::malloc(length * sizeof(oid)));
        std::memcpy(pdu->enterprise, name, length * sizeof(oid));
        pdu->enterprise_length = length;
        std::memset(pdu->agent_addr, 0, sizeof pdu->agent_addr);
        pdu->trap_type = m.generic;
        pdu->specific_type = m.specific;
        pdu->time = m.timeStamp;
    }
    for (const CRefBinding& b : m.bindings) {
        oid name[MAX_OID_LEN];
        size_t length = 0;
        if (!ParseOid(b.oid, name, &length)) return false;
        switch (b.type) {
        case ASN_INTEGER: {
            // Net-SNMP takes an INTEGER as a long in memory. The local may go out of scope
            // afterwards, since snmp_pdu_add_variable copies the value.
            long v = static_cast<long>(b.number);
            snmp_pdu_add_variable(pdu, name, length, ASN_INTEGER, &v, sizeof v);
            break;
        }
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS: {
            u_long v = static_cast<u_long>(b.number);
            snmp_pdu_add_variable(pdu, name, length, static_cast<u_char>(b.type), &v, sizeof v);
            break;
        }
        case ASN_COUNTER64: {
            struct counter64 v;
            v.high = b.high;
            v.low = b.low;
            snmp_pdu_add_variable(pdu, name, length, ASN_COUNTER64, &v, sizeof v);
            break;
        }
        case ASN_OBJECT_ID: {
            oid value[MAX_OID_LEN];
            size_t valueLength = 0;
            if (!ParseOid(b.bytes, value, &valueLength)) return false;
            // The value's size is given in bytes, unlike the name's length: with an 8-byte oid,
            // three sub-identifiers are 24.
            snmp_pdu_add_variable(pdu, name, length, ASN_OBJECT_ID, value, valueLength * sizeof(oid));
            break;
        }
        // The remaining types carry their content as raw bytes, and an empty b.bytes adds a value
        // without content.
        default:
            snmp_pdu_add_variable(pdu, name, length, static_cast<u_char>(b.type), b.bytes.data(),
                                  b.bytes.size());
        }
    }
    // snmp_build may reallocate the buffer and then updates both buffer and size, so it must come
    // from malloc and the start must be computed after the call.
    size_t size = 4096;
    size_t offset = 0;
    auto* buffer = static_cast<u_char*>(std::malloc(size));
    const int status = snmp_build(&buffer, &size, &offset, &session, pdu);
    if (status == 0) {
        // The reverse encoder leaves the message at the end of the buffer.
        const u_char* start = netsnmp_ds_get_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_REVERSE_ENCODE)
                                  ? buffer + size - offset
                                  : buffer;
        // offset is the length of the message. In reverse mode, with size 4096 and offset 40, the
        // message starts at buffer + 4056.
        out->assign(start, start + offset);
    }
    std::free(buffer);
    snmp_free_pdu(pdu);
    return status == 0;
}

// Reads the version and community first, then the PDU. When only the PDU fails to parse, m already
// holds the new version and community but keeps its other fields.
bool NetSnmpParse(const std::vector<unsigned char>& bytes, CRefMessage* m)
{
    std::vector<u_char> data(bytes.begin(), bytes.end());
    // Both parsers update this count of remaining bytes, so snmp_pdu_parse continues at rest with
    // what the community header left over.
    size_t length = data.size();
    u_char community[256];
    size_t communityLength = sizeof community;
    long version = -1;
    u_char* rest = snmp_comstr_parse(data.data(), &length, community, &communityLength, &version);
    if (!rest) return false;
    m->version = static_cast<int>(version);
    m->community.assign(reinterpret_cast<char*>(community), communityLength);
    // The command 0 is only a placeholder; snmp_pdu_parse sets it from the PDU's tag.
    netsnmp_pdu* pdu = snmp_pdu_create(0);
    pdu->version = version == 0 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
    const int status = snmp_pdu_parse(pdu, rest, &length);
    if (status == 0) {
        m->pduTag = pdu->command;
        m->requestId = static_cast<int32_t>(pdu->reqid);
        m->errorStatus = static_cast<int32_t>(pdu->errstat);
        m->errorIndex = static_cast<int32_t>(pdu->errindex);
        if (pdu->command == SNMP_MSG_TRAP) {
            m->enterprise = OidText(pdu->enterprise, pdu->enterprise_length);
            m->generic = static_cast<int32_t>(pdu->trap_type);
            m->specific = static_cast<int32_t>(pdu->specific_type);
            m->timeStamp = static_cast<uint32_t>(pdu->time);
        }
        m->bindings.clear();
        for (netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable) {
            CRefBinding b;
            b.oid = OidText(v->name, v->name_length);
            b.type = v->type;
            switch (v->type) {
            case ASN_INTEGER:
                b.number = *v->val.integer;
                break;
            case ASN_COUNTER:
            case ASN_GAUGE:
            case ASN_TIMETICKS:
                // The value is read through a pointer to signed long; the cast keeps 4294967295
                // from turning into -1 where long has 32 bits.
                b.number = static_cast<uint32_t>(*v->val.integer);
                break;
            case ASN_COUNTER64:
                b.high = static_cast<uint32_t>(v->val.counter64->high);
                b.low = static_cast<uint32_t>(v->val.counter64->low);
                break;
            case ASN_OBJECT_ID:
                // val_len counts bytes, so it is divided back into sub-identifiers: 24 bytes of
                // 8-byte oids are 3.
                b.bytes = OidText(v->val.objid, v->val_len / sizeof(oid));
                break;
            default:
                if (v->val.string) b.bytes.assign(reinterpret_cast<char*>(v->val.string), v->val_len);
            }
            m->bindings.push_back(b);
        }
    }
    snmp_free_pdu(pdu);
    return status == 0;
}

} // namespace plvtest
