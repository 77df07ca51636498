/*
 * Turns a device description into two indexes, a map of items by name and a flat list of hierarchy
 * records, and answers layout questions from them. Initialize has to run first: it creates the
 * accessor, then the interpreters that borrow it, then the indexes. A question about a named item
 * goes through GetInterpreter, which finds the item and the first interpreter that accepts it, and
 * the interpreter then reads the description. Questions about descendants use the records alone
 * and match them by parent name. Before Initialize the map and the records are empty, so item
 * lookups throw and descendant walks find nothing.
 */
#include "framework/model/layout/CLayoutHandler.h"

#include "framework/description/CDXDLayoutAccess.h"
#include "framework/description/layout_types.h"
#include "framework/model/layout/CDXDInterpreter.h"
#include "framework/model/layout/CLayoutInfo.h"

#include <algorithm>
#include <stdexcept>

namespace Zqpf {

namespace {

constexpr const char* kRootName = "Root";

struct CSheetKind
{
    const char* name;
    INT kind;
};
// The order here is the order in which the sheets' records enter the hierarchy list.
constexpr CSheetKind kSheetKinds[] = {{"DOCPROP", CLayoutHandler::kDocumentProperties},
                                      {"DEVPROP", CLayoutHandler::kPrinterProperties}};

} // namespace

// Constructor and destructor are defined here because the unique_ptr members point to classes that
// the header only declares; destroying them needs the complete types included above.
CLayoutHandler::CLayoutHandler() = default;

CLayoutHandler::~CLayoutHandler() = default;

// The accessor must exist before the interpreters, which keep its raw pointer, and before both
// build steps, which read through it. The item map is rebuilt on every call, while the hierarchy
// is built only when the list is empty, so a repeated call does not append its records twice.
bool CLayoutHandler::Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager)
{
    m_access = std::make_unique<CDXDLayoutAccess>(description);
    m_root = std::make_unique<CRootInterpreter>(m_access.get(), manager);
    m_dialogs = std::make_unique<CDlgInterpreter>(m_access.get(), manager);
    m_controls = std::make_unique<CCtrlInterpreter>(m_access.get(), manager);
    BuildItemMap();
    if (m_hierarchy.empty()) BuildHierarchy();
    return true;
}

void CLayoutHandler::BuildItemMap()
{
    m_collected.clear();
    m_items.clear();
    // Bound by reference because each item is given the address of its row; rows in a local copy
    // would be gone once this method returns.
    const auto& table = GetLayoutTypeTable();
    // Appends the items of level `level` in the block of `parent` (the top level for none).
    auto collect = [&](const CLayoutInfo* parent, INT level) {
        for (const CLayoutType& row : table) {
            if (row.level != level) continue;
            std::list<CDxdEntryHandle> entries;
            m_access->FindEntries(parent ? &parent->GetEntry() : nullptr, row.keyword, entries);
            // A value repeated under one keyword names its first entry each time; that entry
            // is one item, so it is collected once.
            std::vector<DWORD> seen;
            for (const CDxdEntryHandle& entry : entries) {
                if (std::find(seen.begin(), seen.end(), entry.index) != seen.end()) continue;
                seen.push_back(entry.index);
                std::string name;
                // The result is not checked, so an entry whose value cannot be read is still
                // collected as an item.
                m_access->GetEntryValue(entry, name);
                m_collected.push_back(std::make_unique<CLayoutInfo>(entry, parent, &row, std::move(name)));
            }
        }
    };
    collect(nullptr, 1);
    // Goes by index and reads the size anew each time, because collect appends to the vector being
    // walked, which could invalidate iterators. With two top items at 0 and 1, a child of item 0
    // lands at 2 and is itself searched when i reaches 2. The parent pointers survive the vector's
    // growth since the items are held by unique_ptr and do not move.
    for (size_t i = 0; i < m_collected.size(); ++i) collect(m_collected[i].get(), 2);
    for (size_t i = 0; i < m_collected.size(); ++i) collect(m_collected[i].get(), 3);
    // emplace leaves an existing key alone, which is what makes the first item of a name stand;
    // assigning through the index operator would let the last one win.
    for (const auto& item : m_collected) m_items.emplace(item->GetName(), item.get());
}

void CLayoutHandler::BuildHierarchy()
{
    for (const CSheetKind& sheet : kSheetKinds) {
        CDxdEntryHandle hierarchy;
        // A sheet without a hierarchy block adds no records and is no error.
        if (!m_access->FindEntryByValue(nullptr, "*LayoutHierarchy:", sheet.name, hierarchy)) continue;
        AddHierarchyChildren(hierarchy, kRootName, sheet.kind);
    }
}

void CLayoutHandler::AddHierarchyChildren(const CDxdEntryHandle& parentEntry, const std::string& parentName,
                                          INT sheetKind)
{
    std::list<CDxdEntryHandle> children;
    m_access->EnumLayoutEntries(&parentEntry, 1, children, false);
    for (const CDxdEntryHandle& child : children) {
        std::string name;
        m_access->GetEntryValue(child, name);
        // The record is added before the recursion, so a parent precedes its descendants. A block
        // holding A and C, with B inside A, gives A under Root, B under A, C under Root.
        m_hierarchy.push_back({name, parentName, sheetKind});
        AddHierarchyChildren(child, name, sheetKind);
    }
}

CDXDInterpreter& CLayoutHandler::GetInterpreter(const std::string& name, const CLayoutInfo** item)
{
    const auto found = m_items.find(name);
    if (found == m_items.end()) throw std::invalid_argument("CLayoutHandler::GetInterpreter()");
    *item = found->second;
    // The casts give the list one element type, as the three pointers differ in class. The first
    // interpreter that accepts the item wins, so the order decides should two of them accept it.
    for (CDXDInterpreter* interpreter :
         {static_cast<CDXDInterpreter*>(m_root.get()), static_cast<CDXDInterpreter*>(m_dialogs.get()),
          static_cast<CDXDInterpreter*>(m_controls.get())})
        if (interpreter && interpreter->CanHandle(**item)) return *interpreter;
    throw std::runtime_error("CLayoutHandler::GetInterpreter()");
}

bool CLayoutHandler::GetResourceDLLNames(std::list<std::string>& names)
{
    // Before Initialize there is no root interpreter and the answer is false.
    return m_root && m_root->GetResourceDLLNames(names);
}

bool CLayoutHandler::GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries)
{
    return m_root && m_root->GetDefaultResourceDLL(kind, libraries);
}

bool CLayoutHandler::EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names)
{
    if (m_root) return m_root->EnumTopLevels(sheetKind, names);
    // Repeats the root interpreter's check and message, so a wrong sheet kind throws the same
    // exception before Initialize as after it.
    if (sheetKind != "DOCPROP" && sheetKind != "DEVPROP")
        throw std::invalid_argument("CRootInterpreter::EnumTopLevels");
    return false;
}

bool CLayoutHandler::EnumTabs(const std::string& sheetKind, std::list<std::string>& names)
{
    if (m_root) return m_root->EnumTabs(sheetKind, names);
    if (sheetKind != "DOCPROP" && sheetKind != "DEVPROP")
        throw std::invalid_argument("CRootInterpreter::EnumTabs");
    return false;
}

bool CLayoutHandler::EnumDescendants(const std::string& name, std::list<std::string>& names, bool unique)
{
    std::list<std::string> found;
    GetHierarchyChildren(name, found);
    // std::list::unique drops only neighbouring equals, hence the sort before it. Both act on the
    // new names alone; the splice then moves them behind whatever the caller's list already held.
    if (unique) {
        found.sort();
        found.unique();
    }
    names.splice(names.end(), found);
    return true;
}

bool CLayoutHandler::GetHierarchyChildren(const std::string& name, std::list<std::string>& names)
{
    // The path starts with the name asked for, so a record that leads back to it is listed but not
    // walked again.
    std::vector<std::string> path{name};
    AppendChildren(name, names, path);
    return true;
}

// Records are matched by parent name across both sheets. If each sheet has P at the top with Q
// inside, a walk from Root gives P, Q, Q, P, Q, Q, because both Q records match at each P.
void CLayoutHandler::AppendChildren(const std::string& name, std::list<std::string>& names,
                                    std::vector<std::string>& path)
{
    for (const CLayoutHierarchyRecord& record : m_hierarchy) {
        if (record.parent != name) continue;
        names.push_back(record.name);
        if (std::find(path.begin(), path.end(), record.name) != path.end()) continue;
        path.push_back(record.name);
        AppendChildren(record.name, names, path);
        // The path holds only the names of the current branch. Removing the name on the way back
        // lets it be walked again under another parent, so only a true loop is cut: with X under A
        // and A under X, a walk from A lists X, A and stops.
        path.pop_back();
    }
}

bool CLayoutHandler::EnumLayout(const std::string& name, std::list<std::string>& names, bool fileOrder)
{
    const CLayoutInfo* item = nullptr;
    CDXDInterpreter& interpreter = GetInterpreter(name, &item);
    return interpreter.EnumChildren(*item, names, fileOrder);
}

bool CLayoutHandler::GetResource(const std::string& name, const std::string& attribute,
                                 std::u16string& libraries, UINT& id)
{
    const CLayoutInfo* item = nullptr;
    CDXDInterpreter& interpreter = GetInterpreter(name, &item);
    return interpreter.GetResource(*item, attribute, libraries, id);
}

bool CLayoutHandler::GetFeature(const std::string& name, std::string& feature)
{
    const CLayoutInfo* item = nullptr;
    CDXDInterpreter& interpreter = GetInterpreter(name, &item);
    return interpreter.GetFeature(*item, feature);
}

bool CLayoutHandler::GetFeatures(const std::string& name, std::vector<std::string>& features)
{
    const CLayoutInfo* item = nullptr;
    CDXDInterpreter& interpreter = GetInterpreter(name, &item);
    return interpreter.GetFeatures(*item, features);
}

// Goes straight to the map, as no interpreter is needed. The row is used without a null check
// because BuildItemMap gives every item the address of a table row.
INT CLayoutHandler::GetLayoutTypeID(const std::string& name)
{
    const auto found = m_items.find(name);
    if (found == m_items.end()) throw std::invalid_argument("CLayoutHandler::GetLayoutTypeID()");
    return found->second->GetTypeRow()->typeId;
}

std::string& CLayoutHandler::GetLayoutAttrID(std::string& out, const std::string& keyword,
                                             const std::string& name)
{
    const CLayoutInfo* item = nullptr;
    CDXDInterpreter& interpreter = GetInterpreter(name, &item);
    std::string value;
    // An absent attribute gives an empty string, which the caller cannot tell from an empty value.
    // The output is written last, so it keeps its old content if the lookup throws.
    out = interpreter.GetAttribute(*item, keyword, value) ? value : std::string();
    return out;
}

// The result is the item's depth in the parent chain, which can exceed its keyword's level: a
// level 2 item inside another level 2 item below a top item gives 3.
INT CLayoutHandler::GetLayoutLevel(const std::string& name)
{
    const CLayoutInfo* item = nullptr;
    CDXDInterpreter& interpreter = GetInterpreter(name, &item);
    return interpreter.GetLevel(*item);
}

} // namespace Zqpf
