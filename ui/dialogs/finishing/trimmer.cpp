/*
 * Converts between the trim width the model keeps and the one the user sees, which together make
 * half the paper's long edge, and writes both in the user's unit. GetTrimLongEdge finds that edge
 * and GetMaxTrimWidth subtracts from its half; reading, applying and both limits of the display
 * information go through this pair, so they move together when the paper changes. The controls
 * attach the display information once and rebuild their texts on each sync. Confirming the dialog
 * stores the edge that the range relies on later, when trimming is off.
 */
#include "ui/dialogs/finishing/trimmer.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/base/CToolTip.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/edits/text_places.h"
#include "ui/dialogs/dialog_controls.h"
#include "ui/dialogs/dialog_displays.h"

#include "framework/constraints/CCstMessage_Text.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/model/paper/paper_size_text.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>

namespace Zqpf {

namespace {

bool InInches(IDataMgr* data)
{
    return IsSettingEqual(data, "Units", "Inches");
}

std::u16string DecimalSeparator(IDataMgr* data)
{
    std::u16string separator;
    // A failed read may leave something behind, so the separator is emptied.
    if (!data || FAILED(data->GetOptionW("DecimalComma", separator))) separator.clear();
    return separator;
}

} // namespace

bool GetTrimLongEdge(IDataMgr* data, int& longEdge)
{
    // Zeroed before any read, so a failure leaves 0 and not the caller's old value.
    longEdge = 0;
    std::string trim;
    if (!data || FAILED(data->GetOptionString("BookletTrim", trim))) return false;
    // Just "Off" takes the stored edge; another readable value goes on to the paper's real size.
    if (trim == "Off") {
        INT stored = 0;
        if (FAILED(data->GetOptionInt("TrimWidthLongEdgeSize", stored))) return false;
        longEdge = stored;
        return true;
    }
    // The lookup is indirect: "StandardPaperSize" names the feature whose option is the paper, for
    // instance "PaperSize", which then gives "A4".
    std::string paperFeature, paper;
    if (FAILED(data->GetOptionString("StandardPaperSize", paperFeature)) ||
        FAILED(data->GetOptionString(paperFeature, paper)) || !data->GetDeviceModelMgr())
        return false;
    const std::unique_ptr<CPaperInfo> info = CPaperInfo::Create(data->GetDeviceModelMgr(), paper);
    // A paper without positive sizes counts as not found. The longer side is taken whichever way
    // round the paper is described: 210000 by 297000 gives (297000 + 50) / 100 = 2970.
    if (!info || info->GetWidth() <= 0 || info->GetLength() <= 0) return false;
    // Micrometres to tenths of a millimetre, rounded.
    longEdge = (std::max(info->GetWidth(), info->GetLength()) + 50) / 100;
    return true;
}

// The subtraction is its own inverse, so one function serves both directions: with L = 2970, a
// stored 1000 is shown as 1485 - 1000 = 485, and 485 turns back into 1000. An odd L loses its half
// tenth in the integer division.
int GetMaxTrimWidth(int m, IDataMgr* data)
{
    int longEdge = 0;
    if (!GetTrimLongEdge(data, longEdge)) return 0;
    return longEdge / 2 - m;
}

int TrimTenthsToHundredths(int tenths)
{
    // The first division yields tenths of the target unit, and the 5 then rounds them: 785 gives
    // 3090, then 3095 / 10 = 309. Working on the magnitude makes negatives round alike (-15 gives
    // -6), and 64 bits keep the product from overflowing.
    const INT64 magnitude = (std::llabs(static_cast<INT64>(tenths)) * 1000 / 254 + 5) / 10;
    return static_cast<int>(tenths < 0 ? -magnitude : magnitude);
}

std::u16string FormatTrimWidth(CCtrlBase& control, int value)
{
    IDataMgr* data = control.GetDataMgr();
    const int divisor = InInches(data) ? 100 : 10;
    // The sign is split off because integer division would lose it for small values: -6 hundredths
    // has a whole part of 0 but must read "-0.06".
    const INT64 magnitude = std::llabs(static_cast<INT64>(value));
    std::string fraction = std::to_string(magnitude % divisor);
    // Hundredths need two digits, or 305 would read as 3.5 instead of 3.05.
    if (divisor == 100 && fraction.size() < 2) fraction.insert(0, "0");
    // A bound below 0 keeps its sign: the box refuses it, and the text says so.
    const std::string whole = (value < 0 ? "-" : "") + std::to_string(magnitude / divisor);
    return Utf8ToWString(whole) + DecimalSeparator(data) + Utf8ToWString(fraction);
}

// No conversion happens here: the caller passes a value already in the user's unit, and the
// divisor and digit count only place the separator, so 1000 becomes "100.0" in millimetres.
std::u16string FormatTrimmingSize(CCtrlBase& control, int value)
{
    IDataMgr* data = control.GetDataMgr();
    const bool inches = InInches(data);
    return FormatDecimalString(value, inches ? 100 : 10, inches ? 2 : 1, DecimalSeparator(data), false);
}

// --- the mirrored value -----------------------------------------------------------------------

bool CDspInfo_TrimWidth::ReloadValue()
{
    INT model = 0;
    // An unreadable setting counts as 0, which shows the full half of the long edge.
    if (!m_data || FAILED(m_data->GetOptionInt(m_feature, model))) model = 0;
    const INT shown = GetMaxTrimWidth(model, m_data);
    if (shown == GetValue()) return false;
    SetValue(shown);
    return true;
}

bool CDspInfo_TrimWidth::ApplyValue()
{
    INT model = 0;
    if (!m_data || FAILED(m_data->GetOptionInt(m_feature, model))) model = 0;
    // The comparison is made on the shown side, so a pair that already adds up causes no write.
    // With a half edge of 1485, a shown 500 is stored as 985.
    if (GetMaxTrimWidth(model, m_data) == GetValue()) return false;
    m_data->SetOptionInt(m_feature, GetMaxTrimWidth(GetValue(), m_data));
    return true;
}

INT CDspInfo_TrimWidth::GetMaxValue() const
{
    // The limits swap roles: the smallest stored width gives the largest shown one, 1485 - 20 =
    // 1465. The base class is named outright because an unqualified call would reach the override
    // and mirror the limit twice.
    return GetMaxTrimWidth(CDspInfo_Value::GetMinValue(), m_data);
}

INT CDspInfo_TrimWidth::GetMinValue() const
{
    // The largest stored width gives the smallest shown one: 1485 - 700 = 785.
    return GetMaxTrimWidth(CDspInfo_Value::GetMaxValue(), m_data);
}

std::unique_ptr<CDspInfo> CreateTrimWidthInfo(IDataMgr* data)
{
    return std::make_unique<CDspInfo_TrimWidth>(data, nullptr);
}

// --- the controls -----------------------------------------------------------------------------

bool CSpinEditBox_TrimWidth::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    // The display information is attached before the base step runs, and it stays attached even if
    // the feature proves unavailable, so a later call returns true at once.
    SetAttachedObject(CreateTrimWidthInfo(m_data));
    // The arrows beside the box are bound by the spin box's own step.
    CSpinEditBox_Decimal::InitControl(toolTip);
    if (IsFeatureAvailable()) return true;
    UpdateDisplayStateDefault();
    return false;
}

void CSpinEditBox_TrimWidth::ShowRangeError()
{
    if (!m_data) return;
    std::u16string label = RemoveMnemonic(GetOptionDisplayName(GetFeatureDisplayName()));
    // The label is cut at the range placeholder, then at the first line break; a missing mark
    // gives npos, which keeps the whole text. "Width: %s" becomes "Width: " and, after the blanks
    // are dropped, "Width:". A label of blanks alone ends up empty, since npos + 1 wraps to 0.
    label = label.substr(0, label.find(u"%s"));
    label = label.substr(0, label.find_first_of(u"\r\n"));
    // The label ends with its last word, not with the blank before the range it introduced.
    label.erase(label.find_last_not_of(u' ') + 1);
    CCstMessage_01(*m_data, MessageLibraries(), m_dialog)
        .ShowMessage(label, FormatValue(GetMinimum()), FormatValue(GetMaximum()));
}

bool CStaticText_DisplayTrimWidth::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    SetAttachedObject(CreateTrimWidthInfo(m_data));
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    if (IsFeatureAvailable()) return true;
    UpdateDisplayStateDefault();
    return false;
}

LRESULT CStaticText_DisplayTrimWidth::SyncFromFeature(CMsgInfo& message)
{
    CStaticText::SyncFromFeature(message);
    const CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return 1;
    const bool inches = InInches(m_data);
    int minimum = info->GetMinValue(), maximum = info->GetMaxValue();
    // Both bounds are converted before formatting, because FormatTrimWidth divides by the unit's
    // scale without converting.
    if (inches) {
        minimum = TrimTenthsToHundredths(minimum);
        maximum = TrimTenthsToHundredths(maximum);
    }
    std::u16string unit, pattern;
    m_data->GetFeatureDisplayNameW(inches ? "Units_Inches" : "Units_Millimeter", unit);
    m_data->GetFeatureDisplayNameW("InputRange", pattern);
    // The places are filled in order: lower bound, upper bound, unit. The text is kept in the
    // member even when there is no dialog to show it.
    m_text = FillTextPlaces(pattern, {FormatTrimWidth(*this, minimum), FormatTrimWidth(*this, maximum), unit});
    if (m_dialog) SetDlgItemTextW(m_dialog, GetControlId(), m_text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

LRESULT CStaticText_TrimmingSize::SyncFromFeature(CMsgInfo& message)
{
    CStaticText::SyncFromFeature(message);
    if (!m_data) return 1;
    INT width = 0;
    // This text shows the width as the model keeps it, not the mirrored value of the box; an
    // unreadable width shows as 0.
    if (FAILED(m_data->GetOptionInt("TrimWidth", width))) width = 0;
    const bool inches = InInches(m_data);
    const std::u16string inserts[] = {FormatTrimmingSize(*this, inches ? TrimTenthsToHundredths(width) : width),
                                      inches ? u"\"" : u"mm"};
    m_text = FillInserts(GetFeatureDisplayName(), inserts, 2);
    if (m_dialog) SetDlgItemTextW(m_dialog, GetControlId(), m_text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

LRESULT CCheckBox_TrimWidth::OnCommand(CMsgInfo& message)
{
    // The base handles the command first and its result is returned on every path; what follows
    // acts just when the box ends up checked.
    const LRESULT result = CCheckBox::OnCommand(message);
    if (!m_data || !m_dialog || IsDlgButtonChecked(m_dialog, GetControlId()) != BST_CHECKED) return result;
    std::string paper;
    if (!IsSettingEqual(m_data, "PDLKind", "PS") || FAILED(m_data->GetOptionString("PaperSize", paper))) return result;
    // For these papers the output paper is left as it stands.
    static const char* const kTrimmable[] = {"A3", "A4", "A5", "B4", "B5", "Statement", "Letter", "Tabloid"};
    if (std::find(std::begin(kTrimmable), std::end(kTrimmable), paper) != std::end(kTrimmable)) return result;
    // A PostScript booklet of another paper is trimmed on the large paper of the user's country.
    m_data->SetOptionString("BookletOutputPaperSize", IsLetterCountry() ? "Tabloid" : "A3");
    return result;
}

// --- the dialog -------------------------------------------------------------------------------

void CDlgTrimmerSquareFold::OnOK(CMsgInfo&)
{
    if (!Validate()) return;
    // A "BookletTrim" that cannot be read ends the dialog as every other failed read does:
    // nothing is written, and the dialog does not stay open without a word.
    int longEdge = 0;
    // The edge is looked up only with trimming on. Storing it here lets GetTrimLongEdge give the
    // same range after "BookletTrim" goes "Off".
    if (IsSettingEqual(m_data, "BookletTrim", "On") && GetTrimLongEdge(m_data, longEdge))
        m_data->SetOptionInt("TrimWidthLongEdgeSize", longEdge);
    EndDialog(GetHwnd(), IDOK);
}

} // namespace Zqpf
