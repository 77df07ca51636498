// Page 4 of the wizard: the run of the chosen steps, the roll-back of a failed installation and
// the results (setup/wizard/CInstallSheet.h).

#include "setup/driver/CPrintDriver.h"
#include "setup/scan/CScanDriver.h"
#include "setup/wizard/CIPAddressDlg.h"
#include "setup/wizard/CInstallSheet.h"
#include "setup/wizard/wizard_ids.h"

#include "platform/controls/commctrl.h"
#include "platform/message_box.h"
#include "platform/sync.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <string>

namespace Setup {

namespace {

// Carries out the installation or removal chosen on the earlier pages and shows what came of it. A
// timer started when the page is initialised leads to Run, which works through the drivers
// synchronously on the window's thread and keeps the outcome of a step in m_results, indexed by
// EResult. A failed install step is followed at once by its own uninstall. When the steps are
// over, ShowResults looks the kept codes up in kRows and turns them into label texts and warning
// boxes, and Next is enabled after that.
constexpr char16_t kCleaning[] = u"正在清除驱动痕迹!";

// The step's objects with the page's windows.
template <typename Driver> void Attach(Driver& driver, HWND status, HWND from, HWND to, HWND progress)
{
    // Both driver classes go through here by their own type, so a setter renamed or changed in one
    // of them has to be changed in the other as well.
    driver.DetectOsCode();
    driver.SetStatusLabel(status);
    driver.SetFileLabels(from, to);
    driver.SetProgressBar(progress);
}

// The run's four objects over the package, each with its Windows class and the page's windows.
struct CSteps
{
    // RunInstall and RunUninstall each build their own set on the stack, so no driver object
    // outlives the run it was made for.
    CSteps(const std::u16string& package, HWND status, HWND from, HWND to, HWND progress)
        : usb(package), network(package), localScan(package), networkScan(package)
    {
        for (CPrintDriver* d : {&usb, &network}) Attach(*d, status, from, to, progress);
        for (CScanDriver* d : {&localScan, &networkScan}) Attach(*d, status, from, to, progress);
    }
    CPrintDriver usb, network;
    CScanDriver localScan, networkScan;
};

// One line of the results table: the text goes into the label and boxText, if there is one, into a
// warning box. Rows are tried from top to bottom and the first match ends the search, so a kOther
// row has to be the last of its list.
struct CRow
{
    INT32 value; // kOther: any value the rows before did not name
    int label;
    const char16_t* text;
    const char16_t* boxText; // "%s": the result; null: no box
    const char16_t* boxCaption;
};
constexpr INT32 kOther = -2;

// The results table, in the order the results are shown.
struct CResultRows
{
    C4thPage::EResult result;
    // The list does not own its rows. Their array lives as long as kRows because kRows is
    // initialised as an aggregate; giving this struct a constructor would leave the list pointing
    // at rows that are gone.
    std::initializer_list<CRow> rows;
};

// Local printing reports in IDC_RESULT, network printing in IDC_FROM and scanning in IDC_TO, so
// the outcomes of one run stand side by side without overwriting each other.
const CResultRows kRows[] = {
    {C4thPage::LocalInstall,
     {{static_cast<INT32>(kUnsupportedWindows), IDC_RESULT, u"本地打印驱动仅支持Windows XP操作系统!", nullptr, nullptr},
      {0, IDC_RESULT, u"本地打印驱动安装成功!", nullptr, nullptr},
      {static_cast<INT32>(kNoUsbPort), IDC_RESULT, u"找不到指定设备!", nullptr, nullptr},
      {kOther, IDC_RESULT, u"本地打印驱动安装失败!", u"错误代码1:%s", u"本地打印驱动安装失败!"}}},
    {C4thPage::NetworkInstall,
     {{static_cast<INT32>(kUnsupportedWindows), IDC_FROM, u"网络打印驱动仅支持Windows XP操作系统!", nullptr, nullptr},
      {0, IDC_FROM, u"网络打印驱动安装成功!", nullptr, nullptr},
      {kOther, IDC_FROM, u"网络打印驱动安装失败!", u"错误代码:%s", u"网络打印驱动安装失败!"}}},
    {C4thPage::ScanInstall,
     {{0, IDC_TO, u"网络扫描驱动安装成功!", nullptr, nullptr},
      {kOther, IDC_TO, u"网络扫描驱动安装失败!", u"错误代码1:%s", u"网络扫描驱动安装失败!"}}},
    {C4thPage::LocalUninstall,
     {{0, IDC_RESULT, u"本地打印驱动卸载成功!", nullptr, nullptr},
      {kOther, IDC_RESULT, u"本地打印驱动卸载失败!", u"错误代码1:%s", u"本地打印驱动卸载失败!"}}},
    {C4thPage::NetworkUninstall,
     {{0, IDC_FROM, u"网络打印驱动卸载成功!", nullptr, nullptr},
      {static_cast<INT32>(ERROR_PRINTER_DRIVER_IN_USE), IDC_FROM, u"网络打印驱动卸载失败!",
       u"一体机驱动正在使用中，无法彻底删除！", u"网络一体驱动卸载失败!"},
      {kOther, IDC_FROM, u"网络打印驱动卸载失败!", u"错误代码:%s", u"网络一体驱动卸载失败!"}}},
    {C4thPage::ScanUninstall,
     {{0, IDC_TO, u"网络扫描驱动卸载成功!", nullptr, nullptr},
      {kOther, IDC_TO, u"网络扫描驱动卸载失败!", u"错误代码1:%s", u"网络扫描驱动卸载失败!"}}},
};

std::u16string WithResult(std::u16string_view text, INT32 result)
{
    // The code is printed as unsigned: 5 turns "错误代码:%s" into "错误代码:5", and -1 would read
    // 4294967295. A text without "%s", such as the one for a driver in use, comes back unchanged.
    std::u16string out(text);
    if (const size_t at = out.find(u"%s"); at != std::u16string::npos)
        out.replace(at, 2, PlvUtf8ToUtf16(std::to_string(static_cast<UINT32>(result))));
    return out;
}

} // namespace

C4thPage::C4thPage() : CWizardPage(IDD_RUN_PAGE, IDC_STEP_INSTALL)
{
    m_results.fill(kNotRun);
}

void C4thPage::DoDataExchange(CDataExchange* dx)
{
    // Run and Attach use these members as plain window handles, so the exchange has to have taken
    // place before the timer fires.
    DDX_Control(dx, IDC_PROGRESS, m_progress);
    DDX_Control(dx, IDC_TO, m_to);
    DDX_Control(dx, IDC_FROM, m_from);
    DDX_Control(dx, IDC_OPERATION, m_status);
    DDX_Control(dx, IDC_RESULT, m_result);
}

BOOL C4thPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    SetPicture(IDC_BACKGROUND, IDB_BACKGROUND);
    Sheet().SetWizardButtons(0);
    EnableWindow(Sheet().GetDlgItem(IDCANCEL), FALSE);
    // The run blocks the window's thread, so it is put off to a timer message instead of being
    // started here, before the page has been shown.
    SetTimer(m_hWnd, kRunTimer, kRunDelayMs, nullptr);
    return TRUE;
}

BOOL C4thPage::OnSetActive()
{
    ShowStepLabels();
    Sheet().SetWizardButtons(0);
    EnableWindow(Sheet().GetDlgItem(IDCANCEL), FALSE);
    return CWizardPage::OnSetActive();
}

BOOL C4thPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message != WM_TIMER) return CWizardPage::OnMessage(message, wParam, lParam, result);
    if (wParam == kRunTimer) {
        // Stopped before the run, not after it: the address dialog pumps messages while it is
        // open, and a timer still ticking would start a second run inside the first.
        KillTimer(m_hWnd, kRunTimer);
        Run();
    }
    result = 0;
    return TRUE;
}

void C4thPage::Progress(int position) const
{
    SendMessageW(m_progress, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void C4thPage::Run()
{
    // Steps that are skipped keep kNotRun, which is how ShowResults tells them from steps that
    // returned 0 for success.
    m_results.fill(kNotRun);
    if (Sheet().Mode != CInstallSheet::Uninstall) RunInstall();
    else RunUninstall();
    ShowWindow(m_progress, SW_HIDE);
    // Comes after the run because the results reuse IDC_FROM and IDC_TO, the labels the drivers
    // hold as their file labels while they work.
    ShowResults();
    m_ran = true;
    Sheet().SetWizardButtons(PSWIZB_NEXT);
}

void C4thPage::RunInstall()
{
    CInstallSheet& sheet = Sheet();
    CSteps steps(sheet.PackageFolder(), m_status, m_from, m_to, m_progress);
    CPrintDriver &usb = steps.usb, &network = steps.network;
    CScanDriver& networkScan = steps.networkScan;
    const auto& selected = sheet.m_page3.m_selected;
    network.SetBothPrintersSelected(selected[0] && selected[1]);

    // A printer that is already there is left alone and its result stays kNotRun, so nothing is
    // reported for it.
    if (selected[0] && usb.IsUsbPrinterInstalled() != 1) {
        m_results[LocalInstall] = static_cast<INT32>(usb.Install(KindUsb));
        if (m_results[LocalInstall] != 0) {
            SetWindowTextW(m_status, u"本地打印驱动安装失败!");
            // This text is not cleared after the roll-back, unlike in the network steps: the
            // LocalInstall row writes its message into the same label. The network rows write
            // elsewhere and would leave it standing.
            SetWindowTextW(m_result, kCleaning);
            Sleep(1000);
            // The roll-back's own return value is dropped, so the code shown to the user is the
            // one that made the installation fail.
            usb.Uninstall(KindUsb);
        }
    }
    Progress(0);
    Progress(0);

    if (selected[1]) {
        // The dialog keeps a reference to DeviceIpAddress and writes the entered fields into it;
        // it is only built here and opens at DoModal.
        CIPAddressDlg address(DeviceIpAddress, network.ProgramFolder(), m_hWnd);
        DeviceIpAddress = {0, 0, 0, 0};
        networkScan.SetFiles(CScanFiles{});
        if (!networkScan.HasNetworkScanProgram()) {
            const std::string dotted = std::to_string(DeviceIpAddress[0]) + "." + std::to_string(DeviceIpAddress[1]) + "." +
                                       std::to_string(DeviceIpAddress[2]) + "." + std::to_string(DeviceIpAddress[3]);
            networkScan.SetDeviceAddress(PlvUtf8ToUtf16(dotted));
            m_results[ScanInstall] = static_cast<INT32>(networkScan.InstallScan(KindNetwork));
            if (m_results[ScanInstall] != 0) {
                SetWindowTextW(m_status, u"网络扫描驱动安装失败!");
                SetWindowTextW(m_result, kCleaning);
                Sleep(1000);
                // The second argument is what page 1 found before anything was changed, not the
                // state after this run.
                networkScan.UninstallScan(KindNetwork, sheet.LocalScanFound);
                SetWindowTextW(m_result, u"");
            }
        }
        Sleep(1000);
        if (!network.IsNetworkPrinterInstalled()) {
            // Opened after the scan step because the dialog pre-fills itself from a device list in
            // the program folder, read as it opens. Cancel in it ends the process, so no test for
            // it follows.
            address.DoModal();
            network.SetPortAddress(DeviceIpAddress[0], DeviceIpAddress[1], DeviceIpAddress[2], DeviceIpAddress[3]);
            m_results[NetworkInstall] = static_cast<INT32>(network.AddTcpIpPort());
            // The driver is installed only once the port exists. A port error is stored as the
            // NetworkInstall result and leads to the same roll-back as a failed driver.
            if (m_results[NetworkInstall] == 0) m_results[NetworkInstall] = static_cast<INT32>(network.Install(KindNetwork));
            if (m_results[NetworkInstall] != 0) {
                SetWindowTextW(m_status, u"网络打印驱动安装失败!");
                SetWindowTextW(m_result, kCleaning);
                Sleep(1000);
                network.Uninstall(KindNetwork);
                SetWindowTextW(m_result, u"");
            }
        }
        Progress(0);
    }
}

void C4thPage::RunUninstall()
{
    CInstallSheet& sheet = Sheet();
    CSteps steps(sheet.PackageFolder(), m_status, m_from, m_to, m_progress);
    CPrintDriver &usb = steps.usb, &network = steps.network;
    CScanDriver &localScan = steps.localScan, &networkScan = steps.networkScan;
    const auto& selected = sheet.m_page3.m_selected;

    // A component that is selected but not present is passed over and stays kNotRun, here and in
    // the network steps below.
    if (selected[0] && usb.IsUsbPrinterInstalled() == 1) m_results[LocalUninstall] = static_cast<INT32>(usb.Uninstall(KindUsb));
    Progress(0);
    Progress(0);
    if (selected[1]) {
        networkScan.SetFiles(CScanFiles{});
        // The local scan driver is looked up at this point, after the USB removal above, and not
        // taken from the flag of page 1.
        if (networkScan.HasNetworkScanProgram())
            m_results[ScanUninstall] =
                static_cast<INT32>(networkScan.UninstallScan(KindNetwork, localScan.HasLocalScanDriver()));
        if (network.IsNetworkPrinterInstalled())
            m_results[NetworkUninstall] = static_cast<INT32>(network.Uninstall(KindNetwork));
        Progress(0);
    }
}

void C4thPage::ShowResults() const
{
    for (const CResultRows& rows : kRows) {
        const INT32 value = m_results[rows.result];
        if (value == kNotRun) continue;
        for (const CRow& row : rows.rows) {
            if (row.value != kOther && row.value != value) continue;
            SetItemText(row.label, row.text);
            // A missing USB device needs advice as well as a message, so the two labels below are
            // filled too. LocalInstall stands first in kRows, so a network or scan result of the
            // same run replaces the advice in its label.
            if (rows.result == LocalInstall && value == static_cast<INT32>(kNoUsbPort)) {
                SetItemText(IDC_FROM, u"请确认一体机通电且USB线正确连接后，重新安装驱动软件，");
                SetItemText(IDC_TO, u"并关闭系统弹出的找到新的硬件向导。");
            }
            if (row.boxText)
                MessageBoxW(m_hWnd, WithResult(row.boxText, value).c_str(), row.boxCaption, MB_ICONWARNING | MB_OK);
            // Without this the kOther row would match as well and replace the specific text.
            break;
        }
    }
}

} // namespace Setup
