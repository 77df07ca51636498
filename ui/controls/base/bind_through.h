#pragma once
// The binding of a control through a constraint handler of its own: a feature control whose
// rules differ from the model's wraps the data manager's handler and binds its feature anew
// through the wrapper, after its family's own binding. The control keeps the handler for as long
// as the display information that asks it (its destructor lets the information go first).

#include "ui/controls/info/CDspInfo.h"

#include "framework/model/manager/IDataMgr.h"

#include <memory>
#include <string>

namespace Zqpf {

// The control's feature bound anew through a new `Handler` kept in `handler`, replacing the
// display information of the base binding (whose answer is `bound`).
template <typename Handler, typename Control>
bool BindThroughHandler(Control& control, IDataMgr* data, std::unique_ptr<Handler>& handler, bool bound)
{
    if (!bound || !data) return bound;
    std::string feature;
    if (!data->GetFeature(control.GetName(), feature)) return bound;
    handler = std::make_unique<Handler>(data->GetCstHandler(), data);
    control.SetAttachedObject(CDspInfo::Create(data, feature, handler.get()));
    return true;
}

} // namespace Zqpf
