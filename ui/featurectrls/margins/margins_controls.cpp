/*
 * Runs the controls that edit the margins kept for a set's paper. A spin box is bound to a margin
 * feature whose side depends on the page orientation; on focus loss, on a step and on validation
 * it adds the typed margin to the opposite one held in the model and compares the sum with the
 * paper's extent. The selected set is found in two steps: the option of MarginsEntryList is itself
 * a feature name, and that feature's option is the paper. The paper-size box asks its constraint
 * handler for the set's default margins and writes them to the model before the base class handles
 * the pick. The list box looks up its row texts when they are drawn.
 */
#include "ui/featurectrls/margins/margins_controls.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/base/CToolTip.h"
#include "ui/controls/base/bind_through.h"
#include "ui/controls/display/setting_rules.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/CPaperInfo.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <list>

namespace Zqpf {

namespace {

constexpr const char* kOtherSizes = "MarginsEntry_OtherSize";
constexpr const char* kNotDefined = "NotDefined";
constexpr size_t kSetNameLength = 13; // "MarginsEntry" and the set's digit
constexpr INT kHidden = 10;
// The text of the margin-set list's entry of all other papers.
constexpr UINT kOtherSizesText = 35407;

// One margin message at a time for every margin box: the focus losses its box causes are not
// the user's.
bool g_marginMessageShown = false;

constexpr const char* kLeft = "SPN_D071_MarginsEntry_Left";
constexpr const char* kRight = "SPN_D071_MarginsEntry_Right";
constexpr const char* kTop = "SPN_D071_MarginsEntry_Top";
constexpr const char* kBottom = "SPN_D071_MarginsEntry_Bottom";

} // namespace

// --- the turned names -------------------------------------------------------------------------

std::string CDspInfo_Margins::TurnedName(const std::string& name)
{
    // The turns form a ring (Left, Bottom, Right, Top, Left), so a second turn does not lead back:
    // Left becomes Bottom and then Right. Only a name that has not been turned yet gives the side
    // under the label. The layout entries chosen by the boxes' OwnEntry must agree with this
    // table.
    static constexpr std::pair<const char*, const char*> kTurns[] = {
        {"Bottom", "Right"}, {"Left", "Bottom"}, {"Right", "Top"}, {"Top", "Left"}};
    for (const auto& [side, turned] : kTurns) {
        // The first match returns, so one call never turns a name twice. The side word has to end
        // the name, since whatever follows it is not carried over: "MarginsEntry3_Bottom" is cut
        // before "Bottom" and gets "Right".
        const size_t at = name.find(side);
        if (at != std::string::npos) return name.substr(0, at) + turned;
    }
    return name;
}

bool CDspInfo_Margins::SetAndUpdate(const std::string& name)
{
    m_unturned = name;
    if (IsSettingEqual(m_data, "Orientation", "Portrait")) return CDspInfo_Value::SetAndUpdate(name);
    return CDspInfo_Value::SetAndUpdate(TurnedName(name));
}

const std::u16string& CDspInfo_Margins::GetFeatureDisplayName() const
{
    // The name is looked up on the first call and kept. A failed lookup leaves it empty, so the
    // next call tries again, and without a model the result is an empty string.
    if (m_unturnedName.empty() && m_data && !m_data->GetFeatureDisplayNameW(m_unturned, m_unturnedName))
        m_unturnedName.clear();
    return m_unturnedName;
}

// --- the margin boxes -------------------------------------------------------------------------

CSpinEditBox_PrintMargins::CSpinEditBox_PrintMargins(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                     const std::string& name, std::string home)
    : CSpinEditBox_Decimal(owner, data, dialog, name, 1, 10, true), m_home(std::move(home))
{
}

bool CSpinEditBox_PrintMargins::IsTurned()
{
    // The left box, whose home is "Portrait", is turned on a landscape page; the top box, whose
    // home is "Landscape", is turned on a portrait one. GetPaperExtent and the entry pickers rely
    // on this meaning.
    return !IsSettingEqual(m_data, "Orientation", m_home);
}

bool CSpinEditBox_PrintMargins::InitControl(CToolTip* toolTip)
{
    // A box that already has its display information is left as it is, so a repeated call neither
    // replaces the object nor adds the tool tip again.
    if (GetAttachedObject()) return true;
    SetAttachedObject(std::make_unique<CDspInfo_Margins>(m_data, nullptr));
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    // The display information stays attached even when the feature is unavailable; the caller only
    // learns of it through the false result, after the windows got their default state.
    if (!IsFeatureAvailable()) {
        UpdateDisplayStateDefault();
        return false;
    }
    return true;
}

LRESULT CSpinEditBox_PrintMargins::SyncFromFeature(CMsgInfo&)
{
    CDspInfo* info = GetAttachedObject();
    const BYTE flags = GetStateFlags();
    if (info && (flags & kFlagRebound)) info->SetAndUpdate(GetFeatureName());
    // Without display information nothing counts as changed, yet the update and the subclassing
    // below still run.
    const bool changed = info && info->ReloadValue();
    Update(flags, changed);
    SubclassWindow();
    return 0;
}

// Goes from the layout entry to the feature bound to it and from there to its stored number. A
// missing model, entry or number gives 0, so an opposite side that cannot be read adds nothing to
// the pair.
INT CSpinEditBox_PrintMargins::EntryValue(const char* entry)
{
    std::string feature;
    INT value = 0;
    if (!m_data || !m_data->GetFeature(entry, feature) || FAILED(m_data->GetOptionInt(feature, value)))
        return 0;
    return value;
}

INT CSpinEditBox_PrintMargins::GetOwnValue()
{
    return EntryValue(OwnEntry(IsTurned()));
}

INT64 CSpinEditBox_PrintMargins::GetPairSum()
{
    // Only the opposite side comes from the model; the box's own side is the value last parsed,
    // which need not be stored yet. The parsed value must therefore be current when this is
    // called. The sum is 64 bits wide so that two large margins cannot overflow.
    return INT64{EntryValue(OppositeEntry(IsTurned()))} + ToStoredValue(m_parsedValue);
}

std::unique_ptr<CPaperInfo> CSpinEditBox_PrintMargins::GetEntryPaperInfo()
{
    const std::string paper = GetSettingOption(m_data, GetSettingOption(m_data, "MarginsEntryList"));
    if (paper.empty() || paper == kNotDefined) return nullptr;
    return CPaperInfo::Create(m_data->GetDeviceModelMgr(), paper);
}

INT CSpinEditBox_PrintMargins::GetPrinterMargin()
{
    // The stored margin is only the fallback for when the selected set has no paper information.
    INT64 margin = GetOwnValue();
    if (const std::unique_ptr<CPaperInfo> paper = GetEntryPaperInfo())
        margin = (INT64{PaperMargin(*paper)} + 50) / 100;
    // Tenths of a millimetre become hundredths of an inch, rounded on the magnitude so that
    // negative values round like positive ones. For 50 (5 mm): 50 * 1000 / 254 is 196, and (196 +
    // 5) / 10 gives 20, which is 0.20 inch.
    if (GetUnitKind() == 1) {
        const INT64 magnitude = margin < 0 ? -margin : margin;
        const INT64 inches = (magnitude * 1000 / 254 + 5) / 10;
        margin = margin < 0 ? -inches : inches;
    }
    return static_cast<INT>(margin);
}

INT64 CSpinEditBox_PrintMargins::GetPaperExtent(const std::string& paper)
{
    const std::unique_ptr<CPaperInfo> info = CPaperInfo::Create(m_data->GetDeviceModelMgr(), paper);
    if (!info) return 0;
    // An unturned box edits the paper's left or right side, so its pair lies across the width; a
    // turned one edits top or bottom, across the length. Adding 50 before dividing by 100 rounds
    // to the margins' unit: a width of 210000 becomes 2100.
    return (INT64{IsTurned() ? info->GetLength() : info->GetWidth()} + 50) / 100;
}

bool CSpinEditBox_PrintMargins::IsPairTooLarge()
{
    const std::string entry = GetSettingOption(m_data, "MarginsEntryList");
    // This entry has no single paper to measure against, so it is let through before any paper is
    // looked up.
    if (entry == kOtherSizes) return false;
    const std::string paper = GetSettingOption(m_data, entry);
    if (paper == kNotDefined) return false;
    // Equality already counts as too large: on a paper 2100 wide with an opposite margin of 1000,
    // 1100 is refused and 1099 is accepted.
    return GetPairSum() >= GetPaperExtent(paper);
}

void CSpinEditBox_PrintMargins::ShowMarginMessage()
{
    if (m_data) (void)CCstMessage_50(*m_data, MessageLibraries(), m_dialog).Show();
}

void CSpinEditBox_PrintMargins::ShowValue(INT32 shown)
{
    // The value passed in is ignored while margins are not specified, so every caller ends up
    // showing the printer's margin, or 0, without having to check the setting.
    if (IsSettingEqual(m_data, "SpecifyMargins", "Off"))
        shown = IsSettingEqual(m_data, "Margins", "None") ? 0 : GetPrinterMargin();
    const std::u16string text = FormatValue(shown);
    if (!m_dialog) return;
    SetDlgItemTextW(m_dialog, GetControlId(), text.c_str());
    // Equal start and end positions select nothing and put the caret behind the last character.
    if (const HWND box = GetControlWindow())
        SendMessageW(box, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
}

void CSpinEditBox_PrintMargins::UpdateDisplayStateDefault()
{
    if (!IsSettingEqual(m_data, "SpecifyMargins", "Off")) {
        CSpinEditBox_Decimal::UpdateDisplayStateDefault();
        return;
    }
    // The edit box, its title and its spin buttons are treated alike: visible but not usable.
    // Windows that do not exist are skipped.
    for (const HWND window :
         {GetControlWindow(), GetTitleWindow(), m_dialog ? GetDlgItem(m_dialog, GetBuddyId()) : nullptr}) {
        if (!window) continue;
        ShowWindow(window, SW_SHOW);
        EnableWindow(window, FALSE);
    }
}

LRESULT CSpinEditBox_PrintMargins::OnKillFocus(CMsgInfo& message)
{
    // Showing the message moves the focus and so brings further focus losses here; without this
    // return they would be checked again and could open a second message.
    if (g_marginMessageShown) return 1;
    if (IsSettingEqual(m_data, "SpecifyMargins", "Off")) return 0;
    CDspInfo* info = GetAttachedObject();
    // This check comes before the pair check because the pair sum uses the parsed value, which
    // means something only for valid text.
    if (IsInvalidValue(GetEditText())) {
        if (ShouldReportError(&message)) {
            ShowRangeError();
            // Text that is no valid value is replaced by the stored value, converted to the unit
            // on display, before the focus returns to the box.
            if (info) SetEditText(FormatValue(static_cast<INT32>(ToShownValue(info->GetValue()))));
            if (GetControlWindow()) SetFocus(GetControlWindow());
        }
    } else if (IsPairTooLarge() && ShouldReportError(&message)) {
        // The edit is undone before the message opens, so the box already shows the earlier text
        // behind it. The text is then parsed again, with the result dropped, because the base
        // handler called at the end must not work with the refused value.
        if (GetControlWindow()) SendMessageW(GetControlWindow(), EM_UNDO, 0, 0);
        (void)IsInvalidValue(GetEditText());
        g_marginMessageShown = true;
        ShowMarginMessage();
        g_marginMessageShown = false;
        if (GetControlWindow()) SetFocus(GetControlWindow());
    }
    return CSpinEditBox_Decimal::OnKillFocus(message);
}

LRESULT CSpinEditBox_PrintMargins::OnDeltaPos(CMsgInfo& message)
{
    const auto* spin = reinterpret_cast<const NMUPDOWN*>(message.lParam);
    if (!spin) return 0;
    const HWND focus = GetFocus();
    // A step counts only while the focus is in the edit box or on its spin buttons; otherwise it
    // is dropped and the margin stays as it is.
    if (!focus || (focus != GetControlWindow() && !(m_dialog && focus == GetDlgItem(m_dialog, GetBuddyId()))))
        return 0;
    if (StepValue(message, spin->iDelta) == 0) return 0;
    // The pair is measured after the step was taken, and the step is not taken back: going from
    // 1099 to 1100 beside an opposite 1000 on a 2100 wide paper shows the message and keeps 1100.
    if (IsPairTooLarge()) {
        // The message takes the focus from the box, so the validating mark is held for exactly as
        // long as the message is open.
        m_validating = true;
        ShowMarginMessage();
        m_validating = false;
    }
    return 1;
}

bool CSpinEditBox_PrintMargins::Validate()
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return true;
    const INT state = info->GetDisplayState();
    if (state == 0 || state == 7 || state == 8) {
        const bool valid = !IsInvalidValue(GetEditText());
        // The outcome is kept in variables because the text is replaced below before the fitting
        // message is chosen. The pair is measured only for valid text.
        const bool tooLarge = valid && IsPairTooLarge();
        if (!valid || tooLarge) {
            SetEditText(FormatValue(static_cast<INT32>(ToShownValue(info->GetValue()))));
            if (GetControlWindow()) SetFocus(GetControlWindow());
            m_validating = true;
            if (tooLarge)
                ShowMarginMessage();
            else
                ShowRangeError();
            m_validating = false;
            return false;
        }
    }
    info->SetValue(ParsedAsStored());
    // The display information takes the parsed value either way, but it is applied only while
    // margins are specified.
    if (IsSettingEqual(m_data, "SpecifyMargins", "On")) info->ApplyValue();
    return true;
}

INT32 CSpinEditBox_MarginLeft::PaperMargin(const CPaperInfo& paper)
{
    return paper.GetLeftMargin();
}
// Agrees with TurnedName: on a landscape page the name "Margins_Left" is bound to
// "Margins_Bottom", and the turned entry here is the bottom one. If the two disagreed, the box
// would edit one side and measure another.
const char* CSpinEditBox_MarginLeft::OwnEntry(bool turned)
{
    return turned ? kBottom : kLeft;
}
const char* CSpinEditBox_MarginLeft::OppositeEntry(bool turned)
{
    return turned ? kTop : kRight;
}

INT32 CSpinEditBox_MarginRight::PaperMargin(const CPaperInfo& paper)
{
    return paper.GetRightMargin();
}
const char* CSpinEditBox_MarginRight::OwnEntry(bool turned)
{
    return turned ? kTop : kRight;
}
const char* CSpinEditBox_MarginRight::OppositeEntry(bool turned)
{
    return turned ? kBottom : kLeft;
}

INT32 CSpinEditBox_MarginTop::PaperMargin(const CPaperInfo& paper)
{
    return paper.GetTopMargin();
}
const char* CSpinEditBox_MarginTop::OwnEntry(bool turned)
{
    // For the top and bottom boxes "turned" means a portrait page, so the turned entry is the one
    // that matches the label, the reverse of the left and right boxes.
    return turned ? kTop : kLeft;
}
const char* CSpinEditBox_MarginTop::OppositeEntry(bool turned)
{
    return turned ? kBottom : kRight;
}

INT32 CSpinEditBox_MarginBottom::PaperMargin(const CPaperInfo& paper)
{
    return paper.GetBottomMargin();
}
const char* CSpinEditBox_MarginBottom::OwnEntry(bool turned)
{
    return turned ? kBottom : kRight;
}
const char* CSpinEditBox_MarginBottom::OppositeEntry(bool turned)
{
    return turned ? kTop : kLeft;
}

// --- the paper of a set -----------------------------------------------------------------------

bool CCstHandler_PrintMarginsPaperSize::IsDifferent(const std::string& feature, const std::string& value)
{
    return GetSettingOption(m_data, feature) != value;
}

bool CCstHandler_PrintMarginsPaperSize::GetOptionConstraints(PVOID reserved1, INT reserved2,
                                                             const char* feature, CCstOptionsInfo* options)
{
    if (!CCstHandler_Override::GetOptionConstraints(reserved1, reserved2, feature, options)) return false;
    if (!options) return true;
    // Each of the six sets other than the one being edited hides its paper. "NotDefined" is never
    // hidden, since several sets may be unused at once. Without a feature name no set counts as
    // the edited one, and the papers of all sets in use are hidden.
    for (int set = 1; set <= 6; ++set) {
        const std::string other = "MarginsEntry" + std::to_string(set) + "_PaperSize";
        const std::string value = GetSettingOption(m_data, other);
        if ((feature && other == feature) || value == kNotDefined) continue;
        options->Add(value, kHidden, "");
    }
    return true;
}

bool CCstHandler_PrintMarginsPaperSize::CheckOption(PVOID reserved1, INT reserved2, const char* feature,
                                                    const char* option, CWhyCstInfo* why, bool reset)
{
    if (!CCstHandler_Override::CheckOption(reserved1, reserved2, feature, option, why, reset)) return false;
    // Only a real change is recorded, with the feature and its new option as the cause; checking
    // the paper the set already has leaves the result untouched.
    if (why && feature && option && IsDifferent(feature, option)) {
        why->SetAction(1);
        why->AddCause(feature, option, 0);
    }
    return true;
}

bool CCstHandler_PrintMarginsPaperSize::ChangeOption(PVOID reserved1, INT reserved2, const char* feature,
                                                     const char* option, CFinalSolutionsInfo* solutions)
{
    if (!CCstHandler_Override::ChangeOption(reserved1, reserved2, feature, option, solutions)) return false;
    // Picking the paper the set already has must not reset margins the user has set, so the sides
    // are added only for a different paper.
    if (!feature || !option || !solutions || !IsDifferent(feature, option)) return true;
    const std::string base = std::string(feature).substr(0, kSetNameLength);
    // Both loops go through the sides in this order, because the defaults are collected in one
    // list and handed out by position. Defaults of 10, 11, 12 and 13 end up as left, right, top
    // and bottom.
    static constexpr const char* kSides[] = {"_Left", "_Right", "_Top", "_Bottom"};
    std::list<std::string> values;
    for (const char* side : kSides)
        (void)m_data->GetFeatureAttributeString(base + side, "*DefaultOption:", values);
    // A side without a default keeps its margin.
    auto value = values.begin();
    for (const char* side : kSides) {
        if (value == values.end()) break;
        solutions->SetSolution(base + side, *value++);
    }
    return true;
}

CComboBox_MarginsPaperSize::~CComboBox_MarginsPaperSize()
{
    // The display information that borrows the handler goes first.
    SetAttachedObject(nullptr);
}

bool CComboBox_MarginsPaperSize::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    // The handler is passed along with the result of the base class's set-up. Nothing else here
    // sets it, and OnSelChange leaves the margins alone while it is null.
    return BindThroughHandler(*this, m_data, m_handler, CComboBox::InitControl(toolTip));
}

LRESULT CComboBox_MarginsPaperSize::OnSelChange(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    // When any of these conditions fails, the pick is left entirely to the base class, which runs
    // on every path.
    if (info && m_handler && m_dialog && info->GetOption(info->GetSelectedIndex()) != kNotDefined) {
        const LRESULT row = SendDlgItemMessageW(m_dialog, GetControlId(), CB_GETCURSEL, 0, 0);
        if (row >= 0) {
            // Hidden papers have no row, so a row number is not an option index. With the options
            // NotDefined, A4 and A5 and A4 hidden, row 1 is A5, whose index is 2.
            const INT picked = info->VisibleToIndex(static_cast<INT>(row));
            CFinalSolutionsInfo solutions;
            // This has to run while the model still holds the old paper. Once the new one is
            // stored, the handler sees no difference and adds no margins.
            if (m_handler->ChangeOption(nullptr, 0, info->GetFeatureName().c_str(),
                                        info->GetOption(picked).c_str(), &solutions))
                for (const CSolution& solution : solutions.GetSolutions())
                    (void)m_data->SetOptionString(solution.feature, solution.option);
        }
    }
    return CComboBox::OnSelChange(message);
}

// --- margin-set list ------------------------------------------------------------------------

CListBox_MarginsEntry::~CListBox_MarginsEntry() = default;

LRESULT CListBox_MarginsEntry::SyncFromFeature(CMsgInfo& message)
{
    const LRESULT result = CListBox::SyncFromFeature(message);
    if (const HWND list = GetControlWindow()) InvalidateRect(list, nullptr, TRUE);
    return result;
}

std::u16string CListBox_MarginsEntry::RowText(const std::string& option)
{
    std::u16string text;
    if (!m_data) return text;
    if (option == kOtherSizes) {
        (void)m_data->LoadString(MessageLibraries(), kOtherSizesText, text);
        return text;
    }
    std::string paper;
    // A paper that cannot be read is treated as an empty name, not as an unused set; it then finds
    // no display name and the row stays blank.
    if (FAILED(m_data->GetOptionString(option, paper))) paper.clear();
    if (paper != kNotDefined) {
        std::list<std::string> names;
        if (SUCCEEDED(m_data->GetOptionAttributeString("PaperSize", paper, "DisplayNameBase", names)) &&
            !names.empty())
            text = Utf8ToWString(names.front());
        return text;
    }
    (void)m_data->GetOptionDisplayNameW(kOtherSizes, kNotDefined, text);
    return text;
}

void CListBox_MarginsEntry::DrawItemText(DRAWITEMSTRUCT& item, INT option)
{
    // Rows are drawn only while the list is bound (CListBox::OnDrawItem).
    if (const CDspInfo* info = GetAttachedObject()) DrawRowText(item, RowText(info->GetOption(option)));
}

} // namespace Zqpf
