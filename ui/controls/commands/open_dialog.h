#pragma once
// The one step by which a button, a menu entry, an option's action, a tree node, the special
// pages' buttons and the job-type checks open a dialog that the layout names: the sheets' factory
// makes the display of the name, a dialog of it is given its owner window and runs behind the
// command that backs the settings up and restores them on Cancel.
//
// A name the layout does not hold (a description whose "*Action:" names a dialog its layout
// lacks), a name the factory makes nothing of, and a display that is no dialog open nothing: the
// answer is 0, and no failure leaves the step (it runs inside window procedures, on the host
// application's message loop).

#include "ui/controls/commands/CUICommand.h"

#include "platform/types.h"

#include <functional>
#include <memory>
#include <string>

namespace Zqpf {

class CDspDlg;
class CSystemUIInfo;
class IDataMgr;

// The command that runs the made dialog; it may set the dialog up first (its first focus). Null:
// nothing opens.
using CDialogCommandMaker = std::function<std::unique_ptr<CUICmd_OpenDlg>(CDspDlg& dialog)>;

// Opens the dialog `name` owned by `parent` behind `command` (none given: the plain
// CUICmd_OpenDlg) and answers the command's result (IDOK, IDCANCEL, -1 when it could not be
// shown); 0 when nothing opens (see above). The display is deleted afterwards.
INT64 OpenDialogByName(CSystemUIInfo* owner, IDataMgr* data, bool permission, const std::string& name, HWND parent,
                       const CDialogCommandMaker& command = {});

// The layout kind of `name` (IDataMgr::GetLayoutTypeID) into `kind`; false, with `kind` left as
// it was, when the layout does not hold the name (its handler's failure is answered here).
bool FindLayoutKind(IDataMgr* data, const std::string& name, INT& kind);

} // namespace Zqpf
