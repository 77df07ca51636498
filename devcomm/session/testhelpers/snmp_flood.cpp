// Many devices on the loopback network of a network namespace, for the discovery tests:
//
//   devcomm_snmp_flood <port> <agent port> <strangers> <requests file>
//
// A request to a broadcast address is passed to the agent on 127.0.0.1, and its answer goes back
// twice from each of <strangers> addresses 127.20.<i / 250>.<i % 250 + 1> (in that order) and
// then once from 127.0.0.2; a request to a stranger's address is noted in the file (a line
// "request <address>") and not answered; a request to any other address is passed to the agent,
// and its answer goes back first from the next address (last number one more) and then from the
// address asked. No more waits in the asker's receive queue than it can hold: the flood waits for
// the asker to drain it. Prints "ready" once it listens, runs until killed.
//
// Built apart from the library: it speaks the system's sockets directly, to answer from any
// address of the loopback network.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The bytes of the asker's receive queue (its socket bound to `port` of any address), from the
// system's table of UDP sockets; 0 when it has none.
long Queued(unsigned short port)
{
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const size_t colon = local.find(':');
        if (colon == std::string::npos || std::strtoul(local.c_str() + colon + 1, nullptr, 16) != port) continue;
        const size_t split = queues.find(':');
        return split == std::string::npos ? 0 : std::strtol(queues.c_str() + split + 1, nullptr, 16);
    }
    return 0;
}

// Sends `bytes` to `to` from `from` (an address of the loopback network, which is all local).
void SendFrom(int socket, const std::string& bytes, const sockaddr_in& to, in_addr from)
{
    char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    iovec part = {const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message = {};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info = {};
    info.ipi_spec_dst = from;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    (void)sendmsg(socket, &message, 0);
}

// How long the agent is given to answer a request passed on to it: every such request of the
// tests is answered, and on a loaded machine the answer may take seconds.
constexpr int kAgentWaitMs = 60000;

// The agent's answer to `request`, or an empty text.
std::string AskAgent(int agent, const std::string& request, unsigned short port)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (sendto(agent, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) return "";
    pollfd wait = {agent, POLLIN, 0};
    if (poll(&wait, 1, kAgentWaitMs) <= 0) return "";
    char buffer[65536];
    const ssize_t got = recv(agent, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "";
}

int Flood(int argc, char** argv)
{
    if (argc < 5) return 2;
    const unsigned short port = static_cast<unsigned short>(std::atoi(argv[1]));
    const unsigned short agentPort = static_cast<unsigned short>(std::atoi(argv[2]));
    const int strangers = std::atoi(argv[3]);
    std::ofstream requests(argv[4], std::ios::app);
    const int front = socket(AF_INET, SOCK_DGRAM, 0);
    const int agent = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    sockaddr_in own = {};
    own.sin_family = AF_INET;
    own.sin_port = htons(port);
    if (front < 0 || agent < 0 || setsockopt(front, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        bind(front, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        char buffer[65536];
        char control[256];
        sockaddr_in from = {};
        iovec part = {buffer, sizeof buffer};
        msghdr message = {};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = recvmsg(front, &message, 0);
        if (got < 0) continue;
        in_addr asked = {};
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                asked = info.ipi_addr;
            }
        }
        const unsigned long to = ntohl(asked.s_addr);
        const std::string request(buffer, static_cast<size_t>(got));
        if ((to >> 16) == 0x7F14) { // 127.20.0.0/16: a stranger, who keeps silent
            requests << "request " << inet_ntoa(asked) << "\n" << std::flush;
            continue;
        }
        const std::string answer = AskAgent(agent, request, agentPort);
        if (answer.empty()) continue;
        if ((to >> 24) != 0x7F) {
            // A broadcast: the strangers answer first, twice each, then the printer.
            for (int i = 0; i < strangers; ++i) {
                in_addr stranger = {htonl(0x7F140000ul | (static_cast<unsigned long>(i / 250) << 8) |
                                          static_cast<unsigned long>(i % 250 + 1))};
                for (int copy = 0; copy < 2; ++copy) {
                    // Looked at every 16 datagrams, each of which takes a few hundred bytes.
                    if ((i * 2 + copy) % 16 == 0)
                        while (Queued(ntohs(from.sin_port)) > 64 * 1024) std::this_thread::yield();
                    SendFrom(front, answer, from, stranger);
                }
            }
            while (Queued(ntohs(from.sin_port)) > 100000) std::this_thread::yield();
            SendFrom(front, answer, from, in_addr{htonl(0x7F000002ul)});
        } else {
            SendFrom(front, answer, from, in_addr{htonl(static_cast<uint32_t>(to + 1))});
            SendFrom(front, answer, from, asked);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return Flood(argc, argv);
}
