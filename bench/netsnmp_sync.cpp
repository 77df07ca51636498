/*
 * NetSnmpOpen puts one session in g_session, NetSnmpGet sends each request through it and waits
 * for the answer, and NetSnmpClose ends it, so a GET needs a successful open before it.
 */
#include "bench/netsnmp_sync.h"

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

namespace {
netsnmp_session* g_session = nullptr;
// The object of the GETs, read once (as the request session's PDU is built once).
oid g_name[MAX_OID_LEN];
size_t g_nameLength = 0;
const char* g_nameText = nullptr;
} // namespace

bool NetSnmpOpen(unsigned short port, const std::string& community)
{
    init_snmp("plv_bench");
    netsnmp_session settings;
    snmp_sess_init(&settings);
    const std::string peer = "udp:127.0.0.1:" + std::to_string(port);
    settings.peername = const_cast<char*>(peer.c_str());
    settings.version = SNMP_VERSION_2c;
    settings.community = reinterpret_cast<u_char*>(const_cast<char*>(community.c_str()));
    settings.community_len = community.size();
    // Microseconds, so one second; with no retries a lost packet makes that GET fail.
    settings.timeout = 1000000;
    settings.retries = 0;
    g_session = snmp_open(&settings);
    return g_session != nullptr;
}

bool NetSnmpGet(const char* text)
{
    // The address is compared, not the characters, so the text behind a pointer must stay
    // unchanged between calls.
    if (text != g_nameText) {
        g_nameLength = MAX_OID_LEN;
        if (!read_objid(text, g_name, &g_nameLength)) return false;
        g_nameText = text;
    }
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(pdu, g_name, g_nameLength);
    netsnmp_pdu* response = nullptr;
    const int status = snmp_synch_response(g_session, pdu, &response);
    // STAT_SUCCESS says only that an answer came; the agent reports its own refusal in errstat.
    const bool ok = status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR;
    // snmp_synch_response has already disposed of the request PDU, so only the response is
    // released here.
    if (response) snmp_free_pdu(response);
    return ok;
}

void NetSnmpClose()
{
    if (g_session) snmp_close(g_session);
    g_session = nullptr;
}
