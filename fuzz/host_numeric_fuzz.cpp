// The platform's in-process answers for numeric address texts against the host's resolver:
// getaddrinfo of any text (asked with AI_NUMERICHOST, so no name service is ever asked) with a
// service, a family, a socket type and flags, and getnameinfo of any socket address with the
// numeric flags. The two must agree in every status and every field. Address texts come from
// callers of the device-communication library and from devices.

#include "platform/host_net.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using PlvNet::Address;
using PlvNet::Family;
using PlvNet::ResolvedAddress;
using PlvNet::SocketType;

bool Same(const std::vector<ResolvedAddress>& a, const std::vector<ResolvedAddress>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Address &x = a[i].address, &y = b[i].address;
        if (x.family != y.family || std::memcmp(x.bytes, y.bytes, sizeof x.bytes) != 0 || x.port != y.port ||
            x.flowInfo != y.flowInfo || x.scopeId != y.scopeId || a[i].type != b[i].type ||
            a[i].protocol != b[i].protocol || a[i].canonicalName != b[i].canonicalName)
            return false;
    }
    return true;
}

constexpr Family kFamilies[] = {Family::Unspec, Family::IPv4, Family::IPv6};
constexpr SocketType kTypes[] = {SocketType::Datagram, SocketType::Stream, SocketType::Any};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the question, the rest is its text or its address.
    if (size < 1 || size > 256) return 0;
    const std::uint8_t choice = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

    if (!(choice & 0x80)) {
        if (rest.find('\0') != std::string::npos) return 0;
        // "host" or "host\nservice".
        const size_t cut = rest.find('\n');
        const std::string host = rest.substr(0, cut);
        const std::string service = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        const char* serviceText = cut == std::string::npos ? nullptr : service.c_str();
        const Family family = kFamilies[(choice & 0x03) % 3];
        const SocketType type = kTypes[((choice >> 2) & 0x03) % 3];
        int flags = PlvNet::kAiNumericHost;
        if (choice & 0x10) flags |= PlvNet::kAiPassive;
        if (choice & 0x20) flags |= PlvNet::kAiNumericServ;
        if (choice & 0x40) flags |= PlvNet::kAiV4Mapped;
        std::vector<ResolvedAddress> fast, host_;
        const int fastRc = PlvNet::Resolve(host.c_str(), serviceText, flags, family, type, 0, &fast);
        const int hostRc =
            PlvNet::ResolveThroughHost(host.c_str(), serviceText, flags, family, type, 0, &host_);
        plvfuzz::Check(fastRc == hostRc);
        plvfuzz::Check(Same(fast, host_));
        return 0;
    }

    // A socket address: 16 address bytes, the port, the scope and the flow label.
    if (rest.size() < 16 + 2 + 4 + 4) return 0;
    Address a;
    a.family = (choice & 0x01) ? Family::IPv6 : Family::IPv4;
    std::memcpy(a.bytes, rest.data(), 16);
    if (a.family == Family::IPv4) std::memset(a.bytes + 4, 0, 12);
    a.port =
        static_cast<USHORT>(static_cast<unsigned char>(rest[16]) << 8 | static_cast<unsigned char>(rest[17]));
    std::memcpy(&a.scopeId, rest.data() + 18, 4);
    std::memcpy(&a.flowInfo, rest.data() + 22, 4);
    if (a.family == Family::IPv4) a.scopeId = a.flowInfo = 0;
    const int flagSets[] = {
        PlvNet::kNiNumericHost | PlvNet::kNiNumericServ, PlvNet::kNiNumericHost, PlvNet::kNiNumericServ,
        PlvNet::kNiNumericHost | PlvNet::kNiNumericServ | PlvNet::kNiDgram | PlvNet::kNiNoFqdn};
    const int flags = flagSets[(choice >> 1) & 0x03];
    const bool wantHost = flags & PlvNet::kNiNumericHost, wantService = flags & PlvNet::kNiNumericServ;
    std::string fastHost, fastService, hostHost, hostService;
    const int fastRc =
        PlvNet::NameOf(a, wantHost ? &fastHost : nullptr, wantService ? &fastService : nullptr, flags);
    const int hostRc = PlvNet::NameOfThroughHost(a, wantHost ? &hostHost : nullptr,
                                                 wantService ? &hostService : nullptr, flags);
    plvfuzz::Check(fastRc == hostRc);
    plvfuzz::Check(fastHost == hostHost && fastService == hostService);
    return 0;
}
