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
#include <vector>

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

class CDspInfo;

// The number of the tray at `index` of the "InputBin" options as the tray features count it:
// the options before it that `inputBin` does not hide, less one when "Auto_Type_Color" is among
// `trays`, through the device's tray order (AdjustTrayIndex).
UINT TrayNumberOf(IDataMgr* data, const CDspInfo& inputBin, const std::vector<std::string>& trays, INT index);

// The paper of the job: the size, and unless it is a fax job the mixed-size partner, the colour
// and type (while the tray is chosen automatically, the type also on a printer), the input tray
// with the paper the device reports in it, the covers, the separators and the transparency
// separators, a line each. Titles lose their mnemonics; a tab paper type shows its sequence
// number in the bracket texts ("Parentheses_Left", "Parentheses_Right").
class CEditBox_PaperSummary : public CEditBox_Summary
{
public:
    CEditBox_PaperSummary(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CEditBox_PaperSummary() override;

    // The binding cycle, then the text above and the display state; 1 every time.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // "MN_SelectPaper" on the Paper/Output tab, unless its "BTN_T003_SelectPaper" is there and
    // disabled; none on a dialog.
    std::string GetMenuName() override;

private:
    // Each clears `line` and answers whether its line exists.
    bool GetFeatureLine(const std::string& feature, std::u16string& line);
    bool GetMixedSizeLine(std::u16string& line);
    bool GetInputTrayLine(std::u16string& line);
    bool GetSpecialTrayLine(const std::string& switchFeature, const std::string& trayFeature, UINT textId,
                            std::u16string& line);
    bool GetTransparencySeparatorLine(std::u16string& line);
    // The paper the device reports in `tray` while the driver talks to it: size, colour and type.
    bool GetTrayLoadedPaperText(const std::string& tray, std::u16string& text);
    // A tab paper type ("Tab1" to "Tab4") gets "NumberInSequence" in the bracket texts.
    void AppendTabSequenceNumber(const std::string& option, std::u16string& text);

    std::u16string CurrentOptionName(const std::string& feature, std::string* option = nullptr);
    std::u16string Title(UINT textId);
    std::u16string BypassType(const std::string& feature);
    // `text` between the bracket texts.
    std::u16string Bracketed(const std::u16string& text);

    std::unique_ptr<CDspInfo> m_inputBin;
    std::u16string m_duplicates;
};

// The finishing of the job, a line each for the staples, the punched holes, the fold, the
// Z-fold of half sheets and the collation (none for a fax job); the positions only while
// mixed-size printing is off. Its menu is "MN_SelectFinishing", except while the tab's button
// "BTN_T003_SelectFinishing" is there and disabled.
class CEditBox_FinishingSummary : public CEditBox_Summary
{
public:
    using CEditBox_Summary::CEditBox_Summary;

    // The binding cycle, then the text above and the display state; 1 every time.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    std::string GetMenuName() override;

private:
    // Each clears `line` and answers whether its line exists.
    bool GetStapleLine(std::u16string& line);
    bool GetPunchLine(std::u16string& line);
    bool GetFoldLine(std::u16string& line);
    bool GetZFoldLine(std::u16string& line);
    bool GetCollateLine(std::u16string& line);
    // The setting's option name, then ":", a line break and the position of `positionFeature`
    // while mixed-size printing is off; no line while `setting` reads `none` or cannot be read.
    bool GetPositionedLine(const std::string& setting, const char* none, const std::string& positionFeature,
                           std::u16string& line);
    // The display name of `feature`'s current option with the control's variant; empty when
    // it cannot be read.
    std::u16string CurrentOptionName(const std::string& feature);
    std::u16string FeatureName(const std::string& feature);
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

// The paper of a special page in the covers, inserts, exceptions and advanced paper dialogs: the
// first paper (front cover, insert, exception), the back cover's second paper, or the job's own
// paper for reference, by the box's name. An attribute left unchanged over several pages has no
// line, and with all three left unchanged the text is plug-in string 54210; a cover or insert
// taken from the inserter shows only the inserter. A reference box opens no menu; a paper box
// opens its select-paper menu unless the button beside it is there and disabled.
class CEditBox_SPPaperSummary : public CEditBox_Summary
{
public:
    using CEditBox_Summary::CEditBox_Summary;

    // The binding cycle, then the text above and the display state; 1 every time.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    std::string GetMenuName() override;

    // "<feature's name>: <option's name>\r\n" at the end of `text`.
    void AppendFeatureLine(const std::string& feature, std::u16string& text);
    // The feature line, with a tab paper's number in sequence before its line break; false when
    // the option cannot be read.
    bool AppendPaperTypeLine(const std::string& feature, std::u16string& text);
    void BuildFirstPaperSummary(std::u16string& text);
    void BuildSecondPaperSummary(std::u16string& text);
    void BuildJobPaperSummary(std::u16string& text);

private:
    // The paper lines over the inserter, size, colour and type features given.
    void BuildPaperSummary(const char* inserter, const char* size, const char* color, const char* type,
                           std::u16string& text);
};

} // namespace Zqpf
