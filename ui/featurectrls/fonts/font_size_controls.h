#pragma once
// The font-size fields: editable combo boxes whose size comes from the drop-down list or is typed.
//
// CEditComboBox_FontSize (the font-setup dialog's "CMB_D054_FontSetupNotAppFontSize") takes sizes
// in half points written with the decimal separator of "DecimalComma"; a typed size is cut down to
// the half point below it (12,3 becomes 12, 12,7 becomes 12,5). CEditComboBox_HFFontSize (the
// header/footer dialog's "CMB_D056_HFFontSize") takes whole points only; leading zeros drop.
//
// The range is the feature's "*MinValue:" and "*MaxValue:" in whole points, read as 32-bit numbers
// and compared in 64 bits (the half-point field compares tenths, limit × 10), so that no limit of
// a description can wrap the range. A refused size shows the range message with the whole-point
// limits, puts the stored size back and keeps the focus; a move to Cancel or a Defaults button
// reports nothing (CEditComboBox::ShouldReportError).

#include "ui/controls/combos/CEditComboBox.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

struct CFontSizeRefusal;

class CEditComboBox_FontSize : public CEditComboBox
{
public:
    CEditComboBox_FontSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditComboBox_FontSize() override;

    // Before a page is left or the dialog closed: a normal field passes only a valid size.
    bool Validate() override;
    // The label, the edit's limit, the range, then the separator.
    void OnBindingChanged() override;
    // Every "." of a display text as the separator (10.5 shows as 10,5 under a comma).
    std::u16string GetOptionDisplayName(const std::u16string& text) override;
    LRESULT OnEditKillFocus(CMsgInfo& message) override;

    // Only digits and the separator, within the length limits, a decimal of one digit and within
    // the range (tenths).
    bool IsValidSize(const std::u16string& text);
    const std::u16string& Separator() const { return m_separator; }
    INT32 Minimum() const { return m_minimum; }
    INT32 Maximum() const { return m_maximum; }

private:
    friend struct CFontSizeRefusal;

    std::u16string m_separator;
    INT32 m_minimum = 0;
    INT32 m_maximum = 0;
};

class CEditComboBox_HFFontSize : public CEditComboBox
{
public:
    CEditComboBox_HFFontSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditComboBox_HFFontSize() override;

    bool Validate() override;
    void OnBindingChanged() override;
    LRESULT OnEditKillFocus(CMsgInfo& message) override;

    // Only digits, within the length limits and the range.
    bool IsValidSize(const std::u16string& text);
    INT32 Minimum() const { return m_minimum; }
    INT32 Maximum() const { return m_maximum; }

private:
    friend struct CFontSizeRefusal;

    INT32 m_minimum = 0;
    INT32 m_maximum = 0;
};

} // namespace Zqpf
