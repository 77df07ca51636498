#pragma once
// The read-only summary boxes of the paper-output tab and their like: a box that shows what a
// select button beside it chose, and stands in for that button. Focus on the box passes on to
// the next control and opens the button's menu at the box's bottom-left corner (when the leaf
// names one); the box takes no context menu of its own, and it looks like an editable box.
//
// CEditBox_PaperSummary opens "MN_SelectPaper" while "BTN_T003_SelectPaper" is enabled,
// CEditBox_WatermarkSummary "MN_SelectWatermark"; the other leaves name their menus with their
// features.

#include "ui/controls/base/CSubClassBase.h"
#include "ui/controls/edits/CEditBox.h"

#include <memory>
#include <string>

namespace Zqpf {

// Swallows the right button and WM_CONTEXTMENU of a summary box.
class CSubClass_Summary final : public CSubClassBase
{
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    ~CSubClass_Summary();
};

class CEditBox_Summary : public CEditBox
{
public:
    using CEditBox::CEditBox;
    ~CEditBox_Summary() override;

    // The subclass attached, errors reported again, the binding cycle.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The window's text and background colours for the read-only box.
    LRESULT OnCtlColorStatic(CMsgInfo& message) override;
    // EN_SETFOCUS opens the menu; the rest as text edits.
    LRESULT OnCommand(CMsgInfo& message) override;

    // The menu behind the box now; empty for none.
    virtual std::string GetMenuName();
    virtual void ShowMenu(CMsgInfo& message, const std::string& menu);

private:
    std::unique_ptr<CSubClass_Summary> m_subclass;
};

class CEditBox_PaperSummary : public CEditBox_Summary
{
public:
    using CEditBox_Summary::CEditBox_Summary;
    std::string GetMenuName() override;
};

class CEditBox_FinishingSummary : public CEditBox_Summary
{
public:
    using CEditBox_Summary::CEditBox_Summary;
};

// The print position read-only: the position chosen and, for an adjusted position, the two
// shifts in millimetres or inches (by the "DefaultOption" of "Units").
class CEditBox_ImageShiftSummary : public CEditBox_Summary
{
public:
    using CEditBox_Summary::CEditBox_Summary;

    // The summary text written again; 1 every time.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // A length in tenths of a millimetre as shown: one decimal in millimetres, two in inches
    // (hundredths rounded half up on the magnitude); a full stop always.
    std::u16string FormatLength(INT value, bool inches) const;

private:
    WORD m_fractionDigits = 1;
};

// The current watermark ("wmName") by name, or the display name of "Watermark"'s default option
// when there is none. A watermark shown switches emphasis printing ("UniversalEmphasisPrint")
// off, since the two are not printed together. Its menu is "MN_SelectWatermark", except while
// the tab's watermark button "BTN_T006_Watermark" is there and disabled.
class CEditBox_WatermarkSummary : public CEditBox_Summary
{
public:
    using CEditBox_Summary::CEditBox_Summary;

    // The binding cycle, then the text above (written only when it changed) and the display
    // state; 1 every time.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    std::string GetMenuName() override;
};

class CEditBox_SPPaperSummary : public CEditBox_Summary
{
public:
    using CEditBox_Summary::CEditBox_Summary;
};

} // namespace Zqpf
