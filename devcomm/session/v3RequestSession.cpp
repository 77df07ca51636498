#include "devcomm/session/v3RequestSession.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/CPmcDestination.h"
#include "devcomm/session/EngineTargetList.h"
#include "devcomm/session/NetSnmpLibraryState.h"
#include "devcomm/session/NetSnmpRequestBuilder.h"
#include "devcomm/session/NetSnmpResponseReader.h"
#include "devcomm/session/pmc_request_id.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/pms_create.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

#include "platform/sync.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Last: the library's headers define macros (TRUE, FALSE, ...) that the project's would meet.
#include "devcomm/session/netsnmp_api.h"

namespace {

struct CEnd
{
    template <class T> void operator()(T* p) const
    {
        if (p) p->destroy();
    }
    void operator()(IPmcNetworkAddress* p) const
    {
        if (p) p->release();
    }
};
using CBuilderPtr = std::unique_ptr<NetSnmpRequestBuilder, CEnd>;
using CReaderPtr = std::unique_ptr<NetSnmpResponseReader, CEnd>;
using CEnginesPtr = std::unique_ptr<EngineTargetList, CEnd>;
using CPacketListPtr = std::unique_ptr<IPmsSnmpPacketList, CEnd>;
using CPduPtr = std::unique_ptr<IPmsPdu, CEnd>;
using CTargetPtr = std::unique_ptr<IPmsSnmpTarget, CEnd>;
using CAddressPtr = std::unique_ptr<IPmcNetworkAddress, CEnd>;

IPmcLogSession* Log()
{
    return g_pmcSnmpLog.get();
}

// The outcome of one exchange, as the library's synchronous request reports it.
constexpr int kAnswered = 0;
constexpr int kFailed = 1;
constexpr int kTimedOut = 2;

void ReleaseTarget(IPmsSnmpTarget* target)
{
    target->destroy();
}
using CEngines = CPmcNewestAnswers<IPmsSnmpTarget, ReleaseTarget>;

// What an exchange and its callback share.
struct CExchange
{
    // The library takes the data of a request's callback for its own synchronous state when a
    // report ends a request, and clears that state's first field: this one, which nothing reads.
    int libraryWaiting = 0;
    void* session = nullptr; // the library session (single-session handle)
    bool waiting = false;
    int status = kFailed;
    long requestId = 0;
    netsnmp_pdu* answer = nullptr;   // a copy of the accepted answer, the exchange's
    CPmcDestination* only = nullptr; // the one sender taken (unicast)
    CPmcAnswerers* answerers = nullptr; // who may answer a probe
    CEngines* engines = nullptr;
};

// The sender of a received PDU as the transport records it: "UDP: [address]:port->[...]" or
// "UDP/IPv6: [address]:port". False when the library recorded none.
bool SenderOf(void* session, netsnmp_pdu* pdu, std::string* text, unsigned short* port)
{
    netsnmp_transport* transport = snmp_sess_transport(session);
    if (!pdu || !transport || !transport->f_fmtaddr || !pdu->transport_data) return false;
    char* formatted = transport->f_fmtaddr(transport, pdu->transport_data, pdu->transport_data_length);
    if (!formatted) return false;
    bool found = false;
    const char* open = std::strchr(formatted, '[');
    const char* close = open ? std::strchr(open, ']') : nullptr;
    if (close && close[1] == ':') {
        char* end = nullptr;
        const unsigned long number = std::strtoul(close + 2, &end, 10);
        if (end != close + 2 && number <= 0xFFFF) {
            text->assign(open + 1, static_cast<size_t>(close - open - 1));
            *port = static_cast<unsigned short>(number);
            found = true;
        }
    }
    std::free(formatted);
    return found;
}

void SetError(netsnmp_session* session, int error)
{
    if (session) session->s_snmp_errno = error;
}

// The answer to a request: a Response from the destination (a report ends the wait with its
// error, but one that the time window caused, which the library answers by sending again).
int RequestCallback(int operation, netsnmp_session* session, int requestId, netsnmp_pdu* pdu, void* magic)
{
    auto* state = static_cast<CExchange*>(magic);
    if (requestId != state->requestId && pdu && pdu->command != SNMP_MSG_REPORT) return 0;
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE ||
        (operation == NETSNMP_CALLBACK_OP_SEC_ERROR && pdu)) {
        std::string sender;
        unsigned short port = 0;
        if (!SenderOf(state->session, pdu, &sender, &port) || !state->only->IsSender(sender.c_str(), port)) {
            Log()->log(NPmcLogLevel::kDebug, "send_sync_internal(): %s:%u is not the destination; dropped.",
                       sender.c_str(), static_cast<unsigned>(port));
            return 2; // the request stays open for the destination's own answer
        }
    }
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE) {
        state->waiting = false;
        if (pdu->command == SNMP_MSG_REPORT) {
            const int report = snmpv3_get_report_type(pdu);
            if (report == SNMPERR_NOT_IN_TIME_WINDOW) state->waiting = true;
            state->status = kFailed;
            SetError(session, report);
        } else if (pdu->command == SNMP_MSG_RESPONSE) {
            state->answer = snmp_clone_pdu(pdu);
            state->status = state->answer ? kAnswered : kFailed;
            SetError(session, state->answer ? SNMPERR_SUCCESS : SNMPERR_MALLOC);
        } else {
            state->status = kFailed;
            SetError(session, SNMPERR_PROTOCOL);
        }
    } else if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        state->waiting = false;
        state->status = kTimedOut;
        SetError(session, SNMPERR_TIMEOUT);
    } else if (operation == NETSNMP_CALLBACK_OP_DISCONNECT) {
        state->waiting = false;
        state->status = kFailed;
        SetError(session, SNMPERR_ABORT);
    } else if (operation == NETSNMP_CALLBACK_OP_SEC_ERROR || operation == NETSNMP_CALLBACK_OP_SEND_FAILED) {
        state->waiting = false;
        state->status = kFailed;
        if (session && session->s_snmp_errno == SNMPERR_SUCCESS) SetError(session, SNMPERR_GENERR);
    }
    return 1;
}

// Every engine that answers the probe, once per address and at most kPmcMaxAnswers (the newest);
// keeps the request open to the end of the wait, but for a probe sent to one device's address,
// which its first answer ends.
int broadcast_callback(int operation, netsnmp_session* session, int requestId, netsnmp_pdu* pdu, void* magic)
{
    CPmcTraceScope trace(g_pmcSnmpLog, "broadcast_callback");
    auto* state = static_cast<CExchange*>(magic);
    Log()->log(NPmcLogLevel::kDebug, "broadcast_callback(): operation %d, request %d of %ld, command 0x%X",
               operation, requestId, state->requestId, pdu ? static_cast<unsigned>(pdu->command) : 0u);
    if (requestId != state->requestId && pdu && pdu->command != SNMP_MSG_REPORT) return 2;
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu) {
        std::string sender;
        unsigned short port = 0;
        if (!SenderOf(state->session, pdu, &sender, &port) || !state->answerers->Accepts(sender.c_str(), port) ||
            state->engines->Knows(sender.c_str()))
            return 2;
        int status = NPmcStatus::kOk;
        CAddressPtr address(pmc_create_network_address_from_text(sender.c_str(), port, &status));
        IPmsUsmTarget* made = address ? pms_create_usm_target(&status) : nullptr;
        CTargetPtr engine(made);
        if (!engine || engine->set_address(address.get()) != NPmcStatus::kOk ||
            made->set_engine_id(pdu->securityEngineID, pdu->securityEngineIDLen) != NPmcStatus::kOk ||
            !state->engines->Keep(sender.c_str(), engine.release()))
            return 2;
        Log()->log(NPmcLogLevel::kDebug, "broad cast: engine found at %s:%u", sender.c_str(),
                   static_cast<unsigned>(port));
        if (!state->answerers->broadcast()) state->waiting = false;
    } else if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        state->waiting = false;
        if (state->engines->size() == 0) {
            state->status = kTimedOut;
            SetError(session, SNMPERR_TIMEOUT);
        }
    } else if (operation == NETSNMP_CALLBACK_OP_DISCONNECT) {
        state->waiting = false;
        if (state->answer) snmp_free_pdu(state->answer);
        state->answer = nullptr;
        state->status = kFailed;
        SetError(session, SNMPERR_ABORT);
    }
    return 2;
}

// Sends `request` (now the library's) on the exchange's session with `callback` seeing every
// message and time-out; false (the exchange failed) when the library does not send it.
bool Send(void* session, netsnmp_pdu* request, netsnmp_callback callback, CExchange* state)
{
    state->session = session;
    state->status = kAnswered;
    state->requestId = snmp_sess_async_send(session, request, callback, state);
    if (state->requestId == 0) {
        snmp_free_pdu(request);
        state->status = kFailed;
        state->waiting = false;
        return false;
    }
    state->waiting = true;
    return true;
}

// Milliseconds of the monotonic clock.
unsigned long long Now()
{
    return GetTickCount64();
}

// Waits for every exchange sent, together, as the library's synchronous request waits for one:
// the library's own wait of each session's select information, its reads and its time-out
// processing (retries included). With a deadline (0: none) an exchange still waiting then ends
// as timed out.
void Wait(CExchange* const* states, size_t count, unsigned long long deadline)
{
    for (;;) {
        int descriptors = 0;
        int block = 1;
        bool any = false;
        // A set of any size: the library's sockets may lie past the fixed set's descriptors in a
        // process that holds many.
        netsnmp_large_fd_set set;
        netsnmp_large_fd_set_init(&set, FD_SETSIZE);
        struct timeval timeout = {0, 0};
        for (size_t i = 0; i < count; ++i) {
            if (!states[i]->waiting) continue;
            any = true;
            (void)snmp_sess_select_info2_flags(states[i]->session, &descriptors, &set, &timeout, &block,
                                               NETSNMP_SELECT_NOALARMS);
        }
        if (!any) {
            netsnmp_large_fd_set_cleanup(&set);
            return;
        }
        if (deadline) {
            const unsigned long long now = Now();
            const unsigned long long left = deadline > now ? deadline - now : 0;
            if (left == 0) {
                netsnmp_large_fd_set_cleanup(&set);
                for (size_t i = 0; i < count; ++i) {
                    if (!states[i]->waiting) continue;
                    states[i]->waiting = false;
                    states[i]->status = kTimedOut;
                    SetError(snmp_sess_session(states[i]->session), SNMPERR_TIMEOUT);
                }
                return;
            }
            const struct timeval cap = {static_cast<time_t>(left / 1000), static_cast<suseconds_t>(left % 1000 * 1000)};
            if (block || timercmp(&cap, &timeout, <)) timeout = cap;
            block = 0;
        }
        const int ready =
            netsnmp_large_fd_set_select(descriptors, &set, nullptr, nullptr, block ? nullptr : &timeout);
        const int error = errno;
        if (ready > 0) {
            for (size_t i = 0; i < count; ++i)
                if (states[i]->waiting) (void)snmp_sess_read2(states[i]->session, &set);
        }
        netsnmp_large_fd_set_cleanup(&set);
        if (ready >= 0) {
            // Each session's expired tries: sent again, or ended as timed out.
            for (size_t i = 0; i < count; ++i)
                if (states[i]->waiting) snmp_sess_timeout(states[i]->session);
        } else if (error != EINTR) {
            Log()->log(NPmcLogLevel::kDebug, "exchange: select failed, errno %d, descriptors %d", error,
                       descriptors);
            for (size_t i = 0; i < count; ++i) {
                if (!states[i]->waiting) continue;
                states[i]->waiting = false;
                states[i]->status = kFailed;
                netsnmp_session* open = snmp_sess_session(states[i]->session);
                if (open) {
                    open->s_snmp_errno = SNMPERR_GENERR;
                    open->s_errno = error;
                }
            }
        }
    }
}

// Whether the library still holds a request of the session (one that no wait sees any more).
bool HasPending(void* session)
{
    int descriptors = 0;
    int block = 1;
    netsnmp_large_fd_set set;
    netsnmp_large_fd_set_init(&set, FD_SETSIZE);
    struct timeval timeout = {0, 0};
    (void)snmp_sess_select_info2_flags(session, &descriptors, &set, &timeout, &block, NETSNMP_SELECT_NOALARMS);
    netsnmp_large_fd_set_cleanup(&set);
    return block == 0;
}

// The status of an exchange that did not end with an answer, the failure reported.
int FailureOf(const char* name, void* session, int outcome)
{
    const int mapped = NPmcNetSnmp::report(name, session);
    return outcome == kTimedOut ? NPmcStatus::kTimeout : mapped;
}

// A broadcast's own statuses for one device: that device is left out and the next is asked.
bool SkipsDevice(int status)
{
    return status == NPmcStatus::kTimeout || status == NPmcStatus::kSecurity ||
           status == NPmcStatus::kReceiveFailed || status == NPmcStatus::kMalformed;
}

} // namespace

v3RequestSession* v3RequestSession::make(int* status)
{
    v3RequestSession* session = new (std::nothrow) v3RequestSession;
    if (status) *status = session ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return session;
}

void v3RequestSession::destroy()
{
    delete this;
}

int v3RequestSession::send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    CPmcTraceScope trace(g_pmcSnmpLog, "v3RequestSession::send_sync(IPmsSnmpPacket*)");
    CPmcNetSnmpOperation operation;
    // Here the library secures messages with its own code, so a missing provider would not
    // make its calls fail: the preparation's failure is the answer.
    if (operation.status() != NPmcStatus::kOk) return operation.status();
    return send_sync_internal(pdu, target);
}

int v3RequestSession::send_sync(IPmsSnmpPacket* packet)
{
    CPmcTraceScope trace(g_pmcSnmpLog, "v3RequestSession::send_sync(IPmsSnmpPacket*)");
    if (!packet) return NPmcStatus::kBadArgument;
    IPmsPdu* pdu = packet->take_pdu();
    IPmsSnmpTarget* target = packet->take_target();
    const int status = send_sync(pdu, target);
    packet->set_pdu(pdu);
    packet->set_target(target);
    return status;
}

int v3RequestSession::send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers)
{
    CPmcTraceScope trace(g_pmcSnmpLog,
                         "v3RequestSession::send_broad_cast_sync(IPmsSnmpPacket*, IPmsSnmpPacketList**)");
    if (!packet) return NPmcStatus::kBadArgument;
    IPmsPdu* pdu = packet->take_pdu();
    IPmsSnmpTarget* target = packet->take_target();
    const int status = send_broad_cast_sync(pdu, target, answers);
    packet->set_pdu(pdu);
    packet->set_target(target);
    return status;
}

int v3RequestSession::send_sync_internal(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    CPmcTraceScope trace(g_pmcSnmpLog, "v3RequestSession::send_sync_internal(IPmsPdu*, IPmsSnmpTarget*)");
    if (!pdu || !target) return NPmcStatus::kBadArgument;
    // The library would read -1 as its own default of tries: no try is no datagram.
    if (target->get_kind() == 1 && target->get_retries() < 0) return NPmcStatus::kNothingSent;
    // What the library's callbacks see outlives the session, whose end may still call them.
    const IPmcNetworkAddress* address = target->get_address();
    CPmcDestination destination(address, address && address->get_port() ? address->get_port() : target->get_port());
    CExchange state;
    state.only = &destination;
    CBuilderPtr builder(NetSnmpRequestBuilder::make(NetSnmpRequestBuilder::EMode::kNormal));
    CReaderPtr reader(NetSnmpResponseReader::make());
    if (!builder || !reader) return NPmcStatus::kNoMemory;
    pdu->set_request_id(pmc_next_request_id());
    int status = builder->build(pdu, target);
    if (status != NPmcStatus::kOk) return status;

    CExchange* const states[] = {&state};
    if (Send(builder->session(), builder->take_pdu(), &RequestCallback, &state)) Wait(states, 1, 0);
    // A session that still holds a request serves no later one.
    if (HasPending(builder->session())) builder->let_go();
    int failure = NPmcStatus::kOk;
    if (state.status != kAnswered)
        failure = FailureOf("snmp_synch_response", builder->session(), state.status);
    if (state.answer) {
        status = reader->read(state.answer, pdu, target);
        state.answer = nullptr;
        return failure != NPmcStatus::kOk ? failure : status;
    }
    return failure != NPmcStatus::kOk ? failure : NPmcStatus::kReceiveFailed;
}

int v3RequestSession::get_engine_id_broad_cast(IPmsSnmpTarget* target, EngineTargetList* engines)
{
    CPmcTraceScope trace(g_pmcSnmpLog, "v3RequestSession::get_engine_id_broad_cast");
    if (!target || !engines || !target->get_address()) return NPmcStatus::kBadArgument;
    // What the library's callbacks see outlives the session, whose end may still call them.
    CPmcAnswerers answerers(target->get_address());
    CEngines found;
    CExchange state;
    state.answerers = &answerers;
    state.engines = &found;
    CReaderPtr reader(NetSnmpResponseReader::make());
    CBuilderPtr builder(NetSnmpRequestBuilder::make(NetSnmpRequestBuilder::EMode::kProbe));
    if (!builder || !reader) return NPmcStatus::kNoMemory;
    int status = NPmcStatus::kOk;
    CPduPtr probe(pms_create_pdu(&status));
    if (!probe) return status;
    probe->set_request_id(pmc_next_request_id());
    status = builder->build(probe.get(), target);
    if (status != NPmcStatus::kOk) return status;
    netsnmp_transport* transport = snmp_sess_transport(builder->session());
    const int on = 1;
    if (!transport || setsockopt(transport->sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        Log()->log(NPmcLogLevel::kError, "get_engine_id_broad_cast(): the socket takes no broadcast.");
        return NPmcStatus::kSendFailed;
    }
    // The library clears the flag that keeps it from finding the engine itself once the session
    // is open, and would then run a discovery of its own before the probe goes, on the same
    // address, taking the first answer for itself. The session sends each try itself, once.
    NPmcNetSnmp::CPduPtr first(builder->take_pdu());
    if (netsnmp_session* open = snmp_sess_session(builder->session())) {
        open->flags |= SNMP_FLAGS_DONT_PROBE;
        open->retries = -1;
    }
    CExchange* const states[] = {&state};
    for (int attempt = 0; attempt <= target->get_retries(); ++attempt) {
        Log()->log(NPmcLogLevel::kDebug, "get_engine_id_broad_cast(): try %d.", attempt);
        netsnmp_pdu* copy = snmp_clone_pdu(first.get());
        if (!copy || !Send(builder->session(), copy, &broadcast_callback, &state)) {
            if (!copy) return NPmcStatus::kNoMemory;
            break;
        }
        Wait(states, 1, 0);
        // A probe aimed at one device ends at its answer; a failure ends every try.
        if (state.status == kFailed || (!answerers.broadcast() && found.size() > 0)) break;
    }
    if (state.answer) snmp_free_pdu(state.answer);
    // The engines in the order found, the oldest of those kept first.
    status = NPmcStatus::kOk;
    (void)found.Hand([&](IPmsSnmpTarget* engine) {
        status = engines->push_back(engine);
        if (status == NPmcStatus::kOk) return true;
        engine->destroy();
        return false;
    });
    if (status != NPmcStatus::kOk) return status;
    if (state.status == kAnswered || (state.status == kTimedOut && engines->size() > 0)) return NPmcStatus::kOk;
    status = FailureOf("snmp_sess_synch_response_cb", builder->session(), state.status);
    return status == NPmcStatus::kTimeout ? NPmcStatus::kOk : status;
}

namespace {

// One engine's request of a broadcast: its own target and PDU (clones of the caller's), its
// library session and its exchange.
struct CEngineRequest
{
    CTargetPtr target;
    CPduPtr pdu;
    std::unique_ptr<CPmcDestination> destination;
    CExchange state;
    // Last, so that it ends first: the session's end may still call back into the exchange.
    CBuilderPtr builder;
};

} // namespace

int v3RequestSession::send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers)
{
    CPmcTraceScope trace(
        g_pmcSnmpLog,
        "v3RequestSession::send_broad_cast_sync(IPmsPdu*, IPmsSnmpTarget*, IPmsSnmpPacketList**)");
    if (!pdu || !target || !answers) return NPmcStatus::kBadArgument;
    *answers = nullptr;
    if (target->get_kind() != 1) return NPmcStatus::kNotSupported;
    if (target->get_retries() < 0) return NPmcStatus::kNothingSent;
    // The whole broadcast keeps the library's state: the keys made from the pass phrases serve
    // every engine's request.
    CPmcNetSnmpKeep keep;
    CPmcNetSnmpOperation operation;
    if (operation.status() != NPmcStatus::kOk) return operation.status();

    CEnginesPtr engines(EngineTargetList::make());
    if (!engines) return NPmcStatus::kNoMemory;
    int status = get_engine_id_broad_cast(target, engines.get());
    if (status != NPmcStatus::kOk) return status;
    CPacketListPtr list(pms_create_snmp_packet_list(&status));
    if (!list) return status;

    // Every engine is asked at once, and the requests end together: at most one window of
    // (retries + 1) tries of the time-out after they went, and one try more for an engine's
    // time-window report, which the library answers by sending again.
    std::vector<std::unique_ptr<CEngineRequest>> requests;
    std::vector<CExchange*> states;
    try {
        requests.reserve(engines->size());
        states.reserve(engines->size());
    } catch (const std::bad_alloc&) {
        return NPmcStatus::kNoMemory;
    }
    int last = NPmcStatus::kOk;  // the status of an engine left out before its request went
    int fatal = NPmcStatus::kOk; // a failure that ends the broadcast
    // An engine's failure before its request went: true when it ends the broadcast.
    auto ends = [&](int failed) {
        last = failed;
        if (!SkipsDevice(failed)) fatal = failed;
        return fatal != NPmcStatus::kOk;
    };
    for (size_t i = 0; i < engines->size(); ++i) {
        IPmsSnmpTarget* engine = engines->at(i);
        std::unique_ptr<CEngineRequest> request(new (std::nothrow) CEngineRequest);
        if (!request) return NPmcStatus::kNoMemory;
        request->target.reset(target->clone(&status));
        request->pdu.reset(request->target ? pdu->clone(&status) : nullptr);
        if (!request->pdu) {
            last = status; // that engine is skipped; its status decides when it is the last
            continue;
        }
        void* to = nullptr;
        void* from = nullptr;
        request->target->query_interface(NPmsTargetId::kUsm, &to);
        engine->query_interface(NPmsTargetId::kUsm, &from);
        if (!to || !from) return NPmcStatus::kBadArgument;
        const CPmcByteString* id = static_cast<IPmsUsmTarget*>(from)->get_engine_id();
        status = request->target->set_address(engine->get_address());
        if (status == NPmcStatus::kOk)
            status = static_cast<IPmsUsmTarget*>(to)->set_engine_id(id->data(), id->length());
        if (status != NPmcStatus::kOk) {
            if (ends(status)) break;
            continue;
        }
        request->builder.reset(NetSnmpRequestBuilder::make(NetSnmpRequestBuilder::EMode::kNormal));
        if (!request->builder) return NPmcStatus::kNoMemory;
        request->pdu->set_request_id(pmc_next_request_id());
        status = request->builder->build(request->pdu.get(), request->target.get());
        if (status != NPmcStatus::kOk) {
            if (ends(status)) break;
            continue;
        }
        const IPmcNetworkAddress* address = request->target->get_address();
        request->destination.reset(new (std::nothrow) CPmcDestination(
            address, address->get_port() ? address->get_port() : request->target->get_port()));
        if (!request->destination) return NPmcStatus::kNoMemory;
        request->state.only = request->destination.get();
        states.push_back(&request->state);
        requests.push_back(std::move(request));
        if (!Send(requests.back()->builder->session(), requests.back()->builder->take_pdu(), &RequestCallback,
                  &requests.back()->state))
            states.pop_back();
        last = NPmcStatus::kOk;
    }
    const unsigned long long window =
        static_cast<unsigned long long>(target->get_timeout()) * static_cast<unsigned long long>(target->get_retries() + 2);
    if (!states.empty()) Wait(states.data(), states.size(), Now() + (window ? window : 1));
    if (fatal != NPmcStatus::kOk) {
        Log()->log(NPmcLogLevel::kError, "broad cast: error=%d.", fatal);
        return fatal;
    }

    status = last;
    for (const std::unique_ptr<CEngineRequest>& request : requests) {
        CExchange& state = request->state;
        int failure = NPmcStatus::kOk;
        if (state.status != kAnswered)
            failure = FailureOf("snmp_synch_response", request->builder->session(), state.status);
        // A session whose request the deadline ended serves no later request.
        if (HasPending(request->builder->session())) request->builder->let_go();
        int result = failure;
        if (state.answer) {
            CReaderPtr reader(NetSnmpResponseReader::make());
            if (!reader) {
                snmp_free_pdu(state.answer);
                result = NPmcStatus::kNoMemory;
            } else {
                const int read = reader->read(state.answer, request->pdu.get(), request->target.get());
                if (result == NPmcStatus::kOk) result = read;
            }
            state.answer = nullptr;
        } else if (result == NPmcStatus::kOk) {
            result = NPmcStatus::kReceiveFailed;
        }
        status = result;
        if (status == NPmcStatus::kOk) {
            IPmsSnmpPacket* packet = pms_create_snmp_packet(&status);
            if (!packet) break;
            packet->set_pdu(request->pdu.release());
            packet->set_target(request->target.release());
            status = list->push_back(packet);
            if (status != NPmcStatus::kOk) {
                packet->destroy();
                break;
            }
            Log()->log(NPmcLogLevel::kDebug, "broad cast: receive from new address:%s",
                       packet->get_target()->get_address()->get_address_text());
        } else if (!SkipsDevice(status)) {
            break;
        }
    }
    if (status == NPmcStatus::kOk || SkipsDevice(status)) {
        *answers = list.release();
        return NPmcStatus::kOk;
    }
    Log()->log(NPmcLogLevel::kError, "broad cast: error=%d.", status);
    return status;
}
