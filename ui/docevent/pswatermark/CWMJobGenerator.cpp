// The PostScript of a watermark, drawn by the watermark painter into a text sink.
#include "ui/docevent/pswatermark/CWMPageContext.h"

#include "ui/graphics/gdi/MiniGdi.h"
#include "ui/graphics/watermark/CWatermarkPainter.h"

#include "framework/ddm/watermarks/CWatermarkInfo.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <exception>

namespace Zqpf {

namespace {

// Rounds to the nearest pixel: 210000 micrometres at 96 dpi give 793.7, so 794. The product is
// formed in INT32 before it becomes a float.
LONG ToScreen(INT32 micrometres, INT32 dpi)
{
    const float inches = float(micrometres * dpi) / 1000.0f / 25.4f;
    return LONG(double(inches) + 0.5);
}

} // namespace

CWMJobGenerator::CWMJobGenerator() : m_screen(std::make_unique<GDIInfo>()) {}

CWMJobGenerator::~CWMJobGenerator() = default;

std::string CWMJobGenerator::GenerateBody(IDeviceModelMgr* model, const CWMSize& paper, const CWMArea& area,
                                          HANDLE printer, DEVMODEW* devmode)
{
    std::string body;
    // The cast only tests the model's type; its result is not kept, and the calls below go through
    // the interface.
    if (!dynamic_cast<CDeviceModelMgr*>(model) || !printer || !m_screen) return body;
    const INT32 x = m_screen->LogPixelsX(), y = m_screen->LogPixelsY();
    const SIZE paperPixels{ToScreen(paper.width, x), ToScreen(paper.height, y)};
    // Left, bottom, right, top: the painter's height is then top - bottom.
    const RECT areaPixels{ToScreen(area.left, x), ToScreen(area.bottom, y), ToScreen(area.right, x),
                          ToScreen(area.top, y)};

    CDcPtr memory = CreatePrinterMemoryDC(printer);
    if (!memory) return body;
    try {
        // Declared before `dc`, which writes into it, so that it is destroyed after it.
        CXSpooler sink;
        CPrintDC dc(memory.get(), model, devmode);
        dc.SetSpooler(&sink);
        {
            // This block ends the life of the graphics object before the sink is cleared and
            // before `dc` goes.
            CGraphics graphics(dc);
            auto painter =
                std::make_unique<CWatermarkPainter>(&graphics, memory.get(), paperPixels, areaPixels, RECT{0, 0, 0, 0});
            std::string options;
            if (model->GetOptionString("WatermarkOptions", options) == S_OK && options == "Transparency")
                painter->SetTransparent(true);
            painter->Record() = WATERMARK_RECORD{};
            CWatermarkInfo record(model);
            if (record.GetWatermark(&painter->Record())) {
                // Kinds 0 and 2 are drawn as text and every other kind as a bitmap;
                // CWMPageContext::DrawMark lets only 0, 1 and 2 come this far.
                if (painter->Record().kind == 0 || painter->Record().kind == 2)
                    (void)painter->DrawTextMark();
                else
                    (void)painter->DrawBitmapMark();
            }
            // The sink's text up to its first zero byte.
            const auto* text = reinterpret_cast<const char*>(sink.Data());
            // Taken before the teardown below, so nothing written while these objects are
            // destroyed gets into the body. The search is bounded by the sink's size, so text
            // without a zero byte is copied whole.
            if (text) body.assign(text, std::find(text, text + sink.Size(), '\0'));
            memory.reset();
            painter.reset();
        }
        sink.Clear();
    } catch (const std::exception&) {
        // Drops a partly built text, so the caller gets an empty body; exceptions not derived from
        // std::exception pass through.
        body.clear();
    }
    return body;
}

} // namespace Zqpf
