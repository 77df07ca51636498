// Pop-up menus and their scripted showing (platform/menu.h).

#include "platform/menu.h"

#include "platform/api_guard.h"
#include "platform/byte_reader.h"
#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/resources.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

struct CMenuItem
{
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    // A handle to be looked up in the table, not an owning pointer. Destroying the menu that holds
    // the item destroys the submenu too.
    HMENU submenu = nullptr;
    ULONG_PTR data = 0;
    std::u16string text;
};

struct CMenu
{
    std::vector<CMenuItem> items;
};

// The lock guards all the other members. Functions whose names end in Locked expect the caller to
// hold it, and it is not recursive, so they must not call the public functions.
struct CMenus
{
    std::mutex lock;
    std::map<HMENU, CMenu> menus;
    // The next handle to give out. A reset does not set it back, so a handle kept from before the
    // reset does not come to name a new menu.
    ULONG_PTR next = 0x00A00010;
    PlvMenuHook hook;
    std::vector<PlvMenuShowing> showings;
};

CMenus& Menus()
{
    // Never deleted, so menus can still be used while static objects are being destroyed.
    static CMenus* menus = new CMenus;
    return *menus;
}

// Registers the reset hook as a side effect of initializing the constant. A reset forgets all
// menus, the hook and the recorded showings.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   CMenus& m = Menus();
                                   std::lock_guard guard(m.lock);
                                   m.menus.clear();
                                   m.hook = nullptr;
                                   m.showings.clear();
                               }),
                               true);

// The pointer is good only while the lock is held and the menu is not erased; adding other menus
// to the map does not move it.
CMenu* FindLocked(CMenus& m, HMENU menu)
{
    const auto it = m.menus.find(menu);
    return it == m.menus.end() ? nullptr : &it->second;
}

HMENU Create()
{
    CMenus& m = Menus();
    std::lock_guard guard(m.lock);
    const auto h = reinterpret_cast<HMENU>(m.next);
    m.next += 4;
    m.menus.emplace(h, CMenu{});
    return h;
}

void DestroyLocked(CMenus& m, HMENU menu, int depth)
{
    CMenu* found = FindLocked(m, menu);
    // A handle that is gone already is simply skipped, and the depth limit bounds the recursion.
    if (!found || depth > 64) return;
    // The items are copied because erasing the menu destroys them. The menu is erased before its
    // submenus are visited, so one that is reachable again from below is not found a second time.
    const std::vector<CMenuItem> items = found->items;
    m.menus.erase(menu);
    for (const CMenuItem& item : items)
        if (item.submenu) DestroyLocked(m, item.submenu, depth + 1);
}

// The item at a position, or of a command id (searching submenus); null when none.
CMenuItem* ItemLocked(CMenus& m, HMENU menu, UINT item, bool byPosition, int depth = 0)
{
    CMenu* found = FindLocked(m, menu);
    if (!found || depth > 64) return nullptr;
    // A position counts only within this menu; submenus are searched for command ids alone.
    if (byPosition) return item < found->items.size() ? &found->items[item] : nullptr;
    for (CMenuItem& i : found->items) {
        // The search goes depth first in item order and the first match wins. An entry that opens
        // a submenu is never matched by its own id, only searched.
        if (!i.submenu && !(i.type & MFT_SEPARATOR) && i.id == item) return &i;
        if (i.submenu)
            if (CMenuItem* inner = ItemLocked(m, i.submenu, item, false, depth + 1)) return inner;
    }
    return nullptr;
}

// Builds a copy of the whole menu tree that no longer refers to the table, so it can be read
// without the lock and stays as it was when later calls change the menu.
std::vector<PlvMenuItemShown> ShownLocked(CMenus& m, HMENU menu, int depth)
{
    std::vector<PlvMenuItemShown> out;
    CMenu* found = FindLocked(m, menu);
    if (!found || depth > 64) return out;
    for (const CMenuItem& i : found->items) {
        PlvMenuItemShown s;
        s.text = i.text;
        s.id = i.id;
        s.separator = (i.type & MFT_SEPARATOR) != 0;
        s.grayed = (i.state & MFS_GRAYED) != 0;
        s.checked = (i.state & MFS_CHECKED) != 0;
        s.isDefault = (i.state & MFS_DEFAULT) != 0;
        if (i.submenu) s.submenu = ShownLocked(m, i.submenu, depth + 1);
        out.push_back(std::move(s));
    }
    return out;
}

// True when `id` is an item the user can pick: not grayed (nor in a grayed submenu), no
// separator, no submenu's own entry.
bool Pickable(const std::vector<PlvMenuItemShown>& items, UINT id)
{
    for (const PlvMenuItemShown& i : items) {
        // Skipping a grayed entry also skips everything below it. The search then goes on, so a
        // later enabled item with the same id can still be picked.
        if (i.separator || i.grayed) continue;
        if (!i.submenu.empty()) {
            if (Pickable(i.submenu, id)) return true;
            continue;
        }
        if (i.id == id) return true;
    }
    return false;
}

} // namespace

HMENU CreatePopupMenu()
{
    return PlvGuardLastError<HMENU>(nullptr, [] { return Create(); });
}

HMENU CreateMenu()
{
    return PlvGuardLastError<HMENU>(nullptr, [] { return Create(); });
}

BOOL DestroyMenu(HMENU menu)
{
    CMenus& m = Menus();
    std::lock_guard guard(m.lock);
    if (!FindLocked(m, menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Submenus are destroyed with the menu, so their handles stop being valid too.
    DestroyLocked(m, menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    CMenus& m = Menus();
    std::lock_guard guard(m.lock);
    return FindLocked(m, menu) ? TRUE : FALSE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        // Two sizes are accepted: the full structure, and the shorter form that ends before
        // hbmpItem.
        if (!info || (info->cbSize != sizeof(MENUITEMINFOW) && info->cbSize != offsetof(MENUITEMINFOW, hbmpItem))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        CMenus& m = Menus();
        std::lock_guard guard(m.lock);
        CMenu* found = FindLocked(m, menu);
        if (!found) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        CMenuItem added;
        const UINT mask = info->fMask;
        if (mask & (MIIM_TYPE | MIIM_FTYPE)) added.type = info->fType;
        // Text comes either with MIIM_STRING or with the older MIIM_TYPE, where a separator has
        // none. The string is copied, so the caller keeps its buffer.
        if (((mask & MIIM_TYPE) && !(info->fType & MFT_SEPARATOR)) || (mask & MIIM_STRING))
            if (info->dwTypeData) added.text = info->dwTypeData;
        if (mask & MIIM_STATE) added.state = info->fState;
        if (mask & MIIM_ID) added.id = info->wID;
        if (mask & MIIM_DATA) added.data = info->dwItemData;
        if (mask & MIIM_SUBMENU) {
            // The submenu must exist and must not be the menu it is put into. A refusal comes
            // before the insertion, so the menu stays unchanged.
            if (info->hSubMenu && (!FindLocked(m, info->hSubMenu) || info->hSubMenu == menu)) {
                SetLastError(ERROR_INVALID_MENU_HANDLE);
                return FALSE;
            }
            added.submenu = info->hSubMenu;
        }
        size_t at = found->items.size();
        if (byPosition) {
            // A position past the end appends: with 3 items, position 9 becomes 3.
            at = std::min<size_t>(item, found->items.size());
        } else {
            // Looks for the id in this menu only, not in its submenus, and inserts in front of the
            // first match. Without a match the item goes to the end.
            for (size_t i = 0; i < found->items.size(); ++i)
                if (found->items[i].id == item && !found->items[i].submenu) {
                    at = i;
                    break;
                }
        }
        found->items.insert(found->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(added));
        return TRUE;
    });
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = (flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
    // MF_DISABLED and MF_GRAYED give the same state, so a disabled item is also reported as
    // grayed.
    info.fState = ((flags & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0) | ((flags & MF_CHECKED) ? MFS_CHECKED : 0);
    // The cast only satisfies the structure's type: the insertion reads the text and does not
    // write to it.
    info.dwTypeData = const_cast<LPWSTR>(text);
    if (flags & MF_POPUP) {
        info.fMask |= MIIM_SUBMENU;
        // With MF_POPUP the id argument carries the submenu's handle, and the item's own id stays
        // 0.
        info.hSubMenu = reinterpret_cast<HMENU>(id);
    } else {
        info.wID = static_cast<UINT>(id);
    }
    // The largest position lies past the end, and InsertMenuItemW turns that into appending.
    return InsertMenuItemW(menu, 0xFFFFFFFF, TRUE, &info);
}

namespace {

// Bits of an item's option word: this one marks an entry followed by a level of its own, the next
// one marks the last item of a level.
constexpr WORD kTemplatePopup = 0x0010;
constexpr WORD kTemplateEnd = 0x0080;
// The top level counts as 1, so levels 1 to 8 are read and a ninth makes the load fail.
constexpr int kTemplateDepth = 8;

// Reads one level of a menu template into `menu`; false for a template that is cut short, nests
// too deep or holds an empty level.
bool ReadTemplateLevel(CByteReader& reader, HMENU menu, int depth)
{
    if (depth > kTemplateDepth) return false;
    for (;;) {
        const WORD options = reader.ReadU16();
        // An entry that opens a submenu has no id word in the data; reading one would shift
        // everything after it.
        const WORD id = (options & kTemplatePopup) ? 0 : reader.ReadU16();
        std::u16string text;
        for (;;) {
            const WORD c = reader.ReadU16();
            // Tested for each character, so data that ends inside a text stops the loop. The
            // options and id read before it are covered as well.
            if (reader.Failed()) return false;
            if (c == 0) break;
            text.push_back(static_cast<char16_t>(c));
        }
        UINT flags = MF_STRING;
        if (options & MF_GRAYED) flags |= MF_GRAYED;
        if (options & MF_CHECKED) flags |= MF_CHECKED;
        if (options & kTemplatePopup) {
            HMENU popup = Create();
            if (!AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str())) {
                // The new menu hangs on nothing yet, so it has to be destroyed here.
                DestroyMenu(popup);
                return false;
            }
            // The popup is attached before its items are read. If reading fails further down,
            // destroying the top menu in LoadMenuIndirectW removes the half-built levels too.
            if (!ReadTemplateLevel(reader, popup, depth + 1)) return false;
        } else if (id == 0 && text.empty()) {
            if (!AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) return false;
        } else if (!AppendMenuW(menu, flags, id, text.c_str())) {
            return false;
        }
        // Tested after the item was added, so a level holds at least one item. For an entry with a
        // submenu, the nested level has been read completely by now.
        if (options & kTemplateEnd) return true;
    }
}

} // namespace

HMENU LoadMenuIndirectW(const void* menuTemplate, size_t size)
{
    return PlvGuardLastError<HMENU>(nullptr, [&]() -> HMENU {
        if (!menuTemplate) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        CByteReader reader(std::span<const BYTE>(static_cast<const BYTE*>(menuTemplate), size));
        const WORD version = reader.ReadU16();
        // The count of further header bytes, which are skipped before the first item.
        const WORD headerSize = reader.ReadU16();
        if (reader.Failed() || version != 0) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        reader.Skip(headerSize);
        HMENU bar = Create();
        // The menu exists before the skip is checked, so a failed skip and a bad level share one
        // way out. The error is set after DestroyMenu so that it is the last one set.
        if (reader.Failed() || !ReadTemplateLevel(reader, bar, 1)) {
            DestroyMenu(bar);
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        return bar;
    });
}

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name)
{
    return PlvGuardLastError<HMENU>(nullptr, [&]() -> HMENU {
        HRSRC res = FindResourceW(module, name, RT_MENU);
        if (!res) return nullptr;
        HGLOBAL data = LoadResource(module, res);
        const void* bytes = data ? LockResource(data) : nullptr;
        if (!bytes) return nullptr;
        // The resource's size goes along, so that reading stops at the end of the data.
        return LoadMenuIndirectW(bytes, SizeofResource(module, res));
    });
}

int GetMenuItemCount(HMENU menu)
{
    CMenus& m = Menus();
    std::lock_guard guard(m.lock);
    const CMenu* found = FindLocked(m, menu);
    if (!found) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        // An unknown menu gives -1, which keeps it apart from an empty one with 0.
        return -1;
    }
    return static_cast<int>(found->items.size());
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!info || (info->cbSize != sizeof(MENUITEMINFOW) && info->cbSize != offsetof(MENUITEMINFOW, hbmpItem))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        CMenus& m = Menus();
        std::lock_guard guard(m.lock);
        // Tested apart from the item lookup, so that an unknown menu and an unknown item give
        // different errors.
        if (!FindLocked(m, menu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        const CMenuItem* found = ItemLocked(m, menu, item, byPosition != FALSE);
        if (!found) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        const UINT mask = info->fMask;
        if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = found->type;
        if (mask & MIIM_STATE) info->fState = found->state;
        if (mask & MIIM_ID) info->wID = found->id;
        if (mask & MIIM_SUBMENU) info->hSubMenu = found->submenu;
        if (mask & MIIM_DATA) info->dwItemData = found->data;
        if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(found->type & MFT_SEPARATOR))) {
            if (info->dwTypeData && info->cch > 0) {
                // Copies at most cch - 1 characters and terminates them, but then reports the full
                // length. For "Open" with cch 3, the buffer gets "Op" and cch becomes 4. Without a
                // buffer only the length is returned, and the next call needs room for one
                // character more.
                const size_t n = std::min<size_t>(found->text.size(), info->cch - 1);
                std::copy(found->text.begin(), found->text.begin() + static_cast<std::ptrdiff_t>(n), info->dwTypeData);
                info->dwTypeData[n] = 0;
            }
            info->cch = static_cast<UINT>(found->text.size());
        }
        return TRUE;
    });
}

HMENU GetSubMenu(HMENU menu, int position)
{
    CMenus& m = Menus();
    std::lock_guard guard(m.lock);
    // A negative position would turn into a huge unsigned one, so it is refused before the cast.
    // Null is also the answer for an item without a submenu.
    const CMenuItem* found = position >= 0 ? ItemLocked(m, menu, static_cast<UINT>(position), true) : nullptr;
    return found ? found->submenu : nullptr;
}

void PlvSetMenuHook(PlvMenuHook hook)
{
    CMenus& m = Menus();
    std::lock_guard guard(m.lock);
    m.hook = std::move(hook);
}

std::vector<PlvMenuShowing> PlvMenuShowings()
{
    CMenus& m = Menus();
    std::lock_guard guard(m.lock);
    return m.showings;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!IsMenu(menu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        if (!IsWindow(owner)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Sent without the lock and before the items are copied, so the owner can fill or change
        // the menu in its handler and the showing has the result.
        if (!(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        PlvMenuShowing showing;
        PlvMenuHook hook;
        {
            CMenus& m = Menus();
            std::lock_guard guard(m.lock);
            showing.owner = owner;
            showing.position = POINT{x, y};
            showing.flags = flags;
            showing.items = ShownLocked(m, menu, 0);
            // Recorded before the hook runs, so PlvMenuShowings called from inside the hook
            // includes this showing.
            m.showings.push_back(showing);
            // Copied under the lock, because the hook may be replaced while the copy runs.
            hook = m.hook;
        }
        // The user stand-in runs without the lock: it may look at menus itself.
        UINT picked = hook ? hook(showing) : 0;
        // An id that a user could not choose from the items shown counts as no choice.
        if (picked && !Pickable(showing.items, picked)) picked = 0;
        // With TPM_RETURNCMD the result is the chosen id itself, or 0, and no WM_COMMAND is
        // posted. Picking item 42 returns 42 here; without the flag it returns TRUE, and the owner
        // gets 42 by message unless TPM_NONOTIFY is set.
        if (flags & TPM_RETURNCMD) return static_cast<BOOL>(picked);
        if (picked && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, picked, 0);
        return picked ? TRUE : FALSE;
    });
}
