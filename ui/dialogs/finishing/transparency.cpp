/*
 * Keeps tool tips on for the "KVL" page language, otherwise leaving the choice to the base dialog,
 * and runs the transparency separators' defaults command.
 */
#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/dialogs/dialog_controls.h"
#include "ui/dialogs/dialog_displays.h"

namespace Zqpf {

bool CDlgTransparencySeparators::UseToolTip()
{
    return IsSettingEqual(m_data, "PDLKind", "KVL") || CDspDlg::UseToolTip();
}

void CButton_TransparencySeparators_Default::ExecuteDefault()
{
    // Without an owner the command runs as for the document sheet.
    CUICmd_Default_TransparencySeparators(m_data, m_owner ? m_owner->sheetKind : CSystemUIInfo::kDocumentSheet,
                                          GetDisplayName())
        .Execute();
}

} // namespace Zqpf
