#pragma once
// The display classes of the finishing, layout, accounting, watermark and custom-form dialogs
// that the sheets' dialog table makes, each with what its construction and destruction do on
// their own; until a dialog is built out it behaves as every dialog does.
//
// The dialogs that other code must know to be open keep a flag of their own: it is set to "True"
// when the dialog is initialised (CDspDlg_OpenOnInit), and the dialog object sets it to "False" when it goes,
// however the dialog ended (OK, Cancel, a window that could not be made):
//   CDlgSeparatorsCovers        "IsOpenSeparatorsCoversDialog"
//   CDlgTransparencySeparators  "IsOpenTransparencySeparatorsDialog"
//   CDlgBookletCreation         "IsOpenBookletCreationDialog"
//   CDlgTrimmerSquareFold       "IsOpenTrimmerSquareFoldDialog"
//   CDlgFolding                 "IsOpenFoldingDialog"
//   CDlgEditWatermark           "IsOpenWatermarkDialog"
// The watermark editor sets its own flag at construction: it copies the current "wmName" into
// "wmOldName" (the name the watermark had when the editor opened) and sets
// "IsOpenWatermarkDialog" to "True", so the settings backup its opener takes holds the flag
// "True"; the flag goes back to "False" when the editor goes, also after Cancel restored that
// backup. The custom-form dialog takes the process's form manager bound to the dialog's settings
// model; the secure-print and sample-print dialogs keep a wide text, empty until used.

#include "ui/controls/display/CDspTab.h"

#include <string>

namespace Zqpf {

class CForm;
class CWaterMarkList;

// The dialogs whose destruction sets `Flag` to "False".
template <const char* Flag> class CDspDlg_OpenFlag : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    ~CDspDlg_OpenFlag() override;
};

// The dialogs whose initialisation sets `Flag` to "True" before the base's.
template <const char* Flag> class CDspDlg_OpenOnInit : public CDspDlg_OpenFlag<Flag>
{
public:
    using CDspDlg_OpenFlag<Flag>::CDspDlg_OpenFlag;
    LRESULT OnInitDialog(CMsgInfo& message) override;
};

inline constexpr char kSeparatorsCoversOpen[] = "IsOpenSeparatorsCoversDialog";
inline constexpr char kTransparencySeparatorsOpen[] = "IsOpenTransparencySeparatorsDialog";
inline constexpr char kBookletCreationOpen[] = "IsOpenBookletCreationDialog";
inline constexpr char kTrimmerSquareFoldOpen[] = "IsOpenTrimmerSquareFoldDialog";
inline constexpr char kFoldingOpen[] = "IsOpenFoldingDialog";
inline constexpr char kWatermarkEditorOpen[] = "IsOpenWatermarkDialog";

class CDlgSeparatorsCovers : public CDspDlg_OpenOnInit<kSeparatorsCoversOpen>
{
public:
    using CDspDlg_OpenOnInit::CDspDlg_OpenOnInit;
    // With "InsertSeparators" "On" an empty page list is refused (message 68, the focus in the
    // box) and the dialog stays; else the base's OK.
    void OnOK(CMsgInfo& message) override;
};

class CDlgTransparencySeparators : public CDspDlg_OpenOnInit<kTransparencySeparatorsOpen>
{
public:
    using CDspDlg_OpenOnInit::CDspDlg_OpenOnInit;
    // Always for "KVL"; else as every display ("pfsst_UseToolTip").
    bool UseToolTip() override;
};

class CDlgBookletCreation : public CDspDlg_OpenOnInit<kBookletCreationOpen>
{
public:
    using CDspDlg_OpenOnInit::CDspDlg_OpenOnInit;
};

class CDlgTrimmerSquareFold : public CDspDlg_OpenOnInit<kTrimmerSquareFoldOpen>
{
public:
    using CDspDlg_OpenOnInit::CDspDlg_OpenOnInit;
    // The controls validated; with "BookletTrim" "On" the trimming paper's long edge stored in
    // "TrimWidthLongEdgeSize" (when it is found); IDOK.
    void OnOK(CMsgInfo& message) override;
};

class CDlgFolding : public CDspDlg_OpenOnInit<kFoldingOpen>
{
public:
    using CDspDlg_OpenOnInit::CDspDlg_OpenOnInit;
};

// The watermark editor. Opening for a new watermark ("IsNewWatermark" "True") starts from the
// defaults with the texts 21089 (the name) and 21091 (the text). OK refuses, with the dialog left
// open and the settings as typed: a predefined name (message 81), an empty name (message 96 for
// "wmName"), a full list (29), an overwrite of another user watermark the user declines (30), a
// picture mark without a file (80, focus on the file field) and a save the user list refuses
// (message 32 with texts 4180 and 4181). Otherwise it stores the watermark, normalised by its
// type, in the user's list, sets "Watermark" "None" through the rules and closes.
class CDlgEditWatermark : public CDspDlg_OpenFlag<kWatermarkEditorOpen>
{
public:
    // The dialog items the refusals put the focus on.
    static constexpr int kNameItem = 41002;
    static constexpr int kBitmapItem = 41011;

    CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    // The watermark list of the dialog's printer; not owned.
    CWaterMarkList* WatermarkList() const { return m_watermarks; }

    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
    // The checks and the store of OK; false when a refusal keeps the dialog open.
    bool Accept();

protected:
    CWaterMarkList* m_watermarks;
};

// The print-time pop-up of the job owner's, account or billing details: it starts from the
// single defaults of its features unless the previous settings show again, takes the way the
// account details are asked for from "AccountIDSelection", and on OK checks the billing
// password's minimum.
class CDlgEnterUserDetails : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
};

// Sets every feature bound to an entry of the layout item `name` that has exactly one
// "DefaultOption" to it.
void ResetToSingleDefaults(IDataMgr* data, const std::string& name);

// The mixed-size settings dialog. While it is open, "IsOpenMixSizeDialog" is "True": set
// through the rules when it opens (so that the rules of an open dialog fire, with their
// messages), and back to "False" with the plain setter when it ends with OK or Cancel, or goes
// another way (its window failed, its owner closed it). On the page language "KVL" with four
// staples it first tells the user that stapling goes off.
class CDlgMixedSizeSettings : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    ~CDlgMixedSizeSettings() override;

    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
    void OnCancel(CMsgInfo& message) override;
};

// The custom paper form dialog (ui/dialogs/customform/CDlgCustomForm.cpp): it opens on the
// stored form that "PaperSize" names, else on a new one, and its OK makes the selected form, or
// the size entered, the job's paper size through the rules.
class CDlgCustomForm : public CDspDlg
{
public:
    CDlgCustomForm(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    // The process-wide form manager; not owned (null without a settings model).
    CForm* FormManager() const { return m_forms; }

    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
    // OK's steps; 1 when the dialog ended, 0 when it stays open.
    LRESULT Accept();
    // The entries of a form not yet stored: "SpecifySize"'s custom size or A4.
    void SetNewFormDefaults();

protected:
    CForm* m_forms;
};

// The accounting dialog. OK refuses an empty enabled job-owner name (message 75), then runs the
// controls' validation, then refuses a billing password shorter than GetMinPasscodeDigits
// (message 55): one minimum for the boxes and for OK.
class CDlgAccounting : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    LRESULT UpdateControls(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
};

// The held-job dialogs: they remember the user ID they opened with (an unreadable one as
// empty: the dialog is set up all the same). On a "KVL" printer OK refuses an empty user ID
// (message 07), and Cancel with an empty remembered user ID announces (message 16) that the
// job becomes a normal print unless the administrator fixed "JobType".
class CDlgHeldJob : public CDspDlg
{
public:
    CDlgHeldJob(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission,
                const char* userIdControl, const char* jobType);
    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
    void OnCancel(CMsgInfo& message) override;
    const std::u16string& Text() const { return m_text; }

protected:
    std::u16string m_text;

private:
    const char* m_userIdControl;
    const char* m_jobType;
};

class CDlgSecurePrint : public CDlgHeldJob
{
public:
    CDlgSecurePrint(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission)
        : CDlgHeldJob(owner, data, name, permission, "EDT_D002_SecurePrintUserID", "SecurePrint")
    {
    }
};

class CDlgSamplePrint : public CDlgHeldJob
{
public:
    CDlgSamplePrint(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission)
        : CDlgHeldJob(owner, data, name, permission, "EDT_D003_SecurePrintUserID", "SamplePrint")
    {
    }
};

// The control of `dialog` made for the layout entry `name`; null when it has none.
CCtrlBase* FindNamedControl(CDspBasic& dialog, const std::string& name);

} // namespace Zqpf
