#include "ui/favorites/CFavoriteDataCache.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

namespace Zqpf {

CFavoriteDataCache::CFavoriteDataCache(IDataMgr* data) : m_data(data)
{
    if (!m_data) return;
    std::string changed;
    if (FAILED(m_data->GetOptionString("IsFavoriteChanged", changed)) || changed != "False") return;
    if (FAILED(m_data->GetOptionW("FavoriteCurrentSelName", m_initialName))) m_initialName.clear();
}

CFavoriteDataCache::~CFavoriteDataCache() = default;

} // namespace Zqpf
