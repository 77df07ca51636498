#include "ui/dialogs/dialog_displays.h"

#include "ui/controls/display/setting_rules.h"
#include "ui/controls/watermarks/CWaterMarkList.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"

namespace Zqpf {

template <const char* Flag> CDspDlg_OpenFlag<Flag>::~CDspDlg_OpenFlag()
{
    if (IDataMgr* data = GetDataMgr()) (void)data->SetOptionString(Flag, "False");
}

template class CDspDlg_OpenFlag<kSeparatorsCoversOpen>;
template class CDspDlg_OpenFlag<kTransparencySeparatorsOpen>;
template class CDspDlg_OpenFlag<kBookletCreationOpen>;
template class CDspDlg_OpenFlag<kTrimmerSquareFoldOpen>;
template class CDspDlg_OpenFlag<kFoldingOpen>;
template class CDspDlg_OpenFlag<kWatermarkEditorOpen>;

CDlgEditWatermark::CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* data, const std::string& name,
                                     bool permission)
    : CDspDlg_OpenFlag(owner, data, name, permission),
      m_watermarks(data ? CWaterMarkList::GetInstance(data) : nullptr)
{
    if (!data) return;
    std::u16string current;
    if (FAILED(data->GetOptionW("wmName", current))) current.clear();
    // The wide setter refuses an empty text; the narrow one empties the name.
    if (current.empty())
        (void)data->SetOptionString("wmOldName", "");
    else
        (void)data->SetOptionW("wmOldName", current);
    (void)data->SetOptionString(kWatermarkEditorOpen, "True");
}

CDlgCustomForm::CDlgCustomForm(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission)
    : CDspDlg(owner, data, name, permission), m_forms(nullptr)
{
    if (IDeviceModelMgr* model = data ? data->GetDeviceModelMgr() : nullptr)
        m_forms = CForm::GetInstance(model);
}

CDlgMixedSizeSettings::~CDlgMixedSizeSettings()
{
    if (m_data) (void)m_data->SetOptionString("IsOpenMixSizeDialog", "False");
}

LRESULT CDlgMixedSizeSettings::OnInitDialog(CMsgInfo& message)
{
    if (m_data) {
        if (IsSettingEqual(m_data, "PDLKind", "KVL") && IsSettingEqual(m_data, "StapleInMenu", "Staple4")) {
            std::u16string libraries;
            if (!m_data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
            // The dialog changes nothing itself: the message only tells what the dialog's rules do.
            CCstMessage_16 notice(*m_data, libraries, m_window, CFeatureOptionPairs{{"StapleInMenu", "Off"}});
            (void)notice.Show();
        }
        (void)m_data->ApplyOptionChangeWithOwner("IsOpenMixSizeDialog", "True", m_data->GetCstHandler(), m_window);
    }
    return CDspDlg::OnInitDialog(message);
}

void CDlgMixedSizeSettings::OnOK(CMsgInfo&)
{
    if (!Validate()) return;
    if (m_data) (void)m_data->SetOptionString("IsOpenMixSizeDialog", "False");
    EndDialog(m_window, IDOK);
}

void CDlgMixedSizeSettings::OnCancel(CMsgInfo& message)
{
    if (m_data) (void)m_data->SetOptionString("IsOpenMixSizeDialog", "False");
    CDspDlg::OnCancel(message);
}

} // namespace Zqpf
