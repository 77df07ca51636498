/*
 * Lists, deletes, saves and chooses watermarks for the command line, and expands a chosen
 * watermark name into the settings it stands for. The commands work through CStores, which opens
 * the sample printer's settings and connects the two watermark stores and their list to them.
 * LoadMark then puts a mark's values into those settings, from where they are printed or copied
 * into assignments.
 */
#include "host/watermark_command.h"

#include "host/sample_settings.h"
#include "host/settings_command.h"

#include "ui/controls/watermarks/CWaterMarkList.h"

#include "framework/ddm/watermarks/CWaterMarkPreDef.h"
#include "framework/ddm/watermarks/CWaterMarkUserDef.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDataMgr.h"
#include "framework/settings/CPrinterDriverSettings.h"

#include "platform/errors.h"
#include "platform/gdi.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace plvhost {

namespace {

// The settings and everything built on them, for the length of one command. `data` is declared
// after `settings` and so destroyed before it, which matters because it is given a pointer to the
// manager that `settings` provides.
struct CStores
{
    CSampleSettings settings;
    Zqpf::CDataMgr data;
    Zqpf::CWaterMarkPreDef* predefined = nullptr;
    Zqpf::CWaterMarkUserDef* user = nullptr;
    // The printer's watermark list over the two stores: what the sheets' watermark controls use.
    Zqpf::CWaterMarkList* list = nullptr;

    // Must succeed before any other member is used; until then the three pointers are null.
    bool Open()
    {
        std::string error;
        if (!settings.Open(false, &error)) {
            // An empty text means there is no reason to pass on, so the command then fails without
            // a line from here.
            if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
            return false;
        }
        // Comes before the GetInstance calls, which are given `data` and should find it already
        // tied to the printer's settings.
        data.SetDeviceModelMgr(&settings.Manager());
        predefined = Zqpf::CWaterMarkPreDef::GetInstance(&data);
        user = Zqpf::CWaterMarkUserDef::GetInstance(&data);
        list = Zqpf::CWaterMarkList::GetInstance(&data);
        if (!predefined || !user) {
            std::fprintf(stderr, "plvhost: the watermark stores cannot be opened\n");
            return false;
        }
        return true;
    }
};

// Prints the current watermark's values, not those of a named one, so the mark must have been
// selected beforehand. The results of the text and number reads are ignored: a value that is not
// filled in shows as empty or 0.
void PrintSettings(Zqpf::CDataMgr& data)
{
    for (const char* setting : {"wmName", "wmType", "wmText", "wmBitmap", "wmTimeFormat"}) {
        std::string value;
        (void)data.GetOptionString(setting, value);
        std::printf("  %s = %s\n", setting, value.c_str());
    }
    LOGFONTW font{};
    DWORD size = sizeof(font);
    // Unlike the other settings, the font gets no line at all when it cannot be read.
    if (data.GetFeatureData("wmLogfont", &font, &size) == S_OK)
        std::printf("  wmLogfont = %s, height %d, weight %d%s\n",
                    Zqpf::WStringToUtf8(std::u16string(font.lfFaceName)).c_str(), int(font.lfHeight),
                    int(font.lfWeight), font.lfItalic ? ", italic" : "");
    for (const char* setting : {"wmColor", "wmAngle", "wmDensity", "wmScale"}) {
        INT value = 0;
        (void)data.GetOptionInt(setting, value);
        std::printf("  %s = %d\n", setting, value);
    }
    for (const char* setting :
         {"wmPosition", "wmHorizontal", "wmVertical", "wmRepeatOnWholePage", "wmBorder"}) {
        std::string value;
        (void)data.GetOptionString(setting, value);
        std::printf("  %s = %s\n", setting, value.c_str());
    }
}

// The settings a mark sets besides its name, as its stores set them.
constexpr const char* kMarkSettings[] = {"wmType",      "wmText",       "wmBitmap",   "wmTimeFormat",
                                         "wmLogfont",   "wmColor",      "wmAngle",    "wmDensity",
                                         "wmScale",     "wmPosition",   "wmHorizontal", "wmVertical",
                                         "wmRepeatOnWholePage", "wmBorder"};

// Makes the mark `name` (predefined first, else the user's) the current watermark, as choosing
// it in the watermark list does; false when no mark has that name. *predefined says which it was.
bool LoadMark(CStores& stores, const std::u16string& name, bool* predefined = nullptr)
{
    // Asked before the selection, so the caller's flag is set even when no mark has the name and
    // the function returns false.
    if (predefined) *predefined = stores.list->IsPredefined(name);
    return stores.list->Select(&stores.data, name) == S_OK;
}

} // namespace

// Rewrites the list in place. It returns false only when the settings or the mark's values cannot
// be reached; having nothing to expand counts as success and leaves the list as it was.
bool WithChosenWatermarks(std::vector<CAssignment>* sets)
{
    // Searched from the back, so that of several wmName assignments the last one decides, as a
    // later assignment overrides an earlier one.
    const auto chosen = std::find_if(sets->rbegin(), sets->rend(),
                                     [](const CAssignment& set) { return set.feature == "wmName"; });
    // Decided before the stores are opened, so a run that names no watermark does not pay for them
    // or fail because of them.
    if (chosen == sets->rend() || chosen->value.empty()) return true;
    CStores stores;
    if (!stores.Open()) return false;
    // An unknown name is not an error here; the assignment stays in the list for the code that
    // applies it.
    if (!LoadMark(stores, Zqpf::Utf8ToWString(chosen->value))) return true;
    Zqpf::CPrinterDriverSettings* settings = PlugInSettings(stores.settings.Manager());
    if (!settings) {
        std::fprintf(stderr, "plvhost: the watermark \"%s\" cannot be read\n", chosen->value.c_str());
        return false;
    }
    // The mark's settings come first: a setting given beside the name still holds.
    std::vector<CAssignment> with;
    for (const char* setting : kMarkSettings) {
        const char* text = nullptr;
        // A setting that cannot be read, or has no text, is left out, and the others are still
        // taken.
        if (SUCCEEDED(settings->GetValue(nullptr, 0, setting, &text)) && text)
            with.push_back(CAssignment{setting, text, true});
    }
    // With wmName=X and wmAngle=30 given, the list becomes the mark's settings, its own wmAngle
    // among them, then wmName=X, then wmAngle=30, so 30 is applied last. `chosen` points into the
    // old vector and must not be used after the replacement.
    with.insert(with.end(), sets->begin(), sets->end());
    *sets = std::move(with);
    return true;
}

// Prints the predefined names before the user's store is read, so a failure there leaves that
// first part on standard output and returns 1.
int RunWatermarksCommand()
{
    CStores stores;
    if (!stores.Open()) return 1;
    std::printf("Predefined watermarks (%u):\n", stores.predefined->GetCount());
    for (const std::u16string& name : stores.predefined->GetNameList())
        std::printf("  %s\n", Zqpf::WStringToUtf8(name).c_str());
    std::vector<std::u16string> names, skipped;
    if (stores.user->GetNameList(names, &skipped) != S_OK) {
        std::fprintf(stderr, "plvhost: the user's watermarks cannot all be read\n");
        return 1;
    }
    // Records without a mark are reported on standard error only; they neither stop the listing
    // nor change the exit status of 0.
    for (const std::u16string& record : skipped)
        std::fprintf(stderr, "plvhost: a record of the user's watermarks holds no mark and is skipped: \"%s\"\n",
                     Zqpf::WStringToUtf8(record).c_str());
    std::printf("User watermarks (%zu of at most %u):\n", names.size(),
                stores.user->GetMaxCount(&stores.data));
    for (const std::u16string& name : names) std::printf("  %s\n", Zqpf::WStringToUtf8(name).c_str());
    return 0;
}

// Handles "delete-all", "delete" and "save" by name and treats any other action as a load, so the
// caller must have checked the word. The result is the exit status: 0 when done, 1 after a message
// or a failed step.
int RunWatermarkCommand(const std::string& action, const std::string& nameText)
{
    CStores stores;
    if (!stores.Open()) return 1;
    const std::u16string name = Zqpf::Utf8ToWString(nameText);
    // Comes before any use of the name, which this action ignores.
    if (action == "delete-all") {
        if (stores.list->DeleteAllUserDefined(&stores.data) != S_OK) {
            std::fprintf(stderr, "plvhost: the user's watermarks cannot all be deleted\n");
            return 1;
        }
        std::printf("Deleted every user watermark\n");
        return 0;
    }
    if (action == "delete") {
        if (stores.list->DeleteUserDefined(&stores.data, name) != S_OK) {
            std::fprintf(stderr, "plvhost: no user watermark \"%s\"\n", nameText.c_str());
            return 1;
        }
        std::printf("Deleted the user watermark \"%s\"\n", nameText.c_str());
        return 0;
    }
    if (action == "save") {
        // Predefined marks are found first when a name is loaded, so a user mark under the same
        // name could not be chosen.
        if (stores.list->IsPredefined(name)) {
            std::fprintf(stderr, "plvhost: \"%s\" is a predefined watermark's name\n", nameText.c_str());
            return 1;
        }
        // The length counts UTF-16 units, not bytes of the typed text: "é" is two bytes in UTF-8
        // but counts as 1, while a character outside the basic plane counts as 2.
        if (name.size() > Zqpf::CWaterMarkUserDef::kMaxNameLength) {
            std::fprintf(stderr, "plvhost: a watermark's name holds at most %zu characters, not %zu\n",
                         Zqpf::CWaterMarkUserDef::kMaxNameLength, name.size());
            return 1;
        }
        // What is saved is the watermark currently set on the printer; the command line supplies
        // nothing but its name.
        if (stores.list->SaveUserDefined(&stores.data, name) != S_OK) {
            std::fprintf(stderr, "plvhost: the user watermark \"%s\" cannot be kept (at most %u marks)\n",
                         nameText.c_str(), stores.list->GetUserCapacity(&stores.data));
            return 1;
        }
        std::printf("Kept the current watermark as \"%s\"\n", nameText.c_str());
        return 0;
    }
    // load: the mark is chosen, as choosing it in the watermark list and confirming the
    // preferences would, and its settings kept.
    bool predefined = false;
    if (!LoadMark(stores, name, &predefined)) {
        std::fprintf(stderr, "plvhost: no watermark \"%s\"\n", nameText.c_str());
        return 1;
    }
    std::printf("%s watermark \"%s\":\n", predefined ? "Predefined" : "User", nameText.c_str());
    // Has to follow LoadMark, whose selection put the mark's values into `data`; before it, the
    // previous watermark would be printed.
    PrintSettings(stores.data);
    // Only the name is passed on. If this step fails, the mark's settings have already been
    // printed, but the closing line is withheld and the status is 1.
    if (RunSettingsCommand({CAssignment{"wmName", nameText}}, {}) != 0) return 1;
    std::printf("Chose the watermark \"%s\": the next job prints it\n", nameText.c_str());
    return 0;
}

} // namespace plvhost
