/*
 * Builds a job's colour converter from device parameters and runs brush and image pixels through
 * it. The settings are read into a plain record, and creation turns that record into flags plus
 * pointers to the stages that exist; a null pointer means the stage is absent. Brushes are
 * converted in one call into a separate buffer. Images are converted in place, either directly or
 * from a queue that is walked twice so the plugin sees a whole batch before converting it. Both
 * image routes obey imageFlags, so XLColorConvPrepareBlit has to run before them.
 */
#include "render/engine/color/XLColorConv.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLImage.h"
#include "render/engine/params/device_keys.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/text_conversions.h"
#include "render/shell/job/image/image_blit.h"
#include "render/shell/job/stream/job_layer.h"

#include "framework/foundation/outside_library.h"

#include "platform/handles.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kCaptionString = 4089;
constexpr UINT kTextString = 4090;
constexpr const WCHAR* kBuiltinText =
    u"ICC Profile cannot be used. \nDocuments will be printed without color correction.";
// The longest profile name the reader is handed, in ANSI bytes.
constexpr size_t kMaxProfileName = 258;
// Creation returns these two only when a profile failed to load and the user then chose Cancel.
constexpr int kResultBrushProfile = -3;
constexpr int kResultImageProfile = -4;

// Parameter `id` as a signed number in its own type; false when it cannot be read.
bool ReadNumber(XLPDEV* pdev, WORD id, LONG* out)
{
    WORD type = 0;
    DWORD length = 0;
    // Zeroed so that a value shorter than a LONG reads with zero upper bytes in the default case
    // below.
    BYTE value[8] = {};
    if (XLReadParam(id, pdev, &type, &length, value) != kXLParamOk) return false;
    switch (type) {
    // The declared type decides the sign: bytes FF FF give -1 here but 65535 as kXLTypeUShort.
    case kXLTypeShort: {
        SHORT v;
        std::memcpy(&v, value, sizeof v);
        *out = v;
        break;
    }
    case kXLTypeUShort: {
        WORD v;
        std::memcpy(&v, value, sizeof v);
        *out = v;
        break;
    }
    case kXLTypeByte: *out = value[0]; break;
    case kXLTypeText: return false;
    default: {
        LONG v;
        std::memcpy(&v, value, sizeof v);
        *out = v;
        break;
    }
    }
    return true;
}

// An unreadable parameter and a stored zero look the same here; call ReadNumber where the
// difference matters.
LONG Number(XLPDEV* pdev, WORD id)
{
    LONG v = 0;
    return ReadNumber(pdev, id, &v) ? v : 0;
}

// A missing text becomes an empty string, which creation treats as no profile name.
std::u16string Text(XLPDEV* pdev, WORD id)
{
    const auto* text = reinterpret_cast<const WCHAR*>(XLGetParam(pdev, id, kXLTypeText));
    return text ? std::u16string(text) : std::u16string();
}

// Asks the user whether to print without the profile: IDOK or IDCANCEL.
int ProfileMessage(HMODULE resources, const std::u16string& path)
{
    // Only the part after the last separator is shown: "C:\color\a.icm" gives "a.icm", and a path
    // with no separator is shown whole.
    const size_t cut = path.find_last_of(u"\\/");
    const std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
    const std::u16string caption = XLLoadResourceText(resources, kCaptionString);
    const std::u16string format = XLLoadResourceText(resources, kTextString);
    std::u16string text = kBuiltinText;
    // The resource text is used only when caption, name and format are all present; otherwise the
    // built-in text, which names no file, stays.
    if (!caption.empty() && !name.empty() && !format.empty()) text = XLProfileMessageText(format, name);
    if (text.size() > 385) text.resize(385);
    const int answer = MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONINFORMATION);
    // Anything but Cancel counts as OK, including the 0 that MessageBoxW returns on failure, so
    // printing then goes on without the profile.
    return answer == IDCANCEL ? IDCANCEL : IDOK;
}

// Returns 0 on success, as its callers test. The length is checked after conversion because ANSI
// bytes can outnumber the wide characters, and a name that is too long is refused, not cut.
int LoadProfile(XLColorTransform* t, const std::u16string& name)
{
    CXLBufferPtr<char> ansi(XLWideToAnsiDup(0, name.c_str()));
    if (!ansi) return kXLIccCannotOpen;
    std::string file(ansi.get());
    if (file.size() > kMaxProfileName) return kXLIccCannotOpen;
    return XLLoadIccProfile(t, file.c_str());
}

// Gives the full path of a file named in the driver's key, or an empty string when any step fails.
std::u16string DriverFile(XLPDEV* pdev, int which)
{
    WCHAR* name = nullptr;
    if (XLReadRenderDllKey(pdev, which, &name) != 0 || !name) return {};
    // Ownership is taken before the name is checked, so the early returns below release it too.
    CXLBufferPtr<WCHAR> owned(name);
    const std::u16string bare(name);
    // Only a bare file name is accepted, which ties the result to the driver directory. The two
    // parts are joined with no separator added, so the directory text has to end in one.
    if (!Zqpf::IsBareLibraryName(bare)) return {};
    CXLBufferPtr<WCHAR> directory(XLGetDriverDirectory(pdev->printer));
    if (!directory) return {};
    return std::u16string(directory.get()) + bare;
}

// The load result is dropped on purpose: a converter without a plugin still works, because later
// code tests cc->plugin before calling through it.
void LoadPlugin(XLColorConv* cc, XLPDEV* pdev)
{
    if (cc->plugin || !pdev) return;
    const std::u16string library = DriverFile(pdev, 4), data = DriverFile(pdev, 1);
    if (library.empty() || data.empty()) return;
    (void)XLColorConvLoadPlugin(cc, library.c_str(), data.c_str());
}

// Three zero adjustments mean nothing to do, so creation leaves that stage out altogether.
bool AnyOf(const LONG* values)
{
    return values[0] != 0 || values[1] != 0 || values[2] != 0;
}

// The pixels of a queued image, locked while the object lives.
struct CLockedImage
{
    XLImageQueueNode* node;
    BYTE* pixels;
    explicit CLockedImage(XLImageQueueNode* n) : node(n), pixels(static_cast<BYTE*>(GlobalLock(n->memory))) {}
    ~CLockedImage()
    {
        // Unlocks only after a successful lock, so the lock count stays balanced. Copying is
        // disabled because a copy would unlock the same memory a second time.
        if (pixels) GlobalUnlock(node->memory);
    }
    CLockedImage(const CLockedImage&) = delete;
    CLockedImage& operator=(const CLockedImage&) = delete;
    // The cast comes first so that the product is formed in size_t.
    size_t Pixels() const { return static_cast<size_t>(node->desc.width) * node->desc.height; }
};

} // namespace

// Returns 1 only when the library loads, all seven entry points are found and the plugin yields a
// handle for its data file. It returns 0 if a plugin is already present, so the first handle is
// not overwritten.
int XLColorConvLoadPlugin(XLColorConv* cc, const WCHAR* library, const WCHAR* data)
{
    if (!cc || !library || !data || cc->plugin) return 0;
    HMODULE module = LoadLibraryW(library);
    if (!module) return 0;
    cc->load = Zqpf::GetProcAs<PFN_NIE_LoadNIE32>(module, "NIE_LoadNIE32");
    cc->free = Zqpf::GetProcAs<PFN_NIE_FreeNIE32>(module, "NIE_FreeNIE32");
    cc->begin = Zqpf::GetProcAs<PFN_NIE_CreateParam_Begin32>(module, "NIE_CreateParam_Begin32");
    cc->param = Zqpf::GetProcAs<PFN_NIE_CreateParam32>(module, "NIE_CreateParam32");
    cc->end = Zqpf::GetProcAs<PFN_NIE_CreateParam_End32>(module, "NIE_CreateParam_End32");
    cc->remove = Zqpf::GetProcAs<PFN_NIE_DeleteParam32>(module, "NIE_DeleteParam32");
    cc->convert = Zqpf::GetProcAs<PFN_NIE_ColorConvert32>(module, "NIE_ColorConvert32");
    void* handle = nullptr;
    if (cc->load && cc->free && cc->begin && cc->param && cc->end && cc->remove && cc->convert) handle = cc->load(data);
    // After FreeLibrary the entry points would dangle, so they are cleared and the converter looks
    // as if no load had been tried.
    if (!handle) {
        FreeLibrary(module);
        cc->load = nullptr, cc->free = nullptr, cc->begin = nullptr, cc->param = nullptr, cc->end = nullptr;
        cc->remove = nullptr, cc->convert = nullptr;
        return 0;
    }
    // Set last, so a non-null cc->plugin implies that every entry point is usable.
    cc->module = module;
    cc->plugin = handle;
    return 1;
}

// Expands %1 by hand and copies all other text unchanged. With "a.icm", "%1!s! failed" becomes
// "a.icm failed", while "%10" stays as it is because a digit follows.
std::u16string XLProfileMessageText(std::u16string_view format, std::u16string_view fileName)
{
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'1' &&
            (i + 2 >= format.size() || format[i + 2] < u'0' || format[i + 2] > u'9')) {
            out += fileName;
            i += 1;
            // i now stands on the '1', so i + 1 is at most format.size() and substr cannot throw.
            // Skipping three more leaves i on the last '!', and the loop's own step moves past it.
            if (format.substr(i + 1, 3) == u"!s!") i += 3;
            continue;
        }
        out += format[i];
    }
    return out;
}

// Resets the record first. If one of the leading seven cannot be read, the values before it are
// kept and the rest stay at their defaults; later parameters simply fall back to 0 or empty text.
void XLReadColorSettings(XLPDEV* pdev, XLColorSettings* s)
{
    if (!s) return;
    *s = XLColorSettings{};
    LONG v = 0;
    // The first seven decide what the rest mean: without one of them the job has no adjustments.
    const WORD first[] = {270, 1314, 273, 286, 1326, 1327, 291};
    // The null entry stands for parameter 291, whose target is a BYTE and so cannot share the
    // DWORD pointers.
    DWORD* targets[] = {&s->outputColor, &s->perKind, &s->kinds, &s->method, &s->grayText, &s->grayGraphics, nullptr};
    for (size_t i = 0; i < 7; ++i) {
        if (!ReadNumber(pdev, first[i], &v)) return;
        if (targets[i]) *targets[i] = static_cast<DWORD>(v);
        else s->pluginMode = static_cast<BYTE>(v);
    }
    // Rows follow the order of values below: text, graphics, image, common.
    const WORD adjust[4][3] = {{275, 279, 283}, {276, 280, 284}, {277, 281, 285}, {274, 278, 282}};
    LONG* values[4] = {s->text, s->graphics, s->image, s->common};
    // Going through SHORT restores the sign of a value stored unsigned: 65526 becomes -10.
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 3; ++n) values[k][n] = static_cast<LONG>(static_cast<SHORT>(Number(pdev, adjust[k][n])));
    s->temperatureIndex = static_cast<DWORD>(Number(pdev, 287));
    s->gammaIndex = static_cast<DWORD>(Number(pdev, 288));
    s->brushProfileOn = static_cast<DWORD>(Number(pdev, 1303));
    s->brushProfile = Text(pdev, 1832);
    s->imageProfileOn = static_cast<DWORD>(Number(pdev, 1304));
    s->imageUsesBrush = static_cast<DWORD>(Number(pdev, 1305));
    s->imageProfile = Text(pdev, 1833);
    s->monoKinds = static_cast<BYTE>(Number(pdev, 454));
    s->grayKinds = static_cast<BYTE>(Number(pdev, 455));
    if (pdev) {
        s->dualColor = static_cast<LONG>(pdev->docSettings.dualColor);
        s->dualSaturation = pdev->docSettings.dualColorSaturation != 0;
    }
}

// The settings block is only tested for null; the values themselves come from the device's
// parameters.
int XLColorConvCreate(XLColorConv** out, XLPDEV* pdev, const void* settingsBlock, HMODULE resources, const WCHAR*)
{
    if (!out) return -1;
    *out = nullptr;
    if (!pdev || !settingsBlock) return -1;
    XLColorSettings settings;
    XLReadColorSettings(pdev, &settings);
    return XLColorConvCreateFrom(out, pdev, settings, resources);
}

// Returns 0 and sets *out on success. Otherwise *out stays null and the result is -1 for a null
// out, -2 for no memory, -7 for a failed dual colour table, or -3 or -4 for a profile the user
// would not print without.
int XLColorConvCreateFrom(XLColorConv** out, XLPDEV* pdev, const XLColorSettings& s, HMODULE resources)
{
    if (!out) return -1;
    *out = nullptr;
    // Zeroed memory makes every stage pointer null, so a stage exists only once it is set below.
    auto* cc = static_cast<XLColorConv*>(XLAllocZero(sizeof(XLColorConv)));
    if (!cc) return -2;
    // Each transform gets a defined mode before anything can fail, since XLColorConvDestroy hands
    // them all to XLFreeColorTransform, built or not.
    for (XLColorTransform& t : cc->transforms) t.mode = kXLTransformNone;
    const bool grayOutput = s.outputColor == 1;
    cc->grayOutput = grayOutput ? 1 : 0;
    cc->monoKinds = s.monoKinds;
    cc->grayKinds = s.grayKinds;
    cc->pluginMode = s.pluginMode;
    WORD flags = 0;
    if (s.perKind == 1) {
        if ((s.kinds & 1) && AnyOf(s.text)) {
            flags |= kXLCcText;
            // Gray records are used only on the brush path for gray pixels in colour output, so
            // gray output does not need them.
            if (!grayOutput && s.grayText == 1) flags |= kXLCcTextGray;
        }
        if ((s.kinds & 2) && AnyOf(s.graphics)) {
            flags |= kXLCcGraphics;
            if (!grayOutput && s.grayGraphics == 1) flags |= kXLCcGraphicsGray;
        }
        if ((s.kinds & 4) && AnyOf(s.image)) flags |= kXLCcImage;
    } else if ((s.kinds & 7) && AnyOf(s.common)) {
        flags |= kXLCcCommon;
        if (!grayOutput && (s.grayText == 1 || s.grayGraphics == 1)) flags |= kXLCcCommonGray;
    }
    LONG kelvin = 0, gamma = 0;
    // Methods 1 and 2 exclude each other, which is why the temperature matrix and the brush
    // profile can both use transforms[0].
    if (s.method == 1) {
        const LONG kelvins[6] = {5000, 6500, 9300, 0, 10, 14};
        const LONG gammas[10] = {10, 14, 18, 22, 26, 0, 0, 0, 0, 0};
        // An index outside the table gives 0, and a negative parameter lands there too because it
        // was cast to DWORD. Index 1 gives 6500, and gamma index 2 gives 18.
        kelvin = s.temperatureIndex < 6 ? kelvins[s.temperatureIndex] : 0;
        gamma = s.gammaIndex < 10 ? gammas[s.gammaIndex] : 0;
        flags |= kXLCcTemperature;
    } else if (s.method == 2) {
        if (s.brushProfileOn == 1 && !s.brushProfile.empty()) flags |= kXLCcBrushProfile;
        if (s.imageProfileOn == 1 && ((s.imageUsesBrush == 1 && !s.brushProfile.empty()) ||
                                      (s.imageUsesBrush == 0 && !s.imageProfile.empty())))
            flags |= kXLCcImageProfile;
    }
    if (s.pluginMode != 0) flags |= kXLCcPlugin;
    // Dual colour applies only to colour output and switches the plugin off; the two never run
    // together.
    if (s.outputColor != 1 && s.dualColor != 0) {
        flags |= kXLCcDualColor;
        flags &= static_cast<WORD>(~kXLCcPlugin);
    }
    cc->createFlags = flags;

    // Adjustments: the common ones serve every kind.
    if (flags & kXLCcCommon) {
        // The stage pointers refer to slots inside the converter itself, so it must not be copied
        // or moved, and they are not freed separately.
        XLBuildBcsMatrix(&cc->matrices[0], s.common[0], s.common[1], s.common[2]);
        cc->textMatrix = cc->graphicsMatrix = cc->imageMatrix = &cc->matrices[0];
    } else {
        if (flags & kXLCcText) {
            XLBuildBcsMatrix(&cc->matrices[0], s.text[0], s.text[1], s.text[2]);
            cc->textMatrix = &cc->matrices[0];
        }
        if (flags & kXLCcGraphics) {
            XLBuildBcsMatrix(&cc->matrices[1], s.graphics[0], s.graphics[1], s.graphics[2]);
            cc->graphicsMatrix = &cc->matrices[1];
        }
        if (flags & kXLCcImage) {
            XLBuildBcsMatrix(&cc->matrices[2], s.image[0], s.image[1], s.image[2]);
            cc->imageMatrix = &cc->matrices[2];
        }
    }
    // A gray record takes only the first and third adjustment. The common and per-kind flags never
    // occur together, so both cases may use grays[0].
    if (flags & kXLCcCommonGray) {
        XLBuildBcsGray(&cc->grays[0], s.common[0], s.common[2]);
        if (s.grayText == 1) cc->textGray = &cc->grays[0];
        if (s.grayGraphics == 1) cc->graphicsGray = &cc->grays[0];
    }
    if (flags & kXLCcTextGray) {
        XLBuildBcsGray(&cc->grays[0], s.text[0], s.text[2]);
        cc->textGray = &cc->grays[0];
    }
    if (flags & kXLCcGraphicsGray) {
        XLBuildBcsGray(&cc->grays[1], s.graphics[0], s.graphics[2]);
        cc->graphicsGray = &cc->grays[1];
    }
    if ((flags & kXLCcTemperature) && XLBuildTemperatureMatrix(&cc->transforms[0], kelvin, gamma) == 0)
        cc->temperature = &cc->transforms[0];

    int result = 0;
    std::u16string failed;
    if (flags & kXLCcBrushProfile) {
        if (LoadProfile(&cc->transforms[0], s.brushProfile) == 0) {
            cc->brushProfile = &cc->transforms[0];
        } else {
            result = kResultBrushProfile;
            failed = s.brushProfile;
        }
    }
    // Skipped once the brush profile has failed, so the user is asked about one file at most.
    if ((flags & kXLCcImageProfile) && result == 0) {
        if (s.imageUsesBrush == 1) {
            cc->imageProfile = cc->brushProfile;
        } else if (LoadProfile(&cc->transforms[1], s.imageProfile) == 0) {
            cc->imageProfile = &cc->transforms[1];
        } else {
            result = kResultImageProfile;
            failed = s.imageProfile;
        }
    }
    if (flags & kXLCcPlugin) LoadPlugin(cc, pdev);
    if (flags & kXLCcDualColor) {
        if (XLBuildDualColorLut(&cc->dualLut, s.dualColor, s.dualSaturation) != 0) {
            XLColorConvDestroy(&cc);
            return -7;
        }
        cc->dual = &cc->dualLut;
    }
    // On OK the converter is kept with the failed profile's pointer still null, so the job prints
    // without that stage and the result is 0.
    if (result != 0 && ProfileMessage(resources, failed) == IDCANCEL) {
        XLColorConvDestroy(&cc);
        return result;
    }
    *out = cc;
    return 0;
}

// Accepts null and clears the caller's pointer, so a second call does nothing.
void XLColorConvDestroy(XLColorConv** pcc)
{
    if (!pcc || !*pcc) return;
    XLColorConv* cc = *pcc;
    for (XLColorTransform& t : cc->transforms) XLFreeColorTransform(&t);
    // The plugin's own clean-up has to run before FreeLibrary, because its code lives in that
    // module. The converter's memory goes last, as the stages are stored in it.
    if (cc->plugin) {
        cc->remove(cc->plugin);
        cc->free(cc->plugin);
        cc->plugin = nullptr;
    }
    if (cc->module) FreeLibrary(cc->module);
    XLFreeDualColorLut(&cc->dualLut);
    XLFreeBuffer(cc);
    *pcc = nullptr;
}

XLColorConv* XLColorConvOf(XLPDEV* pdev)
{
    return pdev ? static_cast<XLColorConv*>(pdev->colorConverter) : nullptr;
}

// Returns 1 when out holds three bytes per pixel, 2 when it holds one gray byte per pixel, and -1
// when the arguments are refused. The caller learns the layout only from this result, so out needs
// room for three bytes per pixel.
int XLColorConvConvertBrush(XLColorConv* cc, int colorKind, XLPDEV* pdev, const BYTE* pixels, BYTE* out, DWORD width,
                            DWORD height, int kind, int trust)
{
    if (!cc || !pixels || !out || width == 0 || height == 0) return -1;
    const size_t n = static_cast<size_t>(width) * height;
    // Keeps the byte count n * 3 at or below 0x30000000.
    if (n > 0x10000000) return -1;
    // The page stamp's marks keep their colours.
    if (pdev && XLIsStampActive(pdev)) {
        std::memmove(out, pixels, n * 3);
        return 1;
    }
    std::vector<BYTE> work(pixels, pixels + n * 3);
    const BYTE bit = kind == kXLObjectText ? 1 : 2;
    const XLBcsMatrix* matrix = kind == kXLObjectText ? cc->textMatrix : cc->graphicsMatrix;
    const XLBcsGray* grayRecord = kind == kXLObjectText ? cc->textGray : cc->graphicsGray;
    // With dual colour, grayness is judged on the converted pixels, otherwise on the originals. A
    // trusted colorKind of 1 skips the scan and counts as not gray.
    bool gray;
    if (cc->dual) {
        XLConvertPixelsRGB(cc->dual, work.data(), work.data(), n);
        gray = XLClassifyImageColors(pdev, work.data(), width, height, nullptr, 0, kXLPixelDirectColor, 24) == 2;
    } else {
        gray = !(trust && colorKind == 1) && XLIsGrayImage24(work.data(), width, height, 24, 1) == 2;
    }
    const bool grayPath = !cc->grayOutput && (cc->grayKinds & bit) && gray;
    const bool blackOrWhite = cc->grayOutput && (cc->monoKinds & bit);
    const bool toGray = cc->grayOutput || grayPath;
    // Gray is written to all three channels, so the stages below can go on working on three-byte
    // pixels.
    if (toGray)
        for (size_t i = 0; i < n; ++i) std::memset(&work[i * 3], XLBrushGray(&work[i * 3]), 3);
    if (grayPath && grayRecord) {
        for (size_t i = 0; i < n; ++i) {
            BYTE g = work[i * 3];
            XLApplyBcsGray(grayRecord, &g, &g, 1);
            std::memset(&work[i * 3], g, 3);
        }
    }
    // Pixels on the gray path skip the colour stages, which could tint them. Gray output does pass
    // through them unless it is reduced to black or white.
    if (!grayPath && !blackOrWhite) {
        XLConvertPixels(cc->temperature, work.data(), work.data(), n);
        XLConvertPixels(cc->brushProfile, work.data(), work.data(), n);
        XLApplyBcs(matrix, work.data(), work.data(), n);
    }
    // Only pure white survives: 255 stays 255, while 254 already becomes 0.
    if (blackOrWhite)
        for (size_t i = 0; i < n; ++i) std::memset(&work[i * 3], work[i * 3] == 255 ? 255 : 0, 3);
    // Gray is computed again because the colour stages may have made the channels differ.
    if (toGray) {
        for (size_t i = 0; i < n; ++i) out[i] = XLBrushGray(&work[i * 3]);
        return 2;
    }
    std::memcpy(out, work.data(), n * 3);
    return 1;
}

// Sets imageFlags for the next image and decides whether it may join the waiting plugin batch.
// Returns -1 if flushing the waiting images fails, otherwise 0.
int XLColorConvPrepareBlit(XLColorConv* cc, XLImageQueue* queue, XLPDEV* pdev, ULONG bits, int blitKind, BYTE rop3,
                           LONG destWidth, LONG destHeight)
{
    if (!cc) return 0;
    // Every bit but the batch one is rebuilt for each image; the batch bit carries over from the
    // images already queued.
    cc->imageFlags &= kXLImgBatch;
    if (cc->imageMatrix) cc->imageFlags |= kXLImgAdjust;
    if (cc->temperature) cc->imageFlags |= kXLImgTemperature;
    if (cc->imageProfile) cc->imageFlags |= kXLImgProfile;
    if (cc->pluginMode && cc->plugin && queue) {
        XLBatchRecord& r = queue->batch;
        const LONG w = std::labs(destWidth), h = std::labs(destHeight);
        const bool eligible = (bits == 16 || bits == 24 || bits == 32) && rop3 == 0xCC && blitKind == 2;
        // 8 means the image cannot be batched, 6 that it starts a new batch, 7 that it joins the
        // current one. 0xCC is the plain source copy.
        int decision = 8;
        if (eligible) {
            decision = 6;
            if (r.kind == 3 && r.bitsPerPixel == bits) {
                const bool sameWidth = r.matchWidth != 0 && r.matchWidth == w;
                const bool sameHeight = r.matchHeight != 0 && r.matchHeight == h;
                // A batch may grow along one direction only. After 100x50, a 100x80 image joins by
                // width and matchHeight drops to 0; a 40x80 image then matches neither and starts
                // a new batch.
                if (sameWidth || sameHeight) {
                    if (!sameHeight) r.matchHeight = 0;
                    if (!sameWidth) r.matchWidth = 0;
                    decision = 7;
                }
            }
        }
        if (decision == 7) {
            cc->imageFlags |= kXLImgBatch;
        } else {
            // The flush comes first, while the batch bit and record still describe the waiting
            // images.
            if (XLFlushImages(pdev, 1) != 0) return -1;
            if (decision == 6) {
                cc->imageFlags |= kXLImgBatch;
                r = XLBatchRecord{3, bits, w, h, w, h};
            } else {
                cc->imageFlags &= static_cast<WORD>(~kXLImgBatch);
                r = XLBatchRecord{};
            }
        }
    }
    if (cc->grayOutput) cc->imageFlags |= kXLImgGray;
    if (cc->dual) cc->imageFlags |= kXLImgDualColor;
    return 0;
}

// Converts in place. Returns 1 for three-byte results, 2 when data has been packed to one gray
// byte per entry, and -1 on refusal.
int XLColorConvImage(XLPDEV* pdev, XLColorConv* cc, BYTE* pixels, DWORD width, DWORD height, BYTE* palette,
                     DWORD paletteEntries, BYTE pixelKind, ULONG bits, bool twoTone)
{
    // These limits keep width * height below 2^32.
    if (!cc || width > 65535 || height > 65535) return -1;
    // For indexed images only the palette is converted, as three-byte entries, and the pixel
    // indexes stay untouched. Eight bits or fewer count as indexed whatever pixelKind says.
    const bool indexed = pixelKind == kXLPixelIndexedColor || pixelKind == kXLPixelIndexedGray || bits <= 8;
    BYTE* data = indexed ? palette : pixels;
    const size_t n = indexed ? paletteEntries : static_cast<size_t>(width) * height;
    if (!data || (!indexed && bits != 24)) return -1;
    const WORD f = cc->imageFlags;
    if ((f & kXLImgDualColor) && cc->dual) {
        XLConvertPixelsRGB(cc->dual, data, data, n);
        (void)XLClassifyImageColors(pdev, data, indexed ? static_cast<DWORD>(n) : width, indexed ? 1 : height, nullptr,
                                    0, kXLPixelDirectColor, 24);
    }
    if (f & kXLImgTemperature) XLConvertPixels(cc->temperature, data, data, n);
    if (f & kXLImgProfile) XLConvertPixels(cc->imageProfile, data, data, n);
    if (f & kXLImgAdjust) XLApplyBcs(cc->imageMatrix, data, data, n);
    if ((f & kXLImgGray) || (indexed && twoTone)) {
        // Packing in place works because the write position never passes the read position: entry
        // 1 is read from bytes 3 to 5 and written to byte 1.
        for (size_t i = 0; i < n; ++i) data[i] = XLImageGray(data + i * 3);
        return 2;
    }
    return 1;
}

// Runs every queued image through the active stages and returns 0, -1 for a bad argument or failed
// lock, or -6 for a plugin error. Queued pixels must be tightly packed, three bytes each. With
// keep zero the batch bit is dropped and the plugin is not called.
int XLColorConvRunQueue(XLColorConv* cc, XLImageQueue* queue, XLPDEV*, int keep)
{
    if (!cc || !queue) return -1;
    if (!keep) cc->imageFlags &= static_cast<WORD>(~kXLImgBatch);
    const WORD f = cc->imageFlags;
    if (f == 0 || !queue->first) return 0;
    bool batch = (f & kXLImgBatch) && cc->plugin;
    // Remembers that begin was called, since batch may be cleared before the end.
    const bool begun = batch;
    if (batch && cc->begin(cc->plugin, cc->pluginMode) != 0) return -6;
    std::vector<BYTE> work;
    for (XLImageQueueNode* node = queue->first; node; node = node->next) {
        CLockedImage image(node);
        if (!image.pixels) return -1;
        const size_t n = image.Pixels();
        work.assign(image.pixels, image.pixels + n * 3);
        if ((f & kXLImgDualColor) && cc->dual) XLConvertPixelsRGB(cc->dual, work.data(), work.data(), n);
        if (f & kXLImgTemperature) XLConvertPixels(cc->temperature, work.data(), work.data(), n);
        if (f & kXLImgProfile) XLConvertPixels(cc->imageProfile, work.data(), work.data(), n);
        // The plugin is given the pixels after the dual colour, temperature and profile stages,
        // the same data it will later convert.
        if (batch && cc->param(cc->plugin, work.data(), node->desc.width, node->desc.height) != 0) return -6;
        std::memcpy(image.pixels, work.data(), n * 3);
    }
    if (batch) {
        const LONG answer = cc->end(cc->plugin);
        // 0 means convert the batch and 1 means leave it unconverted; the matrix stage below still
        // runs in both cases.
        if (answer == 1) {
            batch = false;
            cc->imageFlags &= static_cast<WORD>(~kXLImgBatch);
        } else if (answer != 0) {
            return -6;
        }
    }
    // A second walk is needed because the plugin converts only after end has closed the parameters
    // gathered from all images. The matrix comes after the plugin, so it waits for this walk too.
    for (XLImageQueueNode* node = queue->first; node; node = node->next) {
        CLockedImage image(node);
        if (!image.pixels) return -1;
        const size_t n = image.Pixels();
        if (batch) {
            work.resize(n * 3);
            if (cc->convert(cc->plugin, image.pixels, work.data(), node->desc.width, node->desc.height) != 0) return -6;
            std::memcpy(image.pixels, work.data(), n * 3);
        }
        if (f & kXLImgAdjust) XLApplyBcs(cc->imageMatrix, image.pixels, image.pixels, n);
    }
    // Tests begun, not batch, so the parameters are also deleted when the plugin answered 1.
    if (begun) cc->remove(cc->plugin);
    return 0;
}
