#pragma once
// The controls of the custom paper form dialog (DLG_D052_CustomForm) and what they share.
//
// The dialog edits one form in its settings ("CustomFormName", "CustomFormWidth" and
// "CustomFormLength" in tenths of a millimetre, "ShareCustomForm", "PaperType_CustomForm") and
// keeps the stored form selected in the list in "CustomFormListView" (its option key, or
// "None"). The list, the save and delete buttons and the add and share boxes work on the
// process's form manager (CForm): adding, replacing and deleting a form changes the stores at
// once, and the dialog's Cancel does not undo it.
//
// Conversions between a stored form and the settings (micrometres / 100, truncated; back
// x 100):
//   LoadFormIntoSettings   the record's name, size, share state ("On" for a shared form, and
//                          "IsSelectCommonForm" "True"), key, size text and paper type; the
//                          entries count as saved ("SaveCustomForm" "Disable") and no new form
//                          is being defined ("AddCustomForm" "Off")
//   SetBlankFormSettings   string 20504, A4 (2100 x 2970), the remembered share value, no
//                          selection, no size text, no paper type, not shared; "AddCustomForm"
//                          is left as it is
//   CheckFormOrientation   false without a message when a size cannot be read; a width greater
//                          than the length shows message 87, swaps the two and answers false
// The remembered share value is one text for the process, "On" at start: the share box sets it
// "On" each time it shows the settings, the add box sets it "Off" when a change left sharing
// off.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/lists/CCheckBox.h"
#include "ui/controls/lists/CListView.h"
#include "ui/controls/pictures/CBitmapCtrl.h"
#include "ui/controls/statics/CStaticText.h"

#include "framework/constraints/CCstHandler_Override.h"
#include "framework/constraints/CCstMessageCreator.h"
#include "framework/model/forms/CFormInfo.h"

#include "platform/controls/imagelist.h"
#include "platform/gdi.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CForm;

// Dialog items the controls address.
inline constexpr int kItemFormList = 20484;
inline constexpr int kItemFormName = 20491;
inline constexpr int kItemFormWidth = 20464;
inline constexpr int kItemFormLength = 20466;

void LoadFormIntoSettings(IDataMgr* data, const CFormInfo& record);
void SetBlankFormSettings(IDataMgr* data);
// "CustomFormName" := string 20504.
void SetNewFormNameSetting(IDataMgr* data);
bool CheckFormOrientation(IDataMgr* data, HWND owner);
// The remembered share value ("On" or "Off").
const std::string& RememberedShareValue();
void SetRememberedShareValue(const std::string& value);
// Whether `owner` is the printer-properties sheet (the dialog then only manages forms).
bool IsDeviceSheet(const CSystemUIInfo* owner);
// The text a form's size text shows in the list: what its last bracket holds; a text without
// "(" shows whole.
std::u16string FormSizeColumnText(const std::u16string& sizeText);

class CBitmapCtrl_CustomFormPreview : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;

    // Keeps the dialog's background brush and the maxima of the two sizes ("*MaxValue:").
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    bool HasPermission() override { return true; }
    // The sheet's outline, scaled so that the frame of the maxima fills the larger client side.
    LRESULT OnPaint(CMsgInfo& message) override;

    // The outline's right and bottom for a sheet `width` x `length` with maxima `maxWidth` x
    // `maxLength` in a client area `clientWidth` x `clientHeight`. The frame grows by 1.1 until
    // the sheet lies strictly inside it; a maximum of 0 or below starts from the sheet's side,
    // and the growth stops after a bounded number of steps. A side of 0 or below gives 0.
    static POINT OutlineCorner(double width, double length, double maxWidth, double maxLength, int clientWidth,
                               int clientHeight);

protected:
    HBRUSH m_brush = nullptr;
    double m_maxWidth = 0;
    double m_maxLength = 0;
};

// The form counts and limits the add and share rules judge: LC and CC the user's and the shared
// forms stored, ML and MC "*MaxLocalForm:" and "*MaxCommonForm:", A the write access to the
// shared forms (CForm::kCannotAdd, kCanAddNotChange, kCanAddAndChange).
struct CFormCounts
{
    UINT32 local = 0;
    UINT32 common = 0;
    UINT32 maxLocal = 0;
    UINT32 maxCommon = 0;
    INT32 access = 0;
};

// What a change of the add or share box leads to, for the values "AddCustomForm" and
// "ShareCustomForm" would then have:
//   room for shared forms only, a new user's form:         not allowed, "WARNING_100"
//   room for user's forms only: the remembered share value "Off"; a new shared form: a
//                               selection that unticks the share box, "WARNING_99"
//   no room at all, a new form:                            not allowed, "WARNING_100"
//   else, without write access to the shared forms:        the share box unticked silently
struct CFormCountOutcome
{
    INT action = 0; // 0: the wrapped rules' outcome stands
    std::string message;
    bool unshare = false; // "ShareCustomForm" "Off" joins the changes
    bool forgetShare = false; // the remembered share value becomes "Off"
};
CFormCountOutcome JudgeFormCounts(const CFormCounts& counts, const std::string& add, const std::string& share);

// The rules of the add and share boxes over the form counts (JudgeFormCounts).
class CCstHandler_constID826 : public CCstHandler_Override
{
public:
    CCstHandler_constID826(ICstHandler* handler, IDataMgr* data, CForm* forms = nullptr);
    bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why) override;

protected:
    CFormCounts Counts();
    bool IsSettingOf(const char* feature, const char* value);

    IDataMgr* m_data;
    CForm* m_forms;
};

class CCstHandler_AddCustomForm : public CCstHandler_constID826
{
public:
    using CCstHandler_constID826::CCstHandler_constID826;
    // The wrapped change; then the share box unticked when only the user's store has room or
    // there is no write access to the shared forms.
    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override;
};

class CCstHandler_ShareCustomForm : public CCstHandler_constID826
{
public:
    using CCstHandler_constID826::CCstHandler_constID826;
    // Dimmed without write access to the shared forms, and while a new form can only be the
    // user's own.
    INT GetFeatureConstraintLevel(const char* feature) override;
};

// Dims the delete button for a form the user may not delete: a shared one without write
// access, a printer form with add-only access.
class CCstHandler_DeleteCustomForm : public CCstHandler_Override
{
public:
    CCstHandler_DeleteCustomForm(ICstHandler* handler, IDataMgr* data, CForm* forms = nullptr);
    INT GetFeatureConstraintLevel(const char* feature) override;

private:
    IDataMgr* m_data;
    CForm* m_forms;
};

// Messages 99 and 100 for the rules' ids "WARNING_99" and "WARNING_100".
class CCstMessageCreator_constID826 : public CCstMessageCreator
{
public:
    using CCstMessageCreator::CCstMessageCreator;
    std::unique_ptr<CCstMessage> CreateMessage(INT kind, const std::string& id) override;
};
class CCstMessageCreator_AddCustomForm : public CCstMessageCreator_constID826
{
public:
    using CCstMessageCreator_constID826::CCstMessageCreator_constID826;
};
class CCstMessageCreator_ShareCustomForm : public CCstMessageCreator_constID826
{
public:
    using CCstMessageCreator_constID826::CCstMessageCreator_constID826;
};

class CButton_CustomFormCancel : public CButton
{
public:
    using CButton::CButton;
    // String 4008 on the printer-properties sheet, else the standard text.
    std::u16string GetDisplayText() override;

protected:
    std::u16string m_text;
};

class CButton_CustomFormOK : public CButton
{
public:
    using CButton::CButton;
    // Hidden on the printer-properties sheet (and the binding fails there).
    bool InitControl(CToolTip* toolTip) override;
};

class CButton_DeleteCustomForm : public CButton
{
public:
    CButton_DeleteCustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                             const std::string& displayName);
    ~CButton_DeleteCustomForm() override;
    // The process-wide form manager; not owned.
    CForm* FormManager() const { return m_forms; }
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

    bool InitControl(CToolTip* toolTip) override;
    // Asks message 97 (4083/4084) and deletes the selected form; 0 without one.
    LRESULT OnCommand(CMsgInfo& message) override;
    bool HasPermission() override { return true; }

protected:
    CForm* m_forms;
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CButton_SaveCustomForm : public CButton
{
public:
    CButton_SaveCustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                           const std::string& displayName);
    // The process-wide form manager; not owned.
    CForm* FormManager() const { return m_forms; }

    // Shown but disabled while no new form is defined and none is selected.
    void UpdateDisplayStateDefault() override;
    // Stores the form: adds it, or replaces the one of its name and kind after message 97.
    LRESULT OnCommand(CMsgInfo& message) override;
    bool HasPermission() override { return true; }

    // The record the settings describe (the store gives its key).
    CFormInfo BuildFormInfo();
    // Whether the form's size leaves no room inside the margins of the paper of its name (or
    // the default margins): message 51 and the focus on the size concerned.
    bool HasMarginConflict(const CFormInfo& record);

protected:
    bool ReplaceExistingForm(const CFormInfo& record);

    CForm* m_forms;
};

class CCheckBox_AddCustomForm : public CCheckBox
{
public:
    CCheckBox_AddCustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    // The process-wide form manager; not owned.
    CForm* FormManager() const { return m_forms; }
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

    ~CCheckBox_AddCustomForm() override;
    // Bound through CCstHandler_AddCustomForm.
    bool InitControl(CToolTip* toolTip) override;
    // The state's option through the rules (messages 99 and 100); a new form starts blank and
    // unselected.
    LRESULT OnCommand(CMsgInfo& message) override;
    bool HasPermission() override { return true; }

protected:
    CForm* m_forms;
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CCheckBox_ShareCustomForm : public CCheckBox
{
public:
    CCheckBox_ShareCustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    // The process-wide form manager; not owned.
    CForm* FormManager() const { return m_forms; }
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

    ~CCheckBox_ShareCustomForm() override;
    // Bound through CCstHandler_ShareCustomForm.
    bool InitControl(CToolTip* toolTip) override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The state's option through the rules (messages 99 and 100).
    LRESULT OnCommand(CMsgInfo& message) override;
    bool HasPermission() override { return true; }

protected:
    CForm* m_forms;
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CComboBox_PaperType_CustomForm : public CComboBox
{
public:
    using CComboBox::CComboBox;
    bool HasPermission() override { return true; }
    // A new type chosen through the rules; chosen by the user, the entries are no longer saved.
    LRESULT OnSelChange(CMsgInfo& message) override;
};

class CEditBox_CustomFormName : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    // EN_CHANGE: typed with the focus on the box, the entries are no longer saved.
    LRESULT OnCommand(CMsgInfo& message) override;
    // The text cut to the length limit in UTF-16 units, never between the halves of a
    // surrogate pair, and applied as it is typed (a refresh then shows it).
    LRESULT OnTextUpdate(CMsgInfo& message) override;
    // A refused name: the last valid one goes back into the box and the settings.
    LRESULT OnKillFocus(CMsgInfo& message) override;
    // The standard check, and not empty, and not beginning with a blank or a backslash. A
    // refused name shows message 96 and the last valid name comes back.
    bool IsAcceptableText(const std::u16string& text) override;
    void ShowInputError() override;
    bool HasPermission() override { return true; }
};

class CListView_FormList : public CListView
{
public:
    CListView_FormList(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    // The image list goes out of the view, then is freed.
    ~CListView_FormList() override;
    // The process-wide form manager; not owned.
    CForm* FormManager() const { return m_forms; }

    // Report style with three columns (w/10, 5w/10, 4w/10), then the rows.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The shared forms, then the user's: rows rebuilt when they changed; the selection by key.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The selected row's form into the entries; none: a blank form (not while initialising).
    LRESULT OnItemChanged(CMsgInfo& message) override;

    // The forms shown, in row order.
    const std::vector<CFormInfo>& Forms() const { return m_list; }

protected:
    void RebuildRows();

    void SetImages(HIMAGELIST images);

    std::vector<CFormInfo> m_list;
    // The shared-form icon (13 x 13) the rows of shared forms show; owned.
    HIMAGELIST m_images = nullptr;
    CForm* m_forms;
    bool m_initialising = true;
    bool m_rebuilding = false;
};

// Dims the size boxes while the selected stored form may not be replaced.
class CCstHandler_Decimal_CustomForm : public CCstHandler_Override
{
public:
    CCstHandler_Decimal_CustomForm(ICstHandler* handler, IDataMgr* data);
    // The wrapped answer, raised to dimmed while "CustomFormListView" names a stored form that
    // the user may not replace.
    INT GetFeatureConstraintLevel(const char* feature) override;

private:
    IDataMgr* m_data;
    CForm* m_forms = nullptr;
};

// Whether the form sizes take their limits from the PPD: on the PostScript core whose
// description is older than 1.2 (or does not say). `minimum` and `maximum` of "CustomFormWidth"
// or "CustomFormLength" in tenths of a millimetre, from the description or the PPD's custom page
// size (micrometres: a minimum rounded up, a maximum cut); false when they cannot be read.
bool FormSizeLimitsFromPpd(IDataMgr* data);
bool ReadFormSizeLimits(IDataMgr* data, const std::string& feature, INT32& minimum, INT32& maximum);

// The width and length boxes. Their limits are the description's or, on the PostScript core
// with an older description, the PPD's custom page size. A text refused when the focus leaves
// shows the stored value again with the range message; a stored value beyond the limits (a
// stored form larger than the device takes) becomes the nearest limit with message 86. A step
// of the up-down control only shows the value. Alt+D checks the text first and keeps the focus
// after a refusal.
class CSpinEditBox_Decimal_CustomForm : public CSpinEditBox_Decimal
{
public:
    CSpinEditBox_Decimal_CustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                    const std::string& name, WORD fractionDigits, INT32 scale,
                                    bool convertUnits);
    ~CSpinEditBox_Decimal_CustomForm() override;
    // The process-wide form manager; not owned.
    CForm* FormManager();
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

    // Bound through CCstHandler_Decimal_CustomForm; false when the feature is missing or the
    // PPD limits cannot be read.
    bool InitControl(CToolTip* toolTip) override;
    // A text that fails the check is accepted with the last value only while
    // "DisplayOversizedPaper" is "On"; no message.
    bool Validate() override;
    // The strict check: the decimal spin box's own, with its range message.
    bool Revalidate() override;
    // A text being typed (the focus on the box or its buddy) is not replaced.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    LRESULT OnCommand(CMsgInfo& message) override;
    // Any step, with or without the focus, goes to OnSpin.
    LRESULT OnDeltaPos(CMsgInfo& message) override;
    // The value stepped and shown, within the range; nothing applied, no notice.
    virtual LRESULT OnSpin(CMsgInfo& message);
    bool HasPermission() override { return true; }
    // 1 (nothing) while one of these boxes shows its message.
    LRESULT OnKillFocus(CMsgInfo& message) override;
    bool HandleKeyMessage(CMsgInfo& message) override;
    void GetRange(INT32& maximum, INT32& minimum) override;
    void ShowValue(INT32 shown) override;
    void SetEditText(const std::u16string& text) override;
    // The limits in tenths of a millimetre.
    virtual INT32 GetStoredMinimum();
    virtual INT32 GetStoredMaximum();
    // The decimal rounding with no range bound: a value beyond the range shows as it is.
    virtual INT32 RoundStep(INT32 value);

    // Whether the limits are the PPD's.
    bool UsesPpdLimits() const { return m_ppd; }

protected:
    // Text typed that changed with the focus on the box: the entries are no longer saved.
    LRESULT OnTextChange(CMsgInfo& message);
    // The shown value stored (held to the limits) and applied, with the settings-changed notice.
    void Commit(CMsgInfo& message);
    bool HasTypingFocus();

    CForm* m_forms = nullptr;
    std::unique_ptr<CCstHandler_Override> m_override;
    // The last text seen in the box.
    std::u16string m_text;
    // The PPD minimum and maximum in tenths of a millimetre (0 until loaded).
    INT32 m_values[2] = {};
    bool m_ppd = false;
};

class CStaticText_FormInfo : public CStaticText
{
public:
    using CStaticText::CStaticText;

    // The limits text for the unit that "Units" selects.
    LRESULT SyncFromFeature(CMsgInfo& message) override;

    // Pattern 20505 filled with the width's and the length's limits in `unit` (0 millimetres,
    // 1 inches, 2 points); empty when the limits cannot be read.
    std::u16string BuildLimitsText(int unit);
    // `value` / `divisor` through pattern 50128 with the decimal separator; divisor 0 writes
    // the value as it is.
    std::u16string FormatLimitNumber(UINT32 value, UINT32 divisor);

protected:
    bool LoadLimits();

    std::u16string m_text;
    INT32 m_unit = -1;
    INT32 m_values[4] = {}; // minimum and maximum width, minimum and maximum length
};

class CStaticText_FormSizeInfo : public CStaticText
{
public:
    CStaticText_FormSizeInfo(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                             const std::string& displayName, INT tag);
    // The process-wide form manager; not owned.
    CForm* FormManager() const { return m_forms; }

    // Shows "CustomFormSizeInfo"; 1.
    LRESULT SyncFromFeature(CMsgInfo& message) override;

protected:
    CForm* m_forms;
};

} // namespace Zqpf
