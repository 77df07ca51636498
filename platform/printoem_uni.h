#pragma once
// The interfaces by which the Unidrv core drives a rendering plug-in (IPrintOemUni3), and the
// core's own service that it publishes to the plug-in (IPrintOemDriverUni), with the class and
// interface ids and the codes they pass.
//
// The core loads the plug-in's module, asks its class factory for an object, hands it its helper
// interfaces (PublishDriverInterface), takes its hook table (EnableDriver, a DRVENABLEDATA of
// platform/ddi_enable.h) and then, for each device context, enables a plug-in PDEV of its own
// (EnablePDEV) which it passes back as DEVOBJ::pdevOEM. Every method answers an HRESULT and never
// throws; E_NOTIMPL leaves the step to the core.

#include "platform/ddi.h"
#include "platform/ddi_draw.h"
#include "platform/ddi_enable.h"
#include "platform/ddi_text.h"
#include "platform/printcore.h"
#include "platform/printoem.h"
#include "platform/types.h"
#include "platform/unknwn.h"

struct BITMAPINFOHEADER;
struct IPPARAMS;       // the core's image-processing request
struct OEMMEMORYUSAGE; // the core's memory-usage question
struct UNIFONTOBJ;     // the core's device-font object
struct FINVOCATION;    // a font command of the GPD
using PDEVOEM = PVOID;

// The rendering plug-in's interface: the methods in the order of the core's table. The first
// version's methods come first, then those that the later versions add.
struct IPrintOemUni3 : IUnknown
{
    virtual HRESULT GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) = 0;
    virtual HRESULT DevMode(DWORD mode, POEMDMPARAM param) = 0;
    virtual HRESULT EnableDriver(DWORD driverVersion, DWORD size, DRVENABLEDATA* ded) = 0;
    virtual HRESULT DisableDriver() = 0;
    virtual HRESULT EnablePDEV(PDEVOBJ pdevobj, PWSTR printerName, ULONG patternCount, HSURF* patterns,
                               ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                               DRVENABLEDATA* ded, PDEVOEM* pdevOem) = 0;
    virtual HRESULT DisablePDEV(PDEVOBJ pdevobj) = 0;
    virtual HRESULT ResetPDEV(PDEVOBJ oldPdevobj, PDEVOBJ newPdevobj) = 0;
    virtual HRESULT PublishDriverInterface(IUnknown* core) = 0;
    virtual HRESULT GetImplementedMethod(PSTR methodName) = 0;
    virtual HRESULT DriverDMS(PVOID devobj, PVOID buffer, DWORD size, PDWORD needed) = 0;
    virtual HRESULT CommandCallback(PDEVOBJ pdevobj, DWORD callbackId, DWORD count, PDWORD params, INT* result) = 0;
    virtual HRESULT ImageProcessing(PDEVOBJ pdevobj, PBYTE source, BITMAPINFOHEADER* header, PBYTE colorTable,
                                    DWORD callbackId, IPPARAMS* params, PBYTE* result) = 0;
    virtual HRESULT FilterGraphics(PDEVOBJ pdevobj, PBYTE buffer, DWORD length) = 0;
    virtual HRESULT Compression(PDEVOBJ pdevobj, PBYTE input, PBYTE output, DWORD inputLength, DWORD outputLength,
                                INT* result) = 0;
    virtual HRESULT HalftonePattern(PDEVOBJ pdevobj, PBYTE pattern, DWORD width, DWORD height, DWORD count,
                                    DWORD callbackId, PBYTE resource, DWORD resourceSize) = 0;
    virtual HRESULT MemoryUsage(PDEVOBJ pdevobj, OEMMEMORYUSAGE* usage) = 0;
    virtual HRESULT TTYGetInfo(PDEVOBJ pdevobj, DWORD index, PVOID output, DWORD size, DWORD* needed) = 0;
    virtual HRESULT DownloadFontHeader(PDEVOBJ pdevobj, UNIFONTOBJ* font, DWORD* result) = 0;
    virtual HRESULT DownloadCharGlyph(PDEVOBJ pdevobj, UNIFONTOBJ* font, HGLYPH glyph, PDWORD width,
                                      DWORD* result) = 0;
    virtual HRESULT TTDownloadMethod(PDEVOBJ pdevobj, UNIFONTOBJ* font, DWORD* result) = 0;
    virtual HRESULT OutputCharStr(PDEVOBJ pdevobj, UNIFONTOBJ* font, DWORD type, DWORD count, PVOID glyphs) = 0;
    virtual HRESULT SendFontCmd(PDEVOBJ pdevobj, UNIFONTOBJ* font, FINVOCATION* command) = 0;
    virtual HRESULT TextOutAsBitmap(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                                    RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin,
                                    MIX mix) = 0;
    // The second version's.
    virtual HRESULT GetPDEVAdjustment(PDEVOBJ pdevobj, DWORD type, PVOID buffer, DWORD size, BOOL* done) = 0;
    virtual HRESULT WritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written) = 0;
    // The third version's.
    virtual HRESULT DownloadPattern(PDEVOBJ pdevobj, SURFOBJ* surface, ULONG id, PVOID pattern, DWORD size,
                                    DWORD* result) = 0;

protected:
    ~IPrintOemUni3() = default;
};

// The Unidrv core's service to its rendering plug-in: the bytes of the job go through it.
struct IPrintOemDriverUni : IUnknown
{
    virtual HRESULT DrvGetDriverSetting(PVOID driverObject, PCSTR feature, PVOID output, DWORD size,
                                        PDWORD needed, PDWORD options) = 0;
    // Writes `size` bytes of `buffer` into the job; *written receives the bytes taken.
    virtual HRESULT DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID buffer, DWORD size, DWORD* written) = 0;

protected:
    ~IPrintOemDriverUni() = default;
};

// The rendering plug-in's class, as the driver's INF names it to the core.
inline constexpr CLSID CLSID_OEMRENDER = {
    0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
inline constexpr IID IID_IPrintOemUni3 = {
    0x4E4A7747, 0xBC76, 0x4AED, {0xAC, 0xC8, 0xC7, 0x6A, 0xF2, 0x2A, 0xAD, 0x43}};
// The older versions of the interface, which the plug-in does not serve.
inline constexpr IID IID_IPrintOemUni = {
    0xD67EBBF0, 0x78BF, 0x11D1, {0x94, 0x80, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};
inline constexpr IID IID_IPrintOemUni2 = {
    0x92B05D50, 0x78BC, 0x11D1, {0x94, 0x80, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};
inline constexpr IID IID_IPrintOemDriverUni = {
    0xD67EBBF1, 0x78BF, 0x11D1, {0x94, 0x80, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8}};

// The plug-in interface version EnableDriver writes into DRVENABLEDATA::iDriverVersion.
inline constexpr ULONG PRINTER_OEMINTF_VERSION = 0x00010000;

// Adjustments of GetPDEVAdjustment: the printable surface's size (the third and fourth value of
// the buffer) and its offset on the paper (the first and second).
inline constexpr DWORD PDEV_ADJUST_PAPER_MARGIN_TYPE = 8;
inline constexpr DWORD PDEV_HOSTFONT_ENABLED_TYPE = 16;

// Flags of DrvEndDoc.
inline constexpr ULONG ED_ABORTDOC = 0x1;

// DrvDitherColor's answer for a colour the device prints as it is.
inline constexpr ULONG DCR_SOLID = 0;
