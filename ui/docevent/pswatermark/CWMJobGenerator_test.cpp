// The watermark's PostScript as the painter draws it for the sample printer set to PostScript,
// placed on a page the way the core sets one up and rendered by Ghostscript.
#include "ui/docevent/pswatermark/CWMPageContext.h"

#include "ui/docevent/object/CDocEventPCLKVL.h"
#include "ui/docevent/testhelpers/direct_object.h"
#include "ui/graphics/testhelpers/ghostscript.h"

#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Zqpf {
namespace {

TEST(CWMJobGeneratorTest, BackgroundMarkLiesInTheMiddleOfTheSheet)
{
    plvtest::CDirectDocEvent direct;
    ASSERT_TRUE(direct.Start());
    CDeviceModelMgr& model = direct.object->Model();
    ASSERT_EQ(model.SetOptionString("PDLKind", "PS"), S_OK);
    ASSERT_EQ(model.SetOptionW("wmName", u"Draft"), S_OK);
    ASSERT_EQ(model.SetOptionString("wmType", "Text"), S_OK);
    ASSERT_EQ(model.SetOptionW("wmText", u"DRAFT"), S_OK);
    LOGFONTW font{};
    font.lfHeight = 72;
    font.lfWeight = 700;
    std::memcpy(font.lfFaceName, u"Arial", sizeof(u"Arial"));
    ASSERT_EQ(model.SetFeatureData("wmLogfont", &font, sizeof font), S_OK);
    ASSERT_EQ(model.SetOptionInt("wmColor", 0x0000FF), S_OK); // red
    ASSERT_EQ(model.SetOptionInt("wmAngle", 0), S_OK);
    ASSERT_EQ(model.SetOptionInt("wmDensity", 100), S_OK);
    ASSERT_EQ(model.SetOptionString("wmPosition", "Center"), S_OK);
    ASSERT_EQ(model.SetOptionString("wmBorder", "Off"), S_OK);
    ASSERT_EQ(model.SetOptionString("wmRepeatOnWholePage", "Off"), S_OK);
    ASSERT_EQ(model.SetOptionString("WatermarkOptions", "Background"), S_OK);

    CWMPageContext context;
    context.generator = std::make_unique<CWMJobGenerator>();
    context.cellCount = CWMPageContext::GetCellCount(&model);
    context.resolution = 600;
    context.model = &model;
    context.devmode = direct.Sample().Devmode();
    context.paperWidth = 2100;
    context.paperLength = 2970;
    context.imageable = CWMArea{4233, 4233, 205767, 292767};
    context.printer = direct.Sample().Printer();

    std::string definition, background;
    context.MakeProcedureDefinition(definition);
    context.MakeBackgroundText(background);
    ASSERT_NE(definition.find("globaldict /DrawWatermark {\r\ngsave\r\n"), std::string::npos);
    ASSERT_GT(definition.size(), 100u) << "the body is there";
    ASSERT_NE(background.find("DrawWatermark\r\n"), std::string::npos);

    // The core's set-up of an A4 page at 600 dpi: device pixels, y downwards, the origin at the
    // imageable area's corner.
    const std::string job = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n" + definition +
                            "gsave\n0 842 translate 0.12 -0.12 scale 100 100 translate\n" + background +
                            "grestore\nshowpage\n";
    const plvgraphicstest::CPsRendering rendering = plvgraphicstest::RenderPostScript(job, 40);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    long count = 0, sumX = 0, sumY = 0;
    for (unsigned y = 0; y < rendering.image.height; ++y)
        for (unsigned x = 0; x < rendering.image.width; ++x)
            if (plvgraphicstest::IsRed(rendering.image.At(x, y))) {
                ++count;
                sumX += x;
                sumY += y;
            }
    ASSERT_GT(count, 50) << "the mark is drawn";
    // The sheet at 40 dpi is 331 x 468 pixels: the mark's centre lies in its middle.
    EXPECT_NEAR(double(sumX) / count, 165, 30);
    EXPECT_NEAR(double(sumY) / count, 234, 30);
}

} // namespace
} // namespace Zqpf
