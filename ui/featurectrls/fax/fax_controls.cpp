/*
 * Runs the fax library's phone book ahead of the button's normal command. The library must first
 * accept the help file, and an empty folder key skips the phone book.
 */
#include "ui/featurectrls/fax/fax_controls.h"

#include "ui/controls/sheet/CSystemUIInfo.h"

namespace Zqpf {

bool CButton_FaxExeTool::CSheetHelp::GetHelpFile(std::u16string& path)
{
    path.clear();
    return m_owner && m_owner->GetHelpFile(path) && !path.empty();
}

HANDLE CButton_FaxExeTool::CSheetHelp::GetPrinterHandle()
{
    return m_owner ? m_owner->printer : nullptr;
}

// The proxy receives a pointer to m_help, so m_help must stay declared before m_fax: it is then
// built first and destroyed last.
CButton_FaxExeTool::CButton_FaxExeTool(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                       const std::string& name, const std::string& displayName)
    : CButton_DOT(owner, data, dialog, name, displayName), m_help(owner),
      m_fax(std::make_unique<CDFaxHandlerProxy>(&m_help, data))
{
}

CButton_FaxExeTool::~CButton_FaxExeTool() = default;

LRESULT CButton_FaxExeTool::OnCommand(CMsgInfo& message)
{
    if (m_fax && m_fax->SetHelpFax() != 0) {
        std::u16string key;
        m_fax->GetFaxDataFolderKey(key);
        if (!key.empty()) m_fax->CallPhonebook(m_dialog, key);
    }
    return CButton::OnCommand(message);
}

} // namespace Zqpf
