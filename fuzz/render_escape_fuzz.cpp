// The renderer's escape dispatcher over arbitrary escapes: the code, the input and the size of
// the output come from the fuzzer, as an application on the device context would send them. The
// context is a bare one (no printer, no job, no settings model), so every handler meets the
// sizes and values it checks and nothing else. No handler may read or write beyond the buffers.
// The same input is read as a direct JPEG transfer record and as JPEG data.

#include "render/engine/XLPDEV.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/image/XLDirectJpeg.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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
    return 0;
}
