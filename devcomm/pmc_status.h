#pragma once
// The signed status codes of the device-communication library.
//
// Every operation of the library answers a signed 32-bit status: 0 for success, a negative code
// for a failure. Codes of lower layers pass upward unchanged, so a caller sees the code of the
// layer that failed. Each code has one meaning wherever it appears; where an operation gives a
// code a narrower sense (-7 for a log line that does not fit its file, for instance) its header
// says so.

namespace NPmcStatus {

inline constexpr int kOk = 0;
inline constexpr int kFailed = -1;          // a query gave nothing back
inline constexpr int kBadArgument = -2;     // null pointer, wrong kind, bad text, out-of-range value
inline constexpr int kNoMemory = -3;        // memory exhausted
inline constexpr int kNoInterface = -4;     // the object does not answer that interface
inline constexpr int kNotSupported = -5;    // the kind or object has no such operation
inline constexpr int kNotAvailable = -6;    // no such session, or not an object that logs
inline constexpr int kNotFound = -7;        // missing variable, element past the end, does not fit
inline constexpr int kNotBound = -8;        // empty object, not bound, no provider
inline constexpr int kOpenFailed = -10;     // a file could not be opened or written
inline constexpr int kOutOfRange = -11;     // index out of range
inline constexpr int kLibraryFailed = -200; // the SNMP library failed for a reason of its own
inline constexpr int kTimeout = -203;       // no answer within the time-out (the socket's code)
inline constexpr int kReceiveFailed = -204; // receiving failed, or neither an answer nor an error
inline constexpr int kSendFailed = -205;    // sending failed
inline constexpr int kNothingSent = -206;   // no datagram was sent: the target allows no try
inline constexpr int kAnswerTooBig = -210;  // the agent answered tooBig
inline constexpr int kMessageTooBig = -211; // the message does not fit the maximum message size
inline constexpr int kCannotSplit = -212;   // a request cannot be split any further
inline constexpr int kAgentError = -213;    // the agent failed a request (genErr, commit or undo failed)
inline constexpr int kSecurity = -214;      // SNMPv3: user, keys, level or time window refused
inline constexpr int kMalformed = -250;     // received bytes that are no well-formed message
inline constexpr int kNotTheAnswer = -251;  // an answer to another request
inline constexpr int kBadIndex = -401;      // an OID does not hold a valid table index of the kind

// A short English text for a status, for diagnostics: "unknown status" for codes this library
// does not give. Never null.
constexpr const char* text(int status)
{
    struct Entry
    {
        int code;
        const char* text;
    };
    constexpr Entry kTable[] = {
        {kOk, "success"},
        {kFailed, "no result"},
        {kBadArgument, "bad argument"},
        {kNoMemory, "out of memory"},
        {kNoInterface, "interface not answered"},
        {kNotSupported, "not supported"},
        {kNotAvailable, "not available"},
        {kNotFound, "not found"},
        {kNotBound, "not bound"},
        {kOpenFailed, "cannot open or write the file"},
        {kOutOfRange, "index out of range"},
        {kLibraryFailed, "the SNMP library failed"},
        {kTimeout, "no answer in time"},
        {kReceiveFailed, "nothing could be received"},
        {kSendFailed, "the request could not be sent"},
        {kNothingSent, "nothing was sent"},
        {kAnswerTooBig, "the answer would be too big"},
        {kMessageTooBig, "the message is too big"},
        {kCannotSplit, "the request cannot be split further"},
        {kAgentError, "the agent could not carry out the request"},
        {kSecurity, "the agent refused the user or its keys"},
        {kMalformed, "malformed message"},
        {kNotTheAnswer, "an answer to another request"},
        {kBadIndex, "bad table index"},
    };
    static_assert(sizeof(kTable) / sizeof(kTable[0]) == 24, "one text for every code above");
    for (const Entry& e : kTable) {
        if (e.code == status) return e.text;
    }
    return "unknown status";
}

} // namespace NPmcStatus
