#pragma once
// Controls of the graphics tab and the density and colour dialogs whose behaviour differs from
// their bases.
//
// CSliderCtrl_AppZoomValue carries its display state over to the five items around it (its
// scale marks and labels, dialog ids 10533 to 10537). CCheckBox_TonerSave and
// CComboBox_TonerSave carry theirs over to the separate toner-save label when the layout binds
// that label to their title feature. CEditBox_AppZoomValue checks its text only on the graphics
// tab. CSpinEditBox_Density names only the first meaningful line of its long label in its range
// message.

#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/lists/CCheckBox.h"
#include "ui/controls/statics/CSliderCtrl.h"

#include <string>

namespace Zqpf {

inline constexpr int kAppZoomFirstItemId = 10533;
inline constexpr int kAppZoomLastItemId = 10537;

class CSliderCtrl_AppZoomValue : public CSliderCtrl
{
public:
    using CSliderCtrl::CSliderCtrl;
    void UpdateDisplayStateDefault() override;
};

class CCheckBox_TonerSave : public CCheckBox
{
public:
    using CCheckBox::CCheckBox;
    void UpdateDisplayStateDefault() override;
};

class CComboBox_TonerSave : public CComboBox
{
public:
    using CComboBox::CComboBox;
    ~CComboBox_TonerSave() override;
    void UpdateDisplayStateDefault() override;
};

class CEditBox_AppZoomValue : public CEditBox_Value
{
public:
    using CEditBox_Value::CEditBox_Value;
    // True without storing anything unless "CurrentDisplay" names the graphics tab.
    bool Validate() override;
};

// The label of a range message: mnemonics removed, cut before the first line feed, leading
// spaces removed, cut before the first "%s".
std::u16string DensityRangeLabel(const std::u16string& displayName);

class CSpinEditBox_Density : public CSpinEditBox
{
public:
    using CSpinEditBox::CSpinEditBox;
    void ShowRangeError() override;
};

} // namespace Zqpf
