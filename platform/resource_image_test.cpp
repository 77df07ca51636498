/*
 * Checks that images survive a build and a parse, that damaged ones are refused with the right
 * message, and that strings and ELF sections are found. The round trip, damage and truncation
 * tests all start from SampleImage(), which builds SampleItems(). The damage rows patch fixed byte
 * positions, so changing the order, names or data of the sample items shifts what they hit. The
 * section test reads a built module from disk and needs it to exist.
 */
#include "platform/resource_image.h"

#include "platform/testhelpers/resource_images.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Takes the length from the view, so a literal's terminator is not part of the data.
std::vector<BYTE> Bytes(std::string_view s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}

// Covers ids and names as both type and name, empty data, and lengths that need padding. Items 1
// and 3 differ only in language and data. The pool becomes TABLE at 0, CUSTOM at 12 and TABLE
// again at 26, 38 bytes in all.
std::vector<CResourceItem> SampleItems()
{
    return {
        {CResourceKey::Id(6), CResourceKey::Id(1), 0, {1, 0, 'A', 0}},
        {CResourceKey::Id(10), CResourceKey::Name(u"table"), 0x0409, Bytes("xyz")},
        {CResourceKey::Name(u"Custom"), CResourceKey::Id(7), 0, {}},
        {CResourceKey::Id(10), CResourceKey::Name(u"table"), 0, Bytes("neutral")},
    };
}

// The result is 183 bytes: 32 of header, 4 x 24 of directory, the pool from 128 to 166, then the
// data from 168. EXPECT is used because ASSERT can't return from a function that has a result.
std::vector<BYTE> SampleImage()
{
    std::vector<BYTE> image;
    std::string error;
    EXPECT_TRUE(PlvBuildResourceImage(SampleItems(), image, &error)) << error;
    return image;
}

// Uses memcpy since a position need not be aligned; the bytes land in host order, which must be
// little-endian to suit the format.
void SetU32(std::vector<BYTE>& b, size_t at, DWORD v)
{
    std::memcpy(b.data() + at, &v, 4);
}
void SetU16(std::vector<BYTE>& b, size_t at, WORD v)
{
    std::memcpy(b.data() + at, &v, 2);
}

// Offsets inside the image of SampleImage().
constexpr size_t kDir = 32, kEntry = 24;

TEST(PlvResourceImageTest, BuildsAndParsesBackEveryEntry)
{
    const auto items = SampleItems();
    const auto image = SampleImage();
    CResourceDirectory dir;
    std::string error;
    ASSERT_TRUE(PlvParseResourceImage(image, dir, &error)) << error;
    const auto& entries = dir.entries;
    ASSERT_EQ(entries.size(), items.size());
    // The parser keeps the order of the directory and the builder that of the items, so index i
    // means the same resource in both.
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dir.Find(items[i].type), entries[i].type);
        EXPECT_EQ(dir.Find(items[i].name), entries[i].name);
        EXPECT_EQ(entries[i].language, items[i].language);
        EXPECT_EQ(entries[i].offset % 4, 0u);
        const std::span<const BYTE> data(image.data() + entries[i].offset, entries[i].size);
        EXPECT_TRUE(plvtest::BytesEqual(data, items[i].data));
    }
    // Names are kept upper-case, once each, and compare without regard to case.
    EXPECT_EQ(dir.NameOf(entries[1].name), u"TABLE");
    // The two TABLE copies in the pool must come out as one index.
    EXPECT_EQ(entries[1].name, entries[3].name);
    EXPECT_EQ(dir.names.size(), 2u);
    EXPECT_EQ(dir.Find(CResourceKey::Name(u"cUsToM")), entries[2].type);
    // A name made of digits stays a name and is not taken for the id 1.
    EXPECT_FALSE(dir.Find(CResourceKey::Name(u"1")).has_value());
    EXPECT_FALSE(dir.Find(CResourceKey::Name(u"TABLES")).has_value());
    EXPECT_EQ(dir.Find(CResourceKey::Id(7)), (CResourceImageKey{7, 0}));
}

// A name that many entries share is held once, and the work of reading it is the work of
// reading the pool once: a library of about 1 MB whose 40,000 entries all name one string of
// 65,535 characters as their type and name.
TEST(PlvResourceImageTest, ReadsEachNameOnceHoweverManyEntriesNameIt)
{
    const std::vector<BYTE> image = plvtest::ResourceImageWithOneLongName(40000);
    // 40,000 entries of 24 bytes are 960,000 bytes, and the one name adds 2 + 2 x 65,535 =
    // 131,072.
    EXPECT_GT(image.size(), 1000000u);
    CResourceDirectory dir;
    std::string error;
    ASSERT_TRUE(PlvParseResourceImage(image, dir, &error)) << error;
    ASSERT_EQ(dir.entries.size(), 40000u);
    ASSERT_EQ(dir.names.size(), 1u);
    EXPECT_EQ(dir.names[0].size(), 65535u);
    for (const auto& e : dir.entries) {
        // Id 0 marks a named key, and index 0 is the single name.
        ASSERT_EQ(e.type, (CResourceImageKey{0, 0}));
        ASSERT_EQ(e.name, (CResourceImageKey{0, 0}));
    }
}

TEST(PlvResourceImageTest, RefusesToBuildDuplicatesAndEmptyNames)
{
    std::vector<BYTE> image;
    std::string error;
    auto items = SampleItems();
    // Differs from item 1 only in the case of the name, so the builder has to compare without
    // regard to case.
    items.push_back({CResourceKey::Id(10), CResourceKey::Name(u"TABLE"), 0x0409, {}});
    EXPECT_FALSE(PlvBuildResourceImage(items, image, &error));
    EXPECT_NE(error.find("share"), std::string::npos) << error;
    // A default key has neither an id nor a name.
    EXPECT_FALSE(PlvBuildResourceImage({{CResourceKey::Id(1), CResourceKey{}, 0, {}}}, image, &error));
}

// Each row damages a fresh sample in one way and names a piece of the expected message. The parser
// stops at its first failing check, so a row must leave everything checked earlier intact to reach
// its own.
TEST(PlvResourceImageTest, RejectsDamagedImages)
{
    struct Row
    {
        const char* name;
        std::function<void(std::vector<BYTE>&)> damage;
        const char* error;
    } rows[] = {
        {"bad magic", [](auto& b) { b[0] = 'X'; }, "magic"},
        {"newer version", [](auto& b) { SetU16(b, 8, 2); }, "version"},
        {"header size below 32", [](auto& b) { SetU16(b, 10, 16); }, "header size"},
        {"file size larger than the file", [](auto& b) { SetU32(b, 28, static_cast<DWORD>(b.size() + 4)); },
         "file size"},
        {"file size smaller than the file", [](auto& b) { b.push_back(0); }, "file size"},
        {"directory past the end", [](auto& b) { SetU32(b, 16, static_cast<DWORD>(b.size())); }, "directory"},
        {"entry count overflowing", [](auto& b) { SetU32(b, 12, 0xFFFFFFFF); }, "directory"},
        {"entry count one too many",
         [](auto& b) { SetU32(b, 12, static_cast<DWORD>((b.size() - kDir) / kEntry + 1)); }, "directory"},
        {"name pool past the end", [](auto& b) { SetU32(b, 24, 0xFFFFFF00); }, "pool"},
        {"data past the end",
         [](auto& b) { SetU32(b, kDir + 12, static_cast<DWORD>((b.size() + 3) & ~size_t{3})); }, "outside"},
        {"data offset and size wrapping 32 bits",
         [](auto& b) {
             // The sum is 0x10 in 32 bits, which would seem to lie inside the image. The offset is
             // a multiple of 4, so the alignment check lets it through to the range check.
             SetU32(b, kDir + 12, 0xFFFFFFF0);
             SetU32(b, kDir + 16, 0x20);
         },
         "outside"},
        {"data inside the header", [](auto& b) { SetU32(b, kDir + 12, 8); }, "outside"},
        {"unaligned data", [](auto& b) { SetU32(b, kDir + 12, 33); }, "aligned"},
        {"type id 0", [](auto& b) { SetU32(b, kDir, 0); }, "type or name"},
        {"name id above 65535", [](auto& b) { SetU32(b, kDir + 4, 0x10000); }, "type or name"},
        {"pooled name past the pool", [](auto& b) { SetU32(b, kDir + kEntry + 4, 0x80000000u | 0x7FFF); },
         "type or name"},
        {"pooled name longer than the pool",
         [](auto& b) {
             const DWORD pool = 0; // the first pooled name is at pool offset 0
             const size_t poolOffset = b[20] | (b[21] << 8);
             SetU16(b, poolOffset + pool, 0x7FFF);
         },
         "type or name"},
        {"a key inside a pooled name", [](auto& b) { SetU32(b, kDir + kEntry + 4, 0x80000000u | 2); },
         "type or name"},
        {"an empty pooled name", [](auto& b) { SetU16(b, b[20] | (b[21] << 8), 0); }, "type or name"},
        {"a pool that ends inside a name", [](auto& b) { SetU32(b, 24, (b[24] | (b[25] << 8)) - 2); },
         "type or name"},
        {"duplicate entries",
         [](auto& b) {
             // Entry 3 becomes a copy of entry 1 (same type, name and language).
             std::memcpy(b.data() + kDir + 3 * kEntry, b.data() + kDir + 1 * kEntry, 12);
         },
         "share"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto image = SampleImage();
        row.damage(image);
        CResourceDirectory dir;
        // Filled beforehand, so the test shows that a failed parse empties the directory and
        // doesn't merely leave it untouched.
        dir.entries.resize(1);
        dir.names.resize(1);
        std::string error;
        EXPECT_FALSE(PlvParseResourceImage(image, dir, &error));
        EXPECT_TRUE(dir.entries.empty());
        EXPECT_TRUE(dir.names.empty());
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

TEST(PlvResourceImageTest, RejectsEveryTruncation)
{
    const auto image = SampleImage();
    // Lengths below 32 fail as too short; from 32 on, the stored file size of 183 no longer
    // matches. No error string is passed, so the null case runs too.
    for (size_t n = 0; n < image.size(); ++n) {
        CResourceDirectory dir;
        EXPECT_FALSE(PlvParseResourceImage(std::span(image.data(), n), dir)) << "length " << n;
    }
}

TEST(PlvResourceImageTest, FindsStringsInBlocks)
{
    // "A", "", "BC", then a length that runs past the end of the block.
    const std::vector<BYTE> block = {1, 0, 'A', 0, 0, 0, 2, 0, 'B', 0, 'C', 0, 9, 0, 'D', 0};
    struct Row
    {
        const char* name;
        UINT index;
        std::optional<std::u16string> text;
    } rows[] = {
        {"first", 0, u"A"},
        {"empty", 1, u""},
        {"third", 2, u"BC"},
        {"length past the end", 3, std::nullopt},
        {"after the damage", 4, std::nullopt},
        {"index above 15", 16, std::nullopt},
    };
    // Index 3 finds the length 9 at offset 12 and would need 18 bytes where 2 remain. Index 4 has
    // to step over that same string, so it fails as well.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto s = PlvFindStringInBlock(block, row.index);
        // Presence is compared first, so that "empty" and "missing" stay different results.
        ASSERT_EQ(s.has_value(), row.text.has_value());
        if (!s) continue;
        // The text has no terminator, so the copy goes by the length.
        std::u16string got(s->length, u'\0');
        std::memcpy(got.data(), s->text, s->length * 2);
        EXPECT_EQ(got, *row.text);
    }
    // An empty block lacks even the first length.
    EXPECT_FALSE(PlvFindStringInBlock({}, 0).has_value());
}

TEST(PlvResourceImageTest, FindsTheResourceSectionOfItsTestObject)
{
    bool ok = false;
    const std::string file = plvtest::ReadHostFile(plvtest::BuiltProgram("modules/plvtestmod.dll"), &ok);
    ASSERT_TRUE(ok);
    const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(file.data()), file.size());
    const auto section = PlvFindElfSectionInBytes(bytes, kResourceElfSection);
    ASSERT_TRUE(section.has_value());
    CResourceDirectory dir;
    // The subspan stays within the file because PlvFindElfSectionInBytes has already checked the
    // range against it.
    EXPECT_TRUE(PlvParseResourceImage(bytes.subspan(section->offset, section->size), dir));
    EXPECT_FALSE(dir.entries.empty());
    EXPECT_FALSE(PlvFindElfSectionInBytes(bytes, ".no-such-section").has_value());
    // Cut short before the section headers, or not an ELF file at all: nothing.
    EXPECT_FALSE(PlvFindElfSectionInBytes(bytes.first(bytes.size() / 2), kResourceElfSection).has_value());
    // The temporary image lives until the whole expression is done, and the result holds offsets,
    // not pointers into it.
    EXPECT_FALSE(
        PlvFindElfSectionInBytes(std::span<const BYTE>(SampleImage()), kResourceElfSection).has_value());
}

} // namespace
