/*
 * Connects the controls of the tabs and dialogs with the classes that run them, and holds the code
 * of a few of those controls. Each table row pairs a control name with a maker function; the
 * tables are wrapped into groups by tab or dialog number, and RegisterDialogControls hands the
 * groups to the registry, from which a control can then be made by its name. The control code
 * covers resetting a watermark to its defaults and choosing the hint for mixed page sizes. Both
 * work on the settings in m_data and keep no result of their own.
 */
#include "ui/dialogs/dialog_controls.h"

#include "ui/controls/display/setting_rules.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"
#include "ui/controls/watermarks/CWaterMarkList.h"
#include "ui/graphics/gdi/MiniGdi.h"
#include "ui/featurectrls/previews/CBitmapCtrl_MixBitmap_KVL.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/window.h"

namespace Zqpf {

namespace {

// The text a watermark starts with.
constexpr UINT kDefaultWatermarkText = 21091;

} // namespace

// The watermark list is fetched once, here. ExecuteDefault checks the pointer for null before it
// uses it.
CButton_DefaultWatermark::CButton_DefaultWatermark(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                   const std::string& name, const std::string& displayName)
    : CButton(owner, data, dialog, name, displayName), m_watermarks(CWaterMarkList::GetInstance(data))
{
}

// Resets the watermark but keeps its name: wmName is read before Select and written back
// afterwards, so the name survives whatever Select does to it. The order of these steps must stay.
void CButton_DefaultWatermark::ExecuteDefault()
{
    if (!m_data || !m_watermarks) return;
    std::u16string name, oldName;
    // A failed read is turned into an empty text, so that nothing left over in the variable is
    // used further down.
    if (FAILED(m_data->GetOptionW("wmName", name))) name.clear();
    if (FAILED(m_data->GetOptionW("wmOldName", oldName))) oldName.clear();
    std::string isNew;
    if (FAILED(m_data->GetOptionString("IsNewWatermark", isNew))) isNew.clear();
    // Only a watermark explicitly marked as not new, and whose old name is a predefined one, goes
    // back to that predefined entry. A failed read leaves isNew empty and so takes the other
    // branch.
    if (isNew == "False" && m_watermarks->IsPredefined(oldName)) {
        m_watermarks->Select(m_data, oldName);
    } else {
        // Selecting the empty name comes first and the starting text second, so that the text from
        // the resources has the last word. If the string cannot be loaded or is empty, wmText
        // stays as Select left it.
        m_watermarks->Select(m_data, std::u16string());
        std::u16string libraries, text;
        if (!m_data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
        if (m_data->LoadString(libraries, kDefaultWatermarkText, text) && !text.empty())
            (void)m_data->SetOptionW("wmText", text);
    }
    // The wide setter refuses an empty text; the narrow one empties the name.
    if (name.empty())
        (void)m_data->SetOptionString("wmName", "");
    else
        (void)m_data->SetOptionW("wmName", name);
    // The preview follows the document's paper size and orientation. Each is copied only if it
    // could be read; otherwise the preview keeps its former value.
    std::string value;
    if (SUCCEEDED(m_data->GetOptionString("PaperSize", value))) (void)m_data->SetOptionString("wmPreviewPaperSize", value);
    if (SUCCEEDED(m_data->GetOptionString("Orientation", value)))
        (void)m_data->SetOptionString("wmPreviewOrientation", value);
}

CButton_OpenStampFont::CButton_OpenStampFont(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name, const std::string& displayName)
    : CButton(owner, data, dialog, name, displayName), m_screen(std::make_unique<GDIInfo>())
{
}

// Defined here because deleting the GDIInfo held by the unique_ptr needs the complete type, which
// a header with only a forward declaration would not have.
CButton_OpenStampFont::~CButton_OpenStampFont() = default;

namespace {

using CRequest = CNamedControlRequest;

using namespace NamedMakers;

// The mixed-size picture's class is chosen once, when it is made: the second pattern's picture,
// else the one of the KVL printers, else the plain one. A later change of the two settings
// leaves a picture already made as it is.
std::unique_ptr<CCtrlBase> MakeMixBitmap(const CRequest& r)
{
    if (IsSettingEqual(r.data, "pfsst_MixSizeSettingPattern", "Second"))
        return Make<CBitmapCtrl_MixBitmap_Second>(r);
    // Reached only when the pattern is not Second, so a KVL printer set to the second pattern gets
    // the picture of that pattern.
    if (IsSettingEqual(r.data, "PDLKind", "KVL")) return Make<CBitmapCtrl_MixBitmap_KVL>(r);
    return Make<CBitmapCtrl_MixBitmap>(r);
}

// The number in a control name is that of its tab or dialog and has to agree with the group built
// from the table further down, here T006 and NamedGroupOfTab(6).
constexpr CNamedControlRow kT006[] = {
    {"BTN_T006_Defaults", &MakeButton<CButton_DefaultLayoutWatermark>},
    {"BTN_T006_OpenBookletFinishing", &MakeButton<CButton_OpenBookletFinishing>},
    {"CMB_T006_ImageOrder", &Make<CComboBox_ImageOrder>},
    {"RBN_T006_PageLayout", &MakeRadio<CRadioButtons_PageLayout>},
};
// Two names for one class: both image order boxes behave alike.
constexpr CNamedControlRow kT013[] = {
    {"CMB_T013_ImageOrder", &Make<CIconicComboBox_ImageOrder>},
    {"CMB_T013_ImageOrder_Orsky", &Make<CIconicComboBox_ImageOrder>},
};
constexpr CNamedControlRow kT014[] = {
    {"BMP_T014_wmPreviewBitmap", &Make<CBitmapCtrl_WatermarkPreview>},
};
// The job owner name has a class of its own here, CEditBox_JobOwnerName_Init, while dialog 30 uses
// another for its field. The two password classes are shared with that dialog.
constexpr CNamedControlRow kD001[] = {
    {"BTN_D001_Defaults", &MakeButton<CButton_DefaultAccounting>},
    {"CMB_D001_AccountingSystem", &Make<CComboBox_AccountingSystem>},
    {"CMB_D001_SpecifyJobOwnerName", &Make<CComboBox_SpecifyJobOwnerName>},
    {"EDT_D001_BillingID", &Make<CEditBox_BillingID>},
    {"EDT_D001_BillingIDPassword", &Make<CEditBox_BillingIDPassword>},
    {"EDT_D001_JobOwnerName", &Make<CEditBox_JobOwnerName_Init>},
    {"EDT_D001_JobOwnerNamePassword", &Make<CEditBox_JobOwnerNamePassword>},
};
// The box for the document name has the same class in dialogs 2 to 5, so a change to that class
// reaches all four.
constexpr CNamedControlRow kD002[] = {
    {"EDT_D002_RetrieveDocName", &Make<CEditBoxMBCS_DocName>},
    {"EDT_D002_SecurePrintPasscode", &Make<CEditBox_SecurePrintPasscode>},
    {"EDT_D002_SecurePrintUserID", &Make<CEditBox_SecurePrintUserID>},
};
constexpr CNamedControlRow kD003[] = {
    {"EDT_D003_RetrieveDocName", &Make<CEditBoxMBCS_DocName>},
    {"EDT_D003_SecurePrintUserID", &Make<CEditBox_SecurePrintUserID>},
};
constexpr CNamedControlRow kD004[] = {
    {"EDT_D004_RetrieveDocName", &Make<CEditBoxMBCS_DocName>},
};
constexpr CNamedControlRow kD005[] = {
    {"EDT_D005_RetrieveDocName", &Make<CEditBoxMBCS_DocName>},
};
constexpr CNamedControlRow kD008[] = {
    {"EDT_D008_SeparatorLocations", &Make<CEditBox_SeparatorLocations>},
};
constexpr CNamedControlRow kD009[] = {
    {"BTN_D009_Defaults", &MakeButton<CButton_TransparencySeparators_Default>},
};
// The picture goes through MakeMixBitmap and not Make, because its class depends on the settings
// at the time it is made.
constexpr CNamedControlRow kD010[] = {
    {"BMP_D010_MixBitmap", &MakeMixBitmap},
    {"TXT_D010_MixSizeInfo", &MakeText<CStaticText_MixPageInfo, 0>},
};
// The numbers are template arguments fixed at compile time and passed to the control by its maker.
// The three folding titles share a class and take 3, whereas the trimming text takes 0.
constexpr CNamedControlRow kD014[] = {
    {"RBN_D014_FoldingType", &MakeRadio<CRadioButtons_FoldingType>},
    {"SPN_D014_TrimWidth", &MakeDecimal<CSpinEditBox_TrimWidth, 1, 10, true>},
    {"TXT_D014_BIFOLDMULTIPLETITLE", &MakeText<CStaticTextTitle_FoldingType, 3>},
    {"TXT_D014_BIFOLDSINGLETITLE", &MakeText<CStaticTextTitle_FoldingType, 3>},
    {"TXT_D014_CTRIFOLDSINGLETITLE", &MakeText<CStaticTextTitle_FoldingType, 3>},
    {"TXT_D014_TrimmingSize", &MakeText<CStaticText_TrimmingSize, 0>},
    {"TXT_D014_ZTRIFOLDSINGLETITLE", &MakeText<CStaticTextTitle_FoldingType, 3>},
};
// Dialogs 16 and 25 have the same four controls with the same classes, so a row changed in one
// table usually needs the same change in the other. The centre margin takes 0 as its first number,
// where the trim width takes 1.
constexpr CNamedControlRow kD016[] = {
    {"EDT_D016_SheetsPerSubsets", &Make<CEditBox_SheetsPerSubsets>},
    {"RBN_D016_BookletFinishing", &MakeRadio<CRadioButtons_BookletFinishing>},
    {"RBN_D016_Divide", &MakeRadio<CRadioButtons_Divide>},
    {"SPN_D016_CenterMarginWidth", &MakeDecimal<CSpinEditBox_CenterMarginWidth, 0, 10, true>},
};
constexpr CNamedControlRow kD025[] = {
    {"EDT_D025_SheetsPerSubsets", &Make<CEditBox_SheetsPerSubsets>},
    {"RBN_D025_BookletFinishing", &MakeRadio<CRadioButtons_BookletFinishing>},
    {"RBN_D025_Divide", &MakeRadio<CRadioButtons_Divide>},
    {"SPN_D025_CenterMarginWidth", &MakeDecimal<CSpinEditBox_CenterMarginWidth, 0, 10, true>},
};
// The name and the text of a watermark are edited through the same class, which therefore cannot
// assume that it is bound to the name.
constexpr CNamedControlRow kD026[] = {
    {"BMP_D026_wmPreviewBitmap", &Make<CBitmapCtrl_WatermarkPreview>},
    {"BTN_D026_Defaults", &MakeButton<CButton_DefaultWatermark>},
    {"BTN_D026_wmOpenSelectBitmap", &MakeButton<CButton_OpenSelectBitmap>},
    {"BTN_D026_wmOpenStampColor", &MakeButton<CButton_OpenStampColor>},
    {"BTN_D026_wmOpenStampFont", &MakeButton<CButton_OpenStampFont>},
    {"EDT_D026_wmName", &Make<CEditBox_WmName>},
    {"EDT_D026_wmText", &Make<CEditBox_WmName>},
    {"RBN_D026_wmPosition", &MakeRadio<CRadioButtons_WmPosition>},
};
// In each of these tables the rows stand in the byte order of their names. The underscore sorts
// after capital letters, which is why BillingIDPassword_Popup comes before BillingID_Popup. Put
// new rows in their place.
constexpr CNamedControlRow kD030[] = {
    {"BTN_D030_OK", &MakeButton<CButton_EnterUserDetailsOk>},
    {"EDT_D030_AccountID_Popup", &Make<CEditBox_AccountID_Popup>},
    {"EDT_D030_BillingIDPassword_Popup", &Make<CEditBox_BillingIDPassword>},
    {"EDT_D030_BillingID_Popup", &Make<CEditBox_BillingID_Popup>},
    {"EDT_D030_DomainID_Popup", &Make<CEditBox_DomainID_Popup>},
    {"EDT_D030_JobOwnerNamePassword_Popup", &Make<CEditBox_JobOwnerNamePassword>},
    {"EDT_D030_JobOwnerName_Popup", &Make<CEditBox_JobOwnerName_Popup>},
};
// Length and width share one class with the same three numbers, so the box has to tell from its
// name or feature which side it edits.
constexpr CNamedControlRow kD052[] = {
    {"BMP_D052_CustomFormPreview", &Make<CBitmapCtrl_CustomFormPreview>},
    {"BTN_D052_Cancel", &MakeButton<CButton_CustomFormCancel>},
    {"BTN_D052_DeleteCustomForm", &MakeButton<CButton_DeleteCustomForm>},
    {"BTN_D052_OK", &MakeButton<CButton_CustomFormOK>},
    {"BTN_D052_SaveCustomForm", &MakeButton<CButton_SaveCustomForm>},
    {"CHK_D052_AddCustomForm", &Make<CCheckBox_AddCustomForm>},
    {"CHK_D052_ShareCustomForm", &Make<CCheckBox_ShareCustomForm>},
    {"CMB_D052_PaperType_CustomForm", &Make<CComboBox_PaperType_CustomForm>},
    {"EDT_D052_CustomFormName", &Make<CEditBox_CustomFormName>},
    {"LST_D052_CustomFormListView", &Make<CListView_FormList>},
    {"SPN_D052_CustomFormLength", &MakeDecimal<CSpinEditBox_Decimal_CustomForm, 1, 10, true>},
    {"SPN_D052_CustomFormWidth", &MakeDecimal<CSpinEditBox_Decimal_CustomForm, 1, 10, true>},
    {"TXT_D052_CustomFormInfo", &MakeText<CStaticText_FormInfo, 0>},
    {"TXT_D052_CustomFormSizeInfo", &MakeText<CStaticText_FormSizeInfo, 0>},
};
// The trim width box is the same class as in dialogs 14 and 61; only the check box and the display
// text belong to this dialog alone.
constexpr CNamedControlRow kD059[] = {
    {"CHK_D059_BookletTrim", &Make<CCheckBox_TrimWidth>},
    {"SPN_D059_TrimWidth", &MakeDecimal<CSpinEditBox_TrimWidth, 1, 10, true>},
    {"TXT_D059_DisplayTrimWidth", &MakeText<CStaticText_DisplayTrimWidth, 0>},
};
constexpr CNamedControlRow kD061[] = {
    {"RBN_D061_Divide", &MakeRadio<CRadioButtons_Divide>},
    {"SPN_D061_TrimWidth", &MakeDecimal<CSpinEditBox_TrimWidth, 1, 10, true>},
    {"TXT_D061_TrimmingSize", &MakeText<CStaticText_TrimmingSize, 0>},
};

// The groups are objects at namespace scope because the registry is given their addresses: they
// live until the program ends, and so do the tables they refer to.
const CNamedControlGroup kGroupT006{NamedGroupOfTab(6), kT006};
const CNamedControlGroup kGroupT013{NamedGroupOfTab(13), kT013};
const CNamedControlGroup kGroupT014{NamedGroupOfTab(14), kT014};
const CNamedControlGroup kGroupD001{NamedGroupOfDialog(1), kD001};
const CNamedControlGroup kGroupD002{NamedGroupOfDialog(2), kD002};
const CNamedControlGroup kGroupD003{NamedGroupOfDialog(3), kD003};
const CNamedControlGroup kGroupD004{NamedGroupOfDialog(4), kD004};
const CNamedControlGroup kGroupD005{NamedGroupOfDialog(5), kD005};
const CNamedControlGroup kGroupD008{NamedGroupOfDialog(8), kD008};
const CNamedControlGroup kGroupD009{NamedGroupOfDialog(9), kD009};
const CNamedControlGroup kGroupD010{NamedGroupOfDialog(10), kD010};
const CNamedControlGroup kGroupD014{NamedGroupOfDialog(14), kD014};
const CNamedControlGroup kGroupD016{NamedGroupOfDialog(16), kD016};
const CNamedControlGroup kGroupD025{NamedGroupOfDialog(25), kD025};
const CNamedControlGroup kGroupD026{NamedGroupOfDialog(26), kD026};
const CNamedControlGroup kGroupD030{NamedGroupOfDialog(30), kD030};
const CNamedControlGroup kGroupD052{NamedGroupOfDialog(52), kD052};
const CNamedControlGroup kGroupD059{NamedGroupOfDialog(59), kD059};
const CNamedControlGroup kGroupD061{NamedGroupOfDialog(61), kD061};

// A group takes effect only through this list. A new table needs its rows, a group and an entry
// here; without the entry the compiler need not complain, but the controls are never registered.
constexpr const CNamedControlGroup* kGroups[] = {
    &kGroupT006, &kGroupT013, &kGroupT014, &kGroupD001, &kGroupD002, &kGroupD003, &kGroupD004,
    &kGroupD005, &kGroupD008, &kGroupD009, &kGroupD010, &kGroupD014, &kGroupD016, &kGroupD025,
    &kGroupD026, &kGroupD030, &kGroupD052, &kGroupD059, &kGroupD061,
};

} // namespace

// Registration is an explicit call and not a side effect of loading, so it has to happen before
// the first of these controls is asked for by name.
void RegisterDialogControls()
{
    for (const CNamedControlGroup* group : kGroups) RegisterNamedControls(group);
}

// Picks one of two hints, A or B, and the first matching case wins: mixed sizes switched off, then
// the second pattern with FitToOrientation, then the size of the paper. Paper that is in neither
// list gets A. The result is 1 in each case, since ShowInfoText returns true.
LRESULT CStaticText_MixPageInfo::SyncFromFeature(CMsgInfo&)
{
    GetStateFlags();
    const std::string paper = GetSettingOption(m_data, "PaperSize");
    const std::string rotation = GetSettingOption(m_data, "ImageRotation");
    const std::u16string textA = InfoText("MixSizeInfo_A");
    if (IsSettingEqual(m_data, "EnableMixSizePrint", "False")) return ShowInfoText(textA);
    if (IsSettingEqual(m_data, "pfsst_MixSizeSettingPattern", "Second") && IsSettingEqual(m_data, "FitToOrientation", "On"))
        return ShowInfoText(IsSettingEqual(m_data, "ImageRotation", "Off") ? textA : InfoText("MixSizeInfo_B"));
    // The small list is asked first, so a paper size named in both lists would count as small.
    if (IsSmallPaperSize(paper)) return SelectInfoForSmallPaper(rotation);
    if (IsBigPaperSize(paper)) return SelectInfoForBigPaper(rotation);
    return ShowInfoText(textA);
}

bool CStaticText_MixPageInfo::IsSmallPaperSize(const std::string& paper)
{
    return IsPaperSizeIn(m_data, "@CM_PaperSize_Small", paper);
}

bool CStaticText_MixPageInfo::IsBigPaperSize(const std::string& paper)
{
    return IsPaperSizeIn(m_data, "@CM_PaperSize_Big", paper);
}

// True only for a rotation that names an orientation. Off, an empty text or any other value gives
// false.
bool CStaticText_MixPageInfo::IsOrientationRotation(const std::string& rotation)
{
    return rotation == "Portrait" || rotation == "Landscape";
}

// Without a window the text is dropped, but the display state is still updated and the answer is
// still true.
bool CStaticText_MixPageInfo::ShowInfoText(const std::u16string& text)
{
    if (const HWND window = GetControlWindow()) SetWindowTextW(window, text.c_str());
    UpdateDisplayStateDefault();
    return true;
}

// For small paper the pair that counts is a portrait document with landscape mixed pages; for big
// paper it is the reverse.
bool CStaticText_MixPageInfo::SelectInfoForSmallPaper(const std::string& rotation)
{
    return SelectInfo(rotation, "Portrait", "Landscape");
}

bool CStaticText_MixPageInfo::SelectInfoForBigPaper(const std::string& rotation)
{
    return SelectInfo(rotation, "Landscape", "Portrait");
}

// The hint is stored as the display name of a feature. If it cannot be read, the result is empty
// and the control is blanked instead of keeping an old hint.
std::u16string CStaticText_MixPageInfo::InfoText(const char* feature)
{
    std::u16string text;
    if (!m_data || !m_data->GetFeatureDisplayNameW(feature, text)) text.clear();
    return text;
}

// A shows when both conditions hold or neither does, B when just one does. On small paper with
// Orientation Portrait and MixPageOrientation Landscape, a rotation of Portrait gives A and Off
// gives B; if both orientations are Portrait, the answers are the other way round.
bool CStaticText_MixPageInfo::SelectInfo(const std::string& rotation, const char* orientation,
                                         const char* pairedOrientation)
{
    // Only this one crossed pair counts. On small paper, a landscape document with portrait mixed
    // pages is no mismatch, although its orientations differ as well.
    const bool mismatch =
        IsSettingEqual(m_data, "Orientation", orientation) && IsSettingEqual(m_data, "MixPageOrientation", pairedOrientation);
    return ShowInfoText(InfoText(mismatch == IsOrientationRotation(rotation) ? "MixSizeInfo_A" : "MixSizeInfo_B"));
}

} // namespace Zqpf
