#pragma once
// The layout keywords of the device description.
//
// Every tab, dialog, property page, menu, tree and control of the user interface is a layout
// item: an entry whose keyword is one of the rows below and whose value is the item's name. A
// row gives the item's type id (what kind of window it is) and its level, which says where the
// keyword counts: level 1 only at the top level of the description, level 2 inside a level 1
// or level 2 item, level 3 inside any item. "*Menu:" and "*Tree:" have two rows: at the top
// level they are level 1 items, inside another item level 2 items, with the same type id.
//
// The table is fixed; its order (the order in which the rows are listed) decides the order of
// every enumeration that goes by rows.

#include "platform/types.h"

#include <array>
#include <string_view>

namespace Zqpf {

struct CLayoutType
{
    INT typeId;
    INT level;
    const char* keyword;
};

// Type ids of the kinds of layout item.
namespace LayoutType {
inline constexpr INT kRoot = 0;
inline constexpr INT kTab = 1;
inline constexpr INT kDialog = 2;
inline constexpr INT kPropSheet = 3;
inline constexpr INT kPropPage = 4;
inline constexpr INT kStaticText = 5;
inline constexpr INT kStaticTextWithGroup = 6;
inline constexpr INT kMenu = 26;
inline constexpr INT kTree = 29;
} // namespace LayoutType

inline constexpr size_t kLayoutTypeCount = 35;

// The rows in table order; the first is the root ("Root", level 0), which names no entry.
const std::array<CLayoutType, kLayoutTypeCount>& GetLayoutTypeTable();

// The first row whose keyword is `keyword` and whose level is `level`; null when none is.
const CLayoutType* FindLayoutType(std::string_view keyword, INT level);

} // namespace Zqpf
