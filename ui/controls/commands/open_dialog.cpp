/*
 * Turns a layout name into a running dialog and answers its result. The kind lookup comes first
 * and acts only as a gate, since its value is not used further. Past the gate, the factory's
 * display is given its owner window before a command is made for it and executed.
 */
#include "ui/controls/commands/open_dialog.h"

#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/display/CDspTab.h"

#include "framework/model/manager/IDataMgr.h"

#include <stdexcept>

namespace Zqpf {

bool FindLayoutKind(IDataMgr* data, const std::string& name, INT& kind)
{
    if (!data || name.empty()) return false;
    try {
        // The assignment happens only after the call returns, so a throw leaves the caller's value
        // untouched.
        kind = data->GetLayoutTypeID(name);
        return true;
    } catch (const std::invalid_argument&) {
        return false; // no item of that name
    } catch (const std::runtime_error&) {
        return false; // an item that no interpreter of the layout takes
    }
}

INT64 OpenDialogByName(CSystemUIInfo* owner, IDataMgr* data, bool permission, const std::string& name, HWND parent,
                       const CDialogCommandMaker& command)
{
    INT kind = 0;
    if (!FindLayoutKind(data, name, kind)) return 0;
    std::unique_ptr<CDspDlg> made;
    try {
        made = CDspCreator().CreateDialog(owner, data, permission, name);
    } catch (const std::invalid_argument&) {
        return 0; // a constructor read an attribute the item lacks
    } catch (const std::runtime_error&) {
        return 0;
    }
    CDspDlg* const dialog = made.get();
    if (!dialog) return 0;
    dialog->SetContextObject(parent);
    // The command holds a bare pointer to the dialog, which "made" owns. Being declared later,
    // "run" is destroyed first.
    const std::unique_ptr<CUICmd_OpenDlg> run =
        command ? command(*dialog) : std::make_unique<CUICmd_OpenDlg>(dialog, data);
    return run ? run->Execute() : 0;
}

} // namespace Zqpf
