#pragma once
// CListBox: a list box of one feature's options, the hidden ones left out (so a row counts the
// visible options only); a picked row selects its option through the constraint engine. An
// owner-drawn list draws a state icon before each row (the warning icon for an option the rules
// do not allow, the "Layout" library's marked icon for a marked one).
//
// CIconicListBox draws each option's own icon (its "*Icon:", else a default) at sizes given in
// 96-DPI pixels and scaled to the device.

#include "ui/controls/base/CCtrlBase.h"

#include "platform/gdi.h"

struct DRAWITEMSTRUCT;

namespace Zqpf {

class CListBox : public CCtrlBase
{
public:
    CListBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CListBox() override;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // LBN_SELCHANGE.
    LRESULT OnCommand(CMsgInfo& message) override;
    // 1 when the row was drawn.
    LRESULT OnDrawItem(CMsgInfo& message) override;
    // The rows again on a new binding or new option states; then the selection.
    void Update(BYTE flags, bool valueChanged) override;
    void OnStateChanged() override;

    virtual LRESULT OnSelChange(CMsgInfo& message);
    virtual COLORREF SetItemTextColor(DRAWITEMSTRUCT& item);
    virtual COLORREF SetItemBackColor(DRAWITEMSTRUCT& item);
    virtual void DrawItemIcon(DRAWITEMSTRUCT& item, INT option);
    virtual void DrawItemText(DRAWITEMSTRUCT& item, INT option);
    virtual void MeasureItems(HDC dc);

protected:
    INT OptionAtRow(UINT row);
    // `text` in the row, transparent, after the state icon's room.
    void DrawRowText(DRAWITEMSTRUCT& item, const std::u16string& text);

private:
    HICON m_warningIcon = nullptr;
    HICON m_markedIcon = nullptr;
};

class CIconicListBox : public CListBox
{
public:
    // Sizes in 96-DPI pixels: the icon's side, the row's height, the text's and the icon's left.
    CIconicListBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                   DWORD defaultIconId, WORD iconSize, WORD itemHeight, WORD textLeft, WORD iconLeft);
    ~CIconicListBox() override;

    void DrawItemIcon(DRAWITEMSTRUCT& item, INT option) override;
    void DrawItemText(DRAWITEMSTRUCT& item, INT option) override;
    void MeasureItems(HDC dc) override;

    // The icon drawn for an option: its "*Icon:" (the second value), else the default.
    DWORD IconIdOf(INT option);

    DWORD DefaultIconId() const { return m_defaultIconId; }
    WORD IconSize() const { return m_iconSize; }
    WORD ItemHeight() const { return m_itemHeight; }
    WORD TextLeft() const { return m_textLeft; }
    WORD IconLeft() const { return m_iconLeft; }

private:
    DWORD m_defaultIconId;
    WORD m_iconSize;
    WORD m_itemHeight;
    WORD m_textLeft;
    WORD m_iconLeft;
};

} // namespace Zqpf
