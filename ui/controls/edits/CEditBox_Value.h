#pragma once
// The number fields: whole numbers (CEditBox_Value), fixed-point decimals with an optional length
// unit (CEditBox_Decimal), and both with an up-down buddy (CSpinEditBox, CSpinEditBox_Decimal).
//
// The field shows the stored value in shown units: a whole number as it is; a decimal with its
// fraction digits and the separator of "DecimalComma"; a length (convertUnits) stored in tenths
// of a millimetre in the unit of "Units" (millimetres, inches with one digit more, points with
// one digit fewer, never fewer than none). The text is checked when the focus leaves the field or
// its display validates: a text that is empty, holds another character, is "-" or "-0" (whole
// numbers), has too many fraction digits or lies outside the range is refused with message 01
// (the label, the formatted minimum and maximum), the stored value shown again and the focus
// back in the field; the model stays as it was. A number too long for 32 bits is outside every
// range.
//
// A spin box's buddy is the dialog item of the entry's "SubResource"; a step goes from the
// typed value (the stored one when the text is refused), one unit of the last shown digit per
// step, held to the range, and is written straight into the model.

#include "ui/controls/edits/CEditBox.h"

namespace Zqpf {

class CEditBox_Value : public CEditBox
{
public:
    CEditBox_Value(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditBox_Value() override;

    // Checks the text in every display state: an empty or refused text is never stored.
    bool Validate() override;
    // The stored value shown again; no error is reported until the display is refreshed.
    LRESULT OnLeave() override;
    // The text step, then the title's text and a length limit of the longer formatted end.
    void OnBindingChanged() override;
    // The stored value shown; then the display state.
    void OnStateChanged() override;
    // Both steps whatever the flags.
    void Update(BYTE flags, bool valueChanged) override;
    LRESULT OnTextUpdate(CMsgInfo& message) override;
    LRESULT OnKillFocus(CMsgInfo& message) override;
    bool IsInvalidValue(const std::u16string& text) override;

    virtual INT64 ToStoredValue(INT64 shown);
    virtual INT64 ToShownValue(INT32 stored);
    virtual void ShowValue(INT32 shown);
    virtual void SetScale(INT32 scale);
    virtual INT32 GetScale();
    // The range in shown units.
    virtual void GetRange(INT32& maximum, INT32& minimum);
    virtual std::u16string FormatValue(INT32 shown);
    virtual INT32 GetMinimum();
    virtual INT32 GetMaximum();
    virtual void ShowRangeError();

protected:
    // The stored value in shown units, held to 32 bits.
    INT32 StoredAsShown();
    // Reports a refused text: the message, the stored value again, the focus back.
    void RefuseText();

    INT32 m_scale = 1;
    // The value of the last text that IsInvalidValue accepted, in shown units.
    INT32 m_parsedValue = 0;
};

class CSpinEditBox : public CEditBox_Value
{
public:
    CSpinEditBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CSpinEditBox() override;

    // The base step; without the feature the buddy is hidden and disabled (the field and its
    // title instead when the dialog lacks the buddy). Whether the feature is there.
    bool InitControl(CToolTip* toolTip) override;
    void UpdateDisplayStateDefault() override;
    bool IsControlId(int id) override;
    bool IsControlWindow(HWND window) override;
    void OnBindingChanged() override;
    // Commas (thousands separators) leave the text as it is typed.
    LRESULT OnTextUpdate(CMsgInfo& message) override;
    // UDN_DELTAPOS while the focus is on the field or its buddy; 0.
    LRESULT OnDeltaPos(CMsgInfo& message) override;

    virtual int GetBuddyId();
    virtual LRESULT OnSpin(CMsgInfo& message);

protected:
    int m_buddyId = 0;
};

class CEditBox_Decimal : public CEditBox_Value
{
public:
    // `fractionDigits` digits of a value stored at `scale`; `convertUnits`: a length in tenths
    // of a millimetre shown in the unit of "Units".
    CEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, WORD fractionDigits,
                     INT32 scale, bool convertUnits);
    ~CEditBox_Decimal() override;

    LRESULT OnKillFocus(CMsgInfo& message) override;
    void OnStateChanged() override;
    bool IsInvalidValue(const std::u16string& text) override;
    INT64 ToStoredValue(INT64 shown) override;
    INT64 ToShownValue(INT32 stored) override;
    void ShowValue(INT32 shown) override;
    std::u16string FormatValue(INT32 shown) override;
    // The label; its "%s" takes the range text: the display text of "InputRange" with its three
    // "%s" filled with the formatted minimum, maximum and the unit's name.
    std::u16string GetDisplayText() override;

    // The scale in the shown unit: inches ×10, points /10 (at least 1).
    virtual INT32 GetEffectiveScale();
    // Fraction digits in the shown unit: inches one more, points one fewer (at least 0).
    virtual WORD GetEffectiveDigits();
    // `value` held to the range and, where fewer digits are shown than the scale has, moved by
    // half a shown digit away from zero (within the range), so the truncating text rounds it.
    virtual INT32 RoundToRange(INT32 value, INT32 maximum, INT32 minimum, INT32 scale, int digits);

    const std::u16string& Separator() const { return m_separator; }
    WORD FractionDigits() const { return m_fractionDigits; }
    bool ConvertsUnits() const { return m_convertUnits; }

protected:
    // The parsed value stored: converted and held to the display information's range.
    INT32 ParsedAsStored();

    WORD m_fractionDigits;
    bool m_convertUnits;
    std::u16string m_separator;
    std::u16string m_displayText;
};

class CSpinEditBox_Decimal : public CEditBox_Decimal
{
public:
    CSpinEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                         WORD fractionDigits, INT32 scale, bool convertUnits);
    ~CSpinEditBox_Decimal() override;

    bool InitControl(CToolTip* toolTip) override;
    void UpdateDisplayStateDefault() override;
    bool IsControlId(int id) override;
    bool IsControlWindow(HWND window) override;
    bool Validate() override;
    void OnBindingChanged() override;
    LRESULT OnDeltaPos(CMsgInfo& message) override;

    virtual int GetBuddyId();
    // One step of `delta` shown digits from the typed value; the new value written; 1 when the
    // model changed.
    virtual LRESULT StepValue(CMsgInfo& message, int delta);

protected:
    int m_buddyId = 0;
};

} // namespace Zqpf
