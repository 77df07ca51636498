/*
 * Looks records up in an ordered map and answers with raw pointers into buffers the records own. A
 * superseded buffer moves to a side list instead of being freed, so memory grows with each
 * overwrite.
 */
#include "framework/model/devmodels/CDataCache.h"

namespace Zqpf {

CDataCache::CDataCache() = default;

CDataCache::~CDataCache() = default;

bool CDataCache::Get(const std::string& key, DWORD* type, PBYTE* data, DWORD* size) const
{
    const auto found = m_records.find(key);
    if (found == m_records.end()) return false;
    if (type) *type = found->second.type;
    if (data) *data = found->second.data.get();
    if (size) *size = found->second.size;
    return true;
}

void CDataCache::Set(const std::string& key, DWORD type, std::unique_ptr<BYTE[]> data, DWORD size)
{
    if (!data) return;
    CRecord& record = m_records[key];
    // Must come before the assignment to record.data, which would free the old buffer. A new key
    // has no data yet and adds nothing to the list.
    if (record.data) m_replaced.push_back(std::move(record.data));
    record.type = type;
    record.data = std::move(data);
    record.size = size;
}

} // namespace Zqpf
