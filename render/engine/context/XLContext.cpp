/*
 * Creates, describes, resets and frees the renderer's device context. Creation makes the context,
 * loads the device data, derives paper, font and resolution values, then fills the two structures
 * GDI asks for from parameters read through small typed getters. A size query takes the same route
 * as far as the printable area and throws its context away. A reset moves a running job from the
 * old context to the new one, leaving the old one without the job's pointers. The context lives
 * inside its own private heap, so the final free must let go of outside resources before it
 * destroys that heap.
 */
#include "render/engine/context/XLContext.h"
#include "render/shell/job/stream/job_layer.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/text/XLDeviceFonts.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/files/files.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/device_keys.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/probes/device_probes.h"
#include "render/engine/probes/locks.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/shell/job/pages/session_paper.h"
#include "render/shell/job/stream/temp_file_registry.h"

#include "platform/errors.h"
#include "platform/heap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// The DM_SCALE bit of the DEVMODE fields mask; without it parameter 11 is ignored.
constexpr DWORD kFieldsScale = 0x10;
constexpr SIZE_T kHeapInitialSize = 8192;

// A context on a new private heap, zero-filled; null when either cannot be had.
XLPDEV* NewContext()
{
    // A maximum size of 0 makes the heap growable, so the initial size is no limit on later
    // allocations.
    HANDLE heap = HeapCreate(0, kHeapInitialSize, 0);
    if (!heap) return nullptr;
    void* memory = HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(XLPDEV));
    if (!memory) {
        HeapDestroy(heap);
        return nullptr;
    }
    // Nothing runs a matching destructor: XLFreePDEVData ends with HeapDestroy, so a member that
    // owns something outside the heap needs its own release there.
    auto* pdev = new (memory) XLPDEV{};
    pdev->heap = heap;
    return pdev;
}

// The page scale in percent. It is always positive, because a missing, zero or negative value
// becomes 100; MillimetresOf divides by it and relies on that.
LONG Scale(XLPDEV* pdev)
{
    if (!(XLGetDmFields(pdev) & kFieldsScale)) return 100;
    const LONG scale = XLGetParamShort(pdev, 11);
    return scale > 0 ? scale : 100;
}

// Converts tenths of a millimetre to whole millimetres at the given scale, rounding halves up.
// 2155 at 100 gives 21550 / 100 = 215 with remainder 50; 50 * 10 / 100 = 5 is above 4, so the
// answer is 216. At scale 50, 2100 becomes 420: a smaller scale makes the page look larger.
ULONG MillimetresOf(LONG tenths, LONG scale)
{
    const long long product = static_cast<long long>(tenths) * 10;
    const long long value = product / scale;
    return static_cast<ULONG>(value + ((product % scale) * 10 / scale > 4 ? 1 : 0));
}

// Clears the whole field first, so no tail of a longer earlier name remains, and copies at most
// LF_FACESIZE - 1 characters, so the name stays terminated.
void CopyFace(LOGFONTW& font, const char16_t* face)
{
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    for (size_t i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
}

// One parameter read as `type` into a value of its own width; 0 when there is no context or the
// parameter does not read.
template <typename T>
T ReadTypedParam(XLPDEV* pdev, WORD id, WORD type)
{
    // The length goes in as the size of T, and T may be no wider than the eight-byte buffer. A
    // result of 0 can mean a stored zero or a failed read; callers cannot tell which.
    DWORD length = sizeof(T);
    BYTE value[8] = {};
    if (!pdev || XLReadParam(id, pdev, &type, &length, value) != kXLParamOk) return 0;
    T out = 0;
    std::memcpy(&out, value, sizeof(T));
    return out;
}

} // namespace

DWORD XLGetParamFlag(XLPDEV* pdev, WORD id)
{
    return ReadTypedParam<DWORD>(pdev, id, kXLTypeFlag);
}

SHORT XLGetParamShort(XLPDEV* pdev, WORD id)
{
    return ReadTypedParam<SHORT>(pdev, id, kXLTypeShort);
}

WORD XLGetParamUInt16(XLPDEV* pdev, WORD id)
{
    return ReadTypedParam<WORD>(pdev, id, kXLTypeUShort);
}

DWORD XLGetDmFields(XLPDEV* pdev)
{
    return ReadTypedParam<DWORD>(pdev, 6, kXLTypeULong);
}

// The upper bounds are exclusive: 600 gives 7, while exactly 1200 falls past the fourth test and
// gives 11.
ULONG XLHalftonePatternSize(LONG r)
{
    if (r < 180) return 3;
    if (r < 400) return 5;
    if (r < 900) return 7;
    if (r < 1200) return 9;
    if (r < 1800) return 11;
    if (r < 2400) return 13;
    return 15;
}

// Puts the escape state back to its starting values. It answers 0 for success and -1 for a null
// context, unlike the 1 and 0 of the set-up functions around it. XLFillGdiInfo calls it, so every
// successful fill discards earlier escape settings.
int XLInitPrivateEscapeState(XLPDEV* pdev)
{
    if (!pdev) return -1;
    XLPrivateEscapeState& e = pdev->escapeState;
    e = XLPrivateEscapeState{};
    DWORD version = static_cast<DWORD>(XLGetParam(pdev, 8205, kXLTypeULong));
    // Values outside the range move to the nearest end: 0 becomes 0x2000000 and 0x3000000 becomes
    // 0x2010000. The clamped value is used only when parameter 1332 is non-zero; otherwise the
    // lowest version stands.
    version = std::clamp<DWORD>(version, 0x2000000, 0x2010000);
    e.protocolVersion = XLGetParamUInt16(pdev, 1332) ? version : 0x2000000;
    e.param4103 = XLGetParamFlag(pdev, 4103);
    char colour[256] = {};
    const bool read = OemGetDeviceKeyword(pdev->pluginPdev, "*RMColorDevice:", sizeof colour, colour) != 0;
    // Only an exact, case-sensitive match counts, and the buffer is looked at only after a
    // successful read.
    e.colorDevice = read && (std::strcmp(colour, "COLOR") == 0 || std::strcmp(colour, "COLORONLY") == 0) ? 1 : 0;
    e.nupOverride = e.imageOrderOverride = e.nupOrientationOverride = -1;
    e.pageCompositionOverride = e.override296 = e.duplexOverride = e.pageColorMode = kXLNoOverride;
    return 0;
}

// Second stage of creation. It needs the heap, plug-in pointer and device data that CreateContext
// sets, and answers 1 or 0. On 0 it releases nothing itself; the caller must pass the half-built
// context to XLFreePDEVData.
int XLInitPDEV(XLPDEV* pdev)
{
    if (!pdev) return 0;
    pdev->stateFlags = 0;
    pdev->leadingMagic = pdev->trailingMagic = kXLPDEVMagic;
    (void)XLReadColorDeviceKey(pdev, &pdev->colorDevice);
    XLInitParamOverrides(pdev, true);
    // Comes from the context's own heap, so it needs no separate free: HeapDestroy takes it along.
    pdev->workBuffer = static_cast<BYTE*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, kXLWorkBufferSize));
    if (!pdev->workBuffer || !pdev->deviceData || !XLSetupPaperGeometry(pdev)) return 0;
    pdev->copyCount = XLGetParamShort(pdev, 12);
    pdev->fontSubTable = XLGetFontSubTable(pdev);
    if (!pdev->fontSubTable) return 0;
    // The resolution shrinks with the scale: 600 at 50 percent gives 300. This matches
    // XLFillGdiInfo, which enlarges the millimetre size by the same factor and leaves the pixel
    // counts alone. The division drops fractions.
    pdev->logicalResolution = XLGetParamShort(pdev, 20) * Scale(pdev) / 100;
    pdev->directFax = XLGetDeviceMode(pdev) == 2 ? 1 : 0;
    return 1;
}

// Works in tenths of a millimetre and in three steps, each able to overwrite the one before: an
// area from the paper or printer form, then the whole sheet if full-page printing is on, then the
// caller's margins. Null margins skip the last step.
XLPrintableArea XLComputePrintableArea(XLPDEV* pdev, const XLMarginsRecord* margins)
{
    XLPrintableArea a{};
    const XLPaperGeometry& in = pdev->inputPaper;
    WCHAR form[32] = {};
    XLFormRecord printerForm{};
    const XLDddPaperNode* entry = in.devicePaper;
    if (!OemGetPaperFormName(pdev->pluginPdev, in.paperKeyword, form) || !entry ||
        XLGetFormInfo(pdev->printer, form, 0, &printerForm) != kXLFormOk) {
        // Fallback when the form name, the device entry or the printer's form record is lacking:
        // everything comes from the input paper's own rectangle.
        a.printableWidth = XLUnitsToTenths(in.right - in.left);
        a.printableHeight = XLUnitsToTenths(in.bottom - in.top);
        a.paperWidth = XLUnitsToTenths(in.width);
        a.paperHeight = XLUnitsToTenths(in.height);
        // The area is centred, whatever in.left and in.top say: paper 2100 and printable 2016 give
        // an offset of 42.
        a.offsetX = (a.paperWidth - a.printableWidth) / 2;
        a.offsetY = (a.paperHeight - a.printableHeight) / 2;
    } else {
        const XLDddMargins m = XLDddPaperMargins(*entry);
        const XLDddPair most = XLDddPaperMaxPrintable(*entry), least = XLDddPaperMinPrintable(*entry);
        a.paperWidth = printerForm.width;
        a.paperHeight = printerForm.height;
        // The upper limit is applied first and the lower one last, so the lower one wins if they
        // conflict. With 2100 wide paper, margins of 42 each and a maximum of 2000, the 2016 left
        // over becomes 2000. Only the size is limited; the offsets stay at the device margins.
        a.printableWidth = std::max<LONG>(std::min<LONG>(a.paperWidth - m.left - m.right, most.first), least.first);
        a.printableHeight =
            std::max<LONG>(std::min<LONG>(a.paperHeight - m.top - m.bottom, most.second), least.second);
        a.offsetX = m.left;
        a.offsetY = m.top;
        // The bottom margin is worked out from the limited height, and before the swaps. Paper
        // 2100 by 2970 with offsets 40 and 50 and an area of 2000 by 2800 leaves 2970 - 50 - 2800
        // = 120. The result is paper 2970 by 2100, area 2800 by 2000 and offsets 120 and 40.
        if (in.rotated) {
            // The page's top along the paper's left edge: its left margin is the paper's
            // bottom one, its top margin the paper's left one.
            const LONG bottom = a.paperHeight - a.offsetY - a.printableHeight;
            std::swap(a.paperWidth, a.paperHeight);
            std::swap(a.printableWidth, a.printableHeight);
            a.offsetY = a.offsetX;
            a.offsetX = bottom;
        }
    }
    // An unavailable parameter is non-zero too, so it has to be ruled out explicitly or it would
    // switch full-page printing on.
    const UINT_PTR fullPage = XLGetEffectiveParam(pdev, 473, kXLTypeByte, 1);
    if (XLGetEffectiveParam(pdev, 383, kXLTypeUShort, 2) == 1 || (fullPage != 0 && fullPage != kXLParamUnavailable)) {
        a.printableWidth = a.paperWidth;
        a.printableHeight = a.paperHeight;
        a.offsetX = a.offsetY = 0;
    }
    if (XLGetEffectiveParam(pdev, 387, kXLTypeUShort, 2) == 1 && margins) {
        // Unless parameter 7 is 1, the margins turn with the page, the same way as for rotated
        // paper: bottom becomes left and left becomes top. A paper width of 2970 with top 50 and
        // bottom 120 leaves 2800.
        if (XLGetParamShort(pdev, 7) == 1) {
            a.offsetX = margins->left;
            a.offsetY = margins->top;
            a.printableWidth = a.paperWidth - margins->left - margins->right;
            a.printableHeight = a.paperHeight - margins->top - margins->bottom;
        } else {
            a.offsetX = margins->bottom;
            a.offsetY = margins->left;
            a.printableWidth = a.paperWidth - margins->top - margins->bottom;
            a.printableHeight = a.paperHeight - margins->left - margins->right;
        }
    }
    return a;
}

// Builds the structure in a local and copies it out at the end, so a failure leaves the caller's
// buffer untouched. A resolution that is unreadable or not positive is a failure.
int XLFillGdiInfo(XLPDEV* pdev, const XLMarginsRecord* margins, ULONG size, GDIINFO* buffer)
{
    if (!pdev || !buffer) return 0;
    const XLPrintableArea a = XLComputePrintableArea(pdev, margins);
    const LONG r = XLGetParamShort(pdev, 20);
    const LONG s = Scale(pdev);
    if (r <= 0) return 0;
    const bool colour = XLGetParamShort(pdev, 15) == 2;
    GDIINFO g{};
    g.ulVersion = GDI_DRIVER_VERSION;
    g.ulTechnology = DT_RASPRINTER;
    // Only the millimetre size follows the scale. An area 2000 tenths wide at 600 dpi and 50
    // percent is reported as 400 mm, yet keeps its roughly 4724 pixels, which makes about 300
    // pixels per inch.
    g.ulHorzSize = MillimetresOf(a.printableWidth, s);
    g.ulVertSize = MillimetresOf(a.printableHeight, s);
    g.ulHorzRes = static_cast<ULONG>(XLTenthsToPixels(a.printableWidth, r));
    g.ulVertRes = static_cast<ULONG>(XLTenthsToPixels(a.printableHeight, r));
    g.cBitsPixel = colour ? 24 : 1;
    g.cPlanes = 1;
    g.ulNumColors = colour ? (XLGetEffectiveParam(pdev, 464, kXLTypeByte, 1) == 1 ? 0xFFFFFF : 16) : 2;
    g.ulLogPixelsX = g.ulLogPixelsY = static_cast<ULONG>(pdev->logicalResolution);
    g.flTextCaps = kXLTextCaps;
    g.ulAspectX = g.ulAspectY = static_cast<ULONG>(r);
    // The diagonal is the resolution times 1.414, about the square root of two: 600 gives 848.
    g.ulAspectXY = static_cast<ULONG>(r * 1414 / 1000);
    g.xStyleStep = g.yStyleStep = 1;
    // Roughly the number of pixels in a millimetre: 600 / 25 = 24.
    g.denStyleStep = r / 25;
    g.ptlPhysOffset = {XLTenthsToPixels(a.offsetX, r), XLTenthsToPixels(a.offsetY, r)};
    g.szlPhysSize = {XLTenthsToPixels(a.paperWidth, r), XLTenthsToPixels(a.paperHeight, r)};
    // Chromaticities are given in ten-thousandths, so the white point 3127, 3290 stands for x
    // 0.3127 and y 0.3290. The gammas below use the same unit: 12500 is 1.25.
    g.ciDevice.Red = {6380, 3350, 0};
    g.ciDevice.Green = {2345, 6075, 0};
    g.ciDevice.Blue = {1410, 932, 0};
    g.ciDevice.Cyan = {2000, 2450, 0};
    g.ciDevice.Magenta = {5210, 2100, 0};
    g.ciDevice.Yellow = {4750, 5100, 0};
    g.ciDevice.AlignmentWhite = {3127, 3290, 0};
    g.ciDevice.RedGamma = g.ciDevice.GreenGamma = g.ciDevice.BlueGamma = 12500;
    g.ciDevice.MagentaInCyanDye = 585;
    g.ciDevice.YellowInCyanDye = 120;
    g.ciDevice.MagentaInYellowDye = 10000;
    g.ulHTPatternSize = XLHalftonePatternSize(r);
    g.ulHTOutputFormat = colour && XLGetParam(pdev, 270, kXLTypeByte) != 1 ? HT_FORMAT_24BPP : HT_FORMAT_1BPP;
    g.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    // Copies no more than the caller's size, so a caller with a shorter structure is not overrun.
    std::memcpy(buffer, &g, std::min<ULONG>(size, kXLGdiInfoBytes));
    (void)XLInitPrivateEscapeState(pdev);
    return 1;
}

// Must run after the device fonts are loaded, since both the default font and the font count come
// from them. The palette handle placed in the result still belongs to the context. The buffer is
// written only once everything has succeeded.
int XLFillDevInfo(XLPDEV* pdev, ULONG size, DEVINFO* buffer)
{
    if (!pdev || !buffer) return 0;
    DEVINFO d{};
    d.flGraphicsCaps = XLGetParamFlag(pdev, 1333) == 0 ? kXLGraphicsCapsNoBlend : kXLGraphicsCaps;
    // With device fonts the default font is one of them, and a model whose default names none
    // of its fonts has no DEVINFO; the variable and fixed fonts are copies of the default with
    // their faces.
    if (pdev->deviceFonts && XLGetDefaultDeviceFont(pdev, &d.lfDefaultFont) == 0) return 0;
    d.lfAnsiVarFont = d.lfDefaultFont;
    CopyFace(d.lfAnsiVarFont, u"Helvetica");
    // 0x22 is FF_SWISS with VARIABLE_PITCH, and 0x31 below is FF_MODERN with FIXED_PITCH. Both
    // must be set after the copy, which would otherwise carry over the default font's pitch and
    // character set.
    d.lfAnsiVarFont.lfPitchAndFamily = 0x22;
    d.lfAnsiVarFont.lfCharSet = 0;
    d.lfAnsiFixFont = d.lfDefaultFont;
    CopyFace(d.lfAnsiFixFont, u"Courier");
    d.lfAnsiFixFont.lfPitchAndFamily = 0x31;
    d.lfAnsiFixFont.lfCharSet = 0;
    // A count of 0 keeps the device fonts from GDI, although they stay loaded in the context.
    d.cFonts = XLGetParam(pdev, 292, kXLTypeByte) == 1 || XLGetEffectiveParam(pdev, 1343, kXLTypeFlag, 4) == 1
                   ? 0
                   : pdev->deviceFontCount;
    d.iDitherFormat = BMF_24BPP;
    // A repeated fill must delete the earlier palette first, or its handle would be overwritten
    // and lost.
    if (pdev->defaultPalette) {
        EngDeletePalette(pdev->defaultPalette);
        pdev->defaultPalette = nullptr;
    }
    pdev->defaultPalette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    if (!pdev->defaultPalette) return 0;
    d.hpalDefault = pdev->defaultPalette;
    std::memcpy(buffer, &d, std::min<ULONG>(size, kXLDevInfoBytes));
    return 1;
}

// Accepts a context that CreateContext gave up on, with most fields still zero. Afterwards the
// pointer is dead. The default palette and the resource module are not released here; callers see
// to both.
void XLFreePDEVData(XLPDEV* pdev)
{
    if (!pdev) return;
    XLFreeFontSubTable(pdev->fontSubTable);
    pdev->fontSubTable = nullptr;
    // Fonts a failed removal left behind went with the job.
    XLDiscardDownloadedFonts(pdev);
    XLFreeDeviceData(pdev->deviceData);
    pdev->deviceData = nullptr;
    // Both point into the device data just freed, so they are cleared with it.
    pdev->deviceKeys = pdev->deviceValues = nullptr;
    XLFreePaperEntry(&pdev->inputPaper);
    XLFreePaperEntry(&pdev->outputPaper);
    XLFreeEscapeData(pdev);
    // The handle is stored in memory that the heap itself owns, so this and the clearing of the
    // marks come before HeapDestroy, which also frees the context.
    HANDLE heap = pdev->heap;
    pdev->leadingMagic = pdev->trailingMagic = 0;
    if (heap) HeapDestroy(heap);
}

namespace {

// Creation up to the common set-up; null (everything released) on failure.
XLPDEV* CreateContext(HANDLE engine, HANDLE printer, COemPDEVUni* shell)
{
    XLPDEV* pdev = NewContext();
    if (!pdev) return nullptr;
    pdev->engine = engine;
    pdev->printer = printer;
    pdev->pluginPdev = shell;
    // From here on the resource module is held, so each later failure and each teardown must pair
    // with XLReleaseResourceModule. The early return above comes before the load and needs none.
    XLLoadResourceModule(shell);
    XLFindDriverCfgFile(printer);
    {
        // The lock covers the load alone; the braces release it before the failure path runs.
        const CXLLockGuard lock(kXLLockDeviceData);
        pdev->deviceData = XLLoadDeviceData(printer);
    }
    if (!pdev->deviceData) {
        XLFreePDEVData(pdev);
        XLReleaseResourceModule();
        return nullptr;
    }
    pdev->deviceKeys = &pdev->deviceData->keys;
    pdev->deviceValues = &pdev->deviceData->values;
    return pdev;
}

} // namespace

// On success the caller owns the context. On null everything has been released, though the GDIINFO
// buffer may already be filled if only the DEVINFO step failed.
XLPDEV* XLDrvEnablePDEV(DEVMODEW*, WCHAR*, ULONG patternCount, HSURF* patterns, ULONG gdiSize, GDIINFO* gdiInfo,
                        ULONG devSize, DEVINFO* devInfo, HANDLE engine, const WCHAR*, HANDLE printer,
                        COemPDEVUni* shell)
{
    if (!gdiInfo || !devInfo || !engine || !printer) return nullptr;
    XLPDEV* pdev = CreateContext(engine, printer, shell);
    if (!pdev) return nullptr;
    pdev->marginsGiven = OemGetMarginsPaperInfo(shell, &pdev->margins) ? 1 : 0;
    pdev->outputColorPreconfigured = static_cast<DWORD>(OemIsOutputColorPreConfigured(printer));
    // A model without device fonts is no failure.
    (void)XLLoadDeviceFonts(pdev);
    // Later steps hang on this flag instead of returning early, so one block below undoes
    // everything.
    bool ok = XLInitPDEV(pdev) != 0;
    pdev->headerFooterData = nullptr;
    pdev->colorConverter = nullptr;
    pdev->imageQueue = nullptr;
    pdev->clipCache = nullptr;
    // The registry path of the temporary-file records.
    WCHAR* root = nullptr;
    // Here 0 means success. Failing to get the path does not fail the creation; the registry path
    // is simply not set.
    if (ok && XLGetUserRegistryRoot(pdev, &root) == 0) {
        std::u16string path(root);
        if (!path.empty() && path.back() == u'\\') path.pop_back();
        XLSetTempFileRegistryPath(path);
    }
    XLFreeBuffer(root);
    ok = ok && XLFillGdiInfo(pdev, pdev->marginsGiven ? &pdev->margins : nullptr, gdiSize, gdiInfo) &&
         XLFillDevInfo(pdev, devSize, devInfo);
    if (!ok) {
        // Has to come before XLFreePDEVData, which does not delete the palette and destroys the
        // memory that holds its handle.
        if (pdev->defaultPalette) EngDeletePalette(pdev->defaultPalette);
        XLFreePDEVData(pdev);
        XLReleaseResourceModule();
        return nullptr;
    }
    if (patterns)
        for (ULONG i = 0; i < patternCount; ++i) patterns[i] = nullptr;
    XLTraceDevmode(kXLTraceAtCreation, "<OUTPUT DEVMODE>", pdev);
    return pdev;
}

// Measures the page with a short-lived context that never loads fonts or makes a palette, so none
// has to be deleted. Sizes are in pixels, and paperSize must have room for two values, width then
// height. On 0 the outputs are untouched.
int XLGetSurfaceSize(HANDLE engine, HANDLE printer, COemPDEVUni* shell, LONG* printableWidth, LONG* printableHeight,
                     LONG* paperSize)
{
    if (!engine || !printer || !shell || !printableWidth || !printableHeight || !paperSize) return 0;
    XLPDEV* pdev = CreateContext(engine, printer, shell);
    if (!pdev) return 0;
    int result = 0;
    if (XLInitPDEV(pdev)) {
        XLMarginsRecord margins{};
        const bool given = OemGetMarginsPaperInfo(shell, &margins) != 0;
        const XLPrintableArea a = XLComputePrintableArea(pdev, given ? &margins : nullptr);
        const LONG r = XLGetParamShort(pdev, 20);
        if (r > 0) {
            *printableWidth = XLTenthsToPixels(a.printableWidth, r);
            *printableHeight = XLTenthsToPixels(a.printableHeight, r);
            paperSize[0] = XLTenthsToPixels(a.paperWidth, r);
            paperSize[1] = XLTenthsToPixels(a.paperHeight, r);
            result = 1;
        }
    }
    XLFreePDEVData(pdev);
    XLReleaseResourceModule();
    return result;
}

// Hands a running job over. A pointer that moves must be copied to the new context and cleared in
// the old one, or freeing the old context could take the job's data with it; a new per-job pointer
// needs both steps. FALSE can also come back after the handover is complete, when the job is
// aborted or inside a logical page.
BOOL XLDrvResetPDEV(XLPDEV* oldPdev, XLPDEV* newPdev)
{
    if (!XLIsValidPDEV(oldPdev) || !XLIsValidPDEV(newPdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL result = TRUE;
    const bool started = (oldPdev->stateFlags & kXLStateDocumentStarted) != 0;
    if (started) {
        newPdev->downloadedFontCount = oldPdev->downloadedFontCount;
        newPdev->downloadedFontBytes = oldPdev->downloadedFontBytes;
        newPdev->downloadedFonts = oldPdev->downloadedFonts;
        newPdev->graphicsState.text = oldPdev->graphicsState.text;
        oldPdev->downloadedFontCount = 0;
        oldPdev->downloadedFontBytes = 0;
        oldPdev->downloadedFonts = nullptr;
        if (oldPdev->pageState) oldPdev->pageState->context = newPdev;
    }
    // Job flags or an open stream are enough, so a job that has not yet started a document is
    // carried over as well.
    if (started || oldPdev->jobFlags || oldPdev->stream) {
        newPdev->jobId = oldPdev->jobId;
        newPdev->docSettings = oldPdev->docSettings;
        newPdev->layoutCells = oldPdev->layoutCells;
        newPdev->layoutCellsUsed = oldPdev->layoutCellsUsed;
        newPdev->layoutChangePending = oldPdev->layoutChangePending;
        newPdev->jobFlags = oldPdev->jobFlags;
        newPdev->jobLayerFlags = oldPdev->jobLayerFlags;
        newPdev->pagesWritten = oldPdev->pagesWritten;
        newPdev->sheetsWritten = oldPdev->sheetsWritten;
        newPdev->sheetSidesDone = oldPdev->sheetSidesDone;
        newPdev->sheetMediaSize = oldPdev->sheetMediaSize;
        newPdev->sheetMediaSource = oldPdev->sheetMediaSource;
        newPdev->sheetPaperWidth = oldPdev->sheetPaperWidth;
        newPdev->sheetPaperHeight = oldPdev->sheetPaperHeight;
        newPdev->sessionPaper = oldPdev->sessionPaper;
        newPdev->documentsDone = oldPdev->documentsDone;
        newPdev->jobPrinter = oldPdev->jobPrinter;
        std::memcpy(newPdev->documentName, oldPdev->documentName, sizeof newPdev->documentName);
        newPdev->directFax = oldPdev->directFax;
        // Replaces the fresh escape state that XLFillGdiInfo gave the new context, so settings
        // made earlier in the job survive the reset.
        newPdev->escapeState = oldPdev->escapeState;
        newPdev->escapeReplayCount = oldPdev->escapeReplayCount;
        std::memcpy(newPdev->jobOwner, oldPdev->jobOwner, sizeof newPdev->jobOwner);
        newPdev->traceMark = oldPdev->traceMark;
        newPdev->pendingSessionData = oldPdev->pendingSessionData;
        newPdev->pendingSessionLength = oldPdev->pendingSessionLength;
        newPdev->layoutSettings = oldPdev->layoutSettings;
        newPdev->faceCode = oldPdev->faceCode;
        // The per-job blocks belong to the new context alone from now on.
        newPdev->stream = oldPdev->stream;
        newPdev->headerFooterData = oldPdev->headerFooterData;
        newPdev->pageState = oldPdev->pageState;
        newPdev->pageCounter = oldPdev->pageCounter;
        newPdev->spoolCache = oldPdev->spoolCache;
        newPdev->imageQueue = oldPdev->imageQueue;
        newPdev->jobInfo = oldPdev->jobInfo;
        newPdev->colorConverter = oldPdev->colorConverter;
        newPdev->markingDataSize = oldPdev->markingDataSize;
        newPdev->markingData = oldPdev->markingData;
        newPdev->directTransfer = oldPdev->directTransfer;
        // The job's document-marking blocks go with it, for the marking at its end.
        newPdev->markingSettingsBlock = oldPdev->markingSettingsBlock;
        newPdev->markingSettingsLength = oldPdev->markingSettingsLength;
        newPdev->markingDataBlock = oldPdev->markingDataBlock;
        newPdev->markingDataLength = oldPdev->markingDataLength;
        newPdev->markingJobRecords = oldPdev->markingJobRecords;
        newPdev->markingJobRecordCount = oldPdev->markingJobRecordCount;
        oldPdev->markingSettingsBlock = oldPdev->markingDataBlock = oldPdev->markingJobRecords = nullptr;
        oldPdev->markingSettingsLength = oldPdev->markingDataLength = oldPdev->markingJobRecordCount = 0;
        // The direct-fax sets and the output's job-monitor client go with the job too.
        newPdev->faxSets = oldPdev->faxSets;
        newPdev->jobMonitorClient = oldPdev->jobMonitorClient;
        oldPdev->faxSets = XLFaxSets{};
        oldPdev->jobMonitorClient = nullptr;
        if (newPdev->pageState) {
            // The page state keeps pointers back to its context and stream; left alone, the first
            // would still lead to the old context.
            newPdev->pageState->context = newPdev;
            newPdev->pageState->stream = newPdev->stream;
        }
        oldPdev->stream = nullptr;
        oldPdev->headerFooterData = nullptr;
        oldPdev->pageState = nullptr;
        oldPdev->pageCounter = nullptr;
        oldPdev->spoolCache = nullptr;
        oldPdev->imageQueue = nullptr;
        oldPdev->jobInfo = nullptr;
        oldPdev->colorConverter = nullptr;
        oldPdev->markingData = nullptr;
        oldPdev->directTransfer = nullptr;
        oldPdev->markingDataSize = 0;
        oldPdev->pendingSessionData = nullptr;
        oldPdev->pendingSessionLength = 0;
        const DWORD open = kXLJobDocument | kXLJobSession;
        // Both bits have to be set; a document or a session alone leaves the new context's paper
        // as it is.
        if ((newPdev->jobFlags & open) == open && !newPdev->layoutChangePending &&
            !newPdev->docSettings.outputSizeIsInitial) {
            // The sheet the job prints on stays the same, unless it follows the document's paper
            // (the output size "as the document"): the old record's device-data entry goes with
            // it, so the old context no longer frees it.
            XLFreePaperEntry(&newPdev->outputPaper);
            // The whole record is overwritten, which is why the new context's own entry is freed
            // just before.
            newPdev->outputPaper = oldPdev->outputPaper;
            oldPdev->outputPaper.devicePaper = nullptr;
        } else if ((newPdev->jobFlags & open) == open) {
            // The sheet follows the new DEVMODE's paper from the next sheet on.
            (void)XLGetPaperGeometry(newPdev, &newPdev->docSettings, &newPdev->sessionPaper.sheet);
        }
        // Only these two flags are inherited; the new context's own flags are kept.
        newPdev->stateFlags |= kXLStateFromReset | (oldPdev->stateFlags & (kXLStateDocumentStarted | kXLStateNoSession));
        oldPdev->stateFlags |= kXLStateReplaced;
        oldPdev->jobPrinter = nullptr;
        oldPdev->jobFlags = 0;
        oldPdev->jobLayerFlags = 0;
        if ((newPdev->jobFlags & kXLJobAborted) || (newPdev->jobFlags & kXLJobLogicalPage)) result = FALSE;
        else newPdev->jobFlags |= kXLJobResetContinued;
    }
    // Copied even when no job was running, and the old context keeps its value.
    newPdev->savedSession = oldPdev->savedSession;
    XLTraceDevmode(kXLTraceAtReset, "<OLD DEVMODE>", oldPdev);
    XLTraceDevmode(kXLTraceAtReset, "<NEW DEVMODE>", newPdev);
    return result;
}
