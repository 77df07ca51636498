#pragma once
// CComboBox: the owner-drawn drop-down list of one feature's options.
//
// The list holds every option the rules do not hide, in option order, so a list position counts
// the visible options only. A pick goes to the constraint engine, which may ask, change other
// features or refuse; the option's own "*Action:" (a dialog to open) runs when the pick was taken
// or the current option was picked again. Rows are drawn with a state-icon column at the left:
// the information icon for an option whose choice the rules announce, the warning icon for one
// they do not allow, the "Layout" library's marked icon for a marked one; dimmed options are drawn
// grey but can still be picked.
//
// Two switches: "pfsst_UseComboBoxExtension" "On" opens the list as wide as its widest row and,
// when that is wider than the closed box, makes the tool tip show the whole current row;
// "pfsst_UseToolTip" "On" otherwise shows the box's caption as the tip. Neither: no tip text.
//
// CIconicComboBox adds each option's own icon ("*Icon:" of the option, in the "Layout" library)
// and taller rows.

#include "ui/controls/base/CCtrlBase.h"

#include "platform/gdi.h"

#include <string>

struct DRAWITEMSTRUCT;

namespace Zqpf {

class CComboBox : public CCtrlBase
{
public:
    CComboBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CComboBox() override;

    bool InitControl(CToolTip* toolTip) override;
    // The box or its drop-down list.
    bool IsControlWindow(HWND window) override;
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // CBN_DROPDOWN, CBN_CLOSEUP and CBN_SELENDOK.
    LRESULT OnCommand(CMsgInfo& message) override;
    // 1 when the row was drawn.
    LRESULT OnDrawItem(CMsgInfo& message) override;
    bool UseToolTip() override;
    void Update(BYTE flags, bool valueChanged) override;

    virtual LRESULT OnSelChange(CMsgInfo& message);
    virtual COLORREF SetItemTextColor(DRAWITEMSTRUCT& item);
    virtual COLORREF SetItemBackColor(DRAWITEMSTRUCT& item);
    virtual void DrawItemDecoration(DRAWITEMSTRUCT& item);
    virtual void DrawStateIcon(DRAWITEMSTRUCT& item);
    virtual void DrawOptionIcon(DRAWITEMSTRUCT& item);
    virtual void DrawItemText(DRAWITEMSTRUCT& item);
    virtual void SetupItemHeight();
    virtual void AdjustStateIconRect(DRAWITEMSTRUCT& item);
    virtual void AdjustOptionIconRect(DRAWITEMSTRUCT& item);
    virtual void AdjustTextRect(HDC dc, RECT& rect);
    virtual int GetItemHeight(HDC dc);
    virtual int GetIconColumnWidth();
    virtual int GetTextHeight(HDC dc);
    virtual void SetToolTip(CToolTip* toolTip);
    virtual CToolTip* GetToolTip();
    virtual void UpdateToolTip();
    virtual void GetCurrentItemText(std::u16string& text);
    virtual HICON LoadSystemIcon(LPCWSTR id, int width, int height);
    virtual void FitIconSize(int& width, int& height);
    virtual LRESULT ApplyDroppedWidth();
    virtual void CalcDroppedWidth(int widest);
    virtual int MeasureText(const std::u16string& text);

    int DroppedWidth() const { return m_droppedWidth; }
    bool ListWiderThanBox() const { return m_listWider; }

protected:
    // The option at a list position (visible options only).
    INT OptionAtRow(UINT row);
    bool IsOn(const char* variable);
    // The list's width when dropped, and whether it is wider than the closed box.
    void SetDroppedWidth(int width, bool listWider)
    {
        m_droppedWidth = width;
        m_listWider = listWider;
    }

private:
    int m_droppedWidth = 0;
    bool m_listWider = false;
    HICON m_warningIcon = nullptr;
    HICON m_informationIcon = nullptr;
    HICON m_markedIcon = nullptr;
    CToolTip* m_toolTip = nullptr;
};

class CIconicComboBox : public CComboBox
{
public:
    using CComboBox::CComboBox;

    // The base, then the whole box redrawn (its closed field shows an icon too).
    void Update(BYTE flags, bool valueChanged) override;
    void DrawItemDecoration(DRAWITEMSTRUCT& item) override;
    void DrawOptionIcon(DRAWITEMSTRUCT& item) override;
    void AdjustStateIconRect(DRAWITEMSTRUCT& item) override;
    void AdjustOptionIconRect(DRAWITEMSTRUCT& item) override;
    void AdjustTextRect(HDC dc, RECT& rect) override;
    int GetItemHeight(HDC dc) override;
};

} // namespace Zqpf
