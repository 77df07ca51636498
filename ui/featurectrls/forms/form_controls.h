#pragma once
// The form controls: choosing a saved form file (the Browse buttons of the create-form and
// form-overlay dialogs), the folder and name edits of those dialogs, the form-overlay name of the
// form tab, and the form tab's button that registers a form file on the printer and names it
// for form overlay.
//
// The form's name goes to the printer: the rendering side puts "FormOverlayName" into the job as
// the overlay's name. Every name that reaches the setting is therefore checked as the
// single-byte edit box checks its text: its length within the setting's "*MaxLength:" and every
// character one the device takes. A refused name is not set. A folder is stored only within its
// room ("*MaxLength:" of "FormFolder").
//
// All of it runs on the sheet's UI thread.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/files/CCommFileDlg.h"

#include "framework/constraints/CCstMessage.h"

#include <string>

namespace Zqpf {

// The name setting of a Browse button: "FormName" for "BTN_D047_Browse", "FormOverlayName" for
// "BTN_D053_Browse", else empty.
std::string GetFormNameFeature(const std::string& button);

// The first "*MaxLength:" value of `feature`; false when it has none that reads as a number.
bool GetFormLengthLimit(IDataMgr* data, const std::string& feature, INT& limit);

// True when `name` may be stored in `feature`: within its "*MaxLength:" (when it has one) and
// every character one the device takes for it.
bool IsAcceptableFormName(IDataMgr* data, const std::string& feature, const std::u16string& name);

// `name` without its extension (from the last "."); a name without "." whole.
std::u16string StripFormExtension(const std::u16string& name);

class CButton_BrowseForm : public CButton
{
public:
    using CButton::CButton;

    // BrowseForm, the focus back, the change posted. 1.
    LRESULT OnCommand(CMsgInfo& message) override;
    // The caption as for a button that opens a dialog.
    std::u16string GetDisplayText() override;

    // The file dialog until the user cancels or chooses a file that ValidateFormFile takes (a
    // refusal shows message 48 and the dialog again, empty); what was chosen goes to "FormFolder"
    // and the name setting.
    virtual void BrowseForm();
    // Both empty: true. Otherwise the folder (without its closing "\") within the folder's room
    // and the name within the name's, every character one the device takes. A setting without
    // a "*MaxLength:" sets no length limit.
    virtual bool ValidateFormFile(const std::u16string& folder, const std::u16string& name);
};

// The folder edit: a text cut to the box's length limit as it is typed.
class CEditBox_FormFolder : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT OnTextUpdate(CMsgInfo& message) override;
};

class CEditBox_FormName : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    // An empty name is refused only for "KVL" printers; any other text as the box checks it.
    bool IsAcceptableText(const std::u16string& text) override;
    // Message 41.
    void ShowInputError() override;
};

// The form-overlay name: checked as the single-byte box checks its text, refused with message 05
// and its label. It does no hot-key handling of its own.
class CEditBox_FormOverlayName : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    void ShowInputError() override;
    bool HandleKeyMessage(CMsgInfo& message) override;
};

// The open dialog of the form registration, whose OK button reads plug-in string 23083.
class CCommOpenFileDlg_SubmitForm : public CCommOpenFileDlg
{
public:
    using CCommOpenFileDlg::CCommOpenFileDlg;
    ~CCommOpenFileDlg_SubmitForm() override;
    void FillOpenFileName(OPENFILENAMEW& record, std::vector<WCHAR>& buffers) override;
    bool SetupItemDialog(IFileDialog* dialog) override;
};

// "Form registered" (OK and Cancel, information icon), with the form's name.
class CCstMessage_Completed : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    ~CCstMessage_Completed() override;
    virtual int ShowMessage(const std::u16string& formName);
};

class CButton_OpenRegisterForm : public CButton
{
public:
    using CButton::CButton;
    ~CButton_OpenRegisterForm() override;

    // The chosen file registered on the printer; on the completion message's OK its name
    // (without extension) becomes "FormOverlayName" when the device takes it, else message 05
    // and the setting stays. 0.
    LRESULT OnCommand(CMsgInfo& message) override;
    std::u16string GetDisplayText() override;

    // The file dialog; true with the full path and the file name of the chosen file.
    virtual bool BrowseFormFile(std::u16string& path, std::u16string& name);

protected:
    // The registration job; true when it was sent.
    virtual bool RegisterForm(const std::u16string& path);
};

// The classes above in the named-control table.
void RegisterFormControls();

} // namespace Zqpf
