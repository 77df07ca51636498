/*
 * Implements the rendering plug-in's side of its dealings with the Unidrv core. The core hands
 * over its helper and driver interfaces in PublishDriverInterface; DevMode and the set-up calls
 * later use the helper, FilterGraphics the driver. EnableDriver and DriverDMS choose the hook
 * table and the hook flags by the same host test. EnablePDEV creates the COemPDEVUni that the core
 * keeps in pdevOEM, ResetPDEV passes a document from one to the next, and DisablePDEV deletes it.
 * Surface sizes asked for before EnablePDEV are computed once and cached in the object.
 */
#include "render/shell/plugin/COemUni3.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/probes/host_probes.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "render/shell/plugin/rend_module.h"
#include "render/shell/plugin/shell_trace.h"

#include "framework/constraints/constraint_engine.h"
#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/model/devmode/CDevmodeHandler.h"
#include "framework/settings/core_driver_kind.h"

#include "platform/sync.h"

#include <cstring>
#include <new>

namespace Zqpf {

namespace {

// The core receives the hooks under one general pointer type and goes by the index for the real
// signature, so each index in the tables must stand beside its matching function.
template <typename F> PFN Hook(F function)
{
    return reinterpret_cast<PFN>(function);
}

// The hook tables, in the order the core receives them. The standard table leaves out the
// dither colour, gradient fill, line and parallelogram blit hooks.
const DRVFN kFullTable[] = {
    {INDEX_DrvAlphaBlend, Hook(&OEMAlphaBlend)},
    {INDEX_DrvBitBlt, Hook(&OEMBitBlt)},
    {INDEX_DrvCopyBits, Hook(&OEMCopyBits)},
    {INDEX_DrvDitherColor, Hook(&OEMDitherColor)},
    {INDEX_DrvFillPath, Hook(&OEMFillPath)},
    {INDEX_DrvGetGlyphMode, Hook(&OEMGetGlyphMode)},
    {INDEX_DrvGradientFill, Hook(&OEMGradientFill)},
    {INDEX_DrvLineTo, Hook(&OEMLineTo)},
    {INDEX_DrvPlgBlt, Hook(&OEMPlgBlt)},
    {INDEX_DrvQueryAdvanceWidths, Hook(&OEMQueryAdvanceWidthsHook)},
    {INDEX_DrvQueryFont, Hook(&OEMQueryFontHook)},
    {INDEX_DrvQueryFontData, Hook(&OEMQueryFontData)},
    {INDEX_DrvQueryFontTree, Hook(&OEMQueryFontTreeHook)},
    {INDEX_DrvRealizeBrush, Hook(&OEMRealizeBrush)},
    {INDEX_DrvStretchBlt, Hook(&OEMStretchBlt)},
    {INDEX_DrvStretchBltROP, Hook(&OEMStretchBltROP)},
    {INDEX_DrvStrokeAndFillPath, Hook(&OEMStrokeAndFillPath)},
    {INDEX_DrvStrokePath, Hook(&OEMStrokePath)},
    {INDEX_DrvTextOut, Hook(&OEMTextOut)},
    {INDEX_DrvTransparentBlt, Hook(&OEMTransparentBlt)},
    {INDEX_DrvStartDoc, Hook(&OEMStartDoc)},
    {INDEX_DrvEndDoc, Hook(&OEMEndDoc)},
    {INDEX_DrvStartPage, Hook(&OEMStartPage)},
    {INDEX_DrvSendPage, Hook(&OEMSendPage)},
    {INDEX_DrvEscape, Hook(&OEMEscape)},
};
static_assert(std::size(kFullTable) == 25);

// The full table without its four excluded hooks, in the same order: 25 - 4 = 21. The array is
// filled without a bounds check, so its length and the exclusion list have to change together with
// kFullTable.
struct CStandardTable
{
    DRVFN entries[21];
    CStandardTable()
    {
        size_t n = 0;
        for (const DRVFN& f : kFullTable)
            if (f.iFunc != INDEX_DrvDitherColor && f.iFunc != INDEX_DrvGradientFill && f.iFunc != INDEX_DrvLineTo &&
                f.iFunc != INDEX_DrvPlgBlt)
                entries[n++] = f;
    }
};

const CStandardTable& StandardTable()
{
    // Made on first use and kept until the module goes, because EnableDriver gives the core a
    // pointer into it rather than a copy.
    static const CStandardTable table;
    return table;
}

constexpr DWORD kFullHookFlags = 0x3A5EF;
constexpr DWORD kStandardHookFlags = 0x24EB;

// The least public DEVMODE size whose dmTTOption and dmICMMethod a reset carries over.
constexpr WORD kResetFieldsDevmodeSize = 220;

COemPDEVUni* PluginOf(PDEVOBJ pdevobj)
{
    return pdevobj ? static_cast<COemPDEVUni*>(pdevobj->pdevOEM) : nullptr;
}

// Writes at a byte offset through memcpy, so the buffer need not be aligned; the caller has to
// make sure that it holds `at` + 4 bytes.
void StoreDword(PVOID buffer, size_t at, DWORD value)
{
    std::memcpy(static_cast<BYTE*>(buffer) + at, &value, sizeof value);
}

LONG LoadLong(const PVOID buffer, size_t at)
{
    LONG value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(buffer) + at, sizeof value);
    return value;
}

} // namespace

COemUni3::COemUni3()
{
    RendObjectCreated();
    // The plug-in holds its own copy of the framework: the job's settings model resolves the
    // description's print-time rules (and re-chooses the output bin) only once this copy lends
    // it the constraint engine.
    InstallConstraintEngine();
}

COemUni3::~COemUni3() = default;

HRESULT COemUni3::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPrintOemUni3) {
        *object = static_cast<IPrintOemUni3*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG COemUni3::AddRef()
{
    return ULONG(InterlockedIncrement(&m_references));
}

ULONG COemUni3::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left != 0) return ULONG(left);
    // The interfaces taken from the core are given back here, as the destructor is defaulted and
    // would not do it. Either may be null when PublishDriverInterface did not get it.
    if (m_driver) m_driver->Release();
    m_devmodeHandler.reset();
    if (m_coreHelper) m_coreHelper->Release();
    delete this;
    // The module's count drops only after the destructor has run, so the module still counts as in
    // use while the object goes.
    RendObjectDestroyed();
    return 0;
}

HRESULT COemUni3::GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed)
{
    // A null `needed` or an unknown mode is a parameter error. The publisher information passes
    // this test as a known mode but is refused in the switch, after the size check.
    if (!needed || (mode != OEMGI_GETSIGNATURE && mode != OEMGI_GETVERSION && mode != OEMGI_GETPUBLISHERINFO &&
                    mode != OEMGI_GETREQUESTEDHELPERINTERFACES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    *needed = sizeof(DWORD);
    if (!buffer || size < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return E_FAIL;
    }
    switch (mode) {
    case OEMGI_GETSIGNATURE:
        StoreDword(buffer, 0, kRenderPlugInSignature);
        return S_OK;
    case OEMGI_GETVERSION:
        StoreDword(buffer, 0, CurrentPartVersion());
        return S_OK;
    case OEMGI_GETREQUESTEDHELPERINTERFACES:
        StoreDword(buffer, 0, OEMPUBLISH_IPRINTCOREHELPER);
        return S_OK;
    default:
        *needed = 0;
        SetLastError(ERROR_NOT_SUPPORTED);
        return E_FAIL;
    }
}

// The second choice of DevMode's default case, when no stored DEVMODE can be had: a temporary
// model is set up without public or private data, takes the printer's settings and is written out
// by the handler. It relies on DevMode having made m_devmodeHandler first.
HRESULT COemUni3::BuildDefault(POEMDMPARAM param)
{
    if (!m_description) {
        try {
            m_description = CDXDSingleton::GetInstance()->Get(param->hPrinter);
        } catch (...) {
            return E_FAIL;
        }
    }
    std::unique_ptr<CDeviceModelMgrDdm> model(new (std::nothrow) CDeviceModelMgrDdm());
    if (!model) return E_OUTOFMEMORY;
    model->SetContext(param->hPrinter);
    model->SetPlugInParameter(nullptr);
    model->SetPublicData(nullptr);
    model->SetCoreHelperUni(m_coreHelper);
    model->SetPlugInDescription(m_description);
    (void)model->Initialize(0, 0, 0);
    model->TransferSettings(param->hPrinter, 0, false, false);
    return m_devmodeHandler->BuildDefaultDevmode(param, model.get());
}

HRESULT COemUni3::DevMode(DWORD mode, POEMDMPARAM param)
{
    if (!param) return E_INVALIDARG;
    if (!m_devmodeHandler) {
        m_devmodeHandler.reset(new (std::nothrow) CDevmodeHandler(param->hPrinter, CDevmodeHandler::kHostRenderPlugIn));
        if (!m_devmodeHandler) return S_OK;
    }
    CDevmodeHandler& handler = *m_devmodeHandler;
    switch (mode) {
    case OEMDM_SIZE:
        param->cbBufSize = handler.GetDevmodeSize(param);
        return S_OK;
    case OEMDM_DEFAULT: {
        const HRESULT stored = handler.GetDefaultDevmode(param, false);
        if (SUCCEEDED(stored)) return S_OK;
        const HRESULT built = BuildDefault(param);
        // When memory runs out while building, the caller gets the error of the stored lookup
        // instead; any other outcome is the build's own.
        return built == E_OUTOFMEMORY ? stored : built;
    }
    case OEMDM_CONVERT:
        TraceDevmodes(kTraceConvertIn, "<COemUni3::DevMode OEMDM_CONVERT> in", param->pPublicDMIn, "OEMDMIn:",
                      param->pOEMDMIn, "", nullptr, param->cbBufSize);
        return handler.ConvertDevmode(param);
    case OEMDM_MERGE: {
        // The bitwise OR makes both calls run whatever the other returns, and the result is a
        // failure as soon as one of them failed: S_OK with E_FAIL gives E_FAIL. Two different
        // error codes mix, so only success or failure can be read from the result.
        const HRESULT hr = handler.MergeDevmode(param) | handler.ApplyMergePolicy(param);
        handler.ModifyDevmode(param->pPublicDMOut, param->pOEMDMOut, m_coreHelper);
        TraceDevmodes(kTraceMergeOut, "<COemUni3::DevMode OEMDM_MERGE> out", param->pPublicDMOut, "OEMDMIn:",
                      param->pOEMDMIn, "OEMDMOut:", param->pOEMDMOut, param->cbBufSize);
        return hr;
    }
    default:
        return S_OK;
    }
}

HRESULT COemUni3::EnableDriver(DWORD, DWORD, DRVENABLEDATA* ded)
{
    if (!ded) return E_POINTER;
    ded->iDriverVersion = PRINTER_OEMINTF_VERSION;
    // DriverDMS asks the same question, and the two answers must agree, or the flags could
    // announce hooks that the table does not carry.
    if (XLIsListedHostProcess()) {
        ded->c = ULONG(std::size(kFullTable));
        ded->pdrvfn = const_cast<DRVFN*>(kFullTable);
    } else {
        ded->c = ULONG(std::size(StandardTable().entries));
        ded->pdrvfn = const_cast<DRVFN*>(StandardTable().entries);
    }
    return S_OK;
}

HRESULT COemUni3::DisableDriver()
{
    (void)XLTraceIn("DrvDisableDriver");
    if (m_driver) m_driver->Release();
    // Cleared after the release so that the object's own Release does not give the interface back
    // twice and a later PublishDriverInterface can fetch it again.
    m_driver = nullptr;
    return S_OK;
}

HRESULT COemUni3::EnablePDEV(PDEVOBJ pdevobj, PWSTR printerName, ULONG patternCount, HSURF* patterns,
                             ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                             DRVENABLEDATA* ded, PDEVOEM* pdevOem)
{
    COemPDEVUni* pdev = COemUni3EnablePDEVBody(pdevobj, printerName, patternCount, patterns, gdiInfoSize, gdiInfo,
                                               devInfoSize, devInfo, ded, m_coreHelper, &m_cache);
    // A null PDEV is stored as well, so a failed set-up leaves no old value behind. Without a
    // place to store it, the new PDEV would have no owner and is deleted at once.
    if (pdevOem) *pdevOem = pdev;
    else delete pdev;
    return pdev && pdevOem ? S_OK : E_FAIL;
}

HRESULT COemUni3::DisablePDEV(PDEVOBJ pdevobj)
{
    COemPDEVUni* pdev = PluginOf(pdevobj);
    if (!pdev) return S_OK;
    (void)XLTraceIn("DrvDisablePDEV");
    // Asked before the renderer disables the context; the answer only decides the last-error
    // value, as the method returns S_OK either way.
    const bool valid = XLIsValidPDEV(pdev->m_pXLPDEV);
    OEMDisablePDEV(pdev);
    if (!valid) SetLastError(ERROR_INVALID_PARAMETER);
    (void)XLTraceOut("DrvDisablePDEV");
    pdev->m_pXLPDEV = nullptr;
    pdevobj->pdevOEM = nullptr;
    delete pdev;
    return S_OK;
}

HRESULT COemUni3::ResetPDEV(PDEVOBJ oldPdevobj, PDEVOBJ newPdevobj)
{
    COemPDEVUni* oldPdev = PluginOf(oldPdevobj);
    COemPDEVUni* newPdev = PluginOf(newPdevobj);
    if (!oldPdev || !newPdev) return S_OK;
    DEVMODEW* oldDevmode = oldPdevobj->pPublicDM;
    DEVMODEW* newDevmode = newPdevobj->pPublicDM;
    // Both structures must be long enough to contain the two fields; a shorter one on either side
    // leaves the new DEVMODE unchanged.
    if (oldDevmode && newDevmode && oldDevmode->dmSize >= kResetFieldsDevmodeSize &&
        newDevmode->dmSize >= kResetFieldsDevmodeSize) {
        newDevmode->dmTTOption = oldDevmode->dmTTOption;
        newDevmode->dmICMMethod = oldDevmode->dmICMMethod;
    }
    (void)XLTraceIn("DrvResetPDEV");
    // The renderer's contexts are carried over first: if that fails, the document information is
    // still with the old PDEV.
    const BOOL carried = XLDrvResetPDEV(oldPdev->m_pXLPDEV, newPdev->m_pXLPDEV);
    (void)XLTraceOut("DrvResetPDEV RetValue = %d", carried);
    if (!carried) return E_FAIL;
    if (!newPdev->TakeOver(oldPdev)) return E_FAIL;
    if (XLPDEV* context = newPdev->m_pXLPDEV) {
        XLInitParamOverrides(context, false);
        context->stateFlags &= ~kXLStateOverridesCaptured;
    }
    DocumentInfoUni* info = newPdev->GetDocumentInfo();
    // TakeOver's transfer may have replaced the colour the application chose, so the text
    // remembered at set-up is put back, but only while the document has not started a page.
    if (info && !info->m_pageStarted && !newPdev->m_rememberedColor.empty() && newPdev->m_pDeviceModel)
        (void)newPdev->m_pDeviceModel->SetOptionString("OutputColor", newPdev->m_rememberedColor);
    return S_OK;
}

HRESULT COemUni3::PublishDriverInterface(IUnknown* core)
{
    if (!core) return E_POINTER;
    // Each interface is fetched only while it is missing, so a repeated call takes no second
    // reference. A core without the helper is accepted, one without the driver interface is not.
    if (!m_coreHelper) {
        IPrintCoreHelper* helper = nullptr;
        if (SUCCEEDED(core->QueryInterface(IID_IPrintCoreHelper, reinterpret_cast<void**>(&helper))) && helper) {
            // Only the Unidrv core publishes its helper to a rendering plug-in of this kind.
            m_coreHelper = static_cast<IPrintCoreHelperUni*>(helper);
            SetCoreDriverKind(kCoreDriverUnidrv);
        }
    }
    if (!m_driver) {
        const HRESULT hr = core->QueryInterface(IID_IPrintOemDriverUni, reinterpret_cast<void**>(&m_driver));
        if (FAILED(hr) || !m_driver) {
            m_driver = nullptr;
            return FAILED(hr) ? hr : E_NOINTERFACE;
        }
    }
    return S_OK;
}

HRESULT COemUni3::GetImplementedMethod(PSTR)
{
    return S_FALSE;
}

HRESULT COemUni3::DriverDMS(PVOID devobj, PVOID buffer, DWORD size, PDWORD needed)
{
    if (!buffer || size < sizeof(DWORD)) {
        if (needed) *needed = sizeof(DWORD);
        return E_NOTIMPL;
    }
    if (XLIsListedHostProcess()) {
        StoreDword(buffer, 0, kFullHookFlags);
        return S_OK;
    }
    DWORD flags = kStandardHookFlags;
    COemPDEVUni* pdev = PluginOf(static_cast<PDEVOBJ>(devobj));
    std::string method;
    // Both functions stand in the standard table already; only the flags vary with the option, and
    // any text other than the three below keeps the base value, as does a PDEV without a model.
    if (pdev && pdev->m_pDeviceModel && SUCCEEDED(pdev->m_pDeviceModel->GetOptionString("TransparentProcessMethod", method))) {
        if (method == "Type1") flags |= HOOK_ALPHABLEND;
        else if (method == "Type2") flags |= HOOK_ALPHABLEND | HOOK_TRANSPARENTBLT;
        else if (method == "Type3") flags |= HOOK_TRANSPARENTBLT;
    }
    StoreDword(buffer, 0, flags);
    return S_OK;
}

HRESULT COemUni3::CommandCallback(PDEVOBJ, DWORD, DWORD, PDWORD, INT* result)
{
    if (result) *result = 0;
    return S_OK;
}

HRESULT COemUni3::ImageProcessing(PDEVOBJ, PBYTE, BITMAPINFOHEADER*, PBYTE, DWORD, IPPARAMS*, PBYTE*)
{
    return E_NOTIMPL;
}

// Passes the graphics data through to the spool buffer unchanged. A missing driver interface, as
// after DisableDriver, a failed write and a short write, say 100 of 4096 bytes, all give S_FALSE
// rather than an error code.
HRESULT COemUni3::FilterGraphics(PDEVOBJ pdevobj, PBYTE buffer, DWORD length)
{
    DWORD written = 0;
    if (!m_driver || FAILED(m_driver->DrvWriteSpoolBuf(pdevobj, buffer, length, &written))) return S_FALSE;
    return written == length ? S_OK : S_FALSE;
}

// E_NOTIMPL here, as in the font, text and pattern methods below, tells the core that the plug-in
// offers no handling of its own.
HRESULT COemUni3::Compression(PDEVOBJ, PBYTE, PBYTE, DWORD, DWORD, INT*)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::HalftonePattern(PDEVOBJ, PBYTE, DWORD, DWORD, DWORD, DWORD, PBYTE, DWORD)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::MemoryUsage(PDEVOBJ, OEMMEMORYUSAGE*)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::TTYGetInfo(PDEVOBJ, DWORD, PVOID, DWORD, DWORD*)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::DownloadFontHeader(PDEVOBJ, UNIFONTOBJ*, DWORD*)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::DownloadCharGlyph(PDEVOBJ, UNIFONTOBJ*, HGLYPH, PDWORD, DWORD*)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::TTDownloadMethod(PDEVOBJ, UNIFONTOBJ*, DWORD*)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::OutputCharStr(PDEVOBJ, UNIFONTOBJ*, DWORD, DWORD, PVOID)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::SendFontCmd(PDEVOBJ, UNIFONTOBJ*, FINVOCATION*)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::TextOutAsBitmap(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*,
                                  POINTL*, MIX)
{
    return E_NOTIMPL;
}

// Answers both adjustment types from one computation: the first call makes a temporary PDEV,
// computes the surface size and the offsets and caches them, and later calls read the cache until
// a successful EnablePDEV clears it.
HRESULT COemUni3::GetPDEVAdjustment(PDEVOBJ pdevobj, DWORD type, PVOID buffer, DWORD size, BOOL* done)
{
    if (!pdevobj || !buffer || !done || (type != PDEV_ADJUST_PAPER_MARGIN_TYPE && type != PDEV_HOSTFONT_ENABLED_TYPE))
        return S_FALSE;
    // Type 8 reads and writes the buffer's bytes 8 to 15, type 16 its bytes 0 to 7: a buffer
    // that does not hold them is refused before anything is read or written.
    if (size < (type == PDEV_ADJUST_PAPER_MARGIN_TYPE ? 16u : 8u)) return S_FALSE;
    if (!m_cache.valid) {
        // The trace settings come from the driver's configuration file: read them before the
        // first trace line.
        XLFindDriverCfgFile(pdevobj->hPrinter);
        std::unique_ptr<COemPDEVUni> temporary = MakeSettingsPDEV(pdevobj, m_coreHelper);
        // A failure here or below is not reported as an error: the buffer and `done` stay as they
        // were, and because the cache is still invalid, the next call tries again.
        if (!temporary) return S_OK;
        TraceSettings(kTraceEnablePDEV, "<COemUni3::GetPDEVAdjustment> in", pdevobj->pPublicDM, nullptr);
        (void)XLTraceIn("GetSurfaceSize");
        LONG width = 0, height = 0, pair[2] = {};
        const int computed = XLGetSurfaceSize(pdevobj->hEngine, pdevobj->hPrinter, temporary.get(), &width, &height, pair);
        (void)XLTraceOut("GetSurfaceSize RetValue = %d", computed);
        if (!computed) return S_OK;
        m_cache = COemSurfaceSizeCache{1, width, height, pair[0], pair[1]};
    }
    if (type == PDEV_ADJUST_PAPER_MARGIN_TYPE) {
        // With 4960 by 7016 cached, a buffer holding 4960 by 7000 gets both values and `done`
        // becomes TRUE. An equal buffer is left alone and `done` is not written, so the caller
        // must have given it a start value.
        if (LoadLong(buffer, 8) != m_cache.width || LoadLong(buffer, 12) != m_cache.height) {
            StoreDword(buffer, 8, DWORD(m_cache.width));
            StoreDword(buffer, 12, DWORD(m_cache.height));
            *done = TRUE;
        }
    } else if (LoadLong(buffer, 0) != m_cache.offsetX || LoadLong(buffer, 4) != m_cache.offsetY) {
        StoreDword(buffer, 0, DWORD(m_cache.offsetX));
        StoreDword(buffer, 4, DWORD(m_cache.offsetY));
        *done = TRUE;
    }
    return S_OK;
}

HRESULT COemUni3::WritePrinter(PDEVOBJ, PVOID, DWORD, PDWORD)
{
    return E_NOTIMPL;
}

HRESULT COemUni3::DownloadPattern(PDEVOBJ, SURFOBJ*, ULONG, PVOID, DWORD, DWORD*)
{
    return E_NOTIMPL;
}

} // namespace Zqpf
