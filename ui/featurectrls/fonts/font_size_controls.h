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

// What both fields share: the range read at each binding, a typed size written normalised when
// it is valid, and a refused one put back with the range message, on leaving the field (unless
// the move reports nothing) and before the page is left.
class CEditComboBox_PointSize : public CEditComboBox
{
public:
    using CEditComboBox::CEditComboBox;
    ~CEditComboBox_PointSize() override;

    // Before a page is left or the dialog closed: a normal field passes only a valid size.
    bool Validate() override;
    // The label, the edit's limit, then the range.
    void OnBindingChanged() override;
    LRESULT OnEditKillFocus(CMsgInfo& message) override;

    virtual bool IsValidSize(const std::u16string& text) = 0;
    INT32 Minimum() const { return m_minimum; }
    INT32 Maximum() const { return m_maximum; }

protected:
    // The text a valid typed size is written as.
    virtual std::u16string NormalisedSize(const std::u16string& typed) = 0;

    INT32 m_minimum = 0;
    INT32 m_maximum = 0;

private:
    void PutStoredTextBack();
    void ShowRangeError();
};

class CEditComboBox_FontSize : public CEditComboBox_PointSize
{
public:
    CEditComboBox_FontSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditComboBox_FontSize() override;

    // The shared binding, then the separator.
    void OnBindingChanged() override;
    // Every "." of a display text as the separator (10.5 shows as 10,5 under a comma).
    std::u16string GetOptionDisplayName(const std::u16string& text) override;

    // Only digits and the separator, within the length limits, a decimal of one digit and within
    // the range (tenths).
    bool IsValidSize(const std::u16string& text) override;
    const std::u16string& Separator() const { return m_separator; }

protected:
    // Down to the half point at or below the size.
    std::u16string NormalisedSize(const std::u16string& typed) override;

private:
    std::u16string m_separator;
};

class CEditComboBox_HFFontSize : public CEditComboBox_PointSize
{
public:
    CEditComboBox_HFFontSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditComboBox_HFFontSize() override;

    // Only digits, within the length limits and the range.
    bool IsValidSize(const std::u16string& text) override;

protected:
    // The whole number without leading zeros.
    std::u16string NormalisedSize(const std::u16string& typed) override;
};

} // namespace Zqpf
