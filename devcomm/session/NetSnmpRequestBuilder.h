#pragma once
// The request builder of the SNMPv3 road: a library session for a user-based target and a
// library PDU for a PDU of the object model.

#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/IPmsValue.h"

#include <cstddef>

class IPmsPdu;
class IPmsSnmpPacket;
class IPmsVarBind;
class IPmsVarBindList;
struct snmp_pdu;

// Visiting a user-based target opens a single library session for it: SNMPv3, the target's
// retries and time-out (milliseconds, as microseconds; a negative one, or one above
// kMaxTimeoutMs, is refused with -2), its user name, level (0 noAuthNoPriv, 1 authNoPriv, 2
// authPriv), authentication protocol (1 HMAC-MD5, 2 HMAC-SHA) and privacy protocol (1 DES,
// 2 AES) with keys made from the pass phrases (an empty phrase gives a key of length 0), its
// context name, its engine identifier when it has one, and the peer: the address text for IPv4,
// "udp6:[text]" for IPv6, "ipx:text" for IPX, with ":port" ("/port" for IPX) of the address's
// own port or else the target's port. The keys are wiped as soon as the library holds its own.
// Without an engine identifier the library asks the agent for it while the session opens.
// Inside a keep of the thread (NetSnmpLibraryState.h) a session opened before for a target of
// the same fields serves again and the keys made from the same pass phrases are taken again;
// a session opened there stays the keep's.
//
// In probe mode the session is opened to find engines: no user and no keys (an engine answers
// the probe before it knows any user), and the library asks nobody while opening; the PDU is the
// engine-discovery probe, a GET without bindings.
//
// Building the PDU (normal mode): GET 0xA0, GETNEXT 0xA1, SET 0xA3, SNMPv2 trap 0xA7 and GETBULK
// 0xA5 (its non-repeaters and max-repetitions from the error status and index), every binding
// in order. Names are parsed as dotted numbers. Values: byte strings (OCTET STRING, Opaque) by
// their bytes, so a SET carries every byte; OBJECT IDENTIFIER, INTEGER, Counter32, Gauge32,
// TimeTicks, Counter64 and IpAddress by their text forms with the library's type letters; NULL
// (and a binding without value) as NULL; the other kinds -5.
//
// Statuses: 0; -2 a null argument, another version than SNMPv3, a level, protocol, PDU type,
// address kind or time-out outside the lists, an unparsable name, a null binding; -3 memory or a
// PDU the library cannot make; -5 a community target or a value kind the library does not
// carry; the mapped library error otherwise (snmp_sess_open's -200 becomes -2). Each library
// failure is logged with the name of the call. A failed build leaves nothing open once the
// builder is destroyed.
class NetSnmpRequestBuilder final : public IPmsTargetVisitor, public IPmsValueVisitor
{
public:
    enum class EMode
    {
        kNormal,
        kProbe,
    };
    // The longest time-out taken: its microseconds fit 32 bits.
    static constexpr int kMaxTimeoutMs = 2147483;
    static constexpr size_t kMaxName = 128;

    // A new builder, or null when memory is short.
    static NetSnmpRequestBuilder* make(EMode mode);
    // Closes the library session and frees the library PDU still held.
    void destroy();

    // The target accepts the builder (the session opens), then the PDU is built.
    int build(IPmsPdu* pdu, IPmsSnmpTarget* target);
    // The same for a packet's target and PDU; -2 when it lacks either.
    int build_packet(IPmsSnmpPacket* packet);

    // The library session (a handle of snmp_sess_open, the builder's or the thread's keep's), or
    // null.
    void* session() const { return m_session; }
    // A session of the keep goes from it to the builder, whose end closes it (one left in a state
    // that no later request may meet).
    void let_go();
    // The library PDU, now the caller's (who sends or frees it).
    snmp_pdu* take_pdu();

    int visit_community_target(IPmsSnmpTarget* target) override;
    int visit_usm_target(IPmsSnmpTarget* target) override;

    int visit_oid(IPmsValue* value) override;
    int visit_octet_string(IPmsValue* value) override;
    int visit_integer(IPmsValue* value) override;
    int visit_null(IPmsValue* value) override;
    int visit_counter32(IPmsValue* value) override;
    int visit_gauge32(IPmsValue* value) override;
    int visit_time_ticks(IPmsValue* value) override;
    int visit_counter64(IPmsValue* value) override;
    int visit_ip_address(IPmsValue* value) override;
    int visit_ipv6_address(IPmsValue* value) override;
    int visit_udp_address(IPmsValue* value) override;
    int visit_ipx_address(IPmsValue* value) override;
    int visit_exception(IPmsValue* value) override;

private:
    explicit NetSnmpRequestBuilder(EMode mode) : m_mode(mode) {}
    ~NetSnmpRequestBuilder();
    NetSnmpRequestBuilder(const NetSnmpRequestBuilder&) = delete;
    NetSnmpRequestBuilder& operator=(const NetSnmpRequestBuilder&) = delete;

    int build_pdu(IPmsPdu* pdu);
    int add_varbind_list(IPmsVarBindList* list);
    int add_varbind(IPmsVarBind* binding);
    // The value's text form added with the library's type letter.
    int AddText(IPmsValue* value, char type);

    EMode m_mode;
    void* m_session = nullptr;
    snmp_pdu* m_pdu = nullptr;
    bool m_kept = false; // the session is the keep's
    unsigned long m_name[kMaxName] = {};
    size_t m_nameLength = 0;
};
