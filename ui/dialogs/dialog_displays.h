#pragma once
// The display classes of the finishing, layout, accounting, watermark and custom-form dialogs
// that the sheets' dialog table makes, each with what its construction and destruction do on
// their own; until a dialog is built out it behaves as every dialog does.
//
// The dialogs that other code must know to be open keep a flag of their own: their rules set it
// to "True" while the dialog is open, and the dialog object sets it to "False" when it goes,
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

inline constexpr char kSeparatorsCoversOpen[] = "IsOpenSeparatorsCoversDialog";
inline constexpr char kTransparencySeparatorsOpen[] = "IsOpenTransparencySeparatorsDialog";
inline constexpr char kBookletCreationOpen[] = "IsOpenBookletCreationDialog";
inline constexpr char kTrimmerSquareFoldOpen[] = "IsOpenTrimmerSquareFoldDialog";
inline constexpr char kFoldingOpen[] = "IsOpenFoldingDialog";
inline constexpr char kWatermarkEditorOpen[] = "IsOpenWatermarkDialog";

class CDlgSeparatorsCovers : public CDspDlg_OpenFlag<kSeparatorsCoversOpen>
{
public:
    using CDspDlg_OpenFlag::CDspDlg_OpenFlag;
};

class CDlgTransparencySeparators : public CDspDlg_OpenFlag<kTransparencySeparatorsOpen>
{
public:
    using CDspDlg_OpenFlag::CDspDlg_OpenFlag;
};

class CDlgBookletCreation : public CDspDlg_OpenFlag<kBookletCreationOpen>
{
public:
    using CDspDlg_OpenFlag::CDspDlg_OpenFlag;
};

class CDlgTrimmerSquareFold : public CDspDlg_OpenFlag<kTrimmerSquareFoldOpen>
{
public:
    using CDspDlg_OpenFlag::CDspDlg_OpenFlag;
};

class CDlgFolding : public CDspDlg_OpenFlag<kFoldingOpen>
{
public:
    using CDspDlg_OpenFlag::CDspDlg_OpenFlag;
};

class CDlgEditWatermark : public CDspDlg_OpenFlag<kWatermarkEditorOpen>
{
public:
    CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    // The process-wide watermark list; not owned.
    CWaterMarkList* WatermarkList() const { return m_watermarks; }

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

class CDlgMixedSizeSettings : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

class CDlgCustomForm : public CDspDlg
{
public:
    CDlgCustomForm(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    // The process-wide form manager; not owned (null without a settings model).
    CForm* FormManager() const { return m_forms; }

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
