// A peer for the datagram tests that run inside network namespaces: it makes a socket of the
// library and sends or receives one datagram, printing what happened on one line.
//
//   devcomm_net_peer recv <4|6> <port> <timeout ms> [group]   prints "ready", then
//       "got <length> <source> <source port> <payload>" or "status <n>"
//   devcomm_net_peer send <4|6> <address> <port> <payload> [broadcast]   prints "status <n>"
//   devcomm_net_peer local   prints "ipv4 <0|1> count4 <status>:<n> ipv6 <0|1> count6 <status>:<n>"

#include "devcomm/transport/DataGramSocket.h"
#include "devcomm/transport/NPmcNetworkUtility.h"
#include "devcomm/transport/pmc_transport_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using P = IPmcNetworkAddress;

P::EProtocol ProtocolOf(const char* text)
{
    return std::strcmp(text, "6") == 0 ? P::kProtocolIPv6 : P::kProtocolIPv4;
}

int Receive(int argc, char** argv)
{
    if (argc < 5) return 2;
    DataGramSocket* socket = nullptr;
    int status =
        pmc_create_datagram_socket(ProtocolOf(argv[2]), static_cast<USHORT>(std::atoi(argv[3])), &socket);
    if (status == 0 && argc > 5) status = socket->join_multicast_group(argv[5]);
    std::printf("ready\n");
    std::fflush(stdout);
    if (status == 0) {
        char buffer[2048];
        int received = 0;
        IPmcNetworkAddress* source = nullptr;
        status = socket->receive(buffer, sizeof buffer - 1, std::atoi(argv[4]), &received, &source);
        if (status == 0) {
            buffer[received] = 0;
            std::printf("got %d %s %u %s\n", received, source->get_address_text(), source->get_port(),
                        buffer);
            source->release();
        }
    }
    if (socket) socket->release();
    if (status != 0) std::printf("status %d\n", status);
    return 0;
}

int Send(int argc, char** argv)
{
    if (argc < 6) return 2;
    const P::EProtocol protocol = ProtocolOf(argv[2]);
    DataGramSocket* socket = nullptr;
    int status = pmc_create_datagram_socket(protocol, &socket);
    if (status == 0 && argc > 6 && std::strcmp(argv[6], "broadcast") == 0)
        status = socket->set_broadcast(true);
    if (status == 0) {
        const CPmcAddressPtr to(pmc_create_network_address_with_protocol(
            argv[3], protocol, static_cast<USHORT>(std::atoi(argv[4])), &status));
        if (status == 0) status = socket->send(argv[5], std::strlen(argv[5]), to.get());
    }
    if (socket) socket->release();
    std::printf("status %d\n", status);
    return 0;
}

int Local()
{
    bool v4 = false, v6 = false;
    int count4 = 0, count6 = 0;
    NPmcNetworkUtility::is_transport_available(P::kProtocolIPv4, &v4);
    NPmcNetworkUtility::is_transport_available(P::kProtocolIPv6, &v6);
    const int s4 = NPmcNetworkUtility::count_interfaces(P::kProtocolIPv4, &count4);
    const int s6 = NPmcNetworkUtility::count_interfaces(P::kProtocolIPv6, &count6);
    std::printf("ipv4 %d count4 %d:%d ipv6 %d count6 %d:%d\n", v4, s4, count4, v6, s6, count6);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "recv") == 0) return Receive(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "send") == 0) return Send(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "local") == 0) return Local();
    std::fprintf(stderr, "usage: devcomm_net_peer recv|send|local ...\n");
    return 2;
}
