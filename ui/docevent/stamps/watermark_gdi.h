#pragma once
// The page watermark drawn with GDI on a printer of the page-language kind: the current mark
// (CWatermarkInfo) goes to the text painter (a text or time-stamp mark) or the bitmap painter
// (a bitmap mark) of stamp_painters.h with the values derived here: the position code, the
// device font with its angle, the border code, the colour lightened by the density, the
// bitmap's file, scale, transparency and monochrome flag, and the watermark's offsets in device
// pixels. The document event switches the renderer's stamp pass on around the call.
//
// Every setting that cannot be read ends a branch with false, but for the angle (the text is
// drawn unturned) and the position (code 0); an empty bitmap path draws nothing and succeeds.

#include "ui/docevent/stamps/stamp_painters.h"
#include "ui/graphics/gdi/MiniGdi.h"

#include "platform/devmode.h"
#include "platform/gdi.h"
#include "platform/types.h"

namespace Zqpf {

struct WATERMARK_RECORD;

// What the document event hands over: the settings, the job's DEVMODE and its device context.
struct CWMDrawContext
{
    IDeviceModelMgr* model = nullptr;
    DEVMODEW* devmode = nullptr;
    HDC dc = nullptr;
};

// The mark on the context's device context; the painter's answer, false when the mark does
// not load.
bool DrawPageWatermark(const CWMDrawContext& context, const KVL_PAGEINFO& info);
bool DrawPageTextWatermark(const CWMDrawContext& context, const CStampContext& painter,
                           const KVL_PAGEINFO& info, WORD resolution, const WATERMARK_RECORD& record,
                           WORD position, SHORT areaFlag);
bool DrawPageBitmapWatermark(const CWMDrawContext& context, const CStampContext& painter,
                             const KVL_PAGEINFO& info, WORD resolution, const WATERMARK_RECORD& record,
                             WORD position, SHORT areaFlag);

// "wmPosition" as a position code (0x0101 "LeftTop" ... 0x0303 "RightBottom"); 0 otherwise.
WORD GetWatermarkPositionCode(IDeviceModelMgr* model);
// "wmBorder": "Off" 0, "Circle" 2, any other value 1; unreadable 0.
WORD GetWatermarkBorderCode(IDeviceModelMgr* model);
// The stored font (sizes in points) at `resolution` dots per inch, turned by "wmAngle"; false
// (escapement 0) when the angle cannot be read.
bool MakeWatermarkFont(IDeviceModelMgr* model, WORD resolution, const LOGFONTW& stored, LOGFONTW* font);
// "wmHorizontal" and "wmVertical" (tenths of a millimetre) in device pixels for an area of
// (width, height) pixels, in proportion to the paper's imageable extent; false (offsets not
// written) when a setting cannot be read or the extent is not above 0.
bool ConvertWatermarkOffset(const CStampContext& context, FLOAT width, FLOAT height, FLOAT offsets[2]);
// Each of `count` 4-byte pixels has its first three bytes lightened by `density` percent
// (LightenByte of the graphics layer).
void LightenPixels(BYTE* pixels, size_t count, WORD density);

} // namespace Zqpf
