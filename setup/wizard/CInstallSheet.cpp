// The installer's wizard sheet and its pages 1, 2, 3 and 5 (setup/wizard/CInstallSheet.h); page 4
// is in C4thPage.cpp.

#include "setup/wizard/CInstallSheet.h"

#include "setup/driver/CPrintDriver.h"
#include "setup/scan/CScanDriver.h"
#include "setup/services/service_control.h"
#include "setup/wizard/wizard_ids.h"

#include "platform/controls/controls.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/security.h"
#include "platform/setupapi.h"
#include "platform/shell_execute.h"
#include "platform/shutdown.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace Setup {

namespace {

// Leads the user from detection to restart through a sheet that owns its five pages and the state
// they share. Page 1 looks for installed components and sets Mode when the answer is clear, page 2
// asks for it otherwise, page 3 collects the components in m_selected and checks that a needed
// device is connected, and page 5 offers the manual and a restart. Pages are skipped or kept by
// selecting a neighbouring page and returning 0, after which the default Next or Back moves one
// page on from there. Page indexes start at 0, so index 1 is page 2.
constexpr int kStepLabels[] = {IDC_STEP_WELCOME, IDC_STEP_CHOOSE, IDC_STEP_INSTALL, IDC_STEP_FINISH};
constexpr const char16_t* kStepTexts[] = {u"  1.欢迎", u"  2.选择驱动", u"  3.安装", u"  4.完成"};

// This table and the two below share the index of kOptionBoxes and m_selected: 0 local, 1 network,
// 2 local scan, 3 network scan. An entry moved in one has to be moved in all of them.
constexpr const char16_t* kInstallTexts[] = {u"安装本地驱动(USB)", u"安装网络驱动(以太网)", u"安装本地扫描驱动",
                                             u"安装网络扫描驱动"};
constexpr const char16_t* kUninstallTexts[] = {u"卸载本地驱动(USB)", u"卸载网络驱动(以太网)", u"卸载本地扫描驱动",
                                               u"卸载网络扫描驱动"};
constexpr const char16_t* kDescriptions[] = {u"本地驱动提供本地打印、本地扫描支持。\n\n",
                                             u"网络驱动提供网络打印、网络扫描支持。\n\n",
                                             u"本地扫描驱动提供本地扫描支持。\n\n", u"网络扫描驱动提供网络扫描支持。\n\n"};
constexpr int kOptionBoxes[] = {IDC_LOCAL, IDC_NETWORK, IDC_LOCAL_SCAN, IDC_NETWORK_SCAN};

// The system's wizard that a newly met device opens, which the installer closes.
constexpr char16_t kNewHardwareWizard[] = u"找到新的硬件向导";

} // namespace

// --- CWizardPage ---------------------------------------------------------------------------------

CWizardPage::CWizardPage(UINT templateId, int currentStep) : CPropertyPage(templateId), m_currentStep(currentStep) {}

CInstallSheet& CWizardPage::Sheet() const
{
    // The cast is unchecked: a wizard page may only be added to a CInstallSheet, and this must not
    // be called before that has happened.
    return *static_cast<CInstallSheet*>(GetSheet());
}

void CWizardPage::SetItemText(int id, const char16_t* text) const
{
    SetDlgItemTextW(m_hWnd, id, text);
}

void CWizardPage::ShowItem(int id, bool shown) const
{
    ShowWindow(GetDlgItem(id), shown ? SW_SHOW : SW_HIDE);
}

void CWizardPage::EnableItem(int id, bool enabled) const
{
    EnableWindow(GetDlgItem(id), enabled ? TRUE : FALSE);
}

void CWizardPage::SetPicture(int id, int bitmap) const
{
    // The bitmap comes from the program's own resources; if it cannot be loaded, the control is
    // left as it is. The control goes on using the handle, so it is not deleted here.
    if (const HBITMAP picture = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<WORD>(bitmap))))
        SendDlgItemMessageW(m_hWnd, id, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
}

void CWizardPage::ShowStepLabels() const
{
    const HFONT font = Sheet().StepFont();
    for (size_t i = 0; i < std::size(kStepLabels); ++i) {
        const HWND label = GetDlgItem(kStepLabels[i]);
        // No redraw is asked for with the font, since hiding and showing the label below repaints
        // it anyway.
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SetWindowTextW(label, kStepTexts[i]);
        // The labels are drawn transparently with no background brush, so new text would land on
        // top of the old. Hiding a label makes the page repaint the area beneath it first.
        ShowWindow(label, SW_HIDE);
        ShowWindow(label, SW_SHOW);
    }
}

HBRUSH CWizardPage::OnCtlColor(HDC dc, HWND control, UINT kind)
{
    // The step labels are handled before the general case because they lie on the background
    // picture: a null brush lets it show through, where the white brush would cover it. The
    // current step is white, the others grey.
    if (kind == CTLCOLOR_STATIC) {
        const int id = GetDlgCtrlID(control);
        for (int label : kStepLabels) {
            if (id != label) continue;
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, id == m_currentStep ? RGB(255, 255, 255) : RGB(195, 195, 195));
            return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        }
    }
    if (kind == CTLCOLOR_STATIC || kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX || kind == CTLCOLOR_DLG) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        // The sheet owns this brush and reuses it for later calls, so whoever receives it must not
        // delete it.
        return Sheet().WhiteBrush();
    }
    return nullptr;
}

// --- page 1: welcome and detection ---------------------------------------------------------------

C1stPage::C1stPage() : CWizardPage(IDD_WELCOME_PAGE, IDC_STEP_WELCOME) {}

BOOL C1stPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    SetPicture(IDC_BACKGROUND, IDB_WELCOME);
    ShowStepLabels();
    return TRUE;
}

BOOL C1stPage::OnSetActive()
{
    Sheet().SetWizardButtons(PSWIZB_NEXT);
    return CWizardPage::OnSetActive();
}

// Detects what is installed and decides whether page 2 is needed. Something on both the local and
// the network side means removal, nothing at all means installation, and both skip page 2. With
// one side only, say just the USB printer, either choice makes sense, so Mode is left alone and
// page 2 comes up.
LRESULT C1stPage::OnWizardNext()
{
    CInstallSheet& sheet = Sheet();
    CPrintDriver usb(sheet.PackageFolder());
    usb.LoadFileSet(KindUsb);
    CPrintDriver network(sheet.PackageFolder());
    network.LoadFileSet(KindNetwork);
    CScanDriver localScan(sheet.PackageFolder());
    CScanDriver networkScan(sheet.PackageFolder());
    CScanFiles files;
    files.program = u"ZORV_WB_K7_Scan.exe";
    networkScan.SetFiles(files);

    // Windows answers printer queries through the Spooler service, so it is started before the
    // printers are looked up.
    StartServiceWait(u"Spooler");
    // The findings are stored as 0 or 1 because later code compares them with 1. Page 3 uses them
    // to enable its boxes, and page 4 passes LocalScanFound to the scan roll-back.
    sheet.UsbPrinterFound = usb.IsUsbPrinterInstalled() == 1 ? 1 : 0;
    sheet.LocalScanFound = localScan.HasLocalScanDriver() ? 1 : 0;
    sheet.NetworkPrinterFound = network.IsNetworkPrinterInstalled() ? 1 : 0;
    sheet.NetworkScanFound = networkScan.HasNetworkScanProgram() ? 1 : 0;
    MessageBoxW(m_hWnd, u"为确保您的一体机驱动可正常安装，请关闭杀毒软件。", u"安全通知", MB_ICONWARNING | MB_OK);

    const bool local = sheet.UsbPrinterFound == 1 || sheet.LocalScanFound == 1;
    const bool remote = sheet.NetworkPrinterFound == 1 || sheet.NetworkScanFound == 1;
    const bool nothing = !sheet.UsbPrinterFound && !sheet.LocalScanFound && !sheet.NetworkPrinterFound &&
                         !sheet.NetworkScanFound;
    if (local && remote) {
        sheet.Mode = CInstallSheet::Uninstall;
        // Selects page 2, from which the default Next goes on to page 3.
        sheet.SetActivePage(1);
    } else if (nothing) {
        sheet.Mode = CInstallSheet::Install;
        sheet.SetActivePage(1);
    }
    // From the page selected, the default Next goes on: past page 2 when it was skipped.
    return 0;
}

// --- page 2: add or remove -----------------------------------------------------------------------

C2ndPage::C2ndPage() : CWizardPage(IDD_CHOICE_PAGE, IDC_STEP_CHOOSE) {}

BOOL C2ndPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    SetPicture(IDC_BACKGROUND, IDB_BACKGROUND);
    return TRUE;
}

BOOL C2ndPage::OnSetActive()
{
    ShowStepLabels();
    // With no choice made yet, Next stays disabled until a button is clicked. When the user comes
    // back from page 3, Mode is set and the buttons that page enabled are kept.
    if (Sheet().Mode == CInstallSheet::Undecided) {
        Sheet().SetWizardButtons(PSWIZB_BACK);
        SetItemText(IDC_ADD, u"添加");
        SetItemText(IDC_REMOVE, u"卸载");
        SetItemText(IDC_DESCRIPTION_GROUP, u"描述");
    }
    return CWizardPage::OnSetActive();
}

BOOL C2ndPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if ((id != IDC_ADD && id != IDC_REMOVE) || HIWORD(wParam) != BN_CLICKED) return CWizardPage::OnCommand(wParam, lParam);
    // Clears every button in the id range and checks the clicked one, so no other control's id may
    // lie between IDC_ADD and IDC_REMOVE.
    CheckRadioButton(m_hWnd, IDC_ADD, IDC_REMOVE, id);
    Sheet().Mode = id == IDC_ADD ? CInstallSheet::Install : CInstallSheet::Uninstall;
    m_description = id == IDC_ADD ? u"添加驱动。\n\n" : u"卸载驱动。\n\n";
    // Copies m_description to the page through DoDataExchange; without it the new text would stay
    // in the member.
    UpdateData(FALSE);
    Sheet().SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

void C2ndPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_DESCRIPTION, m_description);
}

// --- page 3: the components ----------------------------------------------------------------------

C3rdPage::C3rdPage() : CWizardPage(IDD_OPTIONS_PAGE, IDC_STEP_CHOOSE) {}

BOOL C3rdPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    SetPicture(IDC_BACKGROUND, IDB_BACKGROUND);
    SetPicture(IDC_SIDE_PICTURE, IDB_SIDE);
    return TRUE;
}

BOOL C3rdPage::OnSetActive()
{
    ShowStepLabels();
    CInstallSheet& sheet = Sheet();
    sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    // All boxes are enabled first because Mode may have changed since the last visit, and a box
    // disabled for installation may be needed for removal.
    for (int box : kOptionBoxes) EnableItem(box, true);
    SetItemText(IDC_NOTE, u"");
    // One component is enough for a side to count as present: with the USB printer found but no
    // local scan driver, IDC_LOCAL is disabled for installation and enabled for removal.
    const bool local = sheet.UsbPrinterFound || sheet.LocalScanFound;
    const bool remote = sheet.NetworkPrinterFound || sheet.NetworkScanFound;
    const bool uninstall = sheet.Mode == CInstallSheet::Uninstall;
    for (size_t i = 0; i < std::size(kOptionBoxes); ++i)
        SetItemText(kOptionBoxes[i], uninstall ? kUninstallTexts[i] : kInstallTexts[i]);
    SetItemText(IDC_OPERATION, u"选择操作");
    SetItemText(IDC_DESCRIPTION_GROUP, u"驱动描述");
    if (sheet.Mode == CInstallSheet::Install) {
        // What is there already cannot be installed again.
        if (local) EnableItem(IDC_LOCAL, false);
        if (remote) EnableItem(IDC_NETWORK, false);
    } else if (uninstall) {
        // What is not there cannot be removed.
        if (!local) EnableItem(IDC_LOCAL, false);
        if (!remote) EnableItem(IDC_NETWORK, false);
    }
    return CWizardPage::OnSetActive();
}

BOOL C3rdPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id < IDC_LOCAL || id > IDC_NETWORK_SCAN || HIWORD(wParam) != BN_CLICKED)
        return CWizardPage::OnCommand(wParam, lParam);
    // The four box ids must be consecutive and in the order of kOptionBoxes, since the offset from
    // IDC_LOCAL is the index: IDC_LOCAL itself gives 0.
    int& selected = m_selected[static_cast<size_t>(id - IDC_LOCAL)];
    // The member is toggled and then written back to the box by UpdateData, so m_selected decides
    // what is checked and not the control.
    selected = selected ? 0 : 1;
    m_description.clear();
    // The description is rebuilt from nothing on each click; with entries 0 and 1 selected it
    // holds the local paragraph followed by the network one.
    for (size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i]) m_description += kDescriptions[i];
    UpdateData(FALSE);
    return TRUE;
}

void C3rdPage::DoDataExchange(CDataExchange* dx)
{
    for (size_t i = 0; i < m_selected.size(); ++i) DDX_Check(dx, kOptionBoxes[i], m_selected[i]);
    DDX_Text(dx, IDC_DESCRIPTION, m_description);
}

LRESULT C3rdPage::OnWizardBack()
{
    const CInstallSheet& sheet = Sheet();
    const bool all = sheet.UsbPrinterFound == 1 && sheet.NetworkPrinterFound == 1 && sheet.LocalScanFound == 1 &&
                     sheet.NetworkScanFound == 1;
    const bool none = !sheet.UsbPrinterFound && !sheet.NetworkPrinterFound && !sheet.LocalScanFound &&
                      !sheet.NetworkScanFound;
    // Page 2 was skipped on the way here: back to page 1, else to page 2.
    Sheet().SetActivePage(all || none ? 1 : 2);
    // The default Back then moves one page down from the page selected above: from index 1 to page
    // 1, from index 2 to page 2.
    return 0;
}

void C3rdPage::Reenumerate()
{
    DEVINST root = 0;
    // A null device id stands for the root of the device tree, so the whole machine is searched
    // for new hardware. Failure is not reported; the callers wait and look for the device again.
    if (CM_Locate_DevNodeW(&root, nullptr, CM_LOCATE_DEVNODE_CANCELREMOVE) == CR_SUCCESS) CM_Reenumerate_DevNode(root, 0);
}

LRESULT C3rdPage::Stay()
{
    // Page 2 selected, the default Next shows this page again, whose activation restores the
    // buttons.
    Sheet().SetActivePage(1);
    return 0;
}

LRESULT C3rdPage::StayForMissingDevice()
{
    MessageBoxW(m_hWnd, kDeviceMissing, u"RX7300LV一体机驱动安装", MB_ICONWARNING | MB_OK);
    // The detour through page 2 also clears the note about updating hardware, because activating
    // this page empties IDC_NOTE.
    return Stay();
}

LRESULT C3rdPage::OnWizardNext()
{
    CInstallSheet& sheet = Sheet();
    // The buttons are off during the checks, which can take many seconds. The ways that stay on
    // this page go through Stay, whose reactivation sets Back and Next again.
    sheet.SetWizardButtons(0);
    EnableWindow(sheet.GetDlgItem(IDCANCEL), FALSE);
    if (!m_selected[0] && !m_selected[1] && !m_selected[2] && !m_selected[3]) {
        MessageBoxW(m_hWnd, u"未选择任何操作！请选择安装/卸载驱动选项", u"RX7300LV Setup", MB_ICONWARNING | MB_OK);
        return Stay();
    }
    // Removal needs no connected device, so the checks below are made for installation only.
    if (sheet.Mode == CInstallSheet::Install) {
        CPrintDriver usb(sheet.PackageFolder());
        usb.DetectOsCode();
        // When local scanning is chosen, the scan device is what is looked for, and the USB port
        // is not checked even if entry 0 is selected too.
        if (m_selected[2]) {
            CScanDriver scan(sheet.PackageFolder());
            if (!scan.IsScanDevicePresent()) {
                SetItemText(IDC_NOTE, u"正在更新硬件信息!");
                // A device that was just plugged in may not be known yet, so the hardware is
                // searched again and given 14 seconds in two waits before the second and last
                // look.
                Reenumerate();
                WaitPumping(7000);
                WaitPumping(7000);
                if (!scan.IsScanDevicePresent()) return StayForMissingDevice();
                SetItemText(IDC_NOTE, u"");
            }
        } else if (m_selected[0] && usb.FindUsbPort() == kNoUsbPort) {
            SetItemText(IDC_NOTE, u"正在更新硬件信息!");
            Reenumerate();
            Sleep(5000);
            Sleep(5000);
            // The window is found by its exact title, so on a system that words it differently
            // nothing is closed and the wait below is skipped.
            if (const HWND found = FindWindowW(nullptr, kNewHardwareWizard)) {
                // Posting does not wait for the other program, which is why three seconds follow
                // before the port is looked up again.
                PostMessageW(found, WM_CLOSE, 0, 0);
                WaitPumping(3000);
            }
            if (usb.FindUsbPort() == kNoUsbPort) return StayForMissingDevice();
            SetItemText(IDC_NOTE, u"");
        }
    }
    // Reached when the checks passed or none was needed; the default Next opens page 4, which
    // starts the run.
    return 0;
}

// --- page 5: the end -----------------------------------------------------------------------------

C5thPage::C5thPage() : CWizardPage(IDD_FINISH_PAGE, IDC_STEP_FINISH) {}

BOOL C5thPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    SetPicture(IDC_BACKGROUND, IDB_BACKGROUND);
    return TRUE;
}

BOOL C5thPage::OnSetActive()
{
    ShowStepLabels();
    CInstallSheet& sheet = Sheet();
    sheet.SetWizardButtons(PSWIZB_FINISH);
    // The work is done by now and there is nothing left to cancel, so the button is hidden, not
    // just disabled.
    ShowWindow(sheet.GetDlgItem(IDCANCEL), SW_HIDE);
    SetItemText(IDC_RESTART, u"立即重新启动计算机");
    SetWindowTextW(sheet.GetDlgItem(ID_WIZFINISH), u"完成");
    return CWizardPage::OnSetActive();
}

void C5thPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_RESTART, m_restart);
}

BOOL C5thPage::OnWizardFinish()
{
    // Reads the restart box into m_restart, which otherwise still holds the value of the last
    // exchange.
    UpdateData(TRUE);
    if (!m_restart) return TRUE;
    HANDLE token = nullptr;
    // Windows restarts only for a process whose token has the shutdown privilege enabled, and that
    // is normally off even when the user holds it. The steps below switch it on for this process.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return FALSE;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const BOOL looked = LookupPrivilegeValueW(nullptr, u"SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    // Cleared so that the error read below cannot be left over from an earlier call.
    SetLastError(ERROR_SUCCESS);
    const BOOL adjusted = looked && AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    // Read before CloseHandle, which could overwrite it.
    const DWORD error = GetLastError();
    CloseHandle(token);
    // AdjustTokenPrivileges succeeds without granting a privilege the token lacks: its last
    // error tells.
    if (!adjusted || error != ERROR_SUCCESS) return FALSE;
    // EWX_FORCE closes running programs without letting them hold up the restart, so unsaved work
    // in them is lost. Success means that the restart has begun, not that it is complete.
    return ExitWindowsEx(EWX_REBOOT | EWX_FORCE, SHTDN_REASON_MAJOR_HARDWARE) ? TRUE : FALSE;
}

BOOL C5thPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) != IDC_MANUAL) return CWizardPage::OnCommand(wParam, lParam);
    // The manual of the package, never of the current directory.
    const std::u16string manual = Sheet().PackageFolder() + u"\\print\\RX7300LV_使用说明书.pdf";
    // Opens the manual in the program registered for PDF files. The result is ignored, so a
    // missing file or viewer does not disturb the wizard.
    ShellExecuteW(m_hWnd, u"open", manual.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return TRUE;
}

// --- the sheet -----------------------------------------------------------------------------------

CInstallSheet::CInstallSheet(std::u16string packageFolder)
    : CPropertySheet(kSheetTitle, nullptr, 0), m_packageFolder(CPrintDriver(std::move(packageFolder)).PackageFolder())
{
    // The order of these calls fixes the indexes that SetActivePage is given elsewhere, so a page
    // inserted here shifts those after it. The pages are members of the sheet and live as long as
    // it does.
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
    AddPage(&m_page4);
    AddPage(&m_page5);
}

CInstallSheet::~CInstallSheet()
{
    // Both objects are created on first use and may never have been needed, hence the tests.
    if (m_stepFont) DeleteObject(m_stepFont);
    if (m_whiteBrush) DeleteObject(m_whiteBrush);
}

BOOL CInstallSheet::OnInitDialog()
{
    ShowWindow(GetDlgItem(IDHELP), SW_HIDE);
    return TRUE;
}

HFONT CInstallSheet::StepFont()
{
    // Created once and shared by the step labels of the pages, which keep using the handle, so it
    // has to live until the sheet is destroyed. If creation fails, the next call tries again.
    if (!m_stepFont)
        m_stepFont = CreateFontW(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, FF_SWISS, nullptr);
    return m_stepFont;
}

HBRUSH CInstallSheet::WhiteBrush()
{
    // Kept for the life of the sheet because OnCtlColor hands it out on each repaint; a new brush
    // per call would pile up GDI objects.
    if (!m_whiteBrush) m_whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
    return m_whiteBrush;
}

} // namespace Setup
