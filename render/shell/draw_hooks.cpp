#include "render/shell/draw_hooks.h"

#include "render/engine/draw/XLBrush.h"
#include "render/engine/draw/XLPath.h"
#include "render/engine/text/XLText.h"
#include "render/engine/trace/trace_log.h"

#include "platform/errors.h"

namespace {

bool StrokeArgumentsOk(SURFOBJ* surface, PATHOBJ* path, XFORMOBJ* xform, LINEATTRS* line)
{
    return surface && path && line && (!(line->fl & LA_GEOMETRIC) || xform);
}

BOOL Refuse(const char* name)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    (void)XLTraceOut("%s RetValue = %d", name, FALSE);
    return FALSE;
}

} // namespace

BOOL OEMRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch)
{
    (void)XLTraceIn("DrvRealizeBrush");
    const BOOL result = XLDrvRealizeBrush(brush, target, pattern, mask, xlate, hatch);
    (void)XLTraceOut("DrvRealizeBrush RetValue = %d", result);
    return result;
}

BOOL OEMStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix)
{
    (void)XLTraceIn("DrvStrokePath");
    if (!StrokeArgumentsOk(surface, path, xform, line)) return Refuse("DrvStrokePath");
    const BOOL result =
        XLDrvPath(surface, path, clip, xform, brush, line, nullptr, brushOrigin, mix, 0, 1);
    (void)XLTraceOut("DrvStrokePath RetValue = %d", result);
    return result;
}

BOOL OEMFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options)
{
    (void)XLTraceIn("DrvFillPath");
    if (!surface || !path) return Refuse("DrvFillPath");
    const BOOL result =
        XLDrvPath(surface, path, clip, nullptr, nullptr, nullptr, brush, brushOrigin, mix, options, 2);
    (void)XLTraceOut("DrvFillPath RetValue = %d", result);
    return result;
}

BOOL OEMStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options)
{
    (void)XLTraceIn("DrvStrokeAndFillPath");
    if (!StrokeArgumentsOk(surface, path, xform, line)) return Refuse("DrvStrokeAndFillPath");
    const BOOL result =
        XLDrvPath(surface, path, clip, xform, strokeBrush, line, fillBrush, brushOrigin, mix, options, 3);
    (void)XLTraceOut("DrvStrokeAndFillPath RetValue = %d", result);
    return result;
}

BOOL OEMTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix)
{
    (void)XLTraceIn("DrvTextOut");
    const BOOL result = XLDrvTextOut(surface, str, font, clip, extra, opaque, foreground, opaqueBrush, brushOrigin, mix);
    (void)XLTraceOut("DrvTextOut RetValue = %d", result);
    return result;
}
