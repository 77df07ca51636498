#include "framework/settings/CFavoriteRegInfo.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/settings/user_registry.h"

#include "platform/errors.h"
#include "platform/registry.h"

namespace Zqpf {

CFavoriteRegInfo::CFavoriteRegInfo(HANDLE printer) : m_keyPath(GetFavoriteKeyPath(printer))
{
    Load(m_names);
}

CFavoriteRegInfo::~CFavoriteRegInfo() = default;

void CFavoriteRegInfo::GetName(std::u16string& out, UINT index) const
{
    out = GetName(index);
}

std::u16string CFavoriteRegInfo::GetName(UINT index) const
{
    return index < m_names.size() ? m_names[index] : std::u16string();
}

bool CFavoriteRegInfo::GetIndex(const std::u16string& name, UINT& index) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name) {
            index = static_cast<UINT>(i);
            return true;
        }
    return false;
}

UINT CFavoriteRegInfo::GetCount() const
{
    return static_cast<UINT>(m_names.size());
}

bool CFavoriteRegInfo::Delete(const std::u16string& name)
{
    HKEY key = nullptr;
    if (m_keyPath.empty() ||
        RegOpenKeyExW(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    (void)CCurrentUserRegAccess(m_keyPath).DeleteSubKey(WStringToHex(name));
    m_names.clear();
    Load(m_names);
    return true;
}

void CFavoriteRegInfo::Load(std::vector<std::u16string>& out) const
{
    std::vector<std::u16string> keys;
    if (!CCurrentUserRegAccess(m_keyPath).EnumSubKeys(keys)) return;
    for (const std::u16string& key : keys) out.push_back(HexToWString(key));
}

} // namespace Zqpf
