#include "devcomm/session/pmc_request_id.h"

#include <random>

namespace {

unsigned RandomStart()
{
    // random_device reads the system's random source; one draw per sequence.
    std::random_device source;
    return static_cast<unsigned>(source());
}

} // namespace

CPmcRequestIdSequence::CPmcRequestIdSequence() : m_next(RandomStart()) {}

int CPmcRequestIdSequence::next()
{
    return static_cast<int>(m_next.fetch_add(1, std::memory_order_relaxed) & 0x7FFFFFFFu);
}

int pmc_next_request_id()
{
    static CPmcRequestIdSequence sequence;
    return sequence.next();
}
