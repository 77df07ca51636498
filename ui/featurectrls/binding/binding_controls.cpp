/*
 * Builds the perfect-binding part of the print settings sheet: rules, controls, cut picture and
 * summary. Registration ties dialog control names to makers; InitControl then wraps the data
 * manager's constraint handler in one that adds a rule and binds the control's feature through it.
 * User actions go through that binding or straight into the data manager, the state these classes
 * share. The picture and the summary keep no copy of the settings but read them back when they
 * need them. A control's handler has to exist before it is bound, and the size boxes compare old
 * and new values around the base class's work.
 */
#include "ui/featurectrls/binding/binding_controls.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/lists/option_rows.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/ddm/unit_value.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/features/option_checks.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/paper_checks.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <algorithm>
#include <list>
#include <stdexcept>

namespace Zqpf {

namespace {

// The first two are values of a conflict record's action; kActionDimOut is compared with a
// feature's constraint level when the summary picks its text colour.
constexpr INT kActionSelectionChange = 3;
constexpr INT kActionSilentChange = 1;
constexpr INT kActionDimOut = 9;
constexpr UINT kStrMillimetres = 13093;
constexpr UINT kStrInches = 13094;

std::u16string Libraries(IDataMgr* data)
{
    std::u16string libraries;
    // A failed lookup may have left something in the string, so it is cleared; callers get either
    // the library or an empty string.
    if (data && !data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

// Makes `control`'s display information again, for its entry's feature, through `handler`.
void BindThrough(CCtrlBase& control, IDataMgr* data, ICstHandler* handler)
{
    // A failed lookup, or no data manager, binds an empty feature name rather than a half-filled
    // one. The handler goes in as a bare pointer, while the control keeps ownership in its
    // m_handler.
    std::string feature;
    if (!data || !data->GetFeature(control.GetName(), feature)) feature.clear();
    control.SetAttachedObject(CDspInfo::Create(data, feature, handler));
}

} // namespace

// Enable switches and their amounts are both listed, so a reset also puts the switches back. The
// count is repeated in the header and has to match; a list shorter than its bound would end in
// null pointers, which the loop in ChangeOption would pass on as feature names.
const char* const kCutMethodResetFeatures[16] = {
    "EnableFinishingSizeShift",      "FinishingSizeShift_HeadTail", "FinishingSizeShift_Fore",
    "EnableImagePositionShift",      "ImagePositionShift_Height",   "ImagePositionShift_Width",
    "EnableTrimAngleShift_HeadTail", "EnableTrimAngleShift_Fore",   "TrimAngleShift_Head",
    "TrimAngleShift_Tail",           "TrimAngleShift_Fore",         "EnableTrimPositionShift",
    "TrimPositionShift_HeadTail",    "EnableCoverPositionShift",    "CoverPositionShift_Vertical",
    "CoverPositionShift_Horizontal"};

// ---------------------------------------------------------------------------------------------
// Switching perfect binding on

CCstHandler_EnablePerfectBinding::CCstHandler_EnablePerfectBinding(ICstHandler* handler, IDataMgr* data)
    : CCstHandler_Override(handler), m_data(data)
{
}

CCstHandler_EnablePerfectBinding::~CCstHandler_EnablePerfectBinding() = default;

bool CCstHandler_EnablePerfectBinding::CheckOptionAndReset(PVOID reserved1, INT reserved2,
                                                           const char* feature, const char* option,
                                                           CWhyCstInfo* why)
{
    // The wrapped check runs first because the warning case is judged from the action and causes
    // in the record. When it answers false, the record is left as it stands.
    if (!CCstHandler_Override::CheckOptionAndReset(reserved1, reserved2, feature, option, why)) return false;
    // The text has to be the same string that
    // CCstMessageCreator_EnablePerfectBinding::CreateMessage tests for, otherwise message 118
    // would not be made.
    if (why && IsDuplexWarningCase(*why)) why->SetText("WARNING_118");
    return false;
}

bool CCstHandler_EnablePerfectBinding::IsDuplexWarningCase(const CWhyCstInfo& why) const
{
    // The count is tested before the entries, so a conflict with one more or one fewer cause keeps
    // its ordinary message.
    if (why.GetAction() != kActionSelectionChange || why.GetCauses().size() != 3) return false;
    bool pdl = false, duplex = false, option = false;
    for (const CCstEntry& cause : why.GetCauses()) {
        if (cause.feature == "PDLKind" && cause.option == "KVL")
            pdl = true;
        else if (cause.feature == "Duplex" && cause.option == "None")
            duplex = true;
        else if (cause.feature == "DuplexOption" && cause.option == "True")
            option = true;
        else
            return false;
    }
    // Three causes can still include a duplicate: "PDLKind" "KVL" twice plus "Duplex" "None"
    // passes the loop, but option stays false and the answer is false.
    return pdl && duplex && option;
}

CCstMessageCreator_EnablePerfectBinding::~CCstMessageCreator_EnablePerfectBinding() = default;

// Replaces one message id and leaves the others to the base class, so ordinary conflicts raised
// from the check box look as they do elsewhere.
std::unique_ptr<CCstMessage> CCstMessageCreator_EnablePerfectBinding::CreateMessage(INT kind,
                                                                                    const std::string& id)
{
    if (id == "WARNING_118") return Make<CCstMessage_118>();
    return CCstMessageCreator::CreateMessage(kind, id);
}

CCheckBox_PerfectBinding::~CCheckBox_PerfectBinding() = default;

bool CCheckBox_PerfectBinding::InitControl(CToolTip* toolTip)
{
    // The attached object doubles as the mark that the control is already set up; a repeated call
    // must not replace the handler that the binding uses.
    if (GetAttachedObject()) return true;
    // Made before BindThrough, which takes the pointer. Without a data manager the handler stays
    // null and the binding is made with a null handler.
    if (m_data)
        m_handler = std::make_unique<CCstHandler_EnablePerfectBinding>(m_data->GetCstHandler(), m_data);
    BindThrough(*this, m_data, m_handler.get());
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    // An unavailable feature hides the box and reports failure, though the binding made above
    // stays attached.
    if (!IsFeatureAvailable()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

LRESULT CCheckBox_PerfectBinding::OnCommand(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    // Lives on the stack for this one command, so it serves just the messages that SelectIndex
    // raises below.
    CCstMessageCreator_EnablePerfectBinding messages(*m_data, Libraries(m_data), m_dialog);
    // The new state is read from the window itself, not from the message.
    const bool checked = IsDlgButtonChecked(m_dialog, GetControlId()) == BST_CHECKED;
    // The option for the box's state is turned into a count of visible options first; SelectIndex
    // gets that count, not the raw option index.
    info->SelectIndex(&messages, info->CountVisible(OptionForState(checked)));
    // Sent whatever SelectIndex answered, since its result is not looked at.
    PostSettingsChanged(message);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Cut method

CCstHandler_CutMethod::CCstHandler_CutMethod(ICstHandler* handler, IDataMgr* data)
    : CCstHandler_Override(handler), m_data(data)
{
}

CCstHandler_CutMethod::~CCstHandler_CutMethod() = default;

// Compares with the option stored at the moment of the call, so choosing the current cut method
// again is no change and triggers no reset.
bool CCstHandler_CutMethod::IsCutMethodChange(const std::string& feature, const std::string& option) const
{
    return feature == "CutMethod" && option != GetSettingOption(m_data, "CutMethod");
}

bool CCstHandler_CutMethod::CheckOption(PVOID reserved1, INT reserved2, const char* feature,
                                        const char* option, CWhyCstInfo* why, bool reset)
{
    if (!CCstHandler_Override::CheckOption(reserved1, reserved2, feature, option, why, reset)) return false;
    // Raises the action but does not lower it: 0 becomes 1, while a selection change (3) keeps its
    // value and the handling that goes with it.
    if (why && feature && option && IsCutMethodChange(feature, option) &&
        why->GetAction() < kActionSilentChange)
        why->SetAction(kActionSilentChange);
    return true;
}

bool CCstHandler_CutMethod::ChangeOption(PVOID reserved1, INT reserved2, const char* feature,
                                         const char* option, CFinalSolutionsInfo* solutions)
{
    // The base class goes first so that solutions it adds are seen by the search below. If it
    // refuses the change, no defaults are added.
    if (!CCstHandler_Override::ChangeOption(reserved1, reserved2, feature, option, solutions)) return false;
    bool cut = feature && option && IsCutMethodChange(feature, option);
    // The cut method can also change indirectly, for example when a new paper size brings a
    // "CutMethod" solution with it. Solutions are searched just when the direct change was not one
    // already.
    if (!cut && solutions)
        for (const CSolution& solution : solutions->GetSolutions())
            if (IsCutMethodChange(solution.feature, solution.option)) {
                // Noting the find and leaving the loop keeps SetSolution out of the iteration;
                // adding entries while walking the same collection could invalidate the iterators.
                cut = true;
                break;
            }
    // Without a cut change, a solutions record or a data manager there is nothing to reset, yet
    // the option change itself succeeded, hence true.
    if (!cut || !solutions || !m_data) return true;
    for (const char* reset : kCutMethodResetFeatures) {
        std::list<std::string> values;
        // A feature that has no default, or whose default cannot be read, is skipped and gets no
        // solution from here. With several values the first one counts.
        if (SUCCEEDED(m_data->GetFeatureAttributeString(reset, "*DefaultOption:", values)) && !values.empty())
            solutions->SetSolution(reset, values.front());
    }
    return true;
}

CComboBox_PerfectBindingPaperSize::~CComboBox_PerfectBindingPaperSize() = default;

// The paper boxes use the cut-method rules as well, because a new paper can bring a "CutMethod"
// change among its solutions, and the shift settings must then return to their defaults.
bool CComboBox_PerfectBindingPaperSize::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    if (!CComboBox::InitControl(toolTip)) return false;
    if (m_data) m_handler = std::make_unique<CCstHandler_CutMethod>(m_data->GetCstHandler(), m_data);
    // Comes after the base set-up so that the attached object left on the box is the one that uses
    // this handler.
    BindThrough(*this, m_data, m_handler.get());
    return true;
}

LRESULT CComboBox_PerfectBindingPaperSize::OnSelChange(CMsgInfo& message)
{
    // Written before the base class handles the selection, so rules that run during the change can
    // already see which paper setting the user is working on.
    if (m_data) m_data->SetOptionString("CenterPaperSize", GetFeatureName());
    return CComboBox::OnSelChange(message);
}

CComboBox_CutMethod::~CComboBox_CutMethod() = default;

bool CComboBox_CutMethod::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    if (!CComboBox::InitControl(toolTip)) return false;
    // Here the direct test in CCstHandler_CutMethod applies: the box's own feature is the one that
    // changes.
    if (m_data) m_handler = std::make_unique<CCstHandler_CutMethod>(m_data->GetCstHandler(), m_data);
    BindThrough(*this, m_data, m_handler.get());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Numbers

int CSpinEditBox_PerfectBinding::GetUnitKind()
{
    // Read afresh at each call, so a box follows a change of the unit setting without being told.
    return GetSettingOption(m_data, "PerfectBindingUnits") == "Inches" ? 1 : 0;
}

// Passes the same 1, 10 and true as MakeShift, so the size boxes and the shift boxes are set up
// alike.
CSpinEditBox_FinishingSize::CSpinEditBox_FinishingSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                       const std::string& name, bool lengthBox)
    : CSpinEditBox_PerfectBinding(owner, data, dialog, name, 1, 10, true), m_lengthBox(lengthBox)
{
}

// Writes straight to the data manager, not through the constraint rules. "FinishingSize" is left
// alone if it is already "SpecifySize", but "CenterPaperSize" is set each time, as the paper boxes
// do for their own feature.
void CSpinEditBox_FinishingSize::SwitchToSpecifiedSize()
{
    if (!m_data) return;
    if (GetSettingOption(m_data, "FinishingSize") != "SpecifySize")
        m_data->SetOptionString("FinishingSize", "SpecifySize");
    m_data->SetOptionString("CenterPaperSize", "FinishingSize");
}

// Copies the chosen paper's dimension into the box's number before the base class shows it, so
// picking a named size updates both boxes. If the option has no two readable dimensions, the
// stored number stays as it was.
LRESULT CSpinEditBox_FinishingSize::SyncFromFeature(CMsgInfo& message)
{
    const std::string size = GetSettingOption(m_data, "FinishingSize");
    std::list<std::string> values;
    if (m_data && !size.empty() &&
        SUCCEEDED(m_data->GetOptionAttributeString("FinishingSize", size, "PaperDimension", values)) &&
        values.size() >= 2) {
        INT first = 0, second = 0;
        // Both dimensions have to parse, even though each box uses just one of them.
        if (StrToInt(values.front().c_str(), &first) &&
            StrToInt(std::next(values.begin())->c_str(), &second)) {
            // The first value is the width and the second the length. Dividing by 100 turns
            // thousandths of a millimetre into the stored tenths, and the cast drops the rest:
            // 297045 gives 2970, which is 297.0 mm.
            if (m_lengthBox)
                m_data->SetOptionInt("FinishingSizeLength", static_cast<INT>(second / 100.0));
            else
                m_data->SetOptionInt("FinishingSizeWidth", static_cast<INT>(first / 100.0));
        }
    }
    return CSpinEditBox_PerfectBinding::SyncFromFeature(message);
}

LRESULT CSpinEditBox_FinishingSize::OnDeltaPos(CMsgInfo& message)
{
    INT before = 0, after = 0;
    // Taken before the base class steps the number, so that a step which leaves the value where it
    // was does not turn a named paper into a size of its own.
    const bool read = m_data && SUCCEEDED(m_data->GetOptionInt(GetFeatureName(), before));
    CSpinEditBox_PerfectBinding::OnDeltaPos(message);
    if (read && SUCCEEDED(m_data->GetOptionInt(GetFeatureName(), after)) && after != before)
        SwitchToSpecifiedSize();
    return 1;
}

LRESULT CSpinEditBox_FinishingSize::OnKillFocus(CMsgInfo& message)
{
    std::u16string text = GetEditText();
    // Text that is not a valid number does not switch the size; the base class deals with it
    // below.
    if (!IsInvalidValue(text)) {
        const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
        while (!text.empty() && blank(text.front())) text.erase(text.begin());
        while (!text.empty() && blank(text.back())) text.pop_back();
        // Merely leaving the box must not switch the size, so the trimmed text is compared with
        // the stored value formatted the same way. This has to precede the base call, after which
        // the stored value may already match the text.
        if (text != FormatValue(StoredAsShown())) SwitchToSpecifiedSize();
    }
    return CSpinEditBox_PerfectBinding::OnKillFocus(message);
}

CSpinEditBox_FinishingSizeLength::CSpinEditBox_FinishingSizeLength(CSystemUIInfo* owner, IDataMgr* data,
                                                                   HWND dialog, const std::string& name)
    : CSpinEditBox_FinishingSize(owner, data, dialog, name, true)
{
}

CSpinEditBox_FinishingSizeWidth::CSpinEditBox_FinishingSizeWidth(CSystemUIInfo* owner, IDataMgr* data,
                                                                 HWND dialog, const std::string& name)
    : CSpinEditBox_FinishingSize(owner, data, dialog, name, false)
{
}

// ---------------------------------------------------------------------------------------------
// The cut picture

bool CBitmapCtrl_CutMethod::NeedsRedraw(bool, bool)
{
    // The flags tell of this control's own state and value, but the picture also depends on the
    // binding position and, for "Auto", on two paper sizes, so it is redrawn regardless.
    return true;
}

INT CBitmapCtrl_CutMethod::GetCutBitmapId(INT binding, INT cut)
{
    // Rows are the binding index, columns the cut index: binding 1 with cut 2 gives 28484. The ids
    // jump after the first one, so they are looked up and not calculated.
    static constexpr INT kIds[3][3] = {{28469, 28480, 28481}, {28482, 28483, 28484}, {28485, 28486, 28487}};
    if (binding < 0 || binding > 2 || cut < 0 || cut > 2) return 28469;
    return kIds[binding][cut];
}

INT CBitmapCtrl_CutMethod::GetBitmapId()
{
    const std::string binding = GetSettingOption(m_data, "BindingPosition");
    // "TopBind" is row 1 and "RightBind" row 2; other values, including an unreadable setting,
    // fall to row 0.
    const INT bindingIndex = binding == "TopBind" ? 1 : binding == "RightBind" ? 2 : 0;
    std::string cut = GetSettingOption(m_data, "CutMethod");
    // Each of the three steps has to succeed. If a paper has no dimensions or no mode results, cut
    // stays "Auto" and ends in column 0 below.
    if (cut == "Auto" && m_data) {
        IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
        INT bodyShort = 0, bodyLong = 0, finishingShort = 0, finishingLong = 0;
        std::string resolved;
        if (GetPaperDimension(model, "BodyPaperSize", bodyShort, bodyLong) &&
            GetPaperDimension(model, "FinishingSize", finishingShort, finishingLong) &&
            GetFullBleedMode(bodyShort, bodyLong, finishingShort, finishingLong, resolved))
            cut = resolved;
    }
    INT cutIndex = 0;
    // Two spellings of each cut share a column, since cut holds either the setting's option or the
    // mode worked out above. "RightBind" with "FULLBLEED" gives row 2, column 2: 28487.
    if (cut == "FACE" || cut == "CutMinForeEdge")
        cutIndex = 1;
    else if (cut == "FULLBLEED" || cut == "CutMinThreeEdges")
        cutIndex = 2;
    return GetCutBitmapId(bindingIndex, cutIndex);
}

// ---------------------------------------------------------------------------------------------
// The summary

namespace {

bool IsLengthFeature(const std::string& feature)
{
    // Decides how GetLine shows a value. A length missing from this list would be looked up as an
    // option name and not formatted with its unit.
    static const char* const kLengths[] = {
        "FinishingSizeWidth",         "FinishingSizeLength",         "FinishingSizeShift_HeadTail",
        "FinishingSizeShift_Fore",    "ImagePositionShift_Height",   "ImagePositionShift_Width",
        "TrimAngleShift_Head",        "TrimAngleShift_Tail",         "TrimAngleShift_Fore",
        "TrimPositionShift_HeadTail", "CoverPositionShift_Vertical", "CoverPositionShift_Horizontal"};
    return std::find_if(std::begin(kLengths), std::end(kLengths),
                        [&](const char* name) { return feature == name; }) != std::end(kLengths);
}

// A decimal or "0x" hexadecimal integer.
bool ParseInteger(const std::string& text, INT& value)
{
    // At least one character has to follow the prefix; a bare "0x" goes to StrToInt.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        try {
            size_t used = 0;
            const long long parsed = std::stoll(text.substr(2), &used, 16);
            // stoll stops at the first character it cannot use, so the count check refuses "0x1G",
            // and the bound refuses "0xFFFFFFFF". "0x1F" gives 31.
            if (used != text.size() - 2 || parsed > 0x7FFFFFFFLL) return false;
            value = static_cast<INT>(parsed);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    return StrToInt(text.c_str(), &value);
}

} // namespace

std::u16string FormatPerfectBindingLength(IDataMgr* data, INT tenths, const std::string& units)
{
    // Widened before the sign is dropped, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const INT64 magnitude = tenths < 0 ? -static_cast<INT64>(tenths) : static_cast<INT64>(tenths);
    CUnitValue value;
    value.separator = '.';
    value.round = true;
    // Thousandths of a millimetre and hundred-thousandths of an inch, in 64 bits: a length past
    // 2.1 mm already overflows 32-bit intermediate products.
    const INT64 thousandths = magnitude * 100;
    // One inch is 254 tenths: 25400 thousandths, times 1000000, divided by 254000, gives exactly
    // 100000. The largest possible input reaches about 2.1e17 before the division, which fits in
    // 64 bits.
    const INT64 inches = thousandths * 1000000 / 254000;
    std::u16string number;
    UINT label = 0;
    int digits = 0, kind = 0;
    if (units == "Millimeter") {
        digits = 1;
        kind = kUnitMillimetres;
        label = kStrMillimetres;
    } else if (units == "Inches") {
        digits = 2;
        kind = kUnitInches;
        label = kStrInches;
    }
    // Both fields of CUnitValue are 32 bits wide, so a larger length is left without a number
    // instead of being wrapped. An unknown unit has label 0 and skips the formatting too.
    if (label && thousandths <= 0xFFFFFFFFLL && inches <= 0xFFFFFFFFLL) {
        value.millimetres = static_cast<UINT32>(thousandths);
        value.inches = static_cast<UINT32>(inches);
        WCHAR text[kUnitTextSize] = {};
        try {
            if (FormatUnitValue(value, text, digits, kind)) number = text;
        } catch (const std::invalid_argument&) {
            number.clear();
        }
    }
    std::u16string unit;
    if (label && data) data->GetPlugInString(label, unit);
    // The magnitude was formatted without its sign, so the minus is put back here.
    return (tenths < 0 ? u"-" : u"") + number + u" " + unit;
}

LRESULT CListBox_PB_Summary::OnCommand(CMsgInfo&)
{
    return 0;
}

std::u16string CListBox_PB_Summary::GetLine(INT option)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return {};
    // The options of the list's own feature are themselves names of settings; row is used below as
    // a feature name.
    const std::string row = info->GetOption(option);
    std::u16string label;
    m_data->GetOptionDisplayNameW(GetFeatureName(), row, label);
    label = RemoveMnemonic(label);
    // The display name may be a pattern with a place for the value; what comes from "%s" on is
    // dropped, since the value is appended at the end.
    if (const size_t at = label.find(u"%s"); at != std::u16string::npos) label.resize(at);
    label = RemoveNewLines(label);
    std::string current;
    if (FAILED(m_data->GetOptionString(row, current))) return label;
    std::u16string value;
    if (IsLengthFeature(row)) {
        INT tenths = 0;
        // A stored text that is no integer is shown as a length of zero.
        if (!ParseInteger(current, tenths)) tenths = 0;
        value = FormatPerfectBindingLength(m_data, tenths, GetSettingOption(m_data, "PerfectBindingUnits"));
    } else {
        m_data->GetOptionDisplayNameW(row, current, value);
        value = RemoveMnemonic(value);
    }
    return label + u": " + value;
}

int CListBox_PB_Summary::MeasureText(const std::u16string& text)
{
    const HWND list = GetControlWindow();
    if (!list) return 0;
    const HDC dc = GetDC(list);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ReleaseDC(list, dc);
    return size.cx;
}

void CListBox_PB_Summary::Update(BYTE flags, bool valueChanged)
{
    CListBox::Update(flags, valueChanged);
    const HWND list = GetControlWindow();
    if (!list) return;
    InvalidateRect(list, nullptr, TRUE);
    // Taken once, at the first update with flags set, and then kept; DrawItemText uses it as the
    // smallest right edge of a line.
    if (flags && m_clientWidth == 0) {
        RECT client{};
        GetClientRect(list, &client);
        m_clientWidth = client.right - client.left;
    }
    // Starts from zero at each update so that the scroll width can shrink again when the lines get
    // shorter.
    m_widest = 0;
    if (CDspInfo* info = GetAttachedObject())
        for (INT i = 0; i < info->GetOptionCount(); ++i)
            m_widest = std::max(m_widest, MeasureText(GetLine(i)) + GetSystemMetrics(SM_CXSMICON) + 2);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(m_widest), 0);
}

// Adds to the caller's left edge. With a 16-pixel small icon, rank 1 adds 17 and rank 2 adds 33; a
// missing or other rank adds nothing.
void CListBox_PB_Summary::GetRankIndent(INT option, LONG& left)
{
    CDspInfo* info = GetAttachedObject();
    std::list<std::string> values;
    if (!info || !m_data ||
        FAILED(
            m_data->GetOptionAttributeString(GetFeatureName(), info->GetOption(option), "*Rank:", values)) ||
        values.empty())
        return;
    const int icon = GetSystemMetrics(SM_CXSMICON);
    if (values.front() == "1")
        left += icon + 1;
    else if (values.front() == "2")
        left += 2 * icon + 1;
}

void CListBox_PB_Summary::DrawItemText(DRAWITEMSTRUCT& item, INT option)
{
    const std::u16string line = GetLine(option);
    RECT rect = item.rcItem;
    rect.left = 1;
    GetRankIndent(option, rect.left);
    // The right edge is the farther of the box's width and the end of the text, so a long line is
    // not shortened to fit the box but can be scrolled to. Left 18 and text 300 in a box of 200
    // give 318.
    rect.right = std::max<LONG>(m_clientWidth, rect.left + MeasureText(line));
    SetBkMode(item.hDC, TRANSPARENT);
    // DT_NOPREFIX draws an ampersand in the text as it is; GetLine has already removed the
    // mnemonics.
    DrawTextW(item.hDC, line.c_str(), static_cast<int>(line.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CListBox_PB_Summary::DrawItemIcon(DRAWITEMSTRUCT& item, INT option)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return;
    const std::string row = info->GetOption(option);
    // Marks just the rows whose current option is one that the settings hide.
    if (!IsOptionHidden(m_data, row, GetSettingOption(m_data, row))) return;
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    // Loaded when the first marked row is drawn and reused after that; if loading fails, the next
    // marked row tries again.
    if (!m_markedIcon) m_markedIcon = LoadMarkedIcon(m_data, width, height);
    if (m_markedIcon)
        DrawIconEx(item.hDC, item.rcItem.left + 1, item.rcItem.top, m_markedIcon, width, height, 0, nullptr,
                   DI_NORMAL);
}

COLORREF CListBox_PB_Summary::SetItemTextColor(DRAWITEMSTRUCT& item)
{
    // The base class sets its colour first and returns the earlier one. Grey may then replace the
    // colour, but the caller still gets the earlier one to restore.
    const COLORREF previous = CListBox::SetItemTextColor(item);
    CDspInfo* info = GetAttachedObject();
    ICstHandler* rules = m_data ? m_data->GetCstHandler() : nullptr;
    // itemID is a row of the list box, so OptionAtRow turns it into an option index before the
    // setting's name is looked up.
    if (info && rules &&
        rules->GetFeatureConstraintLevel(info->GetOption(OptionAtRow(item.itemID)).c_str()) == kActionDimOut)
        SetTextColor(item.hDC, GetSysColor(COLOR_GRAYTEXT));
    return previous;
}

// ---------------------------------------------------------------------------------------------

namespace {

using namespace NamedMakers;

// Table entries are plain functions that take a request, so this one supplies the three extra
// constructor arguments that a shift box needs.
std::unique_ptr<CCtrlBase> MakeShift(const CNamedControlRequest& request)
{
    return std::make_unique<CSpinEditBox_PerfectBinding>(request.owner, request.data, request.dialogWindow,
                                                         request.controlName, 1, 10, true);
}

// Links each dialog control name to its maker. The "_TopBind" names are separate controls with
// entries of their own, and a new control of this kind needs a row here.
constexpr CNamedControlRow kBindingRows[] = {
    {"CHK_T018_EnablePerfectBinding", &Make<CCheckBox_PerfectBinding>},
    {"CMB_C008_BodyPaperSize", &Make<CComboBox_PerfectBindingPaperSize>},
    {"CMB_C008_FinishingSize", &Make<CComboBox_PerfectBindingPaperSize>},
    {"CMB_C009_CoverPaperSize", &Make<CComboBox_PerfectBindingPaperSize>},
    {"CMB_C008_CutMethod", &Make<CComboBox_CutMethod>},
    {"SPN_C008_FinishingSizeLength", &Make<CSpinEditBox_FinishingSizeLength>},
    {"SPN_C008_FinishingSizeWidth", &Make<CSpinEditBox_FinishingSizeWidth>},
    {"SPN_C011_FinishingSizeShift_HeadTail", &MakeShift},
    {"SPN_C011_FinishingSizeShift_Fore", &MakeShift},
    {"SPN_C011_FinishingSizeShift_HeadTail_TopBind", &MakeShift},
    {"SPN_C011_FinishingSizeShift_Fore_TopBind", &MakeShift},
    {"SPN_C012_ImagePositionShift_Height", &MakeShift},
    {"SPN_C012_ImagePositionShift_Width", &MakeShift},
    {"SPN_C013_TrimAngleShift_Head", &MakeShift},
    {"SPN_C013_TrimAngleShift_Tail", &MakeShift},
    {"SPN_C013_TrimAngleShift_Fore", &MakeShift},
    {"SPN_C013_TrimAngleShift_Head_TopBind", &MakeShift},
    {"SPN_C013_TrimAngleShift_Tail_TopBind", &MakeShift},
    {"SPN_C014_TrimPositionShift_HeadTail", &MakeShift},
    {"SPN_C014_TrimPositionShift_HeadTail_TopBind", &MakeShift},
    {"SPN_C015_CoverPositionShift_Vertical", &MakeShift},
    {"SPN_C015_CoverPositionShift_Horizontal", &MakeShift},
    {"BMP_C008_CutMethodBitmap", &Make<CBitmapCtrl_CutMethod>},
    {"LST_C010_PerfectBindingSettingSummary", &Make<CListBox_PB_Summary>},
};
// At the place of the perfect-binding tab, whose pages follow it.
constexpr INT kBindingOrder = NamedGroupOfTab(18);
const CNamedControlGroup kBindingGroup{kBindingOrder, kBindingRows};

} // namespace

void RegisterBindingControls()
{
    // The address is handed over, not a temporary, so the group and its rows have to stay objects
    // with static lifetime.
    RegisterNamedControls(&kBindingGroup);
}

} // namespace Zqpf
