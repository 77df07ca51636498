/*
 * Gives access to the values of one named favourite, building a fresh CUICmd_Favorite for each
 * call so that its rules on listed features, presets and defaults apply and the store is brought
 * up to date first.
 */
#include "ui/favorites/command/CFavoriteFromReg.h"

#include "ui/favorites/command/CUICmd_Favorite.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include <algorithm>
#include <utility>

namespace Zqpf {

CFavoriteFromReg::CFavoriteFromReg(std::u16string name, IDataMgr* data) : m_name(std::move(name)), m_data(data) {}

CFavoriteFromReg::~CFavoriteFromReg() = default;

bool CFavoriteFromReg::GetValue(const std::string& feature, std::u16string& value)
{
    CUICmd_Favorite command(m_data);
    bool usedDefault = true;
    std::u16string read;
    // On false, read may hold the feature's default instead of a value of the favourite, so its
    // text is taken over only on true and the caller's value is emptied otherwise.
    if (command.ReadFavoriteValue(m_name, feature, read, usedDefault)) {
        value = std::move(read);
        return true;
    }
    value.clear();
    return false;
}

void CFavoriteFromReg::RemoveValue(const std::string& feature)
{
    CUICmd_Favorite command(m_data);
    const std::u16string keyPath = command.GetKeyPath(m_data ? m_data->GetContext() : nullptr);
    if (keyPath.empty() || m_name.empty()) return;
    // Only a setting: the store's own values ("Order", "Comment") are no feature's.
    const CFeatureList& features = command.GetFeatureList();
    if (std::find(features.begin(), features.end(), feature) == features.end()) return;
    (void)CCurrentUserRegAccess(keyPath + u"\\" + WStringToHex(m_name)).DeleteValue(Utf8ToWString(feature));
}

} // namespace Zqpf
