/*
 * Connects the header/footer controls to the model, mostly by building feature names and reading
 * the settings at the moment they are needed. An item's keyword in the printed-items list leads to
 * its print and position features; drawing looks both up again for each row, so a change shows
 * once the list is invalidated. The font box works through CDspInfo_HFFont, where SetFeature must
 * fill the options before ReloadValue, SelectIndex and ApplyValue can match an index in that list
 * with the font name stored in the feature.
 */
#include "ui/featurectrls/headerfooter/header_footer_controls.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/foundation/strings.h"
#include "framework/model/fonts/CFontSubstitute.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

struct CPositionRow
{
    // Views a string literal, which lives as long as the program, so the table owns no text.
    std::string_view position;
    UINT stringId;
};
constexpr CPositionRow kPositions[] = {
    {"LeftTop", 20521},    {"Top", 20522},    {"RightTop", 20523},
    {"LeftBottom", 20524}, {"Bottom", 20525}, {"RightBottom", 20526},
};

struct CSwatchRow
{
    std::string_view option;
    COLORREF color;
};
constexpr CSwatchRow kSwatches[] = {
    {"Black", RGB(0, 0, 0)},       {"Red", RGB(255, 51, 0)},     {"Orange", RGB(255, 153, 51)},
    {"Yellow", RGB(255, 204, 0)},  {"Green", RGB(99, 137, 101)}, {"Blue", RGB(51, 102, 204)},
    {"Purple", RGB(141, 81, 147)},
};

std::string PrintFeatureOf(const std::string& item)
{
    return "HF" + item + "ToPrint";
}

std::string PositionFeatureOf(const std::string& item)
{
    return "HF" + item + "Position";
}

} // namespace

UINT HFPositionStringId(const std::string& position)
{
    for (const CPositionRow& row : kPositions)
        if (row.position == position) return row.stringId;
    // GetRowTexts takes 0 as "no position" and leaves the column blank.
    return 0;
}

COLORREF HFSwatchColor(const std::string& option)
{
    for (const CSwatchRow& row : kSwatches)
        if (row.option == option) return row.color;
    // The same value as the "Black" row, so a caller cannot tell an unknown option from black.
    return RGB(0, 0, 0);
}

// --- printed items ------------------------------------------------------------------------------

CListBox_HFPrintedItems::CListBox_HFPrintedItems(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                 const std::string& name)
    : CListBox(owner, data, dialog, name)
{
}

CListBox_HFPrintedItems::~CListBox_HFPrintedItems() = default;

LRESULT CListBox_HFPrintedItems::OnCommand(CMsgInfo& message)
{
    // The double click counts as handled even when ToggleOption changes nothing, so the base class
    // does not see it.
    if (message.message == WM_COMMAND && HIWORD(message.wParam) == LBN_DBLCLK) {
        ToggleOption();
        return 1;
    }
    return CListBox::OnCommand(message);
}

LRESULT CListBox_HFPrintedItems::SyncFromFeature(CMsgInfo& message)
{
    const LRESULT result = CListBox::SyncFromFeature(message);
    // The redraw is requested after the base synchronisation and without comparing values, since
    // the base result says nothing about the print and position features behind the other columns.
    if (GetControlWindow()) InvalidateRect(GetControlWindow(), nullptr, TRUE);
    return result;
}

// Each lookup fails on its own: a text that cannot be read is cleared and the other columns are
// still filled. Without display information or data all three stay empty.
CListBox_HFPrintedItems::CRowTexts CListBox_HFPrintedItems::GetRowTexts(UINT row)
{
    CRowTexts texts;
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return texts;
    const std::string item = info->GetOption(OptionAtRow(row));
    if (!m_data->GetOptionDisplayNameW(GetFeatureName(), item, texts.item)) texts.item.clear();
    const std::string printFeature = PrintFeatureOf(item);
    std::string choice;
    if (FAILED(m_data->GetOptionString(printFeature, choice))) choice.clear();
    if (!m_data->GetOptionDisplayNameW(printFeature, choice, texts.printChoice)) texts.printChoice.clear();
    // Nothing printed, no place to print it.
    if (choice == "Off") return texts;
    // Reached only when the choice is not "Off". A failed read gives an empty keyword, hence id 0
    // and no position text.
    std::string position;
    if (FAILED(m_data->GetOptionString(PositionFeatureOf(item), position))) position.clear();
    const UINT id = HFPositionStringId(position);
    std::u16string text;
    if (id != 0 && m_data->GetPlugInString(id, text)) texts.position = CCtrlBase::GetOptionDisplayName(text);
    return texts;
}

void CListBox_HFPrintedItems::DrawItemText(DRAWITEMSTRUCT& item, INT)
{
    const CRowTexts texts = GetRowTexts(item.itemID);
    SetBkMode(item.hDC, TRANSPARENT);
    const LONG width = item.rcItem.right;
    // The item gets half the width, the print choice the next sixth and the position the last
    // third. With a right edge of 300 the columns run 1 to 150, 151 to 200 and 201 to 300.
    const RECT columns[] = {
        {1, item.rcItem.top, width / 2, item.rcItem.bottom},
        {width / 2 + 1, item.rcItem.top, 2 * width / 3, item.rcItem.bottom},
        {2 * width / 3 + 1, item.rcItem.top, item.rcItem.right, item.rcItem.bottom},
    };
    const std::u16string* column[] = {&texts.item, &texts.printChoice, &texts.position};
    for (size_t i = 0; i < 3; ++i) {
        // DrawTextW takes a pointer to a modifiable rectangle, so it gets a copy of the constant
        // one.
        RECT rect = columns[i];
        DrawTextW(item.hDC, column[i]->c_str(), static_cast<int>(column[i]->size()), &rect,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
}

// Steps the print feature through a temporary CDspInfo, because the list itself is bound to
// another feature. Every early return leaves before the notice and the redraw, so these follow
// only a change that SelectIndex accepted.
bool CListBox_HFPrintedItems::ToggleOption()
{
    CDspInfo* list = GetAttachedObject();
    if (!HasPermission() || !list || !m_data || !GetControlWindow()) return false;
    const LRESULT row = SendMessageW(GetControlWindow(), LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL answers LB_ERR, which is -1, when no row is selected.
    if (row < 0) return false;
    const std::string printFeature = PrintFeatureOf(list->GetOption(OptionAtRow(static_cast<UINT>(row))));
    const std::unique_ptr<CDspInfo> print = CDspInfo::Create(m_data, printFeature, nullptr);
    if (!print) return false;
    print->SetAndUpdate(printFeature);
    // The stored choice has to be the current selection before NextSelectable looks for the one
    // after it.
    print->ReloadValue();
    if (print->GetDisplayState() == kDisplayDisabled) return false;
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    // SelectIndex expects a position among the visible options, while NextSelectable names an
    // option, so CountVisible converts between them. The two differ as soon as an option is
    // hidden.
    if (!print->SelectIndex(&messages, print->CountVisible(print->NextSelectable()))) return false;
    // The notice carries this list's control id and the double-click code, so it appears to come
    // from the list and not from the temporary object.
    CMsgInfo notice(WM_COMMAND, MAKEWPARAM(GetControlId(), LBN_DBLCLK), 0, m_dialog);
    PostSettingsChanged(notice);
    InvalidateRect(GetControlWindow(), nullptr, TRUE);
    return true;
}

// --- font ---------------------------------------------------------------------------------------

bool CDspInfo_HFFont::SetFeature(const std::string& name)
{
    // The feature is a text: its options are the printer's fonts, not the description's.
    const bool bound = CDspInfo::SetFeature(name);
    std::vector<CDspOption> fonts;
    // Without data or a substitution object the name list stays empty and any earlier options are
    // dropped below.
    std::unique_ptr<CFontSubstitute> substitute =
        m_data ? CFontSubstitute::Create(m_data, m_data->GetContext()) : nullptr;
    std::vector<std::u16string> names;
    if (substitute && FAILED(substitute->GetDeviceFontList(names))) names.clear();
    // The list starts with the no-substitution entry, which names no font.
    const std::u16string none = substitute ? substitute->GetNoSubstitutionText() : std::u16string();
    std::erase_if(names, [&](const std::u16string& font) { return font.empty() || font == none; });
    // Sorting must come before std::unique, which removes only neighbouring duplicates: B, A, B
    // becomes A, B, B and then A, B. It also makes the comparison below independent of the order
    // in which the fonts were reported.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Comparing the sizes first keeps the loop from indexing past the end of m_options.
    bool differs = names.size() != m_options.size();
    for (size_t i = 0; !differs && i < names.size(); ++i) differs = m_options[i].displayName != names[i];
    // An unchanged list is left in place, so the result reports a change only for a new binding or
    // different fonts.
    if (differs) {
        ClearOptions();
        // The option keyword is UTF-8, while selection and storage use the UTF-16 display name.
        for (const std::u16string& font : names) AddOption(WStringToUtf8(font), font, kDisplayNormal);
    }
    return bound || differs;
}

bool CDspInfo_HFFont::UpdateOptionStates()
{
    // No state ever changes here, because SetFeature adds each font as kDisplayNormal.
    return false;
}

// Reading can write: when the feature has no text, the default font is stored in the model, so
// even ReloadValue may change a setting. Without data or a bound feature the result is empty and
// nothing is written.
std::u16string CDspInfo_HFFont::CurrentFont()
{
    std::u16string font;
    if (!m_data || m_feature.empty()) return font;
    if (SUCCEEDED(m_data->GetOptionW(m_feature, font)) && !font.empty()) return font;
    font.clear();
    if (m_data->GetPlugInString(kStringHFDefaultFont, font) && !font.empty())
        m_data->SetOptionW(m_feature, font);
    return font;
}

bool CDspInfo_HFFont::ReloadValue()
{
    const std::u16string font = CurrentFont();
    // A font that is not in the list, or an empty list, selects index 0. With an empty list that
    // index is not valid, which is why SelectIndex and ApplyValue check it before use.
    INT index = 0;
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].displayName == font) {
            index = static_cast<INT>(i);
            break;
        }
    }
    if (index == m_selected) return false;
    m_selected = index;
    return true;
}

bool CDspInfo_HFFont::SelectIndex(CCstMessageCreator*, INT visibleIndex)
{
    const INT index = VisibleToIndex(visibleIndex);
    // Picking the font already selected writes nothing and reports no change.
    if (!ValidIndex(index) || index == m_selected || !m_data) return false;
    m_selected = index;
    return SUCCEEDED(m_data->SetOptionW(m_feature, m_options[static_cast<size_t>(index)].displayName));
}

bool CDspInfo_HFFont::ApplyValue()
{
    if (!m_data || !ValidIndex(m_selected)) return false;
    const std::u16string& chosen = m_options[static_cast<size_t>(m_selected)].displayName;
    std::u16string current;
    // The write is skipped only when the stored name was read and is equal; after a failed read it
    // is still attempted.
    if (SUCCEEDED(m_data->GetOptionW(m_feature, current)) && current == chosen) return false;
    return SUCCEEDED(m_data->SetOptionW(m_feature, chosen));
}

CComboBox_HFFont::CComboBox_HFFont(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CComboBox(owner, data, dialog, name)
{
}

CComboBox_HFFont::~CComboBox_HFFont() = default;

bool CComboBox_HFFont::InitControl(CToolTip* toolTip)
{
    // A second call keeps the existing object and its font list.
    if (GetAttachedObject()) return true;
    SetAttachedObject(std::make_unique<CDspInfo_HFFont>(m_data, nullptr));
    SetToolTip(toolTip);
    // Availability is asked only once the display information is attached. An unavailable feature
    // still gets its state shown before the failure is reported.
    if (!IsFeatureAvailable()) {
        UpdateDisplayStateDefault();
        return false;
    }
    return true;
}

// The text comes from the feature and not from the selected option, so a font missing from the
// list is still shown by its own name.
void CComboBox_HFFont::GetCurrentItemText(std::u16string& text)
{
    text.clear();
    if (m_data && FAILED(m_data->GetOptionW(GetFeatureName(), text))) text.clear();
}

// --- bold and italic ----------------------------------------------------------------------------

CCheckBox_HFFontBoldItalic::CCheckBox_HFFontBoldItalic(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                       const std::string& name)
    : CCheckBox(owner, data, dialog, name)
{
}

CCheckBox_HFFontBoldItalic::~CCheckBox_HFFontBoldItalic()
{
    // WM_SETFONT does not hand the font over to the window, so this object must delete it.
    if (m_labelFont) DeleteObject(m_labelFont);
}

LRESULT CCheckBox_HFFontBoldItalic::RefreshBeforeFocus(CMsgInfo& message)
{
    // The font is made once and then reused; if creation failed, the handle is still null and the
    // next call tries again.
    if (!m_labelFont) {
        // 96 is used when there is no dialog or no device context to ask.
        int dpi = 96;
        if (m_dialog) {
            if (const HDC dc = GetDC(m_dialog)) {
                dpi = GetDeviceCaps(dc, LOGPIXELSY);
                ReleaseDC(m_dialog, dc);
            }
        }
        // The box may not be bound yet: its feature comes from the layout.
        std::string feature;
        if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
        std::u16string face;
        if (!m_data || !m_data->GetPlugInString(kStringHFLabelFace, face)) face.clear();
        // A negative height asks for the character height without internal leading. Ten points are
        // 10/72 inch, so 96 dpi gives -13 and 144 dpi gives -20. If no face name was found,
        // CreateFontW chooses a face by the other attributes.
        m_labelFont =
            CreateFontW(-MulDiv(dpi, 10, 72), 0, 0, 0, FW_BOLD, feature == "HFFontItalic" ? TRUE : FALSE,
                        FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
        if (m_labelFont && GetControlWindow())
            SendMessageW(GetControlWindow(), WM_SETFONT, reinterpret_cast<WPARAM>(m_labelFont), TRUE);
    }
    return CCheckBox::RefreshBeforeFocus(message);
}

// --- colour -------------------------------------------------------------------------------------

void CComboBox_HFFontColor::DrawStateIcon(DRAWITEMSTRUCT& item)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !item.hDC) return;
    const COLORREF color = HFSwatchColor(info->GetOption(OptionAtRow(item.itemID)));
    TEXTMETRICW metrics{};
    // Leaving here is free of cleanup, since the pen and brush do not exist yet.
    if (!GetTextMetricsW(item.hDC, &metrics)) return;
    const int side = metrics.tmHeight;
    const int left = item.rcItem.left;
    // Centres the square vertically: a row from 0 to 20 with a text height of 16 puts its top at
    // 2.
    const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - side) / 2;
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    const HBRUSH brush = CreateSolidBrush(color);
    const HGDIOBJ oldPen = SelectObject(item.hDC, pen);
    const HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
    Rectangle(item.hDC, left, top, left + side, top + side);
    // The old objects go back first, because a pen or brush must not be deleted while it is
    // selected into a device context.
    SelectObject(item.hDC, oldBrush);
    SelectObject(item.hDC, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// --- positions ----------------------------------------------------------------------------------

CRadioButtons_HFPosition::CRadioButtons_HFPosition(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                   const std::string& name, INT tag)
    : CRadioButtons(owner, data, dialog, name, tag)
{
}

void CRadioButtons_HFPosition::SetButtonTexts()
{
    if (!m_dialog) return;
    // The base version is not called, so no text is loaded for these buttons at all.
    for (const CButtonEntry& button : m_buttons) SetDlgItemTextW(m_dialog, button.id, u"");
}

} // namespace Zqpf
