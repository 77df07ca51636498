/*
 * Checks a property sheet implementation through the Win32 calls and messages its callers use:
 * page records go in, and return values, window states and the notifications the pages got are
 * compared. The page procedure and the page callback report to the probe that is current, so a
 * test makes its probe before the sheet and keeps it until the sheet is gone. A modal sheet holds
 * the test inside PropertySheetW, so the user's actions run in a dialog hook, set before the call
 * and cleared after it. That hook must leave the sheet ended, or the call would not return.
 * Modeless sheets are driven from the test body, which destroys them itself.
 */
#include "platform/controls/prsht.h"

#include "platform/actctx.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/testdata/resource_ids.h"
#include "platform/testhelpers/message_log.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A caller's page record with data of its own after the system's fields.
struct CCallerPage
{
    // Has to stay first: the sheet is given a pointer to this member, and the page procedure casts
    // it back to the whole record. With dwSize set to the size of the whole record, the tag
    // travels along with the system's fields.
    PROPSHEETPAGEW psp;
    int tag;
};

// The pages' procedure: logs what each page gets ("<page>:<what>") and answers the sheet's
// notifications as the test says.
struct CPageProbe
{
    // Proc and Callback are plain function pointers with no room for an object, so they find the
    // probe here. It is returned by reference for the constructor and destructor to assign. One
    // probe at a time: a second would replace the first, and the end of either leaves null.
    static CPageProbe*& Current()
    {
        static CPageProbe* p = nullptr;
        return p;
    }
    // In order of arrival, across the pages; Take() empties it.
    std::vector<std::string> log;
    // Keyed by page index and message code, for notifications and PSM_QUERYSIBLINGS alike; a pair
    // that is missing answers 0. For example {0, PSN_KILLACTIVE} -> TRUE makes page 0 refuse to be
    // left.
    std::map<std::pair<int, UINT>, LONG_PTR> answers;
    // Filled at WM_INITDIALOG, so at() throws for a page that was not made yet.
    std::map<int, HWND> windows;
    std::vector<int> tags;
    std::vector<HANDLE> contexts; // the activation context at each WM_INITDIALOG
    // The lParam of each page as it is released. Take() leaves this list alone, so it covers the
    // probe's whole life.
    std::vector<std::string> released;
    // Acts for a page as it gets a notification, before it answers.
    std::function<void(HWND sheet, int index, UINT code)> act;

    CPageProbe() { Current() = this; }
    ~CPageProbe() { Current() = nullptr; }

    // Turns a code into the text the expected logs use. PSN_ codes are negative numbers held in a
    // UINT, so an unlisted one is cast to int first: 0U - 200U prints as -200 and not as
    // 4294967096.
    static std::string Code(UINT code)
    {
        switch (code) {
        case PSN_SETACTIVE:
            return "SETACTIVE";
        case PSN_KILLACTIVE:
            return "KILLACTIVE";
        case PSN_APPLY:
            return "APPLY";
        case PSN_RESET:
            return "RESET";
        case PSN_QUERYCANCEL:
            return "QUERYCANCEL";
        case PSN_HELP:
            return "HELP";
        case PSN_WIZBACK:
            return "WIZBACK";
        case PSN_WIZNEXT:
            return "WIZNEXT";
        case PSN_WIZFINISH:
            return "WIZFINISH";
        default:
            return std::to_string(static_cast<int>(code));
        }
    }

    // At WM_INITDIALOG lParam is the page's record, whose own lParam holds the index given by
    // Page(). The index is kept in DWLP_USER, because later messages bring no record; Shown()
    // reads it from there too.
    static INT_PTR Proc(HWND page, UINT message, WPARAM, LPARAM lParam)
    {
        CPageProbe* self = Current();
        if (!self) return FALSE;
        if (message == WM_INITDIALOG) {
            const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
            const int index = static_cast<int>(psp->lParam);
            SetWindowLongPtrW(page, DWLP_USER, index);
            self->windows[index] = page;
            // The size tells the two kinds of record apart. Reading a tag behind a plain
            // PROPSHEETPAGEW would run past its end.
            if (psp->dwSize == sizeof(CCallerPage)) self->tags.push_back(reinterpret_cast<const CCallerPage*>(psp)->tag);
            // GetCurrentActCtx adds a reference to a context it returns, which is given back
            // below. The handle stored in the list is therefore a value to compare, not one that
            // keeps the context alive.
            HANDLE context = nullptr;
            GetCurrentActCtx(&context);
            self->contexts.push_back(context);
            if (context) ReleaseActCtx(context);
            self->log.push_back(std::to_string(index) + ":INIT");
            return TRUE;
        }
        const int index = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
        if (message == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const PSHNOTIFY*>(lParam);
            std::string entry = std::to_string(index) + ":" + Code(nm->hdr.code);
            // PSN_APPLY comes for both OK and Apply; lParam is nonzero for OK.
            if (nm->hdr.code == PSN_APPLY) entry += nm->lParam ? "(ok)" : "(apply)";
            self->log.push_back(entry);
            // Runs after the entry is logged and before the answer is looked up. Whatever it sends
            // to the sheet is handled at once, so a page change made here is logged behind the
            // notification that caused it.
            if (self->act) self->act(nm->hdr.hwndFrom, index, nm->hdr.code);
            // A dialog procedure's TRUE only says the message was handled; the sheet reads the
            // answer from DWLP_MSGRESULT. The 0 is written explicitly so that the answer to an
            // earlier notification does not linger.
            const auto it = self->answers.find({index, nm->hdr.code});
            SetWindowLongPtrW(page, DWLP_MSGRESULT, it == self->answers.end() ? 0 : it->second);
            return TRUE;
        }
        // Reaches the page as a message of its own, not inside WM_NOTIFY, but is answered through
        // DWLP_MSGRESULT in the same way.
        if (message == PSM_QUERYSIBLINGS) {
            self->log.push_back(std::to_string(index) + ":QUERYSIBLINGS");
            const auto it = self->answers.find({index, PSM_QUERYSIBLINGS});
            SetWindowLongPtrW(page, DWLP_MSGRESULT, it == self->answers.end() ? 0 : it->second);
            return TRUE;
        }
        return FALSE;
    }

    // Returns 1 for each message because a 0 at PSPCB_CREATE would keep the page from being made.
    // It is called only for records with PSP_USECALLBACK, which Page() adds.
    static UINT Callback(HWND, UINT message, PROPSHEETPAGEW* page)
    {
        if (CPageProbe* self = Current(); self && message == PSPCB_RELEASE)
            self->released.push_back(std::to_string(page->lParam));
        return 1;
    }

    // Hands over the entries since the last call and leaves the log empty. Tests call it between
    // steps to see what one step caused, or to drop entries that do not matter.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

class PlvPropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept as a member because the activation context test builds its source path from it.
        m_path = std::filesystem::canonical(plvtest::BuiltProgram("resources/PLVTEST.DLL")).string();
        // Loaded as data, for its templates and strings; none of its code runs.
        m_module = LoadLibraryExW(PlvWindowsPath(m_path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(m_module);
        WNDCLASSEXW wc{sizeof(wc), 0, &DefWindowProcW, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Owner", nullptr};
        // SetUp runs before each test, so when several run in one process the class exists from
        // the second on and registration fails. The result is ignored for that reason.
        RegisterClassExW(&wc);
        m_owner = CreateWindowExW(0, u"Owner", u"Owner", WS_OVERLAPPED | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    }

    // The index goes into lParam, from which both Proc and Callback learn which page they serve.
    // The title is left to the template's caption unless the caller adds PSP_USETITLE and a title.
    PROPSHEETPAGEW Page(int id, int index, DWORD flags = 0) const
    {
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof(p);
        p.dwFlags = flags | PSP_USECALLBACK;
        p.hInstance = m_module;
        p.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(id));
        p.pfnDlgProc = &CPageProbe::Proc;
        p.lParam = index;
        p.pfnCallback = &CPageProbe::Callback;
        return p;
    }

    // Keeps only the pointer to the records, so the caller's array has to outlive the header.
    // PSH_PROPSHEETPAGE makes the sheet read ppsp; a test that passes handles must clear it, since
    // ppsp and phpage share storage.
    PROPSHEETHEADERW Header(const PROPSHEETPAGEW* pages, UINT count, DWORD flags = 0) const
    {
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof(h);
        h.dwFlags = PSH_PROPSHEETPAGE | flags;
        h.hwndParent = m_owner;
        h.hInstance = m_module;
        h.pszCaption = u"Printer";
        h.nPages = count;
        h.ppsp = pages;
        return h;
    }

    // The two pages General (0) and Paper (1, titled from a string resource).
    std::vector<PROPSHEETPAGEW> TwoPages() const
    {
        // The lambda is called on the spot, so the second record can get its title within the
        // initializer list.
        return {Page(IDD_PAGE_GENERAL, 0), [&] {
                    PROPSHEETPAGEW p = Page(IDD_PAGE_PAPER, 1, PSP_USETITLE);
                    p.pszTitle = MAKEINTRESOURCEW(IDS_PAGE_TITLE);
                    return p;
                }()};
    }

    // Gives the index of the page shown, or -1 when the sheet has no current page, as after it
    // ended.
    static int Shown(HWND sheet)
    {
        const HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        return page ? static_cast<int>(GetWindowLongPtrW(page, DWLP_USER)) : -1;
    }

    std::string m_path;
    HMODULE m_module = nullptr;
    HWND m_owner = nullptr;
};

TEST_F(PlvPropertySheetTest, NotifiesThePagesInTheSystemsOrder)
{
    CPageProbe probe;
    std::vector<PROPSHEETPAGEW> pages = TwoPages();
    const PROPSHEETHEADERW header = Header(pages.data(), 2);
    std::vector<std::string> opened, picked;
    std::u16string caption, tabTitle;
    // Runs while PropertySheetW below is still in progress, which is why it can capture the test's
    // locals by reference.
    PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
        opened = probe.Take();
        caption = plvtest::WindowText(sheet);
        const HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        WCHAR text[32]{};
        TCITEMW item{TCIF_TEXT, 0, 0, text, 32, 0, 0};
        SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
        tabTitle = text;
        EXPECT_TRUE(PlvUserPickTab(tab, 1));
        picked = probe.Take();
        PlvUserClick(GetDlgItem(sheet, IDOK));
    });
    EXPECT_EQ(PropertySheetW(&header), 1);
    // The hook refers to locals of this test, so it is cleared before they go out of scope.
    PlvSetDialogHook({});
    EXPECT_EQ(caption, u"Printer");
    EXPECT_EQ(tabTitle, u"Paper");
    // Only the start page is made at first; a page is made when it is first shown.
    EXPECT_EQ(opened, (std::vector<std::string>{"0:INIT", "0:SETACTIVE"}));
    EXPECT_EQ(picked, (std::vector<std::string>{"0:KILLACTIVE", "1:INIT", "1:SETACTIVE"}));
    // What OK alone caused: the page shown is asked first, then both pages apply. No SETACTIVE
    // follows as the sheet ends; compare PSM_APPLY, which leaves it open.
    EXPECT_EQ(probe.Take(), (std::vector<std::string>{"1:KILLACTIVE", "0:APPLY(ok)", "1:APPLY(ok)"}));
    // The sheet's pages went with it.
    EXPECT_EQ(probe.released, (std::vector<std::string>{"0", "1"}));
}

// What a page answers, what the user then does, and what the sheet does.
TEST_F(PlvPropertySheetTest, PagesAnswersKeepThePageOrTheSheet)
{
    enum class EAct { PickPaper, Ok, Apply, Cancel, ChangeGeneral };
    struct CCase
    {
        const char* name;
        std::map<std::pair<int, UINT>, LONG_PTR> answers;
        std::vector<EAct> acts;
        bool open; // still open after the acts
        // Compared only where the sheet stays open. The ended cases expect -1 instead, so the 1 in
        // "all agree, OK" is not looked at.
        int shown; // the page shown then
        // For a case that stays open this is the result of the Cancel that clears it away, hence
        // 0.
        INT_PTR result;
    };
    // With Paper picked and page 0 refusing, PSNRET_INVALID takes the sheet from page 1 back to 0,
    // while PSNRET_INVALID_NOCHANGEPAGE leaves it on 1. The last two cases differ by one step:
    // after a change Apply saves, so even Cancel gives 1; without a change the button is disabled,
    // the click does nothing and Cancel gives 0.
    const std::vector<CCase> cases = {
        {"all agree, OK", {}, {EAct::PickPaper, EAct::Ok}, false, 1, 1},
        {"kill-active TRUE keeps the page", {{{0, PSN_KILLACTIVE}, TRUE}}, {EAct::PickPaper}, true, 0, 0},
        {"kill-active TRUE stops OK", {{{0, PSN_KILLACTIVE}, TRUE}}, {EAct::Ok}, true, 0, 0},
        {"invalid shows the refusing page", {{{1, PSN_APPLY}, PSNRET_INVALID}}, {EAct::PickPaper, EAct::PickPaper, EAct::Ok}, true, 1, 0},
        {"invalid on a page not shown goes there",
         {{{0, PSN_APPLY}, PSNRET_INVALID}},
         {EAct::PickPaper, EAct::Ok},
         true,
         0,
         0},
        {"invalid-nochangepage stays on the page shown",
         {{{0, PSN_APPLY}, PSNRET_INVALID_NOCHANGEPAGE}},
         {EAct::PickPaper, EAct::Ok},
         true,
         1,
         0},
        {"cancel", {}, {EAct::Cancel}, false, 0, 0},
        {"query-cancel TRUE keeps the sheet", {{{0, PSN_QUERYCANCEL}, TRUE}}, {EAct::Cancel}, true, 0, 0},
        {"an apply saved before cancel", {}, {EAct::ChangeGeneral, EAct::Apply, EAct::Cancel}, false, 0, 1},
        {"apply without changes is disabled", {}, {EAct::Apply, EAct::Cancel}, false, 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPageProbe probe;
        probe.answers = c.answers;
        std::vector<PROPSHEETPAGEW> pages = TwoPages();
        const PROPSHEETHEADERW header = Header(pages.data(), 2);
        bool open = false;
        // A value Shown() does not give for these pages, so a hook that did not run cannot pass
        // for an ended sheet, which gives -1.
        int shown = -2;
        PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
            const HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            for (EAct a : c.acts) {
                switch (a) {
                case EAct::PickPaper:
                    PlvUserPickTab(tab, 1);
                    break;
                case EAct::Ok:
                    PlvUserClick(GetDlgItem(sheet, IDOK));
                    break;
                case EAct::Apply:
                    PlvUserClick(GetDlgItem(sheet, ID_APPLY_NOW));
                    break;
                case EAct::Cancel:
                    PlvUserClick(GetDlgItem(sheet, IDCANCEL));
                    break;
                case EAct::ChangeGeneral:
                    // Page 0 is the start page, so its window is there. Without this message the
                    // Apply button stays disabled.
                    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(probe.windows.at(0)), 0);
                    break;
                }
            }
            // Read inside the hook, because the modal sheet's window is gone once PropertySheetW
            // returns.
            open = IsWindowVisible(sheet) != FALSE;
            shown = Shown(sheet);
            // Matters most after a refused KILLACTIVE: the user picked tab 1, the page stays 0,
            // and the tab control has to select 0 again.
            const bool onPage = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)) == shown;
            EXPECT_TRUE(!open || onPage) << "the tab follows the page shown";
            // PropertySheetW would not return from a sheet left open. The answers are cleared
            // first, or the case that refuses PSN_QUERYCANCEL would refuse this Cancel as well.
            if (open) {
                probe.answers.clear();
                PlvUserClick(GetDlgItem(sheet, IDCANCEL));
            }
        });
        EXPECT_EQ(PropertySheetW(&header), c.result);
        PlvSetDialogHook({});
        EXPECT_EQ(open, c.open);
        if (c.open) EXPECT_EQ(shown, c.shown);
        else EXPECT_EQ(shown, -1) << "an ended sheet has no page";
    }
}

// A wizard of three pages: where Back, Next and Finish lead by the pages' answers, and the
// buttons a page sets.
TEST_F(PlvPropertySheetTest, WizardMovesByThePagesAnswers)
{
    enum class EAct { Back, Next, Finish, Cancel };
    struct CCase
    {
        const char* name;
        std::map<std::pair<int, UINT>, LONG_PTR> answers;
        // Page 0 selects this page while it answers Next (-1: none).
        int selectOnNext;
        std::vector<EAct> acts;
        // Compared in full, so an extra notification fails the case just as a missing one does.
        std::vector<std::string> log; // the notifications after the start
        bool open;
        int shown;
        INT_PTR result;
    };
    // Next answered with 0 goes to the following page, -1 stays, and another value names the page
    // by its template id: IDD_PAGE_WIDE leads from 0 to 2, and page 1 is not made. When page 0
    // selects page 1 during its own WIZNEXT, the answer 0 then moves on from 1, so the sheet ends
    // on 2. Going Back logs no second "0:INIT", as the page's window was kept.
    const std::vector<CCase> cases = {
        {"next, next, finish", {}, -1, {EAct::Next, EAct::Next, EAct::Finish},
         {"0:WIZNEXT", "0:KILLACTIVE", "1:INIT", "1:SETACTIVE", "1:WIZNEXT", "1:KILLACTIVE", "2:INIT", "2:SETACTIVE", "2:WIZFINISH"},
         false, -1, 1},
        {"next -1 stays", {{{0, PSN_WIZNEXT}, -1}}, -1, {EAct::Next}, {"0:WIZNEXT"}, true, 0, 0},
        {"next to a template id", {{{0, PSN_WIZNEXT}, IDD_PAGE_WIDE}}, -1, {EAct::Next},
         {"0:WIZNEXT", "0:KILLACTIVE", "2:INIT", "2:SETACTIVE"}, true, 2, 0},
        {"a page selected meanwhile: next goes on from it", {}, 1, {EAct::Next},
         {"0:WIZNEXT", "0:KILLACTIVE", "1:INIT", "1:SETACTIVE", "1:KILLACTIVE", "2:INIT", "2:SETACTIVE"}, true, 2, 0},
        {"back from the second", {}, -1, {EAct::Next, EAct::Back},
         {"0:WIZNEXT", "0:KILLACTIVE", "1:INIT", "1:SETACTIVE", "1:WIZBACK", "1:KILLACTIVE", "0:SETACTIVE"}, true, 0, 0},
        {"finish refused keeps it", {{{2, PSN_WIZFINISH}, TRUE}}, -1, {EAct::Next, EAct::Next, EAct::Finish},
         {"0:WIZNEXT", "0:KILLACTIVE", "1:INIT", "1:SETACTIVE", "1:WIZNEXT", "1:KILLACTIVE", "2:INIT", "2:SETACTIVE", "2:WIZFINISH"},
         true, 2, 0},
        {"cancel", {}, -1, {EAct::Cancel}, {"0:QUERYCANCEL", "0:RESET"}, false, -1, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPageProbe probe;
        probe.answers = c.answers;
        // Called from within the page's notification, so PSM_SETCURSEL changes the page before
        // page 0 has answered Next.
        probe.act = [&](HWND sheet, int index, UINT code) {
            if (index == 0 && code == PSN_WIZNEXT && c.selectOnNext >= 0)
                SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(c.selectOnNext), 0);
            // The last page offers Finish.
            if (index == 2 && code == PSN_SETACTIVE) SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
        };
        std::vector<PROPSHEETPAGEW> pages = {Page(IDD_PAGE_GENERAL, 0), Page(IDD_PAGE_PAPER, 1), Page(IDD_PAGE_WIDE, 2)};
        const PROPSHEETHEADERW header = Header(pages.data(), 3, PSH_WIZARD);
        bool open = false;
        int shown = -2;
        std::vector<std::string> log;
        PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
            EXPECT_EQ(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0), 0) << "a wizard has no tabs";
            EXPECT_EQ(plvtest::WindowText(sheet), u"General") << "the caption is the page's title";
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)));
            // Drops the start page's INIT and SETACTIVE, so that the log begins with the first
            // act.
            probe.Take();
            for (EAct a : c.acts) {
                const int id = a == EAct::Back ? ID_PSBACK : a == EAct::Next ? ID_PSNEXT : a == EAct::Finish ? ID_WIZFINISH : IDCANCEL;
                PlvUserClick(GetDlgItem(sheet, id));
            }
            // Taken before the Cancel below, whose QUERYCANCEL and RESET would otherwise end up in
            // the compared log.
            log = probe.Take();
            open = IsWindowVisible(sheet) != FALSE;
            shown = Shown(sheet);
            // The probe's act set Back and Finish when page 2 became active; this checks what that
            // did to the buttons.
            if (open && shown == 2) {
                EXPECT_EQ(plvtest::WindowText(sheet), u"Wide");
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)));
                EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_PSNEXT))) << "Finish takes Next's place";
            }
            if (open) {
                probe.answers.clear();
                PlvUserClick(GetDlgItem(sheet, IDCANCEL));
            }
        });
        EXPECT_EQ(PropertySheetW(&header), c.result);
        PlvSetDialogHook({});
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(open, c.open);
        // Unlike the test of the tabbed sheet, this compares ended sheets too; their rows hold -1.
        EXPECT_EQ(shown, c.shown);
    }
}

// A button the page disabled or hid cannot be pressed, by the mouse or by PSM_PRESSBUTTON.
TEST_F(PlvPropertySheetTest, WizardButtonsThePageSet)
{
    CPageProbe probe;
    std::vector<PROPSHEETPAGEW> pages = {Page(IDD_PAGE_GENERAL, 0), Page(IDD_PAGE_PAPER, 1)};
    const PROPSHEETHEADERW header = Header(pages.data(), 2, PSH_WIZARD | PSH_HASHELP);
    PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, IDHELP)));
        // The flags replace the whole set of buttons, so naming Back alone turns Next off.
        SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_PSNEXT)));
        // Clears the entries of the start, so the check for an empty log covers just the three
        // attempts that follow.
        probe.Take();
        PlvUserClick(GetDlgItem(sheet, ID_PSNEXT));
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        // Finish is hidden at this point, as no flag asked for it.
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        EXPECT_TRUE(probe.Take().empty()) << "nothing pressed";
        EXPECT_EQ(Shown(sheet), 0);
        // Enter presses the one shown: Next, then (with Finish set) Finish.
        SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
        SendMessageW(sheet, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(Shown(sheet), 1);
        // Shows Finish greyed out, so the Enter that follows must leave the sheet open.
        SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_DISABLEDFINISH);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_WIZFINISH)));
        SendMessageW(sheet, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindowVisible(sheet)) << "a disabled Finish";
        SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
        // The enabled Finish ends the sheet, which lets PropertySheetW return 1.
        SendMessageW(sheet, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(PropertySheetW(&header), 1);
    PlvSetDialogHook({});
}

// Each case spoils one thing and expects -1, its own error code, no page made, no hook call and
// the same number of top-level windows as before.
TEST_F(PlvPropertySheetTest, ASheetThatCannotBeMadeAnswersMinusOne)
{
    size_t before = 0;
    // The lambda captures nothing, so it converts to the callback type, and the counter comes in
    // through LPARAM. The comma expression counts one window and yields TRUE, which keeps the
    // enumeration going.
    EnumWindows([](HWND, LPARAM p) { return ++*reinterpret_cast<size_t*>(p), TRUE; }, reinterpret_cast<LPARAM>(&before));
    struct CCase
    {
        const char* name;
        // Used for page 1 while page 0's template is good. An empty log thus shows that the second
        // template was checked before the first page was made.
        int secondTemplate;
        // Put into the first record, whose size also says where the next record begins.
        DWORD pageSize;
        // The case with the short record passes one page, so no second record is looked for 20
        // bytes into the first.
        UINT pages;
        DWORD headerSize;
        DWORD error;
    };
    const CCase cases[] = {
        {"a missing template", 999, sizeof(PROPSHEETPAGEW), 2, sizeof(PROPSHEETHEADERW), ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a damaged template", IDD_BROKEN, sizeof(PROPSHEETPAGEW), 2, sizeof(PROPSHEETHEADERW), ERROR_INVALID_DATA},
        {"a page record too small", IDD_PAGE_PAPER, 20, 1, sizeof(PROPSHEETHEADERW), ERROR_INVALID_PARAMETER},
        {"no pages", IDD_PAGE_PAPER, sizeof(PROPSHEETPAGEW), 0, sizeof(PROPSHEETHEADERW), ERROR_INVALID_PARAMETER},
        {"a header too small", IDD_PAGE_PAPER, sizeof(PROPSHEETPAGEW), 2, 40, ERROR_INVALID_PARAMETER},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPageProbe probe;
        std::vector<PROPSHEETPAGEW> pages = {Page(IDD_PAGE_GENERAL, 0), Page(c.secondTemplate, 1)};
        pages[0].dwSize = c.pageSize;
        PROPSHEETHEADERW header = Header(pages.data(), c.pages);
        header.dwSize = c.headerSize;
        bool shown = false;
        PlvSetDialogHook([&](HWND, const PlvDialogRecord&) { shown = true; });
        // Keeps an error left by an earlier case from passing for this one.
        SetLastError(0);
        EXPECT_EQ(PropertySheetW(&header), -1);
        EXPECT_EQ(GetLastError(), c.error);
        PlvSetDialogHook({});
        EXPECT_FALSE(shown);
        EXPECT_TRUE(probe.log.empty()) << "no page was made";
        size_t after = 0;
        EnumWindows([](HWND, LPARAM p) { return ++*reinterpret_cast<size_t*>(p), TRUE; }, reinterpret_cast<LPARAM>(&after));
        EXPECT_EQ(after, before) << "no window left";
    }
}

TEST_F(PlvPropertySheetTest, PagesAreChildrenMadeFromTheirTemplatesWithTheCallersRecord)
{
    CPageProbe probe;
    ACTCTXW actctx{};
    actctx.cbSize = sizeof(actctx);
    actctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    // Held in a variable because actctx points into it until CreateActCtxW has run.
    const std::u16string source = PlvWindowsPath(m_path);
    actctx.lpSource = source.c_str();
    actctx.lpResourceName = MAKEINTRESOURCEW(2);
    const HANDLE context = CreateActCtxW(&actctx);
    // A failed CreateActCtxW gives INVALID_HANDLE_VALUE and not null.
    ASSERT_NE(context, INVALID_HANDLE_VALUE);

    // Records of the caller's own size, one after another; the second with an activation
    // context; the third a popup template.
    CCallerPage records[3] = {{Page(IDD_PAGE_GENERAL, 0), 70}, {Page(IDD_PAGE_PAPER, 1, PSP_USEFUSIONCONTEXT), 71},
                              {Page(IDD_PAGE_WIDE, 2), 72}};
    // Page() set the size of the plain record. With that left in place, the search for the second
    // record would start at the first one's tag.
    for (CCallerPage& r : records) r.psp.dwSize = sizeof(CCallerPage);
    records[1].psp.hActCtx = context;
    const PROPSHEETHEADERW header = Header(&records[0].psp, 3, PSH_MODELESS | PSH_NOAPPLYNOW);
    // With PSH_MODELESS the call returns at once, and its result is the sheet's window.
    const HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    ASSERT_TRUE(IsWindow(sheet));
    EXPECT_EQ(GetDlgItem(sheet, ID_APPLY_NOW), nullptr) << "PSH_NOAPPLYNOW";
    // Pages are made when first shown, so each has to be selected before its tag, context and
    // window can be checked.
    EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
    EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 2, 0));
    EXPECT_EQ(probe.tags, (std::vector<int>{70, 71, 72})) << "each page gets its own copy, extra data included";
    ASSERT_EQ(probe.contexts.size(), 3u);
    // Neither this page's record nor the test itself activates a context.
    EXPECT_EQ(probe.contexts[0], nullptr);
    EXPECT_EQ(probe.contexts[1], context) << "PSP_USEFUSIONCONTEXT";
    HANDLE now = nullptr;
    GetCurrentActCtx(&now);
    EXPECT_EQ(now, nullptr) << "deactivated after the page was made";

    // Every page is a child of the sheet in the page area, the largest page's size, whatever
    // its template's style.
    const HWND wide = probe.windows.at(2);
    EXPECT_EQ(GetParent(wide), sheet);
    EXPECT_TRUE(GetWindowLongW(wide, GWL_STYLE) & WS_CHILD);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, and the check fails if either is
    // left.
    EXPECT_FALSE(GetWindowLongW(wide, GWL_STYLE) & WS_CAPTION);
    RECT area[3];
    for (int i = 0; i < 3; ++i) {
        GetWindowRect(probe.windows.at(i), &area[i]);
        EXPECT_EQ(area[i].right - area[i].left, area[0].right - area[0].left);
        EXPECT_EQ(area[i].bottom - area[i].top, area[0].bottom - area[0].top);
    }
    // In dialog units; width and height are maxima taken separately, so they may come from
    // different pages. MapDialogRect turns them into pixels by the page's font.
    RECT units{0, 0, 200, 100}; // the widest and the highest page
    MapDialogRect(probe.windows.at(0), &units);
    EXPECT_EQ(area[0].right - area[0].left, units.right);
    EXPECT_EQ(area[0].bottom - area[0].top, units.bottom);
    // A page that was left is hidden and not destroyed, so its window handle still works.
    EXPECT_FALSE(IsWindowVisible(probe.windows.at(0)));
    EXPECT_TRUE(IsWindowVisible(wide));

    // Has to come while the probe is alive, since the callbacks report the released pages to it.
    // The context is released only after the sheet whose record refers to it.
    DestroyWindow(sheet);
    EXPECT_EQ(probe.released, (std::vector<std::string>{"0", "1", "2"}));
    ReleaseActCtx(context);
}

// One sheet goes through the blocks in order, each starting from the state the one before left.
// The calls to Take() and the cleared answers between them keep one block out of the next one's
// checks.
TEST_F(PlvPropertySheetTest, SheetMessages)
{
    CPageProbe probe;
    std::vector<PROPSHEETPAGEW> pages = TwoPages();
    const PROPSHEETHEADERW header = Header(pages.data(), 2, PSH_MODELESS);
    const HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    ASSERT_TRUE(IsWindow(sheet));
    const HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
    ASSERT_TRUE(apply);

    // PSM_SETCURSEL goes through the page shown; a refusal keeps it.
    probe.answers[{0, PSN_KILLACTIVE}] = TRUE;
    EXPECT_FALSE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
    EXPECT_EQ(Shown(sheet), 0);
    probe.answers.clear();
    // The index in wParam says page 0 and the handle in lParam says page 1; the handle wins.
    EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 0, reinterpret_cast<LPARAM>(SendMessageW(sheet, PSM_INDEXTOPAGE, 1, 0))));
    EXPECT_EQ(Shown(sheet), 1);
    // Page 1's window can be looked up only now that the page has been shown.
    EXPECT_EQ(SendMessageW(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(probe.windows.at(1)), 0), 1);
    EXPECT_EQ(SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0), reinterpret_cast<LRESULT>(probe.windows.at(1)));
    probe.Take();

    // Apply is enabled while a page has changes.
    EXPECT_FALSE(IsWindowEnabled(apply));
    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(probe.windows.at(0)), 0);
    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(probe.windows.at(1)), 0);
    // Changes are kept for each page: page 0 takes its own back, page 1's remain, so Apply stays
    // enabled until page 1 does the same.
    SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(probe.windows.at(0)), 0);
    EXPECT_TRUE(IsWindowEnabled(apply));
    SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(probe.windows.at(1)), 0);
    EXPECT_FALSE(IsWindowEnabled(apply));

    // PSM_QUERYSIBLINGS stops at the first page that answers.
    probe.answers[{0, PSM_QUERYSIBLINGS}] = 7;
    probe.answers[{1, PSM_QUERYSIBLINGS}] = 9;
    // Page 0 answers 7, so page 1 with its 9 is not asked, as the log shows.
    EXPECT_EQ(SendMessageW(sheet, PSM_QUERYSIBLINGS, 1, 2), 7);
    EXPECT_EQ(probe.Take(), (std::vector<std::string>{"0:QUERYSIBLINGS"}));
    probe.answers.clear();
    EXPECT_EQ(SendMessageW(sheet, PSM_QUERYSIBLINGS, 1, 2), 0);
    probe.Take();

    // PSM_APPLY as the button, the page shown active again after it.
    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(probe.windows.at(1)), 0);
    EXPECT_TRUE(SendMessageW(sheet, PSM_APPLY, 0, 0));
    // The sheet stays open, so the page shown first agrees to be left and is made active again at
    // the end. OK logs "(ok)" and no such SETACTIVE.
    EXPECT_EQ(probe.Take(), (std::vector<std::string>{"1:KILLACTIVE", "0:APPLY(apply)", "1:APPLY(apply)", "1:SETACTIVE"}));
    EXPECT_FALSE(IsWindowEnabled(apply)) << "nothing left to apply";

    // PSH_PROPTITLE adds the word "Properties" to the given text.
    SendMessageW(sheet, PSM_SETTITLEW, PSH_PROPTITLE, reinterpret_cast<LPARAM>(u"Office printer"));
    EXPECT_EQ(plvtest::WindowText(sheet), u"Office printer Properties");
    SendMessageW(sheet, PSM_CANCELTOCLOSE, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDCANCEL)));
    EXPECT_EQ(plvtest::WindowText(GetDlgItem(sheet, IDOK)), u"Close");

    // A modeless sheet ended by OK stays until its owner destroys it.
    EXPECT_EQ(SendMessageW(sheet, PSM_GETRESULT, 0, 0), -1) << "not ended yet";
    // Changes the result of a later OK: ID_PSREBOOTSYSTEM takes the place of 1.
    SendMessageW(sheet, PSM_REBOOTSYSTEM, 0, 0);
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_TRUE(IsWindow(sheet));
    // A null page window is how the owner of a modeless sheet learns that it has ended. The result
    // must be asked for before DestroyWindow, while there is still a window to answer.
    EXPECT_EQ(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
    EXPECT_EQ(SendMessageW(sheet, PSM_GETRESULT, 0, 0), ID_PSREBOOTSYSTEM);
    DestroyWindow(sheet);
    EXPECT_EQ(probe.released.size(), 2u);
}

TEST_F(PlvPropertySheetTest, PageHandlesAndTheBuiltInModule)
{
    CPageProbe probe;
    PROPSHEETPAGEW general = Page(IDD_PAGE_GENERAL, 0);
    PROPSHEETPAGEW paper = Page(IDD_PAGE_PAPER, 1);
    // Makes the pages ahead of the sheet. The handles belong to the caller until a sheet takes
    // them.
    HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&general), CreatePropertySheetPageW(&paper)};
    ASSERT_TRUE(handles[0] && handles[1]);
    PROPSHEETPAGEW tooSmall = general;
    tooSmall.dwSize = 16;
    EXPECT_EQ(CreatePropertySheetPageW(&tooSmall), nullptr);

    // The sheet's entry points are found by name in "Comctl32.dll".
    const HMODULE comctl = LoadLibraryW(u"Comctl32.dll");
    ASSERT_TRUE(comctl);
    using PropertySheetProc = INT_PTR (*)(LPCPROPSHEETHEADERW);
    // GetProcAddress returns a generic function type; the step through void (*)() avoids a
    // compiler warning about casting between unlike function types.
    const auto run = reinterpret_cast<PropertySheetProc>(reinterpret_cast<void (*)()>(GetProcAddress(comctl, "PropertySheetW")));
    ASSERT_TRUE(run);
    for (const char* name : {"InitCommonControlsEx", "LoadIconWithScaleDown", "CreatePropertySheetPageW"})
        EXPECT_TRUE(GetProcAddress(comctl, name)) << name;

    PROPSHEETHEADERW header = Header(nullptr, 2, PSH_USEPSTARTPAGE);
    // Header() set the flag for an array of records. It must go, or the sheet would read the
    // handles as page records.
    header.dwFlags &= ~PSH_PROPSHEETPAGE;
    header.phpage = handles;
    // Matched against the page titles. This page was made without PSP_USETITLE, so its title is
    // the template's caption and not the "Paper" that TwoPages() gives it.
    header.pStartPage = u"Paper page";
    PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
        EXPECT_EQ(Shown(sheet), 1) << "the start page by its title";
        PlvUserClick(GetDlgItem(sheet, IDCANCEL));
    });
    EXPECT_EQ(run(&header), 0);
    PlvSetDialogHook({});
    EXPECT_EQ(probe.Take(), (std::vector<std::string>{"1:INIT", "1:SETACTIVE", "1:QUERYCANCEL", "1:RESET"}))
        << "PSN_RESET goes to the pages made only";
    // Page 0 was not shown and has no log entries, yet its record is released along with the
    // other.
    EXPECT_EQ(probe.released, (std::vector<std::string>{"0", "1"}));
    // The sheet released both pages when it ended, so the caller may destroy only a handle that no
    // sheet was given.
    EXPECT_FALSE(DestroyPropertySheetPage(handles[0])) << "the sheet took it";
    FreeLibrary(comctl);
}

TEST_F(PlvPropertySheetTest, DrawsItsTabsPageAndButtons)
{
    CPageProbe probe;
    std::vector<PROPSHEETPAGEW> pages = TwoPages();
    const PROPSHEETHEADERW header = Header(pages.data(), 2, PSH_MODELESS);
    const HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    ASSERT_TRUE(IsWindow(sheet));
    PlvWindowPicture picture;
    ASSERT_TRUE(PlvRenderWindow(sheet, &picture));
    RECT frame{};
    GetWindowRect(sheet, &frame);
    // Goes from the child's client area to the screen and from there to the window's top left
    // corner, where the picture starts. With the sheet at (100, 100), a child's point at (112,
    // 140) on the screen becomes (12, 40). The rectangle is a copy, so the caller's stays as it
    // was.
    const auto at = [&](HWND child, RECT r) {
        // A child's client rectangle in the picture's coordinates.
        MapWindowPoints(child, nullptr, reinterpret_cast<POINT*>(&r), 2);
        OffsetRect(&r, -frame.left, -frame.top);
        return r;
    };
    // Reads the picture by reference, so after the second rendering the same helper counts in the
    // new one.
    const auto count = [&](const RECT& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += picture.At(x, y) == colour;
        return n;
    };
    // Text: pixels much darker than the face (the glyphs' edges are blended).
    const auto dark = [&](const RECT& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const DWORD p = picture.At(x, y);
                // Each of the three colour bytes must be below 0x60: black counts, while a mid
                // grey of 0x808080 does not.
                n += (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
            }
        return n;
    };
    const HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    RECT first{}, second{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // The limits are set low: they tell a drawn title from a blank one without depending on the
    // exact shape of the glyphs.
    EXPECT_GT(dark(at(tab, first)), 20) << "the first tab's title";
    EXPECT_GT(dark(at(tab, second)), 20) << "the second tab's title";
    // The page shown: its edit field white on the face; the other page's controls not drawn.
    const HWND name = GetDlgItem(probe.windows.at(0), IDC_PAGE_NAME);
    RECT field{};
    GetClientRect(name, &field);
    // Takes 3 pixels off each side, 100 by 20 becoming 94 by 14, so that the field's edge does not
    // enter the count.
    InflateRect(&field, -3, -3);
    const RECT inField = at(name, field);
    // The count must equal the whole area, so even one pixel of text or of another colour fails
    // it.
    EXPECT_EQ(count(inField, GetSysColor(COLOR_WINDOW)), (inField.right - inField.left) * (inField.bottom - inField.top));
    // The page lies on the face colour, as the sheet does.
    RECT pageClient{};
    GetClientRect(probe.windows.at(0), &pageClient);
    const RECT pageAt = at(probe.windows.at(0), pageClient);
    // Samples two points just inside the page's lower corners, which therefore have to stay free
    // of controls.
    EXPECT_EQ(picture.At(pageAt.left + 2, pageAt.bottom - 3), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(picture.At(pageAt.right - 3, pageAt.bottom - 3), GetSysColor(COLOR_3DFACE));
    // The OK button's caption.
    RECT ok{};
    GetClientRect(GetDlgItem(sheet, IDOK), &ok);
    EXPECT_GT(dark(at(GetDlgItem(sheet, IDOK), ok)), 10);

    // Another page drawn once picked: the edit field is gone, the check box is there.
    ASSERT_TRUE(PlvUserPickTab(tab, 1));
    ASSERT_TRUE(PlvRenderWindow(sheet, &picture));
    // The same rectangle as before, now in the new picture; one pixel of another colour is enough
    // to show that the field is no longer drawn.
    EXPECT_LT(count(inField, GetSysColor(COLOR_WINDOW)), (inField.right - inField.left) * (inField.bottom - inField.top));
    const HWND duplex = GetDlgItem(probe.windows.at(1), IDC_PAGE_DUPLEX);
    RECT box{};
    GetClientRect(duplex, &box);
    EXPECT_GT(dark(at(duplex, box)), 20) << "the check box's text";
    // Ends the modeless sheet while the probe its pages report to still exists.
    DestroyWindow(sheet);
}

} // namespace
