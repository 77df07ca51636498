#pragma once
// Net-SNMP's own encoder and decoder of community messages, for checking the library's codec
// against an implementation written apart from it. Kept behind plain types so that Net-SNMP's
// headers meet no header of the project (netsnmp_reference_test.cpp is their one user).

#include <cstdint>
#include <string>
#include <vector>

namespace plvtest {

struct CRefBinding
{
    std::string oid;            // dotted, no leading dot
    int type = 0x05;            // the BER tag
    std::string bytes;          // OCTET STRING, Opaque, IpAddress; an OID value's dotted text
    int64_t number = 0;         // INTEGER and the unsigned kinds
    uint32_t high = 0, low = 0; // Counter64
};

struct CRefMessage
{
    int version = 0;
    std::string community;
    int pduTag = 0xA0;
    int32_t requestId = 0;
    int32_t errorStatus = 0; // non-repeaters of a GetBulkRequest
    int32_t errorIndex = 0;  // max-repetitions of a GetBulkRequest
    std::string enterprise;  // SNMPv1 trap fields
    int32_t generic = 0, specific = 0;
    uint32_t timeStamp = 0;
    std::vector<CRefBinding> bindings;
};

// The message as Net-SNMP's snmp_build writes it; false when it refuses.
bool NetSnmpBuild(const CRefMessage& message, std::vector<unsigned char>* out);
// The message as Net-SNMP's community and PDU parsers read it; false when they refuse.
bool NetSnmpParse(const std::vector<unsigned char>& bytes, CRefMessage* out);

} // namespace plvtest
