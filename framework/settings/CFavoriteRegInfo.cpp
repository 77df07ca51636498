/*
 * Keeps a list of the names of one printer's favourites, read from the child keys of a key under
 * the current user's registry. The constructor finds the key path and fills the list; the lookups
 * then work on that copy and do not touch the registry. Delete changes the registry under a named
 * machine lock and reads the list again, so positions obtained before it may no longer fit.
 */
#include "framework/settings/CFavoriteRegInfo.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/settings/user_registry.h"

#include "platform/errors.h"
#include "platform/machine_lock.h"
#include "platform/registry.h"

#include <cstdio>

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
    // The key is opened just to learn whether full access is granted, and closed at once; the work
    // goes through the access objects below.
    if (m_keyPath.empty() ||
        RegOpenKeyExW(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    const CPlvMachineLock lock(FavoriteStoreLockName(m_keyPath));
    if (!lock.Held()) return false;
    const CCurrentUserRegAccess store(m_keyPath);
    const std::u16string child = WStringToHex(name);
    std::u16string order;
    // The order is read before the deletion because it is stored inside the key that goes. With an
    // empty name nothing is deleted, but the list is still read again.
    const bool ordered = !name.empty() && CCurrentUserRegAccess(m_keyPath + u"\\" + child).GetString(u"Order", order);
    if (!name.empty() && store.DeleteSubKey(child) && ordered) {
        // The favourites after it move up one place.
        const DWORD gone = StringToULong(WStringToUtf8(order));
        std::vector<std::u16string> keys;
        (void)store.EnumSubKeys(keys);
        for (const std::u16string& other : keys) {
            const CCurrentUserRegAccess favorite(m_keyPath + u"\\" + other);
            std::u16string text;
            if (HexToWString(other).empty() || !favorite.GetString(u"Order", text)) continue;
            const DWORD place = StringToULong(WStringToUtf8(text));
            // With orders 0, 1, 2, 3 and 1 deleted, 2 becomes 1 and 3 becomes 2.
            if (place > gone && place != 0xFFFFFFFFu)
                (void)favorite.SetString(u"Order", Utf8ToWString(std::to_string(place - 1)));
        }
    }
    // Load appends, so the old names must go first.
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

std::string FavoriteStoreLockName(const std::u16string& keyPath)
{
    // FNV-1a over the upper-cased UTF-16 units.
    UINT64 hash = 0xcbf29ce484222325ull;
    for (char16_t unit : keyPath) {
        // Paths that differ only in the case of a to z thus get the same lock.
        if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
        hash = (hash ^ static_cast<UINT64>(unit)) * 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("favorites-") + text;
}

} // namespace Zqpf
