#include "host/render_plugin.h"

#include "host/error_text.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/printoem.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <cstring>

namespace plvhost {

namespace {

// The entry points the core calls by name, and nothing else of the module.
constexpr const char* kEntryPoints[] = {"DllCanUnloadNow", "DllGetClassObject", "DllMain"};
// Where the Unidrv core's part of a DEVMODE gives its own size.
constexpr DWORD kCorePartSizeWord = 8;

WORD Word(const BYTE* at)
{
    return static_cast<WORD>(at[0] | at[1] << 8);
}

// The size of the Unidrv core's part that follows the public part of `dm`: its size word,
// when the driver extra holds it and the part fits there; 0 otherwise.
DWORD CorePartSize(const DEVMODEW* dm)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(dm);
    if (dm->dmDriverExtra < kCorePartSizeWord + 2) return 0;
    const DWORD size = Word(bytes + dm->dmSize + kCorePartSizeWord);
    return size <= dm->dmDriverExtra ? size : 0;
}

} // namespace

// The core's driver interface: the helper it hands the plug-in, and the spool writer.
class CRenderPlugIn::CCore final : public IPrintOemDriverUni
{
public:
    CCore(IPrintCoreHelperUni* helper, FSink sink) : m_helper(helper), m_sink(std::move(sink)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPrintOemDriverUni) {
            *object = static_cast<IPrintOemDriverUni*>(this);
            AddRef();
            return S_OK;
        }
        if (m_helper && (iid == IID_IPrintCoreHelper || iid == IID_IPrintCoreHelperUni))
            return m_helper->QueryInterface(iid, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return InterlockedIncrement(&m_references); }
    ULONG Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return ULONG(left);
    }
    HRESULT DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return E_NOTIMPL; }
    HRESULT DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID buffer, DWORD size, DWORD* written) override
    {
        if (written) *written = 0;
        if (!pdevobj || (!buffer && size)) return E_INVALIDARG;
        if (size && !m_sink(pdevobj->hPrinter, buffer, size)) return E_FAIL;
        if (written) *written = size;
        return S_OK;
    }

private:
    ~CCore() = default;
    LONG volatile m_references = 1;
    IPrintCoreHelperUni* m_helper;
    FSink m_sink;
};

// One DC's device: the job's DEVMODE, the device object with the plug-in's PDEV, the surface.
struct CRenderPlugIn::CDevice
{
    std::u16string deviceName;
    std::vector<BYTE> devmode;
    DEVOBJ object{};
    SURFOBJ surface{};
    GDIINFO gdi{};
    DEVINFO info{};
    FLONG hooks = 0;
};

CRenderPlugIn::CRenderPlugIn(std::string gpdPath, FSink sink) : m_gpdPath(std::move(gpdPath)), m_sink(std::move(sink))
{
    if (!m_sink)
        m_sink = [](HANDLE printer, const void* bytes, DWORD size) {
            DWORD written = 0;
            return WritePrinter(printer, const_cast<void*>(bytes), size, &written) && written == size;
        };
}

CRenderPlugIn::~CRenderPlugIn()
{
    std::map<SURFOBJ*, std::unique_ptr<CDevice>> left;
    {
        std::lock_guard guard(m_lock);
        left.swap(m_devices);
    }
    for (auto& [surface, device] : left) (void)m_plugin->DisablePDEV(&device->object);
    BindCoreSettings(nullptr);
    if (m_driverEnabled) (void)m_plugin->DisableDriver();
    m_plugin.Reset();
    m_factory.Reset();
    if (m_core) m_core->Release();
    if (m_helper) m_helper->Release();
}

bool CRenderPlugIn::Load()
{
    const std::string path = PlvGetSettingOr("RenderModule", PLV_RENDER_MODULE);
    m_module = LoadLibraryW(PlvWindowsPath(path).c_str());
    if (!m_module) {
        ReportFailure("the rendering plug-in " + path + " cannot be loaded: " + ErrorText(GetLastError(), path));
        return false;
    }
    for (const char* name : kEntryPoints)
        if (!GetProcAddress(m_module, name)) {
            ReportFailure("the rendering plug-in " + path + " does not export " + name);
            return false;
        }
    auto getClassObject = reinterpret_cast<PLV_DLLGETCLASSOBJECT>(
        reinterpret_cast<void (*)()>(GetProcAddress(m_module, "DllGetClassObject")));
    HRESULT hr = getClassObject(CLSID_OEMRENDER, IID_IClassFactory, m_factory.ReceiveVoid());
    if (FAILED(hr) || !m_factory) {
        ReportFailure("the rendering plug-in " + path + " gives no class factory: " + HexText(DWORD(hr)));
        return false;
    }
    hr = m_factory->CreateInstance(nullptr, IID_IPrintOemUni3, m_plugin.ReceiveVoid());
    if (FAILED(hr) || !m_plugin) {
        ReportFailure("the rendering plug-in's factory makes no plug-in object: " + HexText(DWORD(hr)));
        return false;
    }
    std::string error;
    m_helper = plvcore::CPrintCoreHelperUni::Open(m_gpdPath, &error);
    if (!m_helper) {
        ReportFailure(error);
        return false;
    }
    m_core = new CCore(m_helper, m_sink);
    hr = m_plugin->PublishDriverInterface(m_core);
    if (FAILED(hr)) {
        ReportFailure("the rendering plug-in does not take the core's interfaces: " + HexText(DWORD(hr)));
        return false;
    }
    hr = m_plugin->EnableDriver(DDI_DRIVER_VERSION_NT5, sizeof m_table, &m_table);
    if (FAILED(hr) || !m_table.pdrvfn) {
        ReportFailure("the rendering plug-in gives no hook table: " + HexText(DWORD(hr)));
        m_table = {};
        return false;
    }
    m_driverEnabled = true;
    return true;
}

std::unique_ptr<CRenderPlugIn::CDevice> CRenderPlugIn::MakeDevice(HANDLE printer, const std::u16string& deviceName,
                                                                 const DEVMODEW* devmode)
{
    // A printer that keeps no DEVMODE prints with the core's default: its public fields and the
    // core's part, to which the plug-in adds its own.
    std::vector<BYTE> fallback;
    if (!devmode) {
        fallback = plvcore::MakeDevmodeBuffer(deviceName, m_helper->Settings().PartSize(), 0);
        devmode = reinterpret_cast<const DEVMODEW*>(fallback.data());
        (void)m_helper->Settings().WriteDefaultPart(reinterpret_cast<DEVMODEW*>(fallback.data()),
                                                    static_cast<DWORD>(fallback.size()));
    }
    if (devmode->dmSize < offsetof(DEVMODEW, dmFields)) {
        ReportFailure("the DEVMODE of the device context is too short to print with");
        return nullptr;
    }
    // The plug-in object keeps no lock of its own: its DEVMODE handler is made at the first
    // DevMode call and its surface-size cache belongs to the PDEV being enabled, so one device
    // is made at a time.
    std::lock_guard serial(m_enabling);
    auto device = std::make_unique<CDevice>();
    device->deviceName = deviceName;
    // The job's DEVMODE: the DC's public part and the core's part, then the plug-in's part as
    // large as the plug-in asks, defaulted by it and merged with the DC's own part.
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer;
    HRESULT hr = m_plugin->DevMode(OEMDM_SIZE, &param);
    const DWORD partSize = param.cbBufSize;
    const DWORD coreSize = CorePartSize(devmode);
    if (FAILED(hr) || partSize == 0 || devmode->dmSize + coreSize + partSize > 0xFFFF) {
        ReportFailure("the rendering plug-in gives no size of its DEVMODE part: " + HexText(DWORD(hr)));
        return nullptr;
    }
    const auto* in = reinterpret_cast<const BYTE*>(devmode);
    device->devmode.assign(devmode->dmSize + coreSize + partSize, 0);
    std::memcpy(device->devmode.data(), in, devmode->dmSize + coreSize);
    auto* dm = reinterpret_cast<DEVMODEW*>(device->devmode.data());
    dm->dmDriverExtra = static_cast<WORD>(coreSize + partSize);
    BYTE* part = device->devmode.data() + devmode->dmSize + coreSize;
    // The core's own options of the job (two-sided printing, the input bin) are read from the
    // PDEV's DEVMODE, from the plug-in's first look at it on.
    BindCoreSettings(device.get());
    param.pPublicDMIn = param.pPublicDMOut = dm;
    param.pOEMDMOut = part;
    param.cbBufSize = partSize;
    hr = m_plugin->DevMode(OEMDM_DEFAULT, &param);
    if (FAILED(hr)) {
        ReportFailure("the rendering plug-in makes no default of its DEVMODE part: " + HexText(DWORD(hr)));
        return nullptr;
    }
    // The DC's own part, where it has one of the plug-in's size or less.
    const DWORD inExtra = devmode->dmDriverExtra;
    if (inExtra > coreSize) {
        param.pPublicDMIn = const_cast<DEVMODEW*>(devmode);
        param.pOEMDMIn = const_cast<BYTE*>(in + devmode->dmSize + coreSize);
        hr = m_plugin->DevMode(OEMDM_MERGE, &param);
        if (FAILED(hr)) {
            ReportFailure("the rendering plug-in does not take the DEVMODE of the job: " + HexText(DWORD(hr)));
            return nullptr;
        }
    }

    device->object.dwSize = sizeof(DEVOBJ);
    device->object.hEngine = &device->object;
    device->object.hPrinter = printer;
    device->object.pPublicDM = dm;
    device->object.pOEMDM = part;
    device->surface.dhpdev = &device->object;

    // The paper margins and offsets the plug-in adjusts, then its PDEV and the hooks it claims.
    LONG margins[4] = {}, offsets[2] = {};
    BOOL done = FALSE;
    (void)m_plugin->GetPDEVAdjustment(&device->object, PDEV_ADJUST_PAPER_MARGIN_TYPE, margins, sizeof margins, &done);
    (void)m_plugin->GetPDEVAdjustment(&device->object, PDEV_HOSTFONT_ENABLED_TYPE, offsets, sizeof offsets, &done);
    PDEVOEM pdev = nullptr;
    hr = m_plugin->EnablePDEV(&device->object, nullptr, 0, nullptr, sizeof device->gdi, &device->gdi,
                              sizeof device->info, &device->info, &m_table, &pdev);
    if (FAILED(hr) || !pdev) {
        const DWORD error = GetLastError();
        ReportFailure("the rendering plug-in enables no PDEV for the printer: " + HexText(DWORD(hr)) +
                      (error ? ", " + ErrorText(error) : std::string()));
        return nullptr;
    }
    device->object.pdevOEM = pdev;
    DWORD hooks = 0, needed = 0;
    if (SUCCEEDED(m_plugin->DriverDMS(&device->object, &hooks, sizeof hooks, &needed))) device->hooks = hooks;
    device->surface.sizlBitmap = SIZEL{static_cast<LONG>(device->gdi.ulHorzRes), static_cast<LONG>(device->gdi.ulVertRes)};
    // The printer's surface is the core's device surface (the driver copies bitmaps onto it).
    device->surface.iType = STYPE_DEVICE;
    return device;
}

void CRenderPlugIn::Fill(CDevice& device, CDriverDevice* side) const
{
    side->table = m_table;
    side->hooks = device.hooks;
    side->surface = &device.surface;
    side->gdi = device.gdi;
}

bool CRenderPlugIn::Enable(const CPlvPrinterDcInfo& dc, CDriverDevice* side)
{
    if (!m_plugin || !m_driverEnabled) return false;
    std::unique_ptr<CDevice> device = MakeDevice(dc.printer, dc.device, dc.devmode);
    if (!device) {
        BindRemaining();
        return false;
    }
    Fill(*device, side);
    std::lock_guard guard(m_lock);
    m_devices[&device->surface] = std::move(device);
    return true;
}

std::unique_ptr<CRenderPlugIn::CDevice> CRenderPlugIn::Take(SURFOBJ* surface)
{
    std::lock_guard guard(m_lock);
    const auto it = m_devices.find(surface);
    if (it == m_devices.end()) return nullptr;
    std::unique_ptr<CDevice> device = std::move(it->second);
    m_devices.erase(it);
    return device;
}

bool CRenderPlugIn::Reset(const DEVMODEW* devmode, CDriverDevice* side)
{
    std::unique_ptr<CDevice> old = Take(side->surface);
    if (!old) return false;
    std::unique_ptr<CDevice> fresh = MakeDevice(old->object.hPrinter, old->deviceName, devmode);
    const HRESULT hr = fresh ? m_plugin->ResetPDEV(&old->object, &fresh->object) : E_FAIL;
    if (fresh && FAILED(hr)) {
        ReportFailure("the rendering plug-in does not carry its PDEV over to the new DEVMODE: " + HexText(DWORD(hr)));
        (void)m_plugin->DisablePDEV(&fresh->object);
    }
    std::unique_ptr<CDevice>& kept = SUCCEEDED(hr) ? fresh : old;
    BindCoreSettings(kept.get());
    if (SUCCEEDED(hr)) (void)m_plugin->DisablePDEV(&old->object);
    Fill(*kept, side);
    std::lock_guard guard(m_lock);
    m_devices[&kept->surface] = std::move(kept);
    return SUCCEEDED(hr);
}

void CRenderPlugIn::Disable(CDriverDevice* side)
{
    std::unique_ptr<CDevice> device = Take(side->surface);
    if (device) (void)m_plugin->DisablePDEV(&device->object);
    side->surface = nullptr;
    // The core's settings may not point into the DEVMODE that goes now: another device's take
    // their place.
    if (device && m_bound == device->devmode.data()) BindRemaining();
}

void CRenderPlugIn::BindRemaining()
{
    CDevice* other = nullptr;
    {
        std::lock_guard guard(m_lock);
        if (!m_devices.empty()) other = m_devices.begin()->second.get();
    }
    BindCoreSettings(other);
}

void CRenderPlugIn::BindCoreSettings(CDevice* device)
{
    if (!m_helper) return;
    auto* dm = device && !device->devmode.empty() ? reinterpret_cast<DEVMODEW*>(device->devmode.data()) : nullptr;
    m_helper->Settings().BindCurrentDevmode(dm, dm ? static_cast<DWORD>(device->devmode.size()) : 0);
    m_bound = dm ? device->devmode.data() : nullptr;
}

PDEVOBJ CRenderPlugIn::DeviceObject(const CDriverDevice& side)
{
    std::lock_guard guard(m_lock);
    const auto it = m_devices.find(side.surface);
    return it == m_devices.end() ? nullptr : &it->second->object;
}

DEVINFO CRenderPlugIn::DeviceInfo(const CDriverDevice& side)
{
    std::lock_guard guard(m_lock);
    const auto it = m_devices.find(side.surface);
    return it == m_devices.end() ? DEVINFO{} : it->second->info;
}

const DEVMODEW* CRenderPlugIn::JobDevmode(const CDriverDevice& side)
{
    const PDEVOBJ object = DeviceObject(side);
    return object ? object->pPublicDM : nullptr;
}

} // namespace plvhost
