#pragma once
// CNodeItem: one node of a tree view, a layout entry of the tree-node kind shown by its feature's
// display name (or, without a feature, its own "Name" string), with the tree-node entries below it
// as children. A node whose feature the model lacks is dropped with everything below it, and so
// is a group node (no feature) without children.
//
// CTreeView: the tree-view control; its children are the top nodes. Without any it hides.

#include "ui/controls/base/CCtrlBase.h"

#include "platform/controls/commctrl.h"

#include <memory>
#include <string>
#include <vector>


namespace Zqpf {

class CNodeItem : public CCtrlBase
{
public:
    // `tag`: 0 for a node, 3 for the tree itself.
    CNodeItem(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, HWND tree, INT tag = 0);
    ~CNodeItem() override;

    // The name, and the children when the node has no feature or the model has it. False when the
    // node has neither a feature nor a child: the caller drops it.
    bool InitControl(CToolTip* toolTip) override;

    virtual void InsertItem(HTREEITEM parent);
    virtual void BuildChildren();
    virtual std::u16string GetNodeName();
    virtual void SetName(const std::u16string& name);
    virtual HWND GetTreeWindow();
    virtual void SetTreeWindow(HWND tree);
    virtual std::vector<std::unique_ptr<CNodeItem>>& GetChildren();
    virtual void DeleteChildren();
    virtual HTREEITEM GetItemHandle();

    const std::u16string& Name() const { return m_nodeName; }

protected:
    // Whether the layout entry names a feature.
    bool HasFeature();

    HTREEITEM m_item = nullptr;
    HWND m_tree;
    std::u16string m_nodeName;
    std::vector<std::unique_ptr<CNodeItem>> m_children;
};

class CTreeView : public CNodeItem
{
public:
    CTreeView(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CTreeView() override;

    // The nodes; false, hidden, without any.
    bool InitControl(CToolTip* toolTip) override;
    // The nodes into the control, at its root.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // Rebuilt when the state flags say something changed (the plain tree has none of its own).
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    BYTE GetStateFlags() override;
};

} // namespace Zqpf
