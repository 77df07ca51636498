/*
 * Gives the base handler a model built over its own copy of the printer's default DEVMODE. The
 * base starts with the creator's manager, and SetManager replaces it as the very last step, so
 * each early return leaves the creator's manager in place.
 */
#include "framework/model/devcaps/CDevCaps_HandlerForDevice.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <cstring>

namespace Zqpf {

namespace {

// The transfer kind that loads the printer's own stored settings.
constexpr INT kPrinterSettings = 0;

} // namespace

CDevCaps_HandlerForDevice::CDevCaps_HandlerForDevice(IDeviceModelMgr* manager, BYTE postScriptCore,
                                                     HANDLE printer)
    : CDevCaps_Handler(manager, postScriptCore, printer, 1)
{
    if (!manager) return;
    CPrinterInfo info(printer, 8);
    if (!info.Update() || !info.GetInfo8() || !info.GetInfo8()->pDevMode) return;
    const DEVMODEW* dm = info.GetInfo8()->pDevMode;
    // The driver's private bytes follow the dmSize bytes of the public part, so both are copied as
    // one block.
    const size_t whole = size_t(dm->dmSize) + dm->dmDriverExtra;
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(dm), reinterpret_cast<const BYTE*>(dm) + whole);
    auto* devmode = reinterpret_cast<DEVMODEW*>(copy.data());
    BYTE* part = GetPluginPrivatePart(devmode, DWORD(copy.size()),
                                      postScriptCore ? kCoreDriverPostScript : kCoreDriverUnidrv);
    if (!part) return;

    auto model = std::make_unique<CDeviceModelMgr>();
    model->SetContext(manager->GetContext());
    model->SetPlugInParameter(part);
    model->SetPublicData(devmode);
    if (auto* creator = dynamic_cast<CDeviceModelMgr*>(manager)) {
        if (postScriptCore)
            model->SetCoreHelperPS(creator->GetCoreHelperPS());
        else
            model->SetCoreHelperUni(creator->GetCoreHelperUni());
    }
    model->SetPlugInDescription(manager->GetPlugInDescription());
    if (model->Initialize(1, 0, 0) != S_OK) return;
    model->TransferSettings(printer, kPrinterSettings, false, false);
    // Copied after the load, so the creator's flag values replace whatever the stored settings
    // hold.
    for (const char* flag : kChangeFlags) {
        std::string option;
        if (manager->GetOptionString(flag, option) == S_OK) (void)model->SetOptionString(flag, option);
    }
    // Moving the vector keeps its buffer, so the pointers already given to the model stay valid.
    // As m_devmode is declared before m_model, it also outlives the model.
    m_devmode = std::move(copy);
    m_model = std::move(model);
    SetManager(m_model.get());
}

CDevCaps_HandlerForDevice::~CDevCaps_HandlerForDevice() = default;

} // namespace Zqpf
