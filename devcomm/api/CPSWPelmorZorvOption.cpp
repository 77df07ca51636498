/*
 * Ties a device option object to a printer whose sysObjectID is one of two known models. Init lets
 * the base set the target, then is_supported_device fetches the identifier, stores it and compares
 * it. is_supported_OID later answers from the stored text without any traffic, so it depends on
 * that read having succeeded. The get_option overloads refuse null pointers and leave the rest to
 * the base.
 */
#include "devcomm/api/CPSWPelmorZorvOption.h"

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/pmc_status.h"

#include <cstring>

CPSWPelmorZorvOption::CPSWPelmorZorvOption()
{
    // Until a read succeeds the text is empty, and is_supported_OID is then true only for null or
    // an empty prefix.
    std::memset(m_sysObjectId, 0, sizeof m_sysObjectId);
}

// A copy takes the stored sysObjectID along and can answer prefix questions without a new read.
CPSWPelmorZorvOption::CPSWPelmorZorvOption(const CPSWPelmorZorvOption& other) = default;
CPSWPelmorZorvOption& CPSWPelmorZorvOption::operator=(const CPSWPelmorZorvOption& other) = default;
CPSWPelmorZorvOption::~CPSWPelmorZorvOption() = default;

LONG CPSWPelmorZorvOption::Init(IPmcNetworkAddress::EProtocol protocol, const char* address,
                                IPSWPluginUSM* plugin, ULONG timeout, ULONG retries, ULONG max_size)
{
    const LONG status = CPSWDevCommOption::Init(protocol, address, plugin, timeout, retries, max_size);
    // The printer is asked only when the base accepted the target; a failed model check does not
    // undo what the base has set.
    return status != NPmcStatus::kOk ? status : is_supported_device();
}

LONG CPSWPelmorZorvOption::is_supported_device() const
{
    static constexpr char kWhere[] = "CPSWPelmorZorvOption::is_supported_device";
    IPmcGetData* client = nullptr;
    LONG status = OpenClient(kWhere, false, true, &client);
    if (status != NPmcStatus::kOk) return status;
    status = client->add_oid_string("1.3.6.1.2.1.1.2", true); // sysObjectID.0
    if (status != NPmcStatus::kOk) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] pGetData->add_oid_string() %d", kWhere, status);
    } else {
        // Read into a local buffer first, so a failed GET keeps the identifier stored earlier.
        char text[kSysObjectIdSize] = {};
        status = client->get_data(text, sizeof text);
        if (status == NPmcStatus::kOk) {
            // Stored before the comparison, so the identifier of an unsupported model is kept as
            // well.
            std::memcpy(m_sysObjectId, text, sizeof m_sysObjectId);
            // The whole text must match: model A's identifier with a further .7 is refused.
            if (std::strcmp(text, kModelA) != 0 && std::strcmp(text, kModelB) != 0)
                status = NPmcStatus::kBadArgument;
        } else {
            pmc_log("PSW", NPmcLogLevel::kError, "[%s] pGetData->get_data() %d", kWhere, status);
        }
    }
    // Failed steps after the opening come through here too, so the client is released once for all
    // of them.
    client->destroy();
    return status;
}

bool CPSWPelmorZorvOption::is_supported_OID(const char* oid)
{
    if (!oid) return true;
    // Compares characters, not sub-identifiers: for either model 1.3.6.1.4.1.5 matches, although
    // it ends inside 53303.
    return std::strncmp(m_sysObjectId, oid, std::strlen(oid)) == 0;
}

LONG CPSWPelmorZorvOption::get_option(const char* key, const char** value, int index) const
{
    if (!key || !value) return NPmcStatus::kBadArgument;
    return CPSWDevCommOption::get_option(key, value, index);
}

LONG CPSWPelmorZorvOption::get_option(const char* key, LONG* value, int index) const
{
    if (!key || !value) return NPmcStatus::kBadArgument;
    return CPSWDevCommOption::get_option(key, value, index);
}

LONG CPSWPelmorZorvOption::get_option(const char* key, bool* value, int index) const
{
    if (!key || !value) return NPmcStatus::kBadArgument;
    return CPSWDevCommOption::get_option(key, value, index);
}
