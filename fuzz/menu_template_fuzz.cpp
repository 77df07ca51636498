// Feeds bytes to the reader of menu templates, as a resource library's RT_MENU resources reach
// it. Whatever the bytes say, nothing may be read outside them, and a template that is refused
// leaves no menu behind.

#include "fuzz/fuzz_support.h"

#include "platform/errors.h"
#include "platform/menu.h"

#include <cstddef>
#include <cstdint>

namespace {

// Counts the items of a menu and its pop-ups; every text came from the bytes.
size_t Items(HMENU menu, int depth)
{
    plvfuzz::Check(depth <= 9);
    const int count = GetMenuItemCount(menu);
    plvfuzz::Check(count > 0);
    size_t items = static_cast<size_t>(count);
    for (int i = 0; i < count; ++i)
        if (HMENU popup = GetSubMenu(menu, i)) items += Items(popup, depth + 1);
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HMENU menu = LoadMenuIndirectW(data, size);
    if (!menu) {
        plvfuzz::Check(GetLastError() == ERROR_INVALID_DATA);
        return 0;
    }
    // Each item took at least its option word and its text's terminator.
    plvfuzz::Check(4 + Items(menu, 1) * 4 <= size);
    plvfuzz::Check(DestroyMenu(menu) != FALSE);
    return 0;
}
