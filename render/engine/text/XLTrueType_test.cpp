#include "render/engine/text/XLTrueType.h"

#include "render/testhelpers/pclxl_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace xltruetypetest {

// The small faces of the fuzz seeds: glyph 0 empty, 1 a triangle, 2 a composite of glyph 1
// twice, 3 a composite of glyph 2; "maxp" declares a component depth of 2. The collection holds
// the same face under the full name "Seed Face".
std::vector<BYTE> Seed(const char* name)
{
    return plvrendertest::ReadFileBytes(std::string(PLV_SOURCE_DIR) + "/fuzz/corpus/truetype/" + name);
}

void Put16(std::vector<BYTE>& b, size_t at, unsigned v)
{
    b[at] = BYTE(v >> 8);
    b[at + 1] = BYTE(v);
}

void Put32(std::vector<BYTE>& b, size_t at, unsigned v)
{
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}

// The directory entry of `tag` in a plain face.
size_t Entry(const std::vector<BYTE>& b, const char* tag)
{
    const size_t count = (b[4] << 8) | b[5];
    for (size_t i = 0; i < count; ++i)
        if (std::string(b.begin() + long(12 + 16 * i), b.begin() + long(16 + 16 * i)) == tag) return 12 + 16 * i;
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

size_t TableAt(const std::vector<BYTE>& b, const char* tag)
{
    const size_t e = Entry(b, tag);
    return (size_t(b[e + 8]) << 24) | (size_t(b[e + 9]) << 16) | (size_t(b[e + 10]) << 8) | b[e + 11];
}

int Scan(const std::vector<BYTE>& b, XLFontTables* t, const WCHAR* face = u"Seed Face")
{
    return XLScanFontFile(b.data(), DWORD(b.size()), face, t);
}

TEST(XLTrueTypeTest, ReadsFacesGlyphsMetricsAndComponents)
{
    const std::vector<BYTE> plain = Seed("composite.ttf");
    XLFontTables t{};
    ASSERT_EQ(Scan(plain, &t), 0);
    EXPECT_EQ(t.sfntVersion, 0x00010000u);
    EXPECT_EQ(t.glyphCount, 4);
    EXPECT_EQ(t.hMetricCount, 2);
    EXPECT_EQ(t.componentDepth, 2);
    DWORD length = 0;
    EXPECT_EQ(XLFindTable(&t, XLTag("cvt "), &length, nullptr), 0);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(XLFindTable(&t, XLTag("prep"), &length, nullptr), -1);
    // Glyph 0 is empty, 1 simple, 2 composite; past the count there is none.
    const BYTE* data = nullptr;
    bool composite = true;
    ASSERT_EQ(XLLocateGlyph(&t, 0, &data, &length, &composite), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(composite);
    ASSERT_EQ(XLLocateGlyph(&t, 1, &data, &length, &composite), 0);
    EXPECT_FALSE(composite);
    ASSERT_EQ(XLLocateGlyph(&t, 3, &data, &length, &composite), 0);
    EXPECT_TRUE(composite);
    EXPECT_EQ(XLLocateGlyph(&t, 4, &data, &length, &composite), -1);
    // Components of components, in order.
    std::vector<WORD> components;
    ASSERT_EQ(XLCollectComponents(&t, data, length, &components), 0);
    EXPECT_EQ(components, (std::vector<WORD>{2, 1, 1}));
    // Metrics: own pairs below the count, then the last advance with the bearing array.
    struct Metric
    {
        WORD glyph, advance;
        SHORT bearing;
    };
    for (const Metric m : {Metric{0, 500, 0}, Metric{1, 600, 10}, Metric{2, 600, 5}, Metric{3, 600, 6}}) {
        WORD advance = 0;
        SHORT bearing = 0;
        ASSERT_EQ(XLGetHMetrics(&t, m.glyph, &advance, &bearing), 0) << m.glyph;
        EXPECT_EQ(advance, m.advance) << m.glyph;
        EXPECT_EQ(bearing, m.bearing) << m.glyph;
    }
    // The collection's face is found by its full name only.
    const std::vector<BYTE> collection = Seed("collection.ttc");
    XLFontTables c{};
    ASSERT_EQ(Scan(collection, &c), 0);
    EXPECT_EQ(c.sfntVersion, kXLTagCollection);
    EXPECT_EQ(c.glyphCount, 4);
    EXPECT_EQ(Scan(collection, &c, u"Seed Fac"), -1);
    EXPECT_EQ(Scan(collection, &c, u"Seed Face and more"), -1);
    EXPECT_EQ(XLTableChecksum(reinterpret_cast<const BYTE*>("\x01\x02\x03\x04\x05"), 5), 0x01020304u + 0x05000000u);
}

// Damaged faces are refused where they are damaged, never read past.
TEST(XLTrueTypeTest, DamagedFacesAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(std::vector<BYTE>&)> damage;
        int scan;          // the table scan's answer
        WORD glyph;        // then this glyph is located
        int locate;
        int components;    // and, when composite, its components walked
    };
    const std::vector<Case> cases = {
        {"the directory runs past the file", [](std::vector<BYTE>& b) { Put16(b, 4, 200); }, -1, 0, 0, 0},
        {"a table runs past the file",
         [](std::vector<BYTE>& b) { Put32(b, Entry(b, "glyf") + 12, unsigned(b.size())); }, -1, 0, 0, 0},
        {"no hhea", [](std::vector<BYTE>& b) { b[Entry(b, "hhea")] = 'x'; }, -1, 0, 0, 0},
        {"a short maxp", [](std::vector<BYTE>& b) { Put32(b, Entry(b, "maxp") + 12, 4); }, -1, 0, 0, 0},
        {"a loca offset past glyf",
         [](std::vector<BYTE>& b) { Put16(b, TableAt(b, "loca") + 4, 0x7FFF); }, 0, 1, -1, 0},
        {"offsets that run backwards",
         [](std::vector<BYTE>& b) { Put16(b, TableAt(b, "loca") + 2, 30); }, 0, 1, -1, 0},
        {"a glyph index beyond loca",
         [](std::vector<BYTE>& b) { Put16(b, TableAt(b, "maxp") + 4, 60); }, 0, 40, -1, 0},
        {"a composite that names itself",
         [](std::vector<BYTE>& b) {
             // Glyph 3's one component becomes glyph 3.
             const size_t loca = TableAt(b, "loca"), glyf = TableAt(b, "glyf");
             const size_t at = glyf + 2 * ((b[loca + 6] << 8) | b[loca + 7]);
             Put16(b, at + 12, 3);
         },
         0, 3, 0, -1},
        {"a component past the glyphs",
         [](std::vector<BYTE>& b) {
             const size_t loca = TableAt(b, "loca"), glyf = TableAt(b, "glyf");
             Put16(b, glyf + 2 * ((b[loca + 4] << 8) | b[loca + 5]) + 12, 9);
         },
         0, 2, 0, -1},
        {"a component record cut short",
         [](std::vector<BYTE>& b) {
             // Glyph 2's last component says more follow.
             const size_t loca = TableAt(b, "loca"), glyf = TableAt(b, "glyf");
             const size_t at = glyf + 2 * ((b[loca + 4] << 8) | b[loca + 5]);
             Put16(b, at + 16, 0x0022);
         },
         0, 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> b = Seed("composite.ttf");
        c.damage(b);
        // The face in a block of exactly its size, so that the sanitizer sees a read past it.
        std::vector<BYTE> exact(b);
        exact.shrink_to_fit();
        XLFontTables t{};
        ASSERT_EQ(Scan(exact, &t), c.scan);
        if (c.scan != 0) continue;
        const BYTE* data = nullptr;
        DWORD length = 0;
        bool composite = false;
        ASSERT_EQ(XLLocateGlyph(&t, c.glyph, &data, &length, &composite), c.locate);
        if (c.locate != 0) continue;
        ASSERT_TRUE(composite);
        std::vector<WORD> components;
        EXPECT_EQ(XLCollectComponents(&t, data, length, &components), c.components);
        EXPECT_LE(components.size(), size_t(kXLMaxComponents));
    }
}

// A composite glyph sent with its own metrics loses the flag that would take them from a
// component, in every record and nothing else; a record cut short is refused.
TEST(XLTrueTypeTest, ComponentMetricsFlagsAreCleared)
{
    // The header, a record of word arguments that says more follow and gives its metrics, then
    // one of byte arguments and a scale that gives them too, then two bytes of instructions.
    const std::vector<BYTE> glyph = {0xFF, 0xFF, 0, 1, 0, 2, 0, 3, 0, 4,
                                     0x02, 0x21, 0, 1, 0x12, 0x34, 0x56, 0x78,
                                     0x03, 0x08, 0, 2, 0x05, 0x06, 0x40, 0x00,
                                     0xAB, 0xCD};
    std::vector<BYTE> sent = glyph;
    ASSERT_EQ(XLClearComponentMetrics(sent.data(), DWORD(sent.size())), 0);
    std::vector<BYTE> expected = glyph;
    expected[10] = 0x00;
    expected[18] = 0x01;
    EXPECT_EQ(sent, expected);
    // Cleared again, it stays as it is.
    ASSERT_EQ(XLClearComponentMetrics(sent.data(), DWORD(sent.size())), 0);
    EXPECT_EQ(sent, expected);
    for (const DWORD cut : {DWORD(12), DWORD(17), DWORD(25)}) {
        SCOPED_TRACE(cut);
        std::vector<BYTE> shortGlyph(glyph.begin(), glyph.begin() + cut);
        shortGlyph.shrink_to_fit();
        EXPECT_EQ(XLClearComponentMetrics(shortGlyph.data(), cut), -1);
    }
    EXPECT_EQ(XLClearComponentMetrics(sent.data(), 9), -1);
}

} // namespace xltruetypetest
