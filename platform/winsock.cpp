/*
 * Implements the Windows socket calls on top of the neutral PlvNet layer and registers them by
 * name under "ws2_32.dll" while the program starts. A typical call checks the start-up count and
 * the socket, turns Windows addresses, options and flags into their PlvNet forms, makes the host
 * call, converts the answer back and leaves an error code in the thread's last error. The start-up
 * count and the set of open sockets are shared by all threads under one lock. WSAStartup must
 * succeed before sockets or name lookups work, and the cleanup that matches the last start-up
 * closes whatever is still open. Byte-order and address-text functions need no start-up.
 */
#include "platform/winsock.h"

#include "platform/errors.h"
#include "platform/host_net.h"
#include "platform/module.h"
#include "platform/reset.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

// The low byte is the major and the high byte the minor version, the layout WSAStartup receives.
constexpr WORD kHighestVersion = 0x0202;

// The lock guards both other fields. A SOCKET given to a caller is the host descriptor's own
// number, and it counts as a socket just while it is in the set; a descriptor opened elsewhere is
// refused.
struct CWinsockState
{
    std::mutex lock;
    LONG startups = 0;
    std::set<int> sockets;
};

// Built on the first call, which the language makes happen once even when threads race, so code
// running during static initialisation gets a finished object too.
CWinsockState& State()
{
    static CWinsockState* state = new CWinsockState; // lives for the whole process
    return *state;
}

// Returns SOCKET_ERROR so that functions answering an int can end with "return Fail(...)". Those
// that answer a SOCKET or a pointer call it for the error code and return their own failure value.
int Fail(int error)
{
    SetLastError(static_cast<DWORD>(error));
    return SOCKET_ERROR;
}

// Takes the lock and lets go of it, so it must not be called with the lock held: std::mutex cannot
// be locked twice by one thread. The answer describes the moment of the check.
bool Started()
{
    CWinsockState& s = State();
    std::lock_guard guard(s.lock);
    return s.startups > 0;
}

// Checks the start-up and the socket; 0 or the error to report.
int CheckSocket(SOCKET s, int* fd)
{
    // The lock covers the lookup alone. It is released on return, so a host call that waits, such
    // as an accept or a receive, does not stop other threads from using their sockets.
    CWinsockState& state = State();
    std::lock_guard guard(state.lock);
    // Tested before the set, so after the last cleanup, when the set is empty, callers hear
    // WSANOTINITIALISED and not WSAENOTSOCK. In both error cases *fd stays unwritten, which is why
    // callers use it only when the result is 0.
    if (state.startups == 0) return WSANOTINITIALISED;
    // The range test has to come before the narrowing: 0x100000005 cut to an int would be 5 and
    // could match an open socket. It also turns away INVALID_SOCKET.
    if (s > static_cast<SOCKET>(0x7FFFFFFF) || !state.sockets.count(static_cast<int>(s))) return WSAENOTSOCK;
    *fd = static_cast<int>(s);
    return 0;
}

// The caller must hold the lock, as this walks and empties the shared set. Close results are
// ignored; the numbers are forgotten either way.
void CloseAll(CWinsockState& state)
{
    for (int fd : state.sockets) PlvNet::CloseSocket(fd);
    state.sockets.clear();
}

// The value has no use of its own; initialising it installs the hook before main. On a reset the
// hook closes the open sockets and sets the count to 0 however many start-ups are outstanding, so
// later calls need a new WSAStartup.
const bool g_resetHook = [] {
    PlvAddResetHook([] {
        CWinsockState& state = State();
        std::lock_guard guard(state.lock);
        CloseAll(state);
        state.startups = 0;
    });
    return true;
}();

// Windows socket addresses to and from the neutral form.
int FromWindows(const SOCKADDR* name, int length, PlvNet::Address* out)
{
    *out = PlvNet::Address{};
    // Two bytes are the least that hold the family, which decides how long the rest must be. The
    // record is read through memcpy, so the caller's pointer needs no particular alignment.
    if (!name || length < 2) return WSAEFAULT;
    USHORT family = 0;
    std::memcpy(&family, name, sizeof family);
    const auto* bytes = reinterpret_cast<const BYTE*>(name);
    if (family == AF_INET) {
        if (length < static_cast<int>(sizeof(SOCKADDR_IN))) return WSAEFAULT;
        SOCKADDR_IN in;
        std::memcpy(&in, bytes, sizeof in);
        out->family = PlvNet::Family::IPv4;
        // The neutral form keeps the port in host order: port 80 arrives as the bytes 00 50, reads
        // as 0x5000 and is swapped to 0x0050. The address bytes stay in network order and are
        // copied unchanged.
        out->port = static_cast<USHORT>((in.sin_port >> 8) | (in.sin_port << 8));
        std::memcpy(out->bytes, &in.sin_addr, 4);
        return 0;
    }
    if (family == AF_INET6) {
        // The first form of the record had no scope (24 bytes).
        if (length < 24) return WSAEFAULT;
        // Zeroed first, because a record of 24 to 27 bytes is copied only up to byte 24; its scope
        // id then stays 0 and does not pick up stack contents.
        SOCKADDR_IN6 in6{};
        std::memcpy(&in6, bytes, length >= static_cast<int>(sizeof in6) ? sizeof in6 : 24);
        out->family = PlvNet::Family::IPv6;
        out->port = static_cast<USHORT>((in6.sin6_port >> 8) | (in6.sin6_port << 8));
        // The flow information is swapped like the port, while the scope id below is a host-order
        // number and is copied as it is. ToWindows mirrors both.
        out->flowInfo = __builtin_bswap32(in6.sin6_flowinfo);
        std::memcpy(out->bytes, in6.sin6_addr.Byte, 16);
        out->scopeId = in6.sin6_scope_id;
        return 0;
    }
    return WSAEAFNOSUPPORT;
}

// Writes the Windows record for `a` into `name` when *length allows; *length gets its size.
int ToWindows(const PlvNet::Address& a, SOCKADDR* name, int* length)
{
    // The size is compared before anything is written, so a buffer that is too small stays
    // untouched and *length keeps the caller's value. A family other than the two handled here
    // gives WSAEAFNOSUPPORT.
    if (!name || !length) return WSAEFAULT;
    if (a.family == PlvNet::Family::IPv4) {
        if (*length < static_cast<int>(sizeof(SOCKADDR_IN))) return WSAEFAULT;
        SOCKADDR_IN in{};
        in.sin_family = AF_INET;
        in.sin_port = static_cast<USHORT>((a.port >> 8) | (a.port << 8));
        std::memcpy(&in.sin_addr, a.bytes, 4);
        std::memcpy(name, &in, sizeof in);
        *length = sizeof in;
        return 0;
    }
    if (a.family == PlvNet::Family::IPv6) {
        if (*length < static_cast<int>(sizeof(SOCKADDR_IN6))) return WSAEFAULT;
        SOCKADDR_IN6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = static_cast<USHORT>((a.port >> 8) | (a.port << 8));
        in6.sin6_flowinfo = __builtin_bswap32(a.flowInfo);
        std::memcpy(in6.sin6_addr.Byte, a.bytes, 16);
        in6.sin6_scope_id = a.scopeId;
        std::memcpy(name, &in6, sizeof in6);
        *length = sizeof in6;
        return 0;
    }
    return WSAEAFNOSUPPORT;
}

// Accepts AF_UNSPEC as well, which suits getaddrinfo; Socket has to turn it away itself. For an
// unknown family *out is left unset.
bool NeutralFamily(int family, PlvNet::Family* out)
{
    switch (family) {
    case AF_UNSPEC:
        *out = PlvNet::Family::Unspec;
        return true;
    case AF_INET:
        *out = PlvNet::Family::IPv4;
        return true;
    case AF_INET6:
        *out = PlvNet::Family::IPv6;
        return true;
    default:
        return false;
    }
}

// The reverse of NeutralFamily; a family that is neither IPv4 nor IPv6 becomes AF_UNSPEC.
int WindowsFamily(PlvNet::Family family)
{
    return family == PlvNet::Family::IPv4 ? AF_INET : family == PlvNet::Family::IPv6 ? AF_INET6 : AF_UNSPEC;
}

// ---- start-up -------------------------------------------------------------------------------

int WsaStartup(WORD versionRequested, LPWSADATA data)
{
    // For 0x0100 the low byte is 0, so it asks for major version 0 and is refused; 0x0101 asks for
    // 1.1 and passes.
    const BYTE major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
    if (major == 0) return WSAVERNOTSUPPORTED;
    if (!data) return WSAEFAULT;
    const bool above = major > 2 || (major == 2 && minor > 2);
    // Written in place: every operation of the callers' name services starts up first.
    std::memset(data, 0, sizeof *data);
    // A request above 2.2 is answered with 2.2, and a lower one with itself: 0x0302, version 2.3,
    // gives 0x0202, while 0x0101 stays 0x0101. It is up to the caller to decide whether the answer
    // will do.
    data->wVersion = above ? kHighestVersion : versionRequested;
    data->wHighVersion = kHighestVersion;
    static constexpr char kDescription[] = "WinSock 2.0", kStatus[] = "Running";
    static_assert(sizeof kDescription <= sizeof data->szDescription &&
                  sizeof kStatus <= sizeof data->szSystemStatus);
    std::memcpy(data->szDescription, kDescription, sizeof kDescription);
    std::memcpy(data->szSystemStatus, kStatus, sizeof kStatus);
    CWinsockState& s = State();
    std::lock_guard guard(s.lock);
    // Counted as the last step, after the checks that can fail, so a refused start-up needs no
    // cleanup.
    ++s.startups;
    return 0;
}

// Start-ups nest: after two of them the first cleanup only lowers the count, and the second one
// closes the remaining sockets. The lock is held throughout, so no thread can look up a socket
// while the set is being emptied.
int WsaCleanup()
{
    CWinsockState& s = State();
    std::lock_guard guard(s.lock);
    if (s.startups == 0) return Fail(WSANOTINITIALISED);
    if (--s.startups == 0) CloseAll(s);
    return 0;
}

// Socket errors share the thread's ordinary last error, so another call that sets it in between
// replaces the socket's code.
int WsaGetLastError()
{
    return static_cast<int>(GetLastError());
}

void WsaSetLastError(int error)
{
    SetLastError(static_cast<DWORD>(error));
}

// ---- sockets --------------------------------------------------------------------------------

SOCKET Socket(int af, int type, int protocol)
{
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    if (af == AF_IPX) {
        // No IPX transport exists on this system.
        Fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    // Arguments are translated in the order family, type, protocol, and the first that does not
    // fit decides the error. AF_UNSPEC passes the translation but names no real transport, hence
    // the second test.
    PlvNet::Family family;
    if (!NeutralFamily(af, &family) || family == PlvNet::Family::Unspec) {
        Fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    PlvNet::SocketType socketType;
    if (type == SOCK_STREAM)
        socketType = PlvNet::SocketType::Stream;
    else if (type == SOCK_DGRAM)
        socketType = PlvNet::SocketType::Datagram;
    else {
        Fail(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    // Protocol 0 leaves the choice to the type; otherwise it must be the type's own. SOCK_STREAM
    // with IPPROTO_UDP, for example, ends in WSAEPROTONOSUPPORT.
    if (protocol != 0 && protocol != (type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP)) {
        Fail(WSAEPROTONOSUPPORT);
        return INVALID_SOCKET;
    }
    int fd = -1;
    const int rc = PlvNet::OpenSocket(family, socketType, protocol, &fd);
    if (rc != 0) {
        Fail(rc);
        return INVALID_SOCKET;
    }
    CWinsockState& s = State();
    std::lock_guard guard(s.lock);
    // From here on the number is a valid socket for the other calls. Without this entry
    // CheckSocket would answer WSAENOTSOCK for it and the final cleanup would not close it.
    s.sockets.insert(fd);
    return static_cast<SOCKET>(fd);
}

// Repeats the tests of CheckSocket because the lock must stay held through erase and close, and
// calling CheckSocket would lock it again. The host may reuse a number as soon as it is closed;
// with the lock held, another thread cannot enter the reused number until the old entry is gone. A
// second close of the same socket gives WSAENOTSOCK.
int CloseSocketProc(SOCKET s)
{
    CWinsockState& state = State();
    std::lock_guard guard(state.lock);
    if (state.startups == 0) return Fail(WSANOTINITIALISED);
    if (s > static_cast<SOCKET>(0x7FFFFFFF) || !state.sockets.count(static_cast<int>(s)))
        return Fail(WSAENOTSOCK);
    state.sockets.erase(static_cast<int>(s));
    PlvNet::CloseSocket(static_cast<int>(s));
    return 0;
}

// The pattern of the calls below: each step runs only while rc is 0, so the first error is the one
// reported, and fd and the address are read only after the step that fills them has succeeded.
int BindProc(SOCKET s, const SOCKADDR* name, int nameLength)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    PlvNet::Address a;
    if (rc == 0) rc = FromWindows(name, nameLength, &a);
    if (rc == 0) rc = PlvNet::Bind(fd, a);
    return rc == 0 ? 0 : Fail(rc);
}

int ConnectProc(SOCKET s, const SOCKADDR* name, int nameLength)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    PlvNet::Address a;
    if (rc == 0) rc = FromWindows(name, nameLength, &a);
    if (rc == 0) rc = PlvNet::Connect(fd, a);
    return rc == 0 ? 0 : Fail(rc);
}

int ListenProc(SOCKET s, int backlog)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    if (rc == 0) rc = PlvNet::Listen(fd, backlog);
    return rc == 0 ? 0 : Fail(rc);
}

SOCKET AcceptProc(SOCKET s, SOCKADDR* address, int* addressLength)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    // Checked before the accept, because afterwards a connection would already have been taken
    // from the queue. Without an address the length pointer is ignored.
    if (rc == 0 && address && !addressLength) rc = WSAEFAULT;
    int accepted = -1;
    PlvNet::Address peer;
    if (rc == 0) rc = PlvNet::Accept(fd, &accepted, &peer);
    if (rc == 0 && address) {
        rc = ToWindows(peer, address, addressLength);
        // The caller gets INVALID_SOCKET and would have no handle to close, so the new connection
        // is closed here. It is not in the set yet, so there is no entry to remove.
        if (rc != 0) PlvNet::CloseSocket(accepted);
    }
    if (rc != 0) {
        Fail(rc);
        return INVALID_SOCKET;
    }
    CWinsockState& state = State();
    std::lock_guard guard(state.lock);
    state.sockets.insert(accepted);
    return static_cast<SOCKET>(accepted);
}

int SendToProc(SOCKET s, const char* buffer, int length, int flags, const SOCKADDR* to, int toLength)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    // A negative length has to stop here: cast to size_t, -1 would become the largest possible
    // size. A null buffer is accepted for a length of 0.
    if (rc == 0 && (length < 0 || (!buffer && length > 0))) rc = WSAEFAULT;
    PlvNet::Address a;
    // Without a destination the address is not read and PlvNet::Send gets null; this is how send
    // shares the function.
    if (rc == 0 && to) rc = FromWindows(to, toLength, &a);
    size_t sent = 0;
    if (rc == 0) rc = PlvNet::Send(fd, buffer, static_cast<size_t>(length), flags, to ? &a : nullptr, &sent);
    return rc == 0 ? static_cast<int>(sent) : Fail(rc);
}

int SendProc(SOCKET s, const char* buffer, int length, int flags)
{
    return SendToProc(s, buffer, length, flags, nullptr, 0);
}

int RecvFromProc(SOCKET s, char* buffer, int length, int flags, SOCKADDR* from, int* fromLength)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    if (rc == 0 && (length < 0 || (!buffer && length > 0))) rc = WSAEFAULT;
    if (rc == 0 && from && (!fromLength || *fromLength < static_cast<int>(sizeof(SOCKADDR_IN))))
        rc = WSAEFAULT;
    if (rc != 0) return Fail(rc);
    PlvNet::Address sender;
    size_t received = 0;
    rc = PlvNet::Receive(fd, buffer, static_cast<size_t>(length), flags, from ? &sender : nullptr, &received);
    // A datagram too long for the buffer still reports its sender, although the call as a whole
    // then fails with WSAEMSGSIZE. When the receive names no sender, `from` and its length stay as
    // the caller left them.
    if (from && (rc == 0 || rc == WSAEMSGSIZE) && sender.family != PlvNet::Family::Unspec) {
        const int written = ToWindows(sender, from, fromLength);
        if (written != 0) return Fail(written);
    }
    return rc == 0 ? static_cast<int>(received) : Fail(rc);
}

int RecvProc(SOCKET s, char* buffer, int length, int flags)
{
    return RecvFromProc(s, buffer, length, flags, nullptr, nullptr);
}

// A null set counts as one without the socket.
int IsFdSet(SOCKET s, FD_SET* set)
{
    return set && PlvFdIsSet(s, set) ? 1 : 0;
}

// Merges the three sets into one list of poll entries, waits, then rewrites each given set with
// the sockets that are ready in it. The first argument is ignored, since the sets carry their own
// counts.
int SelectProc(int, FD_SET* readSet, FD_SET* writeSet, FD_SET* exceptSet, const TIMEVAL* timeout)
{
    FD_SET* sets[3] = {readSet, writeSet, exceptSet};
    // Each socket once, in the order of the sets; three full sets at most.
    PlvNet::PollEntry entries[PlvNet::kMaxPollEntries];
    SOCKET sockets[PlvNet::kMaxPollEntries];
    size_t count = 0;
    {
        // The sockets are checked under a single hold of the lock, which ends with this block,
        // before the wait. An unknown socket fails the whole call with the sets unchanged.
        CWinsockState& state = State();
        std::lock_guard guard(state.lock);
        if (state.startups == 0) return Fail(WSANOTINITIALISED);
        for (int k = 0; k < 3; ++k) {
            if (!sets[k]) continue;
            // Keeps the loop below inside fd_array, whatever count the caller wrote.
            if (sets[k]->fd_count > kPlvFdSetSize) return Fail(WSAEINVAL);
            for (UINT i = 0; i < sets[k]->fd_count; ++i) {
                const SOCKET s = sets[k]->fd_array[i];
                if (s > static_cast<SOCKET>(0x7FFFFFFF) || !state.sockets.count(static_cast<int>(s)))
                    return Fail(WSAENOTSOCK);
                size_t at = 0;
                while (at < count && sockets[at] != s) ++at;
                // A socket seen in an earlier set reuses its entry: a read set of 5 and 7 with a
                // write set of 7 makes two entries, and the one for 7 wants both reading and
                // writing.
                if (at == count) {
                    sockets[count] = s;
                    entries[count] = PlvNet::PollEntry{};
                    entries[count].fd = static_cast<int>(s);
                    ++count;
                }
                (k == 0   ? entries[at].wantRead
                 : k == 1 ? entries[at].wantWrite
                          : entries[at].wantExcept) = true;
            }
        }
    }
    // With three null or empty sets there is nothing to wait for, so the call is refused at once
    // instead of serving as a pause.
    if (count == 0) return Fail(WSAEINVAL);
    LONGLONG micro = -1;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return Fail(WSAEINVAL);
        // The seconds are widened before the multiplication, as a 32-bit product would overflow
        // above 2147 seconds. 2 s and 500000 µs give 2500000; a null timeout stays at -1, which no
        // given timeout can produce.
        micro = static_cast<LONGLONG>(timeout->tv_sec) * 1000000 + timeout->tv_usec;
    }
    int ready = 0;
    const int rc = PlvNet::Poll(entries, count, micro, &ready);
    if (rc != 0) return Fail(rc);
    for (int k = 0; k < 3; ++k) {
        if (!sets[k]) continue;
        // Collected apart from the original, because the membership test in the loop still needs
        // the caller's set. The set is replaced once the loop is done.
        FD_SET kept{};
        for (size_t i = 0; i < count; ++i) {
            const bool on = k == 0   ? entries[i].readable
                            : k == 1 ? entries[i].writable
                                     : entries[i].exceptional;
            // An entry's flags cover the three sets together, so a socket is kept in a set only if
            // the caller had put it there.
            if (on && PlvFdIsSet(sockets[i], sets[k])) PlvFdAdd(sockets[i], &kept);
        }
        *sets[k] = kept;
    }
    return ready;
}

// For FIONBIO the argument is input, where a value other than 0 turns non-blocking mode on; for
// FIONREAD it receives the number of readable bytes. Other commands give WSAEINVAL.
int IoctlSocketProc(SOCKET s, LONG command, ULONG* argument)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    if (rc == 0 && !argument) rc = WSAEFAULT;
    if (rc == 0) {
        if (command == FIONBIO)
            rc = PlvNet::SetNonBlocking(fd, *argument != 0);
        else if (command == FIONREAD)
            rc = PlvNet::BytesReadable(fd, argument);
        else
            rc = WSAEINVAL;
    }
    return rc == 0 ? 0 : Fail(rc);
}

// Looks for the pair of level and name, as a name's number has meaning only within its level. An
// option without a row is unknown to both getsockopt and setsockopt and ends in WSAENOPROTOOPT, so
// supporting another one starts with a row here.
bool NeutralOption(int level, int name, PlvNet::Option* out)
{
    using O = PlvNet::Option;
    struct Row
    {
        int level, name;
        O option;
    };
    static constexpr Row kRows[] = {
        {SOL_SOCKET, SO_BROADCAST, O::Broadcast},
        {SOL_SOCKET, SO_REUSEADDR, O::ReuseAddress},
        {SOL_SOCKET, SO_KEEPALIVE, O::KeepAlive},
        {SOL_SOCKET, SO_RCVBUF, O::ReceiveBuffer},
        {SOL_SOCKET, SO_SNDBUF, O::SendBuffer},
        {SOL_SOCKET, SO_RCVTIMEO, O::ReceiveTimeout},
        {SOL_SOCKET, SO_SNDTIMEO, O::SendTimeout},
        {SOL_SOCKET, SO_ERROR, O::Error},
        {SOL_SOCKET, SO_TYPE, O::Type},
        {IPPROTO_IP, IP_TTL, O::IpTtl},
        {IPPROTO_IP, IP_MULTICAST_IF, O::IpMulticastInterface},
        {IPPROTO_IP, IP_MULTICAST_TTL, O::IpMulticastTtl},
        {IPPROTO_IP, IP_MULTICAST_LOOP, O::IpMulticastLoop},
        {IPPROTO_IP, IP_ADD_MEMBERSHIP, O::IpAddMembership},
        {IPPROTO_IP, IP_DROP_MEMBERSHIP, O::IpDropMembership},
        {IPPROTO_IPV6, IPV6_V6ONLY, O::Ipv6V6Only},
        {IPPROTO_IPV6, IPV6_UNICAST_HOPS, O::Ipv6UnicastHops},
        {IPPROTO_IPV6, IPV6_MULTICAST_IF, O::Ipv6MulticastInterface},
        {IPPROTO_IPV6, IPV6_MULTICAST_HOPS, O::Ipv6MulticastHops},
        {IPPROTO_IPV6, IPV6_MULTICAST_LOOP, O::Ipv6MulticastLoop},
        {IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, O::Ipv6AddMembership},
        {IPPROTO_IPV6, IPV6_DROP_MEMBERSHIP, O::Ipv6DropMembership},
        {IPPROTO_TCP, TCP_NODELAY, O::TcpNoDelay},
    };
    for (const Row& r : kRows) {
        if (r.level == level && r.name == name) {
            *out = r.option;
            return true;
        }
    }
    return false;
}

int SetSockOptProc(SOCKET s, int level, int name, const char* value, int length)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    PlvNet::Option option;
    if (rc == 0 && !NeutralOption(level, name, &option)) rc = WSAENOPROTOOPT;
    // Tested before the cast to size_t, which would turn a negative length into a huge one.
    if (rc == 0 && (!value || length < 0)) rc = WSAEFAULT;
    if (rc == 0) rc = PlvNet::SetOption(fd, option, value, static_cast<size_t>(length));
    return rc == 0 ? 0 : Fail(rc);
}

int GetSockOptProc(SOCKET s, int level, int name, char* value, int* length)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    PlvNet::Option option;
    if (rc == 0 && !NeutralOption(level, name, &option)) rc = WSAENOPROTOOPT;
    if (rc == 0 && (!value || !length || *length < 0)) rc = WSAEFAULT;
    if (rc == 0) {
        // *length goes in as the buffer's capacity and comes back as the size used. A local copy
        // is handed down, so a failed call leaves the caller's value alone.
        size_t n = static_cast<size_t>(*length);
        rc = PlvNet::GetOption(fd, option, value, &n);
        if (rc == 0) *length = static_cast<int>(n);
    }
    return rc == 0 ? 0 : Fail(rc);
}

int GetSockNameProc(SOCKET s, SOCKADDR* name, int* nameLength)
{
    int fd;
    int rc = CheckSocket(s, &fd);
    PlvNet::Address a;
    if (rc == 0) rc = PlvNet::GetSockName(fd, &a);
    // ToWindows does the pointer and size checks, so a null name or a buffer too small for the
    // socket's family ends as WSAEFAULT.
    if (rc == 0) rc = ToWindows(a, name, nameLength);
    return rc == 0 ? 0 : Fail(rc);
}

// ---- byte order and text forms --------------------------------------------------------------

USHORT Htons(USHORT v)
{
    // Swapping twice restores the value, so this one function is registered for both htons and
    // ntohs: 0x1234 becomes 0x3412 and back. Htonl serves its pair in the same way.
    return static_cast<USHORT>((v >> 8) | (v << 8));
}
ULONG Htonl(ULONG v)
{
    return __builtin_bswap32(v);
}

ULONG InetAddr(const char* text)
{
    return PlvParseInetAddr(text);
}

char* InetNtoa(IN_ADDR address)
{
    // "%u.%u.%u.%u" of the four bytes, written by hand: every received datagram's sender
    // passes here.
    thread_local char text[16];
    // The bytes are taken in memory order, which is network order, so the first byte is the first
    // part of the text. The longest result has 15 characters and fills the 16-byte buffer with its
    // terminator. The buffer belongs to the thread and the next call overwrites it.
    BYTE b[4];
    std::memcpy(b, &address.S_addr, sizeof b);
    char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) *p++ = '.';
        const unsigned v = b[i];
        // Leading zeros are left out by testing the value, not the digit: 205 writes '2', then 20
        // % 10 = '0', then '5', while 7 skips both tests and writes one digit.
        if (v >= 100) *p++ = static_cast<char>('0' + v / 100);
        if (v >= 10) *p++ = static_cast<char>('0' + v / 10 % 10);
        *p++ = static_cast<char>('0' + v % 10);
    }
    *p = 0;
    return text;
}

// ---- host and service entries ---------------------------------------------------------------

// The per-thread entry that gethostbyname and gethostbyaddr answer, valid until the thread's
// next such call.
struct CHostEntry
{
    std::string name;
    std::vector<std::string> aliases;
    std::vector<std::array<char, 16>> addresses;
    std::vector<char*> aliasPointers, addressPointers;
    HOSTENT entry{};

    // Collects pointers into the strings and arrays held by this object, so it must run after they
    // have their final contents; changing them later would leave the entry pointing at stale
    // memory. Both pointer lists end with a null, which is how callers find the end. Of the 16
    // bytes kept for an address, the first `length` count.
    HOSTENT* Publish(SHORT type, SHORT length)
    {
        aliasPointers.clear();
        for (std::string& a : aliases) aliasPointers.push_back(a.data());
        aliasPointers.push_back(nullptr);
        addressPointers.clear();
        for (auto& a : addresses) addressPointers.push_back(a.data());
        addressPointers.push_back(nullptr);
        entry.h_name = name.data();
        entry.h_aliases = aliasPointers.data();
        entry.h_addrtype = type;
        entry.h_length = length;
        entry.h_addr_list = addressPointers.data();
        return &entry;
    }
};

// One entry for each thread, so lookups on different threads do not disturb each other and no lock
// is needed.
CHostEntry& ThreadHostEntry()
{
    thread_local CHostEntry entry;
    return entry;
}

int GetHostNameProc(char* name, int length)
{
    if (!Started()) return Fail(WSANOTINITIALISED);
    if (!name || length <= 0) return Fail(WSAEFAULT);
    std::string host;
    const int rc = PlvNet::HostName(&host);
    if (rc != 0) return Fail(rc);
    // The terminator needs a place too: a name of 7 characters needs a length of at least 8. A
    // shorter buffer is left unwritten.
    if (host.size() >= static_cast<size_t>(length)) return Fail(WSAEFAULT);
    std::memcpy(name, host.c_str(), host.size() + 1);
    return 0;
}

HOSTENT* GetHostByNameProc(const char* name)
{
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    // Strings and vectors may throw std::bad_alloc; it is turned into an error code here so that
    // callers of the C interface see a null result.
    try {
        // A null or empty name asks for this machine, so its own host name is looked up instead.
        std::string node = name ? name : "";
        if (node.empty()) {
            const int rc = PlvNet::HostName(&node);
            if (rc != 0) {
                Fail(rc);
                return nullptr;
            }
        }
        std::vector<PlvNet::ResolvedAddress> results;
        // Restricted to IPv4 because a HOSTENT has one type and one length for its whole address
        // list, and Publish below states them as AF_INET and 4.
        const int rc = PlvNet::Resolve(node.c_str(), nullptr, PlvNet::kAiCanonName, PlvNet::Family::IPv4,
                                       PlvNet::SocketType::Datagram, 0, &results);
        if (rc != 0 || results.empty()) {
            Fail(rc != 0 ? rc : WSANO_DATA);
            return nullptr;
        }
        // The thread's entry is changed only after the lookup has succeeded, so a lookup that
        // fails leaves the previous answer readable.
        CHostEntry& e = ThreadHostEntry();
        e.name = results.front().canonicalName.empty() ? node : results.front().canonicalName;
        e.aliases.clear();
        e.addresses.clear();
        for (const auto& r : results) {
            std::array<char, 16> bytes{};
            std::memcpy(bytes.data(), r.address.bytes, 4);
            bool seen = false;
            // Drops repeated addresses and keeps the first of each, so the resolver's order
            // survives.
            for (const auto& a : e.addresses) seen = seen || std::memcmp(a.data(), bytes.data(), 4) == 0;
            if (!seen) e.addresses.push_back(bytes);
        }
        return e.Publish(AF_INET, 4);
    } catch (const std::bad_alloc&) {
        Fail(WSA_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HOSTENT* GetHostByAddrProc(const char* address, int length, int type)
{
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    PlvNet::Address a;
    if (!address) {
        Fail(WSAEFAULT);
        return nullptr;
    }
    // A length above the needed 4 or 16 is accepted and the surplus ignored. A known type with too
    // few bytes gives WSAEFAULT, an unknown type WSAEAFNOSUPPORT.
    if (type == AF_INET && length >= 4) {
        a.family = PlvNet::Family::IPv4;
        std::memcpy(a.bytes, address, 4);
    } else if (type == AF_INET6 && length >= 16) {
        a.family = PlvNet::Family::IPv6;
        std::memcpy(a.bytes, address, 16);
    } else {
        Fail(type == AF_INET || type == AF_INET6 ? WSAEFAULT : WSAEAFNOSUPPORT);
        return nullptr;
    }
    try {
        std::string host;
        // A name is required, so an address without one fails instead of coming back as its own
        // digits.
        const int rc = PlvNet::NameOf(a, &host, nullptr, PlvNet::kNiNameReqd);
        if (rc != 0) {
            Fail(rc);
            return nullptr;
        }
        CHostEntry& e = ThreadHostEntry();
        e.name = host;
        e.aliases.clear();
        e.addresses.assign(1, std::array<char, 16>{});
        std::memcpy(e.addresses[0].data(), a.bytes, type == AF_INET ? 4 : 16);
        return e.Publish(static_cast<SHORT>(type), static_cast<SHORT>(type == AF_INET ? 4 : 16));
    } catch (const std::bad_alloc&) {
        Fail(WSA_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Owns the strings that the SERVENT inside it points to, so the answer lives as long as this
// object keeps its contents.
struct CServiceEntry
{
    std::string name, protocol;
    std::vector<std::string> aliases;
    std::vector<char*> aliasPointers;
    SERVENT entry{};
};

SERVENT* GetServByNameProc(const char* name, const char* protocol)
{
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    if (!name) {
        Fail(WSAEFAULT);
        return nullptr;
    }
    try {
        // One per thread, and separate from the host entry, so a service lookup does not overwrite
        // a host answer. The results go into locals first and the entry changes only on success.
        thread_local CServiceEntry e;
        USHORT port = 0;
        std::string official, proto;
        std::vector<std::string> aliases;
        const int rc = PlvNet::ServiceByName(name, protocol, &port, &official, &aliases, &proto);
        if (rc != 0) {
            Fail(rc);
            return nullptr;
        }
        e.name = official;
        e.protocol = proto;
        e.aliases = aliases;
        e.aliasPointers.clear();
        // Points into e's own copies, not the locals, which vanish on return. The copies must
        // therefore be in place before this loop runs.
        for (std::string& a : e.aliases) e.aliasPointers.push_back(a.data());
        e.aliasPointers.push_back(nullptr);
        e.entry.s_name = e.name.data();
        e.entry.s_aliases = e.aliasPointers.data();
        e.entry.s_proto = e.protocol.data();
        // The port is answered in network order within a signed field. Port 443 is 0x01BB, becomes
        // 0xBB01 and reads as negative; a caller that passes the bits on unchanged gets the right
        // port.
        e.entry.s_port = static_cast<SHORT>(Htons(port));
        return &e.entry;
    } catch (const std::bad_alloc&) {
        Fail(WSA_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// ---- protocol-independent name functions ----------------------------------------------------

// One result of getaddrinfo: the record, its address and its name in one allocation.
struct CAddrInfoNode
{
    ADDRINFOA info;
    SOCKADDR_STORAGE address;
    std::string canonicalName;
};
// FreeAddrInfo casts a pointer to the record back to the node, which works only while the record
// is the node's first member.
static_assert(offsetof(CAddrInfoNode, info) == 0);

// Takes lists built by GetAddrInfoProc, as it deletes whole nodes with their address and name. The
// next pointer is read before its node is deleted; a null list is accepted and does nothing.
void FreeAddrInfo(PADDRINFOA list)
{
    while (list) {
        ADDRINFOA* next = list->ai_next;
        delete reinterpret_cast<CAddrInfoNode*>(list);
        list = next;
    }
}

int GetAddrInfoProc(const char* node, const char* service, const ADDRINFOA* hints, PADDRINFOA* result)
{
    // Unlike the socket calls, these functions return the error code itself, and set it as the
    // last error too; Fail would return SOCKET_ERROR.
    auto fail = [](int code) {
        SetLastError(static_cast<DWORD>(code));
        return code;
    };
    if (!result) return fail(WSAEINVAL);
    *result = nullptr;
    if (!Started()) return fail(WSANOTINITIALISED);
    if (!node && !service) return fail(WSAHOST_NOT_FOUND);
    int flags = 0, socktype = 0, protocol = 0;
    PlvNet::Family family = PlvNet::Family::Unspec;
    if (hints) {
        // Hints may set flags, family, socket type and protocol; the remaining fields belong to
        // results and must be zero or null.
        if (hints->ai_addrlen || hints->ai_canonname || hints->ai_addr || hints->ai_next)
            return fail(WSANO_RECOVERY);
        constexpr int kKnown = AI_PASSIVE | AI_CANONNAME | AI_NUMERICHOST | AI_NUMERICSERV | AI_ALL |
                               AI_ADDRCONFIG | AI_V4MAPPED;
        // An unknown flag is refused, not ignored, so a new flag has to be added both to this mask
        // and to the translation below.
        if (hints->ai_flags & ~kKnown) return fail(WSAEINVAL);
        if ((hints->ai_flags & AI_CANONNAME) && !node) return fail(WSANO_RECOVERY);
        if (!NeutralFamily(hints->ai_family, &family)) return fail(WSAEAFNOSUPPORT);
        if (hints->ai_socktype != 0 && hints->ai_socktype != SOCK_STREAM && hints->ai_socktype != SOCK_DGRAM)
            return fail(WSAESOCKTNOSUPPORT);
        socktype = hints->ai_socktype;
        protocol = hints->ai_protocol;
        const int f = hints->ai_flags;
        flags =
            ((f & AI_PASSIVE) ? PlvNet::kAiPassive : 0) | ((f & AI_CANONNAME) ? PlvNet::kAiCanonName : 0) |
            ((f & AI_NUMERICHOST) ? PlvNet::kAiNumericHost : 0) |
            ((f & AI_NUMERICSERV) ? PlvNet::kAiNumericServ : 0) | ((f & AI_ALL) ? PlvNet::kAiAll : 0) |
            ((f & AI_ADDRCONFIG) ? PlvNet::kAiAddrConfig : 0) | ((f & AI_V4MAPPED) ? PlvNet::kAiV4Mapped : 0);
    }
    const PlvNet::SocketType type = socktype == SOCK_STREAM  ? PlvNet::SocketType::Stream
                                    : socktype == SOCK_DGRAM ? PlvNet::SocketType::Datagram
                                                             : PlvNet::SocketType::Any;
    try {
        std::vector<PlvNet::ResolvedAddress> found;
        const int rc = PlvNet::Resolve(node, service, flags, family, type, protocol, &found);
        if (rc != 0) return fail(rc);
        if (found.empty()) return fail(WSANO_DATA);
        ADDRINFOA* head = nullptr;
        // `tail` points at the link to fill next, first the head itself and then the last node's
        // ai_next. Nodes are thus appended in the resolver's order with no special case for the
        // first.
        ADDRINFOA** tail = &head;
        for (const PlvNet::ResolvedAddress& r : found) {
            auto* n = new (std::nothrow) CAddrInfoNode{};
            if (!n) {
                // Frees the nodes linked so far. *result is still null at this point, as it is set
                // only once the list is complete.
                FreeAddrInfo(head);
                return fail(WSA_NOT_ENOUGH_MEMORY);
            }
            // Goes in as the room available, which fits both address families, and comes back as
            // the real size of the record, used for ai_addrlen below.
            int length = sizeof n->address;
            ToWindows(r.address, reinterpret_cast<SOCKADDR*>(&n->address), &length);
            n->info.ai_family = WindowsFamily(r.address.family);
            n->info.ai_socktype = r.type == PlvNet::SocketType::Stream     ? SOCK_STREAM
                                  : r.type == PlvNet::SocketType::Datagram ? SOCK_DGRAM
                                                                           : 0;
            n->info.ai_protocol = r.protocol;
            n->info.ai_addrlen = static_cast<SIZE_T>(length);
            n->info.ai_addr = reinterpret_cast<SOCKADDR*>(&n->address);
            if (!r.canonicalName.empty()) {
                // The name is copied into the node and ai_canonname points at that copy, so the
                // two are freed together; a result without a name leaves the pointer null.
                n->canonicalName = r.canonicalName;
                n->info.ai_canonname = n->canonicalName.data();
            }
            *tail = &n->info;
            tail = &n->info.ai_next;
        }
        *result = head;
        return 0;
    } catch (const std::bad_alloc&) {
        return fail(WSA_NOT_ENOUGH_MEMORY);
    }
}

int GetNameInfoProc(const SOCKADDR* address, int addressLength, char* host, DWORD hostLength, char* service,
                    DWORD serviceLength, int flags)
{
    auto fail = [](int code) {
        SetLastError(static_cast<DWORD>(code));
        return code;
    };
    if (!Started()) return fail(WSANOTINITIALISED);
    // Host and service are each optional, but at least one buffer with a size above 0 must be
    // given, or there would be nothing to answer.
    if ((!host || hostLength == 0) && (!service || serviceLength == 0)) return fail(WSANO_RECOVERY);
    constexpr int kKnown = NI_NOFQDN | NI_NUMERICHOST | NI_NAMEREQD | NI_NUMERICSERV | NI_DGRAM;
    if (flags & ~kKnown) return fail(WSAEINVAL);
    PlvNet::Address a;
    int rc = FromWindows(address, addressLength, &a);
    if (rc != 0) return fail(rc);
    const int neutral = ((flags & NI_NOFQDN) ? PlvNet::kNiNoFqdn : 0) |
                        ((flags & NI_NUMERICHOST) ? PlvNet::kNiNumericHost : 0) |
                        ((flags & NI_NAMEREQD) ? PlvNet::kNiNameReqd : 0) |
                        ((flags & NI_NUMERICSERV) ? PlvNet::kNiNumericServ : 0) |
                        ((flags & NI_DGRAM) ? PlvNet::kNiDgram : 0);
    try {
        const bool wantHost = host && hostLength > 0, wantService = service && serviceLength > 0;
        std::string hostText, serviceText;
        rc = PlvNet::NameOf(a, wantHost ? &hostText : nullptr, wantService ? &serviceText : nullptr, neutral);
        if (rc != 0) return fail(rc);
        // Both texts are measured before either is copied, so the caller gets both or none. Equal
        // sizes are refused because the terminator needs one more byte.
        if ((wantHost && hostText.size() >= hostLength) ||
            (wantService && serviceText.size() >= serviceLength))
            return fail(WSAEFAULT);
        if (wantHost) std::memcpy(host, hostText.c_str(), hostText.size() + 1);
        if (wantService) std::memcpy(service, serviceText.c_str(), serviceText.size() + 1);
        return 0;
    } catch (const std::bad_alloc&) {
        return fail(WSA_NOT_ENOUGH_MEMORY);
    }
}

// ---- the module -----------------------------------------------------------------------------

template <typename F> FARPROC Proc(F* f)
{
    // Turns functions of many signatures into the one type the registry stores. Whoever fetches a
    // procedure must cast it back to its real signature before calling it.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// The strings are the names callers look up, so they must match the Windows spelling exactly,
// including case. A new procedure becomes reachable through its line here.
void RegisterWinsockBuiltins()
{
    const std::u16string_view m = u"ws2_32.dll";
    PlvRegisterBuiltinProc(m, "WSAStartup", Proc(&WsaStartup));
    PlvRegisterBuiltinProc(m, "WSACleanup", Proc(&WsaCleanup));
    PlvRegisterBuiltinProc(m, "WSAGetLastError", Proc(&WsaGetLastError));
    PlvRegisterBuiltinProc(m, "WSASetLastError", Proc(&WsaSetLastError));
    PlvRegisterBuiltinProc(m, "socket", Proc(&Socket));
    PlvRegisterBuiltinProc(m, "bind", Proc(&BindProc));
    PlvRegisterBuiltinProc(m, "connect", Proc(&ConnectProc));
    PlvRegisterBuiltinProc(m, "listen", Proc(&ListenProc));
    PlvRegisterBuiltinProc(m, "accept", Proc(&AcceptProc));
    PlvRegisterBuiltinProc(m, "closesocket", Proc(&CloseSocketProc));
    PlvRegisterBuiltinProc(m, "send", Proc(&SendProc));
    PlvRegisterBuiltinProc(m, "recv", Proc(&RecvProc));
    PlvRegisterBuiltinProc(m, "sendto", Proc(&SendToProc));
    PlvRegisterBuiltinProc(m, "recvfrom", Proc(&RecvFromProc));
    PlvRegisterBuiltinProc(m, "select", Proc(&SelectProc));
    PlvRegisterBuiltinProc(m, "__WSAFDIsSet", Proc(&IsFdSet));
    PlvRegisterBuiltinProc(m, "ioctlsocket", Proc(&IoctlSocketProc));
    PlvRegisterBuiltinProc(m, "getsockopt", Proc(&GetSockOptProc));
    PlvRegisterBuiltinProc(m, "setsockopt", Proc(&SetSockOptProc));
    PlvRegisterBuiltinProc(m, "getsockname", Proc(&GetSockNameProc));
    PlvRegisterBuiltinProc(m, "htons", Proc(&Htons));
    PlvRegisterBuiltinProc(m, "ntohs", Proc(&Htons));
    PlvRegisterBuiltinProc(m, "htonl", Proc(&Htonl));
    PlvRegisterBuiltinProc(m, "ntohl", Proc(&Htonl));
    PlvRegisterBuiltinProc(m, "inet_addr", Proc(&InetAddr));
    PlvRegisterBuiltinProc(m, "inet_ntoa", Proc(&InetNtoa));
    PlvRegisterBuiltinProc(m, "gethostname", Proc(&GetHostNameProc));
    PlvRegisterBuiltinProc(m, "gethostbyname", Proc(&GetHostByNameProc));
    PlvRegisterBuiltinProc(m, "gethostbyaddr", Proc(&GetHostByAddrProc));
    PlvRegisterBuiltinProc(m, "getservbyname", Proc(&GetServByNameProc));
    PlvRegisterBuiltinProc(m, "getaddrinfo", Proc(&GetAddrInfoProc));
    PlvRegisterBuiltinProc(m, "getnameinfo", Proc(&GetNameInfoProc));
    PlvRegisterBuiltinProc(m, "freeaddrinfo", Proc(&FreeAddrInfo));
}

} // namespace

namespace {

// The dotted form every caller passes (four decimal parts up to 255, no leading zeros, nothing
// after them), read directly; true with the address in network order. Any other text is left
// to the general reader, which gives the same answer for this form.
bool ParsePlainDotted(const char* text, ULONG* out)
{
    // Filled in reading order, which is network order in memory, so the final copy needs no swap.
    // *out is written only after the whole text has passed.
    BYTE bytes[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.') return false;
        // A part must start with a digit, and a zero followed by another digit is left to the
        // general reader, which takes it as octal: "010" means 8 there, not 10.
        if (*p < '0' || *p > '9' || (*p == '0' && p[1] >= '0' && p[1] <= '9')) return false;
        unsigned value = 0;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++digits) {
            // Stops at a fourth digit, which also keeps the value far from overflowing; 256 to 999
            // are caught by the test after the loop.
            if (digits == 3) return false;
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
        }
        if (value > 255) return false;
        bytes[i] = static_cast<BYTE>(value);
    }
    if (*p != 0) return false;
    std::memcpy(out, bytes, sizeof bytes);
    return true;
}

} // namespace

// Reads one to four parts, each decimal, octal after a leading 0, or hexadecimal after 0x, and
// answers the address in network order. The common form takes the short path first; texts that
// fail to parse give INADDR_NONE.
ULONG PlvParseInetAddr(const char* text)
{
    if (!text || !*text) return INADDR_NONE;
    if (ULONG plain = 0; ParsePlainDotted(text, &plain)) return plain;
    ULONGLONG parts[4] = {};
    int count = 0;
    const char* p = text;
    for (;;) {
        if (count == 4) return INADDR_NONE;
        int base = 10;
        // A lone "0" has no digit after it and stays decimal. "0x1F" is read from "1F" in base 16
        // as 31, and "010" from "10" in base 8 as 8.
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        } else if (p[0] == '0' && p[1] >= '0' && p[1] <= '9') {
            base = 8;
            ++p;
        }
        const char* end = p;
        while (*end && *end != '.') ++end;
        if (end == p && base != 8) return INADDR_NONE; // "0x" alone or an empty part
        ULONGLONG value = 0;
        if (end != p) {
            const auto [last, ec] = std::from_chars(p, end, value, base);
            // The number must reach the end of its part, which refuses "12a", and also "09", as 9
            // is no octal digit. The limit keeps a single part within 32 bits.
            if (ec != std::errc() || last != end || value > 0xFFFFFFFFull) return INADDR_NONE;
        }
        parts[count++] = value;
        if (*end == 0) break;
        p = end + 1;
        if (*p == 0) return INADDR_NONE; // a trailing '.'
    }
    ULONGLONG host = 0;
    switch (count) {
    case 1:
        host = parts[0];
        break;
    case 2:
        if (parts[0] > 0xFF || parts[1] > 0xFFFFFF) return INADDR_NONE;
        host = (parts[0] << 24) | parts[1];
        break;
    case 3:
        if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF) return INADDR_NONE;
        host = (parts[0] << 24) | (parts[1] << 16) | parts[2];
        break;
    default:
        if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFF || parts[3] > 0xFF) return INADDR_NONE;
        host = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
        break;
    }
    // The parts were put together in host order; the swap gives the order in which the address is
    // stored in memory.
    return __builtin_bswap32(static_cast<ULONG>(host));
}

// Start-ups not yet matched by a cleanup; a reset brings it back to 0.
LONG PlvWinsockStartupCount()
{
    CWinsockState& s = State();
    std::lock_guard guard(s.lock);
    return s.startups;
}

// Counts the sockets from both socket and accept that have not been closed.
size_t PlvWinsockOpenSockets()
{
    CWinsockState& s = State();
    std::lock_guard guard(s.lock);
    return s.sockets.size();
}

// Callers find these procedures by name in "ws2_32.dll"; the linker keeps this object in every
// program through the platform's link options.
extern "C" {
// A const at namespace scope would be private to this object by default; this declaration gives it
// a name the linker can refer to.
extern const bool PlvWinsockBuiltins;
// The comma expression runs the registration while the constant is initialised, before main, and
// then yields true.
const bool PlvWinsockBuiltins = (RegisterWinsockBuiltins(), true);
}
