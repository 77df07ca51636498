#include "ui/sheets/controls/sheet_controls.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"
#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/featurectrls/address/address_controls.h"
#include "ui/sheets/about/about_texts.h"

#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/tray_paper_text.h"
#include "framework/foundation/strings.h"
#include "framework/settings/user_registry.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/shell_execute.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <iterator>
#include <list>

namespace Zqpf {

namespace {

// The plug-in text that holds the maker's web address.
constexpr UINT kCorporationWebSiteText = 8311;

} // namespace

CActionBitmap_BidiLink::CActionBitmap_BidiLink(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                               const std::string& name)
    : CActionBitmap(owner, data, dialog, name)
{
}

CActionBitmap_BidiLink::~CActionBitmap_BidiLink()
{
    if (m_record) KillTimer(GetControlWindow(), kTimerId);
}

bool CActionBitmap_BidiLink::InitControl(CToolTip* toolTip)
{
    std::string bidi;
    if (!m_record && m_data && SUCCEEDED(m_data->GetOptionString("BiDirectionalCommunication", bidi)) && bidi == "On") {
        m_record = std::make_unique<PrinterUserSubKey>();
        m_record->printer = m_data->GetContext();
        (void)SetTimer(GetControlWindow(), kTimerId, kTimerPeriod, nullptr);
    }
    return CActionBitmap::InitControl(toolTip);
}

LRESULT CActionBitmap_BidiLink::RefreshBeforeFocus(CMsgInfo& message)
{
    const LRESULT refreshed = CActionBitmap::RefreshBeforeFocus(message);
    ShowLink();
    return refreshed;
}

LRESULT CActionBitmap_BidiLink::SyncFromFeature(CMsgInfo& message)
{
    (void)CActionBitmap::SyncFromFeature(message);
    ShowLink();
    return 1;
}

void CActionBitmap_BidiLink::ApplyDisplayState(INT state, HWND window)
{
    CActionBitmap::ApplyDisplayState(m_lastLink == 1 ? state : kDisplayHidden, window);
}

void CActionBitmap_BidiLink::ShowLink()
{
    UpdateDisplayStateDefault();
}

LRESULT CActionBitmap_BidiLink::OnMessage(CMsgInfo& message)
{
    if (message.message == WM_TIMER && m_record) {
        DWORD link = 0;
        if (!GetPrinterUserDword(m_record->printer, m_record->subKey, u"BidiLink", link)) link = 0;
        m_lastLink = link;
        if (m_dialog) PostMessageW(m_dialog, kMsgSettingsChanged, static_cast<WPARAM>(GetControlId()), 0);
    }
    return CActionBitmap::OnMessage(message);
}

bool CActionBitmap_BidiLink::OnClicked(CMsgInfo&)
{
    OpenStatusProgram(m_data);
    return true;
}

LRESULT CActionBitmap_Corporation::RefreshBeforeFocus(CMsgInfo& message)
{
    const LRESULT refreshed = CActionBitmap::RefreshBeforeFocus(message);
    std::list<std::string> values;
    const HWND window = GetControlWindow();
    if (!window || !m_data || FAILED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Bitmap:", values)) ||
        values.size() < 2)
        return refreshed;
    INT id = 0;
    if (!StrToInt(std::next(values.begin())->c_str(), &id) || id <= 0 || id > 0xFFFF) return refreshed;
    const HMODULE library = m_data->FindResourceModule(Utf8ToWString(values.front()), static_cast<WORD>(id), RT_BITMAP);
    const HBITMAP bitmap = LoadBitmapImage(library, id);
    if (!bitmap) return refreshed;
    BITMAP size{};
    if (GetObjectW(bitmap, sizeof(size), &size))
        SetWindowPos(window, nullptr, 0, 0, size.bmWidth, size.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The picture paints the same bitmap from "*Bitmap:" itself.
    DeleteObject(bitmap);
    return refreshed;
}

bool CActionBitmap_Corporation::OnClicked(CMsgInfo&)
{
    (void)OpenCorporationWebSite(m_data);
    return true;
}

LRESULT CButton_ExecuteWebSite::OnCommand(CMsgInfo&)
{
    (void)OpenCorporationWebSite(m_data);
    return 1;
}

bool OpenCorporationWebSite(IDataMgr* data)
{
    std::u16string address;
    if (!data || !data->GetPlugInString(kCorporationWebSiteText, address) || !IsWebAddress(address)) return false;
    const HINSTANCE opened = ShellExecuteW(nullptr, u"open", address.c_str(), u"", u"", SW_SHOW);
    return reinterpret_cast<INT_PTR>(opened) > 32;
}

CBitmapCtrl_CorporationLogo::CBitmapCtrl_CorporationLogo(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                         const std::string& name)
    : CBitmapCtrl(owner, data, dialog, name)
{
    GetAboutCommentText(data, m_comment);
}

CMenuItems_InputBin::CMenuItems_InputBin(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                         const std::string& name, WORD firstId)
    : CMenuItems(owner, data, dialog, name, firstId)
{
    EnumTrayPaperInfo(m_trays, data);
}

namespace {

using CRequest = CNamedControlRequest;

using namespace NamedMakers;

// The paper button refreshes the paper summary of the Paper/Output tab.
std::unique_ptr<CCtrlBase> MakeSelectPaper(const CRequest& r)
{
    return std::make_unique<CButton_SelectPaper>(r.owner, r.data, r.dialogWindow, r.controlName,
                                                 "TAB_T003_PaperOutput", "EDT_T003_PaperSummary", 0);
}

constexpr CNamedControlRow kT003[] = {
    {"BMP_T003_BidiLink", &Make<CActionBitmap_BidiLink>},
    {"BMP_T003_Corporation", &Make<CActionBitmap_Corporation>},
    {"BMP_T003_Favorites", &Make<CBitmapCtrl_Favorites>},
    {"BMP_T003_OutputColor", &Make<CBitmapCtrl_OutputColor>},
    {"BMP_T003_SelectFinishingA", &Make<CBitmapCtrl_FinisherSummaryA>},
    {"BMP_T003_SelectFinishingB", &Make<CBitmapCtrl_FinisherSummaryB>},
    {"BTN_PaperOutputDefaults", &MakeButton<CButton_DefaultPaperOutput>},
    {"BTN_T003_EditSetting", &MakeButton<CButton_OpenEditSetting>},
    {"BTN_T003_LoadSetting", &MakeButton<CButton_OpenLoadSetting>},
    {"BTN_T003_SaveSetting", &MakeButton<CButton_OpenSaveSetting>},
    {"BTN_T003_SelectPaper", &MakeSelectPaper},
    {"CMB_T003_OutputColor", &Make<CComboBox_OutputColor>},
    {"CMB_T003_OutputMethod", &Make<CComboBox_OutputMethod>},
    {"TXT_T003_Favorites", &MakeText<CStaticText_Favorites, 3>},
};
constexpr CNamedControlRow kT013[] = {
    {"BTN_T013_Defaults", &MakeButton<CButton_DefaultPaperOutput>},
};
constexpr CNamedControlRow kC002[] = {
    {"BTN_C002_InputImage", &MakeButton<CButton_BrowseProFile>},
    {"BTN_C002_Pro_BrowseMonitor", &MakeButton<CButton_BrowseProFile>},
    {"CMB_C002_PRO_INPUTIMAGE", &Make<CComboBox_ProFile>},
    {"CMB_C002_PRO_MONITOR", &Make<CComboBox_ProFile>},
    {"RBN_C002_ProFileSettings", &MakeRadio<CRadioButtons_ProFileSettings>},
};
constexpr CNamedControlRow kD010[] = {
    {"TXT_D010_MixPageSize", &MakeText<CStaticText_MixPageSize, 3>},
};
constexpr CNamedControlRow kD029[] = {
    {"BMP_D029_CORPORATELOGO", &Make<CBitmapCtrl_CorporationLogo>},
    {"BTN_D029_ExecuteWebSite", &MakeButton<CButton_ExecuteWebSite>},
    {"TXT_D029_AboutModelName", &MakeText<CStaticText_VersionInfo, 0>},
    {"TXT_D029_CommentInfo", &MakeText<CStaticText_VersionInfo, 0>},
    {"TXT_D029_CopyRightInfo", &MakeText<CStaticText_VersionInfo, 0>},
    {"TXT_D029_LogEnabler", &MakeText<CStaticText_VersionInfo, 0>},
    {"TXT_D029_VersionInfo", &MakeText<CStaticText_VersionInfo, 0>},
};

const CNamedControlGroup kGroupT003{NamedGroupOfTab(3), kT003};
const CNamedControlGroup kGroupT013{NamedGroupOfTab(13), kT013};
const CNamedControlGroup kGroupC002{NamedGroupOfPage(2), kC002};
const CNamedControlGroup kGroupD010{NamedGroupOfDialog(10), kD010};
const CNamedControlGroup kGroupD029{NamedGroupOfDialog(29), kD029};

constexpr const CNamedControlGroup* kGroups[] = {
    &kGroupT003, &kGroupT013, &kGroupC002, &kGroupD010, &kGroupD029,
};

} // namespace

void RegisterSheetControls()
{
    for (const CNamedControlGroup* group : kGroups) RegisterNamedControls(group);
    (void)RegisterMenuEntryClass("CMenuAction_MixedSizeSettings", &MakeEntry<CMenuAction_MixedSizeSettings>);
    (void)RegisterMenuEntryClass("CMenuAction_SeparatorsCovers", &MakeEntry<CMenuAction_SeparatorsCovers>);
    (void)RegisterMenuEntryClass("CMenuAction_TransparencySeparators",
                                 &MakeEntry<CMenuAction_TransparencySeparators>);
    (void)RegisterMenuEntryClass("CMenuItems_InputBin", &MakeEntry<CMenuItems_InputBin>);
    (void)RegisterMenuEntryClass("CMenuItems_PaperSize", &MakeEntry<CMenuItems_PaperSize>);
}

} // namespace Zqpf
