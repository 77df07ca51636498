#include "ui/favorites/CDspFavoriteInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/settings/CFavoriteRegInfo.h"

#include "platform/errors.h"

#include <list>
#include <string>
#include <vector>

namespace Zqpf {

namespace {

// The number the first value of the attribute holds; 0 when it has none.
INT LengthLimit(IDataMgr* data, const char* attribute)
{
    std::list<std::string> values;
    INT32 value = 0;
    if (!data || FAILED(data->GetFeatureAttributeString("SettingName", attribute, values)) ||
        values.empty() || !StrToInt(values.front().c_str(), &value))
        return 0;
    return value;
}

} // namespace

CFavoriteUIInfo::CFavoriteUIInfo(IDataMgr* data, INT controlId)
    : m_controlId(controlId), m_maxLength(LengthLimit(data, "*MaxLength:")),
      m_minLength(LengthLimit(data, "*MinLength:"))
{
    // One slot of the list stands for a new name; an unreadable list counts as empty.
    std::vector<std::string> slots;
    if (!data || FAILED(data->GetOptionNames("SettingNameSelect", slots, 0))) slots.clear();
    m_maxCount = static_cast<INT32>(slots.size()) - 1;
}

CFavoriteUIInfo::~CFavoriteUIInfo() = default;

INT CFavoriteUIInfo::GetControlId() const
{
    return m_controlId;
}

INT CFavoriteUIInfo::GetMaxLength() const
{
    return m_maxLength;
}

INT CFavoriteUIInfo::GetMinLength() const
{
    return m_minLength;
}

UINT CFavoriteUIInfo::GetMaxCount() const
{
    // Compared unsigned: a list without options (-1) sets no limit.
    return static_cast<UINT>(m_maxCount);
}

bool CFavoriteUIInfo::IsRefillNeeded() const
{
    return m_refillNeeded != 0;
}

void CFavoriteUIInfo::SetRefillNeeded(bool needed)
{
    m_refillNeeded = needed ? 1 : 0;
}

CDspFavoriteInfo::CDspFavoriteInfo(IDataMgr* data, INT controlId, HANDLE printer)
    : m_regInfo(std::make_unique<CFavoriteRegInfo>(printer)),
      m_uiInfo(std::make_unique<CFavoriteUIInfo>(data, controlId))
{
}

CDspFavoriteInfo::~CDspFavoriteInfo() = default;

} // namespace Zqpf
