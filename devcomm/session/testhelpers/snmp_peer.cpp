// A client for the broadcast tests that run inside network namespaces: it sends one GET of
// sysName as a broadcast through the library's session dispatcher and prints what came back.
//
//   devcomm_snmp_peer broadcast <address> <port> <timeout ms>   prints "answer <address> <port>
//       <sysName>" for each answer and then "status <n> count <answers>"
//   devcomm_snmp_peer v3broadcast <address> <port> <timeout ms> <user> <SHA phrase> <AES phrase>
//       the same with SNMPv3 (authPriv, SHA and AES): engine discovery by broadcast, then a GET
//       of each engine found
//   devcomm_snmp_peer relay <port> <agent port>   passes every datagram on the port to the agent
//       on 127.0.0.1 and its answer back, from an address of the host's own (snmpd answers a
//       request sent to a broadcast address from that address, which the system refuses); prints
//       "ready" once it listens, runs until killed
//   devcomm_snmp_peer relay6 <port> <agent port>   the same for datagrams on the port over IPv6
//   devcomm_snmp_peer garbage <port>   answers every datagram on the port with bytes that are no
//       SNMP message, until killed; prints "ready" once it listens
//   devcomm_snmp_peer find <address> <port> <timeout ms> [<user> <MD5 phrase> <DES phrase>]
//       asks sysObjectID of every device at the broadcast address through the find-device
//       client (SNMPv1 with community "public", or SNMPv3 as the user at authPriv with MD5 and
//       DES) and prints "device <address> <port> <sysObjectID>" for each answer, then
//       "status <n> count <answers>"
//   devcomm_snmp_peer search <address> <timeout ms>   the search of the C interface's sessions
//       (SNMPv1 on port 161): "printer <address> <model>" for each printer in the order they
//       are handed out, then "status <n> count <printers>"
//
// The clients print "took <ms>" after their status line: the time of their exchange.

#include "devcomm/api/CPSWDeviceFinder.h"
#include "devcomm/api/CPSWPluginUSMDefault.h"
#include "devcomm/session/SessionDispatcher.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/IPmcFindDeviceSnmp.h"
#include "devcomm/snmp/pms_create.h"
#include "devcomm/transport/DataGramSocket.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A target of the command line: community "public" (v2c), or for `v3` the user of argv[5..7].
IPmsSnmpTarget* TargetOf(char** argv, bool v3)
{
    if (!v3) {
        IPmsCommunityTarget* target = pms_create_community_target(nullptr);
        (void)target->set_community("public");
        target->set_version(1);
        return target;
    }
    IPmsUsmTarget* target = pms_create_usm_target(nullptr);
    target->set_version(2);
    (void)target->set_user_name(argv[5]);
    (void)target->set_security_level(2);
    (void)target->set_auth_protocol(2);
    (void)target->set_auth_pass_phrase(argv[6]);
    (void)target->set_priv_protocol(2);
    (void)target->set_priv_pass_phrase(argv[7]);
    return target;
}

// Milliseconds since `start`.
long Took(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

int Broadcast(int argc, char** argv, bool v3)
{
    if (argc < (v3 ? 8 : 5)) return 2;
    IPmsSnmpTarget* target = TargetOf(argv, v3);
    target->set_timeout(std::atoi(argv[4]));
    target->set_retries(0);
    target->set_max_message_size(1400);
    IPmcNetworkAddress* address =
        pmc_create_network_address_from_text(argv[2], static_cast<USHORT>(std::atoi(argv[3])), nullptr);
    (void)target->set_address(address);
    address->release();
    IPmsPdu* pdu = pms_create_pdu(nullptr);
    pdu->set_type(0);
    (void)pdu->add(pms_create_oid_from_text("1.3.6.1.2.1.1.5.0", nullptr), nullptr);
    SessionDispatcher* dispatcher = pmc_create_session_dispatcher(nullptr);
    IPmsSnmpPacketList* answers = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const int status = dispatcher->send_broad_cast_sync(pdu, target, &answers);
    const long took = Took(start);
    size_t count = 0;
    if (answers) {
        count = answers->count();
        IPmcListIterator<IPmsSnmpPacket>* it = answers->begin(nullptr);
        for (IPmsSnmpPacket* p; (p = answers->current(it)) != nullptr; answers->advance(it)) {
            const IPmsVarBindList* list = p->get_pdu()->get_varbind_list();
            size_t length = 0;
            const unsigned char* name =
                list && list->count() ? list->at(0)->get_value()->get_bytes(&length, nullptr) : nullptr;
            std::printf("answer %s %u %.*s\n", p->get_target()->get_address()->get_address_text(),
                        static_cast<unsigned>(p->get_target()->get_address()->get_port()),
                        static_cast<int>(length), name ? reinterpret_cast<const char*>(name) : "");
        }
        answers->end_iteration(it);
        answers->destroy();
    }
    std::printf("status %d count %zu\ntook %ld\n", status, count, took);
    dispatcher->destroy();
    pdu->destroy();
    target->destroy();
    return 0;
}

int Garbage(int argc, char** argv)
{
    if (argc < 3) return 2;
    DataGramSocket* socket = nullptr;
    if (pmc_create_datagram_socket(IPmcNetworkAddress::kProtocolIPv4, static_cast<USHORT>(std::atoi(argv[2])),
                                   &socket) != 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    static const unsigned char kJunk[] = {0x30, 0x05, 0x02, 0x01, 0x00, 0x04, 0x7F};
    for (;;) {
        char buffer[2048];
        int received = 0;
        IPmcNetworkAddress* from = nullptr;
        if (socket->receive(buffer, sizeof buffer, 1000, &received, &from) != 0) continue;
        (void)socket->send(kJunk, sizeof kJunk, from);
        from->release();
    }
}

int Relay(int argc, char** argv)
{
    if (argc < 4) return 2;
    DataGramSocket* front = nullptr;
    DataGramSocket* back = nullptr;
    const auto frontProtocol = std::strcmp(argv[1], "relay6") == 0 ? IPmcNetworkAddress::kProtocolIPv6
                                                                     : IPmcNetworkAddress::kProtocolIPv4;
    if (pmc_create_datagram_socket(frontProtocol, static_cast<USHORT>(std::atoi(argv[2])), &front) != 0 ||
        pmc_create_datagram_socket(IPmcNetworkAddress::kProtocolIPv4, 0, &back) != 0)
        return 1;
    IPmcNetworkAddress* agent =
        pmc_create_network_address_from_text("127.0.0.1", static_cast<USHORT>(std::atoi(argv[3])), nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        char buffer[2048];
        int received = 0;
        IPmcNetworkAddress* from = nullptr;
        if (front->receive(buffer, sizeof buffer, 1000, &received, &from) != 0) continue;
        IPmcNetworkAddress* answerFrom = nullptr;
        if (back->send(buffer, static_cast<size_t>(received), agent) == 0 &&
            back->receive(buffer, sizeof buffer, 1000, &received, &answerFrom) == 0) {
            (void)front->send(buffer, static_cast<size_t>(received), from);
            answerFrom->release();
        }
        from->release();
    }
}

int Find(int argc, char** argv)
{
    if (argc < 5) return 2;
    const bool v3 = argc >= 8;
    IPmcFindDeviceSnmp* client = pmc_create_find_device_snmp(nullptr);
    PmcSnmpV3ParameterBlock user;
    if (v3) {
        user.user_name = argv[5];
        user.security_level = 2;
        user.auth_protocol = 1;
        user.auth_pass_phrase = argv[6];
        user.priv_protocol = 1;
        user.priv_pass_phrase = argv[7];
    }
    int status =
        client->init(argv[2], IPmcNetworkAddress::kProtocolIPv4, static_cast<USHORT>(std::atoi(argv[3])),
                     v3 ? kPmcVersionSnmpV3 : 0, &user, static_cast<ULONG>(std::atoi(argv[4])), 0, 0);
    if (status == 0) status = client->add_oid_string("1.3.6.1.2.1.1.2");
    IPmsSnmpPacketList* answers = nullptr;
    const auto start = std::chrono::steady_clock::now();
    if (status == 0) status = client->send_broad_cast(&answers);
    const long took = Took(start);
    size_t count = 0;
    if (answers) {
        count = answers->count();
        IPmcListIterator<IPmsSnmpPacket>* it = answers->begin(nullptr);
        for (IPmsSnmpPacket* p; (p = answers->current(it)) != nullptr; answers->advance(it)) {
            const IPmsVarBindList* list = p->get_pdu()->get_varbind_list();
            CPmcByteString* text =
                list && list->count() ? list->at(0)->get_value()->to_text(nullptr) : nullptr;
            std::printf("device %s %u %s\n", p->get_target()->get_address()->get_address_text(),
                        static_cast<unsigned>(p->get_target()->get_address()->get_port()),
                        text && text->data() ? text->data() : "");
            if (text) text->destroy();
        }
        answers->end_iteration(it);
        answers->destroy();
    }
    std::printf("status %d count %zu\ntook %ld\n", status, count, took);
    client->destroy();
    return 0;
}

int Search(int argc, char** argv)
{
    if (argc < 4) return 2;
    CPSWDeviceFinder finder;
    CPSWPluginUSMDefault plugin;
    const PSWSnmpV3Settings none = {};
    INT32 found = 0;
    const auto start = std::chrono::steady_clock::now();
    const LONG status = finder.search(IPmcNetworkAddress::kProtocolIPv4, argv[2], 0, none, &plugin, "public",
                                      static_cast<ULONG>(std::atoi(argv[3])), 0, &found);
    const long took = Took(start);
    char address[64], model[64], reserved[64], oid[64];
    while (finder.next(address, model, reserved, oid)) std::printf("printer %s %s\n", address, model);
    std::printf("status %d count %d\ntook %ld\n", static_cast<int>(status), static_cast<int>(found), took);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    if (std::strcmp(argv[1], "broadcast") == 0) return Broadcast(argc, argv, false);
    if (std::strcmp(argv[1], "v3broadcast") == 0) return Broadcast(argc, argv, true);
    if (std::strcmp(argv[1], "garbage") == 0) return Garbage(argc, argv);
    if (std::strcmp(argv[1], "relay") == 0 || std::strcmp(argv[1], "relay6") == 0) return Relay(argc, argv);
    if (std::strcmp(argv[1], "find") == 0) return Find(argc, argv);
    if (std::strcmp(argv[1], "search") == 0) return Search(argc, argv);
    return 2;
}
