/*
 * Answers UDP datagrams from a table of prepared replies, so that a client can be run without a
 * printer. The table is filled by SetAnswer, directly or through SetLines and LoadScript; Start
 * then binds two sockets and runs Serve on a thread, which records each datagram it reads, looks
 * it up and replies. Answers leave from the first socket and decoys from the second, so the client
 * sees two different sources. m_lock guards the table and the record, which callers and the thread
 * share; the sockets have no lock and rely on Start and Stop running while the thread does not.
 */
#include "monitor/testhelpers/udp_responder.h"

#include "platform/module.h"
#include "platform/sync.h"

#include <chrono>
#include <cstdio>
#include <sstream>

namespace {

// Gives null for a name the module does not export. The step through void (*)() keeps compilers
// from warning about a cast between unrelated function types.
template <typename F> F Proc(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The socket functions of the system, bound once.
struct CSockets
{
    LPFN_WSASTARTUP startup = nullptr;
    LPFN_WSACLEANUP cleanup = nullptr;
    LPFN_SOCKET socket = nullptr;
    LPFN_BIND bind = nullptr;
    LPFN_CLOSESOCKET close = nullptr;
    LPFN_SENDTO sendto = nullptr;
    LPFN_RECVFROM recvfrom = nullptr;
    LPFN_SELECT select = nullptr;
    LPFN_GETSOCKNAME getsockname = nullptr;
    LPFN_INET_ADDR inet_addr = nullptr;

    CSockets()
    {
        // The library is never freed, as the pointers taken from it stay in use for the rest of
        // the process.
        HMODULE m = LoadLibraryA("ws2_32.dll");
        startup = Proc<LPFN_WSASTARTUP>(m, "WSAStartup");
        cleanup = Proc<LPFN_WSACLEANUP>(m, "WSACleanup");
        socket = Proc<LPFN_SOCKET>(m, "socket");
        bind = Proc<LPFN_BIND>(m, "bind");
        close = Proc<LPFN_CLOSESOCKET>(m, "closesocket");
        sendto = Proc<LPFN_SENDTO>(m, "sendto");
        recvfrom = Proc<LPFN_RECVFROM>(m, "recvfrom");
        select = Proc<LPFN_SELECT>(m, "select");
        getsockname = Proc<LPFN_GETSOCKNAME>(m, "getsockname");
        inet_addr = Proc<LPFN_INET_ADDR>(m, "inet_addr");
    }
};

const CSockets& Sockets()
{
    // The table is never deleted, so its pointers still work for a responder that is destroyed
    // during static destruction.
    static const CSockets* sockets = new CSockets;
    return *sockets;
}

// Turns a port between host and network byte order on a little-endian machine: 8080 is 0x1F90 and
// becomes 0x901F. The cast drops the bits that the shift moves above 16.
USHORT Swap(USHORT v)
{
    return static_cast<USHORT>((v >> 8) | (v << 8));
}

// The caller owns the returned socket and must close it; on failure nothing stays open.
// `boundPort` may be null.
SOCKET BoundSocket(const std::string& address, USHORT port, USHORT* boundPort)
{
    const CSockets& s = Sockets();
    SOCKET socket = s.socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) return socket;
    SOCKADDR_IN local = {};
    local.sin_family = AF_INET;
    local.sin_port = Swap(port);
    local.sin_addr.S_addr = s.inet_addr(address.c_str());
    int length = sizeof local;
    // getsockname overwrites `local` with the real binding, which is how the port picked by the
    // system for port 0 becomes known.
    if (s.bind(socket, reinterpret_cast<const SOCKADDR*>(&local), sizeof local) != 0 ||
        s.getsockname(socket, reinterpret_cast<SOCKADDR*>(&local), &length) != 0) {
        s.close(socket);
        return INVALID_SOCKET;
    }
    if (boundPort) *boundPort = Swap(local.sin_port);
    return socket;
}

} // namespace

CUdpResponder::CUdpResponder(std::string address, USHORT port)
    : m_address(std::move(address)), m_port(port), m_decoyAddress(m_address)
{
}

CUdpResponder::~CUdpResponder()
{
    // Destroying a std::thread that is still joinable would call std::terminate, so the thread has
    // to be joined first.
    Stop();
}

void CUdpResponder::SetAnswer(const std::string& word, SAnswer answer)
{
    std::lock_guard guard(m_lock);
    m_answers[word] = std::move(answer);
}

// The lines "CODE=10001" and "FW=V1.05" become the single datagram "CODE=10001\r\nFW=V1.05\r\n".
// An empty list gives one empty datagram, not a missing answer.
void CUdpResponder::SetLines(const std::string& word, const std::vector<std::string>& lines)
{
    std::string datagram;
    for (const std::string& line : lines) datagram += line + "\r\n";
    SetAnswer(word, SAnswer{{datagram}, {}});
}

// Takes effect at the next Start, which binds the decoy socket; a running responder keeps the
// source it has.
void CUdpResponder::SetDecoySource(std::string address, bool samePort)
{
    m_decoyAddress = std::move(address);
    m_decoySamePort = samePort;
}

// The answers read before a bad line stay in the table; the one being read at that line is
// dropped. Words the script does not name keep their earlier answers.
bool CUdpResponder::LoadScript(const std::string& text, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    std::string word;
    SAnswer answer;
    bool inAnswer = false;
    // An answer is stored when the next "?" line or the end of the text shows that it is complete.
    // Before the first "?" there is nothing to store.
    const auto finish = [&] {
        if (inAnswer) SetAnswer(word, answer);
        answer = SAnswer{};
    };
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const char kind = line[0];
        // For "= " alone this is empty, so the line adds a bare CR LF to the datagram.
        const std::string rest = line.size() > 2 && line[1] == ' ' ? line.substr(2) : "";
        if (kind == '?' && !rest.empty()) {
            finish();
            word = rest;
            inAnswer = true;
            // Gives the "=" lines a datagram to append to. An answer without such lines therefore
            // still sends one empty datagram.
            answer.datagrams.emplace_back();
        } else if (inAnswer && kind == '=' && (line.size() == 1 || line[1] == ' ')) {
            answer.datagrams.back() += rest + "\r\n";
        } else if (inAnswer && kind == '+' && line.size() == 1) {
            answer.datagrams.emplace_back();
        } else if (inAnswer && kind == '~' && (line.size() == 1 || line[1] == ' ')) {
            answer.decoy += rest + "\r\n";
        } else {
            if (error)
                *error = "line " + std::to_string(number) + ": not a line of a responder script: " + line;
            return false;
        }
    }
    finish();
    return true;
}

bool CUdpResponder::Start()
{
    if (m_started) return true;
    const CSockets& s = Sockets();
    WSADATA data;
    // Each successful startup needs one cleanup: the failure path below makes it, or else Stop.
    if (!s.startup || s.startup(0x0202, &data) != 0) return false;
    m_socket = BoundSocket(m_address, m_port, &m_boundPort);
    if (m_socket != INVALID_SOCKET)
        m_decoySocket = BoundSocket(m_decoyAddress, m_decoySamePort ? m_boundPort : 0, nullptr);
    if (m_socket == INVALID_SOCKET || m_decoySocket == INVALID_SOCKET) {
        if (m_socket != INVALID_SOCKET) s.close(m_socket);
        if (m_decoySocket != INVALID_SOCKET) s.close(m_decoySocket);
        m_socket = m_decoySocket = INVALID_SOCKET;
        s.cleanup();
        return false;
    }
    // Cleared before the thread exists; left set by an earlier Stop, it would end Serve at once.
    m_stop = false;
    m_started = true;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CUdpResponder::Stop()
{
    if (!m_started) return;
    m_stop = true;
    // The sockets are closed after the join, so Serve never works on a closed one. The wait lasts
    // up to one select period, or longer when a delayed answer is under way.
    m_thread.join();
    const CSockets& s = Sockets();
    s.close(m_socket);
    s.close(m_decoySocket);
    m_socket = m_decoySocket = INVALID_SOCKET;
    s.cleanup();
    m_started = false;
}

void CUdpResponder::SendTo(SOCKET from, const std::string& text, const SOCKADDR_IN& to) const
{
    Sockets().sendto(from, text.data(), static_cast<int>(text.size()), 0,
                     reinterpret_cast<const SOCKADDR*>(&to), sizeof to);
}

void CUdpResponder::Serve()
{
    const CSockets& s = Sockets();
    while (!m_stop) {
        // select changes the set it is given, so it is filled anew on each pass.
        FD_SET readable;
        PlvFdZero(&readable);
        PlvFdAdd(m_socket, &readable);
        // 20000 microseconds, so m_stop is looked at about every 20 ms even when nothing arrives.
        const TIMEVAL wait = {0, 20000};
        if (s.select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        char buffer[2048];
        SOCKADDR_IN from = {};
        int fromLength = sizeof from;
        const int n =
            s.recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<SOCKADDR*>(&from), &fromLength);
        // Winsock reports a datagram longer than the buffer as an error, so one above 2048 bytes
        // is neither recorded nor answered. Zero is a valid empty datagram and goes on.
        if (n < 0) continue;
        const std::string datagram(buffer, static_cast<size_t>(n));
        SAnswer answer;
        bool known = false;
        {
            // The answer is copied out so that the delay and the sending run without the lock.
            // Recording comes before the reply, so a client that has its answer already finds the
            // query in Received.
            std::lock_guard guard(m_lock);
            m_received.push_back(datagram);
            const auto it = m_answers.find(datagram);
            if (it != m_answers.end()) {
                answer = it->second;
                known = true;
            }
        }
        if (!known) continue;
        if (m_delay > 0) Sleep(m_delay);
        // The decoy goes first; the answer follows at once, as the monitor waits for it only so
        // long.
        if (!answer.decoy.empty()) SendTo(m_decoySocket, answer.decoy, from);
        for (const std::string& d : answer.datagrams) SendTo(m_socket, d, from);
    }
}

std::vector<std::string> CUdpResponder::Received() const
{
    std::lock_guard guard(m_lock);
    return m_received;
}

size_t CUdpResponder::ReceivedCount() const
{
    std::lock_guard guard(m_lock);
    return m_received.size();
}

// Counts from the responder's construction, not from this call, as the record is never cleared. A
// count of 0 returns true at once.
bool CUdpResponder::WaitForReceived(size_t count, DWORD milliseconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (ReceivedCount() < count) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(5);
    }
    return true;
}

std::string CUdpResponder::Escaped(const std::string& datagram)
{
    std::string line;
    // As a signed char, the byte 0x80 would be negative and print as FFFFFF80 instead of 80.
    for (unsigned char c : datagram) {
        if (c == '\r')
            line += "\\r";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\\')
            line += "\\\\";
        else if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            line += hex;
        } else
            line.push_back(static_cast<char>(c));
    }
    return line;
}
