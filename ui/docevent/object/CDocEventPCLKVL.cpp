/*
 * Turns the events of one print job into ExtEscape requests to the renderer and into GDI drawing
 * on the same device context. The start-of-document handlers fill members with the document name,
 * the escape status and the renderer's marking and job-owner bytes, and SendRenderData packs these
 * into one block. That step also builds the header and footer record which OnResetDCPost later
 * sends again. The end-of-page and end-of-document handlers both lead to StampPage, which asks the
 * renderer what is due before it draws. The m_ownStampPage flag keeps the end of a page opened
 * there from starting another round of stamps.
 */
#include "ui/docevent/object/CDocEventPCLKVL.h"

#include "ui/docevent/jobstart/print_time_context.h"
#include "ui/docevent/object/private_escapes.h"
#include "ui/docevent/renderdata/CRenderSendData.h"
#include "ui/docevent/stamps/header_footer.h"
#include "ui/docevent/stamps/watermark_gdi.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/ddm/CNqdHandler.h"
#include "framework/model/outside/CNqdInfo.h"
#include "framework/model/outside/document_helpers.h"

#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/printer_dc.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace Zqpf {

namespace {

// Sends one 32-bit value and offers no output buffer. The result is ExtEscape's own, so callers
// test for more than 0.
INT32 Escape32(HDC dc, INT escape, INT32 value)
{
    return ExtEscape(dc, escape, sizeof value, reinterpret_cast<LPCSTR>(&value), 0, nullptr);
}

} // namespace

CDocEventPCLKVL::CDocEventPCLKVL(HANDLE printer) : CDocEvent(printer, 3) {}

// Defined here because the header only forward-declares HeaderFooterContext, and the unique_ptr
// member needs the complete type to delete it.
CDocEventPCLKVL::~CDocEventPCLKVL() = default;

bool CDocEventPCLKVL::EnsureHeaderFooter()
{
    // The context is made once, without pointers; BindHeaderFooter fills them in afterwards, on a
    // new context and on a kept one alike.
    if (!m_headerFooter) m_headerFooter = CreateHeaderFooterContext(nullptr, nullptr, nullptr, nullptr);
    if (!m_headerFooter) return false;
    BindHeaderFooter();
    return true;
}

void CDocEventPCLKVL::BindHeaderFooter()
{
    if (!m_headerFooter) return;
    m_headerFooter->model = &m_model;
    m_headerFooter->description = m_description;
    // This pointer leads into m_devmode's own storage, so the context must be bound again after
    // anything that may replace that buffer and before the context is used.
    m_headerFooter->devmode = m_devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(m_devmode.data());
    m_headerFooter->printer = m_printer;
}

void CDocEventPCLKVL::FetchRendererData(INT escape, std::vector<BYTE>& data)
{
    // Cleared first, so that each early return below leaves an empty vector, which the callers
    // read as "no data".
    data.clear();
    const WORD askSize = 0, askData = 1;
    UINT32 size = 0;
    // A size above INT_MAX is turned down because ExtEscape takes the output length as an int in
    // the second request.
    if (ExtEscape(m_dc, escape, sizeof askSize, reinterpret_cast<LPCSTR>(&askSize), sizeof size,
                  reinterpret_cast<LPSTR>(&size)) <= 0 ||
        size == 0 || size > static_cast<UINT32>(INT_MAX))
        return;
    // The bytes land in a local buffer and move to `data` only when the second request succeeds. A
    // failed one would otherwise leave a block of zeros that looks like real data.
    std::vector<BYTE> buffer;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (ExtEscape(m_dc, escape, sizeof askData, reinterpret_cast<LPCSTR>(&askData), static_cast<int>(size),
                  reinterpret_cast<LPSTR>(buffer.data())) > 0)
        data = std::move(buffer);
}

INT CDocEventPCLKVL::OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    const INT result = CDocEvent::OnStartDocPre(inSize, in, outSize, out);
    if (EnsureHeaderFooter()) {
        std::u16string name;
        // The input holds a pointer to the DOCINFOW, not the structure itself, so the pointer is
        // copied out first. Without a usable name the context gets an empty one, which replaces an
        // earlier document's name.
        if (in && inSize >= sizeof(const DOCINFOW*)) {
            const DOCINFOW* info = nullptr;
            std::memcpy(&info, in, sizeof info);
            if (info && info->lpszDocName) name = std::u16string(info->lpszDocName).substr(0, 260);
        }
        m_headerFooter->documentName = name;
    }
    (void)ExtEscape(m_dc, KVLESC_GETPESC_STATUS, 0, nullptr, static_cast<int>(m_escapeStatus.size()),
                    reinterpret_cast<LPSTR>(m_escapeStatus.data()));
    return result;
}

INT CDocEventPCLKVL::OnStartDocPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    // What the renderer holds for this document only: an earlier document's data must not be
    // handed over again.
    FetchRendererData(KVLESC_GET_NQDDATA, m_markingData);
    FetchRendererData(KVLESC_GET_JOBOWNERINFO, m_jobOwnerData);
    const INT result = CDocEvent::OnStartDocPost(inSize, in, outSize, out);
    // Asked after the base handler; a failure of that handler is passed on without the message.
    if (result != DOCUMENTEVENT_FAILURE && IsJobRefused()) {
        ShowJobRefusedMessage();
        return DOCUMENTEVENT_FAILURE;
    }
    return result;
}

INT CDocEventPCLKVL::OnResetDCPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    const INT result = CDocEvent::OnResetDCPost(inSize, in, outSize, out);
    // The record exists only once SendRenderData has built it. Before that, or outside a started
    // job, there is nothing to hand over and the base's result stands.
    if (!m_started || !m_headerFooter || !m_headerFooter->record) return result;
    BindHeaderFooter();
    if (ExtEscape(m_dc, KVLESC_SETHEADERFOOTER, sizeof(HEADER_FOOTER_RECORD),
                  reinterpret_cast<LPCSTR>(m_headerFooter->record.get()), 0, nullptr) < 1)
        return DOCUMENTEVENT_FAILURE;
    return result;
}

INT CDocEventPCLKVL::OnEndPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    (void)CDocEvent::OnEndPage(inSize, in, outSize, out);
    // The end of a page this object opened for the document's last stamps: they are drawn by
    // then, and drawing them again would put the page's own stamps on it twice.
    if (m_ownStampPage) return DOCUMENTEVENT_SUCCESS;
    LoadRendererSettings();
    return StampPage(0);
}

INT CDocEventPCLKVL::OnEndDocPre(ULONG, PVOID, ULONG, PVOID)
{
    return m_queried ? StampPage(1) : DOCUMENTEVENT_SUCCESS;
}

// Example: with final 1, a watermark selected, and ownPage and headerFooter both set, the
// watermark branch opens a page, the header and footer branch finds pageOpen true and draws on
// that page, and a single close follows.
INT CDocEventPCLKVL::StampPage(INT32 final)
{
    if (!m_dc) return DOCUMENTEVENT_FAILURE;
    KVL_PAGEINFO info{};
    if (ExtEscape(m_dc, KVLESC_GETPAGEINFO, sizeof final, reinterpret_cast<LPCSTR>(&final), sizeof info,
                  reinterpret_cast<LPSTR>(&info)) < 1)
        return DOCUMENTEVENT_SUCCESS;
    INT result = DOCUMENTEVENT_SUCCESS;
    bool pageOpen = false;
    if (IsWatermarkSelected(&m_model)) {
        if (info.watermark) {
            result = StampWatermarkOnPage(info);
        } else if (info.ownPage) {
            // At the end of a page the current page is still open and takes the watermark. At the
            // end of the document no page is open, so one has to be started first.
            if (final == 0) {
                result = StampWatermarkOnPage(info);
            } else {
                // OpenStampPage can fail after its StartPage has succeeded, so the close is called
                // on failure too; it ends a page only if one was really started.
                if (!OpenStampPage()) {
                    (void)CloseStampPage();
                    return result;
                }
                pageOpen = true;
                result = StampWatermarkOnPage(info);
            }
        }
    }
    if (info.headerFooter) {
        if (EnsureHeaderFooter()) {
            if (final != 0 && !pageOpen) {
                if (!OpenStampPage()) {
                    (void)CloseStampPage();
                    return result;
                }
                pageOpen = true;
            }
            BindHeaderFooter();
            result = StampHeaderFooter(*m_headerFooter, m_dc, &info, final);
        }
    }
    if (pageOpen) (void)CloseStampPage();
    return result;
}

bool CDocEventPCLKVL::OpenStampPage()
{
    if (StartPage(m_dc) <= 0) return false;
    // Set as soon as the page exists, before the escape that may fail, so that CloseStampPage
    // knows there is a page to end.
    m_ownStampPage = true;
    return Escape32(m_dc, KVLESC_GETSETCALLSTARTPAGE, 1) > 0;
}

bool CDocEventPCLKVL::CloseStampPage()
{
    if (m_ownStampPage) (void)EndPage(m_dc);
    // Cleared only after EndPage, because OnEndPage must still find the flag set while this page
    // is ending.
    m_ownStampPage = false;
    return Escape32(m_dc, KVLESC_GETSETCALLSTARTPAGE, 0) > 0;
}

INT CDocEventPCLKVL::StampWatermarkOnPage(KVL_PAGEINFO& info)
{
    // The escape both sets and reports the mode. `mode` only receives the answer and is not looked
    // at.
    INT32 on = 1, off = 0, mode = 0;
    if (ExtEscape(m_dc, KVLESC_GETSETSTAMPMODE, sizeof on, reinterpret_cast<LPCSTR>(&on), sizeof mode,
                  reinterpret_cast<LPSTR>(&mode)) <= 0) {
        (void)ExtEscape(m_dc, KVLESC_GETSETSTAMPMODE, sizeof off, reinterpret_cast<LPCSTR>(&off), sizeof mode,
                        reinterpret_cast<LPSTR>(&mode));
        return DOCUMENTEVENT_FAILURE;
    }
    const CWMDrawContext context{
        &m_model, m_devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(m_devmode.data()), m_dc};
    const bool drawn = DrawPageWatermark(context, info);
    // Stamp mode is switched off even when the drawing failed, so that later page content is not
    // taken for a stamp. Success needs both the drawing and the switch.
    const bool left = ExtEscape(m_dc, KVLESC_GETSETSTAMPMODE, sizeof off, reinterpret_cast<LPCSTR>(&off),
                                sizeof mode, reinterpret_cast<LPSTR>(&mode)) > 0;
    return drawn && left ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_FAILURE;
}

bool CDocEventPCLKVL::IsJobRefused()
{
    if (!IsSplwow64Host() || m_jobState == kJobRenderedLater) return false;
    if (IsHeaderFooterPrinted(&m_model) || IsWatermarkSelected(&m_model)) return true;
    std::string language, marking;
    // Can change the model: for "KVL" with marking "On", interaction refuses the job, while
    // without it the option is set to "Off" and the job goes on.
    if (m_model.GetOptionString("PDLKind", language) == S_OK && language == "KVL" &&
        m_model.GetOptionString("Quenlia", marking) == S_OK && marking == "On") {
        CNqdHandler handler(m_printer, &m_model);
        if (handler.IsInteractionEnabled()) return true;
        (void)m_model.SetOptionString("Quenlia", "Off");
    }
    return false;
}

void CDocEventPCLKVL::ShowJobRefusedMessage()
{
    CPrintTimeContext context(&m_model, m_description);
    CCstMessage_111 message(context.DataManager(), context.StringLibraries(), context.Owner());
    (void)message.Show();
}

INT CDocEventPCLKVL::SendRenderData()
{
    CRenderSendData data;
    (void)AddJobInfoItem(data);
    (void)AddFeatureDataItem(data);
    (void)AddFaxCoverSheetItem(data);
    if (EnsureHeaderFooter()) {
        (void)BuildHeaderFooterRecord(*m_headerFooter);
        (void)data.AddItem(kRenderDataHeaderFooter, sizeof(HEADER_FOOTER_RECORD),
                           m_headerFooter->record.get());
    }
    // The result is kept and returned at the end, so a failed output count does not hold back the
    // remaining items or the block.
    const INT marking = AddMarkingData(data);
    (void)data.AddItem(kRenderDataEscapeStatus, static_cast<UINT32>(m_escapeStatus.size()),
                       m_escapeStatus.data());
    if (!m_jobOwnerData.empty())
        (void)data.AddItem(kRenderDataJobOwner, static_cast<UINT32>(m_jobOwnerData.size()),
                           m_jobOwnerData.data());
    (void)InjectRenderData(data);
    return marking == DOCUMENTEVENT_FAILURE ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}

INT CDocEventPCLKVL::AddMarkingData(CRenderSendData& data)
{
    CNqdHandler handler(m_printer, &m_model);
    std::string marking;
    if (m_model.GetOptionString("Quenlia", marking) != S_OK) marking.clear();
    const bool wanted = !m_markingData.empty() || marking == "On";
    std::vector<BYTE> settings;
    if (wanted) {
        // Settings from the model's auxiliary object win; the renderer's marking data stands in
        // only when those are empty.
        if (CNqdInfo* aux = m_model.GetAuxObject()) settings = aux->GetData();
        if (settings.empty() && !m_markingData.empty()) settings = m_markingData;
    }
    INT32 info[2] = {0, 0};
    if (handler.IsInteractionEnabled()) {
        int count = 0;
        // Asked whenever interaction is enabled, even with empty settings. On failure the function
        // leaves before any marking item is added.
        if (!handler.GetOutputCount(settings, m_markingData, &count)) {
            SetLastError(ERROR_PRINT_CANCELLED);
            return DOCUMENTEVENT_FAILURE;
        }
        info[0] = 1;
        info[1] = count;
    }
    // The marking items go together or not at all: both settings and interaction are needed. With
    // a count of 2 the info item holds {1, 2}.
    if (!settings.empty() && info[0] != 0) {
        (void)data.AddItem(kRenderDataMarkingSettings, static_cast<UINT32>(settings.size()), settings.data());
        if (!m_markingData.empty())
            (void)data.AddItem(kRenderDataMarkingData, static_cast<UINT32>(m_markingData.size()),
                               m_markingData.data());
        (void)data.AddItem(kRenderDataMarkingInfo, sizeof info, info);
    }
    return DOCUMENTEVENT_SUCCESS;
}

} // namespace Zqpf
