#pragma once
// CCheckBox: a check box over a two-option feature. Checked stands for the first option named
// "On" or "True", unchecked for the first named "Off" or "False" (the first option when neither
// is there). A click selects the option of the new state through the constraint engine.

#include "ui/controls/base/CCtrlBase.h"

namespace Zqpf {

class CCheckBox : public CCtrlBase
{
public:
    CCheckBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CCheckBox() override;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // Any notification of the box: the option of its state, through the rules; 1.
    LRESULT OnCommand(CMsgInfo& message) override;
    // The check mark, then the display state.
    void OnStateChanged() override;
    // The box carries its own label.
    int GetTitleId() override;
    void SetBoldFont() override;

    // The window its tool tip is for.
    virtual HWND GetToolWindow();
    // The option that the state `checked` stands for.
    INT OptionForState(bool checked);
};

} // namespace Zqpf
