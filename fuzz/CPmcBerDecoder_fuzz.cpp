// The BER decoder over arbitrary datagrams, as a printer or any other sender could send them.
// Whatever decodes is encoded again and decodes to the same message.

#include "devcomm/logging/IPmsTranslatorRegistry.h"
#include "devcomm/session/RawPacket.h"
#include "devcomm/snmp/pms_create.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct CEnd
{
    template <class T> void operator()(T* p) const
    {
        if (p) p->destroy();
    }
};

RawPacket* RawOf(const std::uint8_t* data, std::size_t size)
{
    RawPacket* raw = pmc_create_raw_packet(nullptr);
    auto* copy = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    raw->attach(copy, size, RawPacket::kCHeap);
    return raw;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 2048) return 0; // the receive buffer of the sessions
    IPmsTranslatorRegistry* registry = pms_get_translator_registry();
    RawPacket* raw = RawOf(data, size);

    int errorStatus = -1;
    int requestId = 0;
    const int peeked = registry->peek(raw, &errorStatus, &requestId, 0);
    plvfuzz::Check(peeked != 0 || (errorStatus >= 0 && errorStatus <= 18));

    IPmsSnmpPacket* packet = pms_create_snmp_packet(nullptr);
    const int status = registry->decode_packet(raw, packet, 0);
    if (status == 0) {
        plvfuzz::Check(peeked == 0);
        // A decoded message encodes again (when it fits) and reads back as the same message.
        IPmsSnmpTarget* target = packet->get_target();
        target->set_max_message_size(65507);
        RawPacket* again = pmc_create_raw_packet(nullptr);
        if (registry->encode_packet(packet, again, nullptr) == 0) {
            IPmsSnmpPacket* copy = pms_create_snmp_packet(nullptr);
            plvfuzz::Check(registry->decode_packet(again, copy, 0) == 0);
            plvfuzz::Check(copy->get_pdu()->equals(packet->get_pdu()) || packet->get_pdu()->get_type() == 4);
            copy->destroy();
        }
        again->destroy();
    }
    packet->destroy();
    raw->destroy();
    return 0;
}
