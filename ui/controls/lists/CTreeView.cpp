/*
 * Builds a tree of nodes from the layout and copies it into a tree-view control. The two steps are
 * separate: InitControl and BuildChildren make the node objects recursively and drop the unwanted
 * ones, then RefreshBeforeFocus has each top node insert itself and its children. Each node owns
 * its children and keeps the handle of its item in the control. The tree control is itself a node,
 * the root, but has no item of its own.
 */
#include "ui/controls/lists/CTreeView.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/window.h"

#include <list>

namespace Zqpf {

namespace {

// The layout kind of a tree node.
constexpr INT kLayoutTreeNode = 30;

} // namespace

CNodeItem::CNodeItem(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, HWND tree,
                     INT tag)
    : CCtrlBase(owner, data, dialog, name, tag), m_tree(tree)
{
}

CNodeItem::~CNodeItem() = default;

bool CNodeItem::HasFeature()
{
    std::string feature;
    return m_data && m_data->GetFeature(m_name, feature) && !feature.empty();
}

// The return value tells BuildChildren whether to keep the node. A node with an available feature
// stays even without children; one without a feature needs at least one child that was kept.
bool CNodeItem::InitControl(CToolTip*)
{
    m_nodeName = GetNodeName();
    const bool feature = HasFeature();
    if (!feature || IsFeatureAvailable()) BuildChildren();
    // A feature the model lacks takes its subtree with it.
    if (feature && !IsFeatureAvailable()) {
        DeleteChildren();
        return false;
    }
    return feature || !m_children.empty();
}

void CNodeItem::InsertItem(HTREEITEM parent)
{
    if (!m_tree) return;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = m_nodeName.data();
    insert.item.cchTextMax = static_cast<int>(m_nodeName.size());
    // The new handle is stored before the children go in, because they need it as their parent.
    m_item = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    for (const auto& child : m_children) child->InsertItem(m_item);
}

// Adds to m_children without emptying it, so a rebuild has to call DeleteChildren first, as
// SyncFromFeature does.
void CNodeItem::BuildChildren()
{
    std::list<std::string> names;
    if (!m_data || !m_data->EnumLayout(m_name, names, true)) return;
    for (const std::string& name : names) {
        if (m_data->GetLayoutTypeID(name) != kLayoutTreeNode) continue;
        auto child = std::make_unique<CNodeItem>(m_owner, m_data, m_dialog, name, m_tree);
        // InitControl builds the child's own subtree, so the recursion runs here. A refused child
        // is destroyed with everything below it when the pointer goes out of scope.
        if (child->InitControl(nullptr)) m_children.push_back(std::move(child));
    }
}

// A failed lookup gives an empty name; it does not drop the node.
std::u16string CNodeItem::GetNodeName()
{
    std::u16string text;
    if (!m_data) return text;
    std::string feature;
    if (m_data->GetFeature(m_name, feature) && !feature.empty()) {
        if (!m_data->GetFeatureDisplayNameW(feature, text)) return {};
    } else {
        std::u16string libraries;
        UINT id = 0;
        if (!m_data->GetResource(m_name, "Name", libraries, id) || !m_data->LoadString(libraries, id, text)) return {};
    }
    // A tree item has no use for an access key mark, so "&Staple" is shown as "Staple".
    return RemoveMnemonic(GetOptionDisplayName(text));
}

void CNodeItem::SetName(const std::u16string& name)
{
    m_nodeName = name;
}

HWND CNodeItem::GetTreeWindow()
{
    return m_tree;
}

void CNodeItem::SetTreeWindow(HWND tree)
{
    m_tree = tree;
}

std::vector<std::unique_ptr<CNodeItem>>& CNodeItem::GetChildren()
{
    return m_children;
}

void CNodeItem::DeleteChildren()
{
    m_children.clear();
}

HTREEITEM CNodeItem::GetItemHandle()
{
    return m_item;
}

CTreeView::CTreeView(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CNodeItem(owner, data, dialog, name, nullptr, 3)
{
    SetTreeWindow(GetControlWindow());
}

CTreeView::~CTreeView() = default;

bool CTreeView::InitControl(CToolTip* toolTip)
{
    // Set before BuildChildren, because each node takes over the window handle when it is
    // constructed.
    SetTreeWindow(GetControlWindow());
    if (HasFeature() && toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    BuildChildren();
    if (m_children.empty()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

// Appends at the root without clearing the control, so calling it again on a filled tree would
// show the nodes twice.
LRESULT CTreeView::RefreshBeforeFocus(CMsgInfo&)
{
    for (const auto& child : m_children) child->InsertItem(TVI_ROOT);
    return 0;
}

LRESULT CTreeView::SyncFromFeature(CMsgInfo& message)
{
    if (GetStateFlags() == 0) return 0;
    DeleteChildren();
    // Deleting TVI_ROOT removes all items at once. The handles kept in the old nodes end with
    // them, which is why the nodes are dropped and built anew as well.
    if (GetControlWindow()) SendMessageW(GetControlWindow(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    BuildChildren();
    if (m_children.empty()) ApplyDisplayState(kDisplayHidden, nullptr);
    return RefreshBeforeFocus(message);
}

// With 0 SyncFromFeature returns at once; a derived tree has to override this to be rebuilt.
BYTE CTreeView::GetStateFlags()
{
    return 0;
}

} // namespace Zqpf
