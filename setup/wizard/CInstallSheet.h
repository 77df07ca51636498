#pragma once
// The installer's wizard: five pages over the program's dialogs 106 to 111 (welcome, choice of
// adding or removing, the components, the run, the end), with the detection flags of what the
// machine holds and the mode the user chose.
//
// The pages reach the sheet that holds them; every page paints its four step labels over the
// artwork in a bold font, the current step white, the others grey. Every step runs on the one
// user-interface thread: the waits that pump messages keep the window painting, the plain ones
// freeze it.
//
// The package folder, from which every step takes its files (the manual included), is the
// folder of the running program unless the caller names another: never the current directory.

#include "platform/dialogs/dialog_classes.h"
#include "platform/gdi.h"
#include "platform/types.h"

#include <array>
#include <string>

namespace Setup {

class CInstallSheet;

// Where the wizard stands: a step of the four labels.
class CWizardPage : public CPropertyPage
{
public:
    CWizardPage(UINT templateId, int currentStep);
    CInstallSheet& Sheet() const;

protected:
    // The step labels' font and texts, hidden and shown again to repaint over the artwork.
    void ShowStepLabels() const;
    void SetItemText(int id, const char16_t* text) const;
    void ShowItem(int id, bool shown) const;
    void EnableItem(int id, bool enabled) const;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT kind) override;
    // The artwork of the static `id` (from the program's bitmaps).
    void SetPicture(int id, int bitmap) const;
    int m_currentStep;
};

class C1stPage : public CWizardPage
{
public:
    C1stPage();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
};

class C2ndPage : public CWizardPage
{
public:
    C2ndPage();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

    std::u16string m_description;
};

class C3rdPage : public CWizardPage
{
public:
    C3rdPage();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

    // The selections of 1025 (local USB printer), 1026 (network), 1027 (local scan), 1028
    // (network scan).
    std::array<int, 4> m_selected{};
    std::u16string m_description;

private:
    // Re-enumerates the device tree from its root, as a user's "scan for hardware changes".
    static void Reenumerate();
    // The warning of a missing device; the wizard stays on this page.
    LRESULT StayForMissingDevice();
    LRESULT Stay();
};

class C4thPage : public CWizardPage
{
public:
    // The run's timer: one shot, 100 ms after the page is made.
    static constexpr UINT_PTR kRunTimer = 0;
    static constexpr UINT kRunDelayMs = 100;
    static constexpr INT32 kNotRun = -1;

    enum EResult
    {
        LocalInstall,
        NetworkInstall,
        ScanInstall,
        LocalUninstall,
        NetworkUninstall,
        ScanUninstall,
        ResultCount
    };

    C4thPage();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // The steps' results after the run (kNotRun for a step that did not run).
    const std::array<INT32, ResultCount>& Results() const { return m_results; }
    bool HasRun() const { return m_ran; }

    // The network device's address in dotted order, which the address dialog fills.
    std::array<BYTE, 4> DeviceIpAddress{};

private:
    void Run();
    void RunInstall();
    void RunUninstall();
    void ShowResults() const;
    void Progress(int position) const;

    HWND m_progress = nullptr;
    HWND m_to = nullptr;
    HWND m_from = nullptr;
    HWND m_status = nullptr;
    HWND m_result = nullptr;
    std::array<INT32, ResultCount> m_results{};
    bool m_ran = false;
};

class C5thPage : public CWizardPage
{
public:
    C5thPage();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

    int m_restart = 0;
};

class CInstallSheet : public CPropertySheet
{
public:
    enum EMode : UINT32
    {
        Undecided = 0,
        Install = 1,
        Uninstall = 2,
    };

    // `packageFolder`: a Windows path; empty for the running program's folder.
    explicit CInstallSheet(std::u16string packageFolder = {});
    ~CInstallSheet() override;

    BOOL OnInitDialog() override;

    INT32 NetworkScanFound = 0;
    INT32 LocalScanFound = 0;
    INT32 NetworkPrinterFound = 0;
    INT32 UsbPrinterFound = 0;
    C1stPage m_page1;
    C2ndPage m_page2;
    C3rdPage m_page3;
    C4thPage m_page4;
    C5thPage m_page5;
    UINT32 Mode = Undecided;

    const std::u16string& PackageFolder() const { return m_packageFolder; }
    // The step labels' bold font and the white brush of the pages, made once.
    HFONT StepFont();
    HBRUSH WhiteBrush();

private:
    std::u16string m_packageFolder;
    HFONT m_stepFont = nullptr;
    HBRUSH m_whiteBrush = nullptr;
};

// The texts of the wizard that more than one place shows.
inline constexpr char16_t kSheetTitle[] = u"RX7300LV一体机驱动安装程序";
inline constexpr char16_t kDeviceMissing[] =
    u"未找到RX7300LV一体机！请确认一体机通电且USB线正确连接后，重新安装驱动软件，并关闭系统弹出的找到新的硬件向导。";

} // namespace Setup
