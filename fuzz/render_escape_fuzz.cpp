// The renderer's escape dispatcher over arbitrary escapes: the code, the input and the size of
// the output come from the fuzzer, as an application on the device context would send them. The
// context is a bare one (no printer, no job, no settings model), so every handler meets the
// sizes and values it checks and nothing else. No handler may read or write beyond the buffers.
// The same input is read as a direct JPEG transfer record and as JPEG data, and sent as one of
// the UI plug-in's tag escapes to the plug-in PDEV of a DEVMODE whose driver extra is the input
// too, with or without document information, for a job the UI plug-in made or not.

#include "render/engine/XLPDEV.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/image/XLDirectJpeg.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/escape/CEscapeBase.h"
#include "render/shell/escape/escape_tags.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One tag escape (or QUERYESCSUPPORT) on a plug-in PDEV without a renderer: the public DEVMODE's
// driver extra holds the input, the core's part starts at a place the input chooses.
void SendTagEscape(BYTE flags, BYTE which, const std::vector<BYTE>& input, size_t outputSize)
{
    static constexpr DWORD kEscapes[] = {PESC_SEND_DATA, PESC_START_JOB,  PESC_QUERY_JOB,      PESC_OPEN_CAPTURE,
                                         PESC_SEND_CHUNK, PESC_VENDOR_DATA, kXLEscQuerySupport, 0x564B4200};
    const size_t extra = std::min<size_t>(input.size(), 0xFFFF - sizeof(DEVMODEW));
    std::vector<BYTE> devmode(sizeof(DEVMODEW) + extra, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(extra);
    if (extra) std::memcpy(devmode.data() + sizeof(DEVMODEW), input.data(), extra);
    COemPDEVUni pdev;
    pdev.m_createdJob = flags & 2 ? 1 : 0;
    pdev.m_jobState = (flags >> 2) & 3;
    if (flags & 16) pdev.SetDocumentInfo(std::make_unique<DocumentInfoUni>());
    DEVOBJ device{};
    device.pdevOEM = &pdev;
    device.pPublicDM = dm;
    // Sometimes a core part outside the DEVMODE, which the image must refuse.
    device.pOEMDM = flags & 32 ? devmode.data() : devmode.data() + sizeof(DEVMODEW) + (extra ? which % (extra + 1) : 0);
    SURFOBJ surface{};
    surface.dhpdev = &device;
    std::vector<BYTE> output(outputSize);
    // A query of its own bytes now and then, so that every query is reached.
    std::vector<BYTE> query = input;
    if ((flags & 64) && query.size() >= 8) query.resize(8);
    const LONG answer = CEscapeBase().Dispatch(&surface, kEscapes[which % 8], static_cast<ULONG>(query.size()),
                                               query.empty() ? nullptr : query.data(),
                                               static_cast<ULONG>(output.size()),
                                               output.empty() ? nullptr : output.data());
    plvfuzz::Check(answer >= -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6) return 0;
    std::uint16_t code = 0, outputSize = 0;
    std::memcpy(&code, data, 2);
    std::memcpy(&outputSize, data + 2, 2);
    const bool gate = data[4] & 1;
    // Codes near the families the renderer answers, most of the time.
    static constexpr ULONG kBases[] = {0, 4200, 20480};
    const ULONG escape = data[5] < 192 ? kBases[data[5] % 3] + (code % 72) : code;
    auto pdev = std::make_unique<XLPDEV>();
    pdev->leadingMagic = pdev->trailingMagic = kXLPDEVMagic;
    pdev->escapeState.gateOpen = gate ? 1 : 0;
    pdev->escapeState.protocolVersion = 0x2010000;
    pdev->escapeState.colorDevice = 1;
    pdev->docSettings.pagesPerSheet = 1;
    // Inputs and outputs are buffers of exactly their sizes, so that a read or write past them is seen.
    const std::vector<BYTE> input(data + 6, data + size);
    std::vector<BYTE> output(outputSize % 1024);
    (void)XLEscapeOnContext(pdev.get(), escape, static_cast<ULONG>(input.size()), input.empty() ? nullptr : input.data(),
                            static_cast<ULONG>(output.size()), output.empty() ? nullptr : output.data());
    XLFreeEscapeData(pdev.get());
    XLDirectRecord record{};
    if (XLParseDirectRecord(input.empty() ? nullptr : input.data(), static_cast<ULONG>(input.size()), &record) == 0) {
        // What the record hands out lies inside it.
        const BYTE* begin = input.data();
        plvfuzz::Check(record.piece >= begin && record.piece + record.pieceBytes <= begin + input.size());
    }
    (void)XLIsColorDirectJpeg(input.empty() ? nullptr : input.data(), static_cast<ULONG>(input.size()));
    DWORD components = 0;
    (void)XLJpegComponents(input.empty() ? nullptr : input.data(), static_cast<DWORD>(input.size()), &components);
    SendTagEscape(data[4], data[5], input, outputSize % 1024);
    return 0;
}
