// The SNMPv3 answer reader over any PDU an agent (or anyone who holds the user's keys) could
// send: the input's first byte chooses the request's kind and the answer's security level, the
// second how many of the answer's names the request asks (or a name of its own), and the rest is
// the PDU as the library parses it out of a decrypted message. Whatever the reader takes has the
// answer's bindings, as many as the request asked (a request without any takes what comes);
// whatever it refuses leaves the request and the target as they were.

#include "devcomm/pmc_status.h"
#include "devcomm/session/NetSnmpResponseReader.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/IPmsVarBind.h"
#include "devcomm/snmp/pms_create.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Last: the library's headers define macros that the project's would meet.
#include "devcomm/session/netsnmp_api.h"

namespace {

const int kTypes[] = {NPmsPduType::kGet, NPmsPduType::kGetNext, NPmsPduType::kSet, NPmsPduType::kGetBulk};
const int kLevels[] = {SNMP_SEC_LEVEL_NOAUTH, SNMP_SEC_LEVEL_AUTHNOPRIV, SNMP_SEC_LEVEL_AUTHPRIV, 7};

// The dotted text of a library name.
std::string TextOf(const oid* name, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        if (i) text += '.';
        text += std::to_string(static_cast<unsigned long>(name[i]));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 65507) return 0; // the largest datagram's payload
    const int type = kTypes[data[0] & 3];
    const int level = kLevels[(data[0] >> 2) & 3];
    const size_t asked = data[1];

    netsnmp_pdu* answer = snmp_pdu_create(SNMP_MSG_RESPONSE);
    std::vector<u_char> body(data + 2, data + size);
    size_t length = body.size();
    if (snmp_pdu_parse(answer, body.data(), &length) != 0) {
        snmp_free_pdu(answer);
        return 0;
    }
    answer->version = SNMP_VERSION_3;
    answer->securityLevel = level;
    answer->securityName = static_cast<char*>(std::malloc(4));
    std::memcpy(answer->securityName, "fuzz", 4);
    answer->securityNameLen = 4;
    answer->securityEngineID = static_cast<u_char*>(std::malloc(5));
    std::memcpy(answer->securityEngineID, "\x80\x00\x1f\x88\x04", 5);
    answer->securityEngineIDLen = 5;

    // The request: the answer's first names (so that it may be taken), then one of its own.
    IPmsPdu* request = pms_create_pdu(nullptr);
    request->set_type(type);
    request->set_request_id(7);
    size_t names = 0;
    for (const netsnmp_variable_list* v = answer->variables; v && names < asked; v = v->next_variable, ++names) {
        IPmsOid* name = pms_create_oid_from_text(TextOf(v->name, v->name_length).c_str(), nullptr);
        if (!name || request->add(name, nullptr) != NPmcStatus::kOk) {
            if (name) name->destroy();
            break;
        }
    }
    if (names < asked) {
        IPmsOid* name = pms_create_oid_from_text("1.3.6.1.2.1.1.5.0", nullptr);
        if (name && request->add(name, nullptr) != NPmcStatus::kOk) name->destroy();
    }
    const size_t before = request->get_varbind_list() ? request->get_varbind_list()->count() : 0;

    IPmsUsmTarget* target = pms_create_usm_target(nullptr);
    target->set_version(NPmsVersion::kV3);
    (void)target->set_user_name("asker");
    size_t variables = 0;
    for (const netsnmp_variable_list* v = answer->variables; v; v = v->next_variable) ++variables;

    NetSnmpResponseReader* reader = NetSnmpResponseReader::make();
    const int status = reader->read(answer, request, target);
    if (status == NPmcStatus::kOk) {
        plvfuzz::Check(request->get_varbind_list() && request->get_varbind_list()->count() == variables);
        plvfuzz::Check(std::strcmp(target->get_user_name(), "fuzz") == 0);
        // A request without bindings (as the engine probe is) takes what the answer names.
        if (type != NPmsPduType::kGetBulk && before > 0) plvfuzz::Check(variables == before);
    } else {
        plvfuzz::Check(request->get_type() == type && request->get_request_id() == 7);
        plvfuzz::Check((request->get_varbind_list() ? request->get_varbind_list()->count() : 0) == before);
        plvfuzz::Check(std::strcmp(target->get_user_name(), "asker") == 0);
    }
    reader->destroy();
    target->destroy();
    request->destroy();
    return 0;
}
