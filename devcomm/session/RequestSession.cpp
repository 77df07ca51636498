/*
 * Sends an SNMP request as a datagram and waits until an answer that fits it arrives or the tries
 * run out. send_sync opens the socket, then _send_and_receive encodes, sends and sifts the
 * incoming datagrams by sender, request id, version, community and object names. When a message is
 * too big it reports a number of pieces, and fragment_process sends the pieces one by one and
 * merges their answers into the request. The broadcast road uses the same encoding and checks but
 * collects answers from several senders and never splits. Socket, receive buffer and the objects
 * of the last decoding stay in the session between calls and no lock guards them, so calls on one
 * session must not overlap.
 */
#include "devcomm/session/RequestSession.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/logging/IPmsTranslatorRegistry.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/CPmcDestination.h"
#include "devcomm/session/RawPacket.h"
#include "devcomm/session/pmc_answer_check.h"
#include "devcomm/snmp/pms_create.h"
#include "devcomm/transport/DataGramSocket.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

#include "platform/sync.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// One deleter for all the smart pointers below: the overload is picked by pointer type, so each
// object ends through its own destroy or release and not through delete.
struct CEnd
{
    void operator()(RawPacket* p) const
    {
        if (p) p->destroy();
    }
    void operator()(IPmcNetworkAddress* p) const
    {
        if (p) p->release();
    }
    void operator()(IPmsPduList* p) const
    {
        if (p) p->destroy();
    }
    void operator()(IPmsSnmpPacketList* p) const
    {
        if (p) p->destroy();
    }
    void operator()(IPmsPdu* p) const
    {
        if (p) p->destroy();
    }
    void operator()(IPmsSnmpTarget* p) const
    {
        if (p) p->destroy();
    }
    void operator()(IPmsVarBindList* p) const
    {
        if (p) p->destroy();
    }
};
using CRawPtr = std::unique_ptr<RawPacket, CEnd>;
using CAddressPtr = std::unique_ptr<IPmcNetworkAddress, CEnd>;
using CPduListPtr = std::unique_ptr<IPmsPduList, CEnd>;
using CPacketListPtr = std::unique_ptr<IPmsSnmpPacketList, CEnd>;
using CPduPtr = std::unique_ptr<IPmsPdu, CEnd>;
using CTargetPtr = std::unique_ptr<IPmsSnmpTarget, CEnd>;
using CListPtr = std::unique_ptr<IPmsVarBindList, CEnd>;

IPmcLogSession* Log()
{
    return g_pmcSnmpLog.get();
}

// Milliseconds passed since `start` by the wrapping tick count.
int Elapsed(DWORD start)
{
    // The unsigned subtraction stays right when the tick count wraps: start 0xFFFFFFF0 and now
    // 0x10 give 0x20, which is 32 ms.
    const DWORD passed = GetTickCount() - start;
    // Capped so that the result never turns negative, which would lengthen the caller's remaining
    // time instead of shortening it.
    return passed > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(passed);
}

// Whether a decoded answer is one to the request: of its version, with its community and its
// objects. -250 (logged with `where`) for any other, which is dropped.
int AnswersRequest(const char* where, const IPmsPdu* request, const IPmsSnmpTarget* target,
                   const IPmsPdu* answer, const IPmsSnmpTarget* answerTarget)
{
    if (answerTarget->get_version() != target->get_version()) {
        Log()->log(NPmcLogLevel::kDebug, "%s(): answer of version %d to a request of %d; dropped.", where,
                   answerTarget->get_version(), target->get_version());
        return NPmcStatus::kMalformed;
    }
    void* asked = nullptr;
    void* got = nullptr;
    target->query_interface(NPmsTargetId::kCommunity, &asked);
    answerTarget->query_interface(NPmsTargetId::kCommunity, &got);
    // Communities are compared only when both targets offer the community interface; for other
    // kinds the version and the object names decide.
    if (asked && got) {
        const char* want = static_cast<IPmsCommunityTarget*>(asked)->get_community();
        const char* have = static_cast<IPmsCommunityTarget*>(got)->get_community();
        // A null community counts as an empty one, so null and "" match.
        if (std::strcmp(want ? want : "", have ? have : "") != 0) {
            Log()->log(NPmcLogLevel::kDebug, "%s(): answer with another community; dropped.", where);
            return NPmcStatus::kMalformed;
        }
    }
    if (!pmc_answer_names_match(request->get_type(), request, answer)) {
        Log()->log(NPmcLogLevel::kDebug, "%s(): answer naming other objects than the request; dropped.",
                   where);
        return NPmcStatus::kMalformed;
    }
    return NPmcStatus::kOk;
}

void ReleasePacket(IPmsSnmpPacket* packet)
{
    packet->destroy();
}

} // namespace

RequestSession* RequestSession::make(int* status)
{
    RequestSession* session = new (std::nothrow) RequestSession;
    if (status) *status = session ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return session;
}

RequestSession::~RequestSession()
{
    // Socket, answer objects and buffer are made on first use, so those a session never needed are
    // still null here.
    if (m_socket) m_socket->release();
    if (m_answerPdu) m_answerPdu->destroy();
    if (m_answerTarget) m_answerTarget->destroy();
    delete[] m_buffer;
}

void RequestSession::destroy()
{
    delete this;
}

int RequestSession::OpenSocket(IPmsSnmpTarget* target)
{
    // The socket of the last call serves the next one of the same protocol and local port:
    // whatever an earlier request left waiting in it is no answer to the new identifier.
    const IPmcNetworkAddress::EProtocol protocol = target->get_address()->get_protocol();
    if (m_socket && protocol == m_protocol && target->get_port() == m_localPort) return NPmcStatus::kOk;
    if (m_socket) {
        m_socket->release();
        // Cleared before the creation below, which can fail: otherwise the next call or the
        // destructor would release the same socket again.
        m_socket = nullptr;
    }
    const int status = pmc_create_datagram_socket(protocol, target->get_port(), &m_socket);
    if (status == NPmcStatus::kOk) {
        // Stored only after success, because the test at the top relies on these two describing
        // the socket that is open.
        m_protocol = protocol;
        m_localPort = target->get_port();
    }
    return status;
}

int RequestSession::EncodeRequest(IPmsPdu* pdu, IPmsSnmpTarget* target, RawPacket** request, int64_t* written)
{
    *request = nullptr;
    *written = 0;
    int status = NPmcStatus::kOk;
    CRawPtr raw(pmc_create_raw_packet(&status));
    if (!raw) return status;
    // The new identifier stays in the PDU, where check_received_raw_packet later compares it with
    // the answer's. It is drawn once per encoding, so repeated sends of the same bytes share it
    // and a late answer to the first try still counts during the second.
    pdu->set_request_id(m_ids.next());
    // `written` reaches the caller even when this fails: after kMessageTooBig, _send_and_receive
    // works out the number of pieces from it.
    status = pms_get_translator_registry()->encode(pdu, target, raw.get(), written);
    if (status != NPmcStatus::kOk) return status;
    *request = raw.release();
    return NPmcStatus::kOk;
}

int RequestSession::Receive(int timeoutMs, RawPacket** answer, IPmcNetworkAddress** sender)
{
    *answer = nullptr;
    *sender = nullptr;
    // Read whole into the session's buffer, kept as a heap block of the datagram's own size.
    if (!m_buffer) {
        m_buffer = new (std::nothrow) unsigned char[kReceiveBuffer];
        if (!m_buffer) return NPmcStatus::kNoMemory;
    }
    unsigned char* const buffer = m_buffer;
    int received = 0;
    IPmcNetworkAddress* from = nullptr;
    int status = m_socket->receive(buffer, kReceiveBuffer, timeoutMs, &received, &from);
    // The socket's codes go out unchanged, because both waiting loops treat kPmcSocketTimeout and
    // kPmcSocketReceiveFailed differently from other errors.
    if (status != NPmcStatus::kOk) return status;
    // Holds the sender's address until it is handed out, so the early returns below release it.
    CAddressPtr source(from);
    const size_t length = received > 0 ? static_cast<size_t>(received) : 0;
    // An empty datagram still gets one byte: malloc(0) may return null, which would look like a
    // lack of memory.
    auto* bytes = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    if (!bytes) return NPmcStatus::kNoMemory;
    std::memcpy(bytes, buffer, length);
    RawPacket* raw = pmc_create_raw_packet(&status);
    if (!raw) {
        std::free(bytes);
        return status;
    }
    // The kind must be kCHeap because the block comes from malloc; from here on the packet frees
    // it.
    raw->attach(bytes, length, RawPacket::kCHeap);
    *answer = raw;
    *sender = source.release();
    return NPmcStatus::kOk;
}

// A first test that reads just the answer's error status and request id, so that datagrams
// answering something else are dropped before the full decoding. kMalformed and kNotTheAnswer make
// the callers go on waiting.
int RequestSession::check_received_raw_packet(IPmsPdu* pdu, IPmsSnmpTarget* target, RawPacket* answer)
{
    int errorStatus = 0;
    int requestId = 0;
    // A datagram whose header does not read answers nothing we asked.
    if (pms_get_translator_registry()->peek(answer, &errorStatus, &requestId, target->get_kind()) !=
        NPmcStatus::kOk)
        return NPmcStatus::kMalformed;
    if (requestId != pdu->get_request_id()) {
        Log()->log(NPmcLogLevel::kDebug,
                   "[RequestSession::check_received_raw_packet] request id not match. sended "
                   "packet[%ud]:received packet[%ud].",
                   static_cast<unsigned>(pdu->get_request_id()), static_cast<unsigned>(requestId));
        return NPmcStatus::kNotTheAnswer;
    }
    // Error status 1 is SNMP's tooBig: the device could not fit its answer into one message. Other
    // error statuses pass as kOk and reach the caller in the decoded PDU.
    return errorStatus == 1 ? NPmcStatus::kAnswerTooBig : NPmcStatus::kOk;
}

// Decodes into the session's own PDU and target and touches the caller's PDU only after the answer
// has passed AnswersRequest. Until then the request is whole and can wait for another datagram.
int RequestSession::TakeAnswer(RawPacket* answer, IPmsPdu* pdu, const IPmsSnmpTarget* target)
{
    int status = NPmcStatus::kOk;
    if (!m_answerPdu) {
        m_answerPdu = pms_create_pdu(&status);
        if (!m_answerPdu) return status;
    }
    if (!m_answerTarget) {
        m_answerTarget = pms_create_snmp_target(target->get_kind(), &status);
        if (!m_answerTarget) return status;
    }
    // A failed decode leaves the session's objects half filled, never the caller's.
    status = pms_get_translator_registry()->decode(answer, m_answerPdu, m_answerTarget, -1);
    if (status != NPmcStatus::kOk) return status;
    status = AnswersRequest("_send_and_receive", pdu, target, m_answerPdu, m_answerTarget);
    if (status != NPmcStatus::kOk) return status;
    pdu->set_type(m_answerPdu->get_type());
    pdu->set_request_id(m_answerPdu->get_request_id());
    pdu->set_error_status(m_answerPdu->get_error_status());
    pdu->set_error_index(m_answerPdu->get_error_index());
    // The two binding lists are swapped, not copied. The answer's list has to be taken out first,
    // because the next line puts the request's list in its place.
    IPmsVarBindList* bindings = m_answerPdu->take_varbind_list();
    m_answerPdu->set_varbind_list(pdu->take_varbind_list());
    pdu->set_varbind_list(bindings);
    return NPmcStatus::kOk;
}

// Besides the status it reports through `fragments` how many pieces the request should be split
// into. A number above 0 tells the caller to call fragment_process, whose status then replaces
// this one; with 0 the status is final.
int RequestSession::_send_and_receive(IPmsPdu* pdu, IPmsSnmpTarget* target, int* fragments)
{
    *fragments = 0;
    RawPacket* encoded = nullptr;
    int64_t written = 0;
    int status = EncodeRequest(pdu, target, &encoded, &written);
    if (status == NPmcStatus::kMessageTooBig) {
        const IPmsVarBindList* list = pdu->get_varbind_list();
        const int64_t count = list ? static_cast<int64_t>(list->count()) : 0;
        // `written` is the number of bindings that fitted. With 10 bindings of which 4 fitted, (10
        // + 4 - 1) / 4 gives 3 pieces. A single binding that did not fit leaves `fragments` at 0,
        // and the request ends with kMessageTooBig.
        if (written == count)
            *fragments = 2; // every binding fitted, the frame did not
        else if (written > 0)
            *fragments = static_cast<int>((count + written - 1) / written);
        else if (count > 1)
            *fragments = static_cast<int>(count); // not one fitted: each alone
        return status;
    }
    if (status != NPmcStatus::kOk) return status;
    CRawPtr request(encoded);
    const unsigned maxSize = target->get_max_message_size();
    const size_t length = request->remaining_size();
    if (maxSize == 0 || length > maxSize) {
        // Rounded up: 3000 bytes against a limit of 1400 give (3000 + 1399) / 1400 = 3 pieces. A
        // limit of 0 asks for no split, since there is nothing to divide by.
        if (maxSize) *fragments = static_cast<int>((length + maxSize - 1) / maxSize);
        return NPmcStatus::kMessageTooBig;
    }

    const int timeout = target->get_timeout();
    const int retries = target->get_retries();
    Log()->log(NPmcLogLevel::kInformation, "_send_and_receive(): timeout= %d, retries=%d", timeout, retries);
    // Retries count the repeats after the first send: 0 sends once, 2 sends up to three times, and
    // a negative number sends nothing.
    if (retries < 0) return NPmcStatus::kNothingSent;

    CPmcDestination destination(target->get_address());
    // The result when the tries end without an accepted answer, also when the timeout is 0 or less
    // and the inner loop never runs.
    status = NPmcStatus::kTimeout;
    for (int attempt = 0; attempt < retries + 1; ++attempt) {
        Log()->log(NPmcLogLevel::kDebug, "_send_and_receive(): try %d, destination=%s", attempt,
                   destination.address()->get_address_text());
        const int sent = m_socket->send(request->read_position(), length, destination.address());
        // A failed send ends the request at once; the retries serve lost datagrams and not socket
        // errors.
        if (sent != NPmcStatus::kOk) return sent;
        int remaining = timeout;
        DWORD start = GetTickCount();
        // Dropped datagrams use up the time of the current try, so a stream of foreign ones cannot
        // prolong it: with a timeout of 1000 ms, one dropped after 300 ms leaves 700. The next try
        // starts with the full timeout again.
        while (remaining > 0) {
            RawPacket* received = nullptr;
            IPmcNetworkAddress* from = nullptr;
            const int got = Receive(remaining, &received, &from);
            // Both results get an owner before the code is looked at, so every way out of this
            // round frees them.
            CRawPtr answer(received);
            CAddressPtr sender(from);
            if (got == kPmcSocketTimeout) {
                Log()->log(NPmcLogLevel::kError, "_send_and_receive(): receive timeout.");
                break;
            }
            if (got != NPmcStatus::kOk) {
                Log()->log(NPmcLogLevel::kError, "_send_and_receive(): error=%d.", got);
                // A datagram too long for the buffer is no answer of ours; the wait goes on.
                if (got != kPmcSocketReceiveFailed) return got;
            } else {
                Log()->log(NPmcLogLevel::kDebug, "_send_and_receive(): receive from %s",
                           sender->get_address_text());
                if (!destination.IsSender(sender.get())) {
                    Log()->log(NPmcLogLevel::kDebug,
                               "_send_and_receive(): %s:%u is not the destination; dropped.",
                               sender->get_address_text(), static_cast<unsigned>(sender->get_port()));
                } else {
                    // A status handled by neither branch below means that this datagram is not the
                    // answer: it is dropped and the wait goes on.
                    const int checked = check_received_raw_packet(pdu, target, answer.get());
                    if (checked == NPmcStatus::kAnswerTooBig) {
                        Log()->log(NPmcLogLevel::kDebug, "_send_and_receive(): receive packet is too big.");
                        *fragments = 2;
                        return checked;
                    }
                    if (checked == NPmcStatus::kOk) {
                        const int decoded = TakeAnswer(answer.get(), pdu, target);
                        // kMalformed means the datagram did not decode as an answer to this
                        // request, so it is dropped too. Success and other errors, such as a lack
                        // of memory, end the request here.
                        if (decoded != NPmcStatus::kMalformed) return decoded;
                    }
                }
            }
            remaining -= Elapsed(start);
            start = GetTickCount();
        }
    }
    return status;
}

// Deals the bindings out in order over n PDUs whose sizes differ by one at most: 10 bindings in 3
// pieces give 4, 3 and 3, the first `extra` pieces taking one more.
int RequestSession::fragment_pdu(IPmsPdu* pdu, int n, IPmsPduList** fragments)
{
    if (!pdu || !fragments || n < 1) return NPmcStatus::kBadArgument;
    *fragments = nullptr;
    const IPmsVarBindList* list = pdu->get_varbind_list();
    const size_t count = list ? list->count() : 0;
    const size_t share = count / static_cast<size_t>(n);
    const size_t extra = count % static_cast<size_t>(n);
    // Fewer bindings than pieces. This also ends the recursion of fragment_process: a single
    // binding that is still too big cannot be cut in 2 and gives kCannotSplit.
    if (share == 0) {
        Log()->log(NPmcLogLevel::kError,
                   "[RequestSession::fragment_pdu] can't fragment the packet[%d] any more.",
                   pdu->get_request_id());
        return NPmcStatus::kCannotSplit;
    }
    int status = NPmcStatus::kOk;
    CPduListPtr made(pms_create_pdu_list(&status));
    if (!made) return status;
    // Built from copies, so that the request stays whole until its answers are merged.
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        const size_t take = share + (static_cast<size_t>(i) < extra ? 1 : 0);
        CListPtr part(list->clone_range(next, take, &status));
        if (!part) return status;
        // The header only: the copy is made without bindings.
        IPmsVarBindList* own = pdu->take_varbind_list();
        CPduPtr fragment(pdu->clone(&status));
        // The list goes back before the clone is checked, so the request has its bindings again
        // even when the copy failed.
        pdu->set_varbind_list(own);
        list = own;
        if (!fragment) return status;
        fragment->set_varbind_list(part.release());
        status = made->push_back(fragment.get());
        // The list owns the fragment only after a successful push_back; on failure the smart
        // pointer still ends it.
        if (status != NPmcStatus::kOk) return status;
        (void)fragment.release();
        next += take;
    }
    // The shares add up to the count by construction, so this guards the dealing above against
    // later changes.
    if (next != count) {
        Log()->log(NPmcLogLevel::kError,
                   "[RequestSession::fragment_pdu] vb size of a fragmented packet is zero.");
        return NPmcStatus::kFailed;
    }
    *fragments = made.release();
    return NPmcStatus::kOk;
}

// Sends the pieces one after another; each accepted answer replaces the bindings of its own piece.
// Only when all have succeeded are the answers joined and moved into the request, so a failure in
// any piece leaves the request's bindings as they were.
int RequestSession::fragment_process(IPmsPdu* pdu, IPmsSnmpTarget* target, int n)
{
    IPmsPduList* split = nullptr;
    int status = fragment_pdu(pdu, n, &split);
    if (status != NPmcStatus::kOk) return status;
    CPduListPtr fragments(split);
    Log()->log(NPmcLogLevel::kInformation,
               "[RequestSession::fragment_process] packet[%d] is fragmented to %d.", pdu->get_request_id(),
               n);

    IPmcListIterator<IPmsPdu>* it = fragments->begin(&status);
    if (!it) return status;
    for (IPmsPdu* fragment; (fragment = fragments->current(it)) != nullptr; fragments->advance(it)) {
        int more = 0;
        status = _send_and_receive(fragment, target, &more);
        // A piece can itself be too big, for the device or for the limit. It is then split again,
        // and the outcome of that split replaces the too-big status.
        if (more > 0) status = fragment_process(fragment, target, more);
        if (status != NPmcStatus::kOk) {
            fragments->end_iteration(it);
            return status; // the request keeps its bindings
        }
    }

    // The answers in the order of the request; the first failing binding names the error.
    CListPtr merged(pms_create_var_bind_list(&status));
    if (!merged) {
        fragments->end_iteration(it);
        return status;
    }
    fragments->rewind(it);
    int errorStatus = 0;
    unsigned errorIndex = 0;
    // current is not null here: fragment_pdu succeeds only with at least one piece.
    int type = fragments->current(it)->get_type();
    size_t before = 0;
    for (IPmsPdu* fragment; (fragment = fragments->current(it)) != nullptr; fragments->advance(it)) {
        if (errorStatus == 0 && fragment->get_error_status() != 0) {
            errorStatus = fragment->get_error_status();
            // Moves the index from the piece to the whole request. With 4 bindings merged before
            // it, index 2 of the second piece becomes 6.
            errorIndex = fragment->get_error_index() + static_cast<unsigned>(before);
        }
        IPmsVarBindList* answers = fragment->get_varbind_list();
        while (answers && answers->count() > 0) {
            IPmsVarBind* binding = answers->pop_front();
            status = merged->push_back(binding);
            if (status != NPmcStatus::kOk) {
                // pop_front took the binding out of its list and the failed push_back did not take
                // it, so it has to be destroyed here.
                binding->destroy();
                fragments->end_iteration(it);
                return status;
            }
            ++before;
        }
    }
    fragments->end_iteration(it);
    // The request id is not taken over, because each piece was sent under an identifier of its
    // own.
    pdu->set_type(type);
    pdu->set_error_status(errorStatus);
    pdu->set_error_index(errorIndex);
    pdu->set_varbind_list(merged.release());
    return NPmcStatus::kOk;
}

int RequestSession::send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    if (!pdu || !target || !target->get_address()) return NPmcStatus::kBadArgument;
    int status = OpenSocket(target);
    if (status != NPmcStatus::kOk) return status;
    int fragments = 0;
    status = _send_and_receive(pdu, target, &fragments);
    // Whenever pieces are asked for, the first status is dropped and the result of the split
    // counts.
    if (fragments > 0) status = fragment_process(pdu, target, fragments);
    return status;
}

int RequestSession::send_sync(IPmsSnmpPacket* packet)
{
    if (!packet) return NPmcStatus::kBadArgument;
    // PDU and target are only lent to the call and go back into the packet whatever the status. If
    // the packet lacks one of them, the other overload refuses the null with kBadArgument.
    IPmsPdu* pdu = packet->take_pdu();
    IPmsSnmpTarget* target = packet->take_target();
    const int status = send_sync(pdu, target);
    packet->set_pdu(pdu);
    packet->set_target(target);
    return status;
}

int RequestSession::send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers)
{
    if (!packet) return NPmcStatus::kBadArgument;
    IPmsPdu* pdu = packet->take_pdu();
    IPmsSnmpTarget* target = packet->take_target();
    const int status = send_broad_cast_sync(pdu, target, answers);
    packet->set_pdu(pdu);
    packet->set_target(target);
    return status;
}

// Collects the answers of several devices to one request and hands them out as a list of packets.
// A request that does not fit is returned as an error and not split. The request keeps its own
// bindings, since answers are decoded into new objects; only its identifier changes.
int RequestSession::send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers)
{
    CPmcTraceScope trace(g_pmcSnmpLog, "RequestSession::send_broad_cast_sync");
    if (!pdu || !target || !answers || !target->get_address()) return NPmcStatus::kBadArgument;
    *answers = nullptr;
    int status = OpenSocket(target);
    if (status == NPmcStatus::kOk) status = m_socket->set_broadcast(true);
    if (status != NPmcStatus::kOk) return status;
    RawPacket* encoded = nullptr;
    int64_t written = 0;
    status = EncodeRequest(pdu, target, &encoded, &written);
    if (status != NPmcStatus::kOk) return status;
    CRawPtr request(encoded);
    CPacketListPtr list(pms_create_snmp_packet_list(&status));
    if (!list) return status;

    const IPmcNetworkAddress* destination = target->get_address();
    const int timeout = target->get_timeout();
    const int retries = target->get_retries();
    Log()->log(NPmcLogLevel::kInformation, "broad cast: timeout= %d, retries=%d, destination=%s", timeout,
               retries, destination->get_address_text());
    if (retries < 0) return NPmcStatus::kNothingSent;

    // A request to one device's address takes that device's answer only, and the first one ends
    // the collection.
    CPmcAnswerers answerers(destination);
    CPmcNewestAnswers<IPmsSnmpPacket, ReleasePacket> kept;
    status = NPmcStatus::kOk;
    bool stop = false;
    // Later tries repeat the request for devices that have not answered yet; those already kept
    // are skipped by kept.Knows. For a broadcast the tries run in full, so a timeout of 1000 ms
    // with 2 retries takes about three seconds.
    for (int attempt = 0; attempt < retries + 1 && !stop; ++attempt) {
        Log()->log(NPmcLogLevel::kDebug, "broad cast: try %d.", attempt);
        status = m_socket->send(request->read_position(), request->remaining_size(), destination);
        if (status != NPmcStatus::kOk) break;
        int remaining = timeout;
        DWORD start = GetTickCount();
        while (remaining > 0 && !stop) {
            RawPacket* received = nullptr;
            IPmcNetworkAddress* from = nullptr;
            const int got = Receive(remaining, &received, &from);
            CRawPtr answer(received);
            CAddressPtr sender(from);
            if (got == kPmcSocketTimeout) {
                status = got;
                break;
            }
            if (got != NPmcStatus::kOk && got != kPmcSocketReceiveFailed) {
                status = got;
                // Any other socket error ends the whole collection, and the answers kept so far
                // are not handed out.
                stop = true;
                break;
            }
            // A datagram too long for the buffer, one from elsewhere or from a sender already
            // kept, one that answers another request or does not decode is dropped: one bad
            // answer never ends the collection.
            if (got == NPmcStatus::kOk && answerers.Accepts(sender->get_address_text(), sender->get_port()) &&
                !kept.Knows(sender->get_address_text()) &&
                check_received_raw_packet(pdu, target, answer.get()) == NPmcStatus::kOk) {
                // New objects for each answer, unlike the reused ones of TakeAnswer, because they
                // go to the caller inside the packet.
                CTargetPtr answerTarget(pms_create_snmp_target(target->get_kind(), &status));
                // Without a target no PDU is made, so the test below covers both failures and
                // `status` still holds the first one.
                CPduPtr answerPdu(answerTarget ? pms_create_pdu(&status) : nullptr);
                if (!answerPdu) {
                    stop = true;
                    break;
                }
                if (pms_get_translator_registry()->decode(answer.get(), answerPdu.get(), answerTarget.get(),
                                                          -1) == NPmcStatus::kOk &&
                    AnswersRequest("broad cast", pdu, target, answerPdu.get(), answerTarget.get()) ==
                        NPmcStatus::kOk) {
                    Log()->log(NPmcLogLevel::kDebug, "broad cast: receive from new address:%s",
                               sender->get_address_text());
                    // The target takes the sender's address, which tells the caller the device
                    // each packet came from.
                    status = answerTarget->set_address(sender.get());
                    IPmsSnmpPacket* found = status == NPmcStatus::kOk ? pms_create_snmp_packet(&status) : nullptr;
                    if (!found) {
                        stop = true;
                        break;
                    }
                    found->set_pdu(answerPdu.release());
                    found->set_target(answerTarget.release());
                    if (!kept.Keep(sender->get_address_text(), found)) {
                        status = NPmcStatus::kNoMemory;
                        stop = true;
                        break;
                    }
                    if (!answerers.broadcast()) stop = true;
                }
                // The failing paths above leave by break and go round this line, so their error
                // status survives.
                status = NPmcStatus::kOk;
            }
            remaining -= Elapsed(start);
            start = GetTickCount();
        }
    }
    // Running out of time is the normal end of a collection, so kTimeout counts as success here.
    if (status == NPmcStatus::kOk || status == NPmcStatus::kTimeout) {
        const bool handed = kept.Hand([&](IPmsSnmpPacket* found) {
            status = list->push_back(found);
            if (status == NPmcStatus::kOk) return true;
            // The list did not take the packet, so it is destroyed here. When `handed` is false,
            // `answers` stays null and the partly filled list ends with its smart pointer.
            found->destroy();
            return false;
        });
        if (handed) {
            *answers = list.release();
            return NPmcStatus::kOk;
        }
    }
    Log()->log(NPmcLogLevel::kError, "broad cast: error=%d.", status);
    return status;
}
