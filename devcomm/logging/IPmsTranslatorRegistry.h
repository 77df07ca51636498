#pragma once
// The process-wide registry of packet translators through which the sessions encode and decode.

#include <cstdint>

class IPmsPdu;
class IPmsSnmpPacket;
class IPmsSnmpTarget;
class RawPacket;

// Statuses: 0 success; -8 no translator selected; -2 a null raw message, message object or
// `peek` output, or a name that is not registered; -3 when an encoder, decoder, iterator or
// message object cannot be made; otherwise the codec's status (-211 a message that does not
// fit, -250 received bytes that do not parse, ...).
//
// Every encode and decode makes its own encoder or decoder and message object and releases them
// before it returns, so calls from several threads share nothing here. The list and the
// selection change only while the library starts (and when a test selects).
class IPmsTranslatorRegistry
{
public:
    // Selects the registered translator of that name; null clears the selection.
    virtual int select_translator(const char* name) = 0;
    // The selected translator's name, or null.
    virtual const char* get_selected_name() const = 0;
    // Encodes `pdu` for `target` into `raw`; *count (when not null) gets the number of
    // bindings written, whatever the status. The PDU and the target stay the caller's.
    virtual int encode(IPmsPdu* pdu, IPmsSnmpTarget* target, RawPacket* raw, int64_t* count) = 0;
    virtual int encode_packet(IPmsSnmpPacket* packet, RawPacket* raw, int64_t* count) = 0;
    // Decodes `raw` into the caller's PDU and target, in place. `translate_type` is the kind of
    // target to make when none is given (-1: none may be made).
    virtual int decode(RawPacket* raw, IPmsPdu* pdu, IPmsSnmpTarget* target, int translate_type) = 0;
    virtual int decode_packet(RawPacket* raw, IPmsSnmpPacket* packet, int translate_type) = 0;
    // Decodes only the header of `raw` and gives the error status and request id of its PDU.
    virtual int peek(RawPacket* raw, int* error_status, int* request_id, int translate_type) = 0;

protected:
    ~IPmsTranslatorRegistry() = default;
};

// The registry, made at the first call with the library's own translator ("TransStream", the
// BER codec of SNMPv1 and SNMPv2c) registered and selected.
IPmsTranslatorRegistry* pms_get_translator_registry();
