#pragma once
// The rendering plug-in's shared object as the Unidrv core loads it in the rendering process: by
// path (the build's plvrend.so, or the setting "RenderModule", PLV_RENDERMODULE), its entry
// points checked, its plug-in object made through its class factory. The object is given the
// core's interfaces (the Unidrv core's helper over the printer's GPD, and a driver interface
// whose DrvWriteSpoolBuf writes into the byte sink of the device) and asked for its hook table.
//
// Each printer DC gets a device of its own: the job's DEVMODE as the core makes it (the public
// part and the core's part of the DC's DEVMODE, or the core's default of both when the DC has
// none, the plug-in's part sized and defaulted by the
// plug-in, then the DC's own part merged into it), the device object, the plug-in's PDEV and the
// surface the DC draws on. The calls, in the core's order:
//   Load:    PublishDriverInterface, EnableDriver;
//   Enable:  GetPDEVAdjustment (margins, then offsets), EnablePDEV, then DriverDMS with the PDEV,
//            whose hook bits (the transparency hooks follow the PDEV's settings) the surface claims;
//   Reset:   a new device as above, ResetPDEV from the old one to it, DisablePDEV of the old;
//   Disable: DisablePDEV;
//   ~:       DisableDriver, the object released.
// The module stays loaded for the life of the process, as the core keeps a rendering module
// once it was loaded: what it keeps process-wide (the printer's description) stays with it.
//
// Errors are reported on standard error with their reason. Devices may be enabled and used from
// several threads at once (one is made at a time: the plug-in object does not serialise its
// DEVMODE calls, and its surface-size cache is that of the PDEV being enabled); Load and the
// destructor run alone.

#include "host/graphics_engine.h"

#include "platform/com_ptr.h"
#include "platform/gdi/print_core.h"
#include "platform/module.h"
#include "platform/objbase.h"
#include "platform/printoem_uni.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plvcore {
class CPrintCoreHelperUni;
}

namespace plvhost {

class CRenderPlugIn
{
public:
    // Where the plug-in's spool writes go: the bytes of the device whose printer handle is
    // given; false when they could not be written.
    using FSink = std::function<bool(HANDLE printer, const void* bytes, DWORD size)>;

    // `gpdPath`: the host path of the printer's GPD, over which the core's helper answers.
    // `sink`: by default the spooler job of the device's printer handle (WritePrinter).
    explicit CRenderPlugIn(std::string gpdPath, FSink sink = {});
    CRenderPlugIn(const CRenderPlugIn&) = delete;
    CRenderPlugIn& operator=(const CRenderPlugIn&) = delete;
    // Disables what is still enabled, then DisableDriver and the object released.
    ~CRenderPlugIn();

    // Loads the module, makes the plug-in object, publishes the core's interfaces and takes the
    // hook table. False with the reason on standard error.
    bool Load();

    // The driver side of a printer DC being made: the device for the DC's printer handle and
    // DEVMODE, its table, hooks, surface and GDIINFO in *side. False (the reason on standard
    // error) when the PDEV cannot be enabled.
    bool Enable(const CPlvPrinterDcInfo& dc, CDriverDevice* side);
    // ResetDCW: the device of `side` replaced by one for `devmode`, the old PDEV's state carried
    // to the new one. False, the old device kept, when the new one cannot be made.
    bool Reset(const DEVMODEW* devmode, CDriverDevice* side);
    // DeleteDC: the device of `side` disabled.
    void Disable(CDriverDevice* side);

    // The plug-in's PDEV and device object of an enabled side (null for another).
    PDEVOBJ DeviceObject(const CDriverDevice& side);
    // What the PDEV of an enabled side answered in its DEVINFO (zeros for another).
    DEVINFO DeviceInfo(const CDriverDevice& side);
    // The job's DEVMODE of an enabled side, as the plug-in was given it.
    const DEVMODEW* JobDevmode(const CDriverDevice& side);
    // What EnableDriver gave.
    const DRVENABLEDATA& Table() const { return m_table; }

private:
    class CCore;
    struct CDevice;

    std::unique_ptr<CDevice> MakeDevice(HANDLE printer, const std::u16string& deviceName, const DEVMODEW* devmode);
    std::unique_ptr<CDevice> Take(SURFOBJ* surface);
    void Fill(CDevice& device, CDriverDevice* side) const;
    // Makes `device`'s DEVMODE (null: none) the core's current settings, as the core answers a
    // plug-in of a PDEV from that PDEV's DEVMODE.
    void BindCoreSettings(CDevice* device);
    // After a device went or failed: the settings of one still enabled, or none.
    void BindRemaining();

    std::string m_gpdPath;
    FSink m_sink;
    HMODULE m_module = nullptr;
    CComPtr<IClassFactory> m_factory;
    CComPtr<IPrintOemUni3> m_plugin;
    CCore* m_core = nullptr;
    plvcore::CPrintCoreHelperUni* m_helper = nullptr;
    DRVENABLEDATA m_table{};
    bool m_driverEnabled = false;
    // The DEVMODE the core's current settings are bound to.
    const BYTE* m_bound = nullptr;

    std::mutex m_enabling; // held while a device is made
    std::mutex m_lock;     // guards m_devices
    std::map<SURFOBJ*, std::unique_ptr<CDevice>> m_devices;
};

} // namespace plvhost
