#pragma once
// Helpers of the codec and session tests: owning pointers for the object model and a way to
// run one message through the translator registry.

#include "devcomm/logging/IPmsTranslatorRegistry.h"
#include "devcomm/session/RawPacket.h"
#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/pms_create.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace plvtest {

struct CDestroy
{
    template <class T> void operator()(T* p) const
    {
        if (p) p->destroy();
    }
};
using CPduPtr = std::unique_ptr<IPmsPdu, CDestroy>;
using CTargetPtr = std::unique_ptr<IPmsSnmpTarget, CDestroy>;
using CCommunityPtr = std::unique_ptr<IPmsCommunityTarget, CDestroy>;
using CPacketPtr = std::unique_ptr<IPmsSnmpPacket, CDestroy>;
using CRawPtr = std::unique_ptr<RawPacket, CDestroy>;
using CValuePtr = std::unique_ptr<IPmsValue, CDestroy>;

using Bytes = std::vector<unsigned char>;

// "30 26 02 ..." as bytes.
inline Bytes Hex(const char* text)
{
    Bytes out;
    int nibbles = 0;
    unsigned value = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) continue;
        value = value * 16 + static_cast<unsigned>(digit);
        if (++nibbles == 2) {
            out.push_back(static_cast<unsigned char>(value));
            nibbles = 0;
            value = 0;
        }
    }
    return out;
}

// A community target of the version with a maximum message size.
inline CCommunityPtr Community(const char* community, int version, unsigned maxSize = 1400)
{
    CCommunityPtr target(pms_create_community_target(nullptr));
    (void)target->set_community(community);
    target->set_version(version);
    target->set_max_message_size(maxSize);
    return target;
}

inline IPmsOid* Oid(const char* text)
{
    return pms_create_oid_from_text(text, nullptr);
}

// A PDU of `type` and request id with NULL bindings for the names.
inline CPduPtr Request(int type, int requestId, std::initializer_list<const char*> names)
{
    CPduPtr pdu(pms_create_pdu(nullptr));
    pdu->set_type(type);
    pdu->set_request_id(requestId);
    for (const char* name : names) (void)pdu->add(Oid(name), nullptr);
    return pdu;
}

// Encodes through the registry: the status, the bytes into *out.
inline int Encode(IPmsPdu* pdu, IPmsSnmpTarget* target, Bytes* out, int64_t* count = nullptr)
{
    CRawPtr raw(pmc_create_raw_packet(nullptr));
    const int status = pms_get_translator_registry()->encode(pdu, target, raw.get(), count);
    out->clear();
    if (status == 0) out->assign(raw->read_position(), raw->read_position() + raw->remaining_size());
    return status;
}

// A raw packet holding a copy of `bytes` (allocated as the receive path does).
inline CRawPtr RawOf(const Bytes& bytes)
{
    CRawPtr raw(pmc_create_raw_packet(nullptr));
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    raw->attach(copy, bytes.size(), RawPacket::kCHeap);
    return raw;
}

// Decodes `bytes` into a new packet (community target made); the status into *status.
inline CPacketPtr Decode(const Bytes& bytes, int* status)
{
    CPacketPtr packet(pms_create_snmp_packet(nullptr));
    CRawPtr raw = RawOf(bytes);
    *status = pms_get_translator_registry()->decode_packet(raw.get(), packet.get(), 0);
    return packet;
}

inline std::string OidText(const IPmsOid* oid)
{
    size_t length = 0;
    const char* text = oid ? pms_oid_text(oid, &length) : nullptr;
    return text ? std::string(text, length) : std::string();
}

inline std::string HexOf(const Bytes& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace plvtest
