#pragma once
// Applying a favourite chosen in a main tab's favourites list, and the mark that says the
// settings differ from it ("IsFavoriteChanged").
//
// ApplyFavorite sets every value of the favourite that the customisation allows and the
// feature takes, resolves the resolution and the open rules over the result, and tells the
// user: a value skipped or refused (message 112, and no offer to update), or the rules' changes
// (message 60 for a default-list entry, which is never written; message 59 for a user
// favourite, whose OK stores the corrected values). Values a favourite stores come from the
// user's registry, which other programs may write: one the feature does not take is refused,
// never counted as applied. Store writes that fail while updating the favourite are reported in
// one warning box.
//
// UpdateFavoriteChanged compares the settings with the favourite of "FavoriteCurrentSelName"
// over the favourites feature list, leaving out the features a favourite's choice does not fix.
// UI thread of the sheet.

#include "platform/types.h"

#include "ui/favorites/command/CUICmd_Favorite.h"

#include <string>

namespace Zqpf {

class IDataMgr;

// The warning that names the favourites whose change the store did not keep.
constexpr UINT kFavoritesNotKeptCaption = 4182;
constexpr UINT kFavoritesNotKeptText = 4183;

struct CFavoriteApplyResult
{
    bool applied = false;     // the favourite exists and its values were set
    bool refused = false;     // a value was skipped or refused (message 112 shown)
    bool changedByRules = false; // the open check changed reportable settings
    bool updated = false;     // the user favourite was rewritten with the corrected values
};

CFavoriteApplyResult ApplyFavorite(CUICmd_Favorite& command, IDataMgr* data, HWND owner, const std::u16string& name);

// The libraries the favourites' messages read their texts from.
std::u16string FavoriteMessageLibraries(IDataMgr* data);

// One warning box over `owner` naming each favourite of `names`; nothing for none.
void ReportFavoritesNotKept(IDataMgr* data, HWND owner, const CFavoriteNames& names);

// Sets "IsFavoriteChanged" to "True" or "False".
void UpdateFavoriteChanged(CUICmd_Favorite& command, IDataMgr* data);

// The closed list's text of a favourite the settings differ from: plug-in string 20627 and the
// name, cut to the "*MaxLength:" of "FavoriteCurrentSelName": by characters, never half a
// surrogate pair, on a model with UTF-8 job texts; else by bytes of the ANSI code page, never
// half a double-byte character.
std::u16string ChangedFavoriteText(IDataMgr* data, const std::u16string& name);

} // namespace Zqpf
