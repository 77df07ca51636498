/*
 * Keeps where a printer is and how to talk to it, and opens SNMP clients from that. Init runs
 * first: it copies the address and the numbers and borrows the plug-in's texts. OpenClient then
 * makes a client, checks the address and sets the community where asked, and binds it with the
 * stored values. The plug-in has to outlive this use, since v3 points into it.
 */
#include "devcomm/api/CPSWTarget.h"

#include "devcomm/api/IPSWPluginUSM.h"
#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/pmc_status.h"

#include <cstring>

namespace {

constexpr USHORT kSnmpPort = 161;
constexpr USHORT kSnmpPortIpx = 36879;

} // namespace

LONG CPSWTarget::Init(IPmcNetworkAddress::EProtocol protocol_, const char* address_, IPSWPluginUSM* plugin,
                      ULONG timeout_, ULONG retries_, ULONG max_size, const char* where)
{
    if (!address_ || !plugin) return NPmcStatus::kBadArgument;
    // strnlen looks at no more than 64 bytes. 63 characters pass and leave address[63] zero from
    // the memset below; 64 are refused, not cut.
    const size_t length = strnlen(address_, kAddressSize);
    if (length >= kAddressSize) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] the address is longer than %zu characters.", where,
                kAddressSize - 1);
        return NPmcStatus::kBadArgument;
    }
    std::memset(address, 0, sizeof address);
    std::memcpy(address, address_, length);
    protocol = protocol_;
    if (protocol_ != IPmcNetworkAddress::kProtocolIPv4 && protocol_ != IPmcNetworkAddress::kProtocolIPv6 &&
        protocol_ != IPmcNetworkAddress::kProtocolIPX)
        return NPmcStatus::kBadArgument;
    port = PortOf(protocol_);
    timeout = timeout_;
    retries = retries_;
    maxSize = max_size;
    // The version is copied, like the numbers in v3: a later set_settings shows through in the
    // texts only, until Init runs again.
    version = plugin->get_version();
    v3 = SettingsOf(plugin);
    return NPmcStatus::kOk;
}

PmcSnmpV3ParameterBlock CPSWTarget::SettingsOf(const IPSWPluginUSM* plugin)
{
    PmcSnmpV3ParameterBlock block;
    block.user_name = plugin->get_user_name();
    block.security_level = plugin->get_security_level();
    block.auth_protocol = plugin->get_auth_protocol();
    block.priv_protocol = plugin->get_priv_protocol();
    block.auth_pass_phrase = plugin->get_auth_pass_phrase();
    block.priv_pass_phrase = plugin->get_priv_pass_phrase();
    block.context_name = plugin->get_context_name();
    return block;
}

USHORT CPSWTarget::PortOf(IPmcNetworkAddress::EProtocol protocol_)
{
    return protocol_ == IPmcNetworkAddress::kProtocolIPX ? kSnmpPortIpx : kSnmpPort;
}

LONG CPSWTarget::OpenClient(const char* where, bool fail, bool checkProtocol, const char* community,
                            IPmcGetData** client) const
{
    *client = nullptr;
    int status = NPmcStatus::kOk;
    IPmcGetData* made = pmc_create_get_data(&status);
    if (!made) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] pmc_create_get_data() %d", where, status);
        return status;
    }
    // From here the new client belongs to this function until the last step hands it over; each
    // failing path destroys it and leaves *client null.
    if (checkProtocol) {
        IPmcNetworkAddress::EProtocol found = IPmcNetworkAddress::kProtocolNone;
        status = made->get_protocol_of(address, &found);
        if (status == NPmcStatus::kOk && found != protocol) status = NPmcStatus::kBadArgument;
        if (status != NPmcStatus::kOk) {
            made->destroy();
            return status;
        }
    }
    // A null community skips this call. If set_community fails, init is not tried and the failure
    // is logged under init's text.
    if (community) status = made->set_community(community);
    if (status == NPmcStatus::kOk)
        status = made->init(address, protocol, port, version, &v3, timeout, retries, maxSize);
    if (status != NPmcStatus::kOk) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] pGetData->init()%s %d", where, fail ? " Fail" : "", status);
        made->destroy();
        return status;
    }
    *client = made;
    return NPmcStatus::kOk;
}
