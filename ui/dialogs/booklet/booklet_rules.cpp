/*
 * Keeps the number of sheets in a folded and stapled booklet subset within the device's limit, and
 * converts the centre margin between its stored unit and the unit on display. A choice passes
 * first through the wrapped constraint handler; if that accepts it, OverLimit judges the pending
 * choice together with the settings in force, Explain gives the reason and ChangeOption adds the
 * lowered sheet count. The controls are bound to such handlers in InitControl and release their
 * display object in their destructors. The sheet count box goes the other way: it keeps the number
 * and switches finishing off.
 */
#include "ui/dialogs/booklet/booklet_rules.h"

#include "ui/controls/base/bind_through.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/edits/decimal_text.h"
#include "ui/dialogs/dialog_controls.h"

#include "framework/ddm/unit_value.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace Zqpf {

namespace {

// The rule actions of the explanation.
constexpr INT kSilentChange = 1;
constexpr INT kSelectionChange = 3;
constexpr INT kDimmedAction = 9;

} // namespace

// `limit` is written even when the answer is false and may then hold 0 or less, so callers go by
// the return value.
bool GetBookletSubsetLimit(IDataMgr* data, int& limit)
{
    limit = GetMaxBookletNumber(data);
    return limit > 0;
}

// A count that cannot be read becomes 0, which exceeds no positive limit. The comparison is
// strict: with a limit of 15, 15 sheets pass and 16 are over.
bool CCstHandler_BookletLimit::SheetsOverLimit(int& limit)
{
    INT sheets = 0;
    if (!m_data || FAILED(m_data->GetOptionInt("SheetsPerSubsets", sheets))) sheets = 0;
    return GetBookletSubsetLimit(m_data, limit) && sheets > limit;
}

bool CCstHandler_BookletLimit::CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature,
                                                   const char* option, CWhyCstInfo* why)
{
    // The wrapped handler comes first: its refusal is returned as it is, and after its consent
    // Explain is the last to set the action.
    if (!CCstHandler_Override::CheckOptionAndReset(reserved1, reserved2, feature, option, why)) return false;
    if (why && feature && option && OverLimit(feature, option)) Explain(*why);
    return true;
}

bool CCstHandler_BookletLimit::ChangeOption(PVOID reserved1, INT reserved2, const char* feature,
                                            const char* option, CFinalSolutionsInfo* solutions)
{
    if (!CCstHandler_Override::ChangeOption(reserved1, reserved2, feature, option, solutions)) return false;
    // OverLimit does not hand its limit out, so it is read again here. With 20 sheets and a limit
    // of 15 the added solution is "SheetsPerSubsets" = "15".
    int limit = 0;
    if (solutions && feature && option && OverLimit(feature, option) && GetBookletSubsetLimit(m_data, limit))
        solutions->SetSolution("SheetsPerSubsets", std::to_string(limit));
    return true;
}

void CCstHandler_BookletLimit::Explain(CWhyCstInfo& why)
{
    why.SetAction(kSilentChange);
}

bool CCstHandler_Divide::OverLimit(const std::string& feature, const std::string& option)
{
    // The pending choice comes from the arguments, since the settings still hold the old "Divide"
    // value; the remaining conditions are read from the settings.
    int limit = 0;
    return feature == "Divide" && option == "CustomSubsets" && SheetsOverLimit(limit) &&
           IsSettingEqual(m_data, "PageLayout", "Booklet") && IsSettingEqual(m_data, "BookletFinishing", "FoldAndStaple");
}

void CCstHandler_Divide::Explain(CWhyCstInfo& why)
{
    if (!IsSettingEqual(m_data, "PDLKind", "KVL")) {
        why.SetAction(kSilentChange);
        return;
    }
    why.SetAction(kSelectionChange);
    // OverLimit has held before this runs, so the three fixed options below are known to apply.
    // The sheet count varies and is read from the settings.
    why.AddCause("SheetsPerSubsets", GetSettingOption(m_data, "SheetsPerSubsets"), 0);
    why.AddCause("PageLayout", "Booklet", 0);
    why.AddCause("Divide", "CustomSubsets", 0);
    why.AddCause("BookletFinishing", "FoldAndStaple", 0);
}

bool CCstHandler_BookletFinishing::OverLimit(const std::string& feature, const std::string& option)
{
    // The counterpart of the divide rule: here the finishing is the pending choice, and
    // "CustomSubsets" must already be set.
    int limit = 0;
    return IsSettingEqual(m_data, "PDLKind", "PS") && feature == "BookletFinishing" && option == "FoldAndStaple" &&
           SheetsOverLimit(limit) && IsSettingEqual(m_data, "PageLayout", "Booklet") &&
           IsSettingEqual(m_data, "Divide", "CustomSubsets");
}

bool CCstHandler_FoldingType::OverLimit(const std::string& feature, const std::string& option)
{
    int limit = 0;
    return IsSettingEqual(m_data, "PDLKind", "PS") && feature == "FoldingType" && option == "BiFoldAndStapleMultiple" &&
           IsSettingEqual(m_data, "PageLayout", "Booklet") && IsSettingEqual(m_data, "Divide", "CustomSubsets") &&
           SheetsOverLimit(limit);
}

// A title's level is derived from the two options of its group: 9 and 9 give 9, while 9 and 0, or
// 9 and 10, give 0.
INT CCstHandler_FoldingType::GetFeatureConstraintLevel(const char* feature)
{
    struct CGroup
    {
        const char* title;
        const char* options[2];
    };
    static const CGroup kGroups[] = {
        {"BiFoldSingleTitle", {"BiFoldSingleInside", "BiFoldSingleOutside"}},
        {"BiFoldMultipleTitle", {"BiFoldMutiple", "BiFoldAndStapleMultiple"}},
        {"CTriFoldSingleTitle", {"CTriFoldSingleInside", "CTriFoldSingleOutside"}},
        {"ZTriFoldSingleTitle", {"ZTriFoldSingleInside", "ZTriFoldSingleOutside"}},
    };
    // A null name becomes an empty key, which matches no title; the wrapped handler then gets the
    // pointer unchanged.
    const std::string key = feature ? feature : "";
    const auto group = std::find_if(std::begin(kGroups), std::end(kGroups),
                                    [&key](const CGroup& g) { return key == g.title; });
    if (group == std::end(kGroups)) return CCstHandler_Override::GetFeatureConstraintLevel(feature);
    // The levels are asked of the data manager's own handler, not of the one wrapped here. Without
    // it no title is dimmed.
    ICstHandler* rules = m_data ? m_data->GetCstHandler() : nullptr;
    if (!rules) return 0;
    CCstOptionsInfo levels;
    rules->GetOptionConstraints(nullptr, 0, "FoldingType", &levels);
    for (const char* option : group->options) {
        const auto& list = levels.GetList();
        const auto entry = std::find_if(list.begin(), list.end(), [option](const CCstOptionLevel& level) {
            return level.option == option;
        });
        // An option without an entry is not dimmed, so one missing or different level settles the
        // answer.
        if (entry == list.end() || entry->level != kDimmedAction) return 0;
    }
    return kDimmedAction;
}

bool CRadioButtons_FoldingType::InitControl(CToolTip* toolTip)
{
    // A control that already has its display object and its handler is left as it is, so a
    // repeated call does not bind twice.
    if (GetAttachedObject() && m_override) return true;
    return BindThroughHandler(*this, m_data, m_override, CRadioButtons::InitControl(toolTip));
}

CRadioButtons_FoldingType::~CRadioButtons_FoldingType()
{
    // The display object asks the handler, so it is released here, while m_override still exists.
    SetAttachedObject(nullptr);
}

bool CStaticTextTitle_FoldingType::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_override) return true;
    return BindThroughHandler(*this, m_data, m_override, CStaticTextTitle::InitControl(toolTip));
}

CStaticTextTitle_FoldingType::~CStaticTextTitle_FoldingType()
{
    SetAttachedObject(nullptr);
}

// --- the dialog's controls --------------------------------------------------------------------

CRadioButtons_Divide::~CRadioButtons_Divide()
{
    SetAttachedObject(nullptr);
}

bool CRadioButtons_Divide::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_override) return true;
    return BindThroughHandler(*this, m_data, m_override, CRadioButtons::InitControl(toolTip));
}

CRadioButtons_BookletFinishing::~CRadioButtons_BookletFinishing()
{
    SetAttachedObject(nullptr);
}

bool CRadioButtons_BookletFinishing::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_override) return true;
    return BindThroughHandler(*this, m_data, m_override, CRadioButtons::InitControl(toolTip));
}

LRESULT CEditBox_SheetsPerSubsets::OnKillFocus(CMsgInfo& message)
{
    // The base class handles the focus loss first, so that the limit check reads the settings as
    // it leaves them.
    const LRESULT result = CEditBox_Value::OnKillFocus(message);
    // A number beyond the limit stays; folding and stapling go instead.
    if (m_data && IsBookletSubsetOverLimit(m_data)) {
        m_data->SetOptionString("BookletFinishing", "Off");
        m_data->SetOptionString("FoldingType", "Off");
    }
    return result;
}

INT64 CSpinEditBox_CenterMarginWidth::ToStoredValue(INT64 shown)
{
    const int kind = GetUnitKind();
    if (kind == kUnitMillimetre) return shown;
    if (kind != kUnitInch) return 0;
    // Hundredths of an inch to whole millimetres, rounded half up, in tenths.
    const UINT32 hundredths = static_cast<UINT32>(shown);
    // Example: 100 (1.00 inch) gives 25400 thousandths of a millimetre, which round to 25 mm and
    // are returned as 250.
    CUnitValue length;
    length.inches = hundredths * 1000u;
    // The product needs 64 bits: 17 hundredths times 1000 times 254000 is already too large for
    // 32.
    length.millimetres = static_cast<UINT32>(static_cast<UINT64>(hundredths) * 1000u * 254000u / 1000000u);
    length.round = true;
    return static_cast<INT64>(ConvertUnitValue(length, 0, kUnitMillimetres) / 1000u * 10u);
}

INT64 CSpinEditBox_CenterMarginWidth::ToShownValue(INT32 stored)
{
    const int kind = GetUnitKind();
    if (kind == kUnitMillimetre) return stored;
    if (kind != kUnitInch) return 0;
    // Tenths of a millimetre to inches with one digit, in hundredths; rounded only strictly
    // inside the range (at a bound the inch value is cut, so it stays within the range).
    const UINT32 tenths = static_cast<UINT32>(std::abs(static_cast<INT64>(stored)));
    CUnitValue length;
    // Example: 250 (25 mm) gives 98425 hundred-thousandths of an inch; rounded to one digit that
    // is 1.0 inch, returned as 100.
    length.millimetres = tenths * 100u;
    length.inches = static_cast<UINT32>(static_cast<UINT64>(tenths) * 100u * 1000000u / 254000u);
    const CDspInfo* info = GetAttachedObject();
    // Without a display object there is no range, and the value is cut. With a range of 0 to 500,
    // the stored 500 (1.9685 inches) is cut to 1.9 and returned as 190.
    length.round = info && stored > info->GetMinValue() && stored < info->GetMaxValue();
    return static_cast<INT64>(ConvertUnitValue(length, 1, kUnitInches) * 10u / 100000u * 10u);
}

} // namespace Zqpf
