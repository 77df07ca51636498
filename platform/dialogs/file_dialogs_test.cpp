/*
 * Checks the classic open and save dialogs by answering them from code instead of on a screen. The
 * fixture puts one file on the mapped C: drive and builds a filled-in request, whose output
 * pointers lead into the fixture's own buffers. A test then supplies the user's choice, either
 * queued beforehand or through a hook, makes the call, and compares the buffers, the offsets and
 * the extended error. A separate probe stands behind the Explorer-style hook procedure and logs
 * the messages that reach it.
 */
#include "platform/commdlg.h"

#include "platform/dialogs/dialog.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PlvFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to exist on the host first, since CreateFileW makes the file but not its
        // parent. CREATE_NEW fails if letter.frm is already there, so each test depends on
        // starting without a leftover.
        ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Forms")));
        const HANDLE f = CreateFileW(u"C:\\Forms\\letter.frm", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
    }

    // The record points at m_file and m_title, so it is valid only while the fixture lives, and
    // several records made in one test write to the same buffers.
    OPENFILENAMEW Record(DWORD flags)
    {
        OPENFILENAMEW o{};
        o.lStructSize = sizeof(o);
        // Name and pattern alternate, each ended by a NUL. The literal's own terminator supplies
        // the second NUL in a row that ends the list.
        o.lpstrFilter = u"Forms (*.frm)\0*.frm\0All files\0*.*\0";
        o.nFilterIndex = 1;
        o.lpstrFile = m_file;
        // Counted in characters, not bytes, and must match the size of the arrays below.
        o.nMaxFile = 260;
        o.lpstrFileTitle = m_title;
        o.nMaxFileTitle = 260;
        o.lpstrInitialDir = u"C:\\Forms";
        o.lpstrTitle = u"Pick a form";
        o.Flags = flags;
        return o;
    }

    WCHAR m_file[260]{};
    WCHAR m_title[260]{};
};

TEST_F(PlvFileDialogTest, RecordsWhatItWasAskedAndGivesTheChoice)
{
    OPENFILENAMEW o = Record(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    // The answer reads: not cancelled, this name, filter 2. The name is relative on purpose, and
    // the filter differs from the 1 in the record so that a change can be seen.
    PlvQueueFileDialogAnswer({false, u"letter.frm", 2});
    ASSERT_TRUE(GetOpenFileNameW(&o));
    EXPECT_EQ(std::u16string(m_file), u"C:\\Forms\\letter.frm") << "taken in the initial folder";
    EXPECT_EQ(std::u16string(m_title), u"letter.frm");
    // Both offsets count characters from the start of the path: "C:\Forms\" takes 9, so the name
    // starts at 9, and "letter." takes 7 more, so the extension starts at 16, after the dot.
    EXPECT_EQ(o.nFileOffset, 9);
    EXPECT_EQ(o.nFileExtension, 16);
    EXPECT_EQ(o.nFilterIndex, 2u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // Fetched before the second call below, so the single record belongs to the answered dialog.
    const std::vector<PlvFileDialogRecord> records = PlvFileDialogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].save);
    EXPECT_EQ(records[0].title, u"Pick a form");
    EXPECT_EQ(records[0].folder, u"C:\\Forms");
    EXPECT_EQ(records[0].flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    using Filters = std::vector<std::pair<std::u16string, std::u16string>>;
    EXPECT_EQ(records[0].filters, (Filters{{u"Forms (*.frm)", u"*.frm"}, {u"All files", u"*.*"}}));

    // Nobody to answer: cancelled, with no error.
    EXPECT_FALSE(GetOpenFileNameW(&o));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// What the user chose, what the dialog's flags make of it.
TEST_F(PlvFileDialogTest, ChoicesTheDialogRefuses)
{
    struct CCase
    {
        const char* name;
        bool save;
        DWORD flags;
        std::u16string chosen;
        int replace; // the answer to the overwrite prompt, 0 for none expected
        std::u16string result; // empty: refused, the next answer (cancel) ends it
    };
    const CCase cases[] = {
        {"a file that must exist", false, OFN_FILEMUSTEXIST, u"C:\\Forms\\none.frm", 0, u""},
        {"a folder that must exist", true, OFN_PATHMUSTEXIST, u"C:\\Nowhere\\a.frm", 0, u""},
        {"a new file to save", true, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, u"C:\\Forms\\new.frm", 0, u"C:\\Forms\\new.frm"},
        {"replacing, confirmed", true, OFN_OVERWRITEPROMPT, u"C:\\Forms\\letter.frm", IDYES, u"C:\\Forms\\letter.frm"},
        {"replacing, declined", true, OFN_OVERWRITEPROMPT, u"C:\\Forms\\letter.frm", IDNO, u""},
        {"a folder is no file", false, 0, u"C:\\Forms", 0, u""},
        {"the default extension", true, 0, u"C:\\Forms\\memo", 0, u"C:\\Forms\\memo.frm"},
    };
    // A refused choice is not an error of the call: the dialog asks again, so a refusal shows as a
    // second question followed by the cancel.
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, but m_file keeps the text of the previous one; that is why
        // the path is compared only after a success.
        OPENFILENAMEW o = Record(c.flags);
        o.lpstrDefExt = u"frm";
        // The user chooses once, and cancels when asked again.
        int asked = 0;
        PlvSetFileDialogHook([&](const PlvFileDialogRecord&) {
            return ++asked == 1 ? PlvFileDialogAnswer{false, c.chosen, 0} : PlvFileDialogAnswer{true, {}, 0};
        });
        std::vector<std::u16string> prompts;
        // Where no prompt is expected the answer is 0, and the count of prompts further down
        // catches a box that appears anyway.
        PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
            prompts.push_back(box.text);
            return PlvMessageBoxAnswer{c.replace, false};
        });
        const BOOL ok = c.save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o);
        // Both hooks hold references to locals of this pass, so they are taken out before those
        // locals go away.
        PlvSetMessageBoxHook({});
        PlvSetFileDialogHook({});
        EXPECT_EQ(ok != FALSE, !c.result.empty());
        EXPECT_EQ(asked, c.result.empty() ? 2 : 1) << "a refused choice lets the user choose again";
        if (ok) {
            EXPECT_EQ(std::u16string(m_file), c.result);
        }
        // Confirmed and declined replacements both ask exactly once; what differs is whether the
        // choice stands.
        EXPECT_EQ(prompts.size(), c.replace ? 1u : 0u);
        if (c.replace) {
            EXPECT_EQ(prompts.at(0), u"letter.frm already exists.\nDo you want to replace it?");
        }
    }
}

// Two failures that differ from a cancel: the call returns FALSE in each case, and only
// CommDlgExtendedError tells them apart, since a cancel leaves it at 0.
TEST_F(PlvFileDialogTest, ErrorsAndASmallBuffer)
{
    OPENFILENAMEW o = Record(0);
    o.lStructSize = 88;
    EXPECT_FALSE(GetOpenFileNameW(&o));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    o = Record(0);
    o.nMaxFile = 8;
    // "C:\Forms\letter.frm" has 19 characters and needs 20 with its NUL, but the record offers 8.
    // The needed length comes back as a number in the first character of the buffer.
    PlvQueueFileDialogAnswer({false, u"C:\\Forms\\letter.frm", 0});
    EXPECT_FALSE(GetSaveFileNameW(&o));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(m_file[0], 20) << "the length needed";
    EXPECT_EQ(m_file[7], 0) << "nothing past the buffer";
}

// Collects what the hook procedure sees. The procedure is a plain function pointer, so it finds
// its probe through the static pointer that the constructor sets and the destructor clears. Only
// one probe may live at a time, and it must outlive the dialog call.
struct CHookProbe
{
    static CHookProbe*& Current()
    {
        static CHookProbe* p = nullptr;
        return p;
    }
    std::vector<std::string> log;
    bool refuseFirst = true;
    HWND okButton = nullptr;
    CHookProbe() { Current() = this; }
    ~CHookProbe() { Current() = nullptr; }

    static UINT_PTR Hook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
    {
        CHookProbe& self = *Current();
        if (message == WM_INITDIALOG) {
            // For WM_INITDIALOG lParam carries the caller's OPENFILENAMEW, which is how lCustData
            // reaches the hook.
            const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
            self.log.push_back("INIT " + std::to_string(ofn->lCustData));
            return TRUE;
        }
        if (message != WM_NOTIFY) return FALSE;
        const auto* nm = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (nm->hdr.code == CDN_INITDONE) {
            // The buttons belong to the dialog's own window, hwndFrom, while the hook receives a
            // child of it; hence the lookup there and the parent check on the next line.
            self.okButton = GetDlgItem(nm->hdr.hwndFrom, IDOK);
            self.log.push_back(GetParent(dialog) == nm->hdr.hwndFrom ? "INITDONE" : "INITDONE elsewhere");
        }
        if (nm->hdr.code == CDN_FILEOK) {
            std::string file;
            // Narrowing character by character keeps the text intact only for ASCII paths, which
            // the test uses.
            for (const WCHAR* c = nm->pszFile; *c; ++c) file.push_back(static_cast<char>(*c));
            self.log.push_back("FILEOK " + file);
            // A non-zero message result keeps the dialog open and 0 accepts the file. The result
            // counts only because the hook also returns TRUE. The first file is turned down once,
            // then the flag drops.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, self.refuseFirst ? 1 : 0);
            self.refuseFirst = false;
            return TRUE;
        }
        return FALSE;
    }
};

TEST_F(PlvFileDialogTest, TheExplorerHookSeesTheDialog)
{
    CHookProbe probe;
    OPENFILENAMEW o = Record(OFN_EXPLORER | OFN_ENABLEHOOK);
    o.lpfnHook = &CHookProbe::Hook;
    o.lCustData = 77;
    int asked = 0;
    PlvSetFileDialogHook([&](const PlvFileDialogRecord& record) {
        ++asked;
        EXPECT_EQ(record.title, u"Pick a form");
        // a.frm does not exist, but the flags do not demand that it does, so the choice gets as
        // far as the hook, which refuses it. The second question is then answered with letter.frm.
        return PlvFileDialogAnswer{false, asked == 1 ? u"C:\\Forms\\a.frm" : u"C:\\Forms\\letter.frm", 0};
    });
    ASSERT_TRUE(GetOpenFileNameW(&o));
    PlvSetFileDialogHook({});
    EXPECT_EQ(std::u16string(m_file), u"C:\\Forms\\letter.frm");
    // The order matters as well as the content: initialisation comes first, then one FILEOK for
    // each choice, the refused one included.
    EXPECT_EQ(probe.log, (std::vector<std::string>{"INIT 77", "INITDONE", "FILEOK C:\\Forms\\a.frm", "FILEOK C:\\Forms\\letter.frm"}));
    EXPECT_TRUE(probe.okButton) << "the dialog's window holds IDOK";
    EXPECT_FALSE(IsWindow(probe.okButton)) << "gone with the call";
}

} // namespace
