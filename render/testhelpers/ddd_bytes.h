/*
 * A test fills a CFixture and calls Build, which writes two byte vectors opening with the same
 * header and fields. The ddd vector alone then gets the directory and index tables, and its
 * entries lead to node records in either vector. The Put helpers append at the end, so the order
 * of their calls is the layout of the bytes.
 */
#pragma once
// Small device data files written byte by byte for the reader's tests (independent of the
// project's compiler): a header, the fixed fields, the directory with its index tables and the
// node records, each piece as the format lays it down.

#include <cstdint>
#include <string>
#include <vector>

namespace plvrendertest {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
}
// Low byte first: 0x1234 is appended as 34 12, and bits above the sixteenth are dropped.
inline void Put16(Bytes& b, uint32_t v)
{
    Put8(b, v);
    Put8(b, v >> 8);
}
inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v);
    Put16(b, v >> 16);
}
// A text field: complemented ANSI.
inline Bytes Complemented(const std::string& text)
{
    Bytes b;
    for (char c : text) b.push_back(static_cast<uint8_t>(~static_cast<uint8_t>(c)));
    return b;
}
// A text field: a string reference.
inline Bytes Reference(uint16_t library, uint16_t id)
{
    Bytes b = {'R'};
    Put16(b, library);
    Put16(b, id);
    Put8(b, 0);
    return b;
}
// The length counts the stored bytes and has 16 bits, so a text must stay below 65536 bytes to
// match it.
inline void PutText(Bytes& b, const Bytes& text)
{
    Put16(b, static_cast<uint32_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
}

struct CFixtureNode
{
    // Must be 3 to 25, the types in Build's `order`; a node of another type would be written but
    // get no index entry.
    int type;
    uint16_t key;
    bool inDdd;
    Bytes body; // after the skipped 32 bits and the key
};

// Both files of a data set.
struct CFixture
{
    std::string version = "V:1.02.0034";
    uint32_t revision = 0x500;
    std::vector<uint16_t> field27 = {600, 1200};
    std::vector<Bytes> field28 = {Complemented("Fixture")};
    std::vector<std::string> libraries = {"PLVDDTEST.DLL"};
    std::vector<CFixtureNode> nodes;

    // The revision is stored high byte first, unlike the Put helpers' numbers: 0x500 becomes 00 00
    // 05 00 at offset 92. The version starts at 64, so it has room for 28 characters before the
    // revision overwrites it.
    Bytes Header() const
    {
        Bytes h(224, 0);
        const std::string title = "fixture";
        std::copy(title.begin(), title.end(), h.begin());
        std::copy(version.begin(), version.end(), h.begin() + 64);
        h[92] = static_cast<uint8_t>(revision >> 24);
        h[93] = static_cast<uint8_t>(revision >> 16);
        h[94] = static_cast<uint8_t>(revision >> 8);
        h[95] = static_cast<uint8_t>(revision);
        const std::string model = "Fixture Model";
        std::copy(model.begin(), model.end(), h.begin() + 96);
        return h;
    }

    // Fields 3 to 41 with their default records and the three lists.
    Bytes Fields() const
    {
        // Indexed by field number. A row with a 0 in either place is written as a 16-bit zero,
        // otherwise its second number is a count of zero bytes: field 14 takes two bytes, field 15
        // four. Fields 27, 28 and 35 are caught earlier and written from their lists.
        static const int shapes[42][2] = {
            {1, 4}, {1, 2}, {1, 4}, {0, 2}, {1, 2}, {1, 1}, {1, 4}, {1, 1}, {1, 4}, {1, 4}, {1, 2},
            {1, 4}, {1, 4}, {1, 0}, {0, 1}, {1, 4}, {1, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
            {1, 0}, {1, 1}, {1, 2}, {1, 2}, {1, 4}, {0, 2}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
            {1, 0}, {0, 2}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 4}, {1, 2}, {1, 2}};
        Bytes rest;
        for (int f = 3; f < 42; ++f) {
            if (f == 27) {
                Put16(rest, static_cast<uint32_t>(field27.size()));
                for (uint16_t v : field27) Put16(rest, v);
            } else if (f == 28) {
                Put16(rest, static_cast<uint32_t>(field28.size()));
                for (const Bytes& t : field28) PutText(rest, t);
            } else if (f == 35) {
                Put16(rest, static_cast<uint32_t>(libraries.size()));
                for (const std::string& l : libraries) PutText(rest, Complemented(l));
            } else if (shapes[f][0] == 0 || shapes[f][1] == 0) {
                Put16(rest, 0);
            } else {
                for (int i = 0; i < shapes[f][1]; ++i) Put8(rest, 0);
            }
        }
        Bytes b;
        // The size covers only the fields, not the ten bytes written before them, which is why
        // `rest` is built first.
        Put32(b, static_cast<uint32_t>(rest.size()));
        Put16(b, 0);
        Put32(b, 0);
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    }

    // Node offsets are known only once the records are appended, so the tables are first reserved
    // as zeros and filled in by the last loop. Earlier contents of both vectors are replaced.
    void Build(Bytes& ddd, Bytes& cdd) const
    {
        // The position here is the directory slot: type 17 has slot 4 and type 7 slot 5.
        static const int order[23] = {3,  4,  5,  6,  17, 7,  8,  9,  10, 11, 12, 13,
                                      14, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25};
        cdd = Header();
        const Bytes fields = Fields();
        cdd.insert(cdd.end(), fields.begin(), fields.end());
        ddd = Header();
        ddd.insert(ddd.end(), fields.begin(), fields.end());
        const size_t directory = ddd.size();
        // Each slot has seven bytes, with the table's offset in the last four; the first three
        // stay 0.
        ddd.resize(directory + 23 * 7, 0);
        std::vector<size_t> tables(23, 0);
        for (int t = 0; t < 23; ++t) {
            size_t count = 0;
            for (const CFixtureNode& n : nodes) count += n.type == order[t];
            // A type without nodes keeps offset 0, which the last loop takes as "no table"; a real
            // table cannot start there, as the header comes first.
            if (!count) continue;
            tables[t] = ddd.size();
            // Must run before the table's first bytes are appended, while the size of `ddd` is
            // still the table's start.
            for (int i = 0; i < 4; ++i)
                ddd[directory + 7 * t + 3 + i] = static_cast<uint8_t>(ddd.size() >> (8 * i));
            Put32(ddd, 0);
            Put16(ddd, static_cast<uint32_t>(count));
            ddd.resize(ddd.size() + 7 * count, 0);
        }
        std::vector<uint32_t> offsets;
        for (const CFixtureNode& n : nodes) {
            Bytes& file = n.inDdd ? ddd : cdd;
            // Counted within the node's own file and taken before the 32 filler bits, not at the
            // key.
            offsets.push_back(static_cast<uint32_t>(file.size()));
            Put32(file, 0xDEADBEEF);
            Put16(file, n.key);
            file.insert(file.end(), n.body.begin(), n.body.end());
        }
        for (int t = 0; t < 23; ++t) {
            if (!tables[t]) continue;
            // Skips the table's 32-bit zero and its 16-bit count; the entries start at 6, 13, 20
            // and so on.
            size_t at = tables[t] + 6;
            for (size_t i = 0; i < nodes.size(); ++i) {
                // Entries keep the order of `nodes` and are not sorted by key, so a test that
                // needs sorted keys must add its nodes that way.
                if (nodes[i].type != order[t]) continue;
                // Tells which file the offset belongs to: 2 for ddd, 0 for cdd.
                ddd[at] = nodes[i].inDdd ? 2 : 0;
                ddd[at + 1] = static_cast<uint8_t>(nodes[i].key);
                ddd[at + 2] = static_cast<uint8_t>(nodes[i].key >> 8);
                for (int b = 0; b < 4; ++b) ddd[at + 3 + b] = static_cast<uint8_t>(offsets[i] >> (8 * b));
                at += 7;
            }
        }
    }
};

// A range node's body.
inline Bytes RangeBody(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    // Always eight bytes: 1, 2, 3, 4 gives 01 00 02 00 03 00 04 00.
    Bytes body;
    for (uint16_t v : {a, b, c, d}) Put16(body, v);
    return body;
}

} // namespace plvrendertest
