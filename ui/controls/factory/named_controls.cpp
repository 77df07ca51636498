#include "ui/controls/factory/named_controls.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/factory/framework_rows.h"
#include "ui/controls/menus/CMenuEntry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace Zqpf {

namespace {

// The entry names whose class goes by the name, and the class each gets. The classes come from
// the libraries of the special pages, the finishing dialogs and the watermarks, which register
// them; "MI_PaperInDevice" is the framework's own and made by the factory itself.
struct CMenuNameRow
{
    INT kind;
    std::string_view name;
    std::string_view className;
};
constexpr CMenuNameRow kMenuNames[] = {
    {kLayoutMenu, "MN_CoverSelectPaper", "CMenu_SPSelectPaper"},
    {kLayoutMenu, "MN_BackCoverSelectPaper", "CMenu_SPSelectPaper"},
    {kLayoutMenu, "MN_InsertSelectPaper", "CMenu_SPSelectPaper"},
    {kLayoutMenu, "MN_ExceptionSelectPaper", "CMenu_SPSelectPaper"},
    {kLayoutMenuAction, "MI_PaperSize", "CMenuItems_PaperSize"},
    {kLayoutMenuAction, "MI_InputBin", "CMenuItems_InputBin"},
    {kLayoutMenuAction, "MI_TransparencySeparators", "CMenuAction_TransparencySeparators"},
    {kLayoutMenuAction, "MI_MixedSizeSettings", "CMenuAction_MixedSizeSettings"},
    {kLayoutMenuAction, "MI_SeparatorsCovers", "CMenuAction_SeparatorsCovers"},
    {kLayoutMenuAction, "MI_SPPaperInDevice", "CMenuItems_SPPaperInDevice"},
    {kLayoutMenuAction, "MI_SPPaperInDevice2nd", "CMenuItems_SPPaperInDevice"},
    {kLayoutMenuAction, "MI_SPNoChange", "CMenuAction_SPNoChange"},
    {kLayoutMenuAction, "MI_SPTray8Inserter", "CMenuAction_SPTray8Inserter"},
    {kLayoutMenuAction, "MI_SPTray8Inserter2nd", "CMenuAction_SPTray8Inserter"},
    {kLayoutMenuAction, "MI_CoverPaperSize", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_CoverPaperColor", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_CoverPaperType", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_BackCoverPaperSize", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_BackCoverPaperColor", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_BackCoverPaperType", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_InsertPaperSize", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_InsertPaperColor", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_InsertPaperType", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_ExceptionPaperSize", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_ExceptionPaperColor", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_ExceptionPaperType", "CMenuItems_SPPaper"},
    {kLayoutMenuAction, "MI_Watermark", "CMenuItems_Watermark"},
    {kLayoutMenuAction, "MI_NewWatermark", "CMenuAction_NewWM"},
    {kLayoutMenuAction, "MI_EditWatermark", "CMenuAction_EditWM"},
    {kLayoutMenuAction, "MI_DeleteWatermark", "CMenuAction_DelWM"},
};

struct CRegistry
{
    std::mutex lock;
    std::vector<const CNamedControlGroup*> groups; // by order, equal orders in registration order
    std::map<std::string, CMenuEntryMaker, std::less<>> menuClasses;
};

CRegistry& Registry()
{
    // Lives as long as the module: the plug-in registers its libraries' rows when it is loaded,
    // and a module that is unloaded and loaded again must not leave its registry behind.
    static CRegistry registry;
    // The framework's own rows stand in the table before any library registers.
    static const bool seeded = [] {
        for (const CNamedControlGroup* group : FrameworkNamedGroups()) registry.groups.push_back(group);
        std::stable_sort(registry.groups.begin(), registry.groups.end(),
                         [](const CNamedControlGroup* a, const CNamedControlGroup* b) { return a->order < b->order; });
        return true;
    }();
    (void)seeded;
    return registry;
}

std::vector<const CNamedControlGroup*> GroupsNow()
{
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> held(registry.lock);
    return registry.groups;
}

} // namespace

void RegisterNamedControls(const CNamedControlGroup* group)
{
    if (!group) return;
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> held(registry.lock);
    std::vector<const CNamedControlGroup*>& groups = registry.groups;
    if (std::find(groups.begin(), groups.end(), group) != groups.end()) return;
    const auto after = std::upper_bound(groups.begin(), groups.end(), group->order,
                                        [](INT order, const CNamedControlGroup* at) { return order < at->order; });
    groups.insert(after, group);
}

void UnregisterNamedControls(const CNamedControlGroup* group)
{
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> held(registry.lock);
    std::erase(registry.groups, group);
}

std::unique_ptr<CCtrlBase> CreateNamedControl(const CCtrCreator& creator, const std::string& controlName,
                                              HWND dialogWindow, const std::string& displayName,
                                              void* controlContext)
{
    const CNamedControlRequest request{creator.Owner(), creator.DataMgr(), dialogWindow,
                                       controlName,     displayName,       controlContext};
    for (const CNamedControlGroup* group : GroupsNow()) {
        const auto row = std::find_if(group->rows.begin(), group->rows.end(),
                                      [&](const CNamedControlRow& at) { return at.name == controlName; });
        if (row == group->rows.end() || !row->make) continue;
        if (group->condition && !group->condition(request)) continue;
        if (std::unique_ptr<CCtrlBase> made = row->make(request)) return made;
    }
    return nullptr;
}

bool RegisterMenuEntryClass(std::string_view className, CMenuEntryMaker make)
{
    const bool known = std::any_of(std::begin(kMenuNames), std::end(kMenuNames),
                                   [&](const CMenuNameRow& row) { return row.className == className; });
    if (!known) return false;
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> held(registry.lock);
    if (make)
        registry.menuClasses[std::string(className)] = make;
    else
        registry.menuClasses.erase(std::string(className));
    return true;
}

std::string_view MenuEntryClassOf(INT kind, std::string_view entryName)
{
    for (const CMenuNameRow& row : kMenuNames)
        if (row.kind == kind && row.name == entryName) return row.className;
    return {};
}

CMenuEntryMaker FindMenuEntryMaker(INT kind, std::string_view entryName)
{
    const std::string_view className = MenuEntryClassOf(kind, entryName);
    if (className.empty()) return nullptr;
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> held(registry.lock);
    const auto found = registry.menuClasses.find(className);
    return found == registry.menuClasses.end() ? nullptr : found->second;
}

} // namespace Zqpf
