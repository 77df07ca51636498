#include "ui/sheets/controls/sheet_controls.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/dialogs/dialog.h"
#include "platform/settings.h"
#include "platform/shell_execute.h"
#include "platform/spooler.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <gtest/gtest.h>

#include <list>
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

} // namespace
} // namespace Zqpf
