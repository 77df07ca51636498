// The address text readers over arbitrary text: the forms of both network utility services
// (IPv4, IPv6 with a scope, IPX), the group reader of multicast joins, the 32-bit value form,
// inet_addr of the socket layer, and the network address that stores and compares them.
// Address texts come from callers of the library and from devices.

#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/transport/CPmcNetworkUtilityV1.h"
#include "devcomm/transport/CPmcNetworkUtilityV2.h"
#include "devcomm/transport/address_text.h"
#include "devcomm/transport/pmc_transport_util.h"

#include "platform/utf.h"
#include "platform/winsock.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Past this the resolver's numeric parser is not what is being looked at.
constexpr std::size_t kLongestText = 512;

void Service(IPmcNetworkUtility& service, const char* text)
{
    IPmcNetworkAddress::EProtocol protocol = IPmcNetworkAddress::kProtocolIPv4;
    const int status = service.protocol_of(text, &protocol);
    plvfuzz::Check(status == 0 || protocol == IPmcNetworkAddress::kProtocolNone);
    CPmcByteString* numeric = nullptr;
    if (service.to_numeric_text(text, &numeric) == 0) {
        const CPmcByteStringPtr owned(numeric);
        plvfuzz::Check(status == 0);
        // The numeric form is a form of the same protocol, and its own numeric form.
        IPmcNetworkAddress::EProtocol again = IPmcNetworkAddress::kProtocolNone;
        plvfuzz::Check(service.protocol_of(owned->data(), &again) == 0 && again == protocol);
        CPmcByteString* twice = nullptr;
        plvfuzz::Check(service.to_numeric_text(owned->data(), &twice) == 0);
        const CPmcByteStringPtr twiceOwned(twice);
        plvfuzz::Check(twiceOwned->equals_string(owned.get()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kLongestText) return 0;
    // An exactly sized NUL-terminated copy, so that a read past the text is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) return 0;
    const char* t = text.c_str();

    BYTE v6[16];
    BYTE v4[4];
    BYTE network[4], node[6];
    const bool isV6 = pmc_parse_ipv6_text(t, v6) == 0;
    const bool isV4 = pmc_parse_ipv4_text(t, v4);
    const bool isIpx = pmc_parse_ipx_text(t, network, node);
    plvfuzz::Check(!(isV4 && isIpx) && !(isV6 && isIpx));
    if (isIpx) {
        char back[kPmcIpxTextLength + 1];
        pmc_format_ipx_text(back, network, node);
        plvfuzz::Check(PlvEqualsNoCase(std::string_view(back), std::string_view(t)));
    }
    if (isV4) {
        char back[kPmcIpv4ValueTextSize];
        pmc_format_ipv4_value(back, (UINT32{v4[0]} << 24) | (v4[1] << 16) | (v4[2] << 8) | v4[3]);
        plvfuzz::Check(pmc_parse_ipv4_value(back) == pmc_parse_ipv4_value(t));
        plvfuzz::Check(PlvParseInetAddr(back) != INADDR_NONE || std::strcmp(back, "255.255.255.255") == 0);
    }
    (void)pmc_parse_ipv4_value(t);
    (void)PlvParseInetAddr(t);

    static CPmcNetworkUtilityV1 v1;
    static CPmcNetworkUtilityV2 v2;
    Service(v1, t);
    Service(v2, t);

    int status = 0;
    const CPmcAddressPtr address(pmc_create_network_address(&status));
    if (address && address->set_address(t) == 0) {
        plvfuzz::Check(address->is_numeric());
        IPmcNetworkAddress* copy = nullptr;
        plvfuzz::Check(address->clone(&copy) == 0);
        const CPmcAddressPtr owned(copy);
        plvfuzz::Check(address->equals(owned.get()) || address->normalize() != 0);
    }
    return 0;
}
