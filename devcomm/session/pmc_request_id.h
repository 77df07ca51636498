#pragma once
// Request identifiers: the numbers that tie an SNMP answer to its request.

#include <atomic>

// A sequence of request identifiers that starts at a random value and steps by one, kept in
// 0..2^31-1 (wrapping to 0), the non-negative range every agent handles. A random start makes a
// session's identifiers hard to guess for a sender that is not the agent, and keeps a late
// answer to an earlier session from matching a request of the next one. Safe from any thread.
class CPmcRequestIdSequence
{
public:
    CPmcRequestIdSequence();
    // Starts at `first` (masked into the range); for tests that need known numbers.
    explicit CPmcRequestIdSequence(unsigned first) : m_next(first) {}
    CPmcRequestIdSequence(const CPmcRequestIdSequence&) = delete;
    CPmcRequestIdSequence& operator=(const CPmcRequestIdSequence&) = delete;

    int next();

private:
    std::atomic<unsigned> m_next;
};

// The next identifier of the process-wide sequence, for requests that are not numbered by a
// session of their own.
int pmc_next_request_id();
