#pragma once
// The control classes of the finishing, layout, accounting, watermark and custom-form dialogs that
// the named-control table makes, each on its base with what its construction sets; until their
// dialogs are built out they behave as their bases do. RegisterDialogControls adds their rows
// (with the mixed-size picture, whose class two settings choose when it is made) and the
// watermark menu entries.

#include "ui/dialogs/customform/custom_form_controls.h"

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

#include "framework/constraints/CCstHandler_Override.h"

#include <map>
#include <memory>
#include <string>

namespace Zqpf {

class CWaterMarkList;
class GDIInfo;

class CBitmapCtrl_MixBitmap : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;

protected:
    std::map<std::string, INT32> m_codes;
};

class CBitmapCtrl_MixBitmap_Second : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;
};

class CBitmapCtrl_WatermarkPreview : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;
};

class CButton_DefaultAccounting : public CButton
{
public:
    using CButton::CButton;
};

class CButton_DefaultLayoutWatermark : public CButton
{
public:
    using CButton::CButton;
};

class CButton_DefaultWatermark : public CButton
{
public:
    CButton_DefaultWatermark(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                             const std::string& displayName);
    // The process-wide watermark list; not owned.
    CWaterMarkList* WatermarkList() const { return m_watermarks; }

protected:
    CWaterMarkList* m_watermarks;
};

class CButton_EnterUserDetailsOk : public CButton
{
public:
    using CButton::CButton;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CButton_OpenBookletFinishing : public CButton
{
public:
    using CButton::CButton;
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

class CButton_TransparencySeparators_Default : public CButton
{
public:
    using CButton::CButton;
};

class CCheckBox_TrimWidth : public CCheckBox
{
public:
    using CCheckBox::CCheckBox;
};

class CComboBox_AccountingSystem : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CComboBox_ImageOrder : public CComboBox
{
public:
    using CComboBox::CComboBox;
};

class CComboBox_SpecifyJobOwnerName : public CComboBox
{
public:
    using CComboBox::CComboBox;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CEditComboBox_Favoriate_PCLKVL : public CEditComboBox_Favorite
{
public:
    using CEditComboBox_Favorite::CEditComboBox_Favorite;
    // The limits of the bound name setting; 0 before the binding.
    INT GetMaxLength() override { return m_info ? m_info->GetMaxLength() : 0; }
    INT GetMinLength() override { return m_info ? m_info->GetMinLength() : 0; }

protected:
    std::u16string m_text1;
    std::u16string m_text2;
};

class CIconicComboBox_ImageOrder : public CIconicComboBox
{
public:
    using CIconicComboBox::CIconicComboBox;
};

class CEditBox_AccountID_Popup : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
};

class CEditBox_BillingIDPassword : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
};

class CEditBox_DomainID_Popup : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
};

class CEditBox_JobOwnerNamePassword : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
};

class CEditBox_SecurePrintPasscode : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
};

class CEditBox_SeparatorLocations : public CEditBoxSBCS
{
public:
    using CEditBoxSBCS::CEditBoxSBCS;
};

class CEditBoxMBCS_DocName : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
};

class CEditBox_WmName : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
};

class CEditBox_CommentSave : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
};

class CEditBox_SecurePrintUserID : public CEditBoxMBCS_UserID
{
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;
};

class CEditBox_BillingID : public CEditBoxMBCS_UserID
{
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;
};

class CEditBox_BillingID_Popup : public CEditBox_BillingID
{
public:
    using CEditBox_BillingID::CEditBox_BillingID;
};

class CEditBox_JobOwnerName : public CEditBoxMBCS_UserID
{
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;
};

class CEditBox_JobOwnerName_Popup : public CEditBox_JobOwnerName
{
public:
    using CEditBox_JobOwnerName::CEditBox_JobOwnerName;
};

class CEditBox_JobOwnerName_Init : public CEditBox_JobOwnerName
{
public:
    using CEditBox_JobOwnerName::CEditBox_JobOwnerName;

protected:
    std::u16string m_text;
};

class CEditBox_SheetsPerSubsets : public CEditBox_Value
{
public:
    using CEditBox_Value::CEditBox_Value;
};

class CRadioButtons_PageLayout : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
};

class CRadioButtons_WmPosition : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
};

class CRadioButtons_BookletFinishing : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CRadioButtons_Divide : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CRadioButtons_FoldingType : public CRadioButtons
{
public:
    using CRadioButtons::CRadioButtons;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CSpinEditBox_CenterMarginWidth : public CSpinEditBox_Decimal
{
public:
    using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
};

class CSpinEditBox_TrimWidth : public CSpinEditBox_Decimal
{
public:
    using CSpinEditBox_Decimal::CSpinEditBox_Decimal;
};

class CStaticText_DisplayTrimWidth : public CStaticText
{
public:
    using CStaticText::CStaticText;

protected:
    std::u16string m_text;
};

class CStaticText_TrimmingSize : public CStaticText
{
public:
    using CStaticText::CStaticText;

protected:
    std::u16string m_text;
};

class CStaticText_MixPageInfo : public CStaticText
{
public:
    using CStaticText::CStaticText;
};

class CStaticTextTitle_FoldingType : public CStaticTextTitle
{
public:
    using CStaticTextTitle::CStaticTextTitle;
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    std::unique_ptr<CCstHandler_Override> m_override;
};

// Adds the rows of these classes to the named-control table (the watermark menu entries are the
// watermark tab's own).
void RegisterDialogControls();

} // namespace Zqpf
