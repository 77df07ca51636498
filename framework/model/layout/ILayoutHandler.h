#pragma once
// ILayoutHandler: the dialog layouts of the device description, as the user interface asks
// for them.
//
// Every tab, dialog, property sheet and page, menu, tree and control is a layout item of the
// description (layout_types.h), named by the value of its entry. The handler answers what kind
// of item a name is, its children, its resources (library list and id), the feature it is
// bound to, and which items make up the document-properties ("DOCPROP") and the
// printer-properties ("DEVPROP") sheets, each declared by a top-level "*LayoutHierarchy:"
// block. An item's attributes may depend on the current settings through "*Switch:" blocks
// (a feature keyword) with "*Case:" (an option) and "*Default:" blocks, resolved against the
// device model at each call.
//
// Names are UTF-8; library lists UTF-16 names separated by ",". The operations that take an
// item's name throw std::invalid_argument for a name that is not an item of the layout (the
// text names the failing operation, see CLayoutHandler); callers use names taken from the
// layout itself. A missing attribute is no error: false, an empty text or an empty list.
// Lists are appended to. The virtual operations keep their declaration order. Used by the
// thread that owns the sheets; no lock of its own.

#include "platform/types.h"

#include <list>
#include <string>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

class ILayoutHandler
{
public:
    virtual ~ILayoutHandler() = default;

    // Indexes the layout of `description`; `manager` answers the switches (both borrowed and
    // outliving the handler). Called once; true.
    virtual bool Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) = 0;
    // The "*Name:" of each option of the pseudo feature "RESDLL", sorted and made unique; false
    // without that feature.
    virtual bool GetResourceDLLNames(std::list<std::string>& names) = 0;
    // The default library list of `kind` ("String" or "Layout"); false for another kind or when
    // the description names none.
    virtual bool GetDefaultResourceDLL(const std::string& kind, std::u16string& libraries) = 0;
    // Every tab, dialog, sheet, page, menu and tree under the sheet kind's hierarchy, at any
    // depth, sorted and unique; false without a hierarchy of that kind. Another kind than
    // "DOCPROP" or "DEVPROP" throws.
    virtual bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) = 0;
    // The tabs directly under the sheet kind's hierarchy, in file order; as EnumTopLevels for
    // a missing hierarchy or another kind.
    virtual bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) = 0;
    // The items below `name` in the hierarchies (each followed by its own), sorted and made
    // unique when asked; true.
    virtual bool EnumDescendants(const std::string& name, std::list<std::string>& names, bool unique) = 0;
    // The names of the item's child controls (level 2 and 3 keywords), grouped by keyword in
    // table order or, with `fileOrder`, in file order; true.
    virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool fileOrder) = 0;
    // The resource reference of the item's attribute "Resource", "Title", "Name",
    // "SubResource" or "FavoriteName" (another attribute throws): the library list and the id.
    // `id` is 0 unless the reference resolves; false when the item has no such entry or its
    // reference does not resolve.
    virtual bool GetResource(const std::string& name, const std::string& attribute, std::u16string& libraries,
                             UINT& id) = 0;
    // The feature the item is bound to under the current settings; false when none.
    virtual bool GetFeature(const std::string& name, std::string& feature) = 0;
    // Every feature the item may be bound to, in every branch of its switches, sorted and
    // unique; false when none.
    virtual bool GetFeatures(const std::string& name, std::vector<std::string>& features) = 0;
    // The type id of the item's keyword.
    virtual INT GetLayoutTypeID(const std::string& name) = 0;
    // The text of the item's attribute `keyword` (a description keyword such as "*Action:")
    // under the current settings into `out` (empty when absent); answers `out`.
    virtual std::string& GetLayoutAttrID(std::string& out, const std::string& keyword,
                                         const std::string& name) = 0;
    // The depth of the item: 1 for an item of the top level, one more for each parent.
    virtual INT GetLayoutLevel(const std::string& name) = 0;
};

} // namespace Zqpf
