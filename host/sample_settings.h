#pragma once
// The sample printer's settings model as the main job binds it: the way the Unidrv core binds
// the plug-ins' model for the user's printing preferences.
//
// Open installs the sample printer (EnsureSamplePrinter, sample_printer.h), opens it, opens the core's helper
// (the host's stand-in over the sample GPD) and builds the DEVMODE the core owns: the public part, the core's
// part and the plug-in's part. The plug-in's part is the user's own default DEVMODE's when the spooler keeps
// one with a part of this model (so values set with --set show), else one with the
// description's defaults. The device model manager is then built over the printer, its
// description, the helper and that DEVMODE, and the stored settings are loaded as for the
// user's printing preferences.

#include "framework/model/manager/CDeviceModelMgr.h"

#include "host/printcore/CPrintCoreHelperUni.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
class CPrinterDriverSettings;
} // namespace Zqpf

namespace plvhost {

// The settings of `manager`'s plug-in model, or null when it has none.
Zqpf::CPrinterDriverSettings* PlugInSettings(Zqpf::CDeviceModelMgr& manager);

class CSampleSettings
{
public:
    CSampleSettings() = default;
    CSampleSettings(const CSampleSettings&) = delete;
    CSampleSettings& operator=(const CSampleSettings&) = delete;
    // Deletes the manager first, then closes the printer.
    ~CSampleSettings();

    // See above. `administer`: open the printer with every right (the printer's own data can
    // then be written); a user who may not gets the use right only (IsAdministering false).
    // False when the printer cannot be installed (reported on standard error, *error empty),
    // or with the reason in *error when it cannot be opened, the GPD cannot be read or the
    // manager cannot be built. `manager`, when given, is the manager to bind (the
    // settings-interface kind, for instance); a plain CDeviceModelMgr otherwise.
    bool Open(bool administer, std::string* error, std::unique_ptr<Zqpf::CDeviceModelMgr> manager = nullptr);

    HANDLE Printer() const { return m_printer; }
    bool IsAdministering() const { return m_administering; }
    Zqpf::CDeviceModelMgr& Manager() { return *m_manager; }
    // The printer's description (the description singleton's; null when it cannot be loaded).
    Zqpf::CDeviceDescription_PlugIn* Description() const { return m_description; }
    // The GPD the Unidrv core reads, as messages name it: its path in the installed driver folder.
    const std::string& GpdPath() const { return m_gpdPath; }
    // The whole DEVMODE the manager works on (public part, core part, plug-in part).
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(m_devmode.data()); }
    DWORD DevmodeSize() const { return static_cast<DWORD>(m_devmode.size()); }

private:
    HANDLE m_printer = nullptr;
    bool m_administering = false;
    std::string m_gpdPath;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> m_uni;
    std::vector<BYTE> m_devmode;
    Zqpf::CDeviceDescription_PlugIn* m_description = nullptr;
    std::unique_ptr<Zqpf::CDeviceModelMgr> m_manager;
};

} // namespace plvhost
