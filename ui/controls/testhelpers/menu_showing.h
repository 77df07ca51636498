#pragma once
// Test support for the pop-up menus: how a recorded showing of a menu reads, and the command of
// one of its items.

#include "platform/menu.h"

#include <string>
#include <string_view>
#include <vector>

namespace plvtest {

// How a showing reads: each item's text, "-" for a separator, "[x]" checked, "(grayed)".
inline std::vector<std::u16string> Shown(const PlvMenuShowing& showing)
{
    std::vector<std::u16string> out;
    for (const PlvMenuItemShown& item : showing.items) {
        if (item.separator) {
            out.push_back(u"-");
            continue;
        }
        std::u16string text = item.text;
        while (!text.empty() && text.back() == u' ') text.pop_back();
        if (item.checked) text += u" [x]";
        if (item.grayed) text += u" (grayed)";
        out.push_back(text);
    }
    return out;
}

// The command of the first item whose text starts with `text`; 0 when none does.
inline UINT IdOf(const PlvMenuShowing& showing, std::u16string_view text)
{
    for (const PlvMenuItemShown& item : showing.items)
        if (item.text.substr(0, text.size()) == text) return item.id;
    return 0;
}

} // namespace plvtest
