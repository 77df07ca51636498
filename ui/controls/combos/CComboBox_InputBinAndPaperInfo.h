#pragma once
// CComboBox_InputBinAndPaperInfo: the input-tray list that shows, beside each tray, the paper the
// device reports in it: size with its feed direction, type and colour in aligned columns, and a
// feed-direction picture.
//
// The trays' device order comes from the rules' macro "@CM_InputBin_ADCSequence" less the trays
// a rule hides, kept in "ValidTray" as "A#B#". A list entry's tray ordinal is its place in that
// order, the bypass tray taking the number at its own place in the list; its tray number (in the
// names of the tray features) follows "TrayComposition" (AdjustTrayIndex). A tray that is not in
// the device order shows only its name, as do "Interposer" rows; "Auto" shows the current paper
// type and colour only when the control is made to. Row texts and column widths are made at each
// Update; painting only reads them.
//
// Columns: with "pfsst_UseComboBoxExtension" "On" they follow the widest texts and the list
// opens as wide as its rows; otherwise they stand at 71, 123 and 164 dialog units. The control
// has its own tool tip, whose text is the current row with each text padded to its column.

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/combos/CComboBox.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CTrayInfo
{
public:
    virtual ~CTrayInfo() = default;

    std::u16string type;
    std::u16string size; // with the feed direction
    std::u16string color;
};

// Where a row's texts are drawn, in pixels from the row's left.
struct CTrayColumns
{
    int sizeStart = 0;
    int typeStart = 0;
    int colorStart = 0;
    int rowEnd = 0;
};

class CComboBox_InputBinAndPaperInfo : public CComboBox
{
public:
    CComboBox_InputBinAndPaperInfo(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                   bool showAuto);
    ~CComboBox_InputBinAndPaperInfo() override;

    // With the control's own tool tip; then the device order of the trays.
    bool InitControl(CToolTip* toolTip) override;
    // Every row is redrawn after each synchronisation.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    void Update(BYTE flags, bool valueChanged) override;
    void DrawItemDecoration(DRAWITEMSTRUCT& item) override;
    void DrawItemText(DRAWITEMSTRUCT& item) override;
    void SetToolTip(CToolTip* toolTip) override;
    void GetCurrentItemText(std::u16string& text) override;

    // Writes "ValidTray"; the device order made, whether or not the store took it.
    virtual std::vector<std::string> BuildValidTrayList();
    virtual void ParseValidTrayList();
    // The ordinal of the tray at a list position; -1 for none.
    virtual INT GetTrayOrdinal(INT listPosition);
    virtual void RebuildRows();
    virtual CTrayColumns GetColumns(HDC dc, const RECT& item);
    // The feed-direction icon of a tray option; 0 for none.
    virtual WORD GetFeedDirectionIcon(const std::string& option);

    const std::vector<std::string>& GetValidTrays() const { return m_validTrays; }
    const CTrayInfo* GetRow(const std::string& option) const;
    // Name, size, type and colour columns and the whole row, in pixels.
    const int* GetColumnWidths() const { return m_widths; }
    bool ShowsAuto() const { return m_showAuto; }

protected:
    INT OrdinalOf(const std::string& option);
    UINT TrayNumber(INT ordinal);
    std::u16string GetTraySizeText(UINT tray);
    std::u16string GetTrayTypeText(UINT tray);
    bool GetTrayColorText(UINT tray, std::u16string& out);
    bool HasTrayColour(INT ordinal);
    std::u16string GetAutoPaperTypeText();
    std::u16string GetAutoPaperColorText();
    std::u16string GetBypassPaperTypeText();
    bool IsOhpType(const std::string& option);
    std::u16string OhpTypeText();
    int DialogUnitsX(int units);
    void DrawColumn(DRAWITEMSTRUCT& item, const std::u16string& text, int left, int right);

    std::vector<std::string> m_validTrays;
    bool m_showAuto;
    std::map<std::string, std::unique_ptr<CTrayInfo>> m_rows;
    std::map<std::string, WORD> m_icons;
    int m_widths[5] = {0, 0, 0, 0, 0};
    CToolTip m_ownToolTip;
    std::u16string m_duplicates;
};

} // namespace Zqpf
