// Feeds bytes as a BMP file to the stamp painters' reader, with and without greying, at two
// densities. A bitmap it gives must be the packed form it promises: its header's colour count,
// image size and rows of the file's own format within the block. A read out of bounds is a
// finding.
#include "ui/docevent/stamps/stamp_painters.h"

#include "platform/gdi.h"
#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const auto& [grey, density] : {std::pair{0, 100}, {1, 37}}) {
        HGLOBAL block = Zqpf::ReadBitmapBytes(data, size, grey, static_cast<WORD>(density));
        if (!block) continue;
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
        BITMAPINFOHEADER header{};
        std::memcpy(&header, bytes, sizeof header);
        const uint64_t rows =
            header.biHeight < 0 ? uint64_t(-int64_t(header.biHeight)) : uint64_t(header.biHeight);
        const uint64_t stride = (uint64_t(header.biBitCount) * uint64_t(header.biWidth) + 31) / 32 * 4;
        if (header.biSize != 40 || header.biClrUsed > 256 || header.biWidth < 1 ||
            rows == 0 || stride * rows != header.biSizeImage)
            std::abort();
        // Touch every byte the block holds: a block shorter than its header says is a finding.
        volatile BYTE sum = 0;
        const size_t total = sizeof header + size_t(header.biClrUsed) * 4 + header.biSizeImage;
        for (size_t i = 0; i < total; ++i) sum = static_cast<BYTE>(sum + bytes[i]);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return 0;
}
