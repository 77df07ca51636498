/*
 * Builds the parts of an SNMP request: the printer's address, one target (community or SNMPv3) and
 * a PDU to which names are then added. init reads the community field, so set_community comes
 * before it; otherwise the default community is used. add_oid_string needs the PDU that init
 * makes. A further successful init replaces all the parts, so names added earlier are gone and
 * pointers taken from pdu() or target() no longer hold.
 */
#include "devcomm/snmp/CPmcSnmpClientCore.h"

#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/pms_create.h"
#include "devcomm/transport/NPmcNetworkUtility.h"

#include <climits>
#include <cstring>
#include <memory>

namespace {

constexpr char kDefaultCommunity[] = "public";

// Ends an object by the operation its type has, release for addresses and destroy for the rest, so
// that the unique_ptr types below clean up on early returns.
struct CEnd
{
    void operator()(IPmsPdu* p) const { p->destroy(); }
    void operator()(IPmsSnmpTarget* p) const { p->destroy(); }
    void operator()(IPmcNetworkAddress* p) const { p->release(); }
    void operator()(IPmsValue* p) const { p->destroy(); }
};
using CPduPtr = std::unique_ptr<IPmsPdu, CEnd>;
using CTargetPtr = std::unique_ptr<IPmsSnmpTarget, CEnd>;
using CAddressPtr = std::unique_ptr<IPmcNetworkAddress, CEnd>;
using CValuePtr = std::unique_ptr<IPmsValue, CEnd>;

// The sessions count in int; a larger unsigned value would turn negative.
int Clamp(ULONG value)
{
    return value > static_cast<ULONG>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

} // namespace

// Caps the message size by protocol, with 0 meaning the cap itself. Over IPv4 a max_size of 0 or
// 2000 gives 1400 and 500 stays 500; over a protocol other than IP, 1400 becomes 546.
unsigned pmc_client_max_message_size(IPmcNetworkAddress::EProtocol protocol, ULONG max_size)
{
    const bool ip =
        protocol == IPmcNetworkAddress::kProtocolIPv4 || protocol == IPmcNetworkAddress::kProtocolIPv6;
    const ULONG limit = ip ? 1400 : 546;
    return max_size == 0 || max_size > limit ? limit : max_size;
}

CPmcSnmpClientCore::CPmcSnmpClientCore()
{
    std::memcpy(m_community, kDefaultCommunity, sizeof kDefaultCommunity);
}

// Ends the targets before the address they were given, and wipes the community so that it does not
// stay behind in memory.
CPmcSnmpClientCore::~CPmcSnmpClientCore()
{
    if (m_pdu) m_pdu->destroy();
    if (m_communityTarget) m_communityTarget->destroy();
    if (m_usmTarget) m_usmTarget->destroy();
    if (m_address) m_address->release();
    NPmcLogSecrets::wipe(m_community, sizeof m_community);
}

// Accepts up to 255 characters, the empty text included. A null or longer text leaves the old
// community in place but sets a flag that makes init fail until a later call succeeds, so a
// request never goes out with a community the caller meant to replace.
int CPmcSnmpClientCore::set_community(const char* text)
{
    // The bounded scan reads at most 256 bytes; null is given the same length as a text that is
    // too long.
    const size_t length = text ? strnlen(text, kCommunitySize) : kCommunitySize;
    if (length >= kCommunitySize) {
        m_communityRefused = true;
        return NPmcStatus::kBadArgument;
    }
    // Zeroing the whole field also supplies the terminator, as only the characters are copied
    // next.
    NPmcLogSecrets::wipe(m_community, sizeof m_community);
    std::memcpy(m_community, text, length);
    m_communityRefused = false;
    return NPmcStatus::kOk;
}

// Before init the version is -1, so this falls through to the community target, which is still
// null.
IPmsSnmpTarget* CPmcSnmpClientCore::target() const
{
    if (m_version == kPmcVersionSnmpV3) return m_usmTarget;
    return m_communityTarget;
}

// Works in two phases: address, target and PDU are made in local owners, then swapped into the
// members. A failure in the first phase returns with the previous request parts untouched.
int CPmcSnmpClientCore::init(const char* address, IPmcNetworkAddress::EProtocol protocol, USHORT port,
                             int version, const PmcSnmpV3ParameterBlock* settings, ULONG timeout,
                             ULONG retries, ULONG max_size)
{
    if (!address || m_communityRefused) return NPmcStatus::kBadArgument;
    if (version == kPmcVersionSnmpV3 && !settings) return NPmcStatus::kBadArgument;
    // Everything is made first and put in place only when all of it stands.
    int status = NPmcStatus::kOk;
    // Declared before the target, so that on an early return the target ends first and the address
    // after it.
    CAddressPtr peer(pmc_create_network_address(&status));
    if (!peer) return status;
    status = peer->set(address, protocol, port);
    if (status != NPmcStatus::kOk) return status;
    // Takes the protocol from the address after set() has succeeded, not from the argument.
    const unsigned maxSize = pmc_client_max_message_size(peer->get_protocol(), max_size);

    CTargetPtr made;
    if (version == kPmcVersionSnmpV3) {
        IPmsUsmTarget* usm = pms_create_usm_target(&status);
        if (!usm) return status;
        made.reset(usm);
        usm->set_timeout(Clamp(timeout));
        usm->set_retries(Clamp(retries));
        usm->set_version(NPmsVersion::kV3);
        status = usm->set_address(peer.get());
        if (status != NPmcStatus::kOk) return status;
        // The target checks what it is given; a refused text leaves its field empty, and the
        // printer then refuses the request.
        (void)usm->set_user_name(settings->user_name);
        (void)usm->set_security_level(settings->security_level);
        (void)usm->set_auth_protocol(settings->auth_protocol);
        (void)usm->set_priv_protocol(settings->priv_protocol);
        (void)usm->set_auth_pass_phrase(settings->auth_pass_phrase);
        (void)usm->set_priv_pass_phrase(settings->priv_pass_phrase);
        (void)usm->set_context_name(settings->context_name);
    } else {
        IPmsCommunityTarget* community = pms_create_community_target(&status);
        if (!community) return status;
        made.reset(community);
        community->set_timeout(Clamp(timeout));
        community->set_retries(Clamp(retries));
        // Every community request goes as SNMPv1, selector 1 too.
        community->set_version(NPmsVersion::kV1);
        // Unlike the SNMPv3 texts above, a community the target refuses makes init fail.
        status = community->set_community(m_community);
        if (status == NPmcStatus::kOk) status = community->set_address(peer.get());
        if (status != NPmcStatus::kOk) return status;
    }
    made->set_max_message_size(maxSize);
    CPduPtr pdu(pms_create_pdu(&status));
    if (!pdu) return status;

    // No step fails from here on, so the old parts can go.
    if (m_pdu) m_pdu->destroy();
    if (m_communityTarget) m_communityTarget->destroy();
    if (m_usmTarget) m_usmTarget->destroy();
    if (m_address) m_address->release();
    // Only one target is set below; the other pointer must not keep the destroyed object, or the
    // destructor would end it again.
    m_communityTarget = nullptr;
    m_usmTarget = nullptr;
    m_pdu = pdu.release();
    m_address = peer.release();
    m_version = version;
    // The same test chose the target's type above, so the cast back from the base pointer matches.
    if (version == kPmcVersionSnmpV3)
        m_usmTarget = static_cast<IPmsUsmTarget*>(made.release());
    else
        m_communityTarget = static_cast<IPmsCommunityTarget*>(made.release());
    return NPmcStatus::kOk;
}

// Adds a name without a value. With append_instance a 0 goes behind it, the instance of a scalar
// object: 1.3.6.1.2.1.1.1 becomes 1.3.6.1.2.1.1.1.0.
int CPmcSnmpClientCore::add_oid_string(const char* oid, bool append_instance)
{
    if (!m_pdu) return NPmcStatus::kNotBound;
    int status = NPmcStatus::kOk;
    IPmsOid* name = pms_create_oid_from_text(oid, &status);
    if (!name) return status;
    if (append_instance) status = name->append_sub_id(0);
    if (status == NPmcStatus::kOk) status = m_pdu->add(name, nullptr);
    // The PDU takes the name over only when add succeeds; until then it is ended here.
    if (status != NPmcStatus::kOk) name->destroy();
    return status;
}

// Adds the name oid.instance with an integer value: oid 1.3.6 and instance 2.1 give 1.3.6.2.1.
int CPmcSnmpClientCore::add_oid_string(const char* oid, const char* instance, int value)
{
    if (!m_pdu) return NPmcStatus::kNotBound;
    if (!instance) return NPmcStatus::kBadArgument;
    int status = NPmcStatus::kOk;
    IPmsOid* made = pms_create_oid_from_text(oid, &status);
    if (!made) return status;
    // Guards the name through the returns below and lets go of it only after the PDU has taken it.
    CValuePtr name(made);
    // The instance is outside text too: it must be dotted numbers before it joins the name.
    IPmsOid* suffix = pms_create_oid_from_text(instance, &status);
    if (!suffix) return status;
    status = made->append_oid(suffix);
    suffix->destroy();
    if (status != NPmcStatus::kOk) return status;
    IPmsValue* number = pms_create_value_int32(value, NPmsTag::kInteger, &status);
    if (!number) return status;
    status = m_pdu->add(made, number);
    if (status != NPmcStatus::kOk) {
        // The number has no guard, so a refused add must end it by hand; the name ends through its
        // owner.
        number->destroy();
        return status;
    }
    (void)name.release();
    return NPmcStatus::kOk;
}

int CPmcSnmpClientCore::get_protocol_of(const char* address, IPmcNetworkAddress::EProtocol* protocol)
{
    if (!address || !protocol) return NPmcStatus::kBadArgument;
    return NPmcNetworkUtility::protocol_of(address, protocol);
}
