// Feeds bytes as the DEVMODE image a renderer answers to the document-event object of each
// core, in both modes, twice (so that a known part meets a second image), and as the DEVMODE a
// capture job is marked in. Whatever part is found must lie with its own size inside the copy's
// driver extra and carry the signature; a read out of bounds is a finding.
#include "ui/docevent/object/CDocEventPCLKVL.h"
#include "ui/docevent/object/CDocEventPS.h"
#include "ui/docevent/renderdata/capture_job.h"

#include "framework/settings/private_part.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void CheckPart(const Zqpf::CDocEvent& object)
{
    const BYTE* part = object.PrivatePart();
    if (!part) return;
    const std::vector<BYTE>& copy = object.DevmodeCopy();
    if (part < copy.data() || part + Zqpf::kPrivatePartHeaderSize > copy.data() + copy.size()) std::abort();
    DWORD size = 0, signature = 0;
    std::memcpy(&size, part, 4);
    std::memcpy(&signature, part + 4, 4);
    if (signature != Zqpf::kPrivatePartSignature || part + size > copy.data() + copy.size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x30000) return 0;
    auto bytes = std::make_unique<BYTE[]>(size == 0 ? 1 : size);
    if (size) std::memcpy(bytes.get(), data, size);
    Zqpf::CDocEventPCLKVL unidrv(nullptr);
    Zqpf::CDocEventPS postScript(nullptr);
    for (Zqpf::CDocEvent* object : {static_cast<Zqpf::CDocEvent*>(&unidrv), static_cast<Zqpf::CDocEvent*>(&postScript)})
        for (int mode : {0, 1, 1, 0}) {
            (void)object->SetDevmode(bytes.get(), DWORD(size), mode);
            CheckPart(*object);
        }
    // The part a capture job's mark would be written into lies with its size in the driver extra.
    std::vector<BYTE> devmode(data, data + size);
    for (INT kind : {1, 2, 3, 4}) {
        const BYTE* part = Zqpf::CapturePrivatePart(devmode, kind);
        if (!part) continue;
        DWORD partSize = 0;
        std::memcpy(&partSize, part, 4);
        if (kind == 4 || part + partSize > devmode.data() + devmode.size()) std::abort();
    }
    return 0;
}
