#pragma once
// The installable-options dialog (D032) and the device-configuration dialog (D038) of the
// printer properties: which options are installed on the printer, set by hand or read from it.
//
// The option list's feature has one option per installable option, each option keyword being
// itself the feature that holds that option's setting; its rows show the option's name on the
// left half and its current setting on the right. A double click on a row moves the row's
// feature to its next selectable setting (wrapping) through the rules, when the user may change
// settings and the row's feature is in its normal state. Every change by hand (the list, the
// settings combo box, the Defaults button) empties "NetworkAddress", the address the automatic
// configuration last used.
//
// Reading the printer is the automatic device configuration's (CADCInfomationControl, mode 1):
// the get-printer-information button reads at once; the bidirectional-communication group
// reads before it selects "On" (the reading sets the group's feature by its result, which the
// group then shows). The result text "ADCResult" is emptied whenever the dialog shows again.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/radios/CRadioButtons.h"
#include "ui/controls/statics/CStaticText.h"

#include <string>

namespace Zqpf {

// The command id of the bidirectional group's "On" button in the dialog's template.
inline constexpr int kBidiOnCommandId = 30096;

class CListBox_OptionList : public CListBox
{
public:
    using CListBox::CListBox;

    LRESULT OnCommand(CMsgInfo& message) override;
    // The list's own update; then the vertical scroll bar shown exactly when the items exceed
    // the whole rows the list shows.
    void Update(BYTE flags, bool valueChanged) override;
    void DrawItemText(DRAWITEMSTRUCT& item, INT option) override;
    // The selected row's feature to its next selectable option; 1 when that was applied or the
    // user may not change settings, else 0.
    virtual LRESULT ToggleOption(CMsgInfo& message);

    int GetRowHeight() const { return m_rowHeight; }

private:
    int m_rowHeight = 0;
};

class CStaticText_ProductName : public CStaticText
{
public:
    using CStaticText::CStaticText;
    // The printer's driver name in bold when anything changed; then the state; 1.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
};

class CComboBox_SettingsToChange : public CComboBox
{
public:
    using CComboBox::CComboBox;
    LRESULT OnCommand(CMsgInfo& message) override;
    // The box's own update, then its title on every call.
    void Update(BYTE flags, bool valueChanged) override;
};

class CButton_DefaultOptions : public CButton
{
public:
    using CButton::CButton;
    // "NetworkAddress" emptied; the dialog's features, the two creep sizes and what the opening
    // rules make of them back to their defaults.
    void ExecuteDefault() override;
};

class CButton_GetprinterInfomation : public CButton
{
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& message) override;
};

class CRadioButtons_BiDirectionalCommunication : public CRadioButtons_Option
{
public:
    using CRadioButtons_Option::CRadioButtons_Option;
    // The "On" button read the printer before its option is selected; then the group's own
    // command; 1.
    LRESULT OnCommand(CMsgInfo& message) override;
    // The item's "Resource" button is checked.
    virtual bool IsButtonChecked(const std::string& item);
    virtual void ReadPrinterInformation();
};

class CEdit_ADCResult : public CEditBox
{
public:
    using CEditBox::CEditBox;
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
};

} // namespace Zqpf
