#pragma once
// COemUni3: the rendering plug-in object that the Unidrv core makes through the module's class
// factory. It answers the core's questions (signature, version, private DEVMODE sizing and
// merging, hook table, hook flags, PDEV adjustments), creates and destroys the plug-in PDEV and
// hands every drawing call to the hooks, behind which the renderer works.
//
// The object keeps the core's two interfaces from PublishDriverInterface (the driver interface
// until DisableDriver), a private-DEVMODE handler bound to the printer of its first DevMode
// call, the printer's device description once DevMode needs it, and the surface-size cache of
// the PDEV being enabled. The reference count is interlocked; the object keeps no lock of its
// own and DevMode is not serialised. The methods keep the interface's order.

#include "render/shell/plugin/COemPDEVUni.h"

#include "platform/printoem_uni.h"

#include <memory>

namespace Zqpf {

class CDevmodeHandler;
class CDeviceDescription_PlugIn;

// The plug-in's signature, as GetInfo and the private part carry it.
inline constexpr DWORD kRenderPlugInSignature = 0x5A515046;

class COemUni3 final : public IPrintOemUni3
{
public:
    // Every pointer null, the cache zeroed, one reference; the module's object count rises.
    COemUni3();
    COemUni3(const COemUni3&) = delete;
    COemUni3& operator=(const COemUni3&) = delete;

    // IUnknown and IPrintOemUni3 give the object; every other interface, the older plug-in
    // interfaces among them, E_NOINTERFACE.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // At 0 the interfaces and the handler go, the object is freed and the object count falls.
    ULONG Release() override;
    // Modes 1 (signature), 3 (version 0x69000000) and 5 (1) into a buffer of at least 4 bytes;
    // mode 4 E_FAIL with ERROR_NOT_SUPPORTED; another mode or no size pointer E_FAIL with
    // ERROR_INVALID_PARAMETER; a short or null buffer E_FAIL with ERROR_INSUFFICIENT_BUFFER. The
    // needed size is 4 (0 for mode 4).
    HRESULT GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override;
    // OEMDM_SIZE, OEMDM_DEFAULT (built over a settings model when none is stored), OEMDM_CONVERT
    // and OEMDM_MERGE through the handler of the renderer's kind; S_OK for another mode, and
    // when no handler can be made.
    HRESULT DevMode(DWORD mode, POEMDMPARAM param) override;
    // The full (25) or standard (21) hook table, by the renderer's host-program test.
    HRESULT EnableDriver(DWORD driverVersion, DWORD size, DRVENABLEDATA* ded) override;
    HRESULT DisableDriver() override;
    HRESULT EnablePDEV(PDEVOBJ pdevobj, PWSTR printerName, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                       GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, DRVENABLEDATA* ded,
                       PDEVOEM* pdevOem) override;
    HRESULT DisablePDEV(PDEVOBJ pdevobj) override;
    HRESULT ResetPDEV(PDEVOBJ oldPdevobj, PDEVOBJ newPdevobj) override;
    HRESULT PublishDriverInterface(IUnknown* core) override;
    HRESULT GetImplementedMethod(PSTR methodName) override;
    HRESULT DriverDMS(PVOID devobj, PVOID buffer, DWORD size, PDWORD needed) override;
    HRESULT CommandCallback(PDEVOBJ pdevobj, DWORD callbackId, DWORD count, PDWORD params, INT* result) override;
    HRESULT ImageProcessing(PDEVOBJ pdevobj, PBYTE source, BITMAPINFOHEADER* header, PBYTE colorTable,
                            DWORD callbackId, IPPARAMS* params, PBYTE* result) override;
    HRESULT FilterGraphics(PDEVOBJ pdevobj, PBYTE buffer, DWORD length) override;
    HRESULT Compression(PDEVOBJ pdevobj, PBYTE input, PBYTE output, DWORD inputLength, DWORD outputLength,
                        INT* result) override;
    HRESULT HalftonePattern(PDEVOBJ pdevobj, PBYTE pattern, DWORD width, DWORD height, DWORD count,
                            DWORD callbackId, PBYTE resource, DWORD resourceSize) override;
    HRESULT MemoryUsage(PDEVOBJ pdevobj, OEMMEMORYUSAGE* usage) override;
    HRESULT TTYGetInfo(PDEVOBJ pdevobj, DWORD index, PVOID output, DWORD size, DWORD* needed) override;
    HRESULT DownloadFontHeader(PDEVOBJ pdevobj, UNIFONTOBJ* font, DWORD* result) override;
    HRESULT DownloadCharGlyph(PDEVOBJ pdevobj, UNIFONTOBJ* font, HGLYPH glyph, PDWORD width, DWORD* result) override;
    HRESULT TTDownloadMethod(PDEVOBJ pdevobj, UNIFONTOBJ* font, DWORD* result) override;
    HRESULT OutputCharStr(PDEVOBJ pdevobj, UNIFONTOBJ* font, DWORD type, DWORD count, PVOID glyphs) override;
    HRESULT SendFontCmd(PDEVOBJ pdevobj, UNIFONTOBJ* font, FINVOCATION* command) override;
    HRESULT TextOutAsBitmap(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                            BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) override;
    // Types 8 (the surface's size into the buffer's third and fourth values) and 16 (its offset
    // into the first and second), from the cache or computed over a temporary PDEV. S_FALSE
    // without PDEV object, buffer or done pointer, for another type, or for a buffer too small
    // for the values the type touches.
    HRESULT GetPDEVAdjustment(PDEVOBJ pdevobj, DWORD type, PVOID buffer, DWORD size, BOOL* done) override;
    HRESULT WritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written) override;
    HRESULT DownloadPattern(PDEVOBJ pdevobj, SURFOBJ* surface, ULONG id, PVOID pattern, DWORD size,
                            DWORD* result) override;

    // The cache (for tests).
    const COemSurfaceSizeCache& SurfaceSizeCache() const { return m_cache; }

private:
    ~COemUni3();
    HRESULT BuildDefault(POEMDMPARAM param);

    CDeviceDescription_PlugIn* m_description = nullptr;
    LONG volatile m_references = 1;
    IPrintOemDriverUni* m_driver = nullptr;
    std::unique_ptr<CDevmodeHandler> m_devmodeHandler;
    IPrintCoreHelperUni* m_coreHelper = nullptr;
    COemSurfaceSizeCache m_cache;
};

} // namespace Zqpf
