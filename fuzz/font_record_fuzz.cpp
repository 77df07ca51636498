// A device-data font record over arbitrary bytes, as a damaged model's device data would hand
// it: the metrics block with its IFIMETRICS and kerning pairs, the text-output record and the
// width lookup of every code must stay within the record.

#include "render/engine/text/XLDeviceFonts.h"
#include "render/engine/text/XLFontQueries.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Codes of every kind: below, in and above the single-byte range, double-byte ones, the extremes.
constexpr DWORD kCodes[] = {0, 0x20, 0x41, 0x7F, 0xFF, 0x100, 0x8140, 0x8150, 0x889F, 0xA000, 0xFFFF};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x100000) return 0;
    // Exactly `size` bytes, so that a read past them is seen.
    const std::vector<BYTE> record(data, data + size);
    const auto n = static_cast<DWORD>(record.size());
    if (XLFontMetrics* m = XLBuildFontMetrics(nullptr, record.data(), n)) {
        const IFIMETRICS* ifi = XLFontIfi(m);
        plvfuzz::Check(ifi->cjThis <= kXLFontMetricsKernOffset - kXLFontMetricsIfiOffset);
        plvfuzz::Check(m->recordOffset + m->recordSize == m->totalSize);
        for (DWORD code : kCodes) (void)XLQueryGlyphWidths(&m->parser, code);
        const FD_KERNINGPAIR* pairs = XLFontKerningPairs(m);
        for (DWORD i = 0; pairs && i < m->kernCount; ++i) (void)pairs[i].fwdKern;
        XLFreeFontMetrics(m);
    }
    XLDeviceFontRecord out{};
    (void)XLBuildDeviceFontRecord(record.data(), n, u"Seed", 0, &out);
    if (n > 6) {
        XLGlyphMetricsParser parser{};
        if (XLParseGlyphMetrics(record.data() + 6, &parser, n - 6) == 0)
            for (DWORD code : kCodes) (void)XLQueryGlyphWidths(&parser, code);
    }
    return 0;
}
