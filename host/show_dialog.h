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
// A list view's rows follow its line: "    rows: <columns joined by " | ">; ..." (or "none").
//
// Message boxes shown meanwhile, those of the sheet's opening too, are printed as the main job
// prints them.

#include "host/sample_settings.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/description/CResourceHandler.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/manager/CDataMgr.h"

#include "platform/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
class CCtrlBase;
class CDspBasic;
class IDataMgr;
} // namespace Zqpf

namespace plvhost {

// The sample printer's settings model with the facade over its layout, rules and resources, as
// the sheets bind it.
struct CBoundModel
{
    CSampleSettings model;
    Zqpf::CLayoutHandler layout;
    std::unique_ptr<Zqpf::CResourceHandler> resources;
    std::unique_ptr<Zqpf::CCstHandler> constraints;
    Zqpf::CDataMgr facade;

    // False with the reason in *error when the printer cannot be installed or opened.
    bool Bind(std::string* error);
    // The sheet whose hierarchy names `name`: the printer properties' or else the document's.
    INT SheetKind(const std::string& name);
    // Keeps the settings as the printing preferences' OK keeps them; false with the reason.
    bool KeepPreferences(std::string* error);
};

// The rows of a list view, each its columns' texts joined by " | ".
std::vector<std::string> ListViewRows(HWND list);

// What the listing above shows of a display's controls, over the data manager the controls use;
// also used by the sheets' command.
std::vector<std::string> ListControls(Zqpf::CDspBasic& display, Zqpf::IDataMgr& data);
// One action of the user on a sheet or a dialog.
struct CUserAction
{
    enum EKind
    {
        Type,
        Pick,
        Click,
    } kind;
    std::string item;
    std::string value;
};

// Reads the ACTIONs and "--ok" of `arguments` into `actions` and `ok`; the mistake as the user
// is told it ("--type needs ITEM=TEXT", ...), empty when they are right.
std::string ParseUserActions(const std::vector<std::string>& arguments, std::vector<CUserAction>* actions, bool* ok);
// The control of layout item `item` on `display`, or null.
Zqpf::CCtrlBase* FindControl(Zqpf::CDspBasic& display, const std::string& item);
// Does to `control` what the user's action says: --type focuses it, replaces its text and moves
// the focus on; --pick takes the option keyword (in a list of names, the entry's text) in a
// combo box or list, or clicks a check box or radio button that does not show it yet; --click
// clicks it. False with the reason in *error.
bool RunUserAction(Zqpf::CCtrlBase& control, const CUserAction& action, std::string* error);
// The action as the command line gives it.
std::string UserActionText(const CUserAction& action);

// A feature marked "*Security: Encrypt", whose value is never shown.
bool IsSecret(Zqpf::IDataMgr& data, const std::string& feature);
// The user's press of button `id` of the dialog `window` (its message when the button is
// missing or disabled).
void PressDialogButton(HWND window, int id);
// The picture of `window` at `png`, whole or not at all: written beside it, then renamed. False
// with the reason in *error.
bool WritePicture(HWND window, const std::string& png, std::string* error);

// What one showing saw: the listing's lines, in order.
struct CShowDialogResult
{
    std::string heading;
    std::vector<std::string> lines;
    // With OK: what became of the settings.
    std::string ending;
};

// Shows `name` (see above) and fills `result`; `png` empty writes no picture. False with the
// reason in *error when the model cannot be bound, the layout holds no such tab, page or dialog,
// the display cannot be made or shown, or the picture cannot be written (nothing is left of it).
// `actions` run once the listing is made (a dialog they open is named and cancelled); with `ok`
// the display is confirmed and its settings kept as the printing preferences' OK keeps them.
// An action's ITEM the display does not hold fails the showing, and nothing is kept. `look`,
// when given, sees the shown window (the sheet, or the dialog) once it is listed, before the
// actions run.
bool ShowDialog(const std::string& name, const std::string& png, CShowDialogResult* result, std::string* error,
                const std::vector<CUserAction>& actions = {}, bool ok = false,
                const std::function<void(HWND)>& look = {});

// The command: the listing on standard output; 0, or 1 with the reason on standard error.
// `arguments`: NAME [-o FILE.png] [ACTION]... [--ok], checked by ShowDialogMistake.
int RunShowDialogCommand(const std::vector<std::string>& arguments);
// Whether the arguments after "--show-dialog" are right: the mistake, empty when they are.
std::string ShowDialogMistake(const std::vector<std::string>& arguments);

} // namespace plvhost
