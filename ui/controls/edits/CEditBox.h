#pragma once
// The edit boxes of the tabs and dialogs: an EDIT control bound to one feature.
//
// CEditBox keeps what the user types in its display information and writes it into the model
// when the focus leaves it, when the text's length and characters are acceptable; else the
// edit's own undo puts the previous text back. CEditBoxSBCS and CEditBoxMBCS check the text's
// characters against what the device accepts (CCheckStringCode: single-byte characters only, or
// double-byte ones too) and refuse a text with a numbered message, the last committed text
// shown again and the focus back in the box. CEditBoxMBCS_UserID chooses its message by the
// device type.
//
// The number fields (CEditBox_Value and its family) derive from CEditBox.
//
// Focus loss reports an error only when it is the user's move: not while an error is being
// shown (it moves the focus itself), not after the display was left, not when the focus went to
// the box's related control, and not while Cancel, Defaults or DefaultAll is held down: then the
// box asks that button to replay the check if the press does not end in a click (kMsgEditCheckPutOff).
//
// The box subclasses its window at its first synchronisation and restores it when it goes.

#include "ui/controls/base/CCtrlBase.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCheckStringCode;

class CEditBox : public CCtrlBase
{
public:
    CEditBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditBox() override;

    bool ValidateOnlyWhenCurrent() override;
    LRESULT OnLeave() override;
    // Errors are reported again (the display shows), and the binding cycle.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // Subclasses the window the first time, then the binding cycle.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // EN_UPDATE and EN_KILLFOCUS of the box; 0.
    LRESULT OnCommand(CMsgInfo& message) override;
    // The title, the length limit, and a new character checker for the feature.
    void OnBindingChanged() override;
    // The window shows the display information's text; then the display state.
    void OnStateChanged() override;

    virtual LRESULT OnTextUpdate(CMsgInfo& message);
    virtual LRESULT OnKillFocus(CMsgInfo& message);
    // Within the length limits (characters) and CheckCharacters.
    virtual bool IsAcceptableText(const std::u16string& text);
    virtual bool CheckCharacters(const std::u16string& text);
    // The unit of a length field ("Units"); see decimal_text.h.
    virtual int GetUnitKind();
    // At most 1,023 characters of the window.
    virtual std::u16string GetEditText();
    // Sets the window text, caret at its end.
    virtual void SetEditText(const std::u16string& text);
    virtual bool IsInvalidValue(const std::u16string& text);
    virtual void ShowInputError();
    // Whether the focus loss or other message `message` should report a refused text (above).
    virtual bool ShouldReportError(CMsgInfo* message);
    // A key message of the edit window: the dialog's hot keys (CHotKeyEvent); false passes it to
    // the window's own procedure.
    virtual bool HandleKeyMessage(CMsgInfo& message);
    virtual void SubclassWindow();
    // True when the focus went to a held Cancel, Defaults or DefaultAll (which is then asked to
    // replay this box's check) or to the sheet's Cancel.
    virtual bool IsCancelling();


protected:
    // The character checker of the bound feature (null before the first binding).
    const CCheckStringCode* Checker() const { return m_checker.get(); }
    // True when the focus sits on the control named by "*RelatedCtrlID:".
    bool FocusOnRelatedControl();

    bool m_validating = false;
    bool m_left = false;

private:
    static LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CCheckStringCode> m_checker;
    WNDPROC m_previousProc = nullptr;
    HWND m_subclassed = nullptr;
};

// A text whose characters are checked against the device's; a refused text is replaced by the
// last committed one.
class CEditBoxChecked : public CEditBox
{
public:
    using CEditBox::CEditBox;

    // Clears the left flag, synchronises, and takes the model's text as committed.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    LRESULT OnKillFocus(CMsgInfo& message) override;
    // True at once unless the state is normal; else false, with the message, for a refused text.
    bool Validate() override;

    const std::u16string& CommittedText() const { return m_committedText; }

protected:
    std::u16string m_committedText;
};

class CEditBoxSBCS : public CEditBoxChecked
{
public:
    using CEditBoxChecked::CEditBoxChecked;

    bool CheckCharacters(const std::u16string& text) override;
    // Message 54.
    void ShowInputError() override;
};

class CEditBoxMBCS : public CEditBoxChecked
{
public:
    using CEditBoxChecked::CEditBoxChecked;

    bool CheckCharacters(const std::u16string& text) override;
    // Message 119 when the model sends job texts as UTF-8, else 24.
    void ShowInputError() override;
    // Cuts `text` to the maximum length: in characters (never half a surrogate pair) when the
    // model sends job texts as UTF-8, else in bytes of the device code page (never half a
    // double-byte character). True when it cut.
    virtual bool TruncateToLimit(std::u16string& text);
};

class CEditBoxMBCS_UserID : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;

    // UTF-8 job texts: 119; else by "pfsst_DeviceType": "MF" 24, any other message 05 with the
    // box's label.
    void ShowInputError() override;
};

} // namespace Zqpf
