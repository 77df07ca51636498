/*
 * Runs the paper-size boxes, the zoom text and the mailbox number and password fields. A pick in a
 * paper box is first tried as the custom size, which has its own dialog, and otherwise goes to the
 * ordinary combo box handling. The zoom text is rebuilt from the current options at each sync and
 * kept in m_zoomText, which the tooltip then shows. The mailbox number treats an empty box and 0
 * as the same value in both directions, when shown and when read.
 */
#include "ui/featurectrls/paper/paper_controls.h"

#include "ui/controls/edits/text_places.h"
#include "ui/featurectrls/poster/poster_controls.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/setting_rules.h"

#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/CPaperInfo.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Zqpf {

namespace {

// The highest action with which picking the custom size still opens its dialog (a selection
// change).
constexpr INT kMostCustomSizeAction = 3;
// Ids of texts fetched through PlugInText: the joint between two paper names, the note for a zoom
// set by the layout, and the pattern the zoom number is put into.
constexpr UINT kOutputPaperJoin = 13500;
constexpr UINT kZoomSetByLayout = 13501;
constexpr UINT kZoomFormat = 13502;

// "SpecifySize": its dialog when the rules allow it, else the ordinary pick. Null: not that row.
bool PickCustomSize(CComboBox& box, IDataMgr* data, HWND dialog, CMsgInfo& message)
{
    CDspInfo* info = box.GetAttachedObject();
    if (!info || !data || !dialog) return false;
    const LRESULT row = SendDlgItemMessageW(dialog, box.GetControlId(), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is selected.
    if (row < 0) return false;
    // The box lists visible options only, so its row has to be turned into an option index before
    // the keyword is looked up.
    const INT option = info->VisibleToIndex(static_cast<INT>(row));
    if (info->GetOption(option) != "SpecifySize") return false;
    CWhyCstInfo why;
    // The custom size is tried against the rules first. If they refuse it, or answer with an
    // action above 3, false sends the caller to the ordinary pick.
    if (!data->CheckOptionAndReset(nullptr, 0, "PaperSize", "SpecifySize", &why) ||
        why.GetAction() > kMostCustomSizeAction)
        return false;
    // The index is set before the action runs, so the info already stands on the custom size. True
    // then keeps the caller from handling the pick again.
    info->SetSelectedIndex(option);
    box.ExecuteAction(option);
    PostSettingsChanged(message);
    return true;
}

std::u16string PlugInText(IDataMgr* data, UINT id)
{
    std::u16string text;
    // A failed lookup gives an empty text, so callers can append the result without checking it.
    if (!data->GetPlugInString(id, text)) text.clear();
    return text;
}

std::u16string ShortOptionName(IDataMgr* data, const std::string& feature, const std::string& option)
{
    std::u16string name;
    if (!data->GetOptionDisplayNameW(feature, option, name)) name.clear();
    return ShortenPaperName(name);
}

} // namespace

std::u16string ShortenPaperName(const std::u16string& name)
{
    // Cuts at the first bracket and drops the spaces before it: "A4 (210 x 297 mm)" becomes "A4".
    // A name without a bracket comes back unchanged, and one that starts with it comes back empty.
    const size_t bracket = name.find(u'(');
    if (bracket == std::u16string::npos) return name;
    std::u16string cut = name.substr(0, bracket);
    const size_t last = cut.find_last_not_of(u' ');
    if (last != std::u16string::npos) cut.erase(last + 1);
    return cut;
}

// --- paper-size boxes -------------------------------------------------------------------------

const std::u16string& CDspInfo_PaperSize::GetOptionDisplayName(INT index) const
{
    const std::u16string& stored = CDspInfo_Select::GetOptionDisplayName(index);
    // Other options keep their stored name; the custom size's name has places for its width and
    // length.
    if (GetOption(index) != "SpecifySize" || !m_data) return stored;
    INT width = 0, length = 0;
    if (FAILED(m_data->GetOptionInt("CustomPageWidth", width))) width = 0;
    if (FAILED(m_data->GetOptionInt("CustomPageLength", length))) length = 0;
    // The stored numbers are divided by 10 without rounding: 2100 shows as 210 and 2159 as 215. A
    // number that can't be read shows as 0.
    m_specifySize = FillTextPlaces(
        stored, {Utf8ToWString(std::to_string(width / 10)), Utf8ToWString(std::to_string(length / 10))});
    // The function returns a reference, so the built text has to live in a member. It holds until
    // the next call for the custom size.
    return m_specifySize;
}

bool CComboBox_PaperSize::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    // Unbound: the state-flag refresh binds it to the entry's feature.
    SetAttachedObject(std::make_unique<CDspInfo_PaperSize>(m_data, nullptr));
    SetToolTip(toolTip);
    // The info is attached even when the feature is unavailable, so the display state can be set
    // from it before false is returned.
    if (!IsFeatureAvailable()) {
        UpdateDisplayStateDefault();
        return false;
    }
    return true;
}

LRESULT CComboBox_PaperSize::OnSelChange(CMsgInfo& message)
{
    if (PickCustomSize(*this, m_data, m_dialog, message)) return 1;
    return CComboBox::OnSelChange(message);
}

CComboBox_PaperSizeKVL::~CComboBox_PaperSizeKVL()
{
    // Releases the attached info while this class's own members still exist; the base destructor
    // would come to it after they are gone.
    SetAttachedObject(nullptr);
}

bool CComboBox_PaperSizeKVL::InitControl(CToolTip* toolTip)
{
    // Both halves are needed: an attached info without the handler is bound again.
    if (GetAttachedObject() && m_handler) return true;
    // The base InitControl runs first, as an argument, and its result is passed to the binding.
    return BindThroughPoster(*this, m_data, m_handler, CComboBox::InitControl(toolTip));
}

LRESULT CComboBox_PaperSizeKVL::OnSelChange(CMsgInfo& message)
{
    if (PickCustomSize(*this, m_data, m_dialog, message)) return 1;
    return CComboBox::OnSelChange(message);
}

// --- zoom information -------------------------------------------------------------------------

bool CStaticText_ZoomInfo_AdvancePaperSelection::IsZoomSetByLayout()
{
    // True for any "MultipleUp" other than "None", and for a booklet in any case. With "None" and
    // no booklet it is false and a zoom is worked out.
    return !(IsSettingEqual(m_data, "MultipleUp", "None") &&
             !IsSettingEqual(m_data, "PageLayout", "Booklet"));
}

void CStaticText_ZoomInfo_AdvancePaperSelection::BuildGeneralText()
{
    // Cleared first, so that the early returns below leave an empty text and not the last one.
    m_zoomText.clear();
    if (IsZoomSetByLayout()) {
        m_zoomText = PlugInText(m_data, kZoomSetByLayout);
        return;
    }
    std::string paper, target;
    if (FAILED(m_data->GetOptionString("PaperSize", paper))) return;
    // Without "FitToNewPage" the paper is measured against itself, and the output size plays no
    // part.
    const char* targetFeature =
        IsSettingEqual(m_data, "FitToNewPage", "On") ? "OutputPaperSize" : "PaperSize";
    if (FAILED(m_data->GetOptionString(targetFeature, target))) return;
    const UINT zoom = CalcFitToPaperZoom(m_data->GetDeviceModelMgr(), paper, target);
    m_zoomText += Utf8ToWString(std::to_string(zoom) + "%");
}

void CStaticText_ZoomInfo_AdvancePaperSelection::BuildKvlText()
{
    m_zoomText.clear();
    std::string paper, output;
    if (FAILED(m_data->GetOptionString("PaperSize", paper)) ||
        FAILED(m_data->GetOptionString("OutputPaperSize", output)))
        return;
    m_zoomText = ShortOptionName(m_data, "PaperSize", paper);
    // The output paper is named only when it differs, joined to the first name by the plug-in
    // text.
    if (output != "SameAsPaperSize")
        m_zoomText +=
            PlugInText(m_data, kOutputPaperJoin) + ShortOptionName(m_data, "OutputPaperSize", output);
    // Here the note follows the paper names, whereas the general text consists of the note alone.
    if (IsZoomSetByLayout()) {
        m_zoomText += PlugInText(m_data, kZoomSetByLayout);
        return;
    }
    INT64 zoom = 0;
    if (IsSettingEqual(m_data, "ApplicationZoom", "On")) {
        INT value = 0;
        // If the value can't be read, the text ends after the paper names.
        if (FAILED(m_data->GetOptionInt("SpecifyZoomValue", value))) return;
        zoom = value;
    } else {
        zoom = CalcFitToPaperZoom(m_data->GetDeviceModelMgr(), paper, output);
    }
    m_zoomText += FillNumberPlace(PlugInText(m_data, kZoomFormat), zoom);
}

LRESULT CStaticText_ZoomInfo_AdvancePaperSelection::SyncFromFeature(CMsgInfo&)
{
    (void)GetStateFlags();
    if (m_data) {
        // "KVL" gets paper names and zoom, any other kind the zoom alone.
        if (IsSettingEqual(m_data, "PDLKind", "KVL"))
            BuildKvlText();
        else
            BuildGeneralText();
    }
    if (m_dialog) SetDlgItemTextW(m_dialog, GetControlId(), m_zoomText.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

LRESULT CStaticText_ZoomInfo_AdvancePaperSelection::OnGetToolTipText(CMsgInfo& message)
{
    // The tooltip gets a pointer into m_zoomText, not a copy, so the member must outlive its use.
    // A later sync rebuilds the text.
    if (auto* tip = reinterpret_cast<NMTTDISPINFOW*>(message.lParam)) tip->lpszText = m_zoomText.data();
    return 0;
}

bool CStaticText_ZoomInfo_AdvancePaperSelection::UseToolTip()
{
    const std::string& name = GetName();
    // These four controls show their tooltip under "KVL" whatever the base says; in all other
    // cases the base decides.
    if (IsSettingEqual(m_data, "PDLKind", "KVL") &&
        (name == "TXT_T013_PaperSizeZoomInfo" || name == "TXT_T016_PaperSizeZoomInfo" ||
         name == "TXT_D061_PaperSizeZoomInfo" || name == "TXT_D060_PaperSizeZoomInfo"))
        return true;
    return CStaticText::UseToolTip();
}

// --- mailbox number ---------------------------------------------------------------------------

void CEditBox_MailBoxNumber::SetEditText(const std::u16string& text)
{
    // 0 is shown as an empty box, which IsInvalidValue reads back as 0.
    CEditBox_Value::SetEditText(text == u"0" ? std::u16string() : text);
}

bool CEditBox_MailBoxNumber::IsInvalidValue(const std::u16string& text)
{
    if (text.empty()) {
        // The empty box stands for 0, as 0 is shown empty.
        m_parsedValue = 0;
        return false;
    }
    // Anything but digits is refused without touching the box or the parsed value.
    if (text.find_first_not_of(u"0123456789") != std::u16string::npos) return true;
    CDspInfo* info = GetAttachedObject();
    if (!info) return true;
    // The digits as a number, held at a bound beyond every 32-bit range so that none wraps in.
    constexpr INT64 kBeyond = INT64{1} << 40;
    INT64 value = 0;
    // Capping at each digit keeps the product small: even the bound times 10 fits in 64 bits,
    // however long the text.
    for (const char16_t c : text) value = std::min<INT64>(value * 10 + (c - u'0'), kBeyond);
    // The limits apply to the stored form, while m_parsedValue keeps the number as typed.
    const INT64 stored = ToStoredValue(value);
    if (value < kBeyond && stored >= info->GetMinValue() && stored <= info->GetMaxValue()) {
        m_parsedValue = static_cast<INT32>(value);
        return false;
    }
    // The number divided by 10: the last digit typed is dropped (and with it any leading zeros).
    std::u16string shorter = text.substr(0, text.size() - 1);
    // With a maximum of 999, "1234" becomes "123". For a refused "005" the zeros left over go too,
    // and the empty rest is set as "0".
    shorter.erase(0, std::min(shorter.find_first_not_of(u'0'), shorter.size()));
    SetEditText(shorter.empty() ? u"0" : shorter);
    // Still invalid although the box was corrected: the shortened number is not parsed in this
    // call.
    return true;
}

// --- mailbox password -----------------------------------------------------------------------

CEditBox_MailboxPassword::~CEditBox_MailboxPassword() = default;

void CEditBox_MailboxPassword::ShowInputError()
{
    if (!m_data) return;
    std::string minimum;
    // An unreadable minimum is treated as an empty text, which strtol turns into 0 for the
    // message.
    if (FAILED(m_data->GetOptionString("MinDigitPasscode", minimum))) minimum.clear();
    const INT digits = static_cast<INT>(std::strtol(minimum.c_str(), nullptr, 10));
    (void)CCstMessage_55(*m_data, MessageLibraries(), m_dialog).ShowMessage(GetFeatureName(), digits);
}

} // namespace Zqpf
