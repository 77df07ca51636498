#pragma once
// The one translator registry of the process.

#include "devcomm/logging/IPmsTranslator.h"
#include "devcomm/logging/IPmsTranslatorRegistry.h"
#include "devcomm/snmp/IPmcOwningList.h"

#include <atomic>

// See IPmsTranslatorRegistry. The descriptors are kept in a list that borrows them (the newest
// registration first) and one of them is selected.
class CPmsTranslatorRegistry final : public IPmsTranslatorRegistry
{
public:
    CPmsTranslatorRegistry();
    ~CPmsTranslatorRegistry();
    CPmsTranslatorRegistry(const CPmsTranslatorRegistry&) = delete;
    CPmsTranslatorRegistry& operator=(const CPmsTranslatorRegistry&) = delete;

    int select_translator(const char* name) override;
    const char* get_selected_name() const override;
    int encode(IPmsPdu* pdu, IPmsSnmpTarget* target, RawPacket* raw, int64_t* count) override;
    int encode_packet(IPmsSnmpPacket* packet, RawPacket* raw, int64_t* count) override;
    int decode(RawPacket* raw, IPmsPdu* pdu, IPmsSnmpTarget* target, int translate_type) override;
    int decode_packet(RawPacket* raw, IPmsSnmpPacket* packet, int translate_type) override;
    int peek(RawPacket* raw, int* error_status, int* request_id, int translate_type) override;

    // Inserts the descriptor at the front of the list and selects it: 0; -2 for null; -3 when
    // the list cannot take it.
    int register_translator(const IPmsTranslator* descriptor);

private:
    // Decodes into `packet` with the settings given; the selection already checked.
    int Decode(const IPmsTranslator* translator, RawPacket* raw, IPmsSnmpPacket* packet, int translate_type,
               bool header_only);

    IPmcOwningList<const IPmsTranslator>* m_list = nullptr;
    // Read by every session; written while the library starts and by select_translator.
    std::atomic<const IPmsTranslator*> m_selected{nullptr};
};
