// The PSW functions of the shared object plvcomm: argument checks and the calling order over
// the session's objects. Every function runs on the caller's thread and returns when its SNMP
// exchanges are over. A function that talks to printers keeps the SNMPv3 library's state from
// its first SNMPv3 request to its end (CPmcNetSnmpKeep): its requests find the engine, its boots
// and time and the localised keys once.

#include "devcomm/api/CPSWPluginUSMDefault.h"
#include "devcomm/api/CPSWSession.h"
#include "devcomm/api/plvcomm.h"
#include "devcomm/api/psw_reader.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/NetSnmpLibraryState.h"
#include "devcomm/transport/NPmcNetworkUtility.h"

#include <cstring>
#include <new>
#include <type_traits>

// C linkage keeps each exported name unmangled, so a caller can bind it by its plain name; it also
// rules out overloads, which is why variants carry names of their own. The visibility attribute
// exports the function even when the object is built with hidden symbols by default.
#define PSW_API extern "C" __attribute__((visibility("default")))

namespace {

using EProtocol = IPmcNetworkAddress::EProtocol;

// The cast checks nothing: a handle has to come from PSWInit and must not have gone through
// PSWUnInit. A null handle stays null, so the functions test the result of this call.
CPSWSession* SessionOf(PSWSession handle)
{
    return static_cast<CPSWSession*>(handle);
}

// The internal protocol of a protocol type; false for a type that is none.
bool ProtocolOf(INT32 type, EProtocol* out)
{
    // An unknown type leaves *out as it was. kPswProtocolNone counts as a valid type here, so a
    // function that needs a real transport has to refuse it itself, as PSWTransportAvailable does.
    switch (type) {
    case kPswProtocolIPv4: *out = IPmcNetworkAddress::kProtocolIPv4; return true;
    case kPswProtocolIPX: *out = IPmcNetworkAddress::kProtocolIPX; return true;
    case kPswProtocolNone: *out = IPmcNetworkAddress::kProtocolNone; return true;
    case kPswProtocolIPv6: *out = IPmcNetworkAddress::kProtocolIPv6; return true;
    default: return false;
    }
}

// Whether a caller's text fits a field of `size` bytes with its terminating zero: a cut
// community or address would reach another target.
bool FitsField(const char* text, size_t size)
{
    // strnlen looks at no more than `size` bytes, so an overlong text is not read to its end. With
    // a size of 16, a text of 15 characters gives 15 and fits; one of 16 or more gives 16 and is
    // refused.
    return strnlen(text, size) < size;
}

// An empty field means that no community was set. The null lets PSWInitDeviceEx skip the setter
// instead of passing an empty community on.
const char* CommunityOrNull(const char* field)
{
    return field[0] != '\0' ? field : nullptr;
}

// The status object's row copy for a bound session.
template <class Record, class Copy> INT32 RowCopy(PSWSession handle, INT32 index, Record* out, Copy copy)
{
    // Takes no SNMP keep, unlike RowCount, and the exports built on it see the status object as
    // const. A negative index becomes a very large unsigned one, so the status object is never
    // given a negative row number.
    CPSWSession* session = SessionOf(handle);
    if (!session || !out) return NPmcStatus::kBadArgument;
    if (!session->status) return NPmcStatus::kNotBound;
    return copy(*session->status, static_cast<ULONG>(index), out);
}

// The status object's count for a bound session.
template <class Count> INT32 RowCount(PSWSession handle, INT32* count, Count read)
{
    // A local object, so on every path it ends only after `read` has returned and its exchanges
    // are over.
    CPmcNetSnmpKeep keep;
    CPSWSession* session = SessionOf(handle);
    if (!session || !count) return NPmcStatus::kBadArgument;
    if (!session->status) return NPmcStatus::kNotBound;
    return read(*session->status, count);
}

// The option object's answer for a key; `store` writes the caller's value.
template <class Value, class Store>
INT32 OptionValue(PSWSession handle, const char* key, UINT16 index, void* out, Store store)
{
    // `out` serves only for the null test, as its type differs from export to export; the typed
    // write is done by `store`. The test comes before `store` can run, so the callers' lambdas may
    // dereference their pointer unchecked.
    CPmcNetSnmpKeep keep;
    CPSWSession* session = SessionOf(handle);
    if (!session || !key || !out) return NPmcStatus::kBadArgument;
    if (!session->option) return NPmcStatus::kNotBound;
    // Starts as false, 0 or a null pointer, according to the type asked for.
    Value value{};
    const LONG status = session->option->get_option(key, &value, static_cast<int>(index));
    // On a failure the caller's variable keeps its old value, and the status of the option object
    // is passed on.
    if (status == NPmcStatus::kOk) store(value);
    return status;
}

} // namespace

// Makes a session with its finder and USM plugin but no option or status object; those come with
// PSWInitDeviceEx. *session_out is written only on success, so a caller must look at the status
// before using the handle.
PSW_API INT32 PSWInit(PSWSession* session_out)
{
    if (!session_out) return NPmcStatus::kBadArgument;
    CPSWSession* session = new (std::nothrow) CPSWSession;
    if (!session) return NPmcStatus::kNoMemory;
    session->finder = new (std::nothrow) CPSWDeviceFinder;
    session->plugin = new (std::nothrow) CPSWPluginUSMDefault;
    // From here on, each session handed out has both objects, which is why the find functions use
    // them without a null test. `option` and `status` have no such guarantee and are tested before
    // use, with kNotBound as the answer.
    if (!session->finder || !session->plugin) {
        delete session;
        return NPmcStatus::kNoMemory;
    }
    *session_out = session;
    return NPmcStatus::kOk;
}

// Deleting a null handle does nothing. After this call the handle is dangling and must not reach
// any other function here.
PSW_API void PSWUnInit(PSWSession session)
{
    delete SessionOf(session);
}

// Stores one of three communities, chosen by an exact, case-sensitive command name. The find
// community is used by the next search; the read and write ones are handed on by PSWInitDeviceEx,
// so they have to be set before that call.
PSW_API INT32 PSWCommandString(PSWSession handle, const char* command, const char* value)
{
    CPSWSession* session = SessionOf(handle);
    if (!session || !command || !value) return NPmcStatus::kBadArgument;
    char* field = nullptr;
    if (std::strcmp(command, "CmdSetCommunityGetOption") == 0)
        field = session->readCommunity;
    else if (std::strcmp(command, "CmdSetCommunityFind") == 0)
        field = session->findCommunity;
    else if (std::strcmp(command, "CmdSetCommunityWrite") == 0)
        field = session->writeCommunity;
    else
        return NPmcStatus::kNotSupported;
    // Tested before the field is touched, so a refused value leaves the former community in force.
    // The test also bounds the strcpy below.
    if (!FitsField(value, CPSWSession::kCommunitySize)) return NPmcStatus::kBadArgument;
    // Clears the whole field, so that no tail of a longer former community stays behind the new
    // terminating zero. An empty value thus unsets the community.
    std::memset(field, 0, CPSWSession::kCommunitySize);
    std::strcpy(field, value);
    return NPmcStatus::kOk;
}

// No integer command exists: a call with valid arguments gets kNotSupported whatever the command,
// and one with a null handle or value gets kBadArgument.
PSW_API INT32 PSWCommandInteger(PSWSession handle, const char* /*command*/, const INT32* value)
{
    if (!handle || !value) return NPmcStatus::kBadArgument;
    return NPmcStatus::kNotSupported;
}

PSW_API INT32 PSWFindDeviceSNMPEx(PSWSession handle, const char* address, INT32 protocol_type, INT32 snmp_version,
                                  const PSWSnmpV3Settings* settings, UINT32 timeout, UINT32 retries,
                                  INT32* found_count)
{
    CPmcNetSnmpKeep keep;
    CPSWSession* session = SessionOf(handle);
    EProtocol protocol = IPmcNetworkAddress::kProtocolNone;
    if (!session || !found_count || !settings || !ProtocolOf(protocol_type, &protocol))
        return NPmcStatus::kBadArgument;
    // A null address is allowed and goes to the finder as null; only a given one is measured.
    if (address && !FitsField(address, CPSWDeviceFinder::kFieldSize)) return NPmcStatus::kBadArgument;
    const PSWSnmpV3Settings copy = *settings;
    return session->finder->search(protocol, address, snmp_version, copy, session->plugin,
                                   session->findCommunity, timeout, retries, found_count);
}

// The extended search with version 0 and zeroed SNMPv3 settings. The zeroed record is needed
// because PSWFindDeviceSNMPEx refuses a null settings pointer.
PSW_API INT32 PSWFindDeviceSNMP(PSWSession handle, const char* address, INT32 protocol_type, UINT32 timeout,
                                UINT32 retries, INT32* found_count)
{
    const PSWSnmpV3Settings none = {};
    return PSWFindDeviceSNMPEx(handle, address, protocol_type, 0, &none, timeout, retries, found_count);
}

PSW_API INT32 PSWFindAddFilter(PSWSession handle, const char* oid_prefix)
{
    CPSWSession* session = SessionOf(handle);
    if (!session || !oid_prefix) return NPmcStatus::kBadArgument;
    return session->finder->add_filter(oid_prefix);
}

PSW_API void PSWFindClearFilter(PSWSession handle)
{
    if (CPSWSession* session = SessionOf(handle)) session->finder->clear_filters();
}

PSW_API void PSWFindResetPosition(PSWSession handle)
{
    if (CPSWSession* session = SessionOf(handle)) session->finder->reset_position();
}

// Answers 1 or 0 rather than a status, so a caller can loop until 0. A null handle gives 0 as well
// and so ends such a loop at once.
PSW_API INT16 PSWGetDeviceNext(PSWSession handle, char* address_out, char* model_out, char* reserved_out,
                               char* oid_out)
{
    CPSWSession* session = SessionOf(handle);
    if (!session) return 0;
    return session->finder->next(address_out, model_out, reserved_out, oid_out) ? 1 : 0;
}

// Binds the session to one device through two objects with the same target: the option object,
// then the status object. A further call replaces the objects of the former device. The result is
// that of the status object's init, the last step.
PSW_API INT32 PSWInitDeviceEx(PSWSession handle, const char* address, INT32 protocol_type, INT32 snmp_version,
                              const PSWSnmpV3Settings* settings, UINT32 timeout, UINT32 retries)
{
    CPmcNetSnmpKeep keep;
    CPSWSession* session = SessionOf(handle);
    EProtocol protocol = IPmcNetworkAddress::kProtocolNone;
    if (!session || !address || !settings || !ProtocolOf(protocol_type, &protocol))
        return NPmcStatus::kBadArgument;
    if (!FitsField(address, CPSWTarget::kAddressSize)) return NPmcStatus::kBadArgument;
    // Made before the old one is ended, so running out of memory here leaves the session with its
    // former option object.
    CPSWPelmorZorvOption* option = new (std::nothrow) CPSWPelmorZorvOption;
    if (!option) return NPmcStatus::kNoMemory;
    if (session->option) session->option->destroy();
    session->option = option;
    const PSWSnmpV3Settings copy = *settings;
    // The session has a single plugin, shared by the finder, the option object and the status
    // object. Its settings must be in place before either init below receives it.
    session->plugin->set_settings(snmp_version, &copy);
    // The community goes in before Init, so that Init already has it. With none set, the option
    // object keeps the one it has by itself.
    if (const char* read = CommunityOrNull(session->readCommunity)) option->SetCommunityStr(read);
    PSW_TRY(option->Init(protocol, address, session->plugin, timeout, retries, 0));
    CPSWDeviceStatus* status = new (std::nothrow) CPSWDeviceStatus;
    if (!status) return NPmcStatus::kNoMemory;
    delete session->status;
    session->status = status;
    // Same order as for the option object: both communities are set before init receives the
    // address.
    if (const char* read = CommunityOrNull(session->readCommunity)) PSW_TRY(status->set_read_community(read));
    if (const char* write = CommunityOrNull(session->writeCommunity)) PSW_TRY(status->set_write_community(write));
    return status->init(protocol, address, session->plugin, timeout, retries, 0);
}

PSW_API INT32 PSWInitDevice(PSWSession handle, const char* address, INT32 protocol_type, UINT32 timeout,
                            UINT32 retries)
{
    const PSWSnmpV3Settings none = {};
    return PSWInitDeviceEx(handle, address, protocol_type, 0, &none, timeout, retries);
}

// Needs no session. An unknown protocol type, the type for no protocol and a failed query all
// count as not available, so 0 does not tell them apart.
PSW_API INT16 PSWTransportAvailable(INT32 protocol_type)
{
    EProtocol protocol = IPmcNetworkAddress::kProtocolNone;
    if (!ProtocolOf(protocol_type, &protocol) || protocol == IPmcNetworkAddress::kProtocolNone) return 0;
    bool available = false;
    if (NPmcNetworkUtility::is_transport_available(protocol, &available) != NPmcStatus::kOk) return 0;
    return available ? 1 : 0;
}

PSW_API INT16 PSWIsSupportedOID(PSWSession handle, const char* oid)
{
    CPSWSession* session = SessionOf(handle);
    if (!session) return NPmcStatus::kBadArgument;
    if (!session->option) return 0;
    // With a device bound, a null or empty OID counts as supported without asking the option
    // object.
    if (!oid || oid[0] == '\0') return 1;
    return session->option->is_supported_OID(oid) ? 1 : 0;
}

PSW_API INT32 PSWRefreshOptions(PSWSession handle)
{
    CPmcNetSnmpKeep keep;
    CPSWSession* session = SessionOf(handle);
    if (!session) return NPmcStatus::kBadArgument;
    if (!session->option) return NPmcStatus::kNotBound;
    return session->option->refresh_options();
}

PSW_API INT32 PSWGetOptionValueBoolean(PSWSession handle, const char* key, UINT16 index, INT16* value_out)
{
    // Writes exactly 1 or 0, as the caller's type is a 16-bit integer and not a bool.
    return OptionValue<bool>(handle, key, index, value_out, [&](bool v) { *value_out = v ? 1 : 0; });
}

PSW_API INT32 PSWGetOptionValueInteger(PSWSession handle, const char* key, UINT16 index, INT32* value_out)
{
    return OptionValue<LONG>(handle, key, index, value_out, [&](LONG v) { *value_out = v; });
}

PSW_API INT32 PSWGetOptionValueUInteger(PSWSession handle, const char* key, UINT16 index, UINT32* value_out)
{
    return OptionValue<ULONG>(handle, key, index, value_out, [&](ULONG v) { *value_out = v; });
}

// The caller's buffer must hold 256 bytes, as no size is passed: up to 255 characters and the
// terminating zero. A value of 300 characters is cut to its first 255, with the zero at
// buffer[255]. A null value gives an empty string.
PSW_API INT32 PSWGetOptionValueString(PSWSession handle, const char* key, UINT16 index, char* buffer)
{
    return OptionValue<const char*>(handle, key, index, buffer, [&](const char* v) {
        const size_t length = v ? strnlen(v, 255) : 0;
        if (length) std::memcpy(buffer, v, length);
        buffer[length] = '\0';
    });
}

// Each use defines one export that differs from the others only in the status method called. The
// lambda captures nothing; the method name is pasted in by the macro.
#define PSW_COUNT_EXPORT(name, method)                                                                       \
    PSW_API INT32 name(PSWSession handle, INT32* count_out)                                                  \
    {                                                                                                        \
        return RowCount(handle, count_out, [](CPSWDeviceStatus& s, INT32* c) { return s.method(c); });       \
    }
#define PSW_ROW_EXPORT(name, Record, method)                                                                 \
    PSW_API INT32 name(PSWSession handle, INT32 index, Record* record_out)                                   \
    {                                                                                                        \
        return RowCopy(handle, index, record_out,                                                            \
                       [](const CPSWDeviceStatus& s, ULONG i, Record* r) { return s.method(i, r); });        \
    }

// A new count or row function needs a line here and a matching entry in PSW_FUNCTIONS to have its
// type checked below.
PSW_COUNT_EXPORT(PSWGetNumberOfStorageInfo, count_storage)
PSW_COUNT_EXPORT(PSWGetNumberOfDeviceInfo, count_devices)
PSW_COUNT_EXPORT(PSWGetNumberOfInputTrayInfo, count_input_trays)
PSW_COUNT_EXPORT(PSWGetNumberOfInputTrayInfoEx, count_input_trays_ex)
PSW_COUNT_EXPORT(PSWGetNumberOfOutputTrayInfo, count_output_trays)
PSW_COUNT_EXPORT(PSWGetNumberOfTonerInfo, count_toners)
PSW_COUNT_EXPORT(PSWGetNumberOfAlertInfo, count_alerts)
PSW_ROW_EXPORT(PSWGetStorageInfo, PSWStorageInfo, get_storage)
PSW_ROW_EXPORT(PSWGetDeviceInfo, PSWDeviceInfo, get_device)
PSW_ROW_EXPORT(PSWGetInputTrayInfo, PSWInputTrayInfo, get_input_tray)
PSW_ROW_EXPORT(PSWGetInputTrayInfoEx, PSWInputTrayInfoEx, get_input_tray_ex)
PSW_ROW_EXPORT(PSWGetOutputTrayInfo, PSWOutputTrayInfo, get_output_tray)
PSW_ROW_EXPORT(PSWGetTonerInfo, PSWTonerInfo, get_toner)
PSW_ROW_EXPORT(PSWGetAlertInfo, PSWAlertInfo, get_alert)
PSW_ROW_EXPORT(PSWGetJobInfo, PSWJobInfo, get_job)

PSW_API INT32 PSWGetNumberOfJobInfo(PSWSession handle, UINT32 kind, INT32* count_out)
{
    // Kinds 0, 1 and 2 are valid; the type is unsigned, so an upper bound is enough. The extra
    // parameter is why this count is written out instead of using PSW_COUNT_EXPORT.
    if (kind > 2) return NPmcStatus::kBadArgument;
    return RowCount(handle, count_out, [kind](CPSWDeviceStatus& s, INT32* c) { return s.count_jobs(kind, c); });
}

// There is one printer record per device, so no index and no count function go with it. It holds
// the SNMP keep, unlike the row functions.
PSW_API INT32 PSWGetPrinterInfo(PSWSession handle, PSWPrinterInfo* record_out)
{
    CPmcNetSnmpKeep keep;
    CPSWSession* session = SessionOf(handle);
    if (!session || !record_out) return NPmcStatus::kBadArgument;
    if (!session->status) return NPmcStatus::kNotBound;
    return session->status->get_printer_info(record_out);
}

PSW_API INT32 PSWCancelJob(PSWSession handle, const char* job_id)
{
    CPmcNetSnmpKeep keep;
    CPSWSession* session = SessionOf(handle);
    if (!session || !job_id) return NPmcStatus::kBadArgument;
    if (!session->status) return NPmcStatus::kNotBound;
    return session->status->cancel_job(job_id);
}

// `which` selects one of two character sets, 0 or 1; anything above is refused before the status
// object is asked.
PSW_API INT32 PSWGetCharSet(PSWSession handle, UINT32 which, INT32* charset_out)
{
    CPmcNetSnmpKeep keep;
    CPSWSession* session = SessionOf(handle);
    if (!session || !charset_out || which > 1) return NPmcStatus::kBadArgument;
    if (!session->status) return NPmcStatus::kNotBound;
    return session->status->get_char_set(which, charset_out);
}

// Every export has the type its callers bind.
#define PSW_CHECK_TYPE(result, name, params) static_assert(std::is_same_v<decltype(&name), PFN_##name>);
// Expands to one compile-time test per listed function, so a signature changed on one side only
// stops the build here.
PSW_FUNCTIONS(PSW_CHECK_TYPE)
#undef PSW_CHECK_TYPE
