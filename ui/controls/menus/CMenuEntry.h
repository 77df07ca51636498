#pragma once
// Pop-up menus built from the layout: below a button or summary box that opens a menu, and the
// help menu of a control's context menu.
//
// A menu is a tree of entries, each a control bound to the feature of its own layout entry:
//   CMenu            a submenu with child entries (the top menu of a showing has no own item)
//   CContextMenu     the context menu: its actions and separators only, for one help topic
//   CMenuItems       one item per option of its feature; a pick selects that option through the
//                    constraint engine and runs the option's "*Action:"
//   CMenuAction      one item that runs its feature's "*Action:" (an "OpenDialog" opens it)
//   CMenuActionHelp  one item that shows the control's help topic
//   CMenuSeparator   a separator line
// Each entry numbers its items from its first command id: every item, separators included,
// takes one id, and the next entry starts where it ended. A menu is built for one showing
// (Prepare), shown once with TrackPopupMenu and deleted with its entries; the chosen command id
// is handed down the entries until one takes it. One UI thread: the sheet's.

#include "ui/controls/base/CCtrlBase.h"

#include "platform/menu.h"
#include "platform/types.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

// Layout kinds of menu entries.
inline constexpr INT kLayoutMenu = 26;
inline constexpr INT kLayoutMenuSeparator = 28;

// The menu item masks the entries add with.
inline constexpr UINT kMenuItemMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
inline constexpr UINT kSubmenuItemMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;

class CMenuEntry : public CCtrlBase
{
public:
    // Binds the entry to its feature (no tool tip) and reads its value at once.
    CMenuEntry(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, WORD firstId);
    ~CMenuEntry() override;

    // An entry lives only while its menu is shown: nothing to synchronise.
    LRESULT SyncFromFeature(CMsgInfo& message) override;

    // Fills the entry's items (nothing here).
    virtual void Prepare();
    virtual WORD GetNextCommandId();
    // Inserts the prepared items at the end of `menu`, in order.
    virtual void AppendItems(HMENU menu);
    // Whether `id` is the entry's (and it acted on it).
    virtual bool OnMenuCommand(UINT id);
    // A new item with the next command id; the text must outlive the entry's items.
    virtual void AddItem(UINT mask, UINT type, UINT state, const char16_t* text);
    // 6 checked, 7 grayed, anything else 0.
    virtual UINT StateToMenuState(INT state);
    // Pads the first item's text with spaces so that the item is about `width` pixels wide in
    // the system's menu font; false when the entry has no items.
    virtual bool FitText(HWND window, int width);
    virtual void BuildItems() = 0;
    // The keyword that the item of command id `id` stands for: the option of an option item,
    // the feature of an action; empty for an id that is not the entry's or names nothing.
    virtual std::string GetItemKeyword(UINT id);

    WORD GetFirstCommandId() const { return m_firstId; }
    const std::vector<MENUITEMINFOW>& GetPreparedItems() const { return m_items; }

protected:
    WORD m_firstId;
    WORD m_nextId;
    std::vector<MENUITEMINFOW> m_items;
    std::u16string m_padded;
};

class CMenu : public CMenuEntry
{
public:
    using CMenuEntry::CMenuEntry;
    ~CMenu() override;

    // Nothing for a hidden menu; else its own item, then its entries.
    void Prepare() override;
    // A submenu: its own item with a pop-up of its entries' items.
    void AppendItems(HMENU menu) override;
    bool OnMenuCommand(UINT id) override;
    void BuildItems() override;

    // Shows the entries' items at `point` (screen) for the dialog window; true when a pick was
    // taken by an entry.
    virtual bool ShowAt(POINT point);
    // Shows the menu below `window` (its bottom-left corner); a menu without text pads its first
    // item to the window's width.
    virtual bool TrackAt(HWND window);
    virtual void CreateEntries();
    virtual void DeleteEntries();
    // The feature's display name, else the entry's "Name" string, without mnemonics.
    virtual std::u16string GetMenuText();
    virtual std::list<std::unique_ptr<CMenuEntry>>& GetEntries();
    virtual void AddEntry(std::unique_ptr<CMenuEntry> entry);
    std::string GetItemKeyword(UINT id) override;

    // The menu whose items are shown now (null while none is): whoever answers the showing in
    // the user's place reads its name and its items' keywords. The UI thread's.
    static CMenu* Shown();

protected:
    std::list<std::unique_ptr<CMenuEntry>> m_entries;
    std::u16string m_menuText;
};

class CContextMenu : public CMenu
{
public:
    CContextMenu(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, WORD firstId,
                 const std::string& helpTopic);

    // Its entries only: no own item and no state.
    void Prepare() override;
    // Actions (help, versions, others) and separators, consecutive separators as one.
    void CreateEntries() override;

protected:
    std::string m_helpTopic;
};

class CMenuItems : public CMenuEntry
{
public:
    using CMenuEntry::CMenuEntry;

    void Prepare() override;
    // Selects the option at the picked visible position, then runs its action once it is the
    // selection.
    bool OnMenuCommand(UINT id) override;
    // One item per option that is not hidden: checked when selected, grayed by the option's
    // state, every one but the selected grayed without permission, all grayed when the feature
    // is disabled.
    void BuildItems() override;

    virtual std::u16string GetItemText(INT option);
    virtual bool SeparatorAfter(INT option);
    // The visible position of a command id.
    virtual INT CommandToIndex(UINT id);
    std::string GetItemKeyword(UINT id) override;

protected:
    std::list<std::u16string> m_texts;
};

class CMenuAction : public CMenuEntry
{
public:
    using CMenuEntry::CMenuEntry;

    void Prepare() override;
    // "OpenDialog" opens the dialog its action names; any pick in range is taken.
    bool OnMenuCommand(UINT id) override;
    void BuildItems() override;

    virtual std::u16string GetItemText();
    virtual UINT GetItemState();
    std::string GetItemKeyword(UINT id) override;

protected:
    std::u16string m_itemText;
};

class CMenuActionHelp : public CMenuAction
{
public:
    CMenuActionHelp(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, WORD firstId,
                    const std::string& helpTopic);

    bool OnMenuCommand(UINT id) override;
    // Help stays at hand for a user who may not change settings.
    INT GetExternalDisplayState(INT state) override;

protected:
    std::string m_helpTopic;
};

class CMenuAction_OpenVersions : public CMenuAction
{
public:
    using CMenuAction::CMenuAction;

    // Never carries the suffix of an entry that opens something.
    std::u16string GetDisplayText() override;
};

class CMenuSeparator : public CMenuEntry
{
public:
    using CMenuEntry::CMenuEntry;

    void Prepare() override;
    void BuildItems() override;
};

} // namespace Zqpf
