#pragma once
// CDspCreator: the one factory of the sheets' tabs, dialogs and dialog pages by layout name.
// Every caller that makes a display by name (the sheets, the dialog commands of buttons,
// pictures, menus and tree items, the job-type checks, the pages of a dialog with pages, the
// print-time pop-ups) asks it, so that a name gets the same class whoever asks.
//
// The classes belong to the libraries above the control framework (the sheets, the feature
// controls, the finishing dialogs, the special pages, the favourites), so the factory keeps three
// tables that those libraries fill at start-up (RegisterDisplayTables; the sheets' registration
// makes the call for all of them, the plug-in's module entry and the main job make that call).
// Names are compared whole and case-sensitively:
//   CreateTab     a name of the tab table gets its row's class; any other name asks the layout
//                 for its type (GetLayoutTypeID): 1 gives a plain CDspTab, any other null.
//   CreateDialog  a name of the dialog table gets its row's class; any other name of type 3 a
//                 CDspPropSheet with its pages made at once, of type 2 a plain CDspDlg, any
//                 other null.
//   CreatePage    asks the layout for the type of every name first; a name of type 4 gets the
//                 class of its row in the page table, else a plain CDspPropPage; any other null.
// A name the layout does not hold raises the layout's invalid-argument exception (its type, or
// a constructor that reads the item's attributes); the factory does not catch it, and what it
// was making is gone whole when the exception leaves. The boundary that called in turns it into
// a failed call. A row whose maker answers null (it could not make its class) gives null.
//
// The tables are groups of rows kept by address; the group registered last is asked first, so a
// test that registers a row of its own for a name takes that name over until it unregisters it.
// Registration takes a lock; a lookup works on a snapshot, so a constructor may itself ask the
// factory. The made object belongs to the caller. CDspCreator holds no data.

#include "ui/controls/display/CDspTab.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Zqpf {

class CSystemUIInfo;
class IDataMgr;

// What a row's maker is given: the four construction arguments of every display.
struct CDisplayRequest
{
    CSystemUIInfo* owner;
    IDataMgr* data;
    bool permission;
    const std::string& name;
};

template <typename T> struct CDisplayRowOf
{
    std::string_view name;
    std::unique_ptr<T> (*make)(const CDisplayRequest& request);
};
// Tabs are CDspBase: the tree tabs are no CDspTab.
using CTabRow = CDisplayRowOf<CDspBase>;
using CDialogRow = CDisplayRowOf<CDspDlg>;
using CPageRow = CDisplayRowOf<CDspPropPage>;

// One library's rows of the three tables (static data of that library).
struct CDisplayTables
{
    std::span<const CTabRow> tabs;
    std::span<const CDialogRow> dialogs;
    std::span<const CPageRow> pages;
};

// Adds `tables` (kept by address, not copied); registering the same tables again changes nothing.
void RegisterDisplayTables(const CDisplayTables* tables);
void UnregisterDisplayTables(const CDisplayTables* tables);

// The usual maker of a row: the class built with the four arguments.
template <typename Base, typename T> std::unique_ptr<Base> MakeDisplay(const CDisplayRequest& r)
{
    return std::make_unique<T>(r.owner, r.data, r.name, r.permission);
}

class CDspCreator
{
public:
    CDspCreator() = default;
    virtual ~CDspCreator();

    std::unique_ptr<CDspBase> CreateTab(CSystemUIInfo* owner, IDataMgr* data, bool permission,
                                        const std::string& name);
    std::unique_ptr<CDspDlg> CreateDialog(CSystemUIInfo* owner, IDataMgr* data, bool permission,
                                          const std::string& name);
    std::unique_ptr<CDspPropPage> CreatePage(CSystemUIInfo* owner, IDataMgr* data, bool permission,
                                             const std::string& name);
};

} // namespace Zqpf
