#pragma once
// The control classes of the finishing, layout, accounting, watermark and custom-form dialogs that
// the named-control table makes, each on its base with what its construction sets; until their
// dialogs are built out they behave as their bases do. RegisterDialogControls adds their rows
// (with the mixed-size picture, whose class two settings choose when it is made) and the
// watermark menu entries.

#include "ui/dialogs/customform/custom_form_controls.h"
#include "ui/dialogs/mixsize/mix_bitmaps.h"

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/combos/CEditComboBox.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/lists/CCheckBox.h"
#include "ui/controls/lists/CListView.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/pictures/CBitmapCtrl.h"
#include "ui/controls/radios/CRadioButtons.h"
#include "ui/controls/statics/CStaticText.h"

#include "ui/dialogs/booklet/booklet_rules.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <map>
#include <memory>
#include <string>

namespace Zqpf {

class CWaterMarkList;
class GDIInfo;

// The current watermark on a small picture of the preview's paper ("wmPreviewPaperSize",
// "wmPreviewOrientation"), drawn by the watermark painter that prints it on a page of screen
// pixels (LOGPIXELSX, LOGPIXELSY), with the printable area and the user's margins; in the
// editor ("BMP_D026_wmPreviewBitmap") the mark is dragged with the mouse and the drop stored in
// "wmHorizontal" and "wmVertical" in whole millimetres (watermark/watermark_preview.cpp).
class CBitmapCtrl_WatermarkPreview : public CBitmapCtrl
{
public:
    // The page geometry in page pixels (the full page at the screen's resolution) and in control
    // pixels (the small paper).
    struct CGeometry
    {
        LONG W = 0, H = 0;                    // page
        LONG IL = 0, IT = 0, IR = 0, IB = 0;  // imageable rectangle
        LONG L = 0, T = 0, R = 0, B = 0;      // user margins from the imageable edges
        LONG x0 = 0, y0 = 0, w = 0, h = 0;    // small paper inside the control
        LONG mx = 0, my = 0;                  // imageable margin, preview pixels
        LONG ox = 0, oy = 0, rx = 0, ry = 0;  // user margins, preview pixels
        double scale = 1.0;                   // page scale (0.1 when a full page cannot be made)
    };

    CBitmapCtrl_WatermarkPreview(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CBitmapCtrl_WatermarkPreview() override;

    // The brushes and the control picture made (again) from the window's DC, then the base's.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The display state, the window subclassed once and, unless a drag runs, repainted.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The editor's drag (pressing, moving, releasing the left button); WM_PAINT to OnPaint.
    LRESULT OnMessage(CMsgInfo& message) override;
    LRESULT OnPaint(CMsgInfo& message) override;
    bool HasPermission() override { return true; }

    // The small paper for a client area and a paper (short x long, page pixels): false when the
    // area or a side gives no paper (a client side of 10 pixels or less, a side of 0).
    static bool LayOutPaper(LONG clientWidth, LONG clientHeight, LONG shortSide, LONG longSide, bool landscape,
                            CGeometry& geometry);
    // The imageable rectangle of `paper` (thousandths of a millimetre: left, top, right, bottom)
    // and its size; false when the paper has no readable "PaperDimension" or origin.
    static bool ImageableMicrons(IDataMgr* data, const std::string& paper, RECT& area, SIZE& size);
    // The user's margins for `paper` (tenths of a millimetre, left, top, right, bottom); all 0
    // unless "SpecifyMargins" is "On".
    static RECT UserMarginTenths(IDataMgr* data, const std::string& paper);

    // The page as the last preparation made it; false before a page was prepared.
    bool Geometry(CGeometry& geometry) const;
    // The size of the mark the painter last measured, page pixels.
    SIZE MarkSize() const { return m_markSize; }
    bool IsDragging() const { return m_dragging; }
    // Set by the editor's picture button: the next press or move on the preview is ignored.
    static void SetPictureJustChosen(bool chosen);
    static bool PictureJustChosen();

protected:
    struct CSurface
    {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ previous = nullptr;
        SIZE size{0, 0};
    };

    bool IsEditorPreview() const;
    // The page for the current settings (see the file's notes); false when it cannot be had.
    bool PreparePage();
    bool RebuildPage(HDC windowDC, const std::string& paper, const std::string& orientation, LONG clientWidth,
                     LONG clientHeight);
    void ComputeMargins(const std::string& paper);
    // The mark on the page surface with the drag layer, strips and decorations.
    void DrawMark();
    void BuildDragLayer();
    void DrawStripsAndDecorations(const RECT* placed);
    void ComposePicture();
    // One step of a drag to the control point `point`; `start` for the press.
    void DragStep(POINT point, bool start);
    bool DragAllowed();

    static bool MakeSurface(HDC reference, LONG width, LONG height, CSurface& surface);
    static void FreeSurface(CSurface& surface);
    void FreePageSurfaces();
    void FreeAll();

    std::unique_ptr<GDIInfo> m_screen;
    CSurface m_picture;   // the control picture: client size
    CSurface m_page;      // W x H at the page scale
    CSurface m_shadow;    // w x h
    CSurface m_paper;     // w x h
    CSurface m_layer;     // 3w x 3h
    CSurface m_background;
    HBRUSH m_whiteBrush = nullptr;
    HBRUSH m_shadowBrush = nullptr;
    CGeometry m_geometry;
    bool m_prepared = false;
    SIZE m_markSize{0, 0};
    bool m_dragging = false;
    bool m_startedOutside = false;
    bool m_firstBuild = true;
    std::string m_paperSize;
    std::string m_orientation;
    // The imageable origin in thousandths of a millimetre, in the page's orientation.
    POINT m_origin{0, 0};
};

// The accounting dialog's Defaults: without permission in user mode it resets only the user's
// account settings (kUserAccountDefaults to their defaults, kUserAccountTexts to empty texts)
// and keeps the state it was given; otherwise it is the dialog's plain Defaults.
class CButton_DefaultAccounting : public CButton
{
public:
    using CButton::CButton;
    INT GetExternalDisplayState(INT state) override;
    void ExecuteDefault() override;

private:
    bool IsUserModeWithoutPermission();
};

extern const char* const kUserAccountDefaults[5];
extern const char* const kUserAccountTexts[6];

class CButton_DefaultLayoutWatermark : public CButton
{
public:
    using CButton::CButton;
    // ExecuteLayoutDefaults (layout/layout_controls.h).
    void ExecuteDefault() override;
};

class CButton_DefaultWatermark : public CButton
{
public:
    CButton_DefaultWatermark(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                             const std::string& displayName);
    // The watermark list of the dialog's printer; not owned.
    CWaterMarkList* WatermarkList() const { return m_watermarks; }
    // Everything but the typed name back to its defaults (text 21091 as the text), or, while a
    // predefined watermark is edited, back to that watermark; the preview follows the page.
    void ExecuteDefault() override;

protected:
    CWaterMarkList* m_watermarks;
};

// The pop-up's OK: dimmed through its own handler while the field the way of accounting requires
// ("JobOwnerName_Popup" or "BillingID_Popup") is empty.
class CButton_EnterUserDetailsOk : public CButton
{
public:
    using CButton::CButton;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CButton_OpenBookletFinishing : public CButton
{
public:
    using CButton::CButton;
    // The dialog of the button's action; then, when the rules dim the button's feature, the focus
    // goes to the dialog item before it in tab order. The base's answer.
    LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_OpenSelectBitmap : public CButton
{
public:
    using CButton::CButton;
};

class CButton_OpenStampColor : public CButton
{
public:
    using CButton::CButton;
};

class CButton_OpenStampFont : public CButton
{
public:
    CButton_OpenStampFont(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                          const std::string& displayName);
    ~CButton_OpenStampFont() override;
    // The screen's logical pixels per inch, read when the button was made; owned.
    const GDIInfo* ScreenInfo() const { return m_screen.get(); }

protected:
    std::unique_ptr<GDIInfo> m_screen;
};

// The dialog's defaults, except "OpenAdvancedPaperSelection".
class CButton_TransparencySeparators_Default : public CButton
{
public:
    using CButton::CButton;
    void ExecuteDefault() override;
};

// Trimming on or off; switched on for a PostScript booklet of a paper that the trimmer does not
// take, the booklet goes out on "Tabloid" in a Letter country, else on "A3".
class CCheckBox_TrimWidth : public CCheckBox
{
public:
    using CCheckBox::CCheckBox;
    LRESULT OnCommand(CMsgInfo& message) override;
};

// The accounting-system choice: "UseTool" is offered only on a "ZQ" feature set with the
// accounting tool installed (decided once, at binding); a stored "UseTool" that cannot be used
// becomes "None".
class CComboBox_AccountingSystem : public CComboBox
{
public:
    using CComboBox::CComboBox;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CComboBox_ImageOrder : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // BindImageOrderBox (layout/layout_controls.h).
    bool InitControl(CToolTip* toolTip) override;
};

// The way the job owner is named: a change never asks and clears the mode's job-owner password.
class CComboBox_SpecifyJobOwnerName : public CComboBox
{
public:
    using CComboBox::CComboBox;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CIconicComboBox_ImageOrder : public CIconicComboBox
{
public:
    using CIconicComboBox::CIconicComboBox;
    bool InitControl(CToolTip* toolTip) override;
};

// The pop-up's boxes show '*' for their characters when the mode's hiding switch is "True"
// (the account ID: "HideAccountID_*"; the others "HideJobOwnerName_*"); once masked a box stays
// masked.
class CEditBox_AccountID_Popup : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
};

// A passcode: besides its range it takes at least GetMinPasscodeDigits characters; a refusal
// shows message 55 with that minimum. A dimmed, hidden or disabled box is always valid.
class CEditBox_BillingIDPassword : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool Validate() override;
    void ShowInputError() override;
    // Shown as its display state says, and disabled with its title while its billing ID or
    // user ID is empty.
    void OnStateChanged() override;
};

class CEditBox_DomainID_Popup : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
};

// The job owner's password: an empty one is valid even under a "*MinLength:".
class CEditBox_JobOwnerNamePassword : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool IsAcceptableText(const std::u16string& text) override;
};

// The secure job's passcode: cut to its device bytes while typed, checked as a billing password.
class CEditBox_SecurePrintPasscode : public CEditBox_BillingIDPassword
{
public:
    using CEditBox_BillingIDPassword::CEditBox_BillingIDPassword;
    LRESULT OnTextUpdate(CMsgInfo& message) override;
};

// The separator page list (finishing/separator_locations.h): checked by its own parser, whose
// refusal puts the model's list back into the box with its message and the focus.
class CEditBox_SeparatorLocations : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool InitControl(CToolTip* toolTip) override;
    bool Validate() override;
    // 1, whatever the text.
    LRESULT OnKillFocus(CMsgInfo& message) override;

private:
    // A valid `text` applied; else the refusal. The code.
    int Check(const std::u16string& text);
};

// A document name to retrieve a job by; its refusal message follows the device type and the
// job texts' encoding.
class CEditBoxMBCS_DocName : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    void ShowInputError() override;
};

class CEditBox_WmName : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
};

// The user ID of a held job: emptying it clears "SecurePrintPasscode" and dims the passcode box
// and its title; its length counts characters with UTF-8 job texts, else device bytes.
class CEditBox_SecurePrintUserID : public CEditBoxMBCS_UserID
{
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;
    LRESULT OnTextUpdate(CMsgInfo& message) override;
    bool IsAcceptableText(const std::u16string& text) override;
};

// The billing ID: cut to its limit while typed; the billing password box and its title are
// enabled only while it holds text; a text of blanks only is refused.
class CEditBox_BillingID : public CEditBoxMBCS_UserID
{
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;
    LRESULT OnTextUpdate(CMsgInfo& message) override;
    bool IsAcceptableText(const std::u16string& text) override;
};

class CEditBox_BillingID_Popup : public CEditBox_BillingID
{
public:
    using CEditBox_BillingID::CEditBox_BillingID;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The billing ID's update; OK follows it in the billing-ID way, and the pop-up's billing
    // password box and title follow it always.
    LRESULT OnTextUpdate(CMsgInfo& message) override;
};

// A job owner's name: cut to its limit while typed (device bytes, or characters with UTF-8 job
// texts); a text of blanks only is refused, an empty one left to the character check.
class CEditBox_JobOwnerName : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT OnTextUpdate(CMsgInfo& message) override;
    bool IsAcceptableText(const std::u16string& text) override;
};

class CEditBox_JobOwnerName_Popup : public CEditBox_JobOwnerName
{
public:
    using CEditBox_JobOwnerName::CEditBox_JobOwnerName;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The name's update; in the job-owner way OK follows it unless an account ID or nothing is
    // what the job is accounted by.
    LRESULT OnTextUpdate(CMsgInfo& message) override;
};

// The accounting dialog's job owner: bound to "JobOwnerName_LoginName" it shows the login name
// (text 13076 when it cannot be read), cut to the limit, read-only and always valid.
class CEditBox_JobOwnerName_Init : public CEditBox_JobOwnerName
{
public:
    using CEditBox_JobOwnerName::CEditBox_JobOwnerName;
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The login name stays in the window whatever the model's value of its feature.
    void OnStateChanged() override;
    bool Validate() override;
    const std::u16string& LoginName() const { return m_text; }

protected:
    // The login name cut to the limit (text 13076 when it cannot be read).
    void ReadLoginName();

    std::u16string m_text;
};

// The text cut to `maxBytes` bytes of the ANSI code page `codePage`, a double-byte character
// counting two and kept or dropped whole.
std::u16string CutToAnsiBytes(const std::u16string& text, int codePage, int maxBytes);

class CEditBox_SheetsPerSubsets : public CEditBox_Value
{
public:
    using CEditBox_Value::CEditBox_Value;
    // The number committed; when it puts more sheets than the limit into a folded and stapled
    // subset, "BookletFinishing" and "FoldingType" go "Off" (the number stays). The base's answer.
    LRESULT OnKillFocus(CMsgInfo& message) override;
};

class CRadioButtons_PageLayout : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    // Its own display information (CDspInfo_PageLayout), not the group's standard binding; the
    // group hidden when its feature is not in the model (false then).
    bool InitControl(CToolTip* toolTip) override;
};

class CRadioButtons_WmPosition : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    // A new anchor starts with "wmHorizontal" and "wmVertical" at 0; then the group's choice.
    LRESULT OnCommand(CMsgInfo& message) override;
};

// Bound through CCstHandler_BookletFinishing (booklet/booklet_rules.h) after the group's own binding.
class CRadioButtons_BookletFinishing : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    ~CRadioButtons_BookletFinishing() override;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_BookletFinishing> m_override;
};

// Bound through CCstHandler_Divide (booklet/booklet_rules.h) after the group's own binding.
class CRadioButtons_Divide : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    ~CRadioButtons_Divide() override;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Divide> m_override;
};

// Bound through CCstHandler_FoldingType (booklet/booklet_rules.h) after the group's own binding.
class CRadioButtons_FoldingType : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    ~CRadioButtons_FoldingType() override;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_FoldingType> m_override;
};

// The centre margin: tenths of a millimetre shown as they are in millimetres, as hundredths of
// an inch (the last digit 0) in inches, whole millimetres rounded half up when an inch value is
// stored; 0 in points.
class CSpinEditBox_CenterMarginWidth : public CSpinEditBox_Decimal
{
public:
    using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
    INT64 ToStoredValue(INT64 shown) override;
    INT64 ToShownValue(INT32 stored) override;
};

// The trim width, mirrored against half the booklet's long edge (finishing/trimmer.h).
class CSpinEditBox_TrimWidth : public CSpinEditBox_Decimal
{
public:
    using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
    bool InitControl(CToolTip* toolTip) override;
    // The range message names the label up to its range ("%s"), its first line, without the
    // blanks it ends in.
    void ShowRangeError() override;
};

// The trim width's allowed range in the user's unit ("InputRange" filled).
class CStaticText_DisplayTrimWidth : public CStaticText
{
public:
    using CStaticText::CStaticText;
    bool InitControl(CToolTip* toolTip) override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    const std::u16string& ShownText() const { return m_text; }

protected:
    std::u16string m_text;
};

// The trimming size ("TrimWidth") in the user's unit: the feature's display name with %1 the
// number and %2 the unit.
class CStaticText_TrimmingSize : public CStaticText
{
public:
    using CStaticText::CStaticText;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    const std::u16string& ShownText() const { return m_text; }

protected:
    std::u16string m_text;
};

// What the mixed-size settings give: the display name of "MixSizeInfo_A" (the pages of the
// paired size print as laid out) or of "MixSizeInfo_B" (they are turned), by mixed-size
// printing, the settings pattern, the fit to orientation, the rotation, and whether the paper
// size is the small or the large one of its pair ("@CM_PaperSize_Small", "@CM_PaperSize_Big")
// with the orientations of the two sizes.
class CStaticText_MixPageInfo : public CStaticText
{
public:
    using CStaticText::CStaticText;
    // The text above; what ShowInfoText answers.
    LRESULT SyncFromFeature(CMsgInfo& message) override;

    virtual bool IsSmallPaperSize(const std::string& paper);
    virtual bool IsBigPaperSize(const std::string& paper);
    // "Portrait" or "Landscape".
    virtual bool IsOrientationRotation(const std::string& rotation);
    // Shows `text` and the display state; true.
    virtual bool ShowInfoText(const std::u16string& text);
    // Text B exactly when the rotation and the mismatch of the two orientations differ
    // ("Orientation" "Portrait" with "MixPageOrientation" "Landscape" for the small size, the
    // other way round for the large one), else text A.
    virtual bool SelectInfoForSmallPaper(const std::string& rotation);
    virtual bool SelectInfoForBigPaper(const std::string& rotation);

private:
    std::u16string InfoText(const char* feature);
    bool SelectInfo(const std::string& rotation, const char* orientation, const char* pairedOrientation);
};

// A fold group's title, dimmed when both of its fold types are (CCstHandler_FoldingType).
class CStaticTextTitle_FoldingType : public CStaticTextTitle
{
public:
    using CStaticTextTitle::CStaticTextTitle;
    ~CStaticTextTitle_FoldingType() override;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_FoldingType> m_override;
};

// Adds the rows of these classes to the named-control table (the watermark menu entries are the
// watermark tab's own).
void RegisterDialogControls();

} // namespace Zqpf
