#pragma once
// The request session of SNMPv1 and SNMPv2c.

#include "devcomm/session/IPmsSession.h"
#include "devcomm/session/pmc_request_id.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

#include <cstdint>

class DataGramSocket;
class RawPacket;
template <class T> class IPmcOwningList;
using IPmsPduList = IPmcOwningList<IPmsPdu>;

// Sends a community request with the library's own codec (through the translator registry)
// over a datagram socket, waits for its answer with the target's time-out (milliseconds) and
// retries, and writes the answer into the caller's PDU. A request or answer that is too big is
// split into smaller requests whose answers are merged back in order; a broadcast collects the
// answer of every device, at most kPmcMaxAnswers of them (the newest kept), each sender once
// (a request sent that way to one device's own address takes that device's answer only, and
// its first answer ends the collection). Every message goes to the "snmp" log.
//
// Only an answer that comes from the address and port the request was sent to, carries the
// request's identifier, is of the request's version, carries its community and names the
// objects it asked (pmc_answer_names_match) is taken; any other datagram is dropped and the
// wait goes on for the time left. An answer is decoded apart, into objects of the
// session's own, and only an answer that decoded whole reaches the caller's PDU (its header and
// bindings); the target never takes anything from an answer, neither version, community nor
// address. Whole datagrams are read, up to the largest a UDP datagram can carry. Request
// identifiers start at a random value for each session. A target that allows no try (retries
// below 0) sends nothing and gets -206.
//
// Statuses: 0; -2 a null argument or a target without address; -3 memory; -1 bindings left
// over after a split; -203 no answer in any try; -206 nothing sent; -210 the answer was tooBig
// and the request has a single binding (-212 then, after the split that cannot be made); -211
// the request exceeds the maximum message size and cannot be split; -212 a request that cannot
// be split further; the socket's and the codec's statuses unchanged.
//
// The session opens its socket at the first call and keeps it for the next calls of the same
// protocol and local port (a call of another opens a new one) until its end. One call at a time.
class RequestSession final : public IPmsSession
{
public:
    // The receive buffer, made at the first receive: the largest payload of a UDP datagram
    // (65,527 bytes over IPv6, 65,507 over IPv4) fits it whole.
    static constexpr size_t kReceiveBuffer = 65535;

    // A new session, or null with -3 in *status (which may be null).
    static RequestSession* make(int* status);

    void destroy() override;
    int send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target) override;
    int send_sync(IPmsSnmpPacket* packet) override;
    int send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers) override;
    int send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers) override;

    // Splits the PDU's bindings in order into `n` new PDUs with its header (the first ones get
    // one more when they do not divide evenly) into *fragments (the caller's). The PDU itself
    // is not changed. -212 when there are fewer bindings than fragments; -3 memory.
    int fragment_pdu(IPmsPdu* pdu, int n, IPmsPduList** fragments);

private:
    RequestSession() = default;
    ~RequestSession();
    RequestSession(const RequestSession&) = delete;
    RequestSession& operator=(const RequestSession&) = delete;

    int OpenSocket(IPmsSnmpTarget* target);
    // Numbers the PDU and encodes it; *written gets the number of bindings written.
    int EncodeRequest(IPmsPdu* pdu, IPmsSnmpTarget* target, RawPacket** request, int64_t* written);
    // One datagram within `timeoutMs` into a new raw packet, with its sender (both the caller's).
    int Receive(int timeoutMs, RawPacket** answer, IPmcNetworkAddress** sender);
    // 0 for the answer to the PDU, -210 for its tooBig answer, -251 for an answer to another
    // request, -250 for a datagram whose header cannot be read.
    int check_received_raw_packet(IPmsPdu* pdu, IPmsSnmpTarget* target, RawPacket* answer);
    // Decodes the answer into the session's own PDU and target and, when it decoded whole and
    // answers the request (its version, community and objects), moves its header and bindings
    // into `pdu` (the request's old bindings become the session's, to be reused by the next
    // decode). -250 for any other answer (dropped); the codec's other statuses.
    int TakeAnswer(RawPacket* answer, IPmsPdu* pdu, const IPmsSnmpTarget* target);
    int _send_and_receive(IPmsPdu* pdu, IPmsSnmpTarget* target, int* fragments);
    int fragment_process(IPmsPdu* pdu, IPmsSnmpTarget* target, int n);

    DataGramSocket* m_socket = nullptr;
    IPmcNetworkAddress::EProtocol m_protocol = IPmcNetworkAddress::kProtocolNone; // of the open socket
    unsigned short m_localPort = 0; // asked for the open socket (0: the system's choice)
    CPmcRequestIdSequence m_ids;
    unsigned char* m_buffer = nullptr; // kReceiveBuffer bytes, made at the first receive
    IPmsPdu* m_answerPdu = nullptr;    // what an answer is decoded into first
    IPmsSnmpTarget* m_answerTarget = nullptr;
};
