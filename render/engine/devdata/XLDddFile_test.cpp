/*
 * Builds small device data pairs in memory and checks what the reader makes of them. Most tests
 * fill a CFixture, turn it into ".ddd" and ".cdd" bytes with Build, open these through COpenSet
 * and compare statuses and decoded fields with the numbers put in. The open by path is tested on
 * files written below the test root. A node that a successful lookup hands out belongs to the
 * test, which frees it directly or through CXLDddNodePtr before the set closes.
 */
#include "render/engine/devdata/XLDddFile.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"

#include "render/engine/global_memory.h"
#include "render/testhelpers/ddd_bytes.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using plvrendertest::Bytes;
using plvrendertest::CFixture;
using plvrendertest::Put16;
using plvrendertest::Put32;
using plvrendertest::Put8;
using plvrendertest::PutText;

// An open data set of bytes, closed at the end.
struct COpenSet
{
    // Parsed nodes and the ".cdd" hold plain pointers to these objects, so the set must not be
    // copied or moved while it is in use.
    XLDddFile ddd, cdd;
    WORD status = kXLDddBad;
    // The status is stored and not asserted, because a fatal gtest assertion cannot be used in a
    // constructor. Tests check it themselves, and some expect a failure.
    COpenSet(const Bytes& d, const Bytes& c)
    {
        status = XLOpenDeviceDataBytes(d, c, u"FIXTURE.DDD", &ddd, &cdd);
    }
    ~COpenSet()
    {
        // The ".cdd" goes first, the order the reader asks for with a shared pool. After a failed
        // open neither file is loaded and both calls just answer 1.
        XLDddCloseFile(&cdd);
        XLDddCloseFile(&ddd);
    }
};

// A paper body: name, class, three range keys, two attributes, then what the revision adds.
Bytes PaperBody(const Bytes& name, uint16_t fourth, uint16_t third)
{
    // The fields follow the order in which ReadPaperNode takes them, starting after the record's 4
    // skipped bytes and key. All are written whatever the revision, so an older revision leaves
    // the tail unread.
    Bytes b;
    PutText(b, name);
    Put8(b, 0);
    // Keys 1, 2 and 3 name the type 17 nodes of PaperFixture. The expectations below take the size
    // from range 1, the margins from range 2 and the printable limits from range 3.
    Put16(b, 1);
    Put16(b, 2);
    Put16(b, 3);
    Put16(b, 2);
    Put16(b, 9);
    Put8(b, 1);       // flag (0x200)
    // With 0 here the parser skips the fourth range lookup and leaves ranges[3] as it was made.
    Put16(b, fourth); // fourth range (0x200)
    Put16(b, third);  // third attribute (0x500)
    return b;
}

// The bool of a node chooses its file: false puts it into the ".cdd", which is why paper 9 is
// later seen with source 0. Range 3 lies in the other file than the rest, so parsing the one paper
// has to read from both.
CFixture PaperFixture(uint32_t revision)
{
    CFixture f;
    f.revision = revision;
    // Both pairs of range 1 have equal ends, 2100 to 2100 and 2970 to 2970, so the paper is
    // expected to count as fixed in size.
    f.nodes = {{17, 1, false, plvrendertest::RangeBody(2100, 2100, 2970, 2970)},
               {17, 2, false, plvrendertest::RangeBody(42, 43, 44, 45)},
               {17, 3, true, plvrendertest::RangeBody(2016, 2886, 1000, 1500)},
               {17, 4, false, plvrendertest::RangeBody(5, 6, 7, 8)},
               {10, 9, false, PaperBody(plvrendertest::Complemented("A4"), 4, 77)}};
    return f;
}

// What a paper entry keeps by revision, and that a revision does not read fields it lacks:
// the record of 0x100 ends after its second attribute, so the bytes after it are never read.
TEST(XLDddFileTest, PaperFieldsByRevision)
{
    // The row of 0x400 equals that of 0x200 because 0x400 extends only value and font nodes, not
    // papers. The zeros of the 0x100 row are the node's defaults, since nothing assigns those
    // fields.
    struct Row
    {
        uint32_t revision;
        BYTE flag;
        WORD fourth;
        WORD third;
    } rows[] = {{0x100, 0, 0, 0}, {0x200, 1, 4, 0}, {0x400, 1, 4, 0}, {0x500, 1, 4, 77}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.revision);
        CFixture f = PaperFixture(row.revision);
        Bytes ddd, cdd;
        f.Build(ddd, cdd);
        COpenSet set(ddd, cdd);
        ASSERT_EQ(set.status, kXLDddOk);
        EXPECT_EQ(set.ddd.revision, row.revision);
        EXPECT_EQ(XLDddFormatRevision(), row.revision);
        // Major 1, minor 2 and build 34 pack to 258 x 65536 + 34 = 16908322.
        EXPECT_EQ(set.ddd.version, ((1u * 256 + 2) << 16) + 34);
        XLDddNode* node = nullptr;
        const WORD code = 9;
        WORD type = 0;
        ASSERT_EQ(XLDddGetValue(false, &set.ddd, &set.cdd, kXLDddQueryPaper, &code, &type, &node), kXLDddOk);
        // The deleter frees by the node's stored type, while the cast trusts the query: a paper
        // query yields a type 10 node, so both agree.
        CXLDddNodePtr<XLDddPaperNode> paper(static_cast<XLDddPaperNode*>(node));
        EXPECT_EQ(type, kXLDddNodePaper);
        EXPECT_EQ(paper->name.text, u"A4");
        // Two characters of 2 bytes each plus the 2-byte terminator.
        EXPECT_EQ(paper->name.bytes, 6u);
        EXPECT_EQ(paper->flag, row.flag);
        EXPECT_EQ(paper->rangeKeys[3], row.fourth);
        EXPECT_EQ(paper->thirdAttribute, row.third);
        EXPECT_TRUE(XLDddPaperIsFixedSize(*paper));
        EXPECT_TRUE(XLDddPaperFits(*paper, 2100, 2970));
        const XLDddMargins margins = XLDddPaperMargins(*paper);
        EXPECT_EQ(margins.left, 42);
        EXPECT_EQ(margins.top, 43);
        EXPECT_EQ(margins.right, 44);
        EXPECT_EQ(margins.bottom, 45);
        EXPECT_EQ(XLDddPaperMaxPrintable(*paper).first, 2016);
        EXPECT_EQ(XLDddPaperMinPrintable(*paper).second, 1500);
        // Key 4 leads to the range 5, 6, 7, 8, whose last number is 8. At 0x100 the key stays 0
        // and no range is fetched.
        EXPECT_EQ(paper->ranges[3].second.second, row.fourth ? 8 : 0);
        XLDddPair first, second;
        // The pairs are those of range 3, (2016, 2886) and (1000, 1500), the same numbers the
        // printable limits above come from.
        ASSERT_EQ(XLDddGetPair(paper.get(), &first, &second), kXLDddOk);
        EXPECT_EQ(first.second, 2886);
        EXPECT_EQ(second.first, 1000);
    }
}

// The open: the extension, the companion, the version text.
TEST(XLDddFileTest, OpeningRefusesWhatItCannotRead)
{
    CFixture good = PaperFixture(0x500);
    Bytes ddd, cdd;
    good.Build(ddd, cdd);
    // The host folder /c/dd below the test root is what the paths C:\dd reach.
    const std::string folder = plvtest::Root() + "/c/dd";
    std::filesystem::create_directories(folder);
    plvtest::WriteHostFile(folder + "/model.ddd", std::string(ddd.begin(), ddd.end()));
    plvtest::WriteHostFile(folder + "/model.cdd", std::string(cdd.begin(), cdd.end()));
    // This one has no ".cdd" beside it. The ".dat" below holds valid ".ddd" bytes, so its
    // extension alone can be the reason for a refusal.
    plvtest::WriteHostFile(folder + "/alone.ddd", std::string(ddd.begin(), ddd.end()));
    plvtest::WriteHostFile(folder + "/model.dat", std::string(ddd.begin(), ddd.end()));
    // MODEL.DDD must open although the files were written in lower case. The last path has no '.'
    // at all, so there is no extension to accept.
    struct Row
    {
        const WCHAR* path;
        WORD status;
    } rows[] = {{u"C:\\dd\\model.ddd", kXLDddOk},    {u"C:\\dd\\MODEL.DDD", kXLDddOk},
                {u"C:\\dd\\alone.ddd", kXLDddBad},   {u"C:\\dd\\model.dat", kXLDddBad},
                {u"C:\\dd\\missing.ddd", kXLDddBad}, {u"C:\\dd\\model", kXLDddBad}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path, row.path + std::char_traits<char16_t>::length(row.path)));
        XLDddFile d, c;
        EXPECT_EQ(XLOpenDeviceData(row.path, &d, &c), row.status);
        EXPECT_EQ(d.loaded, row.status == kXLDddOk);
        EXPECT_EQ(c.loaded, row.status == kXLDddOk);
        if (row.status == kXLDddOk) {
            // Dropping the 6 characters of "C:\dd\" leaves the name, which is kept in the caller's
            // spelling.
            EXPECT_EQ(d.fileName, std::u16string(row.path).substr(6));
            EXPECT_EQ(XLDddCloseFile(&c), kXLDddOk);
            EXPECT_EQ(XLDddCloseFile(&d), kXLDddOk);
        }
        // By now the file is closed or was never loaded, so closing it again has to answer 1.
        EXPECT_EQ(XLDddCloseFile(&d), kXLDddBad);
    }
    XLDddFile d, c;
    EXPECT_EQ(XLOpenDeviceData(nullptr, &d, &c), kXLDddBad);
    // In order: no colon, minor and major limits exceeded one at a time, build one above 65535, no
    // build, an empty minor and an empty build.
    for (const char* version :
         {"V1.02.0034", "V:256.2.34", "V:1.256.3", "V:1.2.65536", "V:1.2", "V:1..3", ":1.2."}) {
        SCOPED_TRACE(version);
        CFixture bad = PaperFixture(0x500);
        bad.version = version;
        Bytes bd, bc;
        bad.Build(bd, bc);
        COpenSet set(bd, bc);
        EXPECT_EQ(set.status, kXLDddBad);
        EXPECT_FALSE(set.ddd.loaded);
    }
    CFixture fine = PaperFixture(0x500);
    // The largest value of each part, after a longer text before the colon.
    fine.version = "Rev:255.255.65535";
    Bytes fd, fc;
    fine.Build(fd, fc);
    COpenSet set(fd, fc);
    EXPECT_EQ(set.status, kXLDddOk);
    XLDddHeaderNode* header = nullptr;
    ASSERT_EQ(XLDddReadHeaderNode(&set.ddd, &header), kXLDddOk);
    EXPECT_EQ(header->major, 255);
    EXPECT_EQ(header->build, 65535);
    EXPECT_EQ(header->title, u"fixture");
    EXPECT_EQ(header->modelName, u"Fixture Model");
    // XLDddFreeNode takes the address of a base pointer, which an XLDddHeaderNode** does not
    // convert to. Only `node` is cleared; `header` keeps the old address and must not be used
    // afterwards.
    XLDddNode* node = header;
    EXPECT_EQ(XLDddFreeNode(&node, -1), kXLDddOk);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(XLDddFreeNode(&node, -1), kXLDddBad);
}

// The reference bytes read as complemented ANSI text, as the reader falls back to them.
std::u16string AsComplemented(const Bytes& reference)
{
    // The expected text runs through the same ANSI conversion instead of being spelled out, so it
    // holds under whatever code page is active. The cast keeps the low byte of ~b, as 0x64 becomes
    // 0x9B.
    std::string bytes;
    for (uint8_t b : reference) bytes += static_cast<char>(~b);
    WCHAR wide[16] = {};
    // The length is passed explicitly, so no terminator is needed or counted. Input that yields
    // more than 16 characters makes the call return 0 and the result empty.
    const int n = MultiByteToWideChar(0, 0, bytes.data(), static_cast<int>(bytes.size()), wide, 16);
    return std::u16string(wide, n > 0 ? static_cast<size_t>(n) : 0);
}

using plvrendertest::Reference;

// Text fields: a reference to library 1, string 100, is that string; the same bytes with
// library 0, a library beyond field 35 or a name that is no bare file name are complemented text.
TEST(XLDddFileTest, TextFieldsAndTheirLibraries)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> libraries;
        Bytes text;
        std::u16string expected;
    } rows[] = {
        {"library 1", {"PLVDDTEST.DLL"}, plvrendertest::Reference(1, 100), u"Referenced Paper"},
        {"library 2",
         {"PLVDDTEST.DLL", "PLVDDTEST.DLL"},
         plvrendertest::Reference(2, 101),
         u"Second Library Text"},
        {"library 0", {"PLVDDTEST.DLL"}, plvrendertest::Reference(0, 100), AsComplemented(Reference(0, 100))},
        {"one past the count",
         {"PLVDDTEST.DLL"},
         plvrendertest::Reference(2, 100),
         AsComplemented(Reference(2, 100))},
        {"a path",
         {"..\\render\\PLVDDTEST.DLL"},
         plvrendertest::Reference(1, 100),
         AsComplemented(Reference(1, 100))},
        {"missing library",
         {"NOSUCH.DLL"},
         plvrendertest::Reference(1, 100),
         AsComplemented(Reference(1, 100))},
        {"missing string",
         {"PLVDDTEST.DLL"},
         plvrendertest::Reference(1, 999),
         AsComplemented(Reference(1, 999))},
        {"complemented", {"PLVDDTEST.DLL"}, plvrendertest::Complemented("Legal"), u"Legal"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFixture f = PaperFixture(0x500);
        f.libraries = row.libraries;
        // The text under test is entry 1, so reading it means stepping over a record of variable
        // length first.
        f.field28 = {plvrendertest::Complemented("first"), row.text};
        Bytes ddd, cdd;
        f.Build(ddd, cdd);
        // Each row needs its own set: once library 1 cannot be loaded, a set tries no further
        // reference, and the rows after "a path" would fall back to complemented text for the
        // wrong reason.
        COpenSet set(ddd, cdd);
        ASSERT_EQ(set.status, kXLDddOk);
        XLDddText text;
        ASSERT_EQ(XLDddReadFieldText(&set.ddd, kXLDddFieldTexts, 1, &text), kXLDddOk);
        EXPECT_EQ(text.text, row.expected);
        EXPECT_EQ(text.bytes, 2 * row.expected.size() + 2);
    }
}

// Fixed fields: counts from the table or the file; an index beyond the count of a number list
// reads record 0, of a text list nothing.
TEST(XLDddFileTest, FixedFields)
{
    CFixture f = PaperFixture(0x500);
    f.field27 = {600, 1200, 2400};
    f.field28 = {plvrendertest::Complemented("one"), plvrendertest::Complemented("two"),
                 plvrendertest::Complemented("three")};
    Bytes ddd, cdd;
    f.Build(ddd, cdd);
    COpenSet set(ddd, cdd);
    ASSERT_EQ(set.status, kXLDddOk);
    EXPECT_EQ(XLDddGetFieldCount(&set.ddd, 27), 3u);
    EXPECT_EQ(XLDddGetFieldU32(&set.ddd, 27, 2, 0), 600u);
    EXPECT_EQ(XLDddGetFieldU32(&set.ddd, 27, 2, 2), 2400u);
    // Index 5 is beyond the three records, so record 0 answers with 600.
    EXPECT_EQ(XLDddGetFieldU32(&set.ddd, 27, 2, 5), 600u);
    // The record size is the caller's choice: four bytes span the first two values, 600 in the low
    // half and 1200 in the high half, giving 78643800.
    EXPECT_EQ(XLDddGetFieldU32(&set.ddd, 27, 4, 0), 1200u * 65536 + 600);
    // Size 5 is outside 1 to 4, and field 42 is one past the last field, 41. Both answer 0, which
    // a caller cannot tell from a stored 0.
    EXPECT_EQ(XLDddGetFieldU32(&set.ddd, 27, 5, 0), 0u);
    EXPECT_EQ(XLDddGetFieldU32(&set.ddd, 42, 2, 0), 0u);
    CXLBufferPtr<WCHAR> third(XLDddGetEntry(&set.ddd, 28, 2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(std::u16string(third.get()), u"three");
    EXPECT_EQ(XLDddGetEntry(&set.ddd, 28, 3), nullptr);
    CXLBufferPtr<WCHAR> library(XLDddGetEntry(&set.ddd, 35, 0));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(std::u16string(library.get()), u"PLVDDTEST.DLL");
    // Never opened, so it stands for any file object that is not loaded.
    XLDddFile closed;
    EXPECT_EQ(XLDddGetFieldU32(&closed, 27, 2, 0), 0u);
}

// Lookups by key and ordinal, and what they answer when they cannot.
TEST(XLDddFileTest, LookupsAndTheirFailures)
{
    CFixture f = PaperFixture(0x500);
    // A paper whose third range does not exist, and a value node.
    f.nodes.push_back({10, 8, true, PaperBody(plvrendertest::Complemented("A3"), 0, 0)});
    // The offset adds the 2-byte length, the 2 letters of "A3", the class byte and two 2-byte
    // keys: 9, the low byte of the third key. Its high byte is already 0, so key 3 becomes 99.
    f.nodes.back().body[2 + 2 + 1 + 4] = 99; // third range key 99
    Bytes value;
    PutText(value, plvrendertest::Complemented("Tray 1"));
    Put16(value, 1);
    Put16(value, 4);
    // These are the 4 bytes the parser skips before a key list; the count 2 and the keys 9 and 8
    // follow. The second list has its own 4 bytes and the count 0.
    Put32(value, 0);
    Put16(value, 2);
    Put16(value, 9);
    Put16(value, 8);
    Put32(value, 0);
    Put16(value, 0);
    Put8(value, 1);
    PutText(value, plvrendertest::Complemented("TRAY1"));
    f.nodes.push_back({5, 257, false, value});
    Bytes ddd, cdd;
    f.Build(ddd, cdd);
    COpenSet set(ddd, cdd);
    ASSERT_EQ(set.status, kXLDddOk);
    XLDddNode* node = nullptr;
    EXPECT_EQ(XLDddGetByOrdinal(false, &set.ddd, &set.cdd, kXLDddNodePaper, 0, &node), kXLDddBad);
    // There are two papers, so ordinal 3 is beyond the index. Ordinal 2 exists, but its range 99
    // does not, and the parser passes on the same status 2 without a node.
    EXPECT_EQ(XLDddGetByOrdinal(false, &set.ddd, &set.cdd, kXLDddNodePaper, 3, &node), kXLDddNotFound);
    EXPECT_EQ(XLDddGetByOrdinal(false, &set.ddd, &set.cdd, kXLDddNodePaper, 2, &node), kXLDddNotFound);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(XLDddLookup(false, &set.ddd, &set.cdd, kXLDddNodePaper, 9, &node), kXLDddOk);
    CXLDddNodePtr<XLDddNode> paper(node);
    EXPECT_EQ(paper->source, 0);
    // Type 26 is not in the directory; type 12 is, but the fixture has no node of it. Both answer
    // 2.
    EXPECT_EQ(XLDddLookup(false, &set.ddd, &set.cdd, 26, 1, &node), kXLDddNotFound);
    EXPECT_EQ(XLDddLookup(false, &set.ddd, &set.cdd, 12, 1, &node), kXLDddNotFound);
    WORD type = 0;
    // A null value stands for key 0, which no paper has. The unknown query 0x8004 is refused with
    // 1 before any lookup.
    EXPECT_EQ(XLDddGetValue(false, &set.ddd, &set.cdd, kXLDddQueryPaper, nullptr, &type, &node),
              kXLDddNotFound);
    EXPECT_EQ(XLDddGetValue(false, &set.ddd, &set.cdd, 0x8004, nullptr, &type, &node), kXLDddBad);
    const WORD tray = 257;
    ASSERT_EQ(XLDddGetValue(false, &set.ddd, &set.cdd, kXLDddQueryValueA, &tray, &type, &node), kXLDddOk);
    CXLDddNodePtr<XLDddValueNode> source(static_cast<XLDddValueNode*>(node));
    EXPECT_EQ(type, kXLDddNodeValueA);
    EXPECT_EQ(source->name.text, u"Tray 1");
    EXPECT_EQ(source->range.first.first, 2100);
    EXPECT_EQ(source->attribute, 4);
    EXPECT_EQ(source->firstKeys, (std::vector<WORD>{9, 8}));
    EXPECT_TRUE(source->secondKeys.empty());
    EXPECT_EQ(source->flag, 1);
    EXPECT_EQ(source->secondName.text, u"TRAY1");
    XLDddPair a, b;
    // Only papers carry this pair, so a value node is refused.
    EXPECT_EQ(XLDddGetPair(source.get(), &a, &b), kXLDddBad);
    EXPECT_EQ(XLDddGetRange(&set.ddd, &set.cdd, 99, &a, &b), kXLDddNotFound);
    EXPECT_EQ(XLDddGetRange(&set.ddd, &set.cdd, 3, &a, &b), kXLDddOk);
    EXPECT_EQ(b.second, 1500);
}

// Every prefix of a valid pair is opened and queried in turn: each fails with its status and
// nothing is read past the bytes there are (ASan watches).
TEST(XLDddFileTest, EveryPrefixFailsCleanly)
{
    CFixture f = PaperFixture(0x500);
    Bytes ddd, cdd;
    f.Build(ddd, cdd);
    // Statuses are not asserted here: a shortened pair may still open and answer some queries.
    // What counts is that every path over the cut data runs under ASan.
    auto query = [](XLDddFile* d, XLDddFile* c) {
        XLDddNode* node = nullptr;
        for (WORD key : {1, 2, 3, 4}) {
            if (XLDddLookup(true, d, c, kXLDddNodeRange, key, &node) == kXLDddOk) XLDddFreeNode(&node, -1);
        }
        const WORD code = 9;
        WORD type = 0;
        if (XLDddGetValue(true, d, c, kXLDddQueryPaper, &code, &type, &node) == kXLDddOk)
            XLDddFreeNode(&node, -1);
        for (int field : {27, 28, 35}) {
            XLFreeBuffer(XLDddGetEntry(d, field, 0));
            (void)XLDddGetFieldU32(d, field, 2, 1);
        }
    };
    for (size_t cut = 0; cut < ddd.size(); ++cut) {
        // The prefix is a vector of its own, so a read past the cut leaves its allocation. A span
        // over the full bytes would hide such a read.
        const Bytes prefix(ddd.begin(), ddd.begin() + static_cast<std::ptrdiff_t>(cut));
        XLDddFile d, c;
        const WORD status = XLOpenDeviceDataBytes(prefix, cdd, u"P.DDD", &d, &c);
        // The header up to the end of the model name takes 96 + 64 = 160 bytes, so anything
        // shorter must be refused. For longer prefixes the result is left open.
        if (cut < 160) {
            EXPECT_EQ(status, kXLDddBad) << cut;
        }
        if (status == kXLDddOk) query(&d, &c);
        XLDddCloseFile(&c);
        XLDddCloseFile(&d);
    }
    // Here the index in the ".ddd" stays whole while its offsets may point past the end of the
    // shortened ".cdd".
    for (size_t cut = 0; cut < cdd.size(); ++cut) {
        const Bytes prefix(cdd.begin(), cdd.begin() + static_cast<std::ptrdiff_t>(cut));
        XLDddFile d, c;
        const WORD status = XLOpenDeviceDataBytes(ddd, prefix, u"P.DDD", &d, &c);
        if (status == kXLDddOk) query(&d, &c);
        XLDddCloseFile(&c);
        XLDddCloseFile(&d);
    }
    // The whole pair still answers.
    COpenSet set(ddd, cdd);
    XLDddNode* node = nullptr;
    const WORD code = 9;
    WORD type = 0;
    ASSERT_EQ(XLDddGetValue(false, &set.ddd, &set.cdd, kXLDddQueryPaper, &code, &type, &node), kXLDddOk);
    XLDddFreeNode(&node, -1);
}

} // namespace
