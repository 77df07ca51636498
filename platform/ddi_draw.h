#pragma once
// The graphics engine's drawing objects as a driver's drawing calls receive them: paths, clip
// regions, brushes, colour translations, line attributes and transforms, with the services a
// driver calls on them.
//
// The records are laid out byte for byte as on 64-bit Windows (the driver reads their public
// fields directly); the engine's own state of each object lives behind its public record. The
// host plays the graphics engine: it builds the objects with the builder services below
// (EngCreatePath and the PATHOBJ_b... figure calls, EngCreateClip and the PlvClip... setters,
// the PlvBrush... and PlvXform... makers) and hands them to the driver's drawing calls.
//
// Coordinates of paths are 28.4 fixed point (FIX): a device pixel is 16 units.

#include "platform/ddi.h"
#include "platform/types.h"

#include <cstddef>

using FIX = LONG;
using FLOATL = float;

struct POINTFIX
{
    FIX x;
    FIX y;
};
static_assert(sizeof(POINTFIX) == 8);

struct RECTFX
{
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};
static_assert(sizeof(RECTFX) == 16);

// Path flags (PATHOBJ::fl).
inline constexpr FLONG PO_BEZIERS = 0x1;
inline constexpr FLONG PO_ELLIPSE = 0x2;
// Record flags (PATHDATA::flags).
inline constexpr FLONG PD_BEGINSUBPATH = 0x1;
inline constexpr FLONG PD_ENDSUBPATH = 0x2;
inline constexpr FLONG PD_RESETSTYLE = 0x4;
inline constexpr FLONG PD_CLOSEFIGURE = 0x8;
inline constexpr FLONG PD_BEZIERS = 0x10;

struct PATHOBJ
{
    FLONG fl;
    ULONG cCurves;
};
static_assert(sizeof(PATHOBJ) == 8);

// One enumeration step: a run of points of one sub-path, all lines or all cubic curves. The
// first step of a sub-path begins with its start point; a curve step then holds three points a
// curve.
struct PATHDATA
{
    FLONG flags;
    ULONG count;
    POINTFIX* pptfx;
};
static_assert(sizeof(PATHDATA) == 16 && offsetof(PATHDATA, pptfx) == 8);

// An empty path; null without memory.
PATHOBJ* EngCreatePath();
void EngDeletePath(PATHOBJ* path);
// Figure building: a move starts a new sub-path (ending the open one unclosed).
BOOL PATHOBJ_bMoveTo(PATHOBJ* path, POINTFIX point);
BOOL PATHOBJ_bPolyLineTo(PATHOBJ* path, const POINTFIX* points, ULONG count);
// `count` must be a multiple of 3.
BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* path, const POINTFIX* points, ULONG count);
BOOL PATHOBJ_bCloseFigure(PATHOBJ* path);
// Enumeration: starts over at the first step; each call fills *data with the next step and
// answers TRUE while more steps follow (an empty path gives one step of 0 points and FALSE).
void PATHOBJ_vEnumStart(PATHOBJ* path);
BOOL PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* data);
// The path's bounds (the smallest rectangle of all its points, control points included).
void PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* bounds);

// Clip complexity (CLIPOBJ::iDComplexity).
inline constexpr BYTE DC_TRIVIAL = 0;
inline constexpr BYTE DC_RECT = 1;
inline constexpr BYTE DC_COMPLEX = 3;
// CLIPOBJ_cEnumStart.
inline constexpr ULONG CT_RECTANGLES = 0;
inline constexpr ULONG CD_ANY = 4;

struct CLIPOBJ
{
    ULONG iUniq;
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};
static_assert(sizeof(CLIPOBJ) == 24 && offsetof(CLIPOBJ, iDComplexity) == 20);

struct ENUMRECTS
{
    ULONG c;
    RECTL arcl[1];
};

// A trivial clip (nothing clipped); null without memory.
CLIPOBJ* EngCreateClip();
void EngDeleteClip(CLIPOBJ* clip);
// Makes the clip the one rectangle (device pixels, right and bottom exclusive).
void PlvClipSetRectangle(CLIPOBJ* clip, const RECTL& rect);
// Makes the clip the inside of `path` (a copy is kept; fill by the alternate rule) with the
// path's pixel bounds; FALSE without memory.
BOOL PlvClipSetPath(CLIPOBJ* clip, PATHOBJ* path);
// Makes the clip the union of `count` rectangles that do not overlap (DC_COMPLEX for more than
// one; CLIPOBJ_ppoGetPath then gives their figures); FALSE without memory.
BOOL PlvClipSetRectangles(CLIPOBJ* clip, const RECTL* rects, ULONG count);
// Rectangle enumeration: a rectangular clip gives its rectangle, a clip of rectangles each of
// them (cEnumStart answers their number, 0xFFFFFFFF for more than a non-zero `limit`), a path
// clip its bounds.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL all, ULONG type, ULONG direction, ULONG limit);
BOOL CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG bytes, ULONG* rects);
// The path of a complex clip, which the caller frees with EngDeletePath; null for any other.
PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* clip);

// Brushes. A solid brush carries its device colour (blue in the low byte); any other carries
// 0xFFFFFFFF and is realized by the driver on demand.
struct BRUSHOBJ
{
    ULONG iSolidColor;
    PVOID pvRbrush;
    FLONG flColorType;
};
static_assert(sizeof(BRUSHOBJ) == 24 && offsetof(BRUSHOBJ, pvRbrush) == 8 && offsetof(BRUSHOBJ, flColorType) == 16);

// Mixes: the foreground binary raster operation in the low byte, the background one in the
// second (1 black ... 13 copy pen ... 16 white).
using MIX = ULONG;
inline constexpr ULONG R2_COPYPEN = 13;
inline constexpr ULONG R2_NOP = 11;

// Bitmap surfaces (pattern bitmaps of brushes).
inline constexpr ULONG BMF_1BPP = 1;
inline constexpr ULONG BMF_4BPP = 2;
inline constexpr ULONG BMF_8BPP = 3;
inline constexpr ULONG BMF_16BPP = 4;
inline constexpr ULONG BMF_32BPP = 6;
inline constexpr FLONG BMF_TOPDOWN = 0x1;
inline constexpr USHORT STYPE_BITMAP = 0;

// A bitmap of `size` pixels in `format` whose rows are `rowBytes` apart (0: each row padded to 4
// bytes); its bits are zero-filled, or copied from `bits` (rows top first with BMF_TOPDOWN,
// bottom first otherwise). Null for a bad format or size, or without memory.
HSURF EngCreateBitmap(SIZEL size, LONG rowBytes, ULONG format, FLONG flags, PVOID bits);
// The surface of a bitmap; null for a value that is not one. pvScan0 is the top row; lDelta
// the distance from one row to the next one down.
SURFOBJ* EngLockSurface(HSURF surface);
void EngUnlockSurface(SURFOBJ* surface);
BOOL EngDeleteSurface(HSURF surface);

// Colour translation of a pattern's pixels to device colours: with XO_TABLE a table by index.
inline constexpr FLONG XO_TABLE = 0x1;
struct XLATEOBJ
{
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    ULONG* pulXlate;
};
static_assert(sizeof(XLATEOBJ) == 24 && offsetof(XLATEOBJ, pulXlate) == 16);

// A translation by `count` table entries (none: colours pass unchanged); null without memory.
XLATEOBJ* PlvXlateCreate(const ULONG* table, ULONG count);
// A translation of direct pixels whose red, green and blue lie in the bits of the three masks
// (16-bit 5-5-5 or 5-6-5 pixels, 24- and 32-bit pixels): each field is scaled to 8 bits and the
// device colour has blue in the low byte; bits outside the masks (a 32-bit pixel's alpha) are
// dropped. Null for an empty mask or without memory.
XLATEOBJ* PlvXlateCreateBitfields(ULONG red, ULONG green, ULONG blue);
void PlvXlateDelete(XLATEOBJ* xlate);
// The device colour of a source colour: the table's entry (0 past its end), the fields of a
// bit-field translation, else the colour.
ULONG XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG color);

// Blending (DrvAlphaBlend): source over destination with a constant alpha, and with AC_SRC_ALPHA
// the source's own alpha channel (32-bit sources, premultiplied) as well.
// BLENDFUNCTION and its AC_ values are gdi.h's (AlphaBlend takes them too).
struct BLENDOBJ
{
    BLENDFUNCTION BlendFunction;
};
static_assert(sizeof(BLENDOBJ) == 4);

// The engine's own transparent blit and alpha blend, which a driver calls for what it does not
// draw itself. A printer surface has no pixels for the engine to blend into: these draw nothing
// and answer FALSE, and count their calls so that a test sees the driver handed a call back.
BOOL EngTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                       RECTL* sourceRect, ULONG transparentColor, ULONG reserved);
BOOL EngAlphaBlend(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                   RECTL* sourceRect, BLENDOBJ* blend);
// The engine's own bit-block transfers, which a driver hands back for the raster operations it
// cannot express (those that need a mask surface). Like the two above they draw nothing on a
// printer surface, answer FALSE and count their calls.
struct COLORADJUSTMENT;
BOOL EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourceOrigin, POINTL* maskOrigin, BRUSHOBJ* brush, POINTL* brushOrigin, ULONG rop4);
BOOL EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                      POINTL* maskOrigin, ULONG mode, BRUSHOBJ* brush, ULONG rop4);
// Calls of the four above since the process started.
ULONG PlvEngFallbackCalls();

// The engine's own line, parallelogram blit and gradient fill, which a driver hands back for
// what it does not draw itself. Like the two above they have no pixels to draw into on a
// printer surface: they draw nothing, answer FALSE and count their calls (PlvEngDrawCalls).
inline constexpr USHORT STYPE_DEVICE = 1;
struct COLORADJUSTMENT;
struct TRIVERTEX
{
    LONG x;
    LONG y;
    USHORT Red;
    USHORT Green;
    USHORT Blue;
    USHORT Alpha;
};
static_assert(sizeof(TRIVERTEX) == 16);
BOOL EngLineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
               MIX mix);
BOOL EngPlgBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               COLORADJUSTMENT* adjustment, POINTL* brushOrigin, POINTFIX* corners, RECTL* sourceRect,
               POINTL* maskPoint, ULONG mode);
BOOL EngGradientFill(SURFOBJ* surface, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG vertexCount,
                     PVOID mesh, ULONG meshCount, RECTL* extents, POINTL* ditherOrigin, ULONG mode);
ULONG PlvEngDrawCalls();
// Fills `rect` of a bitmap surface with the colour value `color` (the low bits of the format's
// pixel size; clipped to the bitmap); TRUE. On a device surface there is nothing to erase: TRUE.
// FALSE without a surface or rectangle.
BOOL EngEraseSurface(SURFOBJ* surface, RECTL* rect, ULONG color);

// The driver's realization of a brush, called by the engine the first time the brush is asked
// for its realization.
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                     XLATEOBJ* xlate, ULONG hatch);

BRUSHOBJ* PlvBrushCreateSolid(ULONG deviceColor);
// A brush the driver realizes: a hatch style (0-5, no pattern) or a pattern bitmap (hatch 6 or
// more); `target`, `pattern` and `xlate` are borrowed until the brush is deleted.
BRUSHOBJ* PlvBrushCreateRealized(PFN_DrvRealizeBrush realize, SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* xlate,
                                 ULONG hatch);
void PlvBrushDelete(BRUSHOBJ* brush);
// Memory for the driver's realization of `brush`, kept until the brush is deleted.
PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG bytes);
// The realization: made through the driver's DrvRealizeBrush the first time; null when the
// brush has none or the driver refused.
PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush);

// Line attributes.
inline constexpr FLONG LA_GEOMETRIC = 0x1;
inline constexpr FLONG LA_ALTERNATE = 0x2;
inline constexpr FLONG LA_STARTGAP = 0x4;
inline constexpr FLONG LA_STYLED = 0x8;
inline constexpr ULONG JOIN_ROUND = 0;
inline constexpr ULONG JOIN_BEVEL = 1;
inline constexpr ULONG JOIN_MITER = 2;
inline constexpr ULONG ENDCAP_ROUND = 0;
inline constexpr ULONG ENDCAP_SQUARE = 1;
inline constexpr ULONG ENDCAP_BUTT = 2;

union FLOAT_LONG
{
    FLOATL e;
    LONG l;
};

struct LINEATTRS
{
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;
    FLOAT_LONG* pstyle;
    FLOAT_LONG elStyleState;
};
static_assert(sizeof(LINEATTRS) == 40 && offsetof(LINEATTRS, pstyle) == 24 && offsetof(LINEATTRS, elStyleState) == 32);

// Fill modes of a fill call.
inline constexpr FLONG FP_ALTERNATEMODE = 1;
inline constexpr FLONG FP_WINDINGMODE = 2;

// World transforms.
struct XFORML
{
    FLOATL eM11, eM12, eM21, eM22, eDx, eDy;
};
static_assert(sizeof(XFORML) == 24);

struct XFORMOBJ
{
    ULONG ulReserved;
};
static_assert(sizeof(XFORMOBJ) == 4);

inline constexpr ULONG GX_IDENTITY = 0;
inline constexpr ULONG GX_OFFSET = 1;
inline constexpr ULONG GX_SCALE = 2;
inline constexpr ULONG GX_GENERAL = 3;
inline constexpr ULONG XF_LTOL = 0;
inline constexpr ULONG XF_LTOFX = 2;

XFORMOBJ* PlvXformCreate(const XFORML& matrix);
void PlvXformDelete(XFORMOBJ* xform);
// Fills *matrix and answers the transform's kind (GX_...); GX_GENERAL for a null object.
ULONG XFORMOBJ_iGetXform(XFORMOBJ* xform, XFORML* matrix);
// Applies the transform to `count` points (row vectors: x' = x m11 + y m21 + dx), into whole
// device units (XF_LTOL) or 28.4 fixed point (XF_LTOFX); FALSE for another mode.
BOOL XFORMOBJ_bApplyXform(XFORMOBJ* xform, ULONG mode, ULONG count, const POINTL* in, POINTL* out);

// The engine's device bitmap of a device-independent bitmap (its header and colour table in
// `info`, its rows in `bits`), as the engine makes one for a driver's blit: a surface of the
// DIB's format with its rows in their stored order (bottom-up unless the height is negative) and
// the translation of its pixels to device colours (the colour table, the bit fields; none for
// 24-bit pixels). Every size is checked against the bytes first: FALSE with
// ERROR_INVALID_PARAMETER for a damaged DIB or rows the bytes do not hold, ERROR_NOT_ENOUGH_MEMORY
// beyond the largest bitmap. The caller deletes both (EngDeleteSurface, PlvXlateDelete).
BOOL PlvEngCreateDibSurface(const BYTE* info, size_t infoBytes, const BYTE* bits, size_t bitsBytes, HSURF* surface,
                            XLATEOBJ** xlate);
