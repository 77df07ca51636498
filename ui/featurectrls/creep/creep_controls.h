#pragma once
// The creep controls of the booklet dialogs: the creep is the shift of a folded booklet's inner
// pages, its size depends on the paper type and it has a unit choice of its own.
//
//   CRadioButtons_CreepSettingUnits  the unit group, dimmed while "Creep" is "Off" (its
//                                    CCstHandler_CreepSettingUnits wraps the data manager's)
//   CComboBox_CreepPaperType         the paper type: "Normal" and "Thick" write the size the model
//                                    holds for them ("NormalPaperCreepSize",
//                                    "ThickPaperCreepSize", read once) to "CreepSize"; a size that
//                                    could not be read writes nothing
//   CSpinEditBox_CreepMarginSize     the margin in whole shown units: its range is pushed half a
//                                    shown step away from zero where the unit keeps more stored
//                                    decimals than it shows, so the rounded text stays inside

#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/featurectrls/units/units_controls.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCstHandler_CreepSettingUnits : public CCstHandler_UnitRule
{
public:
    using CCstHandler_UnitRule::CCstHandler_UnitRule;
    INT Rule() override;
};

class CRadioButtons_CreepSettingUnits : public CRadioButtons_RuledUnits<CCstHandler_CreepSettingUnits>
{
public:
    using CRadioButtons_RuledUnits::CRadioButtons_RuledUnits;
};

class CComboBox_CreepPaperType : public CComboBox
{
public:
    using CComboBox::CComboBox;
    ~CComboBox_CreepPaperType() override;

    // The two sizes read (each known only when it reads), then the box's own binding.
    bool InitControl(CToolTip* toolTip) override;
    // The creep size of the current paper type, then the box's own state.
    void UpdateDisplayStateDefault() override;
    LRESULT OnSelChange(CMsgInfo& message) override;

    // "CreepSize" := the size of the selected paper type, when it is known.
    void ApplyCreepSize();

private:
    INT32 m_normalSize = 0;
    INT32 m_thickSize = 0;
    bool m_normalKnown = false;
    bool m_thickKnown = false;
};

class CSpinEditBox_CreepMarginSize : public CSpinEditBox_Decimal
{
public:
    // No fraction digits, scale 10, unit conversion on.
    CSpinEditBox_CreepMarginSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);

    void GetRange(INT32& maximum, INT32& minimum) override;
};

// `limit` pushed away from zero by half a shown step of a unit whose effective scale is
// `scale` (at least 1) and that shows `digits` fraction digits; zero stays.
INT32 PushFromZero(INT32 limit, INT32 scale, int digits);

} // namespace Zqpf
