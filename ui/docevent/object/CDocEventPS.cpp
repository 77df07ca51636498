// The PostScript core's document events: the page's watermark in chunks.
#include "ui/docevent/object/CDocEventPS.h"

#include "ui/docevent/object/private_escapes.h"
#include "ui/docevent/pswatermark/CWMPageContext.h"

#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/outside/document_helpers.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/printer_dc.h"

#include <cstring>
#include <new>
#include <string>

namespace Zqpf {

// Puts the page's watermark into the job's PostScript at the start of each page. OnStartPage first
// brings the DEVMODE and the model up to date; WritePageWatermark then builds the texts from them,
// and SendPostScriptChunks hands each text to the renderer by escape. The page counter ties the
// calls together: OnStartDocPre sets it to 0, the value 0 adds the procedure definition, and
// OnStartPage raises it once the page's texts have been handled.
CDocEventPS::CDocEventPS(HANDLE printer) : CDocEvent(printer, 1) {}

CDocEventPS::~CDocEventPS() = default;

INT CDocEventPS::OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    // Each document defines its own procedure on its first page.
    m_pageCounter = 0;
    return CDocEvent::OnStartDocPre(inSize, in, outSize, out);
}

INT CDocEventPS::OnStartPage(ULONG, PVOID, ULONG, PVOID)
{
    // The options are read through the model, so after a reset the DEVMODE is refreshed and the
    // model bound again before the watermark is built.
    if (m_resetPending) {
        RefreshDevmodeFromRenderer(0);
        (void)BindModel();
        m_resetPending = false;
    }
    LoadRendererSettings();
    (void)WritePageWatermark();
    ++m_pageCounter;
    return DOCUMENTEVENT_SUCCESS;
}

bool CDocEventPS::GetImageableArea(CWMArea& area)
{
    // The casts here and in WritePageWatermark need a whole public DEVMODEW; that method calls
    // this one before its own cast and so relies on this check.
    if (m_devmode.size() < sizeof(DEVMODEW)) return false;
    auto* devmode = reinterpret_cast<DEVMODEW*>(m_devmode.data());
    const char* paper = nullptr;
    if (m_model.GetOptionFromDevmode(devmode, DWORD(m_devmode.size()), "PaperSize", &paper) != S_OK || !paper)
        return false;
    return ReadImageableArea(&m_model, paper, area);
}

bool CDocEventPS::WritePageWatermark()
{
    if (!IsWatermarkSelected(&m_model)) return false;
    CWMArea area;
    if (!GetImageableArea(area)) return false;
    auto* devmode = reinterpret_cast<DEVMODEW*>(m_devmode.data());
    CWMPageContext context;
    context.generator = std::make_unique<CWMJobGenerator>();
    context.cellCount = CWMPageContext::GetCellCount(&m_model);
    context.resolution = devmode->dmPrintQuality;
    context.model = &m_model;
    context.devmode = devmode;
    context.landscape = devmode->dmOrientation == DMORIENT_LANDSCAPE;
    context.paperLength = devmode->dmPaperLength;
    context.paperWidth = devmode->dmPaperWidth;
    context.imageable = area;
    context.printer = m_printer;
    context.pageIndex = m_pageCounter;

    std::string text;
    context.MakeBackgroundText(text);
    SendPostScriptChunks(kPageSetup, text, m_pageCounter);
    // The injection point decides where a text lands, so the definition may be sent after the
    // background text that comes later in the output.
    if (m_pageCounter == 0) {
        text.clear();
        context.MakeProcedureDefinition(text);
        SendPostScriptChunks(kDocumentSetup, text, m_pageCounter);
    }
    text.clear();
    context.MakeForegroundText(text);
    SendPostScriptChunks(kBeforeShowpage, text, m_pageCounter);
    return true;
}

void CDocEventPS::SendPostScriptChunks(WORD point, std::string_view text, WORD page)
{
    if (!m_chunk) {
        m_chunk.reset(new (std::nothrow) BYTE[kChunkSize]);
        if (!m_chunk) return;
    }
    const auto send = [&](INT32 continuation, std::string_view part) {
        BYTE* chunk = m_chunk.get();
        // The buffer is reused, so without this a short part would be followed by bytes of the
        // text before it.
        std::memset(chunk, 0, kChunkSize);
        const INT32 version = kPostScriptChunkVersion;
        std::memcpy(chunk, &continuation, 4);
        std::memcpy(chunk + 4, &version, 4);
        std::memcpy(chunk + 8, &point, 2);
        std::memcpy(chunk + 10, &page, 2);
        // The header takes 4 + 4 + 2 + 2 = 12 bytes. A full part ends at 12 + 65535 = 65547, so
        // one zero byte still follows it.
        if (!part.empty()) std::memcpy(chunk + 12, part.data(), part.size());
        // A renderer that does not take the chunk is not asked again; the page goes on.
        (void)ExtEscape(m_dc, PESC_SEND_CHUNK, int(kChunkSize), reinterpret_cast<LPCSTR>(chunk), 0, nullptr);
    };
    // For 131071 bytes, whole is 2 and rest is 1: the loop sends continuations 0 and 1, and the
    // last call sends one byte with 1. For exactly 65535 bytes rest is 0 and no empty chunk
    // follows.
    const size_t whole = text.size() / kChunkText;
    const size_t rest = text.size() % kChunkText;
    for (size_t i = 0; i < whole; ++i) send(i != 0 ? 1 : 0, text.substr(i * kChunkText, kChunkText));
    if (text.empty() || rest != 0) send(whole > 0 ? 1 : 0, text.substr(whole * kChunkText));
}

} // namespace Zqpf
