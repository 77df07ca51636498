/*
 * Opens a tab, page or dialog of the sample printer's layout, lists its controls as text, plays
 * scripted actions on it and ends it with OK or Cancel. ShowDialog binds a CBoundModel, fills a
 * CShowing and opens the display, either in a common property sheet or as a dialog. While that
 * call blocks, the dialog hook runs Look and the menu hook AnswerMenu, and both write into the
 * result and the CShowing. After the window is gone the stored forms are compared with those
 * before, and KeepPreferences writes the settings back if OK was asked for and taken.
 */
#include "host/show_dialog.h"

#include "host/error_text.h"
#include "host/sample_settings.h"
#include "host/type_names.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/pictures/CBitmapCtrl.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/tree/CDspTreeTab.h"
#include "ui/dialogs/customform/custom_form_controls.h"
#include "ui/entry/sheet_parts.h"
#include "ui/favorites/favorite_controls.h"
#include "ui/favorites/save/favorite_save_setting.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/devmode/CModifyDevmode.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/manager/CDataMgr.h"

#include "models/sample_model.h"

#include "platform/compstui.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/menu.h"
#include "platform/printer_data_lock.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CCtrlBase;
using Zqpf::CDataMgr;
using Zqpf::CDspBase;
using Zqpf::CDspBasic;
using Zqpf::CSystemUIInfo;

constexpr const char* kHidden = "(hidden)";

// The layout kinds of the displays.
constexpr INT kTab = 1;
constexpr INT kDialog = 2;
// Shown as a dialog too: ShowDialog sends kinds other than tab and page down the dialog path,
// which fails unless CreateDialog gives a CDspDlg.
constexpr INT kPropSheet = 3;
constexpr INT kPropPage = 4;

} // namespace

bool IsSecret(Zqpf::IDataMgr& facade, const std::string& feature)
{
    // A feature counts as secret if the first string of its "*Security:" attribute is "Encrypt"; a
    // failed query or an empty list means it is not.
    std::list<std::string> security;
    return facade.GetFeatureAttributeString(feature, "*Security:", security) == S_OK && !security.empty() &&
           security.front() == "Encrypt";
}

namespace {

std::u16string ClassOf(HWND window)
{
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A feature's value as a listing shows it: a secret's is never shown.
std::string ShownValue(Zqpf::IDataMgr& facade, const std::string& feature)
{
    std::string value;
    // Tested before the secret mark, so a secret shows as hidden just when its value could be
    // read.
    if (FAILED(facade.GetOptionString(feature, value))) return "(no value)";
    if (IsSecret(facade, feature)) return kHidden;
    return value.empty() ? "\"\"" : value;
}

std::string StateName(INT state)
{
    // 6, 7 and 8 have names of their own and 0 is plain "shown"; other numbers stay visible, so 3
    // gives "shown (state 3)".
    switch (state) {
    case 6:
        return "checked";
    case 7:
        return "disabled";
    case 8:
        return "hidden";
    default:
        return state == 0 ? "shown" : "shown (state " + std::to_string(state) + ")";
    }
}

std::string WindowText(HWND window)
{
    if (!window) return "(no window)";
    WCHAR text[1024] = {};
    GetWindowTextW(window, text, 1024);
    // A text of several lines stays on the listing's line: each line break shows as "\n".
    std::string shown;
    const std::string raw = Zqpf::WStringToUtf8(text);
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' || raw[i] == '\n') {
            // A carriage return and line feed together count as one break, so the line feed is
            // skipped and the pair shows as one mark.
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            shown += "\\n";
        } else {
            shown += raw[i];
        }
    }
    return "\"" + shown + "\"";
}

// The options the control's list shows: hidden ones left out, the selected one in brackets.
std::string OptionsOf(const Zqpf::CDspInfo& info)
{
    std::string line;
    for (INT i = 0; i < info.GetOptionCount(); ++i) {
        const INT state = info.GetOptionState(i);
        // Skipped options keep their index, so the comparison with the selected index below still
        // fits.
        if (state == 8) continue;
        std::string option =
            info.GetOption(i) + " \"" + Zqpf::WStringToUtf8(info.GetOptionDisplayName(i)) + "\"";
        if (state == 7 || state == 5) option += " (not allowed)";
        if (i == info.GetSelectedIndex()) option = "[" + option + "]";
        line += (line.empty() ? "" : ", ") + option;
    }
    return line;
}

// What a picture control shows: its bitmap's id, or a layered picture's layers with their places.
std::string PictureOf(Zqpf::CBitmapCtrl& picture)
{
    if (!picture.IsImageMixed()) {
        const INT id = picture.GetBitmapId();
        return id ? "picture " + std::to_string(id) : std::string("picture none");
    }
    std::string line = "layers";
    for (const std::unique_ptr<Zqpf::CBitmapLayer>& layer : picture.Layers())
        line += " " + std::to_string(layer->bitmapId) + "@" + std::to_string(layer->x) + "," + std::to_string(layer->y);
    return picture.Layers().empty() ? line + " none" : line;
}

} // namespace

bool CBoundModel::Bind(std::string* error)
{
    // Everything below needs the open model. A reason given by Open is kept; the general text
    // fills in when it gave none.
    if (!model.Open(false, error)) {
        if (error->empty()) *error = "the sample printer cannot be installed";
        return false;
    }
    // As the sheet, which opens the printer with every right the user has: the printer's
    // identifier, which names its per-user stores (the favourites among them), is made when it
    // is still missing.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE administering = nullptr;
    // A user without full rights fails to open here, and the binding goes on without this step.
    if (OpenPrinterW(plvmodels::kSampleModelName, &administering, &all)) {
        (void)Zqpf::GetPrinterID(administering, nullptr);
        ClosePrinter(administering);
    }
    layout.Initialize(model.Description(), &model.Manager());
    resources = std::make_unique<Zqpf::CResourceHandler>(model.Description()->GetDescriptionFolder());
    constraints = Zqpf::CCstHandler::CreateInstance(model.Description(), &model.Manager());
    facade.SetDeviceModelMgr(&model.Manager());
    facade.SetLayoutHandler(&layout);
    facade.SetResourceHandler(resources.get());
    facade.SetCstHandler(constraints.get());
    // Runs last, when the facade has its model, layout, resources and constraints. With no
    // constraint handler there is nothing to refresh, and the binding still succeeds.
    if (constraints) constraints->RefreshFeatureConstraints();
    return true;
}

bool CBoundModel::KeepPreferences(std::string* error)
{
    // As the preferences sheet keeps them once the user confirms: the document values are the
    // user's, read back from the user's own stores.
    (void)facade.SetOptionString("PrinterPreference", "True");
    // The public fields, the stores of the preferences, and the user's DEVMODE of the printer.
    (void)Zqpf::CModifyDevmode(&model.Manager()).UpdatePublicDevmode(false);
    // The DEVMODE is stored for the user just when this transfer succeeded, so a failed transfer
    // leaves the old default in place.
    const HRESULT hr = facade.TransferSettings(model.Printer(), 2);
    bool kept = false;
    if (SUCCEEDED(hr)) {
        const CPlvPrinterDataLock lock(model.Printer());
        PRINTER_INFO_9W info{model.Devmode()};
        kept = SetPrinterW(model.Printer(), 9, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
    }
    if (!kept) *error = "the settings could not be written back: " + ErrorText(SUCCEEDED(hr) ? GetLastError() : DWORD(hr));
    return kept;
}

INT CBoundModel::SheetKind(const std::string& name)
{
    // A name the hierarchy does not list under the printer properties, or at all, gets the
    // document sheet.
    for (const Zqpf::CLayoutHierarchyRecord& record : layout.GetHierarchy())
        if (record.name == name && record.sheetKind == Zqpf::CLayoutHandler::kPrinterProperties)
            return CSystemUIInfo::kDeviceSheet;
    return CSystemUIInfo::kDocumentSheet;
}

// The text of a list view's cell.
std::u16string ListCellText(HWND list, LRESULT row, int column)
{
    WCHAR text[1024] = {};
    LVITEMW item{};
    // The row travels in wParam, so the structure needs just the column and a buffer; text beyond
    // 1023 characters is cut.
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<std::string> ListViewRows(HWND list)
{
    std::vector<std::string> rows;
    const LRESULT count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    // Columns are counted by their widths: the first with no width ends the count, and 64 is the
    // limit. A view without columns still gives its item text, as column 0 is read at least.
    int columns = 0;
    while (columns < 64 && SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(columns), 0) > 0) ++columns;
    for (LRESULT row = 0; row < count; ++row) {
        std::string line;
        for (int column = 0; column < std::max(columns, 1); ++column)
            line += (column == 0 ? "" : " | ") + Zqpf::WStringToUtf8(ListCellText(list, row, column));
        rows.push_back(std::move(line));
    }
    return rows;
}

// The rows of the custom form list as its window shows them: the shared mark (the row's image
// 0), the name and the size, columns joined by " | ", rows by "; ".
std::string FormListRows(HWND list)
{
    std::string rows;
    const LRESULT count = list ? SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        LVITEMW image{};
        image.mask = LVIF_IMAGE;
        image.iItem = static_cast<int>(i);
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image));
        // The first column is shown by its image, so text is read from columns 1 and 2. A form
        // that is not shared leaves the first part empty and its row begins with " | ".
        std::string row = image.iImage == 0 ? "shared" : "";
        for (int column = 1; column < 3; ++column) row += " | " + Zqpf::WStringToUtf8(ListCellText(list, i, column));
        rows += (rows.empty() ? "" : "; ") + row;
    }
    return rows;
}

// The stored forms (shared, then the user's own) as the form manager lists them now.
std::vector<Zqpf::CFormInfo> StoredForms(Zqpf::IDataMgr& facade)
{
    std::vector<Zqpf::CFormInfo> forms;
    // A missing form manager or a failed read gives an empty list, not a half-filled one.
    Zqpf::CForm* manager = Zqpf::CForm::GetInstance(facade.GetDeviceModelMgr());
    if (!manager || !manager->GetForms(forms, Zqpf::CForm::kCommonForms | Zqpf::CForm::kLocalForms, false))
        forms.clear();
    return forms;
}

// What became of the stored forms while the display was open: the stores change at once, and
// neither Cancel nor a display that ends without OK undoes that.
void ListFormChanges(const std::vector<Zqpf::CFormInfo>& before, const std::vector<Zqpf::CFormInfo>& after,
                     std::vector<std::string>& lines)
{
    // A form is known by its type and name together, so a shared form and a user's own form of the
    // same name are two forms.
    auto find = [](const std::vector<Zqpf::CFormInfo>& list, const Zqpf::CFormInfo& form) {
        for (const Zqpf::CFormInfo& each : list)
            if (each.formType == form.formType && each.formName == form.formName) return &each;
        return static_cast<const Zqpf::CFormInfo*>(nullptr);
    };
    auto describe = [](const Zqpf::CFormInfo& form) {
        return "\"" + Zqpf::WStringToUtf8(form.formName) + "\" (" +
               (form.formType == 1 ? "shared on the print server" : "the user's own") + ", " +
               Zqpf::WStringToUtf8(Zqpf::FormSizeColumnText(form.displayName)) + ")";
    };
    // Forms found just after the showing were stored, those that differ from the earlier record
    // were replaced, and the second loop finds those that are gone. An unchanged form gives no
    // line.
    for (const Zqpf::CFormInfo& form : after) {
        const Zqpf::CFormInfo* old = find(before, form);
        if (!old)
            lines.push_back("Form stored (kept whatever the dialog ended with): " + describe(form));
        else if (!(*old == form))
            lines.push_back("Form replaced (kept whatever the dialog ended with): " + describe(form));
    }
    for (const Zqpf::CFormInfo& form : before)
        if (!find(after, form)) lines.push_back("Form deleted (kept whatever the dialog ended with): " + describe(form));
}

// The items of a tree view below `parent` in order, one line each: "    tree: ", two blanks per
// level, the item's text, and " (expanded)" after an expanded item.
void TreeViewLines(HWND tree, HTREEITEM parent, int level, std::vector<std::string>& lines)
{
    // With TVI_ROOT as the parent, TVGN_CHILD gives the first top-level item, so the first call
    // needs no special case.
    auto next = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
    for (; next; next = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                    reinterpret_cast<LPARAM>(next)))) {
        WCHAR text[1024] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_STATE;
        item.hItem = next;
        // TVM_GETITEMW reports just the state bits asked for here; without the mask the expanded
        // mark would be lost.
        item.stateMask = TVIS_EXPANDED;
        item.pszText = text;
        item.cchTextMax = 1024;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        lines.push_back("    tree: " + std::string(static_cast<size_t>(2 * level), ' ') + Zqpf::WStringToUtf8(text) +
                        ((item.state & TVIS_EXPANDED) ? " (expanded)" : ""));
        // The children are listed before the next sibling, and also when the item is collapsed.
        TreeViewLines(tree, next, level + 1, lines);
    }
}

namespace {

// The favourites' name boxes list names of the store, not their feature's options: their
// entries, and whether the save dialog's save button takes a press yet.
void ListFavoriteNameBox(CCtrlBase& control, std::vector<std::string>& lines)
{
    const HWND window = control.GetControlWindow();
    if (!window) return;
    if (dynamic_cast<Zqpf::CEditComboBox_Favorite_PS*>(&control) ||
        dynamic_cast<Zqpf::CEditComboBox_Favoriate_PCLKVL*>(&control)) {
        std::string entries;
        const LRESULT count = SendMessageW(window, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            // One more element than the length, for the terminating zero; an empty entry gets a
            // buffer of one.
            std::vector<WCHAR> buffer(length > 0 ? static_cast<size_t>(length) + 1 : 1, 0);
            SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer.data()));
            entries += std::string(entries.empty() ? "" : "; ") + "\"" + Zqpf::WStringToUtf8(buffer.data()) + "\"";
        }
        lines.push_back("    entries: " + (entries.empty() ? std::string("none") : entries));
    } else if (dynamic_cast<Zqpf::CButton_FavoriteOk_PS*>(&control)) {
        lines.push_back(std::string("    button: ") + (IsWindowEnabled(window) ? "enabled" : "disabled"));
    }
}

// A control's line: its name and class, its feature's value, its text and its state.
std::string ControlLine(CCtrlBase& control, Zqpf::IDataMgr& facade)
{
    // typeid on a reference to a polymorphic object gives the class it really has, so the line
    // names the derived control.
    const CCtrlBase& made = control;
    std::string line = control.GetName() + " " + ClassNameOf(typeid(made));
    const std::string feature = control.GetFeatureName();
    // A field for a secret can hold it in its window text as well, so value and text are both
    // masked.
    const bool secret = !feature.empty() && IsSecret(facade, feature);
    if (!feature.empty()) line += " -> " + feature + " = " + ShownValue(facade, feature);
    line += " | text " + (secret ? std::string(kHidden) : WindowText(control.GetControlWindow()));
    line += " | " + StateName(control.GetDisplayState());
    return line;
}

} // namespace

std::vector<std::string> ListControls(CDspBasic& display, Zqpf::IDataMgr& facade)
{
    std::vector<std::string> lines;
    for (const std::unique_ptr<CCtrlBase>& control : display.Controls()) {
        lines.push_back(ControlLine(*control, facade));
        const Zqpf::CDspInfo* info = control->GetAttachedObject();
        // A control with no attached object or no options has no such line.
        if (info && info->GetOptionCount() > 0) lines.push_back("    options: " + OptionsOf(*info));
        const HWND window = control->GetControlWindow();
        // The form list is tested before the general list view: its shared mark is an image, which
        // ListViewRows does not read.
        if (dynamic_cast<const Zqpf::CListView_FormList*>(control.get())) {
            lines.push_back("    rows: " + FormListRows(window));
        } else if (window && ClassOf(window) == u"SysListView32") {
            std::string rows;
            for (const std::string& row : ListViewRows(window)) rows += (rows.empty() ? "" : "; ") + row;
            lines.push_back("    rows: " + (rows.empty() ? std::string("none") : rows));
        } else if (window && ClassOf(window) == u"SysTreeView32") {
            TreeViewLines(window, TVI_ROOT, 0, lines);
        }
        if (auto* picture = dynamic_cast<Zqpf::CBitmapCtrl*>(control.get())) lines.push_back("    " + PictureOf(*picture));
        ListFavoriteNameBox(*control, lines);
    }
    return lines;
}

namespace {

// The items of a tree tab, one a line, indented by their level: the name, then for an item of a
// feature its current option or number (a push button has none) with the text the tree shows,
// its extension with the extension's option, and its state.
std::vector<std::string> ListTreeItems(Zqpf::CDspTreeTab& tab, CDataMgr& facade)
{
    std::vector<std::string> lines;
    const auto option = [&facade](const std::string& feature) { return ShownValue(facade, feature); };
    for (const OPTITEM& item : tab.GetOptItems()) {
        const Zqpf::CTreeNodeRecord* node = Zqpf::CDspTreeTab::NodeOf(item);
        std::string line(2u * item.Level, ' ');
        line += node ? Zqpf::WStringToUtf8(node->displayName) : std::string("(no node)");
        if (node && !node->feature.empty()) {
            const OPTTYPE* type = item.pOptType;
            // A push button has no option to read, so its feature is not queried.
            const bool push = type && type->Type == TVOT_PUSHBUTTON;
            line +=
                " -> " + node->feature + " = " + (push ? std::string("(no value)") : option(node->feature));
            // The secret test comes before the combo box, or the selected text would reveal the
            // value. A selection outside the option table shows no text.
            if (push)
                line += " | button";
            else if (IsSecret(facade, node->feature))
                line += std::string(" | shows ") + kHidden;
            else if (type && type->Type == TVOT_COMBOBOX && item.Sel >= 0 && item.Sel < type->Count)
                line += " | shows \"" + Zqpf::WStringToUtf8(type->pOptParam[item.Sel].pData) + "\"";
        }
        if (node && !node->extFeature.empty())
            line += std::string(" | ") +
                    ((item.Flags & OPTIF_EXT_IS_EXTPUSH) ? "extension button " : "extension check box ") +
                    node->extFeature + " = " + option(node->extFeature);
        // Hidden wins over disabled when an item has both flags.
        line += (item.Flags & OPTIF_HIDE)       ? " | hidden"
                : (item.Flags & OPTIF_DISABLED) ? " | disabled"
                                                : " | shown";
        lines.push_back(line);
    }
    return lines;
}

} // namespace

void PressDialogButton(HWND window, int id)
{
    // A click goes to a button that can take one. A window without the button, or with it
    // disabled, gets the WM_COMMAND straight, so it can still answer Cancel.
    if (const HWND button = GetDlgItem(window, id); button && IsWindowEnabled(button))
        PlvUserClick(button);
    else
        SendMessageW(window, WM_COMMAND, WPARAM(id), 0);
}

bool WritePicture(HWND window, const std::string& png, std::string* error)
{
    const std::filesystem::path target(png);
    std::filesystem::path partial = target;
    // The process id keeps two runs apart, as in "a.png.partial-1234". The picture is written
    // beside its target and then renamed, so a failed write leaves an existing target as it was.
    partial += ".partial-" + std::to_string(GetCurrentProcessId());
    if (!PlvWriteWindowPng(window, partial.string().c_str())) {
        *error = png + " cannot be written: " + ErrorText(GetLastError());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        *error = png + " cannot be written: " + ec.message();
        return false;
    }
    return true;
}

namespace {

// The rectangle of `control` in the dialog units of `page`: x, y, width and height.
std::string DialogUnitsOf(HWND page, HWND control)
{
    // MapDialogRect turns 1000 by 1000 dialog units into pixels, which gives the page's scale for
    // its own font. A zero scale is refused, as it would be divided by below.
    RECT scale{0, 0, 1000, 1000}, rect{};
    if (!page || !control || !MapDialogRect(page, &scale) || scale.right <= 0 || scale.bottom <= 0 ||
        !GetWindowRect(control, &rect))
        return "(no place)";
    POINT origin{rect.left, rect.top};
    // Just the corner moves to page coordinates; width and height are the same in both.
    ScreenToClient(page, &origin);
    // Rounds to the nearest unit. With 1500 pixels for 1000 units, 76 pixels give (76000 + 750) /
    // 1500 = 51.
    const auto units = [](long pixels, long per1000) { return std::to_string((pixels * 1000 + per1000 / 2) / per1000); };
    return "(" + units(origin.x, scale.right) + ", " + units(origin.y, scale.bottom) + ", " +
           units(rect.right - rect.left, scale.right) + ", " + units(rect.bottom - rect.top, scale.bottom) +
           ") dialog units";
}

} // namespace

CCtrlBase* FindControl(CDspBasic& display, const std::string& item)
{
    // Names are compared exactly and the first match wins.
    for (const std::unique_ptr<CCtrlBase>& control : display.Controls())
        if (control->GetName() == item) return control.get();
    return nullptr;
}

bool RunUserAction(CCtrlBase& control, const CUserAction& action, std::string* error)
{
    const HWND window = control.GetControlWindow();
    if (!window) {
        *error = action.item + " has no window";
        return false;
    }
    // A click counts as done once it is sent; what the control does with it is not checked.
    if (action.kind == CUserAction::Click) {
        PlvUserClick(window);
        return true;
    }
    if (action.kind == CUserAction::Type) {
        // Typing goes to the focused window, and with the old text selected it is replaced, not
        // added to. The Tab moves the focus on, so the control gets its focus-lost notice and can
        // take the value over.
        SetFocus(window);
        (void)SendMessageW(window, EM_SETSEL, 0, -1);
        PlvUserType(Zqpf::Utf8ToWString(action.value));
        PlvUserTab();
        return true;
    }
    // A pick: the option by its keyword, else (a list of names) by its text.
    const Zqpf::CDspInfo* info = control.GetAttachedObject();
    std::u16string text;
    bool found = false;
    if (info) {
        // The keyword is what a command line can name, while the window lists display names; the
        // match translates one into the other.
        for (INT i = 0; i < info->GetOptionCount() && !found; ++i)
            if (info->GetOption(i) == action.value) {
                text = info->GetOptionDisplayName(i);
                found = true;
            }
    }
    // Names such as stored favourites have no keyword, so the value is looked for as the text
    // itself.
    if (!found) text = Zqpf::Utf8ToWString(action.value);
    const std::u16string kind = ClassOf(window);
    if (kind == u"ComboBox") {
        // -1 searches from the first entry. A negative row means no match and falls through to the
        // refusal at the end.
        const LRESULT row = SendMessageW(window, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        if (row >= 0 && PlvUserPickComboEntry(window, int(row), false)) return true;
    } else if (kind == u"ListBox") {
        const LRESULT row = SendMessageW(window, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        if (row >= 0 && PlvUserPickListRow(window, int(row), false)) return true;
    } else if (kind == u"SysListView32") {
        // A row of a list view: the one whose text in any column is the value, clicked.
        const LRESULT count = SendMessageW(window, LVM_GETITEMCOUNT, 0, 0);
        for (LRESULT row = 0; row < count; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (ListCellText(window, row, column) != text) continue;
                // LVM_GETITEMRECT reads the left member as the part wanted; the zero here is
                // LVIR_BOUNDS, the whole row.
                RECT place{};
                // A row whose place cannot be had is given up, and the search goes on with the
                // next row.
                if (!SendMessageW(window, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&place))) break;
                // The click lands in the middle: a row from 0 to 200 across and 34 to 50 down is
                // hit at 100, 42.
                PlvUserClick(window, POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
                return true;
            }
        }
    } else if (kind == u"Button" && found) {
        // A check box or radio button: clicked when it does not show the option yet.
        std::string current;
        // A click toggles a check box, so one that shows the option already is left alone;
        // pressing it would switch it off. If the value cannot be read, the click goes ahead.
        Zqpf::IDataMgr* data = control.GetDataMgr();
        const std::string feature = control.GetFeatureName();
        if (data && !feature.empty() && SUCCEEDED(data->GetOptionString(feature, current)) && current == action.value)
            return true;
        PlvUserClick(window);
        return true;
    }
    *error = action.item + " has no option \"" + action.value + "\" to pick";
    return false;
}

std::string UserActionText(const CUserAction& action)
{
    // The text has the form the command line takes, so a listing shows the action as it was given.
    switch (action.kind) {
    case CUserAction::Type:
        return "--type " + action.item + "=" + action.value;
    case CUserAction::Pick:
        return "--pick " + action.item + "=" + action.value;
    default:
        return "--click " + action.item;
    }
}


namespace {

bool IsAssignment(const std::string& text)
{
    const size_t equals = text.find('=');
    // The name may not be empty but the value may: "ITEM=" passes, "=TEXT" does not.
    return equals != std::string::npos && equals > 0;
}

} // namespace


// Reads option and argument in pairs. "--type", "ITEM=3", "--ok" gives one Type action with the
// item ITEM and the value 3, and sets ok. On a mistake the actions read so far stay in the list,
// so it is of use just when the returned text is empty.
std::string ParseUserActions(const std::vector<std::string>& arguments, std::vector<CUserAction>* actions, bool* ok)
{
    *ok = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (*ok) return option + " after --ok: --ok comes last";
        if (option == "--ok") {
            *ok = true;
            continue;
        }
        const bool type = option == "--type";
        const bool pick = option == "--pick";
        if (!type && !pick && option != "--click") return "unknown action " + option;
        const char* form = type ? "ITEM=TEXT" : pick ? "ITEM=OPTION" : "ITEM";
        if (i + 1 >= arguments.size()) return option + " needs " + form;
        const std::string& argument = arguments[++i];
        if (type || pick) {
            if (!IsAssignment(argument)) return option + " " + argument + ": the action takes " + form;
            // The first equals sign divides, so a value may contain others: "ITEM=a=b" gives the
            // value "a=b".
            const size_t equals = argument.find('=');
            actions->push_back({type ? CUserAction::Type : CUserAction::Pick, argument.substr(0, equals),
                                argument.substr(equals + 1)});
        } else {
            // An argument that starts with "--" is taken for the next option, so the item was left
            // out.
            if (argument.empty() || argument.substr(0, 2) == "--") return option + " needs " + form;
            actions->push_back({CUserAction::Click, argument, {}});
        }
    }
    return {};
}



namespace {

// The menu items as the user sees them, one a line, a submenu's indented below it.
void ListMenuItems(const std::vector<PlvMenuItemShown>& items, const std::string& indent, std::vector<std::string>& lines)
{
    for (const PlvMenuItemShown& item : items) {
        if (item.separator) {
            lines.push_back(indent + "----");
            continue;
        }
        // A menu's first item is padded to the width of what opened it: the padding is no text.
        std::string text = Zqpf::WStringToUtf8(item.text);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        std::string line = indent + "\"" + text + "\"";
        if (item.checked) line += " (checked)";
        if (item.grayed) line += " (greyed)";
        lines.push_back(line);
        // Called for plain items as well: an empty submenu adds no lines.
        ListMenuItems(item.submenu, indent + "  ", lines);
    }
}

// The answer the user gave ahead to a menu: --pick MN_NAME=OPTION after the action that opens it.
struct CMenuAnswer
{
    std::string menu;
    std::string option;
    // Set when a menu takes the answer, so that it serves one showing; an answer still unused
    // after its action is refused.
    bool used = false;
};

bool IsMenuName(const std::string& item)
{
    // A shorter string compares unequal, so "MN" is no menu name.
    return item.compare(0, 3, "MN_") == 0;
}

// The first item of the showing (submenus included) whose keyword is `option`; 0 for none.
UINT FindMenuItem(Zqpf::CMenu& menu, const std::vector<PlvMenuItemShown>& items, const std::string& option)
{
    for (const PlvMenuItemShown& item : items) {
        // Just items without a submenu can be picked. The search goes into a submenu before the
        // next item, so the first match in listing order wins.
        if (!item.separator && item.submenu.empty() && menu.GetItemKeyword(item.id) == option) return item.id;
        if (const UINT found = FindMenuItem(menu, item.submenu, option)) return found;
    }
    return 0;
}

// One showing: what the sheet function and the dialog hook share.
struct CShowing
{
    CBoundModel* bound = nullptr;
    CSystemUIInfo* owner = nullptr;
    std::string name;
    INT kind = 0; // its layout type
    std::string png;
    // Made in SheetFunction or ShowDialog, and destroyed by ShowDialog while the owner and the
    // model it was given still exist.
    std::unique_ptr<CDspBase> display;
    CShowDialogResult* result = nullptr;
    // An extra step of the caller's, run after the listing and before the picture.
    std::function<void(HWND)> look;
    std::string error;
    // Whether the display had a window when Look ran; ShowDialog reports an error if not.
    bool shown = false;
    bool looked = false;
    std::vector<CUserAction> actions;
    bool ok = false;
    std::string refusal; // an action the display refused
    std::vector<CMenuAnswer> answers; // of the action running now

    // A pop-up menu shown: listed with its items, then answered by the pick given for it or
    // dismissed.
    UINT AnswerMenu(const PlvMenuShowing& showing)
    {
        // Without a CMenu there are no keywords to search, so the showing is listed as unnamed and
        // dismissed.
        Zqpf::CMenu* menu = Zqpf::CMenu::Shown();
        const std::string name = menu ? menu->GetName() : std::string("(unnamed)");
        result->lines.push_back("Menu " + name + ":");
        ListMenuItems(showing.items, "  ", result->lines);
        for (CMenuAnswer& answer : answers) {
            if (answer.used || answer.menu != name || !menu) continue;
            // Marked before the search, so an entry that does not exist gives its own refusal and
            // not a second one for an unused answer.
            answer.used = true;
            const UINT id = FindMenuItem(*menu, showing.items, answer.option);
            if (id == 0) {
                if (refusal.empty()) refusal = name + " has no entry \"" + answer.option + "\" to pick";
                break;
            }
            result->lines.push_back("Picked: " + answer.option);
            // One answer serves one showing: a second pick for the same menu waits until it opens
            // again.
            return id;
        }
        result->lines.push_back("Dismissed");
        return 0;
    }

    static CShowing*& Current()
    {
        static CShowing* current = nullptr;
        return current;
    }

    // The sheet function of the common UI: the tab or page joins its sheet.
    static LONG_PTR SheetFunction(PROPSHEETUI_INFO* info, LPARAM lParam)
    {
        CShowing& self = *Current();
        if (!info) return 0;
        if (info->Reason == PROPSHEETUI_REASON_INIT) {
            // The owner carries the sheet's handle and function to the display, so both are filled
            // in before the creator is called.
            self.owner->sheetHandle = info->hComPropSheet;
            self.owner->sheetFunction = info->pfnComPropSheet;
            Zqpf::CDspCreator creator;
            if (self.kind == kPropPage)
                self.display =
                    creator.CreatePage(self.owner, &self.bound->facade, self.owner->canChange, self.name);
            else
                self.display =
                    creator.CreateTab(self.owner, &self.bound->facade, self.owner->canChange, self.name);
            // The creator's result is held by its base type; a display that is no tab cannot join
            // a sheet. The message set here outlasts the general one in ShowDialog.
            const bool page = dynamic_cast<Zqpf::CDspTab*>(self.display.get()) ||
                              dynamic_cast<Zqpf::CDspTreeTab*>(self.display.get());
            if (!page || self.display->Create() == 0) {
                self.error = self.name + ": its page cannot be made";
                return 0;
            }
            return 1;
        }
        if (info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
            if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)) {
                header->pTitle = self.owner->printerName.c_str();
                header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
            }
            return 1;
        }
        // Results and the end of the sheet need no work here: ShowDialog reads the sheet's result
        // and writes the settings itself.
        return 1;
    }

    // A control a tree tab's page made itself; null for none.
    CCtrlBase* FindPageControl(const std::string& item)
    {
        // Other displays hold their controls themselves and are searched with FindControl.
        auto* tree = dynamic_cast<Zqpf::CDspTreeTab*>(display.get());
        Zqpf::CTreeTabWindow* page = tree ? tree->GetTabSubClass() : nullptr;
        if (!page) return nullptr;
        for (CCtrlBase* control : page->GetPageControls())
            if (control->GetName() == item) return control;
        return nullptr;
    }

    // The user: waits for the queued work, reads every control, takes the picture, cancels.
    void Look(HWND window)
    {
        // Cancelled whether or not there are actions, since a dialog left open would keep the run
        // waiting; the title is listed just when actions were given.
        if (looked) {
            // A dialog the display or an action opened: named, then closed with Cancel.
            if (!actions.empty()) {
                WCHAR title[512] = {};
                GetWindowTextW(window, title, 512);
                result->lines.push_back("Dialog \"" + Zqpf::WStringToUtf8(title) + "\" opened");
            }
            SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // Set before the pump, as a dialog opened by the queued work comes back into this method.
        looked = true;
        PlvPumpMessages();
        if (auto* basic = dynamic_cast<CDspBasic*>(display.get())) {
            result->lines = ListControls(*basic, bound->facade);
            shown = basic->GetHwnd() != nullptr;
        } else if (auto* tree = dynamic_cast<Zqpf::CDspTreeTab*>(display.get())) {
            result->lines = ListTreeItems(*tree, bound->facade);
            shown = tree->GetHandle() != nullptr;
            // The buttons the page made below the tree, with their places in dialog units.
            if (Zqpf::CTreeTabWindow* page = tree->GetTabSubClass())
                for (CCtrlBase* control : page->GetPageControls())
                    result->lines.push_back(ControlLine(*control, bound->facade) + " | at " +
                                            DialogUnitsOf(page->Window(), control->GetControlWindow()));
        }
        // What the sheet's opening gave the decimal fields.
        std::u16string separator;
        if (SUCCEEDED(bound->facade.GetOptionW("DecimalComma", separator)))
            result->lines.push_back("Decimal separator of the fields: \"" + Zqpf::WStringToUtf8(separator) +
                                    "\"");
        if (look) look(window);
        if (!png.empty() && error.empty()) WritePicture(window, png, &error);
        auto* basic = dynamic_cast<CDspBasic*>(display.get());
        // The first refusal stops the loop, and the display is then cancelled.
        for (size_t i = 0; i < actions.size() && refusal.empty(); ++i) {
            const CUserAction& action = actions[i];
            // A menu's pick answers the menu of the action before it; one that no open menu
            // took names no item.
            if (action.kind == CUserAction::Pick && IsMenuName(action.item)) {
                // Reached just when such a pick comes first in the list, since the loop below
                // takes those that follow an action.
                refusal = action.item + ": " + name + " holds no such item";
                break;
            }
            CCtrlBase* control = basic ? FindControl(*basic, action.item) : FindPageControl(action.item);
            if (!control) {
                refusal = action.item + ": " + name + " holds no such item";
                break;
            }
            answers.clear();
            // The answers are gathered before the action runs, because the menu asks for them
            // while the action or its messages are being handled. For a click, two menu picks and
            // another click, i moves from 0 to 2 and the next round starts at the second click.
            // The reference action still means the first one.
            while (i + 1 < actions.size() && actions[i + 1].kind == CUserAction::Pick && IsMenuName(actions[i + 1].item)) {
                ++i;
                answers.push_back({actions[i].item, actions[i].value});
            }
            result->lines.push_back("Action " + UserActionText(action));
            for (const CMenuAnswer& answer : answers)
                result->lines.push_back("Action --pick " + answer.menu + "=" + answer.option);
            if (!RunUserAction(*control, action, &refusal)) break;
            PlvPumpMessages();
            // An answer that met no open menu is a mistake of the command line, refused like an
            // unknown item.
            for (const CMenuAnswer& answer : answers)
                if (!answer.used && refusal.empty()) refusal = answer.menu + ": " + name + " holds no such item";
            answers.clear();
        }
        const bool confirm = ok && error.empty() && refusal.empty();
        PressDialogButton(window, confirm ? IDOK : IDCANCEL);
        // A display that does not take OK is left to end as an unanswered one does: cancelled.
    }
};

} // namespace

bool ShowDialog(const std::string& name, const std::string& png, CShowDialogResult* result, std::string* error,
                const std::vector<CUserAction>& actions, bool ok, const std::function<void(HWND)>& look)
{
    // The parts of the libraries above the controls, registered as the plug-in registers them.
    Zqpf::RegisterSheetParts();
    CBoundModel bound;
    if (!bound.Bind(error)) return false;
    INT kind = 0;
    try {
        // An unknown name is thrown as invalid_argument and turned into a message.
        kind = bound.facade.GetLayoutTypeID(name);
    } catch (const std::invalid_argument&) {
        *error = "the layout of the sample printer holds no item \"" + name + "\"";
        return false;
    }
    if (kind != kTab && kind != kDialog && kind != kPropSheet && kind != kPropPage) {
        *error = "\"" + name + "\" is no tab, page or dialog of the layout (only those can be shown)";
        return false;
    }

    OEMUIPSPARAM block{};
    block.cbSize = sizeof block;
    block.hPrinter = bound.model.Printer();
    // The block points into this string, so it must live as long as the display.
    std::u16string printerName = plvmodels::kSampleModelName;
    block.pPrinterName = printerName.data();
    block.pPublicDM = bound.model.Devmode();
    CSystemUIInfo owner(nullptr, &block, nullptr, bound.SheetKind(name));

    CShowing showing;
    showing.bound = &bound;
    showing.owner = &owner;
    showing.name = name;
    showing.kind = kind;
    showing.png = png;
    showing.result = result;
    showing.look = look;
    showing.actions = actions;
    showing.ok = ok;
    // The static lets SheetFunction find the showing; it and the hooks refer to a local and are
    // cleared before the return.
    CShowing::Current() = &showing;
    PlvSetDialogHook([&showing](HWND window, const PlvDialogRecord&) { showing.Look(window); });
    PlvSetMenuHook([&showing](const PlvMenuShowing& shown) { return showing.AnswerMenu(shown); });

    std::u16string libraries;
    UINT id = 0;
    std::u16string title;
    // The title goes into heading first and is then wrapped: the kind, the layout name, the quoted
    // title, the printer. Without a title resource the name stands alone.
    if (bound.facade.GetResource(name, "Name", libraries, id) &&
        bound.facade.LoadString(libraries, id, title))
        result->heading = "\"" + Zqpf::WStringToUtf8(title) + "\" ";
    result->heading = (kind == kTab        ? "Tab "
                       : kind == kPropPage ? "Page "
                                           : "Dialog ") +
                      name + " " + result->heading + "of the printer \"" + Zqpf::WStringToUtf8(printerName) +
                      "\"";

    const std::vector<Zqpf::CFormInfo> formsBefore = StoredForms(bound.facade);
    bool confirmed = false;
    if (kind == kTab || kind == kPropPage) {
        DWORD sheetResult = 0;
        const LONG shown = CommonPropertySheetUIW(nullptr, &CShowing::SheetFunction, 0, &sheetResult);
        if (shown <= 0 && showing.error.empty()) showing.error = name + ": its sheet cannot be shown";
        // SheetFunction keeps no record of how the sheet ended; the sheet's result tells OK from
        // Cancel.
        confirmed = sheetResult == CPSUI_OK;
    } else {
        showing.display = Zqpf::CDspCreator().CreateDialog(&owner, &bound.facade, owner.canChange, name);
        auto* dialog = dynamic_cast<Zqpf::CDspDlg*>(showing.display.get());
        // A display that cannot run as a dialog of its own gives null and an error, and nothing is
        // opened.
        if (!dialog) {
            showing.error = name + ": its dialog cannot be made";
        } else {
            // The settings as a tab's sheet prepares them before the dialog opens from it.
            dialog->PrepareSession(true, nullptr);
            dialog->SetContextObject(nullptr);
            const INT_PTR ended = dialog->Open();
            // -1 means that the window could not be made; a message from Look is kept.
            if (ended == -1 && showing.error.empty()) showing.error = name + ": its dialog cannot be shown";
            confirmed = ended == IDOK;
        }
    }
    PlvSetDialogHook({});
    PlvSetMenuHook({});
    // The display goes while Current, the owner and the model are still there for its destructor.
    showing.display.reset();
    CShowing::Current() = nullptr;
    // The causes are tried in order: an earlier error, a window not shown, a refused action, then
    // an OK that was not taken. The first one found is reported.
    if (showing.error.empty() && !showing.shown) showing.error = name + ": its window was never shown";
    if (showing.error.empty()) showing.error = showing.refusal;
    if (showing.error.empty() && ok && !confirmed) showing.error = name + " did not take OK: nothing was written";
    std::vector<std::string> formChanges;
    ListFormChanges(formsBefore, StoredForms(bound.facade), formChanges);
    result->lines.insert(result->lines.end(), formChanges.begin(), formChanges.end());
    if (!showing.error.empty()) {
        *error = showing.error;
        // On failure RunShowDialogCommand prints the error and drops the result, so the form
        // changes are put into the error text too.
        for (const std::string& change : formChanges) *error += "\n" + change;
        return false;
    }
    // Without ok the display was cancelled and the settings are not written back.
    if (ok) {
        if (!bound.KeepPreferences(error)) return false;
        result->ending = "OK: the settings were written back";
    }
    return true;
}

int RunShowDialogCommand(const std::vector<std::string>& arguments)
{
    // The arguments are taken as checked: ShowDialogMistake must have returned an empty text.
    const std::string& name = arguments[0];
    size_t next = 1;
    std::string png;
    if (arguments.size() > 2 && arguments[1] == "-o") {
        png = arguments[2];
        next = 3;
    }
    std::vector<CUserAction> actions;
    bool ok = false;
    (void)ParseUserActions(std::vector<std::string>(arguments.begin() + long(next), arguments.end()), &actions, &ok);
    CShowDialogResult result;
    std::string error;
    if (!ShowDialog(name, png, &result, &error, actions, ok)) {
        std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", result.heading.c_str());
    for (const std::string& line : result.lines) std::printf("  %s\n", line.c_str());
    if (!png.empty()) std::printf("Picture: %s\n", png.c_str());
    if (!result.ending.empty()) std::printf("%s\n", result.ending.c_str());
    return 0;
}

std::string ShowDialogMistake(const std::vector<std::string>& arguments)
{
    // A name that starts with "--" is taken for an option given in the name's place.
    if (arguments.empty() || arguments[0].empty() || arguments[0].substr(0, 2) == "--")
        return "--show-dialog needs the layout NAME of a tab, page or dialog";
    size_t next = 1;
    if (arguments.size() > 1 && arguments[1] == "-o") {
        if (arguments.size() < 3 || arguments[2].empty()) return "--show-dialog -o needs FILE.png";
        // Skips NAME, -o and the file, so the actions start at index 3.
        next = 3;
    }
    std::vector<CUserAction> actions;
    bool ok = false;
    return ParseUserActions(std::vector<std::string>(arguments.begin() + long(next), arguments.end()), &actions, &ok);
}

} // namespace plvhost
