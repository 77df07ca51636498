/*
 * Exercises the Windows Sockets layer through function pointers looked up by name in ws2_32.dll.
 * Each socket test has its own CWs2 table, but the startup count is shared beyond it, so a startup
 * left behind by one test would upset the next. The WinsockTest fixture therefore pairs one
 * startup with one cleanup around its tests, while the startup test begins from a count of zero
 * and does its own counting. Tests that exchange data stay on loopback: a socket is bound to port
 * 0, its real address is read back with getsockname, and that address becomes the target. The text
 * conversion tests run without any startup.
 */
#include "platform/winsock.h"

#include "platform/errors.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Looks up one export and gives it the caller's function type. T must match the export's real
// signature and calling convention, since neither the compiler nor the lookup can check it.
template <typename T> T Bound(HMODULE module, const char* name)
{
    // The step through void (*)() is a plain function-pointer type in between, which keeps
    // compilers from warning about a cast between unrelated function signatures.
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The module's functions, bound by name as callers bind them.
struct CWs2
{
    // Must stay the first member: default initializers run in declaration order, and each pointer
    // below reads module while it is being initialized.
    HMODULE module = LoadLibraryA("ws2_32.dll");
    LPFN_WSASTARTUP startup = Bound<LPFN_WSASTARTUP>(module, "WSAStartup");
    LPFN_WSACLEANUP cleanup = Bound<LPFN_WSACLEANUP>(module, "WSACleanup");
    LPFN_WSAGETLASTERROR lastError = Bound<LPFN_WSAGETLASTERROR>(module, "WSAGetLastError");
    LPFN_SOCKET socket = Bound<LPFN_SOCKET>(module, "socket");
    LPFN_BIND bind = Bound<LPFN_BIND>(module, "bind");
    LPFN_CONNECT connect = Bound<LPFN_CONNECT>(module, "connect");
    LPFN_LISTEN listen = Bound<LPFN_LISTEN>(module, "listen");
    LPFN_ACCEPT accept = Bound<LPFN_ACCEPT>(module, "accept");
    LPFN_CLOSESOCKET closesocket = Bound<LPFN_CLOSESOCKET>(module, "closesocket");
    LPFN_SEND send = Bound<LPFN_SEND>(module, "send");
    LPFN_RECV recv = Bound<LPFN_RECV>(module, "recv");
    LPFN_SENDTO sendto = Bound<LPFN_SENDTO>(module, "sendto");
    LPFN_RECVFROM recvfrom = Bound<LPFN_RECVFROM>(module, "recvfrom");
    LPFN_SELECT select = Bound<LPFN_SELECT>(module, "select");
    LPFN___WSAFDISSET isSet = Bound<LPFN___WSAFDISSET>(module, "__WSAFDIsSet");
    LPFN_IOCTLSOCKET ioctlsocket = Bound<LPFN_IOCTLSOCKET>(module, "ioctlsocket");
    LPFN_GETSOCKOPT getsockopt = Bound<LPFN_GETSOCKOPT>(module, "getsockopt");
    LPFN_SETSOCKOPT setsockopt = Bound<LPFN_SETSOCKOPT>(module, "setsockopt");
    LPFN_GETSOCKNAME getsockname = Bound<LPFN_GETSOCKNAME>(module, "getsockname");
    LPFN_HTONS htons = Bound<LPFN_HTONS>(module, "htons");
    LPFN_NTOHS ntohs = Bound<LPFN_NTOHS>(module, "ntohs");
    LPFN_HTONL htonl = Bound<LPFN_HTONL>(module, "htonl");
    LPFN_INET_ADDR inet_addr = Bound<LPFN_INET_ADDR>(module, "inet_addr");
    LPFN_INET_NTOA inet_ntoa = Bound<LPFN_INET_NTOA>(module, "inet_ntoa");
    LPFN_GETHOSTNAME gethostname = Bound<LPFN_GETHOSTNAME>(module, "gethostname");
    LPFN_GETHOSTBYNAME gethostbyname = Bound<LPFN_GETHOSTBYNAME>(module, "gethostbyname");
    LPFN_GETHOSTBYADDR gethostbyaddr = Bound<LPFN_GETHOSTBYADDR>(module, "gethostbyaddr");
    LPFN_GETSERVBYNAME getservbyname = Bound<LPFN_GETSERVBYNAME>(module, "getservbyname");
    LPFN_GETADDRINFO getaddrinfo = Bound<LPFN_GETADDRINFO>(module, "getaddrinfo");
    LPFN_GETNAMEINFO getnameinfo = Bound<LPFN_GETNAMEINFO>(module, "getnameinfo");
    LPFN_FREEADDRINFO freeaddrinfo = Bound<LPFN_FREEADDRINFO>(module, "freeaddrinfo");
};

// A name whose label is longer than the resolver can put in a query: it fails without a
// packet leaving the machine.
const std::string kUnresolvable = std::string(70, 'a') + ".invalid";

// Gives a test a started layer and takes it down again. GoogleTest builds a new fixture object for
// each test, so the table is bound afresh every time.
class WinsockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no body works with a layer
        // that did not start.
        ASSERT_NE(ws.module, nullptr);
        WSADATA data;
        ASSERT_EQ(ws.startup(0x0202, &data), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(ws.cleanup(), 0);
        // A count other than 0 here means the test body called startup or cleanup without its
        // partner.
        EXPECT_EQ(PlvWinsockStartupCount(), 0);
    }

    // A datagram socket bound to the loopback address of the family on a port the system picks.
    SOCKET Bound(int family, SOCKADDR_STORAGE* address, int* length)
    {
        const SOCKET s = ws.socket(family, SOCK_DGRAM, 0);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a SOCKET.
        EXPECT_NE(s, INVALID_SOCKET) << ws.lastError();
        std::memset(address, 0, sizeof *address);
        if (family == AF_INET) {
            // sin_port stays 0 from the zero initialization, which is what asks the system to pick
            // a port.
            SOCKADDR_IN in{};
            in.sin_family = AF_INET;
            // Addresses are kept in network byte order: 0x7F000001 has to lie in memory as the
            // bytes 127, 0, 0, 1.
            in.sin_addr.S_addr = ws.htonl(INADDR_LOOPBACK);
            std::memcpy(address, &in, sizeof in);
            *length = sizeof in;
        } else {
            SOCKADDR_IN6 in6{};
            in6.sin6_family = AF_INET6;
            // Fifteen zero bytes and a final 1 make ::1, the IPv6 loopback address.
            in6.sin6_addr.Byte[15] = 1;
            std::memcpy(address, &in6, sizeof in6);
            *length = sizeof in6;
        }
        EXPECT_EQ(ws.bind(s, reinterpret_cast<SOCKADDR*>(address), *length), 0) << ws.lastError();
        *length = sizeof *address;
        // The length goes in as the room available and comes back as the size used, 16 for IPv4
        // and 28 for IPv6. The address now holds the chosen port in place of 0, so callers can
        // send to it.
        EXPECT_EQ(ws.getsockname(s, reinterpret_cast<SOCKADDR*>(address), length), 0) << ws.lastError();
        return s;
    }

    CWs2 ws;
};

// Follows the count from 0 to 3 and back to 0. It uses TEST rather than the fixture because the
// first checks need a layer that has not been started.
TEST(WinsockStartupTest, CountsStartupsAndTheLastCleanupClosesEverySocket)
{
    CWs2 ws;
    ASSERT_NE(ws.module, nullptr);
    EXPECT_EQ(ws.socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(ws.lastError(), WSANOTINITIALISED);
    EXPECT_EQ(ws.cleanup(), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSANOTINITIALISED);

    // A request above 2.2 is negotiated down (0x0303 gives 0x0202), a lower one is kept as asked,
    // and 0x0000 is refused. The highest version reported is 2.2 in each accepted case.
    struct Row
    {
        WORD requested;
        int result;
        WORD version;
    } rows[] = {
        {0x0101, 0, 0x0101}, {0x0202, 0, 0x0202}, {0x0303, 0, 0x0202}, {0x0000, WSAVERNOTSUPPORTED, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.requested);
        WSADATA data{};
        ASSERT_EQ(ws.startup(row.requested, &data), row.result);
        if (row.result == 0) {
            EXPECT_EQ(data.wVersion, row.version);
            EXPECT_EQ(data.wHighVersion, 0x0202);
        }
    }
    // Four requests were made but the refused one does not count, so three cleanups are owed.
    EXPECT_EQ(PlvWinsockStartupCount(), 3);
    const SOCKET s = ws.socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(ws.cleanup(), 0);
    EXPECT_EQ(ws.cleanup(), 0);
    // Two of the three cleanups have run and the socket is still open; the third takes the count
    // to 0 and closes it.
    EXPECT_EQ(PlvWinsockOpenSockets(), 1u);
    EXPECT_EQ(ws.cleanup(), 0);
    EXPECT_EQ(PlvWinsockOpenSockets(), 0u);
    WSADATA data;
    // The layer is started again so that the stale handle is judged as a handle. Without this, the
    // error would be WSANOTINITIALISED and would say nothing about the socket.
    ASSERT_EQ(ws.startup(0x0202, &data), 0);
    EXPECT_EQ(ws.closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAENOTSOCK);
    EXPECT_EQ(ws.cleanup(), 0);
}

TEST_F(WinsockTest, RefusesHandlesItDidNotMake)
{
    // A file's descriptor is no socket: closing it through the socket layer must not close it.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // The descriptor number is valid for the process, so the refusal has to come from the layer's
    // own record of sockets and not from the system.
    EXPECT_EQ(ws.closesocket(static_cast<SOCKET>(fileno(f))), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAENOTSOCK);
    EXPECT_GE(std::fputs("still open", f), 0);
    // fputs may only fill the stream's buffer; the flush forces a real write, which would fail if
    // the descriptor had been closed.
    EXPECT_EQ(std::fflush(f), 0);
    std::fclose(f);
    char byte;
    EXPECT_EQ(ws.recv(INVALID_SOCKET, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAENOTSOCK);
}

// Each row is refused for a different part of the request, family, type or protocol, and the error
// code tells which part it was.
TEST_F(WinsockTest, SocketKindsThatDoNotExist)
{
    struct Row
    {
        const char* name;
        int family, type, protocol, error;
    } rows[] = {
        {"IPX", AF_IPX, SOCK_DGRAM, NSPROTO_IPX, WSAEAFNOSUPPORT},
        {"unknown family", 99, SOCK_DGRAM, 0, WSAEAFNOSUPPORT},
        {"raw", AF_INET, SOCK_RAW, 0, WSAESOCKTNOSUPPORT},
        {"TCP datagrams", AF_INET, SOCK_DGRAM, IPPROTO_TCP, WSAEPROTONOSUPPORT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ws.socket(row.family, row.type, row.protocol), INVALID_SOCKET);
        EXPECT_EQ(ws.lastError(), row.error);
    }
}

TEST_F(WinsockTest, DatagramsOverLoopbackCarryTheKernelsSender)
{
    for (int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family);
        SOCKADDR_STORAGE rxAddress, txAddress;
        int rxLength, txLength;
        const SOCKET rx = Bound(family, &rxAddress, &rxLength);
        const SOCKET tx = Bound(family, &txAddress, &txLength);
        EXPECT_EQ(rxLength, family == AF_INET ? 16 : 28);
        EXPECT_EQ(rxAddress.ss_family, family);

        // The length 128 is the full size of SOCKADDR_STORAGE, larger than either family's
        // address. The call must accept it and go by the family instead of demanding exactly 16 or
        // 28.
        EXPECT_EQ(ws.sendto(tx, "hello", 5, 0, reinterpret_cast<SOCKADDR*>(&rxAddress), 128), 5)
            << ws.lastError();
        FD_SET readSet;
        PlvFdZero(&readSet);
        PlvFdAdd(rx, &readSet);
        // Five seconds is an upper limit: a lost datagram fails the ASSERT below instead of
        // leaving recvfrom blocked forever.
        const TIMEVAL wait{5, 0};
        // Windows ignores the first argument of select, so 0 will do. The result is the number of
        // ready sockets, and the set keeps just those.
        ASSERT_EQ(ws.select(0, &readSet, nullptr, nullptr, &wait), 1);
        EXPECT_EQ(ws.isSet(rx, &readSet), 1);

        // The datagram carries five bytes and no terminator; the zero fill is what lets the buffer
        // be compared as a string.
        char buffer[32] = {};
        SOCKADDR_STORAGE from{};
        int fromLength = sizeof from;
        EXPECT_EQ(ws.recvfrom(rx, buffer, sizeof buffer, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLength),
                  5);
        EXPECT_STREQ(buffer, "hello");
        EXPECT_EQ(fromLength, txLength);
        // Compares the whole address, port and padding included, with what getsockname gave for
        // the sender.
        EXPECT_EQ(std::memcmp(&from, &txAddress, static_cast<size_t>(txLength)), 0);
        EXPECT_EQ(ws.closesocket(rx), 0);
        EXPECT_EQ(ws.closesocket(tx), 0);
    }
}

TEST_F(WinsockTest, ADatagramLongerThanTheBufferIsTooBigAndNeverOverrun)
{
    SOCKADDR_STORAGE rxAddress, txAddress;
    int rxLength, txLength;
    const SOCKET rx = Bound(AF_INET, &rxAddress, &rxLength);
    const SOCKET tx = Bound(AF_INET, &txAddress, &txLength);
    char big[100];
    // The alphabet repeats, so the first ten bytes are "abcdefghij" and a wrong offset would show.
    for (int i = 0; i < 100; ++i) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(ws.sendto(tx, big, sizeof big, 0, reinterpret_cast<SOCKADDR*>(&rxAddress), rxLength), 100);
    ASSERT_EQ(ws.sendto(tx, "next", 4, 0, reinterpret_cast<SOCKADDR*>(&rxAddress), rxLength), 4);

    char buffer[16];
    // The marker bytes reveal any write past the length given: 10 of the 16 bytes are offered, so
    // the last six must still be '#'.
    std::memset(buffer, '#', sizeof buffer);
    SOCKADDR_STORAGE from{};
    int fromLength = sizeof from;
    // 100 bytes do not fit into 10, so the call fails with WSAEMSGSIZE, yet the first ten bytes
    // are delivered. An error here does not mean an untouched buffer.
    EXPECT_EQ(ws.recvfrom(rx, buffer, 10, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLength), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAEMSGSIZE);
    EXPECT_EQ(std::string(buffer, 10), std::string(big, 10));
    EXPECT_EQ(std::string(buffer + 10, 6), "######");
    // The rest of the long datagram is gone; the next one comes whole.
    fromLength = sizeof from;
    EXPECT_EQ(ws.recvfrom(rx, buffer, sizeof buffer, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLength), 4);
    EXPECT_EQ(std::string(buffer, 4), "next");
    ws.closesocket(rx);
    ws.closesocket(tx);
}

TEST_F(WinsockTest, SelectTimesOutAndRefusesEmptySets)
{
    SOCKADDR_STORAGE address;
    int length;
    const SOCKET s = Bound(AF_INET, &address, &length);
    FD_SET readSet;
    PlvFdZero(&readSet);
    PlvFdAdd(s, &readSet);
    // The second field is in microseconds, so this waits 200 ms. The check below asks for at least
    // 150 ms, which leaves room for coarse timers.
    const TIMEVAL wait{0, 200000};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ws.select(0, &readSet, nullptr, nullptr, &wait), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    // A timeout removes the sockets that are not ready, so a caller has to fill the set again
    // before the next select.
    EXPECT_EQ(readSet.fd_count, 0u);
    // With no set at all, Windows answers WSAEINVAL, where a POSIX select would simply sleep for
    // the timeout.
    EXPECT_EQ(ws.select(0, nullptr, nullptr, nullptr, &wait), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAEINVAL);
    ws.closesocket(s);
}

TEST_F(WinsockTest, OptionsAndNonBlockingReads)
{
    SOCKADDR_STORAGE address;
    int length;
    const SOCKET s = Bound(AF_INET6, &address, &length);
    int value = 0, size = sizeof value;
    EXPECT_EQ(ws.getsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<char*>(&value), &size), 0);
    // An IPv6 socket starts out as IPv6 only, the Windows default, which other systems may set
    // differently.
    EXPECT_EQ(value, 1);
    // getsockopt writes the size it used back into this variable, so it is set to the full room
    // again before each call.
    size = sizeof value;
    EXPECT_EQ(ws.getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&value), &size), 0);
    EXPECT_EQ(value, SOCK_DGRAM);
    value = 1;
    EXPECT_EQ(ws.setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&value), sizeof value), 0);
    EXPECT_EQ(ws.setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&value), sizeof value),
              SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAENOPROTOOPT);
    // Two bytes are too short for an option that takes an int; the value is refused with WSAEFAULT
    // and not read past its length.
    EXPECT_EQ(ws.setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&value), 2), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAEFAULT);

    ULONG on = 1;
    EXPECT_EQ(ws.ioctlsocket(s, FIONBIO, &on), 0);
    char buffer[8];
    // Nothing has been sent yet, so a blocking socket would wait here. In non-blocking mode the
    // call returns at once with WSAEWOULDBLOCK.
    EXPECT_EQ(ws.recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAEWOULDBLOCK);
    // The socket sends to its own bound address, so one socket serves as both ends.
    ASSERT_EQ(ws.sendto(s, "abc", 3, 0, reinterpret_cast<SOCKADDR*>(&address), length), 3);
    FD_SET readSet;
    PlvFdZero(&readSet);
    PlvFdAdd(s, &readSet);
    const TIMEVAL wait{5, 0};
    // Waits until the datagram is queued; FIONREAD asked too early could still report 0.
    ASSERT_EQ(ws.select(0, &readSet, nullptr, nullptr, &wait), 1);
    ULONG pending = 0;
    EXPECT_EQ(ws.ioctlsocket(s, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 3u);
    ws.closesocket(s);
}

TEST_F(WinsockTest, StreamsConnectAcceptAndCarryBytes)
{
    const SOCKET server = ws.socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN in{};
    in.sin_family = AF_INET;
    in.sin_addr.S_addr = ws.inet_addr("127.0.0.1");
    ASSERT_EQ(ws.bind(server, reinterpret_cast<SOCKADDR*>(&in), sizeof in), 0);
    int length = sizeof in;
    // Replaces port 0 in the address with the real one, which connect needs below.
    ASSERT_EQ(ws.getsockname(server, reinterpret_cast<SOCKADDR*>(&in), &length), 0);
    ASSERT_EQ(ws.listen(server, 1), 0);
    const SOCKET client = ws.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Connect and accept can run one after the other on a single thread because the listening
    // socket's queue completes the connection before accept is called.
    ASSERT_EQ(ws.connect(client, reinterpret_cast<SOCKADDR*>(&in), sizeof in), 0) << ws.lastError();
    SOCKADDR_IN peer{};
    int peerLength = sizeof peer;
    const SOCKET accepted = ws.accept(server, reinterpret_cast<SOCKADDR*>(&peer), &peerLength);
    ASSERT_NE(accepted, INVALID_SOCKET);
    EXPECT_EQ(peer.sin_family, AF_INET);
    EXPECT_EQ(ws.send(client, "stream", 6, 0), 6);
    char buffer[8] = {};
    // A stream keeps no message boundaries and may hand over six bytes in pieces; MSG_WAITALL
    // holds the call until all six are there.
    EXPECT_EQ(ws.recv(accepted, buffer, 6, MSG_WAITALL), 6);
    EXPECT_STREQ(buffer, "stream");
    for (SOCKET s : {accepted, client, server}) EXPECT_EQ(ws.closesocket(s), 0);
}

// Turns numeric text into an address and back. The returned text is normalized: "FF02::1" comes
// back in lower case, and the "%1" suffix travels as scope id 1.
TEST_F(WinsockTest, NumericNamesAndScopes)
{
    struct Row
    {
        const char* text;
        int family;
        int length;
        const char* back;
        ULONG scope;
    } rows[] = {
        {"127.0.0.1", AF_INET, 16, "127.0.0.1", 0},
        {"::1", AF_INET6, 28, "::1", 0},
        {"FF02::1", AF_INET6, 28, "ff02::1", 0},
        {"fe80::1%1", AF_INET6, 28, "fe80::1%1", 1},
        {"::ffff:10.1.2.3", AF_INET6, 28, "::ffff:10.1.2.3", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // ai_family stays 0, unspecified, so the text itself decides between IPv4 and IPv6.
        ADDRINFOA hints{};
        hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
        hints.ai_socktype = SOCK_DGRAM;
        ADDRINFOA* result = nullptr;
        ASSERT_EQ(ws.getaddrinfo(row.text, "161", &hints, &result), 0);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->ai_family, row.family);
        EXPECT_EQ(result->ai_socktype, SOCK_DGRAM);
        EXPECT_EQ(static_cast<int>(result->ai_addrlen), row.length);
        EXPECT_EQ(result->ai_addr->sa_family, row.family);
        if (row.family == AF_INET6) {
            SOCKADDR_IN6 in6;
            std::memcpy(&in6, result->ai_addr, sizeof in6);
            EXPECT_EQ(in6.sin6_scope_id, row.scope);
            // The port is stored in network byte order and has to be swapped before it is compared
            // with 161.
            EXPECT_EQ(ws.ntohs(in6.sin6_port), 161);
        }
        char host[NI_MAXHOST], service[NI_MAXSERV];
        ASSERT_EQ(ws.getnameinfo(result->ai_addr, static_cast<int>(result->ai_addrlen), host, sizeof host,
                                 service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV),
                  0);
        EXPECT_STREQ(host, row.back);
        EXPECT_STREQ(service, "161");
        // Even the shortest text in the table, "::1", needs four bytes with its terminator, so
        // three are too few for every row.
        char tiny[3];
        EXPECT_EQ(ws.getnameinfo(result->ai_addr, static_cast<int>(result->ai_addrlen), tiny, sizeof tiny,
                                 nullptr, 0, NI_NUMERICHOST),
                  WSAEFAULT);
        ws.freeaddrinfo(result);
    }

    ADDRINFOA hints{};
    hints.ai_flags = AI_NUMERICHOST;
    ADDRINFOA* result = nullptr;
    // "localhost" is a name, not a numeric address, and AI_NUMERICHOST forbids looking it up.
    EXPECT_EQ(ws.getaddrinfo("localhost", nullptr, &hints, &result), WSAHOST_NOT_FOUND);
    EXPECT_EQ(result, nullptr);
    hints.ai_family = AF_IPX;
    // The error is the return value itself, unlike the socket calls that return SOCKET_ERROR; the
    // next check shows that WSAGetLastError reports it too.
    EXPECT_EQ(ws.getaddrinfo("127.0.0.1", nullptr, &hints, &result), WSAEAFNOSUPPORT);
    EXPECT_EQ(ws.lastError(), WSAEAFNOSUPPORT);
}

TEST_F(WinsockTest, HostAndServiceEntries)
{
    char name[256];
    ASSERT_EQ(ws.gethostname(name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
    // One byte has room for the terminator alone, and the name was just shown to have at least one
    // character.
    EXPECT_EQ(ws.gethostname(name, 1), SOCKET_ERROR);
    EXPECT_EQ(ws.lastError(), WSAEFAULT);

    const HOSTENT* host = ws.gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->h_addrtype, AF_INET);
    EXPECT_EQ(host->h_length, 4);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    IN_ADDR first;
    // The list holds raw address bytes behind char pointers, so they are copied into an IN_ADDR
    // instead of being read through a cast pointer.
    std::memcpy(&first, host->h_addr_list[0], 4);
    EXPECT_STREQ(ws.inet_ntoa(first), "127.0.0.1");

    const ULONG loopback = ws.inet_addr("127.0.0.1");
    // The address is passed as its four bytes in network order, which is how inet_addr returns it.
    host = ws.gethostbyaddr(reinterpret_cast<const char*>(&loopback), 4, AF_INET);
    ASSERT_NE(host, nullptr);
    EXPECT_STREQ(host->h_name, "localhost");

    // The label of 70 characters exceeds the 63 that DNS allows.
    EXPECT_EQ(ws.gethostbyname(kUnresolvable.c_str()), nullptr);
    EXPECT_NE(ws.lastError(), 0);

    const SERVENT* service = ws.getservbyname("snmp", "udp");
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(ws.ntohs(static_cast<USHORT>(service->s_port)), 161);
    EXPECT_STREQ(service->s_proto, "udp");
    EXPECT_EQ(ws.getservbyname("no-such-service-here", "udp"), nullptr);
}

TEST(WinsockTextTest, InetAddrForms)
{
    struct Row
    {
        const char* text;
        ULONG hostOrder; // INADDR_NONE for refused
    } rows[] = {
        {"192.168.1.10", 0xC0A8010A}, {"0.0.0.0", 0},
        {"10.1.2", 0x0A010002},       {"10.65537", 0x0A010001},
        {"167772161", 0x0A000001},    {"0x7f.1", 0x7F000001},
        {"010.0.0.1", 0x08000001},    {"255.255.255.255", INADDR_NONE},
        {"256.1.1.1", INADDR_NONE},   {"1.2.3.4.5", INADDR_NONE},
        {"1.2.3.4 ", INADDR_NONE},    {" 1.2.3.4", INADDR_NONE},
        {"1..2.3", INADDR_NONE},      {"1.2.3.", INADDR_NONE},
        {"08.1.1.1", INADDR_NONE},    {"0x", INADDR_NONE},
        {"4294967296", INADDR_NONE},  {"", INADDR_NONE},
        {"-1.2.3.4", INADDR_NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The table is written in host order for reading, while the parser returns network order:
        // 0xC0A8010A is expected as 0x0A01A8C0 on a little-endian machine.
        EXPECT_EQ(PlvParseInetAddr(row.text),
                  row.hostOrder == INADDR_NONE ? INADDR_NONE : __builtin_bswap32(row.hostOrder));
    }
    EXPECT_EQ(PlvParseInetAddr(nullptr), INADDR_NONE);
}

TEST(WinsockTextTest, InetNtoaWritesEveryByteInDecimal)
{
    CWs2 ws;
    // One, two and three digits, and the edges between them, in every place.
    for (const char* text : {"0.0.0.0", "255.255.255.255", "9.10.99.100", "100.99.10.9", "1.20.199.250",
                             "127.0.0.1", "192.168.1.10"}) {
        IN_ADDR address;
        address.S_addr = ws.inet_addr(text);
        EXPECT_STREQ(ws.inet_ntoa(address), text);
    }
}

} // namespace
