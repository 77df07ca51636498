#pragma once
// The Watermark/Form tab's controls: the list of watermarks (the printer model's and the
// user's), its New, Edit, Delete and Defaults buttons, and the button that opens the settings of
// the outside document-marking component. The form-registration button of the tab is with the
// form controls (forms/).
//
// New opens the watermark editor only while the list has room; Delete refuses the predefined
// watermarks (its button is disabled for them); choosing a watermark while emphasis printing is
// on asks to switch the emphasis off, and No takes the watermark back. The tab's Defaults also
// resets the editor's settings, though the editor is not open.
//
// All of it runs on the sheet's UI thread.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/controls/lists/CListBox.h"

#include <memory>
#include <string>

namespace Zqpf {

class CNqdHandler;
class CWaterMarkList;

class CButton_NewWM : public CButton
{
public:
    CButton_NewWM(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                  const std::string& displayName);
    ~CButton_NewWM() override;
    // The editor as new while the list has room; else message 29 with the user capacity. 1.
    LRESULT OnCommand(CMsgInfo& message) override;
    INT GetExternalDisplayState(INT state) override;

private:
    CWaterMarkList* m_list;
};

class CButton_EditWM : public CButton
{
public:
    using CButton::CButton;
    ~CButton_EditWM() override;
    LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_DelWM : public CButton
{
public:
    CButton_DelWM(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                  const std::string& displayName);
    ~CButton_DelWM() override;
    // Disabled for a predefined watermark.
    void ApplyDisplayState(INT state, HWND window) override;
    // Message 36; on OK the user watermark "wmName" names is deleted (false when the list
    // refuses) and the focus goes to the list. The change is posted either way.
    LRESULT OnCommand(CMsgInfo& message) override;

private:
    CWaterMarkList* m_list;
};

class CButton_DefaultT014 : public CButton
{
public:
    using CButton::CButton;
    ~CButton_DefaultT014() override;
    void ExecuteDefault() override;
};

class CListBox_WaterMark : public CListBox
{
public:
    using CListBox::CListBox;
    ~CListBox_WaterMark() override;

    bool InitControl(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& message) override;
    void Update(BYTE flags, bool valueChanged) override;

    // Presses Edit when it is enabled; false when the layout has no Edit button.
    virtual bool PressEditButton();
    // True when the user took the chosen watermark back rather than switch emphasis off.
    virtual bool ResolveEmphasisConflict();
};

class CButton_OpenQuenliaSettings : public CButton
{
public:
    CButton_OpenQuenliaSettings(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                const std::string& displayName);
    ~CButton_OpenQuenliaSettings() override;
    // Hidden unless the description enables the marking interaction.
    void ApplyDisplayState(INT state, HWND window) override;
    // The component's settings; the change is posted when they were taken. 1.
    LRESULT OnCommand(CMsgInfo& message) override;
    std::u16string GetDisplayText() override;

private:
    std::unique_ptr<CNqdHandler> m_handler;
};

// The classes above in the named-control table, and the watermark menu's entries in the menu
// factory.
void RegisterWatermarkControls();

} // namespace Zqpf
