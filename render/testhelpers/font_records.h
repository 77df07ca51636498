#pragma once
// Font records of the tests' own: the metrics header of a device-data font entry and the blocks
// it points to, every offset counted from the record's seventh byte.

#include "platform/types.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace plvrendertest {

struct CFontRecordShape
{
    int xres = 600, yres = 600;
    int ascent = 800, internalLeading = 0, externalLeading = 200;
    int italic = 0, underline = 0, strikeout = 0, weight = 400, charset = 0, pitch = 0x22;
    int average = 0, maximum = 600;
    int first = 32, last = 126, defaultChar = 0, breakChar = 0;
    std::string display = "Helvetica", family = "Helvetica", id = "2";
    // size, point size, orientation, master height, minimum scale, maximum scale, master units,
    // cap height, x-height, lower-case ascent, lower-case descent, slant, superscript offset,
    // subscript offset, superscript size, subscript size, underline offset, underline width,
    // four double underline values, strikeout offset, strikeout width, kerning pairs, tracks.
    std::array<int, 26> etm{240, 10,  0,   1000, 4,  32767, 1000, 718, 523, 718, 207, 0, -350,
                            150, 580, 580, -100, 50, 0,     0,    0,   0,   259, 50,  0, 0};
    std::vector<int> widths; // empty: no width table
    std::vector<std::array<int, 3>> kerning;
    // The double-byte width block; none unless `doubleByte` is set.
    bool doubleByte = false;
    std::vector<std::array<int, 3>> ranges; // first, last, width
    struct Indirect
    {
        int first, last;
        std::vector<int> widths;
    };
    std::vector<Indirect> indirect;
    std::vector<std::array<int, 2>> pairs; // code, width (sorted)
};

class CRecordBytes
{
public:
    std::vector<BYTE> b;
    void U8(int v) { b.push_back(static_cast<BYTE>(v)); }
    void U16(int v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(DWORD v)
    {
        U16(static_cast<int>(v & 0xFFFF));
        U16(static_cast<int>(v >> 16));
    }
    void Set32(size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); }
    DWORD Here() const { return static_cast<DWORD>(b.size() - 6); }
    void Text(const std::string& t)
    {
        b.insert(b.end(), t.begin(), t.end());
        U8(0);
    }
};

inline std::vector<BYTE> BuildFontRecord(const CFontRecordShape& s)
{
    CRecordBytes r;
    r.U16(0x100);
    r.U32(0);
    r.U16(0x80);
    r.U16(12);
    r.U16(s.yres);
    r.U16(s.xres);
    r.U16(s.ascent);
    r.U16(s.internalLeading);
    r.U16(s.externalLeading);
    r.U8(s.italic);
    r.U8(s.underline);
    r.U8(s.strikeout);
    r.U16(s.weight);
    r.U8(s.charset);
    r.U32(0);
    r.U8(s.pitch);
    r.U16(s.average);
    r.U16(s.maximum);
    r.U8(s.first);
    r.U8(s.last);
    r.U8(s.defaultChar);
    r.U8(s.breakChar);
    r.U16(0);
    r.b.resize(87, 0);
    r.Set32(45, r.Here());
    r.Text(s.display);
    r.Text(s.family);
    r.Set32(59, r.Here());
    for (int v : s.etm) r.U16(v);
    if (!s.widths.empty()) {
        r.Set32(63, r.Here());
        for (int w : s.widths) r.U16(w);
    }
    if (!s.kerning.empty()) {
        r.Set32(71, r.Here());
        r.U16(static_cast<int>(s.kerning.size()));
        for (const auto& k : s.kerning) {
            r.U8(k[0]);
            r.U8(k[1]);
            r.U16(k[2]);
        }
    }
    r.Set32(79, r.Here());
    r.Text(s.id);
    if (s.doubleByte) {
        const DWORD block = r.Here();
        r.Set32(83, block);
        r.U16(1);
        r.U32(0);
        const size_t offsets = r.b.size();
        r.U32(0);
        r.U32(0);
        r.U32(0);
        if (!s.ranges.empty()) {
            r.Set32(offsets, r.Here());
            r.U16(static_cast<int>(s.ranges.size()));
            for (const auto& g : s.ranges) {
                r.U16(g[0]);
                r.U16(g[1]);
                r.U16(g[2]);
            }
        }
        if (!s.indirect.empty()) {
            r.Set32(offsets + 4, r.Here());
            r.U32(0);
            r.U16(static_cast<int>(s.indirect.size()));
            std::vector<size_t> slots;
            for (const auto& g : s.indirect) {
                r.U16(g.first);
                r.U16(g.last);
                slots.push_back(r.b.size());
                r.U32(0);
            }
            for (size_t i = 0; i < s.indirect.size(); ++i) {
                r.Set32(slots[i], r.Here());
                for (int w : s.indirect[i].widths) r.U16(w);
            }
        }
        if (!s.pairs.empty()) {
            r.Set32(offsets + 8, r.Here());
            r.U16(static_cast<int>(s.pairs.size()));
            for (const auto& p : s.pairs) {
                r.U16(p[0]);
                r.U16(p[1]);
            }
        }
    }
    r.Set32(2, static_cast<DWORD>(r.b.size()));
    return r.b;
}

} // namespace plvrendertest
