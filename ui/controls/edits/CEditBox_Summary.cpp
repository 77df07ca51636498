/*
 * Shows groups of settings as text in edit boxes that act like menu buttons. A synchronisation
 * reads the options from the model, builds the text line by line and writes it to the window; the
 * line builders return false when their line does not apply. When such a box gets the focus,
 * OnCommand hands the focus on and opens the menu that the virtual GetMenuName names, an empty
 * name meaning no menu. After the menu a settings change is posted. The summaries differ mainly in
 * their SyncFromFeature and in the button whose enabled state governs the menu.
 */
#include "ui/controls/edits/CEditBox_Summary.h"

#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/paper_checks.h"
#include "framework/model/paper/tray_paper_text.h"

#include "platform/errors.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <list>
#include <string>

namespace Zqpf {

CSubClass_Summary::~CSubClass_Summary() = default;

LRESULT CSubClass_Summary::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Swallowing these keeps the edit's own context menu from opening. WM_CONTEXTMENU is needed
    // beside the mouse messages because the keyboard can raise it too.
    if (message == WM_CONTEXTMENU || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return 0;
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

CEditBox_Summary::~CEditBox_Summary() = default;

LRESULT CEditBox_Summary::RefreshBeforeFocus(CMsgInfo& message)
{
    // Created once, as soon as the window exists. The base call below then runs the derived
    // class's SyncFromFeature, so the text is rebuilt in the same pass.
    if (!m_subclass && GetControlWindow()) {
        m_subclass = std::make_unique<CSubClass_Summary>();
        m_subclass->SubclassWindow(GetControlWindow());
    }
    return CEditBox::RefreshBeforeFocus(message);
}

LRESULT CEditBox_Summary::OnCtlColorStatic(CMsgInfo& message)
{
    const auto dc = reinterpret_cast<HDC>(message.wParam);
    // Read-only and disabled edits ask for their colours with the static message and would
    // otherwise get the dialog's background; these colours make the box look like an ordinary
    // edit. The system owns the returned brush, so nobody may delete it.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT CEditBox_Summary::OnCommand(CMsgInfo& message)
{
    // Gaining the focus stands for a click on the box; other notifications take the base class's
    // way.
    if (message.message != WM_COMMAND || HIWORD(message.wParam) != EN_SETFOCUS) return CEditBox::OnCommand(message);
    const HWND box = GetControlWindow();
    const HWND next = m_dialog ? GetNextDlgTabItem(m_dialog, box, FALSE) : nullptr;
    // The focus leaves before the menu opens. If the box kept it, a second click would send no
    // EN_SETFOCUS and the menu would not open again. GetNextDlgTabItem returns the box itself when
    // there is no other tab stop; then no window gets the focus.
    SetFocus(next && next != box ? next : nullptr);
    const std::string menu = GetMenuName();
    if (!menu.empty()) ShowMenu(message, menu);
    return 0;
}

std::string CEditBox_Summary::GetMenuName()
{
    // By default there is no menu: the box just passes the focus on.
    return {};
}

void CEditBox_Summary::ShowMenu(CMsgInfo& message, const std::string& menu)
{
    // The menu opens below the box, as below the button it stands for.
    ShowMenuBelow(m_owner, m_data, m_dialog, menu, 1, GetControlWindow());
    // Posted whether or not the user chose something, since the result of the menu is not looked
    // at.
    PostSettingsChanged(message);
}

namespace {

// Whether the summary box's select button `button` leaves its menu open: when the layout has no
// such button, or its window is enabled.
bool SelectButtonAllows(IDataMgr* data, HWND dialog, const std::string& button)
{
    std::u16string libraries;
    UINT id = 0;
    INT kind = 0;
    if (!data || !FindLayoutKind(data, button, kind) || !data->GetResource(button, "Resource", libraries, id))
        return true;
    // A button that the layout knows but this dialog does not contain has no window, and does not
    // block the menu either.
    const HWND window = dialog ? GetDlgItem(dialog, static_cast<int>(id)) : nullptr;
    return !window || IsWindowEnabled(window);
}

} // namespace

LRESULT CEditBox_FinishingSummary::SyncFromFeature(CMsgInfo&)
{
    // The base class's cycle is not called, so its steps are done here: the window procedure, a
    // new binding if one is flagged, and the reload of the value.
    SubclassWindow();
    if (GetStateFlags() & kFlagRebound) OnBindingChanged();
    if (CDspInfo* info = GetAttachedObject()) info->ReloadValue();
    std::u16string text;
    // For a fax job the text stays empty, which also clears what the window showed before.
    if (m_data && !IsSettingEqual(m_data, "JobType", "Fax")) {
        using Builder = bool (CEditBox_FinishingSummary::*)(std::u16string&);
        // The order of this table is the order of the lines in the box.
        constexpr Builder kLines[] = {&CEditBox_FinishingSummary::GetStapleLine, &CEditBox_FinishingSummary::GetPunchLine,
                                      &CEditBox_FinishingSummary::GetFoldLine, &CEditBox_FinishingSummary::GetZFoldLine,
                                      &CEditBox_FinishingSummary::GetCollateLine};
        std::u16string line;
        for (const Builder build : kLines) {
            if (!(this->*build)(line)) continue;
            // The break goes in front of a line, and only if one precedes it. With just a staple
            // and a collate line the text has one break between them and none at the end.
            if (!text.empty()) text += u"\r\n";
            text += line;
        }
    }
    if (const HWND window = GetControlWindow()) SetWindowTextW(window, text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

std::string CEditBox_FinishingSummary::GetMenuName()
{
    return SelectButtonAllows(m_data, m_dialog, "BTN_T003_SelectFinishing") ? "MN_SelectFinishing" : std::string();
}

std::u16string CEditBox_FinishingSummary::CurrentOptionName(const std::string& feature)
{
    std::string option;
    std::u16string name;
    // An option that cannot be read or has no display name gives an empty text, not an error.
    if (!m_data || FAILED(m_data->GetOptionString(feature, option)) ||
        !m_data->GetOptionDisplayNameW(feature, option, name))
        return {};
    return GetOptionDisplayName(name);
}

std::u16string CEditBox_FinishingSummary::FeatureName(const std::string& feature)
{
    std::u16string name;
    if (!m_data || !m_data->GetFeatureDisplayNameW(feature, name)) return {};
    return GetOptionDisplayName(name);
}

bool CEditBox_FinishingSummary::GetPositionedLine(const std::string& setting, const char* none,
                                                  const std::string& positionFeature, std::u16string& line)
{
    line.clear();
    std::string option;
    // The option equal to `none` means that the function is off, so the line is dropped, as it is
    // when the option cannot be read.
    if (!m_data || FAILED(m_data->GetOptionString(setting, option)) || option == none) return false;
    line = CurrentOptionName(setting);
    // The position follows on a line of its own, and is left out unless mixed sizes are explicitly
    // "False".
    if (IsSettingEqual(m_data, "EnableMixSizePrint", "False"))
        line += u":\r\n" + RemoveMnemonic(ToEditLineBreaks(CurrentOptionName(positionFeature)));
    return true;
}

bool CEditBox_FinishingSummary::GetStapleLine(std::u16string& line)
{
    // Each staple count keeps its position in a feature of its own: "Staple1" reads "1Staple", any
    // other option that is not "Off" reads "2Staple".
    const std::string position = IsSettingEqual(m_data, "StapleInMenu", "Staple1") ? "1Staple" : "2Staple";
    return GetPositionedLine("StapleInMenu", "Off", position, line);
}

bool CEditBox_FinishingSummary::GetPunchLine(std::u16string& line)
{
    // Punching has no position feature of its own here; it shows the option of "2Staple", the same
    // one the two-staple line shows.
    return GetPositionedLine("PunchHoleInMenu", "None", "2Staple", line);
}

bool CEditBox_FinishingSummary::GetFoldLine(std::u16string& line)
{
    line.clear();
    std::string option;
    if (!m_data || FAILED(m_data->GetOptionString("FoldingType", option)) || option == "Off") return false;
    struct CTitle
    {
        const char* option;
        const char* title;
    };
    // Inside and outside variants share one title feature. The option strings are compared
    // literally, so their spelling here must match what the model returns.
    static constexpr CTitle kTitles[] = {
        {"BiFoldSingleInside", "BiFoldSingleTitle"},     {"BiFoldSingleOutside", "BiFoldSingleTitle"},
        {"BiFoldMutiple", "BiFoldMultipleTitle"},        {"BiFoldAndStapleMultiple", "BiFoldMultipleTitle"},
        {"CTriFoldSingleInside", "CTriFoldSingleTitle"}, {"CTriFoldSingleOutside", "CTriFoldSingleTitle"},
        {"ZTriFoldSingleInside", "ZTriFoldSingleTitle"}, {"ZTriFoldSingleOutside", "ZTriFoldSingleTitle"},
    };
    // An option without a row serves as its own title feature. "BiFoldSingleInside" has a row, so
    // its line is the name of "BiFoldSingleTitle", a colon and the option's own name.
    std::string title = option;
    for (const CTitle& row : kTitles)
        if (option == row.option) title = row.title;
    line = FeatureName(title) + u": " + RemoveMnemonic(CurrentOptionName("FoldingType"));
    return true;
}

bool CEditBox_FinishingSummary::GetZFoldLine(std::u16string& line)
{
    line.clear();
    std::string option;
    if (!m_data || FAILED(m_data->GetOptionString("ZFoldHalfSheet", option)) || option == "Off") return false;
    line = RemoveMnemonic(FeatureName("ZFoldHalfSheet"));
    // As with staples and holes, the orientation is shown only when mixed sizes are "False";
    // otherwise the feature's name stands alone.
    if (IsSettingEqual(m_data, "EnableMixSizePrint", "False"))
        line += u": " + RemoveMnemonic(CurrentOptionName("ZFoldHalfSheetOrientation"));
    return true;
}

bool CEditBox_FinishingSummary::GetCollateLine(std::u16string& line)
{
    // This line exists whatever the setting, so the summary of a job other than fax ends with it.
    line = CurrentOptionName("Collate");
    return true;
}

UINT TrayNumberOf(IDataMgr* data, const CDspInfo& inputBin, const std::vector<std::string>& trays, INT index)
{
    // The number is derived from the visible input bins, not from the raw index. "Auto_Type_Color"
    // takes one off wherever it stands in the list: a count of 4 becomes 3 with it and stays 4
    // without it. A count of 0 would become -1, so it is raised to 0 before the unsigned cast.
    INT count = inputBin.CountVisible(index);
    for (const std::string& tray : trays)
        if (tray == "Auto_Type_Color") {
            --count;
            break;
        }
    return AdjustTrayIndex(data, static_cast<UINT>(count < 0 ? 0 : count));
}

namespace {

// The plug-in texts of the paper summary's titles and of the automatic transparency tray.
constexpr UINT kMixedSizeTitle = 3038;
constexpr UINT kInputTrayTitle = 3039;
constexpr UINT kFrontCoverTitle = 3040;
constexpr UINT kBackCoverTitle = 3041;
constexpr UINT kSeparatorsTitle = 3042;
constexpr UINT kTransparencyTitle = 3043;
constexpr UINT kTransparencyAutoText = 3044;

bool IsAutoTray(const std::string& tray)
{
    // With these two options no fixed tray is chosen, so the summary shows the requested colour
    // and type and leaves out the input tray line.
    return tray == "Auto" || tray == "Auto_Type_Color";
}

void AppendListed(std::u16string& list, const std::u16string& text)
{
    // Empty parts leave no stray comma: "A4", an empty text and "Plain" give "A4, Plain".
    if (text.empty()) return;
    if (!list.empty()) list += u", ";
    list += text;
}

} // namespace

// m_inputBin is a display information of its own for "InputBin", separate from the one attached to
// the box. It serves to count the visible trays and may be null, which GetTrayLoadedPaperText
// tests.
CEditBox_PaperSummary::CEditBox_PaperSummary(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name)
    : CEditBox_Summary(owner, data, dialog, name), m_inputBin(CDspInfo::Create(data, "InputBin", nullptr))
{
}

CEditBox_PaperSummary::~CEditBox_PaperSummary() = default;

LRESULT CEditBox_PaperSummary::SyncFromFeature(CMsgInfo&)
{
    // Refilled before any line is built, because the size texts of the trays are made with this
    // list.
    EnumTrayPaperInfo(m_duplicates, m_data);
    SubclassWindow();
    if (GetStateFlags() & kFlagRebound) OnBindingChanged();
    if (CDspInfo* info = GetAttachedObject()) info->ReloadValue();
    std::u16string text;
    std::u16string line;
    // The size line is the one line that a fax job gets too. It fails only without a model, so the
    // breaks added below follow an existing first line.
    if (GetFeatureLine("PaperSize", line)) text = line;
    if (m_data && !IsSettingEqual(m_data, "JobType", "Fax")) {
        // The builder runs as the argument, before the lambda's body, so `line` already holds the
        // new text when it is appended.
        const auto append = [&](bool exists) {
            if (exists) text += u"\r\n" + line;
        };
        append(GetMixedSizeLine(line));
        append(GetFeatureLine("PaperColor", line));
        append(GetFeatureLine("PaperType", line));
        append(GetInputTrayLine(line));
        append(GetSpecialTrayLine("AddFrontCover", "FrontCoverTray", kFrontCoverTitle, line));
        append(GetSpecialTrayLine("AddBackCover", "BackCoverTray", kBackCoverTitle, line));
        append(GetSpecialTrayLine("InsertSeparators", "SeparatorTray", kSeparatorsTitle, line));
        append(GetTransparencySeparatorLine(line));
    }
    if (const HWND window = GetControlWindow()) SetWindowTextW(window, text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

std::string CEditBox_PaperSummary::GetMenuName()
{
    // Other boxes of this class show the same text but open no menu.
    if (GetName() != "EDT_T003_PaperSummary") return {};
    return SelectButtonAllows(m_data, m_dialog, "BTN_T003_SelectPaper") ? "MN_SelectPaper" : std::string();
}

std::u16string CEditBox_PaperSummary::CurrentOptionName(const std::string& feature, std::string* option)
{
    std::string current;
    std::u16string name;
    // The option is cleared first and set before the display name is looked up. Callers can
    // therefore tell the trays apart even when the name is missing.
    if (option) option->clear();
    if (!m_data || FAILED(m_data->GetOptionString(feature, current))) return {};
    if (option) *option = current;
    if (!m_data->GetOptionDisplayNameW(feature, current, name)) return {};
    return GetOptionDisplayName(name);
}

std::u16string CEditBox_PaperSummary::Title(UINT textId)
{
    std::u16string text;
    if (!m_data || !m_data->GetPlugInString(textId, text)) return {};
    return RemoveMnemonic(GetOptionDisplayName(text));
}

void CEditBox_PaperSummary::AppendTabSequenceNumber(const std::string& option, std::u16string& text)
{
    // Only the four tab papers carry a sequence number; with "Tab2" and a number of 3, a bracketed
    // 3 follows the name. An unreadable number counts as 0. The model must exist once a tab option
    // gets this far.
    if (option != "Tab1" && option != "Tab2" && option != "Tab3" && option != "Tab4") return;
    INT number = 0;
    if (FAILED(m_data->GetOptionInt("NumberInSequence", number))) number = 0;
    text += Bracketed(Utf8ToWString(std::to_string(number)));
}

std::u16string CEditBox_PaperSummary::Bracketed(const std::u16string& text)
{
    std::u16string left;
    std::u16string right;
    // The brackets are display names from the model, not fixed characters; a missing one is left
    // out and the text itself stays.
    if (!m_data->GetFeatureDisplayNameW("Parentheses_Left", left)) left.clear();
    if (!m_data->GetFeatureDisplayNameW("Parentheses_Right", right)) right.clear();
    return left + text + right;
}

std::u16string CEditBox_PaperSummary::BypassType(const std::string& feature)
{
    std::string option;
    std::u16string text = CurrentOptionName(feature, &option);
    AppendTabSequenceNumber(option, text);
    return text;
}

bool CEditBox_PaperSummary::GetFeatureLine(const std::string& feature, std::u16string& line)
{
    line.clear();
    if (!m_data) return false;
    const std::string tray = GetSettingOption(m_data, "InputBin");
    const bool printer = IsSettingEqual(m_data, "pfsst_DeviceType", "Printer");
    // With a fixed tray the colour appears in the tray line, if the device's loaded paper is
    // known.
    if (feature == "PaperColor" && !IsAutoTray(tray)) return false;
    // The type is shown for an automatic tray on any device, and on a printer for every tray but
    // "Bypass", whose type GetInputTrayLine gives. So "Tray1" shows it when the device type is
    // "Printer" and drops it otherwise.
    if (feature == "PaperType" && (!(IsAutoTray(tray) || printer) || (tray == "Bypass" && printer))) return false;
    std::u16string title;
    if (!m_data->GetFeatureDisplayNameW(feature, title)) title.clear();
    std::string option;
    std::u16string value = CurrentOptionName(feature, &option);
    if (feature == "PaperType") AppendTabSequenceNumber(option, value);
    line = RemoveMnemonic(GetOptionDisplayName(title)) + u": " + value;
    return true;
}

bool CEditBox_PaperSummary::GetMixedSizeLine(std::u16string& line)
{
    line.clear();
    if (!IsSettingEqual(m_data, "EnableMixSizePrint", "True")) return false;
    line = Title(kMixedSizeTitle) + u": ";
    std::string paired;
    std::u16string name;
    // The title stays even if the current size has no partner; then nothing follows the colon.
    if (GetPairedPaperSize(GetSettingOption(m_data, "PaperSize"), paired) &&
        m_data->GetOptionDisplayNameW("PaperSize", paired, name))
        line += GetOptionDisplayName(name);
    return true;
}

bool CEditBox_PaperSummary::GetInputTrayLine(std::u16string& line)
{
    line.clear();
    std::string tray;
    if (!m_data || FAILED(m_data->GetOptionString("InputBin", tray)) || IsAutoTray(tray)) return false;
    std::u16string trayName;
    if (!m_data->GetOptionDisplayNameW("InputBin", tray, trayName)) trayName.clear();
    if (tray == "Bypass") {
        // The bypass line starts with the tray's name instead of the title, and adds the paper
        // type set by the user. With "PS" that type is in "PaperType", otherwise in
        // "BypassPaperType".
        line = trayName + u", " + BypassType(IsSettingEqual(m_data, "PDLKind", "PS") ? "PaperType" : "BypassPaperType");
        return true;
    }
    line = Title(kInputTrayTitle) + u": " + trayName;
    std::u16string loaded;
    if (GetTrayLoadedPaperText(tray, loaded)) line += Bracketed(loaded);
    return true;
}

bool CEditBox_PaperSummary::GetSpecialTrayLine(const std::string& switchFeature, const std::string& trayFeature,
                                               UINT textId, std::u16string& line)
{
    line.clear();
    std::string on;
    // The switch feature decides whether the page is added at all; its tray matters only when the
    // switch is not "Off".
    if (!m_data || FAILED(m_data->GetOptionString(switchFeature, on)) || on == "Off") return false;
    std::string tray;
    line = Title(textId) + u": " + CurrentOptionName(trayFeature, &tray);
    if (tray == "Bypass") {
        // Here the type comes from "BypassPaperType" for each "PDLKind", unlike in the input tray
        // and transparency lines.
        line += u", " + BypassType("BypassPaperType");
    } else if (tray == "Interposer") {
        // For the interposer the type is added only for tab stock, and the loaded paper is not
        // asked for.
        if (IsSettingEqual(m_data, "InterposerPaperType", "TabStock"))
            line += u", " + CurrentOptionName("InterposerPaperType");
    } else {
        std::u16string loaded;
        if (GetTrayLoadedPaperText(tray, loaded)) line += Bracketed(loaded);
    }
    return true;
}

bool CEditBox_PaperSummary::GetTransparencySeparatorLine(std::u16string& line)
{
    line.clear();
    if (!m_data || GetSettingOption(m_data, "SeparatorOptions") == "None") return false;
    line = Title(kTransparencyTitle) + u": ";
    std::string tray;
    const std::u16string trayName = CurrentOptionName("OHPPaperTray", &tray);
    // The automatic choice is described by a plug-in text; the option's own display name is not
    // used.
    if (tray == "Auto") {
        std::u16string automatic;
        if (m_data->GetPlugInString(kTransparencyAutoText, automatic)) line += GetOptionDisplayName(automatic);
    } else if (tray == "Bypass") {
        line += trayName + u", " +
                BypassType(IsSettingEqual(m_data, "PDLKind", "PS") ? "OHPPaperType" : "BypassPaperType");
    } else {
        line += trayName;
        std::u16string loaded;
        if (GetTrayLoadedPaperText(tray, loaded)) line += Bracketed(loaded);
    }
    return true;
}

bool CEditBox_PaperSummary::GetTrayLoadedPaperText(const std::string& tray, std::u16string& text)
{
    text.clear();
    // What lies in a tray is asked for only while the driver can talk to the device. Without that
    // the callers show the tray's name alone.
    if (!IsBidiCommunicationEnabled(m_data) || !m_inputBin) return false;
    std::vector<std::string> trays;
    if (FAILED(m_data->GetOptionNames("InputBin", trays, 0))) return false;
    INT index = -1;
    // The loop condition ends the search at the first match, since `index` is then no longer
    // negative.
    for (size_t i = 0; i < trays.size() && index < 0; ++i)
        if (trays[i] == tray) index = static_cast<INT>(i);
    if (index < 0) return false;
    (void)m_inputBin->SetAndUpdate("InputBin");
    // The count relies on the update of m_inputBin just before it, so this order must hold. A
    // result of 2 leads to "PaperSize_Tray2", "PaperColor_Tray2" and "PaperType_Tray2".
    const std::string number = std::to_string(TrayNumberOf(m_data, *m_inputBin, trays, index));
    std::u16string part;
    if (GetTrayPaperSizeText("PaperSize_Tray" + number, part, m_data, m_duplicates, true)) AppendListed(text, part);
    if (GetTrayPaperColorText("PaperColor_Tray" + number, part, m_data)) AppendListed(text, part);
    if (GetTrayPaperTypeText("PaperType_Tray" + number, part, m_data)) {
        std::string option;
        // The tab number is joined to the type before the comma list is extended, so it stays next
        // to the type.
        if (SUCCEEDED(m_data->GetOptionString("PaperType_Tray" + number, option))) AppendTabSequenceNumber(option, part);
        AppendListed(text, part);
    }
    // False when no part was found, which keeps the callers from adding empty brackets.
    return !text.empty();
}

LRESULT CEditBox_WatermarkSummary::SyncFromFeature(CMsgInfo&)
{
    SubclassWindow();
    if (GetStateFlags() & kFlagRebound) OnBindingChanged();
    if (CDspInfo* info = GetAttachedObject()) info->ReloadValue();
    std::u16string text;
    if (m_data) {
        if (FAILED(m_data->GetOptionW("wmName", text))) text.clear();
        // Without a watermark name the display name of the feature's default option is shown.
        if (text.empty()) {
            std::list<std::string> values;
            if (FAILED(m_data->GetFeatureAttributeString("Watermark", "*DefaultOption:", values)) ||
                values.empty() || !m_data->GetOptionDisplayNameW("Watermark", values.front(), text))
                text.clear();
        } else {
            // This synchronisation can also change the model: a named watermark switches
            // "UniversalEmphasisPrint" off. The test for "None" avoids writing the same value
            // again at each later pass.
            std::string emphasis;
            if (SUCCEEDED(m_data->GetOptionString("UniversalEmphasisPrint", emphasis)) && emphasis != "None")
                m_data->SetOptionString("UniversalEmphasisPrint", "None");
        }
    }
    // Written only when it differs, so an unchanged text causes no redraw.
    if (GetControlWindow() && GetEditText() != text) SetWindowTextW(GetControlWindow(), text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

std::string CEditBox_WatermarkSummary::GetMenuName()
{
    std::u16string libraries;
    UINT id = 0;
    if (m_data && m_dialog && m_data->GetResource("BTN_T006_Watermark", "Resource", libraries, id)) {
        const HWND button = GetDlgItem(m_dialog, static_cast<int>(id));
        // Only a button that exists and is disabled keeps the menu shut; without a button the menu
        // still opens.
        if (button && !IsWindowEnabled(button)) return {};
    }
    return "MN_SelectWatermark";
}

LRESULT CEditBox_ImageShiftSummary::SyncFromFeature(CMsgInfo&)
{
    GetStateFlags();
    // The binding is renewed at every synchronisation here, not just when it is flagged.
    OnBindingChanged();
    std::u16string text;
    if (m_data) {
        // Millimetres hold unless the call below sets this to true.
        bool inches = false;
        (void)ReadInchUnits(m_data, inches);
        const auto displayName = [this](const std::string& feature) {
            std::u16string name;
            if (!m_data->GetFeatureDisplayNameW(feature, name)) name.clear();
            return name;
        };
        std::string position;
        if (SUCCEEDED(m_data->GetOptionString("SpecifyPrintPosition", position))) {
            std::u16string option;
            if (!m_data->GetOptionDisplayNameW("SpecifyPrintPosition", position, option)) option.clear();
            // The trailing break is part of this line, so the shift values start on the next one.
            text += RemoveMnemonic(displayName("PrintPositionTitle")) + u": " + option + u"\r\n";
        }
        std::string adjust;
        // The shifts are shown only for "Adjust"; a shift that cannot be read counts as 0.
        if (SUCCEEDED(m_data->GetOptionString("PrintPosition", adjust)) && adjust == "Adjust") {
            INT x = 0;
            INT y = 0;
            if (FAILED(m_data->GetOptionInt("LeftRightShift", x))) x = 0;
            if (FAILED(m_data->GetOptionInt("UpDownShift", y))) y = 0;
            const std::u16string unit = inches ? u"\"" : u"mm";
            text += displayName("AdjustPrintPosition") + u": X:" + FormatLength(x, inches) + unit + u", Y:" +
                    FormatLength(y, inches) + unit;
        }
    }
    if (const HWND window = GetControlWindow()) SetWindowTextW(window, text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

std::u16string CEditBox_ImageShiftSummary::FormatLength(INT value, bool inches) const
{
    // Inches get one decimal more than millimetres: with m_fractionDigits at 1, millimetres have 1
    // decimal and inches 2.
    const WORD digits = m_fractionDigits + (inches ? 1 : 0);
    const INT64 shown = LengthToShown(value, inches ? kUnitInch : kUnitMillimetre);
    std::u16string out =
        FormatDecimalString(static_cast<INT32>(shown), PowerOfTen(digits), digits, u".", false);
    // A shift that rounds to 0 inches keeps the sign of its direction.
    if (value < 0 && shown == 0) out.insert(0, u"-");
    return out;
}

// --- the paper of a special page ---------------------------------------------------------------

LRESULT CEditBox_SPPaperSummary::SyncFromFeature(CMsgInfo&)
{
    (void)GetStateFlags();
    if (CDspInfo* info = GetAttachedObject()) info->ReloadValue();
    std::u16string text;
    if (m_data) {
        // The box's name selects the group of features to show. A name that is not listed falls
        // through to the first paper's settings.
        const std::string& name = GetName();
        if (name == "EDT_D035_JobSettingReferenceSummary" || name == "EDT_D036_JobSettingReferenceSummary" ||
            name == "EDT_D037_JobSettingReferenceSummary")
            BuildJobPaperSummary(text);
        else if (name == "EDT_D035_BackCoverPaperSummary" || name == "EDT_D039_SPPaperSummary2nd")
            BuildSecondPaperSummary(text);
        else
            BuildFirstPaperSummary(text);
    }
    if (const HWND window = GetControlWindow()) SetWindowTextW(window, text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

std::string CEditBox_SPPaperSummary::GetMenuName()
{
    struct CRow
    {
        const char* box;
        const char* button;
        const char* menu;
    };
    // Each row ties a box to its select button and to the menu that opens in the button's place.
    // Boxes without a row, such as the job setting references, have no menu.
    static constexpr CRow kRows[] = {
        {"EDT_D035_CoverPaperSummary", "BTN_D035_CoverSelectPaper", "MN_CoverSelectPaper"},
        {"EDT_D035_BackCoverPaperSummary", "BTN_D035_BackCoverSelectPaper", "MN_BackCoverSelectPaper"},
        {"EDT_D036_InsertPaperSummary", "BTN_D036_InsertSelectPaper", "MN_InsertSelectPaper"},
        {"EDT_D037_ExceptionPaperSummary", "BTN_D037_ExceptionSelectPaper", "MN_ExceptionSelectPaper"},
    };
    for (const CRow& row : kRows) {
        if (GetName() != row.box) continue;
        std::u16string libraries;
        UINT id = 0;
        if (m_data && m_dialog && m_data->GetResource(row.button, "Resource", libraries, id)) {
            const HWND button = GetDlgItem(m_dialog, static_cast<int>(id));
            // A disabled button closes the menu of its box as well; a button that cannot be found
            // does not.
            if (button && !IsWindowEnabled(button)) return {};
        }
        return row.menu;
    }
    return {};
}

void CEditBox_SPPaperSummary::AppendFeatureLine(const std::string& feature, std::u16string& text)
{
    std::string option;
    // A failed read leaves its part empty but the line is still added, break included. The model
    // is not tested here, so callers must have done so.
    if (FAILED(m_data->GetOptionString(feature, option))) option.clear();
    std::u16string name;
    if (!m_data->GetFeatureDisplayNameW(feature, name)) name.clear();
    std::u16string value;
    if (!m_data->GetOptionDisplayNameW(feature, option, value)) value.clear();
    text += RemoveMnemonic(GetOptionDisplayName(name)) + u": " + value + u"\r\n";
}

bool CEditBox_SPPaperSummary::AppendPaperTypeLine(const std::string& feature, std::u16string& text)
{
    AppendFeatureLine(feature, text);
    std::string option;
    if (FAILED(m_data->GetOptionString(feature, option))) return false;
    const std::u16string suffix = FormatSequenceSuffix(m_data, option);
    if (!suffix.empty()) {
        // AppendFeatureLine has already closed the line, so the suffix goes in before the last
        // break: a line ending in "Tab 1" and a break becomes "Tab 1", suffix, break. Searching
        // from the end leaves the earlier lines alone.
        const size_t end = text.rfind(u"\r\n");
        text.insert(end == std::u16string::npos ? text.size() : end, suffix);
    }
    return true;
}

void CEditBox_SPPaperSummary::BuildPaperSummary(const char* inserter, const char* size, const char* color,
                                                const char* type, std::u16string& text)
{
    std::string exceptionsOpen;
    if (FAILED(m_data->GetOptionString("IsOpenAddExceptionsDialog", exceptionsOpen))) exceptionsOpen.clear();
    ICstHandler* rules = m_data->GetCstHandler();
    const bool hidden = rules && rules->GetFeatureConstraintLevel(inserter) == kCstHide;
    // The inserter's name replaces the paper lines only if three things hold: the feature is not
    // hidden by the constraints, "IsOpenAddExceptionsDialog" reads "False", and the inserter is
    // "On". An unreadable dialog option is an empty text, which differs from "False" and so leads
    // to the paper lines.
    const bool paperLines = hidden || exceptionsOpen != "False" ||
                            !IsSettingEqual(m_data, inserter, "On");
    if (!paperLines) {
        std::u16string name;
        if (!m_data->GetFeatureDisplayNameW(inserter, name)) name.clear();
        text = RemoveMnemonic(GetOptionDisplayName(name));
        return;
    }
    // Each property marked as unchanged drops its line. The same three switches serve the first
    // and the second paper.
    if (!IsSettingEqual(m_data, "SPPaperSizeNoChange", "On")) AppendFeatureLine(size, text);
    if (!IsSettingEqual(m_data, "SPPaperColorNoChange", "On")) AppendFeatureLine(color, text);
    if (!IsSettingEqual(m_data, "SPPaperTypeNoChange", "On")) (void)AppendPaperTypeLine(type, text);
    // Reached with an empty text when all three properties are unchanged; a plug-in text then
    // fills the box. This relies on the caller passing an empty `text`.
    if (text.empty()) {
        std::u16string all;
        if (m_data->GetPlugInString(54210, all)) text = all;
    }
}

void CEditBox_SPPaperSummary::BuildFirstPaperSummary(std::u16string& text)
{
    BuildPaperSummary("SPTray8Inserter", "SPPaperSize", "SPPaperColor", "SPPaperType", text);
}

void CEditBox_SPPaperSummary::BuildSecondPaperSummary(std::u16string& text)
{
    BuildPaperSummary("SPTray8Inserter2nd", "SPPaperSize2nd", "SPPaperColor2nd", "SPPaperType2nd", text);
}

void CEditBox_SPPaperSummary::BuildJobPaperSummary(std::u16string& text)
{
    // The size comes from "PaperSize" only when "FitToNewPage" is "Off", else from
    // "OutputPaperSize". The switches for unchanged properties play no part here, so all three
    // lines appear.
    AppendFeatureLine(IsSettingEqual(m_data, "FitToNewPage", "Off") ? "PaperSize" : "OutputPaperSize", text);
    AppendFeatureLine("PaperColor", text);
    (void)AppendPaperTypeLine("PaperType", text);
}

} // namespace Zqpf
