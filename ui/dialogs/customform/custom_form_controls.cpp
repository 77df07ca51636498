/*
 * Runs the controls of the custom form dialog, which meet in shared settings such as
 * "CustomFormListView", "AddCustomForm" and "SaveCustomForm". Selecting a form loads it into the
 * settings, editing a name, type or size turns "SaveCustomForm" from "Disable" to "Enable", and
 * saving stores the form and disables it again; PostSettingsChanged announces such changes.
 * Constraint handlers add rules about form counts and rights to the wrapped handler's answer.
 * Sizes are in tenths of a millimetre in the settings and in thousandths in the form records, and
 * the size boxes convert them to the unit on display.
 */
#include "ui/dialogs/customform/custom_form_controls.h"

#include "ui/controls/base/bind_through.h"
#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/keys/CHotKeyEvent.h"
#include "ui/controls/lists/option_rows.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/featurectrls/margins/CMargins.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/constraints/CCstMessage_CustomForm.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Given.h"
#include "framework/constraints/CCstMessage_Text.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/constraints/CMessage.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/printcore.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>

namespace Zqpf {

namespace {

// Resource ids: the string ones are read through PlugInString, while kSharedFormIcon goes to
// LoadLayoutIcon.
constexpr UINT kColumnName = 20487;
constexpr WORD kSharedFormIcon = 20503;
constexpr UINT kColumnSize = 20488;
constexpr UINT kLimitsPattern = 20505;
constexpr UINT kNumberPattern = 50128;
constexpr UINT kUnitNameMillimetre = 13093;
constexpr UINT kUnitNameInch = 20506;
constexpr UINT kUnitNamePoint = 35235;

// Without settings the form store is asked for with a null device model. Users of the result test
// it for null before they call it.
CForm* FormsOf(IDataMgr* data)
{
    return CForm::GetInstance(data ? data->GetDeviceModelMgr() : nullptr);
}

// A failed lookup gives an empty library name, so the message classes can be built in that case
// too.
std::u16string Libraries(IDataMgr* data)
{
    std::u16string libraries;
    if (data && !data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

// False also when there are no settings or the read fails. A false answer for "Off" therefore does
// not prove "On", which is why callers ask for the exact value they need.
bool IsSetting(IDataMgr* data, const char* feature, const char* value)
{
    std::string current;
    return data && SUCCEEDED(data->GetOptionString(feature, current)) && current == value;
}

std::u16string PlugInString(IDataMgr* data, UINT id)
{
    std::u16string text;
    if (!data || !data->GetPlugInString(id, text)) text.clear();
    return text;
}

void FocusItem(HWND dialog, int id)
{
    if (HWND item = dialog ? GetDlgItem(dialog, id) : nullptr) SetFocus(item);
}

// The unit that "Units" selects: 0 millimetres, 1 inches, 2 points.
int UnitOf(IDataMgr* data)
{
    // An unreadable or unknown unit counts as millimetres.
    std::string units;
    if (!data || FAILED(data->GetOptionString("Units", units))) return 0;
    if (units == "Inches") return 1;
    if (units == "Point") return 2;
    return 0;
}

// Hundredths of an inch of `tenthMm`, rounded, with its sign; 64 bits until the end.
INT64 TenthMmToHundredthInch(INT64 tenthMm)
{
    // The division keeps one digit more than needed, and adding 5 before dividing by 10 rounds on
    // it. Example: 250 gives 984, then 989, then 98, which is 0.98 inch. The sign is put back
    // afterwards, so negative values round like positive ones.
    const INT64 magnitude = (std::llabs(tenthMm) * 1000 / 254 + 5) / 10;
    return tenthMm < 0 ? -magnitude : magnitude;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OK and Cancel

bool CButton_CustomFormOK::InitControl(CToolTip* toolTip)
{
    // On the device's sheet there is no form to accept, so the button is hidden and reported as
    // not initialised.
    if (IsDeviceSheet(m_owner)) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return CButton::InitControl(toolTip);
}

// The device's sheet hides the OK button, so this remaining button takes another text from the
// resources there.
std::u16string CButton_CustomFormCancel::GetDisplayText()
{
    if (!IsDeviceSheet(m_owner)) return CButton::GetDisplayText();
    m_text = PlugInString(m_data, 4008);
    return m_text;
}

// ---------------------------------------------------------------------------------------------
// The form list

CListView_FormList::CListView_FormList(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CListView(owner, data, dialog, name), m_forms(FormsOf(data))
{
    SetTag(3);
}

// Passing null takes the images away from the window before the list is destroyed.
CListView_FormList::~CListView_FormList()
{
    SetImages(nullptr);
}

// Takes ownership of `images`: the list is destroyed by the next call, or by the destructor's call
// with null.
void CListView_FormList::SetImages(HIMAGELIST images)
{
    // The view keeps drawing from the list it holds: it lets the old one go first.
    if (HWND list = GetControlWindow()) SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    if (m_images) ImageList_Destroy(m_images);
    m_images = images;
}

LRESULT CListView_FormList::RefreshBeforeFocus(CMsgInfo& message)
{
    if (HWND list = GetControlWindow()) {
        // The view type is a group of bits, so the old type is cleared before report view is set;
        // merely adding the bit could leave a mixture.
        SetWindowLongPtrW(list, GWL_STYLE, (GetWindowLongPtrW(list, GWL_STYLE) & ~LONG_PTR(LVS_TYPEMASK)) | LVS_REPORT);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        RECT client{};
        GetClientRect(list, &client);
        const int w = client.right - client.left;
        const std::u16string headings[3] = {u"", PlugInString(m_data, kColumnName), PlugInString(m_data, kColumnSize)};
        // Tenths of the client width for the icon, the name and the size. Integer division rounds
        // down, so the sum stays within the width: 305 gives 30, 152 and 122, together 304.
        const int widths[3] = {w / 10, 5 * w / 10, 4 * w / 10};
        for (int column = 0; column < 3; ++column) {
            LVCOLUMNW entry{};
            entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            entry.fmt = LVCFMT_LEFT;
            entry.cx = widths[column];
            // The list view structure wants a writable buffer, hence a copy of the heading that
            // lives until the message returns.
            std::u16string heading = headings[column];
            entry.pszText = heading.data();
            entry.iSubItem = column;
            SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(column), reinterpret_cast<LPARAM>(&entry));
        }
    }
    const LRESULT answer = SyncFromFeature(message);
    // Cleared after the first fill, so from now on a vanishing selection counts as the user's and
    // OnItemChanged blanks the entries.
    m_initialising = false;
    return answer;
}

LRESULT CListView_FormList::SyncFromFeature(CMsgInfo&)
{
    GetStateFlags();
    if (!m_forms) return 0;
    std::vector<CFormInfo> forms;
    if (!m_forms->GetForms(forms, CForm::kCommonForms | CForm::kLocalForms, false)) return 0;
    // The rows are rebuilt when the forms differ from those shown and otherwise left alone, which
    // keeps the user's selection across the many syncs.
    if (forms != m_list) {
        m_list = std::move(forms);
        RebuildRows();
    }
    HWND list = GetControlWindow();
    if (!list) return 1;
    LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
    // An empty list is taken out of the tab order, and it returns there as soon as it has forms.
    if (m_list.empty()) {
        style &= ~LONG_PTR(WS_TABSTOP);
    } else {
        style |= WS_TABSTOP;
        // With nothing selected, the first row gets the focus mark without being selected: the
        // keyboard has a place to start from, and no form is loaded.
        if (SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) == -1) {
            LVITEMW state{};
            state.stateMask = LVIS_FOCUSED;
            state.state = LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        }
    }
    SetWindowLongPtrW(list, GWL_STYLE, style);
    UpdateDisplayStateDefault();
    return 1;
}

void CListView_FormList::RebuildRows()
{
    HWND list = GetControlWindow();
    if (!list) return;
    // Rebuilding changes the selection: that is no choice of the user's.
    m_rebuilding = true;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    if (!m_list.empty()) {
        constexpr int kIconSide = 13;
        // The image list holds the shared form icon at index 0 and nothing else. Rows of other
        // forms ask for index 1, which has no picture, so they show none.
        HIMAGELIST images = ImageList_Create(kIconSide, kIconSide, ILC_MASK | ILC_COLOR32, 1, 0);
        if (HICON icon = LoadLayoutIcon(m_data, kSharedFormIcon, kIconSide, kIconSide))
            ImageList_ReplaceIcon(images, -1, icon);
        SetImages(images);
    }
    for (size_t i = 0; i < m_list.size(); ++i) {
        const CFormInfo& form = m_list[i];
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_IMAGE;
        row.iItem = static_cast<int>(i);
        std::u16string empty;
        row.pszText = empty.data();
        row.iImage = form.formType == 1 ? 0 : 1;
        const int index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
        // A row that could not be inserted has no index to write its texts to; the others are
        // still filled.
        if (index < 0) continue;
        std::u16string name = form.formName;
        std::u16string size = FormSizeColumnText(form.displayName);
        LVITEMW text{};
        text.iSubItem = 1;
        text.pszText = name.data();
        SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(index), reinterpret_cast<LPARAM>(&text));
        text.iSubItem = 2;
        text.pszText = size.data();
        SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(index), reinterpret_cast<LPARAM>(&text));
    }
    // The setting decides which row is selected after a rebuild. "None", or a keyword that no
    // longer occurs, leaves the list without a selection.
    std::string selected;
    if (m_data && SUCCEEDED(m_data->GetOptionString("CustomFormListView", selected)) && selected != "None") {
        for (size_t i = 0; i < m_list.size(); ++i) {
            if (m_list[i].keyword != selected) continue;
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&state));
            SetFocus(list);
            break;
        }
    }
    m_rebuilding = false;
}

LRESULT CListView_FormList::OnItemChanged(CMsgInfo& message)
{
    if (!m_data) return 1;
    HWND list = GetControlWindow();
    // Tested before the setting is touched: clearing the rows sends change messages too, and they
    // would reset "CustomFormListView" before RebuildRows reads it.
    if (m_rebuilding) return 1;
    (void)m_data->SetOptionString("CustomFormListView", "None");
    // The row is asked of the list instead of being taken from the message, so a notification
    // about a row losing its selection also leads to the present state. Without a selection the
    // answer is -1.
    const LRESULT row = list ? SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) : -1;
    if (list) SetFocus(list);
    if (row >= 0 && size_t(row) < m_list.size()) {
        LoadFormIntoSettings(m_data, m_list[size_t(row)]);
    } else {
        // A selection that goes while the list is first filled is no choice of the user's.
        if (m_initialising) return 1;
        SetBlankFormSettings(m_data);
    }
    PostSettingsChanged(message);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Save

CButton_SaveCustomForm::CButton_SaveCustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                               const std::string& name, const std::string& displayName)
    : CButton(owner, data, dialog, name, displayName), m_forms(FormsOf(data))
{
}

void CButton_SaveCustomForm::UpdateDisplayStateDefault()
{
    // With adding off and no stored form selected there is neither a new form to store nor an old
    // one to replace.
    if (IsSetting(m_data, "AddCustomForm", "Off") && IsSetting(m_data, "CustomFormListView", "None")) {
        ApplyDisplayState(kDisplayDisabled, nullptr);
        return;
    }
    CButton::UpdateDisplayStateDefault();
}

CFormInfo CButton_SaveCustomForm::BuildFormInfo()
{
    CFormInfo record;
    INT width = 0, length = 0;
    if (m_data && FAILED(m_data->GetOptionInt("CustomFormWidth", width))) width = 0;
    if (m_data && FAILED(m_data->GetOptionInt("CustomFormLength", length))) length = 0;
    record.databaseFlags = 0;
    // Tenths to thousandths of a millimetre: 2100 becomes 210000. HasMarginConflict divides by the
    // same 100.
    record.width = width * 100;
    record.length = length * 100;
    // The printable area is the whole sheet; margins play no part in the record.
    record.area.left = 0;
    record.area.top = 0;
    record.area.right = record.width;
    record.area.bottom = record.length;
    // Type 1 is a shared form and 2 one that is not. The lookups by name take the type as well, so
    // the same name may be found as one type and not as the other.
    record.formType = IsSetting(m_data, "ShareCustomForm", "On") ? 1 : 2;
    if (!m_data || FAILED(m_data->GetOptionW("CustomFormName", record.formName))) record.formName.clear();
    std::string type;
    if (m_data && SUCCEEDED(m_data->GetOptionString("PaperType_CustomForm", type)))
        record.paperType = type == "EndopeningEnvelope" ? 1 : type == "SideopeningEnvelope" ? 2 : 0;
    return record;
}

LRESULT CButton_SaveCustomForm::OnCommand(CMsgInfo& message)
{
    if (!m_data || !m_forms) return 0;
    // Checked before the record is built, so a refused orientation stores nothing; the settings
    // change is still announced.
    if (!CheckFormOrientation(m_data, m_dialog)) {
        PostSettingsChanged(message);
        return 0;
    }
    CFormInfo record = BuildFormInfo();
    std::string add;
    if (FAILED(m_data->GetOptionString("AddCustomForm", add))) add.clear();
    DWORD flags = 0;
    bool stored = false;
    // A form of the same name and type is replaced, keeping the flags it already has in the
    // database. Any other name is added as a new form.
    if (m_forms->FindFormFlags(record.formName, record.formType, flags)) {
        record.databaseFlags = flags;
        stored = ReplaceExistingForm(record);
    } else {
        stored = m_forms->AddForm(record);
    }
    if (stored) {
        CFormInfo kept;
        // The stored form is looked up again to learn its keyword, which the record built from the
        // entries does not have and which the list setting needs.
        if (m_forms->FindFormByName(record.formName, record.formType, kept)) {
            std::vector<std::string> options;
            (void)m_data->GetOptionNames("PaperSize", options, 0);
            // With the form stored, adding goes back to "Off" and the list points at it.
            // "SaveCustomForm" stays at "Disable" until the user edits the name, type or size.
            if (add == "On") (void)m_data->SetOptionString("AddCustomForm", "Off");
            (void)m_data->SetOptionString("CustomFormListView", kept.keyword);
            (void)m_data->SetOptionString("SaveCustomForm", "Disable");
        }
    }
    PostSettingsChanged(message);
    return 1;
}

// The order matters to the user: a form that may not be changed is refused before any question,
// and the margins are checked after the user has agreed to replace it. Anything but a true result
// leaves the stored form as it was.
bool CButton_SaveCustomForm::ReplaceExistingForm(const CFormInfo& record)
{
    const INT32 access = m_forms->GetFormDatabaseAccess();
    if (!m_forms->CanModifyForm(record, access)) {
        CCstMessage_98 refusal(*m_data, Libraries(m_data), m_dialog);
        (void)refusal.ShowMessage(record.formName);
        // Back to the name box, since another name is the way round a form that may not be
        // replaced.
        FocusItem(m_dialog, kItemFormName);
        return false;
    }
    CCstMessage_97 question(*m_data, Libraries(m_data), m_dialog);
    if (question.ShowMessage(4075, 4076, record.formName) != IDYES) return false;
    if (HasMarginConflict(record)) return false;
    return m_forms->UpdateForm(record);
}

bool CButton_SaveCustomForm::HasMarginConflict(const CFormInfo& record)
{
    // PostScript and the device's sheet have no margin check, so nothing can conflict there.
    if (!m_data || IsSetting(m_data, "PDLKind", "PS") || IsDeviceSheet(m_owner)) return false;
    const CMargins margins(m_data);
    // The common margins apply unless a paper with margins of its own turns out to bear the form's
    // name.
    INT key = CMargins::kCommonSet;
    for (INT entry = CMargins::kFirstSet; entry <= CMargins::kLastSet; ++entry) {
        const std::string paper = margins.GetPaperSize(entry);
        if (paper.empty() || paper == "NotDefined") continue;
        std::u16string name;
        if (!m_data->GetOptionDisplayNameW("PaperSize", paper, name)) continue;
        // The name without its bracketed size (and the blank before it); a name without a
        // bracket is compared whole.
        const size_t open = name.rfind(u'(');
        // Example: in "Card (100 x 150)" the bracket is at 5, so the text is cut from 4 and "Card"
        // remains. A bracket at the very start leaves an empty name.
        if (open != std::u16string::npos) name.erase(open > 0 ? open - 1 : 0);
        // The first paper that matches wins; later sets with the same name are not looked at.
        if (name == record.formName) {
            key = entry;
            break;
        }
    }
    RECT area{};
    margins.GetMargins(key, area);
    // Back to tenths of a millimetre, the unit in which the margins are compared. The fields of
    // `area` are margin widths, not coordinates, which is why opposite sides are added.
    const INT32 width = record.width / 100;
    const INT32 length = record.length / 100;
    // Stays 0 while there is no conflict and otherwise names the box to correct. Equality is a
    // conflict as well: a width of 100 with margins of 50 and 50 leaves nothing to print on. If
    // both dimensions fail, the width is reported.
    int item = 0;
    if (width <= area.left + area.right)
        item = kItemFormWidth;
    else if (length <= area.top + area.bottom)
        item = kItemFormLength;
    if (item == 0) return false;
    CCstMessage_51 notice(*m_data, Libraries(m_data), m_dialog);
    (void)notice.Show();
    FocusItem(m_dialog, item);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Delete

CButton_DeleteCustomForm::CButton_DeleteCustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                   const std::string& name, const std::string& displayName)
    : CButton(owner, data, dialog, name, displayName), m_forms(FormsOf(data))
{
}

CButton_DeleteCustomForm::~CButton_DeleteCustomForm()
{
    // The display information asks the handler: it goes first.
    SetAttachedObject(nullptr);
}

bool CButton_DeleteCustomForm::InitControl(CToolTip* toolTip)
{
    // Already bound: the display object and its handler stay together, and a second call changes
    // nothing.
    if (GetAttachedObject() && m_override) return true;
    std::unique_ptr<CCstHandler_DeleteCustomForm> handler;
    const bool bound = BindThroughHandler(*this, m_data, handler, CButton::InitControl(toolTip));
    // Moving the pointer does not move the handler itself, so the address used while binding stays
    // valid. The local variable has the concrete type that the binding needs.
    m_override = std::move(handler);
    return bound;
}

LRESULT CButton_DeleteCustomForm::OnCommand(CMsgInfo& message)
{
    if (!m_data || !m_forms) return 0;
    std::string selected;
    // Without a selected form there is nothing to delete, and no question is asked.
    if (FAILED(m_data->GetOptionString("CustomFormListView", selected)) || selected == "None") return 0;
    CFormInfo record;
    if (!m_forms->FindFormByKeyword(selected, record)) return 0;
    CCstMessage_97 question(*m_data, Libraries(m_data), m_dialog);
    if (question.ShowMessage(4083, 4084, record.formName) != IDYES) return 1;
    CCstMessageCreator messages(*m_data, Libraries(m_data), m_dialog);
    // The control's own handler is preferred, so the deletion goes through the rule that dims this
    // button. The data manager's handler is the fallback before the control is bound.
    ICstHandler* rules = m_override ? static_cast<ICstHandler*>(m_override.get()) : m_data->GetCstHandler();
    (void)m_data->ApplyOptionChange(GetFeatureName(), "", rules, &messages);
    (void)m_forms->DeleteForm(record);
    // The entries still describe the deleted form, so they are blanked before the other controls
    // refresh.
    SetBlankFormSettings(m_data);
    std::vector<CFormInfo> rest;
    // After the last form the focus moves on, because neither the list nor this button has
    // anything left to work on.
    if (m_forms->GetForms(rest, CForm::kCommonForms | CForm::kLocalForms, false) && rest.empty() && m_dialog)
        if (HWND next = GetNextDlgTabItem(m_dialog, GetControlWindow(), FALSE)) SetFocus(next);
    PostSettingsChanged(message);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Add and share

CCheckBox_AddCustomForm::CCheckBox_AddCustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                 const std::string& name)
    : CCheckBox(owner, data, dialog, name), m_forms(FormsOf(data))
{
}

CCheckBox_AddCustomForm::~CCheckBox_AddCustomForm()
{
    SetAttachedObject(nullptr);
}

bool CCheckBox_AddCustomForm::InitControl(CToolTip* toolTip)
{
    // Same binding scheme as the delete button's, with the handler for adding.
    if (GetAttachedObject() && m_override) return true;
    std::unique_ptr<CCstHandler_AddCustomForm> handler;
    const bool bound = BindThroughHandler(*this, m_data, handler, CCheckBox::InitControl(toolTip));
    m_override = std::move(handler);
    return bound;
}

LRESULT CCheckBox_AddCustomForm::OnCommand(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    CCstMessageCreator_AddCustomForm messages(*m_data, Libraries(m_data), m_dialog);
    const bool checked = IsDlgButtonChecked(m_dialog, GetControlId()) == BST_CHECKED;
    // The option belonging to the check mark is translated into its place among the visible
    // options, which is what SelectIndex expects. If the change is taken and sharing is off, that
    // "Off" is remembered.
    if (info->SelectIndex(&messages, info->CountVisible(OptionForState(checked))) &&
        IsSetting(m_data, "ShareCustomForm", "Off"))
        SetRememberedShareValue("Off");
    // Asked of the settings and not of the check mark, because the change may have been refused or
    // answered differently in a message.
    if (IsSetting(m_data, "AddCustomForm", "On")) {
        SetNewFormNameSetting(m_data);
        (void)m_data->SetOptionString("CustomFormListView", "None");
        (void)m_data->SetOptionString("PaperType_CustomForm", "None");
        // Leaving the stored form: the list's change blanks the entries.
        if (HWND list = GetDlgItem(m_dialog, kItemFormList)) {
            const LRESULT row = SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
            // Clearing the selected state makes the list send its own change notification, which
            // runs OnItemChanged. With no row selected there is nothing to clear.
            if (row >= 0) {
                LVITEMW state{};
                state.stateMask = LVIS_SELECTED;
                state.state = 0;
                SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&state));
            }
        }
    }
    PostSettingsChanged(message);
    return 1;
}

CCheckBox_ShareCustomForm::CCheckBox_ShareCustomForm(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                     const std::string& name)
    : CCheckBox(owner, data, dialog, name), m_forms(FormsOf(data))
{
}

CCheckBox_ShareCustomForm::~CCheckBox_ShareCustomForm()
{
    SetAttachedObject(nullptr);
}

bool CCheckBox_ShareCustomForm::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_override) return true;
    std::unique_ptr<CCstHandler_ShareCustomForm> handler;
    const bool bound = BindThroughHandler(*this, m_data, handler, CCheckBox::InitControl(toolTip));
    m_override = std::move(handler);
    return bound;
}

LRESULT CCheckBox_ShareCustomForm::SyncFromFeature(CMsgInfo& message)
{
    // Each sync sets the remembered value to "On" before the base class refreshes. The add box and
    // the form-count check are what set it to "Off".
    SetRememberedShareValue("On");
    return CCheckBox::SyncFromFeature(message);
}

LRESULT CCheckBox_ShareCustomForm::OnCommand(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    CCstMessageCreator_ShareCustomForm messages(*m_data, Libraries(m_data), m_dialog);
    // The window's check mark is the request; whether it becomes the setting is up to SelectIndex
    // and the messages it may show.
    const bool checked = IsDlgButtonChecked(m_dialog, GetControlId()) == BST_CHECKED;
    (void)info->SelectIndex(&messages, info->CountVisible(OptionForState(checked)));
    PostSettingsChanged(message);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The form-count rules

CFormCountOutcome JudgeFormCounts(const CFormCounts& counts, const std::string& add, const std::string& share)
{
    // Works on its arguments alone. `add` and `share` are the values as they would be after the
    // change, and an outcome left at its defaults means that no rule applies.
    CFormCountOutcome outcome;
    const bool newForm = add == "On";
    if (counts.common < counts.maxCommon) {
        // Room among the common forms but not among the local ones: a new form is refused if it is
        // not to be shared. With 3 of 10 common and 5 of 5 local forms, "On" and "Off" give
        // "WARNING_100".
        if (counts.local >= counts.maxLocal && newForm && share == "Off") {
            outcome.action = kCstNotAllow;
            outcome.message = "WARNING_100";
            return outcome;
        }
    } else if (counts.local < counts.maxLocal) {
        // The common forms are full but a local one still fits, so a new shared form is turned
        // into an unshared one with "WARNING_99". The remembered share value is dropped in this
        // state even when no form is being added.
        outcome.forgetShare = true;
        if (newForm && share == "On") {
            outcome.action = kCstSelection;
            outcome.message = "WARNING_99";
            outcome.unshare = true;
            return outcome;
        }
    } else if (newForm) {
        // Both kinds are full, so sharing makes no difference and a new form is refused.
        outcome.action = kCstNotAllow;
        outcome.message = "WARNING_100";
        return outcome;
    }
    // Reached when none of the count rules has returned. Without the right to add to the database,
    // sharing is switched off silently, whether or not a new form is being added.
    if (counts.access == CForm::kCannotAdd) {
        outcome.action = kCstSilentChange;
        outcome.unshare = true;
    }
    return outcome;
}

CCstHandler_constID826::CCstHandler_constID826(ICstHandler* handler, IDataMgr* data, CForm* forms)
    : CCstHandler_Override(handler), m_data(data), m_forms(forms)
{
}

CFormCounts CCstHandler_constID826::Counts()
{
    // The store is fetched at the first need if the constructor was given none, and kept. Without
    // one the counts stay at their defaults.
    if (!m_forms) m_forms = FormsOf(m_data);
    CFormCounts counts;
    if (!m_forms) return counts;
    // The conversion turns a negative number into a very large one: -1 becomes 4294967295. As a
    // maximum that is practically never reached, and as a count it reaches any smaller maximum.
    const auto count = [](INT32 value) { return static_cast<UINT32>(value); };
    counts.local = count(m_forms->GetLocalFormCount());
    counts.common = count(m_forms->GetCommonFormCount());
    counts.maxLocal = count(m_forms->GetMaxLocalForms(m_data));
    counts.maxCommon = count(m_forms->GetMaxCommonForms(m_data));
    counts.access = m_forms->GetFormDatabaseAccess();
    return counts;
}

bool CCstHandler_constID826::IsSettingOf(const char* feature, const char* value)
{
    return IsSetting(m_data, feature, value);
}

bool CCstHandler_constID826::CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature,
                                                 const char* option, CWhyCstInfo* why)
{
    if (!CCstHandler_Override::CheckOptionAndReset(reserved1, reserved2, feature, option, why)) return false;
    if (!why || !m_data || !feature || !option) return true;
    std::string add, share;
    if (FAILED(m_data->GetOptionString("AddCustomForm", add))) add.clear();
    if (FAILED(m_data->GetOptionString("ShareCustomForm", share))) share.clear();
    const std::string_view changed = feature;
    // The changed feature replaces its stored value, so the rules judge the state after the change
    // and not the present one. A change of any other feature is judged with both stored values.
    if (changed == "AddCustomForm") add = option;
    if (changed == "ShareCustomForm") share = option;
    const CFormCountOutcome outcome = JudgeFormCounts(Counts(), add, share);
    // Done before the early return, because this flag can be set without any action to explain.
    if (outcome.forgetShare) SetRememberedShareValue("Off");
    if (outcome.action == 0) return true;
    why->SetAction(outcome.action);
    if (!outcome.message.empty()) why->SetText(outcome.message);
    if (outcome.unshare) why->AddSolution("ShareCustomForm", "Off", outcome.action);
    return true;
}

bool CCstHandler_AddCustomForm::ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                             CFinalSolutionsInfo* solutions)
{
    if (!CCstHandler_Override::ChangeOption(reserved1, reserved2, feature, option, solutions)) return false;
    if (!solutions) return true;
    // The two conditions below may hold together; they ask for the same value, so the result does
    // not depend on their order.
    const CFormCounts counts = Counts();
    if (counts.common >= counts.maxCommon && counts.local <= counts.maxLocal && IsSettingOf("ShareCustomForm", "On"))
        solutions->SetSolution("ShareCustomForm", "Off");
    if (counts.access == CForm::kCannotAdd) solutions->SetSolution("ShareCustomForm", "Off");
    return true;
}

INT CCstHandler_ShareCustomForm::GetFeatureConstraintLevel(const char* feature)
{
    const INT wrapped = CCstHandler_Override::GetFeatureConstraintLevel(feature);
    // A wrapped level of kCstDimOut or above stands. The rules below can raise a lower level to
    // kCstDimOut but do not relax a stricter one.
    if (wrapped >= kCstDimOut) return wrapped;
    const CFormCounts counts = Counts();
    if (counts.access == CForm::kCannotAdd) return kCstDimOut;
    // With the common forms full, a form being added has to be an unshared one, so there is no
    // choice left to offer.
    if (counts.common >= counts.maxCommon && counts.local < counts.maxLocal && IsSettingOf("AddCustomForm", "On"))
        return kCstDimOut;
    return wrapped;
}

CCstHandler_DeleteCustomForm::CCstHandler_DeleteCustomForm(ICstHandler* handler, IDataMgr* data, CForm* forms)
    : CCstHandler_Override(handler), m_data(data), m_forms(forms)
{
}

INT CCstHandler_DeleteCustomForm::GetFeatureConstraintLevel(const char* feature)
{
    const INT wrapped = CCstHandler_Override::GetFeatureConstraintLevel(feature);
    // The wrapped level stands if it is strict enough already. It also stands below when no form
    // is selected or the selected one is not found, since the rights concern a particular form.
    if (wrapped >= kCstDimOut || !m_data) return wrapped;
    std::string selected;
    if (FAILED(m_data->GetOptionString("CustomFormListView", selected)) || selected == "None") return wrapped;
    if (!m_forms) m_forms = FormsOf(m_data);
    CFormInfo record;
    if (!m_forms || !m_forms->FindFormByKeyword(selected, record)) return wrapped;
    const INT32 access = m_forms->GetFormDatabaseAccess();
    // A shared form is written to the database that refuses access, so it cannot be deleted; a
    // form of the other type is unaffected by this test.
    if (access == CForm::kCannotAdd && record.formType == 1) return kCstDimOut;
    if (access == CForm::kCanAddNotChange && record.databaseFlags == 2) return kCstDimOut;
    return wrapped;
}

std::unique_ptr<CCstMessage> CCstMessageCreator_constID826::CreateMessage(INT kind, const std::string& id)
{
    // These ids are the texts that JudgeFormCounts puts into its outcome. Renaming one there
    // without changing it here would send it to the base class instead.
    if (id == "WARNING_99") return Make<CCstMessage_99>();
    if (id == "WARNING_100") return Make<CCstMessage_100>();
    return CCstMessageCreator::CreateMessage(kind, id);
}

// ---------------------------------------------------------------------------------------------
// The name box

LRESULT CEditBox_CustomFormName::OnCommand(CMsgInfo& message)
{
    if (HIWORD(message.wParam) != EN_CHANGE) return CEditBoxMBCS::OnCommand(message);
    // EN_CHANGE also arrives when the program sets the text. The focus test lets only typing
    // enable saving, and testing for "Disable" first posts the change once instead of at every
    // key.
    if (IsSetting(m_data, "SaveCustomForm", "Disable") && GetControlWindow() && GetFocus() == GetControlWindow()) {
        (void)m_data->SetOptionString("SaveCustomForm", "Enable");
        PostSettingsChanged(message);
    }
    return 1;
}

LRESULT CEditBox_CustomFormName::OnTextUpdate(CMsgInfo&)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 1;
    std::u16string text = GetEditText();
    // The box is rewritten only if the text was really shortened, because setting the text of an
    // edit box moves the caret.
    if (TruncateString(text, info->GetMaxLength(), false)) SetEditText(text);
    if (text != info->GetText()) {
        info->SetText(text);
        info->ApplyValue();
    }
    return 1;
}

LRESULT CEditBox_CustomFormName::OnKillFocus(CMsgInfo& message)
{
    CEditBoxMBCS::OnKillFocus(message);
    CDspInfo* info = GetAttachedObject();
    std::u16string stored;
    // Covers the case in which the box shows its committed text but the setting holds another
    // name: the shown one is written back. A text that differs from the committed one is left
    // alone here.
    if (info && m_data && GetEditText() == CommittedText() && SUCCEEDED(m_data->GetOptionW("CustomFormName", stored)) &&
        stored != CommittedText()) {
        info->SetText(CommittedText());
        info->ApplyValue();
    }
    return 1;
}

void CEditBox_CustomFormName::ShowInputError()
{
    if (m_data) CCstMessage_96(*m_data, MessageLibraries(), m_dialog).ShowMessage("CustomFormName");
}

// On top of the base class's test a name must not be empty or start with a blank or a backslash.
// Those characters pass this test further on: "A B" is accepted by it, " AB" is not.
bool CEditBox_CustomFormName::IsAcceptableText(const std::u16string& text)
{
    if (!CEditBoxMBCS::IsAcceptableText(text)) return false;
    return !text.empty() && text.front() != u' ' && text.front() != u'\\';
}

// ---------------------------------------------------------------------------------------------
// The paper type

LRESULT CComboBox_PaperType_CustomForm::OnSelChange(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    const LRESULT row = SendDlgItemMessageW(m_dialog, GetControlId(), CB_GETCURSEL, 0, 0);
    // Without a selection the list answers with -1, which is no row to choose.
    if (row < 0) return 1;
    // The row counts visible options and the selected index counts all of them, so one is
    // converted before they are compared. Choosing the same type again neither changes a setting
    // nor enables saving.
    if (info->VisibleToIndex(static_cast<INT>(row)) != info->GetSelectedIndex()) {
        CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
        if (info->SelectIndex(&messages, static_cast<INT>(row)) && IsSetting(m_data, "SaveCustomForm", "Disable") &&
            GetControlWindow() && GetFocus() == GetControlWindow())
            (void)m_data->SetOptionString("SaveCustomForm", "Enable");
    }
    PostSettingsChanged(message);
    UpdateToolTip();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The size boxes

CSpinEditBox_Decimal_CustomForm::CSpinEditBox_Decimal_CustomForm(CSystemUIInfo* owner, IDataMgr* data,
                                                                 HWND dialog, const std::string& name,
                                                                 WORD fractionDigits, INT32 scale,
                                                                 bool convertUnits)
    : CSpinEditBox_Decimal(owner, data, dialog, name, fractionDigits, scale, convertUnits)
{
}

CForm* CSpinEditBox_Decimal_CustomForm::FormManager()
{
    // Taken when first needed: the boxes work without the printer's form stores.
    if (!m_forms) m_forms = FormsOf(m_data);
    return m_forms;
}

CSpinEditBox_Decimal_CustomForm::~CSpinEditBox_Decimal_CustomForm()
{
    // The display information asks the handler: it goes first.
    SetAttachedObject(nullptr);
}

bool CSpinEditBox_Decimal_CustomForm::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_override) return true;
    std::unique_ptr<CCstHandler_Decimal_CustomForm> handler;
    const bool bound = BindThroughHandler(*this, m_data, handler, CSpinEditBox_Decimal::InitControl(toolTip));
    m_override = std::move(handler);
    if (!bound) return false;
    // Decides where the range comes from: m_values, with the minimum at 0 and the maximum at 1, or
    // the display object. If the range has to come from the PPD and cannot be read, the control
    // counts as not initialised.
    m_ppd = FormSizeLimitsFromPpd(m_data);
    if (!m_ppd) return true;
    std::string feature;
    return m_data->GetFeature(m_name, feature) && ReadFormSizeLimits(m_data, feature, m_values[0], m_values[1]);
}

bool CSpinEditBox_Decimal_CustomForm::Validate()
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return true;
    // IsInvalidValue also parses: a valid text becomes m_parsedValue, which is used next. With
    // "DisplayOversizedPaper" on, an invalid text does not stop validation, and the value parsed
    // before is clamped and stored.
    if (IsInvalidValue(GetEditText()) && !IsSetting(m_data, "DisplayOversizedPaper", "On")) return false;
    info->SetValue(ClampToRange(ToStoredValue(m_parsedValue), GetStoredMinimum(), GetStoredMaximum()));
    info->ApplyValue();
    return true;
}

// Calls the base class's validation past the override above, for callers that want its behaviour.
bool CSpinEditBox_Decimal_CustomForm::Revalidate()
{
    return CSpinEditBox_Decimal::Validate();
}

// The spin buttons belong to the box as well, so focus on them counts as focus on the edit field.
bool CSpinEditBox_Decimal_CustomForm::HasTypingFocus()
{
    const HWND focus = GetFocus();
    if (!focus) return false;
    if (focus == GetControlWindow()) return true;
    const int buddy = GetBuddyId();
    return buddy && m_dialog && focus == GetDlgItem(m_dialog, buddy);
}

LRESULT CSpinEditBox_Decimal_CustomForm::SyncFromFeature(CMsgInfo& message)
{
    const std::u16string text = GetEditText();
    // Text the user has typed since the last look is noted and left alone; refreshing now would
    // replace a half-typed "21" before it becomes "210". A later sync that finds the same text
    // goes through.
    if (HasTypingFocus() && text != m_text) {
        m_text = text;
        return 0;
    }
    m_text = text;
    return CSpinEditBox_Decimal::SyncFromFeature(message);
}

void CSpinEditBox_Decimal_CustomForm::SetEditText(const std::u16string& text)
{
    // A text the box shows itself is seen: only the user's typing counts as a change.
    m_text = text;
    CSpinEditBox_Decimal::SetEditText(text);
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnCommand(CMsgInfo& message)
{
    switch (HIWORD(message.wParam)) {
    case EN_KILLFOCUS: return OnKillFocus(message);
    case EN_CHANGE: return OnTextChange(message);
    default: return CSpinEditBox_Decimal::OnCommand(message);
    }
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnTextChange(CMsgInfo& message)
{
    // m_text is compared but not updated here. The sync that follows the announced change does
    // that, and it uses the difference to recognise the typing.
    const bool changed = HasTypingFocus() && GetEditText() != m_text;
    if (changed && IsSetting(m_data, "SaveCustomForm", "Disable")) {
        (void)m_data->SetOptionString("SaveCustomForm", "Enable");
        PostSettingsChanged(message);
    }
    return changed ? 1 : 0;
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnDeltaPos(CMsgInfo& message)
{
    OnSpin(message);
    // The box shows the step itself: the buddy's own count is not a decimal.
    return 1;
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnSpin(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    const auto* spin = reinterpret_cast<const NMUPDOWN*>(message.lParam);
    if (!info || !spin) return 0;
    IsInvalidValue(GetEditText()); // a valid text becomes the value stepped from
    // One unit of the last shown digit. A scale of 100 with one digit gives 10, and a scale of 10
    // with two digits would give 0, so the step is at least 1.
    const INT64 step = std::max<INT64>(GetEffectiveScale() / PowerOfTen(GetEffectiveDigits()), 1);
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    // Computed in 64 bits and clamped afterwards, so a large delta stops at the end of the range
    // instead of wrapping round.
    m_parsedValue = ClampToRange(m_parsedValue + step * spin->iDelta, minimum, maximum);
    // The display object gets the value, but ApplyValue is left to Commit or Validate, so spinning
    // alone does not write the setting.
    info->SetValue(ClampToRange(ToStoredValue(m_parsedValue), GetStoredMinimum(), GetStoredMaximum()));
    ShowValue(m_parsedValue);
    return 1;
}

namespace {

// Set while a size box shows a message from its focus loss: the message box takes the focus,
// and the other box's focus loss must not show a second one.
bool g_sizeMessageShowing = false;

template <typename Show> void WithSizeMessageGuard(Show show)
{
    // The flag must be up before the message appears, since the focus moves the moment the box
    // opens.
    g_sizeMessageShowing = true;
    show();
    g_sizeMessageShowing = false;
}

} // namespace

void CSpinEditBox_Decimal_CustomForm::Commit(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return;
    // The parsed value is in the shown unit and is converted before it is clamped. The limits are
    // therefore the stored ones, which also catches a step outside caused by the conversion.
    info->SetValue(ClampToRange(ToStoredValue(m_parsedValue), GetStoredMinimum(), GetStoredMaximum()));
    info->ApplyValue();
    PostSettingsChanged(message);
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnKillFocus(CMsgInfo& message)
{
    // This focus loss was caused by the message of a size box, so it is swallowed.
    if (g_sizeMessageShowing) return 1;
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    const std::u16string typed = GetEditText().substr(0, 256);
    if (!IsInvalidValue(typed)) {
        Commit(message);
        return 1;
    }
    if (!ShouldReportError(&message)) return 0;
    const HWND edit = GetControlWindow();
    // The rejected text is replaced by the stored value first, so the box already shows something
    // usable behind the message. `typed` keeps the user's text for the decisions and the message
    // below.
    ShowValue(StoredAsShown());
    // The stored value as shown, read without the range check.
    const std::u16string shown = GetEditText();
    const bool negative = info->GetMinValue() < 0;
    // Digits and the characters of the separator may occur, and a minus sign if the range reaches
    // below zero. An empty text fails as well.
    const bool characters = !shown.empty() && std::all_of(shown.begin(), shown.end(), [&](char16_t c) {
        return (c >= u'0' && c <= u'9') || Separator().find(c) != std::u16string::npos || (negative && c == u'-');
    });
    INT32 stored = 0;
    // An emptied box has no value to go back to: nothing is stored.
    if (typed.empty() || !characters ||
        !ParseDecimalString(shown, stored, GetEffectiveScale(), GetEffectiveDigits(), Separator(), false)) {
        // Clears the undo history, so that undo cannot bring the rejected text back.
        if (edit) SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
        WithSizeMessageGuard([&] { ShowRangeError(); });
        if (edit) SetFocus(edit);
        return 1;
    }
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    // `stored` was parsed from the shown text, so it is in the shown unit, as is the range from
    // GetRange. Inside the range, the user sees the error and the box returns to the stored value.
    if (stored >= minimum && stored <= maximum) {
        WithSizeMessageGuard([&] { ShowRangeError(); });
        if (edit) SetFocus(edit);
        m_parsedValue = stored;
        Commit(message);
        return 1;
    }
    // A stored size beyond what the device takes becomes the nearest limit.
    const INT32 limit = stored < minimum ? minimum : maximum;
    // The message gives both the typed text and the limit that replaces it. It comes before the
    // focus is set, since the box takes the focus while it is open.
    WithSizeMessageGuard([&] {
        CCstMessage_86(*m_data, MessageLibraries(), m_dialog).ShowMessage(GetFeatureName(), typed, FormatValue(limit));
    });
    m_parsedValue = limit;
    ShowValue(limit);
    if (edit) SetFocus(edit);
    (void)m_data->SetOptionString("SaveCustomForm", "Enable");
    Commit(message);
    return 1;
}

bool CSpinEditBox_Decimal_CustomForm::HandleKeyMessage(CMsgInfo& message)
{
    return CHotKeyEvent_DeleteAction(message, m_data, this, GetControlWindow(), GetDialogWindow()).OnKey() != 0;
}

void CSpinEditBox_Decimal_CustomForm::GetRange(INT32& maximum, INT32& minimum)
{
    // The maximum is the first parameter, the reverse of ReadFormSizeLimits; swapping the two
    // compiles without complaint. The PPD limits are kept in the stored unit and converted for the
    // unit on display.
    if (!m_ppd) {
        CSpinEditBox_Decimal::GetRange(maximum, minimum);
        return;
    }
    // The conversion yields 64 bits, so the result is clamped into INT32 instead of being cut off.
    const auto shown = [&](INT32 stored) {
        return ClampToRange(ToShownValue(stored), std::numeric_limits<INT32>::min(), std::numeric_limits<INT32>::max());
    };
    maximum = shown(m_values[1]);
    minimum = shown(m_values[0]);
}

INT32 CSpinEditBox_Decimal_CustomForm::GetStoredMinimum()
{
    // Limits in the stored unit, unlike those of GetRange. Without PPD limits or a display object
    // the answer is 0.
    if (m_ppd) return m_values[0];
    CDspInfo* info = GetAttachedObject();
    return info ? info->GetMinValue() : 0;
}

INT32 CSpinEditBox_Decimal_CustomForm::GetStoredMaximum()
{
    if (m_ppd) return m_values[1];
    CDspInfo* info = GetAttachedObject();
    return info ? info->GetMaxValue() : 0;
}

INT32 CSpinEditBox_Decimal_CustomForm::RoundStep(INT32 value)
{
    // With the whole INT32 range as bounds, what remains is the rounding to the digits on display.
    return RoundToRange(value, std::numeric_limits<INT32>::max(), std::numeric_limits<INT32>::min(),
                        GetEffectiveScale(), GetEffectiveDigits());
}

void CSpinEditBox_Decimal_CustomForm::ShowValue(INT32 shown)
{
    // Rounding is needed where units are converted, as the result may have more digits than are
    // shown. An unchanged text is not set again, which spares a change notification.
    const std::u16string text = FormatValue(ConvertsUnits() ? RoundStep(shown) : shown);
    if (text != GetEditText()) SetEditText(text);
}

CCstHandler_Decimal_CustomForm::CCstHandler_Decimal_CustomForm(ICstHandler* handler, IDataMgr* data)
    : CCstHandler_Override(handler), m_data(data)
{
}

INT CCstHandler_Decimal_CustomForm::GetFeatureConstraintLevel(const char* feature)
{
    const INT wrapped = CCstHandler_Override::GetFeatureConstraintLevel(feature);
    if (wrapped >= kCstDimOut || !m_data) return wrapped;
    std::string selected;
    if (FAILED(m_data->GetOptionString("CustomFormListView", selected)) || selected == "None") return wrapped;
    if (!m_forms) m_forms = FormsOf(m_data);
    CFormInfo record;
    if (!m_forms || !m_forms->FindFormByKeyword(selected, record)) return wrapped;
    // The size of a stored form is locked if the form may not be modified. For a new form, with
    // nothing selected, this rule does not apply.
    return m_forms->CanModifyForm(record, m_forms->GetFormDatabaseAccess()) ? wrapped : kCstDimOut;
}

bool FormSizeLimitsFromPpd(IDataMgr* data)
{
    // Other page languages take their limits from the feature's attributes.
    if (!IsSetting(data, "PDLKind", "PS")) return false;
    std::string version;
    if (FAILED(data->GetGlobalAttributeString("*DXDSpecVersion:", version))) return true;
    const double value = std::strtod(version.c_str(), nullptr);
    // True for versions below 1.2, with a small tolerance for the decimal text: "1.1" leaves 0.1
    // and gives true, "1.2" leaves 0 and gives false. A text that is no number reads as 0 and
    // gives true, like a missing version.
    return !(1.2 - value < 0.0005);
}

bool ReadFormSizeLimits(IDataMgr* data, const std::string& feature, INT32& minimum, INT32& maximum)
{
    if (!data) return false;
    if (!FormSizeLimitsFromPpd(data)) {
        // First the minimum, then the maximum. If the second is missing, the first has already
        // been written, so the outputs count only when the result is true.
        for (const bool lower : {true, false}) {
            std::list<std::string> values;
            if (FAILED(data->GetFeatureAttributeString(feature, lower ? "*MinValue:" : "*MaxValue:", values)) ||
                values.empty())
                return false;
            (lower ? minimum : maximum) = static_cast<INT32>(std::strtol(values.front().c_str(), nullptr, 10));
        }
        return true;
    }
    const size_t parameter = feature == "CustomFormWidth" ? CUSTOMPARAM_WIDTH
                             : feature == "CustomFormLength" ? CUSTOMPARAM_HEIGHT
                                                              : CUSTOMPARAM_MAX;
    // Any other feature has no parameter in the custom page size table.
    if (parameter == CUSTOMPARAM_MAX) return false;
    DWORD type = 0;
    PBYTE bytes = nullptr;
    DWORD size = 0;
    if (FAILED(data->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &bytes, &size)) ||
        !bytes || size < (parameter + 1) * sizeof(CUSTOMSIZEPARAM))
        return false;
    // The table is a plain byte block, checked above to reach the end of the wanted record.
    // Copying that record out avoids relying on the alignment of the bytes.
    CUSTOMSIZEPARAM record{};
    std::memcpy(&record, bytes + parameter * sizeof(CUSTOMSIZEPARAM), sizeof record);
    // Micrometres to tenths of a millimetre: the range never grows past what the device takes.
    const INT64 low = record.lMinVal;
    // The minimum is rounded up and the maximum down: 76210 gives 763 and 297180 gives 2971. A
    // negative minimum needs no addition, because division towards zero already rounds it up.
    minimum = static_cast<INT32>(low / 100 + (low % 100 > 0 ? 1 : 0));
    maximum = static_cast<INT32>(record.lMaxVal / 100);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The limits and size texts

bool CStaticText_FormInfo::LoadLimits()
{
    // Order of the four values: least and greatest width, then least and greatest length.
    // BuildLimitsText fills its pattern in that order.
    return ReadFormSizeLimits(m_data, "CustomFormWidth", m_values[0], m_values[1]) &&
           ReadFormSizeLimits(m_data, "CustomFormLength", m_values[2], m_values[3]);
}

std::u16string CStaticText_FormInfo::FormatLimitNumber(UINT32 value, UINT32 divisor)
{
    char buffer[32];
    // A divisor of 0 stands for a whole number without a fraction, as used for points.
    if (divisor == 0) {
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
        return Utf8ToWString(buffer);
    }
    std::snprintf(buffer, sizeof buffer, "%u", value / divisor);
    const std::u16string whole = Utf8ToWString(buffer);
    // Hundredths need a leading zero: 805 with divisor 100 gives "8" and "05". With divisor 10 the
    // rest is one digit, so 2100 gives "210" and "0".
    std::snprintf(buffer, sizeof buffer, divisor == 100 ? "%02u" : "%u", value % divisor);
    const std::u16string fraction = Utf8ToWString(buffer);
    std::u16string text = FormatMessageText(PlugInString(m_data, kNumberPattern), {whole, fraction});
    std::u16string separator;
    if (m_data && SUCCEEDED(m_data->GetOptionW("DecimalComma", separator)) && !separator.empty()) {
        // The pattern supplies a point; the first one is replaced by the separator from the
        // settings, if there is one.
        const size_t dot = text.find(u'.');
        if (dot != std::u16string::npos) text.replace(dot, 1, separator);
    }
    return text;
}

std::u16string CStaticText_FormInfo::BuildLimitsText(int unit)
{
    // An empty text tells SyncFromFeature that the limits could not be read.
    if (!LoadLimits()) return {};
    std::u16string numbers[4];
    for (int i = 0; i < 4; ++i) {
        const INT32 value = m_values[i];
        // Example: a limit of 2970 is "297" and "0" in millimetres and, as 1169 hundredths, "11"
        // and "69" in inches.
        if (unit == 1)
            numbers[i] = FormatLimitNumber(static_cast<UINT32>(TenthMmToHundredthInch(value)), 100);
        else if (unit == 2)
            numbers[i] = FormatLimitNumber(static_cast<UINT32>(TenthMmToPoint(value)), 0);
        else
            numbers[i] = FormatLimitNumber(static_cast<UINT32>(value), 10);
    }
    const std::u16string name = PlugInString(m_data, unit == 1 ? kUnitNameInch : unit == 2 ? kUnitNamePoint : kUnitNameMillimetre);
    return FormatMessageText(PlugInString(m_data, kLimitsPattern),
                             {numbers[0], numbers[1], name, numbers[2], numbers[3], name});
}

LRESULT CStaticText_FormInfo::SyncFromFeature(CMsgInfo&)
{
    GetStateFlags();
    const int unit = UnitOf(m_data);
    // The text depends on the unit, so it is built anew when that changes. If building fails,
    // m_unit keeps its old value and the next sync tries again.
    if (unit != m_unit) {
        std::u16string text = BuildLimitsText(unit);
        if (text.empty()) return 0;
        m_text = std::move(text);
        m_unit = unit;
    }
    if (m_dialog) SetDlgItemTextW(m_dialog, GetControlId(), m_text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

CStaticText_FormSizeInfo::CStaticText_FormSizeInfo(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                   const std::string& name, const std::string& displayName,
                                                   INT tag)
    : CStaticText(owner, data, dialog, name, displayName, tag), m_forms(FormsOf(data))
{
}

LRESULT CStaticText_FormSizeInfo::SyncFromFeature(CMsgInfo&)
{
    GetStateFlags();
    std::u16string text;
    if (!m_data || FAILED(m_data->GetOptionW("CustomFormSizeInfo", text))) text.clear();
    if (m_dialog) SetDlgItemTextW(m_dialog, GetControlId(), text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The preview

POINT CBitmapCtrl_CustomFormPreview::OutlineCorner(double width, double length, double maxWidth,
                                                   double maxLength, int clientWidth, int clientHeight)
{
    if (width <= 0 || length <= 0) return {0, 0};
    // A missing maximum is replaced by the size itself, which the loop then enlarges once so that
    // the outline does not fill the whole side.
    double a = maxWidth > 0 ? maxWidth : width;
    double b = maxLength > 0 ? maxLength : length;
    // 1.1 to the 256th passes any 32-bit size many times over: the loop always ends.
    for (int step = 0; step < 256 && (width >= a || length >= b); ++step) {
        a *= 1.1;
        b *= 1.1;
    }
    // Both sides use the same base, so the form keeps its proportions. Example: 210 by 297 without
    // maxima in a 100 by 100 window grows the base to 326.7 and gives the corner 64, 90.
    const double base = std::max(a, b);
    const double side = std::max(clientWidth, clientHeight);
    return {static_cast<LONG>(width / base * side), static_cast<LONG>(length / base * side)};
}

LRESULT CBitmapCtrl_CustomFormPreview::RefreshBeforeFocus(CMsgInfo& message)
{
    if (HWND window = GetControlWindow()) {
        if (HDC dc = GetDC(window)) {
            // The dialog is asked for its own background brush, so the preview blends in with it.
            // The brush belongs to whoever answers the message and is not deleted here.
            m_brush = reinterpret_cast<HBRUSH>(SendMessageW(m_dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(m_dialog)));
            ReleaseDC(window, dc);
        }
    }
    const char* features[2] = {"CustomFormWidth", "CustomFormLength"};
    double* maxima[2] = {&m_maxWidth, &m_maxLength};
    for (int i = 0; i < 2; ++i) {
        std::list<std::string> values;
        *maxima[i] = m_data && SUCCEEDED(m_data->GetFeatureAttributeString(features[i], "*MaxValue:", values)) &&
                             !values.empty()
                         ? std::strtod(values.front().c_str(), nullptr)
                         : 0;
    }
    return CBitmapCtrl::RefreshBeforeFocus(message);
}

LRESULT CBitmapCtrl_CustomFormPreview::SyncFromFeature(CMsgInfo& message)
{
    const LRESULT answer = CBitmapCtrl::SyncFromFeature(message);
    // The outline depends on the width and length settings, which the window does not know about,
    // so each sync asks for a full repaint.
    if (HWND window = GetControlWindow())
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    return answer;
}

LRESULT CBitmapCtrl_CustomFormPreview::OnPaint(CMsgInfo&)
{
    HWND window = GetControlWindow();
    if (!window) return 0;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return 0;
    RECT client{};
    GetClientRect(window, &client);
    // White is the fallback until a brush has been obtained from the dialog.
    FillRect(dc, &client, m_brush ? m_brush : reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    INT width = 0, length = 0;
    // If either dimension is unreadable, the cleared background is all that is drawn; EndPaint
    // still runs.
    if (m_data && SUCCEEDED(m_data->GetOptionInt("CustomFormWidth", width)) &&
        SUCCEEDED(m_data->GetOptionInt("CustomFormLength", length))) {
        const POINT corner = OutlineCorner(width, length, m_maxWidth, m_maxLength, client.right - client.left,
                                           client.bottom - client.top);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // The hollow brush leaves the background visible inside the outline.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, corner.x, corner.y);
        // The old objects go back first: a pen must not be deleted while it is selected into a
        // device context.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    EndPaint(window, &paint);
    return 0;
}

} // namespace Zqpf
