/*
 * Runs the open and save dialogs against a simulated platform and checks where they open, what
 * they return and which folders they create. A test queues the user's answer first, then calls
 * Show, then reads the recorded dialog back to see the folder, title, flags and filters it was
 * given. The fixture supplies a known current folder, a real file to choose and the documents
 * folder as fallback. The current folder is compared again after dialogs have run, because the
 * application around them depends on it.
 */
#include "ui/controls/files/CCommFileDlg.h"

#include "platform/combase.h"
#include "platform/commdlg.h"
#include "platform/environment.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/shell_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

std::u16string Profile()
{
    // The zeroed buffer makes an unset variable come back as an empty string.
    WCHAR text[MAX_PATH] = {};
    GetEnvironmentVariableW(u"USERPROFILE", text, MAX_PATH);
    return text;
}

std::u16string CurrentFolder()
{
    WCHAR text[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, text);
    return text;
}

bool IsFolder(const std::u16string& path)
{
    // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit included, so a missing path
    // has to be ruled out before that bit means anything.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeFile(const std::u16string& path)
{
    // CREATE_ALWAYS empties a file that is already there. A failed ASSERT leaves only this helper,
    // and the calling test runs on.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

// The process works in "C:\work" of the machine root, with the folder "forms\a" holding
// "x.frm", and the user's documents folder exists.
class CFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, so it is saved here and restored in
        // TearDown; otherwise later tests would start in this test's folder.
        char previous[4096] = {};
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        m_previous = previous;
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\work\\forms\\a", nullptr), ERROR_SUCCESS);
        MakeFile(u"C:\\work\\forms\\a\\x.frm");
        // chdir needs the host's path, which PlvMapPath gives for the Windows one. The next check
        // proves that the Windows view followed.
        ASSERT_EQ(chdir(PlvMapPath(u"C:\\work").c_str()), 0);
        ASSERT_EQ(CurrentFolder(), u"C:\\work");
        documents = CDocuments();
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, documents.c_str(), nullptr), ERROR_SUCCESS);
        // The item dialogs are COM objects and need an apartment on this thread; TearDown balances
        // the call.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override
    {
        CoUninitialize();
        EXPECT_EQ(chdir(m_previous.c_str()), 0);
    }
    static std::u16string CDocuments()
    {
        WCHAR path[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path);
        return path;
    }
    // The folder the last dialog opened in.
    static std::u16string ShownFolder()
    {
        const std::vector<PlvFileDialogRecord> records = PlvFileDialogRecords();
        return records.empty() ? std::u16string() : records.back().folder;
    }

    std::u16string documents;

private:
    std::string m_previous;
};

TEST_F(CFileDialogTest, TheItemDialogReadsARelativeFolderFromTheCurrentOne)
{
    struct CCase
    {
        const char* name;
        const char16_t* initial;
        const char16_t* shown;
    };
    const CCase cases[] = {
        {"a relative folder", u"forms\\a", u"C:\\work\\forms\\a"},
        {"doubled separators collapse", u"forms//a", u"C:\\work\\forms\\a"},
        {"mixed and trailing separators", u"forms\\/\\a\\\\", u"C:\\work\\forms\\a"},
        {"a slash alone is the drive's root", u"/", u"C:\\"},
        {"a missing folder opens the current one", u"forms\\gone", u"C:\\work"},
        {"a full path stays", u"C:\\work\\forms", u"C:\\work\\forms"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCommOpenFileDlg dialog(nullptr, nullptr);
        dialog.SetTitle(u"Form file");
        dialog.SetFlags(kOpenFileFlags);
        dialog.AddFilter(u"Forms", u"*.frm");
        dialog.SetInitialFolder(c.initial);
        // The same file is chosen in each case, so the returned folder must come from the answer
        // and not from the initial folder.
        PlvQueueFileDialogAnswer({false, u"C:\\work\\forms\\a\\x.frm", 0});
        // The filler text shows that Show really replaced both out values.
        std::u16string folder = u"before", file = u"before";
        ASSERT_TRUE(dialog.Show(folder, file));
        EXPECT_EQ(ShownFolder(), c.shown);
        EXPECT_EQ(folder, u"C:\\work\\forms\\a\\");
        EXPECT_EQ(file, u"x.frm");
        EXPECT_EQ(CurrentFolder(), u"C:\\work") << "the application's current folder is its own";
    }
    // Taken before the cancelled dialog below runs, so that it describes the last case of the
    // table.
    const PlvFileDialogRecord shown = PlvFileDialogRecords().back();
    EXPECT_TRUE(shown.itemDialog);
    EXPECT_EQ(shown.title, u"Form file");
    EXPECT_EQ(shown.flags, kOpenFileFlags);
    EXPECT_EQ(shown.filters, (CFileFilters{{u"Forms", u"*.frm"}}));
    // A cancelled dialog leaves the caller's values.
    CCommOpenFileDlg dialog(nullptr, nullptr);
    std::u16string folder = u"kept", file = u"kept";
    // The leading true makes the queued answer a cancel.
    PlvQueueFileDialogAnswer({true, u"", 0});
    EXPECT_FALSE(dialog.Show(folder, file));
    EXPECT_EQ(folder, u"kept");
    EXPECT_EQ(file, u"kept");
}

TEST_F(CFileDialogTest, MissingFoldersAreMadeOnlyBelowTheUsersProfile)
{
    // A plain file where a parent folder would have to be, so creating anything below it must
    // fail.
    MakeFile(Profile() + u"\\Blocked");
    struct CCase
    {
        const char* name;
        std::u16string initial;
        bool made;
    };
    // The fourth path begins with the profile's text but leaves it through "..", so comparing
    // prefixes alone would wrongly accept it.
    const std::vector<CCase> cases = {
        {"below the profile", Profile() + u"\\Forms\\New", true},
        {"elsewhere on the drive", u"C:\\Shared\\Forms", false},
        {"on a network share", u"\\\\server\\share\\Forms", false},
        {"out of the profile through its parent", Profile() + u"\\..\\Other\\Forms", false},
        {"a file in the way", Profile() + u"\\Blocked\\Forms", false},
    };
    for (const bool save : {false, true}) {
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::string(save ? "save: " : "open: ") + c.name);
            PlvQueueFileDialogAnswer({false, u"C:\\work\\forms\\a\\x.frm", 0});
            std::u16string folder, file;
            if (save) {
                CCommSaveFileDlg dialog(nullptr, nullptr);
                dialog.SetFlags(kSaveFileFlags | OFN_OVERWRITEPROMPT);
                dialog.SetInitialFolder(c.initial);
                // The chosen x.frm exists since SetUp, so a yes is ready for the overwrite
                // question.
                PlvQueueMessageBoxAnswer(IDYES);
                ASSERT_TRUE(dialog.Show(folder, file));
            } else {
                CCommOpenFileDlg dialog(nullptr, nullptr, true);
                dialog.SetFlags(kOpenFileFlags);
                dialog.SetInitialFolder(c.initial);
                ASSERT_TRUE(dialog.Show(folder, file));
            }
            EXPECT_EQ(IsFolder(c.initial), c.made);
            // A refused folder must lead to the documents folder, for the save dialog and for an
            // open dialog that may create.
            EXPECT_EQ(ShownFolder(), c.made ? c.initial : documents);
            EXPECT_EQ(CurrentFolder(), u"C:\\work");
        }
        // The parents are checked too: a refusal must not leave part of the path behind.
        EXPECT_FALSE(IsFolder(u"C:\\Shared"));
        EXPECT_FALSE(IsFolder(u"C:\\Users\\Other"));
        // The save round must find the folders missing again, or it would prove nothing about
        // creating them. The inner one goes first because RemoveDirectoryW takes only empty
        // folders.
        RemoveDirectoryW((Profile() + u"\\Forms\\New").c_str());
        RemoveDirectoryW((Profile() + u"\\Forms").c_str());
    }
    // An open dialog that may not create starts in the current folder.
    CCommOpenFileDlg dialog(nullptr, nullptr);
    PlvQueueFileDialogAnswer({false, u"C:\\work\\forms\\a\\x.frm", 0});
    std::u16string folder, file;
    ASSERT_TRUE(dialog.Show(folder, file));
    EXPECT_FALSE(IsFolder(Profile() + u"\\Forms"));
    EXPECT_EQ(ShownFolder(), u"C:\\work");
}

TEST_F(CFileDialogTest, TheClassicDialogsSplitTheChosenPath)
{
    // A version below 6.0, which is Vista, sends Show to the classic dialogs.
    PlvSetSetting("OsVersion", "5.1.2600");
    CCommOpenFileDlg open(nullptr, nullptr);
    open.SetTitle(u"Import");
    open.SetFlags(kOpenFileFlags);
    open.AddFilter(u"Forms", u"*.frm");
    open.AddFilter(u"All files", u"*.*");
    open.SetInitialFolder(u"C:\\work\\forms");
    // A relative answer: joined to the initial folder it gives C:\work\forms\a\x.frm, which is
    // split after the last separator.
    PlvQueueFileDialogAnswer({false, u"a\\x.frm", 0});
    std::u16string folder, file;
    ASSERT_TRUE(open.Show(folder, file));
    EXPECT_EQ(folder, u"C:\\work\\forms\\a\\");
    EXPECT_EQ(file, u"x.frm");
    PlvFileDialogRecord shown = PlvFileDialogRecords().back();
    EXPECT_FALSE(shown.itemDialog);
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.title, u"Import");
    EXPECT_EQ(shown.folder, u"C:\\work\\forms");
    EXPECT_EQ(shown.filters, (CFileFilters{{u"Forms", u"*.frm"}, {u"All files", u"*.*"}}));
    // The classic dialog counts its filters from 1, so this is "Forms".
    EXPECT_EQ(shown.filterIndex, 1u);
    EXPECT_EQ(shown.flags, kOpenFileFlags);

    CCommSaveFileDlg save(nullptr, nullptr);
    save.SetFlags(kSaveFileFlags);
    save.SetFileName(u"settings");
    save.SetDefaultExtension(u"fav");
    save.SetInitialFolder(u"C:\\work");
    // The name has no extension, so the default one is added and "kept" comes back as "kept.fav".
    // The proposed name "settings" gives way to the chosen one.
    PlvQueueFileDialogAnswer({false, u"C:\\work\\forms\\kept", 0});
    ASSERT_TRUE(save.Show(folder, file));
    EXPECT_EQ(folder, u"C:\\work\\forms\\");
    EXPECT_EQ(file, u"kept.fav");
    shown = PlvFileDialogRecords().back();
    EXPECT_TRUE(shown.save);
    EXPECT_EQ(shown.defaultName, u"settings");
    EXPECT_EQ(shown.defaultExtension, u"fav");
    EXPECT_EQ(CurrentFolder(), u"C:\\work");
}

} // namespace
} // namespace Zqpf
