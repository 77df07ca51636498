// Feeds bytes as escape packets (the escape's whole input) to one confirmed settings session of
// the sample printer, packet after packet, as a program on a device context sends them: every
// class and sub-command. A handler must read and write only within the packet, and a packet
// that is not handled must come back as it was sent.
#include "fuzz/ddm_session_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

plvfuzz::CDdmSession* Session()
{
    static plvfuzz::CDdmSession* made = [] {
        plvfuzz::CDdmSession& s = plvfuzz::DdmPrinter();
        plvfuzz::OpenDdmSession(s);
        return &s;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000) return 0;
    plvfuzz::CDdmSession* s = Session();
    // The packet in a buffer of exactly its size, so that any access past it is caught.
    auto packet = std::make_unique<BYTE[]>(size ? size : 1);
    if (size) std::memcpy(packet.get(), data, size);
    const bool handled =
        Zqpf::CDdmEscapeContext::Dispatch(s->session.get(), s->Helper(), 4608, packet.get(),
                                          static_cast<DWORD>(size), false);
    if (!handled) plvfuzz::Check(size == 0 || std::memcmp(packet.get(), data, size) == 0);
    return 0;
}
