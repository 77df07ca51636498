/*
 * Drives datagram sockets over the machine's own loopback interface and judges them by status
 * codes, received bytes and recorded log lines. The fixture hooks a recording stream to the
 * "socket" log session before a test. Sockets live in owning pointers local to the test body, so
 * they are released before the fixture's final check that no socket and no Winsock startup is
 * left. A socket kept in the fixture itself would still be open at that check and fail it.
 */
#include "devcomm/transport/DataGramSocket.h"

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"
#include "devcomm/transport/pmc_transport_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using P = IPmcNetworkAddress;

struct CReleaseSocket
{
    void operator()(DataGramSocket* s) const
    {
        if (s) s->release();
    }
};
using CSocketPtr = std::unique_ptr<DataGramSocket, CReleaseSocket>;

class DataGramSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IPmcLogSession* log = pmc_get_log_manager()->get_session("socket", nullptr);
        log->attach_stream(&m_lines);
        log->set_level_mask(NPmcLogLevel::kAll);
    }
    void TearDown() override
    {
        EXPECT_EQ(PlvWinsockStartupCount(), 0);
        EXPECT_EQ(PlvWinsockOpenSockets(), 0u);
    }

    // Uses EXPECT because the ASSERT macros return void and cannot stand in a function with a
    // result. A failed creation is therefore recorded but the test goes on.
    CSocketPtr Open(P::EProtocol protocol)
    {
        DataGramSocket* raw = nullptr;
        EXPECT_EQ(pmc_create_datagram_socket(protocol, &raw), 0);
        return CSocketPtr(raw);
    }

    // Searches the lines recorded since SetUp and consumes none, so a text logged by an earlier
    // step of the same test also counts.
    bool Logged(const std::string& text)
    {
        for (const std::string& line : m_lines.lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    plvtest::CRecordingStream m_lines{"socket lines"};
};

TEST_F(DataGramSocketTest, KindsThatCannotBeMade)
{
    // A junk non-null value, so that the null checks below prove that a failed creation writes the
    // out pointer.
    DataGramSocket* s = reinterpret_cast<DataGramSocket*>(1);
    EXPECT_EQ(pmc_create_datagram_socket(P::kProtocolNoTransport, &s), -2);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(pmc_create_datagram_socket(P::kProtocolNone, 0, &s), -2);
    EXPECT_EQ(pmc_create_datagram_socket(P::kProtocolIPv4, nullptr), -2);
    // No IPX transport exists on this system.
    EXPECT_EQ(pmc_create_datagram_socket(P::kProtocolIPX, &s), -201);
    EXPECT_EQ(s, nullptr);
    // 10047 is WSAEAFNOSUPPORT, the system's refusal of the IPX family. The kinds above give -2
    // instead of this socket failure.
    EXPECT_TRUE(Logged("fail socket(). WSAGetLastError()=10047"));
}

TEST_F(DataGramSocketTest, LoopbackDatagramsCarryTheKernelsSender)
{
    struct Row
    {
        P::EProtocol protocol;
        const char* any;
        const char* loopback;
    } rows[] = {{P::kProtocolIPv4, "0.0.0.0", "127.0.0.1"}, {P::kProtocolIPv6, "::", "::1"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.loopback);
        const CSocketPtr rx = Open(row.protocol), tx = Open(row.protocol);
        ASSERT_TRUE(rx && tx);
        IPmcNetworkAddress* bound = rx->get_bound_address();
        EXPECT_STREQ(bound->get_address_text(), row.any);
        EXPECT_EQ(bound->get_protocol(), row.protocol);
        // No port was asked for, so a port other than 0 shows that the system chose one at
        // creation. The later sends need it as their target.
        ASSERT_NE(bound->get_port(), 0);
        EXPECT_TRUE(Logged("create socket. id:0x"));

        const CPmcAddressPtr to(
            pmc_create_network_address_with_protocol(row.loopback, row.protocol, bound->get_port(), nullptr));
        // Sending before receiving works in one thread: rx is already bound, so the system queues
        // the datagram until it is read.
        ASSERT_EQ(tx->send("hello", 5, to.get()), 0);
        EXPECT_TRUE(Logged(std::string("-> ") + row.loopback + ":" + std::to_string(bound->get_port())));
        // The zero fill supplies the terminator: 5 bytes arrive without one, and the text
        // comparison below reads up to the sixth.
        char buffer[64] = {};
        int received = 0;
        IPmcNetworkAddress* source = nullptr;
        ASSERT_EQ(rx->receive(buffer, sizeof buffer, 5000, &received, &source), 0);
        // The source address belongs to the caller. It is wrapped before the checks so that it is
        // released at the end of the pass.
        const CPmcAddressPtr from(source);
        EXPECT_EQ(received, 5);
        EXPECT_STREQ(buffer, "hello");
        EXPECT_STREQ(from->get_address_text(), row.loopback);
        EXPECT_EQ(from->get_port(), tx->get_bound_address()->get_port());
        EXPECT_EQ(from->get_protocol(), row.protocol);

        // A datagram of no bytes is one too.
        ASSERT_EQ(tx->send("", 0, to.get()), 0);
        ASSERT_EQ(rx->receive(buffer, sizeof buffer, -1, &received, &source), 0);
        CPmcAddressPtr(source).reset();
        // Length 0 comes with status 0, which sets an empty datagram apart from a timeout (-203).
        EXPECT_EQ(received, 0);
    }
}

TEST_F(DataGramSocketTest, ReceiveTimesOut)
{
    const CSocketPtr s = Open(P::kProtocolIPv4);
    char buffer[8];
    int received = 0;
    IPmcNetworkAddress* source = reinterpret_cast<IPmcNetworkAddress*>(1);
    EXPECT_EQ(s->receive(buffer, sizeof buffer, 0, &received, &source), -203);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(s->receive(buffer, sizeof buffer, 150, &received, &source), -203);
    EXPECT_TRUE(Logged("select API timeout."));
    // With nothing queued and no wait, a valid call gives -203 as above. Getting -2 shows that bad
    // arguments win over the timeout.
    EXPECT_EQ(s->receive(nullptr, sizeof buffer, 0, &received, &source), -2);
    EXPECT_EQ(s->receive(buffer, sizeof buffer, 0, &received, nullptr), -2);
}

TEST_F(DataGramSocketTest, ADatagramLongerThanTheBufferIsRefusedAndNeverOverrun)
{
    const CSocketPtr rx = Open(P::kProtocolIPv6), tx = Open(P::kProtocolIPv6);
    const CPmcAddressPtr to(pmc_create_network_address_with_protocol(
        "::1", P::kProtocolIPv6, rx->get_bound_address()->get_port(), nullptr));
    const std::string big(3000, 'x');
    ASSERT_EQ(tx->send(big.data(), big.size(), to.get()), 0);
    ASSERT_EQ(tx->send("after", 5, to.get()), 0);
    // Only 2048 bytes are offered to receive. The 16 behind them hold '#' and reveal a write past
    // the given size.
    char buffer[2048 + 16];
    std::memset(buffer, '#', sizeof buffer);
    int received = 0;
    IPmcNetworkAddress* source = nullptr;
    // 3000 bytes do not fit in 2048: the call fails, with Winsock's 10040 (WSAEMSGSIZE) in the
    // log, and no source address is handed out.
    EXPECT_EQ(rx->receive(buffer, 2048, 5000, &received, &source), -204);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(std::string(buffer + 2048, 16), std::string(16, '#'));
    EXPECT_TRUE(Logged("fail recvfrom(). WSAGetLastError()=10040"));
    // The refused datagram has been taken off the queue, so the next call gets "after" and not the
    // rest of the long one.
    ASSERT_EQ(rx->receive(buffer, 2048, 5000, &received, &source), 0);
    CPmcAddressPtr(source).reset();
    // The length must bound the text, since the buffer holds older bytes after the 5 received and
    // no terminator.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(received)), "after");
}

TEST_F(DataGramSocketTest, SendRefusesWhatItCannotAddress)
{
    const CSocketPtr s = Open(P::kProtocolIPv4);
    // Creation with a given protocol does not check the text, so this address carries a host name
    // marked as IPv4. Send refuses it instead of looking the name up.
    const CPmcAddressPtr name(
        pmc_create_network_address_with_protocol("localhost", P::kProtocolIPv4, 9, nullptr));
    EXPECT_EQ(s->send("x", 1, name.get()), -2);
    EXPECT_EQ(s->send(nullptr, 1, name.get()), -2);
    EXPECT_EQ(s->send("x", 1, nullptr), -2);
}

TEST_F(DataGramSocketTest, BroadcastAndMulticastOptionsByProtocol)
{
    const CSocketPtr v6 = Open(P::kProtocolIPv6);
    EXPECT_EQ(v6->set_broadcast(true), 0);
    EXPECT_EQ(v6->join_multicast_group("not a group"), -2);
    const CSocketPtr v4 = Open(P::kProtocolIPv4);
    EXPECT_EQ(v4->set_broadcast(true), 0);
    EXPECT_EQ(v4->set_broadcast(false), 0);
    // The same bad text gives -1 here and -2 on the IPv6 socket above: for IPv4 the failure comes
    // from the inet_addr step, which also logs it.
    EXPECT_EQ(v4->join_multicast_group("not a group"), -1);
    EXPECT_TRUE(Logged("fail inet_addr()."));
    EXPECT_EQ(v4->join_multicast_group(nullptr), -2);
}

TEST_F(DataGramSocketTest, AChosenPortIsBound)
{
    const CSocketPtr first = Open(P::kProtocolIPv4);
    // Borrowing the port of a live socket guarantees that it is in use; `first` must stay open
    // until the end of the test.
    const USHORT port = first->get_bound_address()->get_port();
    DataGramSocket* raw = nullptr;
    // The port is taken: bind fails and nothing is left behind.
    EXPECT_EQ(pmc_create_datagram_socket(P::kProtocolIPv4, port, &raw), -202);
    EXPECT_EQ(raw, nullptr);
    EXPECT_TRUE(Logged("fail bind(). WSAGetLastError()=10048"));
    // The same number is free for IPv6 while IPv4 holds it, so the IPv6 socket must not claim the
    // IPv4 side of the port.
    ASSERT_EQ(pmc_create_datagram_socket(P::kProtocolIPv6, port, &raw), 0);
    const CSocketPtr second(raw);
    EXPECT_EQ(second->get_bound_address()->get_port(), port);
}

} // namespace
