#include "render/engine/stream/XLPageSetup.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr BYTE kOpRectangle = 0xA0;
constexpr WORD kAttrBoundingBox = 0x42;

// A stream defined inside a page with BeginStream, ReadStream and EndStream, its body a
// rectangle written with the primitives, and run with ExecStream: the interpreter draws the
// rectangle where the body puts it, and only there.
TEST(XLPageSetupTest, StreamDefinedAndRunInsideAPage)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    plvrendertest::CSpoolJob job(sample.Printer(), "macro.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Macro", job.Id()));
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    ASSERT_EQ(XLEnsurePageStarted(pdev), 0);

    // The body: the stream's own header line, then the box and the rectangle (600 dpi units).
    const std::string header = ") HP-PCL XL;2;0;\n";
    const DWORD bodyLength = static_cast<DWORD>(header.size()) + 9 + 2 + 1;
    ASSERT_EQ(XLBeginStream(pdev), 0);
    ASSERT_EQ(XLReadStream(pdev, bodyLength), 0);
    ASSERT_EQ(XLPutDataLength(pdev, bodyLength), 0);
    ASSERT_EQ(XLPutBytes(pdev, static_cast<DWORD>(header.size()), header.data()), 0);
    ASSERT_EQ(XLPutBox(pdev, 600, 1200, 1200, 1800), 0);
    ASSERT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
    ASSERT_EQ(XLPutByte(pdev, kOpRectangle), 0);
    ASSERT_EQ(XLPutByte(pdev, kXLOpEndStream), 0);
    ASSERT_EQ(XLExecStream(pdev), 0);

    ASSERT_TRUE(OEMSendPage(dc.Surface()));
    ASSERT_TRUE(OEMEndDoc(dc.Surface(), 0));
    dc.Disable();
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job.Finish());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job.Path());
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    const plvrendertest::CRenderedPage& page = rendering.pages[0];
    EXPECT_FALSE(page.blank);
    // 600 to 1200 and 1200 to 1800 at 600 dpi from the printable area's corner (the page's
    // origin) are a quarter of that, and of the offset, at 150 dpi.
    const POINTL o = dc.Gdi().ptlPhysOffset;
    EXPECT_NEAR(page.left, (600 + o.x) / 4.0, 2);
    EXPECT_NEAR(page.right, (1200 + o.x) / 4.0, 2);
    EXPECT_NEAR(page.top, (1200 + o.y) / 4.0, 2);
    EXPECT_NEAR(page.bottom, (1800 + o.y) / 4.0, 2);
}

// The graphics-state reset marks every cached value unknown.
TEST(XLPageSetupTest, GraphicsStateReset)
{
    XLPDEV pdev{};
    std::memset(&pdev.graphicsState, 0x5A, sizeof pdev.graphicsState);
    ASSERT_EQ(XLResetGraphicsState(&pdev), 0);
    const XLGraphicsState& g = pdev.graphicsState;
    EXPECT_EQ(g.colorSpace, 255);
    EXPECT_EQ(g.brushKind, 4);
    EXPECT_EQ(g.clipState, 4);
    EXPECT_EQ(g.rop3, 0xFFFF);
    EXPECT_EQ(g.miterLimitReal, -1.0f);
    EXPECT_EQ(g.brushRgb[0], 0);
    EXPECT_EQ(g.brushGray, 0x5A); // gray levels are left as they are
    EXPECT_STREQ(g.text.fontName, "No Font");
    EXPECT_EQ(g.text.scaleX, 1.0f);
    EXPECT_EQ(g.text.unknown, 1u);
}

} // namespace
