#pragma once
// The settings tree of the favourites edit dialog ("TV_D048_FavoriteTreeView"): what the
// favourite selected in the dialog's working copy holds, one branch per tab of the document
// sheet, below each the controls, dialogs and menus of its layout, and one line
// "label : value" per feature with the favourite's own value. A line whose value the
// favourite sets itself begins with "*", and every branch above it is expanded.
//
// CTreeView_Favorite rebuilds the tree when another favourite is selected. While it does, the
// model holds the favourite's values (so that the layout's filters and the texts that read the
// model see them); the user's settings are put back on every way out.
//
// CFavNodeCreator decides, for one layout entry below a node, whether it becomes a node and of
// which class; CNodeItem_Favorite is a group node, its subclasses (favorite_nodes.h) the value
// lines.
//
// One UI thread, that of the edit dialog.

#include "ui/controls/lists/CTreeView.h"

#include <list>
#include <memory>
#include <string>

namespace Zqpf {

class CFavoriteDataCache;
class CPreConfigInfo;
struct CUnitValue;

// Layout kinds the tree tells apart.
inline constexpr INT kFavLayoutTab = 1;
inline constexpr INT kFavLayoutDialog = 2;
inline constexpr INT kFavLayoutPropSheet = 3;
inline constexpr INT kFavLayoutPropPage = 4;
inline constexpr INT kFavLayoutBitmap = 20;
inline constexpr INT kFavLayoutClickBitmap = 21;
inline constexpr INT kFavLayoutIcon = 22;
inline constexpr INT kFavLayoutClickIcon = 23;
inline constexpr INT kFavLayoutMenu = 26;
inline constexpr INT kFavLayoutTree = 29;
inline constexpr INT kFavLayoutNode = 30;

// One layout entry that may become a node.
struct FavNodeEntry
{
    INT kind = 0;
    std::string layoutName;
    // The feature bound to the entry; empty for none.
    std::string featureName;
    // The layout item the entry opens or stands for; empty for none.
    std::string dialogName;
};

class CNodeItem_Favorite : public CNodeItem
{
public:
    CNodeItem_Favorite(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, HWND tree,
                       CFavoriteDataCache* cache);
    ~CNodeItem_Favorite() override;

    // Inserts the node and its subtree; expanded, and marked itself, when a child is marked.
    void InsertItem(HTREEITEM parent) override;
    // The nodes of the entries below this one (CollectEntries), each the creator accepts and
    // InitControl keeps.
    void BuildChildren() override;
    // A group's label: the entry's "FavoriteName", else its "Name"; no value, no mark.
    std::u16string GetNodeName() override;

    virtual bool IsMarked();
    virtual void SetMarked(bool marked);
    // The entries below this node's layout entry: below a property sheet every descendant,
    // else the children; pictures, unstored features, repeats, an unshown "IndependentScaling"
    // and the constraint handler's own features dropped.
    virtual void CollectEntries(std::list<FavNodeEntry>& entries);

    // The label of a value line: the entry's "FavoriteName", else the feature's display name;
    // false, `text` empty, when neither can be had.
    bool GetFavoriteLabel(const std::string& feature, std::u16string& text);
    // Whether the favourites keep the feature's value.
    bool IsFeatureStored(const std::string& feature);
    // The text without "%s" and without every "[...]" span; a "]" before its "[" ends nothing.
    static std::u16string StripPlaceholders(const std::u16string& text);
    // The length in the units of "Units" ("Inches" with one fraction digit more than
    // `digits`, "Millimeter" with `digits`); false, `text` empty, for any other units.
    bool FormatLengthByUnits(int digits, const CUnitValue& value, std::u16string& text);
    // The feature's "*Security:" is "Encrypt".
    bool IsEncryptedFeature(const std::string& feature);

    CFavoriteDataCache* Cache() const { return m_cache; }
    CPreConfigInfo* PreConfig() const { return m_preConfig.get(); }

protected:
    // `text` through the variant of this layout entry, without its mnemonic.
    std::u16string DisplayForm(const std::u16string& text);
    // The feature bound to this node's layout entry; empty for none.
    std::string OwnFeature();
    // The resource string `attribute` of this node's layout entry; false when it has none.
    bool LayoutString(const std::string& attribute, std::u16string& text);
    // Appends the node when its InitControl keeps it.
    void Adopt(std::unique_ptr<CNodeItem> node);
    // A value line: "*" (and the node marked) when the favourite holds its own value, the label
    // in display form (with `cut`, on one line), " : " and the value.
    std::u16string ValueLine(bool usedDefault, const std::u16string& label, const std::u16string& value, bool cut);
    // The display form of an option's display name; empty when it has none.
    std::u16string OptionName(const std::string& feature, const std::string& option);
    // The favourite's value as UTF-8 (empty when there is none), `usedDefault` as the cache sets it.
    std::string FavoriteValue(const std::string& feature, bool& usedDefault);
    // The feature's default as the favourites command gives it, in UTF-8.
    std::string FeatureDefault(const std::string& feature);

    CFavoriteDataCache* m_cache;
    IDataMgr* m_dataMgr;
    bool m_marked = false;
    std::unique_ptr<CPreConfigInfo> m_preConfig;
};

class CFavNodeCreator
{
public:
    CFavNodeCreator(CSystemUIInfo* owner, IDataMgr* data, CFavoriteDataCache* cache);
    virtual ~CFavNodeCreator();

    // A new node for the entry, or null when the entry is filtered out. `extra`: the component
    // (INT) of a colour or font part, the element (CSPElement) of a special-pages element node,
    // else null.
    virtual std::unique_ptr<CNodeItem_Favorite> CreateNode(HWND dialog, const FavNodeEntry& entry, HWND tree,
                                                           const void* extra);
    // The node of a feature, layout item or dialog that has a class of its own; null for none.
    virtual std::unique_ptr<CNodeItem_Favorite> CreateSpecialNode(HWND dialog, const FavNodeEntry& entry,
                                                                  HWND tree, const void* extra);
    // A group for an entry that opens a dialog or has no feature, else the node of the feature's
    // input type.
    virtual std::unique_ptr<CNodeItem_Favorite> CreateGenericNode(HWND dialog, const FavNodeEntry& entry,
                                                                  HWND tree);

private:
    // Whether the optional job-monitor component can be loaded.
    static bool IsJobMonitorAvailable();

    CSystemUIInfo* m_owner;
    IDataMgr* m_data;
    CFavoriteDataCache* m_cache;
};

class CTreeView_Favorite : public CTreeView
{
public:
    // `controlContext`: the edit dialog's CFavoriteDataCache (not owned), or null.
    CTreeView_Favorite(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                       void* controlContext);
    ~CTreeView_Favorite() override;

    // The text, then SyncFromFeature.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // Rebuilds the tree when another favourite is selected: the favourite's values in the model
    // while the nodes are made, the user's settings back afterwards on every path. With no
    // favourite selected the tree is emptied and hidden, and the model is not touched.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // Whether the selected favourite is another than the one shown (which it then becomes).
    BYTE GetStateFlags() override;
    // The entry's "Name", with the string of the tag after it.
    std::u16string GetDisplayText() override;
    // One node per tab of the document sheet.
    void BuildChildren() override;
    // Shown while it holds a node, hidden without: the tree has no feature of its own, which
    // would hide it.
    INT GetDisplayState() override;

    // The display's control context; not owned.
    void* ControlContext() const { return m_cache; }
    const std::u16string& ShownName() const { return m_shownName; }

protected:
    CFavoriteDataCache* m_cache;
    std::u16string m_shownName;
};

} // namespace Zqpf
