/*
 * These tests build compiled images from description text, encode them to bytes and check the
 * layout down to single offsets, then take them back through Decode, Load and the tree. Text goes
 * through Parse into a CDxdTree, a CDxdImage is built from that tree, and Encode or Write turns
 * the image into its stored form. Images are compared field by field with SameContent or as tree
 * dumps with DumpOfImage. The rejection tests start from a valid encoding and patch bytes in
 * place, so their numeric offsets depend on the header, entry and string-table layout that the
 * first test spells out. Tests that touch files first create the host folder behind C:\m.
 */
#include "framework/description/CDxdImage.h"

#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdTree.h"
#include "framework/description/tree_dump.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Zqpf::CDxdImage;
using Zqpf::CDxdTree;
using EKind = CDxdImage::EKind;
using Bytes = std::vector<BYTE>;

// The span only views the bytes of the text, so the text must outlive it. The length comes from
// the view and not from a NUL, which lets binary data with zero bytes pass through whole.
std::span<const BYTE> Span(std::string_view text)
{
    return {reinterpret_cast<const BYTE*>(text.data()), text.size()};
}

// A tree parsed from `text` as the file C:\m\test.dxd.
std::unique_ptr<CDxdTree> Parse(std::string_view text)
{
    // LoadText takes the path beside the bytes, so no file of that name has to exist for these
    // tests.
    auto tree = std::make_unique<CDxdTree>();
    tree->LoadText(Span(text), u"C:\\m\\test.dxd");
    return tree;
}

// A failed encoding is recorded as a test failure with the image's own error text, but the helper
// still returns whatever the vector then holds. Tests that expect Encode to fail call the method
// directly instead.
Bytes Encode(const CDxdImage& image, EKind kind, DWORD stamp)
{
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(image.Encode(kind, stamp, &bytes, &error)) << error;
    return bytes;
}

// Reads a little-endian 16-bit field: the bytes 2C 00 at offset 14 give 0x002C, the header size
// 44. There is no range check, so `at + 1` must lie inside the vector.
WORD U16(const Bytes& b, size_t at)
{
    return static_cast<WORD>(b[at] | b[at + 1] << 8);
}

DWORD U32(const Bytes& b, size_t at)
{
    // The top byte is widened to DWORD before the shift because a BYTE promotes to a signed int,
    // and a value of 0x80 or more shifted by 24 would reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}

// Overwrites two bytes in place, low byte first, and never grows the vector.
void Put16(Bytes& b, size_t at, WORD v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

// The counterpart of U32: 0x15555556 is stored as 56 55 55 15. The four bytes must already exist.
void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// The dump of the tree that an image gives when it is merged into an empty tree.
std::string DumpOfImage(const CDxdImage& image)
{
    CDxdTree tree;
    tree.BuildFromImage(image, 0);
    return Zqpf::DumpTree(tree.GetRoot());
}

// Every entry and string of two images agree.
::testing::AssertionResult SameContent(const CDxdImage& a, const CDxdImage& b)
{
    // The counts are compared first so that the loops below can use the bounds of `a` for both
    // images. Magic and stamp are left out on purpose of the comparison, since a built image and
    // its loaded cache form differ in exactly those.
    if (a.GetEntryCount() != b.GetEntryCount() || a.GetStringCount() != b.GetStringCount() ||
        a.GetPoolSize() != b.GetPoolSize())
        return ::testing::AssertionFailure() << "counts differ";
    for (DWORD i = 0; i < a.GetEntryCount(); ++i) {
        // The block index is compared too, so two images with the same entries but a different
        // nesting do not count as equal.
        const auto &x = a.GetEntry(i), &y = b.GetEntry(i);
        if (x.keyword != y.keyword || x.value != y.value || x.keywordHash != y.keywordHash ||
            x.valueHash != y.valueHash || x.block != y.block)
            return ::testing::AssertionFailure() << "entry " << i << " differs";
    }
    for (DWORD n = 0; n < a.GetStringCount(); ++n) {
        if (a.GetStringView(n) != b.GetStringView(n))
            return ::testing::AssertionFailure() << "string " << n << " differs";
    }
    return ::testing::AssertionSuccess();
}

std::string SampleModelPath()
{
    return std::string(PLV_SOURCE_DIR) + "/models/aurora_c4530/AURC4530.dxd";
}

// The checked-in dump is the reference for the sample model. A file that can't be read is reported
// here, so that it isn't mistaken for a model with an empty dump.
std::string SampleModelDump()
{
    bool ok = false;
    std::string dump = plvtest::ReadHostFile(std::string(PLV_TESTDATA_DIR) + "/sample_model.dump", &ok);
    EXPECT_TRUE(ok);
    return dump;
}

// The example of the format: one top-level entry "*A: x" and nothing else.
TEST(CDxdImageTest, BuildsTheSmallestImageFieldByField)
{
    // The colon belongs to the keyword, so the text yields the strings "*A:" and "x". The three
    // entries are the count entry, the one real entry and the list end.
    const CDxdImage image(*Parse("*A: x\n"));
    EXPECT_EQ(image.GetEntryCount(), 3u);
    EXPECT_EQ(image.GetStringCount(), 3u);
    // The pool counts the terminators: "*A:" takes 4 bytes and "x" takes 2. The total is 44 for
    // the header, 3 * 12 for entries, 3 * 4 for string slots and 6 for the pool, which makes 98.
    EXPECT_EQ(image.GetPoolSize(), 6u);
    EXPECT_EQ(image.GetTotalSize(), 98u);
    EXPECT_STREQ(image.GetString(1), "*A:");
    EXPECT_STREQ(image.GetString(2), "x");
    EXPECT_STREQ(image.GetString(0), "") << "string 0 reads as the empty text";
    EXPECT_STREQ(image.GetString(3), "") << "beyond the table";
    EXPECT_EQ(image.GetMagic(), CDxdImage::kMagicBuilt);
    EXPECT_EQ(image.GetStamp(), 0u);

    // The explicit length 98 is needed because the bytes contain zeros, and a plain C string would
    // end at the first one. The literal is split before "BDXD" because B and D are hex digits and
    // would otherwise be read as part of the preceding \x00 escape.
    const std::string golden(
        // header: marker, reserved, "BDXD", stamp 0, version 1, header size 44, total 98,
        // 3 entries, 3 string slots, reserved, pool 6, offsets 44, 80, 92
        "\x00\x00\x00\x00"
        "BDXD"
        "\x00\x00\x00\x00"
        "\x01\x00\x2c\x00"
        "\x62\x00\x00\x00"
        "\x03\x00\x00\x00"
        "\x03\x00\x00\x00"
        "\x06\x00\x00\x00"
        "\x2c\x00\x00\x00"
        "\x50\x00\x00\x00"
        "\x5c\x00\x00\x00"
        // entry 0 (the count), entry 1 ("*A:" = 1, "x" = 2, hashes 0x2A4D and 0x0078), list end
        "\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00"
        "\x01\x00\x02\x00\x4d\x2a\x78\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        // string offsets: the count, then 0 and 4; the pool
        "\x03\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00"
        "*A:\x00x\x00",
        98);
    EXPECT_TRUE(plvtest::BytesEqual(Encode(image, EKind::Description, 0), Span(golden)));

    // The cache form differs in magic and stamp only.
    Bytes cache = Encode(image, EKind::Cache, 0xA1B2C3D4);
    // The magic lies at offset 4 and the stamp at offset 8. Once both are patched back to the
    // values of the description form, the remaining bytes have to equal the golden ones.
    EXPECT_EQ(U32(cache, 4), CDxdImage::kMagicCache);
    EXPECT_EQ(U32(cache, 8), 0xA1B2C3D4u);
    Put32(cache, 4, CDxdImage::kMagicBuilt);
    Put32(cache, 8, 0);
    EXPECT_TRUE(plvtest::BytesEqual(cache, Span(golden)));
}

// Checks that the string table is sorted and free of duplicates, and that entries refer to strings
// by their index in it. The four lines of text hold seven distinct strings, and with slot 0 the
// count is 8.
TEST(CDxdImageTest, StoresEachStringOnceInByteOrder)
{
    // "*A:" is keyword and value; "" sorts first; bytes above 127 sort after ASCII.
    const CDxdImage image(*Parse("*B: *A:\n*A: \xC3\xA9\n*C:\n*D: Z\n"));
    // The first element only stands in for slot 0, which is why the loop starts at 1. The second
    // is the real empty string, present because "*C:" has no value.
    const std::vector<std::string> strings = {"", "", "*A:", "*B:", "*C:", "*D:", "Z", "\xC3\xA9"};
    // The sizes must agree before the loop runs, since it indexes the image by the positions of
    // this list.
    ASSERT_EQ(image.GetStringCount(), strings.size());
    for (DWORD n = 1; n < strings.size(); ++n) {
        EXPECT_EQ(image.GetStringView(n), strings[n]) << n;
        EXPECT_EQ(image.GetStringLength(n), strings[n].size()) << n;
    }
    // Entry 1 is "*B: *A:", the first line of the text: entries keep the order of the text while
    // strings are sorted. Its value 2 is the same string index that the next line uses as its
    // keyword.
    EXPECT_EQ(image.GetEntry(1).keyword, 3u);
    EXPECT_EQ(image.GetEntry(1).value, 2u);
    EXPECT_EQ(image.GetEntry(3).value, 1u) << "the empty value is string 1";
    EXPECT_EQ(image.GetEntry(1).valueHash, CDxdImage::HashString("*A:"));
}

// Lists lie breadth-first; an empty block is a list that holds only its list end.
TEST(CDxdImageTest, LaysOutListsBreadthFirst)
{
    const CDxdImage image(*Parse("*F: a {\n*O: 1 {\n*X: y\n}\n*E: e {}\n}\n*G: g\n"));
    // A block of 0 means that the entry has no block at all. That keeps "*G: g" (0) apart from
    // "*E: e {}" (9), whose block exists and holds just the list end at 9.
    struct Row
    {
        DWORD index;
        const char* keyword;
        const char* value;
        DWORD block;
    } rows[] = {
        {1, "*F:", "a", 4}, {2, "*G:", "g", 0}, {3, "", "", 0}, {4, "*O:", "1", 7}, {5, "*E:", "e", 9},
        {6, "", "", 0},     {7, "*X:", "y", 0}, {8, "", "", 0}, {9, "", "", 0},
    };
    ASSERT_EQ(image.GetEntryCount(), 10u);
    EXPECT_EQ(image.GetEntry(0).block, 10u) << "entry 0 holds the count";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_STREQ(image.GetKeyword(row.index), row.keyword);
        EXPECT_STREQ(image.GetValue(row.index), row.value);
        EXPECT_EQ(image.GetEntry(row.index).block, row.block);
    }
    EXPECT_TRUE(image.IsListEnd(9)) << "E's empty block";
    EXPECT_TRUE(image.IsListEnd(10)) << "beyond the table";
    EXPECT_EQ(DumpOfImage(image),
              "*F: \"a\" {\n  *O: \"1\" {\n    *X: \"y\"\n  }\n  *E: \"e\" {}\n}\n*G: \"g\"\n");

    const CDxdImage empty(*Parse(""));
    EXPECT_EQ(empty.GetEntryCount(), 2u) << "entry 0 and the top-level list end";
    // Header 44, two entries of 12 bytes and one string slot of 4 bytes give 72. The pool is
    // empty, as no string is stored.
    EXPECT_EQ(empty.GetTotalSize(), 44u + 24 + 4);
    CDxdImage decoded;
    // A null error pointer is accepted for callers that need only the result.
    ASSERT_TRUE(
        CDxdImage::Decode(Encode(empty, EKind::Description, 0), EKind::Description, &decoded, nullptr));
    EXPECT_EQ(DumpOfImage(decoded), "");
}

// The sample model compiles, goes to a cache file and comes back with every entry and string.
TEST(CDxdImageTest, SampleModelSurvivesTheCacheFile)
{
    const CDxdTree tree(PlvWindowsPath(SampleModelPath()).c_str());
    const CDxdImage built(tree);
    // A format error would make the image unfit for storing, so the file steps below depend on
    // this being empty.
    ASSERT_TRUE(built.GetFormatError().empty());
    EXPECT_EQ(Zqpf::DumpTree(tree.GetRoot()), DumpOfImage(built));

    // The image is written through the Windows path and read back through the mapped host path,
    // and both need this folder.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m")));
    std::string error;
    ASSERT_TRUE(built.Write(u"C:\\m\\AURC4530.dxdc", EKind::Cache, 0x600DF00D, &error)) << error;
    const std::string file = plvtest::ReadHostFile(PlvMapPath(u"C:\\m\\AURC4530.dxdc"));
    EXPECT_EQ(file.size(), built.GetTotalSize());
    EXPECT_TRUE(plvtest::BytesEqual(Span(file), Encode(built, EKind::Cache, 0x600DF00D)))
        << "the file is exactly the image bytes";

    const CDxdImage loaded(u"C:\\m\\AURC4530.dxdc", EKind::Cache);
    ASSERT_FALSE(loaded.IsEmpty());
    EXPECT_EQ(loaded.GetStamp(), 0x600DF00Du);
    EXPECT_EQ(loaded.GetMagic(), CDxdImage::kMagicCache);
    EXPECT_TRUE(SameContent(loaded, built));
    // Comparing with the checked-in dump as well as with `built` catches a mistake that would
    // affect the built and the loaded image alike.
    EXPECT_EQ(DumpOfImage(loaded), SampleModelDump());
}

// A compiled description file (".dxdb") is read by the tree like text, and merges like text.
TEST(CDxdImageTest, CompiledDescriptionFilesLoadAndMergeLikeText)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m")));
    const std::string one = "*Feature: P {\n*Name: a\n*Keep: k\n}\n*Top: X\n*Tab: T {\n*A: 1\n}\n";
    const std::string two = "*Feature: P {\n*Name: b\n}\n*Feature: Q\n*Top: Y\n*Tab: T {\n*B: 2\n}\n";
    plvtest::WriteHostFile(PlvMapPath(u"C:\\m\\one.dxd"), one);
    plvtest::WriteHostFile(PlvMapPath(u"C:\\m\\two.dxd"), two);
    std::string error;
    ASSERT_TRUE(CDxdImage(*Parse(one)).Write(u"C:\\m\\one.dxdb", EKind::Description, 0, &error)) << error;
    // This one is written as a cache image with stamp 7 although its name ends in ".dxdb". The
    // tree must accept it, because a description may carry either magic.
    ASSERT_TRUE(CDxdImage(*Parse(two)).Write(u"C:\\m\\two.dxdb", EKind::Cache, 7, &error)) << error;

    // Loading both text files in turn gives the reference result. The three rows below repeat the
    // same merge with one or both sides compiled, and must keep the order one, then two.
    CDxdTree text(u"C:\\m\\one.dxd");
    text.Load(u"C:\\m\\two.dxd");
    const std::string expected = Zqpf::DumpTree(text.GetRoot());
    struct Row
    {
        const char* name;
        std::u16string first, second;
    } rows[] = {
        {"text then image", u"C:\\m\\one.dxd", u"C:\\m\\two.dxdb"},
        {"image then text", u"C:\\m\\one.dxdb", u"C:\\m\\two.dxd"},
        {"two images (a copied cache file is an image too)", u"C:\\m\\one.dxdb", u"C:\\m\\two.dxdb"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDxdTree tree(row.first.c_str());
        tree.Load(row.second.c_str());
        EXPECT_EQ(Zqpf::DumpTree(tree.GetRoot()), expected);
    }

    // The sample model as one compiled file.
    const CDxdTree sample(PlvWindowsPath(SampleModelPath()).c_str());
    ASSERT_TRUE(CDxdImage(sample).Write(u"C:\\m\\AURC4530.dxdb", EKind::Description, 0, &error)) << error;
    EXPECT_EQ(Zqpf::DumpTree(CDxdTree(u"C:\\m\\AURC4530.dxdb").GetRoot()), SampleModelDump());

    // A damaged compiled file is an error that names the file and the check, not an empty file.
    std::string bytes = plvtest::ReadHostFile(PlvMapPath(u"C:\\m\\one.dxdb"));
    // The header still states the old total size, which is now one more than the file holds. The
    // expected message therefore names `bytes.size() + 1` as the stated size and `bytes.size()` as
    // the real one.
    bytes.pop_back();
    plvtest::WriteHostFile(PlvMapPath(u"C:\\m\\bad.dxdb"), bytes);
    try {
        CDxdTree bad(u"C:\\m\\bad.dxdb");
        // Reached only if the constructor did not throw. Without this line a damaged file that
        // loads would let the test pass.
        ADD_FAILURE() << "a truncated image loaded";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()),
                  "C:\\m\\bad.dxdb is not a valid compiled description: the total size " +
                      std::to_string(bytes.size() + 1) + " is not the image's size " +
                      std::to_string(bytes.size()));
    }
}

// Every stored field is checked; a change anywhere is rejected by the check it breaks, and the
// output image is left as it was.
TEST(CDxdImageTest, RejectsImagesThatFailAnyCheck)
{
    // Entries: 1 F(block 4), 2 G, 3 end | 4 O(block 7), 5 E(block 9), 6 end | 7 X, 8 end | 9 end.
    // 11 string slots, pool 30 bytes; entry table at 44, string offsets at 164, pool at 208.
    const CDxdImage source(*Parse("*F: a {\n*O: 1 {\n*X: y\n}\n*E: e {}\n}\n*G: g\n"));
    // Ten entries of 12 bytes put the string slots at 44 + 120 = 164, eleven slots of 4 bytes put
    // the pool at 208, and 30 pool bytes end the image at 238.
    const Bytes valid = Encode(source, EKind::Cache, 0x1234);
    // The rows patch fixed offsets, so these three checks stop the test when the layout moves.
    // Otherwise the patches would hit other fields and the failures would mislead.
    ASSERT_EQ(valid.size(), 238u);
    ASSERT_EQ(U32(valid, 36), 164u);
    ASSERT_EQ(U32(valid, 40), 208u);
    // Gives the byte offset of an entry. Within it the keyword is at +0, the value at +2, the two
    // hashes at +4 and +6 and the block at +8, so the block of entry 4 is at 44 + 48 + 8 = 100.
    const auto entry = [](DWORD i) { return 44 + 12 * i; };
    const auto slot = [](DWORD n) { return 164 + 4 * n; };
    // Each row breaks a valid image and names the check expected to catch it. Some values are
    // picked with care: 0x15555556 entries times 12 is 2^32 + 8, which would wrap to 8 in 32 bits,
    // and 0x1000B in string slot 0 has the right count 11 in its low 16 bits. A keyword of 11 is
    // the first index past the last string, 10. The unclosed list is made by copying entry 2 over
    // the list end at 9.
    struct Row
    {
        const char* name;
        // Receives a fresh copy of the valid bytes, so a row may also shorten or lengthen the
        // vector without affecting the rows after it.
        std::function<void(Bytes&)> change;
        // A part of the expected message, searched for with find. It must be specific enough to
        // tell the intended check from the others.
        const char* error;
    } rows[] = {
        {"truncated by one byte", [](Bytes& b) { b.pop_back(); },
         "the total size 238 is not the image's size 237"},
        {"one byte too many", [](Bytes& b) { b.push_back(0); }, "is not the image's size 239"},
        {"only the header", [](Bytes& b) { b.resize(44); }, "not larger than its 44-byte header"},
        {"pool size one too large", [](Bytes& b) { Put32(b, 28, U32(b, 28) + 1); },
         "the total size is not the pool's end"},
        {"pool size one too small", [](Bytes& b) { Put32(b, 28, U32(b, 28) - 1); },
         "the total size is not the pool's end"},
        {"total size that lies", [](Bytes& b) { Put32(b, 16, 0xFFFFFFFF); }, "the total size 4294967295"},
        {"a text file", [](Bytes& b) { b[0] = '*'; }, "the compiled marker is not 0"},
        {"a compiled description read as cache", [](Bytes& b) { b[4] = 'B'; }, "the magic is not \"CDXD\""},
        {"another magic", [](Bytes& b) { b[7] = 'E'; }, "the magic is not \"CDXD\""},
        {"version 2", [](Bytes& b) { Put16(b, 12, 2); }, "version 2 is not 1"},
        {"version 0", [](Bytes& b) { Put16(b, 12, 0); }, "version 0 is not 1"},
        {"another header size", [](Bytes& b) { Put16(b, 14, 48); }, "the header size is not 44"},
        {"entry table elsewhere", [](Bytes& b) { Put32(b, 32, 48); },
         "the entry table does not follow the header"},
        {"one entry more", [](Bytes& b) { Put32(b, 20, U32(b, 20) + 1); }, "does not follow the entry table"},
        {"an entry count whose table size overflows 32 bits", [](Bytes& b) { Put32(b, 20, 0x15555556); },
         "does not follow the entry table"},
        {"one entry only", [](Bytes& b) { Put32(b, 20, 1); }, "fewer than two entries"},
        {"one string slot less", [](Bytes& b) { Put16(b, 24, U16(b, 24) - 1); },
         "the pool does not follow the string-offset table"},
        {"no string slots", [](Bytes& b) { Put16(b, 24, 0); }, "the string count is 0"},
        {"string slot 0 is not the count", [](Bytes& b) { Put32(b, 164, 12); },
         "string slot 0 is not the string count"},
        {"string slot 0 with high bits", [](Bytes& b) { Put32(b, 164, 0x1000B); }, "string slot 0"},
        {"string 1 not at the pool's start", [&](Bytes& b) { Put32(b, slot(1), 1); },
         "string 1 does not start the pool"},
        {"strings out of order", [&](Bytes& b) { Put32(b, slot(3), U32(b, slot(2))); },
         "string 2 does not lie in the pool after the string before it"},
        {"an offset past the pool", [&](Bytes& b) { Put32(b, slot(10), 1000); },
         "string 9 does not lie in the pool"},
        {"a missing terminator", [](Bytes& b) { b.back() = 'z'; }, "string 10 does not end with its NUL"},
        {"a NUL inside a string", [](Bytes& b) { b[209] = 0; }, "string 1 does not end with its NUL"},
        {"entry 0 with a value", [&](Bytes& b) { Put16(b, entry(0) + 2, 1); },
         "entry 0 does not hold only the entry count"},
        {"entry 0 with another count", [&](Bytes& b) { Put32(b, entry(0) + 8, 9); },
         "entry 0 does not hold only"},
        {"a keyword beyond the strings", [&](Bytes& b) { Put16(b, entry(1), 11); },
         "entry 1 names a string beyond"},
        {"a value beyond the strings", [&](Bytes& b) { Put16(b, entry(2) + 2, 0xFFFF); },
         "entry 2 names a string beyond"},
        {"a keyword hash that disagrees", [&](Bytes& b) { b[entry(1) + 4] ^= 1; },
         "the hashes of entry 1 do not match"},
        {"a value hash that disagrees", [&](Bytes& b) { b[entry(7) + 6] ^= 0x80; },
         "the hashes of entry 7 do not match"},
        {"a list end with a block", [&](Bytes& b) { Put32(b, entry(3) + 8, 4); },
         "list end 3 holds more than zeros"},
        {"a list end with a value", [&](Bytes& b) { Put16(b, entry(6) + 2, 1); },
         "list end 6 holds more than zeros"},
        {"the last list unclosed",
         [&](Bytes& b) { std::copy(b.begin() + entry(2), b.begin() + entry(3), b.begin() + entry(9)); },
         "the last list has no list end"},
        {"a block that is its own list (a cycle)", [&](Bytes& b) { Put32(b, entry(4) + 8, 4); },
         "the block of entry 4 is not the next list"},
        {"a block back to the top level", [&](Bytes& b) { Put32(b, entry(7) + 8, 1); },
         "the block of entry 7 is not the next list"},
        {"two blocks on one list", [&](Bytes& b) { Put32(b, entry(5) + 8, 7); },
         "the block of entry 5 is not the next list"},
        {"a block inside a list", [&](Bytes& b) { Put32(b, entry(1) + 8, 5); },
         "the block of entry 1 is not the next list"},
        {"a block past the table", [&](Bytes& b) { Put32(b, entry(1) + 8, 0xFFFF0000); },
         "the block of entry 1 is not the next list"},
        {"a list that no block reaches", [&](Bytes& b) { Put32(b, entry(5) + 8, 0); },
         "a list is no entry's block"},
        {"swapped blocks (a child list before its parent's)",
         [&](Bytes& b) {
             // Both lists are still reached exactly once, so counting references would not notice
             // the swap. Only the breadth-first order is broken: O comes before E, so its block
             // has to be the list at 7.
             Put32(b, entry(4) + 8, 9);
             Put32(b, entry(5) + 8, 7);
         },
         "the block of entry 4 is not the next list"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes bytes = valid;
        row.change(bytes);
        // The output starts with recognisable content, so that a Decode which fails after a
        // partial write would show in the last check of the loop.
        CDxdImage out(*Parse("*Kept: yes\n"));
        std::string error;
        EXPECT_FALSE(CDxdImage::Decode(bytes, EKind::Cache, &out, &error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        EXPECT_STREQ(out.GetValue(1), "yes") << "the output is unchanged";
    }

    // The untouched image, and what a compiled description file may carry.
    CDxdImage out;
    std::string error;
    EXPECT_TRUE(CDxdImage::Decode(valid, EKind::Cache, &out, &error)) << error;
    EXPECT_TRUE(SameContent(out, source));
    // Reading as a description accepts both magics, while reading as a cache accepts only "CDXD",
    // as the row with the changed byte 4 shows.
    EXPECT_TRUE(CDxdImage::Decode(valid, EKind::Description, &out, &error))
        << "a cache image read as description";
    Bytes built = Encode(source, EKind::Description, 0);
    EXPECT_TRUE(CDxdImage::Decode(built, EKind::Description, &out, &error)) << error;
    // Changes "BDXD" to "ADXD", which neither kind accepts, so the message has to name both
    // magics.
    built[4] = 'A';
    EXPECT_FALSE(CDxdImage::Decode(built, EKind::Description, &out, &error));
    EXPECT_EQ(error, "the magic is neither \"BDXD\" nor \"CDXD\"");
}

// A cache file that fails loads as the empty image, which never matches a stamp.
TEST(CDxdImageTest, BadCacheFilesLoadEmpty)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m")));
    const CDxdImage source(*Parse("*A: x\n*B: y\n"));
    const Bytes good = Encode(source, EKind::Cache, 5);
    // Writes raw bytes past CDxdImage::Write, which lets the test store files that Write would not
    // produce.
    const auto put = [](const char16_t* name, const Bytes& bytes) {
        plvtest::WriteHostFile(PlvMapPath(name),
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    Bytes truncated = good;
    truncated.pop_back();
    Bytes poolOffByOne = good;
    // Offset 28 holds the pool size. The file keeps its length, so the size check passes and the
    // failure comes from the comparison with the pool's end.
    Put32(poolOffByOne, 28, U32(poolOffByOne, 28) + 1);
    put(u"C:\\m\\good.dxdc", good);
    put(u"C:\\m\\truncated.dxdc", truncated);
    put(u"C:\\m\\pool.dxdc", poolOffByOne);
    put(u"C:\\m\\header.dxdc", Bytes(good.begin(), good.begin() + 44));
    put(u"C:\\m\\built.dxdc", Encode(source, EKind::Description, 0));
    // A folder that bears a cache file's name. It must be reported as a file that cannot be
    // opened, just like a missing one.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m\\folder.dxdc")));
    struct Row
    {
        const char* name;
        const char16_t* path;
        const char* error;
    } rows[] = {
        {"truncated by one byte", u"C:\\m\\truncated.dxdc", "is not the image's size"},
        {"pool size off by one", u"C:\\m\\pool.dxdc", "the total size is not the pool's end"},
        {"only a header", u"C:\\m\\header.dxdc", "not larger than the 44-byte header"},
        {"a compiled description", u"C:\\m\\built.dxdc", "the magic is not \"CDXD\""},
        {"missing", u"C:\\m\\none.dxdc", "cannot be opened"},
        {"a folder", u"C:\\m\\folder.dxdc", "cannot be opened"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Load differs from Decode in what failure leaves behind: Decode keeps the old output,
        // whereas Load must drop "*Old: x" so that stale content is not taken for the file's.
        CDxdImage image(*Parse("*Old: x\n"));
        std::string error;
        EXPECT_FALSE(image.Load(row.path, EKind::Cache, &error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetStamp(), CDxdImage::kEmptyStamp);
        // An empty image consists of the header alone, 44 bytes, and has no entry table, not even
        // entry 0.
        EXPECT_EQ(image.GetTotalSize(), 44u);
        EXPECT_EQ(image.GetEntryCount(), 0u);
        EXPECT_STREQ(image.GetKeyword(1), "");
        EXPECT_EQ(DumpOfImage(image), "") << "an empty image adds nothing";
    }
    const CDxdImage loaded(u"C:\\m\\good.dxdc", EKind::Cache);
    EXPECT_EQ(loaded.GetStamp(), 5u);
    EXPECT_TRUE(SameContent(loaded, source));
}

// Returns the last write time as Windows reports it. The structure starts zeroed, so a failed
// query records a failure and yields a zero time instead of stray data.
FILETIME WriteTime(const char16_t* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path, GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

// Gives an existing file a chosen write time. ASSERT_NE needs a function that returns void, and on
// failure it leaves this helper but not the calling test.
void SetWriteTime(const char16_t* path, FILETIME time)
{
    // OPEN_EXISTING never creates the file, so it has to be written first. The share mode 0 shuts
    // out other opens until the handle is closed, which is why CloseHandle must come before the
    // next Write.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The two null pointers leave the creation and access times as they are.
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

// Replacing a cache file must keep the write time of the file it replaces, so a cache's age can't
// be read from that time; the stamp inside tells what it holds. Compiled descriptions and newly
// created caches get the current time.
TEST(CDxdImageTest, WritingACacheKeepsTheOldFilesTime)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m")));
    const FILETIME old{0x12345600u, 0x01D5C000u}; // a day in 2019
    const CDxdImage image(*Parse("*A: x\n"));
    std::string error;

    // The old contents are not a valid image, which shows that Write needs only the file's time
    // and not its data.
    plvtest::WriteHostFile(PlvMapPath(u"C:\\m\\a.dxdc"), "an old cache");
    SetWriteTime(u"C:\\m\\a.dxdc", old);
    ASSERT_TRUE(image.Write(u"C:\\m\\a.dxdc", EKind::Cache, 9, &error)) << error;
    EXPECT_EQ(WriteTime(u"C:\\m\\a.dxdc").dwLowDateTime, old.dwLowDateTime);
    EXPECT_EQ(WriteTime(u"C:\\m\\a.dxdc").dwHighDateTime, old.dwHighDateTime);
    EXPECT_EQ(CDxdImage(u"C:\\m\\a.dxdc", EKind::Cache).GetStamp(), 9u) << "the contents are new";

    ASSERT_TRUE(image.Write(u"C:\\m\\new.dxdc", EKind::Cache, 9, &error)) << error;
    // Comparing the high half is enough: one step of it is 2^32 * 100 ns, about 430 seconds, and
    // the old time lies years back.
    EXPECT_NE(WriteTime(u"C:\\m\\new.dxdc").dwHighDateTime, old.dwHighDateTime)
        << "a new file has its own time";

    // A file with the old time exists here too, so the different outcome is due to the kind
    // Description and not to a missing predecessor.
    plvtest::WriteHostFile(PlvMapPath(u"C:\\m\\a.dxdb"), "an old image");
    SetWriteTime(u"C:\\m\\a.dxdb", old);
    ASSERT_TRUE(image.Write(u"C:\\m\\a.dxdb", EKind::Description, 0, &error)) << error;
    EXPECT_NE(WriteTime(u"C:\\m\\a.dxdb").dwHighDateTime, old.dwHighDateTime)
        << "a compiled description is a new file";

    EXPECT_FALSE(image.Write(u"C:\\m\\missing\\a.dxdc", EKind::Cache, 9, &error));
    EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
    // A default-constructed image has nothing to store. Write must refuse it and leave no file
    // behind.
    EXPECT_FALSE(CDxdImage().Write(u"C:\\m\\empty.dxdc", EKind::Cache, 9, &error));
    EXPECT_EQ(error, "the image holds no description");
    EXPECT_EQ(GetFileAttributesW(u"C:\\m\\empty.dxdc"), INVALID_FILE_ATTRIBUTES);
}

// A description text with `strings` distinct keyword and value strings: features F<i> with up to
// 200 entries "*K<j>: v<n>" each.
std::string TextWithStrings(size_t strings)
{
    // "*Feature:" is counted from the start because it is the keyword of each block written below.
    std::set<std::string> seen{"*Feature:"};
    std::string text;
    size_t n = 0;
    // The first feature adds its name, 200 keywords and 200 values, which brings the set to 402.
    // Later features reuse the keywords and add 201 strings each, so 65,534 is reached with 324
    // full features and a last one with 7 entries.
    for (int i = 0; seen.size() < strings; ++i) {
        const std::string name = "F" + std::to_string(i);
        seen.insert(name);
        text += "*Feature: " + name + " {\n";
        for (int j = 0; j < 200 && seen.size() < strings; ++j) {
            const std::string keyword = "*K" + std::to_string(j) + ":";
            const std::string value = "v" + std::to_string(n++);
            // A new keyword brings a new value with it. If only one string is still wanted, the
            // pair would overshoot, so the block ends here and the next feature's name supplies
            // the last string.
            if (!seen.count(keyword) && seen.size() + 2 > strings) break;
            seen.insert(keyword);
            seen.insert(value);
            text += keyword + " " + value + "\n";
        }
        text += "}\n";
    }
    return text;
}

// The format counts strings in 16 bits. A larger description still works in memory; only its
// stored forms fail, with a clear error, and no file is written.
TEST(CDxdImageTest, TooManyStringsFailOnlyWhenStored)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m")));
    {
        SCOPED_TRACE("65,534 strings: the largest that fits");
        // Slot 0 takes one place, so 65,534 strings give a count of 65,535, the largest value a
        // 16-bit field can hold.
        const CDxdImage image(*Parse(TextWithStrings(65534)));
        ASSERT_EQ(image.GetStringCount(), 65535u);
        EXPECT_EQ(image.GetFormatError(), "");
        CDxdImage back;
        std::string error;
        ASSERT_TRUE(CDxdImage::Decode(Encode(image, EKind::Cache, 1), EKind::Cache, &back, &error)) << error;
        EXPECT_TRUE(SameContent(back, image));
    }
    for (const size_t strings : {65535u, 70000u}) {
        SCOPED_TRACE(strings);
        const CDxdImage image(*Parse(TextWithStrings(strings)));
        ASSERT_EQ(image.GetStringCount(), strings + 1);
        const std::string why = "the description holds " + std::to_string(strings) +
                                " distinct strings; the compiled format holds at most 65534";
        EXPECT_EQ(image.GetFormatError(), why);
        // Filled beforehand so that the comparison below proves a failed Encode leaves the
        // caller's bytes alone.
        Bytes bytes{1, 2, 3};
        std::string error;
        EXPECT_FALSE(image.Encode(EKind::Cache, 1, &bytes, &error));
        EXPECT_EQ(error, why);
        EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
        EXPECT_FALSE(image.Write(u"C:\\m\\large.dxdc", EKind::Cache, 1, &error));
        EXPECT_EQ(error, why);
        EXPECT_EQ(GetFileAttributesW(u"C:\\m\\large.dxdc"), INVALID_FILE_ATTRIBUTES);

        // Queries over the in-memory image see every string, beyond 16-bit indexes too.
        DWORD highest = 0;
        for (DWORD i = 1; i < image.GetEntryCount(); ++i)
            highest = std::max(highest, image.GetEntry(i).value);
        EXPECT_EQ(highest, strings) << "the last string's index, past 16 bits for 70,000";
        const std::string lastValue = image.GetStringView(highest).data();
        Zqpf::CDeviceDescription_PlugIn_bin description{CDxdImage(*Parse(TextWithStrings(strings)))};
        Zqpf::CDxdEntryHandle feature;
        const char* value = nullptr;
        ASSERT_EQ(description.FindEntryByValue(nullptr, &feature, "*Feature:", "F0"), S_OK);
        // F0 is the first feature and takes v0 to v199, so its keyword "*K199:" pairs with "v199".
        ASSERT_EQ(description.GetNthValue(&feature, &value, nullptr, "*K199:", 0), S_OK);
        EXPECT_STREQ(value, "v199");
        // Every value is found under its feature, the one with the highest index among them.
        std::list<std::string> features, values;
        // With false the keyword is given in full; with true, as in the loop below, "*K" has to
        // match the keywords that begin with it.
        ASSERT_EQ(description.GetValues(nullptr, &features, "*Feature:", false), S_OK);
        for (const std::string& name : features) {
            ASSERT_EQ(description.FindEntryByValue(nullptr, &feature, "*Feature:", name.c_str()), S_OK);
            ASSERT_EQ(description.GetValues(&feature, &values, "*K", true), S_OK);
        }
        // GetValues must append to the list across the features. Taken off the entry count are
        // entry 0, the top-level list end, and for each feature its own entry and its block's list
        // end. For 70,000 strings that is 70,149 - 1 - 2 * 348 - 1 = 69,451 values.
        EXPECT_EQ(values.size(), image.GetEntryCount() - 1 - 2 * features.size() - 1);
        EXPECT_NE(std::find(values.begin(), values.end(), lastValue), values.end()) << lastValue;
    }
}

// The seed corpus of the image fuzz target (fuzz/corpus/dxdimage): valid images of several
// shapes and hostile ones. The checked-in files must be what this test makes; to regenerate them
// after a deliberate change of the format or the sample model, run it with PLV_UPDATE_CORPUS=1.
TEST(CDxdImageTest, FuzzSeedCorpusIsCurrent)
{
    const Bytes sample =
        Encode(CDxdImage(CDxdTree(PlvWindowsPath(SampleModelPath()).c_str())), EKind::Cache, 0x4530);
    // The same text as in the rejection test, so the offsets worked out there hold for the patches
    // below.
    const Bytes blocks =
        Encode(CDxdImage(*Parse("*F: a {\n*O: 1 {\n*X: y\n}\n*E: e {}\n}\n*G: g\n")), EKind::Cache, 1);
    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"sample_model.dxdc", sample},
        {"small.dxdb", Encode(CDxdImage(*Parse("*A: x\n")), EKind::Description, 0)},
        {"blocks.dxdc", blocks},
        {"empty.dxdb", Encode(CDxdImage(*Parse("")), EKind::Description, 0)},
        {"features.dxdb",
         Encode(CDxdImage(*Parse("*Feature: A {\n*Option: x {\n*Value: 1\n}\n*Feature: A\n}\n*Feature: B\n"
                                 "*K: LIST(a, b,, c)\n*L:\n")),
                EKind::Description, 0)},
    };
    Bytes truncated = sample;
    truncated.pop_back();
    Bytes cycle = blocks;
    // The block field of entry 4 is made to name entry 4, the start of the list that holds it, so
    // following blocks without a check would never end.
    Put32(cycle, 44 + 12 * 4 + 8, 4);
    Bytes unterminated = blocks;
    unterminated.back() = 'z';
    Bytes lying = blocks;
    // Offset 20 holds the entry count. Multiplied by 12 this value exceeds 32 bits and wraps to 8.
    Put32(lying, 20, 0x15555556);
    seeds.insert(seeds.end(), {{"truncated.dxdc", truncated},
                               {"cycle.dxdc", cycle},
                               {"unterminated.dxdc", unterminated},
                               {"lying_count.dxdc", lying}});

    const std::string folder = std::string(PLV_SOURCE_DIR) + "/fuzz/corpus/dxdimage/";
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Only the presence of the variable counts, whatever its value. The files are written
        // first and then go through the same comparison as in a normal run.
        if (std::getenv("PLV_UPDATE_CORPUS")) {
            ASSERT_TRUE(PlvCreateHostFolders(folder));
            plvtest::WriteHostFile(folder + name, text);
        }
        bool ok = false;
        const std::string stored = plvtest::ReadHostFile(folder + name, &ok);
        ASSERT_TRUE(ok) << folder + name;
        EXPECT_TRUE(plvtest::BytesEqual(stored, text));
        CDxdImage image;
        // A new hostile seed has to be added to this list as well, since a name that is not in it
        // is expected to decode.
        const bool hostile = name == "truncated.dxdc" || name == "cycle.dxdc" ||
                             name == "unterminated.dxdc" || name == "lying_count.dxdc";
        // Decoding as a description suits the whole corpus because that kind takes both magics, so
        // the result depends only on whether the image is well formed.
        EXPECT_EQ(CDxdImage::Decode(bytes, EKind::Description, &image, nullptr), !hostile);
    }
}

} // namespace
