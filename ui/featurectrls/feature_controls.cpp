#include "ui/featurectrls/feature_controls.h"

#include "ui/featurectrls/basic/basic_controls.h"
#include "ui/featurectrls/binding/binding_controls.h"
#include "ui/featurectrls/booklet/booklet_controls.h"
#include "ui/featurectrls/displays/poster_booklet_controls.h"
#include "ui/featurectrls/headerfooter/header_footer_rows.h"
#include "ui/featurectrls/forms/form_controls.h"
#include "ui/featurectrls/margins/CMargins.h"
#include "ui/featurectrls/margins/margins_controls.h"
#include "ui/featurectrls/paper/paper_controls.h"
#include "ui/featurectrls/poster/CCstPosterChecker.h"
#include "ui/featurectrls/poster/poster_controls.h"
#include "ui/featurectrls/specialpages/sp_summary_controls.h"
#include "ui/featurectrls/watermark/watermark_controls.h"
#include "ui/featurectrls/units/unit_names.h"

#include "ui/controls/display/session_seams.h"
#include "ui/controls/factory/named_controls.h"

#include <memory>

namespace Zqpf {

namespace {

// The margins model as the opening's margin check reads and repairs it.
class CMarginSets final : public IMarginSets
{
public:
    explicit CMarginSets(IDataMgr* data) : m_margins(data) {}
    std::string GetPaperSize(INT key) override { return m_margins.GetPaperSize(key); }
    RECT GetMargins(INT key) override
    {
        RECT margins{};
        m_margins.GetMargins(key, margins);
        return margins;
    }
    void ResetToDefault(INT key) override { m_margins.ResetToDefault(key); }

private:
    CMargins m_margins;
};

template <typename T> std::unique_ptr<CCtrlBase> Make(const CNamedControlRequest& request)
{
    return std::make_unique<T>(request.owner, request.data, request.dialogWindow, request.controlName);
}

// A button takes the layout name of the display that holds it.
std::unique_ptr<CCtrlBase> MakeJobTypeButton(const CNamedControlRequest& request)
{
    return std::make_unique<CButton_JobType>(request.owner, request.data, request.dialogWindow,
                                             request.controlName, request.displayName);
}

constexpr CNamedControlRow kBasicTabRows[] = {
    {"EDT_T013_SpecifyZoomValue", &Make<CEditBox_ApplicationZoom>},
    {"CHK_T013_ApplicationZoom", &Make<CCheckBox_ApplicationZoom>},
    {"CMB_T013_JobType", &Make<CComboBox_JobType>},
    {"SPN_T013_Copies", &Make<CSpinEditBox_Copies>},
    {"SPN_T013_Copies_Orsky", &Make<CSpinEditBox_Copies_Orsky>},
    {"BTN_T013_JobTypeSetup", &MakeJobTypeButton},
};
// The booklet icon's picture stands at the control's own origin.
std::unique_ptr<CCtrlBase> MakeBookletIcon(const CNamedControlRequest& request)
{
    return std::make_unique<CClickIconCtrl_Booklet>(request.owner, request.data, request.dialogWindow,
                                                    request.controlName, 0, 0);
}

constexpr CNamedControlRow kBookletRows[] = {
    {"CMB_T013_Booklet", &Make<CComboBox_Booklet>},
    {"CLI_T013_BOOKLET", &MakeBookletIcon},
    {"CLI_T016_BOOKLET", &MakeBookletIcon},
    {"CMB_T013_DualColorHue", &Make<CIconicComboBox_DualColorHue>},
};
std::unique_ptr<CCtrlBase> MakeCenterMarginInfo(const CNamedControlRequest& request)
{
    return std::make_unique<CStaticText_CenterMarginInfo>(request.owner, request.data, request.dialogWindow,
                                                          request.controlName, request.displayName, 0);
}

constexpr CNamedControlRow kPosterRows[] = {
    {"RBN_D061_PageLayout", &Make<CRadioButtons_PageLayoutKVL>},
    {"CMB_D061_PosterMode", &Make<CIconicComboBox_PosterMode>},
    {"TXT_D061_CenterMarginInfo", &MakeCenterMarginInfo},
    {"SPN_D061_SheetsPerSubsets", &Make<CSpinEditBox_SheetsPerSubsets>},
};
constexpr INT kPosterOrder = 1104;
const CNamedControlGroup kPosterGroup{kPosterOrder, kPosterRows};

constexpr INT kBookletOrder = 1102;
const CNamedControlGroup kBookletGroup{kBookletOrder, kBookletRows};

constexpr INT kBasicTabOrder = 1101;
const CNamedControlGroup kBasicTab{kBasicTabOrder, kBasicTabRows};

std::unique_ptr<CCtrlBase> MakeZoomInfo(const CNamedControlRequest& request)
{
    return std::make_unique<CStaticText_ZoomInfo_AdvancePaperSelection>(
        request.owner, request.data, request.dialogWindow, request.controlName, request.displayName, 0);
}

constexpr CNamedControlRow kPaperRows[] = {
    {"CMB_D007_PaperSize", &Make<CComboBox_PaperSize>},
    {"CMB_T013_PaperSize", &Make<CComboBox_PaperSizeKVL>},
    {"CMB_T013_OutputPaperSize", &Make<CComboBox_PaperSizeKVL>},
    {"EDT_D005_MailboxNumber", &Make<CEditBox_MailBoxNumber>},
    {"EDT_D005_MailboxPassword", &Make<CEditBox_MailboxPassword>},
    {"TXT_D007_ZoomInfo", &MakeZoomInfo},
    {"TXT_T013_PaperSizeZoomInfo", &MakeZoomInfo},
    {"TXT_T016_PaperSizeZoomInfo", &MakeZoomInfo},
    {"TXT_D060_PaperSizeZoomInfo", &MakeZoomInfo},
    {"TXT_D061_PaperSizeZoomInfo", &MakeZoomInfo},
};
constexpr CNamedControlRow kMarginsRows[] = {
    {"SPN_D071_MarginsEntry_Left", &Make<CSpinEditBox_MarginLeft>},
    {"SPN_D071_MarginsEntry_Right", &Make<CSpinEditBox_MarginRight>},
    {"SPN_D071_MarginsEntry_Top", &Make<CSpinEditBox_MarginTop>},
    {"SPN_D071_MarginsEntry_Bottom", &Make<CSpinEditBox_MarginBottom>},
    {"CMB_D071_MarginsPaperSize", &Make<CComboBox_MarginsPaperSize>},
    {"LST_D071_MarginsEntryList", &Make<CListBox_MarginsEntry>},
};
constexpr INT kMarginsOrder = 1105;
const CNamedControlGroup kMarginsGroup{kMarginsOrder, kMarginsRows};

constexpr INT kPaperOrder = 1133;
const CNamedControlGroup kPaper{kPaperOrder, kPaperRows};

} // namespace

void RegisterFeatureControls()
{
    RegisterNamedControls(&kBasicTab);
    RegisterNamedControls(&kPaper);
    RegisterNamedControls(&kMarginsGroup);
    RegisterNamedControls(&kBookletGroup);
    RegisterNamedControls(&kPosterGroup);
    RegisterFontAndHeaderFooterControls();
    RegisterSpecialPagesControls();
    RegisterFormControls();
    RegisterWatermarkControls();
    RegisterBindingControls();
    RegisterUnitAndAddressControls();
    CSessionSeams& seams = EditSessionSeams();
    seams.makeMarginSets = [](IDataMgr* data) -> std::unique_ptr<IMarginSets> {
        return std::make_unique<CMarginSets>(data);
    };
    seams.checkPoster = [](IDataMgr* data, const std::string& feature, const std::string& value) {
        CCstPosterChecker checker(data, nullptr);
        if (checker.CheckChange(feature, value)) checker.ReportConflict(feature, value);
    };
}

} // namespace Zqpf
