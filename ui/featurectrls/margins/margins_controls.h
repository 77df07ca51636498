#pragma once
// The print-margins dialog's controls. The four spin boxes edit the margins of the selected set
// in paper terms but are labelled in page terms: on a landscape page each box edits the paper
// side that lies under its label ("Left" edits "...Bottom", "Right" "...Top", "Top" "...Left",
// "Bottom" "...Right") while its label keeps the name of the side it is labelled with. A pair of
// opposite margins as large as the paper leaves no printable area: it is refused on focus loss
// (the edit undone) and on validation (the stored value back), and only warned of on a spin
// step (message 50); an unused set ("NotDefined") and the entry of all other papers
// ("MarginsEntry_OtherSize") are never checked. While margins are not specified the boxes show
// the printer's margins (or 0 without margins), disabled, and commit nothing.
//
// The paper-size box of a set hides the papers of the other sets that are in use, and choosing
// another paper for a set resets the set's four margins to their defaults.
//
// The list of the sets names each set by its paper (the paper's base display name), an unused
// set by the name of "NotDefined", and the entry of all other papers by its own text; it is
// drawn again whole whenever it takes the model's value, since a set's paper changes its row.

#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/lists/CListBox.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <memory>
#include <string>

namespace Zqpf {

class CPaperInfo;

class CDspInfo_Margins : public CDspInfo_Value
{
public:
    using CDspInfo_Value::CDspInfo_Value;

    // Binds `name` as it is on a portrait page, else its side turned (see above).
    bool SetAndUpdate(const std::string& name) override;
    // The display name of the name as given (the label's side).
    const std::u16string& GetFeatureDisplayName() const override;

    // `name` with its first side word turned for a landscape page; unchanged without one.
    static std::string TurnedName(const std::string& name);

private:
    std::string m_unturned;
    mutable std::u16string m_unturnedName;
};

class CSpinEditBox_PrintMargins : public CSpinEditBox_Decimal
{
public:
    // `home`: the orientation in which the box edits its own side ("Portrait" for the left and
    // right boxes, "Landscape" for the top and bottom ones).
    CSpinEditBox_PrintMargins(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                              std::string home);

    bool InitControl(CToolTip* toolTip) override;
    void UpdateDisplayStateDefault() override;
    bool Validate() override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    LRESULT OnDeltaPos(CMsgInfo& message) override;
    LRESULT OnKillFocus(CMsgInfo& message) override;
    void ShowValue(INT32 shown) override;

    // The paper of the selected set; null for the other papers or an unused set.
    virtual std::unique_ptr<CPaperInfo> GetEntryPaperInfo();
    // The margin shown while margins are not specified.
    virtual INT GetPrinterMargin();
    // The opposite side's margin and the typed one.
    virtual INT64 GetPairSum();
    virtual INT GetOwnValue();
    // The paper's extent across the pair, in the margins' unit.
    virtual INT64 GetPaperExtent(const std::string& paper);
    virtual bool IsPairTooLarge();

    // Whether the page is turned against the box's home orientation.
    bool IsTurned();

protected:
    // The paper's own margin of this box's side, in the paper information's unit.
    virtual INT32 PaperMargin(const CPaperInfo& paper) = 0;
    // The layout entries of the own and the opposite side: not turned, turned.
    virtual const char* OwnEntry(bool turned) = 0;
    virtual const char* OppositeEntry(bool turned) = 0;

    INT EntryValue(const char* entry);
    void ShowMarginMessage();

private:
    std::string m_home;
};

class CSpinEditBox_MarginLeft : public CSpinEditBox_PrintMargins
{
public:
    CSpinEditBox_MarginLeft(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
        : CSpinEditBox_PrintMargins(owner, data, dialog, name, "Portrait")
    {
    }

protected:
    INT32 PaperMargin(const CPaperInfo& paper) override;
    const char* OwnEntry(bool turned) override;
    const char* OppositeEntry(bool turned) override;
};

class CSpinEditBox_MarginRight : public CSpinEditBox_PrintMargins
{
public:
    CSpinEditBox_MarginRight(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
        : CSpinEditBox_PrintMargins(owner, data, dialog, name, "Portrait")
    {
    }

protected:
    INT32 PaperMargin(const CPaperInfo& paper) override;
    const char* OwnEntry(bool turned) override;
    const char* OppositeEntry(bool turned) override;
};

class CSpinEditBox_MarginTop : public CSpinEditBox_PrintMargins
{
public:
    CSpinEditBox_MarginTop(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
        : CSpinEditBox_PrintMargins(owner, data, dialog, name, "Landscape")
    {
    }

protected:
    INT32 PaperMargin(const CPaperInfo& paper) override;
    const char* OwnEntry(bool turned) override;
    const char* OppositeEntry(bool turned) override;
};

class CSpinEditBox_MarginBottom : public CSpinEditBox_PrintMargins
{
public:
    CSpinEditBox_MarginBottom(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
        : CSpinEditBox_PrintMargins(owner, data, dialog, name, "Landscape")
    {
    }

protected:
    INT32 PaperMargin(const CPaperInfo& paper) override;
    const char* OwnEntry(bool turned) override;
    const char* OppositeEntry(bool turned) override;
};

// The paper-size box's rules: the papers of the other sets in use hidden; a change of a set's
// paper always silent, and resetting the set's margins to their "*DefaultOption:" values.
class CCstHandler_PrintMarginsPaperSize : public CCstHandler_Override
{
public:
    CCstHandler_PrintMarginsPaperSize(ICstHandler* handler, IDataMgr* data)
        : CCstHandler_Override(handler), m_data(data)
    {
    }

    bool GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                              CCstOptionsInfo* options) override;
    bool CheckOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                     CWhyCstInfo* why, bool reset) override;
    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override;

private:
    bool IsDifferent(const std::string& feature, const std::string& value);

    IDataMgr* m_data;
};

class CListBox_MarginsEntry : public CListBox
{
public:
    using CListBox::CListBox;
    ~CListBox_MarginsEntry() override;

    LRESULT SyncFromFeature(CMsgInfo& message) override;
    void DrawItemText(DRAWITEMSTRUCT& item, INT option) override;

    // The text of the row of `option` (a set's paper-size feature or "MarginsEntry_OtherSize").
    std::u16string RowText(const std::string& option);
};

class CComboBox_MarginsPaperSize : public CComboBox
{
public:
    using CComboBox::CComboBox;
    ~CComboBox_MarginsPaperSize() override;

    bool InitControl(CToolTip* toolTip) override;
    LRESULT OnSelChange(CMsgInfo& message) override;

private:
    std::unique_ptr<CCstHandler_PrintMarginsPaperSize> m_handler;
};

} // namespace Zqpf
