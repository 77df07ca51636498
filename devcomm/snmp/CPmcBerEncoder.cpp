/*
 * Writes a packet object as one SNMPv1 or SNMPv2c message, back to front: content goes into the
 * buffer first and its header, whose length is then known, in front of it. encode picks a buffer,
 * and EncodeInto writes the PDU, then the target's fields, then the outer sequence. Within the PDU
 * the bindings come before the leading fields, and each binding's value before its name.
 * Everything shares m_writer, which remembers an overflow until Overflowed asks for it. The raw
 * packet is touched only once the whole message has been written.
 */
#include "devcomm/snmp/CPmcBerEncoder.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/RawPacket.h"
#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/pms_create.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr unsigned char kSequence = 0x30;

// The sub-identifiers of a dotted text into `arcs`: -2 for a text that is no OID (an empty
// component, a character other than digits and dots, a number above 4294967295) or one with
// more than kPmsMaxOidLength sub-identifiers.
int ParseOid(const char* text, size_t length, uint32_t* arcs, size_t* count)
{
    *count = 0;
    // An empty text is accepted as an OID of no sub-identifiers, while an empty component within a
    // text is refused below.
    if (length == 0) return NPmcStatus::kOk;
    size_t n = 0;
    uint64_t value = 0;
    bool digits = false;
    // The loop runs one step past the text, so the end closes the last number as a dot would.
    // "1.3.6" stores its numbers at i = 1, 3 and 5; "1." fails at i = 2, having no digits.
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '.') {
            if (!digits || n == kPmsMaxOidLength) return NPmcStatus::kBadArgument;
            arcs[n++] = static_cast<uint32_t>(value);
            value = 0;
            digits = false;
        } else if (text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            // Checking after every digit keeps the 64-bit value small, so it cannot wrap however
            // many digits follow.
            if (value > 0xFFFFFFFFu) return NPmcStatus::kBadArgument;
            digits = true;
        } else {
            return NPmcStatus::kBadArgument;
        }
    }
    *count = n;
    return NPmcStatus::kOk;
}

constexpr uint32_t kSnmpTraps[] = {1, 3, 6, 1, 6, 3, 1, 1, 5}; // snmpTraps, the generic traps' root

} // namespace

CPmcBerEncoder* CPmcBerEncoder::make()
{
    return new (std::nothrow) CPmcBerEncoder;
}

int CPmcBerEncoder::Overflowed() const
{
    // The put calls are not checked one by one; the methods that complete an element ask here.
    // PutArcs and most visit methods leave the question to their callers.
    return m_writer.overflow() ? NPmcStatus::kMessageTooBig : NPmcStatus::kOk;
}

int CPmcBerEncoder::encode(IPmsSnmpPacket* packet)
{
    // Reset before any check, so a refused packet does not show the count of the message before
    // it.
    m_encodedCount = 0;
    if (!packet || !m_raw || !packet->get_target() || !packet->get_pdu()) return NPmcStatus::kBadArgument;
    // The target's own limit applies below kMaxDatagram. The writer is given this size and not the
    // buffer's, so a small limit holds even in the larger stack buffer.
    const size_t size = std::min<size_t>(packet->get_target()->get_max_message_size(), kMaxDatagram);
    if (size <= kStackBuffer) {
        unsigned char buffer[kStackBuffer];
        return EncodeInto(packet, buffer, size);
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size]);
    if (!buffer) return NPmcStatus::kNoMemory;
    return EncodeInto(packet, buffer.get(), size);
}

int CPmcBerEncoder::EncodeInto(IPmsSnmpPacket* packet, unsigned char* buffer, size_t size)
{
    IPmsSnmpTarget* target = packet->get_target();
    m_version = target->get_version();
    // The writer points into a buffer that is gone once encode returns, so it is made anew here
    // and must not be used between calls.
    m_writer = CPmcBerWriter(buffer, size);
    int status = translate_pdu(packet->get_pdu());
    if (status != NPmcStatus::kOk) return status;
    status = target->accept(this);
    if (status != NPmcStatus::kOk) return status;
    m_writer.put_header(kSequence, m_writer.written());
    if (m_writer.overflow()) return NPmcStatus::kMessageTooBig;
    // The written bytes begin at the writer's position, not at the start of the buffer, since the
    // message grows towards the front.
    const size_t length = m_writer.written();
    if (!m_raw->allocate(length)) return NPmcStatus::kNoMemory;
    std::memcpy(m_raw->base(), m_writer.position(), length);
    (void)m_raw->set_read_position(0);
    return NPmcStatus::kOk;
}

int CPmcBerEncoder::visit_community_target(IPmsSnmpTarget* target)
{
    // Written last field first: they read version, community on the wire.
    if (m_version != NPmsVersion::kV1 && m_version != NPmsVersion::kV2c) return NPmcStatus::kBadArgument;
    void* part = nullptr;
    target->query_interface(NPmsTargetId::kCommunity, &part);
    if (!part) return NPmcStatus::kBadArgument;
    const char* community = static_cast<IPmsCommunityTarget*>(part)->get_community();
    // A missing community is sent as an empty string.
    const size_t length = community ? std::strlen(community) : 0;
    m_writer.put_bytes(community, length);
    m_writer.put_header(NPmsTag::kOctetString, length);
    PutInteger(m_version);
    return Overflowed();
}

int CPmcBerEncoder::translate_pdu(IPmsPdu* pdu)
{
    const int kind = pdu->get_type();
    // Kind 7 lies within the range but is refused. For the others the tag is 0xA0 plus the kind,
    // so kind 2 is written as 0xA2.
    if (kind < NPmsPduType::kGet || kind > NPmsPduType::kReport || kind == 7) return NPmcStatus::kBadArgument;
    IPmsVarBindList* list = pdu->get_varbind_list();
    if (!list) {
        int status = NPmcStatus::kOk;
        list = pms_create_var_bind_list(&status);
        if (!list) return status;
        // The list made here stays in the PDU, so encoding a PDU without one changes it, and an
        // empty sequence goes on the wire.
        pdu->set_varbind_list(list);
    }
    int status = translate_varbind_list(list);
    if (status != NPmcStatus::kOk) return status;
    status = translate_body(pdu);
    if (status != NPmcStatus::kOk) return status;
    // The PDU is the first element written: everything so far is its content.
    m_writer.put_header(static_cast<unsigned char>(0xA0 + kind), m_writer.written());
    return Overflowed();
}

int CPmcBerEncoder::translate_varbind_list(IPmsVarBindList* list)
{
    // The count at the start is kept because the length of the element is what was written since,
    // not all that the buffer holds.
    const size_t start = m_writer.written();
    const size_t count = list->count();
    for (size_t i = count; i-- > 0;) {
        const int status = translate_varbind(list->at(i));
        if (status != NPmcStatus::kOk) return status;
        // Counts complete bindings from the end of the list. With five bindings and an overflow in
        // the one at index 2, those at 4 and 3 are done and the count stays at 2.
        m_encodedCount = static_cast<int64_t>(count - i);
    }
    m_writer.put_header(kSequence, m_writer.written() - start);
    return Overflowed();
}

int CPmcBerEncoder::translate_varbind(IPmsVarBind* binding)
{
    IPmsOid* name = binding ? binding->get_oid() : nullptr;
    if (!name) return NPmcStatus::kBadArgument;
    const size_t start = m_writer.written();
    IPmsValue* value = binding->get_value();
    int status = NPmcStatus::kOk;
    if (value) {
        status = value->accept(this);
    } else {
        m_writer.put_header(NPmsTag::kNull, 0); // a binding without value asks, as NULL does
    }
    if (status != NPmcStatus::kOk) return status;
    // The name is written after the value so that it stands before it. It passes through visit_oid
    // as a value, so get_oid has to answer for a bare OID too.
    status = visit_oid(name);
    if (status != NPmcStatus::kOk) return status;
    m_writer.put_header(kSequence, m_writer.written() - start);
    return Overflowed();
}

int CPmcBerEncoder::translate_header_fields(IPmsPdu* pdu)
{
    // Written in reverse: a reader meets request id, error status and error index in turn.
    PutInteger(static_cast<int32_t>(pdu->get_error_index()));
    PutInteger(pdu->get_error_status());
    PutInteger(pdu->get_request_id());
    return Overflowed();
}

int CPmcBerEncoder::translate_v1_trap_fields(IPmsPdu* pdu)
{
    IPmsValue* stamp = pdu->get_time_stamp();
    IPmsOid* enterprise = pdu->get_enterprise();
    if (!stamp || !enterprise) return NPmcStatus::kBadArgument;

    // The library's form of a trap's identity: the enterprise, 0 and the specific number, or
    // snmpTraps.0 and the generic number + 1.
    uint32_t arcs[kPmsMaxOidLength];
    size_t n = 0;
    size_t length = 0;
    const char* text = pms_oid_text(enterprise, &length);
    int status = ParseOid(text, length, arcs, &n);
    if (status != NPmcStatus::kOk) return status;
    // The length is tested first, as the indexes n - 2 and n - 1 would otherwise wrap.
    if (n < 2 || arcs[n - 2] != 0) return NPmcStatus::kBadArgument;
    uint32_t specific = arcs[n - 1];
    n -= 2;
    int32_t generic = 6; // enterpriseSpecific
    if (n == std::size(kSnmpTraps) && std::equal(arcs, arcs + n, kSnmpTraps)) {
        // coldStart (1) to egpNeighborLoss (6): a generic trap has no specific number.
        if (specific < 1 || specific > 6) return NPmcStatus::kBadArgument;
        generic = static_cast<int32_t>(specific) - 1;
        specific = 0;
    }

    // From here the fields go out last to first: time stamp, specific, generic, agent address,
    // enterprise. The OID was checked before, so a trap of the wrong form fails with none of these
    // written.
    status = stamp->accept(this);
    if (status != NPmcStatus::kOk) return status;
    PutInteger(static_cast<int32_t>(specific));
    PutInteger(generic);
    static constexpr unsigned char kNoAgentAddress[4] = {0, 0, 0, 0};
    m_writer.put_bytes(kNoAgentAddress, 4);
    m_writer.put_header(NPmsTag::kIpAddress, 4);
    status = PutArcs(arcs, n);
    if (status != NPmcStatus::kOk) return status;
    return Overflowed();
}

int CPmcBerEncoder::PutOid(const char* text, size_t length)
{
    uint32_t arcs[kPmsMaxOidLength];
    size_t n = 0;
    const int status = ParseOid(text, length, arcs, &n);
    if (status != NPmcStatus::kOk) return status;
    return PutArcs(arcs, n);
}

int CPmcBerEncoder::PutArcs(const uint32_t* arcs, size_t n)
{
    // The first two numbers share one sub-identifier, so a single number has no encoding. None at
    // all is allowed and gives an element of length zero.
    if (n == 1) {
        g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "encode error:oid size is 1.");
        return NPmcStatus::kBadArgument;
    }
    const size_t start = m_writer.written();
    for (size_t i = n; i-- > 2;) m_writer.put_sub_id(arcs[i]);
    // The first two combine into one; 32-bit arithmetic, as the callers' OIDs begin 0, 1 or 2.
    if (n >= 2) m_writer.put_sub_id(arcs[0] * 40 + arcs[1]);
    m_writer.put_header(NPmsTag::kOid, m_writer.written() - start);
    return NPmcStatus::kOk;
}

void CPmcBerEncoder::PutInteger(int32_t value)
{
    // The argument is evaluated before put_header runs, so the content is already in the buffer
    // and its byte count is the length the header needs. The other number writers rely on the same
    // order.
    m_writer.put_header(NPmsTag::kInteger, m_writer.put_signed(value));
}

int CPmcBerEncoder::PutUnsignedValue(IPmsValue* value)
{
    int status = NPmcStatus::kOk;
    const uint32_t number = value->get_uint32(&status);
    if (status != NPmcStatus::kOk) return status;
    // The value's own type becomes the tag, which lets the three 32-bit unsigned kinds share this
    // method.
    m_writer.put_header(static_cast<unsigned char>(value->get_type()), m_writer.put_unsigned(number));
    return NPmcStatus::kOk;
}

int CPmcBerEncoder::PutBytesValue(IPmsValue* value)
{
    size_t length = 0;
    int status = NPmcStatus::kOk;
    const unsigned char* bytes = value->get_bytes(&length, &status);
    // A value that cannot give its bytes stops the encoding before anything of it is written.
    if (status != NPmcStatus::kOk) return status;
    m_writer.put_bytes(bytes, length);
    m_writer.put_header(static_cast<unsigned char>(value->get_type()), length);
    return NPmcStatus::kOk;
}

int CPmcBerEncoder::visit_oid(IPmsValue* value)
{
    IPmsOid* oid = value->get_oid();
    if (!oid) return NPmcStatus::kBadArgument;
    size_t length = 0;
    const char* text = pms_oid_text(oid, &length);
    return PutOid(text, length);
}

int CPmcBerEncoder::visit_octet_string(IPmsValue* value)
{
    return PutBytesValue(value);
}

int CPmcBerEncoder::visit_integer(IPmsValue* value)
{
    int status = NPmcStatus::kOk;
    const int32_t number = value->get_int32(&status);
    if (status != NPmcStatus::kOk) return status;
    PutInteger(number);
    return NPmcStatus::kOk;
}

int CPmcBerEncoder::visit_null(IPmsValue*)
{
    m_writer.put_header(NPmsTag::kNull, 0);
    return NPmcStatus::kOk;
}

int CPmcBerEncoder::visit_counter32(IPmsValue* value)
{
    return PutUnsignedValue(value);
}

int CPmcBerEncoder::visit_gauge32(IPmsValue* value)
{
    return PutUnsignedValue(value);
}

int CPmcBerEncoder::visit_time_ticks(IPmsValue* value)
{
    return PutUnsignedValue(value);
}

int CPmcBerEncoder::visit_counter64(IPmsValue* value)
{
    int status = NPmcStatus::kOk;
    // Both halves are fetched before the first put, so a failure leaves no partial element behind.
    const uint32_t high = value->get_high32(&status);
    if (status != NPmcStatus::kOk) return status;
    const uint32_t low = value->get_low32(&status);
    if (status != NPmcStatus::kOk) return status;
    m_writer.put_header(NPmsTag::kCounter64, m_writer.put_unsigned64(high, low));
    return NPmcStatus::kOk;
}

int CPmcBerEncoder::visit_ip_address(IPmsValue* value)
{
    return PutBytesValue(value);
}

int CPmcBerEncoder::visit_ipv6_address(IPmsValue* value)
{
    return PutBytesValue(value);
}

int CPmcBerEncoder::visit_udp_address(IPmsValue*)
{
    return NPmcStatus::kNotSupported;
}

int CPmcBerEncoder::visit_ipx_address(IPmsValue*)
{
    return NPmcStatus::kNotSupported;
}

int CPmcBerEncoder::visit_exception(IPmsValue* value)
{
    // The tag alone tells which exception it is; the content is empty, as the decoder demands.
    m_writer.put_header(static_cast<unsigned char>(value->get_type()), 0);
    return NPmcStatus::kOk;
}
