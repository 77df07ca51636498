#pragma once
// The unit choices and unit texts of the print-position, booklet and tab-paper dialogs, and the
// tab-paper dialog's margin shift.
//
// Each unit control binds its feature through a constraint handler of its own that wraps the
// data manager's and replaces the feature's action by a rule on another feature (the wrapped
// answer stands when the other feature cannot be read or the rule does not apply):
//   CCstHandler_PrintPositionUnits           "PrintPosition" is "NotAdjust": hidden (10)
//   CCstHandler_BookletFinishingUnits,
//   CCstHandler_BookletCreationUnits         "PageLayout" is not "Booklet": dimmed (9)
//   CCstHandler_BookletFinishingUnitsText,
//   CCstHandler_BookletCreationUnitsText     "CenterMargin" is "Off": dimmed (9)
//   CCstHandler_TabMarginShift               "TabMarginShift" is not "Custom", or cannot be
//                                            read: dimmed (9)
// A control keeps its handler for as long as the display information that uses it.
//
// "TabMarginShift" chooses a preset of the shift "TabMarginShiftValue" (tenths of a millimetre)
// and its unit: "LetterTemplate" 127 in inches, "A4Template" 127 in millimetres, "NoShift" 0 in
// the unit as it is; "Custom" leaves both to the user.

#include "ui/controls/base/bind_through.h"
#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/radios/CRadioButtons.h"
#include "ui/controls/statics/CStaticText.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <memory>
#include <string>

namespace Zqpf {

// The wrapping: the wrapped handler's feature action, replaced by `Rule` when it applies.
class CCstHandler_UnitRule : public CCstHandler_Override
{
public:
    CCstHandler_UnitRule(ICstHandler* handler, IDataMgr* data) : CCstHandler_Override(handler), m_data(data)
    {
    }

    INT GetFeatureConstraintLevel(const char* feature) override;
    // The action that replaces the wrapped one; 0 when the rule does not apply.
    virtual INT Rule() = 0;

protected:
    // The other feature's option; false when it cannot be read.
    bool Read(const char* feature, std::string& option) const;

    IDataMgr* m_data;
};

class CCstHandler_PrintPositionUnits : public CCstHandler_UnitRule
{
public:
    using CCstHandler_UnitRule::CCstHandler_UnitRule;
    INT Rule() override;
};

class CCstHandler_BookletFinishingUnits : public CCstHandler_UnitRule
{
public:
    using CCstHandler_UnitRule::CCstHandler_UnitRule;
    INT Rule() override;
};

class CCstHandler_BookletCreationUnits : public CCstHandler_BookletFinishingUnits
{
public:
    using CCstHandler_BookletFinishingUnits::CCstHandler_BookletFinishingUnits;
};

class CCstHandler_BookletFinishingUnitsText : public CCstHandler_UnitRule
{
public:
    using CCstHandler_UnitRule::CCstHandler_UnitRule;
    INT Rule() override;
};

class CCstHandler_BookletCreationUnitsText : public CCstHandler_BookletFinishingUnitsText
{
public:
    using CCstHandler_BookletFinishingUnitsText::CCstHandler_BookletFinishingUnitsText;
};

class CCstHandler_TabMarginShift : public CCstHandler_UnitRule
{
public:
    using CCstHandler_UnitRule::CCstHandler_UnitRule;
    INT Rule() override;
};

// A unit radio group bound through `Handler`.
template <typename Handler> class CRadioButtons_RuledUnits : public CRadioButtons_Units
{
public:
    using CRadioButtons_Units::CRadioButtons_Units;
    ~CRadioButtons_RuledUnits() override { SetAttachedObject(nullptr); }
    // The group's binding (its unit back to the default), then the feature bound anew through a
    // new handler.
    bool InitControl(CToolTip* toolTip) override
    {
        if (this->GetAttachedObject() && m_handler) return true;
        return BindThroughHandler(*this, this->m_data, m_handler, CRadioButtons_Units::InitControl(toolTip));
    }
    ICstHandler* GetHandler() const { return m_handler.get(); }

private:
    std::unique_ptr<Handler> m_handler;
};

// A unit text bound through `Handler`.
template <typename Handler> class CStaticText_RuledUnits : public CStaticText_Units
{
public:
    using CStaticText_Units::CStaticText_Units;
    ~CStaticText_RuledUnits() override { SetAttachedObject(nullptr); }
    bool InitControl(CToolTip* toolTip) override
    {
        if (this->GetAttachedObject() && m_handler) return true;
        return BindThroughHandler(*this, this->m_data, m_handler, CStaticText_Units::InitControl(toolTip));
    }
    ICstHandler* GetHandler() const { return m_handler.get(); }

private:
    std::unique_ptr<Handler> m_handler;
};

class CRadioButtons_PrintPositionUnits : public CRadioButtons_RuledUnits<CCstHandler_PrintPositionUnits>
{
public:
    using CRadioButtons_RuledUnits::CRadioButtons_RuledUnits;
};
class CStaticText_PrintPositionUnits : public CStaticText_RuledUnits<CCstHandler_PrintPositionUnits>
{
public:
    using CStaticText_RuledUnits::CStaticText_RuledUnits;
};
class CRadioButtons_BookletFinishingUnits : public CRadioButtons_RuledUnits<CCstHandler_BookletFinishingUnits>
{
public:
    using CRadioButtons_RuledUnits::CRadioButtons_RuledUnits;
};
class CStaticText_BookletFinishingUnits : public CStaticText_RuledUnits<CCstHandler_BookletFinishingUnitsText>
{
public:
    using CStaticText_RuledUnits::CStaticText_RuledUnits;
};
class CRadioButtons_BookletCreationUnits : public CRadioButtons_RuledUnits<CCstHandler_BookletCreationUnits>
{
public:
    using CRadioButtons_RuledUnits::CRadioButtons_RuledUnits;
};
class CStaticText_BookletCreationUnits : public CStaticText_RuledUnits<CCstHandler_BookletCreationUnitsText>
{
public:
    using CStaticText_RuledUnits::CStaticText_RuledUnits;
};
class CStaticText_TabMarginShiftUnitsText : public CStaticText_RuledUnits<CCstHandler_TabMarginShift>
{
public:
    using CStaticText_RuledUnits::CStaticText_RuledUnits;
};

// The print-position Defaults: the dialog's features back to their defaults, except
// "PrintPositionBitmap".
class CButton_PrintPosition_Default : public CButton
{
public:
    using CButton::CButton;
    void ExecuteDefault() override;
};

class CComboBox_TabMarginShift : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // Instead of the option's action, once a selection stands (or the current preset was picked
    // again): the preset's value written; 0.
    LRESULT ExecuteAction(INT optionIndex) override;
};

class CSpinEditBox_TabMarginShiftValue : public CSpinEditBox_Decimal
{
public:
    // One fraction digit, scale 10, unit conversion on.
    CSpinEditBox_TabMarginShiftValue(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                     const std::string& name);
    ~CSpinEditBox_TabMarginShiftValue() override;

    bool InitControl(CToolTip* toolTip) override;
    // The preset's value written first, then the field's own synchronisation.
    LRESULT SyncFromFeature(CMsgInfo& message) override;

private:
    std::unique_ptr<CCstHandler_TabMarginShift> m_handler;
};

class CRadioButtons_TabMarginShiftUnits : public CRadioButtons_RuledUnits<CCstHandler_TabMarginShift>
{
public:
    using CRadioButtons_RuledUnits::CRadioButtons_RuledUnits;
    // The preset's unit made current and written; 1 (the group is rebuilt every time).
    BYTE GetStateFlags() override;
};

// The shift a preset writes: 127 for the templates, 0 for "NoShift"; false for any other.
bool TabMarginPresetValue(const std::string& preset, INT& value);
// The unit of a template preset ("Inches", "Millimeter"); empty for any other.
std::string TabMarginPresetUnit(const std::string& preset);

} // namespace Zqpf
