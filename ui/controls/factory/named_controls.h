#pragma once
// The named-control table and the named menu entries: the layout names whose class is not the
// generic class of their kind but one particular to their feature.
//
// The table is a sequence of groups (about one for each tab or dialog). A group compares the
// control's name, exactly and case-sensitively, with its rows and constructs the class of the
// first row that matches. Groups are consulted in ascending order; the first group that makes
// a control wins, so a name listed in two groups gets the class of the earlier one. A group may
// have a condition: while it is false the group makes nothing and the next group is asked. The
// display that asks is never tested: a name maps to the same class in every display.
//
// The classes belong to the libraries above the control framework (the feature controls, the
// sheets, the dialogs of the finishing, special pages and favourites), so each of them offers a
// registration call that fills its groups and its menu-entry classes in here (Register...
// below), and the UI plug-in's module entry and the main job make those calls at start-up: a
// call, not a static initialiser, so that no linker can drop a library's rows unnoticed. A name
// whose class is not registered falls through to the class of its layout kind.
//
// Registration is guarded by a lock; lookups take a snapshot of the registrations, so that a
// maker may itself ask the factory for controls.

#include "platform/types.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Zqpf {

class CCtrCreator;
class CCtrlBase;
class CMenuEntry;
class CSystemUIInfo;
class IDataMgr;

// What a row's maker and a group's condition are given.
struct CNamedControlRequest
{
    CSystemUIInfo* owner;
    IDataMgr* data;
    HWND dialogWindow;
    const std::string& controlName;
    const std::string& displayName;
    void* controlContext;
};

// Makes the row's class; null when it makes nothing after all (the next group is asked then).
using CNamedControlMaker = std::unique_ptr<CCtrlBase> (*)(const CNamedControlRequest& request);

struct CNamedControlRow
{
    std::string_view name;
    CNamedControlMaker make;
};

struct CNamedControlGroup
{
    // The group's place in the table: lower first; groups of one place in registration order.
    INT order;
    std::span<const CNamedControlRow> rows;
    // Null: the group always makes its rows' classes.
    bool (*condition)(const CNamedControlRequest& request) = nullptr;
};

// The places of the groups of one tab, tab page or dialog, in the order the table lists them:
// the tabs (T001 to T018), then the tab pages (C002 to C015), then the dialogs (D001 to D078). A
// library that gives the rows of one display that display's place keeps the table's order
// whichever library registers first: of the two groups that list "BTN_T005_Defaults", the
// graphics tab's (T005) comes before every dialog's. The control framework's own classes stand
// in the table from the start, each row in the group of its display.
inline constexpr INT NamedGroupOfTab(INT number)
{
    return 100 + number;
}
inline constexpr INT NamedGroupOfPage(INT number)
{
    return 200 + number;
}
inline constexpr INT NamedGroupOfDialog(INT number)
{
    return 300 + number;
}

// Adds `group` (static data of the registering library: kept by address, not copied) to the
// table; registering the same group again changes nothing.
void RegisterNamedControls(const CNamedControlGroup* group);
// Takes `group` out of the table again.
void UnregisterNamedControls(const CNamedControlGroup* group);

// The control the table makes for `controlName`; null when no group makes one.
std::unique_ptr<CCtrlBase> CreateNamedControl(const CCtrCreator& creator, const std::string& controlName,
                                              HWND dialogWindow, const std::string& displayName,
                                              void* controlContext);

// Makes a named menu entry: (owner, data manager, dialog window, entry name, first command id).
using CMenuEntryMaker = std::unique_ptr<CMenuEntry> (*)(CSystemUIInfo* owner, IDataMgr* data, HWND dialogWindow,
                                                        const std::string& entryName, WORD firstCommandId);

// Fills the class that the named menu entries of `className` get ("CMenuItems_PaperSize",
// "CMenu_SPSelectPaper", ...; null empties it again). False for a class no entry name has.
bool RegisterMenuEntryClass(std::string_view className, CMenuEntryMaker make);

// The class that the name table gives `entryName` of layout kind `kind` ("MI_PaperSize" of kind 27
// is "CMenuItems_PaperSize"); empty when it gives none.
std::string_view MenuEntryClassOf(INT kind, std::string_view entryName);
// The registered maker of the named entry's class; null when the name has no class or its class
// is not registered yet.
CMenuEntryMaker FindMenuEntryMaker(INT kind, std::string_view entryName);

} // namespace Zqpf
