#pragma once
// The sample printer's settings model, built the way the Unidrv core builds it for the
// plug-ins, for the main job's listings.
//
// The sample printer is installed on the machine (when missing), opened, and a device model
// manager is built over it, its device description (through the description singleton), the
// Unidrv core's helper (the host's stand-in over the sample GPD) and a DEVMODE made of the
// public part, the core's part and the plug-in's part. The plug-in's part is the user's own
// default DEVMODE's when the spooler keeps one with a part of this model (so values set with
// --set show), else one with the description's defaults.

#include "framework/model/CDeviceModelMgr.h"

#include "host/printcore/CPrintCoreHelperUni.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace plvhost {

class CSampleSettingsModel
{
public:
    CSampleSettingsModel();
    ~CSampleSettingsModel();
    CSampleSettingsModel(const CSampleSettingsModel&) = delete;
    CSampleSettingsModel& operator=(const CSampleSettingsModel&) = delete;

    // Installs, opens and builds; false with the reason in *error (the printer cannot be
    // installed or opened, the GPD cannot be read, the manager cannot be built). The stored
    // settings are not loaded yet: the caller transfers them.
    bool Build(std::string* error);

    Zqpf::CDeviceModelMgr& Manager() { return *m_manager; }
    HANDLE Printer() const { return m_printer; }
    Zqpf::CDeviceDescription_PlugIn* Description() const { return m_description; }
    const std::string& GpdPath() const { return m_gpdPath; }

private:
    HANDLE m_printer = nullptr;
    std::string m_gpdPath;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> m_uni;
    std::vector<BYTE> m_devmode;
    Zqpf::CDeviceDescription_PlugIn* m_description = nullptr;
    std::unique_ptr<Zqpf::CDeviceModelMgr> m_manager;
};

} // namespace plvhost
