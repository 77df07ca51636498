/*
 * Reads an item's children, resources, features and attributes out of the description through a
 * borrowed accessor, starting each call from the item's entry handle. Attribute lookups work block
 * by block: a value directly in the block wins, and only without one does the search go down into
 * the switches. ResolveAttribute follows the one branch the device model's current option selects,
 * while CollectAttributeValues takes in every branch and needs no device model. The root
 * interpreter's own queries start from top-level entries instead of an item. No answer is cached
 * here, so a changed setting counts from the next call.
 */
#include "framework/model/layout/CDXDInterpreter.h"

#include "framework/description/CDXDLayoutAccess.h"
#include "framework/description/layout_types.h"
#include "framework/description/resource_dlls.h"
#include "framework/model/layout/CLayoutInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace Zqpf {

namespace {

constexpr const char* kSwitch = "*Switch:";
constexpr const char* kCase = "*Case:";
constexpr const char* kDefault = "*Default:";
constexpr const char* kFeature = "*Feature:";
constexpr const char* kHierarchy = "*LayoutHierarchy:";

bool IsSheetKind(const std::string& kind)
{
    return kind == "DOCPROP" || kind == "DEVPROP";
}

// Works on a vector because std::sort needs random access iterators, which a std::list lacks;
// assign then serves lists and vectors alike. Sorting comes first since std::unique drops only
// neighbouring equals: B, A, B becomes A, B, B and then A, B.
template <typename Container> void SortUnique(Container& names)
{
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    names.assign(sorted.begin(), sorted.end());
}

} // namespace

bool CDXDInterpreter::EnumChildren(const CLayoutInfo& item, std::list<std::string>& names, bool fileOrder)
{
    m_access->EnumLayoutNames(&item.GetEntry(), 2, names, true, fileOrder);
    return true;
}

bool CDXDInterpreter::GetResource(const CLayoutInfo& item, const std::string& attribute,
                                  std::u16string& libraries, UINT& id)
{
    const char* keyword = nullptr;
    if (attribute == "Resource") {
        keyword = "*Resource:";
    } else if (attribute == "Title") {
        keyword = "*Title:";
    } else if (attribute == "Name") {
        keyword = "*rcNameID:";
    } else if (attribute == "SubResource") {
        keyword = "*SubResource:";
    } else if (attribute == "FavoriteName") {
        keyword = "*FavoriteName:";
    } else {
        throw std::invalid_argument("CDXDInterpreter::GetResource");
    }
    // Cleared after the attribute check, so an unsupported attribute throws with the caller's id
    // unchanged, while a missing or unresolved reference leaves 0.
    id = 0;
    std::string reference;
    if (!m_access->GetValue(&item.GetEntry(), keyword, 0, reference)) return false;
    UINT32 resolved = 0;
    if (!ResolveResourceReference(*m_access, reference, libraries, resolved)) return false;
    id = resolved;
    return true;
}

bool CDXDInterpreter::GetFeature(const CLayoutInfo& item, std::string& feature)
{
    return ResolveAttribute(item.GetEntry(), kFeature, feature);
}

bool CDXDInterpreter::GetFeatures(const CLayoutInfo& item, std::vector<std::string>& features)
{
    // Gathered apart from the caller's vector, so only the new values are sorted and made unique.
    // What the vector held before stays in front, and a value already there can appear a second
    // time.
    std::vector<std::string> found;
    CollectAttributeValues(item.GetEntry(), kFeature, found);
    if (found.empty()) return false;
    SortUnique(found);
    features.insert(features.end(), found.begin(), found.end());
    return true;
}

bool CDXDInterpreter::GetAttribute(const CLayoutInfo& item, const std::string& keyword, std::string& value)
{
    return ResolveAttribute(item.GetEntry(), keyword, value);
}

bool CDXDInterpreter::CanHandle(const CLayoutInfo&) const
{
    return false;
}

// Counts the parent chain and ignores the level in the item's table row: an item without a parent
// gives 1, its child 2.
INT CDXDInterpreter::GetLevel(const CLayoutInfo& item) const
{
    INT level = 0;
    for (const CLayoutInfo* at = &item; at; at = at->GetParent()) ++level;
    return level;
}

bool CDXDInterpreter::ResolveAttribute(const CDxdEntryHandle& entry, const std::string& keyword,
                                       std::string& value) const
{
    if (m_access->GetValue(&entry, keyword, 0, value)) return true;
    CDxdEntryHandle switchEntry;
    for (DWORD n = 0; m_access->FindEntry(&entry, kSwitch, n, switchEntry); ++n) {
        CDxdEntryHandle selected;
        // A selected branch that lacks the keyword does not end the search. If the first switch's
        // case has no value and the second switch's case has one, the second supplies the answer.
        if (SelectCase(switchEntry, selected) && ResolveAttribute(selected, keyword, value)) return true;
    }
    return false;
}

bool CDXDInterpreter::SelectCase(const CDxdEntryHandle& switchEntry, CDxdEntryHandle& selected) const
{
    std::string feature;
    // Without a manager no switch can be decided, not even in favour of its default, so only
    // values outside switches resolve then.
    if (!m_manager || !m_access->GetEntryValue(switchEntry, feature)) return false;
    std::string option;
    if (m_manager->GetOptionString(feature, option) != S_OK) return false;
    if (m_access->FindEntryByValue(&switchEntry, kCase, option, selected)) return true;
    // Reached only when the option was read but matches no case.
    return m_access->FindEntry(&switchEntry, kDefault, 0, selected);
}

void CDXDInterpreter::CollectAttributeValues(const CDxdEntryHandle& entry, const std::string& keyword,
                                             std::vector<std::string>& values) const
{
    std::vector<std::string> direct;
    m_access->GetValues(&entry, keyword, direct, false);
    // Direct values hide only the switches of this same block, and the test is made anew in each
    // branch. If one case holds the keyword and a sibling case holds only a nested switch, the
    // first gives its own values and the sibling those of its nested branches.
    if (!direct.empty()) {
        values.insert(values.end(), direct.begin(), direct.end());
        return;
    }
    CDxdEntryHandle switchEntry;
    for (DWORD n = 0; m_access->FindEntry(&entry, kSwitch, n, switchEntry); ++n) {
        // All cases come before the defaults, so the values are not in file order and may repeat;
        // GetFeatures sorts them and removes the repeats.
        for (const char* branch : {kCase, kDefault}) {
            CDxdEntryHandle branchEntry;
            for (DWORD b = 0; m_access->FindEntry(&switchEntry, branch, b, branchEntry); ++b)
                CollectAttributeValues(branchEntry, keyword, values);
        }
    }
}

bool CRootInterpreter::CanHandle(const CLayoutInfo& item) const
{
    return item.GetTypeRow() && item.GetTypeRow()->typeId == LayoutType::kRoot;
}

// Merges into the caller's list: on success the whole list, earlier names included, comes back
// sorted and without duplicates; on false it is unchanged.
bool CRootInterpreter::GetResourceDLLNames(std::list<std::string>& names)
{
    CDxdEntryHandle resources;
    if (!m_access->FindEntryByValue(nullptr, kFeature, "RESDLL", resources)) return false;
    std::vector<std::string> options;
    m_access->GetValues(&resources, "*Option:", options, false);
    std::vector<std::string> found(names.begin(), names.end());
    for (const std::string& option : options) {
        CDxdEntryHandle entry;
        std::string name;
        // The option's value leads back to its entry, whose block holds the library name. An
        // option without a name is skipped, and names shared by several options are reduced to one
        // below.
        if (m_access->FindEntryByValue(&resources, "*Option:", option, entry) &&
            m_access->GetValue(&entry, "*Name:", 0, name))
            found.push_back(name);
    }
    SortUnique(found);
    names.assign(found.begin(), found.end());
    return true;
}

bool CRootInterpreter::GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries)
{
    // The qualification is needed: unqualified, the name would find this member function, which
    // hides the free function.
    return Zqpf::GetDefaultResourceDLL(*m_access, kind, libraries);
}

bool CRootInterpreter::EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names)
{
    if (!IsSheetKind(sheetKind)) throw std::invalid_argument("CRootInterpreter::EnumTopLevels");
    CDxdEntryHandle hierarchy;
    if (!m_access->FindEntryByValue(nullptr, kHierarchy, sheetKind, hierarchy)) return false;
    std::vector<std::string> found(names.begin(), names.end());
    // Walks the tree level by level with a queue. For a block holding A and B, with C inside A,
    // the queue takes the block, then A and B, then C. The order does not reach the caller, since
    // the names are sorted at the end.
    std::deque<CDxdEntryHandle> pending{hierarchy};
    while (!pending.empty()) {
        // Must be a copy: a reference to the front element would dangle after pop_front.
        const CDxdEntryHandle at = pending.front();
        pending.pop_front();
        std::list<CDxdEntryHandle> children;
        m_access->EnumLayoutEntries(&at, 1, children, false);
        for (const CDxdEntryHandle& child : children) {
            std::string name;
            // An entry whose value cannot be read adds no name but is still queued, so the entries
            // below it are found.
            if (m_access->GetEntryValue(child, name)) found.push_back(name);
            pending.push_back(child);
        }
    }
    SortUnique(found);
    names.assign(found.begin(), found.end());
    return true;
}

// Asks only for the tabs of the hierarchy block itself; unlike EnumTopLevels it does not walk down
// or sort.
bool CRootInterpreter::EnumTabs(const std::string& sheetKind, std::list<std::string>& names)
{
    if (!IsSheetKind(sheetKind)) throw std::invalid_argument("CRootInterpreter::EnumTabs");
    CDxdEntryHandle hierarchy;
    if (!m_access->FindEntryByValue(nullptr, kHierarchy, sheetKind, hierarchy)) return false;
    m_access->GetValues(&hierarchy, "*Tab:", names, false);
    return true;
}

// The range test relies on the order of the type ids: an id added between kTab and kPropPage would
// be taken here as well.
bool CDlgInterpreter::CanHandle(const CLayoutInfo& item) const
{
    const CLayoutType* row = item.GetTypeRow();
    return row && row->typeId >= LayoutType::kTab && row->typeId <= LayoutType::kPropPage;
}

// A row above level 1 is taken whatever its type id, so the two named types matter only for rows
// at level 1 or below.
bool CCtrlInterpreter::CanHandle(const CLayoutInfo& item) const
{
    const CLayoutType* row = item.GetTypeRow();
    return row && (row->typeId == LayoutType::kMenu || row->typeId == LayoutType::kTree || row->level > 1);
}

} // namespace Zqpf
