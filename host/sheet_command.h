#pragma once
// The main job's printing-preferences and printer-properties sheets, as the core driver's UI
// shows them:
//
//   plvhost --sheet DOCPROP|DEVPROP [-o DIR] [ACTION]... [--ok]
//     ACTION: --type ITEM=TEXT | --pick ITEM=OPTION | --click ITEM
//
// The UI plug-in is bound to the sample printer as the print core binds it (CDriverInProcess)
// and the common property-sheet UI runs a sheet function of the job's own, which hands INIT,
// GET_INFO_HEADER, SET_RESULT and DESTROY to the plug-in's DocumentPropertySheets or
// DevicePropertySheets. The document sheet is the user's printing preferences
// (DM_USER_DEFAULT) over the user's default DEVMODE of the printer (or the printer's default);
// the printer sheet is opened without permission (DPS_NOPERMISSION) when the user may not
// change the printer (PLV_USERISADMIN=0).
//
// Once the sheet has initialised and its queued work has run, every page is shown in turn and
// listed, `Page <n> <layout name> "<title>"` with its controls as --show-dialog lists them (a
// tree page its rows), its picture written to DIR/<layout name>.png with -o; then the "Printer
// Bidi" values of the printer (a secret as "(hidden)"); then the actions run in order, a dialog
// an action opens listed and closed with Cancel; then OK (with --ok) or Cancel. Every program or
// address the sheet asked the shell to open is listed, and the end is one of
//   Cancel: nothing was written
//   OK: the settings were written back
//   OK: the settings could not be written back: <reason>           (exit status 1)
// An ITEM no page holds is refused (exit status 1) and the sheet is cancelled: nothing is
// written. Confirmed, the user's DEVMODE that the sheet left is kept as the user's default
// DEVMODE of the printer (level 9), as the core driver keeps it.

#include "host/show_dialog.h"

#include <string>
#include <vector>

namespace plvhost {

// Whether `arguments` (after "--sheet") are right: the mistake, empty when they are.
std::string SheetMistake(const std::vector<std::string>& arguments);

// The command (see above): 0, or 1 with the reason on standard error.
int RunSheetCommand(const std::vector<std::string>& arguments);

} // namespace plvhost
