#pragma once
// CDevCaps_HandlerForDevice: the capability handler that answers from the printer's own
// default settings rather than from an application's.

#include "framework/model/devcaps/CDevCaps_Handler.h"

#include <memory>
#include <vector>

namespace Zqpf {

class CDeviceModelMgr;

// Made by the printer events (upgrade, initialise) and by the printer-properties sheet. It reads
// the printer's default DEVMODE (printer information level 8), keeps a copy of it (the public
// part, the core driver's part and the plug-in's part) and builds a device model manager of
// its own over that copy: the creator's printer, the plug-in's part (GetPluginPrivatePart), the
// copy as the public DEVMODE, the creator's core helper and description, Initialize(1), and the
// printer's stored settings loaded (transfer kind 0); the four change flags are copied from the
// creator's model. When the default DEVMODE cannot be read, holds no plug-in part, or the model
// cannot be built, the handler answers through the creator's manager and owns no model. Its
// cache always stamps the printer copies.
class CDevCaps_HandlerForDevice : public CDevCaps_Handler
{
public:
    CDevCaps_HandlerForDevice(IDeviceModelMgr* manager, BYTE postScriptCore, HANDLE printer);
    ~CDevCaps_HandlerForDevice() override;

    // The handler's own model, or null when it answers through the creator's.
    CDeviceModelMgr* GetOwnModel() const { return m_model.get(); }

private:
    std::vector<BYTE> m_devmode;
    std::unique_ptr<CDeviceModelMgr> m_model;
};

} // namespace Zqpf
