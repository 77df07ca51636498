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
    static std::vector<WPARAM> notices;
    return notices;
}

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
    void SetUp() override
    {
        PlvSetSetting("ScreenDpi", "96");
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, &all));
        model.table.printer = printer;
        model.table.Feature("BidiLinkPicture", {});
        model.table.Feature("CorporationPicture", {});
        model.Rules(kPicturesLayout);
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(900), nullptr, &NoticeProc, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        for (const int id : {160, 161})
            ASSERT_NE(CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, dialog,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                      nullptr),
                      nullptr);
        Notices().clear();
    }
    void TearDown() override
    {
        if (dialog) DestroyWindow(dialog);
        (void)PlvPumpMessages();
        if (printer) ClosePrinter(printer);
    }
    // Lets `milliseconds` pass and runs what became due.
    void Pass(DWORD milliseconds)
    {
        PlvAdvanceMessageClock(milliseconds);
        (void)PlvPumpMessages();
    }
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

TEST_F(CSheetPicturesTest, TheLinkPictureFollowsTheStatusProgramsLinkEveryFiveSeconds)
{
    model.table.options["BiDirectionalCommunication"] = "On";
    CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
    (void)link.InitControl(nullptr);
    ASSERT_NE(link.Record(), nullptr);
    EXPECT_EQ(link.Record()->subKey, kPrinterBidiSubKey);
    const HWND window = GetDlgItem(dialog, 160);
    CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
    (void)link.RefreshBeforeFocus(init);
    EXPECT_FALSE(IsWindowVisible(window)) << "hidden until the program reports a link";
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
        DWORD value;
        bool shown;
    };
    const CCase cases[] = {
        {"a link", true, 1, true}, {"another value", true, 2, false}, {"a link again", true, 1, true},
        {"no value", false, 0, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.written)
            ASSERT_TRUE(SetPrinterUserDword(printer, kPrinterBidiSubKey, u"BidiLink", c.value));
        else
            (void)DeletePrinterUserValue(printer, kPrinterBidiSubKey, u"BidiLink");
        Notices().clear();
        Pass(CActionBitmap_BidiLink::kTimerPeriod - 1);
        EXPECT_TRUE(Notices().empty()) << "the timer's period is five seconds";
        Pass(1);
        ASSERT_EQ(Notices(), std::vector<WPARAM>{160}) << "one refresh with the picture's id";
        EXPECT_EQ(link.LastLink(), c.value);
        EXPECT_EQ(link.SyncFromFeature(refresh), 1);
        EXPECT_EQ(IsWindowVisible(window) != FALSE, c.shown);
        EXPECT_EQ(IsWindowEnabled(window) != FALSE, c.shown);
    }
}

TEST_F(CSheetPicturesTest, WithoutBidirectionalCommunicationTheLinkPictureRunsNoTimer)
{
    for (const char* value : {"Off", ""}) {
        SCOPED_TRACE(value);
        if (*value)
            model.table.options["BiDirectionalCommunication"] = value;
        else
            model.table.options.erase("BiDirectionalCommunication");
        ASSERT_TRUE(SetPrinterUserDword(printer, kPrinterBidiSubKey, u"BidiLink", 1));
        CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
        (void)link.InitControl(nullptr);
        EXPECT_EQ(link.Record(), nullptr);
        Notices().clear();
        Pass(2 * CActionBitmap_BidiLink::kTimerPeriod);
        EXPECT_TRUE(Notices().empty());
        CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
        (void)link.SyncFromFeature(refresh);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 160)));
    }
}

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
    CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
    (void)link.InitControl(nullptr);
    EXPECT_TRUE(KillTimer(window, CActionBitmap_BidiLink::kTimerId)) << "a living picture's timer is timer 1";
}

TEST_F(CSheetPicturesTest, AClickOnTheLinkPictureStartsTheStatusProgramOfTheDriversFolder)
{
    // The description names the program by its bare name; it lies in the description's folder.
    model.SharedRules(kPicturesLayout);
    model.table.globals["*BidiEXE:"] = "AURBIDI.EXE";
    model.table.options["BiDirectionalCommunication"] = "On";
    (void)CreateDirectoryW(u"C:\\m", nullptr);
    const HANDLE program = CreateFileW(u"C:\\m\\AURBIDI.EXE", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(program, INVALID_HANDLE_VALUE);
    CloseHandle(program);
    CActionBitmap_BidiLink link(&owner, &model.data, dialog, "BMP_T003_BidiLink");
    (void)link.InitControl(nullptr);
    const size_t before = PlvShellExecuteRecords().size();
    CMsgInfo click(WM_LBUTTONDOWN, 0, 0, dialog);
    EXPECT_TRUE(link.OnClicked(click));
    const std::vector<PlvShellExecuteRecord> records = PlvShellExecuteRecords();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().file, u"C:\\m\\AURBIDI.EXE");
    EXPECT_EQ(records.back().parameters, u"\"PLV Aurora C4530 MFP\" -u") << "the printer, started by the user";
    EXPECT_EQ(records.back().show, SW_SHOW);
}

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
        if (c.bitmap.empty())
            model.table.featureAttributes.erase({"CorporationPicture", "*Bitmap:"});
        else
            model.table.featureAttributes[{"CorporationPicture", "*Bitmap:"}] = c.bitmap;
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
        POINT corner{rect.left, rect.top};
        ScreenToClient(dialog, &corner);
        EXPECT_EQ(corner.x, 10) << "resized in place";
        EXPECT_EQ(corner.y, 10);
    }
}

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
        model.data.strings[8311] = c.text;
        const size_t before = PlvShellExecuteRecords().size();
        CMsgInfo click(WM_LBUTTONDOWN, 0, 0, dialog);
        EXPECT_TRUE(picture.OnClicked(click));
        CMsgInfo command(WM_COMMAND, 0, 0, dialog);
        EXPECT_EQ(button.OnCommand(command), 1);
        const std::vector<PlvShellExecuteRecord> records = PlvShellExecuteRecords();
        ASSERT_EQ(records.size(), before + (c.opened ? 2 : 0));
        for (size_t i = before; i < records.size(); ++i) {
            EXPECT_EQ(records[i].verb, u"open");
            EXPECT_EQ(records[i].file, c.text);
            EXPECT_EQ(records[i].parameters, u"");
            EXPECT_EQ(records[i].show, SW_SHOW);
        }
    }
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

class CPaperMenuTest : public CSheetPicturesTest
{
protected:
    void SetUp() override
    {
        CSheetPicturesTest::SetUp();
        RegisterSheets();
        plvtest::CControlsTable& t = model.table;
        t.Feature("PaperSize", {"A4", "A5", "Form1", "SpecifySize"});
        t.optionNames[{"PaperSize", "SpecifySize"}] = u"Custom %sx%s mm %d%%";
        for (const auto& [option, type] : std::vector<std::pair<std::string, std::string>>{
                 {"A4", "0"}, {"A5", "0"}, {"Form1", "1"}, {"SpecifySize", "0"}})
            t.optionAttributes[{"PaperSize", option, "FormType"}] = {type};
        t.options["CustomPageWidth"] = "2159";
        t.options["CustomPageLength"] = "2794";
        t.optionAttributes[{"PaperSize", "SpecifySize", "*Action:"}] = {"OpenDialog", "DLG_Custom"};
        t.Feature("InputBin", {"Auto", "Tray1", "Tray2", "Tray3", "Tray4"});
        t.Feature("pfsst_FeatureSet", {"ZQ"});
        t.Feature("GetTrayInfomation", {"On"});
        t.Feature("PaperType", {"Plain"});
        t.Feature("PaperColor", {"White"});
        t.Feature("Units", {"Millimeter"});
        t.featureAttributes[{"Units", "DefaultOption"}] = {"Millimeter"};
        t.options["PaperSize_Tray2"] = "A4";
        t.optionAttributes[{"PaperSize", "A4", "DisplayNameBase"}] = {"A4 (210 x 297 mm)"};
        t.options["PaperDirection_Tray2"] = "SEF";
        t.options["PaperType_Tray2"] = "Plain";
        t.options["PaperColor_Tray2"] = "White";
        // The fourth tray is the third that the rules leave.
        t.options["PaperSize_Tray3"] = "*Size:100000,148000";
        t.Feature("EnableMixSizePrint", {"False", "True"});
        t.Feature("SeparatorOptions", {"None", "Blank"});
        t.Feature("AddBackCover", {"Off", "On"});
        for (const char* action : {"OpenMixedSizeSettings", "OpenSeparatorsCovers", "OpenTransparencySeparators",
                                   "LoadSetting"})
            t.Feature(action, {});
        model.data.strings = {{35089, u"long edge"}, {35090, u"short edge"}, {35091, u"()"}, {35092, u"()"}};
        model.Rules(kPicturesLayout + kPaperMenuLayout);
    }

    // The paper menu shown once, answered by `pick` (0 dismisses it).
    PlvMenuShowing ShowPaperMenu(const std::function<UINT(const PlvMenuShowing&)>& pick = {})
    {
        PlvMenuShowing seen;
        PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
            seen = showing;
            return pick ? pick(showing) : 0;
        });
        EXPECT_TRUE(ShowMenuBelow(&owner, &model.data, dialog, "MN_SelectPaper", 1, GetDlgItem(dialog, 160)));
        PlvSetMenuHook(nullptr);
        return seen;
    }
    static std::vector<std::u16string> Texts(const PlvMenuShowing& showing)
    {
        std::vector<std::u16string> texts;
        for (const PlvMenuItemShown& item : showing.items)
            texts.push_back(item.separator ? u"----" : item.text + (item.checked ? u" [x]" : u""));
        return texts;
    }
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
    EXPECT_EQ(Texts(ShowPaperMenu()), expected);
    // The feed direction goes by the device's feeding, the custom size by the units.
    model.table.options["pfsst_FeedDirection"] = "FB";
    model.table.featureAttributes[{"Units", "DefaultOption"}] = {"Inches"};
    model.table.options["EnableMixSizePrint"] = "True";
    model.table.options["SeparatorOptions"] = "Blank";
    model.table.options["AddBackCover"] = "Off";
    const std::vector<std::u16string> changed = Texts(ShowPaperMenu());
    ASSERT_EQ(changed.size(), expected.size());
    EXPECT_EQ(changed[8], u"InputBin Tray2 - A4, long edge, PaperType Plain, PaperColor White");
    EXPECT_EQ(changed[9], u"InputBin Tray4 - 3.9x5.8\"");
    EXPECT_EQ(changed[11], u"OpenMixedSizeSettings [x]");
    EXPECT_EQ(changed[12], u"OpenSeparatorsCovers");
    EXPECT_EQ(changed[13], u"OpenTransparencySeparators [x]");
}

TEST_F(CPaperMenuTest, APaperSizePickGoesThroughTheRulesAndSpecifySizeOpensItsDialog)
{
    // A form after the separator maps to its own option.
    ShowPaperMenu([](const PlvMenuShowing& showing) { return IdOf(showing, u"PaperSize Form1"); });
    EXPECT_EQ(model.table.options["PaperSize"], "Form1");
    // A size the rules refuse shows their message and stays unselected.
    model.table.options["InputBin"] = "Tray2";
    model.Refresh();
    const size_t boxes = PlvMessageBoxRecords().size();
    ShowPaperMenu([](const PlvMenuShowing& showing) { return IdOf(showing, u"PaperSize A5"); });
    EXPECT_EQ(model.table.options["PaperSize"], "Form1");
    EXPECT_GT(PlvMessageBoxRecords().size(), boxes) << "the rule's message";
    // The custom size opens its dialog and is not selected first.
    std::vector<std::u16string> opened;
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        opened.push_back(u"dialog");
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    ShowPaperMenu([](const PlvMenuShowing& showing) { return IdOf(showing, u"Custom"); });
    PlvSetDialogHook({});
    EXPECT_EQ(model.table.options["PaperSize"], "Form1");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(CPaperMenuTest, WithoutFormsThereIsNoSeparatorAndEverySizeSelectsItself)
{
    for (const char* option : {"A4", "A5", "Form1", "SpecifySize"})
        model.table.optionAttributes[{"PaperSize", option, "FormType"}] = {"0"};
    const PlvMenuShowing shown = ShowPaperMenu();
    EXPECT_EQ(Texts(shown)[2], u"PaperSize Form1");
    for (const char* option : {"A5", "Form1", "A4"}) {
        const std::u16string text = u"PaperSize " + Utf8ToWString(option);
        ShowPaperMenu([&](const PlvMenuShowing& showing) { return IdOf(showing, text); });
        EXPECT_EQ(model.table.options["PaperSize"], option);
    }
}

TEST_F(CPaperMenuTest, TheLoadSettingsButtonIsDimmedWhileNoFavouriteIsStored)
{
    const std::u16string key = GetFavoriteKeyPath(printer);
    const auto state = [&]() {
        CButton_OpenLoadSetting button(&owner, &model.data, dialog, "BTN_T003_LoadSetting", "TAB_T003_PaperOutput");
        EXPECT_TRUE(button.InitControl(nullptr));
        CMsgInfo sync(kMsgSettingsChanged, 0, 0, dialog);
        button.RefreshBeforeFocus(sync);
        return button.GetDisplayState();
    };
    EXPECT_EQ(state(), kDisplayDisabled);
    HKEY favourite = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (key + u"\\" + WStringToHex(u"Mine")).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &favourite, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(favourite);
    EXPECT_EQ(state(), kDisplayNormal) << "the wrapped handler's answer again";
    model.table.printer = nullptr;
    EXPECT_EQ(state(), kDisplayNormal);
}

TEST_F(CPaperMenuTest, TheLoadSettingsButtonMovesUpWithoutAFinisher)
{
    model.table.Feature("Finisher", {"None"});
    model.table.Feature("PDLKind", {"PS"});
    model.table.options["pfsst_FeatureSet"] = "MN";
    model.data.strings[kFinisherOffsetText] = u" 12";
    for (const char* dpi : {"96", "144"}) {
        SCOPED_TRACE(dpi);
        PlvSetSetting("ScreenDpi", dpi);
        const HWND window = GetDlgItem(dialog, 160);
        SetWindowPos(window, nullptr, 10, 100, 30, 20, SWP_NOZORDER);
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
        t.featureNames["MixSizeInfo_A"] = u"text A";
        t.featureNames["MixSizeInfo_B"] = u"text B";
        t.options["IsOpenMixSizeDialog"] = "False";
        t.Feature("MixPairedSize", {});
        t.Feature("MixSizeInfo_A", {});
        t.featureNames["MixSizeInfo_A"] = u"text A";
        model.Rules(kPicturesLayout + kMixedSizeLayout);
    }
    // The dialog opened and ended by `end` (IDOK, IDCANCEL); the message boxes it showed.
    std::vector<std::u16string> Run(int end, std::string* flagWhileOpen = nullptr)
    {
        const size_t before = PlvMessageBoxRecords().size();
        std::unique_ptr<CDspBase> made = CDspCreator().CreateDialog(&owner, &model.data, true, "DLG_D010_MixedSizeSettings");
        auto* shown = dynamic_cast<CDlgMixedSizeSettings*>(made.get());
        EXPECT_NE(shown, nullptr);
        if (!shown) return {};
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
            if (flagWhileOpen) *flagWhileOpen = model.table.options["IsOpenMixSizeDialog"];
            SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(end), 0);
        });
        shown->Open();
        PlvSetDialogHook({});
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
    bool Validate() override { return !refuse && CDlgMixedSizeSettings::Validate(); }
    bool refuse = true;
};

TEST_F(CMixedSizeTest, AFailedOkKeepsTheFlagUntilTheDialogIsCancelled)
{
    CRefusingMixedSize shown(&owner, &model.data, "DLG_D010_MixedSizeSettings", true);
    std::string afterFailedOk;
    bool stillOpen = false;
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
    const auto pick = [&](HWND owner) {
        (void)model.data.ApplyOptionChangeWithOwner("StapleInMenu", "Staple2", model.data.GetCstHandler(), owner);
        return model.table.options["StapleInMenu"];
    };
    std::string whileOpen;
    std::unique_ptr<CDspBase> made = CDspCreator().CreateDialog(&owner, &model.data, true, "DLG_D010_MixedSizeSettings");
    auto* shown = dynamic_cast<CDlgMixedSizeSettings*>(made.get());
    ASSERT_NE(shown, nullptr);
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        whileOpen = pick(window);
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    shown->Open();
    PlvSetDialogHook({});
    EXPECT_EQ(whileOpen, "Off") << "refused while the dialog is open";
    EXPECT_EQ(model.table.options["IsOpenMixSizeDialog"], "False");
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
    const CCase cases[] = {{"KVL", "Staple4", 1}, {"KVL", "Staple2", 0}, {"PS", "Staple4", 0}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.staple);
        model.table.options["PDLKind"] = c.language;
        model.table.options["StapleInMenu"] = c.staple;
        EXPECT_EQ(Run(IDCANCEL).size(), c.boxes);
        EXPECT_EQ(model.table.options["StapleInMenu"], c.staple) << "the dialog changes nothing itself";
    }
}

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
        for (const char* feature : {"PaperSize", "EnableMixSizePrint", "pfsst_MixSizeSettingPattern", "FitToOrientation",
                                    "ImageRotation", "Orientation", "MixPageOrientation"})
            model.table.options[feature] = model.table.optionLists[feature].front();
        for (const auto& [feature, option] : c.settings) model.table.options[feature] = option;
        EXPECT_EQ(textOf(info, info.GetControlWindow()), c.shown);
    }
}

} // namespace
} // namespace Zqpf
