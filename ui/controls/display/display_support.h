#pragma once
// What the tabs, pages, dialogs and sheets share: their two window procedures, the activation
// context of the plug-in's own manifest, the units reset, and the job-type check.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class CSystemUIInfo;
class IDataMgr;

// The procedure of a page: at WM_INITDIALOG the display comes from the lParam of the page's
// PROPSHEETPAGEW; and of a dialog: from lParam itself. Then from DWLP_USER; every message goes to
// its HandleMessage, none without a display.
INT_PTR DspPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DspDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A new activation context of the plug-in's manifest (its resource 2); INVALID_HANDLE_VALUE when
// none can be made.
HANDLE CreatePlugInActCtx();

// The plug-in's manifest active on this thread while the object lives.
class CPlugInActivation
{
public:
    CPlugInActivation();
    ~CPlugInActivation();
    CPlugInActivation(const CPlugInActivation&) = delete;
    CPlugInActivation& operator=(const CPlugInActivation&) = delete;
    bool Active() const { return m_active; }

private:
    HANDLE m_context;
    ULONG_PTR m_cookie = 0;
    bool m_active = false;
};

// "Units" back to its "DefaultOption" when it reads otherwise.
void ResetUnits(IDataMgr* data);

// Whether the settings the job type needs are there, checked when a tab is validated and after
// the queued work of a tab ran: "SaveToMailBox" a mailbox other than 0 (a mailbox number that
// cannot be read fails at once, with no message) and, with "RetrieveDocType" "Manual", a
// "RetrieveDocName"; "SamplePrint" and "SecurePrint" a "SecurePrintUserID"; "SecurePrint" a
// "SecurePrintPasscode" of at least the fewest digits (GetMinPasscodeDigits); "Form" a
// "FormName". The first gap is told (messages 42, 07, 55, 41, owned by `page`) and the dialog of
// the missing value opened with the focus on its box; false then. Any other job type: true.
bool CheckJobTypeRequiredSettings(IDataMgr* data, CSystemUIInfo* owner, HWND page);

// Opens the dialog `dialogName` behind the command that restores the settings on Cancel, with the
// focus on `controlName` and `window` as its owner. The secure and sample dialogs of a "KVL"
// printer whose customised or administrator's default "SamplePrint" or "SecurePrint" is also the
// current job type open behind the job-type command (which, on Cancel, makes a job type still
// without its user ID a normal print). A name the factory makes no dialog of opens nothing.
void OpenRequiredSettingDialog(IDataMgr* data, CSystemUIInfo* owner, HWND window,
                               const std::string& dialogName, const std::string& controlName);

} // namespace Zqpf
