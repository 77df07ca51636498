/*
 * Tests the pictures, buttons, texts, boxes, menus and dialogs of a printer's settings sheets
 * against a model filled from tables. A fixture fills model.table with features and their selected
 * options, then loads a rules text that ties control names to window ids and features. Most tests
 * build a control on a real dialog window, bind it with InitControl, feed it messages and read
 * back the window, the options or the recorded calls. Modal menus and dialogs are answered by
 * hooks, which capture test locals by reference and so are removed straight after use. Notices,
 * message boxes and shell launches collect in lists outside the fixtures, so tests clear them or
 * count from a saved size.
 */
#include "ui/sheets/controls/sheet_controls.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/strings.h"
#include "framework/settings/user_registry.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/sheets/sheets.h"
#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/dialogs/dialog_controls.h"
#include "ui/dialogs/dialog_displays.h"

#include "models/sample_model.h"

#include "platform/dialogs/dialog.h"
#include "platform/fileapi.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/shell_execute.h"
#include "platform/spooler.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The numbers after RESDLL.Layouts are the ids of dialog windows: 160 for the link picture and 161
// for the corporation picture. The fixture must create child windows with these same ids, or the
// controls have nothing to work on. The About button has no resource line, so it is tested without
// a window of its own.
const std::string kPicturesLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_T003_PaperOutput
{
    *Bitmap: BMP_T003_BidiLink
    {
        *Resource: RESDLL.Layouts.160
        *Feature: BidiLinkPicture
    }
    *Bitmap: BMP_T003_Corporation
    {
        *Resource: RESDLL.Layouts.161
        *Feature: CorporationPicture
    }
}
*Dialog: DLG_D029_About
{
    *PushButton: BTN_D029_ExecuteWebSite
    {
        *Feature: ExecuteWebSite
    }
}
)";

// The settings-changed notices the dialog received: their wParam.
std::vector<WPARAM>& Notices()
{
    // Static because the dialog procedure is a free function that cannot reach the fixture. The
    // list therefore outlives a test, and whoever counts notices clears it first.
    static std::vector<WPARAM> notices;
    return notices;
}

// Returns FALSE for every message, so the dialog's default handling still runs. A notice is only
// recorded here and not passed on to a control, which is why the tests call SyncFromFeature
// themselves.
INT_PTR NoticeProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == kMsgSettingsChanged) Notices().push_back(wParam);
    return FALSE;
}

// The pictures of the Paper/Output tab on a dialog of the test program, over the sample printer
// (whose user key holds the "Printer Bidi" values).
class CSheetPicturesTest : public ::testing::Test
{
protected:
    // The order matters: the printer must exist before it can be opened, and the dialog before its
    // child windows. The ASSERT lines leave at the first failure, so a later step does not run on
    // a null handle.
    void SetUp() override
    {
        PlvSetSetting("ScreenDpi", "96");
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, &all));
        // The model borrows this handle. The fixture keeps ownership and closes it in TearDown,
        // and tests write user values through the same handle that the model's controls are given.
        model.table.printer = printer;
        model.table.Feature("BidiLinkPicture", {});
        model.table.Feature("CorporationPicture", {});
        model.Rules(kPicturesLayout);
        // Created without a modal loop, so control returns to the test while the dialog stays
        // alive. Messages are handled when a test sends or pumps them.
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(900), nullptr, &NoticeProc, 0);
        ASSERT_NE(dialog, nullptr);
        // IsWindowVisible is true for a child only if its parent is visible as well. With a hidden
        // dialog every check for a shown picture would fail.
        ShowWindow(dialog, SW_SHOW);
        // For a child window the menu argument carries the control id, hence the cast. Both
        // pictures start at 10,10 with a size of 30 by 20 pixels, the numbers the size test later
        // compares with.
        for (const int id : {160, 161})
            ASSERT_NE(CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, dialog,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                      nullptr),
                      nullptr);
        // Drops notices left by an earlier test or caused by building the dialog, so a test starts
        // from an empty list.
        Notices().clear();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, so both handles are tested for null. The
        // dialog goes first and the queue is emptied before the printer is closed.
        if (dialog) DestroyWindow(dialog);
        (void)PlvPumpMessages();
        if (printer) ClosePrinter(printer);
    }
    // Lets `milliseconds` pass and runs what became due.
    void Pass(DWORD milliseconds)
    {
        // Moves the message clock forward instead of sleeping, so timers can be tested to the
        // millisecond. Pumping afterwards is what delivers the timers that became due.
        PlvAdvanceMessageClock(milliseconds);
        (void)PlvPumpMessages();
    }
    // Takes differences of screen coordinates, so the result does not depend on where the dialog
    // lies.
    SIZE SizeOf(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

    HANDLE printer = nullptr;
    HWND dialog = nullptr;
    plvtest::CControlsModel model;
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

// Covers the two halves of the picture's update. The timer reads the printer's value and sends the
// dialog a settings-changed notice with the picture's id, and SyncFromFeature then shows or hides
// the window by the value last read.
TEST_F(CSheetPicturesTest, TheLinkPictureFollowsTheStatusProgramsLinkEveryFiveSeconds)
{
    // Must be set before InitControl, which makes the record and starts the timer only when the
    // option is On.
    model.table.options["BiDirectionalCommunication"] = "On";
    CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
    (void)link.InitControl(nullptr);
    // ASSERT rather than EXPECT, because the next line dereferences the record.
    ASSERT_NE(link.Record(), nullptr);
    EXPECT_EQ(link.Record()->subKey, kPrinterBidiSubKey);
    const HWND window = GetDlgItem(dialog, 160);
    CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
    (void)link.RefreshBeforeFocus(init);
    EXPECT_FALSE(IsWindowVisible(window)) << "hidden until the program reports a link";
    // Used again for every row of the table below. It plays the dialog's answer to the notice that
    // the timer sends.
    CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
    EXPECT_EQ(link.SyncFromFeature(refresh), 1);
    EXPECT_FALSE(IsWindowVisible(window));
    // The dialog shows its controls by their display state: an unlinked picture stays hidden.
    link.UpdateDisplayStateDefault();
    EXPECT_FALSE(IsWindowVisible(window));

    struct CCase
    {
        const char* name;
        bool written;
        // Also the value LastLink must report. For the row without a stored value it is 0, so a
        // missing value reads as no link.
        DWORD value;
        bool shown;
    };
    // The rows build on each other, since the same control and window run through all of them:
    // shown by 1, hidden by 2, shown again by 1, and hidden once the value is deleted. The 2 shows
    // that being nonzero is not enough; the picture asks for exactly 1.
    const CCase cases[] = {
        {"a link", true, 1, true}, {"another value", true, 2, false}, {"a link again", true, 1, true},
        {"no value", false, 0, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The ASSERT macro guards its own inner if, so the else below still belongs to this
        // condition even without braces.
        if (c.written)
            ASSERT_TRUE(SetPrinterUserDword(printer, kPrinterBidiSubKey, u"BidiLink", c.value));
        else
            (void)DeletePrinterUserValue(printer, kPrinterBidiSubKey, u"BidiLink");
        Notices().clear();
        // Stops one millisecond short of the period: at five seconds, 4999 ms bring nothing and
        // the next one brings the notice. Each round moves the clock by exactly one period in
        // total, so the next round starts right after a tick and the edge stays sharp.
        Pass(CActionBitmap_BidiLink::kTimerPeriod - 1);
        EXPECT_TRUE(Notices().empty()) << "the timer's period is five seconds";
        Pass(1);
        // Comparing the whole list checks both the count and the id: a second notice, or one for
        // another control, would fail here.
        ASSERT_EQ(Notices(), std::vector<WPARAM>{160}) << "one refresh with the picture's id";
        EXPECT_EQ(link.LastLink(), c.value);
        EXPECT_EQ(link.SyncFromFeature(refresh), 1);
        // The BOOL results are turned into bool first, because Windows promises just a nonzero
        // value for true and a direct comparison with a bool could fail on another number.
        EXPECT_EQ(IsWindowVisible(window) != FALSE, c.shown);
        EXPECT_EQ(IsWindowEnabled(window) != FALSE, c.shown);
    }
}

TEST_F(CSheetPicturesTest, WithoutBidirectionalCommunicationTheLinkPictureRunsNoTimer)
{
    // A round whose string has no first character removes the option instead of setting it. A
    // model that lacks the option must behave like one where it is switched off.
    for (const char* value : {"Off", ""}) {
        SCOPED_TRACE(value);
        if (*value)
            model.table.options["BiDirectionalCommunication"] = value;
        else
            model.table.options.erase("BiDirectionalCommunication");
        // Stores the very value that would show the picture if the option were On. The hidden
        // window is then due to the option and not to a missing link.
        ASSERT_TRUE(SetPrinterUserDword(printer, kPrinterBidiSubKey, u"BidiLink", 1));
        CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
        (void)link.InitControl(nullptr);
        // No record is made, and with it no timer. The clock below runs for two whole periods to
        // show that no late notice arrives either.
        EXPECT_EQ(link.Record(), nullptr);
        Notices().clear();
        Pass(2 * CActionBitmap_BidiLink::kTimerPeriod);
        EXPECT_TRUE(Notices().empty());
        CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
        (void)link.SyncFromFeature(refresh);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 160)));
    }
}

// Uses KillTimer as a probe, since it returns nonzero only if the window had a timer with that id.
// The window outlives the first picture, so a timer left behind by its destructor would still be
// found on it.
TEST_F(CSheetPicturesTest, TheLinkPicturesTimerEndsWithIt)
{
    model.table.options["BiDirectionalCommunication"] = "On";
    const HWND window = GetDlgItem(dialog, 160);
    {
        CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
        (void)link.InitControl(nullptr);
        ASSERT_NE(link.Record(), nullptr);
    }
    EXPECT_FALSE(KillTimer(window, CActionBitmap_BidiLink::kTimerId)) << "a destroyed picture's timer still runs";
    // A second, living picture proves the probe itself. Without this half the test would also pass
    // if the timer ran on another window or under another id.
    CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
    (void)link.InitControl(nullptr);
    EXPECT_TRUE(KillTimer(window, CActionBitmap_BidiLink::kTimerId)) << "a living picture's timer is timer 1";
}

// The program's path is put together from two places: the bare file name from the model's global
// entry and the folder from where the shared description lies. The launch is not observed directly
// but read from the recorded shell calls.
TEST_F(CSheetPicturesTest, AClickOnTheLinkPictureStartsTheStatusProgramOfTheDriversFolder)
{
    // The description names the program by its bare name; it lies in the description's folder.
    model.SharedRules(kPicturesLayout);
    model.table.globals["*BidiEXE:"] = "AURBIDI.EXE";
    model.table.options["BiDirectionalCommunication"] = "On";
    (void)CreateDirectoryW(u"C:\\m", nullptr);
    // Creates an empty file at the expected path and closes it at once. CREATE_ALWAYS lets the
    // test run again over a file left from an earlier run.
    const HANDLE program = CreateFileW(u"C:\\m\\AURBIDI.EXE", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(program, INVALID_HANDLE_VALUE);
    CloseHandle(program);
    CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
    (void)link.InitControl(nullptr);
    // The record list may already hold launches of other tests, so the test counts from here and
    // looks at the last entry.
    const size_t before = PlvShellExecuteRecords().size();
    CMsgInfo click(WM_LBUTTONDOWN, 0, 0, dialog);
    EXPECT_TRUE(link.OnClicked(click));
    const std::vector<PlvShellExecuteRecord> records = PlvShellExecuteRecords();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().file, u"C:\\m\\AURBIDI.EXE");
    // The printer name contains spaces, so it stands in quotes to reach the program as one
    // argument, followed by the -u switch.
    EXPECT_EQ(records.back().parameters, u"\"PLV Aurora C4530 MFP\" -u") << "the printer, started by the user";
    EXPECT_EQ(records.back().show, SW_SHOW);
}

// The feature's bitmap attribute must hold two values, a library and a bitmap id. When one is
// missing or the id finds no bitmap, the window keeps the 30 by 20 it started with.
TEST_F(CSheetPicturesTest, TheCorporationPictureTakesTheSizeOfItsBitmap)
{
    struct CCase
    {
        const char* name;
        std::list<std::string> bitmap; // empty: no "*Bitmap:"
        SIZE size;
    };
    const std::vector<CCase> cases = {
        {"the library and the id", {"AURLAY.DLL", "27001"}, SIZE{100, 50}},
        {"one value only", {"27001"}, SIZE{30, 20}},
        {"no attribute", {}, SIZE{30, 20}},
        {"an id of no bitmap", {"AURLAY.DLL", "27999"}, SIZE{30, 20}},
    };
    const HWND window = GetDlgItem(dialog, 161);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is shared by all rows, so a row without the attribute has to remove what the
        // row before it has set.
        if (c.bitmap.empty())
            model.table.featureAttributes.erase({"CorporationPicture", "*Bitmap:"});
        else
            model.table.featureAttributes[{"CorporationPicture", "*Bitmap:"}] = c.bitmap;
        // Undoes the first row, which grows the window to 100 by 50. Otherwise the rows that
        // expect no change would find 100 by 50 and fail.
        MoveWindow(window, 10, 10, 30, 20, FALSE);
        CActionBitmap_Corporation picture(&owner, &model.data, dialog, "BMP_T003_Corporation");
        (void)picture.InitControl(nullptr);
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        (void)picture.RefreshBeforeFocus(init);
        const SIZE size = SizeOf(window);
        EXPECT_EQ(size.cx, c.size.cx);
        EXPECT_EQ(size.cy, c.size.cy);
        RECT rect{};
        GetWindowRect(window, &rect);
        // GetWindowRect answers in screen coordinates while a child is placed in the client
        // coordinates of its parent. The corner is converted before it is compared with the 10,10
        // given to MoveWindow.
        POINT corner{rect.left, rect.top};
        ScreenToClient(dialog, &corner);
        EXPECT_EQ(corner.x, 10) << "resized in place";
        EXPECT_EQ(corner.y, 10);
    }
}

// The address comes from the model's text and is opened only with the scheme http or https and a
// usable host name. Other schemes, file paths, a missing host and a host with a space open
// nothing. The handlers still report the click as handled in those cases, so their return values
// do not tell whether a page was opened.
TEST_F(CSheetPicturesTest, TheMakersPageOpensOnlyAsAWebAddress)
{
    struct CCase
    {
        std::u16string text;
        bool opened;
    };
    const CCase cases[] = {
        {u"https://www.plv-aurora.example/", true},
        {u"http://www.plv-aurora.example/support", true},
        {u"ftp://files.plv-aurora.example/driver.exe", false},
        {u"mailto:info@plv-aurora.example", false},
        {u"file:///C:/Windows/System32/cmd.exe", false},
        {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\AURC4530.dxd", false},
        {u"javascript:alert(1)", false},
        {u"https://", false},
        {u"https://host name/", false},
    };
    CActionBitmap_Corporation picture(&owner, &model.data, dialog, "BMP_T003_Corporation");
    CButton_ExecuteWebSite button(&owner, &model.data, dialog, "BTN_D029_ExecuteWebSite", "DLG_D029_About");
    for (const CCase& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.text));
        // The picture and the About button read the same text, so one assignment serves both.
        // Neither keeps an earlier address, as the two objects live through all rows.
        model.data.strings[8311] = c.text;
        const size_t before = PlvShellExecuteRecords().size();
        CMsgInfo click(WM_LBUTTONDOWN, 0, 0, dialog);
        EXPECT_TRUE(picture.OnClicked(click));
        CMsgInfo command(WM_COMMAND, 0, 0, dialog);
        EXPECT_EQ(button.OnCommand(command), 1);
        const std::vector<PlvShellExecuteRecord> records = PlvShellExecuteRecords();
        // Each row fires both controls, so an accepted address adds two records and a refused one
        // adds none. With 4 records before, the count must be 6 or still 4.
        ASSERT_EQ(records.size(), before + (c.opened ? 2 : 0));
        for (size_t i = before; i < records.size(); ++i) {
            EXPECT_EQ(records[i].verb, u"open");
            EXPECT_EQ(records[i].file, c.text);
            EXPECT_EQ(records[i].parameters, u"");
            EXPECT_EQ(records[i].show, SW_SHOW);
        }
    }
    // Covers the function that both controls share when the text is absent altogether: it returns
    // false instead of opening an empty address.
    model.data.strings.erase(8311);
    EXPECT_FALSE(OpenCorporationWebSite(&model.data)) << "no text, nothing opened";
}

// The paper menu of the Paper/Output tab over a table-made model: the sizes with the forms
// after them, the trays with the paper the device reports, and the entries of the dialogs.
const std::string kPaperMenuLayout = R"(
*Dialog: DLG_Custom
{
    *Resource: RESDLL.Layouts.900
}
*Menu: MN_SelectPaper
{
    *MenuItem: MI_PaperSize
    {
        *Feature: PaperSize
    }
    *MenuSeparator: MS_Trays
    *MenuItem: MI_InputBin
    {
        *Feature: InputBin
    }
    *MenuSeparator: MS_Dialogs
    *MenuItem: MI_MixedSizeSettings
    {
        *Feature: OpenMixedSizeSettings
    }
    *MenuItem: MI_SeparatorsCovers
    {
        *Feature: OpenSeparatorsCovers
    }
    *MenuItem: MI_TransparencySeparators
    {
        *Feature: OpenTransparencySeparators
    }
}
*Dialog: DLG_Buttons
{
    *PushButton: BTN_T003_LoadSetting
    {
        *Resource: RESDLL.Layouts.160
        *Feature: LoadSetting
    }
}
*ConstraintsArray: NoA5FromTray2
{
    *Constraint: LIST(InputBin.Tray2, NORMAL, NONE,)
    *Constraint: LIST(PaperSize.A5, NOTALLOW, NONE, RESDLL.Layouts.4011)
}
*ConstraintsArray: HideTray3
{
    *Constraint: LIST(InputBin.Tray3, HIDE, NONE,)
}
)";

// Adds the model of a paper menu to the picture fixture and reuses its dialog, its printer and
// window 160, which serves both as the place the menu hangs from and as the window of the load
// button.
class CPaperMenuTest : public CSheetPicturesTest
{
protected:
    void SetUp() override
    {
        CSheetPicturesTest::SetUp();
        RegisterSheets();
        plvtest::CControlsTable& t = model.table;
        t.Feature("PaperSize", {"A4", "A5", "Form1", "SpecifySize"});
        // A format text. The menu fills in the two %s with width and length and leaves the rest as
        // it is, so the expected entry still ends in %d%%.
        t.optionNames[{"PaperSize", "SpecifySize"}] = u"Custom %sx%s mm %d%%";
        // FormType 1 marks a form. A separator goes in front of Form1, while the custom size that
        // follows it has type 0 and gets no separator of its own.
        for (const auto& [option, type] : std::vector<std::pair<std::string, std::string>>{
                 {"A4", "0"}, {"A5", "0"}, {"Form1", "1"}, {"SpecifySize", "0"}})
            t.optionAttributes[{"PaperSize", option, "FormType"}] = {type};
        // Width and length are in tenths of a millimetre and are cut, not rounded: 2159 is shown
        // as 215 and 2794 as 279.
        t.options["CustomPageWidth"] = "2159";
        t.options["CustomPageLength"] = "2794";
        // This action makes the entry open the dialog DLG_Custom instead of selecting the option.
        t.optionAttributes[{"PaperSize", "SpecifySize", "*Action:"}] = {"OpenDialog", "DLG_Custom"};
        // The HideTray3 rule takes Tray3 out of the menu. The paper reported under the suffix
        // Tray3 therefore belongs to the third tray still listed, which is Tray4.
        t.Feature("InputBin", {"Auto", "Tray1", "Tray2", "Tray3", "Tray4"});
        t.Feature("pfsst_FeatureSet", {"ZQ"});
        t.Feature("GetTrayInfomation", {"On"});
        t.Feature("PaperType", {"Plain"});
        t.Feature("PaperColor", {"White"});
        t.Feature("Units", {"Millimeter"});
        t.featureAttributes[{"Units", "DefaultOption"}] = {"Millimeter"};
        t.options["PaperSize_Tray2"] = "A4";
        // The tray entry shows just A4: the part of the name from the bracket on is left out.
        t.optionAttributes[{"PaperSize", "A4", "DisplayNameBase"}] = {"A4 (210 x 297 mm)"};
        // SEF is shown as short edge. When the device's feed direction is FB the same value is
        // shown as long edge, so the text cannot be derived from this setting alone.
        t.options["PaperDirection_Tray2"] = "SEF";
        t.options["PaperType_Tray2"] = "Plain";
        t.options["PaperColor_Tray2"] = "White";
        // The fourth tray is the third that the rules leave.
        t.options["PaperSize_Tray3"] = "*Size:100000,148000";
        // These three features decide the check marks of the dialog entries: EnableMixSizePrint
        // True checks the mixed sizes, AddBackCover On the separators and covers, and a
        // SeparatorOptions other than None the transparency separators.
        t.Feature("EnableMixSizePrint", {"False", "True"});
        t.Feature("SeparatorOptions", {"None", "Blank"});
        t.Feature("AddBackCover", {"Off", "On"});
        for (const char* action : {"OpenMixedSizeSettings", "OpenSeparatorsCovers", "OpenTransparencySeparators",
                                   "LoadSetting"})
            t.Feature(action, {});
        model.data.strings = {{35089, u"long edge"}, {35090, u"short edge"}, {35091, u"()"}, {35092, u"()"}};
        // The picture layout goes in once more because it defines RESDLL.Layouts, which the
        // resource lines of the menu layout refer to.
        model.Rules(kPicturesLayout + kPaperMenuLayout);
    }

    // The paper menu shown once, answered by `pick` (0 dismisses it).
    PlvMenuShowing ShowPaperMenu(const std::function<UINT(const PlvMenuShowing&)>& pick = {})
    {
        // Holds a copy of what the hook saw, so the caller can look at the menu after it has
        // closed.
        PlvMenuShowing seen;
        // Must be set before the menu is shown, since the menu waits for an answer. Returning 0
        // dismisses it without choosing anything.
        PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
            seen = showing;
            return pick ? pick(showing) : 0;
        });
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. It also lets the hook be removed when the menu fails to show.
        EXPECT_TRUE(ShowMenuBelow(&owner, &model.data, dialog, "MN_SelectPaper", 1, GetDlgItem(dialog, 160)));
        PlvSetMenuHook(nullptr);
        return seen;
    }
    // Flattens a menu into one text per entry, so a whole menu can be compared at once: a
    // separator becomes four dashes and a checked entry gets the suffix [x].
    static std::vector<std::u16string> Texts(const PlvMenuShowing& showing)
    {
        std::vector<std::u16string> texts;
        for (const PlvMenuItemShown& item : showing.items)
            texts.push_back(item.separator ? u"----" : item.text + (item.checked ? u" [x]" : u""));
        return texts;
    }
    // Finds the first entry that starts with the prefix, so the custom size can be found without
    // its numbers. If none matches it returns 0, which the menu takes as a dismissal, so a
    // misspelt prefix shows up as a selection that did not change.
    static UINT IdOf(const PlvMenuShowing& showing, const std::u16string& prefix)
    {
        for (const PlvMenuItemShown& item : showing.items)
            if (!item.separator && item.text.compare(0, prefix.size(), prefix) == 0) return item.id;
        return 0;
    }
};

TEST_F(CPaperMenuTest, ThePaperMenuListsSizesFormsTraysAndDialogs)
{
    model.table.options["AddBackCover"] = "On";
    const std::vector<std::u16string> expected = {
        u"PaperSize A4 [x]", u"PaperSize A5", u"----", u"PaperSize Form1", u"Custom 215x279 mm %d%%",
        u"----", u"InputBin Auto [x]", u"InputBin Tray1", u"InputBin Tray2 - A4, short edge, PaperType Plain, PaperColor White",
        u"InputBin Tray4 - 100x148mm", u"----", u"OpenMixedSizeSettings", u"OpenSeparatorsCovers [x]",
        u"OpenTransparencySeparators"};
    // The whole list is compared, so order, separators and check marks are all fixed here. Tray3
    // is missing because a rule hides it, and Tray1 shows no paper because nothing is reported for
    // it.
    EXPECT_EQ(Texts(ShowPaperMenu()), expected);
    // The feed direction goes by the device's feeding, the custom size by the units.
    model.table.options["pfsst_FeedDirection"] = "FB";
    model.table.featureAttributes[{"Units", "DefaultOption"}] = {"Inches"};
    model.table.options["EnableMixSizePrint"] = "True";
    model.table.options["SeparatorOptions"] = "Blank";
    model.table.options["AddBackCover"] = "Off";
    const std::vector<std::u16string> changed = Texts(ShowPaperMenu());
    // The lines below index into the list, so a shorter menu must end the test here.
    ASSERT_EQ(changed.size(), expected.size());
    EXPECT_EQ(changed[8], u"InputBin Tray2 - A4, long edge, PaperType Plain, PaperColor White");
    // The reported size is in thousandths of a millimetre. 100000 is 100 mm, and 100 / 25.4 gives
    // 3.9 inches; 148000 is 148 mm and gives 5.8.
    EXPECT_EQ(changed[9], u"InputBin Tray4 - 3.9x5.8\"");
    EXPECT_EQ(changed[11], u"OpenMixedSizeSettings [x]");
    EXPECT_EQ(changed[12], u"OpenSeparatorsCovers");
    // Blank separators check this entry but not the one for separators and covers, which went
    // unchecked when the back cover was switched off.
    EXPECT_EQ(changed[13], u"OpenTransparencySeparators [x]");
}

TEST_F(CPaperMenuTest, APaperSizePickGoesThroughTheRulesAndSpecifySizeOpensItsDialog)
{
    // A form after the separator maps to its own option.
    ShowPaperMenu([](const PlvMenuShowing& showing) { return IdOf(showing, u"PaperSize Form1"); });
    // Form1 is the third option but the fourth entry of the menu. The separator must not shift the
    // mapping from entry to option.
    EXPECT_EQ(model.table.options["PaperSize"], "Form1");
    // A size the rules refuse shows their message and stays unselected.
    model.table.options["InputBin"] = "Tray2";
    // The tray was written straight into the table, so the model has to be refreshed before the
    // rule against A5 from Tray2 is in force.
    model.Refresh();
    const size_t boxes = PlvMessageBoxRecords().size();
    ShowPaperMenu([](const PlvMenuShowing& showing) { return IdOf(showing, u"PaperSize A5"); });
    // Still the form chosen above: the refused pick neither selects A5 nor falls back to another
    // size.
    EXPECT_EQ(model.table.options["PaperSize"], "Form1");
    EXPECT_GT(PlvMessageBoxRecords().size(), boxes) << "the rule's message";
    // The custom size opens its dialog and is not selected first.
    std::vector<std::u16string> opened;
    // The dialog is modal, so the hook has to end it or the menu call would not return. It counts
    // the openings on the way.
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        opened.push_back(u"dialog");
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    ShowPaperMenu([](const PlvMenuShowing& showing) { return IdOf(showing, u"Custom"); });
    PlvSetDialogHook({});
    // Cancelling leaves the form selected, which shows that SpecifySize was not written before the
    // dialog opened.
    EXPECT_EQ(model.table.options["PaperSize"], "Form1");
    EXPECT_EQ(opened.size(), 1u);
}

// With FormType 0 throughout, the third entry is Form1 itself and no separator. The entry's
// position then equals that of the option.
TEST_F(CPaperMenuTest, WithoutFormsThereIsNoSeparatorAndEverySizeSelectsItself)
{
    for (const char* option : {"A4", "A5", "Form1", "SpecifySize"})
        model.table.optionAttributes[{"PaperSize", option, "FormType"}] = {"0"};
    const PlvMenuShowing shown = ShowPaperMenu();
    EXPECT_EQ(Texts(shown)[2], u"PaperSize Form1");
    // Starts away from A4, which is selected at first, so each of the three picks has to change
    // the selection to pass.
    for (const char* option : {"A5", "Form1", "A4"}) {
        const std::u16string text = u"PaperSize " + Utf8ToWString(option);
        ShowPaperMenu([&](const PlvMenuShowing& showing) { return IdOf(showing, text); });
        EXPECT_EQ(model.table.options["PaperSize"], option);
    }
}

// The button asks for stored favourites in the user's registry, under a path that depends on the
// printer. The test creates one there and looks at the state before and after.
TEST_F(CPaperMenuTest, TheLoadSettingsButtonIsDimmedWhileNoFavouriteIsStored)
{
    const std::u16string key = GetFavoriteKeyPath(printer);
    // Builds a new button for each question, so no state found earlier can carry over into the
    // next answer.
    const auto state = [&]() {
        CButton_OpenLoadSetting button(&owner, &model.data, dialog, "BTN_T003_LoadSetting", "TAB_T003_PaperOutput");
        EXPECT_TRUE(button.InitControl(nullptr));
        CMsgInfo sync(kMsgSettingsChanged, 0, 0, dialog);
        button.RefreshBeforeFocus(sync);
        return button.GetDisplayState();
    };
    EXPECT_EQ(state(), kDisplayDisabled);
    HKEY favourite = nullptr;
    // A favourite is a subkey named by the hex form of its name. The call creates the missing keys
    // along the path, and an empty subkey is enough to count as a favourite.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (key + u"\\" + WStringToHex(u"Mine")).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &favourite, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(favourite);
    EXPECT_EQ(state(), kDisplayNormal) << "the wrapped handler's answer again";
    // Only the model's copy of the handle is cleared. The fixture's own stays valid, so TearDown
    // can still close the printer.
    model.table.printer = nullptr;
    EXPECT_EQ(state(), kDisplayNormal);
}

TEST_F(CPaperMenuTest, TheLoadSettingsButtonMovesUpWithoutAFinisher)
{
    model.table.Feature("Finisher", {"None"});
    model.table.Feature("PDLKind", {"PS"});
    model.table.options["pfsst_FeatureSet"] = "MN";
    // The offset is a text that has to be parsed. The leading blank checks that it is still read
    // as 12.
    model.data.strings[kFinisherOffsetText] = u" 12";
    for (const char* dpi : {"96", "144"}) {
        SCOPED_TRACE(dpi);
        PlvSetSetting("ScreenDpi", dpi);
        const HWND window = GetDlgItem(dialog, 160);
        SetWindowPos(window, nullptr, 10, 100, 30, 20, SWP_NOZORDER);
        // Converts the window's top from pixels back to dialog units. MapDialogRect tells how many
        // pixels 8 vertical units take; with 16 pixels for them, a top of 100 pixels is 50 units.
        // This makes one expected number valid for both screen resolutions.
        const auto top = [&]() {
            RECT rect{};
            GetWindowRect(window, &rect);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
            RECT units{0, 0, 4, 8};
            MapDialogRect(dialog, &units);
            return MulDiv(rect.top, 8, units.bottom);
        };
        const int before = top();
        CButton_OpenLoadSetting button(&owner, &model.data, dialog, "BTN_T003_LoadSetting", "TAB_T003_PaperOutput");
        button.InitControl(nullptr);
        // One unit of tolerance, because the move rounds to whole pixels and the measurement
        // rounds back to whole units.
        EXPECT_NEAR(before - top(), 12, 1) << "twelve dialog units up";
    }
    PlvSetSetting("ScreenDpi", "96");
}

// The mixed-size settings dialog over a table-made model, on the test program's template 900.
const std::string kMixedSizeLayout = R"(
*Dialog: DLG_D010_MixedSizeSettings
{
    *Resource: RESDLL.Layouts.900
    *StaticText: TXT_D010_MixPageSize
    {
        *Resource: RESDLL.Layouts.160
        *Feature: MixPairedSize
    }
    *StaticText: TXT_D010_MixSizeInfo
    {
        *Resource: RESDLL.Layouts.161
        *Feature: MixSizeInfo_A
    }
}
*ConstraintMacro: CM_PaperSize_Small
{
    *Return: LIST(A4,Letter)
}
*ConstraintMacro: CM_PaperSize_Big
{
    *Return: LIST(A3)
}
)";

// Prepares the mixed-size dialog with every feature it reads. The size lists come from the two
// macros in the rules: A4 and Letter are small, A3 is big, and sizes such as A5 are in neither.
class CMixedSizeTest : public CSheetPicturesTest
{
protected:
    void SetUp() override
    {
        CSheetPicturesTest::SetUp();
        RegisterSheets();
        plvtest::CControlsTable& t = model.table;
        t.Feature("PDLKind", {"PS", "KVL"});
        t.Feature("StapleInMenu", {"Off", "Staple2", "Staple4"});
        t.Feature("PaperSize", {"A4", "A3", "A5", "Letter", "Tabloid", "8KAI_GCO", "16KAI_GCO", "16KAI"});
        t.Feature("EnableMixSizePrint", {"True", "False"});
        t.Feature("pfsst_MixSizeSettingPattern", {"First", "Second"});
        t.Feature("FitToOrientation", {"Off", "On"});
        t.Feature("ImageRotation", {"Off", "Portrait", "Landscape"});
        t.Feature("Orientation", {"Portrait", "Landscape"});
        t.Feature("MixPageOrientation", {"Portrait", "Landscape"});
        // The information text on the dialog is the name of one of two features. The control is
        // bound to MixSizeInfo_A and switches to the name of MixSizeInfo_B when the settings call
        // for it.
        t.featureNames["MixSizeInfo_A"] = u"text A";
        t.featureNames["MixSizeInfo_B"] = u"text B";
        // The flag is an ordinary option, so rules can refer to it. It starts as False and must be
        // False again after any way of closing the dialog.
        t.options["IsOpenMixSizeDialog"] = "False";
        t.Feature("MixPairedSize", {});
        t.Feature("MixSizeInfo_A", {});
        t.featureNames["MixSizeInfo_A"] = u"text A";
        model.Rules(kPicturesLayout + kMixedSizeLayout);
    }
    // The dialog opened and ended by `end` (IDOK, IDCANCEL); the message boxes it showed.
    std::vector<std::u16string> Run(int end, std::string* flagWhileOpen = nullptr)
    {
        // Counted before the dialog is even created, so boxes shown ahead of the opening are
        // included in the result.
        const size_t before = PlvMessageBoxRecords().size();
        std::unique_ptr<CDspBase> made = CDspCreator().CreateDialog(&owner, &model.data, true, "DLG_D010_MixedSizeSettings");
        // Checks that the creator picks the right class for the description's name. The unique_ptr
        // still owns the dialog; this pointer is only borrowed.
        auto* shown = dynamic_cast<CDlgMixedSizeSettings*>(made.get());
        EXPECT_NE(shown, nullptr);
        if (!shown) return {};
        // Runs while the dialog is open: it reads the flag first, if asked to, and then ends the
        // dialog. In the other order it would see the flag already cleared.
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
            if (flagWhileOpen) *flagWhileOpen = model.table.options["IsOpenMixSizeDialog"];
            SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(end), 0);
        });
        shown->Open();
        PlvSetDialogHook({});
        // Holds the message texts of the boxes, not their titles.
        std::vector<std::u16string> captions;
        const std::vector<PlvMessageBoxRecord> records = PlvMessageBoxRecords();
        for (size_t i = before; i < records.size(); ++i) captions.push_back(records[i].text);
        return captions;
    }
};

TEST_F(CMixedSizeTest, TheDialogsFlagIsSetWhileItIsOpenAndClearedHoweverItEnds)
{
    for (const int end : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(end);
        std::string whileOpen;
        model.table.writes.clear();
        Run(end, &whileOpen);
        EXPECT_EQ(whileOpen, "True");
        EXPECT_EQ(model.table.options["IsOpenMixSizeDialog"], "False");
    }
    // A dialog object that goes without OK or Cancel clears the flag too.
    {
        // This dialog is created but not opened, and the flag is set by hand after that. Whatever
        // clears it must be the destructor, which runs at the closing brace before the check.
        std::unique_ptr<CDspBase> made = CDspCreator().CreateDialog(&owner, &model.data, true, "DLG_D010_MixedSizeSettings");
        model.table.options["IsOpenMixSizeDialog"] = "True";
    }
    EXPECT_EQ(model.table.options["IsOpenMixSizeDialog"], "False");
}

// The mixed-size dialog whose controls refuse their values while `refuse` is true.
class CRefusingMixedSize final : public CDlgMixedSizeSettings
{
public:
    using CDlgMixedSizeSettings::CDlgMixedSizeSettings;
    // While refuse is true the base check is not called at all, so the result does not depend on
    // the model's settings.
    bool Validate() override { return !refuse && CDlgMixedSizeSettings::Validate(); }
    bool refuse = true;
};

TEST_F(CMixedSizeTest, AFailedOkKeepsTheFlagUntilTheDialogIsCancelled)
{
    CRefusingMixedSize shown(&owner, &model.data, "DLG_D010_MixedSizeSettings", true);
    std::string afterFailedOk;
    bool stillOpen = false;
    // Sends OK and then Cancel within one opening. The flag and the window are read between the
    // two, the only moment when a failed OK can be told from a closed dialog.
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        SendMessageW(window, WM_COMMAND, IDOK, 0);
        afterFailedOk = model.table.options["IsOpenMixSizeDialog"];
        stillOpen = IsWindow(window) != FALSE;
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR ended = shown.Open();
    PlvSetDialogHook({});
    EXPECT_TRUE(stillOpen) << "the refused OK keeps the dialog open";
    EXPECT_EQ(afterFailedOk, "True") << "the rules of the open dialog stay in force";
    // Cancel ends the dialog although the values are still refused, so validation stands in the
    // way of OK but not of Cancel.
    EXPECT_EQ(ended, IDCANCEL);
    EXPECT_EQ(model.table.options["IsOpenMixSizeDialog"], "False");
}

TEST_F(CMixedSizeTest, ARuleOfTheOpenDialogFiresWhileItIsOpen)
{
    // While the dialog is open two staples are not allowed.
    model.Rules(kPicturesLayout + kMixedSizeLayout +
                plvtest::RuleSet("StaplesWhileOpen", {"LIST(IsOpenMixSizeDialog.True,NORMAL,NONE,)",
                                                      "LIST(StapleInMenu.Staple2,NOTALLOW,NONE,)"}));
    model.table.options["PDLKind"] = "PS";
    model.table.options["StapleInMenu"] = "Off";
    // Tries to staple twice by way of the rules and returns what is selected afterwards: Staple2
    // if the change was taken, Off if it was refused. The parameter is the window that owns any
    // message, and it hides the fixture's member of the same name.
    const auto pick = [&](HWND owner) {
        (void)model.data.ApplyOptionChangeWithOwner("StapleInMenu", "Staple2", model.data.GetCstHandler(), owner);
        return model.table.options["StapleInMenu"];
    };
    std::string whileOpen;
    std::unique_ptr<CDspBase> made = CDspCreator().CreateDialog(&owner, &model.data, true, "DLG_D010_MixedSizeSettings");
    auto* shown = dynamic_cast<CDlgMixedSizeSettings*>(made.get());
    ASSERT_NE(shown, nullptr);
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        // The attempt has to be made inside the hook, because the flag the rule tests is True only
        // while the dialog is open.
        whileOpen = pick(window);
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    shown->Open();
    PlvSetDialogHook({});
    EXPECT_EQ(whileOpen, "Off") << "refused while the dialog is open";
    EXPECT_EQ(model.table.options["IsOpenMixSizeDialog"], "False");
    // The same change succeeds once the flag is back to False. This shows that the refusal came
    // from the open dialog and not from the staple option itself.
    EXPECT_EQ(pick(dialog), "Staple2") << "taken once it is closed";
}

TEST_F(CMixedSizeTest, FourStaplesOfThePrinterLanguageAreToldBeforeTheDialogOpens)
{
    struct CCase
    {
        const char* language;
        const char* staple;
        size_t boxes;
    };
    // The message needs both KVL and four staples. The two other rows each change one of these and
    // expect no box.
    const CCase cases[] = {{"KVL", "Staple4", 1}, {"KVL", "Staple2", 0}, {"PS", "Staple4", 0}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.staple);
        model.table.options["PDLKind"] = c.language;
        model.table.options["StapleInMenu"] = c.staple;
        // The layout of this fixture has no constraint on staples, so the one box expected for KVL
        // comes from the dialog's own code.
        EXPECT_EQ(Run(IDCANCEL).size(), c.boxes);
        EXPECT_EQ(model.table.options["StapleInMenu"], c.staple) << "the dialog changes nothing itself";
    }
}

// Tests both texts of the dialog without opening it, by placing the controls on the two picture
// windows. SyncFromFeature alone is enough to write the text.
TEST_F(CMixedSizeTest, ThePairedSizeAndTheInformationText)
{
    CStaticText_MixPageSize paired(&owner, &model.data, dialog, "TXT_D010_MixPageSize", "DLG_D010_MixedSizeSettings", 3);
    CStaticText_MixPageInfo info(&owner, &model.data, dialog, "TXT_D010_MixSizeInfo", "DLG_D010_MixedSizeSettings", 0);
    // Both on the picture windows of the fixture.
    const auto textOf = [&](CCtrlBase& control, HWND window) {
        CMsgInfo sync(kMsgSettingsChanged, 0, 0, dialog);
        control.SyncFromFeature(sync);
        WCHAR text[256] = {};
        GetWindowTextW(window, text, 256);
        return std::u16string(text);
    };
    struct CPair
    {
        const char* size;
        const char16_t* shown;
    };
    // Letter and Tabloid name each other, and 8KAI_GCO names 16KAI_GCO. A5 has no partner and the
    // lower-case a3 is no option of the table; both leave the text empty.
    for (const CPair& c : {CPair{"Letter", u"PaperSize Tabloid"}, CPair{"Tabloid", u"PaperSize Letter"},
                           CPair{"8KAI_GCO", u"PaperSize 16KAI_GCO"}, CPair{"A5", u""}, CPair{"a3", u""}}) {
        SCOPED_TRACE(c.size);
        model.table.options["PaperSize"] = c.size;
        EXPECT_EQ(textOf(paired, paired.GetControlWindow()), c.shown);
    }
    struct CInfo
    {
        const char* name;
        std::map<std::string, std::string> settings;
        const char16_t* shown;
    };
    // Text B needs mixed sizes on. In the second pattern it appears when the image is turned.
    // Otherwise the size must be in a list: for a small size text B appears if just one of
    // mismatch and rotation holds. A4 with a landscape mix page gives text B, and adding a
    // rotation brings back text A. For A3 it is the landscape Orientation that makes the mismatch,
    // not the landscape mix page.
    const CInfo cases[] = {
        {"mixed sizes off", {{"EnableMixSizePrint", "False"}, {"ImageRotation", "Portrait"}}, u"text A"},
        {"the second pattern turned", {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"},
                                       {"ImageRotation", "Landscape"}, {"PaperSize", "A5"}}, u"text B"},
        {"the second pattern unturned", {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}}, u"text A"},
        {"a size of neither list", {{"PaperSize", "A5"}, {"MixPageOrientation", "Landscape"}}, u"text A"},
        {"small, mismatch, no rotation", {{"MixPageOrientation", "Landscape"}}, u"text B"},
        {"small, mismatch, rotated", {{"MixPageOrientation", "Landscape"}, {"ImageRotation", "Portrait"}}, u"text A"},
        {"small, no mismatch, no rotation", {}, u"text A"},
        {"small, no mismatch, rotated", {{"ImageRotation", "Landscape"}}, u"text B"},
        {"large, the small one's mismatch", {{"PaperSize", "A3"}, {"MixPageOrientation", "Landscape"}}, u"text A"},
        {"large, its own mismatch", {{"PaperSize", "A3"}, {"Orientation", "Landscape"}}, u"text B"},
    };
    for (const CInfo& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets all seven features back to their first option, so a row lists only what differs and
        // nothing remains from the row before.
        for (const char* feature : {"PaperSize", "EnableMixSizePrint", "pfsst_MixSizeSettingPattern", "FitToOrientation",
                                    "ImageRotation", "Orientation", "MixPageOrientation"})
            model.table.options[feature] = model.table.optionLists[feature].front();
        for (const auto& [feature, option] : c.settings) model.table.options[feature] = option;
        EXPECT_EQ(textOf(info, info.GetControlWindow()), c.shown);
    }
}

// The finisher summary pictures over a table-made model whose finishing features start at
// "nothing to do": each case changes a few settings and leaves out features the printer lacks.
class CFinisherPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plvtest::CControlsTable& t = model.table;
        // The first option of each feature is the one selected at the start, so the order inside
        // these lists matters to the tests.
        t.Feature("FoldingType", {"Off", "BiFoldSingleInside", "BiFoldMutiple", "ZTriFoldSingleOutside"});
        t.Feature("ZFoldHalfSheet", {"Off", "On"});
        t.Feature("ZFoldHalfSheetOrientation", {"RightBind", "LeftBind"});
        t.Feature("BookletFinishing", {"Off", "On", "Fold", "FoldAndStaple"});
        t.Feature("StapleInMenu", {"Off", "Staple1", "Staple2", "Staple4"});
        t.Feature("1Staple", {"P_TL_L_TL", "P_TL_L_TR", "P_BL_L_TL", "P_TR_L_BR", "P_BR_L_BL"});
        // Gives the edge for two staples, for four staples and for the punched holes, the latter
        // even if nothing is stapled. The corner of a single staple comes from 1Staple instead.
        t.Feature("2Staple", {"P_L_L_T", "P_T_L_R", "P_B_L_L", "P_R_L_B"});
        t.Feature("PunchHoleInMenu", {"None", "2Hole", "4Hole"});
        // Starts with a kind of holes selected, not with None. Whether anything is punched is
        // decided by PunchHoleInMenu, so this start still gives no punch picture.
        t.Feature("HolePunchingSettings", {"2_4_Holes", "None", "2_Holes", "3_Holes", "2_3_Holes"});
        // Counts only when no kind of holes is set. It then gives a picture for the MN feature
        // set, but none for ZQ and none together with a half-sheet Z-fold.
        t.Feature("CoilPunch", {"False", "True"});
        t.Feature("pfsst_FeatureSet", {"MN", "ZQ"});
        t.Feature("Collate", {"On", "Off"});
        t.Feature("EnableMixSizePrint", {"False", "True"});
        t.Feature("pfsst_MixSizeSettingPattern", {"First", "Second"});
        t.Feature("FitToOrientation", {"Off", "On"});
        model.Rules(R"(
*Tab: TAB_T003_PaperOutput
{
    *Bitmap: BMP_T003_SelectFinishingA
    {
        *Feature: FinisherSummaryA
    }
    *Bitmap: BMP_T003_SelectFinishingB
    {
        *Feature: FinisherSummaryB
    }
}
)");
    }

    plvtest::CControlsModel model;
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

TEST_F(CFinisherPicturesTest, BothPicturesFollowTheirTablesInTheirOrderOfTests)
{
    struct CCase
    {
        const char* name;
        std::map<std::string, std::string> settings;
        // These features are removed from the options, which means the printer does not have the
        // unit. That differs from a unit that is present but switched off or set to an unknown
        // value.
        std::vector<std::string> lacking;
        // The expected bitmap ids of picture A for folds, staples and collation, and of picture B
        // for punching. Zero means that the picture shows nothing.
        INT a;
        INT b;
    };
    // The tests run in a fixed order and the first that applies decides: a fold together with one
    // staple gives the fold, 55678. An unknown value does not pass to the next test, so
    // FoldingType Other with one staple gives 0. A missing feature does pass, so without
    // FoldingType the staple's 58014 appears. Punching without a staple leaves picture A empty
    // instead of showing the collation.
    const std::vector<CCase> cases = {
        {"nothing to do: collated", {}, {}, 10022, 0},
        {"uncollated", {{"Collate", "Off"}}, {}, 10023, 0},
        {"a collation the table lacks", {{"Collate", "Other"}}, {}, 0, 0},
        {"a fold goes first", {{"FoldingType", "BiFoldSingleInside"}, {"StapleInMenu", "Staple1"}}, {}, 55678, 0},
        {"the last fold", {{"FoldingType", "ZTriFoldSingleOutside"}}, {}, 55685, 0},
        {"a fold the table lacks", {{"FoldingType", "Other"}, {"StapleInMenu", "Staple1"}}, {}, 0, 0},
        {"a booklet folded", {{"BookletFinishing", "Fold"}}, {}, 55680, 0},
        {"a booklet folded and stapled", {{"BookletFinishing", "FoldAndStaple"}}, {}, 55681, 0},
        {"a booklet option the table lacks", {{"BookletFinishing", "On"}, {"StapleInMenu", "Staple1"}}, {}, 0, 0},
        {"one staple", {{"StapleInMenu", "Staple1"}}, {}, 58014, 0},
        {"one staple bottom right", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}, {}, 55121, 0},
        {"two staples at the bottom", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_B_L_L"}}, {}, 55153, 0},
        {"four staples at the bottom", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_B_L_L"}}, {}, 58004, 0},
        {"four staples at the right", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}}, {}, 58006, 0},
        {"a staple menu value the table lacks", {{"StapleInMenu", "Staple3"}}, {}, 0, 0},
        // A printer without a unit shows what its other units do.
        {"no folding unit: the staple", {{"StapleInMenu", "Staple1"}}, {"FoldingType"}, 58014, 0},
        {"no booklet: the staples", {{"StapleInMenu", "Staple2"}}, {"BookletFinishing", "ZFoldHalfSheet"}, 55151, 0},
        {"no finishing features at all: the collation", {},
         {"FoldingType", "ZFoldHalfSheet", "BookletFinishing", "StapleInMenu", "PunchHoleInMenu"}, 10022, 0},
        {"punched, no staple: picture B alone", {{"PunchHoleInMenu", "2Hole"}}, {}, 0, 55193},
        {"punched and stapled", {{"PunchHoleInMenu", "4Hole"}, {"StapleInMenu", "Staple1"}}, {}, 58014, 55193},
        {"two and three holes at the top", {{"PunchHoleInMenu", "2Hole"}, {"HolePunchingSettings", "2_3_Holes"},
                                            {"2Staple", "P_T_L_R"}}, {}, 0, 55190},
        {"three holes at the right", {{"PunchHoleInMenu", "2Hole"}, {"HolePunchingSettings", "3_Holes"},
                                      {"2Staple", "P_R_L_B"}}, {}, 0, 55192},
        {"two and four holes at the right", {{"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_R_L_B"}}, {}, 0, 55196},
        {"holes of no kind", {{"PunchHoleInMenu", "2Hole"}, {"HolePunchingSettings", "None"}}, {}, 0, 0},
        {"coil punching", {{"PunchHoleInMenu", "2Hole"}, {"HolePunchingSettings", "None"}, {"CoilPunch", "True"}}, {},
         0, 55189},
        {"coil punching of the ZQ set", {{"PunchHoleInMenu", "2Hole"}, {"HolePunchingSettings", "None"},
                                         {"CoilPunch", "True"}, {"pfsst_FeatureSet", "ZQ"}}, {}, 0, 0},
        {"no punch menu: no punch picture", {{"HolePunchingSettings", "2_Holes"}}, {"PunchHoleInMenu"}, 10022, 0},
        // The Z-fold of a half sheet, by its side.
        {"Z-fold alone on the right", {{"ZFoldHalfSheet", "On"}}, {}, 55239, 0},
        {"Z-fold alone on the left", {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "LeftBind"}}, {}, 55252, 0},
        {"Z-fold without a side", {{"ZFoldHalfSheet", "On"}}, {"ZFoldHalfSheetOrientation"}, 0, 0},
        {"Z-fold, one staple, mixed sizes, right", {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"},
                                                    {"EnableMixSizePrint", "True"}}, {}, 55241, 0},
        {"the same in the second pattern: left", {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"},
                                                  {"EnableMixSizePrint", "True"},
                                                  {"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}},
         {}, 55240, 0},
        {"Z-fold, one staple, left, bottom right", {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"},
                                                    {"ZFoldHalfSheetOrientation", "LeftBind"}, {"1Staple", "P_BR_L_BL"}},
         {}, 55243, 0},
        {"Z-fold, one staple, right, top right", {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"},
                                                  {"1Staple", "P_TR_L_BR"}}, {}, 55242, 0},
        {"Z-fold, one staple, right, a left place", {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"},
                                                     {"1Staple", "P_BL_L_TL"}}, {}, 0, 0},
        {"Z-fold, two staples, left", {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple2"},
                                       {"ZFoldHalfSheetOrientation", "LeftBind"}}, {}, 55244, 0},
        {"Z-fold, four staples, right", {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple4"}}, {}, 55247, 0},
        {"Z-fold punched, right", {{"ZFoldHalfSheet", "On"}, {"PunchHoleInMenu", "2Hole"}}, {}, 0, 55251},
        {"Z-fold punched, left", {{"ZFoldHalfSheet", "On"}, {"PunchHoleInMenu", "2Hole"},
                                  {"ZFoldHalfSheetOrientation", "LeftBind"}}, {}, 0, 55250},
        {"Z-fold, two and three holes, right", {{"ZFoldHalfSheet", "On"}, {"PunchHoleInMenu", "2Hole"},
                                                {"HolePunchingSettings", "2_3_Holes"}}, {}, 0, 55249},
        {"Z-fold, coil punching: none", {{"ZFoldHalfSheet", "On"}, {"PunchHoleInMenu", "2Hole"},
                                         {"HolePunchingSettings", "None"}, {"CoilPunch", "True"}}, {}, 0, 0},
    };
    // Made without a dialog window, since only the choice of bitmap is tested. The same two
    // objects answer all rows, so GetBitmapId has to read the model anew at each call.
    CBitmapCtrl_FinisherSummaryA a(&owner, &model.data, nullptr, "BMP_T003_SelectFinishingA");
    CBitmapCtrl_FinisherSummaryB b(&owner, &model.data, nullptr, "BMP_T003_SelectFinishingB");
    const std::map<std::string, std::string> start = model.table.options;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the complete starting set, because a row may have added values or removed
        // features.
        model.table.options = start;
        for (const auto& [feature, option] : c.settings) model.table.options[feature] = option;
        // Comes after the settings, so a feature named in both lists ends up missing.
        for (const std::string& feature : c.lacking) model.table.options.erase(feature);
        EXPECT_EQ(a.GetBitmapId(), c.a);
        EXPECT_EQ(b.GetBitmapId(), c.b);
    }
    // True even though both arguments are false: the picture depends on many features, so it does
    // not rely on a change of its own to be redrawn.
    EXPECT_TRUE(a.NeedsRedraw(false, false)) << "rebuilt at every synchronisation";
    EXPECT_TRUE(b.NeedsRedraw(false, false));
}

// Needs no window or printer, only the option table. The function tested here decides for the
// finisher pictures and the information text which pattern applies.
TEST(CMixSizeSecondPatternTest, AllThreeSettingsMakeTheSecondPattern)
{
    plvtest::CControlsModel model;
    model.Rules("");
    std::map<std::string, std::string>& o = model.table.options;
    // Writes all three settings at each call, so the calls do not depend on each other. The three
    // negative cases below each differ from the positive one in a single setting.
    const auto with = [&](const char* pattern, const char* fit, const char* enabled) {
        o["pfsst_MixSizeSettingPattern"] = pattern;
        o["FitToOrientation"] = fit;
        o["EnableMixSizePrint"] = enabled;
        return IsMixSizeSecondPattern(&model.data);
    };
    EXPECT_TRUE(with("Second", "On", "True"));
    EXPECT_FALSE(with("First", "On", "True"));
    EXPECT_FALSE(with("Second", "Off", "True"));
    EXPECT_FALSE(with("Second", "On", "False"));
    o.erase("FitToOrientation");
    EXPECT_FALSE(IsMixSizeSecondPattern(&model.data));
    // The function accepts a null model and answers false, so callers need not test for it first.
    EXPECT_FALSE(IsMixSizeSecondPattern(nullptr));
}

// The controls below the finisher's place on a dialog of the test program, each window and title
// at a known place.
const std::string kBelowFinisherLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_T003_PaperOutput
{
    *ComboBox: CMB_T003_OutputMethod
    {
        *Resource: RESDLL.Layouts.170
        *Title: RESDLL.Layouts.171
        *Feature: OutputMethod
    }
    *ComboBox: CMB_T003_OutputColor
    {
        *Resource: RESDLL.Layouts.172
        *Title: RESDLL.Layouts.173
        *Feature: OutputColor
    }
    *Bitmap: BMP_T003_OutputColor
    {
        *Resource: RESDLL.Layouts.174
        *Feature: OutputColor
    }
    *Bitmap: BMP_T003_Favorites
    {
        *Resource: RESDLL.Layouts.175
        *Feature: Favorites
    }
    *StaticText: TXT_T003_Favorites
    {
        *Resource: RESDLL.Layouts.176
        *Feature: Favorites
    }
    *PushButton: BTN_T003_SaveSetting
    {
        *Resource: RESDLL.Layouts.177
        *Feature: SaveSetting
    }
    *PushButton: BTN_T003_EditSetting
    {
        *Resource: RESDLL.Layouts.178
        *Feature: EditSetting
    }
    *Bitmap: BMP_T003_SelectFinishingA
    {
        *Resource: RESDLL.Layouts.179
        *Feature: FinisherSummaryA
    }
    *ComboBox: CMB_T003_Tray
    {
        *Resource: RESDLL.Layouts.180
        *Feature: Tray
    }
    *ComboBox: CMB_T003_Staple
    {
        *Resource: RESDLL.Layouts.181
        *Feature: StapleInMenu
    }
    *PushButton: BTN_PaperOutputDefaults
    {
        *Resource: RESDLL.Layouts.182
        *Feature: Defaults
    }
}
*Feature: Defaults
{
    *Action: Default
}
)";

// Checks the controls that lie below the finisher's pictures. Windows 170 and 172 are the boxes,
// 171 and 173 their titles, and 174 to 178 the remaining pictures, texts and buttons; 179 is a
// finisher picture that must stay where it is.
class CBelowFinisherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlvSetSetting("ScreenDpi", "96");
        plvtest::CControlsTable& t = model.table;
        t.Feature("Finisher", {"None", "StapleFinisher"});
        t.Feature("PDLKind", {"PCL", "PS", "KVL"});
        t.Feature("pfsst_FeatureSet", {"MN", "ZQ"});
        t.Feature("CoilPunch", {"False", "True"});
        t.Feature("OutputMethod", {"None", "FaceDown"});
        t.Feature("OutputColor", {"Auto", "Color"});
        for (const char* feature : {"Favorites", "SaveSetting", "EditSetting", "FinisherSummaryA", "Defaults"})
            t.Feature(feature, {});
        // The distance in dialog units by which the controls move up when there is no finisher.
        model.data.strings[kFinisherOffsetText] = u"12";
        model.Rules(kBelowFinisherLayout);
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(900), nullptr, &NoticeProc, 0);
        ASSERT_NE(dialog, nullptr);
        // As the children count as visible only inside a visible dialog, the visibility checks
        // depend on this call.
        ShowWindow(dialog, SW_SHOW);
        // Boxes are real combo box windows, all others plain static ones. They may lie on top of
        // each other, because the tests read just their position and visibility.
        for (int id = 170; id <= 182; ++id)
            ASSERT_NE(CreateWindowExW(0, id == 170 || id == 172 ? u"COMBOBOX" : u"STATIC", u"", WS_CHILD | WS_VISIBLE,
                                      0, 0, 30, 12, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                      GetModuleHandleW(nullptr), nullptr),
                      nullptr);
    }
    void TearDown() override
    {
        if (dialog) DestroyWindow(dialog);
        (void)PlvPumpMessages();
        // The setting does not belong to the fixture and a test leaves it at 144. Resetting it
        // here also works when that test fails half way.
        PlvSetSetting("ScreenDpi", "96");
    }
    // Every test window back at the same place: 100 dialog units down.
    void PlaceAll()
    {
        // Given in dialog units and converted to pixels, so the place is the same at any
        // resolution. With 16 pixels for 8 vertical units, the top of 100 units becomes 200
        // pixels.
        RECT place{10, 100, 40, 112};
        MapDialogRect(dialog, &place);
        for (int id = 170; id <= 182; ++id)
            SetWindowPos(GetDlgItem(dialog, id), nullptr, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, SWP_NOZORDER);
    }
    // The top of a window in the dialog's vertical units.
    int TopOf(int id)
    {
        // The reverse of PlaceAll: 200 pixels at 16 pixels for 8 units gives 100 again. The
        // mapping from screen to dialog must come first, or the position of the dialog would be
        // part of the result.
        RECT rect{};
        GetWindowRect(GetDlgItem(dialog, id), &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        RECT units{0, 0, 4, 8};
        MapDialogRect(dialog, &units);
        return MulDiv(rect.top, 8, units.bottom);
    }
    std::vector<std::unique_ptr<CCtrlBase>> MakeAll()
    {
        // The controls are only constructed here; moving and hiding happen later in InitControl.
        // The caller has to let them go before TearDown destroys the dialog, which a local
        // variable in the test does.
        std::vector<std::unique_ptr<CCtrlBase>> all;
        all.push_back(std::make_unique<CComboBox_OutputMethod>(&owner, &model.data, dialog, "CMB_T003_OutputMethod"));
        all.push_back(std::make_unique<CComboBox_OutputColor>(&owner, &model.data, dialog, "CMB_T003_OutputColor"));
        all.push_back(std::make_unique<CBitmapCtrl_OutputColor>(&owner, &model.data, dialog, "BMP_T003_OutputColor"));
        all.push_back(std::make_unique<CBitmapCtrl_Favorites>(&owner, &model.data, dialog, "BMP_T003_Favorites"));
        all.push_back(std::make_unique<CStaticText_Favorites>(&owner, &model.data, dialog, "TXT_T003_Favorites",
                                                              "TAB_T003_PaperOutput", 3));
        all.push_back(std::make_unique<CButton_OpenSaveSetting>(&owner, &model.data, dialog, "BTN_T003_SaveSetting",
                                                                "TAB_T003_PaperOutput"));
        all.push_back(std::make_unique<CButton_OpenEditSetting>(&owner, &model.data, dialog, "BTN_T003_EditSetting",
                                                                "TAB_T003_PaperOutput"));
        return all;
    }

    HWND dialog = nullptr;
    plvtest::CControlsModel model;
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

TEST_F(CBelowFinisherTest, WithoutAFinisherTheControlsAndTheBoxesTitlesMoveUpByTheOffset)
{
    struct CCase
    {
        const char* dpi;
        const char* finisher;
        // In dialog units, not pixels, so 12 is expected at 96 and at 144 alike.
        int up;
    };
    const CCase cases[] = {{"96", "None", 12}, {"144", "None", 12}, {"96", "StapleFinisher", 0},
                           {"144", "StapleFinisher", 0}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + " " + c.finisher);
        PlvSetSetting("ScreenDpi", c.dpi);
        model.table.options["Finisher"] = c.finisher;
        // Has to follow the change of resolution, which alters the pixels per unit, and it undoes
        // the moves of the row before.
        PlaceAll();
        const int before = TopOf(170);
        std::vector<std::unique_ptr<CCtrlBase>> all = MakeAll();
        for (const std::unique_ptr<CCtrlBase>& control : all) EXPECT_TRUE(control->InitControl(nullptr));
        // Includes the titles 171 and 173, for which no control object exists. The boxes have to
        // move them along.
        for (const int id : {170, 171, 172, 173, 174, 175, 176, 177, 178})
            EXPECT_NEAR(before - TopOf(id), c.up, 1) << "window " << id;
        // Bound once: a second binding moves nothing.
        for (const std::unique_ptr<CCtrlBase>& control : all) EXPECT_TRUE(control->InitControl(nullptr));
        // If the second InitControl moved the window again, the difference would be 24 here.
        EXPECT_NEAR(before - TopOf(170), c.up, 1);
        // None of the controls made above is tied to window 179, so this shows that they move
        // nothing but their own windows and titles.
        EXPECT_EQ(TopOf(179), before) << "the finisher's pictures stay";
    }
}

TEST_F(CBelowFinisherTest, AControlWhoseFeatureTheModelLacksIsHiddenAndUnbound)
{
    // With a finisher present nothing is moved, which keeps this test to binding and hiding.
    model.table.options["Finisher"] = "StapleFinisher";
    for (const char* feature : {"OutputMethod", "Favorites", "SaveSetting", "EditSetting"}) {
        // Both tables are cleared, so the feature has neither a selected option nor a list of
        // options.
        model.table.options.erase(feature);
        model.table.optionLists.erase(feature);
    }
    std::vector<std::unique_ptr<CCtrlBase>> all = MakeAll();
    // OutputColor is kept, so its box 172 and its picture 174 bind. Favorites is used by two
    // controls, and removing it takes away both 175 and 176.
    const std::map<int, bool> bound = {{170, false}, {172, true},  {174, true}, {175, false},
                                       {176, false}, {177, false}, {178, false}};
    for (const std::unique_ptr<CCtrlBase>& control : all) {
        const int id = control->GetControlId();
        SCOPED_TRACE(id);
        EXPECT_EQ(control->InitControl(nullptr), bound.at(id));
        EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, id)) != FALSE, bound.at(id));
    }
    // The title has no control of its own, so the box must hide it when its binding fails.
    // Otherwise a label without a box would remain.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 171))) << "the box's title goes with it";
}

TEST_F(CBelowFinisherTest, DefaultsClearTheFavouriteAndSpareExternalSettingsByThePrinterLanguage)
{
    plvtest::CControlsTable& t = model.table;
    t.Feature("Tray", {"Tray1", "Tray2"});
    t.Feature("StapleInMenu", {"Off", "Staple1"});
    // The data type sorts the settings. Tray is EXTERNAL and reset just for one printer language,
    // while StapleInMenu is PRINTERDATA and reset in all three rows.
    t.featureAttributes[{"Tray", "*OEMDataType:"}] = {"EXTERNAL"};
    t.featureAttributes[{"Tray", "DefaultOption"}] = {"Tray1"};
    t.featureAttributes[{"StapleInMenu", "*OEMDataType:"}] = {"PRINTERDATA"};
    t.featureAttributes[{"StapleInMenu", "DefaultOption"}] = {"Off"};
    struct CCase
    {
        const char* language;
        const char* name;
        const char* tray;
    };
    // Two decisions depend on the language independently. The name of the current favourite is
    // kept for PS and cleared for the others; the external tray goes back to Tray1 for KVL and
    // stays for the others. PCL is the row that separates the two, as it clears the name but keeps
    // the tray.
    const CCase cases[] = {
        {"KVL", "", "Tray1"},
        {"PS", "Mine", "Tray2"},
        {"PCL", "", "Tray2"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.language);
        t.options["PDLKind"] = c.language;
        // All values are set away from their defaults before each run, so a reset can be told from
        // a setting that was left alone.
        t.options["FavoriteCurrentSelName"] = "Mine";
        t.options["Tray"] = "Tray2";
        t.options["StapleInMenu"] = "Staple1";
        // The options were written directly into the table, so the model is brought up to date
        // before the button works on it.
        model.Refresh();
        CButton_DefaultPaperOutput button(&owner, &model.data, dialog, "BTN_PaperOutputDefaults", "TAB_T003_PaperOutput");
        button.ExecuteDefault();
        EXPECT_EQ(t.options["FavoriteCurrentSelName"], c.name);
        EXPECT_EQ(t.options["Tray"], c.tray);
        EXPECT_EQ(t.options["StapleInMenu"], "Off") << "the tab's own settings reset";
    }
}

} // namespace
} // namespace Zqpf
