#include "framework/model/devmode/public_devmode_refresh.h"

#include "framework/settings/core_driver_kind.h"

namespace Zqpf {

bool RefreshPublicDevmode(IPublicDevmodeSteps& steps, LONG coreKind)
{
    bool ok = true;
    // Each step is taken on its own so that a failure never skips the ones after it.
    auto step = [&ok](bool succeeded) { ok = succeeded && ok; };
    switch (coreKind) {
    case kCoreDriverUnidrv:
        step(steps.SyncTrueTypeOption("TTOption"));
        step(steps.SyncInputBin("DefaultSource"));
        step(steps.UpdateICMFields());
        step(steps.UpdateColorFields());
        step(steps.UpdateZoomFields());
        step(steps.UpdatePaperSizeFields());
        return ok;
    case kCoreDriverPostScript:
        step(steps.UpdateCollateFields(nullptr, nullptr));
        step(steps.UpdatePaperSizeFieldsPS());
        return ok;
    default:
        return false;
    }
}

} // namespace Zqpf
