/*
 * Ties three creep settings to the model: the dimming of the unit group, the creep size that
 * follows the paper type, and the limits of the margin box. The paper type box reads its two sizes
 * once in InitControl; each refresh and selection change then goes through ApplyCreepSize, which
 * writes the matching one. The margin box takes its limits from the base class and passes both
 * through PushFromZero.
 */
#include "ui/featurectrls/creep/creep_controls.h"

#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <limits>

namespace Zqpf {

namespace {

constexpr INT kDimmed = 9;

} // namespace

INT CCstHandler_CreepSettingUnits::Rule()
{
    std::string creep;
    // A failed read gives 0, the same as any value other than "Off".
    return Read("Creep", creep) && creep == "Off" ? kDimmed : 0;
}

CComboBox_CreepPaperType::~CComboBox_CreepPaperType() = default;

bool CComboBox_CreepPaperType::InitControl(CToolTip* toolTip)
{
    if (m_data) {
        INT value = 0;
        if (SUCCEEDED(m_data->GetOptionInt("NormalPaperCreepSize", value))) {
            m_normalSize = value;
            m_normalKnown = true;
        }
        if (SUCCEEDED(m_data->GetOptionInt("ThickPaperCreepSize", value))) {
            m_thickSize = value;
            m_thickKnown = true;
        }
    }
    return CComboBox::InitControl(toolTip);
}

void CComboBox_CreepPaperType::ApplyCreepSize()
{
    const CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return;
    const INT selected = info->GetSelectedIndex();
    // An index outside the option list, such as a negative one, must not reach GetOption.
    if (selected < 0 || selected >= info->GetOptionCount()) return;
    const std::string& option = info->GetOption(selected);
    if (option == "Normal" && m_normalKnown)
        m_data->SetOptionInt("CreepSize", m_normalSize);
    else if (option == "Thick" && m_thickKnown)
        m_data->SetOptionInt("CreepSize", m_thickSize);
}

void CComboBox_CreepPaperType::UpdateDisplayStateDefault()
{
    ApplyCreepSize();
    CComboBox::UpdateDisplayStateDefault();
}

LRESULT CComboBox_CreepPaperType::OnSelChange(CMsgInfo& message)
{
    const LRESULT result = CComboBox::OnSelChange(message);
    ApplyCreepSize();
    return result;
}

// Example with scale 10 and no shown digits: one stored decimal is hidden, half a shown step is 5,
// so 100 becomes 105 and -100 becomes -105.
INT32 PushFromZero(INT32 limit, INT32 scale, int digits)
{
    // A scale below 1 has no digits, and a negative count of digits counts as none.
    const int n = DigitsOfScale(scale), d = std::max(digits, 0);
    // This return also keeps the exponent n - d - 1 below from going negative.
    if (limit == 0 || d >= n) return limit;
    const INT64 half = 5 * INT64{PowerOfTen(n - d - 1)};
    // The sum is formed in 64 bits, so a limit near the end of the INT32 range is clamped instead
    // of overflowing.
    return ClampToRange(limit > 0 ? INT64{limit} + half : INT64{limit} - half,
                        std::numeric_limits<INT32>::min(), std::numeric_limits<INT32>::max());
}

CSpinEditBox_CreepMarginSize::CSpinEditBox_CreepMarginSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                           const std::string& name)
    : CSpinEditBox_Decimal(owner, data, dialog, name, 0, 10, true)
{
}

void CSpinEditBox_CreepMarginSize::GetRange(INT32& maximum, INT32& minimum)
{
    CSpinEditBox_Decimal::GetRange(maximum, minimum);
    const INT32 scale = GetEffectiveScale();
    const int digits = GetEffectiveDigits();
    maximum = PushFromZero(maximum, scale, digits);
    minimum = PushFromZero(minimum, scale, digits);
}

} // namespace Zqpf
