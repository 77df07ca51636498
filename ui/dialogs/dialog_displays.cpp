/*
 * Keeps the "dialog is open" settings in step with the life of each dialog, and runs the watermark
 * editor, the mixed-size dialog and the custom-form dialog's construction. The editor's data runs
 * through the settings: the constructor records the old name, OnInitDialog fills in a new
 * watermark, and OnOK calls Validate and then Accept, which checks, normalises and saves. Accept
 * relies on "wmOldName" and "IsNewWatermark" being set before OK. Every step tolerates a missing
 * data manager.
 */
#include "ui/dialogs/dialog_displays.h"

#include "ui/controls/display/setting_rules.h"
#include "ui/controls/watermarks/CWaterMarkList.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Given.h"
#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <utility>
#include <vector>

namespace Zqpf {

// Runs after the derived dialog's destructor but while the CDspDlg part still exists, so
// GetDataMgr can still be called.
template <const char* Flag> CDspDlg_OpenFlag<Flag>::~CDspDlg_OpenFlag()
{
    if (IDataMgr* data = GetDataMgr()) (void)data->SetOptionString(Flag, "False");
}

template <const char* Flag> LRESULT CDspDlg_OpenOnInit<Flag>::OnInitDialog(CMsgInfo& message)
{
    // The flag is written before the base initialisation, so whatever that runs already reads
    // "True". The "this->" is needed because the base class depends on the template parameter.
    if (IDataMgr* data = this->GetDataMgr()) (void)data->SetOptionString(Flag, "True");
    return CDspDlg::OnInitDialog(message);
}

// The member bodies are in this source file, so other sources can link only to the flags
// instantiated here. A dialog with a new flag needs its own line in both lists.
template class CDspDlg_OpenOnInit<kSeparatorsCoversOpen>;
template class CDspDlg_OpenOnInit<kTransparencySeparatorsOpen>;
template class CDspDlg_OpenOnInit<kBookletCreationOpen>;
template class CDspDlg_OpenOnInit<kTrimmerSquareFoldOpen>;
template class CDspDlg_OpenOnInit<kFoldingOpen>;

// The watermark flag is in this list alone: its dialog derives from CDspDlg_OpenFlag directly and
// sets "True" in its constructor.
template class CDspDlg_OpenFlag<kSeparatorsCoversOpen>;
template class CDspDlg_OpenFlag<kTransparencySeparatorsOpen>;
template class CDspDlg_OpenFlag<kBookletCreationOpen>;
template class CDspDlg_OpenFlag<kTrimmerSquareFoldOpen>;
template class CDspDlg_OpenFlag<kFoldingOpen>;
template class CDspDlg_OpenFlag<kWatermarkEditorOpen>;

// The old name has to be taken here, because OnInitDialog overwrites "wmName" for a new watermark.
// If the setting holds "Draft" at this point, "wmOldName" stays "Draft" whatever the user types
// later.
CDlgEditWatermark::CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* data, const std::string& name,
                                     bool permission)
    : CDspDlg_OpenFlag(owner, data, name, permission),
      m_watermarks(data ? CWaterMarkList::GetInstance(data) : nullptr)
{
    if (!data) return;
    std::u16string current;
    // A failed read counts as no name, so "wmOldName" is emptied and does not keep the name from
    // an earlier opening.
    if (FAILED(data->GetOptionW("wmName", current))) current.clear();
    // The wide setter refuses an empty text; the narrow one empties the name.
    if (current.empty())
        (void)data->SetOptionString("wmOldName", "");
    else
        (void)data->SetOptionW("wmOldName", current);
    (void)data->SetOptionString(kWatermarkEditorOpen, "True");
}

namespace {

// A failed lookup gives an empty list, and the callers carry on with it.
std::u16string StringLibraries(IDataMgr* data)
{
    std::u16string libraries;
    if (!data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

// A failed load gives an empty text, which SetWide then stores as an empty setting.
std::u16string LibraryText(IDataMgr* data, UINT id)
{
    std::u16string text;
    if (!data->LoadString(StringLibraries(data), id, text)) text.clear();
    return text;
}

// An unreadable setting reads as empty and so equals none of the values it is compared with. For
// "IsNewWatermark" that means neither "True" nor "False".
std::string Option(IDataMgr* data, const char* feature)
{
    std::string value;
    if (FAILED(data->GetOptionString(feature, value))) value.clear();
    return value;
}

// The wide setter refuses an empty text; the narrow one empties the setting.
void SetWide(IDataMgr* data, const char* feature, const std::u16string& text)
{
    if (text.empty())
        (void)data->SetOptionString(feature, "");
    else
        (void)data->SetOptionW(feature, text);
}

void FocusItem(HWND dialog, int item)
{
    if (const HWND window = GetDlgItem(dialog, item)) SetFocus(window);
}

// A picture mark takes the font of the description's default.
void SetDefaultFont(IDataMgr* data)
{
    DWORD type = 0;
    PBYTE bytes = nullptr;
    DWORD size = 0;
    // The size must match LOGFONTW exactly; otherwise the font setting is left as it is.
    if (data->GetFeatureAttribute("wmLogfont", "DefaultOption", &type, &bytes, &size) == S_OK && bytes &&
        size == sizeof(LOGFONTW))
        (void)data->SetFeatureData("wmLogfont", bytes, size);
}

// The settings OK normalises by the mark's type, as typed, so that a refused save can put them
// back: the dialog stays open with what the user entered.
class CTypedSettings
{
public:
    // Records just the settings that could be read, so Restore leaves the others alone. The object
    // has to be made before the first normalising write.
    explicit CTypedSettings(IDataMgr* data) : m_data(data)
    {
        for (const char* feature : kWide) {
            std::u16string value;
            if (SUCCEEDED(data->GetOptionW(feature, value))) m_wide.emplace_back(feature, value);
        }
        for (const char* feature : kNumbers) {
            INT value = 0;
            if (SUCCEEDED(data->GetOptionInt(feature, value))) m_numbers.emplace_back(feature, value);
        }
        for (const char* feature : kOptions) {
            std::string value;
            if (SUCCEEDED(data->GetOptionString(feature, value))) m_options.emplace_back(feature, value);
        }
        DWORD size = sizeof(m_font);
        m_hasFont = data->GetFeatureData("wmLogfont", &m_font, &size) == S_OK && size == sizeof(m_font);
    }
    // Uses the plain setters, so no rules are applied. The wide texts go through SetWide because
    // an empty one has to be put back too.
    void Restore() const
    {
        for (const auto& [feature, value] : m_wide) SetWide(m_data, feature, value);
        for (const auto& [feature, value] : m_numbers) (void)m_data->SetOptionInt(feature, value);
        for (const auto& [feature, value] : m_options) (void)m_data->SetOptionString(feature, value);
        if (m_hasFont) (void)m_data->SetFeatureData("wmLogfont", &m_font, sizeof(m_font));
    }

private:
    // These lists and the font together cover each setting Accept changes before the save. Another
    // setting normalised there must be added here, or a refused save would lose what was typed.
    static constexpr const char* kWide[] = {"wmText", "wmBitmap"};
    static constexpr const char* kNumbers[] = {"wmScale", "wmAngle", "wmColor"};
    static constexpr const char* kOptions[] = {"wmTimeFormat", "wmBorder"};

    IDataMgr* m_data;
    std::vector<std::pair<const char*, std::u16string>> m_wide;
    std::vector<std::pair<const char*, INT>> m_numbers;
    std::vector<std::pair<const char*, std::string>> m_options;
    LOGFONTW m_font{};
    bool m_hasFont = false;
};

constexpr UINT kNewNameText = 21089;
constexpr UINT kDefaultText = 21091;
constexpr UINT kNotKeptCaption = 4180;
constexpr UINT kNotKeptText = 4181;

} // namespace

LRESULT CDlgEditWatermark::OnInitDialog(CMsgInfo& message)
{
    if (m_data && m_watermarks) {
        if (Option(m_data, "IsNewWatermark") == "True") {
            // Select comes first, so the two texts written next replace whatever it loads for
            // them.
            m_watermarks->Select(m_data, std::u16string());
            SetWide(m_data, "wmText", LibraryText(m_data, kDefaultText));
            SetWide(m_data, "wmName", LibraryText(m_data, kNewNameText));
        }
        // Done for an existing watermark too, and before the base initialisation.
        SetWatermarkPreviewSettings(m_data);
    }
    return CDspDlg::OnInitDialog(message);
}

// Accept runs only after the controls have validated, since it reads the settings and not the
// controls. The window ends only when both succeed.
void CDlgEditWatermark::OnOK(CMsgInfo&)
{
    if (Validate() && Accept()) EndDialog(m_window, IDOK);
}

// Works in three stages: refusals that write nothing, normalising with a snapshot, then the save
// and what follows from it. Without data or a list there is nothing to store, so it returns true
// and the dialog can close.
bool CDlgEditWatermark::Accept()
{
    if (!m_data || !m_watermarks) return true;
    IDataMgr& data = *m_data;
    const std::u16string libraries = StringLibraries(m_data);
    std::u16string name;
    if (FAILED(data.GetOptionW("wmName", name))) name.clear();
    std::u16string oldName;
    if (FAILED(data.GetOptionW("wmOldName", oldName))) oldName.clear();

    if (m_watermarks->IsPredefined(name)) {
        CCstMessage_81(data, libraries, m_window).Show();
        return false;
    }
    // A watermark without a name cannot be kept; the list would silently refuse it.
    if (name.empty()) {
        CCstMessage_96(data, libraries, m_window).ShowMessage("wmName");
        FocusItem(m_window, kNameItem);
        return false;
    }
    // Anything but "False" counts as new, so an unreadable setting gets the stricter treatment in
    // the two checks below.
    const bool editing = Option(m_data, "IsNewWatermark") == "False";
    const bool full = m_watermarks->GetCount() >= m_watermarks->GetCapacity(m_data);
    const bool known = m_watermarks->IsUserDefined(name);
    // A full list still takes an edit saved under a name it already holds, as no entry is added.
    // With a full list, editing "Draft" and saving as "Draft" passes, while saving as an unknown
    // "Final" is refused.
    if (full && (!editing || !known)) {
        CCstMessage_29(data, libraries, m_window, "Watermark", static_cast<INT>(m_watermarks->GetUserCapacity(m_data)))
            .Show();
        // A new one goes back to the name too: another name may fit where this one did not.
        FocusItem(m_window, kNameItem);
        return false;
    }
    // Asks before replacing an entry other than the one being edited. Opened on "Draft" and kept
    // as "Draft", it saves without a question; renamed to an existing "Final", it asks, and any
    // answer but IDOK keeps the dialog open.
    if (known && (!editing || name != oldName) &&
        CCstMessage_30(data, libraries, m_window, "Watermark", name).Show() != IDOK) {
        FocusItem(m_window, kNameItem);
        return false;
    }
    const std::string type = Option(m_data, "wmType");
    if (type == "Bitmap") {
        std::u16string bitmap;
        if (FAILED(data.GetOptionW("wmBitmap", bitmap))) bitmap.clear();
        if (bitmap.empty()) {
            CCstMessage_80(data, libraries, m_window).Show();
            FocusItem(m_window, kBitmapItem);
            return false;
        }
    }

    // Taken after the last refusal that writes nothing and before the first change, so it holds
    // exactly what the user entered.
    const CTypedSettings typed(m_data);
    // Settings the type does not use get fixed values, so nothing left from another type is saved.
    // A picture mark at scale 150 that is switched to "Text" is stored with scale 100 and no file.
    if (type == "Text") {
        (void)data.SetOptionString("wmBitmap", "");
        (void)data.SetOptionInt("wmScale", 100);
        (void)data.SetOptionString("wmTimeFormat", "DateAndTime");
    } else {
        // Any type but "Text" gets the default text. A time stamp keeps its border, angle, colour
        // and font; a picture mark has these reset as well.
        SetWide(m_data, "wmText", LibraryText(m_data, kDefaultText));
        if (type == "TimeStamp") {
            (void)data.SetOptionString("wmBitmap", "");
            (void)data.SetOptionInt("wmScale", 100);
        } else if (type == "Bitmap") {
            (void)data.SetOptionString("wmBorder", "Off");
            (void)data.SetOptionInt("wmAngle", 0);
            (void)data.SetOptionString("wmTimeFormat", "DateAndTime");
            (void)data.SetOptionInt("wmColor", 0);
            SetDefaultFont(m_data);
        }
    }
    // The user's watermark would be lost without a word: say so and keep the dialog.
    if (FAILED(m_watermarks->SaveUserDefined(m_data, name))) {
        // Put back before the message, so the settings are as typed while it is up.
        typed.Restore();
        CCstMessage_32(data, libraries, m_window).ShowMessage(kNotKeptCaption, kNotKeptText);
        FocusItem(m_window, kNameItem);
        return false;
    }
    (void)data.ApplyOptionChangeWithOwner("Watermark", "None", data.GetCstHandler(), m_window);
    // Comes after the rules have run for "Watermark", so it tests the value they leave. Only a
    // picture mark on "PS" is changed.
    if (Option(m_data, "PDLKind") == "PS" && Option(m_data, "WatermarkOptions") == "Transparency" &&
        type == "Bitmap")
        (void)data.SetOptionString("WatermarkOptions", "Background");
    (void)data.SetOptionString(kWatermarkEditorOpen, "False");
    // Repeated because the normalising and the steps above changed settings since OnInitDialog set
    // up the preview.
    SetWatermarkPreviewSettings(m_data);
    return true;
}

// The form manager stays null without data or a settings model, so users of FormManager must check
// it.
CDlgCustomForm::CDlgCustomForm(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission)
    : CDspDlg(owner, data, name, permission), m_forms(nullptr)
{
    if (IDeviceModelMgr* model = data ? data->GetDeviceModelMgr() : nullptr)
        m_forms = CForm::GetInstance(model);
}

// After OK or Cancel this writes "False" a second time, which changes nothing.
CDlgMixedSizeSettings::~CDlgMixedSizeSettings()
{
    if (m_data) (void)m_data->SetOptionString("IsOpenMixSizeDialog", "False");
}

LRESULT CDlgMixedSizeSettings::OnInitDialog(CMsgInfo& message)
{
    if (m_data) {
        // The staple setting must be tested before the rules run below, since they turn stapling
        // off. The message's result is ignored: the user is told, not asked.
        if (IsSettingEqual(m_data, "PDLKind", "KVL") && IsSettingEqual(m_data, "StapleInMenu", "Staple4")) {
            std::u16string libraries;
            if (!m_data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
            // The dialog changes nothing itself: the message only tells what the dialog's rules do.
            CCstMessage_16 notice(*m_data, libraries, m_window, CFeatureOptionPairs{{"StapleInMenu", "Off"}});
            (void)notice.Show();
        }
        (void)m_data->ApplyOptionChangeWithOwner("IsOpenMixSizeDialog", "True", m_data->GetCstHandler(), m_window);
    }
    return CDspDlg::OnInitDialog(message);
}

void CDlgMixedSizeSettings::OnOK(CMsgInfo&)
{
    // A failed validation returns before the flag is touched, as the dialog is still open.
    if (!Validate()) return;
    if (m_data) (void)m_data->SetOptionString("IsOpenMixSizeDialog", "False");
    EndDialog(m_window, IDOK);
}

void CDlgMixedSizeSettings::OnCancel(CMsgInfo& message)
{
    // Reset before the base's cancel, so whatever that runs already sees the dialog as closed.
    if (m_data) (void)m_data->SetOptionString("IsOpenMixSizeDialog", "False");
    CDspDlg::OnCancel(message);
}

} // namespace Zqpf
