/*
 * Builds a property-sheet page that shows a layout's features as a tree of option items, and keeps
 * those items in step with the data model while the user edits them. LoadTabName finds the tree's
 * root entry and builds the items, and Create then hands the finished item array to the common
 * property-sheet UI. That UI calls back through TreeTabCallback into HandleCallback, whose
 * handlers write the user's choice to the model and then let RefreshItems pull selections, states
 * and icons back. The items and the parts behind them sit in two parallel vectors: an item holds
 * raw pointers, the parts own what they point to. The two window subclasses at the top give the
 * tree view its help and menu and the page's push button its caption.
 */
#include "ui/controls/tree/CDspTreeTab.h"

#include "ui/controls/base/html_help.h"
#include "ui/controls/base/module_instance.h"
#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/lists/option_rows.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/foundation/text_helpers.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/controls/prsht.h"
#include "platform/gdi.h"
#include "platform/htmlhelp.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Zqpf {

namespace {

// Constraint levels as the handler reports them. Dimmed and hidden apply to whole features and to
// single options alike, normal is tested for features, and the kOption levels are tested for the
// options of a list.
constexpr INT kStateNormal = 0;
constexpr INT kStateDimmed = 9;
constexpr INT kStateHidden = 10;
constexpr INT kOptionChange = 2;
constexpr INT kOptionSelectionChange = 3;
constexpr INT kOptionSelection = 4;
constexpr INT kOptionMarked = 5;
constexpr INT kOptionNotAllowed = 6;

// The bits of an item's Flags that a state refresh may rewrite. Everything outside the mask, such
// as OPTIF_CALLBACK or the check box bit, has to survive a refresh.
constexpr DWORD kStateFlags = OPTIF_DISABLED | OPTIF_HIDE;
constexpr DWORD kExtFlags = OPTIF_EXT_DISABLED | OPTIF_EXT_HIDE;

// Both spellings are matched exactly. An option that is neither on nor off fails this test and
// IsOff as well, so one is not the negation of the other.
bool IsOn(const std::string& option)
{
    return option == "On" || option == "True";
}

bool IsOff(const std::string& option)
{
    return option == "Off" || option == "False";
}

const OPTTYPE* TypeOf(const OPTITEM& item)
{
    return item.pOptType;
}

// An item without an option type, such as a heading, yields 0xFF, so comparisons with a TVOT_ code
// fail without a null check at the caller.
BYTE TypeCode(const OPTITEM& item)
{
    return item.pOptType ? item.pOptType->Type : 0xFF;
}

// The callback as the OPTPARAM's data of a push button.
LPCWSTR CallbackAsData()
{
    return reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&TreeTabCallback));
}

// False for an empty list as well as for text that is no number. Callers set their default again
// on failure, so what is left in `out` then does not matter.
bool ParseBound(const std::list<std::string>& values, INT32& out)
{
    return !values.empty() && StrToInt(values.front().c_str(), &out);
}

// The item's option type of kind `type` over the parameters `parts` holds, kept in `parts`.
OPTTYPE* FinishOptType(CTreeItemParts& parts, BYTE type, WORD count)
{
    // The type points into the storage of parts.params, so the parameters must have their final
    // size before this call and must not be resized afterwards.
    parts.type = std::make_unique<OPTTYPE>();
    parts.type->cbSize = sizeof(OPTTYPE);
    parts.type->Type = type;
    parts.type->Count = count;
    parts.type->pOptParam = parts.params.data();
    return parts.type.get();
}

} // namespace

// --- the subclasses ---

CTreeViewSubClass::~CTreeViewSubClass() = default;

// Takes ownership and frees the menu set before. With null, WM_CONTEXTMENU is still consumed but
// shows nothing.
void CTreeViewSubClass::SetContextMenu(std::unique_ptr<CContextMenu> menu)
{
    m_menu = std::move(menu);
}

LRESULT CTreeViewSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        m_menu.reset();
        return 0;
    // Swallowed, so the tree control's own right-button handling does not run; the menu comes from
    // WM_CONTEXTMENU below.
    case WM_RBUTTONDOWN:
        return 0;
    case WM_HELP:
        // The path is set by SetupContextMenu; while it is empty, the help key does nothing.
        if (!m_helpPath.empty()) CallHtmlHelp(GetDesktopWindow(), m_helpPath, HH_DISPLAY_TOPIC, 0);
        return 0;
    case WM_CONTEXTMENU:
        // Without the SHORT casts below, a coordinate word of 0xFFF6 would be read as 65526
        // instead of -10.
        if (m_menu) {
            // Screen coordinates, negative left of and above the primary screen.
            const POINT point{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            m_menu->ShowAt(point);
        }
        return 0;
    default:
        return CSubClassBase::WindowProc(window, message, wParam, lParam);
    }
}

// Holds a button to a fixed caption and widens it until that caption fits. The cases alter the
// message or its structure in place and then let the base procedure carry it out; with an empty
// caption, text and position pass through unchanged.
LRESULT CButtonSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        m_caption.clear();
        break;
    case WM_SIZE:
        // Held against itself: the size it applies comes back as the same message.
        if (!m_sizing) {
            m_sizing = true;
            // SWP_SHOWWINDOW routes this call through the WM_WINDOWPOSCHANGING case below, which
            // ignores changes without that flag. That is how a plain resize also gets its size
            // checked against the caption.
            SetWindowPos(window, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
            m_sizing = false;
        }
        break;
    case WM_SETTEXT:
        // Whatever text the sender passes is replaced by the fixed caption. The pointer stays
        // valid for the call because the member owns the string.
        if (!m_caption.empty()) lParam = reinterpret_cast<LPARAM>(m_caption.c_str());
        break;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!pos || !(pos->flags & SWP_SHOWWINDOW) || m_caption.empty()) break;
        const HDC dc = GetDC(window);
        if (!dc) break;
        const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
        // Text is measured in the button's own font. A null font means the button uses the system
        // font, which a fresh device context already has selected.
        const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        RECT text{0, 0, 0, 0};
        // DT_CALCRECT fills in the rectangle and draws nothing.
        DrawTextW(dc, m_caption.c_str(), -1, &text, DT_CALCRECT);
        // The font goes back before the release, since the button still owns it and the context
        // must not keep it selected.
        if (old) SelectObject(dc, old);
        ReleaseDC(window, dc);
        RECT rect{};
        GetWindowRect(window, &rect);
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        // Five pixels are added to the height for the button's edge. A caption of 120 by 16 needs
        // 120 by 21, so a button of 75 by 23 becomes 120 by 23: each side grows on its own and
        // neither shrinks.
        const int needWidth = text.right - text.left, needHeight = text.bottom - text.top + 5;
        if (width < needWidth || height < needHeight) {
            // GetWindowRect gives screen coordinates, while a child's WINDOWPOS is relative to its
            // parent. The present position has to be filled in because SWP_NOMOVE is cleared
            // below; otherwise the button would jump to whatever x and y the structure held.
            POINT origin{rect.left, rect.top};
            if (const HWND parent = GetParent(window)) ScreenToClient(parent, &origin);
            pos->x = origin.x;
            pos->y = origin.y;
            pos->cx = std::max(width, needWidth);
            pos->cy = std::max(height, needHeight);
            // With SWP_NOSIZE or SWP_NOMOVE still set, the new size and position would be ignored.
            pos->flags = (pos->flags & ~(SWP_NOSIZE | SWP_NOMOVE)) | SWP_FRAMECHANGED;
        }
        break;
    }
    default:
        break;
    }
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

// --- the tab ---

LONG TreeTabCallback(CPSUICBPARAM* param)
{
    // UserData is the tab pointer that Create stores in the page structure, so the tab must
    // outlive its page. A call without it is answered with 0, meaning no action.
    if (!param || !param->UserData) return 0;
    return reinterpret_cast<CDspTreeTab*>(param->UserData)->HandleCallback(*param);
}

// The handler comes from the data manager when there is one; SetCstHandler can replace it later.
CDspTreeTab::CDspTreeTab(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission)
    : CDspBase(owner, data, name, permission), m_handler(data ? data->GetCstHandler() : nullptr)
{
}

// The members free every item's type, options, node and extension; the page window's subclass
// goes first, giving the window its procedure back while it lives.
CDspTreeTab::~CDspTreeTab()
{
    m_tabSubClass.reset();
}

// Null when the item carries no record, which callers test for. The record is a heap block owned
// by the item's parts, so the pointer stays good when m_items grows and its elements move.
CTreeNodeRecord* CDspTreeTab::NodeOf(const OPTITEM& item)
{
    return reinterpret_cast<CTreeNodeRecord*>(item.UserData);
}

// The entry's "Name" resource gives a library list and a string id, from which the text is loaded.
// Without a data manager, for an empty entry, on a failed lookup or on an exception the result is
// empty, so a missing title does not stop the tab from being built.
std::u16string CDspTreeTab::LayoutText(const std::string& entry)
{
    std::u16string libraries, text;
    UINT id = 0;
    if (!m_data || entry.empty()) return text;
    try {
        if (m_data->GetResource(entry, "Name", libraries, id)) m_data->LoadString(libraries, id, text);
    } catch (const std::exception&) {
        text.clear();
    }
    return text;
}

// An empty result stands for "no topic", also when the layout lookup throws. Callers test for it
// before building a help path.
std::string CDspTreeTab::HelpTopic()
{
    std::string topic;
    if (!m_data) return topic;
    try {
        return m_data->GetLayoutAttrID(topic, "*HelpTopic:", m_name);
    } catch (const std::exception&) {
        return {};
    }
}

// Reads the action of one option, or of the feature itself when `option` is null. True guarantees
// at least one element, so callers may use front() at once; a dialog name is the second element
// and needs its own size check.
bool CDspTreeTab::ReadAction(const std::string& feature, const std::string* option,
                             std::list<std::string>& action)
{
    action.clear();
    if (!m_data || feature.empty()) return false;
    const HRESULT read = option ? m_data->GetOptionAttributeString(feature, *option, "*Action:", action)
                                : m_data->GetFeatureAttributeString(feature, "*Action:", action);
    return SUCCEEDED(read) && !action.empty();
}

// The common UI receives pointers into the tab's members: the page, the title strings and the item
// array. The items must therefore be complete before this call, since adding one later may move
// the array. Returns 0 when the page could not be added.
INT_PTR CDspTreeTab::Create()
{
    m_page = DLGPAGE{};
    m_page.cbSize = sizeof(DLGPAGE);
    m_page.Flags = 0;
    m_page.pTabName = m_tabTitle.c_str();
    m_page.DlgTemplateID = DP_STD_TREEVIEWPAGE;
    m_ui = COMPROPSHEETUI{};
    m_ui.cbSize = sizeof(COMPROPSHEETUI);
    m_ui.Flags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
    m_ui.hInstCaller = ControlsModule();
    m_ui.pCallerName = m_callerName.c_str();
    m_ui.UserData = reinterpret_cast<ULONG_PTR>(this);
    m_ui.pHelpFile = nullptr;
    m_ui.pfnCallBack = &TreeTabCallback;
    // An empty vector need not give null from data(), so null is passed explicitly.
    m_ui.pOptItem = m_items.empty() ? nullptr : m_items.data();
    m_ui.cOptItem = static_cast<WORD>(m_items.size());
    m_ui.pDlgPage = &m_page;
    m_ui.cDlgPage = 1;
    m_ui.IconID = kTreePageIcon;
    m_ui.pOptItemName = m_optItemName.c_str();
    m_ui.CallerVersion = 0x100;
    m_ui.OptItemVersion = 0x100;
    LONG_PTR handle = 0;
    // Without a sheet function the page is not added, and the stored handle is 0.
    if (m_owner && m_owner->sheetFunction) {
        DWORD result = 0;
        handle = m_owner->sheetFunction(m_owner->sheetHandle, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                        reinterpret_cast<LPARAM>(&m_ui), reinterpret_cast<LPARAM>(&result));
    }
    SetHandle(reinterpret_cast<HANDLE>(handle));
    return handle;
}

CButtonSubClass& CDspTreeTab::GetButtonSubClass()
{
    return m_button;
}

CTreeTabWindow* CDspTreeTab::GetTabSubClass()
{
    return m_tabSubClass.get();
}

void CDspTreeTab::SetTabSubClass(std::unique_ptr<CTreeTabWindow> subclass)
{
    m_tabSubClass = std::move(subclass);
}

CTreeViewSubClass& CDspTreeTab::GetTreeViewSubClass()
{
    return m_treeView;
}

// The handler is not owned. With null, the state updates treat features as normal and options as
// unconstrained.
void CDspTreeTab::SetCstHandler(ICstHandler* handler)
{
    m_handler = handler;
}

void CDspTreeTab::SetOptItemName(const std::u16string& name)
{
    m_optItemName = name;
}

const std::string& CDspTreeTab::GetRootEntry()
{
    return m_rootEntry;
}

void CDspTreeTab::SetRootEntry(const std::string& entry)
{
    m_rootEntry = entry;
}

std::vector<OPTITEM>& CDspTreeTab::GetOptItems()
{
    return m_items;
}

// Both vectors grow together, so index i means the same item in each. The item's pointers lead to
// heap blocks that the parts own, so they survive the move of the unique_ptr and later growth of
// either vector.
void CDspTreeTab::AddOptItem(const OPTITEM& item, std::unique_ptr<CTreeItemParts> parts)
{
    m_items.push_back(item);
    m_parts.push_back(std::move(parts));
}

LONG CDspTreeTab::HandleCallback(CPSUICBPARAM& param)
{
    switch (param.Reason) {
    case CPSUICB_REASON_SEL_CHANGED:
        return OnItemChanged(param);
    case CPSUICB_REASON_PUSHBUTTON:
        return OnPushButton(param);
    case CPSUICB_REASON_ECB_CHANGED:
        return OnExtChkBoxChanged(param);
    case CPSUICB_REASON_EXTPUSH:
        return OnExtPush(param);
    case CPSUICB_REASON_APPLYNOW:
        return OnApplyNow(param);
    case CPSUICB_REASON_OPTITEM_SETFOCUS:
        return OnItemSetFocus(param);
    case CPSUICB_REASON_SETACTIVE: {
        // The tree view is looked up by its window class among the page's direct children; without
        // a page window it is passed on as null. OnSetActive makes the same search for itself.
        const HWND tree =
            param.hDlg ? FindWindowExW(param.hDlg, nullptr, u"SysTreeView32", nullptr) : nullptr;
        PrepareSession(true, tree);
        return OnSetActive(param);
    }
    default:
        return CPSUICB_ACTION_NONE;
    }
}

// --- preparation and building ---

std::string CDspTreeTab::FindRootEntry()
{
    // Takes the first child that is a tree; later ones are ignored. Empty when there is none, and
    // InitItems then builds nothing.
    std::list<std::string> children;
    if (!m_data || !m_data->EnumLayout(m_name, children, false)) return {};
    for (const std::string& child : children)
        if (m_data->GetLayoutTypeID(child) == kLayoutTree) return child;
    return {};
}

void CDspTreeTab::LoadTabName()
{
    if (!m_data) return;
    // The root entry must be known before its text is read below and before InitItems walks its
    // children.
    SetRootEntry(FindRootEntry());
    m_tabTitle = LayoutText(m_name);
    m_callerName.clear();
    m_optItemName = LayoutText(m_rootEntry);
    // Runs before InitItems, because the refresh at the end of that call reads option values from
    // the model.
    m_data->TransferSettings(m_data->GetContext(), 0, false, true);
    InitItems();
}

// Children of the root that are not tree nodes are skipped, together with all below them. Items
// are appended without clearing m_items, so a second run would add the same entries again.
void CDspTreeTab::InitItems()
{
    std::list<std::string> children;
    if (!m_data || m_rootEntry.empty() || !m_data->EnumLayout(m_rootEntry, children, true)) return;
    for (const std::string& child : children) CreateOptItem(child, false);
    // CreateOptItem leaves option selections and constraint states unset; this refresh gives them
    // their first values.
    RefreshItems();
}

// An entry without a feature becomes a heading, with a name but no options. For a feature, the
// record also keeps the option names in model order, because an item's Sel is used as an index
// into them.
std::unique_ptr<CTreeNodeRecord> CDspTreeTab::CreateNodeRecord(const std::string& entry)
{
    auto node = std::make_unique<CTreeNodeRecord>();
    std::string feature;
    if (!m_data->GetFeature(entry, feature) || feature.empty()) {
        node->displayName = LayoutText(entry);
        return node;
    }
    node->feature = feature;
    std::u16string name;
    if (m_data->GetFeatureDisplayNameW(feature, name))
        SelectStringVariant(node->displayName, entry, RemoveMnemonic(name));
    // A failed read leaves no partial list behind, so selections are not matched against half of
    // the options.
    if (FAILED(m_data->GetOptionNames(feature, node->options, 0))) node->options.clear();
    std::list<std::string> children;
    // Just the first child is examined: if it is a sub-node with a feature, that feature becomes
    // the extension shown beside this item.
    if (m_data->EnumLayout(entry, children, true) && !children.empty() &&
        m_data->GetLayoutTypeID(children.front()) == kLayoutTreeSubNode) {
        std::string extension;
        if (m_data->GetFeature(children.front(), extension) && !extension.empty()) {
            node->extFeature = extension;
            std::u16string extName;
            if (m_data->GetFeatureDisplayNameW(extension, extName)) node->extDisplayName = extName;
        }
    }
    return node;
}

// Adds the item for `entry` and then, recursively, those below it. Parents come before their
// children, as the common UI builds the tree from the order of the items and their Level. `forced`
// lifts the type check for an entire subtree; without it, the sub-node that serves as an extension
// is not listed a second time.
void CDspTreeTab::CreateOptItem(const std::string& entry, bool forced)
{
    if (!m_data) return;
    if (!forced && m_data->GetLayoutTypeID(entry) != kLayoutTreeNode) return;
    auto parts = std::make_unique<CTreeItemParts>();
    OPTITEM item{};
    item.cbSize = sizeof(OPTITEM);
    // Layout level 2 becomes tree level 0 and 3 becomes 1; smaller levels are held at 0, where a
    // negative number would wrap in the BYTE.
    item.Level = static_cast<BYTE>(std::max(0, m_data->GetLayoutLevel(entry) - 2));
    item.Flags = OPTIF_CALLBACK;
    parts->node = CreateNodeRecord(entry);
    CTreeNodeRecord& node = *parts->node;
    item.UserData = reinterpret_cast<ULONG_PTR>(&node);
    // Points into the record's own string, so displayName must not be changed once the item
    // exists.
    item.pName = node.displayName.c_str();
    if (node.feature.empty()) {
        // An item without an option type uses Sel as its icon, not as a selection.
        item.Sel = kTreeHeadingIcon;
    } else {
        std::vector<std::string> features;
        // The item is dropped when the model lists its features and this one is not among them. A
        // failed or empty list proves nothing, so the item is kept.
        if (SUCCEEDED(m_data->GetFeatureNames(features)) && !features.empty() &&
            std::find(features.begin(), features.end(), node.feature) == features.end())
            return; // the model has no such feature: neither the item nor anything below it
        item.pOptType = CreateOptType(node.feature, *parts);
        if (!node.extFeature.empty()) {
            std::list<std::string> action;
            // An extension with an action becomes a push button beside the item, one without
            // becomes a check box.
            if (ReadAction(node.extFeature, nullptr, action)) {
                if (!CCustomizeInfo(m_data->GetDeviceModelMgr()).IsNotChange(node.feature)) {
                    // pExtPush and pExtChkBox share storage in the OPTITEM; this flag tells the
                    // common UI to read it as a push button.
                    item.Flags = OPTIF_CALLBACK | OPTIF_EXT_IS_EXTPUSH;
                    item.pExtPush = CreateExtPush(*parts);
                } else {
                    // The feature may not be changed, so the item gets no extension button.
                    // Forcing instead lists the entries below it, the extension's sub-node
                    // included, as items of their own.
                    forced = true;
                }
            } else {
                item.pExtChkBox = CreateExtChkBox(*parts);
            }
        }
    }
    // Added before the loop below, so that children follow their parent in m_items.
    AddOptItem(item, std::move(parts));
    std::list<std::string> children;
    if (!m_data->EnumLayout(entry, children, true)) return;
    for (const std::string& child : children) CreateOptItem(child, forced);
}

// An input type other than these three, or no data manager, gives null: the item then shows its
// name without a control.
OPTTYPE* CDspTreeTab::CreateOptType(const std::string& feature, CTreeItemParts& parts)
{
    switch (m_data ? m_data->GetInputTypeString(feature) : -1) {
    case TVOT_COMBOBOX:
        return CreateListOptType(feature, parts);
    case TVOT_UDARROW:
        return CreateRangeOptType(feature, parts);
    case TVOT_PUSHBUTTON:
        return CreatePushOptType(feature, parts);
    default:
        return nullptr;
    }
}

// Null when the options cannot be read, when there are none, or when there are more than 65535,
// since the type's Count is a WORD.
OPTTYPE* CDspTreeTab::CreateListOptType(const std::string& feature, CTreeItemParts& parts)
{
    std::vector<std::string> options;
    if (FAILED(m_data->GetOptionNames(feature, options, 0)) || options.empty() ||
        options.size() > std::numeric_limits<WORD>::max())
        return nullptr;
    // Sized in full before the loop: the parameters point into these strings, and growing the
    // vector along the way would move them.
    parts.optionNames.assign(options.size(), std::u16string());
    parts.params.assign(options.size(), OPTPARAM{});
    for (size_t i = 0; i < options.size(); ++i) {
        // An option without a display name is shown under its model name.
        if (!m_data->GetOptionDisplayNameW(feature, options[i], parts.optionNames[i]))
            parts.optionNames[i] = Utf8ToWString(options[i]);
        parts.params[i].cbSize = sizeof(OPTPARAM);
        parts.params[i].pData = parts.optionNames[i].c_str();
    }
    return FinishOptType(parts, TVOT_COMBOBOX, static_cast<WORD>(options.size()));
}

OPTTYPE* CDspTreeTab::CreateRangeOptType(const std::string& feature, CTreeItemParts& parts)
{
    // A bound the feature does not give is the end of the 32-bit range on its side.
    INT32 minimum = std::numeric_limits<INT32>::min(), maximum = std::numeric_limits<INT32>::max();
    std::list<std::string> values;
    if (SUCCEEDED(m_data->GetFeatureAttributeString(feature, "*MinValue:", values)) &&
        !ParseBound(values, minimum))
        minimum = std::numeric_limits<INT32>::min();
    values.clear();
    if (SUCCEEDED(m_data->GetFeatureAttributeString(feature, "*MaxValue:", values)) &&
        !ParseBound(values, maximum))
        maximum = std::numeric_limits<INT32>::max();
    // An up-down control takes two parameters, and the second one carries the range: the minimum
    // in IconID, the maximum in lParam.
    parts.params.assign(2, OPTPARAM{});
    for (OPTPARAM& param : parts.params) param.cbSize = sizeof(OPTPARAM);
    // Going through LONG_PTR extends the sign, so a minimum of -5 still reads as -5 when the field
    // is taken as a signed value.
    parts.params[1].IconID = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(minimum));
    parts.params[1].lParam = maximum;
    return FinishOptType(parts, TVOT_UDARROW, 2);
}

OPTTYPE* CDspTreeTab::CreatePushOptType(const std::string&, CTreeItemParts& parts)
{
    parts.params.assign(1, OPTPARAM{});
    parts.params[0].cbSize = sizeof(OPTPARAM);
    // This style makes the common UI take pData as a function to call when the button is pressed.
    parts.params[0].Style = PUSHBUTTON_TYPE_CALLBACK;
    parts.params[0].pData = CallbackAsData();
    return FinishOptType(parts, TVOT_PUSHBUTTON, 1);
}

EXTCHKBOX* CDspTreeTab::CreateExtChkBox(CTreeItemParts& parts)
{
    parts.checkBox = std::make_unique<EXTCHKBOX>();
    parts.checkBox->cbSize = sizeof(EXTCHKBOX);
    // Title and checked name share the record's string, so parts.node must be filled in before
    // this call.
    parts.checkBox->pTitle = parts.node->extDisplayName.c_str();
    parts.checkBox->pCheckedName = parts.node->extDisplayName.c_str();
    parts.checkBox->pSeparator = MAKEINTRESOURCEW(kTreeSeparatorString);
    return parts.checkBox.get();
}

EXTPUSH* CDspTreeTab::CreateExtPush(CTreeItemParts& parts)
{
    parts.push = std::make_unique<EXTPUSH>();
    parts.push->cbSize = sizeof(EXTPUSH);
    parts.push->pTitle = parts.node->extDisplayName.c_str();
    return parts.push.get();
}

// Gathers the features of everything below `entry`, but not that of `entry` itself. Duplicates are
// kept; the caller just searches the list.
void CDspTreeTab::CollectEntryFeatures(const std::string& entry, std::vector<std::string>& features)
{
    std::list<std::string> children;
    if (!m_data || !m_data->EnumLayout(entry, children, true)) return;
    for (const std::string& child : children) {
        std::string feature;
        if (m_data->GetFeature(child, feature) && !feature.empty()) features.push_back(feature);
        CollectEntryFeatures(child, features);
    }
}

// Finds the model's features that belong to this kind of sheet but have no place in its layout.
// All layout trees of that kind are walked first, then the placed features are struck from the
// model's full list.
void CDspTreeTab::CollectUnplacedFeatures(std::vector<std::string>& features)
{
    features.clear();
    if (!m_data) return;
    // The sheet kind is also compared with the feature's type below, so the two share one set of
    // values. Without an owner the sheet counts as a document sheet.
    const INT kind = m_owner ? m_owner->sheetKind : CSystemUIInfo::kDocumentSheet;
    std::list<std::string> items;
    std::vector<std::string> placed;
    if (m_data->EnumTopLevels(kind == CSystemUIInfo::kDocumentSheet ? "DOCPROP" : "DEVPROP", items))
        for (const std::string& item : items) CollectEntryFeatures(item, placed);
    if (FAILED(m_data->GetFeatureNames(features))) features.clear();
    std::erase_if(features, [&](const std::string& feature) {
        return std::find(placed.begin(), placed.end(), feature) != placed.end() ||
               m_data->GetFeatureTypeString(feature) != kind;
    });
}

// Appends one item for each given feature, without extensions. Selections and states stay unset
// until the next RefreshItems.
void CDspTreeTab::AddDetailItems(const std::vector<std::string>& features)
{
    if (!m_data) return;
    INT level = 1;
    try {
        // Items sit at their layout level less 2, so less 1 puts these one step below the entry
        // named here: with that entry at layout level 4 and tree level 2, they get level 3. If the
        // layout lacks it, level 1 is used.
        level = m_data->GetLayoutLevel("ND_T007_Detail") - 1;
    } catch (const std::exception&) {
        level = 1;
    }
    for (const std::string& feature : features) {
        auto parts = std::make_unique<CTreeItemParts>();
        parts->node = std::make_unique<CTreeNodeRecord>();
        CTreeNodeRecord& node = *parts->node;
        node.feature = feature;
        m_data->GetFeatureDisplayNameW(feature, node.displayName);
        if (FAILED(m_data->GetOptionNames(feature, node.options, 0))) node.options.clear();
        OPTITEM item{};
        item.cbSize = sizeof(OPTITEM);
        item.Level = static_cast<BYTE>(std::max(0, level));
        item.Flags = OPTIF_CALLBACK;
        item.UserData = reinterpret_cast<ULONG_PTR>(&node);
        item.pName = node.displayName.c_str();
        item.pOptType = CreateOptType(feature, *parts);
        AddOptItem(item, std::move(parts));
    }
}

// --- keeping the items in step ---

bool CDspTreeTab::SyncSelection(OPTITEM& item)
{
    const CTreeNodeRecord* node = NodeOf(item);
    const OPTTYPE* type = TypeOf(item);
    if (!node || !type || node->feature.empty() || !m_data) return false;
    LONG value = item.Sel;
    if (type->Type == TVOT_UDARROW) {
        INT number = 0;
        if (FAILED(m_data->GetOptionInt(node->feature, number))) return false;
        // For a range, Sel is the number itself; for a list, it is the option's index. With
        // options A, B and C and a model value of C, Sel becomes 2.
        value = number;
    } else if (type->Type == TVOT_COMBOBOX) {
        std::string option;
        if (FAILED(m_data->GetOptionString(node->feature, option))) return false;
        const auto found = std::find(node->options.begin(), node->options.end(), option);
        if (found == node->options.end()) return false;
        value = static_cast<LONG>(found - node->options.begin());
    } else {
        return false;
    }
    if (value == item.Sel) return false;
    item.Sel = value;
    // Marks the item for redrawing; the common UI looks for such marks when a callback returns
    // CPSUICB_ACTION_OPTIF_CHANGED.
    item.Flags |= OPTIF_CHANGED;
    return true;
}

// Brings the items in line with the model and the constraints. The result says whether something
// on display changed, which callers turn into the action they return.
bool CDspTreeTab::RefreshItems()
{
    // Comes first, because the state updates below read the constraint levels this recalculates.
    if (m_handler) m_handler->RefreshFeatureConstraints();
    bool changed = false;
    for (OPTITEM& item : m_items) {
        // The |= on a bool does not short-circuit, so the remaining items are still updated after
        // the first change.
        changed |= UpdateItemState(item);
        const CTreeNodeRecord* node = NodeOf(item);
        if (!node) continue;
        if (item.pOptType) changed |= SyncSelection(item);
        if (!node->extFeature.empty() && m_data) {
            std::string option;
            // An extension whose value cannot be read is shown unchecked.
            if (FAILED(m_data->GetOptionString(node->extFeature, option))) option.clear();
            if (IsOn(option) && !(item.Flags & OPTIF_ECB_CHECKED)) {
                item.Flags |= OPTIF_ECB_CHECKED | OPTIF_CHANGED;
                changed = true;
            } else if (!IsOn(option) && (item.Flags & OPTIF_ECB_CHECKED)) {
                item.Flags = (item.Flags & ~OPTIF_ECB_CHECKED) | OPTIF_CHANGED;
                changed = true;
            }
            changed |= UpdateExtState(item);
        }
    }
    return changed;
}

// Extra flags for an item on a sheet without permission, whatever its type. Items already dimmed
// or hidden by the rules get none. Otherwise the item is disabled, unless it is the Help button or
// a push button that opens a dialog, so that these can still be used for viewing.
DWORD CDspTreeTab::GetPushButtonFlags(const std::string& feature, INT state, BYTE type)
{
    if (state >= 8) return 0;
    if (feature.empty() || type != TVOT_PUSHBUTTON) return OPTIF_DISABLED;
    if (feature == "Help") return 0;
    std::list<std::string> action;
    if (ReadAction(feature, nullptr, action) && action.front() == "OpenDialog") return 0;
    return OPTIF_DISABLED;
}

bool CDspTreeTab::UpdateItemState(OPTITEM& item)
{
    const CTreeNodeRecord* node = NodeOf(item);
    const std::string feature = node ? node->feature : std::string();
    const INT state =
        m_handler && !feature.empty() ? m_handler->GetFeatureConstraintLevel(feature.c_str()) : 0;
    // The flags are compared as they end, so that a refresh that leaves an item as it was does
    // not report it changed (without permission the rules' normal state is dimmed again at once).
    const DWORD before = item.Flags & kStateFlags;
    DWORD flags = before;
    // Dimmed and hidden add their bit, normal clears both, and another level leaves the bits as
    // they were.
    if (state == kStateDimmed)
        flags |= OPTIF_DISABLED;
    else if (state == kStateHidden)
        flags |= OPTIF_HIDE;
    else if (state == kStateNormal)
        flags &= ~kStateFlags;
    if (!m_permission) flags |= GetPushButtonFlags(feature, state, TypeCode(item));
    bool changed = flags != before;
    // Swaps in just the two state bits and keeps the rest of Flags.
    item.Flags = (item.Flags & ~kStateFlags) | flags;
    if (TypeCode(item) == TVOT_COMBOBOX && UpdateOptionStates(item)) changed = true;
    if (changed) item.Flags |= OPTIF_CHANGED;
    return changed;
}

// Does for the extension what UpdateItemState does for the item, but starts from cleared bits, so
// dimmed and hidden replace one another. An unlisted level changes nothing.
bool CDspTreeTab::UpdateExtState(OPTITEM& item)
{
    const CTreeNodeRecord* node = NodeOf(item);
    if (!node || node->extFeature.empty()) return false;
    const INT state = m_handler ? m_handler->GetFeatureConstraintLevel(node->extFeature.c_str()) : 0;
    DWORD flags = item.Flags & ~kExtFlags;
    if (state == kStateDimmed)
        flags |= OPTIF_EXT_DISABLED;
    else if (state == kStateHidden)
        flags |= OPTIF_EXT_HIDE;
    else if (state != kStateNormal)
        return false;
    // Only a state that differs is a change.
    if (flags == item.Flags) return false;
    item.Flags = flags | OPTIF_CHANGED;
    return true;
}

void CDspTreeTab::SetWarningIcon(OPTPARAM& param)
{
    // The flag makes the common UI read IconID as an icon handle; without it the handle would be
    // taken for a resource id.
    param.Flags |= OPTPF_ICONID_AS_HICON;
    param.IconID = reinterpret_cast<ULONG_PTR>(
        LoadLayoutIcon(m_data, IsVistaOrLater() ? kTreeWarningIcon : kTreeWarningIconXP));
}

// Sets icon, dimming and hiding for each option of a list. Index i addresses both the control's
// parameter and the record's option name, which works because both lists come from the same model
// query.
bool CDspTreeTab::UpdateOptionStates(OPTITEM& item)
{
    const CTreeNodeRecord* node = NodeOf(item);
    OPTTYPE* type = item.pOptType;
    if (!node || !type || !type->pOptParam || type->Count == 0) return false;
    CCstOptionsInfo constraints;
    // When the query fails, whatever it may have filled in is discarded, and the options count as
    // unconstrained.
    if (!m_handler || !m_handler->GetOptionConstraints(nullptr, 0, node->feature.c_str(), &constraints))
        constraints = CCstOptionsInfo();
    const bool warnings = m_data && IsWarningDisplayOn(m_data->GetDeviceModelMgr());
    bool changed = false;
    for (WORD i = 0; i < type->Count; ++i) {
        OPTPARAM& param = type->pOptParam[i];
        const OPTPARAM before = param;
        // Starts from the plain icon, so that a warning from an earlier refresh disappears once
        // its constraint is gone.
        param.IconID = kTreeOptionIcon;
        bool matched = false;
        if (i < node->options.size()) {
            for (const CCstOptionLevel& record : constraints.GetList()) {
                if (record.option != node->options[i]) continue;
                matched = true;
                // Each matching record starts the flags afresh, so with several records for one
                // option the flags of the last one stand.
                param.Flags = 0;
                switch (record.level) {
                case kOptionChange:
                case kOptionSelectionChange:
                    // These two levels show the warning icon if the model has warnings switched
                    // on; kOptionSelection below shows it regardless.
                    if (warnings) SetWarningIcon(param);
                    break;
                case kOptionSelection:
                    SetWarningIcon(param);
                    break;
                case kOptionMarked:
                    param.Flags |= OPTPF_ICONID_AS_HICON;
                    param.IconID = reinterpret_cast<ULONG_PTR>(LoadLayoutIcon(m_data, kMarkedOptionIcon));
                    break;
                case kOptionNotAllowed:
                    param.IconID = kTreeNotAllowedIcon;
                    break;
                case kStateDimmed:
                    param.Flags |= OPTPF_DISABLED;
                    break;
                case kStateHidden:
                    param.Flags |= OPTPF_HIDE;
                    break;
                default:
                    break;
                }
            }
        }
        // Clears the low four bits, where the hidden, disabled and icon-handle flags lie, so an
        // option that is no longer constrained can be chosen again.
        if (!matched) param.Flags &= 0xF0;
        changed |= param.Flags != before.Flags || param.IconID != before.IconID;
    }
    return changed;
}

// Writes the default option of each item's feature and of its extension to the model. Features
// without a default keep their value. The result tells whether the display changed, not whether a
// default was written.
bool CDspTreeTab::RestoreDefaults()
{
    if (!m_data) return false;
    const auto reset = [this](const std::string& feature) {
        std::list<std::string> defaults;
        if (!feature.empty() &&
            SUCCEEDED(m_data->GetFeatureAttributeString(feature, "DefaultOption", defaults)) &&
            !defaults.empty())
            m_data->SetOptionString(feature, defaults.front());
    };
    for (const OPTITEM& item : m_items) {
        const CTreeNodeRecord* node = NodeOf(item);
        if (!node || node->feature.empty()) continue;
        reset(node->feature);
        reset(node->extFeature);
    }
    // One refresh after all writes, so that the constraints are judged on the complete set of
    // defaults.
    return RefreshItems();
}

// --- the callbacks ---

INT_PTR CDspTreeTab::OpenNodeDialog(const std::string& name, HWND parent)
{
    IDataMgr* const data = m_data;
    return static_cast<INT_PTR>(OpenDialogByName(
        m_owner, m_data, m_permission, name, parent, [&](CDspDlg& dialog) -> std::unique_ptr<CUICmd_OpenDlg> {
            // Two dialogs need a command of their own when opened; other names get the general
            // one.
            if (name == "DLG_D027_EMailJobConfirmation")
                return std::make_unique<CUICmd_OpenDlg_EmailJobConfirmation>(&dialog, data);
            if (name == "DLG_D075_EnterURL") return std::make_unique<CUICmd_OpenDlg_SpecifyURL>(&dialog, data);
            return std::make_unique<CUICmd_OpenDlg>(&dialog, data);
        }));
}

// Turns the new selection into a model value, applies it, opens the dialog the chosen option may
// ask for, and then refreshes, as a change to one feature can alter the state of others.
LONG CDspTreeTab::OnItemChanged(CPSUICBPARAM& param)
{
    OPTITEM* item = param.pCurItem;
    const CTreeNodeRecord* node = item ? NodeOf(*item) : nullptr;
    const OPTTYPE* type = item ? TypeOf(*item) : nullptr;
    if (!node || node->feature.empty() || !type || !m_data) return CPSUICB_ACTION_NONE;
    std::string value;
    if (type->Type == TVOT_UDARROW) {
        value = std::to_string(item->Sel);
    } else {
        // An index outside the option list cannot be applied; the item goes back to what the model
        // holds.
        if (item->Sel < 0 || static_cast<size_t>(item->Sel) >= node->options.size()) {
            return SyncSelection(*item) ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
        }
        value = node->options[static_cast<size_t>(item->Sel)];
    }
    bool changed = false;
    if (m_data->ApplyOptionChangeWithOwner(node->feature, value, m_handler, param.hDlg)) {
        std::list<std::string> action;
        // The action belongs to the chosen option, not to the feature, so a range value has none.
        // The dialog opens before the refresh, so what it changes in the model is displayed too.
        if (type->Type != TVOT_UDARROW && ReadAction(node->feature, &value, action) &&
            action.front() == "OpenDialog" && action.size() > 1)
            OpenNodeDialog(*std::next(action.begin()), param.hDlg);
        changed = RefreshItems();
    }
    // If the model refused the change, no refresh took place, and this puts the item back to the
    // model's value.
    changed |= SyncSelection(*item);
    return changed ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnExtChkBoxChanged(CPSUICBPARAM& param)
{
    OPTITEM* item = param.pCurItem;
    const CTreeNodeRecord* node = item ? NodeOf(*item) : nullptr;
    if (!node || node->extFeature.empty() || !m_data) return CPSUICB_ACTION_NONE;
    std::vector<std::string> options;
    if (FAILED(m_data->GetOptionNames(node->extFeature, options, 0))) return CPSUICB_ACTION_NONE;
    // The common UI has already toggled the box, so the bit is the state the user wants.
    const bool checked = (item->Flags & OPTIF_ECB_CHECKED) != 0;
    std::string chosen;
    // Looks for the option that spells the wanted state; if several do, the last one is taken.
    for (const std::string& option : options)
        if (checked ? IsOn(option) : IsOff(option)) chosen = option;
    if (chosen.empty() || FAILED(m_data->SetOptionString(node->extFeature, chosen)))
        return CPSUICB_ACTION_NONE;
    // The result is not needed: the box itself has changed, so the change is reported in any case.
    RefreshItems();
    return CPSUICB_ACTION_OPTIF_CHANGED;
}

LONG CDspTreeTab::OnExtPush(CPSUICBPARAM& param)
{
    const OPTITEM* item = param.pCurItem;
    const CTreeNodeRecord* node = item ? NodeOf(*item) : nullptr;
    std::list<std::string> action;
    if (!node || !ReadAction(node->extFeature, nullptr, action) || action.front() != "OpenDialog" ||
        action.size() < 2)
        return CPSUICB_ACTION_NONE;
    // Accepting the dialog tells the sheet that the page has changed, which enables its Apply
    // button. A cancelled dialog leaves the sheet as it is.
    if (OpenNodeDialog(*std::next(action.begin()), param.hDlg) == IDOK && param.hDlg)
        SendMessageW(GetParent(param.hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(param.hDlg), 0);
    return CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnPushButton(CPSUICBPARAM& param)
{
    const OPTITEM* item = param.pCurItem;
    const CTreeNodeRecord* node = item ? NodeOf(*item) : nullptr;
    if (!node) return CPSUICB_ACTION_NONE;
    // "Help" and "Defaults" are handled here by name and need no action in the model; other
    // buttons must name a dialog.
    if (node->feature == "Help") {
        std::u16string file;
        if (m_owner) m_owner->GetHelpFile(file);
        const std::string topic = HelpTopic();
        // HTML Help addresses a page inside a help file as file::topic. Without a topic no help
        // window opens.
        if (!topic.empty())
            CallHtmlHelp(GetDesktopWindow(), file + u"::" + Utf8ToWString(topic), HH_DISPLAY_TOPIC, 0);
        return CPSUICB_ACTION_NONE;
    }
    if (node->feature == "Defaults")
        return RestoreDefaults() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
    std::list<std::string> action;
    if (!ReadAction(node->feature, nullptr, action) || action.front() != "OpenDialog" || action.size() < 2)
        return CPSUICB_ACTION_NONE;
    if (OpenNodeDialog(*std::next(action.begin()), param.hDlg) != IDOK) return CPSUICB_ACTION_NONE;
    const HWND sheet = param.hDlg ? GetParent(param.hDlg) : nullptr;
    if (RefreshItems()) {
        // Posted, the message is handled after this callback has returned with the changed items.
        // In the unchanged case below there is nothing to wait for, and it is sent directly.
        if (sheet) PostMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(param.hDlg), 0);
        return CPSUICB_ACTION_OPTIF_CHANGED;
    }
    if (sheet) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(param.hDlg), 0);
    return CPSUICB_ACTION_NONE;
}

LONG CDspTreeTab::OnApplyNow(CPSUICBPARAM&)
{
    if (!m_permission) return CPSUICB_ACTION_NONE;
    // A missing sheet function counts as a failure, the same as -1 from the sheet.
    const LONG_PTR set = m_owner && m_owner->sheetFunction
                             ? m_owner->sheetFunction(m_owner->sheetHandle, CPSFUNC_SET_RESULT,
                                                      reinterpret_cast<LPARAM>(GetHandle()), CPSUI_OK)
                             : -1;
    // Keeps the sheet open when the result could not be recorded.
    if (set == -1) return CPSUICB_ACTION_NO_APPLY_EXIT;
    RefreshItems();
    return CPSUICB_ACTION_ITEMS_APPLIED;
}

// Runs on each activation of the page with a tree, and replaces the menu of the activation before.
void CDspTreeTab::SetupContextMenu(HWND treeView)
{
    std::u16string path;
    if (m_owner) m_owner->GetHelpFile(path);
    const std::string topic = HelpTopic();
    // Without a topic the path is the bare help file, which opens at its default page.
    if (!topic.empty()) path += u"::" + Utf8ToWString(topic);
    std::unique_ptr<CContextMenu> menu;
    try {
        menu = std::make_unique<CContextMenu>(m_owner, m_data, treeView, "MN_AdvancedContextMenu", 1, topic);
        menu->Prepare();
    } catch (const std::exception&) {
        // A layout without the tab's context menu: the tree view shows none.
        menu.reset();
    }
    // Path and menu are in place before the window is subclassed, so the first message to arrive
    // finds them.
    m_treeView.SetHelpPath(path);
    m_treeView.SetContextMenu(std::move(menu));
    m_treeView.SubclassWindow(treeView);
}

std::unique_ptr<CTreeTabWindow> CDspTreeTab::CreateTabSubClass(HWND page)
{
    auto subclass = std::make_unique<CTreeTabWindow>();
    subclass->SubclassWindow(page);
    return subclass;
}

LONG CDspTreeTab::OnSetActive(CPSUICBPARAM& param)
{
    const HWND page = param.hDlg;
    // The page's subclass is made on the first activation and kept for later ones.
    if (page && !m_tabSubClass) SetTabSubClass(CreateTabSubClass(page));
    const HWND tree = page ? FindWindowExW(page, nullptr, u"SysTreeView32", nullptr) : nullptr;
    if (tree) {
        SetupContextMenu(tree);
        // The same margin on the right and at the bottom as on the left and at the top. The
        // tree goes under the page's other controls, which the common UI may lay over its area.
        RECT pageRect{}, treeRect{}, client{};
        GetWindowRect(page, &pageRect);
        GetWindowRect(tree, &treeRect);
        GetClientRect(page, &client);
        // With the page at x 100 and the tree at 107, left is 7; a client width of 300 then gives
        // a tree 286 wide, with 7 free on the right. max keeps a very small page from giving a
        // negative size.
        const int left = treeRect.left - pageRect.left, top = treeRect.top - pageRect.top;
        SetWindowPos(tree, HWND_BOTTOM, left, top, std::max(0, static_cast<int>(client.right) - 2 * left),
                     std::max(0, static_cast<int>(client.bottom) - 2 * top), SWP_NOACTIVATE);
    }
    return RefreshItems() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

// Push-button items are shown through the same control id, so its caption has to be set anew when
// another item gets the focus.
LONG CDspTreeTab::OnItemSetFocus(CPSUICBPARAM& param)
{
    const OPTITEM* item = param.pCurItem;
    const CTreeNodeRecord* node = item ? NodeOf(*item) : nullptr;
    if (!node || TypeCode(*item) != TVOT_PUSHBUTTON || !param.hDlg) return CPSUICB_ACTION_NONE;
    const HWND button = GetDlgItem(param.hDlg, kCpsuiPushId);
    if (!button) return CPSUICB_ACTION_NONE;
    // Subclassed again just when the page has a different button window, so one window is not
    // hooked twice in a row.
    if (m_button.Window() != button) m_button.SubclassWindow(button);
    if (node->feature == "OpenVersions" || node->feature == "Defaults") {
        // The caption of a button before stays with it: this one shows its own name.
        m_button.SetFixedCaption(u"");
        SetWindowTextW(button, node->displayName.c_str());
        return CPSUICB_ACTION_NONE;
    }
    std::u16string ellipsis;
    // If the ellipsis text cannot be loaded, the button keeps its present caption.
    if (!m_data || !m_data->GetPlugInString(kTreeEllipsisString, ellipsis)) return CPSUICB_ACTION_NONE;
    m_button.SetFixedCaption(node->displayName + ellipsis);
    // The text passed here serves as a trigger: the subclass swaps in the fixed caption, so the
    // button shows the name with the ellipsis.
    SetWindowTextW(button, node->displayName.c_str());
    return CPSUICB_ACTION_NONE;
}

} // namespace Zqpf
