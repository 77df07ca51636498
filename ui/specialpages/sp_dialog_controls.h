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

class CButton_AddSPPages : public CButton
{
public:
    using CButton::CButton;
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

class CComboBox_CoverOptions : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CComboBox_InsertOptions : public CComboBox
{
public:
    using CComboBox::CComboBox;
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

class CEditBox_Pages : public CEditBox
{
public:
    using CEditBox::CEditBox;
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

class CMenu_SPSelectPaper : public CMenu
{
public:
    using CMenu::CMenu;
};

class CMenuAction_SPNoChange : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;
};

class CMenuAction_SPTray8Inserter : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;
};

class CMenuItems_SPPaper : public CMenuItems
{
public:
    using CMenuItems::CMenuItems;
};

class CMenuItems_SPPaperInDevice : public CMenuItems_PaperInDevice
{
public:
    using CMenuItems_PaperInDevice::CMenuItems_PaperInDevice;
};

// Adds the rows of these classes to the named-control table and their menu entries.
void RegisterSpecialPageDialogControls();

} // namespace Zqpf
