#pragma once
// The perfect-binding controls (a glued book with a cover): the check box that switches it on,
// whose rules warn with message 118 in the one case of a KVL printer without duplex; the body,
// cover and finishing paper sizes and the cut method, a change of which returns the shift
// settings to their defaults; the finishing size, which becomes a size of its own when the user
// types or steps one; the length unit of all perfect-binding numbers; the picture of the cut;
// and the read-only summary of the settings.
//
// All of it runs on the sheet's UI thread.

#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/lists/CCheckBox.h"
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/pictures/CBitmapCtrl.h"

#include "framework/constraints/CCstHandler_Override.h"
#include "framework/constraints/CCstMessageCreator.h"

#include <memory>
#include <string>

namespace Zqpf {

class CWhyCstInfo;

// Message 118 stands in for the ordinary conflict message when the only causes of a selection
// change are exactly "PDLKind" "KVL", "Duplex" "None" and "DuplexOption" "True".
class CCstHandler_EnablePerfectBinding : public CCstHandler_Override
{
public:
    CCstHandler_EnablePerfectBinding(ICstHandler* handler, IDataMgr* data);
    ~CCstHandler_EnablePerfectBinding() override;
    // The wrapped check; in the warning case the record's message becomes "WARNING_118".
    // False in every case (the engine reads the record, not the answer).
    bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why) override;
    bool IsDuplexWarningCase(const CWhyCstInfo& why) const;

private:
    IDataMgr* m_data;
};

class CCstMessageCreator_EnablePerfectBinding : public CCstMessageCreator
{
public:
    using CCstMessageCreator::CCstMessageCreator;
    ~CCstMessageCreator_EnablePerfectBinding() override;
    std::unique_ptr<CCstMessage> CreateMessage(INT kind, const std::string& id) override;
};

class CCheckBox_PerfectBinding : public CCheckBox
{
public:
    using CCheckBox::CCheckBox;
    ~CCheckBox_PerfectBinding() override;
    // Binds the feature through CCstHandler_EnablePerfectBinding.
    bool InitControl(CToolTip* toolTip) override;
    // The option of the box's state through the rules, with message 118 where it applies. 1.
    LRESULT OnCommand(CMsgInfo& message) override;

private:
    std::unique_ptr<CCstHandler_EnablePerfectBinding> m_handler;
};

// The shift settings that a change of "CutMethod" returns to their "*DefaultOption:".
extern const char* const kCutMethodResetFeatures[16];

class CCstHandler_CutMethod : public CCstHandler_Override
{
public:
    CCstHandler_CutMethod(ICstHandler* handler, IDataMgr* data);
    ~CCstHandler_CutMethod() override;
    // A change of "CutMethod" is at least a silent change.
    bool CheckOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                     CWhyCstInfo* why, bool reset) override;
    // When the change or a solution changes "CutMethod", the shift settings' defaults join the
    // solutions.
    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override;

private:
    bool IsCutMethodChange(const std::string& feature, const std::string& option) const;
    IDataMgr* m_data;
};

class CComboBox_PerfectBindingPaperSize : public CComboBox
{
public:
    using CComboBox::CComboBox;
    ~CComboBox_PerfectBindingPaperSize() override;
    bool InitControl(CToolTip* toolTip) override;
    // "CenterPaperSize" names this box's feature first.
    LRESULT OnSelChange(CMsgInfo& message) override;

private:
    std::unique_ptr<CCstHandler_CutMethod> m_handler;
};

class CComboBox_CutMethod : public CComboBox
{
public:
    using CComboBox::CComboBox;
    ~CComboBox_CutMethod() override;
    bool InitControl(CToolTip* toolTip) override;

private:
    std::unique_ptr<CCstHandler_CutMethod> m_handler;
};

// Perfect-binding numbers are in the unit of "PerfectBindingUnits".
class CSpinEditBox_PerfectBinding : public CSpinEditBox_Decimal
{
public:
    using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
    // 1 (inches) for "Inches", else 0 (millimetres).
    int GetUnitKind() override;
};

// The finishing length or width: typing or stepping another value makes "FinishingSize"
// "SpecifySize".
class CSpinEditBox_FinishingSize : public CSpinEditBox_PerfectBinding
{
public:
    // `lengthBox`: the length (the paper's second dimension), else the width.
    CSpinEditBox_FinishingSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                               bool lengthBox);
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    LRESULT OnDeltaPos(CMsgInfo& message) override;
    LRESULT OnKillFocus(CMsgInfo& message) override;

protected:
    void SwitchToSpecifiedSize();

private:
    bool m_lengthBox;
};

class CSpinEditBox_FinishingSizeLength : public CSpinEditBox_FinishingSize
{
public:
    CSpinEditBox_FinishingSizeLength(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                     const std::string& name);
};

class CSpinEditBox_FinishingSizeWidth : public CSpinEditBox_FinishingSize
{
public:
    CSpinEditBox_FinishingSizeWidth(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                    const std::string& name);
};

// The pictures of the perfect-binding settings.
class CBitmapCtrl_PerfectBinding : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;
};

class CBitmapCtrl_CutMethod : public CBitmapCtrl_PerfectBinding
{
public:
    using CBitmapCtrl_PerfectBinding::CBitmapCtrl_PerfectBinding;
    bool NeedsRedraw(bool stateChanged, bool valueChanged) override;
    // The picture of "BindingPosition" and "CutMethod" ("Auto" resolved by the papers).
    INT GetBitmapId() override;
    // 28469 for an index outside 0..2.
    virtual INT GetCutBitmapId(INT binding, INT cut);
};

// A length stored in tenths of a millimetre as the summary shows it in `units`
// ("Millimeter": one digit and string 13093, "Inches": two digits and 13094; else empty):
// "-" for a negative value, the number, a blank, the unit's label.
std::u16string FormatPerfectBindingLength(IDataMgr* data, INT tenths, const std::string& units);

class CListBox_PB_Summary : public CListBox
{
public:
    using CListBox::CListBox;
    // The list takes no commands: 0.
    LRESULT OnCommand(CMsgInfo& message) override;
    void Update(BYTE flags, bool valueChanged) override;
    COLORREF SetItemTextColor(DRAWITEMSTRUCT& item) override;
    void DrawItemIcon(DRAWITEMSTRUCT& item, INT option) override;
    void DrawItemText(DRAWITEMSTRUCT& item, INT option) override;

    // The line of list item `option`: the label, ": " and the value of the row's setting (the
    // label alone when the setting cannot be read).
    virtual std::u16string GetLine(INT option);
    virtual void GetRankIndent(INT option, LONG& left);

private:
    int MeasureText(const std::u16string& text);
    int m_widest = 0;
    int m_clientWidth = 0;
    HICON m_markedIcon = nullptr;
};

// The classes above in the named-control table.
void RegisterBindingControls();

} // namespace Zqpf
