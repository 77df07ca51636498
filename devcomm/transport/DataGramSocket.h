#pragma once
// The datagram socket through which all SNMP traffic of the library travels: UDP over IPv4
// and IPv6, and IPX datagrams where an IPX transport exists (none does on this system: making
// an IPX socket fails with -201).
//
// A socket is made for one protocol and one local port and is bound at once; it then sends
// datagrams to any address and receives them with a time-out, reporting the sender of each as
// the kernel gives it. Every message goes to the "socket" log. No lock: a socket is owned by
// one session and used by one thread at a time.
//
// Statuses: 0 success, -1 failure, -2 bad argument, -3 out of memory, -201 the socket could
// not be created, -202 the local address could not be converted or bound, -203 time-out while
// waiting for a datagram, -204 select or recvfrom failed (a datagram longer than the buffer
// included: it is cut to the buffer, never read past), -205 sendto failed.

#include "devcomm/transport/IPmcNetworkAddress.h"

#include "platform/winsock.h"

inline constexpr int kPmcSocketCreateFailed = -201;
inline constexpr int kPmcSocketBindFailed = -202;
inline constexpr int kPmcSocketTimeout = -203;
inline constexpr int kPmcSocketReceiveFailed = -204;
inline constexpr int kPmcSocketSendFailed = -205;

// What a user of a socket sees.
class IPmcDataGramSocket
{
public:
    // Destroys the socket: its bound address, the system socket and its start-up.
    virtual void release() = 0;
    // Sends one datagram to `destination`. A short send is logged as a warning and counts as
    // success.
    virtual int send(const void* data, size_t length, const IPmcNetworkAddress* destination) = 0;
    // Waits at most `timeoutMs` (-1: without limit) for one datagram and reads it into
    // `buffer`: *received gets the result of the read and *source a new address of the sender
    // (the caller releases it); *source stays null on every failure. A datagram of zero bytes
    // is a success with length 0.
    virtual int receive(void* buffer, size_t size, int timeoutMs, int* received,
                        IPmcNetworkAddress** source) = 0;
    // The address and port the system bound, owned by the socket.
    virtual IPmcNetworkAddress* get_bound_address() = 0;
    // Permits (or forbids) sending to broadcast addresses; IPv4 and IPX only, 0 and nothing
    // done for IPv6.
    virtual int set_broadcast(bool enable) = 0;
    // Joins a multicast group on the default interface (IPv6: interface 0).
    virtual int join_multicast_group(const char* group) = 0;

protected:
    ~IPmcDataGramSocket() = default;
};

// The common code of the three kinds, which differ only in five protocol hooks.
class DataGramSocket : public IPmcDataGramSocket
{
public:
    DataGramSocket(const DataGramSocket&) = delete;
    DataGramSocket& operator=(const DataGramSocket&) = delete;

    void release() override;
    int send(const void* data, size_t length, const IPmcNetworkAddress* destination) override;
    int receive(void* buffer, size_t size, int timeoutMs, int* received,
                IPmcNetworkAddress** source) override;
    IPmcNetworkAddress* get_bound_address() override { return m_bound; }
    int set_broadcast(bool enable) override;
    int join_multicast_group(const char* group) override;
    // The system form of `address` for this socket's kind; false when it cannot hold it.
    bool fill_socket_address(SOCKADDR_STORAGE* socketAddress, const IPmcNetworkAddress* address)
    {
        return socketAddress && address && to_socket_address(socketAddress, address);
    }

    virtual ~DataGramSocket();

protected:
    DataGramSocket() = default;

    // The kind's Winsock start-up.
    virtual int startup() = 0;
    // Sets the any-address text of the kind into `address`.
    virtual int set_any_address(IPmcNetworkAddress* address) = 0;
    // Fills `address` from a system socket address; false when that fails.
    virtual bool from_socket_address(const SOCKADDR_STORAGE& socketAddress, IPmcNetworkAddress* address) = 0;
    // Fills a system socket address from `address`; false when its text is not of the kind.
    virtual bool to_socket_address(SOCKADDR_STORAGE* socketAddress, const IPmcNetworkAddress* address) = 0;
    // Makes the system socket into m_socket; nonzero on failure.
    virtual int create_socket() = 0;

    SOCKET m_socket = INVALID_SOCKET;
    IPmcNetworkAddress* m_bound = nullptr;
    bool m_started = false;

private:
    friend int pmc_create_datagram_socket(IPmcNetworkAddress::EProtocol, USHORT, DataGramSocket**);
    int Open();
};

// UDP over IPv4 with the Winsock 1.1 functions.
class DataGramSocketIPv4 final : public DataGramSocket
{
protected:
    int startup() override;
    int set_any_address(IPmcNetworkAddress* address) override;
    bool from_socket_address(const SOCKADDR_STORAGE& socketAddress, IPmcNetworkAddress* address) override;
    bool to_socket_address(SOCKADDR_STORAGE* socketAddress, const IPmcNetworkAddress* address) override;
    int create_socket() override;
};

// IPX datagrams with the Winsock 1.1 functions.
class DataGramSocketIPX final : public DataGramSocket
{
protected:
    int startup() override;
    int set_any_address(IPmcNetworkAddress* address) override;
    bool from_socket_address(const SOCKADDR_STORAGE& socketAddress, IPmcNetworkAddress* address) override;
    bool to_socket_address(SOCKADDR_STORAGE* socketAddress, const IPmcNetworkAddress* address) override;
    int create_socket() override;
};

// UDP over IPv6 with the protocol-independent Winsock 2 functions.
class DataGramSocketIPv6 final : public DataGramSocket
{
protected:
    int startup() override;
    int set_any_address(IPmcNetworkAddress* address) override;
    bool from_socket_address(const SOCKADDR_STORAGE& socketAddress, IPmcNetworkAddress* address) override;
    bool to_socket_address(SOCKADDR_STORAGE* socketAddress, const IPmcNetworkAddress* address) override;
    int create_socket() override;
};

// A bound socket of the protocol (1 IPv4, 2 IPX, 4 IPv6; another gives -2) on `port` (0: the
// system chooses) into *out, which is set to null first; the caller releases it. A failure
// leaves nothing behind.
int pmc_create_datagram_socket(IPmcNetworkAddress::EProtocol protocol, USHORT port, DataGramSocket** out);
int pmc_create_datagram_socket(IPmcNetworkAddress::EProtocol protocol, DataGramSocket** out);
