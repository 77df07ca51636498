#pragma once
// The save and load of the PostScript form's favourites dialogs ("DLG_D018_SaveSetting",
// "DLG_D019_LoadSetting"): the favourite named in "SettingName" stored and loaded by the settings
// transfer of kind 5, under the key the favourites command keeps ("Favorite" + "\" + the name in
// hexadecimal).
//
// Both forms of the sheet keep one store. Before the transfer stores, the favourites command is
// built over the dialog's data manager, which makes a store that is missing (marked, with the
// default-list entries) and upgrades one of another version while nothing new is in it; a name
// new to the store then gets its place at the end ("Order" = the number of favourites before
// it), so that the command lists it and never takes the transfer's favourite for damage.
//
// CCstHandler_DeleteSetting: the delete buttons' constraint handler, dimming them while
// "SettingName" names no stored favourite.
// UI thread of the sheet.

#include "framework/constraints/CCstHandler_Override.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

class CFavoriteRegInfo;
class CFavoriteUIInfo;
class IDataMgr;

class CCstHandler_DeleteSetting : public CCstHandler_Override
{
public:
    CCstHandler_DeleteSetting(ICstHandler* handler, CFavoriteRegInfo* regInfo, IDataMgr* data);
    // The wrapped handler's level while "SettingName" is a stored name, else dimmed.
    INT GetFeatureConstraintLevel(const char* feature) override;

private:
    CFavoriteRegInfo* m_regInfo;
    IDataMgr* m_data;
};

// The save dialog's OK after the validation: the name checked (empty: the length message; stored:
// the overwrite question, 30; new beyond the count limit: message 29), then stored. True when the
// dialog may end; `focusBack` says the focus goes back to the name box.
bool SaveFavoriteThroughTransfer(IDataMgr* data, HWND dialog, CFavoriteRegInfo& names, const CFavoriteUIInfo& limits,
                                 bool& focusBack);

// The load dialog's OK after the validation: the favourite of "SettingName" loaded twice, the
// fixed document features reset (message 112), the open rules applied, and their reported changes
// offered to be stored back (message 59).
void LoadFavoriteThroughTransfer(IDataMgr* data, HWND dialog);

// Every document feature the administrator fixes and that has a "DefaultOption" set to it;
// message 112 over `owner` once when any was. Whether any was.
bool ResetUnchangeableFeatures(IDataMgr* data, HWND owner);

// The length message of "SettingName" over `owner`: 119 with UTF-8 job texts, else 24.
void ShowSettingNameLengthMessage(IDataMgr* data, HWND owner);

} // namespace Zqpf
