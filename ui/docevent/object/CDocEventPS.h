#pragma once
// CDocEventPS: the document events of a device context of the PostScript core.
//
// The core's part of the DEVMODE carries its 16-bit size at its offset 114, read when the driver
// extra holds it (117 bytes or more); the plug-in's part follows. The renderer's image of such a
// DEVMODE is query 4.
//
// At the start of every page it writes the page's watermark as PostScript
// (pswatermark/CWMPageContext.h) and hands the three texts to the core's rendering side with
// PESC_SEND_CHUNK: the background mark for the end of the page set-up (injection point 102), on
// a document's first page the procedure "DrawWatermark" for the end of the document set-up
// (17), and the foreground mark for the place before showpage (105). A chunk is always 65548
// bytes: int32 continuation (0 for a text's first chunk, 1 for the others), int32 0x00010000,
// uint16 injection point, uint16 page, then at most 65535 text bytes, zero-filled; an empty
// text still goes as one chunk. The page counter starts again with every document, so each
// job defines the procedure it calls.

#include "ui/docevent/object/CDocEvent.h"
#include "ui/docevent/object/private_escapes.h"

#include <memory>
#include <string_view>

namespace Zqpf {

struct CWMArea;

class CDocEventPS : public CDocEvent
{
public:
    static constexpr size_t kChunkSize = kPostScriptChunkSize;
    static constexpr size_t kChunkText = kPostScriptChunkText;
    static constexpr WORD kDocumentSetup = kInjectDocumentSetup;
    static constexpr WORD kPageSetup = kInjectPageSetup;
    static constexpr WORD kBeforeShowpage = kInjectBeforeShowpage;

    explicit CDocEventPS(HANDLE printer);
    ~CDocEventPS() override;

    INT OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
    // Writes the page's watermark; 1.
    INT OnStartPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
    void LocatePrivatePart() override;
    // 0 for a driver extra of 116 bytes or less, else the word at dmSize + 114.
    WORD GetPrivatePartOffset(const BYTE* devmode, DWORD size) override;
    INT GetDevmodeQueryCode() override { return 4; }

    // The three texts of the page; false when no watermark is selected or the paper's imageable
    // area cannot be read (nothing is sent).
    bool WritePageWatermark();
    void SendPostScriptChunks(WORD point, std::string_view text, WORD page);
    // The "ImageableArea" of the DEVMODE's paper as left, bottom, right, top micrometres; false
    // when the paper, the attribute or one of its four numbers is missing.
    bool GetImageableArea(CWMArea& area);

    WORD PageCounter() const { return m_pageCounter; }

private:
    WORD m_pageCounter = 0;
    std::unique_ptr<BYTE[]> m_chunk;
};

} // namespace Zqpf
