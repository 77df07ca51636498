/*
 * Holds the framework's part of the named-control table: which control name gets which class, and
 * with which constructor arguments. Each row pairs a name with a maker function, each array of
 * rows becomes a group whose place comes from the type and number of its display, and
 * FrameworkNamedGroups hands out the list of groups. A maker runs when the lookup reaches its row
 * and builds a new control from the request. Names are matched exactly, case included, so a row
 * serves only the spelling written in it.
 */
#include "ui/controls/factory/framework_rows.h"

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox_InputBinAndPaperInfo.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Summary.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/factory/named_makers.h"
#include "ui/controls/pictures/CBitmapCtrl_NupBooklet.h"
#include "ui/controls/radios/CRadioButtons.h"
#include "ui/controls/statics/CIconCtrl.h"
#include "ui/controls/statics/CStaticText.h"

#include <memory>

namespace Zqpf {

namespace {

using namespace NamedMakers;

// ShowAuto is a template argument because a row stores a plain function pointer with no room for
// extra data: &MakeTrays<true> and &MakeTrays<false> are two functions of the same type that build
// the same class.
template <bool ShowAuto> std::unique_ptr<CCtrlBase> MakeTrays(const CRequest& r)
{
    return std::make_unique<CComboBox_InputBinAndPaperInfo>(r.owner, r.data, r.dialogWindow, r.controlName,
                                                            ShowAuto);
}

// Serves tabs 13 and 16. A clickable icon gets this class by its layout kind too; what the row
// settles is the two trailing arguments, 9 and 9.
std::unique_ptr<CCtrlBase> MakeColorModeIcon(const CRequest& r)
{
    return std::make_unique<CClickIconCtrl>(r.owner, r.data, r.dialogWindow, r.controlName, 9, 9);
}

// A summary button refreshes the summary box of the tab that owns it.
std::unique_ptr<CCtrlBase> MakeFinishingSummaryButton(const CRequest& r)
{
    // Both names are plain strings, so the compiler checks neither. The second is also the name of
    // a row in kT003 and has to change together with it.
    return std::make_unique<CButtonSummary>(r.owner, r.data, r.dialogWindow, r.controlName,
                                            "TAB_T003_PaperOutput", "EDT_T003_FinishingSummary");
}

// The same pattern for the watermark; the box named here is the one that kT006 makes as a
// CEditBox_WatermarkSummary.
std::unique_ptr<CCtrlBase> MakeWatermarkSummaryButton(const CRequest& r)
{
    return std::make_unique<CButtonSummary>(r.owner, r.data, r.dialogWindow, r.controlName,
                                            "TAB_T006_LayoutWatermark", "EDT_T006_Watermark");
}

// Four instances of one maker for one class, named once so that rows can share them. The two
// tenths makers differ only in the first number, 1 against 0, and the two hundredths makers only
// in the last flag. All four have the same type, so a row with the wrong one still compiles.
constexpr auto kMillimetreTenths = &MakeDecimal<CSpinEditBox_Decimal, 1, 10, true>;
constexpr auto kWholeTenths = &MakeDecimal<CSpinEditBox_Decimal, 0, 10, true>;
constexpr auto kHundredthsOfLength = &MakeDecimal<CSpinEditBox_Decimal, 2, 100, true>;
constexpr auto kHundredths = &MakeDecimal<CSpinEditBox_Decimal, 2, 100, false>;

// --- tabs -----------------------------------------------------------------------------------------

constexpr CNamedControlRow kT001[] = {
    {"TXT_T001_AccountingInfo", &MakeText<CStaticText_Info, 0>},
    {"TXT_T001_BiDiSetupInfo", &MakeText<CStaticText_Info, 0>},
    {"TXT_T001_InstallableOptionsInfo", &MakeText<CStaticText_Info, 0>},
};
// The finishing button needs a maker of its own for the two names it carries; the box it refreshes
// is the next row and needs no extra arguments.
constexpr CNamedControlRow kT003[] = {
    {"BTN_T003_JobTypeSetup", &MakeButton<CButton_DOT>},
    {"BTN_T003_SelectFinishing", &MakeFinishingSummaryButton},
    {"EDT_T003_FinishingSummary", &Make<CEditBox_FinishingSummary>},
    {"EDT_T003_PaperSummary", &Make<CEditBox_PaperSummary>},
};
constexpr CNamedControlRow kT005[] = {
    {"EDT_T005_ImageShiftSummary", &Make<CEditBox_ImageShiftSummary>},
};
constexpr CNamedControlRow kT006[] = {
    {"BMP_T006_BookletFinishingBitmap", &Make<CBitmapCtrl_NupBooklet>},
    {"BTN_T006_Watermark", &MakeWatermarkSummaryButton},
    {"EDT_T006_Watermark", &Make<CEditBox_WatermarkSummary>},
};
constexpr CNamedControlRow kT013[] = {
    {"CLI_T013_COLORMODE", &MakeColorModeIcon},
};
constexpr CNamedControlRow kT016[] = {
    {"BTN_T016_OpenStapleOrPunch", &MakeButton<CButton_DOT>},
    {"CLI_T016_COLORMODE", &MakeColorModeIcon},
    {"CMB_T016_InputBin", &MakeTrays<true>},
};
constexpr CNamedControlRow kC008[] = {
    {"RBN_C008_Units", &MakeRadio<CRadioButtons_Units>},
};

// --- dialogs --------------------------------------------------------------------------------------

constexpr CNamedControlRow kD001[] = {
    {"EDT_D001_AccountID", &Make<CEditBoxSBCS>},
    {"EDT_D001_DomainID", &Make<CEditBoxSBCS>},
};
constexpr CNamedControlRow kD007[] = {
    {"EDT_D007_PaperSummary", &Make<CEditBox_PaperSummary>},
};
// All three trays are made with true, unlike the tray boxes of kD009 and kD060, which pass false.
constexpr CNamedControlRow kD008[] = {
    {"CMB_D008_BackCoverTray", &MakeTrays<true>},
    {"CMB_D008_FrontCoverTray", &MakeTrays<true>},
    {"CMB_D008_SeparatorTray", &MakeTrays<true>},
};
constexpr CNamedControlRow kD009[] = {
    {"CMB_D009_OHPPaperTray", &MakeTrays<false>},
    {"EDT_D009_PaperSummary", &Make<CEditBox_PaperSummary>},
};
constexpr CNamedControlRow kD014[] = {
    {"RBN_D014_Units", &MakeRadio<CRadioButtons_Units>},
    {"TXT_D014_UnitTrimWidth", &MakeText<CStaticText_Units, 0>},
};
constexpr CNamedControlRow kD016[] = {
    {"BMP_D016_BookletFinishingBitmap", &Make<CBitmapCtrl_NupBooklet>},
};
constexpr CNamedControlRow kD024[] = {
    {"SPN_D024_LeftRightShift", kMillimetreTenths},
    {"SPN_D024_UpDownShift", kMillimetreTenths},
};
constexpr CNamedControlRow kD025[] = {
    {"BMP_D025_BookletFinishingBitmap", &Make<CBitmapCtrl_NupBooklet>},
};
constexpr CNamedControlRow kD026[] = {
    {"RBN_D026_wmUnits", &MakeRadio<CRadioButtons_Units>},
    {"SPN_D026_wmHorizontal", kWholeTenths},
    {"SPN_D026_wmVertical", kWholeTenths},
};
constexpr CNamedControlRow kD028[] = {
    {"RBN_D028_Units", &MakeRadio<CRadioButtons_Units>},
    {"SPN_D028_MarginShiftSide1", kWholeTenths},
    {"SPN_D028_MarginShiftSide2", kWholeTenths},
    {"TXT_D028_MarginShiftSide1_Units", &MakeText<CStaticText_Units, 0>},
    {"TXT_D028_MarginShiftSide2_Units", &MakeText<CStaticText_Units, 0>},
};
// The two unit texts are written partly in capitals and must stay so:
// TXT_D034_UnitCustomPageLength would miss the row and fall to the class of its layout kind.
constexpr CNamedControlRow kD034[] = {
    {"RBN_D034_CustomPageUnits", &MakeRadio<CRadioButtons_Units>},
    {"SPN_D034_CustomPageLength", kMillimetreTenths},
    {"SPN_D034_CustomPageWidth", kMillimetreTenths},
    {"TXT_D034_UNITCUSTOMPAGELENGTH", &MakeText<CStaticText_Units, 0>},
    {"TXT_D034_UNITCUSTOMPAGEWIDTH", &MakeText<CStaticText_Units, 0>},
};
constexpr CNamedControlRow kD035[] = {
    {"EDT_D035_BackCoverPaperSummary", &Make<CEditBox_SPPaperSummary>},
    {"EDT_D035_CoverPaperSummary", &Make<CEditBox_SPPaperSummary>},
    {"EDT_D035_JobSettingReferenceSummary", &Make<CEditBox_SPPaperSummary>},
};
constexpr CNamedControlRow kD036[] = {
    {"EDT_D036_InsertPaperSummary", &Make<CEditBox_SPPaperSummary>},
    {"EDT_D036_JobSettingReferenceSummary", &Make<CEditBox_SPPaperSummary>},
};
constexpr CNamedControlRow kD037[] = {
    {"EDT_D037_ExceptionPaperSummary", &Make<CEditBox_SPPaperSummary>},
    {"EDT_D037_JobSettingReferenceSummary", &Make<CEditBox_SPPaperSummary>},
};
constexpr CNamedControlRow kD039[] = {
    {"EDT_D039_SPPaperSummary", &Make<CEditBox_SPPaperSummary>},
    {"EDT_D039_SPPaperSummary2nd", &Make<CEditBox_SPPaperSummary>},
};
// Names ending in "2nd" need rows of their own, since the table matches whole names:
// SPN_D040_CustomPageLength does not cover SPN_D040_CustomPageLength2nd. Both names of a pair use
// the same maker.
constexpr CNamedControlRow kD040[] = {
    {"RBN_D040_CustomPageUnits", &MakeRadio<CRadioButtons_Units>},
    {"RBN_D040_CustomPageUnits2nd", &MakeRadio<CRadioButtons_Units>},
    {"SPN_D040_CustomPageLength", kMillimetreTenths},
    {"SPN_D040_CustomPageLength2nd", kMillimetreTenths},
    {"SPN_D040_CustomPageWidth", kMillimetreTenths},
    {"SPN_D040_CustomPageWidth2nd", kMillimetreTenths},
    {"TXT_D040_CustomPageLength_Unit", &MakeText<CStaticText_Units, 0>},
    {"TXT_D040_CustomPageLength_Unit2nd", &MakeText<CStaticText_Units, 0>},
    {"TXT_D040_CustomPageWidth_Unit", &MakeText<CStaticText_Units, 0>},
    {"TXT_D040_CustomPageWidth_Unit2nd", &MakeText<CStaticText_Units, 0>},
};
// A control of this dialog that is not listed here is looked for in the later groups and then made
// by its layout kind.
constexpr CNamedControlRow kD052[] = {
    {"RBN_D052_CustomFormUnits", &MakeRadio<CRadioButtons_Units>},
    {"TXT_D052_UNITCUSTOMFORMLENGTH", &MakeText<CStaticText_Units, 0>},
    {"TXT_D052_UNITCUSTOMFORMWIDTH", &MakeText<CStaticText_Units, 0>},
};
constexpr CNamedControlRow kD059[] = {
    {"RBN_D059_Units", &MakeRadio<CRadioButtons_Units>},
    {"TXT_D059_UnitTrimWidth", &MakeText<CStaticText_Units, 0>},
};
constexpr CNamedControlRow kD060[] = {
    {"CMB_D060_OHPPaperTray", &MakeTrays<false>},
};
// The two spin boxes use different makers: 0 and 10 for the margin width, 2 and 100 for the creep
// size, which shares its maker with kD078.
constexpr CNamedControlRow kD061[] = {
    {"RBN_D061_Units", &MakeRadio<CRadioButtons_Units>},
    {"SPN_D061_CenterMarginWidth", kWholeTenths},
    {"SPN_D061_CreepSize", kHundredthsOfLength},
    {"TXT_D061_CenterMarginsUnit", &MakeText<CStaticText_Units, 0>},
    {"TXT_D061_UnitTrimWidth", &MakeText<CStaticText_Units, 0>},
};
constexpr CNamedControlRow kD066[] = {
    {"CMB_D066_InputBin", &MakeTrays<true>},
};
constexpr CNamedControlRow kD071[] = {
    {"RBN_D071_Units", &MakeRadio<CRadioButtons_Units>},
    {"TXT_D071_UnitMargins_Bottom", &MakeText<CStaticText_Units, 0>},
    {"TXT_D071_UnitMargins_Left", &MakeText<CStaticText_Units, 0>},
    {"TXT_D071_UnitMargins_Right", &MakeText<CStaticText_Units, 0>},
    {"TXT_D071_UnitMargins_Top", &MakeText<CStaticText_Units, 0>},
};
// The scale boxes share 2 and 100 with the creep boxes but pass false as the last flag, so
// kHundredthsOfLength is not a substitute.
constexpr CNamedControlRow kD074[] = {
    {"SPN_D074_ScaleHorizontal", kHundredths},
    {"SPN_D074_ScaleVertical", kHundredths},
};
constexpr CNamedControlRow kD078[] = {
    {"SPN_D078_CreepSize", kHundredthsOfLength},
};

// The number has to be kept in step with the row names by hand; nothing ties T001 to
// NamedGroupOfTab(1). It fixes the group's place in the order and does not restrict which display
// may ask.
const CNamedControlGroup kGroupT001{NamedGroupOfTab(1), kT001};
const CNamedControlGroup kGroupT003{NamedGroupOfTab(3), kT003};
const CNamedControlGroup kGroupT005{NamedGroupOfTab(5), kT005};
const CNamedControlGroup kGroupT006{NamedGroupOfTab(6), kT006};
const CNamedControlGroup kGroupT013{NamedGroupOfTab(13), kT013};
const CNamedControlGroup kGroupT016{NamedGroupOfTab(16), kT016};
// The one group placed as a page, which puts it after the tabs and before the dialogs.
const CNamedControlGroup kGroupC008{NamedGroupOfPage(8), kC008};
const CNamedControlGroup kGroupD001{NamedGroupOfDialog(1), kD001};
const CNamedControlGroup kGroupD007{NamedGroupOfDialog(7), kD007};
const CNamedControlGroup kGroupD008{NamedGroupOfDialog(8), kD008};
const CNamedControlGroup kGroupD009{NamedGroupOfDialog(9), kD009};
const CNamedControlGroup kGroupD014{NamedGroupOfDialog(14), kD014};
const CNamedControlGroup kGroupD016{NamedGroupOfDialog(16), kD016};
const CNamedControlGroup kGroupD024{NamedGroupOfDialog(24), kD024};
const CNamedControlGroup kGroupD025{NamedGroupOfDialog(25), kD025};
const CNamedControlGroup kGroupD026{NamedGroupOfDialog(26), kD026};
const CNamedControlGroup kGroupD028{NamedGroupOfDialog(28), kD028};
const CNamedControlGroup kGroupD034{NamedGroupOfDialog(34), kD034};
const CNamedControlGroup kGroupD035{NamedGroupOfDialog(35), kD035};
const CNamedControlGroup kGroupD036{NamedGroupOfDialog(36), kD036};
const CNamedControlGroup kGroupD037{NamedGroupOfDialog(37), kD037};
const CNamedControlGroup kGroupD039{NamedGroupOfDialog(39), kD039};
const CNamedControlGroup kGroupD040{NamedGroupOfDialog(40), kD040};
const CNamedControlGroup kGroupD052{NamedGroupOfDialog(52), kD052};
const CNamedControlGroup kGroupD059{NamedGroupOfDialog(59), kD059};
const CNamedControlGroup kGroupD060{NamedGroupOfDialog(60), kD060};
const CNamedControlGroup kGroupD061{NamedGroupOfDialog(61), kD061};
const CNamedControlGroup kGroupD066{NamedGroupOfDialog(66), kD066};
const CNamedControlGroup kGroupD071{NamedGroupOfDialog(71), kD071};
const CNamedControlGroup kGroupD074{NamedGroupOfDialog(74), kD074};
const CNamedControlGroup kGroupD078{NamedGroupOfDialog(78), kD078};

// A new group has to be added here too, or its rows are never handed out. Only addresses are
// stored, so the groups must live as long as the list, which their namespace scope ensures. The
// list runs in order of place: tabs, the page, then dialogs by rising number.
constexpr const CNamedControlGroup* kGroups[] = {
    &kGroupT001, &kGroupT003, &kGroupT005, &kGroupT006, &kGroupT013, &kGroupT016, &kGroupC008, &kGroupD001,
    &kGroupD007, &kGroupD008, &kGroupD009, &kGroupD014, &kGroupD016, &kGroupD024, &kGroupD025, &kGroupD026,
    &kGroupD028, &kGroupD034, &kGroupD035, &kGroupD036, &kGroupD037, &kGroupD039, &kGroupD040, &kGroupD052,
    &kGroupD059, &kGroupD060, &kGroupD061, &kGroupD066, &kGroupD071, &kGroupD074, &kGroupD078,
};

} // namespace

// Returns a view of the static array and copies neither the list nor the groups. The view stays
// valid for the life of the program, and the caller must not delete what the pointers refer to.
std::span<const CNamedControlGroup* const> FrameworkNamedGroups()
{
    return kGroups;
}

} // namespace Zqpf
