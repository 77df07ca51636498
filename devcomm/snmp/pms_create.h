#pragma once
// The creation functions of the SNMP object model: the only way callers make its objects.
//
// Each returns the new object, which the caller owns and ends with its `destroy` (an OID with
// its value's `destroy`), or null, and writes a status into its last parameter, which may be
// null: 0 on success, -3 when memory runs out, and the further codes stated below. A failing
// creation never returns a partly built object.

#include "devcomm/snmp/IPmsOid.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/IPmsValue.h"
#include "devcomm/snmp/IPmsVarBind.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

// A value of the tag's kind (see NPmsTag), empty or zero; fixed-size kinds hold their zero
// bytes. -2 for any other tag.
IPmsValue* pms_create_value(int tag, int* status);
// pms_create_value, then set_int32 (only INTEGER accepts it; other kinds -5, no value).
IPmsValue* pms_create_value_int32(int value, int tag, int* status);
// pms_create_value, then set_uint32 (Gauge32, Counter32, TimeTicks, IpAddress, UDP address,
// Counter64 and OBJECT IDENTIFIER accept it; other kinds -5, no value).
IPmsValue* pms_create_value_uint32(unsigned value, int tag, int* status);
// pms_create_value, then set_text; -2 for a null text or a text the kind does not read, and
// for a value that is then not valid (an OBJECT IDENTIFIER text that fails is_valid).
IPmsValue* pms_create_value_from_text(const char* text, int tag, int* status);
// A Counter64 holding the two words.
IPmsValue* pms_create_counter64(unsigned high, unsigned low, int* status);
// An empty OID.
IPmsOid* pms_create_oid(int* status);
// An OID holding the text (null: the empty OID); -2 for a text that fails is_valid.
IPmsOid* pms_create_oid_from_text(const char* text, int* status);

// An empty binding (no name, no value, status 0).
IPmsVarBind* pms_create_var_bind(int* status);
// An empty varbind list.
IPmsVarBindList* pms_create_var_bind_list(int* status);
// A PDU with type -1, request id 0, error status 0, error index 0, no list and no trap fields.
IPmsPdu* pms_create_pdu(int* status);
// An empty owning list of PDUs.
IPmsPduList* pms_create_pdu_list(int* status);

// kind 0: a community target (as IPmsSnmpTarget); any other kind -2 and null.
IPmsSnmpTarget* pms_create_snmp_target(int kind, int* status);
// A community target: version -1, time-out -1, retries 0, size 0, port 0, no community.
IPmsCommunityTarget* pms_create_community_target(int* status);
// An SNMPv3 target with the same common values, empty texts, level and protocols 0 and an
// empty engine id.
IPmsUsmTarget* pms_create_usm_target(int* status);
// An empty packet.
IPmsSnmpPacket* pms_create_snmp_packet(int* status);
// An empty owning list of packets.
IPmsSnmpPacketList* pms_create_snmp_packet_list(int* status);
// An empty owning list of network addresses.
IPmcNetworkAddressList* pmc_create_network_address_list(int* status);
