#pragma once
// CEditComboBox: a drop-down combo box whose edit field also takes typed text (font sizes, the
// names of favourites), bound to a feature with options and a free text.
//
// The list holds the options the rules do not hide; the edit field shows the feature's text.
// Typed text is kept in the display information while the user types and written into the model
// when the focus leaves, when its length is acceptable; a refused text is replaced by the model's
// and the focus stays. The leaves replace these two hooks with their own checks.
//
// Focus loss reports a refused text only when it is the user's move: not while a refusal is being
// shown (flag kEditReporting), not after the display was left (kEditLeft), and not when the focus
// went to Cancel or a Defaults button. The edit child runs the dialog's hot keys (CHotKeyEvent);
// its window procedure is put back when the control goes.
//
// CEditComboBox_Favorite is the base of the favourites name fields: a name is checked against
// the device's characters and cut to the leaf's maximum length, in characters when the model
// sends job texts as UTF-8, else in bytes of the device code page.

#include "ui/controls/combos/CComboBox.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCheckStringCode;

class CEditComboBox : public CComboBox
{
public:
    // Bits of the edit flags.
    static constexpr BYTE kEditReporting = 0x1;
    static constexpr BYTE kEditLeft = 0x2;

    CEditComboBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditComboBox() override;

    // The box, its list or its edit (a help request of the edit is the box's).
    bool IsControlWindow(HWND window) override;
    LRESULT OnLeave() override;
    // Clears the edit flags, then the combo box's own step.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The binding cycle, then the edit child subclassed (once).
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // CBN_KILLFOCUS and CBN_EDITUPDATE; the others as a combo box.
    LRESULT OnCommand(CMsgInfo& message) override;
    // The edit field shows the display information's text; then the display state.
    void OnStateChanged() override;
    // The list refilled when the binding or the option states changed, the current option
    // selected, then the binding cycle's caption and state, and the tool tip.
    void Update(BYTE flags, bool valueChanged) override;

    virtual std::u16string GetEditText();
    // CBN_EDITUPDATE: the typed text into the display information; 1.
    virtual LRESULT OnEditUpdate(CMsgInfo& message);
    // CBN_KILLFOCUS: an acceptable text is written into the model; a refused one is replaced
    // (when the move is the user's, see above); 1.
    virtual LRESULT OnEditKillFocus(CMsgInfo& message);
    virtual bool ShouldReportError(CMsgInfo* message);
    virtual void SubclassEdit();
    // A message of the edit child: 0 when the hot keys took it, else its own procedure's answer.
    virtual LRESULT HandleKeyMessage(CMsgInfo& message);

    // The text shown, caret at its end.
    void SetEditText(const std::u16string& text);
    BYTE EditFlags() const { return m_editFlags; }
    HWND EditWindow() const { return m_editWindow; }

protected:
    // Within the display information's length limits.
    virtual bool IsAcceptableEditText(const std::u16string& text);
    // The edit child's own procedure for a message the hot keys left.
    LRESULT CallPreviousEditProc(CMsgInfo& message);

    BYTE m_editFlags = 0;

private:
    static LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static BOOL KeepChild(HWND child, LPARAM self);

    WNDPROC m_previousEditProc = nullptr;
    HWND m_editWindow = nullptr;
};

// While it lives, the box's busy mark (kEditReporting) is set: a message is being shown, and
// leaving the box meanwhile does not check again. The mark set before stays.
class CEditReportingMark
{
public:
    explicit CEditReportingMark(BYTE& flags) : m_flags(flags), m_was(flags & CEditComboBox::kEditReporting)
    {
        m_flags |= CEditComboBox::kEditReporting;
    }
    ~CEditReportingMark()
    {
        if (!m_was) m_flags &= static_cast<BYTE>(~CEditComboBox::kEditReporting);
    }
    CEditReportingMark(const CEditReportingMark&) = delete;
    CEditReportingMark& operator=(const CEditReportingMark&) = delete;

private:
    BYTE& m_flags;
    BYTE m_was;
};

class CEditComboBox_Favorite : public CEditComboBox
{
public:
    CEditComboBox_Favorite(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditComboBox_Favorite() override;

    // CBN_EDITUPDATE, CBN_CLOSEUP and CBN_SELENDOK/CANCEL as a name field; the others as an
    // editable combo box.
    LRESULT OnCommand(CMsgInfo& message) override;

    // A pick from the list shows the model's name again; else the typed text counts.
    virtual LRESULT OnCloseUp(CMsgInfo& message);
    // CheckName, and the length within GetMinLength and GetMaxLength; with `rejectBlank` a
    // name made only of white space is refused too.
    virtual bool IsAcceptableName(const std::u16string& text, bool rejectBlank);
    // The device takes the characters (double-byte ones too) and the name fits GetMaxLength
    // (characters, or bytes of the device code page; see above).
    virtual bool CheckName(const std::u16string& text);
    virtual INT GetMaxLength() = 0;
    virtual INT GetMinLength() = 0;

    bool PickedFromList() const { return m_pickedFromList; }

protected:
    // For the leaves' binding: the label, the edit's limit and a checker for the characters of
    // `feature` (the bound one when empty).
    void ApplyNameLimits(const std::string& feature = {});
    // For the leaves' edit update: `text` cut to GetMaxLength; true when it was cut.
    bool CutName(std::u16string& text);
    const CCheckStringCode* Checker() const { return m_checker.get(); }

private:
    std::unique_ptr<CCheckStringCode> m_checker;
    bool m_pickedFromList = false;
};

} // namespace Zqpf
