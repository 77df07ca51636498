/*
 * Declares the address object: an owned text with a protocol and a port, changed only through its
 * setters and normalize. It cannot be copied by the language, since two objects would then own one
 * string; clone makes the copy.
 */
#pragma once
// The one implementation of the network address (devcomm/transport/IPmcNetworkAddress.h).

#include "devcomm/transport/IPmcNetworkAddress.h"

class CPmcNetworkAddress final : public IPmcNetworkAddress
{
public:
    CPmcNetworkAddress() = default;
    CPmcNetworkAddress(const CPmcNetworkAddress&) = delete;
    CPmcNetworkAddress& operator=(const CPmcNetworkAddress&) = delete;

    void release() override;
    int set_address(const char* text) override;
    int set(const char* text, EProtocol protocol, USHORT port) override;
    // Lent, not given: null before the first text, and dead once another text is stored.
    const CPmcByteString* get_address() const override { return m_text; }
    int get(CPmcByteString** text, EProtocol* protocol, USHORT* port) const override;
    int set_protocol(EProtocol protocol) override;
    int set_port(USHORT port) override;
    EProtocol get_protocol() const override { return m_protocol; }
    USHORT get_port() const override { return m_port; }
    bool equals(const IPmcNetworkAddress* other) const override;
    int clone(IPmcNetworkAddress** out) const override;
    bool is_numeric() const override;
    int normalize() override;
    const char* get_address_text() const override;

private:
    // Private, so that release is the way to end an object.
    ~CPmcNetworkAddress();
    // Replaces the text by `text` with 'A' to 'F' lowered; -3 and nothing changed when memory
    // runs out.
    int StoreLowered(const char* text);

    // Owned, and ended by its `destroy`.
    CPmcByteString* m_text = nullptr;
    EProtocol m_protocol = kProtocolNone;
    USHORT m_port = 0;
};
