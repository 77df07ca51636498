/*
 * Runs the Advanced tab, a tree of setting items on a page of the common property sheet UI, with
 * three buttons of its own below the tree. LoadTabName comes first and sets up the constraint
 * handler and the copies unit text that the items need; CreateOptItem then builds the items from
 * layout entries. The first OnSetActive with a page window makes the buttons and subclasses the
 * page, after which CAdvancedTabSubClass::WindowProc passes their clicks and context menus to
 * their control objects. The remaining callbacks react to the item that is changed, pushed or
 * focused, and hand the base class what they do not treat themselves.
 */
#include "ui/sheets/tabs/CDspAdvanced.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/dialogs/layout/layout_controls.h"

#include "framework/ddm/CNqdHandler.h"
#include "framework/foundation/job_monitor.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace Zqpf {

namespace {

constexpr INT kHiddenAction = 10;
constexpr LONG kDocumentOptionIcon = 64066;
constexpr UINT kCopiesUnitString = 8235;
constexpr int kInvocationApplication = 3;

// The dialog units of the button row: a button, the margin, and the row with its gap.
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kMargin = 7;
// 7 + 14 = 21 units: a button whose top is 21 above the page's bottom edge ends 7 above it.
constexpr int kButtonRow = kMargin + kButtonHeight;

// The push-button items whose page button says the set-up feature's name.
constexpr const char* kSetupItems[] = {"OpenMargins",       "OpenMarginShift",         "OpenQuenliaSettings",
                                       "OpenTabStockSetup", "OpenTabStockSetupMargin", "OpenSpecifyFont",
                                       "OpenOutputOption"};

// Gives an empty text when there is no data manager, no feature or no display name, so callers
// need no separate error path.
std::u16string FeatureName(IDataMgr* data, const std::string& feature)
{
    std::u16string name;
    if (data && !feature.empty() && !data->GetFeatureDisplayNameW(feature, name)) name.clear();
    return name;
}

// An option that cannot be read comes back empty. Comparisons such as != "PS" are then true, so
// callers must allow for that case.
std::string CurrentOption(IDataMgr* data, const std::string& feature)
{
    std::string option;
    if (!data || FAILED(data->GetOptionString(feature, option))) option.clear();
    return option;
}

// EnumChildWindows callback: lParam carries the vector to fill, and returning TRUE keeps the
// enumeration going.
BOOL CollectChildId(HWND child, LPARAM lParam)
{
    reinterpret_cast<std::vector<int>*>(lParam)->push_back(GetDlgCtrlID(child));
    return TRUE;
}

// The page's client size in its dialog units, to the nearest whole unit.
SIZE ClientUnits(HWND page)
{
    // Mapping 1000 units instead of one keeps the fraction of the pixels-per-unit ratio. If 1000
    // units map to 1500 pixels, a client width of 378 gives (378000 + 750) / 1500 = 252 units.
    RECT scale{0, 0, 1000, 1000};
    RECT client{};
    GetClientRect(page, &client);
    MapDialogRect(page, &scale);
    if (scale.right <= 0 || scale.bottom <= 0) return SIZE{0, 0};
    return SIZE{static_cast<LONG>((client.right * 1000L + scale.right / 2) / scale.right),
                static_cast<LONG>((client.bottom * 1000L + scale.bottom / 2) / scale.bottom)};
}

// The width of `text` on the page's font, in the page's dialog units (rounded up).
int TextUnits(HWND page, const std::u16string& text)
{
    const HDC dc = GetDC(page);
    if (!dc) return 0;
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT measures into the rectangle and draws nothing.
    DrawTextW(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    // The font belongs to the page and is just borrowed, so the old one goes back before the DC is
    // released.
    if (old) SelectObject(dc, old);
    ReleaseDC(page, dc);
    RECT scale{0, 0, 1000, 1000};
    MapDialogRect(page, &scale);
    if (scale.right <= 0) return 0;
    const long pixels = measured.right - measured.left;
    // Rounding up keeps the last pixels of the text inside the button: at 1500 pixels per 1000
    // units, 101 pixels give (101000 + 1499) / 1500 = 68 units, not 67.
    return static_cast<int>((pixels * 1000L + scale.right - 1) / scale.right);
}

} // namespace

// --- the handler ---

CCstHandler_Stelwick::CCstHandler_Stelwick(ICstHandler* handler) : CCstHandler_Override(handler)
{
    // Opens the job monitor just to learn whether it can be reached and closes it at once. The
    // answer is kept for this handler's life, so a monitor that starts later is not noticed.
    if (const HANDLE client = JobMonitorInitialize(0)) {
        m_jobMonitor = true;
        JobMonitorUninitialize(client);
    }
}

CCstHandler_Stelwick::~CCstHandler_Stelwick() = default;

// Overrides the level of three features and leaves the rest to the wrapped handler, a null name
// included. "UseDocumentMonitor" is hidden just when the constructor could not reach the job
// monitor; "RESDLL" and "PageRegion" are hidden in every case.
INT CCstHandler_Stelwick::GetFeatureConstraintLevel(const char* feature)
{
    if (feature) {
        if (std::strcmp(feature, "UseDocumentMonitor") == 0 && !m_jobMonitor) return kHiddenAction;
        if (std::strcmp(feature, "RESDLL") == 0 || std::strcmp(feature, "PageRegion") == 0) return kHiddenAction;
    }
    return CCstHandler_Override::GetFeatureConstraintLevel(feature);
}

// --- the page's buttons ---

CButton_Advanced::CButton_Advanced(CSystemUIInfo* owner, IDataMgr* data, HWND page, const std::string& name,
                                   const std::string& tabName, int id, HWND window)
    : CButton(owner, data, page, name, tabName), m_id(id), m_window(window)
{
    // Control and title are one window here, so both ids and both handles are set alike and agree
    // with what the four getters return.
    m_controlId = m_titleId = id;
    m_controlWindow = m_titleWindow = window;
}

HWND CButton_Advanced::GetControlWindow()
{
    return m_window;
}

HWND CButton_Advanced::GetTitleWindow()
{
    return m_window;
}

int CButton_Advanced::GetControlId()
{
    return m_id;
}

int CButton_Advanced::GetTitleId()
{
    return m_id;
}

void CButton_Advanced::ExecuteDefault()
{
    ExecuteLayoutDefaults(*this, m_data);
}

CAdvancedTabSubClass::CAdvancedTabSubClass(CSystemUIInfo* owner, IDataMgr* data, const std::string& name,
                                           HWND page)
    : CTreeTabWindow(owner, data, name), m_page(page)
{
}

CAdvancedTabSubClass::~CAdvancedTabSubClass()
{
    // The control object goes before its window, so ButtonOf no longer finds it while the window
    // is being destroyed. The IsWindow test covers buttons that have already gone with their page.
    for (const HWND button : m_order) {
        m_buttons.erase(button);
        if (IsWindow(button)) DestroyWindow(button);
    }
}

// Makes the window first, then the control object around it. `units` is in dialog units with right
// and bottom as edges, not sizes; null means that no window was made and nothing was recorded.
HWND CAdvancedTabSubClass::MakeButton(const std::string& name, int id, const RECT& units,
                                      const std::u16string& text)
{
    RECT pixels = units;
    MapDialogRect(m_page, &pixels);
    const HWND button = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Button", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                        pixels.left, pixels.top, pixels.right - pixels.left,
                                        pixels.bottom - pixels.top, m_page,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (!button) return nullptr;
    // A new button window starts with the system font, so it is given the page's font, the same
    // one TextUnits measures with.
    SendMessageW(button, WM_SETFONT, static_cast<WPARAM>(SendMessageW(m_page, WM_GETFONT, 0, 0)), FALSE);
    auto control = std::make_unique<CButton_Advanced>(m_owner, m_data, m_page, name, m_name, id, button);
    CButton_Advanced& made = *control;
    // Moving the pointer into the map leaves the object where it is, so `made` stays valid. The
    // entry is made before InitControl, so OwnsWindow and ButtonOf already know the button by
    // then.
    m_buttons.emplace(button, std::move(control));
    m_order.push_back(button);
    // If InitControl fails the button stays, showing the text it was created with.
    if (made.InitControl(nullptr)) {
        CMsgInfo none(0, 0, 0, m_page);
        made.SyncFromFeature(none);
    }
    return button;
}

void CAdvancedTabSubClass::CreateButtons(bool permission)
{
    // A repeated call does nothing once a button exists, so the row is not made twice.
    if (!m_page || !m_buttons.empty()) return;
    const SIZE page = ClientUnits(m_page);
    std::vector<int> ids;
    EnumChildWindows(m_page, &CollectChildId, reinterpret_cast<LPARAM>(&ids));
    std::sort(ids.begin(), ids.end());
    // The new ids start above the highest id found among the page's child windows, so they do not
    // collide: with 1001 and 1005 present, the buttons get 1006, 1007 and 1008. The ids must be
    // collected before the first button is made.
    const int last = ids.empty() ? 0 : ids.back();
    const int top = static_cast<int>(page.cy) - kButtonRow;
    // Looks up the feature bound to a layout item and gives its display name, or an empty text if
    // either step fails.
    const auto text = [this](const std::string& item) {
        std::string feature;
        if (!m_data || !m_data->GetFeature(item, feature)) feature.clear();
        return FeatureName(m_data, feature);
    };

    const std::u16string versions = FeatureName(m_data, "OpenVersions");
    // This button grows to the right with its name: a name of 62 units gives a width of 62, one of
    // 20 units keeps 50. A failed measurement returns 0 and so also ends at 50.
    const int versionsWidth = std::max(kButtonWidth, TextUnits(m_page, versions));
    MakeButton("BTN_T007_Versions", last + 1, RECT{kMargin, top, kMargin + versionsWidth, top + kButtonHeight},
               versions);
    // The 11 is the right margin of 7 plus a gap of 4 between the two buttons. On a page 252 units
    // wide, Defaults runs from 141 to 191 and Help from 195 to 245.
    const int defaultsLeft = static_cast<int>(page.cx) - 2 * kButtonWidth - 11;
    const HWND defaults = MakeButton("BTN_T007_Defaults", last + 2,
                                     RECT{defaultsLeft, top, defaultsLeft + kButtonWidth, top + kButtonHeight},
                                     text("BTN_T007_Defaults"));
    // Without permission the button stays visible but cannot be pressed.
    if (defaults && !permission) EnableWindow(defaults, FALSE);
    const int helpLeft = static_cast<int>(page.cx) - kButtonWidth - kMargin;
    MakeButton("BTN_T007_Help", last + 3, RECT{helpLeft, top, helpLeft + kButtonWidth, top + kButtonHeight},
               text("BTN_T007_Help"));
}

bool CAdvancedTabSubClass::OwnsWindow(HWND window)
{
    return window && m_buttons.count(window) != 0;
}

// Walks m_order rather than the map, so the controls come in the order they were made: Versions,
// Defaults, Help.
std::vector<CCtrlBase*> CAdvancedTabSubClass::GetPageControls()
{
    std::vector<CCtrlBase*> controls;
    for (const HWND button : m_order) controls.push_back(ButtonOf(button));
    return controls;
}

CButton_Advanced* CAdvancedTabSubClass::ButtonOf(HWND window)
{
    const auto found = m_buttons.find(window);
    return found == m_buttons.end() ? nullptr : found->second.get();
}

LRESULT CAdvancedTabSubClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU) {
        // For WM_CONTEXTMENU, wParam is the window that was clicked. One of the tab's own buttons
        // shows its own menu; any other window gets the tab's menu.
        if (CButton_Advanced* button = ButtonOf(reinterpret_cast<HWND>(wParam))) {
            CMsgInfo record(message, wParam, lParam, m_page);
            return button->ShowContextMenu(record);
        }
        std::string topic;
        try {
            if (m_data) m_data->GetLayoutAttrID(topic, "*HelpTopic:", "TAB_T007_Advanced");
            CContextMenu menu(m_owner, m_data, m_page, "MN_AdvancedContextMenu", 1, topic);
            menu.Prepare();
            // Screen coordinates, negative left of and above the primary screen.
            menu.ShowAt(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        } catch (const std::exception&) {
            // A layout without the tab's context menu shows none.
        }
        // The message counts as handled even if no menu could be shown, so the base class does not
        // see it.
        return 1;
    }
    if (message == WM_COMMAND) {
        // lParam is the window of the control that sent the command. It is null for menus and
        // accelerators, which therefore fall through to the base class.
        if (CButton_Advanced* button = ButtonOf(reinterpret_cast<HWND>(lParam))) {
            CMsgInfo record(message, wParam, lParam, m_page);
            const LRESULT result = button->OnCommand(record);
            if (button->GetFeatureName() != "Defaults") return result;
            // The common UI reads every item again after the defaults.
            NMHDR notice{};
            // The page is named as the sender of its own notice. The notice goes straight to the
            // base class's WindowProc and not through SendMessage, so it does not enter this
            // method again.
            notice.hwndFrom = m_page;
            notice.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_page));
            notice.code = PSN_SETACTIVE;
            return CTreeTabWindow::WindowProc(window, WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
        }
    }
    return CTreeTabWindow::WindowProc(window, message, wParam, lParam);
}

// --- the tab ---

CDspAdvanced::~CDspAdvanced()
{
    // The page's subclass and its buttons go while the handler they may ask still lives.
    SetTabSubClass(nullptr);
}

void CDspAdvanced::LoadTabName()
{
    if (m_data) {
        if (ICstHandler* handler = m_data->GetCstHandler()) {
            // The wrapper needs the handler it overrides, so without one the tab keeps what it
            // has. SetCstHandler gets a bare pointer and m_stelwick keeps the ownership, so it
            // must live as long as the tab may ask the handler.
            m_stelwick = std::make_unique<CCstHandler_Stelwick>(handler);
            SetCstHandler(m_stelwick.get());
        }
        // Before the items: the copies item shows it.
        if (!m_data->GetPlugInString(kCopiesUnitString, m_unitText)) m_unitText.clear();
    }
    CDspTreeTab::LoadTabName();
}

OPTTYPE* CDspAdvanced::CreateRangeOptType(const std::string& feature, CTreeItemParts& parts)
{
    OPTTYPE* type = CDspTreeTab::CreateRangeOptType(feature, parts);
    // The item points into m_unitText and holds no copy, so that string must not change or go away
    // while the items exist. If the text could not be loaded, the pointer leads to an empty
    // string.
    if (type && feature == "Copies" && !parts.params.empty()) parts.params[0].pData = m_unitText.c_str();
    return type;
}

void CDspAdvanced::CreateOptItem(const std::string& entry, bool forced)
{
    if (m_data && entry == "ND_T007_DocumentOption") {
        auto parts = std::make_unique<CTreeItemParts>();
        parts->node = CreateNodeRecord(entry);
        OPTITEM item{};
        item.cbSize = sizeof(OPTITEM);
        // Layout levels are two deeper than tree levels: 2 becomes 0 and 3 becomes 1. The max
        // keeps a smaller level from turning into a large BYTE.
        item.Level = static_cast<BYTE>(std::max(0, m_data->GetLayoutLevel(entry) - 2));
        item.Flags = OPTIF_CALLBACK;
        // The name and UserData point into the node record. It is held by pointer, so moving
        // `parts` into AddOptItem does not move the record.
        item.pName = parts->node->displayName.c_str();
        // The zeroed item has no pOptType and so no options to select; Sel carries the icon
        // instead.
        item.Sel = kDocumentOptionIcon;
        item.UserData = reinterpret_cast<ULONG_PTR>(parts->node.get());
        AddOptItem(item, std::move(parts));
        // The children follow their parent, because the tree is read from the order of the items
        // and their levels.
        std::list<std::string> children;
        if (m_data->EnumLayout(entry, children, true))
            for (const std::string& child : children) CreateOptItem(child, forced);
        // Returns before the base call below, which would otherwise handle this entry a second
        // time.
        return;
    }
    CDspTreeTab::CreateOptItem(entry, forced);
    // Features the layout has not placed are added under the detail entry, after the base class
    // has built that entry.
    if (entry == "ND_T007_Detail") {
        std::vector<std::string> remaining;
        CollectUnplacedFeatures(remaining);
        AddDetailItems(remaining);
    }
}

// Maps an offset option to the dialog with its details; an empty name means that the option has
// none.
std::string CDspAdvanced::OffsetDialog(const std::string& option)
{
    if (option == "OffsetPerPage") return "DLG_D043_SpecifyPage";
    if (option == "OffsetPerCollate") return "DLG_D044_SpecifyCollate";
    return {};
}

LONG CDspAdvanced::OnItemChanged(CPSUICBPARAM& param)
{
    // The base class goes first: the code below reads the current option as the new choice and
    // takes the earlier one from OldSel.
    CDspTreeTab::OnItemChanged(param);
    const OPTITEM* item = param.pCurItem;
    const CTreeNodeRecord* node = item ? NodeOf(*item) : nullptr;
    if (!node || !m_data) return CPSUICB_ACTION_REINIT_ITEMS;
    if (node->feature == "OffsetStacking") {
        const std::string dialog = OffsetDialog(CurrentOption(m_data, "OffsetStacking"));
        if (!dialog.empty()) {
            if (OpenNodeDialog(dialog, param.hDlg) == IDCANCEL) {
                // The option chosen before; an old index the list does not hold keeps the new one.
                std::vector<std::string> options;
                // OldSel is an index, while settings are stored by name, so the list of names is
                // needed to restore the old choice.
                if (SUCCEEDED(m_data->GetOptionNames("OffsetStacking", options, 0)) && param.OldSel >= 0 &&
                    static_cast<size_t>(param.OldSel) < options.size())
                    m_data->SetOptionString("OffsetStacking", options[static_cast<size_t>(param.OldSel)]);
            }
            // Runs after OK and Cancel alike, so the items show whatever is set by then.
            RefreshItems();
        }
    } else if (node->feature == "PaperTraySelectionMethod" && CurrentOption(m_data, "PDLKind") != "PS" && m_owner) {
        // The sheet window is stored before the owner is asked how the dialog was invoked.
        if (param.hDlg) m_owner->sheetWindow = param.hDlg;
        // The input bin goes back to "Auto" when three things hold together: an application opened
        // the dialog, the default source is "FormSource" and the selection method is now
        // "Application". The items are refreshed only in that case.
        if (m_owner->GetInvocationType(param.hDlg, nullptr) == kInvocationApplication &&
            CurrentOption(m_data, "DefaultSource") == "FormSource" &&
            CurrentOption(m_data, "PaperTraySelectionMethod") == "Application") {
            m_data->SetOptionString("InputBin", "Auto");
            RefreshItems();
        }
    }
    return CPSUICB_ACTION_REINIT_ITEMS;
}

LONG CDspAdvanced::OnExtPush(CPSUICBPARAM& param)
{
    const OPTITEM* item = param.pCurItem;
    const CTreeNodeRecord* node = item ? NodeOf(*item) : nullptr;
    if (node && node->feature == "OffsetStacking") {
        const std::string dialog = OffsetDialog(CurrentOption(m_data, "OffsetStacking"));
        if (!dialog.empty() && OpenNodeDialog(dialog, param.hDlg) == IDOK) {
            // The page's parent is the property sheet; PSM_CHANGED tells it that the page has
            // changes to apply.
            if (param.hDlg)
                SendMessageW(GetParent(param.hDlg), PSM_CHANGED, reinterpret_cast<WPARAM>(param.hDlg), 0);
            return CPSUICB_ACTION_NONE;
        }
    }
    return CDspTreeTab::OnExtPush(param);
}

LONG CDspAdvanced::OnSetActive(CPSUICBPARAM& param)
{
    const HWND page = param.hDlg;
    if (m_data) m_data->SetOptionString("CurrentDisplay", m_name);
    const HWND tree = page ? FindWindowExW(page, nullptr, u"SysTreeView32", nullptr) : nullptr;
    if (tree) {
        SetupContextMenu(tree);
        // The margin of the left and top on the right and at the bottom, above the button row.
        RECT pageRect{}, treeRect{}, client{}, row{0, 0, 0, kMargin + kButtonRow};
        GetWindowRect(page, &pageRect);
        GetWindowRect(tree, &treeRect);
        GetClientRect(page, &client);
        MapDialogRect(page, &row);
        const int left = treeRect.left - pageRect.left, top = treeRect.top - pageRect.top;
        // With a client area of 400 by 300, the tree at 10, 10 and a row of 42 pixels, the tree
        // becomes 380 wide and 300 - 20 - 42 = 238 high. The max stops a very small page from
        // giving a negative size.
        SetWindowPos(tree, HWND_BOTTOM, left, top, std::max(0, static_cast<int>(client.right) - 2 * left),
                     std::max(0, static_cast<int>(client.bottom) - 2 * top - static_cast<int>(row.bottom)),
                     SWP_NOACTIVATE);
    }
    // Activation comes each time the user returns to the tab, but the subclass and the buttons are
    // made once. The "Quenlia" check inside runs just that once as well.
    if (page && !GetTabSubClass()) {
        SetTabSubClass(CreateTabSubClass(page));
        if (m_data && CurrentOption(m_data, "Quenlia") == "On") {
            CNqdHandler marking(m_owner ? m_owner->printer : nullptr,
                                dynamic_cast<CDeviceModelMgr*>(m_data->GetDeviceModelMgr()));
            if (!marking.IsInteractionEnabled()) m_data->SetOptionString("Quenlia", "Off");
        }
    }
    // Comes last so that a "Quenlia" option just switched off is part of the refresh; the result
    // tells the common UI whether to redraw its items.
    return RefreshItems() ? CPSUICB_ACTION_OPTIF_CHANGED : CPSUICB_ACTION_NONE;
}

LONG CDspAdvanced::OnItemSetFocus(CPSUICBPARAM& param)
{
    const OPTITEM* item = param.pCurItem;
    const CTreeNodeRecord* node = item ? NodeOf(*item) : nullptr;
    // The tests run in this order because pOptType is null for items without options, such as the
    // document option group.
    if (!node || !item->pOptType || item->pOptType->Type != TVOT_PUSHBUTTON)
        return CDspTreeTab::OnItemSetFocus(param);
    const bool setup = std::any_of(std::begin(kSetupItems), std::end(kSetupItems),
                                   [&](const char* name) { return node->feature == name; });
    if (node->feature == "Help") {
        // The page's button says the item's name, without the "opens something" mark.
        const HWND button = param.hDlg ? GetDlgItem(param.hDlg, kCpsuiPushId) : nullptr;
        auto* own = dynamic_cast<CAdvancedTabSubClass*>(GetTabSubClass());
        // GetDlgItem finds a button by id alone, so this check keeps one of the tab's own buttons
        // from being taken for the common UI's push button.
        if (button && !(own && own->OwnsWindow(button))) {
            CButtonSubClass& subclass = GetButtonSubClass();
            // Subclasses again only when the push button is a different window from the one held
            // now.
            if (subclass.Window() != button) subclass.SubclassWindow(button);
            subclass.SetFixedCaption(node->displayName);
            SetWindowTextW(button, node->displayName.c_str());
        }
        return CPSUICB_ACTION_NONE;
    }
    // The base class runs first so that the caption set below is the one that remains.
    const LONG result = CDspTreeTab::OnItemSetFocus(param);
    if (setup && param.hDlg) {
        const std::u16string text = FeatureName(m_data, "ActSetup");
        const HWND button = GetDlgItem(param.hDlg, kCpsuiPushId);
        // A non-empty text also proves that m_data is not null, since FeatureName returns an empty
        // one without it; the call below relies on this.
        if (button && !text.empty()) {
            std::u16string ellipsis;
            if (!m_data->GetPlugInString(kTreeEllipsisString, ellipsis)) ellipsis.clear();
            GetButtonSubClass().SetFixedCaption(text + ellipsis);
            SetWindowTextW(button, text.c_str());
        }
    }
    return result;
}

std::unique_ptr<CTreeTabWindow> CDspAdvanced::CreateTabSubClass(HWND page)
{
    auto subclass = std::make_unique<CAdvancedTabSubClass>(m_owner, m_data, m_name, page);
    // The buttons are made before the page is subclassed, so messages sent to the page meanwhile
    // do not pass through this WindowProc.
    subclass->CreateButtons(m_permission);
    subclass->SubclassWindow(page);
    return subclass;
}

} // namespace Zqpf
