#pragma once
// The get-data client: how the device readers talk to one printer.

#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

#include "platform/types.h"

#include <cstddef>

// The SNMPv3 settings a caller hands to a client's `init`: the texts are borrowed (they must
// live until `init` returns; the target keeps copies), the codes are those of the SNMPv3 user
// settings (level 0 noAuthNoPriv, 1 authNoPriv, 2 authPriv; authentication 1 HMAC-MD5,
// 2 HMAC-SHA; privacy 1 DES, 2 AES). A null text counts as empty.
struct PmcSnmpV3ParameterBlock
{
    const char* user_name = nullptr;
    int security_level = 0;
    int auth_protocol = 0;
    int priv_protocol = 0;
    const char* auth_pass_phrase = nullptr;
    const char* priv_pass_phrase = nullptr;
    const char* context_name = nullptr;
};

// The version selector of the clients: 2 asks over SNMPv3 with the caller's user settings,
// every other value over SNMPv1 with the client's community.
inline constexpr int kPmcVersionSnmpV3 = 2;

// A client makes one PDU, sends it through a session dispatcher of its own for each request
// operation, and hands out the values of the answer. Calling order: pmc_create_get_data,
// optionally set_community, init, one or more add_oid_string, one request operation, destroy.
// A request operation sends the PDU as it stands: the variables added before it, or, after an
// earlier request, the variables of the last answer.
//
// Statuses: 0; -2 a null or bad argument; -3 memory; -7 the answer lacks a variable the
// operation needs, or a SET the printer refused for that variable; -8 a request before `init`;
// -213 a SET the printer failed (genErr, a failed commit or undo, no resources); -210 an
// answer too big to split; -250 a walk whose agent does not move on; the statuses of the
// address, OID, target and exchange operations unchanged. One thread at a time.
class IPmcGetData
{
public:
    // Ends the client with everything it holds.
    virtual void destroy() = 0;
    // The community of a later `init` (at first "public"). A community is a secret and is never
    // cut: null or a text longer than 255 characters is refused with -2, and the next `init`
    // then fails with -2 rather than ask with another community.
    virtual int set_community(const char* text) = 0;
    // Binds the client to the printer: its address text, protocol and SNMP port; the version
    // selector; the SNMPv3 settings (read only for selector 2, where null gives -2); the time-out
    // of one try in milliseconds and the number of further tries (both passed to the sessions,
    // values above 2147483647 taken as that); and the largest message the caller wants,
    // `max_size` (see pmc_client_max_message_size). Selector 2 makes an SNMPv3 target with the
    // settings (a user name the target refuses, longer than 32 characters, leaves it empty and
    // is no failure of `init`); any other selector a community target of SNMPv1. A second
    // `init` replaces what the first made; a failing one leaves the client as it was.
    virtual int init(const char* address, IPmcNetworkAddress::EProtocol protocol, USHORT port, int version,
                     const PmcSnmpV3ParameterBlock* settings, ULONG timeout, ULONG retries,
                     ULONG max_size) = 0;
    // Adds a binding of the name (dotted text) with a NULL value to the request; with
    // `append_instance` the name gets the scalar instance 0.
    virtual int add_oid_string(const char* oid, bool append_instance) = 0;
    // Adds a binding of the name with the instance's sub-identifiers (dotted text) appended and
    // an INTEGER `value`: the form a SET is built of.
    virtual int add_oid_string(const char* oid, const char* instance, int value) = 0;
    // Sends the PDU as a SetRequest. 0 when the printer set every variable; -7 when it answered
    // that a variable is missing, not accessible or cannot take the value (noSuchName, badValue,
    // readOnly, noAccess, wrongType, wrongLength, wrongEncoding, wrongValue, noCreation,
    // inconsistentValue, notWritable, inconsistentName, authorizationError); -210 for tooBig;
    // -213 for every other error status.
    virtual int set_data() = 0;
    // Walks the table columns of the request (added with add_oid_string) from the first one,
    // whose text is `column`, with GetNextRequests: each answer whose first name lies under the
    // column is stored in `rows` (the caller's list) as one PDU, in order, and asked for next;
    // the first name outside the column ends the walk with 0. So does the agent's end of view
    // (a noSuchName answer, or an endOfMibView value for the first name), which stores nothing.
    // An answer whose first name does not come after the name asked for ends the walk with
    // -250, logged, the rows before it kept. A failing exchange ends it with its status, the
    // rows before it kept.
    virtual int get_data(IPmsPduList* rows, const char* column) = 0;
    // GETs the request and writes the first answer value as text into `buffer` of `size`
    // bytes: raw bytes for OCTET STRING, dotted text for OBJECT IDENTIFIER, decimal for
    // numbers, up to and including its first zero byte; a longer text is cut to size - 1 bytes
    // and terminated. An empty text (also a NULL or an exception value) leaves the buffer as it
    // was. -7 when the answer has no binding; -2 for a null buffer or a size of 0.
    virtual int get_data(char* buffer, size_t size) = 0;
    // GETs the request and stores the first `count` answer values as integers in order: the
    // number of an INTEGER, -1 for every other kind. -7 at the first missing binding, the
    // values stored before it kept.
    virtual int get_data(int* values, size_t count) = 0;
    // The same for one value.
    virtual int get_data(int* value) = 0;
    // The protocol of an address text, as the network utility service finds it.
    virtual int get_protocol_of(const char* address, IPmcNetworkAddress::EProtocol* protocol) = 0;

protected:
    virtual ~IPmcGetData() = default;
};

// A new client, or null; *status (may be null) gets 0 or -3.
IPmcGetData* pmc_create_get_data(int* status);

// The maximum message size a client gives its target for the caller's `max_size`: over IPv4
// and IPv6, 1400 when max_size is 0 or above 1400; over any other protocol (IPX) 546 when it is
// 0 or above 546; otherwise max_size.
unsigned pmc_client_max_message_size(IPmcNetworkAddress::EProtocol protocol, ULONG max_size);
