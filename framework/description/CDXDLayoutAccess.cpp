/*
 * Answers both layout queries by scanning the layout type table: Qualifies picks rows by level,
 * and for each picked row a lookup inherited from CDXDAccess appends what the parent holds under
 * that row's keyword. Results thus come out grouped by table row, unless EnumLayoutNames is asked
 * to put them in file order.
 */
#include "framework/description/CDXDLayoutAccess.h"

#include "framework/description/layout_types.h"

#include <algorithm>
#include <vector>

namespace Zqpf {

namespace {

bool Qualifies(const CLayoutType& row, INT level, bool deeper)
{
    return row.level == level || (deeper && row.level > level);
}

} // namespace

CDXDLayoutAccess::CDXDLayoutAccess(const CDeviceDescription_PlugIn* description) : CDXDAccess(description) {}

CDXDLayoutAccess::~CDXDLayoutAccess() = default;

DWORD CDXDLayoutAccess::EnumLayoutEntries(const CDxdEntryHandle* parent, INT level,
                                          std::list<CDxdEntryHandle>& out, bool deeper) const
{
    DWORD count = 0;
    for (const CLayoutType& row : GetLayoutTypeTable())
        if (Qualifies(row, level, deeper)) count += FindEntries(parent, row.keyword, out);
    return count;
}

bool CDXDLayoutAccess::EnumLayoutNames(const CDxdEntryHandle* parent, INT level, std::list<std::string>& out,
                                       bool deeper, bool fileOrder) const
{
    std::list<std::string> qualifying;
    for (const CLayoutType& row : GetLayoutTypeTable())
        if (Qualifies(row, level, deeper)) GetValues(parent, row.keyword, qualifying, false);
    if (!fileOrder) {
        out.splice(out.end(), qualifying);
        return true;
    }
    std::vector<std::string> all;
    GetValues(parent, "*", all, true);
    // Only membership matters from here on, so the table order may be lost; binary_search needs
    // the sorted copy, and `qualifying` is a list, which std::sort cannot take.
    std::vector<std::string> names(qualifying.begin(), qualifying.end());
    std::sort(names.begin(), names.end());
    for (std::string& value : all)
        if (std::binary_search(names.begin(), names.end(), value)) out.push_back(std::move(value));
    return true;
}

} // namespace Zqpf
