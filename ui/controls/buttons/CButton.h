#pragma once
// CButton: a push button of a tab or dialog, bound to a (usually pseudo) feature whose "*Action:"
// says what a click does: "OpenMenu" a menu, "OpenDialog" a dialog (a property sheet when the
// action has three values), "Default" the defaults of the button's tab or dialog, "DefaultAll"
// the defaults of every setting. A button bound to "Help" shows the help topic of its tab or
// dialog. A click with an action posts the settings-changed notice; one without an action does
// nothing.
//
// Cancel, Defaults and DefaultAll hold back the focus-loss check of an edit box while they are
// pressed: the button tells the edit box through "IsDefultCancelBtnDown" that a press is under
// way, and the edit box hands it its id instead of checking (kMsgEditCheckPutOff). When the press
// ends outside the button (the user changed their mind), the button replays the edit box's
// EN_KILLFOCUS, so the check runs after all; a completed click runs the button's command without
// it. For that the button subclasses its window at its first update and restores it when it goes.
//
// CButtonSummary opens its menu below the summary box beside it, and shows the summary icon.
//
// CButton_DOT is the family of buttons that open their feature's tool or dialog (the job-type
// set-up, the staple-or-punch set-up, the special-page editor, the fax tool): their caption
// always carries the "opens something" mark.

#include "ui/controls/base/CCtrlBase.h"

#include <string>

namespace Zqpf {

class CButton : public CCtrlBase
{
public:
    // `displayName`: the layout name of the tab or dialog that holds the button.
    CButton(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
            const std::string& displayName);
    ~CButton() override;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // A click (any notification): see above. 0 for Help, else 1.
    LRESULT OnCommand(CMsgInfo& message) override;
    void Update(BYTE flags, bool valueChanged) override;
    // The button's own caption is its title.
    int GetTitleId() override;
    // The caption, with plug-in string 4 after it when the button opens something (not for
    // "OpenVersions").
    std::u16string GetDisplayText() override;
    // Buttons keep their font.
    void SetBoldFont() override;
    // OK, Cancel, Help and the buttons that open something stay usable without permission.
    INT GetExternalDisplayState(INT state) override;

    virtual const std::string& GetDisplayName();
    virtual void OpenMenu(const std::string& menu);
    virtual void OpenActionDialog(const std::string& dialog);
    virtual void ExecuteDefault();
    virtual void ExecuteDefaultFuncID1646();
    virtual void ExecuteDefaultAll();
    virtual void ShowHelp();
    virtual HWND GetSubclassWindow();
    virtual void Subclass();
    virtual LRESULT WindowProc(CMsgInfo& message);

    // The edit box whose check waits for this button's press to end (0: none).
    int PendingEditBox() const { return m_pendingEditBox; }

private:
    static LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool IsDefaultOrCancel();

    std::string m_displayName;
    WNDPROC m_previousProc = nullptr;
    HWND m_subclassed = nullptr;
    int m_pendingEditBox = 0;
};

class CButtonSummary : public CButton
{
public:
    // `anchor`: the layout name of the summary box below which the menu opens.
    // `value`: kept for the subclasses (0 for every button the factory makes).
    CButtonSummary(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                   const std::string& displayName, const std::string& anchor, INT value = 0);
    ~CButtonSummary() override;

    // Icon 3045 of the "Layout" library as the button's image, then the binding cycle.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // Below the anchor's window (below the button when the anchor has none).
    void OpenMenu(const std::string& menu) override;

    const std::string& Anchor() const { return m_anchor; }
    INT Value() const { return m_value; }

private:
    std::string m_anchor;
    INT m_value;
};

class CButton_DOT : public CButton
{
public:
    using CButton::CButton;
    // The caption with plug-in string 4 after it, whatever the action.
    std::u16string GetDisplayText() override;
};

} // namespace Zqpf
