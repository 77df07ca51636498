/*
 * One session, held in g_session, serves both the subtree walk and the single integer GET, so
 * either needs a successful NetSnmpWalkOpen first. The walk asks for objects after the last name
 * it received and stops at the first one outside the subtree. Both readers block until an answer
 * or the time-out, and both report failure as -1.
 */
#include "bench/netsnmp_walk.h"

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

#include <cstring>

namespace {
netsnmp_session* g_session = nullptr;
} // namespace

bool NetSnmpWalkOpen(const std::string& host, unsigned short port, const std::string& community,
                     const CNetSnmpUser* user)
{
    init_snmp("plv_bench");
    netsnmp_session settings;
    snmp_sess_init(&settings);
    const std::string peer = "udp:" + host + ":" + std::to_string(port);
    settings.peername = const_cast<char*>(peer.c_str());
    // Microseconds, so two seconds a request; without retries one lost packet ends the whole walk
    // with -1.
    settings.timeout = 2000000;
    settings.retries = 0;
    if (user) {
        settings.version = SNMP_VERSION_3;
        settings.securityName = const_cast<char*>(user->name.c_str());
        settings.securityNameLen = user->name.size();
        settings.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
        settings.securityAuthProto = usmHMACSHA1AuthProtocol;
        settings.securityAuthProtoLen = USM_AUTH_PROTO_SHA_LEN;
        // On entry this is the room in the key buffer; generate_Ku replaces it with the length of
        // the key it made.
        settings.securityAuthKeyLen = USM_AUTH_KU_LEN;
        if (generate_Ku(settings.securityAuthProto, settings.securityAuthProtoLen,
                        reinterpret_cast<const u_char*>(user->authPhrase.c_str()), user->authPhrase.size(),
                        settings.securityAuthKey, &settings.securityAuthKeyLen) != SNMPERR_SUCCESS)
            return false;
        settings.securityPrivProto = usmAESPrivProtocol;
        settings.securityPrivProtoLen = USM_PRIV_PROTO_AES_LEN;
        settings.securityPrivKeyLen = USM_PRIV_KU_LEN;
        // The privacy key is also derived with the authentication hash, as SNMPv3's user security
        // model defines it, so the SHA protocol is passed here and not AES.
        if (generate_Ku(settings.securityAuthProto, settings.securityAuthProtoLen,
                        reinterpret_cast<const u_char*>(user->privPhrase.c_str()), user->privPhrase.size(),
                        settings.securityPrivKey, &settings.securityPrivKeyLen) != SNMPERR_SUCCESS)
            return false;
    } else {
        settings.version = SNMP_VERSION_2c;
        settings.community = reinterpret_cast<u_char*>(const_cast<char*>(community.c_str()));
        settings.community_len = community.size();
    }
    g_session = snmp_open(&settings);
    return g_session != nullptr;
}

int NetSnmpBulkWalk(const char* text)
{
    oid root[MAX_OID_LEN];
    size_t rootLength = MAX_OID_LEN;
    if (!read_objid(text, root, &rootLength)) return -1;
    oid name[MAX_OID_LEN];
    // The walk's position starts at the root itself. GETBULK returns names after the one asked, so
    // an object named exactly as the root is not counted.
    std::memcpy(name, root, rootLength * sizeof(oid));
    size_t nameLength = rootLength;
    int objects = 0;
    for (;;) {
        netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GETBULK);
        pdu->non_repeaters = 0;
        // With 23 objects in the subtree, two answers bring 10 each and the third brings the last
        // 3 and then a name outside, which ends the walk at 23.
        pdu->max_repetitions = 10;
        snmp_add_null_var(pdu, name, nameLength);
        netsnmp_pdu* response = nullptr;
        if (snmp_synch_response(g_session, pdu, &response) != STAT_SUCCESS || !response ||
            response->errstat != SNMP_ERR_NOERROR) {
            if (response) snmp_free_pdu(response);
            return -1;
        }
        bool more = response->variables != nullptr;
        for (netsnmp_variable_list* v = response->variables; v; v = v->next_variable) {
            // The length is tested first so that memcmp does not read past a name shorter than the
            // root. For root 1.3.6.1.2.1.43, the name 1.3.6.1.2.1.44.1 differs in the seventh
            // number and ends the walk.
            if (v->type == SNMP_ENDOFMIBVIEW || v->name_length < rootLength ||
                std::memcmp(v->name, root, rootLength * sizeof(oid)) != 0) {
                more = false;
                break;
            }
            ++objects;
            // The name is copied because the next request starts from it after this response has
            // been freed.
            std::memcpy(name, v->name, v->name_length * sizeof(oid));
            nameLength = v->name_length;
        }
        snmp_free_pdu(response);
        if (!more) return objects;
    }
}

long NetSnmpGetInteger(const char* text)
{
    oid name[MAX_OID_LEN];
    size_t nameLength = MAX_OID_LEN;
    if (!read_objid(text, name, &nameLength)) return -1;
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(pdu, name, nameLength);
    netsnmp_pdu* response = nullptr;
    long value = -1;
    // Without an answer or a value, the initial -1 is what the caller gets.
    if (snmp_synch_response(g_session, pdu, &response) == STAT_SUCCESS && response && response->variables &&
        response->variables->val.integer)
        value = *response->variables->val.integer;
    if (response) snmp_free_pdu(response);
    return value;
}

void NetSnmpWalkClose()
{
    if (g_session) snmp_close(g_session);
    g_session = nullptr;
}
