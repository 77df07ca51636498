/*
 * Builds pop-up menus from layout entries, shows them and routes the pick to the entry that owns
 * it. Prepare collects each entry's items in m_items under consecutive command ids, AppendItems
 * copies them into a real menu handle, and OnMenuCommand is then offered the picked id. A menu
 * passes its running id to each child and takes it back advanced, so the ranges of sibling entries
 * do not overlap. Items hold bare pointers to their captions, so the strings stay in members of
 * the entries until the showing is over.
 */
#include "ui/controls/menus/CMenuEntry.h"

#include "ui/controls/base/html_help.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include "platform/gdi.h"
#include "platform/htmlhelp.h"
#include "platform/window.h"

#include <list>

namespace Zqpf {

namespace {

// The caption suffix of an entry that opens a dialog or menu.
constexpr INT kOpensSomethingTag = 4;

// The width of `text` in `dc`'s font.
LONG TextWidth(HDC dc, const std::u16string& text)
{
    RECT rect{0, 0, 0, 0};
    // DT_CALCRECT only measures: the rectangle grows to the text and nothing is drawn.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE);
    return rect.right - rect.left;
}

} // namespace

CMenuEntry::CMenuEntry(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, WORD firstId)
    : CCtrlBase(owner, data, dialog, name, 0), m_firstId(firstId), m_nextId(firstId)
{
    // An entry's "Resource" names a menu item, never a window of the dialog: binding it must
    // not show or hide a dialog item that happens to have that id.
    m_controlWindow = nullptr;
    m_titleWindow = nullptr;
    CCtrlBase::InitControl(nullptr);
    CCtrlBase::GetStateFlags();
    if (m_info) m_info->ReloadValue();
}

CMenuEntry::~CMenuEntry() = default;

LRESULT CMenuEntry::SyncFromFeature(CMsgInfo&)
{
    return 0;
}

void CMenuEntry::Prepare() {}

// One past the last id in use. For a menu this lies beyond the ids of its children too, because
// CreateEntries moves the menu's own m_nextId along with them.
WORD CMenuEntry::GetNextCommandId()
{
    return m_nextId;
}

void CMenuEntry::AppendItems(HMENU menu)
{
    // With TRUE the second argument is a position, and a position past the end appends. Ids rise
    // by one per item, so in a pop-up that started empty the id is not below the number of items
    // already there, and the order is kept.
    for (const MENUITEMINFOW& item : m_items) InsertMenuItemW(menu, item.wID, TRUE, &item);
}

bool CMenuEntry::OnMenuCommand(UINT id)
{
    // The range is half open: first id 100 and three items accept 100 to 102. An entry without
    // items has an empty range and takes nothing. Overrides call this as their range test before
    // acting.
    return id >= m_firstId && id < m_nextId;
}

void CMenuEntry::AddItem(UINT mask, UINT type, UINT state, const char16_t* text)
{
    MENUITEMINFOW item{};
    item.cbSize = sizeof(MENUITEMINFOW);
    item.fMask = mask;
    item.fType = type;
    item.fState = state;
    item.dwTypeData = const_cast<LPWSTR>(text);
    item.wID = m_nextId;
    m_items.push_back(item);
    ++m_nextId;
}

UINT CMenuEntry::StateToMenuState(INT state)
{
    if (state == kDisplayChecked) return MFS_CHECKED;
    if (state == kDisplayDisabled) return MFS_GRAYED;
    return 0;
}

// A true result means that an entry with items was found, not that its text was padded; TrackAt
// stops at the first one.
bool CMenuEntry::FitText(HWND window, int width)
{
    if (m_items.empty()) return false;
    const HDC dc = GetDC(window);
    if (!dc) return true;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    HFONT font = nullptr;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        font = CreateFontIndirectW(&metrics.lfMenuFont);
    const HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    MENUITEMINFOW& first = m_items.front();
    // A separator has no text pointer and is measured as an empty string.
    const std::u16string text = first.dwTypeData ? std::u16string(first.dwTypeData) : std::u16string();
    const LONG space = TextWidth(dc, u" ");
    const LONG textWidth = TextWidth(dc, text);
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // DC.
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    ReleaseDC(window, dc);
    // Room is kept for the check marks and the submenu arrow.
    const LONG room = width - 5 * GetSystemMetrics(SM_CXMENUCHECK);
    // For a width of 200, a check mark of 15, text of 80 and a space of 4, room is 125 and (125 -
    // 80) / 4 gives 11 spaces. Text wider than the room keeps its caption, and the test on space
    // prevents a division by zero.
    if (room >= textWidth && space > 0) {
        m_padded = text + std::u16string(static_cast<size_t>((room - textWidth) / space), u' ');
        // The item now points into m_padded, which therefore has to be a member and must not
        // change until the menu has been shown.
        first.dwTypeData = reinterpret_cast<LPWSTR>(m_padded.data());
    }
    return true;
}

std::string CMenuEntry::GetItemKeyword(UINT)
{
    return {};
}

// --- CMenu ---

namespace {

// Returning a reference lets ShowAt replace the pointer through the same function that Shown
// reads.
CMenu*& ShownMenu()
{
    static CMenu* shown = nullptr;
    return shown;
}

} // namespace

CMenu* CMenu::Shown()
{
    return ShownMenu();
}

// Ids do not overlap, so the first child with a non-empty keyword is the owner. The id of the
// menu's own item gives an empty string, as no child claims it.
std::string CMenu::GetItemKeyword(UINT id)
{
    for (const std::unique_ptr<CMenuEntry>& entry : m_entries) {
        std::string keyword = entry->GetItemKeyword(id);
        if (!keyword.empty()) return keyword;
    }
    return {};
}

CMenu::~CMenu()
{
    DeleteEntries();
}

void CMenu::Prepare()
{
    // A hidden menu is left without items, and AppendItems then adds no submenu for it.
    if (m_info && m_info->GetDisplayState() == kDisplayHidden) return;
    // The own item comes first so that it takes m_firstId and the children are numbered after it.
    BuildItems();
    CreateEntries();
}

void CMenu::BuildItems()
{
    m_menuText = GetMenuText();
    AddItem(kSubmenuItemMask, MFT_STRING, StateToMenuState(GetDisplayState()), m_menuText.c_str());
}

std::u16string CMenu::GetMenuText()
{
    if (!GetFeatureName().empty()) return RemoveMnemonic(GetOptionDisplayName(GetFeatureDisplayName()));
    std::u16string libraries;
    UINT id = 0;
    std::u16string text;
    if (!m_data || !m_data->GetResource(m_name, "Name", libraries, id) || !m_data->LoadString(libraries, id, text))
        return {};
    return RemoveMnemonic(GetOptionDisplayName(text));
}

// Separators are kept only between items: one is skipped unless the entry made just before it
// added items, and one made last is removed. So action, separator, separator, action, separator
// becomes action, separator, action.
void CMenu::CreateEntries()
{
    std::list<std::string> children;
    if (!m_data || !m_data->EnumLayout(m_name, children, true)) return;
    bool lastAddedItems = false; // the last entry made was no separator and added items
    bool lastIsSeparator = false;
    WORD beforeLast = m_nextId;
    for (const std::string& child : children) {
        const INT kind = m_data->GetLayoutTypeID(child);
        if (kind == kLayoutMenuSeparator && !lastAddedItems) continue;
        const WORD before = m_nextId;
        std::unique_ptr<CMenuEntry> entry = CCtrCreator(m_owner, m_data).CreateMenuEntry(m_dialog, kind, child, m_nextId);
        if (!entry) continue;
        m_nextId = entry->GetNextCommandId();
        lastIsSeparator = kind == kLayoutMenuSeparator;
        // An unchanged id shows that the entry added nothing, for instance a hidden submenu, so a
        // separator following it is skipped.
        lastAddedItems = !lastIsSeparator && m_nextId != before;
        beforeLast = before;
        AddEntry(std::move(entry));
    }
    if (lastIsSeparator && !m_entries.empty()) {
        m_entries.pop_back();
        // The id of the removed separator is given back, so the range ends at the last item that
        // was kept.
        m_nextId = beforeLast;
    }
}

void CMenu::DeleteEntries()
{
    m_entries.clear();
}

std::list<std::unique_ptr<CMenuEntry>>& CMenu::GetEntries()
{
    return m_entries;
}

void CMenu::AddEntry(std::unique_ptr<CMenuEntry> entry)
{
    m_entries.push_back(std::move(entry));
}

void CMenu::AppendItems(HMENU menu)
{
    if (m_items.empty()) return;
    // Once inserted as a submenu, the pop-up belongs to the menu above it and goes when that one
    // is destroyed.
    const HMENU popup = CreatePopupMenu();
    for (const std::unique_ptr<CMenuEntry>& entry : m_entries) entry->AppendItems(popup);
    // The handle is set on a copy, so the stored item never refers to a pop-up that has been
    // destroyed.
    MENUITEMINFOW own = m_items.front();
    own.hSubMenu = popup;
    InsertMenuItemW(menu, own.wID, TRUE, &own);
}

bool CMenu::OnMenuCommand(UINT id)
{
    for (const std::unique_ptr<CMenuEntry>& entry : m_entries)
        if (entry->OnMenuCommand(id)) return true;
    return false;
}

bool CMenu::TrackAt(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    // The text is empty when Prepare found no caption or built no own item.
    if (m_menuText.empty()) {
        for (const std::unique_ptr<CMenuEntry>& entry : m_entries)
            if (entry->FitText(window, rect.right - rect.left)) break;
    }
    return ShowAt(POINT{rect.left, rect.bottom});
}

bool CMenu::ShowAt(POINT point)
{
    const HMENU popup = CreatePopupMenu();
    // Only the children are added: the menu's own item would be the line that opens it, which has
    // no place at the top level.
    for (const std::unique_ptr<CMenuEntry>& entry : m_entries) entry->AppendItems(popup);
    // The menu shown before is remembered and put back, so a showing that starts during another
    // leaves the outer one registered.
    CMenu* const outer = ShownMenu();
    ShownMenu() = this;
    // TPM_RETURNCMD makes the call return the picked id instead of posting a command. Zero means
    // that nothing was picked, so no selectable item may have id 0.
    const UINT picked = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, 0, m_dialog, nullptr));
    // Reset before the command is handed on, since a pick may open a dialog and this menu is no
    // longer on screen by then.
    ShownMenu() = outer;
    const bool taken = picked != 0 && OnMenuCommand(picked);
    // Destroys the submenu pop-ups along with it.
    DestroyMenu(popup);
    return taken;
}

// --- CContextMenu ---

CContextMenu::CContextMenu(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, WORD firstId,
                           const std::string& helpTopic)
    : CMenu(owner, data, dialog, name, firstId), m_helpTopic(helpTopic)
{
}

void CContextMenu::Prepare()
{
    // No own item is built, so the first child starts at m_firstId itself.
    CreateEntries();
}

void CContextMenu::CreateEntries()
{
    std::list<std::string> children;
    if (!m_data || !m_data->EnumLayout(m_name, children, true)) return;
    bool lastIsSeparator = false;
    for (const std::string& child : children) {
        const INT kind = m_data->GetLayoutTypeID(child);
        std::unique_ptr<CMenuEntry> entry;
        if (kind == kLayoutMenuAction) {
            std::string feature;
            // An entry without a readable feature name falls through to a plain CMenuAction.
            if (!m_data->GetFeature(child, feature)) feature.clear();
            if (feature == "Help" || feature == "ContextHelp")
                entry = std::make_unique<CMenuActionHelp>(m_owner, m_data, m_dialog, child, m_nextId, m_helpTopic);
            else if (feature == "OpenVersions")
                entry = std::make_unique<CMenuAction_OpenVersions>(m_owner, m_data, m_dialog, child, m_nextId);
            else
                entry = std::make_unique<CMenuAction>(m_owner, m_data, m_dialog, child, m_nextId);
        } else if (kind == kLayoutMenuSeparator) {
            if (lastIsSeparator) continue;
            entry = std::make_unique<CMenuSeparator>(m_owner, m_data, m_dialog, child, m_nextId);
        } else {
            // Other kinds leave lastIsSeparator as it is, so two separators with only such entries
            // between them still merge into one.
            continue;
        }
        lastIsSeparator = kind == kLayoutMenuSeparator;
        entry->Prepare();
        m_nextId = entry->GetNextCommandId();
        AddEntry(std::move(entry));
    }
}

// --- CMenuItems ---

void CMenuItems::Prepare()
{
    BuildItems();
}

// Hidden options take no id, so ids count visible positions. With first id 100 and the second of
// three options hidden, the items are 100 and 101, and 101 means visible position 1, which
// VisibleToIndex turns back into an option index.
void CMenuItems::BuildItems()
{
    if (!m_info) return;
    const bool permitted = HasPermission();
    const bool featureDisabled = m_info->GetDisplayState() == kDisplayDisabled;
    for (INT i = 0; i < m_info->GetOptionCount(); ++i) {
        const INT optionState = m_info->GetOptionState(i);
        if (optionState == kDisplayHidden) continue;
        UINT state = 0;
        if (i == m_info->GetSelectedIndex())
            state = MFS_CHECKED;
        else
            state = permitted ? StateToMenuState(optionState) : MFS_GRAYED;
        // Added on top of the check mark, so the selected option stays checked in a disabled
        // feature.
        if (featureDisabled) state |= MFS_GRAYED;
        // A list keeps its strings in place as it grows; in a vector, growth could move them and
        // leave earlier items with dangling pointers.
        m_texts.push_back(GetItemText(i));
        AddItem(kMenuItemMask, MFT_STRING, state, m_texts.back().c_str());
        // This separator uses up an id as well. An override that answers true must also override
        // CommandToIndex, whose plain subtraction counts every id as an option.
        if (SeparatorAfter(i)) AddItem(kMenuItemMask, MFT_SEPARATOR, 0, nullptr);
    }
}

std::u16string CMenuItems::GetItemText(INT option)
{
    return m_info ? GetOptionDisplayName(m_info->GetOptionDisplayName(option)) : std::u16string();
}

bool CMenuItems::SeparatorAfter(INT)
{
    return false;
}

INT CMenuItems::CommandToIndex(UINT id)
{
    return static_cast<INT>(id) - static_cast<INT>(m_firstId);
}

std::string CMenuItems::GetItemKeyword(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id) || !m_info) return {};
    for (const MENUITEMINFOW& item : m_items)
        if (item.wID == id && (item.fType & MFT_SEPARATOR)) return {};
    return m_info->GetOption(m_info->VisibleToIndex(CommandToIndex(id)));
}

bool CMenuItems::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    // The id is in this entry's range, so the pick counts as taken even when nothing can be done
    // with it.
    if (!m_data || !m_info) return true;
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    const INT visible = CommandToIndex(id);
    m_info->SelectIndex(&messages, visible);
    const INT option = m_info->VisibleToIndex(visible);
    // The selection is read again because the change may not have gone through; the action runs
    // only if the picked option is now the selected one.
    if (m_info->GetSelectedIndex() == option) ExecuteAction(option);
    return true;
}

// --- CMenuAction ---

void CMenuAction::Prepare()
{
    BuildItems();
}

void CMenuAction::BuildItems()
{
    // The tag has to be set before the text is fetched, as it decides the caption's suffix.
    // CMenuAction_OpenVersions clears it again inside GetDisplayText.
    if (IsOpenAction()) SetTag(kOpensSomethingTag);
    m_itemText = GetItemText();
    AddItem(kMenuItemMask, MFT_STRING, GetItemState(), m_itemText.c_str());
}

std::u16string CMenuAction::GetItemText()
{
    return GetDisplayText();
}

UINT CMenuAction::GetItemState()
{
    return StateToMenuState(GetDisplayState());
}

std::string CMenuAction::GetItemKeyword(UINT id)
{
    return CMenuEntry::OnMenuCommand(id) ? GetFeatureName() : std::string();
}

bool CMenuAction::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    std::list<std::string> action;
    if (m_data && SUCCEEDED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Action:", action)) &&
        !action.empty() && action.front() == "OpenDialog") {
        // The first string is the verb and the next one the dialog: "OpenDialog", "X" opens X, and
        // a lone "OpenDialog" passes an empty name.
        action.pop_front();
        OpenDialog(action.empty() ? std::string() : action.front());
    }
    return true;
}

// --- CMenuActionHelp ---

CMenuActionHelp::CMenuActionHelp(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                 WORD firstId, const std::string& helpTopic)
    : CMenuAction(owner, data, dialog, name, firstId), m_helpTopic(helpTopic)
{
}

// Replaces the feature's action altogether. An empty topic still takes the pick, but shows
// nothing.
bool CMenuActionHelp::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    if (m_helpTopic.empty()) return true;
    std::u16string file;
    if (m_owner) m_owner->GetHelpFile(file);
    // HTML Help addresses a topic as file::topic, so a.chm and /b.htm become a.chm::/b.htm.
    CallHtmlHelp(GetDesktopWindow(), file + u"::" + Utf8ToWString(m_helpTopic), HH_DISPLAY_TOPIC, 0);
    return true;
}

INT CMenuActionHelp::GetExternalDisplayState(INT state)
{
    return state;
}

// --- CMenuAction_OpenVersions ---

std::u16string CMenuAction_OpenVersions::GetDisplayText()
{
    SetTag(0);
    return CMenuAction::GetDisplayText();
}

// --- CMenuSeparator ---

void CMenuSeparator::Prepare()
{
    BuildItems();
}

void CMenuSeparator::BuildItems()
{
    // Needs no text, but takes an id like any other item.
    AddItem(kMenuItemMask, MFT_SEPARATOR, 0, nullptr);
}

} // namespace Zqpf
