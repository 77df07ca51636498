#pragma once
// CRenderSendData: the render data block that the document events hand the rendering plug-in
// (by escape, or through the job-information file), and the items it is made of.
//
// The block, all values little-endian, is a run of chunks (int32 id, uint32 size, the data
// padded with zero bytes to a multiple of 4):
//
//   0    int32 -2, int32 12           head chunk
//   8    uint32 0x00010000            version
//   12   int32 N                      item count
//   16   uint32 S                     8 x N + the padded sizes of the items
//   20   the N items in the order added
//   20+S int32 -1, int32 0            end chunk
//
// so it is S + 28 bytes. An item of size 0 is never added. Items keep their copies until the
// object goes; the block last built is kept and handed out again while no item was added.
// One thread at a time. The virtual operations keep their order.

#include "platform/types.h"

#include <memory>
#include <vector>

namespace Zqpf {

// Item identifiers.
inline constexpr INT32 kRenderDataJobInfo = 0x1002;      // the serialised job-information record
inline constexpr INT32 kRenderDataFeatures = 0x2001;     // device-option settings: name, 0, option, 0 ... 0
inline constexpr INT32 kRenderDataFaxCover = 0x2003;     // the fax cover-sheet page buffer
inline constexpr INT32 kRenderDataHeaderFooter = 0x2004; // the 768-byte header and footer record
inline constexpr INT32 kRenderDataMarkingSettings = 0x2005;
inline constexpr INT32 kRenderDataMarkingData = 0x2006;
inline constexpr INT32 kRenderDataMarkingInfo = 0x2007;
inline constexpr INT32 kRenderDataEscapeStatus = 0x2008;
inline constexpr INT32 kRenderDataJobOwner = 0x2009;

inline constexpr INT32 kRenderDataHeadId = -2;
inline constexpr INT32 kRenderDataEndId = -1;
inline constexpr UINT32 kRenderDataVersion = 0x00010000;
inline constexpr UINT32 kRenderDataOverhead = 28;
// The largest block made: what the renderer takes from a job-information file.
inline constexpr UINT32 kRenderDataLargestBlock = 64u << 20;

class CRenderSendData
{
public:
    CRenderSendData() = default;
    CRenderSendData(const CRenderSendData&) = delete;
    CRenderSendData& operator=(const CRenderSendData&) = delete;
    virtual ~CRenderSendData() = default;

    // Copies `size` bytes of `data` as the next item: `size`, or 0 with nothing added for a size
    // of 0, no data, or an item that would make the block larger than kRenderDataLargestBlock.
    virtual UINT32 AddItem(INT32 id, UINT32 size, const void* data);
    // The block (owned by this object; valid until the next AddItem or the object's end) and its
    // size; 0, outputs unchanged, without items or with an output pointer missing.
    virtual UINT32 GetBlock(UINT32* size, const BYTE** block);

    size_t ItemCount() const { return m_items.size(); }

private:
    struct CItem
    {
        INT32 id;
        UINT32 size;
        std::unique_ptr<BYTE[]> data; // the size rounded up to 4, zero-padded
    };

    UINT32 m_dataTotal = 0;
    std::unique_ptr<BYTE[]> m_block;
    UINT32 m_blockSize = 0;
    std::vector<CItem> m_items;
    bool m_changed = false;
};

} // namespace Zqpf
