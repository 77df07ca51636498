/*
 * Turns a layout entry's kind and name into the menu object that stands for it. CreateMenuEntry
 * asks ByName, goes on to ByKind when that gives null, and prepares the result. Buttons reach the
 * same path through ShowButtonMenu, while ShowContextMenuOf builds its menu directly on the stack.
 * RegisterMenuShowers hands both functions to the controls, which is how they get here.
 */
#include "ui/controls/menus/menu_factory.h"

#include "ui/controls/display/CCtrCreator.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/menus/CMenuItems_PaperInDevice.h"

#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

namespace {

// The level the rules give the feature bound to a menu item.
INT FeatureAction(IDataMgr* data, const std::string& name)
{
    std::string feature;
    ICstHandler* handler = data->GetCstHandler();
    // An entry bound to no feature counts as normal, so a missing handler or feature does not hide
    // an item.
    if (!handler || !data->GetFeature(name, feature) || feature.empty()) return kCstNormal;
    return handler->GetFeatureConstraintLevel(feature.c_str());
}

std::unique_ptr<CMenuEntry> ByName(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, INT kind,
                                   const std::string& name, WORD firstId)
{
    if (kind != kLayoutMenuAction) return nullptr;
    // Null sends the caller on to ByKind, which therefore repeats the hide test; without it a
    // hidden MI_PaperInDevice would come back as another class.
    if (FeatureAction(data, name) == kCstHide) return nullptr;
    if (name == "MI_PaperInDevice") return std::make_unique<CMenuItems_PaperInDevice>(owner, data, dialog, name, firstId);
    return nullptr;
}

std::unique_ptr<CMenuEntry> ByKind(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, INT kind,
                                   const std::string& name, WORD firstId)
{
    if (kind == kLayoutMenu) return std::make_unique<CMenu>(owner, data, dialog, name, firstId);
    if (kind == kLayoutMenuSeparator) return std::make_unique<CMenuSeparator>(owner, data, dialog, name, firstId);
    if (kind != kLayoutMenuAction || FeatureAction(data, name) == kCstHide) return nullptr;
    std::string feature;
    std::list<std::string> action;
    // Only the feature's own action counts here; an item without one, or without a known feature,
    // becomes the option items below.
    if (data->GetFeature(name, feature) && SUCCEEDED(data->GetFeatureAttributeString(feature, "*Action:", action)))
        return std::make_unique<CMenuAction>(owner, data, dialog, name, firstId);
    return std::make_unique<CMenuItems>(owner, data, dialog, name, firstId);
}

bool ShowButtonMenu(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& menu, WORD firstId,
                    HWND anchor)
{
    if (!data) return false;
    std::unique_ptr<CMenuEntry> made = CreateMenuEntry(owner, data, dialog, kLayoutMenu, menu, firstId);
    // The unique_ptr keeps ownership, so the menu lives until TrackAt returns; the cast also turns
    // a null entry into false.
    auto* shown = dynamic_cast<CMenu*>(made.get());
    if (!shown) return false;
    shown->TrackAt(anchor);
    return true;
}

bool ShowContextMenuOf(CCtrlBase& control, const std::string& menu, WORD firstId, const std::string& helpTopic,
                       POINT point)
{
    if (!control.GetDataMgr()) return false;
    CContextMenu shown(control.GetOwner(), control.GetDataMgr(), control.GetDialogWindow(), menu, firstId, helpTopic);
    // This menu does not pass through CreateMenuEntry, so it has to be prepared here before it is
    // shown.
    shown.Prepare();
    return shown.ShowAt(point);
}

} // namespace

std::unique_ptr<CMenuEntry> CreateMenuEntry(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, INT kind,
                                            const std::string& name, WORD firstId)
{
    if (!data) return nullptr;
    std::unique_ptr<CMenuEntry> entry = ByName(owner, data, dialog, kind, name, firstId);
    if (!entry) entry = ByKind(owner, data, dialog, kind, name, firstId);
    if (entry) entry->Prepare();
    return entry;
}

void RegisterMenuShowers()
{
    SetMenuShower(&ShowButtonMenu);
    SetContextMenuShower(&ShowContextMenuOf);
}

} // namespace Zqpf
