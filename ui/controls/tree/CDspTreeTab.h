#pragma once
// The tree tabs: the Advanced tabs of both sheets, whose features the print system's common
// property-sheet UI shows as one tree page of option items (OPTITEM, OPTTYPE, OPTPARAM, with an
// extension check box or push button), not as a dialog of the plug-in.
//
// CDspTreeTab builds the items from the layout below the tab's first "*Tree:" (type 29):
//   - a "*Node:" (type 30) becomes an item, one level below its parent node; any other entry is
//     skipped with everything below it, unless an item above it forces its building;
//   - a node without a feature is a heading (Sel 64077, no option type);
//   - a node whose feature the model does not list is left out with everything below it;
//   - the option type follows the feature's input type: 6 a list of its options, 2 a number range
//     (the second OPTPARAM's IconID the minimum, its lParam the maximum; a missing bound is the
//     end of the 32-bit range), 8 a push button; any other none;
//   - a "*SubNode:" (type 31) first below a node is its extension: a push button when its
//     feature has an "*Action:", else a check box. An extension push button of a feature that
//     the administrator fixed is dropped and every entry below the node becomes an item.
// The tab owns the items and everything they point to; the common UI reads them in place for
// as long as the sheet runs, so nothing is added once the page is made.
//
// The common UI calls back with the tab as UserData (HandleCallback): a changed selection goes
// through the constraint engine (an option whose "*Action:" is "OpenDialog" opens that dialog
// once accepted); the extension check box picks the last "On"/"True" or "Off"/"False"; push
// buttons run "Help", "Defaults" or their "*Action:"; apply sets the page's result; activation
// prepares the session with the tree view's window. After each, RefreshItems puts every item's
// selection, flags and option icons in step with the model and the rules, marking what changed
// (OPTIF_CHANGED). Without the permission to change, every item is disabled except "Help" and
// the push buttons that open dialogs.
//
// CTreeViewSubClass sits on the page's tree view: the right button is swallowed, F1 shows the
// tab's help, the context menu is the tab's "MN_AdvancedContextMenu". CButtonSubClass sits on the
// page's push button: it keeps a fixed caption and grows the button to fit it.
//
// One UI thread: the sheet's.

#include "ui/controls/base/CSubClassBase.h"
#include "ui/controls/display/CDspBase.h"

#include "platform/compstui.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CContextMenu;
class CCtrlBase;
class ICstHandler;

inline constexpr INT kLayoutTree = 29;
inline constexpr INT kLayoutTreeNode = 30;
inline constexpr INT kLayoutTreeSubNode = 31;
// The icon ids the items show: a heading, an option without a mark, a refused option, the warning.
inline constexpr LONG kTreeHeadingIcon = 64077;
inline constexpr ULONG_PTR kTreeOptionIcon = 64072;
inline constexpr ULONG_PTR kTreeNotAllowedIcon = 64002;
inline constexpr WORD kTreeWarningIcon = 7018;
inline constexpr WORD kTreeWarningIconXP = 7019;
inline constexpr ULONG_PTR kTreeSeparatorString = 64710;
inline constexpr ULONG_PTR kTreePageIcon = 64062;
inline constexpr UINT kTreeEllipsisString = 4;

class CTreeViewSubClass : public CSubClassBase
{
public:
    CTreeViewSubClass() = default;
    virtual ~CTreeViewSubClass();

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The help path shown on F1 (the help file, "::" and the topic when there is one).
    void SetHelpPath(std::u16string path) { m_helpPath = std::move(path); }
    const std::u16string& GetHelpPath() const { return m_helpPath; }
    // Takes the menu; the earlier one is deleted.
    void SetContextMenu(std::unique_ptr<CContextMenu> menu);
    CContextMenu* GetContextMenu() const { return m_menu.get(); }

private:
    std::unique_ptr<CContextMenu> m_menu;
    std::u16string m_helpPath;
};

class CButtonSubClass : public CSubClassBase
{
public:
    CButtonSubClass() = default;
    virtual ~CButtonSubClass() = default;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The caption every WM_SETTEXT shows instead of its own text; empty: the text stands.
    void SetFixedCaption(std::u16string caption) { m_caption = std::move(caption); }
    const std::u16string& GetFixedCaption() const { return m_caption; }

private:
    std::u16string m_caption;
    bool m_sizing = false;
};

// The window subclass of a tree tab's page; the concrete tabs make theirs on it. It knows the
// sheet, the data manager and the tab's layout name.
class CTreeTabWindow : public CSubClassBase
{
public:
    CTreeTabWindow() = default;
    CTreeTabWindow(CSystemUIInfo* owner, IDataMgr* data, std::string name)
        : m_owner(owner), m_data(data), m_name(std::move(name))
    {
    }
    virtual ~CTreeTabWindow() = default;

    // Whether `window` is one the subclass made (a button of its own): none here.
    virtual bool OwnsWindow(HWND) { return false; }
    // The controls of the windows it made, in their order; none here.
    virtual std::vector<CCtrlBase*> GetPageControls() { return {}; }

protected:
    CSystemUIInfo* m_owner = nullptr;
    IDataMgr* m_data = nullptr;
    std::string m_name;
};

// What an item knows of its node (the item's UserData).
struct CTreeNodeRecord
{
    std::string feature; // empty for a heading
    std::u16string displayName;
    std::vector<std::string> options; // the feature's option keywords, in model order
    std::string extFeature;           // the extension's feature; may be empty
    std::u16string extDisplayName;
};

// Everything an item points to, owned by the tab.
struct CTreeItemParts
{
    std::unique_ptr<CTreeNodeRecord> node;
    std::unique_ptr<OPTTYPE> type;
    std::vector<OPTPARAM> params;
    std::vector<std::u16string> optionNames;
    std::unique_ptr<EXTCHKBOX> checkBox;
    std::unique_ptr<EXTPUSH> push;
};

class CDspTreeTab : public CDspBase
{
public:
    // The constraint handler starts as the data manager's.
    CDspTreeTab(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    ~CDspTreeTab() override;

    // Adds the items as one tree page of the common UI; its handle (0 when none was made), kept.
    INT_PTR Create() override;

    virtual CButtonSubClass& GetButtonSubClass();
    virtual CTreeTabWindow* GetTabSubClass();
    // The answer to the common UI's callback (see the class comment).
    virtual LONG HandleCallback(CPSUICBPARAM& param);
    virtual LONG OnApplyNow(CPSUICBPARAM& param);
    virtual LONG OnItemChanged(CPSUICBPARAM& param);
    virtual LONG OnExtChkBoxChanged(CPSUICBPARAM& param);
    virtual LONG OnExtPush(CPSUICBPARAM& param);
    virtual LONG OnPushButton(CPSUICBPARAM& param);
    virtual LONG OnSetActive(CPSUICBPARAM& param);
    virtual LONG OnItemSetFocus(CPSUICBPARAM& param);
    // The tab's preparation, after the concrete tab set its constraint handler: the root entry,
    // the titles, the stored settings into the model, then the items.
    virtual void LoadTabName();
    virtual void InitItems();
    virtual OPTTYPE* CreateOptType(const std::string& feature, CTreeItemParts& parts);
    virtual OPTTYPE* CreateListOptType(const std::string& feature, CTreeItemParts& parts);
    virtual OPTTYPE* CreateRangeOptType(const std::string& feature, CTreeItemParts& parts);
    virtual OPTTYPE* CreatePushOptType(const std::string& feature, CTreeItemParts& parts);
    // The first tree entry directly below the tab; empty without one.
    virtual std::string FindRootEntry();
    virtual void CreateOptItem(const std::string& entry, bool forced);
    // The model's features of this sheet's kind that no layout item of the sheet places.
    virtual void CollectUnplacedFeatures(std::vector<std::string>& features);
    // The features of every entry below `entry`, recursively.
    virtual void CollectEntryFeatures(const std::string& entry, std::vector<std::string>& features);
    // One item per feature, one level below "ND_T007_Detail".
    virtual void AddDetailItems(const std::vector<std::string>& features);
    // Every item in step with the model and the rules; true when any changed.
    virtual bool RefreshItems();
    // Every item's and extension's feature back to its "DefaultOption"; RefreshItems' answer.
    virtual bool RestoreDefaults();
    virtual bool UpdateItemState(OPTITEM& item);
    virtual bool UpdateExtState(OPTITEM& item);
    virtual bool UpdateOptionStates(OPTITEM& item);
    virtual void SetWarningIcon(OPTPARAM& param);
    virtual const std::string& GetRootEntry();
    virtual void SetRootEntry(const std::string& entry);
    virtual void AddOptItem(const OPTITEM& item, std::unique_ptr<CTreeItemParts> parts);
    virtual std::vector<OPTITEM>& GetOptItems();
    virtual std::unique_ptr<CTreeNodeRecord> CreateNodeRecord(const std::string& entry);
    virtual EXTCHKBOX* CreateExtChkBox(CTreeItemParts& parts);
    virtual EXTPUSH* CreateExtPush(CTreeItemParts& parts);
    virtual void SetOptItemName(const std::u16string& name);
    // Opens the dialog `name` over `parent` through a dialog command; IDOK, IDCANCEL, or 0 when
    // no dialog could be made.
    virtual INT_PTR OpenNodeDialog(const std::string& name, HWND parent);
    virtual void SetCstHandler(ICstHandler* handler);
    virtual CTreeViewSubClass& GetTreeViewSubClass();
    virtual void SetupContextMenu(HWND treeView);
    virtual DWORD GetPushButtonFlags(const std::string& feature, INT state, BYTE type);
    // The item's Sel read again from the model; true when it changed.
    virtual bool SyncSelection(OPTITEM& item);
    virtual void SetTabSubClass(std::unique_ptr<CTreeTabWindow> subclass);
    // The subclass of the page window `page`: a plain one unless the concrete tab makes its own.
    virtual std::unique_ptr<CTreeTabWindow> CreateTabSubClass(HWND page);

    ICstHandler* GetCstHandler() const { return m_handler; }
    const std::u16string& GetTabTitle() const { return m_tabTitle; }
    const std::u16string& GetOptItemName() const { return m_optItemName; }
    // The node of an item of this tab; null for none.
    static CTreeNodeRecord* NodeOf(const OPTITEM& item);

private:
    std::u16string LayoutText(const std::string& entry);
    std::string HelpTopic();
    bool ReadAction(const std::string& feature, const std::string* option, std::list<std::string>& action);

    std::vector<OPTITEM> m_items;
    std::vector<std::unique_ptr<CTreeItemParts>> m_parts;
    std::string m_rootEntry;
    std::u16string m_tabTitle;
    std::u16string m_callerName;
    std::u16string m_optItemName;
    ICstHandler* m_handler;
    CButtonSubClass m_button;
    CTreeViewSubClass m_treeView;
    std::unique_ptr<CTreeTabWindow> m_tabSubClass;
    DLGPAGE m_page{};
    COMPROPSHEETUI m_ui{};
};

// The callback of every tree page: the tab in UserData answers; 0 without one.
LONG TreeTabCallback(CPSUICBPARAM* param);

} // namespace Zqpf
