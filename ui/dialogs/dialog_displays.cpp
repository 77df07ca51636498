#include "ui/dialogs/dialog_displays.h"

#include "ui/controls/watermarks/CWaterMarkList.h"

#include "framework/model/forms/CForm.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

namespace Zqpf {

template <const char* Flag> CDspDlg_OpenFlag<Flag>::~CDspDlg_OpenFlag()
{
    if (IDataMgr* data = GetDataMgr()) (void)data->SetOptionString(Flag, "False");
}

template <const char* Flag> LRESULT CDspDlg_OpenOnInit<Flag>::OnInitDialog(CMsgInfo& message)
{
    if (IDataMgr* data = this->GetDataMgr()) (void)data->SetOptionString(Flag, "True");
    return CDspDlg::OnInitDialog(message);
}

template class CDspDlg_OpenOnInit<kSeparatorsCoversOpen>;
template class CDspDlg_OpenOnInit<kTransparencySeparatorsOpen>;
template class CDspDlg_OpenOnInit<kBookletCreationOpen>;
template class CDspDlg_OpenOnInit<kTrimmerSquareFoldOpen>;
template class CDspDlg_OpenOnInit<kFoldingOpen>;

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

} // namespace Zqpf
