/*
 * Exercises shell items and the item-based open and save dialogs through their COM interfaces,
 * with the user's answers supplied by code. The fixture enters an apartment, creates a folder and
 * a file on the mapped drive, and offers helpers that turn paths into items, items into paths and
 * class ids into dialogs. Tests set up a dialog, show it, and compare the returned item, the
 * recorded request and the HRESULT. Some queue a single answer; the refusal cases install hooks,
 * which can count the questions and reply to the overwrite prompt.
 */
#include "platform/shobjidl.h"

#include "platform/com_ptr.h"
#include "platform/combase.h"
#include "platform/commdlg.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/oleauto.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PlvItemDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Demands S_OK, not S_FALSE, so the thread must not already be in an apartment. TearDown
        // makes the matching call.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // Creates C:\Forms along the way, which the file on the next line needs. CREATE_NEW then
        // requires that no letter.frm is left from before.
        ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Forms\\Sub")));
        const HANDLE f = CreateFileW(u"C:\\Forms\\letter.frm", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
    }
    void TearDown() override { CoUninitialize(); }

    // Reports a failure but still returns, with an empty pointer in that case; only use it for
    // paths that exist.
    static CComPtr<IShellItem> Item(const char16_t* path)
    {
        CComPtr<IShellItem> item;
        EXPECT_EQ(SHCreateItemFromParsingName(path, nullptr, IID_IShellItem, reinterpret_cast<void**>(item.Receive())), S_OK);
        return item;
    }

    // Reads a name in the given form and frees it with CoTaskMemFree, since the item allocates it
    // for the caller. A null name becomes an empty string, so a failure ends in a mismatch and not
    // in a read through null.
    static std::u16string PathOf(IShellItem* item, SIGDN form = SIGDN_FILESYSPATH)
    {
        LPWSTR name = nullptr;
        EXPECT_EQ(item->GetDisplayName(form, &name), S_OK);
        const std::u16string out = name ? name : u"";
        CoTaskMemFree(name);
        return out;
    }

    // The interface id must be the one of T: the pointer comes back through void**, so the
    // compiler cannot check that they agree.
    template <typename T> static CComPtr<T> Dialog(REFCLSID clsid, REFIID iid)
    {
        CComPtr<T> dialog;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(dialog.Receive())), S_OK);
        return dialog;
    }
};

TEST_F(PlvItemDialogTest, ItemsForPathsThatExist)
{
    // For refused paths the two expected texts are null and are not looked at.
    struct CCase
    {
        const char16_t* path;
        HRESULT hr;
        const char16_t* full;
        const char16_t* display;
    };
    const CCase cases[] = {
        {u"C:\\Forms\\letter.frm", S_OK, u"C:\\Forms\\letter.frm", u"letter.frm"},
        {u"c:\\Forms\\Sub\\", S_OK, u"C:\\Forms\\Sub", u"Sub"},
        {u"C:\\Forms\\Sub\\..\\letter.frm", S_OK, u"C:\\Forms\\letter.frm", u"letter.frm"},
        {u"C:\\", S_OK, u"C:\\", u"C:\\"},
        {u"C:\\Forms\\none.frm", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr, nullptr},
        {u"Forms\\letter.frm", E_INVALIDARG, nullptr, nullptr}, // relative
        {u"", E_INVALIDARG, nullptr, nullptr},
        {nullptr, E_INVALIDARG, nullptr, nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.full ? "made" : "refused");
        CComPtr<IShellItem> item;
        EXPECT_EQ(SHCreateItemFromParsingName(c.path, nullptr, IID_IShellItem, reinterpret_cast<void**>(item.Receive())), c.hr);
        // A refusal must leave the pointer empty as well as return the right code.
        if (c.hr != S_OK) {
            EXPECT_FALSE(item.Get());
            continue;
        }
        ASSERT_TRUE(item.Get());
        EXPECT_EQ(PathOf(item.Get()), c.full);
        // The drive root is the special case here: its display name is "C:\" itself, since nothing
        // follows the backslash.
        EXPECT_EQ(PathOf(item.Get(), SIGDN_NORMALDISPLAY), c.display);
    }

    // Found by name, as callers find it.
    const HMODULE shell = LoadLibraryExW(u"Shell32.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The steps below use the function, so each lookup has to succeed before the test goes on.
    ASSERT_TRUE(shell);
    using Create = HRESULT (*)(PCWSTR, IBindCtx*, REFIID, void**);
    // Undoes the cast made at registration, by the same step through void (*)(). The signature in
    // Create has to match the real function exactly, as nothing checks it.
    const auto create = reinterpret_cast<Create>(reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHCreateItemFromParsingName")));
    ASSERT_TRUE(create);
    CComPtr<IShellItem> item;
    ASSERT_EQ(create(u"C:\\Forms", nullptr, IID_IShellItem, reinterpret_cast<void**>(item.Receive())), S_OK);
    EXPECT_EQ(PathOf(item.Get()), u"C:\\Forms");
    FreeLibrary(shell);
}

// Follows one dialog of each kind from its setup through an accepted answer to a cancelled second
// Show, and checks both what the caller gets back and what was recorded.
TEST_F(PlvItemDialogTest, RecordsWhatItWasAskedAndGivesTheChoice)
{
    struct CCase
    {
        bool save;
        std::u16string answer;
        std::u16string result;
        UINT typeIndex;
    };
    const CCase cases[] = {
        {false, u"letter.frm", u"C:\\Forms\\letter.frm", 2}, // taken in the dialog's folder
        {true, u"C:\\Forms\\Sub\\memo", u"C:\\Forms\\Sub\\memo.frm", 1}, // the default extension
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.save ? "save" : "open");
        CComPtr<IFileDialog> dialog =
            Dialog<IFileDialog>(c.save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, IID_IFileDialog);
        ASSERT_TRUE(dialog.Get());
        const COMDLG_FILTERSPEC types[] = {{u"Forms (*.frm)", u"*.frm"}, {u"All files", u"*.*"}};
        ASSERT_EQ(dialog->SetFileTypes(2, types), S_OK);
        EXPECT_EQ(dialog->SetFileTypes(2, types), E_UNEXPECTED) << "once only";
        // The item is needed only for the SetFolder call; the dialog copies its path.
        CComPtr<IShellItem> folder = Item(u"C:\\Forms");
        ASSERT_EQ(dialog->SetFolder(folder.Get()), S_OK);
        ASSERT_EQ(dialog->SetTitle(u"Pick a form"), S_OK);
        ASSERT_EQ(dialog->SetOkButtonLabel(u"Register"), S_OK);
        ASSERT_EQ(dialog->SetDefaultExtension(u"frm"), S_OK);
        ASSERT_EQ(dialog->SetFileName(u"draft"), S_OK);
        // Replaces the defaults, so the save dialog no longer asks before replacing. The
        // must-exist option is set for both kinds, yet the save case expects the new file memo.frm
        // to be accepted.
        ASSERT_EQ(dialog->SetOptions(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_STRICTFILETYPES), S_OK);
        CComPtr<IShellItem> none;
        EXPECT_EQ(dialog->GetResult(none.Receive()), E_UNEXPECTED) << "nothing chosen yet";

        // Serves exactly one Show, which is why the second one further down finds no answer and
        // counts as cancelled.
        PlvQueueFileDialogAnswer({false, c.answer, c.typeIndex});
        // An arbitrary value, not a real window; it is only compared with the owner in the record.
        const HWND owner = reinterpret_cast<HWND>(0x1234);
        ASSERT_EQ(dialog->Show(owner), S_OK);
        CComPtr<IShellItem> result;
        ASSERT_EQ(dialog->GetResult(result.Receive()), S_OK);
        EXPECT_EQ(PathOf(result.Get()), c.result);
        UINT index = 0;
        EXPECT_EQ(dialog->GetFileTypeIndex(&index), S_OK);
        // In the open case the answer moves the index from the 1 that SetFileTypes chose to 2.
        EXPECT_EQ(index, c.typeIndex);

        const std::vector<PlvFileDialogRecord> records = PlvFileDialogRecords();
        ASSERT_FALSE(records.empty());
        // The last record is the one of the Show just made; the loop's earlier pass has shown a
        // dialog too.
        const PlvFileDialogRecord& r = records.back();
        EXPECT_TRUE(r.itemDialog);
        EXPECT_EQ(r.save, c.save);
        EXPECT_EQ(r.owner, owner);
        EXPECT_EQ(r.title, u"Pick a form");
        EXPECT_EQ(r.folder, u"C:\\Forms");
        using Filters = std::vector<std::pair<std::u16string, std::u16string>>;
        EXPECT_EQ(r.filters, (Filters{{u"Forms (*.frm)", u"*.frm"}, {u"All files", u"*.*"}}));
        // Still 1 where the answer chose 2, because the record is taken before the question is
        // asked. The default name is "draft" for the same reason, although the choice has replaced
        // it in the dialog by now.
        EXPECT_EQ(r.filterIndex, 1u);
        EXPECT_EQ(r.flags, FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_STRICTFILETYPES);
        EXPECT_EQ(r.okLabel, u"Register");
        EXPECT_EQ(r.defaultName, u"draft");
        EXPECT_EQ(r.defaultExtension, u"frm");

        // Nobody to answer: cancelled, and the earlier result is gone.
        EXPECT_EQ(dialog->Show(owner), HRESULT_FROM_WIN32(ERROR_CANCELLED));
        CComPtr<IShellItem> after;
        EXPECT_EQ(dialog->GetResult(after.Receive()), E_UNEXPECTED);
    }
}

// Covers the behaviour that needs no answer from a user: default options, which interfaces each
// dialog gives out, refused arguments, and creation without an apartment.
TEST_F(PlvItemDialogTest, InterfacesAndTheSystemsDefaultOptions)
{
    CComPtr<IFileOpenDialog> open = Dialog<IFileOpenDialog>(CLSID_FileOpenDialog, IID_IFileOpenDialog);
    CComPtr<IFileSaveDialog> save = Dialog<IFileSaveDialog>(CLSID_FileSaveDialog, IID_IFileSaveDialog);
    ASSERT_TRUE(open.Get());
    ASSERT_TRUE(save.Get());
    FILEOPENDIALOGOPTIONS options = 0;
    ASSERT_EQ(open->GetOptions(&options), S_OK);
    EXPECT_EQ(options, FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR);
    ASSERT_EQ(save->GetOptions(&options), S_OK);
    EXPECT_EQ(options, FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);

    // Each dialog is only its own kind.
    void* other = reinterpret_cast<void*>(1);
    // The pointer starts out non-null, so the null found afterwards proves that the refusal
    // cleared it.
    EXPECT_EQ(open->QueryInterface(IID_IFileSaveDialog, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(save->QueryInterface(IID_IFileOpenDialog, &other), E_NOINTERFACE);
    CComPtr<IModalWindow> modal;
    EXPECT_EQ(save->QueryInterface(IID_IModalWindow, reinterpret_cast<void**>(modal.Receive())), S_OK);

    // Null is no item of this layer, and a list of types may not be empty; both are refused
    // without changing the dialog.
    EXPECT_EQ(open->SetFolder(nullptr), E_INVALIDARG);
    EXPECT_EQ(open->SetFileTypes(0, nullptr), E_INVALIDARG);

    // Outside an apartment there is no dialog.
    CoUninitialize();
    CComPtr<IFileDialog> none;
    EXPECT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                               reinterpret_cast<void**>(none.Receive())),
              CO_E_NOTINITIALIZED);
    // Enters the apartment again so that the CoUninitialize in TearDown has its match. The dialogs
    // held by this test are released when its body ends, thus back inside an apartment.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
}

// The options check what the user chose as the classic flags of the same bits do.
TEST_F(PlvItemDialogTest, ChoicesTheOptionsRefuse)
{
    // Each case sets only the options it is about, replacing the defaults. The same missing file
    // is refused with FOS_FILEMUSTEXIST and accepted with no options at all.
    struct CCase
    {
        const char* name;
        bool save;
        FILEOPENDIALOGOPTIONS options;
        std::u16string chosen;
        int replace; // the answer to the overwrite question, 0 for none expected
        std::u16string result; // empty: refused, and the next answer (cancel) ends it
    };
    const CCase cases[] = {
        {"a file that must exist", false, FOS_FILEMUSTEXIST, u"C:\\Forms\\none.frm", 0, u""},
        {"a file that need not exist", false, 0, u"C:\\Forms\\none.frm", 0, u"C:\\Forms\\none.frm"},
        {"a folder that must exist", true, FOS_PATHMUSTEXIST, u"C:\\Nowhere\\a.frm", 0, u""},
        {"replacing, confirmed", true, FOS_OVERWRITEPROMPT, u"C:\\Forms\\letter.frm", IDYES, u"C:\\Forms\\letter.frm"},
        {"replacing, declined", true, FOS_OVERWRITEPROMPT, u"C:\\Forms\\letter.frm", IDNO, u""},
        {"a folder is no file", false, 0, u"C:\\Forms\\Sub", 0, u""},
        {"relative, in the current folder", true, 0, u"new.frm", 0, u"<cwd>\\new.frm"},
    };
    WCHAR cwd[MAX_PATH];
    // Read at run time because no folder is set in these cases, so a relative choice is resolved
    // against whatever directory the test runs in.
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, cwd), 0u);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IFileDialog> dialog =
            Dialog<IFileDialog>(c.save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, IID_IFileDialog);
        ASSERT_TRUE(dialog.Get());
        ASSERT_EQ(dialog->SetOptions(c.options), S_OK);
        int asked = 0;
        // The first question gets the choice under test and later ones a cancel, so a refusal ends
        // after two questions.
        PlvSetFileDialogHook([&](const PlvFileDialogRecord&) {
            return ++asked == 1 ? PlvFileDialogAnswer{false, c.chosen, 0} : PlvFileDialogAnswer{true, {}, 0};
        });
        std::vector<std::u16string> prompts;
        PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
            prompts.push_back(box.text);
            // The value 0 goes with cases that expect no question; the number of prompts is what
            // reveals an unexpected one.
            return PlvMessageBoxAnswer{c.replace, false};
        });
        const HRESULT hr = dialog->Show(nullptr);
        // The hooks refer to asked, prompts and the current case, so they must be gone before this
        // pass ends.
        PlvSetMessageBoxHook({});
        PlvSetFileDialogHook({});
        // A refused choice has no code of its own: the caller sees only the cancel that follows
        // it.
        EXPECT_EQ(hr, c.result.empty() ? HRESULT_FROM_WIN32(ERROR_CANCELLED) : S_OK);
        EXPECT_EQ(asked, c.result.empty() ? 2 : 1) << "a refused choice lets the user choose again";
        EXPECT_EQ(prompts.size(), c.replace ? 1u : 0u);
        if (c.result.empty()) continue;
        CComPtr<IShellItem> result;
        ASSERT_EQ(dialog->GetResult(result.Receive()), S_OK);
        std::u16string expected = c.result;
        // Swaps the 5 characters of the marker for the real directory: "<cwd>\new.frm" keeps
        // "\new.frm" and gets the current folder in front.
        if (expected.starts_with(u"<cwd>")) expected = std::u16string(cwd) + expected.substr(5);
        EXPECT_EQ(PathOf(result.Get()), expected);
    }
}

} // namespace
