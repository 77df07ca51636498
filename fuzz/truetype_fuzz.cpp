// The TrueType reading of a font download over arbitrary bytes, as a damaged font file would
// reach it: the table scan (of a plain file or a collection's face), the location of every
// glyph, its metrics, the walk of composite glyphs and the clearing of their metrics flags must stay
// within the file and end.

#include "render/engine/text/XLTrueType.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu) return 0;
    // The engine hands its own copy of the file: exactly `size` bytes, so that a read past them
    // is seen.
    const std::vector<BYTE> file(data, data + size);
    XLFontTables tables{};
    if (XLScanFontFile(file.data(), static_cast<DWORD>(file.size()), u"Seed Face", &tables) != 0) return 0;
    int kept = 0;
    while (kept < kXLMaxFontTables && tables.tables[kept].tag != kXLTagEnd) {
        const XLFontTable& t = tables.tables[kept++];
        plvfuzz::Check(t.data >= file.data() && t.data + t.length <= file.data() + file.size());
        (void)XLTableChecksum(t.data, t.length);
    }
    plvfuzz::Check(tables.tables[kept].tag == kXLTagEnd);
    const unsigned glyphs = tables.glyphCount < 2048u ? tables.glyphCount : 2048u;
    for (unsigned g = 0; g <= glyphs; ++g) {
        const BYTE* glyph = nullptr;
        DWORD length = 0;
        bool composite = false;
        WORD advance = 0;
        SHORT bearing = 0;
        (void)XLGetHMetrics(&tables, static_cast<WORD>(g), &advance, &bearing);
        if (XLLocateGlyph(&tables, static_cast<WORD>(g), &glyph, &length, &composite) != 0) continue;
        plvfuzz::Check(g < tables.glyphCount && (length == 0 || (glyph >= file.data() && glyph + length <= file.data() + file.size())));
        if (!composite) continue;
        std::vector<WORD> components;
        (void)XLCollectComponents(&tables, glyph, length, &components);
        plvfuzz::Check(components.size() <= static_cast<size_t>(kXLMaxComponents));
        for (WORD c : components) plvfuzz::Check(c < tables.glyphCount);
        // The copy sent as character data loses only the metrics flag of its records.
        std::vector<BYTE> sent(glyph, glyph + length);
        (void)XLClearComponentMetrics(sent.data(), length);
        for (DWORD i = 0; i < length; ++i) plvfuzz::Check(((sent[i] ^ glyph[i]) & ~0x02) == 0);
    }
    return 0;
}
