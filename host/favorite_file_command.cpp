/*
 * Exports or imports one favourite by driving the favourites edit dialog with scripted clicks
 * while a hook answers the file dialog it opens. Both directions first check the request against
 * the user's favourites, then put the host path into a CFileDialogUser, install its hook and run
 * ShowDialog. Success is judged afterwards from traces rather than from the dialog's return value
 * alone: how often the file dialog appeared, which warning boxes were recorded, and whether the
 * imported name now exists. The path must therefore be set and the hook installed before
 * ShowDialog runs.
 */
#include "host/favorite_file_command.h"

#include "host/show_dialog.h"

#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/file/CFavoriteINIFileInfo.h"

#include "framework/foundation/strings.h"

#include "platform/combase.h"
#include "platform/commdlg.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/window.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace plvhost {

namespace {

constexpr const char* kDialog = "DLG_D048_EditSetting";

std::u16string WindowsPathOf(const std::string& given)
{
    // The error code overload keeps a failed lookup of the current folder from throwing; the path
    // is then converted as it was given.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    return PlvWindowsPath(ec ? given : absolute.string());
}

// Returns the exit code, so that a caller can report and leave in one statement.
int Refuse(const std::string& reason)
{
    std::fprintf(stderr, "plvhost: %s\n", reason.c_str());
    return 1;
}

// The user at the file dialog: the first showing is answered with the path; a showing again (the
// dialog refused the choice, or the file did not fit) is cancelled, and the edit dialog with it.
struct CFileDialogUser
{
    std::u16string path;
    // Read after the dialog has closed: 0 means the file dialog never opened, 1 that the path was
    // given once, more that the first answer did not settle it.
    unsigned shown = 0;

    void Install()
    {
        // The hook keeps a pointer to this object, so the object must stay in place until its
        // destructor removes the hook.
        PlvSetFileDialogHook([this](const PlvFileDialogRecord& record) {
            PlvFileDialogAnswer answer;
            if (++shown > 1) {
                answer.cancel = true;
                // Posted, not sent: the cancel waits in the queue until the file dialog has
                // returned to the edit dialog, which is the parent of the file dialog's owner.
                if (const HWND dialog = record.owner ? GetParent(record.owner) : nullptr)
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return answer;
            }
            if (record.save)
                std::printf("Proposed file name: \"%s\"\n", Zqpf::WStringToUtf8(record.defaultName).c_str());
            answer.path = path;
            return answer;
        });
    }
    ~CFileDialogUser() { PlvSetFileDialogHook(nullptr); }
};

// The application's COM apartment, which the shell's file dialogs need.
struct CApartment
{
    // S_FALSE, for a thread already initialised, also counts as success and needs its own
    // CoUninitialize; a failed call must not be balanced.
    bool entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ~CApartment()
    {
        if (entered) CoUninitialize();
    }
};

// A warning box other than a question: what the export shows when it wrote nothing.
bool WarnedSince(size_t before)
{
    const std::vector<PlvMessageBoxRecord> boxes = PlvMessageBoxRecords();
    // The low four bits hold the buttons and the next four the icon. A warning with Yes and No is
    // 0x34, whose button part 4 differs from MB_OK, so it is passed over; a plain 0x30 counts.
    for (size_t i = before; i < boxes.size(); ++i)
        if ((boxes[i].type & 0xF0) == MB_ICONWARNING && (boxes[i].type & 0x0F) == MB_OK) return true;
    return false;
}

} // namespace

int ExportFavoriteFile(Zqpf::CUICmd_Favorite& command, const std::string& name, const std::string& file)
{
    const std::u16string wide = Zqpf::Utf8ToWString(name);
    if (!command.IsFavoriteExist(wide)) return Refuse("no favourite \"" + name + "\"");
    if (command.IsDefaultFavorite(wide))
        return Refuse("\"" + name + "\" is one of the printer's own favourites, which cannot be exported");
    const CApartment apartment;
    CFileDialogUser user;
    user.path = WindowsPathOf(file);
    user.Install();
    // The user named the file: one that is there is replaced.
    std::error_code ec;
    if (std::filesystem::exists(PlvMapPath(user.path), ec)) PlvQueueMessageBoxAnswer(IDYES);
    // Taken before the dialog opens, so that warnings recorded earlier are not blamed on this
    // export.
    const size_t before = PlvMessageBoxRecords().size();
    CShowDialogResult result;
    std::string error;
    const bool shown = ShowDialog(kDialog, "", &result, &error,
                                  {{CUserAction::Pick, "LST_D048_FavoriteList", name},
                                   {CUserAction::Click, "BTN_D048_FavoriteFileSave", {}}},
                                  true);
    // The order of these tests matters: without any file dialog the cause lies in the edit dialog
    // or its opening, and only then does the error text explain it.
    if (user.shown == 0) return Refuse(shown ? "the edit dialog did not export \"" + name + "\"" : error);
    if (user.shown > 1 || !shown) return Refuse("the favourite \"" + name + "\" was not exported to " + file);
    if (WarnedSince(before))
        return Refuse("the favourite \"" + name + "\" could not be written whole to " + file);
    std::printf("Exported the favourite \"%s\" to %s\n", name.c_str(), file.c_str());
    return 0;
}

int ImportFavoriteFile(Zqpf::CUICmd_Favorite& command, Zqpf::IDataMgr& data, const std::string& file,
                       const std::string* name)
{
    CFileDialogUser user;
    user.path = WindowsPathOf(file);
    // The name the file gives, to know whether the name box must be typed into.
    Zqpf::CFavoriteINIFileInfo info(&user.path, &data);
    Zqpf::CFavoriteEntry entry;
    std::vector<CUserAction> actions = {{CUserAction::Click, "BTN_D048_FavoriteFileRead", {}}};
    std::u16string imported;
    // A file that fails here is not refused yet: the name stays empty and the edit dialog gets to
    // judge the file itself.
    if (info.CheckHeader() && info.Read(entry)) {
        imported = entry.name;
        if (command.IsFavoriteExist(imported)) {
            if (!name)
                return Refuse("the file's favourite \"" + Zqpf::WStringToUtf8(imported) +
                              "\" has a name that is taken: give a NAME for it");
            // With a file holding "Draft", a taken name, and NAME "Draft 2", the script becomes
            // click, then type, and "Draft 2" is the name looked for at the end. When the file's
            // name is free, NAME is not used.
            actions.push_back({CUserAction::Type, "EDT_D048_FavoriteNameEdit", *name});
            imported = Zqpf::Utf8ToWString(*name);
        }
    }
    const CApartment apartment;
    user.Install();
    CShowDialogResult result;
    std::string error;
    const bool shown = ShowDialog(kDialog, "", &result, &error, actions, true);
    if (user.shown == 0)
        return Refuse(shown ? "the edit dialog takes no more favourites of the user's own" : error);
    if (user.shown > 1)
        return Refuse(file + " cannot be used: it was made for another printer or is damaged");
    if (!shown) return Refuse(error);
    // A dialog closed with OK is not proof enough; the favourite must be found under the expected
    // name.
    if (imported.empty() || !command.IsFavoriteExist(imported))
        return Refuse("nothing was imported from " + file);
    std::printf("Imported the favourite \"%s\" from %s\n", Zqpf::WStringToUtf8(imported).c_str(),
                file.c_str());
    return 0;
}

} // namespace plvhost
