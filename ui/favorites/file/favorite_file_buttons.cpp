/*
 * Exports the current favourite of the edit dialog's working copy to a file and imports one from a
 * file into that copy. Both buttons reach the copy through their control context and leave the
 * format to CFavoriteINIFileInfo. An import asks for files until one is usable or the user
 * cancels; a favourite with a free name is then tried on the model, corrected and reported before
 * the cache takes it over. The trial changes the live model, so its settings are backed up first
 * and put back before the report appears.
 */
#include "ui/favorites/file/favorite_file_buttons.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/files/CCommFileDlg.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/file/CFavoriteINIFileInfo.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Given.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/constraints/CMessage.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/features/option_checks.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/outside/CDefaultFolder.h"

#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <algorithm>

namespace Zqpf {

namespace {

// The sub-folder of the favourites files below the product's shared folder.
constexpr int kFavoritesFolderString = 26106;
constexpr const char* kSubject = "Favorites";

// The cast is unchecked: the controls' context must be the CFavoriteDataCache that the dialog
// handed them, or null.
CFavoriteDataCache* Cache(void* context)
{
    return static_cast<CFavoriteDataCache*>(context);
}

std::u16string InitialFolder(IDataMgr* data)
{
    IDeviceModelMgr* model = data ? data->GetDeviceModelMgr() : nullptr;
    return CDefaultFolder(model ? model->GetPlugInDescription() : nullptr, kFavoritesFolderString)
        .GetCommonFolder();
}

std::u16string DisplayName(IDataMgr* data, const char* feature)
{
    std::u16string text;
    if (!data || !data->GetFeatureDisplayNameW(feature, text)) text.clear();
    return text;
}

// The value set, or held already; the empty text goes as the narrow one, which the model
// takes for a text feature.
bool SetValue(IDataMgr* data, const std::string& feature, const std::u16string& value)
{
    const HRESULT hr =
        value.empty() ? data->SetOptionString(feature, std::string()) : data->SetOptionW(feature, value);
    // A refusal still counts as success when the model already holds exactly this value, so a
    // fixed feature does not cost the favourite a setting that agrees with it.
    if (SUCCEEDED(hr)) return true;
    std::u16string current;
    return SUCCEEDED(data->GetOptionW(feature, current)) && current == value;
}

// The model's settings as they were, put back however the pass ends.
class CModelPutBack
{
public:
    // The backup is taken on construction, so the object has to exist before the first option is
    // set. The destructor restores on each way out of the scope.
    explicit CModelPutBack(IDataMgr* data) : m_backup(data) { (void)m_backup.Execute(); }
    ~CModelPutBack() { (void)m_backup.Restore(); }
    CModelPutBack(const CModelPutBack&) = delete;
    CModelPutBack& operator=(const CModelPutBack&) = delete;

private:
    CUICmd_SettingsBackup m_backup;
};

// Message 61 of an import: the rules' changes and the values left out, then the file's sections
// that are no settings.
class CImportReport : public CCstMessage_Subject
{
public:
    CImportReport(IDataMgr& data, std::u16string libraries, HWND owner, std::u16string name)
        : CCstMessage_Subject(data, std::move(libraries), owner, kSubject), m_name(std::move(name))
    {
    }
    void Report(const CFeatureOptionPairs& pairs, const std::vector<std::u16string>& leftOut)
    {
        CMessage message = NewMessage(CCstMessage_61::kStyle);
        message.LoadCaption(4146);
        message.AddResourceText(4147, {Name(m_feature), m_name});
        // The predicate lets every pair through, since the caller has already filtered the rules'
        // changes and wants the refused values listed as well.
        AddPairs(message, pairs, [](const CFeatureOptionPair&) { return true; });
        if (!leftOut.empty()) {
            message.AddResourceText(kLeftOutSectionsText);
            for (const std::u16string& section : leftOut) message.AddText(u"    " + section + u"\n");
        }
        (void)message.Show();
    }

private:
    std::u16string m_name;
};

} // namespace

void GetFavoriteFileFilter(IDataMgr* data, std::u16string& description, std::u16string& pattern)
{
    description = DisplayName(data, "FavoriteFileType");
    pattern = DisplayName(data, "FavoriteFileFilter");
    // By hand, never as a format: the text comes from the description.
    const size_t at = description.find(u"%s");
    // Only the first "%s" is replaced: "Files (%s)" with the pattern "*.abc" becomes "Files
    // (*.abc)".
    if (at != std::u16string::npos) description.replace(at, 2, pattern);
}

void CButton_OpenFavoriteFileSave::MakeFileName(std::u16string& name, const std::u16string& forbidden)
{
    std::string text = WStringToUtf8(name);
    const size_t last = text.find_last_not_of(' ');
    // A name of nothing but blanks has no last character to keep and is left untrimmed.
    if (last != std::string::npos) {
        // The tail goes first, because last is an offset into the untrimmed text and would be
        // wrong once the front was erased.
        text.erase(last + 1);
        text.erase(0, text.find_first_not_of(' '));
    }
    std::u16string wide = Utf8ToWString(text);
    // Forbidden characters are dropped, not replaced: with "/" among them, " A/B " ends as "AB".
    for (const char16_t c : forbidden) std::erase(wide, c);
    name = wide;
}

LRESULT CButton_OpenFavoriteFileSave::OnCommand(CMsgInfo& message)
{
    (void)ExportFavorite();
    PostSettingsChanged(message);
    return 0;
}

// False covers a cancelled dialog as well as a failed write; only the failed write shows a
// message.
bool CButton_OpenFavoriteFileSave::ExportFavorite()
{
    CFavoriteDataCache* cache = Cache(m_context);
    const CFavoriteEntry* current = cache ? cache->CurrentEntry() : nullptr;
    if (!current || !m_data) return false;
    const HWND owner = GetControlWindow();
    CCommSaveFileDlg dialog(owner, m_data);
    std::u16string description, pattern;
    GetFavoriteFileFilter(m_data, description, pattern);
    dialog.AddFilter(description, pattern);
    dialog.SetInitialFolder(InitialFolder(m_data));
    dialog.SetTitle(DisplayName(m_data, "FavoriteFileSaveTitle"));
    dialog.SetFlags(kSaveFileFlags);
    dialog.SetDefaultExtension(u"vwk");
    // The entry's name, which the name box shows.
    std::u16string fileName = current->name;
    MakeFileName(fileName, kForbidden);
    dialog.SetFileName(fileName);
    std::u16string folder, file;
    if (!dialog.Show(folder, file) || folder.empty() || file.empty()) return false;
    const std::u16string path = folder + file;

    // The file is written from a separate entry, so the cached favourite stays untouched. Its
    // settings come from GetCurrentSettings, while the name and comment come from the current
    // entry.
    CFavoriteEntry entry;
    (void)cache->GetCurrentSettings(entry.settings);
    entry.comment = current->comment;
    entry.initialName = entry.name = current->name;
    CFavoriteINIFileInfo info(&path, m_data);
    if (info.Write(entry)) return true;
    CMessage message(*m_data, FavoriteMessageLibraries(m_data), owner, CMessage::kWarning);
    message.LoadCaption(kNotExportedCaption);
    message.AddResourceText(kNotExportedText, {current->name, file});
    // The list is empty when the write failed for another reason, such as a folder that cannot be
    // written, and the message then has the general text alone.
    if (!info.GetUnwritableFeatures().empty()) {
        message.AddResourceText(kUnwritableValuesText);
        for (const std::string& feature : info.GetUnwritableFeatures()) {
            std::u16string name = DisplayName(m_data, feature.c_str());
            // A feature without a display name is listed by its keyword, so that no line stays
            // blank.
            message.AddText(u"    " + (name.empty() ? Utf8ToWString(feature) : name) + u"\n");
        }
    }
    (void)message.Show();
    return false;
}

LRESULT CButton_FavoriteFileRead::OnCommand(CMsgInfo& message)
{
    // False means the name was taken: ImportFavorite has then posted the change itself and moved
    // the focus to the name box, and setting it to this button would take it away again. A
    // cancelled dialog returns true and comes through here.
    if (ImportFavorite(message)) {
        PostSettingsChanged(message);
        if (const HWND window = GetControlWindow()) SetFocus(window);
    }
    return 0;
}

bool CButton_FavoriteFileRead::ImportFavorite(CMsgInfo& message)
{
    CFavoriteDataCache* cache = Cache(m_context);
    if (!cache || !m_data) return true;
    const HWND owner = GetControlWindow();
    CCommOpenFileDlg dialog(owner, m_data);
    std::u16string description, pattern;
    GetFavoriteFileFilter(m_data, description, pattern);
    dialog.SetTitle(DisplayName(m_data, "FavoriteFileReadTitle"));
    dialog.AddFilter(description, pattern);
    dialog.SetInitialFolder(InitialFolder(m_data));
    dialog.SetFlags(kOpenFileFlags);
    const std::u16string libraries = FavoriteMessageLibraries(m_data);
    // An unusable file shows its message and opens the dialog again; the loop is left by
    // cancelling or with a file that could be read.
    for (;;) {
        std::u16string folder, file;
        if (!dialog.Show(folder, file)) return true;
        const std::u16string path = folder + file;
        CFavoriteINIFileInfo info(&path, m_data);
        // Made anew on each round, because a failed Read may leave an entry half filled.
        auto entry = std::make_unique<CFavoriteEntry>();
        // The order matters: Read does not compare the printer, so CheckHeader must have accepted
        // the file before it.
        if (folder.empty() || file.empty() || !info.CheckHeader() || !info.Read(*entry)) {
            (void)CCstMessage_10(*m_data, libraries, owner, file, MB_ICONWARNING)
                .ShowMessage(kFileNotUsableCaption, kFileNotUsableText);
            continue;
        }
        if (!cache->Contains(entry->name)) {
            // Runs before AddEntry because it corrects the entry in place, and ownership passes to
            // the cache on the next line.
            ApplyImportedFavorite(*entry, info.GetLeftOutSections());
            cache->AddEntry(std::move(entry));
            return true;
        }
        // A taken name: the entry waits, current, for a free one.
        const std::u16string name = entry->name;
        cache->AddEntry(std::move(entry));
        PostSettingsChanged(message);
        (void)CCstMessage_57(*m_data, libraries, owner, kSubject, name).Show();
        std::u16string modules;
        UINT id = 0;
        if (m_data->GetResource("EDT_D048_FavoriteNameEdit", "Resource", modules, id))
            if (const HWND box = GetDlgItem(m_dialog, static_cast<int>(id))) SetFocus(box);
        return false;
    }
}

void CButton_FavoriteFileRead::ApplyImportedFavorite(CFavoriteEntry& entry,
                                                     const std::vector<std::u16string>& leftOut)
{
    CFavoriteDataCache* cache = Cache(m_context);
    if (!cache || !m_data) return;
    CUICmd_Favorite& command = cache->Command();
    // A copy, so that taking out the header and footer features does not alter the command's own
    // list. Those are judged separately by CheckHeaderFooterValues.
    CFeatureList features = command.GetFeatureList();
    (void)command.RemoveHeaderFooterFeatures(features);
    bool locked = false;
    bool changed = false;
    // The values the printer does not take: left out, listed with what the favourite holds instead.
    CFeatureOptionPairs refused;
    CFinalSolutionsInfo solutions;
    std::list<CSolution> corrected;
    CFeatureList drop;
    {
        // The inner scope ends before the first message is shown, so the user's own settings are
        // back in the model by then. What the trial found outlives it in the variables declared
        // above.
        const CModelPutBack putBack(m_data);
        for (const std::string& feature : features) {
            const auto found = entry.settings.find(feature);
            // A feature the file does not mention is set to its default, so the rules judge the
            // whole favourite and not a mixture with the settings the dialog happened to hold.
            const std::u16string value =
                found != entry.settings.end() ? found->second : command.GetFeatureDefault(feature);
            const std::string narrow = WStringToUtf8(value);
            // A locked feature is not set, but the loop goes on, so the remaining values are still
            // tried and the refused ones still collected.
            if (!IsChangeAllowedByCustomize(m_data, feature, narrow)) {
                locked = true;
                continue;
            }
            std::string current;
            if (FAILED(m_data->GetOptionString(feature, current))) current.clear();
            // SetValue is reached only for a value that differs from the current one. A refused
            // default is passed over because the entry holds nothing to remove; a refused value
            // from the file falls through, is erased and is listed with the default that takes its
            // place.
            if (narrow == current || SetValue(m_data, feature, value) || found == entry.settings.end())
                continue;
            entry.settings.erase(found);
            refused.push_back({feature, WStringToUtf8(command.GetFeatureDefault(feature))});
        }
        (void)m_data->ApplyChange(nullptr, 0, "DocProp", "OPEN", &solutions);
        // Copied before CheckHeaderFooterValues is given the same object. The report below reads
        // solutions as it stands after that call, while the corrections written into the entry
        // come from this copy.
        corrected = solutions.GetSolutions();
        CFavoriteFromFile favorite(&entry);
        command.CheckHeaderFooterValues(&favorite, solutions, drop, changed);
    }
    CFeatureOptionPairs report;
    for (const CSolution& solution : solutions.GetSolutions()) {
        // Changes that are not reportable neither appear in the message nor set changed on their
        // own.
        if (!IsReportableChange(solution.feature)) continue;
        changed = true;
        report.push_back({solution.feature, solution.option});
    }
    const std::u16string libraries = FavoriteMessageLibraries(m_data);
    const HWND owner = GetControlWindow();
    // With a locked feature the entry keeps the file's values apart from the refused ones, which
    // the loop has already erased. The rules' corrections are neither listed nor written into it.
    if (locked) {
        (void)CCstMessage_112(*m_data, libraries, owner).Show();
        if (!refused.empty() || !leftOut.empty())
            CImportReport(*m_data, libraries, owner, entry.name).Report(refused, leftOut);
        return;
    }
    report.insert(report.end(), refused.begin(), refused.end());
    if (!report.empty() || !leftOut.empty())
        CImportReport(*m_data, libraries, owner, entry.name).Report(report, leftOut);
    // Without a change the entry stays as it is; refused values alone do not set the flag, as they
    // are gone from the entry already.
    if (!changed) return;
    for (const std::string& feature : drop) entry.settings.erase(feature);
    for (const CSolution& solution : corrected) {
        // A favourite holds features of its list only, never a default.
        if (solution.feature == "DocProp" ||
            std::find(features.begin(), features.end(), solution.feature) == features.end())
            continue;
        const std::u16string value = Utf8ToWString(solution.option);
        // The old value goes in either case. A correction to the feature's default therefore ends
        // with no setting, and another value is stored in its place.
        entry.settings.erase(solution.feature);
        if (!command.IsDefaultValue(solution.feature, value)) entry.settings[solution.feature] = value;
    }
}

} // namespace Zqpf
