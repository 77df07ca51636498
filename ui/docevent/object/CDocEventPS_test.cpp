// The PostScript core's document events: the chunks a page's watermark texts travel in.
#include "ui/docevent/object/CDocEventPS.h"
#include "ui/docevent/testhelpers/renderer_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using plvtest::CBytes;

// The object on a DC of the sample printer whose core records the escapes.
class CChunkProbe : public Zqpf::CDocEventPS
{
public:
    using CDocEventPS::CDocEventPS;
    // Sets the DC the escapes go to directly, since these tests call the object's methods without
    // a creation event.
    void UseDc(HDC dc) { m_dc = dc; }
};

// One chunk taken apart again: the four header fields, the text, and whether the bytes behind the
// text are all zero.
struct CChunk
{
    INT32 continuation;
    INT32 version;
    WORD point;
    WORD page;
    std::string text;
    bool zeroFilled;
};

std::vector<CChunk> ChunksOf(const std::vector<plvtest::CSentEscape>& sent)
{
    std::vector<CChunk> chunks;
    for (const auto& e : sent) {
        // Other escapes are recorded in the same list and are passed over.
        if (e.code != Zqpf::PESC_SEND_CHUNK) continue;
        EXPECT_EQ(e.input.size(), 65548u);
        // EXPECT_EQ does not stop the function, so the size is tested again before fixed offsets
        // are read.
        if (e.input.size() != 65548u) continue;
        CChunk c{};
        std::memcpy(&c.continuation, e.input.data(), 4);
        std::memcpy(&c.version, e.input.data() + 4, 4);
        std::memcpy(&c.point, e.input.data() + 8, 2);
        std::memcpy(&c.page, e.input.data() + 10, 2);
        // A chunk carries no text length, so the text is taken to end at the first zero byte or at
        // 65535. This works only for texts without zero bytes, such as the letters used below.
        size_t length = 0;
        while (length < 65535 && e.input[12 + length]) ++length;
        c.text.assign(reinterpret_cast<const char*>(e.input.data() + 12), length);
        c.zeroFilled = true;
        // Even behind a full text one byte, at 65547, is left to check.
        for (size_t i = 12 + length; i < e.input.size(); ++i) c.zeroFilled = c.zeroFilled && e.input[i] == 0;
        chunks.push_back(c);
        EXPECT_EQ(e.outSize, 0);
    }
    return chunks;
}

class CDocEventPSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_printer.Start());
        m_dc = m_printer.NewDc();
        ASSERT_NE(m_dc, nullptr);
        // Drops what was recorded while the DC was made, so a test sees only its own escapes.
        m_printer.core.ClearEvents();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and then there may be no DC to
        // delete.
        if (m_dc) {
            EXPECT_TRUE(DeleteDC(m_dc));
        }
    }

    plvtest::CDocEventPrinter m_printer;
    HDC m_dc = nullptr;
};

TEST_F(CDocEventPSTest, TextsGoInChunksOfAtMost65535Bytes)
{
    struct CRow
    {
        size_t length;
        std::vector<INT32> continuations;
        std::vector<size_t> sizes;
    };
    // The lengths lie on both sides of the limit: 65535 still fits one chunk, 65536 leaves 1 byte
    // for a second, and 131071 is 2 * 65535 + 1. Length 0 must still give one chunk.
    const CRow rows[] = {
        {0, {0}, {0}},
        {1, {0}, {1}},
        {65535, {0}, {65535}},
        {65536, {0, 1}, {65535, 1}},
        {131071, {0, 1, 1}, {65535, 65535, 1}},
    };
    for (const CRow& row : rows) {
        m_printer.core.ClearEvents();
        CChunkProbe object(nullptr);
        object.UseDc(m_dc);
        std::string text(row.length, 'a');
        // A different last byte shows a tail that was lost or cut in the wrong place.
        if (row.length) text.back() = 'z';
        object.SendPostScriptChunks(102, text, 7);
        const std::vector<CChunk> chunks = ChunksOf(m_printer.core.Sent());
        // Must be fatal: the loop below uses the chunk's index in the row's lists.
        ASSERT_EQ(chunks.size(), row.continuations.size()) << row.length;
        std::string joined;
        for (size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].continuation, row.continuations[i]) << row.length << " chunk " << i;
            EXPECT_EQ(chunks[i].version, 0x00010000);
            EXPECT_EQ(chunks[i].point, 102);
            EXPECT_EQ(chunks[i].page, 7);
            EXPECT_EQ(chunks[i].text.size(), row.sizes[i]) << row.length << " chunk " << i;
            // In the row of 65536 bytes the second chunk holds 1 byte after a full one, so bytes
            // left over in the reused buffer would show here.
            EXPECT_TRUE(chunks[i].zeroFilled);
            joined += chunks[i].text;
        }
        EXPECT_EQ(joined, text) << row.length;
        if (row.length) {
            EXPECT_EQ(chunks.back().text.back(), 'z');
        }
    }
}

// The counter of the pages goes up with every page and starts again with every document, so
// that each document's first page defines the procedure its pages call.
TEST_F(CDocEventPSTest, PageCounterStartsAgainWithEveryDocument)
{
    CChunkProbe object(nullptr);
    object.UseDc(m_dc);
    EXPECT_EQ(object.PageCounter(), 0);
    EXPECT_EQ(object.OnStartPage(0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(object.OnStartPage(0, nullptr, 0, nullptr), 1);
    // Two pages were started from 0, and each raises the counter by one even though no watermark
    // was written.
    EXPECT_EQ(object.PageCounter(), 2);
    (void)object.OnStartDocPre(0, nullptr, 0, nullptr);
    EXPECT_EQ(object.PageCounter(), 0);
    // No watermark is selected on an unbound model: no chunk goes out, the page still counts.
    EXPECT_TRUE(ChunksOf(m_printer.core.Sent()).empty());
}

} // namespace
