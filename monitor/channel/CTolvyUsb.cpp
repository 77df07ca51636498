/*
 * Carries queries to the printer over UDP and gathers the codes of its replies. Open only marks
 * the channel usable; the first Send or Receive opens the socket, and Query repeats send, receive
 * and parse into one set of codes. The switch they share is m_usable: a failed send, a wait
 * without a reply, or a failed check with no codes or a fatal one turns it off, and then nothing
 * is sent until Open is called again.
 */
#include "monitor/channel/CTolvyUsb.h"

#include "monitor/app/monitor_files.h"
#include "monitor/channel/CWinsockApi.h"
#include "monitor/channel/printer_address.h"

#include "platform/sync.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr WORD kWinsockVersion = 0x0101; // Windows Sockets 1.1

USHORT NetworkPort(USHORT port)
{
    return static_cast<USHORT>((port >> 8) | (port << 8));
}

} // namespace

std::optional<ULONG> CTolvyUsb::PrinterAddress()
{
    bool tooLong = false;
    const std::u16string text =
        Stm::ReadProfileText(nullptr, Stm::kPrinterSection, u"PrintPortInUse", u"", kAddressWidth, &tooLong);
    if (tooLong) return std::nullopt;
    const std::optional<ULONG> address = Stm::ParseIPv4Text(text);
    if (!address) return std::nullopt;
    const std::vector<ULONG> broadcasts = CWinsockApi::Get().LocalBroadcastAddresses();
    if (!Stm::IsUnicastIPv4(*address, broadcasts)) return std::nullopt;
    const ULONG a = *address;
    // Network order: the first part in the lowest byte.
    return ((a >> 24) & 0xFFu) | ((a >> 8) & 0xFF00u) | ((a << 8) & 0xFF0000u) | ((a << 24) & 0xFF000000u);
}

CTolvyUsb::CTolvyUsb(std::u16string settingsFile, USHORT printerPort)
    : m_settingsFile(std::move(settingsFile)), m_printerPort(printerPort)
{
}

CTolvyUsb::~CTolvyUsb()
{
    Close();
}

BOOL CTolvyUsb::Open(int port)
{
    Close();
    m_port = port;
    m_usable = true;
    return TRUE;
}

void CTolvyUsb::Close()
{
    // WSACleanup must match one successful WSAStartup, so nothing is done unless a socket was
    // fully opened.
    if (!m_socketOpen) return;
    const CWinsockApi& api = CWinsockApi::Get();
    api.closesocket(m_socket);
    api.WSACleanup();
    m_socket = INVALID_SOCKET;
    m_socketOpen = false;
}

bool CTolvyUsb::OpenSocket()
{
    const CWinsockApi& api = CWinsockApi::Get();
    // A WSAStartup that failed must not be followed by WSACleanup, so this exit does not go
    // through fail.
    if (!api.Bound() || api.WSAStartup(kWinsockVersion, &m_wsaData) != 0) {
        m_usable = false;
        return false;
    }
    const auto fail = [this, &api] {
        if (m_socket != INVALID_SOCKET) api.closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        api.WSACleanup();
        m_usable = false;
        return false;
    };
    m_socket = api.socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (m_socket == INVALID_SOCKET) return fail();
    SOCKADDR_IN local = {};
    local.sin_family = AF_INET;
    // Port 0 lets the system choose a free local port, to which the printer replies.
    if (api.bind(m_socket, reinterpret_cast<const SOCKADDR*>(&local), sizeof local) != 0) return fail();
    const DWORD timeout = kTimeoutMs;
    for (int option : {SO_SNDTIMEO, SO_RCVTIMEO}) {
        if (api.setsockopt(m_socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&timeout),
                           sizeof timeout) != 0)
            return fail();
    }
    Stm::WriteProfileText(nullptr, Stm::kPrinterSection, u"Connect", u"1");
    m_socketOpen = true;
    return true;
}

void CTolvyUsb::WriteReadData(bool onTheWire) const
{
    if (m_settingsFile.empty()) return;
    Stm::WriteProfileText(&m_settingsFile, Stm::kMessageSection, u"STMreaddata", onTheWire ? u"1" : u"0");
}

int CTolvyUsb::Send(std::string_view text, int tries)
{
    const CWinsockApi& api = CWinsockApi::Get();
    const std::optional<ULONG> printer = PrinterAddress();
    WriteReadData(true);
    if (!printer || m_closing) {
        m_usable = false;
        return 0;
    }
    // Remembered so that Receive can tell the printer's datagrams from others.
    m_hasPeer = true;
    m_peer = *printer;
    SOCKADDR_IN to = {};
    to.sin_family = AF_INET;
    to.sin_port = NetworkPort(m_printerPort);
    to.sin_addr.S_addr = *printer;
    bool sent = false;
    for (int i = 0; i < tries && !sent; ++i) {
        // A failed OpenSocket turns m_usable off, so the tries left do nothing.
        if (!m_usable || (!m_socketOpen && !OpenSocket())) continue;
        sent = api.sendto(m_socket, text.data(), static_cast<int>(text.size()), 0,
                          reinterpret_cast<const SOCKADDR*>(&to), sizeof to) == static_cast<int>(text.size());
    }
    if (!sent) m_usable = false;
    return sent ? 1 : 0;
}

int CTolvyUsb::Receive()
{
    m_buffer.fill(0);
    m_received = 0;
    if (!m_usable || (!m_socketOpen && !OpenSocket())) {
        m_usable = false;
        Close();
        return 0;
    }
    const CWinsockApi& api = CWinsockApi::Get();
    // One deadline covers the whole wait, so datagrams from other senders cannot prolong it.
    const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
    for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
        const ULONGLONG left = deadline - now;
        FD_SET readable;
        PlvFdZero(&readable);
        PlvFdAdd(m_socket, &readable);
        // Splits the time left into seconds and microseconds: 1500 ms gives 1 and 500000.
        const TIMEVAL wait = {static_cast<LONG>(left / 1000), static_cast<LONG>((left % 1000) * 1000)};
        if (api.select(0, &readable, nullptr, nullptr, &wait) <= 0) break;
        SOCKADDR_IN from = {};
        int fromLength = sizeof from;
        // One byte less than the buffer is read, so the cleared last byte stays zero behind the
        // text.
        int n = api.recvfrom(m_socket, m_buffer.data(), static_cast<int>(m_buffer.size() - 1), 0,
                             reinterpret_cast<SOCKADDR*>(&from), &fromLength);
        if (n == SOCKET_ERROR) {
            if (api.WSAGetLastError() != WSAEMSGSIZE) break;
            n = static_cast<int>(m_buffer.size() - 1); // the first part of a longer datagram
        }
        const bool fromPrinter = m_hasPeer && from.sin_family == AF_INET && from.sin_addr.S_addr == m_peer &&
                                 from.sin_port == NetworkPort(m_printerPort);
        if (fromPrinter) {
            m_received = static_cast<size_t>(n);
            break;
        }
        // Not the printer's: dropped, and the wait goes on.
        m_buffer.fill(0);
    }
    // An empty datagram from the printer ends up here too and counts as no reply.
    if (m_received == 0) {
        m_usable = false;
        Close();
    }
    return static_cast<int>(m_received);
}

int CTolvyUsb::Query(std::string_view text, int repeats)
{
    if (!m_usable || m_closing) return 0;
    WriteReadData(true);
    // Cleared once before the repeats, not for each of them.
    m_codes = Stm::SReplyCodes{};
    bool replied = false;
    for (int i = 0; i < repeats; ++i) {
        replied = false;
        if (Send(text, 3)) {
            const int n = Receive();
            Parse(std::span(reinterpret_cast<const BYTE*>(m_buffer.data()), static_cast<size_t>(n)));
            replied = n > 0;
        } else {
            m_usable = false;
        }
    }
    WriteReadData(false);
    // Only the last repeat decides whether the printer replied, and at least one code must have
    // been read.
    return replied && m_codes.count > 0 ? 1 : 0;
}

int CTolvyUsb::Parse(std::span<const BYTE> data)
{
    return Stm::ParseReply(data, m_codes);
}

bool CTolvyUsb::IsFatal() const
{
    return Stm::HasFatalCode(m_codes);
}

bool CTolvyUsb::ReplyCheck(int check)
{
    const bool passed = Stm::PassesReplyCheck(m_codes, check);
    // A failed check on codes that are not fatal leaves the channel usable, so the caller can try
    // again.
    if (!passed && (m_codes.count == 0 || IsFatal())) m_usable = false;
    return passed;
}
