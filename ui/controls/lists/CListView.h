#pragma once
// CListView: the base of the list-view controls, which their leaves fill. Clicks, double clicks
// and item changes are taken (1); its state flags say whether the feature's value changed (bit 0)
// and whether its display state did (bit 1).

#include "ui/controls/base/CCtrlBase.h"

namespace Zqpf {

class CListView : public CCtrlBase
{
public:
    CListView(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CListView() override;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    LRESULT OnClick(CMsgInfo& message) override;
    LRESULT OnDoubleClick(CMsgInfo& message) override;
    LRESULT OnItemChanged(CMsgInfo& message) override;
    BYTE GetStateFlags() override;
};

} // namespace Zqpf
