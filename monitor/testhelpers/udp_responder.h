#pragma once
// The printer's side of the monitor's UDP text protocol, for the tests and the demo: it answers
// each query word with the datagrams it was given and records every datagram it receives.
//
// Script form (the file of plvmon_responder --script, or CUdpResponder::LoadScript):
//   # text           a comment
//   ? WORD           starts the answer to a datagram that is exactly WORD (all that follows "? ")
//   = LINE           a line of the answer, sent with CR LF after it ("CODE=10001", "FW=V1.05")
//   +                starts a further datagram of the same answer, sent right after the first
//   ~ LINE           a line of a decoy datagram, sent first from another port of the responder's
//                    address (or from the decoy address); the answer follows 100 ms later
// A datagram with no answer is recorded and not answered.
//
// The reply lines of the printer: a code line "CODE=" and five digits, followed by the code's
// value lines: the first is its first text (15 bytes), the second its second text (31 bytes); a
// fact is "name=value" in the second text ("CODE=00200", "SleepMode", "Minutes=15").

#include "platform/types.h"
#include "platform/winsock.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CUdpResponder
{
public:
    struct SAnswer
    {
        std::vector<std::string> datagrams; // each the text of one datagram
        std::string decoy;                  // sent before them when not empty
    };

    // Binds to `address` (dotted IPv4) at `port` (0: an ephemeral one) when started.
    explicit CUdpResponder(std::string address = "127.0.0.1", USHORT port = 0);
    ~CUdpResponder();
    CUdpResponder(const CUdpResponder&) = delete;
    CUdpResponder& operator=(const CUdpResponder&) = delete;

    // The answer to a query word; replaces an earlier one.
    void SetAnswer(const std::string& word, SAnswer answer);
    // An answer of one datagram made of these lines, each followed by CR LF.
    void SetLines(const std::string& word, const std::vector<std::string>& lines);
    // Reads a script (see above); false with a message for a line it does not know.
    bool LoadScript(const std::string& text, std::string* error);
    // Waits this long before each answer.
    void SetDelay(DWORD milliseconds) { m_delay = milliseconds; }
    // The decoys come from this address (dotted IPv4; default the responder's own), from the
    // responder's own port when `samePort` (another address then) or else from an ephemeral one.
    void SetDecoySource(std::string address, bool samePort);

    // Binds and starts answering on a thread of its own; false when the socket cannot be bound.
    bool Start();
    void Stop();
    USHORT Port() const { return m_boundPort; }

    // The datagrams received so far, oldest first, and how many.
    std::vector<std::string> Received() const;
    size_t ReceivedCount() const;
    // Waits until `count` datagrams arrived or `milliseconds` passed; whether they did.
    bool WaitForReceived(size_t count, DWORD milliseconds) const;

    // A datagram as one line of text: CR as "\r", LF as "\n", a backslash doubled, any other byte
    // below 32 or above 126 as "\xHH".
    static std::string Escaped(const std::string& datagram);

private:
    void Serve();
    void SendTo(SOCKET from, const std::string& text, const SOCKADDR_IN& to) const;

    std::string m_address;
    USHORT m_port;
    USHORT m_boundPort = 0;
    std::string m_decoyAddress;
    bool m_decoySamePort = false;
    std::atomic<DWORD> m_delay{0};
    SOCKET m_socket = INVALID_SOCKET;
    SOCKET m_decoySocket = INVALID_SOCKET;
    bool m_started = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::map<std::string, SAnswer> m_answers;
    std::vector<std::string> m_received;
};
