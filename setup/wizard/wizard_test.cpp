/*
 * Drives the wizard, the address dialog and the program object with simulated clicks, on a machine
 * whose printers, devices and Windows version the tests arrange. The modal calls block, so a
 * test's actions run inside the dialog hook, which is called once a dialog is up; WizardTest::Run
 * wraps this for the sheet and also answers the address dialog that opens during the run. Page 4's
 * steps wait for a timer, which a test fires by moving the message clock. Checks then read the
 * sheet's fields, the controls' texts, the recorded message boxes and the machine's state. Message
 * boxes accumulate, so a test drops the earlier ones before the step it wants to judge.
 */
#include "setup/wizard/CIPAddressDlg.h"
#include "setup/wizard/CInstallSheet.h"
#include "setup/wizard/CplvsetupApp.h"
#include "setup/wizard/wizard_ids.h"

#include "setup/driver/setup_test_support.h"
#include "setup/scan/CScanDriver.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/msi.h"
#include "platform/mutex.h"
#include "platform/shutdown.h"
#include "platform/system_info.h"
#include "platform/testhelpers/message_log.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Setup;
using namespace setuptest;

namespace {

// A product code appended to this path and created as a key under HKEY_LOCAL_MACHINE makes the
// runtime check count that library as installed.
constexpr char16_t kUninstallKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The fixture behind the wizard tests: Run shows the sheet and hands it to the test, while the
// small helpers press buttons and read controls by id. Buttons changed by a page arrive as posted
// messages, so a press is followed by pumping; checking without the pump would see the old
// buttons.
class WizardTest : public CSetupTest
{
protected:
    void TearDown() override
    {
        // Hooks capture the locals of a test by reference, so a hook left behind by an early
        // return must be gone before anything else can open a dialog.
        PlvSetDialogHook({});
        CSetupTest::TearDown();
    }

    // Runs the wizard over the staged package: `user` acts on the sheet once it is up, `address`
    // on the address dialog (unset: OK with 10.0.0.5). The sheet's result.
    INT_PTR Run(const std::function<void(CInstallSheet&, HWND)>& user,
                const std::function<void(HWND)>& address = {})
    {
        // A new sheet for each call, so mode, detection flags and selections start from their
        // defaults even when a test runs the wizard twice.
        CInstallSheet sheet(Package());
        sheet.SetWizardMode();
        // The hook is called for the sheet and again, nested inside the user's actions, for the
        // address dialog. The template name tells them apart: "#135" is the integer resource
        // IDD_ADDRESS.
        PlvSetDialogHook([&](HWND dialog, const PlvDialogRecord& record) {
            if (record.templateName == u"#135") {
                m_addressShown = true;
                if (address) {
                    // A caller's own handler has to close the dialog itself, because the default
                    // OK below is skipped.
                    address(dialog);
                    return;
                }
                SendDlgItemMessageW(dialog, IDC_ADDRESS_FIELDS, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 5));
                PlvUserClick(GetDlgItem(dialog, IDOK));
                return;
            }
            // The buttons the first page posted.
            PlvPumpMessages();
            // A failed ASSERT inside `user` returns from that callable alone. The close that
            // follows then ends the sheet, so DoModal comes back instead of blocking the test.
            user(sheet, dialog);
            // Whatever the test left open ends as the user's close of the window.
            if (IsWindowVisible(dialog)) SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        const INT_PTR result = sheet.DoModal();
        // The lambda refers to this call's sheet and parameters, which are about to go out of
        // scope.
        PlvSetDialogHook({});
        return result;
    }

    // A press of a wizard button, and the buttons' changes that the pages posted.
    static void Press(HWND sheet, int id)
    {
        // The click may run the page's whole handler before it returns; the pump then delivers
        // what the handler posted, such as the new state of Back and Next.
        PlvUserClick(GetDlgItem(sheet, id));
        PlvPumpMessages();
    }
    static void Click(HWND page, int id)
    {
        PlvUserClick(GetDlgItem(page, id));
        PlvPumpMessages();
    }
    // A control that does not exist gives a null handle, for which both this and Shown answer
    // false, so a wrong id looks like a disabled or hidden control.
    static bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }
    static bool Shown(HWND window, int id) { return IsWindowVisible(GetDlgItem(window, id)) != FALSE; }
    static std::u16string Text(HWND window, int id) { return plvtest::WindowText(GetDlgItem(window, id)); }
    static HWND Page(const CPropertyPage& page) { return page.GetSafeHwnd(); }
    // Back, Next and Finish as the sheet offers them: "B" "N" "F" for each one enabled and shown.
    static std::string Buttons(HWND sheet)
    {
        // Next and Finish take turns in a wizard, so for these two being enabled is not enough and
        // visibility is tested too. The first page gives "N", the choice page "B" until a radio
        // button is picked, the last page "F".
        std::string out;
        if (Enabled(sheet, ID_PSBACK)) out += "B";
        if (Shown(sheet, ID_PSNEXT) && Enabled(sheet, ID_PSNEXT)) out += "N";
        if (Shown(sheet, ID_WIZFINISH) && Enabled(sheet, ID_WIZFINISH)) out += "F";
        return out;
    }
    // The texts of the boxes shown since the last call.
    std::vector<std::u16string> Boxes()
    {
        std::vector<std::u16string> out;
        // The record list keeps growing, and m_boxesSeen marks how far it has been read. With 3
        // records and 2 seen, the answer holds the third alone. Calling this and ignoring the
        // answer discards the boxes shown so far.
        const std::vector<PlvMessageBoxRecord> records = PlvMessageBoxRecords();
        for (size_t i = m_boxesSeen; i < records.size(); ++i) out.push_back(records[i].caption + u": " + records[i].text);
        m_boxesSeen = records.size();
        return out;
    }

    // Renders a page where a person can look at it.
    static void Render(HWND sheet, const std::string& name)
    {
        // The pictures are compared with nothing: the test fails only if one cannot be written.
        // PLV_BINARY_DIR is a string literal joined to the path by the compiler.
        const std::string folder = PLV_BINARY_DIR "/renders/plvsetup";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(PlvWriteWindowPng(sheet, (folder + "/" + name + ".png").c_str()));
    }

    // Runs page 4's steps: its timer's 100 ms pass.
    static void LetTheRunStart()
    {
        // The clock is moved rather than slept on. The pump then delivers the timer message, and
        // the steps run to their end inside it, so results can be read as soon as this returns.
        PlvAdvanceMessageClock(C4thPage::kRunDelayMs);
        PlvPumpMessages();
    }

    // Plugs in the printer and the scanner. A failed ASSERT leaves this function but not the
    // calling test, which would go on with the device missing.
    void PlugDevice()
    {
        ASSERT_EQ(PlvPlugDevice(ModelPrinter(1)), ERROR_SUCCESS);
        ASSERT_EQ(PlvPlugDevice(ModelScanner()), ERROR_SUCCESS);
    }

    // Set by the hook in Run and not cleared there, so a test that runs the wizard more than once
    // resets it itself.
    bool m_addressShown = false;
    size_t m_boxesSeen = 0;
};

// What page 1's detection makes of the machine, and where the user then goes.
struct CDetectionCase
{
    // Besides naming the case in failures, this becomes part of the test's name once the spaces
    // and punctuation are removed, so it must stay distinct without them.
    const char* name;
    bool usb, network;
    UINT32 mode;               // after page 1's Next
    int page;                  // the page then shown (0-based)
    // Used only when `page` is 1, as are the clicks and checks tied to it; when detection settles
    // the mode by itself, page 2 is passed over.
    int choice;                // page 2's radio button the user picks (0: none)
    UINT32 chosen;             // the mode after the choice
    bool localBox, networkBox; // enabled on page 3
    const char16_t* localText;
    int backTo;                // the page Back on page 3 leads to
    const char* render;        // the render of page 3 (null: none)
};

// googletest finds this by the argument's type and prints the case's name in place of the raw
// bytes of the structure.
void PrintTo(const CDetectionCase& c, std::ostream* out)
{
    *out << c.name;
}

class WizardDetectionTest : public WizardTest, public ::testing::WithParamInterface<CDetectionCase>
{
};

// Walks from page 1 to page 3 and back for one state of the machine. Both printers absent means
// installing, both present means removing, and a single one leaves the mode at 0, so page 2 has to
// ask.
TEST_P(WizardDetectionTest, ChoosesTheModeAndThePages)
{
    const CDetectionCase& c = GetParam();
    // The printers must exist before the wizard starts, as detection reads the machine. A failure
    // to add one stops the test here, since the expected page would no longer follow.
    ASSERT_TRUE(!c.usb || AddPrinterOnFile(u"RX7300LV", kUsbModel));
    ASSERT_TRUE(!c.network || AddPrinterOnFile(kNetworkModel, kNetworkModel));
    Run([&](CInstallSheet& sheet, HWND window) {
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(Buttons(window), "N");
        EXPECT_FALSE(Shown(window, IDHELP)) << "the Help button is hidden";
        EXPECT_EQ(plvtest::WindowText(window), u"RX7300LV一体机驱动安装/卸载向导");
        // The mode is still undecided while page 1 shows; the checks after Next prove that
        // detection belongs to that press and not to the opening of the sheet.
        EXPECT_EQ(sheet.Mode, 0u);
        Press(window, ID_PSNEXT);
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"安全通知: 为确保您的一体机驱动可正常安装，请关闭杀毒软件。"});
        EXPECT_EQ(sheet.UsbPrinterFound, c.usb ? 1 : 0);
        EXPECT_EQ(sheet.NetworkPrinterFound, c.network ? 1 : 0);
        EXPECT_EQ(sheet.LocalScanFound, 0);
        EXPECT_EQ(sheet.Mode, c.mode);
        ASSERT_EQ(sheet.GetActiveIndex(), c.page);
        if (c.page == 1) {
            EXPECT_EQ(Buttons(window), "B") << "Back only until a choice";
            Render(window, "page2-choice");
            Click(Page(sheet.m_page2), c.choice);
            EXPECT_EQ(sheet.Mode, c.chosen);
            EXPECT_EQ(Buttons(window), "BN");
            EXPECT_EQ(Text(Page(sheet.m_page2), IDC_DESCRIPTION), c.choice == IDC_ADD ? u"添加驱动。\n\n" : u"卸载驱动。\n\n");
            Press(window, ID_PSNEXT);
            ASSERT_EQ(sheet.GetActiveIndex(), 2);
        }
        const HWND options = Page(sheet.m_page3);
        EXPECT_EQ(Buttons(window), "BN");
        // With one printer present, page 3 offers what the chosen mode can still do: adding beside
        // a network printer leaves the USB box enabled and the network box disabled, and removing
        // a lone USB printer gives the same pair.
        EXPECT_EQ(Enabled(options, IDC_LOCAL), c.localBox);
        EXPECT_EQ(Enabled(options, IDC_NETWORK), c.networkBox);
        EXPECT_EQ(Text(options, IDC_LOCAL), c.localText);
        EXPECT_EQ(Text(options, IDC_OPERATION), u"选择操作");
        // The description follows the boxes, in their order.
        Click(options, IDC_NETWORK);
        // The boxes are clicked in the reverse of their order, and m_selected still follows the
        // ids 1025 to 1028. A click on a disabled network box changes nothing, so its entry stays
        // 0: {1, 0, 0, 0}.
        Click(options, IDC_LOCAL);
        EXPECT_EQ(sheet.m_page3.m_selected, (std::array<int, 4>{1, c.networkBox ? 1 : 0, 0, 0}));
        if (c.render) Render(window, c.render);
        // Back mirrors the way in: it returns to page 1 if page 2 was skipped, and to page 2 if
        // the user chose there.
        Press(window, ID_PSBACK);
        EXPECT_EQ(sheet.GetActiveIndex(), c.backTo);
    });
}

INSTANTIATE_TEST_SUITE_P(
    MachineStates, WizardDetectionTest,
    ::testing::Values(
        CDetectionCase{"nothing installed", false, false, 1, 2, 0, 1, true, true, u"安装本地驱动(USB)", 0, "page3-install"},
        CDetectionCase{"both printers", true, true, 2, 2, 0, 2, true, true, u"卸载本地驱动(USB)", 1, "page3-uninstall"},
        CDetectionCase{"only the network printer, adding", false, true, 0, 1, IDC_ADD, 1, true, false,
                       u"安装本地驱动(USB)", 1, nullptr},
        CDetectionCase{"only the USB printer, removing", true, false, 0, 1, IDC_REMOVE, 2, true, false,
                       u"卸载本地驱动(USB)", 1, nullptr}),
    [](const ::testing::TestParamInfo<CDetectionCase>& info) {
        // googletest accepts only letters, digits and underscores in such a name, so "only the
        // network printer, adding" becomes "onlythenetworkprinteradding". The cast keeps isalnum
        // defined for chars that are negative.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// Next on page 3 with no box, or with the USB printer chosen while its device is missing: the
// warning, and the user stays on page 3 without Cancel.
TEST_F(WizardTest, Page3KeepsTheUserForNoChoiceOrAMissingDevice)
{
    struct CCase
    {
        const char* name;
        int box; // 0: none
        std::u16string warning;
    };
    const std::vector<CCase> cases = {
        {"no box", 0, u"RX7300LV Setup: 未选择任何操作！请选择安装/卸载驱动选项"},
        {"the USB device missing", IDC_LOCAL, std::u16string(u"RX7300LV一体机驱动安装: ") + kDeviceMissing},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is installed or plugged in, so one Next goes from page 1 to page 3 in install
        // mode. That makes the ticked USB box ask for a device that is not there.
        Run([&](CInstallSheet& sheet, HWND window) {
            Press(window, ID_PSNEXT);
            ASSERT_EQ(sheet.GetActiveIndex(), 2);
            if (c.box) Click(Page(sheet.m_page3), c.box);
            // Drops page 1's notice about antivirus software, so the comparison below sees the box
            // of the second Next alone.
            Boxes();
            Press(window, ID_PSNEXT);
            EXPECT_EQ(Boxes(), std::vector<std::u16string>{c.warning});
            EXPECT_EQ(sheet.GetActiveIndex(), 2);
            EXPECT_EQ(Buttons(window), "BN");
            EXPECT_FALSE(Enabled(window, IDCANCEL));
            // The note label must hold no text once the user has control of the page again.
            EXPECT_EQ(Text(Page(sheet.m_page3), IDC_NOTE), u"");
        });
    }
}

TEST_F(WizardTest, TheAddressEntryPreFillsTheControl)
{
    struct CCase
    {
        const char* devices;
        std::optional<std::array<BYTE, 4>> address;
    };
    const std::vector<CCase> cases = {
        {"RX7300LV[192.168.1.20];", std::array<BYTE, 4>{192, 168, 1, 20}},
        // The character before the ';' closes the entry, whatever it is.
        {"RX7300LV:192.168.1.20;", std::array<BYTE, 4>{192, 168, 1, 2}},
        {"ZX1;RX7300LV(10.0.0.7);RX7300LV(10.0.0.8);", std::array<BYTE, 4>{10, 0, 0, 7}},
        {"RX7300LV[192.168.1.20]", std::nullopt},
        {"RX7300LV;", std::nullopt},
        {"RX7300LV[];", std::nullopt},
        {"RX7300LV[1.2.3];", std::nullopt},
        {"RX7300LV[1.2.3.256];", std::nullopt},
        {"rx7300lv[1.2.3.4];", std::nullopt},
        {"", std::nullopt},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.devices);
        EXPECT_EQ(CIPAddressDlg::EntryAddress(c.devices), c.address);
    }

    // In the dialog, from the program folder's device list.
    const std::u16string program = CPrintDriver(Package()).ProgramFolder();
    // The device list lives in the program folder, which has to exist before the file can be
    // written.
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(program)));
    WriteText(Join(program, u"zorvA3Settings.ini"), "[a3device]\r\ndevices=RX7300LV[192.168.1.20];\r\n");
    std::array<BYTE, 4> address{};
    // The dialog is given `address` and fills it on OK, so the array must outlive the dialog; it
    // starts as zeros to make the final check meaningful.
    CIPAddressDlg dialog(address, program, nullptr);
    DWORD shown = 0;
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        // Read before anything is typed, so `shown` holds what the dialog itself took from the ini
        // file.
        SendDlgItemMessageW(window, IDC_ADDRESS_FIELDS, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&shown));
        Render(window, "address");
        // A blank field is refused: the warning, and the dialog stays.
        SendDlgItemMessageW(window, IDC_ADDRESS_FIELDS, IPM_CLEARADDRESS, 0, 0);
        PlvUserClick(GetDlgItem(window, IDOK));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"警告: IP输入错误，请重新输入！"});
        // So is an address that no single printer has: the broadcast, the unspecified and a
        // multicast address.
        for (const DWORD refused :
             {MAKEIPADDRESS(255, 255, 255, 255), MAKEIPADDRESS(0, 0, 0, 0), MAKEIPADDRESS(224, 0, 0, 251)}) {
            // Each refusal leaves the dialog open, which is what allows the next address to be
            // tried in the same window.
            SendDlgItemMessageW(window, IDC_ADDRESS_FIELDS, IPM_SETADDRESS, 0, refused);
            PlvUserClick(GetDlgItem(window, IDOK));
            EXPECT_TRUE(IsWindowVisible(window)) << refused;
            EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"警告: IP输入错误，请重新输入！"}) << refused;
        }
        SendDlgItemMessageW(window, IDC_ADDRESS_FIELDS, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 1, 2, 3));
        PlvUserClick(GetDlgItem(window, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 20)));
    // The accepted entry replaces the pre-filled one, and none of the refused addresses is left in
    // the array.
    EXPECT_EQ(address, (std::array<BYTE, 4>{10, 1, 2, 3}));
}

TEST_F(WizardTest, CancellingTheAddressEndsTheInstaller)
{
    // Runs in a child process, as the cancel is expected to end the whole program. If DoModal
    // returned instead, the child would leave with code 3 and fail the check for code 0. _Exit
    // skips the exit handlers copied from the test program.
    const auto cancel = [] {
        std::array<BYTE, 4> address{};
        CIPAddressDlg dialog(address, u"C:\\nowhere", nullptr);
        PlvSetDialogHook([](HWND window, const PlvDialogRecord&) { PlvUserClick(GetDlgItem(window, IDCANCEL)); });
        dialog.DoModal();
        std::fprintf(stderr, "still running\n");
        std::_Exit(3);
    };
    EXPECT_EXIT(cancel(), ::testing::ExitedWithCode(0), "");
}

// On a machine with the device plugged: the install of both printers, finished without the
// restart; then the wizard again, which finds both and removes them, finished with the restart.
TEST_F(WizardTest, AWholeInstallThenAWholeUninstall)
{
    PlugDevice();
    // The order matters: the second pass removes what the first one installed, and its detection
    // finds both printers for that reason. Swapping the two would leave the uninstall nothing to
    // find.
    for (const bool uninstall : {false, true}) {
        SCOPED_TRACE(uninstall ? "uninstall" : "install");
        m_addressShown = false;
        // Restart requests accumulate over both passes, so the count is taken anew and the check
        // looks at the difference.
        const size_t before = PlvShutdownRequests().size();
        const INT_PTR result = Run([&](CInstallSheet& sheet, HWND window) {
            if (!uninstall) Render(window, "page1-welcome");
            Press(window, ID_PSNEXT);
            ASSERT_EQ(sheet.GetActiveIndex(), 2);
            EXPECT_EQ(sheet.Mode, uninstall ? 2u : 1u);
            Click(Page(sheet.m_page3), IDC_LOCAL);
            // The network box brings the network scan step with it: two boxes are ticked, yet
            // three steps report a result.
            Click(Page(sheet.m_page3), IDC_NETWORK);
            Press(window, ID_PSNEXT);
            ASSERT_EQ(sheet.GetActiveIndex(), 3);
            const HWND run = Page(sheet.m_page4);
            // Neither button nor Cancel is available between showing the page and the timer, so
            // the user cannot leave while the steps are pending.
            EXPECT_EQ(Buttons(window), "") << "nothing to press before the steps ran";
            EXPECT_FALSE(Enabled(window, IDCANCEL));
            LetTheRunStart();
            ASSERT_TRUE(sheet.m_page4.HasRun());
            EXPECT_FALSE(Shown(run, IDC_PROGRESS));
            EXPECT_EQ(Buttons(window), "N") << "no way back";
            HANDLE printer = nullptr;
            // Opening the printer by name asks the machine itself, independently of the results
            // that page 4 reports. The handle stays null on failure, hence the test before closing
            // it.
            const bool networkPrinter = OpenPrinterW(kNetworkModel, &printer, nullptr) != FALSE;
            if (printer) ClosePrinter(printer);
            if (!uninstall) {
                EXPECT_TRUE(m_addressShown);
                // The order is that of EResult: three install steps, then three uninstall steps. 0
                // is success and -1 is kNotRun, so this also proves that no uninstall step ran.
                EXPECT_EQ(sheet.m_page4.Results(), (std::array<INT32, 6>{0, 0, 0, -1, -1, -1}));
                EXPECT_EQ(Text(run, IDC_RESULT), u"本地打印驱动安装成功!");
                EXPECT_EQ(Text(run, IDC_FROM), u"网络打印驱动安装成功!");
                EXPECT_EQ(Text(run, IDC_TO), u"网络扫描驱动安装成功!");
                Render(window, "page4-installed");
                // The scan program got the address as it stood before the dialog.
                const std::u16string program = CPrintDriver(Package()).ProgramFolder();
                WCHAR scanAddress[32] = {};
                GetPrivateProfileStringW(u"Scan", u"NetScan", u"", scanAddress, 32,
                                         Join(program, u"RX7300LV_NET_Param.ini").c_str());
                EXPECT_EQ(std::u16string(scanAddress), u"0.0.0.0");
                EXPECT_TRUE(networkPrinter);
                EXPECT_EQ(CPrintDriver(Package()).IsUsbPrinterInstalled(), 1u);
            } else {
                // Removing needs no address, so the dialog must not appear; the flag was cleared
                // at the start of the pass.
                EXPECT_FALSE(m_addressShown);
                EXPECT_EQ(sheet.m_page4.Results(), (std::array<INT32, 6>{-1, -1, -1, 0, 0, 0}));
                EXPECT_EQ(Text(run, IDC_RESULT), u"本地打印驱动卸载成功!");
                EXPECT_EQ(Text(run, IDC_FROM), u"网络打印驱动卸载成功!");
                EXPECT_EQ(Text(run, IDC_TO), u"网络扫描驱动卸载成功!");
                Render(window, "page4-uninstalled");
                EXPECT_FALSE(networkPrinter);
                EXPECT_EQ(CPrintDriver(Package()).IsUsbPrinterInstalled(), 0u);
            }

            Press(window, ID_PSNEXT);
            ASSERT_EQ(sheet.GetActiveIndex(), 4);
            EXPECT_EQ(Buttons(window), "F");
            EXPECT_EQ(Text(window, ID_WIZFINISH), u"完成");
            EXPECT_FALSE(Shown(window, IDCANCEL));
            if (!uninstall) Render(window, "page5-finish");
            // The restart button is clicked in the uninstall pass alone, so the two passes cover
            // finishing with and without a restart.
            if (uninstall) Click(Page(sheet.m_page5), IDC_RESTART);
            Press(window, ID_WIZFINISH);
            EXPECT_FALSE(IsWindowVisible(window)) << "Finish ends the wizard";
        });
        EXPECT_EQ(result, 1);
        const std::vector<PlvShutdownRequest> requests = PlvShutdownRequests();
        ASSERT_EQ(requests.size(), before + (uninstall ? 1 : 0)) << "a restart only when asked";
        if (uninstall) {
            // EWX_FORCE makes Windows end the running programs without waiting for their consent.
            EXPECT_EQ(requests.back().flags, EWX_REBOOT | EWX_FORCE);
            EXPECT_EQ(requests.back().reason, SHTDN_REASON_MAJOR_HARDWARE);
        }
    }
}

// Windows of a version the package does not support: each step refuses with 65535, the scan
// step's failure with its box, and nothing stays installed.
TEST_F(WizardTest, AnUnsupportedWindowsFailsEveryStepAndRollsBack)
{
    // With the device present, a failure can be put down to the Windows version and not to missing
    // hardware.
    PlugDevice();
    PlvSetSetting("OsReportedVersion", "4.0.1381");
    Run([&](CInstallSheet& sheet, HWND window) {
        Press(window, ID_PSNEXT);
        Click(Page(sheet.m_page3), IDC_LOCAL);
        Click(Page(sheet.m_page3), IDC_NETWORK);
        Press(window, ID_PSNEXT);
        Boxes();
        LetTheRunStart();
        const HWND run = Page(sheet.m_page4);
        // 0xFFFF is the 65535 of the refusal; the uninstall entries keep -1, as those steps are
        // not reached in install mode.
        EXPECT_EQ(sheet.m_page4.Results(), (std::array<INT32, 6>{0xFFFF, 0xFFFF, 0xFFFF, -1, -1, -1}));
        EXPECT_EQ(Text(run, IDC_RESULT), u"本地打印驱动仅支持Windows XP操作系统!");
        EXPECT_EQ(Text(run, IDC_FROM), u"网络打印驱动仅支持Windows XP操作系统!");
        EXPECT_EQ(Text(run, IDC_TO), u"网络扫描驱动安装失败!");
        const std::vector<std::u16string> boxes = Boxes();
        // Searched for rather than compared as a whole list, so further boxes from the other steps
        // do not fail the test.
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), u"网络扫描驱动安装失败!: 错误代码1:65535"), boxes.end());
        Render(window, "page4-failed");
    });
    // New driver objects look at the machine again, so the check does not lean on anything the
    // wizard's own objects remember.
    const CPrintDriver driver(Package());
    EXPECT_EQ(driver.IsUsbPrinterInstalled(), 0u);
    EXPECT_FALSE(CScanDriver(Package()).HasNetworkScanProgram());
}

// Removing the network printer while another printer of its driver prints: the driver stays,
// and the box says it is in use.
TEST_F(WizardTest, AnUninstallThatMeetsTheDriverInUseSaysSo)
{
    // The network printer is installed directly, without the wizard. The port's address is set
    // before the port is added, and the port exists before the printer is installed.
    CPrintDriver driver(Package());
    driver.SetPortAddress(10, 0, 0, 5);
    ASSERT_EQ(driver.AddTcpIpPort(), 0u);
    ASSERT_EQ(driver.Install(KindNetwork), 0u);
    // This second printer has to go on printing throughout the wizard's run; the job is finished
    // only after the results were checked.
    CPrintingJob job(u"RX7300LV LAN (stuck)");
    ASSERT_TRUE(job.printing);
    Run([&](CInstallSheet& sheet, HWND window) {
        Press(window, ID_PSNEXT);
        ASSERT_EQ(sheet.GetActiveIndex(), 1) << "only a network component: page 2 asks";
        Click(Page(sheet.m_page2), IDC_REMOVE);
        Press(window, ID_PSNEXT);
        Click(Page(sheet.m_page3), IDC_NETWORK);
        Press(window, ID_PSNEXT);
        Boxes();
        LetTheRunStart();
        // Read by its EResult index, as this is the one step under test. The code of a failed step
        // is kept as it came, while the label shows a general failure and the box gives the cause.
        EXPECT_EQ(sheet.m_page4.Results()[C4thPage::NetworkUninstall], 3001);
        EXPECT_EQ(Text(Page(sheet.m_page4), IDC_FROM), u"网络打印驱动卸载失败!");
        // Comparing the whole list also proves that no second box followed this one.
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"网络一体驱动卸载失败!: 一体机驱动正在使用中，无法彻底删除！"});
    });
    job.Finish();
}

// A second start while the first runs ends at once, with no window.
TEST_F(WizardTest, ASecondStartEndsAtOnce)
{
    CplvsetupApp first(Package());
    size_t dialogs = 0;
    // Starts as true, so the later check for false also proves that the hook ran and the second
    // start was made.
    bool secondAnswer = true;
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        // Counts the dialogs and acts on the first alone; the total of 1 checked at the end shows
        // that no other dialog came up.
        if (dialogs++) return;
        const size_t made = PlvDialogRecords().size();
        // Made inside the hook, while the first program sits in its modal sheet and still holds
        // the mutex. Its own Mutex() stays null because it gives up the handle before storing it.
        CplvsetupApp second(Package());
        secondAnswer = second.InitInstance() != FALSE;
        EXPECT_EQ(second.Mutex(), nullptr);
        EXPECT_EQ(PlvDialogRecords().size(), made) << "no second window";
        // Without this close the first program would wait in its wizard and InitInstance below
        // would not return.
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // Both starts answer FALSE, so the answer does not tell them apart; the stored mutex does.
    EXPECT_FALSE(first.InitInstance());
    EXPECT_NE(first.Mutex(), nullptr);
    EXPECT_FALSE(secondAnswer);
    EXPECT_EQ(dialogs, 1u);
}

// The runtime libraries' installers start from the package's scan folder, by their full paths,
// for the libraries that the machine lacks.
TEST_F(WizardTest, TheRuntimeCheckStartsWhatIsMissingFromThePackage)
{
    // Works on a copy, because programs are put into its scan folder under the installers' names.
    const std::u16string package = CopyPackage();
    const std::u16string x86 = package + u"\\scan\\file\\vcredist_x86.exe", x64 = package + u"\\scan\\file\\vcredist_x64.exe";
    PutProgram(x86);
    PutProgram(x64);
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    // The expectations for the x64 library hold on a 64-bit x86 machine alone; on another
    // processor the cases below would fail for the wrong reason.
    ASSERT_EQ(system.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64) << "this machine's processor";
    struct CCase
    {
        const char* name;
        std::vector<const char*> installed;
        bool x86Started, x64Started;
    };
    const std::vector<CCase> cases = {
        {"none installed", {}, true, true},
        {"the x86 library installed", {kRuntimeX86}, false, true},
        {"both installed", {kRuntimeX86, kRuntimeX64}, false, false},
    };
    // The current directory belongs to the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    const std::filesystem::path cwd = std::filesystem::current_path();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* product : c.installed) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kUninstallKey + PlvUtf8ToUtf16(product)).c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        // Started from another folder: the current directory plays no part.
        ASSERT_EQ(::chdir(PlvMapPath(u"C:\\").c_str()), 0);
        CplvsetupApp(package).CheckRuntimeLibraries();
        // The installers are not waited for by the code under test, so their appearance is polled:
        // up to 200 rounds of 10 ms, about 2 seconds. Where none is expected the count is already
        // 0 and the loop ends at once; the EXPECT below gives the verdict.
        for (int i = 0; i < 200 && ProcessesOf(x86).size() != (c.x86Started ? 1u : 0u); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 200 && ProcessesOf(x64).size() != (c.x64Started ? 1u : 0u); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ProcessesOf(x86).size(), c.x86Started ? 1u : 0u);
        EXPECT_EQ(ProcessesOf(x64).size(), c.x64Started ? 1u : 0u);
        // Resets the machine between cases by calling the base class directly. The second case
        // expects no x86 installer although the first started one, so a process left over would
        // spoil its count.
        CSetupTest::TearDown();
    }
    std::filesystem::current_path(cwd);
}

} // namespace
