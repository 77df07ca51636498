/*
 * Reads and writes SNMP objects synchronously over the PDU and target that a client core holds.
 * The caller binds the core with `init`, adds names, then runs one operation. The PDU is shared
 * state: a request goes out in it and the answer comes back in it, so the readers take their
 * values from the same object that was sent. Single gets and sets go through `Exchange`, while the
 * table walk runs its own loop and sends each answer back as the next request.
 */
#include "devcomm/snmp/CPmcGetData.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/NetSnmpLibraryState.h"
#include "devcomm/session/SessionDispatcher.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/pms_create.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The error statuses of an answer to a SET.
namespace NErrorStatus {
constexpr int kNoError = 0;
constexpr int kTooBig = 1;
constexpr int kNoSuchName = 2;
} // namespace NErrorStatus

// Ends the held objects through their own `destroy`, so the early returns below need no cleanup
// code.
struct CEnd
{
    void operator()(SessionDispatcher* p) const { p->destroy(); }
    void operator()(IPmsPdu* p) const { p->destroy(); }
    // Serves the names of a walk too: an `IPmsOid` is held as an `IPmsValue`, and `get_oid` gives
    // the name back.
    void operator()(IPmsValue* p) const { p->destroy(); }
    void operator()(CPmcByteString* p) const { p->destroy(); }
};
using CDispatcherPtr = std::unique_ptr<SessionDispatcher, CEnd>;
using CPduPtr = std::unique_ptr<IPmsPdu, CEnd>;
using CValuePtr = std::unique_ptr<IPmsValue, CEnd>;
using CBytesPtr = std::unique_ptr<CPmcByteString, CEnd>;

// The status of a SET answered with `errorStatus`: the variable is missing, not reachable or
// cannot take the value (-7), the answer would be too big (-210), or the agent failed (-213).
int SetStatus(int errorStatus)
{
    switch (errorStatus) {
    case NErrorStatus::kNoError:
        return NPmcStatus::kOk;
    case NErrorStatus::kTooBig:
        return NPmcStatus::kAnswerTooBig;
    case NErrorStatus::kNoSuchName:
    case 3:  // badValue
    case 4:  // readOnly
    case 6:  // noAccess
    case 7:  // wrongType
    case 8:  // wrongLength
    case 9:  // wrongEncoding
    case 10: // wrongValue
    case 11: // noCreation
    case 12: // inconsistentValue
    case 16: // authorizationError
    case 17: // notWritable
    case 18: // inconsistentName
        return NPmcStatus::kNotFound;
    default: // genErr, resourceUnavailable, commitFailed, undoFailed and unknown statuses
        return NPmcStatus::kAgentError;
    }
}

IPmcLogSession* Log()
{
    return g_pmcSnmpLog.get();
}

} // namespace

IPmcGetData* pmc_create_get_data(int* status)
{
    CPmcGetData* client = new (std::nothrow) CPmcGetData;
    if (status) *status = client ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return client;
}

void CPmcGetData::destroy()
{
    delete this;
}

int CPmcGetData::set_community(const char* text)
{
    return m_core.set_community(text);
}

int CPmcGetData::init(const char* address, IPmcNetworkAddress::EProtocol protocol, USHORT port, int version,
                      const PmcSnmpV3ParameterBlock* settings, ULONG timeout, ULONG retries, ULONG max_size)
{
    return m_core.init(address, protocol, port, version, settings, timeout, retries, max_size);
}

int CPmcGetData::add_oid_string(const char* oid, bool append_instance)
{
    return m_core.add_oid_string(oid, append_instance);
}

int CPmcGetData::add_oid_string(const char* oid, const char* instance, int value)
{
    return m_core.add_oid_string(oid, instance, value);
}

int CPmcGetData::get_protocol_of(const char* address, IPmcNetworkAddress::EProtocol* protocol)
{
    return CPmcSnmpClientCore::get_protocol_of(address, protocol);
}

// On success the answer has replaced the request in the core's PDU. `kOk` says that the exchange
// worked, not that the agent accepted the request: its error status is still in the PDU for the
// caller to look at.
int CPmcGetData::Exchange(int type)
{
    IPmsPdu* pdu = m_core.pdu();
    if (!pdu) return NPmcStatus::kNotBound;
    pdu->set_type(type);
    int status = NPmcStatus::kOk;
    CDispatcherPtr dispatcher(pmc_create_session_dispatcher(&status));
    if (!dispatcher) return status;
    return dispatcher->send_sync(pdu, m_core.target());
}

int CPmcGetData::set_data()
{
    const int status = Exchange(NPmsPduType::kSet);
    if (status != NPmcStatus::kOk) return status;
    const int errorStatus = m_core.pdu()->get_error_status();
    // Logged before the mapping because several agent statuses fall together in one result. For
    // example, 17 (notWritable) and 2 (noSuchName) both return `kNotFound`, and the log line is
    // what tells them apart.
    if (errorStatus != NErrorStatus::kNoError)
        Log()->log(NPmcLogLevel::kError, "[CPmcGetData::set_data] error-status %d, error-index %u.",
                   errorStatus, m_core.pdu()->get_error_index());
    return SetStatus(errorStatus);
}

int CPmcGetData::get_data(int* value)
{
    if (!value) return NPmcStatus::kBadArgument;
    return get_data(value, 1);
}

int CPmcGetData::get_data(int* values, size_t count)
{
    if (!values) return NPmcStatus::kBadArgument;
    const int status = Exchange(NPmsPduType::kGet);
    if (status != NPmcStatus::kOk) return status;
    for (size_t i = 0; i < count; ++i) {
        IPmsValue* value = nullptr;
        // Takes the bindings from the front, so values come in the order in which the names were
        // added. If the answer runs out early, the entries already written stay and the rest are
        // left alone: with one binding and a count of 2, `values[0]` is set and the result is
        // `kNotFound`.
        if (!m_core.pdu()->pop_front_pair(nullptr, &value)) return NPmcStatus::kNotFound;
        // A value that is no INTEGER, such as a Gauge32 or a text, reads as -1 without failing the
        // call.
        values[i] = value->get_int32(nullptr);
        value->destroy();
    }
    return NPmcStatus::kOk;
}

int CPmcGetData::get_data(char* buffer, size_t size)
{
    if (!buffer || size == 0) return NPmcStatus::kBadArgument;
    int status = Exchange(NPmsPduType::kGet);
    if (status != NPmcStatus::kOk) return status;
    IPmsValue* taken = nullptr;
    if (!m_core.pdu()->pop_front_pair(nullptr, &taken)) return NPmcStatus::kNotFound;
    CValuePtr value(taken);
    // NULL and the exception values have no text form; they read as an empty text.
    CBytesPtr text(value->to_text(&status));
    if (!text) return status;
    const char* bytes = text->data();
    if (!bytes) return NPmcStatus::kOk;
    // Stops at a zero byte inside the text and reads no further than `length()`, so the bytes need
    // no terminator of their own.
    size_t length = strnlen(bytes, text->length());
    if (length == 0) return NPmcStatus::kOk;
    // Leaves room for the terminating zero. With a size of 8, "Sample laser printer" (20 bytes) is
    // cut to the 7 bytes "Sample " and the zero goes to index 7.
    if (length > size - 1) length = size - 1;
    std::memcpy(buffer, bytes, length);
    buffer[length] = '\0';
    return NPmcStatus::kOk;
}

// Walks with GETNEXT until the first binding leaves `column`. Other bindings are carried along in
// the rows but do not decide the end. Rows gathered before an error stay in `rows`, so the caller
// can find some there even when the status is not `kOk`.
int CPmcGetData::get_data(IPmsPduList* rows, const char* column)
{
    if (!rows || !column) return NPmcStatus::kBadArgument;
    // One walk is one operation: its SNMPv3 requests find the engine and the keys once.
    CPmcNetSnmpKeep keep;
    IPmsPdu* pdu = m_core.pdu();
    if (!pdu) return NPmcStatus::kNotBound;
    int status = NPmcStatus::kOk;
    CDispatcherPtr dispatcher(pmc_create_session_dispatcher(&status));
    if (!dispatcher) return status;
    IPmsOid* madeRoot = pms_create_oid_from_text(column, &status);
    if (!madeRoot) return status;
    CValuePtr root(madeRoot);
    // The name asked for: the answer's first name must come after it, or the agent is not
    // moving through its table and the walk would never end.
    const IPmsVarBindList* request = pdu->get_varbind_list();
    if (!request || request->count() == 0 || !request->at(0)->get_oid()) return NPmcStatus::kNotFound;
    // A copy, because the send replaces the PDU's bindings with the answer and the name asked for
    // would be lost before it could be compared.
    CValuePtr asked(request->at(0)->get_oid()->clone(&status));
    if (!asked) return status;

    for (;;) {
        pdu->set_type(NPmsPduType::kGetNext);
        status = dispatcher->send_sync(pdu, m_core.target());
        if (status != NPmcStatus::kOk) return status;
        // The agent's end of view: SNMPv1 answers noSuchName, later versions endOfMibView.
        if (pdu->get_error_status() == NErrorStatus::kNoSuchName) return NPmcStatus::kOk;
        const IPmsVarBindList* answer = pdu->get_varbind_list();
        if (!answer || answer->count() == 0 || !answer->at(0)->get_oid()) return NPmcStatus::kNotFound;
        const IPmsVarBind* first = answer->at(0);
        if (first->get_value() && first->get_value()->get_type() == NPmsTag::kEndOfMibView)
            return NPmcStatus::kOk;
        const IPmsOid* name = first->get_oid();
        // Equal counts as not moving on, as does going back. Numbers are compared, not text: after
        // asking for ...3.10, an answer of ...3.1 stops the walk here.
        if (pms_compare_oid_numbers(name, asked->get_oid()) <= 0) {
            size_t askedLength = 0, nameLength = 0;
            const char* askedText = pms_oid_text(asked->get_oid(), &askedLength);
            const char* nameText = pms_oid_text(name, &nameLength);
            Log()->log(NPmcLogLevel::kError,
                       "[CPmcGetData::get_data] the answer to %.*s names %.*s, which does not come after it; "
                       "the walk ends after %zu rows.",
                       static_cast<int>(askedLength), askedText, static_cast<int>(nameLength), nameText,
                       rows->count());
            return NPmcStatus::kMalformed;
        }
        // Checked after the order test, so a name that goes back is an error and not a normal end.
        // For column ...2.1.3 the name ...2.1.3.10 continues, while ...2.1.5.1 ends the walk and
        // is not added as a row.
        const unsigned relation = root->get_oid()->compare(name, &status);
        if (relation != IPmsOid::kThisIsPrefix && relation != IPmsOid::kOtherIsPrefix) return NPmcStatus::kOk;
        // The row is a copy because the PDU itself goes out again in the next step.
        CPduPtr row(pdu->clone(&status));
        if (!row) return status;
        // The list owns the row once this succeeds, which is why the pointer is released only
        // after the check; on failure `row` still ends the copy.
        status = rows->push_back(row.get());
        if (status != NPmcStatus::kOk) return status;
        (void)row.release();
        // `name` points into the PDU that the next send overwrites, so the comparison of the next
        // round needs its own copy.
        CValuePtr next(name->clone(&status));
        if (!next) return status;
        asked = std::move(next);
        // The answer itself is the next request: its names, values and header travel as
        // they came, with a new request id.
    }
}
