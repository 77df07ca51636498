#include "render/shell/job/image/image_blit.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLImage.h"
#include "render/shell/job/image/transparent_blit.h"

#include <gtest/gtest.h>

#include <vector>

namespace imageblittest {

// Near gray: equal channels, or all within the tolerance of their mean (5 below a mean of 192,
// 2 from there on).
TEST(XLColorDetectionTest, NearGrayAndItsTolerance)
{
    struct Row
    {
        BYTE r, g, b;
        int nearGray;
        int exact;    // the 24-bit test in mode 1
        int tolerant; // and in mode 2
    } rows[] = {
        {10, 10, 12, 1, kXLVerdictColor, kXLVerdictNearGray},   // mean 10.67, tolerance 5
        {250, 250, 246, 0, kXLVerdictColor, kXLVerdictColor},   // mean 248.67, tolerance 2: 246 is too low
        {100, 100, 100, 1, kXLVerdictGray, kXLVerdictNearGray}, // mode 2 never says exactly gray
        {191, 191, 197, 0, kXLVerdictColor, kXLVerdictColor},   // mean 193: tolerance 2
        {180, 185, 176, 1, kXLVerdictColor, kXLVerdictNearGray},
        {0, 0, 9, 0, kXLVerdictColor, kXLVerdictColor},     // mean 3: 9 lies beyond 3 + 5
        {188, 191, 196, 1, kXLVerdictColor, kXLVerdictNearGray}, // mean 191.67: still tolerance 5
        {189, 192, 196, 0, kXLVerdictColor, kXLVerdictColor},    // mean 192.33: tolerance 2
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.r) + "," + std::to_string(row.g) + "," + std::to_string(row.b));
        EXPECT_EQ(XLIsNearGray(row.b, row.g, row.r), row.nearGray);
        const BYTE pixel[6] = {7, 7, 7, row.b, row.g, row.r};
        EXPECT_EQ(XLIsGrayImage24(pixel, 2, 1, 24, 1), row.exact);
        EXPECT_EQ(XLIsGrayImage24(pixel, 2, 1, 24, 2), row.tolerant);
    }
}

// A quarter turn clockwise of a 3 x 2 image at each depth it takes: pixel (x, y) goes to row x,
// column 1 - y of the 2 x 3 result; the row stride of the source is kept, its padding dropped.
TEST(XLRepackImagePixelsTest, TurnsEachDepthAndRefusesOthers)
{
    for (const ULONG bits : {8u, 16u, 24u, 32u}) {
        SCOPED_TRACE(bits);
        const DWORD step = bits / 8, stride = (3 * step + 3) & ~3u;
        std::vector<BYTE> pixels(stride * 2, 0xEE);
        // Each byte of a pixel names its column, its row and the byte: 0xYX then the byte index.
        auto value = [&](DWORD x, DWORD y, DWORD k) { return static_cast<BYTE>((y << 6) | (x << 3) | k); };
        for (DWORD y = 0; y < 2; ++y)
            for (DWORD x = 0; x < 3; ++x)
                for (DWORD k = 0; k < step; ++k) pixels[y * stride + x * step + k] = value(x, y, k);
        XLRotationBuffer buffer{};
        BYTE* out = nullptr;
        ASSERT_EQ(XLRepackImagePixels(3, 2, stride, bits, pixels.data(), &out, &buffer), 0);
        ASSERT_EQ(out, buffer.memory);
        ASSERT_GE(buffer.capacity, 6 * step);
        for (DWORD x = 0; x < 3; ++x)
            for (DWORD y = 0; y < 2; ++y)
                for (DWORD k = 0; k < step; ++k)
                    EXPECT_EQ(out[(x * 2 + (1 - y)) * step + k], value(x, y, k)) << x << "," << y << "," << k;
        // A second image in the same buffer: smaller images reuse it.
        ASSERT_EQ(XLRepackImagePixels(1, 1, stride, bits, pixels.data(), &out, &buffer), 0);
        EXPECT_EQ(out[0], value(0, 0, 0));
        XLFreeBuffer(buffer.memory);
    }
    XLRotationBuffer buffer{};
    BYTE* out = nullptr;
    const BYTE pixels[16] = {};
    for (const ULONG bits : {1u, 4u, 12u, 48u})
        EXPECT_EQ(XLRepackImagePixels(3, 2, 4, bits, pixels, &out, &buffer), 1) << bits;
    EXPECT_EQ(XLRepackImagePixels(3, 2, 4, 8, pixels, &out, nullptr), 1);
    EXPECT_EQ(buffer.memory, nullptr);
}

// A palette of grays is gray without a look at the pixels; a palette with colours is as gray as
// the entries the pixels use.
TEST(XLColorDetectionTest, PalettesAndTheEntriesUsed)
{
    const BYTE blackWhite[6] = {0, 0, 0, 255, 255, 255};
    EXPECT_EQ(XLIsGrayImagePalette(nullptr, 8, 8, blackWhite, 2, 1, 1), kXLVerdictGray);
    EXPECT_EQ(XLIsGrayImagePalette(nullptr, 8, 8, blackWhite, 2, 1, 2), kXLVerdictNearGray);
    // Entries: 0 gray, 1 red, 2 near gray.
    const BYTE mixed[9] = {40, 40, 40, 0, 0, 255, 100, 100, 103};
    const BYTE grayPixels[2] = {0x02, 0x20};  // 4 bits: 0, 2, 2, 0
    const BYTE colourPixels[2] = {0x00, 0x01}; // 0, 0, 0, 1
    EXPECT_EQ(XLIsGrayImagePalette(grayPixels, 4, 1, mixed, 3, 4, 1), kXLVerdictColor);
    EXPECT_EQ(XLIsGrayImagePalette(grayPixels, 4, 1, mixed, 3, 4, 2), kXLVerdictNearGray);
    EXPECT_EQ(XLIsGrayImagePalette(colourPixels, 4, 1, mixed, 3, 4, 2), kXLVerdictColor);
    const BYTE onlyFirst[1] = {0x00};
    EXPECT_EQ(XLIsGrayImagePalette(onlyFirst, 2, 1, mixed, 3, 4, 1), kXLVerdictGray);
}

// The page's detection: only while the page is open and undecided; a colour image makes the page
// colour; with collection on the page's census takes the colours, and more colours than it holds
// make it inactive.
TEST(XLColorDetectionTest, ThePagesColour)
{
    XLPDEV pdev{};
    pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
    const BYTE gray[6] = {50, 50, 50, 9, 9, 9};
    const BYTE colour[6] = {50, 50, 50, 0, 0, 200};
    int verdict = 0;
    EXPECT_EQ(XLDetectImageColorKind(&verdict, nullptr, &pdev, colour, 2, 1, nullptr, 0, kXLPixelDirectColor, 24), 0);
    EXPECT_EQ(verdict, kXLVerdictNotExamined);
    EXPECT_EQ(pdev.pageColorMode, 0);
    pdev.jobFlags = kXLJobDocument | kXLJobSession | kXLJobPhysicalPage;
    EXPECT_EQ(XLDetectImageColorKind(&verdict, nullptr, &pdev, gray, 2, 1, nullptr, 0, kXLPixelDirectColor, 24), 0);
    EXPECT_EQ(verdict, kXLVerdictGray);
    EXPECT_EQ(pdev.pageColorMode, 0);
    EXPECT_EQ(XLDetectImageColorKind(&verdict, nullptr, &pdev, gray, 2, 1, nullptr, 0, kXLPixelJpeg, 24), 0);
    EXPECT_EQ(verdict, kXLVerdictNotExamined);
    EXPECT_EQ(XLDetectImageColorKind(&verdict, nullptr, &pdev, colour, 2, 1, nullptr, 0, kXLPixelDirectColor, 24), 0);
    EXPECT_EQ(verdict, kXLVerdictColor);
    EXPECT_EQ(pdev.pageColorMode, 2);
    // Decided: no further tests, and the conversion path hears colour at once.
    EXPECT_EQ(XLDetectImageColorKind(&verdict, nullptr, &pdev, gray, 2, 1, nullptr, 0, kXLPixelDirectColor, 24), 0);
    EXPECT_EQ(verdict, kXLVerdictNotExamined);
    EXPECT_EQ(XLClassifyImageColors(&pdev, gray, 2, 1, nullptr, 0, kXLPixelDirectColor, 24), kXLVerdictColor);

    // The census: distinct colours but white (and black, in its mode) until it is full.
    pdev.pageColorMode = 0;
    const int collect = 1;
    std::vector<BYTE> many;
    for (int i = 0; i < 300; ++i) many.insert(many.end(), {BYTE(i), BYTE(i / 2), BYTE(7)});
    const BYTE few[9] = {1, 2, 3, 255, 255, 255, 1, 2, 3};
    EXPECT_EQ(XLDetectImageColorKind(&verdict, &collect, &pdev, few, 3, 1, nullptr, 0, kXLPixelDirectColor, 24), 0);
    auto* census = static_cast<XLColorList*>(pdev.colorCensus);
    ASSERT_NE(census, nullptr);
    EXPECT_EQ(census->count, 1);
    EXPECT_EQ(census->active, 1);
    pdev.pageColorMode = 0;
    EXPECT_EQ(XLDetectImageColorKind(&verdict, &collect, &pdev, many.data(), 300, 1, nullptr, 0, kXLPixelDirectColor,
                                     24),
              0);
    EXPECT_EQ(census->active, 0);
    XLFreeColorCensus(&pdev);
    EXPECT_EQ(pdev.colorCensus, nullptr);
}

} // namespace imageblittest
