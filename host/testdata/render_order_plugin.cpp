// A stand-in for the rendering plug-in that records, one line each, the core's calls to its
// object and to the document functions of its hook table, so that a test sees the order the core
// keeps. PlvTestRenderCalls reads the record and clears it; PlvTestRenderFail makes one step
// fail: "factory" (no class factory) or "pdev" (EnablePDEV refused).

#include "platform/module.h"
#include "platform/objbase.h"
#include "platform/printoem_uni.h"

#include <atomic>
#include <mutex>
#include <string>

namespace {

// Guards both g_calls and g_fail. It is not recursive, so Failing must have returned, and let go
// of it, before Record is called.
std::mutex g_lock;
std::string g_calls;
std::string g_fail;

void Record(const std::string& line)
{
    std::lock_guard guard(g_lock);
    g_calls += line;
    g_calls += '\n';
}

bool Failing(const char* step)
{
    std::lock_guard guard(g_lock);
    return g_fail == step;
}

// The PDEV: its number, in order of enabling.
struct CPdev
{
    int number;
};
// Incremented before use, so the first PDEV enabled is number 1. Nothing here resets it, and
// numbers run on across jobs in one process.
std::atomic<int> g_pdevs{0};

// Reads the number through pdevOEM, so it may run only between EnablePDEV and the delete in
// DisablePDEV; a null object or null pdevOEM gives " no pdev".
std::string PdevOf(PDEVOBJ object)
{
    const auto* pdev = object ? static_cast<const CPdev*>(object->pdevOEM) : nullptr;
    return pdev ? " pdev " + std::to_string(pdev->number) : " no pdev";
}

std::string PdevOf(SURFOBJ* surface)
{
    // The surface's dhpdev is taken to be the core's PDEVOBJ, not the CPdev itself; the cast gives
    // null the same type, which selects the other overload.
    return PdevOf(surface ? static_cast<PDEVOBJ>(surface->dhpdev) : nullptr);
}

BOOL StartDoc(SURFOBJ* surface, const WCHAR*, DWORD)
{
    Record("DrvStartDoc" + PdevOf(surface));
    return TRUE;
}
BOOL StartPage(SURFOBJ* surface)
{
    Record("DrvStartPage" + PdevOf(surface));
    return TRUE;
}
BOOL SendPage(SURFOBJ* surface)
{
    Record("DrvSendPage" + PdevOf(surface));
    return TRUE;
}
BOOL EndDoc(SURFOBJ* surface, ULONG)
{
    Record("DrvEndDoc" + PdevOf(surface));
    return TRUE;
}

// The functions are stored under a generic pointer type, so the caller must cast each one back to
// the signature that belongs to its index.
DRVFN g_table[] = {
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&StartDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(&StartPage)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&SendPage)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&EndDoc)},
};

// The object the core drives through a job. Its life is ruled by its reference count, while each
// CPdev it makes is handed to the core through pdevOEM and comes back in DisablePDEV to be
// deleted. The core's driver interface is held from PublishDriverInterface until DisableDriver.
class CRecorder final : public IPrintOemUni3
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IPrintOemUni3) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is kept in a local because no member may be read once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0) {
            Record("Release");
            delete this;
        }
        return left;
    }
    HRESULT GetInfo(DWORD, PVOID, DWORD, PDWORD) override { return E_NOTIMPL; }
    HRESULT DevMode(DWORD mode, POEMDMPARAM param) override
    {
        static const char* const kModes[] = {"?", "size", "default", "convert", "merge"};
        // Modes 1 to 4 pick their own word; 0 and anything from 5 up fall back to "?", which keeps
        // the index inside the array.
        Record(std::string("DevMode ") + kModes[mode < 5 ? mode : 0]);
        // Only the size query writes to `param`; the other modes succeed and leave it as it came.
        if (mode == OEMDM_SIZE) param->cbBufSize = 64;
        return S_OK;
    }
    HRESULT EnableDriver(DWORD, DWORD, DRVENABLEDATA* ded) override
    {
        // The core receives a pointer to the static g_table, not a copy, so the table is usable
        // only while this module stays loaded.
        Record("EnableDriver");
        *ded = DRVENABLEDATA{PRINTER_OEMINTF_VERSION, ULONG(std::size(g_table)), g_table};
        return S_OK;
    }
    HRESULT DisableDriver() override
    {
        Record("DisableDriver");
        // Gives back the reference taken in PublishDriverInterface; clearing the pointer keeps a
        // second call from releasing it again.
        if (m_core) m_core->Release();
        m_core = nullptr;
        return S_OK;
    }
    HRESULT EnablePDEV(PDEVOBJ pdevobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO* gdi, ULONG, DEVINFO*, DRVENABLEDATA*,
                       PDEVOEM* pdevOem) override
    {
        // The refusal comes before the counter moves, so a failed attempt uses up no number and
        // leaves no CPdev to free.
        if (Failing("pdev")) {
            Record("EnablePDEV refused");
            *pdevOem = nullptr;
            return E_FAIL;
        }
        auto* pdev = new CPdev{++g_pdevs};
        Record("EnablePDEV pdev " + std::to_string(pdev->number) + " copies " +
               std::to_string(pdevobj->pPublicDM->dmCopies));
        // At 600 dots per inch, 4800 by 6600 dots make a printable area of 8 by 11 inches.
        gdi->ulHorzRes = 4800;
        gdi->ulVertRes = 6600;
        gdi->ulLogPixelsX = gdi->ulLogPixelsY = 600;
        *pdevOem = pdev;
        return S_OK;
    }
    HRESULT DisablePDEV(PDEVOBJ pdevobj) override
    {
        // The line must be written before the delete, since PdevOf reads the number out of the
        // CPdev. Clearing pdevOEM afterwards makes later lines say " no pdev" instead of reading
        // freed memory.
        Record("DisablePDEV" + PdevOf(pdevobj));
        delete static_cast<CPdev*>(pdevobj->pdevOEM);
        pdevobj->pdevOEM = nullptr;
        return S_OK;
    }
    HRESULT ResetPDEV(PDEVOBJ oldPdevobj, PDEVOBJ newPdevobj) override
    {
        // Nothing moves from the old PDEV to the new one; both must still be alive here for their
        // numbers to be read.
        Record("ResetPDEV" + PdevOf(oldPdevobj) + " to" + PdevOf(newPdevobj));
        return S_OK;
    }
    HRESULT PublishDriverInterface(IUnknown* core) override
    {
        IPrintOemDriverUni* driver = nullptr;
        IUnknown* helper = nullptr;
        const bool hasDriver = core->QueryInterface(IID_IPrintOemDriverUni, reinterpret_cast<void**>(&driver)) == S_OK;
        const bool hasHelper = core->QueryInterface(IID_IPrintCoreHelper, reinterpret_cast<void**>(&helper)) == S_OK;
        // Only the helper's presence matters for the record, so its reference goes back at once,
        // whereas the driver's is kept in m_core.
        if (helper) helper->Release();
        m_core = driver;
        Record(std::string("PublishDriverInterface") + (hasDriver ? " driver" : "") + (hasHelper ? " helper" : ""));
        return S_OK;
    }
    HRESULT GetImplementedMethod(PSTR) override { return S_FALSE; }
    HRESULT DriverDMS(PVOID devobj, PVOID buffer, DWORD, PDWORD) override
    {
        // The device object arrives as an untyped pointer and must be a PDEVOBJ; the answer is one
        // DWORD of hook flags written to the buffer.
        Record("DriverDMS" + PdevOf(static_cast<PDEVOBJ>(devobj)));
        *static_cast<DWORD*>(buffer) = HOOK_STROKEPATH;
        return S_OK;
    }
    // The methods that answer E_NOTIMPL write no line, so a call to one of them does not show in
    // the record.
    HRESULT CommandCallback(PDEVOBJ, DWORD, DWORD, PDWORD, INT*) override { return E_NOTIMPL; }
    HRESULT ImageProcessing(PDEVOBJ, PBYTE, BITMAPINFOHEADER*, PBYTE, DWORD, IPPARAMS*, PBYTE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT FilterGraphics(PDEVOBJ, PBYTE, DWORD) override { return E_NOTIMPL; }
    HRESULT Compression(PDEVOBJ, PBYTE, PBYTE, DWORD, DWORD, INT*) override { return E_NOTIMPL; }
    HRESULT HalftonePattern(PDEVOBJ, PBYTE, DWORD, DWORD, DWORD, DWORD, PBYTE, DWORD) override { return E_NOTIMPL; }
    HRESULT MemoryUsage(PDEVOBJ, OEMMEMORYUSAGE*) override { return E_NOTIMPL; }
    HRESULT TTYGetInfo(PDEVOBJ, DWORD, PVOID, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT DownloadFontHeader(PDEVOBJ, UNIFONTOBJ*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DownloadCharGlyph(PDEVOBJ, UNIFONTOBJ*, HGLYPH, PDWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT TTDownloadMethod(PDEVOBJ, UNIFONTOBJ*, DWORD*) override { return E_NOTIMPL; }
    HRESULT OutputCharStr(PDEVOBJ, UNIFONTOBJ*, DWORD, DWORD, PVOID) override { return E_NOTIMPL; }
    HRESULT SendFontCmd(PDEVOBJ, UNIFONTOBJ*, FINVOCATION*) override { return E_NOTIMPL; }
    HRESULT TextOutAsBitmap(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                            MIX) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetPDEVAdjustment(PDEVOBJ pdevobj, DWORD type, PVOID, DWORD, BOOL*) override
    {
        // The adjustment type is recorded as a plain number, and the output arguments are left
        // untouched.
        Record("GetPDEVAdjustment " + std::to_string(type) + PdevOf(pdevobj));
        return S_FALSE;
    }
    HRESULT WritePrinter(PDEVOBJ, PVOID, DWORD, PDWORD) override { return E_NOTIMPL; }
    HRESULT DownloadPattern(PDEVOBJ, SURFOBJ*, ULONG, PVOID, DWORD, DWORD*) override { return E_NOTIMPL; }

private:
    // Private, so that the object can be neither placed on the stack nor deleted from outside;
    // Release is the way it ends.
    ~CRecorder() = default;
    // Starts at 1, the reference that belongs to whoever called new; CreateInstance gives it up.
    std::atomic<ULONG> m_references{1};
    IPrintOemDriverUni* m_core = nullptr;
};

// Has one static instance that lives as long as the module, so its references are not counted and
// QueryInterface takes none.
class CFactory final : public IClassFactory
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed values that never reach zero, so a caller's Release cannot end the static object.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        Record("CreateInstance");
        auto* recorder = new CRecorder;
        const HRESULT hr = recorder->QueryInterface(iid, object);
        // The count goes from 1 to 2 when QueryInterface succeeds and back to 1 here, leaving the
        // caller the sole owner. For an unknown interface it drops from 1 to 0, which deletes the
        // object and adds a "Release" line after "CreateInstance".
        recorder->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

CFactory g_factory;

} // namespace

PLV_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

PLV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object)
{
    *object = nullptr;
    // The failure step is read on each call, so a test can switch it on or off between two loads.
    if (Failing("factory") || !(clsid == CLSID_OEMRENDER)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, object);
}

PLV_EXPORT HRESULT DllCanUnloadNow()
{
    // A host that frees a module only on S_OK keeps this one loaded, and with it the record and
    // the hook table.
    return S_FALSE;
}

PLV_EXPORT const char* PlvTestRenderCalls()
{
    // Static, so that the returned pointer outlives the call; it holds good until the next call,
    // which changes the string.
    static std::string taken;
    std::lock_guard guard(g_lock);
    taken.swap(g_calls);
    // After the swap g_calls holds the text handed out last time, which would otherwise appear
    // again at the head of the next record.
    g_calls.clear();
    return taken.c_str();
}

PLV_EXPORT void PlvTestRenderFail(const char* step)
{
    std::lock_guard guard(g_lock);
    // The step stays in force until the next call; null clears it.
    g_fail = step ? step : "";
}
