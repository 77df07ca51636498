/*
 * Tests run the platform's Win32 dialog functions on templates from a built resource module,
 * covering layout, creation order, keyboard input, modal runs, failures and the item helpers. The
 * fixture loads the module and makes an owner window. Except in the last test, dialogs run the
 * procedure of CDialogProbe, which finds the current probe through a static pointer, so the probe
 * has to exist before the dialog is created. A modal call returns only when its dialog has ended,
 * so whatever acts on that dialog is installed beforehand as a hook. Results are then read from
 * the probe's log, the windows and PlvDialogRecords.
 */
#include "platform/dialogs/dialog.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/testdata/resource_ids.h"
#include "platform/testhelpers/font_units.h"
#include "platform/testhelpers/message_log.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// DejaVu Sans's advance widths of the 52 Latin letters (font units of 2048 to the em).
constexpr int kLetters[52] = {1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767,
                              1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403,
                              1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995,
                              1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075};

// The dialog base units of DejaVu Sans at an em, computed by hand: the average of the letters'
// widths as the system rounds it, and the cell height.
POINT BaseUnits(int em)
{
    // The widths are summed after each is rounded to pixels. Dividing by 26, adding 1 and halving
    // gives the average of 52 letters rounded to nearest: a sum of 338 gives 13, then 14 / 2 = 7,
    // where the exact average is 6.5.
    int width = 0;
    for (int units : kLetters) width += plvtest::FontUnitsToPixels(units, em);
    // The two parts of the height are converted one by one, because rounding each can give another
    // pixel count than converting their sum.
    return POINT{(width / 26 + 1) / 2, plvtest::FontUnitsToPixels(1901, em) + plvtest::FontUnitsToPixels(483, em)};
}

// A dialog procedure for the tests: it logs what it gets, ends the dialog on IDOK and IDCANCEL
// and runs what a test puts in `onCommand`.
struct CDialogProbe
{
    // The static Proc has no object, and lParam is left to the test, so the probe is found through
    // this slot. It holds one pointer: a second live probe would take the place of the first, and
    // destroying either empties it.
    static CDialogProbe*& Current()
    {
        static CDialogProbe* p = nullptr;
        return p;
    }
    std::vector<std::string> log;
    // Runs before the default handling of IDOK and IDCANCEL. Returning true marks the command as
    // handled and so keeps the dialog open, unless the function ends it itself.
    std::function<bool(HWND, WORD id, WORD code)> onCommand;
    // The answer to WM_INITDIALOG: TRUE lets the system set the first focus, FALSE keeps the focus
    // as it is.
    INT_PTR initAnswer = TRUE;
    // When false, IDCANCEL is answered with FALSE and the dialog is not ended here.
    bool endOnCancel = true;
    // Dialogs in the order in which they got WM_INITDIALOG, so with nested dialogs the front one
    // is the outermost.
    std::vector<HWND> initialised;

    CDialogProbe() { Current() = this; }
    ~CDialogProbe() { Current() = nullptr; }

    static INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        CDialogProbe* self = Current();
        // A message that arrives when no probe is alive gets the default handling.
        if (!self) return FALSE;
        // Only these three messages are logged, so that tests can compare positions or the whole
        // log without other traffic in between.
        if (message == WM_INITDIALOG || message == WM_SETFONT || message == WM_COMMAND)
            self->log.push_back(plvtest::MessageName(message, wParam, lParam));
        if (message == WM_INITDIALOG) {
            self->initialised.push_back(dialog);
            return self->initAnswer;
        }
        if (message == WM_COMMAND) {
            if (self->onCommand && self->onCommand(dialog, LOWORD(wParam), HIWORD(wParam))) return TRUE;
            if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == IDCANCEL && self->endOnCancel)) {
                // The command's id becomes the result of DialogBoxParamW, which is how the tests
                // tell IDOK from IDCANCEL.
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
        }
        return FALSE;
    }
};

// Gives each test the resource module and a visible, enabled owner window, against which the tests
// check disabling, activation and position.
class PlvDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // canonical makes the path absolute and throws if the file does not exist, so a module
        // that was not built fails the test here.
        const std::string path = std::filesystem::canonical(plvtest::BuiltProgram("resources/PLVTEST.DLL")).string();
        // Loaded as a data file: its resources can be read, but none of its code runs.
        m_module = LoadLibraryExW(PlvWindowsPath(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(m_module);
        WNDCLASSEXW wc{sizeof(wc), 0, &DefWindowProcW, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Owner", nullptr};
        RegisterClassExW(&wc);
        m_owner = CreateWindowExW(0, u"Owner", u"Owner", WS_OVERLAPPED | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    }

    // Creates a dialog that runs the probe's procedure and returns at once. The caller destroys
    // it; `param` arrives as the lParam of WM_INITDIALOG.
    HWND Modeless(int id, LPARAM param = 0)
    {
        return CreateDialogParamW(m_module, MAKEINTRESOURCEW(static_cast<WORD>(id)), m_owner, &CDialogProbe::Proc, param);
    }

    HMODULE m_module = nullptr;
    HWND m_owner = nullptr;
};

size_t TopLevelWindows()
{
    size_t n = 0;
    // The comma expression counts the window through the LPARAM and then yields TRUE, without
    // which the enumeration would stop at the first window.
    EnumWindows([](HWND, LPARAM p) { return ++*reinterpret_cast<size_t*>(p), TRUE; }, reinterpret_cast<LPARAM>(&n));
    return n;
}

TEST_F(PlvDialogTest, LaidOutInDialogUnitsOfItsFont)
{
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        // Set before the dialog is created, because the expected font size follows from it: 9
        // points are 9 * 96 / 72 = 12 pixels at 96 dpi and 18 at 144.
        PlvSetSetting("ScreenDpi", std::to_string(dpi));
        CDialogProbe probe;
        HWND dialog = Modeless(IDD_OPTIONS);
        ASSERT_TRUE(dialog);
        // "Sample Sans" of 9 points is not installed: DejaVu Sans of MulDiv(9, dpi, 72) pixels.
        const POINT base = BaseUnits(MulDiv(9, dpi, 72));
        // Four different values show whether an edge is scaled by the wrong axis: x counts in
        // quarters of the base width, y in eighths of the base height.
        RECT r{10, 20, 30, 40};
        ASSERT_TRUE(MapDialogRect(dialog, &r));
        EXPECT_EQ(r.left, MulDiv(10, base.x, 4));
        EXPECT_EQ(r.top, MulDiv(20, base.y, 8));
        EXPECT_EQ(r.right, MulDiv(30, base.x, 4));
        EXPECT_EQ(r.bottom, MulDiv(40, base.y, 8));
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, MulDiv(200, base.x, 4));
        EXPECT_EQ(client.bottom, MulDiv(120, base.y, 8));
        // The edit at 50, 5, 100, 12 (its up-down buddy narrows it by the up-down's width).
        HWND edit = GetDlgItem(dialog, IDC_NAME);
        POINT at{0, 0};
        // Maps the origin of the edit's client area, which lies inside its border; hence the
        // border width added to both expected values.
        MapWindowPoints(edit, dialog, &at, 1);
        const int frame = GetSystemMetrics(SM_CXBORDER);
        EXPECT_EQ(at.x, MulDiv(50, base.x, 4) + frame);
        EXPECT_EQ(at.y, MulDiv(5, base.y, 8) + frame);
        // The client area begins at 10, 20 dialog units of the owner's client area.
        POINT origin{0, 0}, owner{0, 0};
        ClientToScreen(dialog, &origin);
        ClientToScreen(m_owner, &owner);
        EXPECT_EQ(origin.x - owner.x, MulDiv(10, base.x, 4));
        EXPECT_EQ(origin.y - owner.y, MulDiv(20, base.y, 8));
        DestroyWindow(dialog);
    }
    // The owner is a plain window, not a dialog, so there are no dialog units to map with.
    EXPECT_FALSE(MapDialogRect(m_owner, nullptr));
    const LONG units = GetDialogBaseUnits();
    // The low word is the horizontal unit and the high word the vertical one; letters are taller
    // than they are wide on average.
    EXPECT_GT(LOWORD(static_cast<DWORD>(units)), 0);
    EXPECT_GT(HIWORD(static_cast<DWORD>(units)), LOWORD(static_cast<DWORD>(units)));
}

TEST_F(PlvDialogTest, CreationInTheSystemsOrderAndTheFocusRule)
{
    CDialogProbe probe;
    HWND dialog = Modeless(IDD_CONTROLS, 1234);
    ASSERT_TRUE(dialog);
    ASSERT_GE(probe.log.size(), 2u);
    EXPECT_EQ(probe.log[0], "WM_SETFONT");
    EXPECT_EQ(probe.log[1], "WM_INITDIALOG");
    // The controls are there, in template order, as children of the dialog.
    std::vector<int> ids;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ids.push_back(GetDlgCtrlID(c));
    // Two controls share the id -1, so the check relies on position in the child list and not on
    // looking controls up by id.
    EXPECT_EQ(ids, (std::vector<int>{IDC_LABEL, IDC_USER, -1, IDC_COUNT, IDC_COUNT_SPIN, IDC_SIZES, -1, IDC_PORTRAIT,
                                     IDC_LANDSCAPE, IDC_TWO_SIDED, IDC_DISABLED, IDC_HIDDEN, IDC_SLIDER, IDOK, IDCANCEL}));
    // The controls use the same font handle as the dialog.
    EXPECT_EQ(SendMessageW(dialog, WM_GETFONT, 0, 0), SendDlgItemMessageW(dialog, IDC_USER, WM_GETFONT, 0, 0));
    // TRUE from WM_INITDIALOG: the first tab stop has the focus, its text selected.
    SetDlgItemTextW(dialog, IDC_USER, u"abc");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_USER));
    EXPECT_FALSE(IsWindowVisible(dialog)) << "the template lacks WS_VISIBLE";
    // The answer packs the default button's id in the low word and DC_HASDEFID in the high word.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    DestroyWindow(dialog);
    // A modeless dialog closed with DestroyWindow is recorded as Destroyed, as EndDialog was not
    // called.
    EXPECT_EQ(PlvDialogRecords().back().end, EPlvDialogEnd::Destroyed);

    // FALSE leaves the focus where the procedure put it.
    probe.initAnswer = FALSE;
    // The focus is put on the owner first, so the check below fails if creating the dialog moves
    // it.
    SetFocus(m_owner);
    HWND second = Modeless(IDD_CONTROLS);
    EXPECT_EQ(GetFocus(), m_owner);
    DestroyWindow(second);
}

TEST_F(PlvDialogTest, DialogKeysTabEnterEscapeArrowsAndMnemonics)
{
    CDialogProbe probe;
    probe.onCommand = [](HWND, WORD, WORD) { return true; }; // nothing ends this dialog
    HWND dialog = Modeless(IDD_CONTROLS);
    // The template lacks WS_VISIBLE, so the dialog has to be shown before a user can type into it.
    ShowWindow(dialog, SW_SHOW);
    const auto focusId = [&] {
        HWND f = GetFocus();
        // A combo box's edit stands for its combo box.
        if (f && GetParent(f) != dialog) f = GetParent(f);
        return GetDlgCtrlID(f);
    };
    ASSERT_EQ(focusId(), IDC_USER);
    // Starts after IDC_USER, which has the focus, and ends by wrapping round to it. The spin
    // control, the disabled and the hidden button and the controls that take no input are passed
    // over.
    const std::vector<int> order = {IDC_COUNT, IDC_SIZES, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_TWO_SIDED,
                                    IDC_SLIDER, IDOK,      IDCANCEL,     IDC_USER};
    for (int expected : order) {
        PlvUserTab();
        EXPECT_EQ(focusId(), expected);
    }
    PlvUserTab(true);
    EXPECT_EQ(focusId(), IDCANCEL) << "Shift+Tab goes back";

    SetFocus(GetDlgItem(dialog, IDC_USER));
    // Cleared after the focus has moved, because an edit reports gaining the focus with a
    // WM_COMMAND of its own.
    probe.log.clear();
    PlvUserKey(VK_RETURN);
    PlvUserKey(VK_ESCAPE);
    // Ids 1 and 2 are IDOK and IDCANCEL, and code 0 is BN_CLICKED. The focus is in an edit, so
    // Enter goes to the default button.
    EXPECT_EQ(probe.log, (std::vector<std::string>{"WM_COMMAND(1,0)", "WM_COMMAND(2,0)"})) << "the default button, then cancel";
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    probe.log.clear();
    PlvUserKey(VK_RETURN);
    EXPECT_EQ(probe.log, std::vector<std::string>{"WM_COMMAND(2,0)"}) << "Enter presses a focused push button";

    // Alt+U: the label passes the focus to the edit after it; Alt+P clicks the radio button.
    PlvUserKey('U', kPlvAlt);
    EXPECT_EQ(focusId(), IDC_USER);
    PlvUserKey('P', kPlvAlt);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PORTRAIT), BST_CHECKED);
    PlvUserKey('B', kPlvAlt);
    // The focus has to stay where Alt+P left it.
    EXPECT_EQ(focusId(), IDC_PORTRAIT) << "a disabled button has no mnemonic";
    // The arrows move within the group, checking the auto radio button they reach.
    SetFocus(GetDlgItem(dialog, IDC_PORTRAIT));
    PlvUserKey(VK_DOWN);
    EXPECT_EQ(focusId(), IDC_LANDSCAPE);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LANDSCAPE), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PORTRAIT), BST_UNCHECKED);
    // The group has two radio buttons, so Down on the second leads back to the first.
    PlvUserKey(VK_DOWN);
    EXPECT_EQ(focusId(), IDC_PORTRAIT) << "round the group";
    DestroyWindow(dialog);
}

TEST_F(PlvDialogTest, TheHookActsAsTheUserOfAModalDialog)
{
    CDialogProbe probe;
    bool ownerDisabled = false, visible = false, initialisedFirst = false;
    // The hook runs while DialogBoxParamW is still waiting, so it stores what it sees in locals
    // that are checked after the call returns.
    PlvSetDialogHook([&](HWND dialog, const PlvDialogRecord& record) {
        // Shows that this very dialog had been through WM_INITDIALOG before the hook was called.
        initialisedFirst = !probe.initialised.empty() && probe.initialised.back() == dialog;
        ownerDisabled = !IsWindowEnabled(m_owner);
        // The template lacks WS_VISIBLE, so it is the modal call that shows the window.
        visible = IsWindowVisible(dialog);
        EXPECT_EQ(record.caption, u"Controls");
        // The click reaches the probe as a WM_COMMAND with IDOK, which calls EndDialog; without it
        // the result below would not be IDOK.
        PlvUserClick(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(IDD_CONTROLS), m_owner, &CDialogProbe::Proc, 0), IDOK);
    EXPECT_TRUE(initialisedFirst);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(IsWindowEnabled(m_owner)) << "enabled again";
    EXPECT_EQ(GetActiveWindow(), m_owner) << "and active again";
    const std::vector<PlvDialogRecord> records = PlvDialogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].owner, m_owner);
    EXPECT_EQ(records[0].module, m_module);
    // A template given by number is recorded as "#" and the decimal number.
    EXPECT_EQ(records[0].templateName, u"#141");
    EXPECT_TRUE(records[0].modal);
    EXPECT_EQ(records[0].end, EPlvDialogEnd::EndDialog);
    EXPECT_EQ(records[0].result, IDOK);
    // The record outlives its dialog, so its window handle is only good for comparing.
    EXPECT_FALSE(IsWindow(records[0].window));
}

TEST_F(PlvDialogTest, ADialogOpenedFromInsideAnothersHook)
{
    CDialogProbe probe;
    // Only a click on IDC_TWO_SIDED is taken; false for the rest lets the probe end either dialog
    // on IDOK or IDCANCEL.
    probe.onCommand = [&](HWND dialog, WORD id, WORD code) {
        if (id != IDC_TWO_SIDED || code != BN_CLICKED) return false;
        // Blocks inside the outer dialog's WM_COMMAND until the inner dialog has ended.
        DialogBoxParamW(m_module, MAKEINTRESOURCEW(IDD_OPTIONS), dialog, &CDialogProbe::Proc, 0);
        return true;
    };
    std::vector<std::u16string> seen;
    // Called a second time for the inner dialog while the first call is still inside its
    // PlvUserClick, so the caption decides which dialog to act on.
    PlvSetDialogHook([&](HWND dialog, const PlvDialogRecord& record) {
        seen.push_back(record.caption);
        if (record.caption == u"Controls") {
            PlvUserClick(GetDlgItem(dialog, IDC_TWO_SIDED)); // opens the second, whose hook ends it
            PlvUserClick(GetDlgItem(dialog, IDCANCEL));
        } else {
            // The outer dialog was initialised first, so it is at the front; it owns the inner one
            // and is disabled while that is open.
            EXPECT_EQ(record.owner, probe.initialised.front());
            EXPECT_FALSE(IsWindowEnabled(probe.initialised.front()));
            PlvUserClick(GetDlgItem(dialog, IDOK));
        }
    });
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(IDD_CONTROLS), m_owner, &CDialogProbe::Proc, 0), IDCANCEL);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Controls", u"Options"}));
    const std::vector<PlvDialogRecord> records = PlvDialogRecords();
    ASSERT_EQ(records.size(), 2u);
    // Records stand in order of opening, not of ending: the inner dialog ended first but is the
    // second record.
    EXPECT_EQ(records[1].result, IDOK);
    EXPECT_EQ(records[0].result, IDCANCEL);
}

TEST_F(PlvDialogTest, WithNobodyToActADialogEndsAsAnEscapeWould)
{
    CDialogProbe probe;
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(IDD_CONTROLS), m_owner, &CDialogProbe::Proc, 0), IDCANCEL);
    EXPECT_NE(std::find(probe.log.begin(), probe.log.end(), "WM_COMMAND(2,0)"), probe.log.end())
        << "the dialog procedure got IDCANCEL";
    EXPECT_EQ(PlvDialogRecords().back().end, EPlvDialogEnd::EndDialog);

    // A procedure that ignores it: the system ends the dialog itself.
    probe.endOnCancel = false;
    // The caller gets IDCANCEL as before; only the record tells that the procedure did not end the
    // dialog.
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(IDD_CONTROLS), m_owner, &CDialogProbe::Proc, 0), IDCANCEL);
    EXPECT_EQ(PlvDialogRecords().back().end, EPlvDialogEnd::SystemCancel);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
}

TEST_F(PlvDialogTest, ADamagedTemplateFailsAndLeavesNoWindow)
{
    CDialogProbe probe;
    // Counted before the failing calls, so that a half-built dialog left behind would show as a
    // difference.
    const size_t before = TopLevelWindows();
    // The modal call reports failure as -1, since 0 can be a result; the modeless one returns a
    // null window.
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(IDD_BROKEN), m_owner, &CDialogProbe::Proc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(CreateDialogParamW(m_module, MAKEINTRESOURCEW(IDD_BROKEN), m_owner, &CDialogProbe::Proc, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(TopLevelWindows(), before);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    // Creation failed before the procedure got WM_INITDIALOG.
    EXPECT_TRUE(probe.initialised.empty());
    EXPECT_EQ(PlvDialogRecords().back().end, EPlvDialogEnd::Failed);
    // A template that does not exist gives the same -1 as a damaged one, and only the error code
    // tells them apart.
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(999), m_owner, &CDialogProbe::Proc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(PlvDialogTest, ADialogDestroyedInsideItsOwnNotification)
{
    CDialogProbe probe;
    probe.onCommand = [](HWND dialog, WORD id, WORD code) {
        if (id == IDC_TWO_SIDED && code == BN_CLICKED) DestroyWindow(dialog); // the button is still in its handler
        return true;
    };
    PlvSetDialogHook([](HWND dialog, const PlvDialogRecord&) { PlvUserClick(GetDlgItem(dialog, IDC_TWO_SIDED)); });
    // DestroyWindow bypasses EndDialog, so there is no result to hand back and the call returns 0.
    // The owner still has to be enabled again.
    EXPECT_EQ(DialogBoxParamW(m_module, MAKEINTRESOURCEW(IDD_CONTROLS), m_owner, &CDialogProbe::Proc, 0), 0);
    EXPECT_EQ(PlvDialogRecords().back().end, EPlvDialogEnd::Destroyed);
    EXPECT_TRUE(IsWindowEnabled(m_owner));
}

TEST_F(PlvDialogTest, ProcedureAnswersAndDialogItems)
{
    // A procedure of its own, without a probe, that gives fixed answers so that their way back to
    // the sender can be checked.
    struct CAnswers
    {
        static INT_PTR Proc(HWND dialog, UINT message, WPARAM, LPARAM)
        {
            if (message == WM_NOTIFY) {
                // TRUE from a dialog procedure only means "handled"; the value the sender gets for
                // WM_NOTIFY is the one stored in DWLP_MSGRESULT.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 77);
                return TRUE;
            }
            // The colour messages are an exception: the return value itself goes back to the
            // sender, and DWLP_MSGRESULT is not used.
            if (message == WM_CTLCOLORSTATIC) return 55;
            if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, 9);
            return message == WM_INITDIALOG;
        }
    };
    HWND dialog = CreateDialogParamW(m_module, MAKEINTRESOURCEW(IDD_CONTROLS), m_owner, &CAnswers::Proc, 0);
    ASSERT_TRUE(dialog);
    NMHDR header{};
    EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 77) << "DWLP_MSGRESULT";
    EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORSTATIC, 0, 0), 55) << "the procedure's own answer";
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 9);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&CAnswers::Proc));

    EXPECT_TRUE(SetDlgItemTextW(dialog, IDC_USER, u"Jane"));
    WCHAR text[8];
    // The count leaves out the terminating zero.
    EXPECT_EQ(GetDlgItemTextW(dialog, IDC_USER, text, 8), 4u);
    EXPECT_EQ(std::u16string(text), u"Jane");
    EXPECT_EQ(GetDlgItemTextW(dialog, 4242, text, 8), 0u);
    struct Row
    {
        const char16_t* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Blanks round a number are accepted. -3 comes back as the bits of a UINT if signed and is
    // refused if not. Trailing letters are refused, and so is 4294967296, which is one more than a
    // UINT holds.
    for (const Row& row : {Row{u" 42 ", FALSE, 42, TRUE}, Row{u"-3", TRUE, static_cast<UINT>(-3), TRUE},
                           Row{u"-3", FALSE, 0, FALSE}, Row{u"4x", FALSE, 0, FALSE}, Row{u"4294967296", FALSE, 0, FALSE}}) {
        SetDlgItemTextW(dialog, IDC_COUNT, row.text);
        // Neither TRUE nor FALSE, so the check below also shows that the call wrote to it.
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, IDC_COUNT, &translated, row.isSigned), row.value);
        EXPECT_EQ(translated, row.translated);
    }
    // Checks the last id and clears the others in the range; the second call swaps the two to show
    // the clearing.
    EXPECT_TRUE(CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_LANDSCAPE));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LANDSCAPE), BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_PORTRAIT));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_LANDSCAPE), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PORTRAIT), BST_CHECKED);
    EXPECT_TRUE(CheckDlgButton(dialog, IDC_TWO_SIDED, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TWO_SIDED), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_TWO_SIDED, BM_GETCHECK, 0, 0), BST_CHECKED);
    DestroyWindow(dialog);
}

} // namespace
