/*
 * Turns one block of bytes into document state. ParseRenderData copies the block, checks the
 * header, then steps from item to item and hands each to TakeItem, which stores it in a member,
 * passes it to a virtual method or sends it to the renderer's escape. Because the header and
 * footer record goes through a virtual method, DocumentInfoUni changes what happens to it without
 * touching the walk. A later item of the same kind replaces a stored vector, and what was stored
 * stays even when the answer is -1.
 */
#include "render/shell/plugin/DocumentInfo.h"

#include "render/engine/escape/XLEscape.h"

#include "framework/model/features/option_checks.h"

#include <cstring>

namespace {

LONG LoadLong(const BYTE* at)
{
    // The header length need not be a multiple of 4, so an item can start at an odd offset; memcpy
    // reads it without needing an aligned LONG.
    LONG value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

DocumentInfoBase::DocumentInfoBase() = default;

DocumentInfoBase::~DocumentInfoBase() = default;

LONG DocumentInfoBase::ParseRenderData(Zqpf::IDeviceModelMgr* model, ULONG size, const void* block, SURFOBJ* surface)
{
    if (size < 16 || !block) return -1;
    // A copy of its own: the caller's buffer may change under the walk.
    const std::vector<BYTE> copy(static_cast<const BYTE*>(block), static_cast<const BYTE*>(block) + size);
    const BYTE* data = copy.data();
    const LONG headerLength = LoadLong(data + 4);
    if (LoadLong(data) != kRenderDataMagic || headerLength < kRenderDataLeastHeader ||
        LoadLong(data + 8) < kRenderDataLeastVersion || LoadLong(data + 12) < 0)
        return -1;
    UINT64 at = 8 + UINT64(headerLength);
    if (at > size) return -1;
    bool failed = false;
    while (at + 4 <= size) {
        const LONG id = LoadLong(data + at);
        // The end mark is an id with no size after it, so it must be recognised before the 8-byte
        // check; bytes behind it are ignored.
        if (id == kRenderItemEnd) break;
        if (at + 8 > size) {
            failed = true;
            break;
        }
        const ULONG itemSize = ULONG(LoadLong(data + at + 4));
        // Rounded in 64 bits: a size of 0xFFFFFFFF becomes 0x100000000 and is refused, where 32
        // bits would wrap to 0. Five bytes take 8, and the padding too must lie within the block.
        const UINT64 padded = (UINT64(itemSize) + 3) & ~UINT64(3);
        if (padded > size - at - 8) {
            failed = true;
            break;
        }
        if (!TakeItem(model, id, data + at + 8, itemSize, surface)) failed = true;
        at += 8 + padded;
    }
    // Bytes after the last item too few for an id are no item.
    if (at < size && size - at < 4) failed = true;
    return failed ? -1 : LONG(size);
}

bool DocumentInfoBase::TakeItem(Zqpf::IDeviceModelMgr* model, LONG id, const BYTE* data, ULONG size,
                                SURFOBJ* surface)
{
    switch (id) {
    case kRenderItemJobInfo:
        if (!m_jobInfo.Deserialize(std::span<const BYTE>(data, size))) return false;
        m_jobInfoReceived = true;
        return true;
    case kRenderItemSettingsList:
        return ApplySettingsList(model, size, data);
    case kRenderItemSessionData:
        m_extra[0].assign(data, data + size);
        return true;
    case kRenderItemHeaderFooter:
        return SetHeaderFooter(surface, size, data);
    case kRenderItemMarkingSettings:
        m_extra[2].assign(data, data + size);
        return true;
    case kRenderItemMarkingData:
        m_extra[3].assign(data, data + size);
        return true;
    case kRenderItemMarkingCounters:
        // Two values; an item too short for them fails.
        if (size < 8) return false;
        m_markingCounters[0] = LoadLong(data);
        m_markingCounters[1] = LoadLong(data + 4);
        return true;
    case kRenderItemStatus:
        m_status.assign(data, data + size);
        m_statusEscape = kXLKvlSetPescStatus;
        m_statusReceived = true;
        return true;
    case kRenderItemJobOwner:
        return XLDrvEscape(surface, kXLKvlSetJobOwnerInfo, size, data, 0, nullptr) != -1;
    default:
        return true;
    }
}

bool DocumentInfoBase::ApplySettingsList(Zqpf::IDeviceModelMgr* model, ULONG length, const BYTE* list)
{
    Zqpf::SetTempValuesFromPairs(model, length, list);
    m_extra[1].assign(list, list + length);
    return true;
}

bool DocumentInfoBase::SetHeaderFooter(SURFOBJ*, ULONG, const BYTE*)
{
    return true;
}

bool DocumentInfoUni::SetHeaderFooter(SURFOBJ* surface, ULONG length, const BYTE* data)
{
    // Stricter than the job owner item, which fails only on -1: an answer of 0 is a failure here.
    return XLDrvEscape(surface, kXLKvlSetHeaderFooter, length, data, 0, nullptr) == 1;
}
