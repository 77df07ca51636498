#pragma once
// The main job's favourites commands: the sample printer's favourites, kept in the user's
// registry below the printer's key (the default-list entries of the model and the user's own).
//
//   plvhost --favorites                       lists every favourite in order: its place, name
//                                             and kind (preset, previous or user); a user
//                                             favourite with its comment's first line and the
//                                             number of settings it holds
//   plvhost --favorite save NAME [COMMENT]    keeps the user's printing preferences as the
//                                             favourite NAME (a new one last, an existing one
//                                             of the user's overwritten); "\n" in COMMENT
//                                             starts a new line
//   plvhost --favorite show NAME              the favourite's settings (Feature=value), then
//                                             its comment
//   plvhost --favorite apply NAME             as choosing NAME in the Basic tab's favourites
//                                             list, then OK: its values that the printer
//                                             takes, the rules run over them (their boxes
//                                             printed with the answers), NAME the selected
//                                             favourite, the preferences kept
//   plvhost --favorite rename OLD NEW         the favourite keeps its place
//   plvhost --favorite delete NAME            the favourites after it move up
//   plvhost --favorite order NAME...          every favourite, in the new order
//
// The default-list entries cannot be saved over, renamed, commented or deleted; a name holds 1
// to 63 characters; the user keeps at most as many favourites of their own as the model's
// "SelectFavoriteName" has places. A refusal says why and exits 1, with nothing changed. A
// favourite never holds a secret. Commands side by side keep every favourite.

#include <string>
#include <vector>

namespace plvhost {

int RunFavoritesCommand();
// `arguments`: the action and its names.
int RunFavoriteCommand(const std::vector<std::string>& arguments);
// The mistake in `arguments` of --favorite, empty when there is none.
std::string FavoriteMistake(const std::vector<std::string>& arguments);

} // namespace plvhost
