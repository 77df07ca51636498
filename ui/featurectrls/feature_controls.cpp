/*
 * Connects control names from the dialog descriptions with the classes that implement them, and
 * plugs margin and poster checks into the session. Each table pairs names with maker functions, a
 * group ties a table to one tab, page or dialog, and kGroups gathers the groups for
 * RegisterFeatureControls. That function also calls the registration functions of other control
 * families and then fills in two session hooks. A control added here needs a row in the table of
 * its place; a new place needs a table, a group and an entry in kGroups.
 */
#include "ui/featurectrls/feature_controls.h"

#include "ui/featurectrls/basic/basic_controls.h"
#include "ui/featurectrls/binding/binding_controls.h"
#include "ui/featurectrls/booklet/booklet_controls.h"
#include "ui/featurectrls/displays/poster_booklet_controls.h"
#include "ui/featurectrls/forms/form_controls.h"
#include "ui/featurectrls/graphics/CBitmapCtrl_ImageSettingsPreview.h"
#include "ui/featurectrls/graphics/CBitmapCtrl_Indicator.h"
#include "ui/featurectrls/graphics/graphics_tab_controls.h"
#include "ui/featurectrls/graphics/image_type_controls.h"
#include "ui/featurectrls/headerfooter/header_footer_rows.h"
#include "ui/featurectrls/margins/CMargins.h"
#include "ui/featurectrls/margins/margins_controls.h"
#include "ui/featurectrls/paper/paper_controls.h"
#include "ui/featurectrls/poster/CCstPosterChecker.h"
#include "ui/featurectrls/poster/poster_controls.h"
#include "ui/featurectrls/previews/CFinishingBitmap.h"
#include "ui/featurectrls/specialpages/sp_summary_controls.h"
#include "ui/featurectrls/units/unit_names.h"
#include "ui/featurectrls/watermark/watermark_controls.h"

#include "ui/controls/display/session_seams.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"

#include <memory>

namespace Zqpf {

namespace {

// The margins model as the opening's margin check reads and repairs it.
class CMarginSets final : public IMarginSets
{
public:
    // The adapter builds its own CMargins over the data manager's pointer, so that manager must
    // outlive the adapter.
    explicit CMarginSets(IDataMgr* data) : m_margins(data) {}
    std::string GetPaperSize(INT key) override { return m_margins.GetPaperSize(key); }
    // Turns the output parameter of CMargins into a return value. The rectangle starts zeroed, so
    // it is never returned uninitialised, even if the call writes nothing.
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

using namespace NamedMakers;

// The booklet icon's picture stands 8 pixels in from the control's corner.
std::unique_ptr<CCtrlBase> MakeBookletIcon(const CNamedControlRequest& request)
{
    // A separate maker is needed because the two offsets are constructor arguments that a request
    // does not carry. Its signature is that of a table entry, so kT013 and kT016 can point to it
    // directly.
    return std::make_unique<CClickIconCtrl_Booklet>(request.owner, request.data, request.dialogWindow,
                                                    request.controlName, 8, 8);
}

// The rows of the feature controls, in the group of each tab, tab page or dialog that lists them.
constexpr CNamedControlRow kT005[] = {
    {"BMP_T005_Brightness", &Make<CBitmapCtrl_Lightness>},
    {"CHK_T005_TonerSave", &Make<CCheckBox_TonerSave>},
    {"CMB_T005_TonerSave", &Make<CComboBox_TonerSave>},
    {"EDT_T005_AppZoomValue", &Make<CEditBox_AppZoomValue>},
    {"SLD_T005_AppZoomValue", &Make<CSliderCtrl_AppZoomValue>},
};
// Both colour correction lists share one class, so a change to CListBox_GraphicsMode reaches both.
constexpr CNamedControlRow kT009[] = {
    {"BMP_T009_Brightness", &Make<CBitmapCtrl_Lightness>},
    {"BMP_T009_ImageTypePreview", &Make<CBitmapCtrl_ImageTypePreview>},
    {"LST_T009_CMYKColorCorrection", &Make<CListBox_GraphicsMode>},
    {"LST_T009_RGBColorCorrection", &Make<CListBox_GraphicsMode>},
};
// Button rows use MakeButton and static text rows use MakeText, here and in the other tables; the
// remaining rows use Make, apart from the booklet icon.
constexpr CNamedControlRow kT011[] = {
    {"BMP_T011_ImageTypePreview", &Make<CBitmapCtrl_ImageTypePreview>},
    {"BTN_T011_Defaults", &MakeButton<CButton_DefaultColor>},
};
// Rows stand in name order in this table as in the others; put a new one in its place. The two
// paper size boxes share a class, so it has to work under either name.
constexpr CNamedControlRow kT013[] = {
    {"BMP_T013_FinishingBitmap", &Make<CFinishingBitmap>},
    {"BTN_T013_JobTypeSetup", &MakeButton<CButton_JobType>},
    {"CHK_T013_ApplicationZoom", &Make<CCheckBox_ApplicationZoom>},
    {"CLI_T013_BOOKLET", &MakeBookletIcon},
    {"CMB_T013_Booklet", &Make<CComboBox_Booklet>},
    {"CMB_T013_DualColorHue", &Make<CIconicComboBox_DualColorHue>},
    {"CMB_T013_JobType", &Make<CComboBox_JobType>},
    {"CMB_T013_OutputPaperSize", &Make<CComboBox_PaperSizeKVL>},
    {"CMB_T013_PaperSize", &Make<CComboBox_PaperSizeKVL>},
    {"EDT_T013_SpecifyZoomValue", &Make<CEditBox_ApplicationZoom>},
    {"SPN_T013_Copies", &Make<CSpinEditBox_Copies>},
    {"SPN_T013_Copies_Orsky", &Make<CSpinEditBox_Copies_Orsky>},
    {"TXT_T013_PaperSizeZoomInfo", &MakeText<CStaticText_ZoomInfo_AdvancePaperSelection, 0>},
};
// The finishing bitmap, booklet icon and zoom information use the same makers as in kT013, so
// changes to those classes show on both tabs.
constexpr CNamedControlRow kT016[] = {
    {"BMP_T016_FinishingBitmap", &Make<CFinishingBitmap>},
    {"CLI_T016_BOOKLET", &MakeBookletIcon},
    {"TXT_T016_OutputBin", &MakeText<CStaticText_OutputBin, 0>},
    {"TXT_T016_PaperSizeZoomInfo", &MakeText<CStaticText_ZoomInfo_AdvancePaperSelection, 0>},
};
// CBitmapCtrl_Lightness also serves contrast here, and CSpinEditBox_Density serves contrast,
// lightness and saturation. Neither class may assume from its own name which setting it is bound
// to.
constexpr CNamedControlRow kT017[] = {
    {"BMP_T017_Contrast", &Make<CBitmapCtrl_Lightness>},
    {"BMP_T017_ImageSettingsPreview", &Make<CBitmapCtrl_ImageSettingsPreview>},
    {"BMP_T017_Lightness", &Make<CBitmapCtrl_Lightness>},
    {"LST_T017_DualColorHue", &Make<CListBox_DualColorHue>},
    {"LST_T017_ImageType", &Make<CListBox_ImageType>},
    {"SPN_T017_Contrast", &Make<CSpinEditBox_Density>},
    {"SPN_T017_Lightness", &Make<CSpinEditBox_Density>},
    {"SPN_T017_Saturation", &Make<CSpinEditBox_Density>},
};
constexpr CNamedControlRow kT018[] = {
    {"BMP_T018_FinishingBitmap", &Make<CFinishingBitmap>},
};
constexpr CNamedControlRow kC002[] = {
    {"BTN_C002_Defaults", &MakeButton<CButton_DefaultProFile>},
};
constexpr CNamedControlRow kD005[] = {
    {"EDT_D005_MailboxNumber", &Make<CEditBox_MailBoxNumber>},
    {"EDT_D005_MailboxPassword", &Make<CEditBox_MailboxPassword>},
};
// The paper size box here is CComboBox_PaperSize, not the CComboBox_PaperSizeKVL of kT013; the two
// rows are not interchangeable.
constexpr CNamedControlRow kD007[] = {
    {"CMB_D007_PaperSize", &Make<CComboBox_PaperSize>},
    {"TXT_D007_ZoomInfo", &MakeText<CStaticText_ZoomInfo_AdvancePaperSelection, 0>},
};
constexpr CNamedControlRow kD022[] = {
    {"CMB_D022_CMYKColorCorrection", &Make<CComboBox_RGBColorCorrection>},
    {"CMB_D022_RGBColorCorrection", &Make<CComboBox_RGBColorCorrection>},
};
// The three density boxes share their class with the spin boxes of kT017 and kD049, so a change
// made for this dialog also affects those.
constexpr CNamedControlRow kD023[] = {
    {"BMP_D023_INDICATOR", &Make<CBitmapCtrl_Indicator>},
    {"SPN_D023_HighDensity", &Make<CSpinEditBox_Density>},
    {"SPN_D023_LowDensity", &Make<CSpinEditBox_Density>},
    {"SPN_D023_MiddleDensity", &Make<CSpinEditBox_Density>},
};
// Close to kT017, but with a bitmap for saturation and without the two list boxes. A change to the
// shared preview or spin boxes should be tried in both places.
constexpr CNamedControlRow kD049[] = {
    {"BMP_D049_Contrast", &Make<CBitmapCtrl_Lightness>},
    {"BMP_D049_ImageSettingsPreview", &Make<CBitmapCtrl_ImageSettingsPreview>},
    {"BMP_D049_Lightness", &Make<CBitmapCtrl_Lightness>},
    {"BMP_D049_Saturation", &Make<CBitmapCtrl_Lightness>},
    {"SPN_D049_Contrast", &Make<CSpinEditBox_Density>},
    {"SPN_D049_Lightness", &Make<CSpinEditBox_Density>},
    {"SPN_D049_Saturation", &Make<CSpinEditBox_Density>},
};
constexpr CNamedControlRow kD060[] = {
    {"BMP_D060_FinishingBitmap", &Make<CFinishingBitmap>},
    {"TXT_D060_PaperSizeZoomInfo", &MakeText<CStaticText_ZoomInfo_AdvancePaperSelection, 0>},
};
// For example, "SPN_D061_SheetsPerSubsets" in dialog 61 leads to CSpinEditBox_SheetsPerSubsets,
// which brings in the folding limit question; without its row that class would not be tied to the
// name here.
constexpr CNamedControlRow kD061[] = {
    {"BMP_D061_FinishingBitmap", &Make<CFinishingBitmap>},
    {"CMB_D061_PosterMode", &Make<CIconicComboBox_PosterMode>},
    {"RBN_D061_PageLayout", &Make<CRadioButtons_PageLayoutKVL>},
    {"SPN_D061_SheetsPerSubsets", &Make<CSpinEditBox_SheetsPerSubsets>},
    {"TXT_D061_CenterMarginInfo", &MakeText<CStaticText_CenterMarginInfo, 0>},
    {"TXT_D061_PaperSizeZoomInfo", &MakeText<CStaticText_ZoomInfo_AdvancePaperSelection, 0>},
};
// Each side of the margins has a class of its own, unlike the density boxes, where one class
// covers several settings.
constexpr CNamedControlRow kD071[] = {
    {"CMB_D071_MarginsPaperSize", &Make<CComboBox_MarginsPaperSize>},
    {"LST_D071_MarginsEntryList", &Make<CListBox_MarginsEntry>},
    {"SPN_D071_MarginsEntry_Bottom", &Make<CSpinEditBox_MarginBottom>},
    {"SPN_D071_MarginsEntry_Left", &Make<CSpinEditBox_MarginLeft>},
    {"SPN_D071_MarginsEntry_Right", &Make<CSpinEditBox_MarginRight>},
    {"SPN_D071_MarginsEntry_Top", &Make<CSpinEditBox_MarginTop>},
};

// The number given to a group must match the one in its table's control names, as 5 does for the
// T005 names. The groups are const and not constexpr, so they may be set up during static
// initialisation; registration should not be called from another file's static initialiser.
const CNamedControlGroup kGroupT005{NamedGroupOfTab(5), kT005};
const CNamedControlGroup kGroupT009{NamedGroupOfTab(9), kT009};
const CNamedControlGroup kGroupT011{NamedGroupOfTab(11), kT011};
const CNamedControlGroup kGroupT013{NamedGroupOfTab(13), kT013};
const CNamedControlGroup kGroupT016{NamedGroupOfTab(16), kT016};
const CNamedControlGroup kGroupT017{NamedGroupOfTab(17), kT017};
const CNamedControlGroup kGroupT018{NamedGroupOfTab(18), kT018};
const CNamedControlGroup kGroupC002{NamedGroupOfPage(2), kC002};
// Number 5 is used by a tab and by a dialog; the function that makes the key, NamedGroupOfDialog
// here and NamedGroupOfTab for kGroupT005, tells them apart.
const CNamedControlGroup kGroupD005{NamedGroupOfDialog(5), kD005};
const CNamedControlGroup kGroupD007{NamedGroupOfDialog(7), kD007};
const CNamedControlGroup kGroupD022{NamedGroupOfDialog(22), kD022};
const CNamedControlGroup kGroupD023{NamedGroupOfDialog(23), kD023};
const CNamedControlGroup kGroupD049{NamedGroupOfDialog(49), kD049};
const CNamedControlGroup kGroupD060{NamedGroupOfDialog(60), kD060};
const CNamedControlGroup kGroupD061{NamedGroupOfDialog(61), kD061};
const CNamedControlGroup kGroupD071{NamedGroupOfDialog(71), kD071};

// A group left out of this list compiles but is not registered by the loop below.
constexpr const CNamedControlGroup* kGroups[] = {
    &kGroupT005, &kGroupT009, &kGroupT011, &kGroupT013, &kGroupT016, &kGroupT017, &kGroupT018, &kGroupC002,
    &kGroupD005, &kGroupD007, &kGroupD022, &kGroupD023, &kGroupD049, &kGroupD060, &kGroupD061, &kGroupD071,
};

} // namespace

void RegisterFeatureControls()
{
    // Registration is handed a pointer, which stays valid because groups and tables have static
    // storage; a group local to a function would not do.
    for (const CNamedControlGroup* group : kGroups) RegisterNamedControls(group);
    RegisterFontAndHeaderFooterControls();
    RegisterSpecialPagesControls();
    RegisterFormControls();
    RegisterWatermarkControls();
    RegisterBindingControls();
    RegisterUnitAndAddressControls();
    // A reference is needed here: with a copy, the two assignments below would be lost when the
    // function returns.
    CSessionSeams& seams = EditSessionSeams();
    // Each call makes a new adapter, and the caller owns it. The lambda captures nothing and
    // depends only on the data manager it is given.
    seams.makeMarginSets = [](IDataMgr* data) -> std::unique_ptr<IMarginSets> {
        return std::make_unique<CMarginSets>(data);
    };
    seams.checkPoster = [](IDataMgr* data, const std::string& feature, const std::string& value) {
        // The checker lives for one call, so its own members carry nothing over from one change to
        // the next. ReportConflict runs only when CheckChange returns true, and with the same
        // feature and value.
        CCstPosterChecker checker(data, nullptr);
        if (checker.CheckChange(feature, value)) checker.ReportConflict(feature, value);
    };
}

} // namespace Zqpf
