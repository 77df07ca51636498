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

class CDlgEnterUserDetails : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

class CDlgMixedSizeSettings : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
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

class CDlgAccounting : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

class CDlgSecurePrint : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    const std::u16string& Text() const { return m_text; }

protected:
    std::u16string m_text;
};

class CDlgSamplePrint : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    const std::u16string& Text() const { return m_text; }

protected:
    std::u16string m_text;
};

} // namespace Zqpf
