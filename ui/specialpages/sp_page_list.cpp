/*
 * Controls the entry of page lists in the inserts and exceptions dialogs. While the user types,
 * the edit box only checks the length and keeps the text in its display info; when it loses the
 * focus or the dialog validates, the whole list is checked and then either applied to the settings
 * or replaced by the stored one with a message. The limits for page numbers come from the
 * feature's description through the display info. The OK button follows whether a needed list is
 * empty, and the two combo boxes get constraint handlers of their own.
 */
#include "ui/specialpages/sp_page_list.h"

#include "ui/specialpages/sp_dialog_controls.h"
#include "ui/specialpages/sp_paper_infos.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/splist/page_list.h"

#include "framework/constraints/CCstMessage_Given.h"
#include "framework/foundation/strings.h"
#include "framework/jobheader/CCheckStringCode.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <climits>
#include <list>

namespace Zqpf {

namespace {

// The decimal value of the first value of `attribute`; false without one.
bool FirstNumber(IDataMgr* data, const std::string& feature, const char* attribute, INT64& value)
{
    std::list<std::string> values;
    if (!data || FAILED(data->GetFeatureAttributeString(feature, attribute, values)) || values.empty()) return false;
    value = 0;
    // Reading stops at the first character that is not a digit: "250 pages" gives 250, and a value
    // that starts with no digit gives 0 and still returns true. Capping at INT_MAX on each step
    // keeps long numbers from overflowing and lets callers narrow the result to 32 bits.
    for (const char c : values.front()) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return true;
}

// Without data, or when the option cannot be read, the answer is false, the same as for a
// different value.
bool ReadsOption(IDataMgr* data, const std::string& feature, const char* value)
{
    std::string option;
    return data && SUCCEEDED(data->GetOptionString(feature, option)) && option == value;
}

// The whole window text of `window`, however long.
std::u16string WholeWindowText(HWND window)
{
    if (!window) return {};
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // One character more than the length leaves room for the terminating null that GetWindowTextW
    // writes. The text is then cut to what was really read, as the reported length may be larger.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int read = GetWindowTextW(window, text.data(), length + 1);
    text.resize(read > 0 ? static_cast<size_t>(read) : 0);
    return text;
}

} // namespace

bool CDspInfo_Pages::SetFeature(const std::string& name)
{
    if (!CDspInfo_Text::SetFeature(name)) return false;
    // The limits are reset first, so that a feature without these attributes does not inherit
    // those of the feature set before.
    m_pagesMax = kSPHighestPage;
    m_pagesMin = 0;
    INT64 value = 0;
    // The attribute can lower the highest page but not raise it above kSPHighestPage.
    if (FirstNumber(m_data, m_feature, "*MaxValue:", value) && value < kSPHighestPage)
        m_pagesMax = static_cast<INT32>(value);
    if (FirstNumber(m_data, m_feature, "*MinValue:", value)) m_pagesMin = static_cast<INT32>(value);
    return true;
}

INT CDspInfo_Pages::GetMaxValue() const
{
    return m_pagesMax;
}

INT CDspInfo_Pages::GetMinValue() const
{
    return m_pagesMin;
}

bool CEditBox_Pages::InitControl(CToolTip* toolTip)
{
    // An attached object marks the control as set up. A second call must not go on, since it would
    // replace the handler whose raw pointer the attached info was given.
    if (GetAttachedObject()) return true;
    if (!CEditBox::InitControl(toolTip)) return false;
    m_override = std::make_unique<CCstHandler_InsertOptions>(m_data ? m_data->GetCstHandler() : nullptr, m_data);
    SetAttachedObject(std::make_unique<CDspInfo_Pages>(m_data, m_override.get()));
    return true;
}

LRESULT CEditBox_Pages::SyncFromFeature(CMsgInfo& message)
{
    const LRESULT result = CEditBox::SyncFromFeature(message);
    UpdateDisplayStateDefault();
    return result;
}

void CEditBox_Pages::UpdateDisplayStateDefault()
{
    // Inserts before the document need no pages, so the list is emptied in the window, the display
    // info and the settings alike; leaving one of them filled would let the old list come back.
    if (ReadsOption(m_data, "InsertOptions", "Before") && ReadsOption(m_data, "IsOpenAddInsertsDialog", "True")) {
        if (const HWND edit = GetControlWindow()) SetWindowTextW(edit, u"");
        if (CDspInfo* info = GetAttachedObject()) info->SetText(u"");
        (void)m_data->SetOptionW("InsertPages", u"");
    }
    UpdateDisplayState(nullptr);
}

LRESULT CEditBox_Pages::OnTextUpdate(CMsgInfo&)
{
    CDspInfo* info = GetAttachedObject();
    const HWND edit = GetControlWindow();
    if (!info || !edit) return 1;
    // The text whole, so that a pasted text beyond the limit is undone rather than cut.
    const std::u16string text = WholeWindowText(edit);
    if (m_dialog) {
        if (const HWND ok = GetDlgItem(m_dialog, IDOK)) EnableWindow(ok, text.empty() ? FALSE : TRUE);
    }
    const INT length = static_cast<INT>(text.size());
    // A text of allowed length goes to the display info but not yet to the settings. Otherwise the
    // last change is undone.
    if (length >= info->GetMinLength() && length <= info->GetMaxLength()) {
        if (text != info->GetText()) info->SetText(text);
    } else {
        SendMessageW(edit, EM_UNDO, 0, 0);
    }
    // Emptying the undo buffer each time limits the next EM_UNDO to the one change that broke the
    // length limit.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    return 1;
}

LRESULT CEditBox_Pages::OnKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 1;
    const INT code = CheckPageList(info->GetText());
    if (code == 0) {
        // Others are told only when ApplyValue returns true.
        if (info->ApplyValue()) PostSettingsChanged(message);
        return 1;
    }
    RefuseList(code);
    return 1;
}

// Puts the stored list back into the info and the window before the message appears, so the
// refused text is gone by then. The focus returns to the edit box last, after the message.
void CEditBox_Pages::RefuseList(INT code)
{
    std::u16string stored;
    if (!m_data || FAILED(m_data->GetOptionW(GetFeatureName(), stored))) stored.clear();
    if (CDspInfo* info = GetAttachedObject()) info->SetText(stored);
    SetEditText(stored);
    ShowPageListError(code);
    if (const HWND edit = GetControlWindow()) SetFocus(edit);
}

bool CEditBox_Pages::Validate()
{
    CDspInfo* info = GetAttachedObject();
    // A control that is disabled or hidden does not hold up the dialog, whatever its text.
    if (!info || info->GetDisplayState() != kDisplayNormal) return true;
    const INT code = CheckPageList(info->GetText());
    if (code == 0) {
        (void)info->ApplyValue();
        return true;
    }
    RefuseList(code);
    return false;
}

// Returns 0 for an acceptable list, empty included, or the code of the first failure: 1 for
// characters or syntax, 2 for no digit, 3 for a page outside the limits, 4 for a range that runs
// backwards, 5 for two open ends. ShowPageListError picks its message by these codes.
INT CEditBox_Pages::CheckPageList(const std::u16string& text)
{
    const std::string narrow = WStringToUtf8(text);
    if (narrow.empty()) return 0;
    std::unique_ptr<CCheckStringCode> own;
    const CCheckStringCode* checker = Checker();
    // Without a checker of its own the control makes one for this call, held by `own` until the
    // function returns.
    if (!checker) {
        own = std::make_unique<CCheckStringCode>(m_data ? m_data->GetDeviceModelMgr() : nullptr, GetFeatureName());
        checker = own.get();
    }
    if (!checker->Check(text, true)) return 1;
    CDspInfo* info = GetAttachedObject();
    const INT pagesMin = info ? info->GetMinValue() : 0;
    const INT pagesMax = info ? info->GetMaxValue() : kSPHighestPage;
    bool digit = false;
    // The first pass looks at the numbers alone, whatever separates them: "3-7, 12" tests 3, 7 and
    // 12. It runs before parsing, so a page outside the limits is reported as 3 even if the syntax
    // is wrong too.
    for (size_t i = 0; i < narrow.size();) {
        if (narrow[i] < '0' || narrow[i] > '9') {
            ++i;
            continue;
        }
        digit = true;
        INT64 value = 0;
        for (; i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9'; ++i) {
            value = value * 10 + (narrow[i] - '0');
            // The cap is one above INT_MAX, so an overlong number stays greater than any limit an
            // INT can hold, while the next multiplication by ten still fits into 64 bits.
            if (value > INT_MAX) value = static_cast<INT64>(INT_MAX) + 1;
        }
        if (value < pagesMin || value > pagesMax) return 3;
    }
    if (!digit) return 2;
    std::vector<PageRange> ranges;
    size_t i = 0;
    // The second pass parses one item between commas at a time. Blanks and repeated commas before
    // an item are skipped, so "3,,7" is read as 3 and 7.
    while (i < narrow.size()) {
        while (i < narrow.size() && (narrow[i] == ' ' || narrow[i] == '\t' || narrow[i] == ',')) ++i;
        if (i >= narrow.size()) break;
        size_t comma = narrow.find(',', i);
        if (comma == std::string::npos) comma = narrow.size();
        ranges.clear();
        if (ParsePageList(std::string_view(narrow).substr(i, comma - i), ranges)) return 1;
        i = comma;
        // Starts afresh for each item. INT_MIN and INT_MAX stand for a missing start and end, so a
        // range open on both sides sets the flag at its start and is refused at its end. "9-4"
        // fails earlier, with 4.
        bool openEnd = false;
        for (const PageRange& range : ranges) {
            if (range.start > range.end) return 4;
            if (range.start == INT_MIN) {
                if (openEnd) return 5;
                openEnd = true;
            }
            if (range.end == INT_MAX) {
                if (openEnd) return 5;
                openEnd = true;
            }
        }
    }
    return 0;
}

void CEditBox_Pages::ShowPageListError(INT code)
{
    // Codes 1 to 3 share one message. The text has the number after its caption, so 4053 goes with
    // 4054. An unknown code shows nothing.
    UINT caption = 0;
    if (code >= 1 && code <= 3) caption = 4051;
    else if (code == 4) caption = 4053;
    else if (code == 5) caption = 4055;
    if (!caption || !m_data) return;
    CCstMessage_90(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).ShowMessage(caption, caption + 1);
}

void CButton_AddSPPages::UpdateDisplayStateDefault()
{
    INT state = GetDisplayState();
    // Any button other than "BTN_D036_OK" is taken to belong to the exceptions list.
    const std::string page = GetName() == "BTN_D036_OK" ? "EDT_D036_InsertPages" : "EDT_D037_ExceptionPages";
    std::u16string text;
    std::u16string libraries;
    UINT id = 0;
    if (m_data && m_dialog && m_data->GetResource(page, "Resource", libraries, id)) {
        WCHAR buffer[512] = {};
        // The text is read from the window because the settings receive it only once the list is
        // applied. The buffer may cut a long text, which does no harm, as only emptiness is
        // tested.
        GetDlgItemTextW(m_dialog, static_cast<int>(id), buffer, 512);
        text = buffer;
    }
    // Inserts set to "Before" may have an empty list, so the button stays usable for them. The
    // later tests take precedence: a missing permission disables, and an unavailable feature hides
    // the button even if it was disabled.
    if (text.empty() && ((ReadsOption(m_data, "IsOpenAddInsertsDialog", "True") &&
                          ReadsOption(m_data, "InsertOptions", "After")) ||
                         ReadsOption(m_data, "IsOpenAddExceptionsDialog", "True")))
        state = kDisplayDisabled;
    if (!HasPermission()) state = kDisplayDisabled;
    if (!IsFeatureAvailable()) state = kDisplayHidden;
    ApplyDisplayState(state, nullptr);
}

bool CComboBox_InsertOptions::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    if (!CComboBox::InitControl(toolTip)) return false;
    // The control keeps the handler and passes the info a raw pointer, so the handler must live as
    // long as the info uses it. If no feature is found for the name, the info is created with an
    // empty one.
    m_override = std::make_unique<CCstHandler_InsertOptions>(m_data ? m_data->GetCstHandler() : nullptr, m_data);
    std::string feature;
    if (!m_data || !m_data->GetFeature(GetName(), feature)) feature.clear();
    SetAttachedObject(CDspInfo::Create(m_data, feature, m_override.get()));
    return true;
}

// Set up in the same way as the insert options, with the handler for cover options in place of the
// other.
bool CComboBox_CoverOptions::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    if (!CComboBox::InitControl(toolTip)) return false;
    m_override = std::make_unique<CCstHandler_CoverOptions>(m_data ? m_data->GetCstHandler() : nullptr, m_data);
    std::string feature;
    if (!m_data || !m_data->GetFeature(GetName(), feature)) feature.clear();
    SetAttachedObject(CDspInfo::Create(m_data, feature, m_override.get()));
    return true;
}

} // namespace Zqpf
