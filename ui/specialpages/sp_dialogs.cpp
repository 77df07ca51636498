/*
 * Moves special-page values between three places: the settings features, the sheet's list of
 * pages, and the packed copy of that list in the settings. An add dialog attaches a view of the
 * list on opening, then either copies existing pages into the features or resets the features for
 * a new page. OK lets the list take the features, packs the list into the settings and detaches
 * the view, in that order, because packing needs the list still filled. Cancel detaches without
 * packing. The custom-size dialogs work on the settings alone and put a width and length pair in
 * order before the base class handles OK.
 */
#include "ui/specialpages/sp_dialogs.h"

#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/sprules/SPCapabilityLists.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Given.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <list>
#include <vector>

namespace Zqpf {

namespace {

constexpr UINT kStrCoversTitle = 54103;
constexpr UINT kStrInsertsTitle = 54122;
constexpr UINT kStrExceptionsTitle = 54144;
constexpr UINT kStrRefusedCaption = 4049; // its text is one above
// Carries no data in its parameters, so the window that receives it has to read the list for
// itself.
constexpr UINT kListChanged = WM_APP + 1;

// Writes the option, asks the engine what follows from it, and writes each solution straight into
// the settings. The solutions are not passed through this function again, so one call makes one
// pass of the rules. The result of ApplyChange is dropped: the option stays written even if the
// call fails. Without data nothing happens.
void ApplyThroughRules(IDataMgr* data, const std::string& feature, const std::string& option)
{
    if (!data) return;
    data->SetOptionString(feature, option);
    CFinalSolutionsInfo solutions;
    (void)data->ApplyChange(nullptr, 0, feature.c_str(), option.c_str(), &solutions);
    for (const CSolution& solution : solutions.GetSolutions())
        data->SetOptionString(solution.feature, solution.option);
}

// Gives an empty string without data. The result of the read is dropped, so a caller cannot tell a
// failed read from an option that is empty.
std::string Option(IDataMgr* data, const std::string& feature)
{
    std::string value;
    if (data) (void)data->GetOptionString(feature, value);
    return value;
}

// The first value of the feature's "DefaultOption"; false without one.
bool DefaultOf(IDataMgr* data, const std::string& feature, std::string& value)
{
    std::list<std::string> values;
    if (!data || FAILED(data->GetFeatureAttributeString(feature, "DefaultOption", values)) || values.empty())
        return false;
    value = values.front();
    return true;
}

// A failed lookup gives an empty string, whatever the call may have left in the variable.
std::u16string StringLibraries(IDataMgr* data)
{
    std::u16string libraries;
    if (data && !data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

// The selected elements of the sheet's list, in list order.
std::vector<const CSPElement*> SelectedElements()
{
    // The pointers are borrowed from the list, which keeps owning the elements. A caller must be
    // done with them before the list is reloaded, changed or emptied.
    std::vector<const CSPElement*> selected;
    for (const std::unique_ptr<CSPElement>& e : GetSheetSPDisplayInfo()->GetElements())
        if (e->GetState() == CSPElement::kSelected) selected.push_back(e.get());
    return selected;
}

// What the dialogs share on opening, before their own steps: the rules of an opening document
// sheet, the open flag, and the sheet's list, which the dialog shows as a view of its own while
// it is open; a dialog opened without the tab reads the list from the settings, so that OK adds
// to the pages the job holds, and empties it again when it ends (CloseAddDialog).
void OpenAddDialog(IDataMgr* data, const char* flag, bool throughRules)
{
    // The view is attached before the check for data because CloseAddDialog detaches it without
    // such a check; the two calls have to stay paired.
    CSP_ListViewDisplayInfo* list = AttachSPView(0);
    if (!data) return;
    CFinalSolutionsInfo solutions;
    (void)data->ApplyChange(nullptr, 0, "DocProp", "OPEN", &solutions);
    // The solutions for the opening are written before the flag, so that rules run for the flag
    // start from settings that already hold them.
    for (const CSolution& solution : solutions.GetSolutions())
        data->SetOptionString(solution.feature, solution.option);
    if (throughRules)
        ApplyThroughRules(data, flag, "True");
    else
        data->SetOptionString(flag, "True");
    // A list that already holds data keeps its selection, which decides later whether the dialog
    // opens on an existing page. A freshly loaded list gets its selection cleared, so no page
    // counts as picked by the user.
    if (!list->HoldsPackedData()) {
        list->LoadFromSettings(data);
        list->NoneSelected();
    }
}

// A new page: the dialog's special-page features back to their defaults, no flag of no change.
void ResetForNewPage(IDataMgr* data, CSystemUIInfo* owner, const std::string& name, bool duplex)
{
    if (!data) return;
    // Without an owner the defaults are those of a document sheet. The flags below are written
    // after this command, so they end "Off" whatever the command does to them.
    CUICmd_Default_SP(data, owner ? owner->sheetKind : CSystemUIInfo::kDocumentSheet, 0, name).Execute();
    for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"})
        data->SetOptionString(flag, "Off");
    // Only the exceptions dialog asks for this, as it alone of the three loads and compares a
    // duplex value.
    if (duplex) data->SetOptionString("ExceptionDuplexNoChange", "Off");
}

// The counterpart of OpenAddDialog, needed on both ways out, OK and Cancel. On OK it must come
// after StoreList, which still reads the list that this call gives up.
void CloseAddDialog(IDataMgr* data, const char* flag)
{
    if (data) data->SetOptionString(flag, "False");
    DetachSPView(0);
}

// The context is taken to be a window handle. The message is posted, not sent, so the dialog goes
// on without waiting for the receiver; without a context nobody is told.
void PostListChanged(void* context)
{
    if (context) PostMessageW(static_cast<HWND>(context), kListChanged, 0, 0);
}

// Hands over the list's packed form with the size that GetSummaryData reports. The buffer is not
// freed here.
void StoreList(IDataMgr* data)
{
    UINT32 size = 0;
    const BYTE* packed = GetSheetSPDisplayInfo()->GetSummaryData(&size);
    if (data) data->SetFeatureData("SpecialPagesSummary", packed, size);
}

// The paper that several pages edited together share, with the flags where they differ.
struct CCommonPaper
{
    // The values are those of the first page and stay so while the others are compared against
    // them. Each flag goes from false to true at the first difference and is not set back.
    std::string size, color, type, duplex, units;
    INT length = 0, width = 0;
    bool sizeDiffers = false, colorDiffers = false, typeDiffers = false, duplexDiffers = false;
    bool unitsDiffer = false;

    explicit CCommonPaper(const CSPElement* first)
        : size(first->GetPaperSize()), color(first->GetPaperColor()), type(first->GetPaperType()),
          duplex(first->GetExceptionDuplex()), units(first->GetUnits()), length(first->GetCustomLength()),
          width(first->GetCustomWidth())
    {
    }
    void Compare(const CSPElement* e)
    {
        // Custom measures count only for "SpecifySize"; two pages with the same named size are
        // equal whatever their measures say. Two custom pages of 100 by 200 that differ in units
        // alone set unitsDiffer and leave sizeDiffers false. Once the sizes differ, neither
        // measures nor units are compared further.
        if (!sizeDiffers) {
            if (e->GetPaperSize() != size)
                sizeDiffers = true;
            else if (size == "SpecifySize" &&
                     (e->GetCustomLength() != length || e->GetCustomWidth() != width))
                sizeDiffers = true;
            else if (size == "SpecifySize" && e->GetUnits() != units)
                unitsDiffer = true;
        }
        colorDiffers = colorDiffers || e->GetPaperColor() != color;
        typeDiffers = typeDiffers || e->GetPaperType() != type;
        duplexDiffers = duplexDiffers || e->GetExceptionDuplex() != duplex;
    }
    // The value shown for a feature whose pages differ: its default when the description gives
    // one, else the first page's.
    static std::string Shown(IDataMgr* data, const char* feature, bool differs, const std::string& first)
    {
        // DefaultOf is asked only when the pages differ, and `value` is used only when it
        // succeeded, so the empty string is not shown by mistake.
        std::string value;
        return differs && DefaultOf(data, feature, value) ? value : first;
    }
};

const char* OnOff(bool on)
{
    return on ? "On" : "Off";
}

} // namespace

// ---- What the three add dialogs share

#define PLV_SP_ADD_DIALOG_SHARED(Class)                                                                      \
    void Class::ApplyOption(const std::string& feature, const std::string& option)                           \
    {                                                                                                        \
        ApplyThroughRules(m_data, feature, option);                                                          \
    }                                                                                                        \
    void Class::ApplyOptionValue(const std::string& feature, INT value)                                      \
    {                                                                                                        \
        ApplyOption(feature, std::to_string(value));                                                         \
    }                                                                                                        \
    bool Class::IsEditMode()                                                                                 \
    {                                                                                                        \
        return GetSheetSPDisplayInfo()->GetMode() == CSP_ListViewDisplayInfo::kOpEdit;                       \
    }                                                                                                        \
    void Class::SetTitleFromString(UINT id)                                                                  \
    {                                                                                                        \
        std::u16string title;                                                                                \
        if (m_data && m_data->GetPlugInString(id, title)) m_displayName = title;                             \
    }

// The three classes derive from CDspDlg separately and declare these virtuals each for itself, so
// the macro gives each its own copy of the same bodies. SetTitleFromString leaves the title as it
// was when there is no data or the string is not found.
PLV_SP_ADD_DIALOG_SHARED(CDlgAddCovers)
PLV_SP_ADD_DIALOG_SHARED(CDlgAddInserts)
PLV_SP_ADD_DIALOG_SHARED(CDlgAddExceptions)
#undef PLV_SP_ADD_DIALOG_SHARED

// ---- Covers

bool CDlgAddCovers::HasEditTarget()
{
    // Looks at the two ends of the list, not at the selection or the mode: a front cover counts
    // only as the first element and a back cover only as the last. The test for elements has to
    // come first, since front() and back() are undefined on an empty list.
    const CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
    if (!list->HasElements()) return false;
    return list->GetElements().front()->GetKind() == CSPElement::kFrontCover ||
           list->GetElements().back()->GetKind() == CSPElement::kBackCover;
}

// Works out from the ends of the list which covers exist, sets "CoverOptions" to match, and then
// copies the papers. That order matters because each ApplyOption may also write other features
// through the rules; the values of the pages come later and so win over what the cover option
// brought along.
void CDlgAddCovers::LoadFromElements()
{
    const CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
    if (!list->HasElements()) return;
    const CSPElement* first = list->GetElements().front().get();
    const CSPElement* last = list->GetElements().back().get();
    const bool hasFront = first->GetKind() == CSPElement::kFrontCover;
    // In a list of one element both pointers are the same, and the comparison keeps it from
    // counting as a pair. A lone back cover gives hasFront false and hasBack false and so takes
    // the "BackOnly" branch below; a front cover followed by an insert gives hasFront alone and
    // takes "FrontOnly".
    const bool hasBack = last->GetKind() == CSPElement::kBackCover && last != first;
    auto loadFront = [&] {
        ApplyOption("SPPaperSize", first->GetPaperSize());
        ApplyOption("SPPaperColor", first->GetPaperColor());
        ApplyOption("SPPaperType", first->GetPaperType());
        ApplyOption("SPTray8Inserter", first->GetInserter());
        ApplyOption("CoverPrintingOptions", first->GetPrintingOption());
        ApplyOption("Units", first->GetUnits());
        ApplyOptionValue("SPCustomPageWidth", first->GetCustomWidth());
        ApplyOptionValue("SPCustomPageLength", first->GetCustomLength());
    };
    // The back cover goes to the separate features ending in "2nd", so loading it does not
    // directly overwrite what loadFront wrote.
    auto loadBack = [&] {
        ApplyOption("SPPaperSize2nd", last->GetPaperSize());
        ApplyOption("SPPaperColor2nd", last->GetPaperColor());
        ApplyOption("SPPaperType2nd", last->GetPaperType());
        ApplyOption("SPTray8Inserter2nd", last->GetInserter());
        ApplyOption("BackCoverPrintingOptions", last->GetPrintingOption());
        ApplyOptionValue("SPCustomPageWidth2nd", last->GetCustomWidth());
        ApplyOptionValue("SPCustomPageLength2nd", last->GetCustomLength());
    };
    if (hasFront && hasBack) {
        // Of the options a front cover can carry, only the two that mean a pair are accepted here;
        // with another value "CoverOptions" keeps its current setting.
        const std::string option = first->GetCoverOption();
        if (option == "BothDifferent" || option == "Both") ApplyOption("CoverOptions", option);
        loadFront();
        loadBack();
    } else if (!hasFront) {
        ApplyOption("CoverOptions", "BackOnly");
        loadBack();
    } else {
        ApplyOption("CoverOptions", "FrontOnly");
        loadFront();
    }
}

// The features and the title are set before the base class initialises the dialog. The flag is
// written without running the rules here, unlike in the other two dialogs.
LRESULT CDlgAddCovers::OnInitDialog(CMsgInfo& message)
{
    OpenAddDialog(m_data, "IsOpenAddCoversDialog", false);
    if (HasEditTarget())
        LoadFromElements();
    else
        ResetForNewPage(m_data, m_owner, m_name, false);
    if (IsEditMode()) SetTitleFromString(kStrCoversTitle);
    PostListChanged(m_context);
    return CDspDlg::OnInitDialog(message);
}

void CDlgAddCovers::OnOK(CMsgInfo&)
{
    // The dialog's own checks come first, so that a refused value changes neither the list nor
    // the settings.
    if (!Validate()) return;
    // On a result other than kDone the dialog stays open with its flag still "True" and the view
    // attached, so the user can correct the values and press OK again.
    if (GetSheetSPDisplayInfo()->SetCovers(m_data) != CSP_ListViewDisplayInfo::kDone) return;
    StoreList(m_data);
    PostListChanged(m_context);
    CloseAddDialog(m_data, "IsOpenAddCoversDialog");
    // Ends the dialog directly instead of calling the base OnOK; the validation has already been
    // done above.
    EndDialog(m_window, IDOK);
}

// The flag and the view are given up before the base class handles the cancel. The packed list in
// the settings is not written.
void CDlgAddCovers::OnCancel(CMsgInfo& message)
{
    CloseAddDialog(m_data, "IsOpenAddCoversDialog");
    CDspDlg::OnCancel(message);
}

// ---- Inserts

bool CDlgAddInserts::HasEditTarget()
{
    // Outside edit mode exactly one selected insert is needed. With two inserts selected and no
    // edit mode the count is 2, and the dialog opens on a new page.
    INT count = 0;
    return IsEditMode() ||
           (GetSheetSPDisplayInfo()->GetSelectedKind(&count) == CSPElement::kInsert && count == 1);
}

// Merges the selected inserts into one set of features. The first one supplies the values, and the
// rest are used to collect page numbers and to find differences. If the selection is empty or does
// not start with an insert, the features stay as they were.
void CDlgAddInserts::LoadFromElements()
{
    const std::vector<const CSPElement*> selected = SelectedElements();
    if (selected.empty() || selected.front()->GetKind() != CSPElement::kInsert) return;
    const CSPElement* first = selected.front();
    CCommonPaper paper(first);
    // Page numbers below 1 are left out. Inserts at 3 and 7 give "3, 7"; inserts at 0 and 7 give
    // "7" without a leading comma.
    std::string pages = first->GetInsertPage() >= 1 ? std::to_string(first->GetInsertPage()) : std::string();
    INT inserters = first->GetInserter() == "On" ? 1 : 0;
    const INT quantity = first->GetInsertQuantity();
    bool quantityMixed = false;
    for (size_t i = 1; i < selected.size(); ++i) {
        const CSPElement* e = selected[i];
        if (e->GetKind() != CSPElement::kInsert) continue;
        if (e->GetInsertPage() >= 1)
            pages += (pages.empty() ? "" : ", ") + std::to_string(e->GetInsertPage());
        paper.Compare(e);
        if (e->GetInserter() == "On") ++inserters;
        // Quantities are compared only if the first insert has one above zero; otherwise the first
        // value is used however the others differ.
        if (quantity > 0 && e->GetInsertQuantity() != quantity) quantityMixed = true;
    }
    ApplyOption("SPPaperSize", CCommonPaper::Shown(m_data, "SPPaperSize", paper.sizeDiffers, paper.size));
    ApplyOption("SPPaperColor", CCommonPaper::Shown(m_data, "SPPaperColor", paper.colorDiffers, paper.color));
    ApplyOption("SPPaperType", CCommonPaper::Shown(m_data, "SPPaperType", paper.typeDiffers, paper.type));
    // The flags follow the values, so that a solution the rules write for a paper value cannot
    // replace them.
    ApplyOption("SPPaperSizeNoChange", OnOff(paper.sizeDiffers));
    ApplyOption("SPPaperColorNoChange", OnOff(paper.colorDiffers));
    ApplyOption("SPPaperTypeNoChange", OnOff(paper.typeDiffers));
    INT count = 0;
    GetSheetSPDisplayInfo()->GetSelectedKind(&count);
    // "On" needs each counted insert to use the inserter: with a count of 3 and two set to "On", 2
    // == 3 is false and the option becomes "Off".
    ApplyOption("SPTray8Inserter", OnOff(inserters == count));
    // A mixed quantity shows the default from the description. If there is none, or it does not
    // convert to a number, "InsertQuantity" is left untouched.
    if (!quantityMixed) {
        ApplyOptionValue("InsertQuantity", quantity);
    } else if (std::string common; DefaultOf(m_data, "InsertQuantity", common)) {
        INT value = 0;
        if (StrToInt(common.c_str(), &value)) ApplyOptionValue("InsertQuantity", value);
    }
    // Without a page number the inserts stand before the document. The choice is written ahead of
    // "InsertPages" because the page edit box empties that feature while "Before" is set.
    ApplyOption("InsertOptions", pages.empty() ? "Before" : "After");
    ApplyOption("Units", paper.unitsDiffer ? "Inches" : paper.units);
    ApplyOption("InsertPages", pages);
    // The measures are those of the first insert even when the sizes differ.
    ApplyOptionValue("SPCustomPageWidth", first->GetCustomWidth());
    ApplyOptionValue("SPCustomPageLength", first->GetCustomLength());
}

LRESULT CDlgAddInserts::OnInitDialog(CMsgInfo& message)
{
    OpenAddDialog(m_data, "IsOpenAddInsertsDialog", true);
    if (HasEditTarget())
        LoadFromElements();
    else
        ResetForNewPage(m_data, m_owner, m_name, false);
    if (IsEditMode()) SetTitleFromString(kStrInsertsTitle);
    return CDspDlg::OnInitDialog(message);
}

void CDlgAddInserts::OnOK(CMsgInfo&)
{
    if (!Validate()) return;
    CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
    // Edit mode changes the selected inserts in place; otherwise new ones are added from the same
    // features.
    const INT result = IsEditMode() ? list->UpdateSelectedInserts(m_data) : list->AddInserts(m_data);
    if (result == CSP_ListViewDisplayInfo::kDone) {
        StoreList(m_data);
        PostListChanged(m_context);
        CloseAddDialog(m_data, "IsOpenAddInsertsDialog");
        EndDialog(m_window, IDOK);
        return;
    }
    // Refused: the dialog stays open, and so its flag stays "True".
    if (result == CSP_ListViewDisplayInfo::kRefused && m_data)
        CCstMessage_90(*m_data, StringLibraries(m_data), m_window, "InsertPages")
            .ShowMessage(kStrRefusedCaption, kStrRefusedCaption + 1);
}

void CDlgAddInserts::OnCancel(CMsgInfo& message)
{
    CloseAddDialog(m_data, "IsOpenAddInsertsDialog");
    CDspDlg::OnCancel(message);
}

// ---- Exceptions

bool CDlgAddExceptions::HasEditTarget()
{
    // The same test as for inserts, with exceptions: edit mode, or a single selected exception.
    INT count = 0;
    return IsEditMode() ||
           (GetSheetSPDisplayInfo()->GetSelectedKind(&count) == CSPElement::kException && count == 1);
}

// Merges the selected exceptions as the inserts dialog does, with duplex compared as well. Each
// exception contributes its page text as the list formats it, joined by ", ", and selected
// elements of another kind are skipped.
void CDlgAddExceptions::LoadFromElements()
{
    const CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
    const std::vector<const CSPElement*> selected = SelectedElements();
    if (selected.empty() || selected.front()->GetKind() != CSPElement::kException) return;
    const CSPElement* first = selected.front();
    CCommonPaper paper(first);
    std::string pages = list->FormatPageText(first);
    for (size_t i = 1; i < selected.size(); ++i) {
        const CSPElement* e = selected[i];
        if (e->GetKind() != CSPElement::kException) continue;
        pages += (pages.empty() ? "" : ", ") + list->FormatPageText(e);
        paper.Compare(e);
    }
    ApplyOption("SPPaperSize", CCommonPaper::Shown(m_data, "SPPaperSize", paper.sizeDiffers, paper.size));
    ApplyOption("SPPaperColor", CCommonPaper::Shown(m_data, "SPPaperColor", paper.colorDiffers, paper.color));
    ApplyOption("SPPaperType", CCommonPaper::Shown(m_data, "SPPaperType", paper.typeDiffers, paper.type));
    ApplyOption("ExceptionDuplex",
                CCommonPaper::Shown(m_data, "ExceptionDuplex", paper.duplexDiffers, paper.duplex));
    ApplyOption("SPPaperSizeNoChange", OnOff(paper.sizeDiffers));
    ApplyOption("SPPaperColorNoChange", OnOff(paper.colorDiffers));
    ApplyOption("SPPaperTypeNoChange", OnOff(paper.typeDiffers));
    ApplyOption("ExceptionDuplexNoChange", OnOff(paper.duplexDiffers));
    ApplyOption("Units", paper.unitsDiffer ? "Inches" : paper.units);
    // When exceptions are being added, the selected one lends its paper values but not its pages:
    // the page list goes back to its default. The comparison with the current value avoids another
    // run of the rules when nothing would change.
    if (list->GetMode() == CSP_ListViewDisplayInfo::kOpAddExceptions) {
        std::string value;
        if (DefaultOf(m_data, "ExceptionPages", value) && value != Option(m_data, "ExceptionPages"))
            ApplyOption("ExceptionPages", value);
    } else {
        ApplyOption("ExceptionPages", pages);
    }
    ApplyOptionValue("SPCustomPageWidth", first->GetCustomWidth());
    ApplyOptionValue("SPCustomPageLength", first->GetCustomLength());
}

LRESULT CDlgAddExceptions::OnInitDialog(CMsgInfo& message)
{
    OpenAddDialog(m_data, "IsOpenAddExceptionsDialog", true);
    if (HasEditTarget())
        LoadFromElements();
    else
        ResetForNewPage(m_data, m_owner, m_name, true);
    if (IsEditMode()) SetTitleFromString(kStrExceptionsTitle);
    return CDspDlg::OnInitDialog(message);
}

void CDlgAddExceptions::OnOK(CMsgInfo&)
{
    if (!Validate()) return;
    CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
    // Both calls read the features, so Validate has to succeed first. A result of
    // kTooManyExceptions is reported below and the dialog stays open for a shorter page list.
    const INT result = IsEditMode() ? list->UpdateSelectedExceptions(m_data) : list->AddExceptions(m_data);
    if (result == CSP_ListViewDisplayInfo::kDone) {
        StoreList(m_data);
        PostListChanged(m_context);
        CloseAddDialog(m_data, "IsOpenAddExceptionsDialog");
        EndDialog(m_window, IDOK);
        return;
    }
    if (result == CSP_ListViewDisplayInfo::kTooManyExceptions && m_data)
        CCstMessage_90(*m_data, StringLibraries(m_data), m_window, "ExceptionPages")
            .ShowMessage(kStrRefusedCaption, kStrRefusedCaption + 1);
}

void CDlgAddExceptions::OnCancel(CMsgInfo& message)
{
    CloseAddDialog(m_data, "IsOpenAddExceptionsDialog");
    CDspDlg::OnCancel(message);
}

// ---- The custom-size dialogs

namespace {

// The pair `width`, `length` with the length not shorter than the width: message 87 and the
// pair stored swapped when the width is greater. `w` and `l` receive the stored values.
void KeepLengthNotShorter(IDataMgr* data, void* context, const char* width, const char* length, INT& w,
                          INT& l)
{
    w = 0;
    l = 0;
    if (!data) return;
    (void)data->GetOptionInt(width, w);
    (void)data->GetOptionInt(length, l);
    // Equal values pass unchanged. A width of 297 with a length of 210 is reported, then stored as
    // width 210 and length 297.
    if (w <= l) return;
    CCstMessage_87 message(*data, StringLibraries(data), static_cast<HWND>(context));
    (void)message.Show();
    (void)data->SetOptionInt(width, l);
    (void)data->SetOptionInt(length, w);
    // Done after both writes, which need the values as they were read. The callers then get the
    // pair in its stored order and can copy it on.
    std::swap(w, l);
}

} // namespace

// The size name is set to "SpecifySize" whether or not the pair had to be swapped.
void CDlgSpecifyPaperSize::OnOK(CMsgInfo& message)
{
    INT w = 0, l = 0;
    KeepLengthNotShorter(m_data, m_context, "CustomPageWidth", "CustomPageLength", w, l);
    if (m_data) m_data->SetOptionString("PaperSize", "SpecifySize");
    CDspDlg::OnOK(message);
}

void CDlgSPSpecifyPaperSize::OnOK(CMsgInfo& message)
{
    INT w = 0, l = 0;
    KeepLengthNotShorter(m_data, m_context, "SPCustomPageWidth", "SPCustomPageLength", w, l);
    // With "Both" the two covers share one size, so the pair, already in order, is copied to the
    // back cover's features. Other options, "BothDifferent" among them, leave those alone.
    if (m_data && Option(m_data, "CoverOptions") == "Both") {
        (void)m_data->SetOptionInt("SPCustomPageWidth2nd", w);
        (void)m_data->SetOptionInt("SPCustomPageLength2nd", l);
    }
    CDspDlg::OnOK(message);
}

// The mirror of the dialog above: the size entered for the second cover is copied to the first
// when the option is "Both", so it does not matter which of the two dialogs was used last.
void CDlgSPSpecifyPaperSize2nd::OnOK(CMsgInfo& message)
{
    INT w = 0, l = 0;
    KeepLengthNotShorter(m_data, m_context, "SPCustomPageWidth2nd", "SPCustomPageLength2nd", w, l);
    if (m_data && Option(m_data, "CoverOptions") == "Both") {
        (void)m_data->SetOptionInt("SPCustomPageWidth", w);
        (void)m_data->SetOptionInt("SPCustomPageLength", l);
    }
    CDspDlg::OnOK(message);
}

// ---- The special pages dialog

LRESULT CDlgSepcialPage::OnInitDialog(CMsgInfo& message)
{
    // The list is filled before the base class initialises the dialog.
    GetSheetSPDisplayInfo()->LoadFromSettings(m_data);
    return CDspDlg::OnInitDialog(message);
}

void CDlgSepcialPage::OnOK(CMsgInfo& message)
{
    // The rules run before the base OnOK, so their effects are in place by the time the dialog can
    // close. The lists are loaded anew on each OK.
    SPCapabilityLists lists = LoadSPCapabilityLists(GetDataMgr());
    EvaluateSPConstraints(lists);
    CDspDlg::OnOK(message);
}

} // namespace Zqpf
