// The fax cover page's generator.
#include "ui/docevent/faxcover/CFaxCoverSheetJobGenerator.h"

#include "ui/docevent/faxcover/CDFaxCoverSheetInjection.h"
#include "ui/docevent/faxcover/fax_cover_sheet.h"
#include "ui/graphics/gdi/MiniGdi.h"

#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <charconv>
#include <cmath>
#include <list>
#include <memory>
#include <new>

namespace Zqpf {

namespace {

// The attribute's first `count` values as decimal numbers.
bool ReadNumbers(IDeviceModelMgr* model, const std::string& paper, const char* attribute, size_t count,
                 INT32* numbers)
{
    std::list<std::string> values;
    // More values than asked for are accepted and the surplus is ignored; fewer are refused.
    if (model->GetOptionAttributeString("PaperSize", paper, attribute, values) != S_OK ||
        values.size() < count)
        return false;
    auto it = values.begin();
    for (size_t i = 0; i < count; ++i, ++it) {
        const std::string& text = *it;
        // The whole text must be a number: "297000" passes, while "297000um", " 297000" and an
        // empty text fail. Numbers read before a failing one stay in the array, so the caller must
        // not use it after false.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), numbers[i]);
        if (error != std::errc{} || end != text.data() + text.size()) return false;
    }
    return true;
}

// Rounds to the nearest whole unit: 210000 micrometres at 600 dpi are 4960.63, which becomes 4961.
// The product is made in double, so a long side at a high resolution cannot overflow an INT32.
LONG ToReference(INT32 micrometres, INT32 dpi)
{
    return static_cast<LONG>(std::trunc(double(micrometres) * dpi / 1000 / 25.4 + 0.5));
}

} // namespace

std::string GetFaxCoverPaperName(const CFaxCoverFields& cover)
{
    if (cover.paper == 0) return "A4";
    if (cover.paper == 1) return "Letter";
    return {};
}

bool GetPaperDimensionInfo(IDeviceModelMgr* model, const CFaxCoverFields& cover, INT32* width, INT32* height,
                           INT32* left, INT32* top, INT32* right, INT32* bottom)
{
    const std::string paper = GetFaxCoverPaperName(cover);
    if (!model || paper.empty()) return false;
    // Both attributes are read into locals first, so the caller's six values change only when all
    // of them are known.
    INT32 area[4] = {};
    INT32 size[2] = {};
    if (!ReadNumbers(model, paper, "ImageableArea", 4, area) ||
        !ReadNumbers(model, paper, "PaperDimension", 2, size))
        return false;
    *left = area[0];
    *top = area[1];
    *right = area[2];
    *bottom = area[3];
    *width = size[0];
    *height = size[1];
    return true;
}

bool GenerateFaxCoverSheet(CByteBuffer** out, IDataMgr* data, HANDLE printer, const CFaxAddressBlock& cover,
                           const std::vector<BYTE>& devmode)
{
    if (!out) return false;
    *out = nullptr;
    IDeviceModelMgr* model = data ? data->GetDeviceModelMgr() : nullptr;
    // The size is checked because the bytes are read as a DEVMODEW further down.
    if (!model || !printer || devmode.size() < sizeof(DEVMODEW)) return false;
    CFaxCoverFields fields;
    if (!ReadFaxCoverFields(cover, &fields)) return false;
    std::string pdl;
    if (model->GetOptionString("PDLKind", pdl) != S_OK) return false;
    const std::unique_ptr<IDFaxCoverSheetInjection> injection = CreateFaxCoverSheetInjection(pdl);
    if (!injection) return false;
    INT32 width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
    if (!GetPaperDimensionInfo(model, fields, &width, &height, &left, &top, &right, &bottom)) return false;

    CDcPtr memory = CreatePrinterMemoryDC(printer);
    if (!memory) return false;

    // Points into the caller's vector, which must stay unchanged while the page is drawn.
    const auto* jobDevmode = reinterpret_cast<const DEVMODEW*>(devmode.data());
    // Declared outside the try block so that the handler can free a page that was begun.
    CByteBuffer* page = nullptr;
    try {
        const GDIInfo reference;
        CXSpooler spool;
        CPrintDC dc(memory.get(), model, jobDevmode);
        dc.SetSpooler(&spool);
        BufferCreate(&page);
        {
            // The block ends the graphics object before the DC it draws on is released and before
            // the spool is read.
            CGraphics graphics(dc);
            CFaxDrawContext context;
            context.graphics = &graphics;
            context.dc = memory.get();
            const INT32 refX = reference.LogPixelsX(), refY = reference.LogPixelsY();
            context.page = SIZE{ToReference(width, refX), ToReference(height, refY)};
            // The last two values are the area's width and height, not its right and bottom edges.
            context.imageable = RECT{ToReference(left, refX), ToReference(top, refY),
                                     ToReference(right - left, refX), ToReference(bottom - top, refY)};
            context.reference = &reference;
            context.cover = &fields;
            context.data = data;
            // The opening goes straight into the page buffer while the drawing collects in the
            // spool; appending the spool after the block and then the closing gives the page its
            // order.
            injection->BeginPage(GetFaxCoverPaperName(fields), width, height, graphics.ResolutionX(),
                                 graphics.ResolutionY(), &page);
            (void)DrawFaxCoverSheet(context);
        }
        memory.reset();
        // The drawing's result is not looked at, so a cover that drew partly or not at all still
        // yields a framed page.
        if (spool.Size()) BufferAppend(&page, spool.Data(), spool.Size());
        injection->EndPage(&page);
        // The caller gets a fresh buffer filled with the used bytes only, and *out is set once
        // that copy is whole.
        CByteBuffer* copy = nullptr;
        BufferCreate(&copy);
        BufferAppend(&copy, page->Data(), page->used);
        FreeByteBuffer(page);
        *out = copy;
        return true;
    } catch (const std::exception&) {
        // Only the assignment of *out follows the normal release of the page, so the page is not
        // freed twice, and *out is still null here.
        FreeByteBuffer(page);
        return false;
    }
}

} // namespace Zqpf
