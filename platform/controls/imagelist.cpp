// Image lists (platform/controls/imagelist.h).

#include "platform/controls/imagelist.h"

#include "platform/window.h"

#include <mutex>
#include <set>
#include <vector>

// Holds icon handles only. The position in the vector is the image index, and since no function
// here removes an entry, an index once given out stays valid until the list is destroyed.
struct PlvImageList
{
    int cx = 0;
    int cy = 0;
    std::vector<HICON> icons;
};

namespace {

// Guards the set of live lists and also their contents. Being a local static, it is built on first
// use.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// The lists alive, so that a freed or foreign handle is refused instead of read.
std::set<HIMAGELIST>& Lists()
{
    static std::set<HIMAGELIST> lists;
    return lists;
}

// Call with Lock() held. It compares the pointer's value without reading through it, so a stale
// handle can be tested.
bool Known(HIMAGELIST list)
{
    return list && Lists().count(list) != 0;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int)
{
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* list = new PlvImageList;
    list->cx = cx;
    list->cy = cy;
    std::lock_guard<std::mutex> guard(Lock());
    Lists().insert(list);
    return list;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    SIZE size{};
    // Checks the icon before taking the lock. Its size is not compared with the list's, as drawing
    // scales to cx by cy.
    if (!icon || !PlvIconSize(icon, &size)) return -1;
    std::lock_guard<std::mutex> guard(Lock());
    if (!Known(list)) return -1;
    if (index == -1) {
        list->icons.push_back(icon);
        return static_cast<int>(list->icons.size()) - 1;
    }
    // An index equal to the count is refused too; appending takes -1.
    if (index < 0 || static_cast<size_t>(index) >= list->icons.size()) return -1;
    list->icons[static_cast<size_t>(index)] = icon;
    return index;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(Lock());
    if (!Known(list)) return FALSE;
    // Lookup, removal and delete happen under one lock, so another call either finishes first or
    // finds the handle unknown.
    Lists().erase(list);
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(Lock());
    // 0 can mean an empty list or an unknown handle.
    return Known(list) ? static_cast<int>(list->icons.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    std::lock_guard<std::mutex> guard(Lock());
    if (!Known(list)) return FALSE;
    if (cx) *cx = list->cx;
    if (cy) *cy = list->cy;
    return TRUE;
}

BOOL PlvImageList_DrawAt(HIMAGELIST list, int index, HDC dc, int x, int y)
{
    HICON icon = nullptr;
    int cx = 0, cy = 0;
    {
        // Copies what drawing needs and releases the lock before DrawIconEx, so a slow draw does
        // not hold up other lists.
        std::lock_guard<std::mutex> guard(Lock());
        if (!Known(list) || index < 0 || static_cast<size_t>(index) >= list->icons.size()) return FALSE;
        icon = list->icons[static_cast<size_t>(index)];
        cx = list->cx;
        cy = list->cy;
    }
    return DrawIconEx(dc, x, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
}
