/*
 * Saves and loads the favourite that "SettingName" names, with the name passed through the data
 * manager rather than as an argument. A save runs its checks in order, empty name, overwrite
 * question, count limit, and starts the transfer only after they pass. A load brings the stored
 * values in, then puts fixed features back to their defaults, then runs the open rules on the
 * result, so each stage sees what the one before left. Changes made by the rules can be stored
 * back if the user agrees. The delete handler reads the same option to decide whether its button
 * is dimmed.
 */
#include "ui/favorites/psform/favorite_transfer.h"

#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/constraints/CMessage.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/settings/CFavoriteRegInfo.h"

#include "platform/errors.h"

#include <list>
#include <vector>

namespace Zqpf {

namespace {

constexpr INT kFavoriteTransfer = 5;

std::u16string SettingName(IDataMgr* data)
{
    std::u16string name;
    if (!data || FAILED(data->GetOptionW("SettingName", name))) name.clear();
    return name;
}

// A document feature: "*Featuretype:" missing or "DOC_PROPERTY".
bool IsDocumentFeature(IDataMgr* data, const std::string& feature)
{
    std::list<std::string> values;
    if (FAILED(data->GetFeatureAttributeString(feature, "*Featuretype:", values)) || values.empty()) return true;
    return values.front() == "DOC_PROPERTY";
}

// Counts as a change the user is told of: a reportable feature with a display name.
bool IsToldChange(IDataMgr* data, const std::string& feature)
{
    if (!IsReportableChange(feature)) return false;
    std::u16string name;
    return data->GetFeatureDisplayNameW(feature, name) && !name.empty() && name != u"unknown";
}

} // namespace

CCstHandler_DeleteSetting::CCstHandler_DeleteSetting(ICstHandler* handler, CFavoriteRegInfo* regInfo, IDataMgr* data)
    : CCstHandler_Override(handler), m_regInfo(regInfo), m_data(data)
{
}

INT CCstHandler_DeleteSetting::GetFeatureConstraintLevel(const char* feature)
{
    // Looked up anew on each query, so the level follows "SettingName" with no state kept here;
    // the index itself is not used.
    UINT index = 0;
    if (m_regInfo && m_regInfo->GetIndex(SettingName(m_data), index))
        return CCstHandler_Override::GetFeatureConstraintLevel(feature);
    return kCstDimOut;
}

void ShowSettingNameLengthMessage(IDataMgr* data, HWND owner)
{
    if (!data) return;
    const std::u16string libraries = FavoriteMessageLibraries(data);
    if (IsPJLUTF8Model(data))
        CCstMessage_119(*data, libraries, owner, "SettingName").Show();
    else
        CCstMessage_24(*data, libraries, owner, "SettingName").Show();
}

bool SaveFavoriteThroughTransfer(IDataMgr* data, HWND dialog, CFavoriteRegInfo& names, const CFavoriteUIInfo& limits,
                                 bool& focusBack)
{
    focusBack = false;
    if (!data) return false;
    const std::u16string name = SettingName(data);
    if (name.empty()) {
        ShowSettingNameLengthMessage(data, dialog);
        focusBack = true;
        return false;
    }
    const std::u16string libraries = FavoriteMessageLibraries(data);
    UINT index = 0;
    const bool stored = names.GetIndex(name, index);
    // An overwrite adds no favourite, so the count limit is not asked for a stored name. With a
    // limit of 4 and 4 stored, a new name is refused by message 29 while a stored one can still be
    // replaced.
    if (stored) {
        if (!CMessage::IsConsent(CCstMessage_30(*data, libraries, dialog, "Favorites", name).Show())) {
            focusBack = true;
            return false;
        }
    } else if (names.GetCount() >= limits.GetMaxCount()) {
        CCstMessage_29(*data, libraries, dialog, "Favorites", static_cast<INT>(limits.GetMaxCount())).Show();
        focusBack = true;
        return false;
    }
    // The store made current before anything new is in it, so that its upgrade never takes the
    // transfer's favourite for one of another version.
    CUICmd_Favorite command(data);
    (void)data->TransferSettings(data->GetContext(), kFavoriteTransfer);
    // A new name takes the place after the others.
    CFavoriteNames ordered;
    if (!stored) command.GetFavoriteList(ordered);
    return true;
}

bool ResetUnchangeableFeatures(IDataMgr* data, HWND owner)
{
    if (!data) return false;
    std::vector<std::string> features;
    if (FAILED(data->GetFeatureNames(features))) return false;
    const CCustomizeInfo customize(data->GetDeviceModelMgr());
    bool reset = false;
    for (const std::string& feature : features) {
        if (!IsDocumentFeature(data, feature) || !customize.IsNotChange(feature)) continue;
        std::list<std::string> defaults;
        // A fixed feature without a default keeps the loaded value.
        if (FAILED(data->GetFeatureAttributeString(feature, "DefaultOption", defaults)) || defaults.empty()) continue;
        // Only a value the data manager accepted counts as a reset, so the message stays away when
        // none was.
        if (SUCCEEDED(data->SetOptionString(feature, defaults.front()))) reset = true;
    }
    if (reset) (void)CCstMessage_112(*data, FavoriteMessageLibraries(data), owner).Show();
    return reset;
}

void LoadFavoriteThroughTransfer(IDataMgr* data, HWND dialog)
{
    if (!data) return;
    // Kept because the transfer or the rules may change "SettingName"; it is put back before
    // anything is stored.
    const std::u16string name = SettingName(data);
    const HANDLE printer = data->GetContext();
    data->TransferSettings(printer, kFavoriteTransfer, true, false);
    data->TransferSettings(printer, kFavoriteTransfer, true, false);
    (void)ResetUnchangeableFeatures(data, dialog);
    CFinalSolutionsInfo open;
    (void)data->ApplyChange(nullptr, 0, "DocProp", "OPEN", &open);
    CFeatureOptionPairs pairs;
    bool told = false;
    // Each rule change is applied and listed, but only a told one raises the question; once
    // raised, its list includes the untold changes too.
    for (const CSolution& solution : open.GetSolutions()) {
        (void)data->SetOptionString(solution.feature, solution.option);
        if (IsToldChange(data, solution.feature)) told = true;
        pairs.push_back({solution.feature, solution.option});
    }
    (void)data->SetOptionW("SettingName", name);
    // The transfer stores under the name in "SettingName", so that must be restored first. A
    // refusal leaves the rules' changes in the current settings and the favourite as it was.
    if (told && CCstMessage_59(*data, FavoriteMessageLibraries(data), dialog, "Favorites", name).Confirm(pairs))
        (void)data->TransferSettings(printer, kFavoriteTransfer);
}

} // namespace Zqpf
