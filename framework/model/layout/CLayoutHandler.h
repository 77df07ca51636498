#pragma once
// CLayoutHandler: the layout handler over the device description (see ILayoutHandler).
//
// Initialize indexes the layout once:
// - the item map, from name to item. Level 1 keywords count at the top level of the
//   description; then, for every item in turn (items found meanwhile included), its level 2
//   children; then, again for every item, its level 3 children. So a "*Tab:" inside another
//   item is no item, while a "*ComboBox:" directly in a "*Tab:" is one. Of two items of one
//   name the one met first stands (level 1 before 2 before 3, table order within a level);
//   the other is dropped from the map (it is kept as the parent of the items below it).
// - the hierarchy list: for "DOCPROP" and then "DEVPROP", the items under the top-level
//   "*LayoutHierarchy:" block of that value, depth first, each with its parent's name ("Root"
//   for the block's own children) and its sheet kind (1 and 2).
// The map and the list do not change afterwards; switches are resolved at each call, so the
// answers follow the settings.
//
// The operations that take an item's name find its interpreter first: a name not in the map
// throws std::invalid_argument "CLayoutHandler::GetInterpreter()" (GetLayoutTypeID:
// "CLayoutHandler::GetLayoutTypeID()"); an item that no interpreter takes (which the table
// does not allow) throws std::runtime_error with the same text. EnumDescendants and
// GetHierarchyChildren go by the hierarchy and take any name.
//
// The description and the manager are borrowed; the handler owns its accessor, interpreters
// and items. One thread at a time.

#include "framework/description/CDxdEntryHandle.h"
#include "framework/model/layout/ILayoutHandler.h"

#include <map>
#include <memory>
#include <vector>

namespace Zqpf {

class CDXDInterpreter;
class CDXDLayoutAccess;
class CCtrlInterpreter;
class CDlgInterpreter;
class CLayoutInfo;
class CRootInterpreter;

// One record of the hierarchy list.
struct CLayoutHierarchyRecord
{
    std::string name;
    std::string parent;
    INT sheetKind = 0; // 1 document properties, 2 printer properties
};

class CLayoutHandler : public ILayoutHandler
{
public:
    static constexpr INT kDocumentProperties = 1;
    static constexpr INT kPrinterProperties = 2;

    CLayoutHandler();
    CLayoutHandler(const CLayoutHandler&) = delete;
    CLayoutHandler& operator=(const CLayoutHandler&) = delete;
    ~CLayoutHandler() override;

    bool Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) override;
    bool GetResourceDLLNames(std::list<std::string>& names) override;
    bool GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries) override;
    bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) override;
    bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) override;
    // GetHierarchyChildren, then sorted and made unique when asked.
    bool EnumDescendants(const std::string& name, std::list<std::string>& names, bool unique) override;
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool fileOrder) override;
    bool GetResource(const std::string& name, const std::string& attribute, std::u16string& libraries,
                     UINT& id) override;
    bool GetFeature(const std::string& name, std::string& feature) override;
    bool GetFeatures(const std::string& name, std::vector<std::string>& features) override;
    INT GetLayoutTypeID(const std::string& name) override;
    std::string& GetLayoutAttrID(std::string& out, const std::string& keyword,
                                 const std::string& name) override;
    INT GetLayoutLevel(const std::string& name) override;
    // Every hierarchy record whose parent is `name` ("Root" for the top), in list order, each
    // followed at once by its own descendants; records of both sheet kinds count. A name met
    // again below itself (which a well-formed description does not have) is listed but not
    // walked again, so the walk ends. True.
    virtual bool GetHierarchyChildren(const std::string& name, std::list<std::string>& names);

    // The hierarchy list, for callers that draw the sheets' structure.
    const std::vector<CLayoutHierarchyRecord>& GetHierarchy() const { return m_hierarchy; }

private:
    CDXDInterpreter& GetInterpreter(const std::string& name, const CLayoutInfo** item);
    void BuildItemMap();
    void BuildHierarchy();
    void AddHierarchyChildren(const CDxdEntryHandle& parentEntry, const std::string& parentName,
                              INT sheetKind);
    void AppendChildren(const std::string& name, std::list<std::string>& names,
                        std::vector<std::string>& path);

    std::unique_ptr<CDXDLayoutAccess> m_access;
    std::unique_ptr<CRootInterpreter> m_root;
    std::unique_ptr<CDlgInterpreter> m_dialogs;
    std::unique_ptr<CCtrlInterpreter> m_controls;
    // Every item collected, in the order met; an item dropped for its name stays here, since
    // the items below it keep it as their parent.
    std::vector<std::unique_ptr<CLayoutInfo>> m_collected;
    std::map<std::string, const CLayoutInfo*> m_items;
    std::vector<CLayoutHierarchyRecord> m_hierarchy;
};

} // namespace Zqpf
