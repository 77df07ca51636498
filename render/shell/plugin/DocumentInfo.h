#pragma once
// DocumentInfoBase / DocumentInfoUni: what the rendering plug-in knows of the running document
// beyond the settings: the marks of what arrived, the job-information record the UI plug-in
// delivers, the session data block, the settings list and the document-marking blocks and
// counters of the render data, and a status record for the renderer. One per running document,
// owned by the plug-in PDEV from a StartDoc with a job id to the EndDoc (or moved to a new PDEV
// at ResetPDEV).
//
// The render data block comes from another module and may come from a file, so
// ParseRenderData reads it as outside input: the header (-2, its length of at least 12 bytes,
// version at least 0x10000, a count that is not negative) must lie within the block, and each
// item (id, size, data padded to 4 bytes) must fit in what remains; an item that does not fit
// ends the walk. Nothing is read past the block. A bad item spoils the answer (-1) but not the
// later items. The virtual operations keep their declaration order.

#include "framework/jobheader/CJobInfo.h"

#include "platform/ddi.h"
#include "platform/types.h"

#include <vector>

namespace Zqpf {
class IDeviceModelMgr;
}

// The items of the render data block.
inline constexpr LONG kRenderItemEnd = -1;
inline constexpr LONG kRenderItemJobInfo = 4098;
inline constexpr LONG kRenderItemSettingsList = 8193;
inline constexpr LONG kRenderItemSessionData = 8195;
inline constexpr LONG kRenderItemHeaderFooter = 8196;
inline constexpr LONG kRenderItemMarkingSettings = 8197;
inline constexpr LONG kRenderItemMarkingData = 8198;
inline constexpr LONG kRenderItemMarkingCounters = 8199;
inline constexpr LONG kRenderItemStatus = 8200;
inline constexpr LONG kRenderItemJobOwner = 8201;
// The block's first value, and the least header length and version it may have.
inline constexpr LONG kRenderDataMagic = -2;
inline constexpr LONG kRenderDataLeastHeader = 12;
inline constexpr LONG kRenderDataLeastVersion = 0x10000;

class DocumentInfoBase
{
public:
    DocumentInfoBase();
    DocumentInfoBase(const DocumentInfoBase&) = delete;
    DocumentInfoBase& operator=(const DocumentInfoBase&) = delete;
    virtual ~DocumentInfoBase();

    // Takes the render data block of `size` bytes: `size` when every item was taken, else -1
    // (also for a block under 16 bytes or a bad header, when nothing is taken).
    virtual LONG ParseRenderData(Zqpf::IDeviceModelMgr* model, ULONG size, const void* block, SURFOBJ* surface);
    // Sets the list of zero-ended feature names and option texts in the model and keeps it; true.
    virtual bool ApplySettingsList(Zqpf::IDeviceModelMgr* model, ULONG length, const BYTE* list);
    // The header and footer record: the base takes nothing and answers true.
    virtual bool SetHeaderFooter(SURFOBJ* surface, ULONG length, const BYTE* data);

    bool m_jobInfoReceived = false;
    bool m_pageStarted = false;
    bool m_statusReceived = false;
    // The status record: its data, the escape code it goes with and its length.
    std::vector<BYTE> m_status;
    ULONG m_statusEscape = 0;
    // The job-information record.
    Zqpf::CJobInfo m_jobInfo;
    // The counters of the document-marking run.
    LONG m_markingCounters[2] = {};

    const std::vector<BYTE>& SessionData() const { return m_extra[0]; }
    const std::vector<BYTE>& SettingsList() const { return m_extra[1]; }
    const std::vector<BYTE>& MarkingSettings() const { return m_extra[2]; }
    const std::vector<BYTE>& MarkingData() const { return m_extra[3]; }

private:
    // Handles one item; false when it fails.
    bool TakeItem(Zqpf::IDeviceModelMgr* model, LONG id, const BYTE* data, ULONG size, SURFOBJ* surface);

    // The session data block, the settings list and the two document-marking blocks.
    std::vector<BYTE> m_extra[4];
};

class DocumentInfoUni : public DocumentInfoBase
{
public:
    // The record goes to the renderer's header-and-footer escape; true when it answers 1.
    bool SetHeaderFooter(SURFOBJ* surface, ULONG length, const BYTE* data) override;
};
