/*
 * Lets the user pick form files and carries the choice into the settings. The browse buttons store
 * a chosen folder and name, while the register button hands the file to a registration command and
 * then offers its name as the overlay. Both ways share the helpers that strip the extension and
 * check a name against the feature's length limit and the device's characters. The edits add their
 * own handling of length, empty text and error messages. RegisterFormControls enters all these
 * classes in the named-control table under the names of the dialogs' controls.
 */
#include "ui/featurectrls/forms/form_controls.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/jobheader/CCheckStringCode.h"
#include "framework/jobheader/CUICmd_RegisterForm.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/commdlg.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/shobjidl.h"
#include "platform/window.h"

#include <list>
#include <memory>
#include <type_traits>

namespace Zqpf {

namespace {

constexpr UINT kStrFilterDescription = 20413;
constexpr UINT kStrSubmitLabel = 23083;
constexpr UINT kStrCompletedCaption = 23084;
constexpr UINT kStrCompletedText = 23085;
constexpr UINT kButtonOpensTag = 4;

// OFN_PATHMUSTEXIST, OFN_FILEMUSTEXIST and OFN_HIDEREADONLY as the dialogs combine them.
constexpr DWORD kPathMustExist = 0x800;
constexpr DWORD kFileMustExist = 0x1000;
constexpr DWORD kHideReadOnly = 0x4;
constexpr DWORD kExplorerWithHook = 0x80020; // OFN_EXPLORER | OFN_ENABLEHOOK

// Empty without data, and also after a failed lookup, whatever that call may have written.
std::u16string Libraries(IDataMgr* data)
{
    std::u16string libraries;
    if (data && !data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

std::u16string DisplayName(IDataMgr* data, const std::string& feature)
{
    std::u16string name;
    if (data) data->GetFeatureDisplayNameW(feature, name);
    return name;
}

// Plug-in string 20413 with the pattern in place of its first "%s" (the string whole when it
// has none).
std::u16string FilterDescription(IDataMgr* data, const std::u16string& pattern)
{
    std::u16string text;
    if (data) data->GetPlugInString(kStrFilterDescription, text);
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, pattern);
    return text;
}

// The folder as it is stored: without its closing separator.
std::u16string StoredFolder(std::u16string folder)
{
    // A drive root keeps its separator, because "C:" alone would mean the current folder of that
    // drive: "C:\forms\" becomes "C:\forms", but "C:\" stays. The size test likewise spares a lone
    // separator.
    while (folder.size() > 1 && folder.back() == u'\\' && folder[folder.size() - 2] != u':')
        folder.pop_back();
    return folder;
}

// The dialog's OK label, set when its window is ready.
UINT_PTR SubmitFormDialogHook(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        // At WM_INITDIALOG lParam is the dialog's record, whose lCustData holds the data manager
        // set in FillOpenFileName. It is kept with the window for the later notification, so the
        // data manager has to outlive the dialog.
        SetWindowLongPtrW(window, DWLP_USER, record ? static_cast<LONG_PTR>(record->lCustData) : 0);
    } else if (message == WM_NOTIFY && lParam &&
               reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE) {
        auto* dialog = reinterpret_cast<IDataMgr*>(GetWindowLongPtrW(window, DWLP_USER));
        std::u16string label;
        // An Explorer-style dialog gives the hook a child window of its own, so the OK button has
        // to be looked for in the parent.
        if (dialog && dialog->GetPlugInString(kStrSubmitLabel, label) && !label.empty())
            SetDlgItemTextW(GetParent(window), IDOK, label.c_str());
    }
    // Zero leaves the message to the dialog's default handling.
    return 0;
}

} // namespace

// The setting that takes the chosen name, by button. For another button the result is empty;
// BrowseForm then stores the folder alone and ValidateFormFile checks nothing but the folder.
std::string GetFormNameFeature(const std::string& button)
{
    if (button == "BTN_D047_Browse") return "FormName";
    if (button == "BTN_D053_Browse") return "FormOverlayName";
    return {};
}

// False means that there is no limit to apply, and the callers then skip the length check. `limit`
// may be read only after true, since a negative number has already been written to it when it is
// refused.
bool GetFormLengthLimit(IDataMgr* data, const std::string& feature, INT& limit)
{
    std::list<std::string> values;
    if (!data || FAILED(data->GetFeatureAttributeString(feature, "*MaxLength:", values)) || values.empty())
        return false;
    return StrToInt(values.front().c_str(), &limit) && limit >= 0;
}

bool IsAcceptableFormName(IDataMgr* data, const std::string& feature, const std::u16string& name)
{
    if (!data) return false;
    INT limit = 0;
    // The length is counted in UTF-16 units, so a character outside the basic plane takes two.
    if (GetFormLengthLimit(data, feature, limit) && name.size() > static_cast<size_t>(limit)) return false;
    const CCheckStringCode checker(data->GetDeviceModelMgr(), feature);
    return checker.Check(name, true);
}

std::u16string StripFormExtension(const std::u16string& name)
{
    // Only the part from the last dot goes: "a.b.frm" becomes "a.b", and ".frm" becomes empty.
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

// ---------------------------------------------------------------------------------------------
// Browse

LRESULT CButton_BrowseForm::OnCommand(CMsgInfo& message)
{
    BrowseForm();
    // The file dialog has taken the focus, so the button gets it back. The change is announced
    // after a cancelled dialog as well.
    if (const HWND button = GetControlWindow()) SetFocus(button);
    PostSettingsChanged(message);
    return 1;
}

std::u16string CButton_BrowseForm::GetDisplayText()
{
    SetTag(kButtonOpensTag);
    return CCtrlBase::GetDisplayText();
}

void CButton_BrowseForm::BrowseForm()
{
    if (!m_data) return;
    CCommOpenFileDlg dialog(GetControlWindow(), m_data);
    // The file pattern and the title are kept as display names of features, so they come from the
    // model and not from the plug-in's strings.
    const std::u16string pattern = DisplayName(m_data, "FormBrowseFilter");
    dialog.AddFilter(FilterDescription(m_data, pattern), pattern);
    std::u16string initial;
    if (FAILED(m_data->GetOptionW("FormFolder", initial))) initial.clear();
    dialog.SetInitialFolder(initial);
    dialog.SetTitle(DisplayName(m_data, "FormBrowseTitle"));
    // The D047 button may name a file that does not exist yet, as long as its folder does; the
    // other one needs an existing file.
    const bool create = GetName() == "BTN_D047_Browse";
    DWORD flags = create ? kPathMustExist : kPathMustExist | kFileMustExist;
    if (!IsVistaOrLater()) flags |= kHideReadOnly;
    dialog.SetFlags(flags);

    std::u16string folder, name;
    // The dialog comes back after each refused file, until a choice is valid or the user cancels.
    for (;;) {
        std::u16string chosenFolder, chosenFile;
        if (!dialog.Show(chosenFolder, chosenFile)) break;
        folder = chosenFolder;
        name = StripFormExtension(chosenFile);
        if (ValidateFormFile(folder, name)) break;
        CCstMessage_48(*m_data, Libraries(m_data), GetControlWindow()).Show();
        // Cleared so that a cancel in the next round leaves both empty. The test after the loop
        // then returns before anything is stored.
        folder.clear();
        name.clear();
    }
    if (folder.empty() && name.empty()) return;
    // A store that refuses what it is given keeps its value: the name then is not set either, so
    // that the two settings never name different places, and the user learns the file was not
    // taken.
    if (FAILED(m_data->SetOptionW("FormFolder", StoredFolder(folder)))) {
        CCstMessage_48(*m_data, Libraries(m_data), GetControlWindow()).Show();
        return;
    }
    const std::string nameFeature = GetFormNameFeature(GetName());
    if (!nameFeature.empty()) m_data->SetOptionW(nameFeature, name);
}

bool CButton_BrowseForm::ValidateFormFile(const std::u16string& folder, const std::u16string& name)
{
    if (folder.empty() && name.empty()) return true;
    if (!m_data) return false;
    INT folderLimit = 0;
    // Measured as it will be stored: under a limit of 8, "C:\forms\" has 9 characters but passes,
    // because its closing separator is dropped.
    if (GetFormLengthLimit(m_data, "FormFolder", folderLimit) &&
        StoredFolder(folder).size() > static_cast<size_t>(folderLimit))
        return false;
    const std::string nameFeature = GetFormNameFeature(GetName());
    if (nameFeature.empty()) return true;
    return IsAcceptableFormName(m_data, nameFeature, name);
}

// ---------------------------------------------------------------------------------------------
// Edits

LRESULT CEditBox_FormFolder::OnTextUpdate(CMsgInfo& message)
{
    std::u16string text = GetEditText();
    // Cut before the base class handles the update, so that it works on the shortened text; an
    // edit within the limit is not rewritten.
    if (TruncateToLimit(text)) SetEditText(text);
    return CEditBoxMBCS::OnTextUpdate(message);
}

bool CEditBox_FormName::IsAcceptableText(const std::u16string& text)
{
    if (!text.empty()) return CEditBoxSBCS::IsAcceptableText(text);
    std::string pdl;
    // An empty name is refused only when the setting can be read and is "KVL"; without data or
    // after a failed read it passes.
    return !(m_data && SUCCEEDED(m_data->GetOptionString("PDLKind", pdl)) && pdl == "KVL");
}

void CEditBox_FormName::ShowInputError()
{
    if (m_data) CCstMessage_41(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).Show();
}

void CEditBox_FormOverlayName::ShowInputError()
{
    if (!m_data) return;
    const std::u16string label = RemoveMnemonic(GetOptionDisplayName(GetFeatureDisplayName()));
    CCstMessage_05(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).ShowMessage(label);
}

bool CEditBox_FormOverlayName::HandleKeyMessage(CMsgInfo&)
{
    // The base class is not called, so no inherited key handling applies to this field.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Registration

CCommOpenFileDlg_SubmitForm::~CCommOpenFileDlg_SubmitForm() = default;

void CCommOpenFileDlg_SubmitForm::FillOpenFileName(OPENFILENAMEW& record, std::vector<WCHAR>& buffers)
{
    CCommOpenFileDlg::FillOpenFileName(record, buffers);
    // Added to the flags the base class has just filled in, which is why that call comes first.
    // Without the hook flag the dialog would ignore lpfnHook.
    record.Flags |= kExplorerWithHook;
    record.lCustData = reinterpret_cast<LPARAM>(m_data);
    record.lpfnHook = &SubmitFormDialogHook;
}

bool CCommOpenFileDlg_SubmitForm::SetupItemDialog(IFileDialog* dialog)
{
    if (!CCommOpenFileDlg::SetupItemDialog(dialog)) return false;
    std::u16string label;
    // The item dialog takes its label directly and needs no hook. A missing label keeps the
    // dialog's usual button and counts as success.
    if (m_data && m_data->GetPlugInString(kStrSubmitLabel, label) && !label.empty())
        return SUCCEEDED(dialog->SetOkButtonLabel(label.c_str()));
    return true;
}

CCstMessage_Completed::~CCstMessage_Completed() = default;

// The answer matters to the caller: OnCommand takes IDOK as consent to use the new form as the
// overlay, and after any other answer it changes no setting.
int CCstMessage_Completed::ShowMessage(const std::u16string& formName)
{
    return ShowOne(MB_OKCANCEL | MB_ICONINFORMATION, kStrCompletedCaption, kStrCompletedText, {formName});
}

CButton_OpenRegisterForm::~CButton_OpenRegisterForm() = default;

std::u16string CButton_OpenRegisterForm::GetDisplayText()
{
    SetTag(0);
    SetTag(kButtonOpensTag);
    return CCtrlBase::GetDisplayText();
}

// Outputs are written only when a file was chosen. The name keeps its extension for the completion
// message, and unlike BrowseForm nothing is stored here: "FormFolder" merely gives the starting
// folder.
bool CButton_OpenRegisterForm::BrowseFormFile(std::u16string& path, std::u16string& name)
{
    CCommOpenFileDlg_SubmitForm dialog(GetControlWindow(), m_data, true);
    const std::u16string pattern = DisplayName(m_data, "FormBrowseFilter");
    dialog.AddFilter(FilterDescription(m_data, pattern), pattern);
    std::u16string initial;
    if (m_data && FAILED(m_data->GetOptionW("FormFolder", initial))) initial.clear();
    dialog.SetInitialFolder(initial);
    dialog.SetTitle(DisplayName(m_data, "FormBrowseTitle"));
    // 0x1800 is kPathMustExist with kFileMustExist, and 0x1804 adds kHideReadOnly.
    dialog.SetFlags(IsVistaOrLater() ? 0x1800 : 0x1804);
    std::u16string folder, file;
    if (!dialog.Show(folder, file)) return false;
    // Joined without a separator, so the folder from the dialog has to end in one, the same one
    // that StoredFolder removes before a folder is stored.
    path = folder + file;
    name = file;
    return true;
}

bool CButton_OpenRegisterForm::RegisterForm(const std::u16string& path)
{
    CUICmd_RegisterForm command(m_data, m_dialog, path);
    return command.Execute();
}

LRESULT CButton_OpenRegisterForm::OnCommand(CMsgInfo& message)
{
    std::u16string path, name;
    // Each step runs only when the one before it succeeded, so a cancelled dialog or a failed
    // registration goes straight on to giving the focus back.
    if (m_data && BrowseFormFile(path, name) && RegisterForm(path)) {
        CCstMessage_Completed completed(*m_data, Libraries(m_data), m_dialog);
        if (completed.ShowMessage(name) == IDOK) {
            const std::u16string overlay = StripFormExtension(name);
            // Checked only now, because registering uses the file's path while the overlay setting
            // takes the bare name, with limits of its own.
            if (IsAcceptableFormName(m_data, "FormOverlayName", overlay)) {
                m_data->SetOptionW("FormOverlayName", overlay);
                PostSettingsChanged(message);
            } else {
                // The form stays registered; the job would carry a name the device refuses.
                const std::u16string label = RemoveMnemonic(DisplayName(m_data, "FormOverlayName"));
                CCstMessage_05(*m_data, Libraries(m_data), m_dialog, "FormOverlayName").ShowMessage(label);
            }
        }
    }
    if (const HWND button = GetControlWindow()) SetFocus(button);
    return 0;
}

namespace {

template <typename T> std::unique_ptr<CCtrlBase> MakeForm(const CNamedControlRequest& request)
{
    // Buttons are constructed with a display name, the edits without one. The choice must be made
    // at compile time, as an ordinary if would need both constructor calls to compile for every T.
    if constexpr (std::is_base_of_v<CButton, T>)
        return std::make_unique<T>(request.owner, request.data, request.dialogWindow, request.controlName,
                                   request.displayName);
    else
        return std::make_unique<T>(request.owner, request.data, request.dialogWindow, request.controlName);
}

// One class can serve several dialogs. CButton_BrowseForm tells its two apart by control name, so
// a name changed here must also change in BrowseForm and GetFormNameFeature, or the flags and the
// target setting go astray.
constexpr CNamedControlRow kFormRows[] = {
    {"BTN_D047_Browse", &MakeForm<CButton_BrowseForm>},
    {"BTN_D053_Browse", &MakeForm<CButton_BrowseForm>},
    {"EDT_D047_Folder", &MakeForm<CEditBox_FormFolder>},
    {"EDT_D053_Folder", &MakeForm<CEditBox_FormFolder>},
    {"EDT_D047_FormName", &MakeForm<CEditBox_FormName>},
    {"EDT_D053_FormOverlayName", &MakeForm<CEditBox_FormOverlayName>},
    {"EDT_T014_FormOverlayName", &MakeForm<CEditBox_FormOverlayName>},
    {"BTN_T014_RegisterForm", &MakeForm<CButton_OpenRegisterForm>},
};
// At the place of the watermark and form tab, which opens the form dialogs.
constexpr INT kFormOrder = NamedGroupOfTab(14);
const CNamedControlGroup kFormGroup{kFormOrder, kFormRows};

} // namespace

void RegisterFormControls()
{
    // The table is given a pointer, which stays valid because the group and its rows have static
    // storage.
    RegisterNamedControls(&kFormGroup);
}

} // namespace Zqpf
