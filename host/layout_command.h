#pragma once
// The main job's layout and transfer listings of the sample printer, read through the settings
// model the way the plug-ins read it (sample_manager.h).
//
//   plvhost --layout
//
// prints the dialog layouts of the printing preferences ("DOCPROP") and the printer properties
// ("DEVPROP") as a tree: each tab, dialog, property page and menu of the sheet's hierarchy with
// its controls below it (in file order) and the dialogs it opens after them. Each line shows
// the item's kind and name, its text from the model's string library, the feature it is bound
// to under the current settings with that feature's current option (a secret shows as
// "(hidden)"), and its dialog template or dialog item in the layout library.
//
//   plvhost --transfer KIND
//
// loads the user's printing preferences (transfer kind 2), then loads the settings again by
// transfer kind KIND (0 to 9) and prints every value that the transfer changed, old and new,
// with the resets that follow the transfer. Nothing is saved.

#include <string>

namespace plvhost {

// 0 on success; 1 when the printer cannot be installed or opened, the GPD cannot be read or the
// settings model cannot be built (each reported on stderr).
int RunLayoutCommand();
// `kind` is 0 to 9 (the caller checks); answers as RunLayoutCommand.
int RunTransferCommand(int kind);

} // namespace plvhost
