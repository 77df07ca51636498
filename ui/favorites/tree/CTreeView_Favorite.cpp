/*
 * Builds the settings tree for the selected favourite and decides which layout entries become
 * nodes. SyncFromFeature drives a rebuild: it saves the model's settings, writes the favourite's
 * values over them, has CFavNodeCreator make a branch for each accepted tab, and restores the
 * settings on leaving. Group nodes do the same one level down, with CollectEntries filtering the
 * layout and Adopt keeping the nodes whose InitControl succeeds. Labels and filters read the
 * shared model, so nodes must be made between the write and the restore. Marks set on value lines
 * travel upwards in InsertItem.
 */
#include "ui/favorites/tree/CTreeView_Favorite.h"

#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/display/session_seams.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/tree/favorite_nodes.h"

#include "framework/ddm/unit_value.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/job_monitor.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/jobheader/CJobMonitorClient.h"
#include "framework/model/cstif/CCstFeaturesInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <exception>
#include <set>

namespace Zqpf {

namespace {

// The first value of a feature's attribute; false when it cannot be read.
bool FirstAttribute(IDataMgr* data, const std::string& feature, const std::string& attribute, std::string& value)
{
    std::list<std::string> values;
    // An attribute that reads successfully but holds no values counts as unreadable too; on every
    // failure the caller's value is left as it was.
    if (!data || feature.empty() || FAILED(data->GetFeatureAttributeString(feature, attribute, values)) ||
        values.empty())
        return false;
    value = values.front();
    return true;
}

// A successful read is enough, even with an empty list, which is where this differs from
// FirstAttribute.
bool HasAttribute(IDataMgr* data, const std::string& feature, const std::string& attribute)
{
    std::list<std::string> values;
    return data && SUCCEEDED(data->GetFeatureAttributeString(feature, attribute, values));
}

// These kinds group other entries, so CollectEntries exempts them from its search for repeats: two
// of them may share a feature or a target and both stay.
bool AlwaysKept(INT kind)
{
    switch (kind) {
    case kFavLayoutNode:
    case kFavLayoutTree:
    case kFavLayoutMenu:
    case kFavLayoutTab:
    case kFavLayoutPropSheet:
    case kFavLayoutPropPage:
    case kFavLayoutDialog:
        return true;
    default:
        return false;
    }
}

// The layout's answers for a name it may not hold (an action's target the description lacks):
// the layout throws for such a name, which here counts as a failed read.
INT LayoutKindOf(IDataMgr* data, const std::string& name)
{
    try {
        return data->GetLayoutTypeID(name);
    } catch (const std::exception&) {
        // Callers take 0 as "not in the layout", so no real layout kind may have that value.
        return 0;
    }
}

// The keyword comes before the item's name here, the reverse of FirstAttribute. An exception gives
// an empty string, which CreateGenericNode treats as an attribute that is not set.
std::string LayoutAttributeOf(IDataMgr* data, const std::string& keyword, const std::string& name)
{
    std::string value;
    try {
        data->GetLayoutAttrID(value, keyword, name);
    } catch (const std::exception&) {
        value.clear();
    }
    return value;
}

bool IsPicture(INT kind)
{
    return kind == kFavLayoutBitmap || kind == kFavLayoutClickBitmap || kind == kFavLayoutIcon ||
           kind == kFavLayoutClickIcon;
}

} // namespace

// --- the group node ------------------------------------------------------------------------------

CNodeItem_Favorite::CNodeItem_Favorite(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                       HWND tree, CFavoriteDataCache* cache)
    : CNodeItem(owner, data, dialog, name, tree, 3), m_cache(cache), m_dataMgr(data),
      m_preConfig(MakePreConfig(data ? data->GetContext() : nullptr))
{
}

// Defined here and not in the header because the header only declares CPreConfigInfo, and the
// unique_ptr member needs the complete type to delete it.
CNodeItem_Favorite::~CNodeItem_Favorite() = default;

bool CNodeItem_Favorite::IsMarked()
{
    return m_marked;
}

void CNodeItem_Favorite::SetMarked(bool marked)
{
    m_marked = marked;
}

// Derived nodes call this first and pass the result to the cache and the model. A failed lookup
// clears whatever the model may have written to the string.
std::string CNodeItem_Favorite::OwnFeature()
{
    std::string feature;
    if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
    return feature;
}

std::u16string CNodeItem_Favorite::DisplayForm(const std::u16string& text)
{
    return RemoveMnemonic(GetOptionDisplayName(text));
}

bool CNodeItem_Favorite::LayoutString(const std::string& attribute, std::u16string& text)
{
    std::u16string libraries;
    UINT id = 0;
    text.clear();
    // The kind is checked first because the layout throws for a name it does not hold; this turns
    // such a name into a plain false before GetResource is reached.
    if (!m_data || LayoutKindOf(m_data, m_name) == 0) return false;
    return m_data->GetResource(m_name, attribute, libraries, id) && m_data->LoadString(libraries, id, text);
}

// Takes ownership either way. A node whose InitControl returns false is destroyed when this
// returns, together with the children it may already have built.
void CNodeItem_Favorite::Adopt(std::unique_ptr<CNodeItem> node)
{
    if (node && node->InitControl(nullptr)) m_children.push_back(std::move(node));
}

// Gathers the candidates first, then narrows them in passes: pictures and unstored features,
// repeats, the scaling entry, and finally features from the model's initial result. The passes
// work on a local list, so entries the caller already holds are neither filtered nor compared.
void CNodeItem_Favorite::CollectEntries(std::list<FavNodeEntry>& entries)
{
    if (!m_data) return;
    std::list<std::string> names;
    const INT ownKind = LayoutKindOf(m_data, m_name);
    if (ownKind == 0) return; // not an item of the layout: nothing below it
    const bool sheet = ownKind == kFavLayoutPropSheet;
    const bool listed = sheet ? m_data->EnumDescendants(m_name, names, false) : m_data->EnumLayout(m_name, names, true);
    if (!listed) return;
    std::list<FavNodeEntry> found;
    for (const std::string& name : names) {
        FavNodeEntry entry;
        entry.layoutName = name;
        if (!m_data->GetFeature(name, entry.featureName)) entry.featureName.clear();
        // Every descendant of a property sheet stands for itself as a target, so CreateGenericNode
        // makes a group of it even when a feature is bound to it. An open action found below
        // replaces this name.
        if (sheet) entry.dialogName = name;
        std::list<std::string> action;
        // The action is a list whose first value is the verb and whose second is the target:
        // "OpenMenu" followed by "MN_SelectWatermark" makes that menu the entry's dialogName.
        // Other verbs, or an empty target, leave dialogName unchanged.
        if (!entry.featureName.empty() &&
            SUCCEEDED(m_data->GetFeatureAttributeString(entry.featureName, "*Action:", action)) && action.size() >= 2 &&
            (action.front() == "OpenDialog" || action.front() == "OpenMenu") && !std::next(action.begin())->empty())
            entry.dialogName = *std::next(action.begin());
        // Called without the LayoutKindOf guard because the name has just come from the layout's
        // own enumeration.
        entry.kind = m_data->GetLayoutTypeID(name);
        found.push_back(std::move(entry));
    }
    // This pass must precede the search for repeats. Otherwise a picture bound to a feature could
    // claim that feature's name, and the real control after it would be dropped as a repeat. A
    // feature that is not stored survives here if its entry opens a dialog.
    found.remove_if([this](const FavNodeEntry& e) {
        return IsPicture(e.kind) || (!e.featureName.empty() && e.dialogName.empty() && !IsFeatureStored(e.featureName));
    });
    // The sets hold what earlier entries have claimed, so the first entry in layout order wins.
    // Empty names are never inserted, so entries without a feature do not count as repeats of each
    // other.
    std::set<std::string> features, dialogs;
    found.remove_if([&](const FavNodeEntry& e) {
        if (AlwaysKept(e.kind)) return false;
        if (features.count(e.featureName) || dialogs.count(e.dialogName)) return true;
        if (!e.featureName.empty()) features.insert(e.featureName);
        if (!e.dialogName.empty()) dialogs.insert(e.dialogName);
        return false;
    });
    const auto scaling = std::find_if(found.begin(), found.end(),
                                      [](const FavNodeEntry& e) { return e.featureName == "IndependentScaling"; });
    // Without a pre-configuration object the entry is dropped as well; it stays only when the
    // configuration says it is shown.
    if (scaling != found.end() && !(m_preConfig && m_preConfig->IsDisplayShown("IndependentScaling")))
        found.erase(scaling);
    CCstFeaturesInfo* hidden = nullptr;
    if (m_data->GetInitialResult(&hidden) && hidden) {
        std::set<std::string> handled;
        for (const CCstFeatureLevel& level : hidden->GetList()) handled.insert(level.feature);
        found.remove_if([&](const FavNodeEntry& e) { return handled.count(e.featureName) != 0; });
    }
    // Moves the list nodes over without copying them and appends after anything the caller already
    // collected.
    entries.splice(entries.end(), found);
}

// The checks run from the cheapest to the most specific: fixed names, then a keyword map of either
// printer language, then the data type. "SeparatorLocations" and "MixPageSize" need the fixed list
// because their lines are worked out from other features' values. A feature with neither a map nor
// a readable data type is not stored.
bool CNodeItem_Favorite::IsFeatureStored(const std::string& feature)
{
    if (feature == "SeparatorLocations" || feature == "MixPageSize" || feature == "Booklet" ||
        feature == "WarningDisplaying")
        return true;
    if (HasAttribute(m_data, feature, "*GPDKeywordMap:") || HasAttribute(m_data, feature, "*PPDKeywordMap:"))
        return true;
    std::string kind;
    return FirstAttribute(m_data, feature, "*OEMDataType:", kind) && kind != "NODATA" && kind != "TEMPORARY";
}

void CNodeItem_Favorite::BuildChildren()
{
    std::list<FavNodeEntry> entries;
    CollectEntries(entries);
    // The extra argument passed below is null, so a colour, font or special-pages entry comes out
    // as the heading, which then builds its own parts.
    CFavNodeCreator creator(m_owner, m_data, m_cache);
    for (const FavNodeEntry& entry : entries) Adopt(creator.CreateNode(GetDialogWindow(), entry, m_tree, nullptr));
}

std::u16string CNodeItem_Favorite::GetNodeName()
{
    std::u16string text;
    if (!LayoutString("FavoriteName", text) && !LayoutString("Name", text)) return {};
    return DisplayForm(text);
}

// The label is returned raw, before DisplayForm; ValueLine or NumberLabel applies that. A group
// node falls back on the layout's "Name" instead, because it has no feature to ask.
bool CNodeItem_Favorite::GetFavoriteLabel(const std::string& feature, std::u16string& text)
{
    if (LayoutString("FavoriteName", text)) return true;
    if (m_data && m_data->GetFeatureDisplayNameW(feature, text)) return true;
    text.clear();
    return false;
}

void CNodeItem_Favorite::InsertItem(HTREEITEM parent)
{
    // The base call comes first: it inserts the children, whose own InsertItem settles their
    // marks, and it sets m_item. Only then can this node look at its children, so a mark deep in
    // the tree climbs one level with each return. A tree item also cannot be expanded before it
    // has children.
    CNodeItem::InsertItem(parent);
    const bool childMarked = std::any_of(m_children.begin(), m_children.end(), [](const auto& child) {
        auto* favorite = dynamic_cast<CNodeItem_Favorite*>(child.get());
        return favorite && favorite->IsMarked();
    });
    if (!childMarked) return;
    if (m_tree && m_item) SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_item));
    SetMarked(true);
}

// Besides composing the text this marks the node, so it has to run before InsertItem of the parent
// looks at the marks. Label "Copies" and value "2" give "Copies : 2" for a default and "*Copies :
// 2" for a value of the favourite's own.
std::u16string CNodeItem_Favorite::ValueLine(bool usedDefault, const std::u16string& label,
                                             const std::u16string& value, bool cut)
{
    std::u16string head = usedDefault ? u"" : u"*";
    if (!usedDefault) SetMarked(true);
    head += DisplayForm(label);
    if (cut) head = RemoveNewLines(head);
    return head + u" : " + value;
}

std::u16string CNodeItem_Favorite::OptionName(const std::string& feature, const std::string& option)
{
    std::u16string name;
    if (!m_data || !m_data->GetOptionDisplayNameW(feature, option, name)) return {};
    return DisplayForm(name);
}

std::string CNodeItem_Favorite::FavoriteValue(const std::string& feature, bool& usedDefault)
{
    std::string value;
    // Preset to true so that without a cache the line counts as a default and stays unmarked.
    usedDefault = true;
    if (!m_cache || !m_cache->GetSettingValueUtf8(feature, value, usedDefault)) value.clear();
    return value;
}

std::string CNodeItem_Favorite::FeatureDefault(const std::string& feature)
{
    return m_cache ? WStringToUtf8(m_cache->Command().GetFeatureDefault(feature)) : std::string();
}

// Placeholders go first, then the bracketed spans: "Shift [%s - %s] mm" becomes "Shift [ - ] mm"
// and then "Shift  mm", with both outer spaces left in place.
std::u16string CNodeItem_Favorite::StripPlaceholders(const std::u16string& text)
{
    std::u16string out = text;
    // The search resumes at the position just erased, not after it, so both halves of "%s%s" are
    // found.
    for (size_t at = out.find(u"%s"); at != std::u16string::npos; at = out.find(u"%s", at)) out.erase(at, 2);
    // A span runs from a "[" to the first "]" after it; a "]" before any "[" stays.
    for (size_t at = out.find(u'['); at != std::u16string::npos; at = out.find(u'[', at)) {
        const size_t close = out.find(u']', at);
        if (close == std::u16string::npos) {
            // A "[" that is never closed stays in the text; stepping past it keeps the loop from
            // finding the same one forever.
            ++at;
            continue;
        }
        out.erase(at, close - at + 1);
    }
    return out;
}

// The units come from the model, so during a rebuild they are the favourite's if it sets them.
// With digits 1, inches get two fraction digits and millimetres one. Callers catch
// std::invalid_argument around this call and then show no number.
bool CNodeItem_Favorite::FormatLengthByUnits(int digits, const CUnitValue& value, std::u16string& text)
{
    text.clear();
    std::string units;
    if (!m_data || FAILED(m_data->GetOptionString("Units", units))) return false;
    WCHAR out[kUnitTextSize] = {};
    if (units == "Inches") FormatUnitValue(value, out, digits + 1, kUnitInches);
    else if (units == "Millimeter") FormatUnitValue(value, out, digits, kUnitMillimetres);
    else return false;
    text = out;
    return true;
}

bool CNodeItem_Favorite::IsEncryptedFeature(const std::string& feature)
{
    std::string security;
    return FirstAttribute(m_data, feature, "*Security:", security) && security == "Encrypt";
}

// --- the creator ---------------------------------------------------------------------------------

CFavNodeCreator::CFavNodeCreator(CSystemUIInfo* owner, IDataMgr* data, CFavoriteDataCache* cache)
    : m_owner(owner), m_data(data), m_cache(cache)
{
}

CFavNodeCreator::~CFavNodeCreator() = default;

bool CFavNodeCreator::IsJobMonitorAvailable()
{
    // Through the component's own loader: it finds the library where the system registered it.
    CJobMonitorClient client;
    const HANDLE handle = JobMonitorInitialize(0);
    JobMonitorUninitialize(handle);
    client.Close();
    // The handle has been given back by now; only its value is compared, to tell whether the
    // initialisation worked.
    return handle != nullptr;
}

std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateNode(HWND dialog, const FavNodeEntry& entry, HWND tree,
                                                                const void* extra)
{
    // The filters run before either factory, so a rejected entry never reaches a node constructor.
    // What passes is offered to CreateSpecialNode first, and the generic node is made only when
    // that returns null.
    const std::string& d = entry.dialogName;
    const std::string& l = entry.layoutName;
    if (d == "DLG_D018_SaveSetting" || d == "DLG_D019_LoadSetting" || d == "DLG_D048_EditSetting" ||
        d == "DLG_D058_SaveSetting" || l == "CMB_T003_SelectFavoriteName" || l == "TXT_T016_OutputBin")
        return nullptr;
    if (d == "MN_SelectWatermark" || l == "ND_T014_OpenEditWatermark") {
        std::string watermark;
        // The watermark entries depend on the model's current watermark name, which during a
        // rebuild is the favourite's. An empty or unreadable name drops them.
        if (!m_data || FAILED(m_data->GetOptionString("wmName", watermark)) || watermark.empty()) return nullptr;
    }
    // The component is probed last, so the cost of initialising it is paid only for this one
    // entry.
    if (l == "ND_T007_UseDocumentMonitor_Favorite" && entry.featureName == "UseDocumentMonitor" &&
        !IsJobMonitorAvailable())
        return nullptr;
    if (l == "ND_T007_CheckBufferSize_Favorite" && entry.featureName == "CheckBufferSize" && IsVistaOrLater())
        return nullptr;
    if (l == "LST_T017_DualColorHue" || l == "RBN_T017_DualColorMode" || l == "CMB_T011_DualColorHue" ||
        l == "RBN_T011_DualColorMode")
        return nullptr;
    if (auto node = CreateSpecialNode(dialog, entry, tree, extra)) return node;
    return CreateGenericNode(dialog, entry, tree);
}

std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateSpecialNode(HWND dialog, const FavNodeEntry& entry,
                                                                       HWND tree, const void* extra)
{
    return MakeFavoriteValueNode(m_owner, m_data, m_cache, dialog, entry, tree, extra);
}

// A target wins over a feature: an entry that has both becomes a group for the target and gets no
// value line of its own.
std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateGenericNode(HWND dialog, const FavNodeEntry& entry,
                                                                       HWND tree)
{
    if (!entry.dialogName.empty()) {
        if (!m_data) return nullptr;
        // A dialog may name another layout item through this attribute. The group is then built
        // under that item, so its label and its entries come from there and not from the dialog.
        const std::string id = LayoutAttributeOf(m_data, "*FavoriteID:", entry.dialogName);
        const std::string& group = id.empty() ? entry.dialogName : id;
        // A target the layout does not hold has nothing to show.
        if (LayoutKindOf(m_data, group) == 0) return nullptr;
        return std::make_unique<CNodeItem_Favorite>(m_owner, m_data, dialog, group, tree, m_cache);
    }
    if (entry.featureName.empty())
        return std::make_unique<CNodeItem_Favorite>(m_owner, m_data, dialog, entry.layoutName, tree, m_cache);
    return MakeFavoriteInputNode(m_owner, m_data, m_cache, dialog, entry, tree);
}

// --- the tree ------------------------------------------------------------------------------------

CTreeView_Favorite::CTreeView_Favorite(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                       void* controlContext)
    : CTreeView(owner, data, dialog, name), m_cache(static_cast<CFavoriteDataCache*>(controlContext))
{
}

CTreeView_Favorite::~CTreeView_Favorite() = default;

void CTreeView_Favorite::BuildChildren()
{
    std::list<std::string> tabs;
    if (!m_data || !m_data->EnumTabs("DOCPROP", tabs)) return;
    CFavNodeCreator creator(m_owner, m_data, m_cache);
    for (const std::string& tab : tabs) {
        // Only the kind and the target are filled in. With no layout name and no feature, a tab
        // becomes a plain group, except the special-pages tab, which the special factory
        // recognises by its target.
        FavNodeEntry entry;
        entry.kind = kFavLayoutTab;
        entry.dialogName = tab;
        std::unique_ptr<CNodeItem> node = creator.CreateNode(GetDialogWindow(), entry, m_tree, nullptr);
        if (node && node->InitControl(nullptr)) m_children.push_back(std::move(node));
    }
}

// Asking changes the answer: with "A" shown and "B" selected the first call stores "B" and returns
// 1, and the next returns 0. Entries are compared by name alone. With no entry, or one with an
// empty name, the result is 1 each time.
BYTE CTreeView_Favorite::GetStateFlags()
{
    const CFavoriteEntry* current = m_cache ? m_cache->CurrentEntry() : nullptr;
    const std::u16string name = current ? current->name : std::u16string();
    if (current && !m_shownName.empty() && m_shownName == name) return 0;
    m_shownName = name;
    return 1;
}

LRESULT CTreeView_Favorite::SyncFromFeature(CMsgInfo& message)
{
    // GetStateFlags has recorded the new name by the time it returns, so it must be called exactly
    // once per synchronisation.
    if (GetStateFlags() == 0) return 0;
    const HWND window = GetControlWindow();
    if (!m_cache || !m_cache->CurrentEntry()) {
        // No favourite to show: nothing of the model is touched.
        DeleteChildren();
        if (window) SendMessageW(window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        ApplyDisplayState(kDisplayHidden, nullptr);
        return 0;
    }
    CUICmd_SettingsBackup backup(m_data);
    // The backup must be complete before the first SetOptionW below, or it would pick up the
    // favourite's values instead of the user's.
    backup.Execute();
    // The user's settings come back however the build ends, a throwing layout query included.
    struct CRestore
    {
        // The backup is declared before the guard and so destroyed after it, which keeps this
        // reference valid in the destructor.
        CUICmd_SettingsBackup& backup;
        ~CRestore()
        {
            backup.Restore();
            backup.Free();
        }
    } restore{backup};
    for (const std::string& feature : m_cache->Command().GetFeatureList()) {
        std::u16string value;
        bool usedDefault = true;
        // A feature the cache gives no value for is not written and keeps the user's current
        // setting during the build.
        if (m_cache->GetSettingValue(feature, value, usedDefault)) m_data->SetOptionW(feature, value);
    }
    // BuildChildren appends to m_children, so the old nodes and their items in the control have to
    // go first.
    DeleteChildren();
    if (window) SendMessageW(window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    BuildChildren();
    // Hidden without a node, shown again with one.
    UpdateDisplayState(nullptr);
    // The base version is named explicitly, because this class's own override would lead back into
    // SyncFromFeature. It runs while the guard is still alive, so it too sees the favourite's
    // values.
    CTreeView::RefreshBeforeFocus(message);
    if (window) {
        const LRESULT root = SendMessageW(window, TVM_GETNEXTITEM, TVGN_ROOT, 0);
        // This scrolls the first item to the top without selecting it, so a tree with expanded
        // branches still opens at its beginning.
        if (root) SendMessageW(window, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, root);
    }
    return 0;
}

// Depends on m_children, so the display state has to be updated after BuildChildren, as
// SyncFromFeature does.
INT CTreeView_Favorite::GetDisplayState()
{
    return m_children.empty() ? kDisplayHidden : kDisplayNormal;
}

LRESULT CTreeView_Favorite::RefreshBeforeFocus(CMsgInfo& message)
{
    UpdateText();
    return SyncFromFeature(message);
}

std::u16string CTreeView_Favorite::GetDisplayText()
{
    std::u16string libraries, text, suffix;
    UINT id = 0;
    if (m_data && m_data->GetResource(m_name, "Name", libraries, id) && m_data->LoadString(libraries, id, text))
        text = GetOptionDisplayName(text);
    else
        text.clear();
    // The suffix is loaded from the same libraries that GetResource returned for the name, with
    // the tag as its string id.
    if (GetTag() != 0 && m_data && m_data->LoadString(libraries, static_cast<UINT>(GetTag()), suffix)) text += suffix;
    SetText(text);
    return GetText();
}

} // namespace Zqpf
