#pragma once
// The control classes of the covers, inserts and exceptions dialogs and their paper dialogs that the
// named-control table makes, each on its base with what its construction sets; until the dialogs
// are built out they behave as their bases do. RegisterSpecialPageDialogControls adds their rows
// and the special-page paper menus.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/menus/CMenuItems_PaperInDevice.h"
#include "ui/controls/pictures/CBitmapCtrl.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <memory>
#include <string>

namespace Zqpf {

// The OK button of the inserts and exceptions dialogs: disabled while the page list that the
// dialog needs is empty (the exceptions', or the inserts' after pages), and without permission.
class CButton_AddSPPages : public CButton
{
public:
    using CButton::CButton;

    void UpdateDisplayStateDefault() override;
};

class CButton_DefaultSPPaper : public CButton
{
public:
    using CButton::CButton;
};

class CButton_SPSelectPaper : public CButtonSummary
{
public:
    CButton_SPSelectPaper(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                          const std::string& dialogName, const std::string& summaryName);
};

// The cover options: every choice goes through CCstHandler_CoverOptions, which puts the back
// cover on the front cover's paper when both become one.
class CComboBox_CoverOptions : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // The base initialisation, a new handler, and a display information over it.
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

// Inserts before the first page or after listed pages; disabled while several inserts are
// edited together (CCstHandler_InsertOptions).
class CComboBox_InsertOptions : public CComboBox
{
public:
    using CComboBox::CComboBox;
    bool InitControl(CToolTip* toolTip) override;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CComboBox_NoChange : public CComboBox
{
public:
    using CComboBox::CComboBox;
};

// The page list of inserts ("InsertPages") or exceptions ("ExceptionPages"). What is typed is
// kept in the display information while its length is acceptable (else undone); the feature is
// written when the box is left or the dialog validates, and only a list that passes the check.
// A refused list shows the message of its code, the feature's text comes back and the focus
// stays. Disabled while several pages are edited together (CCstHandler_InsertOptions).
class CEditBox_Pages : public CEditBox
{
public:
    using CEditBox::CEditBox;

    // The base initialisation, a new handler and a CDspInfo_Pages over it.
    bool InitControl(CToolTip* toolTip) override;
    // The base refresh; then the display state every time, so that a change to inserts before
    // the first page empties the list even when the box's own feature did not change.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // With inserts before the first page the list is emptied, in the box and the feature.
    void UpdateDisplayStateDefault() override;
    // True at once while the box is disabled or hidden.
    bool Validate() override;
    LRESULT OnTextUpdate(CMsgInfo& message) override;
    LRESULT OnKillFocus(CMsgInfo& message) override;
    // 0 for a valid (or empty) list; 1 a character the feature refuses or a misplaced hyphen,
    // 2 no digit, 3 a page beyond the bounds, 4 a range that runs backwards, 5 more than one
    // open end in one comma-separated item.
    virtual INT CheckPageList(const std::u16string& text);

    // The message of `code` (captions 4051, 4053, 4055, each text one above); none for 0 or
    // above 5.
    void ShowPageListError(INT code);

private:
    // The feature's text back in the box, the message of `code`, the focus kept.
    void RefuseList(INT code);

public:
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CSelectOptionBitmap_NoChange : public CSelectOptionBitmap
{
public:
    using CSelectOptionBitmap::CSelectOptionBitmap;
};

// The select-paper menu of a special page; its entries are the classes below.
class CMenu_SPSelectPaper : public CMenu
{
public:
    using CMenu::CMenu;
};

// Leaves size, colour and type as they are in every page edited together: only while several
// inserts or exceptions are edited; checked while all three flags are "On".
class CMenuAction_SPNoChange : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;

    bool OnMenuCommand(UINT id) override;
    void BuildItems() override;
    std::u16string GetItemText() override;
    UINT GetItemState() override;
    // False as soon as one of "SPPaperSizeNoChange", "SPPaperColorNoChange" and
    // "SPPaperTypeNoChange" reads "Off".
    virtual bool IsNoChangeSet();
    virtual void SetNoChange();
};

// The cover or insert taken from the inserter ("SPTray8Inserter", or its second-paper partner):
// a pick turns it on; checked while it is on.
class CMenuAction_SPTray8Inserter : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;

    bool OnMenuCommand(UINT id) override;
    std::u16string GetItemText() override;
    UINT GetItemState() override;
};

// The options of a special page's paper size, colour or type, with a leading "NoChange" and a
// separator after it while several pages are edited together. A pick turns the inserters off,
// and with "CoverOptions" "Both" puts the other cover on the same paper.
class CMenuItems_SPPaper : public CMenuItems
{
public:
    using CMenuItems::CMenuItems;

    void Prepare() override;
    bool OnMenuCommand(UINT id) override;
    bool SeparatorAfter(INT option) override;
    // The separator after "NoChange" takes a command id of its own.
    INT CommandToIndex(UINT id) override;
    // A new option list for this showing, in the no-change form or not.
    virtual void CreateDisplayInfo();
    virtual bool IsMultiEditSelection();
};

// The paper loaded in the device's trays, for the first paper or ("MI_SPPaperInDevice2nd") the
// back cover's; with "CoverOptions" "Both" a tray puts both covers on its paper.
class CMenuItems_SPPaperInDevice : public CMenuItems_PaperInDevice
{
public:
    using CMenuItems_PaperInDevice::CMenuItems_PaperInDevice;

    void SetFeatureNames() override;
    // No tray is selected while an attribute is left unchanged.
    bool IsTrayPaperSelected(const CTrayPaperEntry& entry) override;
    bool ApplyTrayPaper(const CTrayPaperEntry& entry) override;
};

// Adds the rows of these classes to the named-control table and their menu entries.
void RegisterSpecialPageDialogControls();

} // namespace Zqpf
