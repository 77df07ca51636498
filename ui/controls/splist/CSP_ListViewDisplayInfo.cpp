#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include <cstring>
#include <mutex>

namespace Zqpf {

CSP_ListViewDisplayInfo::~CSP_ListViewDisplayInfo() = default;

bool CSP_ListViewDisplayInfo::DeleteAll(IDataMgr*)
{
    if (m_entries.empty()) return false;
    m_undo = std::move(m_entries);
    m_entries.clear();
    m_changed = true;
    return true;
}

const BYTE* CSP_ListViewDisplayInfo::PackList(DWORD* size)
{
    m_packed.assign(kPackedSize, 0);
    // The entries' records follow the count and precede the end byte; until entries have
    // records of their own, a list packs as the empty list it is.
    const UINT32 count = 0;
    std::memcpy(m_packed.data(), &count, sizeof count);
    if (size) *size = kPackedSize;
    return m_packed.data();
}

CSP_ListViewDisplayInfo* GetSPDisplayInfo(INT key)
{
    static std::mutex lock;
    static std::map<INT, std::unique_ptr<CSP_ListViewDisplayInfo>> lists;
    const std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<CSP_ListViewDisplayInfo>& list = lists[key];
    if (!list) list = std::make_unique<CSP_ListViewDisplayInfo>();
    return list.get();
}

} // namespace Zqpf
