#pragma once
// A feature's option as a job's DEVMODE holds it, read by the settings model over the whole
// DEVMODE (its public part and the driver's bytes behind it). The page stamps and the PostScript
// watermark read the job's own paper and colour this way, not the model's current options.

#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/devmode.h"
#include "platform/errors.h"

#include <string>

namespace Zqpf {

// The option of `feature` in `devmode` into `option`; false (`option` unchanged) without a model
// or a DEVMODE, or when the model cannot read it.
inline bool ReadDevmodeOption(IDeviceModelMgr* model, DEVMODEW* devmode, const char* feature,
                              std::string& option)
{
    if (!model || !devmode) return false;
    const char* text = nullptr;
    if (model->GetOptionFromDevmode(devmode, DWORD(devmode->dmSize) + devmode->dmDriverExtra, feature,
                                    &text) != S_OK ||
        !text)
        return false;
    option = text;
    return true;
}

} // namespace Zqpf
