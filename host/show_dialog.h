#pragma once
// The main job's look at one tab, page or dialog of the sample printer, as a user of the sheet
// would see it:
//
//   plvhost --show-dialog NAME [-o FILE.png]
//
// binds the sample printer's settings model as --features does and the data-manager facade over
// its layout, constraint and resource handlers as --layout does, and makes the display object
// for the layout item NAME through the sheets' display factory. A tab or page is added through
// the sheet callback of the common property-sheet UI and shown in its sheet; a dialog (or a
// property-sheet dialog) is shown modally. Once the display has initialised and its queued work
// has run, each control is listed:
//
//   <layout name> <class> -> <feature> = <current value> | text "<window text>" | <state>
//       options: <keyword> "<text>", [<selected keyword> "<text>"], ... (hidden ones left out)
//
// a secret's value and text as "(hidden)"; the window is written to FILE.png (a whole file or
// none: written beside it and renamed), then the display is closed with Cancel and nothing is
// saved. A tab opens its sheet as the plug-in does (the settings made consistent, the open rules,
// the decimal separator of the user's locale; a dialog is opened on the same prepared settings,
// as it opens from its tab), and the listing ends with that separator:
//
//   Decimal separator of the fields: "<separator>"
//
// Message boxes shown meanwhile, those of the sheet's opening too, are printed as the main job
// prints them.

#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

namespace plvhost {

// What one showing saw: the listing's lines, in order.
struct CShowDialogResult
{
    std::string heading;
    std::vector<std::string> lines;
};

// Shows `name` (see above) and fills `result`; `png` empty writes no picture. `look`, when given,
// sees the shown window (the sheet, or the dialog) once it is listed, before it is closed. False
// with the reason in *error when the model cannot be bound, the layout holds no such tab, page or
// dialog, the display cannot be made or shown, or the picture cannot be written (nothing is
// left of it).
bool ShowDialog(const std::string& name, const std::string& png, CShowDialogResult* result, std::string* error,
                const std::function<void(HWND)>& look = {});

// The command: the listing on standard output; 0, or 1 with the reason on standard error.
int RunShowDialogCommand(const std::string& name, const std::string& png);

} // namespace plvhost
