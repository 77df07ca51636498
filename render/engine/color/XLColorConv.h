#pragma once
// The job's colour-conversion context: made at every session start from the job's colour
// settings (adjustments per object kind, colour temperature and gamma, input ICC profiles, the
// outside colour plug-in, dual-colour printing) and destroyed with the job's resources. It
// converts brush and solid colours (text and graphics), the pixels or palettes of images before
// they are written, and batches of queued images together with the plug-in.
//
// The plug-in is code loaded by name from the description's "*RMNieIFDLL:", and it is handed the
// file of "*RMNieDLL:": both are taken only as bare file names in the folder of the printer's
// driver, so that a setting cannot make the renderer load or hand over a file elsewhere; any
// other name leaves the plug-in off, as a missing library does.

#include "render/engine/color/XLColorMath.h"
#include "render/engine/color/nie_plugin.h"

#include "platform/types.h"

#include <string>

struct XLPDEV;
struct XLImageQueue;

// Creation flags.
inline constexpr WORD kXLCcText = 0x1;
inline constexpr WORD kXLCcTextGray = 0x2;
inline constexpr WORD kXLCcGraphics = 0x4;
inline constexpr WORD kXLCcGraphicsGray = 0x8;
inline constexpr WORD kXLCcImage = 0x10;
inline constexpr WORD kXLCcCommon = 0x20;
inline constexpr WORD kXLCcCommonGray = 0x40;
inline constexpr WORD kXLCcTemperature = 0x80;
inline constexpr WORD kXLCcBrushProfile = 0x100;
inline constexpr WORD kXLCcImageProfile = 0x200;
inline constexpr WORD kXLCcPlugin = 0x400;
inline constexpr WORD kXLCcDualColor = 0x800;
// Image flags of the blit under way.
inline constexpr WORD kXLImgAdjust = 0x2;
inline constexpr WORD kXLImgTemperature = 0x8;
inline constexpr WORD kXLImgProfile = 0x10;
inline constexpr WORD kXLImgGray = 0x20;
inline constexpr WORD kXLImgBatch = 0x100;
inline constexpr WORD kXLImgDualColor = 0x200;

// Object kinds of the brush path.
inline constexpr int kXLObjectText = 0;
inline constexpr int kXLObjectGraphics = 1;

// The job's colour settings, as the renderer's parameters give them.
struct XLColorSettings
{
    DWORD outputColor = 0;       // 270: 1 black and white (gray output)
    DWORD perKind = 0;           // 1314
    DWORD kinds = 0;             // 273: bit 0 text, bit 1 graphics, bit 2 images
    DWORD method = 0;            // 286: 1 colour temperature, 2 ICC profiles
    DWORD grayText = 0;          // 1326
    DWORD grayGraphics = 0;      // 1327
    BYTE pluginMode = 0;         // 291
    // Brightness, saturation, contrast.
    LONG text[3] = {}, graphics[3] = {}, image[3] = {}, common[3] = {};
    DWORD temperatureIndex = 0;  // 287
    DWORD gammaIndex = 0;        // 288
    DWORD brushProfileOn = 0;    // 1303
    std::u16string brushProfile; // 1832
    DWORD imageProfileOn = 0;    // 1304
    DWORD imageUsesBrush = 0;    // 1305
    std::u16string imageProfile; // 1833
    BYTE monoKinds = 0;          // 454: kinds printed black or white in gray output
    BYTE grayKinds = 0;          // 455: kinds whose gray colours go as gray in colour output
    LONG dualColor = 0;          // the job's dual-colour printing colour (0 off)
    bool dualSaturation = false; // "DualColorMode" is "Saturation"
};

struct XLColorConv
{
    WORD createFlags;
    WORD textFlags;
    WORD graphicsFlags;
    WORD imageFlags;
    XLColorTransform* temperature;
    XLColorTransform* brushProfile;
    XLColorTransform* imageProfile;
    XLBcsMatrix* textMatrix;
    XLBcsMatrix* graphicsMatrix;
    XLBcsMatrix* imageMatrix;
    XLBcsGray* textGray;
    XLBcsGray* graphicsGray;
    XLDualColorLut* dual;
    void* plugin;
    XLColorTransform transforms[2];
    XLBcsMatrix matrices[3];
    XLBcsGray grays[2];
    XLDualColorLut dualLut;
    HMODULE module;
    PFN_NIE_LoadNIE32 load;
    PFN_NIE_FreeNIE32 free;
    PFN_NIE_CreateParam_Begin32 begin;
    PFN_NIE_CreateParam32 param;
    PFN_NIE_CreateParam_End32 end;
    PFN_NIE_DeleteParam32 remove;
    PFN_NIE_ColorConvert32 convert;
    BYTE pluginMode;
    // What the brush and image paths keep of the settings.
    BYTE grayOutput;
    BYTE monoKinds;
    BYTE grayKinds;
};

// Reads the settings of `pdev` (a failed read of one of the first seven stops reading).
void XLReadColorSettings(XLPDEV* pdev, XLColorSettings* settings);

// Creates the context from the settings of `pdev`: 0; -1 bad arguments; -2 no memory; -3 or -4
// when the brush or image profile cannot be used and the user chose Cancel in the message; -7
// when the dual-colour table cannot be had. On failure *out is null.
int XLColorConvCreate(XLColorConv** out, XLPDEV* pdev, const void* settingsBlock, HMODULE resources,
                      const WCHAR* printerName);
// The same from given settings.
int XLColorConvCreateFrom(XLColorConv** out, XLPDEV* pdev, const XLColorSettings& settings, HMODULE resources);
// Ends the plug-in, frees the library and every table, and the context; *cc becomes null.
void XLColorConvDestroy(XLColorConv** cc);

// The brush path: `width` x `height` pixels (B, G, R) of `kind` (kXLObjectText or
// kXLObjectGraphics) into `out`; 1 colour (3 bytes a pixel), 2 gray (1 byte a pixel), -1 for bad
// arguments. With `trust` a colour kind of 1 from the caller's detection is taken as it is.
int XLColorConvConvertBrush(XLColorConv* cc, int colorKind, XLPDEV* pdev, const BYTE* pixels, BYTE* out,
                            DWORD width, DWORD height, int kind, int trust);
// Sets the image flags for the coming blit and decides batching with the plug-in: 0, or -1 when
// a flush it started failed.
int XLColorConvPrepareBlit(XLColorConv* cc, XLImageQueue* queue, XLPDEV* pdev, ULONG bits, int blitKind, BYTE rop3,
                           LONG destWidth, LONG destHeight);
// Converts one image for direct writing: 24-bit pixels (width x height) of a direct image, or
// the palette (entries x 1) of an indexed one, in place. 1 colour, 2 gray (the pixels or the
// palette then hold one byte each), -1 on bad arguments.
int XLColorConvImage(XLPDEV* pdev, XLColorConv* cc, BYTE* pixels, DWORD width, DWORD height, BYTE* palette,
                     DWORD paletteEntries, BYTE pixelKind, ULONG bits, bool twoTone);
// Converts the queued images in one batch with the plug-in: 0; -6 when the plug-in reported an
// error; -1 or -2 on other failures.
int XLColorConvRunQueue(XLColorConv* cc, XLImageQueue* queue, XLPDEV* pdev, int keep);

// Loads the plug-in `library` (a full path) and hands it the path `data`: 1 when all seven entry
// points were found and it answered a handle, 0 otherwise (the plug-in stays off). Nothing when
// a plug-in is loaded already.
int XLColorConvLoadPlugin(XLColorConv* cc, const WCHAR* library, const WCHAR* data);
// The profile message's text: `format` with its one insert "%1" (also "%1!s!") filled with the
// file name; every other '%' form shows as it stands.
std::u16string XLProfileMessageText(std::u16string_view format, std::u16string_view fileName);
// The context of a renderer context, null when it has none.
XLColorConv* XLColorConvOf(XLPDEV* pdev);
