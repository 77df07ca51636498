/*
 * Finds devices by broadcasting an SNMP query for sysObjectID and keeping the answers whose OID
 * belongs to a known model and passes the caller's prefix filters. Filters are set before search,
 * which replaces the result list; next then hands the results out one per call, and reset_position
 * starts that walk again. The SNMP client and the community string are members that outlive a
 * search: the client until the next search replaces it or the object dies, the community until
 * another non-empty one is passed.
 */
#include "devcomm/api/CPSWDeviceFinder.h"

#include "devcomm/api/CPSWTarget.h"
#include "devcomm/api/IPSWPluginUSM.h"
#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/IPmsValue.h"
#include "devcomm/snmp/IPmsVarBind.h"

#include <cstring>

namespace {

constexpr const char kWhere[] = "CPSWDeviceFinder::search";

// A text of at most size - 1 characters into the field; false when it does not fit.
bool Fits(char* field, size_t size, const char* text, size_t length)
{
    // An embedded NUL is refused because later readers treat the field as a C string and would see
    // a shortened text.
    if (!text || length >= size || std::memchr(text, '\0', length)) return false;
    std::memcpy(field, text, length);
    // Filling the whole rest matters because next() copies the full field, not just the string.
    std::memset(field + length, 0, size - length);
    return true;
}

} // namespace

// Returns the status of a failing step of the search.
#define PSW_TRY_FIND(step)                                                                                   \
    do {                                                                                                     \
        if (const int tried = (step); tried != NPmcStatus::kOk) return tried;                                \
    } while (0)

// A name is copied with strcpy into a result's model field, so a new entry's name must stay
// shorter than kFieldSize.
const CPSWDeviceFinder::CModel CPSWDeviceFinder::kModels[2] = {
    {"1.3.6.1.4.1.53303.5.0.1.1", "RX5300LV"},
    {"1.3.6.1.4.1.53303.5.0.1.2", "RX7300LV"},
};

CPSWDeviceFinder::CPSWDeviceFinder()
{
    clear_filters();
    std::memset(m_community, 0, sizeof m_community);
}

CPSWDeviceFinder::~CPSWDeviceFinder()
{
    if (m_client) m_client->destroy();
    NPmcLogSecrets::wipe(m_community, sizeof m_community);
}

// Takes the first free slot. An empty prefix is accepted but leaves the slot free, since an empty
// slot is what marks it unused.
LONG CPSWDeviceFinder::add_filter(const char* prefix)
{
    if (!prefix || strnlen(prefix, kFieldSize) >= kFieldSize) return NPmcStatus::kBadArgument;
    for (char* slot : m_filters) {
        if (slot[0] == '\0') {
            std::strcpy(slot, prefix);
            return NPmcStatus::kOk;
        }
    }
    return NPmcStatus::kOk;
}

void CPSWDeviceFinder::clear_filters()
{
    std::memset(m_filters, 0, sizeof m_filters);
}

void CPSWDeviceFinder::reset_position()
{
    m_cursor = 0;
}

// Each of the four buffers must hold kFieldSize bytes. With three results the calls yield indexes
// 2, 1 and 0, and the fourth returns false with the buffers untouched.
bool CPSWDeviceFinder::next(char* address, char* model, char* reserved, char* oid)
{
    if (!address || !model || !reserved || !oid || m_cursor >= m_results.size()) return false;
    // Kept in the order accepted, handed out from the last.
    const CResult& result = m_results[m_results.size() - 1 - m_cursor++];
    std::memcpy(address, result.address, kFieldSize);
    std::memcpy(model, result.model, kFieldSize);
    std::memset(reserved, 0, kFieldSize);
    std::memcpy(oid, result.oid, kFieldSize);
    return true;
}

// The character after the prefix must end the OID or start a new arc. So
// 1.3.6.1.4.1.53303.5.0.1.1.4 matches the first model, while 1.3.6.1.4.1.53303.5.0.1.10 matches
// none.
const CPSWDeviceFinder::CModel* CPSWDeviceFinder::model_of(const char* oid)
{
    for (const CModel& model : kModels) {
        const size_t length = std::strlen(model.prefix);
        if (std::strncmp(oid, model.prefix, length) == 0 && (oid[length] == '\0' || oid[length] == '.'))
            return &model;
    }
    return nullptr;
}

bool CPSWDeviceFinder::Passes(const char* oid) const
{
    // Slots fill from the front and are only cleared together, so an empty first slot means no
    // filter is set and every OID passes.
    if (m_filters[0][0] == '\0') return true;
    for (const char* slot : m_filters) {
        // Plain text comparison without an arc boundary: a filter ending in .1 also lets .10
        // through.
        if (slot[0] != '\0' && std::strncmp(oid, slot, std::strlen(slot)) == 0) return true;
    }
    return false;
}

// On false, out may be partly filled and must be dropped.
bool CPSWDeviceFinder::Accept(const IPmsSnmpPacket* packet, CResult* out) const
{
    const IPmsPdu* pdu = packet->get_pdu();
    const IPmsVarBindList* list = pdu ? pdu->get_varbind_list() : nullptr;
    const IPmsVarBind* binding = list && list->count() ? list->at(0) : nullptr;
    const IPmsValue* value = binding ? binding->get_value() : nullptr;
    const IPmsSnmpTarget* target = packet->get_target();
    const IPmcNetworkAddress* sender = target ? target->get_address() : nullptr;
    const CPmcByteString* senderText = sender ? sender->get_address() : nullptr;
    if (!value || value->get_type() != 0x06 || !senderText) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] an answer without a sysObjectID is skipped.", kWhere);
        return false;
    }
    // The text object belongs to this method, so it is copied into the result before being
    // destroyed, whether or not it fits.
    CPmcByteString* oid = value->to_text(nullptr);
    const bool fits = oid && Fits(out->oid, kFieldSize, oid->data(), oid->length());
    if (oid) oid->destroy();
    if (!fits || !Fits(out->address, kFieldSize, senderText->data(), senderText->length())) {
        pmc_log("PSW", NPmcLogLevel::kError,
                "[%s] an answer whose sysObjectID or address does not fit %zu characters is skipped.", kWhere,
                kFieldSize - 1);
        return false;
    }
    const CModel* model = model_of(out->oid);
    if (!model || !Passes(out->oid)) return false;
    std::memset(out->model, 0, sizeof out->model);
    std::strcpy(out->model, model->name);
    return true;
}

// Argument errors found before the old client is destroyed leave the earlier results readable;
// later failures leave the list empty. found is written only once init has succeeded.
LONG CPSWDeviceFinder::search(IPmcNetworkAddress::EProtocol protocol, const char* address, int version,
                              const PSWSnmpV3Settings& settings, IPSWPluginUSM* plugin, const char* community,
                              ULONG timeout, ULONG retries, INT32* found)
{
    if (!plugin || !found) return NPmcStatus::kBadArgument;
    // Without an address the query goes to the IPv4 limited broadcast address or the IPv6
    // link-local all-nodes group, so it reaches only the local link.
    if (!address) {
        if (protocol == IPmcNetworkAddress::kProtocolIPv4 || protocol == IPmcNetworkAddress::kProtocolIPX)
            address = "255.255.255.255";
        else if (protocol == IPmcNetworkAddress::kProtocolIPv6)
            address = "ff02::1";
        else
            return NPmcStatus::kNotSupported;
    }
    if (protocol == IPmcNetworkAddress::kProtocolNone) return NPmcStatus::kNotSupported;
    plugin->set_settings(version, &settings);
    // A null or empty community keeps the one stored by an earlier search.
    if (community && community[0] != '\0') {
        const size_t length = strnlen(community, kCommunitySize);
        if (length >= kCommunitySize) return NPmcStatus::kBadArgument;
        NPmcLogSecrets::wipe(m_community, sizeof m_community);
        // The copy brings no terminator; the string's end relies on the wipe before it and on
        // length being below kCommunitySize.
        std::memcpy(m_community, community, length);
    }
    if (m_client) m_client->destroy();
    m_client = nullptr;
    m_results.clear();
    m_cursor = 0;

    int status = NPmcStatus::kOk;
    m_client = pmc_create_find_device_snmp(&status);
    if (!m_client) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] pmc_create_find_device_snmp() %d", kWhere, status);
        return status;
    }
    IPmcNetworkAddress::EProtocol actual = IPmcNetworkAddress::kProtocolNone;
    // An early return here needs no cleanup, as the client is already held by the member.
    PSW_TRY_FIND(m_client->get_protocol_of(address, &actual));
    // An explicit address must be of the requested protocol, for instance no IPv6 address in an
    // IPv4 search.
    if (actual != protocol) return NPmcStatus::kBadArgument;
    if (m_community[0] != '\0') PSW_TRY_FIND(m_client->set_community(m_community));
    const PmcSnmpV3ParameterBlock v3 = CPSWTarget::SettingsOf(plugin);
    status = m_client->init(address, protocol, CPSWTarget::PortOf(protocol), plugin->get_version(), &v3, timeout,
                            retries, 0);
    if (status != NPmcStatus::kOk) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] m_pFindDeviceSnmp->init() %d", kWhere, status);
        return status;
    }
    *found = 0;
    status = m_client->add_oid_string("1.3.6.1.2.1.1.2");
    if (status != NPmcStatus::kOk) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] m_pFindDeviceSnmp->add_oid_string() %d", kWhere, status);
        return status;
    }
    IPmsSnmpPacketList* answers = nullptr;
    status = m_client->send_broad_cast(&answers);
    if (status != NPmcStatus::kOk) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] m_pFindDeviceSnmp->send_broad_cast() %d", kWhere, status);
        return status;
    }
    if (answers) {
        IPmcListIterator<IPmsSnmpPacket>* it = answers->begin(&status);
        // A null iterator or a null packet ends the loop. Two accepted answers from one sender
        // give two results.
        for (IPmsSnmpPacket* packet; it && (packet = answers->current(it)) != nullptr; answers->advance(it)) {
            CResult result;
            if (Accept(packet, &result)) m_results.push_back(result);
        }
        if (it) answers->end_iteration(it);
        answers->destroy();
    }
    *found = static_cast<INT32>(m_results.size());
    return NPmcStatus::kOk;
}
