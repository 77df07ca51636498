#pragma once
// The monitor's channel to the printer: a UDP socket to the printer's text protocol, the reply
// parser and the codes of the last reply.
//
// The printer is the unicast IPv4 address of win.ini [DRVSTM_RX7300LV] "PrintPortInUse"
// (read again for every send; monitor/channel/printer_address.h says what counts), at a UDP port
// that is a setting of the monitor (9101 unless told otherwise). A query word goes out as one
// datagram and the printer answers with one datagram of reply lines
// (monitor/channel/reply_parser.h). Only a datagram from the printer's address and port is a
// reply: anything else that reaches the socket is dropped and the wait goes on for the rest of
// its time.
//
// States: not usable (no port chosen yet, or after a failed send, an empty or missing reply or a
// failed check); usable without a socket (after Open); usable with a socket (after the first
// send or receive). A channel that is not usable sends nothing until it is opened again.
//
// Single-threaded: every call blocks the calling thread for at most its time-outs (three sends
// and one wait of 500 ms for each repeat of a query).

#include "monitor/channel/reply_parser.h"

#include "platform/types.h"
#include "platform/winsock.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CTolvyUsb
{
public:
    static constexpr USHORT kDefaultPrinterPort = 9101;
    // Send and receive time-out of the socket; also how long a receive waits for the reply.
    static constexpr DWORD kTimeoutMs = 500;
    static constexpr size_t kReceiveBufferBytes = 512;
    // The widest text of "PrintPortInUse".
    static constexpr DWORD kAddressWidth = 15;

    // `settingsFile` is the settings data file, whose DRVMSG "STMreaddata" says while a query is
    // on the wire (no file: nothing is written); `printerPort` the printer's UDP port.
    explicit CTolvyUsb(std::u16string settingsFile, USHORT printerPort = kDefaultPrinterPort);
    ~CTolvyUsb();
    CTolvyUsb(const CTolvyUsb&) = delete;
    CTolvyUsb& operator=(const CTolvyUsb&) = delete;

    // Closes a socket that is still open and marks the channel usable, with no socket yet.
    // `port` is the USB port number of the transport word; kept, not used for the network.
    // Always TRUE.
    BOOL Open(int port);
    // Closes the socket when it is open, and ends the use of Windows Sockets.
    void Close();
    // At the program's end: after this, nothing is sent any more.
    void MarkClosing() { m_closing = true; }

    // The printer's address from win.ini [DRVSTM_RX7300LV] "PrintPortInUse" in network order, or
    // nothing when the value (at most kAddressWidth characters) is not a unicast IPv4 address.
    static std::optional<ULONG> PrinterAddress();

    // Sends the text as one datagram to the printer, with up to `tries` attempts; 1 when one
    // succeeded. Nothing is sent, and the channel is marked not usable, when "PrintPortInUse"
    // holds no unicast address, the channel is not usable, or no attempt succeeded.
    int Send(std::string_view text, int tries);
    // Waits up to kTimeoutMs for the printer's datagram and keeps at most 511 bytes of it
    // (Received()); answers their number. 0 (and the channel not usable, its socket closed) when
    // nothing came from the printer in time or the channel is not usable.
    int Receive();
    // Send, Receive and Parse, `repeats` times; 1 when the last repeat got a reply that held at
    // least one code. Between its first send and its end DRVMSG "STMreaddata" is "1". A channel
    // that is not usable answers 0 at once.
    int Query(std::string_view text, int repeats);
    // Rebuilds the codes from reply text (ParseReply).
    int Parse(std::span<const BYTE> data);

    // The fatal test and the reply checks over the codes of the last reply (reply_parser.h); a
    // check that fails on an empty list or a fatal code marks the channel not usable.
    bool IsFatal() const;
    bool ReplyCheck(int check);

    bool IsUsable() const { return m_usable; }
    void MarkNotUsable() { m_usable = false; }
    bool IsSocketOpen() const { return m_socketOpen; }
    int PortNumber() const { return m_port; }
    void SetPortNumber(int port) { m_port = port; }
    USHORT PrinterPort() const { return m_printerPort; }
    const std::u16string& SettingsFile() const { return m_settingsFile; }

    const Stm::SReplyCodes& Codes() const { return m_codes; }
    // The bytes of the last receive.
    std::string_view Received() const { return std::string_view(m_buffer.data(), m_received); }

private:
    bool OpenSocket();
    void WriteReadData(bool onTheWire) const;

    std::u16string m_settingsFile;
    USHORT m_printerPort;
    bool m_usable = false;
    bool m_socketOpen = false;
    bool m_closing = false;
    int m_port = 1;
    SOCKET m_socket = INVALID_SOCKET;
    WSADATA m_wsaData = {};
    // The printer of the last send, network order; none before the first.
    bool m_hasPeer = false;
    ULONG m_peer = 0;
    std::array<char, kReceiveBufferBytes> m_buffer{};
    size_t m_received = 0;
    Stm::SReplyCodes m_codes;
};
