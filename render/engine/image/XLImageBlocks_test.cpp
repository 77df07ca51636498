/*
 * Checks the run-length packer, the delta-row encoder and the choice of compression method byte by
 * byte, with no device or page involved. Rle packs and Unpack decodes independently, so a round
 * trip proves the bytes, while the list of run heads and the total length prove how the input was
 * split. The other two tests compare against output worked out by hand.
 */
#include "render/engine/image/XLImageBlocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The buffer has the size that the mixed test below checks as an upper bound. A second call with a
// null output must count the same length without writing.
std::vector<BYTE> Rle(const std::vector<BYTE>& input)
{
    std::vector<BYTE> out(input.size() + input.size() / 127 + 2);
    const DWORD n = XLCompressRLE(out.data(), input.data(), static_cast<DWORD>(input.size()));
    EXPECT_EQ(n, XLCompressRLE(nullptr, input.data(), static_cast<DWORD>(input.size())));
    out.resize(n);
    return out;
}

// The inverse, as the printer decodes it.
std::vector<BYTE> Unpack(const std::vector<BYTE>& code)
{
    std::vector<BYTE> out;
    for (size_t i = 0; i < code.size();) {
        const auto c = static_cast<signed char>(code[i++]);
        // A head c of 0 or more announces c + 1 literal bytes. A negative one repeats the next
        // byte 1 - c times: 0x82 is -126 and gives 127 copies. The head -128 stands alone and
        // produces nothing.
        if (c >= 0) {
            for (int k = 0; k <= c; ++k) out.push_back(code[i++]);
        } else if (c != -128) {
            for (int k = 0; k < 1 - c; ++k) out.push_back(code[i]);
            ++i;
        }
    }
    return out;
}

std::vector<BYTE> Alternating(size_t n)
{
    std::vector<BYTE> v(n);
    // Equal neighbours are rare here but do occur: at i = 336 the remainder is 85, which is 0x55,
    // so three equal bytes meet between literals.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(i % 2 ? 0x55 : i % 251);
    return v;
}

TEST(XLCompressRLETest, RunsAndLiteralsAsThePrinterReadsThem)
{
    struct Case
    {
        const char* name;
        std::vector<BYTE> input;
        std::vector<BYTE> heads; // the run heads in order
        size_t length;
    };
    std::vector<BYTE> distinct(300);
    for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<BYTE>(i * 7 + 1);
    // A head byte comes with each group, so 300 literals split as 127 + 127 + 46 take 303 bytes.
    // Exactly 128 literals fit one head, 0x7F, instead of leaving a group of one.
    const std::vector<Case> cases = {
        {"two zero pad bytes", {0, 0}, {0xFF}, 2},
        {"128 equal bytes: a run of 127 and a literal of one", std::vector<BYTE>(128, 9), {0x82, 0x00}, 4},
        {"300 bytes without equal neighbours", distinct, {0x7E, 0x7E, 0x2D}, 303},
        {"one byte", {5}, {0x00}, 2},
        {"a literal that ends at a pair", {1, 2, 3, 3, 3}, {0x01, 0xFE}, 5},
        {"128 distinct bytes end in one literal", std::vector<BYTE>(distinct.begin(), distinct.begin() + 128), {0x7F}, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> code = Rle(c.input);
        EXPECT_EQ(code.size(), c.length);
        EXPECT_EQ(Unpack(code), c.input);
        std::vector<BYTE> heads;
        for (size_t i = 0; i < code.size();) {
            heads.push_back(code[i]);
            const auto h = static_cast<signed char>(code[i]);
            i += h >= 0 ? static_cast<size_t>(h) + 2 : 2;
        }
        EXPECT_EQ(heads, c.heads);
    }
    EXPECT_EQ(XLCompressRLE(nullptr, nullptr, 5), 0u);
    const std::vector<BYTE> mixed = Alternating(5000);
    EXPECT_LE(Rle(mixed).size(), mixed.size() + mixed.size() / 127 + 2);
    EXPECT_EQ(Unpack(Rle(mixed)), mixed);
}

TEST(XLDeltaRowTest, CommandsAgainstTheSeed)
{
    std::vector<BYTE> seed(64, 0), row(64, 0);
    row[40] = 0xAB;
    BYTE out[128];
    // Offset 40 takes the escape: 31 in the command, then 9.
    ASSERT_EQ(XLDeltaRow(out, sizeof out, row.data(), seed.data(), 64), 3);
    // The top three bits hold the run length less one and the low five the offset: 0x1F is one
    // byte at offset 31, and the next byte adds the remaining 9.
    EXPECT_EQ(out[0], 0x1F);
    EXPECT_EQ(out[1], 0x09);
    EXPECT_EQ(out[2], 0xAB);
    EXPECT_EQ(XLDeltaRow(out, sizeof out, seed.data(), seed.data(), 64), 0);
    // Ten differing bytes at 2: a run of 8 at offset 2, then one of 2 right after it.
    for (int i = 2; i < 12; ++i) row[i] = static_cast<BYTE>(i);
    row[40] = 0;
    ASSERT_EQ(XLDeltaRow(out, sizeof out, row.data(), seed.data(), 64), 1 + 8 + 1 + 2);
    EXPECT_EQ(out[0], 7 * 32 + 2);
    // Byte 9 follows the first command and its eight data bytes. Its offset counts from the end of
    // the previous run, hence 0.
    EXPECT_EQ(out[9], 1 * 32 + 0);
    // An offset of 31 + 255 + 4 writes one 255 and then 4.
    std::vector<BYTE> wide(400, 0), wideSeed(400, 0);
    wide[290] = 1;
    ASSERT_EQ(XLDeltaRow(out, sizeof out, wide.data(), wideSeed.data(), 400), 4);
    // 290 - 31 = 259 = 255 + 4; a 255 says that another offset byte follows.
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(XLDeltaRow(out, 2, wide.data(), wideSeed.data(), 400), -1);
}

TEST(XLChooseCompressionTest, JpegOnlyForImagesItSuits)
{
    struct Case
    {
        BYTE kind, bits;
        DWORD bytes;
        DWORD method;
    };
    const Case cases[] = {
        {4, 24, 1023, 1}, {4, 24, 1024, 4}, {3, 8, 5000, 4}, {10, 8, 5000, 4},
        {11, 8, 5000, 8}, {11, 1, 5000, 7}, {10, 1, 5000, 7}, {11, 4, 5000, 1},
    };
    for (const Case& c : cases) {
        BYTE kind = c.kind;
        DWORD bytes = c.bytes;
        XLCompressionChoice choice{1, c.bits, 100, 4, &kind, &bytes, 2, 0xCC};
        // No case expects 0, so a method that was not written is noticed.
        DWORD method = 0;
        EXPECT_EQ(XLChooseCompression(&choice, nullptr, &method), c.method == 1 ? 1 : 0);
        EXPECT_EQ(method, c.method) << int(c.kind) << "/" << int(c.bits) << " " << c.bytes;
    }
    BYTE kind = 4;
    DWORD bytes = 5000;
    // Only the leading 0 rules this image out; at 5,000 bytes its kind and depth would otherwise
    // get method 4.
    XLCompressionChoice ineligible{0, 24, 100, 4, &kind, &bytes, 2, 0xCC};
    DWORD method = 0;
    (void)XLChooseCompression(&ineligible, nullptr, &method);
    EXPECT_EQ(method, 1u);
}

} // namespace
