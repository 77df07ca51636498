#pragma once
// CDocEventPCLKVL: the document events of a device context of the Unidrv core, whose pages the
// PCL XL renderer writes.
//
// The core keeps its own part of the DEVMODE first in the driver extra; the 16-bit size of that
// part stands at dmSize + 8 when the driver extra holds it (11 bytes or more), and the plug-in's
// part follows it. The renderer's image of such a DEVMODE is query 3.
//
// Beyond the base's handlers it
//   - fetches the renderer's escape status at STARTDOCPRE and its document-marking and
//     job-owner data at STARTDOCPOST, and gives them back in the render data block with the
//     header and footer record and the document-marking settings (each document replaces what
//     an earlier one on the same device context left);
//   - hands the header and footer record over again after a ResetDC of a started job;
//   - at the end of each page, and once more at the end of the document, asks the renderer
//     which stamps are due and draws the watermark (stamps/watermark_gdi.h) and the header and
//     footer (stamps/header_footer.h) with GDI in the renderer's stamp and header passes,
//     opening a page of its own at the end when a stamp needs one;
//   - refuses, with message 111, a job of the 32-bit application host whose renderer started it
//     there while stamps or interactive document marking are asked for.
//
// Renderer requests are its numbered escapes (private_escapes.h); a renderer that does not
// know one answers 0 or less, and the object goes on without what it would have given.

#include "ui/docevent/object/CDocEvent.h"

#include <array>
#include <memory>
#include <vector>

namespace Zqpf {

struct HeaderFooterContext;
struct KVL_PAGEINFO;

class CDocEventPCLKVL : public CDocEvent
{
public:
    explicit CDocEventPCLKVL(HANDLE printer);
    ~CDocEventPCLKVL() override;

    INT OnResetDCPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
    INT OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
    INT OnStartDocPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
    INT OnEndPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
    INT OnEndDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
    void LocatePrivatePart() override;
    // 0 for a driver extra of 10 bytes or less, else the word at dmSize + 8.
    WORD GetPrivatePartOffset(const BYTE* devmode, DWORD size) override;
    // The base's items, then the header and footer record, the document-marking items, the
    // escape status and the job-owner data; 1, or -1 when the marking output count could not
    // be had (the block is sent all the same).
    INT SendRenderData() override;
    INT GetDevmodeQueryCode() override { return 3; }

    // The stamps due at the end of a page (final 0) or of the document (final 1); 1 or -1.
    INT StampPage(INT32 final);
    bool OpenStampPage();
    bool CloseStampPage();
    // The page's watermark in the renderer's stamp pass; 1 or -1.
    INT StampWatermarkOnPage(KVL_PAGEINFO& info);
    bool IsJobRefused();
    void ShowJobRefusedMessage();
    // Items 8197 to 8199; 1, or -1 (last error ERROR_PRINT_CANCELLED) without an output count.
    INT AddMarkingData(CRenderSendData& data);

    // What the object keeps, for tests.
    HeaderFooterContext* HeaderFooter() const { return m_headerFooter.get(); }
    const std::vector<BYTE>& MarkingData() const { return m_markingData; }
    const std::vector<BYTE>& JobOwnerData() const { return m_jobOwnerData; }

private:
    // Makes the header and footer context when there is none; false when memory is short.
    bool EnsureHeaderFooter();
    // Points the context at the object's model, description, DEVMODE copy and printer.
    void BindHeaderFooter();
    // The two-step fetch of a renderer's data block (size, then bytes) into `data`.
    void FetchRendererData(INT escape, std::vector<BYTE>& data);

    std::unique_ptr<HeaderFooterContext> m_headerFooter;
    std::array<BYTE, 12> m_escapeStatus{};
    std::vector<BYTE> m_markingData;
    std::vector<BYTE> m_jobOwnerData;
    bool m_ownStampPage = false; // a page of this object's own is open
};

} // namespace Zqpf
