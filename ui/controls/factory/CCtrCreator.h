#pragma once
// CCtrCreator: the one place where a layout entry becomes a control or a menu entry.
//
// A display asks it for the control of each layout entry below its item, in layout order
// (CreateControl): the named-control table first (named_controls.h), which gives a name the
// class of its feature; a name the table does not make gets the generic class of its layout
// kind (CreateControlByKind). Menus ask it for their entries (CreateMenuEntry): by name first,
// then by kind. Every object made is new and handed to the caller, who owns it; null is "no
// control for this name", which the caller skips without a message.
//
// The factory holds no state: it is built on the stack from the caller's owner and data
// manager for one call or one loop. One UI thread: the sheet's.

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCtrlBase;
class CMenuEntry;
class CSystemUIInfo;
class IDataMgr;

class CCtrCreator
{
public:
    CCtrCreator(CSystemUIInfo* owner, IDataMgr* data) : m_owner(owner), m_data(data) {}
    virtual ~CCtrCreator() = default;

    // The control of `controlName` on `dialogWindow`, for the display item `displayName` whose
    // control context is `controlContext` (null for most displays): the named-control table's
    // when a group makes one, else the class of its layout kind (the context is not passed on).
    virtual std::unique_ptr<CCtrlBase> CreateControl(const std::string& controlName, HWND dialogWindow,
                                                     const std::string& displayName, void* controlContext);
    // The menu entry `entryName` of layout kind `kind` (26 a menu, 27 an item, 28 a separator),
    // numbering its items from `firstCommandId`: by name, else by kind; the entry made is
    // prepared (a menu builds its submenu unless it is hidden) before it is handed back.
    virtual std::unique_ptr<CMenuEntry> CreateMenuEntry(HWND dialogWindow, INT kind, const std::string& entryName,
                                                        WORD firstCommandId);
    // Kind 26 a CMenu, 28 a CMenuSeparator; 27 nothing when the rules hide the item's feature,
    // else a CMenuAction when the feature has an "*Action:", a CMenuItems of its options when it
    // has none. Any other kind nothing. Not prepared.
    virtual std::unique_ptr<CMenuEntry> CreateMenuEntryByKind(HWND dialogWindow, INT kind,
                                                              const std::string& entryName, WORD firstCommandId);
    // The entries whose class goes by their name (named_controls.h): a menu item whose feature
    // the rules hide makes nothing at once; "MI_PaperInDevice" the tray-paper items; a name whose
    // class a library registered that class; anything else nothing. Not prepared.
    virtual std::unique_ptr<CMenuEntry> CreateMenuEntryByName(HWND dialogWindow, INT kind,
                                                              const std::string& entryName, WORD firstCommandId);
    // The generic class of the name's layout kind (see the table in CCtrCreator.cpp); null for a
    // kind that has none (the displays, a radio button, the menus, a tree's nodes) and for an
    // edit box or clickable picture whose feature gives it no class. A name the layout does not
    // hold makes the layout handler raise its invalid-argument failure.
    virtual std::unique_ptr<CCtrlBase> CreateControlByKind(const std::string& controlName, HWND dialogWindow,
                                                           const std::string& displayName);

    CSystemUIInfo* Owner() const { return m_owner; }
    IDataMgr* DataMgr() const { return m_data; }

private:
    CSystemUIInfo* m_owner;
    IDataMgr* m_data;
};

// The menu layout `menu` (command ids from `firstId`) made for `dialog` and tracked below `anchor`,
// as a button or summary box that opens a menu shows it; true when a menu was made and shown.
// A name that the layout does not hold as a menu shows nothing.
bool ShowMenuBelow(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& menu, WORD firstId,
                   HWND anchor);

// The "*EditBox:" rule: the "*InputType:" of the entry's feature makes a CEditBox for "Text", a
// CEditBox_Value with scale 1 for "Integer"; any other value, or none, nothing.
std::unique_ptr<CCtrlBase> CreateEditBoxByInputType(const CCtrCreator& creator, const std::string& controlName,
                                                    HWND dialogWindow);

} // namespace Zqpf
