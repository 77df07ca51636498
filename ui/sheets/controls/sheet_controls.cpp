#include "ui/sheets/controls/sheet_controls.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"
#include "ui/sheets/about/about_texts.h"

#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/tray_paper_text.h"

#include "platform/errors.h"
#include "platform/windowing/messages.h"

namespace Zqpf {

CActionBitmap_BidiLink::CActionBitmap_BidiLink(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                               const std::string& name)
    : CActionBitmap(owner, data, dialog, name)
{
}

CActionBitmap_BidiLink::~CActionBitmap_BidiLink()
{
    if (m_record) KillTimer(GetControlWindow(), 1);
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
