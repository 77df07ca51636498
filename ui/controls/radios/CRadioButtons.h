#pragma once
// CRadioButtons: a group of dialog radio buttons that shows one feature's options, a button per
// option. The buttons are the group's child entries in the layout, in option order, each with its
// own "Resource" id and optionally its own "*HelpTopic:" (else the group's). The group keeps the
// button texts, the check mark, each button's state (hidden or dimmed with its option or the
// feature) and each button's tip in step with the feature; a checked button selects its option
// through the constraint engine.
//
// CRadioButtons_withGroupBox is the same group framed by a group box, without caption suffix.
// CRadioButtons_Units, the unit choice of a dialog, puts its feature back to its "DefaultOption"
// each time it opens.

#include "ui/controls/base/CCtrlBase.h"

#include <string>
#include <vector>

namespace Zqpf {

class CRadioButtons : public CCtrlBase
{
public:
    struct CButtonEntry
    {
        HWND window = nullptr;
        int id = 0;
        std::string helpTopic;
    };

    CRadioButtons(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, INT tag = 3);
    ~CRadioButtons() override;

    // The base binding, then the buttons: hidden without the feature, else registered with the
    // tool tip. Whether the feature is there.
    bool InitControl(CToolTip* toolTip) override;
    void UpdateDisplayStateDefault() override;
    bool IsControlId(int id) override;
    bool IsControlWindow(HWND window) override;
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The first checked button selects its option; 1.
    LRESULT OnCommand(CMsgInfo& message) override;
    // The option text of the button the tip is for, whole up to the record's 79 characters; 0.
    LRESULT OnGetToolTipText(CMsgInfo& message) override;
    // The caption, then the buttons again from the layout and their texts.
    void OnBindingChanged() override;
    // The current option's button checked; then the states.
    void OnStateChanged() override;
    // The help of the button the WM_HELP concerns.
    LRESULT HandleHelpKey(CMsgInfo& message) override;
    // The topic of the button whose help is asked for, else the group's.
    std::string GetHelpTopic() override;

    virtual void SetButtonTexts();

    const std::vector<CButtonEntry>& Buttons() const { return m_buttons; }

protected:
    void BuildButtons();
    // Every button of the layout (or, without its window, the group and its title) hidden.
    void HideButtons();
    // The entry of a message's target window; null for none.
    const CButtonEntry* EntryOf(const CMsgInfo& message);

    std::vector<CButtonEntry> m_buttons;
    HWND m_helpTarget = nullptr;
};

class CRadioButtons_withGroupBox : public CRadioButtons
{
public:
    CRadioButtons_withGroupBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
};

// The groups whose buttons each stand for one option of their feature.
class CRadioButtons_Option : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
};

class CRadioButtons_Units : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;

    // The group's binding; false without a feature. The feature goes back to the first value of
    // its "DefaultOption" when it reads otherwise.
    bool InitControl(CToolTip* toolTip) override;
    // The check mark on every update.
    void Update(BYTE flags, bool valueChanged) override;
};

} // namespace Zqpf
