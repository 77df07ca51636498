/*
 * Lists, shows, saves, applies, renames, deletes and reorders a printer's favourites from the
 * command line, and hands export and import on to another file. FavoriteMistake checks the
 * argument count and must have accepted the arguments before RunFavoriteCommand indexes them. Most
 * actions work on a CFavorites, which ties the opened settings, the data manager and the
 * favourites command together; applying binds a model of its own, as does the name check of a
 * save. Refusals go to standard error and end in exit code 1, results go to standard output.
 */
#include "host/favorite_command.h"

#include "host/favorite_file_command.h"
#include "host/sample_settings.h"
#include "host/settings_command.h"
#include "host/show_dialog.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/save/favorite_save_setting.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/CDataMgr.h"

#include "models/sample_model.h"

#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CUICmd_Favorite;
using Zqpf::Utf8ToWString;
using Zqpf::WStringToUtf8;

// The user's printing preferences with the favourites command over them.
struct CFavorites
{
    // The order of these members matters: `data` is given a pointer to the manager of `settings`,
    // and `command` a pointer to `data`. Members are destroyed in reverse order, so the user of a
    // pointer goes before what it points to.
    CSampleSettings settings;
    Zqpf::CDataMgr data;
    // Null until Open has got past the settings; the methods below use it unchecked, so they may
    // be called only after Open returned true.
    std::unique_ptr<CUICmd_Favorite> command;

    bool Open()
    {
        std::string error;
        // With the right to, the printer's identifier, which names its per-user key, is made
        // when it is still missing.
        if (!settings.Open(true, &error)) {
            if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
            return false;
        }
        data.SetDeviceModelMgr(&settings.Manager());
        command = std::make_unique<CUICmd_Favorite>(&data);
        // An empty key path means there is no place to read or write favourites, so the command
        // stops here instead of failing later on single values.
        if (command->KeyPath().empty()) {
            std::fprintf(stderr, "plvhost: the printer keeps no favourites for this user\n");
            return false;
        }
        return true;
    }
    // The entry with the previous name can also count as a default favourite; it is left out here,
    // so Show prints no preset zoom for it.
    bool IsPreset(const std::u16string& name) { return command->IsDefaultFavorite(name) && name != command->GetPreviousName(); }
    const char* Kind(const std::u16string& name)
    {
        // Both tests are needed: a favourite that merely bears the previous name but is not in the
        // default list is the user's own.
        if (name == command->GetPreviousName() && command->IsDefaultFavorite(name)) return "previous";
        return command->IsDefaultFavorite(name) ? "preset" : "user";
    }
    // The places of the user's own favourites: the options of "SelectFavoriteName"; 0: no limit.
    size_t UserRoom()
    {
        std::vector<std::string> places;
        // A failed query gives 0 as well, so Save then sets no limit rather than refusing new
        // favourites.
        return SUCCEEDED(data.GetOptionNames("SelectFavoriteName", places, 0)) ? places.size() : 0;
    }
};

std::string Text(const std::u16string& text)
{
    return WStringToUtf8(text);
}

// The comment's lines (CR LF, or a lone LF, ends one).
std::vector<std::string> Lines(const std::u16string& comment)
{
    // Starting with one empty line means callers may use front() even for an empty comment. "a",
    // CR, LF, "b" gives two lines; a line end at the very end adds an empty last one.
    std::vector<std::string> lines(1);
    const std::string text = Text(comment);
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    return lines;
}

// Returns false so that a check can print and fail in one statement; callers that yield an exit
// code ignore the result and return 1.
bool Refuse(const std::string& reason)
{
    std::fprintf(stderr, "plvhost: %s\n", reason.c_str());
    return false;
}

// A name the store can keep, and, with `isNew`, none that the store holds already.
bool CheckName(CFavorites& f, const std::string& text, bool isNew)
{
    const std::u16string name = Utf8ToWString(text);
    // The length is counted in UTF-16 units after the conversion, so a character outside the basic
    // plane takes two of the places.
    if (name.empty() || name.size() > CUICmd_Favorite::kMaxNameLength)
        return Refuse("a favourite's name holds 1 to 63 characters, not " + std::to_string(name.size()));
    if (isNew && f.command->IsFavoriteExist(name)) return Refuse("there is a favourite \"" + text + "\" already");
    return true;
}

// An existing favourite that is not one of the default list.
bool CheckOwn(CFavorites& f, const std::string& text, const char* action)
{
    // `action` is a participle, such as "deleted", that completes the refusal's sentence.
    const std::u16string name = Utf8ToWString(text);
    if (!f.command->IsFavoriteExist(name)) return Refuse("no favourite \"" + text + "\"");
    if (f.command->IsDefaultFavorite(name))
        return Refuse("\"" + text + "\" is one of the printer's own favourites, which cannot be " + action);
    return true;
}

// The checks of the save-setting dialog's OK on the name (a default favourite's name, a new name
// while the user's own favourites fill their places, the device's characters and lengths), its
// box printed; false when it refuses the name.
bool PassesSaveDialogChecks(const std::u16string& name)
{
    // This model is bound apart from the caller's CFavorites, only for the length of the check;
    // nothing here calls KeepPreferences on it.
    CBoundModel bound;
    std::string error;
    if (!bound.Bind(&error)) return Refuse(error);
    Zqpf::CSystemUIInfo owner(nullptr, nullptr, nullptr, Zqpf::CSystemUIInfo::kDocumentSheet);
    Zqpf::CEditComboBox_Favoriate_PCLKVL box(&owner, &bound.facade, nullptr, "CMB_D058_SaveSettingName");
    // A printer without the dialog's name box keeps the store's own checks only.
    if (!box.InitControl(nullptr)) return true;
    Zqpf::CMsgInfo bind(Zqpf::kMsgSettingsChanged, 0, 0, nullptr);
    (void)box.SyncFromFeature(bind);
    // The boxes' owner, as the dialog's window owns them.
    const HWND window = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    const bool accepted = box.CheckSaveName(name, window);
    // Creating the window may have failed; the check then ran with a null owner and there is
    // nothing to destroy.
    if (window) DestroyWindow(window);
    return accepted;
}

int Save(CFavorites& f, const std::string& nameText, const std::string& commentText)
{
    const std::u16string name = Utf8ToWString(nameText);
    // The dialog's checks come first and print their own message; the line here adds which
    // favourite was not saved.
    if (!PassesSaveDialogChecks(name)) {
        Refuse("the favourite \"" + nameText + "\" was not saved");
        return 1;
    }
    // Not checked as a new name, because saving over one of the user's own favourites is allowed.
    if (!CheckName(f, nameText, false)) return 1;
    // Needed although the dialog's checks cover default names: those are passed over when the
    // printer has no name box.
    if (f.command->IsDefaultFavorite(name)) {
        Refuse("\"" + nameText + "\" is one of the printer's own favourites, which cannot be saved over");
        return 1;
    }
    // "\n" starts a new line of the comment, kept as CR LF.
    std::string comment;
    for (size_t i = 0; i < commentText.size(); ++i) {
        // Two typed characters become two others: a\nb turns into "a", CR, LF, "b". A backslash
        // before anything but "n", or at the very end, is kept.
        if (commentText[i] == '\\' && i + 1 < commentText.size() && commentText[i + 1] == 'n') {
            comment += "\r\n";
            ++i;
        } else {
            comment += commentText[i];
        }
    }
    bool exists = f.command->IsFavoriteExist(name);
    if (!exists) {
        Zqpf::CFavoriteNames own;
        f.command->GetUserFavoriteList(own);
        const size_t room = f.UserRoom();
        // Only a new favourite takes up a place, so saving over an old one works even when the
        // places are full. With a room of 20, the 20th own favourite is still made and the 21st is
        // refused.
        if (room && own.size() >= room) {
            Refuse("the printer keeps at most " + std::to_string(room) + " favourites of the user's own");
            return 1;
        }
        if (!f.command->AddFavorite(name)) {
            // A failed add is looked at again: if the name exists now, it is treated as an old
            // favourite, so that its settings are cleared below.
            if (!f.command->IsFavoriteExist(name)) {
                Refuse("the favourite \"" + nameText + "\" cannot be made");
                return 1;
            }
            // Another command made it meanwhile: it is saved over.
            exists = true;
        }
    }
    // Old settings are cleared first, so that none remain that the current feature list no longer
    // writes. A favourite just made skips the clearing, and a failed clearing skips the comment
    // and the values.
    bool written = (!exists || f.command->ClearFavoriteSettings(name)) && f.command->WriteComment(name, Utf8ToWString(comment));
    for (const std::string& feature : f.command->GetFeatureList()) {
        if (!written) break;
        std::u16string value;
        // An option that cannot be read is written as an empty value and does not stop the save.
        if (FAILED(f.data.GetOptionW(feature, value))) value.clear();
        written = f.command->WriteFavoriteValue(name, feature, value);
    }
    if (!written) {
        std::fprintf(stderr, "plvhost: the favourite \"%s\" could not be written whole\n", nameText.c_str());
        return 1;
    }
    // The count printed is read back from the store, not taken from the number of values written.
    Zqpf::CFeatureList stored;
    (void)f.command->GetStoredFeatures(name, stored);
    std::printf("Saved the favourite \"%s\" (%zu settings)\n", nameText.c_str(), stored.size());
    // The favourite is the one last chosen, as the save dialog makes it.
    return RunSettingsCommand({CAssignment{"FavoriteCurrentSelName", nameText, true}}, {});
}

int Show(CFavorites& f, const std::string& nameText)
{
    const std::u16string name = Utf8ToWString(nameText);
    if (!f.command->IsFavoriteExist(name)) {
        Refuse("no favourite \"" + nameText + "\"");
        return 1;
    }
    std::printf("Favourite \"%s\" (%s):\n", nameText.c_str(), f.Kind(name));
    Zqpf::CFeatureList features;
    (void)f.command->GetStoredFeatures(name, features);
    for (const std::string& feature : features) {
        std::u16string value;
        bool usedDefault = true;
        // A stored feature whose value cannot be read is left out of the listing.
        if (f.command->ReadFavoriteValue(name, feature, value, usedDefault))
            std::printf("  %s=%s\n", feature.c_str(), Text(value).c_str());
    }
    // A preset's zoom is the fit of its two papers.
    std::u16string zoom;
    bool usedDefault = true;
    if (f.IsPreset(name) && f.command->ReadPresetZoomValue(name, zoom, usedDefault))
        std::printf("  SpecifyZoomValue=%s\n", Text(zoom).c_str());
    std::u16string comment;
    if (f.command->ReadComment(name, comment)) {
        const std::vector<std::string> lines = Lines(comment);
        std::printf("Comment: %s\n", lines.front().c_str());
        // Nine spaces, the width of "Comment: ", line the further lines up under the first.
        for (size_t i = 1; i < lines.size(); ++i) std::printf("         %s\n", lines[i].c_str());
    }
    return 0;
}

// As choosing the favourite in the Basic tab's list, then the preferences' OK.
int Apply(const std::string& nameText)
{
    // The changes are made in this bound model and reach the user's preferences only through
    // KeepPreferences; each return before it leaves them as they were.
    CBoundModel bound;
    std::string error;
    if (!bound.Bind(&error)) {
        Refuse(error);
        return 1;
    }
    CUICmd_Favorite command(&bound.facade);
    const std::u16string name = Utf8ToWString(nameText);
    if (!command.IsFavoriteExist(name)) {
        Refuse("no favourite \"" + nameText + "\"");
        return 1;
    }
    // The boxes' owner, as the tab's window owns them.
    const HWND tab = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    const Zqpf::CFavoriteApplyResult result = Zqpf::ApplyFavorite(command, &bound.facade, tab, name);
    (void)bound.facade.SetOptionW("FavoriteCurrentSelName", name);
    // This call is given no name, so the chosen favourite is set in the model before it.
    // IsFavoriteChanged is read only afterwards, to report the updated state.
    Zqpf::UpdateFavoriteChanged(command, &bound.facade);
    if (tab) DestroyWindow(tab);
    std::string changed;
    if (FAILED(bound.facade.GetOptionString("IsFavoriteChanged", changed))) changed.clear();
    // On failure only the reason is printed; the report of what was applied waits until the
    // preferences are kept.
    if (!bound.KeepPreferences(&error)) {
        Refuse(error);
        return 1;
    }
    std::printf("Applied the favourite \"%s\"%s\n", nameText.c_str(),
                result.refused ? " without the settings it could not set" : "");
    if (result.changedByRules)
        std::printf("The printer's rules changed settings of it%s\n",
                    result.updated ? "; the favourite now holds them" : "");
    std::printf("IsFavoriteChanged=%s\n", changed.c_str());
    return 0;
}

} // namespace

// Returns an empty string when the arguments are in order, otherwise the text to show. Only the
// action and the number of arguments after it are judged; whether a favourite exists is found out
// when the command runs.
std::string FavoriteMistake(const std::vector<std::string>& arguments)
{
    const std::string action = arguments.empty() ? std::string() : arguments.front();
    // The action itself is not counted: "save A B" gives 2, a name and a comment.
    const size_t names = arguments.empty() ? 0 : arguments.size() - 1;
    if (action == "save") return names == 1 || names == 2 ? "" : "--favorite save needs NAME and at most a COMMENT";
    if (action == "show" || action == "delete" || action == "apply")
        return names == 1 ? "" : "--favorite " + action + " needs one NAME";
    if (action == "rename") return names == 2 ? "" : "--favorite rename needs OLD and NEW";
    if (action == "order") return names >= 1 ? "" : "--favorite order needs every favourite's NAME in the new order";
    // The export file.
    if (action == "export") return names == 2 ? "" : "--favorite export needs NAME and FILE";
    if (action == "import") return names == 1 || names == 2 ? "" : "--favorite import needs FILE and at most a NAME";
    return "--favorite needs save, show, apply, rename, delete, order, export or import";
}

int RunFavoritesCommand()
{
    CFavorites f;
    if (!f.Open()) return 1;
    Zqpf::CFavoriteNames names;
    f.command->GetFavoriteList(names);
    std::printf("Favourites of the printer \"%s\":\n", Text(plvmodels::kSampleModelName).c_str());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::u16string& name = names[i];
        std::string line = "  " + std::to_string(i) + "  " + Text(name) + "  (" + f.Kind(name) + ")";
        std::u16string comment;
        // Kind returns a C string, so it is wrapped to compare the text and not the pointers.
        // Presets and the previous entry get neither comment nor count.
        if (std::string(f.Kind(name)) == "user") {
            Zqpf::CFeatureList stored;
            (void)f.command->GetStoredFeatures(name, stored);
            if (f.command->ReadComment(name, comment)) line += "  \"" + Lines(comment).front() + "\"";
            line += "  " + std::to_string(stored.size()) + (stored.size() == 1 ? " setting" : " settings");
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int RunFavoriteCommand(const std::vector<std::string>& arguments)
{
    CFavorites f;
    if (!f.Open()) return 1;
    // Relies on a non-empty list with the arguments its action needs. An action matched by none of
    // the tests below is handled as "order".
    const std::string& action = arguments.front();
    if (action == "save") return Save(f, arguments[1], arguments.size() > 2 ? arguments[2] : std::string());
    if (action == "show") return Show(f, arguments[1]);
    if (action == "apply") return Apply(arguments[1]);
    // The export file, through the edit dialog.
    if (action == "export") return ExportFavoriteFile(*f.command, arguments[1], arguments[2]);
    if (action == "import")
        return ImportFavoriteFile(*f.command, f.data, arguments[1], arguments.size() > 2 ? &arguments[2] : nullptr);
    if (action == "delete") {
        if (!CheckOwn(f, arguments[1], "deleted")) return 1;
        if (!f.command->DeleteFavorite(Utf8ToWString(arguments[1]))) {
            Refuse("the favourite \"" + arguments[1] + "\" cannot be deleted");
            return 1;
        }
        std::printf("Deleted the favourite \"%s\"\n", arguments[1].c_str());
        return 0;
    }
    if (action == "rename") {
        // The old name is checked first, and the new one only if that passes, so one refusal is
        // printed. Renaming a favourite to its present name is refused too, since that name
        // exists.
        if (!CheckOwn(f, arguments[1], "renamed") || !CheckName(f, arguments[2], true)) return 1;
        if (!f.command->RenameFavorite(Utf8ToWString(arguments[1]), Utf8ToWString(arguments[2]))) {
            Refuse("the favourite \"" + arguments[1] + "\" cannot be renamed");
            return 1;
        }
        std::printf("Renamed the favourite \"%s\" to \"%s\"\n", arguments[1].c_str(), arguments[2].c_str());
        return 0;
    }
    // order: every favourite once.
    Zqpf::CFavoriteNames current, given;
    f.command->GetFavoriteList(current);
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::u16string name = Utf8ToWString(arguments[i]);
        // Names outside the list and repeated names are refused here, so the size comparison after
        // the loop is enough to tell that none is missing. With A, B and C in the list, "A A B"
        // fails as a repeat and "A B" as 2 of 3.
        if (std::find(current.begin(), current.end(), name) == current.end()) {
            Refuse("no favourite \"" + arguments[i] + "\"");
            return 1;
        }
        if (std::find(given.begin(), given.end(), name) != given.end()) {
            Refuse("\"" + arguments[i] + "\" is named twice");
            return 1;
        }
        given.push_back(name);
    }
    if (given.size() != current.size()) {
        Refuse("the new order names " + std::to_string(given.size()) + " of the " + std::to_string(current.size()) +
               " favourites: it names every favourite once");
        return 1;
    }
    // The store is touched only after the whole order has been checked. The printer's own
    // favourites are part of that order along with the user's.
    if (!f.command->SetFavoriteOrder(given)) {
        Refuse("the favourites cannot be put in that order");
        return 1;
    }
    std::printf("Put the %zu favourites in the new order\n", given.size());
    return 0;
}

} // namespace plvhost
