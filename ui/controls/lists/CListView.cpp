/*
 * Gives list-view controls their default behaviour: click and item handlers that do nothing but
 * return 1, and state flags read from the attached object.
 */
#include "ui/controls/lists/CListView.h"

#include "ui/controls/info/CDspInfo.h"

namespace Zqpf {

CListView::CListView(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 0)
{
}

CListView::~CListView() = default;

LRESULT CListView::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

LRESULT CListView::OnClick(CMsgInfo&)
{
    return 1;
}

LRESULT CListView::OnDoubleClick(CMsgInfo&)
{
    return 1;
}

LRESULT CListView::OnItemChanged(CMsgInfo&)
{
    return 1;
}

BYTE CListView::GetStateFlags()
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    BYTE flags = 0;
    // Two separate tests, so that a changed value does not keep the display state from being
    // updated.
    if (info->ReloadValue()) flags |= kFlagRebound;
    if (info->UpdateState()) flags |= kFlagStateChanged;
    return flags;
}

} // namespace Zqpf
