#pragma once
// The main job's export and import of a favourite through the favourites edit dialog, as a user
// of the sheet does it:
//
//   plvhost --favorite export NAME FILE    opens the edit dialog with NAME current, presses
//                                          Export, prints the file name the save dialog
//                                          proposes, answers it with FILE (an existing FILE is
//                                          replaced) and closes the dialog with OK
//   plvhost --favorite import FILE [NAME]  opens the edit dialog, presses Import, answers the
//                                          open dialog with FILE; when the file's favourite has
//                                          a name that is taken, types NAME into the name box
//                                          (refused without NAME); closes the dialog with OK
//
// The boxes the dialog shows are printed with their answers. A refusal (a favourite of the
// default list, a file that does not fit the printer or cannot be read whole, a favourite that
// cannot be written whole, a name still taken) says why and exits 1 with nothing changed.

#include <string>

namespace Zqpf {
class CUICmd_Favorite;
class IDataMgr;
} // namespace Zqpf

namespace plvhost {

// `command` and `data`: the user's favourites, for the checks before the dialog opens.
int ExportFavoriteFile(Zqpf::CUICmd_Favorite& command, const std::string& name, const std::string& file);
int ImportFavoriteFile(Zqpf::CUICmd_Favorite& command, Zqpf::IDataMgr& data, const std::string& file,
                       const std::string* name);

} // namespace plvhost
