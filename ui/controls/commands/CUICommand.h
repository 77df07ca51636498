#pragma once
// UI commands: small objects that carry out one user action on the settings, built where the
// action happens (a button, a menu entry, a tree node, a tab's pending list), executed once and
// discarded.
//
// CUICmd_SettingsBackup keeps a snapshot of every feature's current option and puts it back
// directly (no rules, no messages).
//
// The dialog commands open a dialog behind such a backup: Cancel restores every setting the
// dialog changed, those that rules changed with them included; any other end keeps what the
// dialog left. Each answers the dialog's result: IDOK, IDCANCEL, -1 when the dialog could not be
// shown, 0 without a dialog. Some repair what a restore alone would leave wrong:
//   CUICmd_OpenDlg_JobType           a secure, sample or form job type whose user id or form
//                                    name is empty afterwards becomes a normal print;
//   CUICmd_OpenDlg_CustomPaperSize   the paper size is chosen again through the rules (a
//                                    custom paper type goes to the default first) and the
//                                    dialog's closing rules run once;
//   CUICmd_OpenDlg_EmailJobConfirmation  an empty mail address switches the notice off with
//                                    what the rules make of that;
//   CUICmd_OpenDlg_SpecifyURL        an empty web address switches the browser start off with
//                                    what the rules make of that;
//   CUICmd_OpenPropSheet             none, but the sheet opens at the page its "*Action:" names.
// The dialog is not owned; the snapshot is freed when Execute ends.

#include "ui/controls/display/CDspBase.h"

#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class CDspDlg;
class CDspPropSheet;
class IDataMgr;

class CUICommand : public CPendingItem
{
public:
    ~CUICommand() override = default;
    // The command's result; what it means is the command's.
    virtual INT64 Execute() = 0;

    // Queued on a display, a command runs as its Execute.
    LRESULT Run() final { return static_cast<LRESULT>(Execute()); }
};

class CUICmd_SettingsBackup : public CUICommand
{
public:
    explicit CUICmd_SettingsBackup(IDataMgr* data) : m_data(data) {}
    ~CUICmd_SettingsBackup() override;

    // Takes the snapshot; 1.
    INT64 Execute() override;
    // Sets back every feature that differs from the snapshot or cannot be read; 1.
    virtual INT64 Restore();
    void Free() { m_snapshot.reset(); }
    const CSettingsSnapshot* Snapshot() const { return m_snapshot.get(); }

private:
    IDataMgr* m_data;
    std::unique_ptr<CSettingsSnapshot> m_snapshot;
};

// The dialog commands' common frame; opens any dialog with nothing repaired.
class CUICmd_OpenDlg : public CUICommand
{
public:
    CUICmd_OpenDlg(CDspDlg* dialog, IDataMgr* data);
    ~CUICmd_OpenDlg() override;

    INT64 Execute() override;

protected:
    // The command's entry trace; null: the command writes none.
    virtual const WCHAR* EntryTrace() const;
    virtual void BeforeOpen() {}
    // After the restore that Cancel brings.
    virtual void RepairAfterCancel() {}

    CDspDlg* m_dialog;
    CUICmd_SettingsBackup m_backup;
    IDataMgr* m_data;
};

class CUICmd_OpenPropSheet : public CUICmd_OpenDlg
{
public:
    // `entry`: the layout entry whose "*Action:" opens the sheet; a third item names the page
    // shown first.
    CUICmd_OpenPropSheet(CDspPropSheet* sheet, IDataMgr* data, std::string entry);

protected:
    const WCHAR* EntryTrace() const override;
    void BeforeOpen() override;

private:
    std::string m_entry;
};

class CUICmd_OpenDlg_JobType : public CUICmd_OpenDlg
{
public:
    CUICmd_OpenDlg_JobType(CDspDlg* dialog, IDataMgr* data, std::string dialogName);

protected:
    const WCHAR* EntryTrace() const override { return nullptr; }
    void RepairAfterCancel() override;

private:
    std::string m_dialogName;
};

class CUICmd_OpenDlg_CustomPaperSize : public CUICmd_OpenDlg
{
public:
    // `owner`: the window that owns the rules' messages (the control's dialog window).
    CUICmd_OpenDlg_CustomPaperSize(CDspDlg* dialog, IDataMgr* data, HWND owner);

protected:
    const WCHAR* EntryTrace() const override { return nullptr; }
    void RepairAfterCancel() override;

private:
    HWND m_owner;
};

class CUICmd_OpenDlg_EmailJobConfirmation : public CUICmd_OpenDlg
{
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;

protected:
    const WCHAR* EntryTrace() const override { return nullptr; }
    void RepairAfterCancel() override;
};

class CUICmd_OpenDlg_SpecifyURL : public CUICmd_OpenDlg
{
public:
    using CUICmd_OpenDlg::CUICmd_OpenDlg;

protected:
    const WCHAR* EntryTrace() const override { return nullptr; }
    void RepairAfterCancel() override;
};

// The command that opens the dialog `name` for a control: the job-type and custom-paper dialogs
// get their repairing commands, every other dialog the plain one.
std::unique_ptr<CUICmd_OpenDlg> MakeOpenDialogCommand(CDspDlg* dialog, IDataMgr* data,
                                                      const std::string& name, HWND owner);

} // namespace Zqpf
