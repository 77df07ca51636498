#pragma once
// CCtrlBase: the base of every control on a tab or dialog of the sheets.
//
// A control stands for one layout entry (a name such as "BTN_T007_Defaults"). Through the data
// manager it finds the feature bound to the entry, the dialog items of its window ("Resource")
// and of its label ("Title"), its help topic and its action. It owns its display information
// (CDspInfo), which binds it to the feature: InitControl makes it unbound, and each
// SyncFromFeature rebinds, updates the states and reloads the value, then rewrites the caption
// and the display state only where something changed.
//
// Display state: the rules' state of the feature (normal, checked, disabled, hidden), turned to
// disabled for a user without permission (GetExternalDisplayState: except, on the printer
// properties, features whose data come from outside) and hidden when the model lacks the feature.
// States 7 (disabled) and 8 (hidden) disable, 8 hides; the label follows the control.
//
// Every message hook answers 0 here; the control families replace the ones of their windows.
// The virtual operations keep their order: the families and the feature controls derive from it.
//
// Living controls are counted; the last one to go deletes the bold title font they share (see
// CLivingControls). Otherwise one UI thread: the sheet's.

#include "ui/controls/base/CMsgInfo.h"

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCtrlBase;
class CDspInfo;
class CSystemUIInfo;
class CToolTip;
class IDataMgr;

// Layout kinds that the base tells apart (IDataMgr::GetLayoutTypeID).
inline constexpr INT kLayoutStaticText = 5;
inline constexpr INT kLayoutButton = 14;
inline constexpr INT kLayoutMenuAction = 27;

// Bits of GetStateFlags.
inline constexpr BYTE kFlagRebound = 0x1;
inline constexpr BYTE kFlagStateChanged = 0x2;
inline constexpr BYTE kFlagOptionStatesChanged = 0x4;

class CCtrlBase
{
public:
    // Finds the control's and the label's dialog items from the entry's "Resource" and "Title";
    // an entry without them has id 0 and no window.
    CCtrlBase(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, INT tag);
    virtual ~CCtrlBase();
    CCtrlBase(const CCtrlBase&) = delete;
    CCtrlBase& operator=(const CCtrlBase&) = delete;

    // Once, after construction: makes the (unbound) display information for the entry's feature
    // and registers the control window with `toolTip` (may be null). False, with the control and
    // its label hidden, when the model lacks the feature: the display then drops the control.
    virtual bool InitControl(CToolTip* toolTip);
    // Shows and enables `window` (null: the control window, then the label) for `state`.
    virtual void ApplyDisplayState(INT state, HWND window);
    virtual void UpdateDisplayStateDefault();
    virtual void UpdateDisplayState(HWND window);
    virtual bool IsControlId(int id);
    virtual bool IsControlWindow(HWND window);
    virtual bool IsTitleWindow(HWND window);
    virtual bool ValidateOnlyWhenCurrent();
    virtual bool Validate();
    virtual bool Revalidate();
    virtual LRESULT OnLeave();
    virtual LRESULT RefreshBeforeFocus(CMsgInfo& message);
    // The binding cycle (see above); 0.
    virtual LRESULT SyncFromFeature(CMsgInfo& message);
    virtual LRESULT OnCommand(CMsgInfo& message);
    virtual LRESULT OnHScroll(CMsgInfo& message);
    // Points the NMTTDISPINFOW of lParam at the tip text (see the .cpp for the rules); 0.
    virtual LRESULT OnGetToolTipText(CMsgInfo& message);
    virtual LRESULT OnDateTimeChange(CMsgInfo& message);
    virtual LRESULT OnDeltaPos(CMsgInfo& message);
    virtual LRESULT OnDrawItem(CMsgInfo& message);
    virtual LRESULT OnCtlColorStatic(CMsgInfo& message);
    virtual LRESULT OnClick(CMsgInfo& message);
    virtual LRESULT OnDoubleClick(CMsgInfo& message);
    virtual LRESULT OnItemChanged(CMsgInfo& message);
    virtual LRESULT OnListKeyDown(CMsgInfo& message);
    // WM_CONTEXTMENU: the help menu "MN_ContextMenu" (command ids from 1) of a control that has
    // a help topic, at the point in lParam; 1 when an item was chosen, else 0.
    virtual LRESULT ShowContextMenu(CMsgInfo& message);
    // WM_HELP: the control's help topic, unless the F1 key handled it already.
    virtual LRESULT HandleHelpKey(CMsgInfo& message);
    // False only when "pfsst_UseToolTip" reads "Off".
    virtual bool UseToolTip();
    // The mnemonic letters of the caption, else of the options in order (UTF-8).
    virtual std::string GetHotKeyLetters();
    virtual BYTE GetStateFlags();
    virtual void OnBindingChanged();
    virtual void OnStateChanged();
    virtual void Update(BYTE flags, bool valueChanged);
    virtual bool RebindFeature();
    virtual bool IsTextFitting(HWND window);
    virtual bool HasAttachedObject();
    virtual void UpdateText();
    virtual bool IsActionControl(std::string& action);
    virtual bool IsOpenAction();
    virtual CSystemUIInfo* GetOwner();
    virtual IDataMgr* GetDataMgr();
    virtual const std::string& GetName();
    virtual CDspInfo* GetAttachedObject();
    virtual void SetAttachedObject(std::unique_ptr<CDspInfo> info);
    virtual HWND GetDialogWindow();
    virtual HWND GetControlWindow();
    virtual HWND GetTitleWindow();
    virtual int GetControlId();
    virtual int GetTitleId();
    virtual std::string GetFeatureName();
    virtual INT GetFeatureState();
    virtual std::u16string GetFeatureDisplayName();
    virtual void SetTag(INT tag);
    virtual INT GetTag();
    virtual void SetText(const std::u16string& text);
    virtual const std::u16string& GetText();
    // The caption: the feature's display name (its variant for this entry) and the tag's string.
    virtual std::u16string GetDisplayText();
    virtual bool IsFeatureAvailable();
    // The variant of a display text for this entry's layout name.
    virtual std::u16string GetOptionDisplayName(const std::u16string& text);
    virtual void MoveByDialogUnits(POINT offset, HWND window);
    virtual std::string GetHelpTopic();
    virtual LRESULT ExecuteAction(INT optionIndex);
    // The dialog `dialogName` from the sheets' display factory, owned by this control's dialog
    // window and run behind a settings backup (the UI command of that dialog); the command's
    // result, 0 when no dialog is made.
    virtual LRESULT OpenDialog(const std::string& dialogName);
    virtual void SetBoldFont();
    virtual bool ApplyTitleFont();
    virtual bool HasPermission();
    virtual INT GetExternalDisplayState(INT state);
    virtual INT GetDisplayState();

protected:
    // The string libraries that the constraint messages of this control's dialog read ("String").
    std::u16string MessageLibraries() const;

    CSystemUIInfo* m_owner;
    IDataMgr* m_data;
    HWND m_dialog;
    HWND m_titleWindow = nullptr;
    int m_titleId = 0;
    HWND m_controlWindow = nullptr;
    int m_controlId = 0;
    std::string m_name;
    std::unique_ptr<CDspInfo> m_info;
    std::u16string m_text;
    INT m_tag;
};

} // namespace Zqpf
