#pragma once
// Packet translators: the objects that turn a message of the object model into the bytes of
// one wire encoding and back.

#include <cstdint>

class IPmsSnmpPacket;
class RawPacket;

// An encoder writes one message; the translator registry makes one per message and releases it
// after the call.
class IPmsEncoder
{
public:
    // The packet the message is written into (borrowed); set before `encode`.
    virtual void set_output(RawPacket* raw) = 0;
    // Writes `packet` (its PDU and target) into the output; the codec's status.
    virtual int encode(IPmsSnmpPacket* packet) = 0;
    // The number of variable bindings written by the last `encode`, also after it failed: after
    // a message that does not fit it tells how many of the trailing bindings fitted.
    virtual int64_t get_encoded_count() const = 0;
    virtual void release() = 0;

protected:
    ~IPmsEncoder() = default;
};

// A decoder reads one message into a packet of the object model.
class IPmsDecoder
{
public:
    // The received message (borrowed), read from its read position to its end.
    virtual void set_input(RawPacket* raw) = 0;
    // The kind of target the decoder makes when the packet has none (0 community, 1 user-based;
    // -1: it may make none).
    virtual void set_translate_type(int type) = 0;
    // When on, decoding stops after the PDU's header fields.
    virtual void set_header_only(bool on) = 0;
    virtual int decode(IPmsSnmpPacket* packet) = 0;
    virtual void release() = 0;

protected:
    ~IPmsDecoder() = default;
};

// The descriptor of one translator: a static object of the translator's module that outlives
// the registry.
class IPmsTranslator
{
public:
    virtual const char* get_name() const = 0;
    // A new encoder (decoder), or null with -3 in *status when it cannot be made. `status` may
    // be null.
    virtual IPmsEncoder* create_encoder(int* status) const = 0;
    virtual IPmsDecoder* create_decoder(int* status) const = 0;

protected:
    ~IPmsTranslator() = default;
};
