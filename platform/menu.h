#pragma once
// Menus: pop-up menus built item by item and shown by TrackPopupMenu. Nothing is drawn: each
// showing is recorded as a user would see it (the owner, the position, the items with their
// texts, states and submenus) and answered by the hook a test or a program set, acting as the
// user; without a hook the menu is dismissed. Every call may come from any thread; menu handles
// are never reused, and PlvResetProcessState() destroys every menu and forgets the hook and the
// records.

#include "platform/types.h"
#include "platform/window.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_ID = 0x0002;
inline constexpr UINT MIIM_SUBMENU = 0x0004;
inline constexpr UINT MIIM_CHECKMARKS = 0x0008;
inline constexpr UINT MIIM_TYPE = 0x0010;
inline constexpr UINT MIIM_DATA = 0x0020;
inline constexpr UINT MIIM_STRING = 0x0040;
inline constexpr UINT MIIM_BITMAP = 0x0080;
inline constexpr UINT MIIM_FTYPE = 0x0100;

inline constexpr UINT MFT_STRING = 0x0000;
inline constexpr UINT MFT_RADIOCHECK = 0x0200;
inline constexpr UINT MFT_SEPARATOR = 0x0800;
inline constexpr UINT MFS_ENABLED = 0x0000;
inline constexpr UINT MFS_GRAYED = 0x0003;
inline constexpr UINT MFS_DISABLED = MFS_GRAYED;
inline constexpr UINT MFS_CHECKED = 0x0008;
inline constexpr UINT MFS_DEFAULT = 0x1000;

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

struct MENUITEMINFOW
{
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
static_assert(sizeof(MENUITEMINFOW) == 80 && offsetof(MENUITEMINFOW, hSubMenu) == 24 &&
              offsetof(MENUITEMINFOW, dwTypeData) == 56 && offsetof(MENUITEMINFOW, hbmpItem) == 72);
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;

HMENU CreatePopupMenu();
HMENU CreateMenu();
// Destroys a menu and its submenus; FALSE (ERROR_INVALID_MENU_HANDLE) for a value that is none.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// Inserts an item before the item `item` (a position with `byPosition`, else a command id;
// a position past the end, or an id not found, appends). The fields of fMask are taken:
// MIIM_TYPE (fType and, for a string, dwTypeData), MIIM_FTYPE, MIIM_STRING, MIIM_STATE, MIIM_ID,
// MIIM_SUBMENU (the submenu then belongs to the menu), MIIM_DATA. FALSE with
// ERROR_INVALID_PARAMETER for a cbSize other than 80 (or the older 72 bytes without hbmpItem).
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
// MF_STRING, MF_SEPARATOR and MF_POPUP (`id` is then the submenu) items at the end.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
// The items of a menu; -1 for a value that is no menu.
int GetMenuItemCount(HMENU menu);
// The fields fMask asks of an item (by position or by command id, searching submenus). A
// string is copied into dwTypeData up to cch - 1 characters and a NUL, and cch answers its
// length; a null dwTypeData only answers the length.
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
// The submenu at a position, or null.
HMENU GetSubMenu(HMENU menu, int position);

// A menu bar (CreateMenu) built from a menu template: two header words (0, 0), then each level's
// items, an option word (MF_POPUP: a pop-up whose items follow its text; MF_END: the last item of
// its level; MF_GRAYED, MF_CHECKED), a command id for an item that is no pop-up, and its
// NUL-terminated UTF-16 text (an empty item of id 0 is a separator). The template is outside
// input: it is read within its bytes, and one that is cut short, nests deeper than 8 levels or
// holds an empty level loads as none (null, ERROR_INVALID_DATA), leaving no menu behind.
// LoadMenuW takes the module's RT_MENU resource (FindResourceW's errors).
HMENU LoadMenuIndirectW(const void* menuTemplate, size_t size);
HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);

// One item as the user sees it.
struct PlvMenuItemShown
{
    std::u16string text;
    UINT id = 0;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    bool isDefault = false;
    std::vector<PlvMenuItemShown> submenu;
};
struct PlvMenuShowing
{
    HWND owner = nullptr;
    POINT position{};
    UINT flags = 0;
    std::vector<PlvMenuItemShown> items;
};
// The user: answers the command id of the item picked (submenus included), 0 to dismiss.
using PlvMenuHook = std::function<UINT(const PlvMenuShowing&)>;
void PlvSetMenuHook(PlvMenuHook hook);
std::vector<PlvMenuShowing> PlvMenuShowings();

// Shows a pop-up menu at a screen point for an owner window. The owner gets WM_INITMENUPOPUP
// (the menu, 0) first unless TPM_NONOTIFY. The showing is recorded and the hook asked; a pick
// of an item that is grayed, a separator, a submenu's own entry or no item of the menu counts
// as a dismissal. With TPM_RETURNCMD the answer is the command id picked (0 when dismissed);
// otherwise it is TRUE when an item was picked, whose WM_COMMAND (id, 0) is posted to the owner
// unless TPM_NONOTIFY. FALSE (0) with ERROR_INVALID_MENU_HANDLE or ERROR_INVALID_WINDOW_HANDLE
// for a menu or owner that is none.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
