/*
 * Turns a layout name into a display object, from a registered row if there is one and otherwise
 * from the layout's type number. Tabs and dialogs look at the rows first, while pages ask for the
 * type first and then look at the rows. The registered tables are the only shared state: a lock
 * guards the list, and lookups walk a copy of it, so the lock is not held while a maker runs.
 */
#include "ui/controls/display/CDspCreator.h"

#include "framework/model/manager/IDataMgr.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Zqpf {

namespace {

// The layout types of the displays.
constexpr INT kTypeTab = 1;
constexpr INT kTypeDialog = 2;
constexpr INT kTypePropSheet = 3;
constexpr INT kTypePropPage = 4;

struct CRegistry
{
    // Guards the list alone, not the tables it points to; an owner has to unregister its tables
    // before they go away.
    std::mutex lock;
    std::vector<const CDisplayTables*> tables; // in registration order
};

CRegistry& Registry()
{
    // Made on first use, so a registration during static initialisation finds it ready whatever
    // the order of the source files.
    static CRegistry registry;
    return registry;
}

std::vector<const CDisplayTables*> TablesNow()
{
    CRegistry& registry = Registry();
    const std::lock_guard<std::mutex> held(registry.lock);
    return registry.tables;
}

// The row of `name` in the rows that `rowsOf` picks, the last registered tables first; null
// when no table lists it.
template <typename Row, typename Pick> const Row* FindRow(const std::string& name, Pick rowsOf)
{
    const std::vector<const CDisplayTables*> tables = TablesNow();
    for (auto at = tables.rbegin(); at != tables.rend(); ++at) {
        const std::span<const Row> rows = rowsOf(**at);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == name; });
        // The pointer leads into the registered table and not into the local copy of the list, so
        // it stays good after the return.
        if (row != rows.end()) return &*row;
    }
    return nullptr;
}

} // namespace

void RegisterDisplayTables(const CDisplayTables* tables)
{
    if (!tables) return;
    CRegistry& registry = Registry();
    const std::lock_guard<std::mutex> held(registry.lock);
    // Tables that are already listed keep their old place; registering them again does not move
    // them to the front of the search.
    if (std::find(registry.tables.begin(), registry.tables.end(), tables) == registry.tables.end())
        registry.tables.push_back(tables);
}

void UnregisterDisplayTables(const CDisplayTables* tables)
{
    CRegistry& registry = Registry();
    const std::lock_guard<std::mutex> held(registry.lock);
    // An address that was never registered, or null, matches nothing and leaves the list as it is.
    std::erase(registry.tables, tables);
}

CDspCreator::~CDspCreator() = default;

std::unique_ptr<CDspBase> CDspCreator::CreateTab(CSystemUIInfo* owner, IDataMgr* data, bool permission,
                                                 const std::string& name)
{
    // Holds the name by reference, so a maker must not keep the request beyond its call.
    const CDisplayRequest request{owner, data, permission, name};
    // A row settles the matter even if its maker is null: the result is then null, with no
    // fallback to the layout type. As the rows come before the data check, a listed name reaches
    // its maker with null data too.
    if (const CTabRow* row = FindRow<CTabRow>(name, [](const CDisplayTables& t) { return t.tabs; }))
        return row->make ? row->make(request) : nullptr;
    if (!data || data->GetLayoutTypeID(name) != kTypeTab) return nullptr;
    return std::make_unique<CDspTab>(owner, data, name, permission);
}

std::unique_ptr<CDspDlg> CDspCreator::CreateDialog(CSystemUIInfo* owner, IDataMgr* data, bool permission,
                                                   const std::string& name)
{
    const CDisplayRequest request{owner, data, permission, name};
    if (const CDialogRow* row = FindRow<CDialogRow>(name, [](const CDisplayTables& t) { return t.dialogs; }))
        return row->make ? row->make(request) : nullptr;
    if (!data) return nullptr;
    switch (data->GetLayoutTypeID(name)) {
    case kTypePropSheet: {
        auto sheet = std::make_unique<CDspPropSheet>(owner, data, name, permission);
        // Comes back into this factory through CreatePage for the items below the dialog.
        sheet->CreatePages();
        return sheet;
    }
    case kTypeDialog:
        return std::make_unique<CDspDlg>(owner, data, name, permission);
    default:
        return nullptr;
    }
}

std::unique_ptr<CDspPropPage> CDspCreator::CreatePage(CSystemUIInfo* owner, IDataMgr* data, bool permission,
                                                      const std::string& name)
{
    // Every name is asked for its type first: a page of a dialog is made only for a page item.
    if (!data || data->GetLayoutTypeID(name) != kTypePropPage) return nullptr;
    const CDisplayRequest request{owner, data, permission, name};
    if (const CPageRow* row = FindRow<CPageRow>(name, [](const CDisplayTables& t) { return t.pages; }))
        return row->make ? row->make(request) : nullptr;
    return std::make_unique<CDspPropPage>(owner, data, name, permission);
}

} // namespace Zqpf
