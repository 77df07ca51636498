/*
 * Keeps the known translators and passes packets through the selected one. Encoding and decoding
 * load the selection, create a coder for the one call, give it its settings, run it and release
 * it. The variants taking a PDU and a target wrap them in a temporary message and take them back
 * afterwards. Without a selection these calls answer kNotBound, before their arguments are looked
 * at.
 */
#include "devcomm/logging/CPmsTranslatorRegistry.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcOwningList.h"
#include "devcomm/snmp/CPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/pmc_ber_translator.h"

#include <cstring>

IPmsTranslatorRegistry* pms_get_translator_registry()
{
    // The library's own codec is registered as the registry comes into being: a registration
    // from a static initialiser of the codec's module could be dropped by the linker with the
    // unused object file, and this way no caller can see the registry without it.
    static CPmsTranslatorRegistry* registry = [] {
        // The language runs the initialiser of a local static once and makes other threads wait
        // for it, so the first callers may arrive together.
        static CPmsTranslatorRegistry instance;
        (void)instance.register_translator(pmc_ber_translator());
        return &instance;
    }();
    return registry;
}

CPmsTranslatorRegistry::CPmsTranslatorRegistry()
    : m_list(pmc_create_borrowing_list<const IPmsTranslator>(nullptr))
{
}

// The list only borrows the descriptors, so destroying it leaves them alone. The selection is
// cleared first.
CPmsTranslatorRegistry::~CPmsTranslatorRegistry()
{
    m_selected.store(nullptr);
    if (m_list) m_list->destroy();
}

int CPmsTranslatorRegistry::register_translator(const IPmsTranslator* descriptor)
{
    if (!descriptor) return NPmcStatus::kBadArgument;
    // The selection changes only after the list has taken the descriptor, so a failed registration
    // leaves the earlier translator in use.
    if (!m_list || m_list->push_front(descriptor) != NPmcStatus::kOk) return NPmcStatus::kNoMemory;
    m_selected.store(descriptor);
    return NPmcStatus::kOk;
}

// Null clears the selection, after which packet calls answer kNotBound. An unknown name is refused
// and leaves the selection as it was. The search starts at the newest registration, so of two
// translators with the same name the later one is found.
int CPmsTranslatorRegistry::select_translator(const char* name)
{
    if (!name) {
        m_selected.store(nullptr);
        return NPmcStatus::kOk;
    }
    if (!m_list) return NPmcStatus::kNoMemory;
    int status = NPmcStatus::kOk;
    IPmcListIterator<const IPmsTranslator>* it = m_list->begin(&status);
    if (!it) return status;
    for (const IPmsTranslator* t; (t = m_list->current(it)) != nullptr; m_list->advance(it)) {
        if (std::strcmp(t->get_name(), name) == 0) {
            // The iteration has to be ended on this early way out as well as after a full search.
            m_list->end_iteration(it);
            m_selected.store(t);
            return NPmcStatus::kOk;
        }
    }
    m_list->end_iteration(it);
    return NPmcStatus::kBadArgument;
}

const char* CPmsTranslatorRegistry::get_selected_name() const
{
    const IPmsTranslator* selected = m_selected.load();
    return selected ? selected->get_name() : nullptr;
}

int CPmsTranslatorRegistry::encode_packet(IPmsSnmpPacket* packet, RawPacket* raw, int64_t* count)
{
    // Loaded once, so a selection made by another thread during the call does not switch
    // translators halfway.
    const IPmsTranslator* translator = m_selected.load();
    if (!translator) return NPmcStatus::kNotBound;
    if (!packet || !raw) return NPmcStatus::kBadArgument;
    int status = NPmcStatus::kOk;
    IPmsEncoder* encoder = translator->create_encoder(&status);
    if (!encoder) return status;
    encoder->set_output(raw);
    status = encoder->encode(packet);
    // The count is read before the encoder is released, and it is stored even when encoding
    // failed. It stays untouched when no encoder could be made.
    if (count) *count = encoder->get_encoded_count();
    encoder->release();
    return status;
}

// The message objects of encode, decode and peek live on the stack for the one call: every
// request and answer passes here, and the caller's PDU and target are only lent to them.

int CPmsTranslatorRegistry::encode(IPmsPdu* pdu, IPmsSnmpTarget* target, RawPacket* raw, int64_t* count)
{
    CPmsSnmpPacket packet;
    packet.set_pdu(pdu);
    packet.set_target(target);
    // The status is held back so that the PDU and the target are taken out of the message after a
    // failure too.
    const int status = encode_packet(&packet, raw, count);
    (void)packet.take_pdu();
    (void)packet.take_target();
    return status;
}

// Input, translate type and header-only setting must be in place before decode runs. The decoder
// is released whatever the outcome.
int CPmsTranslatorRegistry::Decode(const IPmsTranslator* translator, RawPacket* raw, IPmsSnmpPacket* packet,
                                   int translate_type, bool header_only)
{
    int status = NPmcStatus::kOk;
    IPmsDecoder* decoder = translator->create_decoder(&status);
    if (!decoder) return status;
    decoder->set_input(raw);
    decoder->set_translate_type(translate_type);
    decoder->set_header_only(header_only);
    status = decoder->decode(packet);
    decoder->release();
    return status;
}

int CPmsTranslatorRegistry::decode_packet(RawPacket* raw, IPmsSnmpPacket* packet, int translate_type)
{
    const IPmsTranslator* translator = m_selected.load();
    if (!translator) return NPmcStatus::kNotBound;
    if (!raw || !packet) return NPmcStatus::kBadArgument;
    return Decode(translator, raw, packet, translate_type, false);
}

int CPmsTranslatorRegistry::decode(RawPacket* raw, IPmsPdu* pdu, IPmsSnmpTarget* target, int translate_type)
{
    CPmsSnmpPacket packet;
    packet.set_pdu(pdu);
    packet.set_target(target);
    const int status = decode_packet(raw, &packet, translate_type);
    // What the decoder made where the caller gave nothing goes with the message.
    if (packet.get_pdu() == pdu) (void)packet.take_pdu();
    // If the caller passed null and the decoder made a target, the two differ and the target stays
    // with the message.
    if (packet.get_target() == target) (void)packet.take_target();
    return status;
}

// Decodes only the header, into a message of its own. The two results are copied out on success,
// as the message ends with the call; on failure the caller's variables keep their values.
int CPmsTranslatorRegistry::peek(RawPacket* raw, int* error_status, int* request_id, int translate_type)
{
    const IPmsTranslator* translator = m_selected.load();
    if (!translator) return NPmcStatus::kNotBound;
    if (!raw || !error_status || !request_id) return NPmcStatus::kBadArgument;
    CPmsSnmpPacket packet;
    const int status = Decode(translator, raw, &packet, translate_type, true);
    if (status == NPmcStatus::kOk) {
        const IPmsPdu* pdu = packet.get_pdu();
        *error_status = pdu->get_error_status();
        *request_id = pdu->get_request_id();
    }
    return status;
}
