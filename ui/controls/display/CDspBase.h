#pragma once
// Display objects: every tab, dialog, property-sheet page and tree tab of the sheets is one,
// made for one layout item (a name such as "TAB_T013_Basic").
//
// CDspBase is the root: the owner (the sheet's UI information), the data manager, the item's
// name, the permission flag, the context object (a dialog's owner window), the page handle the
// common property-sheet UI gave, and the pending list of work queued to run later on the dialog's
// own thread. CDspBasic owns a dialog window and its controls: it reads the item's dialog id,
// help topic and title, makes a control for each layout entry below the item, and routes every
// message of its window to the control it concerns (HandleMessage):
//   WM_COMMAND and WM_HSCROLL go to the control and always answer 0; WM_NOTIFY by its code
//   (clicks, list changes and keys, tool-tip texts, up-down and date-time changes; others 0);
//   WM_DRAWITEM, WM_CTLCOLORSTATIC, WM_HELP and WM_CONTEXTMENU answer the control's result;
//   palette changes and the settings-changed notice re-read every control; the hot-key message
//   rebuilds "HotKeyTable" and answers 0; WM_DESTROY closes the help windows; any other 0.
// A control is found by its window before its id, control by control in creation order: the
// first control that matches either way handles the message.
//
// The display owns its controls and its pending work and deletes both with itself; it does not
// own the owner, the data manager or the context object. One UI thread: the sheet's.

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/base/CToolTip.h"

#include "platform/types.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CCtrlBase;
class CSystemUIInfo;
struct CCstEntry;
class IDataMgr;

// Work queued on a display to run later on its thread (a UI command, a constraint message).
class CPendingItem
{
public:
    virtual ~CPendingItem() = default;
    virtual LRESULT Run() = 0;
};

class CDspBase
{
public:
    CDspBase(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    virtual ~CDspBase();
    CDspBase(const CDspBase&) = delete;
    CDspBase& operator=(const CDspBase&) = delete;

    // Builds the page or the window.
    virtual INT_PTR Create() = 0;
    virtual void SetContextObject(void* context);
    virtual const std::string& GetName();
    virtual CSystemUIInfo* GetUIInfo();
    virtual IDataMgr* GetDataMgr();
    virtual void* GetContextObject();
    virtual bool IsFlagSet();
    virtual HANDLE GetHandle();
    virtual void SetHandle(HANDLE handle);
    // The session's preparation that the first tab runs with `window`, its page, before any
    // control is shown: the window becomes the sheet's, the invocation is classified, stale
    // document-properties files go, the stored settings go into the model (which marks the
    // session prepared), the document-marking information is read, the device is asked for its
    // options while bidirectional communication is on, the forms are reloaded; an application's
    // settings are taken from its DEVMODE and reconciled with the rules; the open rules run
    // (ApplyOpenRules), the header and footer limit applies and the user's decimal separator
    // becomes "DecimalComma". With `once`, nothing when the settings were transferred already.
    // Steps that cannot read what they need are skipped. True.
    virtual bool PrepareSession(bool once, HWND window);
    // False only when "pfsst_UseToolTip" reads "Off".
    virtual bool UseToolTip();
    // Deletes every pending item and empties the list.
    virtual void DeleteChildren();

    // The steps of PrepareSession.
    // For each feature of the application check list whose option differs from the reference
    // (GetCustomizedDefault) and that the rules refuse: the reference, then the engine's way back
    // to the application's value when it has one. Message 113 once when some feature had none
    // while customisation data is loaded and the engine's answer carries its warning.
    void ReconcileApplicationSettings();
    // The customised default when the feature starts from it, else the feature's value in the
    // printer's default DEVMODE, else the first "DefaultOption"; false when none reads.
    bool GetCustomizedDefault(const std::string& feature, std::string& option);
    // ("AllProp", "OPEN"); on the document sheet also the job-type check, the post that runs
    // the pending list, the output paper and tray checks, ("DocProp", "OPEN") with its refusal
    // (message 114, the sheet read-only), the passcode, margins and poster checks.
    void ApplyOpenRules();
    // Queues message 16 with the change to a normal print when the job type cannot work; the
    // change is made at once, the message shows when the pending list runs.
    void QueueJobTypeCheck();
    bool IsSamplePrintWithOneCopy();
    bool IsJobTypeWithoutUserId();
    void CheckSecurePrintPasscode();
    void CheckMargins();
    void CheckInputBin();
    void CheckVireolumePaperSize();
    void ApplyHeaderFooterLimit();
    // The option's check involves a printer-property feature.
    bool ConflictsWithPrinterProperties(const std::string& feature, const std::string& option);
    bool HasPrinterPropertyFeature(const std::list<CCstEntry>& features);

    void AddPending(std::unique_ptr<CPendingItem> item) { m_pending.push_back(std::move(item)); }
    const std::vector<std::unique_ptr<CPendingItem>>& Pending() const { return m_pending; }

protected:
    CSystemUIInfo* m_owner;
    IDataMgr* m_data;
    std::string m_name;
    bool m_permission;
    void* m_context = nullptr;
    HANDLE m_handle = nullptr;
    std::vector<std::unique_ptr<CPendingItem>> m_pending;
};

class CDspBasic : public CDspBase
{
public:
    // Reads the item's "Resource" (the dialog id), "*HelpTopic:" and "Name" (the title's string).
    CDspBasic(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    ~CDspBasic() override;

    virtual void SetInitialFocusItem(const std::string& entry);
    virtual HWND GetHwnd();
    virtual UINT GetResourceId();
    virtual const std::u16string& GetDisplayName();
    virtual void* GetControlContext();
    virtual void SetControlContext(void* context);
    // Initialises the control (with the tool tip when it uses one) and keeps it; a control that
    // fails to initialise is deleted at once. False then.
    virtual bool AddControl(std::unique_ptr<CCtrlBase> control);
    // The display's window: the display goes into its DWLP_USER, the tool tip is made for it.
    virtual void AttachWindow(HWND window);
    virtual LRESULT HandleMessage(CMsgInfo& message);
    // The rules evaluated again, then every control synchronised; the OR of their answers.
    virtual LRESULT UpdateControls(CMsgInfo& message);
    // Every control's mnemonic letters into "HotKeyTable"; 1.
    virtual LRESULT UpdateHotKeyTable();
    virtual LRESULT OnInitDialog(CMsgInfo& message);
    virtual LRESULT OnNotify(CMsgInfo& message);
    virtual LRESULT OnDrawItem(CMsgInfo& message);
    virtual LRESULT OnCommand(CMsgInfo& message);
    virtual LRESULT OnHScroll(CMsgInfo& message);
    virtual LRESULT OnDateTimeChange(CMsgInfo& message);
    virtual LRESULT OnDeltaPos(CMsgInfo& message);
    virtual LRESULT OnClick(CMsgInfo& message);
    virtual LRESULT OnDoubleClick(CMsgInfo& message);
    virtual LRESULT OnItemChanged(CMsgInfo& message);
    virtual LRESULT OnListKeyDown(CMsgInfo& message);
    virtual LRESULT OnGetToolTipText(CMsgInfo& message);
    virtual LRESULT OnCtlColorStatic(CMsgInfo& message);
    // Every control refreshed, then the focus to the initial-focus item: 0; 1 without one.
    virtual LRESULT SetInitialFocus(CMsgInfo& message);
    virtual LRESULT OnDestroy(CMsgInfo& message);
    virtual LRESULT OnContextMenu(CMsgInfo& message);
    virtual LRESULT OnHelp(CMsgInfo& message);
    // All controls when this display is the "CurrentDisplay", else those that do not ask to be
    // checked only then; false at the first that fails.
    virtual bool ValidateControls();
    virtual bool Validate();
    virtual bool NotifyControlsLeave();
    virtual CCtrlBase* FindControl(const CMsgInfo& message);
    virtual CCtrlBase* FindControlByTitle(const CMsgInfo& message);
    // A control for each layout entry below the item, from the control factory.
    virtual void CreateControls();

    const std::vector<std::unique_ptr<CCtrlBase>>& Controls() const { return m_controls; }
    const std::string& HelpTopic() const { return m_helpTopic; }
    CToolTip& ToolTip() { return m_toolTip; }

protected:
    UINT m_resourceId = 0;
    std::u16string m_resourceLibraries;
    HWND m_window = nullptr;
    std::string m_helpTopic;
    std::u16string m_displayName;
    CToolTip m_toolTip;
    std::vector<std::unique_ptr<CCtrlBase>> m_controls;
    void* m_controlContext = nullptr;
    std::string m_initialFocus;
};

} // namespace Zqpf
