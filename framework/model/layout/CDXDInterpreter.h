#pragma once
// The interpreters of layout items: they answer the layout handler's questions about one item
// (its children, resources, bound features and attributes) from the description, resolving
// "*Switch:" blocks against the device model.
//
// CDXDInterpreter does the work; its three kinds differ only in which items they take
// (CanHandle): CRootInterpreter the root (type id 0) and, besides, the questions about the
// whole layout (resource libraries, the sheets' hierarchies); CDlgInterpreter tabs, dialogs,
// property sheets and pages (type ids 1 to 4); CCtrlInterpreter menus and trees (26, 29) and
// every item of a level above 1.
//
// Attributes: the first entry with the keyword directly in the item's block gives the value;
// otherwise each "*Switch:" child in order selects a case (below) and the keyword is resolved
// in the case's block, recursively; the first success gives the value. A switch's value names
// a feature; its "*Case:" whose value is exactly the feature's current option
// (IDeviceModelMgr::GetOptionString) is selected, else its first "*Default:", else none (also
// when the option cannot be read).
//
// The accessor and the manager are borrowed. The virtual operations keep their declaration
// order; CRootInterpreter's four follow the base's.

#include "framework/description/CDxdEntryHandle.h"

#include "platform/types.h"

#include <list>
#include <string>
#include <vector>

namespace Zqpf {

class CDXDLayoutAccess;
class CLayoutInfo;
class IDeviceModelMgr;

class CDXDInterpreter
{
public:
    CDXDInterpreter(const CDXDLayoutAccess* access, IDeviceModelMgr* manager)
        : m_access(access), m_manager(manager)
    {
    }
    CDXDInterpreter(const CDXDInterpreter&) = delete;
    CDXDInterpreter& operator=(const CDXDInterpreter&) = delete;
    virtual ~CDXDInterpreter() = default;

    // The names of the item's child entries with a level 2 or 3 keyword, grouped by table row
    // or in file order; true.
    virtual bool EnumChildren(const CLayoutInfo& item, std::list<std::string>& names, bool fileOrder);
    // "Resource" -> "*Resource:", "Title" -> "*Title:", "Name" -> "*rcNameID:", "SubResource" ->
    // "*SubResource:", "FavoriteName" -> "*FavoriteName:"; any other attribute throws
    // std::invalid_argument "CDXDInterpreter::GetResource". The first such entry directly in
    // the item's block (switches are not consulted) must hold a resource reference. `id` is
    // set to 0 first and to the reference's id when it resolves; false when the entry is
    // missing or the reference does not resolve.
    virtual bool GetResource(const CLayoutInfo& item, const std::string& attribute, std::u16string& libraries,
                             UINT& id);
    // "*Feature:" resolved under the current settings.
    virtual bool GetFeature(const CLayoutInfo& item, std::string& feature);
    // The "*Feature:" values directly in the item's block or, when there are none, those of
    // every case and default of its switches (all branches, recursively); sorted and unique.
    // False when there are none.
    virtual bool GetFeatures(const CLayoutInfo& item, std::vector<std::string>& features);
    // The attribute `keyword` resolved under the current settings; false when absent.
    virtual bool GetAttribute(const CLayoutInfo& item, const std::string& keyword, std::string& value);
    // Whether this interpreter takes the item; the base takes none.
    virtual bool CanHandle(const CLayoutInfo& item) const;
    // The number of items from this one up its parent chain, itself included.
    virtual INT GetLevel(const CLayoutInfo& item) const;

protected:
    // Attribute resolution in the block of `entry` (see above).
    bool ResolveAttribute(const CDxdEntryHandle& entry, const std::string& keyword, std::string& value) const;
    // The selected case of a switch entry; false when none is.
    bool SelectCase(const CDxdEntryHandle& switchEntry, CDxdEntryHandle& selected) const;
    // Appends every value of the keyword in the block, or in all branches of its switches when
    // the block holds none.
    void CollectAttributeValues(const CDxdEntryHandle& entry, const std::string& keyword,
                                std::vector<std::string>& values) const;

    const CDXDLayoutAccess* m_access;
    IDeviceModelMgr* m_manager;
};

class CRootInterpreter : public CDXDInterpreter
{
public:
    using CDXDInterpreter::CDXDInterpreter;

    bool CanHandle(const CLayoutInfo& item) const override;

    // See ILayoutHandler for these four.
    virtual bool GetResourceDLLNames(std::list<std::string>& names);
    virtual bool GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries);
    // Another kind than "DOCPROP" or "DEVPROP" throws std::invalid_argument
    // "CRootInterpreter::EnumTopLevels" (or "CRootInterpreter::EnumTabs").
    virtual bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names);
    virtual bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names);
};

class CDlgInterpreter : public CDXDInterpreter
{
public:
    using CDXDInterpreter::CDXDInterpreter;

    bool CanHandle(const CLayoutInfo& item) const override;
};

class CCtrlInterpreter : public CDXDInterpreter
{
public:
    using CDXDInterpreter::CDXDInterpreter;

    bool CanHandle(const CLayoutInfo& item) const override;
};

} // namespace Zqpf
