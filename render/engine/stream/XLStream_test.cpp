#include "render/engine/stream/XLStream.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/stream/XLPageSetup.h"

#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/paths.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A context whose stream writes to a file; Bytes() closes the file and answers its content.
class CFileStream
{
public:
    explicit CFileStream(const std::string& name) : m_path(plvrendertest::TestOutputPath(name))
    {
        m_pdev.stream = XLStreamCreate(nullptr);
        const std::u16string path = PlvWindowsPath(m_path);
        EXPECT_EQ(XLStreamOpenFile(m_pdev.stream, path.c_str()), 0);
    }
    ~CFileStream() { XLStreamFree(m_pdev.stream); }
    XLPDEV* Pdev() { return &m_pdev; }
    Bytes Content()
    {
        EXPECT_EQ(XLStreamEndFileOutput(m_pdev.stream), 0);
        return plvrendertest::ReadFileBytes(m_path);
    }

private:
    std::string m_path;
    XLPDEV m_pdev{};
};

std::string Hex(const Bytes& bytes)
{
    std::string out;
    char buffer[4];
    for (BYTE b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        out += buffer;
    }
    return out;
}

// The writers' golden bytes at the edges of their encodings.
TEST(XLStreamTest, WritersGoldenBytes)
{
    const BYTE array255[255] = {}, array256[256] = {};
    struct Row
    {
        const char* name;
        std::function<int(XLPDEV*)> write;
        Bytes expected;
    } rows[] = {
        {"attribute 255", [](XLPDEV* p) { return XLPutAttrId(p, 255); }, {0xF8, 0xFF}},
        {"attribute 256", [](XLPDEV* p) { return XLPutAttrId(p, 256); }, {0xF9, 0x00, 0x01}},
        {"data length 255", [](XLPDEV* p) { return XLPutDataLength(p, 255); }, {0xFB, 0xFF}},
        {"data length 256", [](XLPDEV* p) { return XLPutDataLength(p, 256); }, {0xFA, 0x00, 0x01, 0x00, 0x00}},
        {"box of bytes", [](XLPDEV* p) { return XLPutBox(p, 0, 0, 255, 255); }, {0xE0, 0, 0, 255, 255}},
        {"box over 255", [](XLPDEV* p) { return XLPutBox(p, 0, 0, 256, 10); }, {0xE3, 0, 0, 0, 0, 0, 1, 10, 0}},
        {"negative box", [](XLPDEV* p) { return XLPutBox(p, -1, 0, 10, 10); }, {0xE3, 0xFF, 0xFF, 0, 0, 10, 0, 10, 0}},
        {"sint16 pair", [](XLPDEV* p) { return XLPutSInt16XY(p, -2, 3); }, {0xD3, 0xFE, 0xFF, 3, 0}},
        {"real32", [](XLPDEV* p) { return XLPutReal32(p, 1.0f); }, {0xC5, 0, 0, 0x80, 0x3F}},
        {"uint16 array", [](XLPDEV* p) {
             const WORD v[2] = {1, 0x203};
             return XLPutUInt16Array(p, 2, v);
         }, {0xC9, 0xC0, 2, 1, 0, 3, 2}},
        {"3-byte pass-through", [](XLPDEV* p) {
             const BYTE in[5] = {3, 0, 'a', 'b', 'c'};
             return XLDrvPassThrough(p, sizeof in, in) == 3 ? 0 : -1;
         }, {0xBF, 0xFA, 3, 0, 0, 0, 'a', 'b', 'c'}},
        {"media source and size -1", [](XLPDEV* p) { return XLBeginPage(p, -1, -1, 100.0f, 200.0f); },
         {0xC0, 0, 0xF8, 40, 0xD5, 0, 0, 0xC8, 0x42, 0, 0, 0x48, 0x43, 0xF8, 47, 0xC0, 1, 0xF8, 48, 0x43}},
        {"media source 4 and size 2", [](XLPDEV* p) { return XLBeginPage(p, 4, 2, 0, 0); },
         {0xC0, 0, 0xF8, 40, 0xC0, 4, 0xF8, 38, 0xC0, 2, 0xF8, 37, 0x43}},
        {"stream name", [](XLPDEV* p) { return XLBeginStream(p); },
         {0xC8, 0xC1, 5, 0, 'M', 'A', 'C', 'R', 'O', 0xF8, 139, 0x5B}},
        {"read stream", [](XLPDEV* p) { return XLReadStream(p, 7); }, {0xC2, 7, 0, 0, 0, 0xF8, 140, 0x5C}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFileStream stream(std::string("golden-") + row.name);
        ASSERT_EQ(row.write(stream.Pdev()), 0);
        const Bytes got = stream.Content();
        EXPECT_EQ(got, row.expected) << Hex(got);
    }
    // Array counts: a ubyte below 256, a uint16 from 256 on.
    CFileStream counts("counts");
    ASSERT_EQ(XLPutUByteArray(counts.Pdev(), 255, array255), 0);
    ASSERT_EQ(XLPutUByteArray(counts.Pdev(), 256, array256), 0);
    const Bytes got = counts.Content();
    ASSERT_EQ(got.size(), 3u + 255 + 4 + 256);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), (Bytes{0xC8, 0xC0, 0xFF}));
    EXPECT_EQ(Bytes(got.begin() + 258, got.begin() + 262), (Bytes{0xC8, 0xC1, 0x00, 0x01}));
    // A comment of 300 bytes gets a uint16 element count.
    CFileStream comment("comment");
    ASSERT_EQ(XLComment(comment.Pdev(), std::string(300, 'x').c_str()), 0);
    const Bytes text = comment.Content();
    ASSERT_EQ(text.size(), 4u + 300 + 3);
    EXPECT_EQ(Bytes(text.begin(), text.begin() + 4), (Bytes{0xC8, 0xC1, 0x2C, 0x01}));
    EXPECT_EQ(Bytes(text.end() - 3, text.end()), (Bytes{0xF8, 0x81, 0x47}));
    // Pass-through counts that are refused write nothing.
    CFileStream refused("refused");
    const BYTE zero[3] = {0, 0, 1}, large[4] = {3, 0, 1, 2};
    EXPECT_EQ(XLDrvPassThrough(refused.Pdev(), sizeof zero, zero), -1);
    EXPECT_EQ(XLDrvPassThrough(refused.Pdev(), sizeof large, large), -1);
    EXPECT_TRUE(refused.Content().empty());
}

std::vector<DWORD> g_pieces;
void RecordPiece(HANDLE, DWORD bytes)
{
    g_pieces.push_back(bytes);
}

class XLStreamPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sample.Build());
        m_pdev.stream = XLStreamCreate(nullptr);
        g_pieces.clear();
        PlvSetWritePrinterObserver(RecordPiece);
    }
    void TearDown() override
    {
        PlvSetWritePrinterObserver(nullptr);
        XLStreamFree(m_pdev.stream);
    }
    plvtest::CSampleDdm m_sample;
    XLPDEV m_pdev{};
};

// 2047 buffered bytes and a 2-byte value: the buffer goes out with 2047 bytes and the value by
// itself, in order; a large block goes out in pieces of at most 1,000,000 bytes.
TEST_F(XLStreamPrinterTest, BufferAndPieces)
{
    plvrendertest::CSpoolJob job(m_sample.Printer(), "pieces.prn");
    ASSERT_EQ(XLStreamBindPrinter(m_pdev.stream, m_sample.Printer()), 0);
    const Bytes first(2047, 0x11);
    ASSERT_EQ(XLPutBytes(&m_pdev, 2047, first.data()), 0);
    EXPECT_TRUE(g_pieces.empty());
    ASSERT_EQ(XLPutRawUInt16(&m_pdev, 0x2233), 0);
    EXPECT_EQ(g_pieces, (std::vector<DWORD>{2047, 2}));
    g_pieces.clear();
    const Bytes large(2500000, 0x44);
    ASSERT_EQ(XLPutBytes(&m_pdev, static_cast<DWORD>(large.size()), large.data()), 0);
    EXPECT_EQ(g_pieces, (std::vector<DWORD>{1000000, 1000000, 500000}));
    ASSERT_EQ(XLStreamClose(m_pdev.stream), 0);
    const Bytes out = job.Finish();
    ASSERT_EQ(out.size(), 2047u + 2 + 2500000);
    EXPECT_EQ(out[2046], 0x11);
    EXPECT_EQ(out[2047], 0x33);
    EXPECT_EQ(out[2048], 0x22);
    EXPECT_EQ(out[2049], 0x44);
}

// A failed delivery sticks: a later value that would fit the buffer is refused too, so the
// printer never gets a stream with a hole; closing the stream clears it.
TEST_F(XLStreamPrinterTest, FailedDeliverySticks)
{
    // No document is open on the handle: every WritePrinter fails.
    ASSERT_EQ(XLStreamBindPrinter(m_pdev.stream, m_sample.Printer()), 0);
    const Bytes block(3000, 0x55);
    EXPECT_EQ(XLPutBytes(&m_pdev, static_cast<DWORD>(block.size()), block.data()), -1);
    EXPECT_EQ(XLPutByte(&m_pdev, 0x43), -1);
    EXPECT_EQ(XLStreamFlush(m_pdev.stream), -1);
    EXPECT_EQ(XLStreamSetMode(m_pdev.stream, kXLStreamPrinter), -1);
    EXPECT_EQ(XLStreamClose(m_pdev.stream), -1);
    EXPECT_EQ(m_pdev.stream->failed, 0u);
    EXPECT_EQ(XLPutByte(&m_pdev, 0x43), -1); // closed
}

// The page store: records chained and read back, a page without records answering the end at
// once, a zero-length record with its head, and the checks on page numbers and modes.
TEST_F(XLStreamPrinterTest, PageStore)
{
    XLStream* s = m_pdev.stream;
    ASSERT_EQ(XLStreamBindPrinter(s, m_sample.Printer()), 0);
    ASSERT_EQ(XLStreamInitPageTable(s, 5, 1), 0);
    EXPECT_EQ(XLStreamBeginStoredPage(s, 6), -1);
    EXPECT_EQ(XLStreamEndStoredPage(s), -1);
    ASSERT_EQ(XLStreamBeginStoredPage(s, 5), 0);
    ASSERT_EQ(XLPutBytes(&m_pdev, 3, "abc"), 0);
    ASSERT_EQ(XLStreamStoreRecord(s, 7, 4, "wxyz"), 0);
    ASSERT_EQ(XLPutBytes(&m_pdev, 2, "de"), 0);
    ASSERT_EQ(XLStreamStoreRecord(s, 8, 0, nullptr), 0);
    ASSERT_EQ(XLStreamEndStoredPage(s), 0);
    ASSERT_EQ(XLStreamBeginStoredPage(s, 6), 0); // the tables grow by their step
    ASSERT_EQ(XLPutBytes(&m_pdev, 2, "fg"), 0);
    ASSERT_EQ(XLStreamEndStoredPage(s), 0);
    EXPECT_EQ(s->storedPages, 2);

    ASSERT_EQ(XLStreamOpenStoredPage(s, 5), 0);
    XLRecordHead head{};
    EXPECT_EQ(XLStreamNextRecord(s, &head), -1); // the bytes before the record come first
    s->cursor.readPosition += 3;
    ASSERT_EQ(XLStreamNextRecord(s, &head), 0);
    EXPECT_EQ(head.type, 7);
    EXPECT_EQ(head.length, 4);
    EXPECT_EQ(head.next, 8 + 4 + 2);
    char body[4];
    ASSERT_EQ(XLStreamReadRecordBody(s, 4, body), 0);
    EXPECT_EQ(std::string(body, 4), "wxyz");
    s->cursor.readPosition += 2;
    ASSERT_EQ(XLStreamNextRecord(s, &head), 0);
    EXPECT_EQ(head.type, 8);
    EXPECT_EQ(head.length, 0);
    EXPECT_EQ(head.next, 0);
    EXPECT_EQ(XLStreamNextRecord(s, &head), kXLStreamPageEnd);

    ASSERT_EQ(XLStreamOpenStoredPage(s, 6), 0);
    EXPECT_EQ(s->cursor.firstRecord, -1);
    s->cursor.readPosition += 2;
    EXPECT_EQ(XLStreamNextRecord(s, &head), kXLStreamPageEnd);
    EXPECT_EQ(XLStreamOpenStoredPage(s, 7), -1);
}

} // namespace
