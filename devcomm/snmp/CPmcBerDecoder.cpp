/*
 * Turns one received SNMPv1 or SNMPv2c datagram into packet fields, walking it front to back with
 * one bounded reader, m_reader. decode checks the outer sequence, lets the target call back
 * through accept for version and community, then leaves the rest to translate_pdu, which reads the
 * PDU's leading fields and its bindings. Values call back the same way, so a value's kind picks
 * the method that reads it. The calls follow the order of the bytes, and a step left out would
 * make the next one read the wrong element. A status other than kOk ends the decode.
 */
#include "devcomm/snmp/CPmcBerDecoder.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/RawPacket.h"
#include "devcomm/snmp/pms_create.h"

#include <cstring>
#include <new>

namespace {

constexpr unsigned char kSequence = 0x30;

// The PDU kind of a tag, or -1 for a tag that is no PDU.
int KindOfTag(unsigned char tag)
{
    // The listed tags carry the kind in their low bits: 0xA2 gives 2. The two trap tags are
    // handled apart.
    switch (tag) {
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA5:
    case 0xA6:
    case 0xA8:
        return tag - 0xA0;
    // Both trap tags end as one kind, so the type set in the PDU does not tell which of them
    // arrived.
    case 0xA4:
    case 0xA7:
        return NPmsPduType::kTrap;
    default:
        return -1;
    }
}

// The value tags this decoder reads (the IPv6 address, a kind of the library's own, is not one).
bool IsReadableTag(unsigned char tag)
{
    switch (tag) {
    case NPmsTag::kInteger:
    case NPmsTag::kOctetString:
    case NPmsTag::kNull:
    case NPmsTag::kOid:
    case NPmsTag::kIpAddress:
    case NPmsTag::kCounter32:
    case NPmsTag::kGauge32:
    case NPmsTag::kTimeTicks:
    case NPmsTag::kOpaque:
    case NPmsTag::kCounter64:
    case NPmsTag::kNoSuchObject:
    case NPmsTag::kNoSuchInstance:
    case NPmsTag::kEndOfMibView:
        return true;
    default:
        return false;
    }
}

// The highest error-status SNMPv2 defines (inconsistentName).
constexpr int kMaxErrorStatus = 18;

// The longest dotted text of an OID: kPmsMaxOidLength numbers of up to ten digits and their dots.
constexpr size_t kMaxOidText = kPmsMaxOidLength * 11;

} // namespace

CPmcBerDecoder* CPmcBerDecoder::make()
{
    // The constructor is private, so objects come from here; the nothrow form gives null when
    // memory runs out.
    return new (std::nothrow) CPmcBerDecoder;
}

int CPmcBerDecoder::Malformed(const char* message)
{
    g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "%s", message);
    return NPmcStatus::kMalformed;
}

int CPmcBerDecoder::decode(IPmsSnmpPacket* packet)
{
    if (!packet || !m_raw) return NPmcStatus::kBadArgument;
    // Reading starts at the raw packet's current read position, so bytes consumed before the call
    // are not seen again.
    const unsigned char* start = m_raw->read_position();
    if (!start) return NPmcStatus::kMalformed;
    const size_t received = m_raw->remaining_size();
    // A new reader for each decode also drops any narrowed range that a failed earlier decode left
    // behind.
    m_reader = CPmcBerReader(start, start + received);

    // The outer sequence's own length decides how much of the datagram is the message.
    unsigned char tag = 0;
    size_t length = 0;
    if (m_reader.read_byte(&tag) != NPmcStatus::kOk || tag != kSequence ||
        m_reader.read_length(&length) != NPmcStatus::kOk)
        return NPmcStatus::kMalformed;
    // The header's size varies with the form of the length, so it is measured, not assumed. With a
    // 2-byte header and a length of 38, exactly 40 bytes must have been received: 41 or 39 are
    // both refused. The subtraction below cannot wrap, as the header was read from within those
    // bytes.
    const size_t header = static_cast<size_t>(m_reader.position() - start);
    if (length > received - header) {
        return Malformed("decode error: lack of received packet. can't go on decoding any more.");
    }
    // A message is taken only whole: bytes after it make the datagram no message of ours.
    if (header + length < received) return Malformed("decode error: the datagram goes on after the message.");

    int status = NPmcStatus::kOk;
    // A target already in the packet is used as it is, and the translate type matters only when
    // one has to be made.
    IPmsSnmpTarget* target = packet->get_target();
    if (!target) {
        if (m_translateType == -1) {
            g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "decode error: unknown translate type.");
            return NPmcStatus::kBadArgument;
        }
        target = pms_create_snmp_target(m_translateType, &status);
        if (!target) return status;
        packet->set_target(target);
    }
    IPmsPdu* pdu = packet->get_pdu();
    if (!pdu) {
        pdu = pms_create_pdu(&status);
        if (!pdu) return status;
        packet->set_pdu(pdu);
    }
    // The target goes first because version and community stand before the PDU on the wire; its
    // visit method leaves the reader at the PDU's tag.
    status = target->accept(this);
    if (status != NPmcStatus::kOk) return status;
    return translate_pdu(pdu);
}

int CPmcBerDecoder::visit_community_target(IPmsSnmpTarget* target)
{
    // The start value is no valid version, but it is not relied on: a failed read returns before
    // the comparison.
    int32_t version = -1;
    int status = ReadInteger(&version);
    if (status != NPmcStatus::kOk) return status;
    if (version != NPmsVersion::kV1 && version != NPmsVersion::kV2c) {
        return Malformed("decode error: unsupported snmp version.");
    }
    m_version = version;
    target->set_version(version);

    size_t length = 0;
    if (m_reader.read_header(NPmsTag::kOctetString, &length) != NPmcStatus::kOk)
        return NPmcStatus::kMalformed;
    // The pointer is taken before the skip, which moves the reader on to the PDU even when the
    // community itself is not wanted. The bytes still lie in the datagram and are not
    // zero-terminated.
    const char* bytes = reinterpret_cast<const char*>(m_reader.position());
    (void)m_reader.skip(length);
    // The community is a text: it ends at its first zero byte.
    // A look at the header only needs no community.
    if (m_headerOnly) return NPmcStatus::kOk;
    // The reader has already passed the full element, so shortening the length here affects only
    // the text. Content of 'a', 'b', 0, 'c' gives the community "ab".
    const void* zero = std::memchr(bytes, 0, length);
    if (zero) length = static_cast<size_t>(static_cast<const char*>(zero) - bytes);
    void* part = nullptr;
    target->query_interface(NPmsTargetId::kCommunity, &part);
    if (!part) return NPmcStatus::kBadArgument;
    auto* community = static_cast<IPmsCommunityTarget*>(part);
    // An equal community is left in place, which spares the allocation and the extra copy of the
    // text. The lengths are compared first, so memcmp stays within both texts.
    const char* current = community->get_community();
    if (current && std::strlen(current) == length && std::memcmp(current, bytes, length) == 0)
        return NPmcStatus::kOk;
    char* text = new (std::nothrow) char[length + 1];
    if (!text) return NPmcStatus::kNoMemory;
    std::memcpy(text, bytes, length);
    text[length] = '\0';
    status = community->set_community(text);
    // The community serves as a password in these versions, so the temporary copy is wiped before
    // its memory goes back to the heap. This happens whether or not set_community succeeded.
    NPmcLogSecrets::wipe(text, length);
    delete[] text;
    return status;
}

int CPmcBerDecoder::translate_pdu(IPmsPdu* pdu)
{
    unsigned char tag = 0;
    if (m_reader.read_byte(&tag) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    const int kind = KindOfTag(tag);
    if (kind < 0) return Malformed("decode error: unknown pdu type.");
    pdu->set_type(kind);
    size_t length = 0;
    if (m_reader.read_length(&length) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    // The PDU is the message's last element and decode has made the message end where the reader
    // ends. Its length must therefore equal what is left, and no narrower range has to be entered.
    if (length != m_reader.remaining()) return Malformed("decode error: pdu length is wrong.");

    int status = translate_body(pdu);
    // In header-only mode the fields before the bindings are filled in, while the binding list is
    // neither read nor made, and any list already in the PDU stays unchanged.
    if (status != NPmcStatus::kOk || m_headerOnly) return status;

    IPmsVarBindList* list = pdu->get_varbind_list();
    if (!list) {
        list = pms_create_var_bind_list(&status);
        if (!list) return status;
        pdu->set_varbind_list(list);
    }
    status = translate_varbind_list(list);
    if (status != NPmcStatus::kOk) return status;
    // A trap is kept out of the error branch whatever error status its PDU object holds. In the
    // other case the marks are set for the whole list, which includes bindings reused from an
    // earlier decode.
    if (kind != NPmsPduType::kTrap && pdu->get_error_status() != 0)
        list->mark_error(pdu->get_error_status(), pdu->get_error_index());
    else
        list->mark_all(0);
    return NPmcStatus::kOk;
}

// Reads request id, error status and error index, in wire order. Each is stored as soon as it is
// read, so a failure at the status leaves the new request id in the PDU.
int CPmcBerDecoder::translate_header_fields(IPmsPdu* pdu)
{
    int32_t requestId = 0;
    int status = ReadInteger(&requestId);
    if (status != NPmcStatus::kOk) return status;
    pdu->set_request_id(requestId);
    int32_t errorStatus = 0;
    status = ReadInteger(&errorStatus);
    if (status != NPmcStatus::kOk) return status;
    if (errorStatus < 0 || errorStatus > kMaxErrorStatus)
        return Malformed("decode error: error_status's value is wrong.");
    pdu->set_error_status(errorStatus);
    int32_t errorIndex = 0;
    status = ReadInteger(&errorIndex);
    if (status != NPmcStatus::kOk) return status;
    pdu->set_error_index(static_cast<unsigned>(errorIndex));
    return NPmcStatus::kOk;
}

// Folds the SNMPv1 trap's enterprise, generic and specific numbers into one OID, kept as the PDU's
// enterprise. Enterprise E with generic 6 and specific 5 becomes E.0.5; generic 3 becomes
// 1.3.6.1.6.3.1.1.5.0.4 whatever E was. The encoder takes this form apart again, so the two must
// change together.
int CPmcBerDecoder::translate_v1_trap_fields(IPmsPdu* pdu)
{
    int status = NPmcStatus::kOk;
    IPmsOid* enterprise = pdu->get_enterprise();
    if (!enterprise) {
        enterprise = pms_create_oid(&status);
        if (!enterprise) return status;
        status = pdu->set_enterprise(enterprise);
        if (status != NPmcStatus::kOk) {
            // The PDU has refused the new OID, so it is still this method's to destroy.
            enterprise->destroy();
            return status;
        }
    }
    // Reading sets the whole text anew, so a suffix appended by an earlier decode into the same
    // PDU does not pile up.
    status = ReadOid(enterprise);
    if (status != NPmcStatus::kOk) return status;

    // The trap's own agent address, kept apart from the sender's address, which the receiver
    // takes from the kernel.
    size_t length = 0;
    uint32_t agent = 0;
    // The length is tested apart from the read, because read_unsigned also serves counters, whose
    // content is not tied to four bytes.
    if (m_reader.read_header(NPmsTag::kIpAddress, &length) != NPmcStatus::kOk || length != 4 ||
        m_reader.read_unsigned(length, &agent) != NPmcStatus::kOk)
        return NPmcStatus::kMalformed;
    pdu->set_agent_address(agent);

    int32_t generic = 0;
    int32_t specific = 0;
    status = ReadInteger(&generic);
    if (status == NPmcStatus::kOk) status = ReadInteger(&specific);
    if (status != NPmcStatus::kOk) return status;
    if (generic == 6) {
        status = enterprise->append_sub_id(0);
        if (status == NPmcStatus::kOk) status = enterprise->append_sub_id(static_cast<unsigned>(specific));
    } else if (generic >= 0 && generic < 6) {
        // The enterprise read above is replaced here, and generic numbers 0 to 5 become last
        // components 1 to 6.
        status = enterprise->set_text("1.3.6.1.6.3.1.1.5.0");
        if (status == NPmcStatus::kOk) status = enterprise->append_sub_id(static_cast<unsigned>(generic) + 1);
    } else {
        return Malformed("decode error: generic trap No. > 6. ");
    }
    if (status != NPmcStatus::kOk) return status;

    IPmsValue* stamp = pdu->get_time_stamp();
    if (!stamp) {
        stamp = pms_create_value(NPmsTag::kTimeTicks, &status);
        if (!stamp) return status;
        status = pdu->set_time_stamp(stamp);
        if (status != NPmcStatus::kOk) {
            stamp->destroy();
            return status;
        }
    }
    // The time stamp is the last field before the bindings. Its accept leads to visit_time_ticks,
    // which reads the element.
    return stamp->accept(this);
}

int CPmcBerDecoder::translate_varbind_list(IPmsVarBindList* list)
{
    size_t length = 0;
    if (m_reader.read_header(kSequence, &length) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    // The list closes the message just as the PDU does, so bytes after the last binding have no
    // place to hide and the loop below can run until nothing remains.
    if (length != m_reader.remaining()) return Malformed("decode error: length of var bind list is wrong.");
    // The list gets its room at once, counted by a look over the bindings' headers, instead of
    // doubling its way up (a list of n bindings would ask 2n entries in all on the way).
    size_t expected = 0;
    // The count runs on a copy, so m_reader stays at the first binding. A bad header merely ends
    // the count; the real loop below meets the same bytes and reports the error.
    for (CPmcBerReader look = m_reader; look.remaining() > 0; ++expected) {
        size_t each = 0;
        if (look.read_header(kSequence, &each) != NPmcStatus::kOk || look.skip(each) != NPmcStatus::kOk)
            break;
    }
    int status = expected > list->count() ? list->reserve(expected) : NPmcStatus::kOk;
    if (status != NPmcStatus::kOk) return status;
    // Counts the bindings filled so far. With five bindings in a reused list and three in the
    // message, places 0 to 2 are refilled, index ends at 3 and the two left over are removed after
    // the loop.
    size_t index = 0;
    while (m_reader.remaining() > 0) {
        IPmsVarBind* binding = nullptr;
        if (index < list->count()) {
            binding = list->at(index);
            if (!binding) return NPmcStatus::kBadArgument;
        } else {
            binding = pms_create_var_bind(&status);
            if (!binding) return status;
            status = list->push_back(binding);
            if (status != NPmcStatus::kOk) {
                // A binding that the list did not take has no other owner, so it is destroyed
                // here.
                binding->destroy();
                return status;
            }
        }
        status = translate_varbind(binding);
        if (status != NPmcStatus::kOk) return status;
        ++index;
    }
    while (list->count() > index) (void)list->remove_at(index, nullptr);
    return NPmcStatus::kOk;
}

int CPmcBerDecoder::translate_varbind(IPmsVarBind* binding)
{
    size_t length = 0;
    // Entering the binding narrows the reader to its content, so neither name nor value can run
    // into the next binding. Error returns before leave do no harm, as they end the decode and the
    // next one makes a new reader.
    if (m_reader.read_header(kSequence, &length) != NPmcStatus::kOk ||
        m_reader.enter(length) != NPmcStatus::kOk)
        return NPmcStatus::kMalformed;
    int status = NPmcStatus::kOk;
    IPmsOid* name = binding->get_oid();
    if (!name) {
        name = pms_create_oid(&status);
        if (!name) return status;
        binding->set_oid(name);
    }
    status = ReadOid(name);
    if (status != NPmcStatus::kOk) return status;

    unsigned char tag = 0;
    // The tag is only peeked at, since the visit method reads the whole header itself and expects
    // the reader to stand before it.
    if (m_reader.peek_byte(&tag) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    if (!IsReadableTag(tag)) return Malformed("decode error: unknown asn type.");
    IPmsValue* value = binding->get_value();
    // A value of the same kind is refilled in place. For another kind a new one is needed, because
    // the visit methods take the expected tag from the value's own type.
    if (!value || value->get_type() != tag) {
        value = pms_create_value(tag, &status);
        if (!value) return status;
        binding->set_value(value);
    }
    status = value->accept(this);
    if (status != NPmcStatus::kOk) return status;
    // This must be asked before leave: inside the binding, remaining counts only the binding's
    // bytes, afterwards it counts those of the enclosing range.
    const bool consumed = m_reader.remaining() == 0;
    m_reader.leave();
    if (!consumed) return Malformed("decode error: length of var bind is wrong.");
    return NPmcStatus::kOk;
}

int CPmcBerDecoder::ReadInteger(int32_t* out)
{
    size_t length = 0;
    if (m_reader.read_header(NPmsTag::kInteger, &length) != NPmcStatus::kOk ||
        m_reader.read_signed(length, out) != NPmcStatus::kOk)
        return NPmcStatus::kMalformed;
    return NPmcStatus::kOk;
}

// Converts the encoded sub-identifiers to dotted text in one pass and hands it to the OID. Content
// of length zero gives an empty text.
int CPmcBerDecoder::ReadOid(IPmsOid* oid)
{
    size_t length = 0;
    if (m_reader.read_header(NPmsTag::kOid, &length) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    // Each number takes at most ten digits and a dot, and the count is checked before a number is
    // written, so the text and its final zero fit.
    char text[kMaxOidText + 1];
    size_t used = 0;
    size_t count = 0;
    // The sub-identifiers are read straight from the content, which read_header found to lie
    // within the message; a refused one ends the decoding.
    const unsigned char* p = m_reader.position();
    const unsigned char* const end = p + length;
    auto refuse = [] { return Malformed("decode error. oid format is wrong."); };
    while (p < end) {
        uint32_t value = 0;
        for (;;) {
            // The size test comes before the shift, so the seven new bits cannot push any off the
            // top of 32. The end test also catches a number whose last byte still announces
            // another. The bytes 0x82 0x37 give 2 x 128 + 55 = 311.
            if (p >= end || value > (0xFFFFFFFFu >> 7)) return refuse();
            const unsigned char byte = *p++;
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) break;
        }
        uint32_t arcs[2] = {value, 0};
        size_t arcCount = 1;
        if (count == 0) {
            // The first sub-identifier holds two: 40 x (0, 1 or 2) + the second.
            const uint32_t first = value < 80 ? value / 40 : 2;
            arcs[0] = first;
            arcs[1] = value - 40 * first;
            arcCount = 2;
        }
        for (size_t i = 0; i < arcCount; ++i) {
            if (count == kPmsMaxOidLength) return refuse();
            if (count) text[used++] = '.';
            char digits[10];
            size_t n = 0;
            uint32_t v = arcs[i];
            // The digits come out lowest first and are copied back in reverse. Testing at the end
            // of the loop makes a zero yield one digit.
            do {
                digits[n++] = static_cast<char>('0' + v % 10);
                v /= 10;
            } while (v);
            while (n) text[used++] = digits[--n];
            ++count;
        }
    }
    (void)m_reader.skip(length);
    text[used] = '\0';
    return oid->set_text(text);
}

int CPmcBerDecoder::ReadUnsignedValue(IPmsValue* value)
{
    size_t length = 0;
    uint32_t number = 0;
    // The value's own type is the tag demanded, so one method serves Counter32, Gauge32 and
    // TimeTicks.
    if (m_reader.read_header(static_cast<unsigned char>(value->get_type()), &length) != NPmcStatus::kOk ||
        m_reader.read_unsigned(length, &number) != NPmcStatus::kOk)
        return NPmcStatus::kMalformed;
    return value->set_uint32(number);
}

int CPmcBerDecoder::ReadBytesValue(IPmsValue* value)
{
    size_t length = 0;
    if (m_reader.read_header(static_cast<unsigned char>(value->get_type()), &length) != NPmcStatus::kOk)
        return NPmcStatus::kMalformed;
    const unsigned char* bytes = m_reader.position();
    (void)m_reader.skip(length);
    const int status = value->set_bytes(bytes, length);
    // A fixed-size kind refuses other lengths: those bytes are no value of the kind.
    return status == NPmcStatus::kBadArgument ? NPmcStatus::kMalformed : status;
}

int CPmcBerDecoder::ReadEmptyValue(IPmsValue* value)
{
    size_t length = 0;
    // These kinds say everything by their tag, so any content bytes make the element malformed.
    if (m_reader.read_header(static_cast<unsigned char>(value->get_type()), &length) != NPmcStatus::kOk ||
        length != 0)
        return NPmcStatus::kMalformed;
    return NPmcStatus::kOk;
}

int CPmcBerDecoder::visit_oid(IPmsValue* value)
{
    IPmsOid* oid = value->get_oid();
    return oid ? ReadOid(oid) : NPmcStatus::kBadArgument;
}

int CPmcBerDecoder::visit_octet_string(IPmsValue* value)
{
    return ReadBytesValue(value);
}

int CPmcBerDecoder::visit_integer(IPmsValue* value)
{
    int32_t number = 0;
    // The number is read in full before the value is touched, so a malformed element leaves the
    // old number in place.
    const int status = ReadInteger(&number);
    return status != NPmcStatus::kOk ? status : value->set_int32(number);
}

int CPmcBerDecoder::visit_null(IPmsValue* value)
{
    return ReadEmptyValue(value);
}

int CPmcBerDecoder::visit_counter32(IPmsValue* value)
{
    return ReadUnsignedValue(value);
}

int CPmcBerDecoder::visit_gauge32(IPmsValue* value)
{
    return ReadUnsignedValue(value);
}

int CPmcBerDecoder::visit_time_ticks(IPmsValue* value)
{
    return ReadUnsignedValue(value);
}

int CPmcBerDecoder::visit_counter64(IPmsValue* value)
{
    size_t length = 0;
    if (m_reader.read_header(NPmsTag::kCounter64, &length) != NPmcStatus::kOk) return NPmcStatus::kMalformed;
    uint32_t high = 0;
    uint32_t low = 0;
    if (m_reader.read_unsigned64(length, &high, &low) != NPmcStatus::kOk)
        return Malformed("decode error: counter64 format is wrong.");
    // The value holds the 64 bits as two halves: 4294967298 is stored as high 1 and low 2.
    int status = value->set_high32(high);
    if (status == NPmcStatus::kOk) status = value->set_low32(low);
    return status;
}

int CPmcBerDecoder::visit_ip_address(IPmsValue* value)
{
    return ReadBytesValue(value);
}

int CPmcBerDecoder::visit_ipv6_address(IPmsValue* value)
{
    return ReadBytesValue(value);
}

int CPmcBerDecoder::visit_udp_address(IPmsValue*)
{
    // Returns without moving the reader, so the caller has to stop here, as translate_varbind does
    // on any status but kOk.
    return NPmcStatus::kNotSupported;
}

int CPmcBerDecoder::visit_ipx_address(IPmsValue*)
{
    return NPmcStatus::kNotSupported;
}

int CPmcBerDecoder::visit_exception(IPmsValue* value)
{
    return ReadEmptyValue(value);
}
