/*
 * Shows paper sources as rows of up to four columns: name, size, type and colour. InitControl
 * works out the order of the trays and keeps it in m_validTrays; OrdinalOf turns an option into
 * its place in that order, and TrayNumber turns the place into the number that ends feature names
 * such as "PaperSize_Tray1". Update then has RebuildRows collect the texts, feed icons and column
 * widths, and drawing and the tool tip read only what was collected. The order must therefore
 * exist before the rows are rebuilt, because a tray missing from it gets no paper texts.
 */
#include "ui/controls/combos/CComboBox_InputBinAndPaperInfo.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/lists/option_rows.h"

#include "framework/foundation/strings.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/features/option_checks.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/paper_checks.h"
#include "framework/model/paper/tray_paper_text.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <algorithm>
#include <climits>
#include <list>
#include <set>

namespace Zqpf {

namespace {

// Holds the tray names in order, each closed by "#", as in "Tray1#Tray2#".
constexpr const char* kValidTray = "ValidTray";
constexpr WORD kFeedIconA = 22720;
constexpr WORD kFeedIconB = 22721;

// Index into m_widths. RebuildRows loops from kName to kColor, so these four must stay together,
// with the sum kTotal after them.
enum Column { kName, kSize, kType, kColor, kTotal };

int Scaled(HDC dc, int n)
{
    return static_cast<int>(GetDeviceCaps(dc, LOGPIXELSX) / 96.0 * n);
}

// The room of a text feature: the count between "(" and ")" of its "*DataType:"; none (-1)
// when it has no count.
long long TextRoom(IDataMgr* data, const std::string& feature)
{
    std::list<std::string> values;
    if (FAILED(data->GetFeatureAttributeString(feature, "*DataType:", values)) || values.empty()) return -1;
    const std::string& type = values.front();
    const size_t open = type.find('(');
    // The search starts after the opening bracket, so a stray ")" before it is ignored.
    const size_t close = type.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return -1;
    long long room = 0;
    for (size_t i = open + 1; i < close; ++i) {
        // Testing the size before multiplying keeps the number well inside long long, however many
        // digits follow.
        if (type[i] < '0' || type[i] > '9' || room > INT_MAX) return -1;
        room = room * 10 + (type[i] - '0');
    }
    // Empty brackets count as no room given, not as a room of 0.
    return close > open + 1 ? room : -1;
}

} // namespace

CComboBox_InputBinAndPaperInfo::CComboBox_InputBinAndPaperInfo(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                               const std::string& name, bool showAuto)
    : CComboBox(owner, data, dialog, name), m_showAuto(showAuto)
{
}

CComboBox_InputBinAndPaperInfo::~CComboBox_InputBinAndPaperInfo() = default;

bool CComboBox_InputBinAndPaperInfo::InitControl(CToolTip*)
{
    // The tip passed in is ignored; this control brings its own, and the base hands it to
    // SetToolTip.
    const bool bound = CComboBox::InitControl(&m_ownToolTip);
    const std::vector<std::string> built = BuildValidTrayList();
    std::string stored;
    if (m_data && SUCCEEDED(m_data->GetOptionString(kValidTray, stored))) {
        std::string joined;
        for (const std::string& tray : built) joined += tray + "#";
        // Reading the value back and comparing it shows whether the store took the whole list: two
        // trays must come back as "Tray1#Tray2#".
        if (stored == joined) {
            ParseValidTrayList();
            return bound;
        }
    }
    // The store did not take the list (it is longer than its room): the order made here holds,
    // not what "ValidTray" held before.
    m_validTrays = built;
    return bound;
}

void CComboBox_InputBinAndPaperInfo::SetToolTip(CToolTip* toolTip)
{
    // The control's own tip window has to be created before the base adds the box to it as a tool.
    if (toolTip && GetControlWindow()) toolTip->Create(GetControlWindow(), -1);
    CComboBox::SetToolTip(toolTip);
}

LRESULT CComboBox_InputBinAndPaperInfo::SyncFromFeature(CMsgInfo& message)
{
    const LRESULT result = CComboBox::SyncFromFeature(message);
    if (const HWND box = GetControlWindow()) {
        // The paper texts come from the tray features, so the closed field can be out of date
        // although the selected source is the same. UpdateWindow paints it at once.
        InvalidateRect(box, nullptr, TRUE);
        UpdateWindow(box);
    }
    return result;
}

std::vector<std::string> CComboBox_InputBinAndPaperInfo::BuildValidTrayList()
{
    std::vector<std::string> order;
    if (!m_data) return order;
    std::set<std::string> hidden;
    CCstOptionsInfo states;
    // Collects the sources that the rules hide at present, to leave them out of the order.
    if (m_data->EvaluateRulesEx(nullptr, 0, "InputBin", &states))
        for (const CCstOptionLevel& level : states.GetList())
            if (level.level == kCstHide) hidden.insert(level.option);
    std::list<std::string> sequence;
    // The macro alone decides the order; the options of the list are not consulted.
    m_data->EvaluateMacro("@CM_InputBin_ADCSequence", "InputBin", sequence);
    std::string joined;
    for (const std::string& tray : sequence) {
        if (hidden.count(tray)) continue;
        order.push_back(tray);
        joined += tray + "#";
    }
    // A list longer than the feature's room is not stored, never cut.
    const long long room = TextRoom(m_data, kValidTray);
    // A room of -1 means that no limit is known, and the list is stored. With a room of 12,
    // "Tray1#Tray2#" just fits, while a third such name would make it 18 and nothing would be
    // written.
    if (room < 0 || static_cast<long long>(joined.size()) <= room) m_data->SetOptionString(kValidTray, joined);
    return order;
}

void CComboBox_InputBinAndPaperInfo::ParseValidTrayList()
{
    m_validTrays.clear();
    std::string text;
    if (!m_data || FAILED(m_data->GetOptionString(kValidTray, text))) return;
    size_t at = 0;
    for (;;) {
        // Skips runs of "#", and a name without a closing "#" is dropped: "A##B#C" gives A and B.
        const size_t start = text.find_first_not_of('#', at);
        if (start == std::string::npos) break;
        const size_t end = text.find('#', start);
        if (end == std::string::npos) break;
        m_validTrays.push_back(text.substr(start, end - start));
        at = end + 1;
    }
}

// Gives a tray its place, counted from 1, with the bypass tray's place left free, or -1 when the
// tray is not in m_validTrays. With the list Auto, Tray1, Bypass, Tray2 and the valid trays Tray1
// and Tray2, bypassPlace is 2, so Tray1 stays 1 and Tray2 becomes 3.
INT CComboBox_InputBinAndPaperInfo::OrdinalOf(const std::string& option)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return -1;
    // The bypass tray's place among the trays listed; without a listed bypass tray nothing moves.
    INT bypassPlace = INT_MAX;
    INT count = 1;
    for (INT i = 0; i < info->GetOptionCount(); ++i) {
        const std::string& name = info->GetOption(i);
        // The automatic sources and hidden options are no trays on show, so they do not push the
        // bypass place up.
        if (name == "Auto" || name == "Auto_Type_Color" || info->GetOptionState(i) == kDisplayHidden) continue;
        if (name == "Bypass") {
            bypassPlace = count;
            break;
        }
        ++count;
    }
    const auto found = std::find(m_validTrays.begin(), m_validTrays.end(), option);
    if (found == m_validTrays.end()) return -1;
    const INT place = static_cast<INT>(found - m_validTrays.begin()) + 1;
    return place < bypassPlace ? place : place + 1;
}

INT CComboBox_InputBinAndPaperInfo::GetTrayOrdinal(INT listPosition)
{
    CDspInfo* info = GetAttachedObject();
    // Positions run from 0 to the number of visible options less one; others give -1, as does a
    // row that is no valid tray.
    if (!info || listPosition < 0 || listPosition >= info->CountVisible(info->GetOptionCount())) return -1;
    return OrdinalOf(info->GetOption(info->VisibleToIndex(listPosition)));
}

UINT CComboBox_InputBinAndPaperInfo::TrayNumber(INT ordinal)
{
    // The cast would turn -1 into a huge number, so callers test the ordinal first.
    return AdjustTrayIndex(m_data, static_cast<UINT>(ordinal));
}

bool CComboBox_InputBinAndPaperInfo::IsOhpType(const std::string& option)
{
    // "OHP" is special only while "PDLKind" is "KVL"; otherwise it gets its text like other types.
    return option == "OHP" && IsCurrentOption(m_data, "PDLKind", "KVL");
}

std::u16string CComboBox_InputBinAndPaperInfo::OhpTypeText()
{
    std::u16string text;
    // m_data is used here without a test, as in other text getters below; RebuildRows tests it
    // before calling them.
    if (!m_data->GetFeatureDisplayNameW("OHPPaperTypeDisplayName", text)) text.clear();
    return text;
}

std::u16string CComboBox_InputBinAndPaperInfo::GetTraySizeText(UINT tray)
{
    std::u16string size;
    std::u16string direction;
    const std::string number = std::to_string(tray);
    // A tray without a size text shows no direction either. m_duplicates must be up to date, so
    // Update fills it before the rows are rebuilt.
    if (!GetTrayPaperSizeText("PaperSize_Tray" + number, size, m_data, m_duplicates) || size.empty()) return {};
    GetTrayFeedDirectionText("PaperDirection_Tray" + number, direction, m_data);
    return direction.empty() ? size : size + u" " + direction;
}

std::u16string CComboBox_InputBinAndPaperInfo::GetTrayTypeText(UINT tray)
{
    const std::string feature = "PaperType_Tray" + std::to_string(tray);
    std::string option;
    // The special text replaces the type's ordinary one; a failed read falls through to the
    // general lookup.
    if (SUCCEEDED(m_data->GetOptionString(feature, option)) && IsOhpType(option)) return OhpTypeText();
    std::u16string text;
    GetTrayPaperTypeText(feature, text, m_data);
    return text;
}

bool CComboBox_InputBinAndPaperInfo::GetTrayColorText(UINT tray, std::u16string& out)
{
    return GetTrayPaperColorText("PaperColor_Tray" + std::to_string(tray), out, m_data);
}

bool CComboBox_InputBinAndPaperInfo::HasTrayColour(INT ordinal)
{
    std::u16string ignored;
    // Only the success of the lookup matters; the text is thrown away.
    return ordinal >= 0 && GetTrayColorText(TrayNumber(ordinal), ignored);
}

std::u16string CComboBox_InputBinAndPaperInfo::GetAutoPaperTypeText()
{
    std::string type;
    // The automatic source has no tray of its own, so its texts come from the general "PaperType"
    // and "PaperColor" features. "None" leaves the column blank.
    if (FAILED(m_data->GetOptionString("PaperType", type)) || type == "None") return {};
    if (IsOhpType(type)) return OhpTypeText();
    std::u16string text;
    GetTrayPaperTypeText("PaperType", text, m_data);
    return text;
}

std::u16string CComboBox_InputBinAndPaperInfo::GetAutoPaperColorText()
{
    std::string color;
    std::u16string text;
    if (FAILED(m_data->GetOptionString("PaperColor", color)) || !m_data->GetOptionDisplayNameW("PaperColor", color, text))
        return {};
    return text;
}

std::u16string CComboBox_InputBinAndPaperInfo::GetBypassPaperTypeText()
{
    std::string pdl;
    if (FAILED(m_data->GetOptionString("PDLKind", pdl))) return {};
    std::string feature = "BypassPaperType";
    // This one control reads another feature while "PDLKind" is "PS": "PaperType" when "InputBin"
    // is "Bypass", otherwise "OHPPaperType". In all other cases "BypassPaperType" applies.
    if (GetName() == "CMB_D009_OHPPaperTray" && pdl == "PS") {
        std::string bin;
        if (FAILED(m_data->GetOptionString("InputBin", bin))) return {};
        feature = bin == "Bypass" ? "PaperType" : "OHPPaperType";
    }
    std::string option;
    std::u16string text;
    if (FAILED(m_data->GetOptionString(feature, option))) return {};
    if (IsOhpType(option))
        text = OhpTypeText();
    else if (!m_data->GetOptionDisplayNameW(feature, option, text))
        return {};
    RemoveBracketedRemark(text, kWeightBracketsText, m_data, true);
    return text;
}

const CTrayInfo* CComboBox_InputBinAndPaperInfo::GetRow(const std::string& option) const
{
    // The pointer goes to an object that RebuildRows refills in place, so it outlives an update
    // but its texts may change.
    const auto found = m_rows.find(option);
    return found == m_rows.end() ? nullptr : found->second.get();
}

WORD CComboBox_InputBinAndPaperInfo::GetFeedDirectionIcon(const std::string& option)
{
    const auto found = m_icons.find(option);
    // 0 means no icon, and DrawItemDecoration relies on that.
    return found == m_icons.end() ? 0 : found->second;
}

int CComboBox_InputBinAndPaperInfo::DialogUnitsX(int units)
{
    RECT rect{0, 0, units, 0};
    // MapDialogRect converts by the dialog's font, so without a dialog there is no measure and the
    // result is 0.
    if (!m_dialog || !MapDialogRect(m_dialog, &rect)) return 0;
    return rect.right;
}

void CComboBox_InputBinAndPaperInfo::RebuildRows()
{
    CDspInfo* info = GetAttachedObject();
    // The icons start afresh so that a tray whose direction is no longer SEF or LEF loses its
    // icon; the row objects are kept and refilled.
    m_icons.clear();
    if (!info || !m_data) return;
    int widest[4] = {0, 0, 0, 0};
    std::string feed;
    if (FAILED(m_data->GetOptionString("pfsst_FeedDirection", feed))) feed.clear();
    for (INT i = 0; i < info->GetOptionCount(); ++i) {
        if (info->GetOptionState(i) == kDisplayHidden) continue;
        const std::string& option = info->GetOption(i);
        // Measured before the trays are looked up, so a source without a tray number still counts
        // for the name column.
        widest[kName] = std::max(widest[kName], MeasureText(GetOptionDisplayName(info->GetOptionDisplayName(i))));
        CTrayInfo texts;
        if (option == "Auto") {
            // With m_showAuto off the texts stay empty and add nothing to the column widths.
            if (m_showAuto) {
                texts.type = GetAutoPaperTypeText();
                texts.color = GetAutoPaperColorText();
            }
        } else if (option == "Bypass") {
            texts.type = GetBypassPaperTypeText();
        } else if (option != "Interposer") {
            const INT ordinal = OrdinalOf(option);
            if (ordinal < 0) continue;
            const UINT tray = TrayNumber(ordinal);
            texts.size = GetTraySizeText(tray);
            texts.type = GetTrayTypeText(tray);
            GetTrayColorText(tray, texts.color);
            std::string direction;
            if (SUCCEEDED(m_data->GetOptionString("PaperDirection_Tray" + std::to_string(tray), direction))) {
                // "FB" swaps the two icons: SEF shows B and LEF shows A, while with other values
                // SEF shows A and LEF shows B.
                if (direction == "SEF") m_icons[option] = feed == "FB" ? kFeedIconB : kFeedIconA;
                if (direction == "LEF") m_icons[option] = feed == "FB" ? kFeedIconA : kFeedIconB;
            }
        }
        std::unique_ptr<CTrayInfo>& row = m_rows[option];
        if (!row) row = std::make_unique<CTrayInfo>();
        row->type = texts.type;
        row->size = texts.size;
        row->color = texts.color;
        widest[kSize] = std::max(widest[kSize], MeasureText(row->size));
        widest[kType] = std::max(widest[kType], MeasureText(row->type));
        widest[kColor] = std::max(widest[kColor], MeasureText(row->color));
    }
    const int margin = DialogUnitsX(8);
    // The margin is added to empty columns too, so each column keeps at least that width.
    for (int column = kName; column <= kColor; ++column) m_widths[column] = widest[column] + margin;
    const HWND box = GetControlWindow();
    const HDC dc = box ? GetDC(box) : nullptr;
    const int gap = dc ? Scaled(dc, 14) : 14;
    if (dc) ReleaseDC(box, dc);
    // Must add up to the same layout as GetColumns. With a 16-pixel icon, columns of 60, 50, 70
    // and 40 and a gap of 14, the row is 16 + 60 + 50 + 70 + 40 + 14 + 4 = 254 wide.
    m_widths[kTotal] = GetSystemMetrics(SM_CXSMICON) + m_widths[kColor] + m_widths[kType] + m_widths[kName] +
                       m_widths[kSize] + gap + 4;
}

void CComboBox_InputBinAndPaperInfo::Update(BYTE flags, bool valueChanged)
{
    CDspInfo* info = GetAttachedObject();
    const HWND box = GetControlWindow();
    // The list is filled here instead of through CComboBox::Update, which would set the dropped
    // width from the names alone.
    if (info && box && (flags & (kFlagRebound | kFlagOptionStatesChanged))) {
        SendMessageW(box, CB_RESETCONTENT, 0, 0);
        for (INT i = 0; i < info->GetOptionCount(); ++i) {
            if (info->GetOptionState(i) == kDisplayHidden) continue;
            const std::u16string text = GetOptionDisplayName(info->GetOptionDisplayName(i));
            SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    // Runs whatever the flags say, because the paper in the trays can change while the options
    // stay the same. RebuildRows needs the result for the size texts.
    EnumTrayPaperInfo(m_duplicates, m_data);
    RebuildRows();
    if (box && IsOn("pfsst_UseComboBoxExtension")) {
        COMBOBOXINFO combo{};
        combo.cbSize = sizeof(combo);
        GetComboBoxInfo(box, &combo);
        // Reaches from the left of the text field to the right end of the arrow button, since the
        // dropped list may use that whole width. A row of 254 against 200 available makes the list
        // wider.
        const int available = combo.rcButton.right - combo.rcItem.left;
        if (m_widths[kTotal] > available)
            SetDroppedWidth(m_widths[kTotal], true);
        else
            SetDroppedWidth(available, false);
    }
    if (info && box)
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(info->CountVisible(info->GetSelectedIndex())), 0);
    // Goes straight to the common base, past CComboBox::Update, which would refill the list and
    // replace the width set above.
    CCtrlBase::Update(flags, valueChanged);
    UpdateToolTip();
}

CTrayColumns CComboBox_InputBinAndPaperInfo::GetColumns(HDC dc, const RECT& item)
{
    CTrayColumns columns;
    const int gap = Scaled(dc, 14);
    if (IsOn("pfsst_UseComboBoxExtension")) {
        // With the widths 60, 50, 70 and 40 from above, size starts at 16 + 60 + 14 + 4 = 94, type
        // at 144 and colour at 214, and the row ends at 254.
        columns.sizeStart = GetSystemMetrics(SM_CXSMICON) + m_widths[kName] + gap + 4;
        columns.typeStart = columns.sizeStart + m_widths[kSize];
        columns.colorStart = columns.typeStart + m_widths[kType];
        columns.rowEnd = m_widths[kTotal];
    } else {
        // Without the extension the columns stand at fixed dialog units, whatever the texts
        // measure. The gap leaves room for the feed icon, which is drawn at 71 units.
        columns.sizeStart = DialogUnitsX(71) + gap;
        columns.typeStart = DialogUnitsX(123);
        columns.colorStart = DialogUnitsX(164);
        columns.rowEnd = item.right;
    }
    return columns;
}

void CComboBox_InputBinAndPaperInfo::DrawColumn(DRAWITEMSTRUCT& item, const std::u16string& text, int left, int right)
{
    if (text.empty()) return;
    SetBkMode(item.hDC, TRANSPARENT);
    RECT rect = item.rcItem;
    rect.left = left;
    rect.right = right;
    // A text too long for its column ends in an ellipsis instead of running into the next one.
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
}

void CComboBox_InputBinAndPaperInfo::DrawItemText(DRAWITEMSTRUCT& item)
{
    CComboBox::DrawItemText(item);
    CDspInfo* info = GetAttachedObject();
    if (!info) return;
    const std::string& option = info->GetOption(OptionAtRow(item.itemID));
    const CTrayInfo* row = GetRow(option);
    // A source whose texts were not collected shows its name only.
    if (!row) return;
    const CTrayColumns at = GetColumns(item.hDC, item.rcItem);
    if (option == "Auto") {
        if (!m_showAuto) return;
        DrawColumn(item, row->type, at.typeStart, at.colorStart);
        DrawColumn(item, row->color, at.colorStart, at.rowEnd);
    } else if (option == "Bypass") {
        // The bypass row has no colour text, so its type may use that column as well.
        DrawColumn(item, row->type, at.typeStart, at.rowEnd);
    } else if (option != "Interposer") {
        // Without the extension a tray without colour lets its type run to the row's end.
        const int typeEnd = !IsOn("pfsst_UseComboBoxExtension") && row->color.empty() ? at.rowEnd : at.colorStart;
        DrawColumn(item, row->size, at.sizeStart, at.typeStart);
        DrawColumn(item, row->type, at.typeStart, typeEnd);
        DrawColumn(item, row->color, at.colorStart, at.rowEnd);
    }
}

void CComboBox_InputBinAndPaperInfo::DrawItemDecoration(DRAWITEMSTRUCT& item)
{
    DrawStateIcon(item);
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return;
    const WORD id = GetFeedDirectionIcon(info->GetOption(OptionAtRow(item.itemID)));
    // Shared: the control never destroys it.
    const HICON icon = id ? LoadLayoutIcon(m_data, id) : nullptr;
    if (!icon) return;
    // The icon begins where the name column ends, one gap before the size text: at 16 + 60 + 4 =
    // 80 when size starts at 94.
    const int x = IsOn("pfsst_UseComboBoxExtension") ? GetSystemMetrics(SM_CXSMICON) + m_widths[kName] + 4
                                                     : DialogUnitsX(71);
    // Width and height 0 without DI_DEFAULTSIZE draw the icon at its own size.
    DrawIconEx(item.hDC, x, item.rcItem.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

void CComboBox_InputBinAndPaperInfo::GetCurrentItemText(std::u16string& text)
{
    text.clear();
    CDspInfo* info = GetAttachedObject();
    if (!info || info->GetOptionCount() == 0) return;
    const INT selected = info->GetSelectedIndex();
    const CTrayInfo* row = GetRow(info->GetOption(selected));
    // A source without collected texts still gives its name; the other three parts are then blank.
    const std::u16string parts[4] = {GetOptionDisplayName(info->GetOptionDisplayName(selected)),
                                     row ? row->size : std::u16string(), row ? row->type : std::u16string(),
                                     row ? row->color : std::u16string()};
    const int widths[4] = {m_widths[kName], m_widths[kSize], m_widths[kType], m_widths[kColor]};
    const int space = MeasureText(u" ");
    for (int i = 0; i < 4; ++i) {
        text += parts[i];
        // A space that measures 0, as without a dialog, would divide by zero below, so the parts
        // are then joined without padding.
        if (space <= 0) continue;
        // Fills each part with spaces to about its column width, rounded to the nearest space, so
        // the tip resembles the row. A width of 70 with a text of 40 and a space of 4 gives (30 +
        // 2) / 4 = 8 spaces.
        const int count = (widths[i] - MeasureText(parts[i]) + space / 2) / space;
        if (count >= 1) text.append(static_cast<size_t>(count), u' ');
    }
}

} // namespace Zqpf
