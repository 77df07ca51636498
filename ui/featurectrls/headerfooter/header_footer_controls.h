#pragma once
// The controls of the header/footer dialog: which items are printed in the page header and
// footer, where each goes, and the font, size, style and colour of the printed text.
//
//   "LST_D056_HFPrintedItems"   CListBox_HFPrintedItems     one row per printable item X: its
//                                                            name, what is printed ("HF" X
//                                                            "ToPrint") and where ("HF" X
//                                                            "Position"), in three columns; a
//                                                            double click steps the print choice
//   "CMB_D056_HFFont"           CComboBox_HFFont            the printer's font names
//   "CMB_D056_HFFontSize"       CEditComboBox_HFFontSize    whole points (fonts/)
//   "CHK_D056_HFFontBold", "CHK_D056_HFFontItalic"
//                               CCheckBox_HFFontBoldItalic  labels drawn bold (and italic)
//   "CMB_D056_HFFontColor"      CComboBox_HFFontColor       a colour swatch before each row
//   "RBN_D056_HFPosition"       CRadioButtons_HFPosition    position buttons without texts
//
// The font box is bound to a text feature: its list is the printer's fonts (the font
// substitution object of the printer), and a pick writes the name straight into the feature,
// without the rules. An empty font setting stands for the default font (plug-in string 20540),
// which is then written into the feature.

#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/lists/CCheckBox.h"
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/radios/CRadioButtons.h"

#include "platform/gdi.h"

#include <string>

namespace Zqpf {

// The plug-in strings of the dialog.
inline constexpr UINT kStringHFDefaultFont = 20540;
inline constexpr UINT kStringHFLabelFace = 20555;

// The plug-in string of a position keyword ("LeftTop" 20521 ... "RightBottom" 20526); 0 for
// any other text.
UINT HFPositionStringId(const std::string& position);
// The swatch colour of a colour option; black for a name outside the table.
COLORREF HFSwatchColor(const std::string& option);

class CListBox_HFPrintedItems : public CListBox
{
public:
    struct CRowTexts
    {
        std::u16string item;
        std::u16string printChoice;
        std::u16string position;
    };

    CListBox_HFPrintedItems(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CListBox_HFPrintedItems() override;

    // LBN_DBLCLK steps the print choice of the row (ToggleOption); the rest as a list box.
    LRESULT OnCommand(CMsgInfo& message) override;
    // The binding cycle, then the whole list redrawn (its columns read other features).
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The three columns of the row.
    void DrawItemText(DRAWITEMSTRUCT& item, INT option) override;

    // The texts of the visible row `row`.
    CRowTexts GetRowTexts(UINT row);
    // The selected item's print feature to its next selectable option through the rules, unless
    // that feature is dimmed or the sheet allows no change; whether the model changed.
    bool ToggleOption();
};

// The option list of the header/footer font box: the printer's font names, sorted, each its own
// name and display name, all in state 0; the current one is the font the feature names.
class CDspInfo_HFFont : public CDspInfo_Select
{
public:
    using CDspInfo_Select::CDspInfo_Select;

    // The base binding, then the list of fonts again.
    bool SetFeature(const std::string& name) override;
    // The fonts know no rules: their states stay 0.
    bool UpdateOptionStates() override;
    // The font shown as the feature's text (the default font when it is empty, written then).
    bool ReloadValue() override;
    // The font at the visible position becomes the feature's text, without rules; whether it
    // changed.
    bool SelectIndex(CCstMessageCreator* messages, INT visibleIndex) override;
    bool ApplyValue() override;

    // The feature's text; the default font (written into the feature) when it is empty.
    std::u16string CurrentFont();

private:
    void FillFonts();
};

class CComboBox_HFFont : public CComboBox
{
public:
    CComboBox_HFFont(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CComboBox_HFFont() override;

    // A CDspInfo_HFFont for the entry's feature; false (with the state shown) without it.
    bool InitControl(CToolTip* toolTip) override;
    // The feature's value.
    void GetCurrentItemText(std::u16string& text) override;
};

class CCheckBox_HFFontBoldItalic : public CCheckBox
{
public:
    CCheckBox_HFFontBoldItalic(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CCheckBox_HFFontBoldItalic() override;

    // The first time the label's own font (10 points, bold; italic for "HFFontItalic"), then the
    // binding cycle.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;

    HFONT LabelFont() const { return m_labelFont; }

private:
    HFONT m_labelFont = nullptr;
};

class CComboBox_HFFontColor : public CComboBox
{
public:
    using CComboBox::CComboBox;

    // The row's colour swatch: a square of the font's height at the row's left edge.
    void DrawStateIcon(DRAWITEMSTRUCT& item) override;
};

class CRadioButtons_HFPosition : public CRadioButtons
{
public:
    CRadioButtons_HFPosition(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                             INT tag = 3);

    // Every button without a text: the pictures beside them tell the positions.
    void SetButtonTexts() override;
};

} // namespace Zqpf
