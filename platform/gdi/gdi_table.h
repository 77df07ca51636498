#pragma once
// The one table of GDI handles: device contexts and the objects selected into them. Platform
// code only; the public calls are in platform/gdi.h.
//
// Every DC and object is a CGdiObject held by shared pointer, so that a caller that looked one
// up keeps it alive while it works, even if another thread deletes the handle meanwhile. Later
// kinds (pens, bitmaps, palettes, memory and printer DCs) derive from CGdiObject and reuse the
// table, the handle numbering and DC selection.

#include "platform/gdi.h"
#include "platform/gdi/print_core.h"
#include "platform/gdi_paths.h"
#include "platform/gdi_regions.h"
#include "platform/types.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

class CRealFont;

class CGdiObject
{
public:
    explicit CGdiObject(DWORD kind) : m_kind(kind) {}
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    DWORD Kind() const { return m_kind; }

private:
    DWORD m_kind;
};

class CGdiFont : public CGdiObject
{
public:
    CGdiFont(const LOGFONTW& font, int stockIndex = -1) : CGdiObject(OBJ_FONT), m_font(font), m_stock(stockIndex) {}
    // The logical font; a stock font's follows the screen's current resolution.
    LOGFONTW Logical() const;
    // The font realized for that description (cached while the description stays the same);
    // null with the last error set when no face can be read.
    std::shared_ptr<const CRealFont> Realize() const;
    bool IsStock() const { return m_stock >= 0; }

private:
    LOGFONTW m_font;
    int m_stock;
    mutable std::mutex m_lock;
    mutable std::shared_ptr<const CRealFont> m_realized;
    mutable LOGFONTW m_realizedFor{};
};

// Pixels of a bitmap or of a window. A colour surface keeps one COLORREF (0x00BBGGRR) per
// pixel whatever its nominal depth; a monochrome one keeps 0 or 1. Rows run top-down. Pixels
// are read and written under PlvRasterLock().
struct CSurface
{
    int width = 0;
    int height = 0;
    int bitsPixel = 32; // 1 for monochrome; the depth GetObjectW reports otherwise
    std::vector<DWORD> pixels;

    bool Mono() const { return bitsPixel == 1; }
    DWORD& At(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    DWORD At(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The largest bitmap made (pixels); larger asks fail with ERROR_NOT_ENOUGH_MEMORY.
inline constexpr long long kPlvMaxBitmapPixels = 64LL * 1024 * 1024;
// A surface of that size filled with `fill`; null with ERROR_NOT_ENOUGH_MEMORY when it is too
// large (ERROR_INVALID_PARAMETER for a negative size).
std::shared_ptr<CSurface> PlvNewSurface(int width, int height, int bitsPixel, DWORD fill = 0);

// The lock of every surface's pixels. Never held while a font is realized or a window
// procedure runs.
std::mutex& PlvRasterLock();

// The bit of a window surface's pixel that marks it see-through: the window's picture shows
// what lies below it there (the parent and the siblings under it), as a window that leaves part
// of itself unpainted does on a screen. Drawing clears it; GetPixel reads such a pixel as white.
inline constexpr DWORD kPlvSeeThrough = 0xFF000000;
// Marks a rectangle (logical coordinates) of a DC's window surface see-through.
void PlvMarkSeeThrough(HDC dc, const RECT& rect);

class CGdiBrush : public CGdiObject
{
public:
    CGdiBrush(UINT style, COLORREF color, bool stock, ULONG hatch = 0)
        : CGdiObject(OBJ_BRUSH), m_style(style), m_color(color), m_stock(stock), m_hatch(hatch)
    {
    }
    // A pattern brush over a copy of a bitmap's pixels.
    explicit CGdiBrush(std::shared_ptr<const CSurface> pattern)
        : CGdiObject(OBJ_BRUSH), m_style(BS_PATTERN), m_color(0), m_stock(false), m_pattern(std::move(pattern))
    {
    }
    UINT Style() const { return m_style; }
    COLORREF Color() const { return m_color; }
    bool IsStock() const { return m_stock; }
    const std::shared_ptr<const CSurface>& Pattern() const { return m_pattern; }
    ULONG Hatch() const { return m_hatch; }

private:
    UINT m_style;
    COLORREF m_color;
    bool m_stock;
    ULONG m_hatch = 0;
    std::shared_ptr<const CSurface> m_pattern;
};

class CGdiPen : public CGdiObject
{
public:
    CGdiPen(UINT style, int width, COLORREF color, std::vector<DWORD> dashes = {})
        : CGdiObject(OBJ_PEN), style(style), width(width), color(color), dashes(std::move(dashes))
    {
    }
    const UINT style; // with ExtCreatePen's end cap, join and type bits
    const int width;
    const COLORREF color;
    const std::vector<DWORD> dashes; // PS_USERSTYLE
};

class CGdiBitmap : public CGdiObject
{
public:
    explicit CGdiBitmap(std::shared_ptr<CSurface> surface) : CGdiObject(OBJ_BITMAP), surface(std::move(surface)) {}
    const std::shared_ptr<CSurface> surface;
};

class CGdiPalette : public CGdiObject
{
public:
    explicit CGdiPalette(std::vector<COLORREF> entries) : CGdiObject(OBJ_PAL), entries(std::move(entries)) {}
    std::vector<COLORREF> entries; // guarded by PlvGdiLock()
};

// A region's rectangles of device pixels (gdi_regions.h), guarded by PlvGdiLock().
class CGdiRegion : public CGdiObject
{
public:
    explicit CGdiRegion(std::vector<RECT> rects) : CGdiObject(OBJ_REGION), rects(std::move(rects)) {}
    std::vector<RECT> rects;
};

// The coordinate space and drawing attributes every DC keeps (gdi_paths.h).
struct CDcSpace
{
    int mapMode = MM_TEXT;
    POINT windowOrg{}, viewportOrg{};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    CPlvMatrix world;
    int fillMode = ALTERNATE;
    int rop2 = 13; // R2_COPYPEN
    double miterLimit = 10;
    UINT textAlign = 0;
    int charExtra = 0; // SetTextCharacterExtra
    int arcDirection = AD_COUNTERCLOCKWISE;
    CPlvClip clip; // device pixels
};

// What SaveDC keeps.
struct CDcSaved
{
    HGDIOBJ font, brush, pen, palette;
    int graphicsMode;
    COLORREF textColor, bkColor;
    int bkMode, stretchMode;
    POINT position;
    CDcSpace space;
};

// A printer DC's own part (printer_dc.cpp).
struct CPrinterDcPart;

// A device context. Its state is guarded by the table's lock (DcState).
class CGdiDc : public CGdiObject
{
public:
    enum class EKind
    {
        Window,      // GetDC of a window, or of the screen (window null)
        Information, // CreateICW of a printer
        Memory,      // CreateCompatibleDC: draws into the bitmap selected in it
        Printer,     // CreateDCW of a printer: draws through its print core
    };
    CGdiDc(EKind kind, HWND window) : CGdiObject(OBJ_DC), kind(kind), window(window) {}

    const EKind kind;
    const HWND window;
    // State, read and written under PlvGdiLock().
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ bitmap = nullptr;  // memory DCs
    HGDIOBJ palette = nullptr; // DEFAULT_PALETTE until one is selected
    int graphicsMode = GM_COMPATIBLE;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT position{}; // MoveToEx
    // Where the DC draws: the selected bitmap's pixels, or the window's surface with the client
    // area's origin and clip (GetDC), the whole window (GetWindowDC) or the update rectangle
    // (BeginPaint). The clip is in surface coordinates; an empty one draws nothing.
    std::shared_ptr<CSurface> surface;
    POINT origin{};
    RECT clip{};
    // Mapping, transforms and the clip of paths and rectangles; SaveDC's states; the path under
    // construction (device pixels) between BeginPath and its use.
    CDcSpace space;
    std::vector<CDcSaved> saved;
    CPlvPath path;
    bool pathOpen = false;   // between BeginPath and EndPath
    bool pathClosed = false; // after EndPath, until the path is used
    std::shared_ptr<CPrinterDcPart> printer; // printer DCs
};

// What a DC draws on, copied under PlvGdiLock() for one drawing call.
struct CDcTarget
{
    std::shared_ptr<CGdiDc> dc;
    std::shared_ptr<CSurface> surface;
    POINT origin{};
    RECT clip{}; // surface coordinates, within the surface
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    std::shared_ptr<const CGdiBrush> brush;
    std::shared_ptr<const CGdiPen> pen;
};
// The target of a live DC that has pixels; false with ERROR_INVALID_HANDLE otherwise (an
// information context draws nothing).
bool PlvDcTarget(HDC dc, CDcTarget* target);

// The lock of the table and of every DC's state.
std::mutex& PlvGdiLock();

// Enters an object and answers its new handle (never one given out before in this process).
HGDIOBJ PlvAddGdiObject(std::shared_ptr<CGdiObject> object);
// The live object of a handle, or null.
std::shared_ptr<CGdiObject> PlvFindGdiObject(HGDIOBJ handle);
template <typename T> std::shared_ptr<T> PlvFindGdi(HGDIOBJ handle, DWORD kind)
{
    std::shared_ptr<CGdiObject> object = PlvFindGdiObject(handle);
    return object && object->Kind() == kind ? std::static_pointer_cast<T>(object) : nullptr;
}
// Removes a handle; false when it was not live.
bool PlvRemoveGdiObject(HGDIOBJ handle);
// True when the object is selected in a live DC.
bool PlvIsGdiObjectSelected(HGDIOBJ handle);

// A new DC with the default objects selected (a printer DC with its own part).
HDC PlvCreateDc(CGdiDc::EKind kind, HWND window, std::shared_ptr<CPrinterDcPart> printer = nullptr);
// Points a window DC at the window's surface: its client area, or the whole window. A screen DC
// (window null) gets the screen's surface at its first drawing (PlvDcTarget), so that one that
// only lists or measures fonts costs no pixels.
void PlvAttachWindowSurface(HDC dc, HWND window, bool wholeWindow);
// The surface of a window (the size of its window rectangle, made or resized on use; the
// screen's for null); null for a value that is no window.
std::shared_ptr<CSurface> PlvWindowSurface(HWND window);
// Forgets a destroyed window's surface.
void PlvDropWindowSurface(HWND window);
std::shared_ptr<CGdiDc> PlvFindDc(HDC dc);

// Printer DCs (printer_dc.cpp): the drawing handed to the DC's print core (FALSE with
// ERROR_NOT_SUPPORTED when its driver has none), and the resolution its device answers (0 for
// a value that is no printer DC).
BOOL PlvPrinterDcDraw(HDC dc, const CPlvDrawing& drawing);
int PlvPrinterDcDpi(HDC dc, bool vertical);

// The calls of gdi.h on a printer DC, or on any DC whose path is open (paths.cpp): whether `dc`
// is one, and the calls as they go to its core or its path.
bool PlvDrawsThroughCore(HDC dc);
BOOL PlvCoreMoveTo(HDC dc, int x, int y, POINT* previous);
BOOL PlvCoreLineTo(HDC dc, int x, int y);
BOOL PlvCoreShape(HDC dc, int left, int top, int right, int bottom, bool ellipse);
BOOL PlvCoreTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
// Whether a path is open on the DC.
bool PlvDcPathOpen(HDC dc);
// Adds the glyph outlines of one line of text to the DC's open path: its top-left (TA_TOP) or
// its baseline (TA_BASELINE) at logical (x, y) as the DC's text alignment says, `advances` as
// for ExtTextOutW. FALSE without an open path or a font.
BOOL PlvPathText(HDC dc, int x, int y, std::u16string_view text, const INT* advances);
// StretchDIBits on a printer DC (blits.cpp): the lines of the DIB, 0 on failure.
BOOL PlvCoreStretchDib(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                       int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// The state a shape of a printer DC, or of a DC whose path is open, is built from (shapes.cpp).
struct CPlvShapeBase
{
    CPlvMatrix toDevice;    // logical units to device pixels
    POINT position{};       // the current position (logical)
    int arcDirection = AD_COUNTERCLOCKWISE;
    bool continues = false; // the open path's last figure is not closed: a run goes on with it
};
// A shape's figures made by `build` (device pixels) from the DC's state, added to the open path
// or drawn at once with the pen and brush as `kind` says. `build` answers false with the last
// error set to refuse the call, and sets *moveTo to move the current position.
using FPlvBuildFigures = bool (*)(const CPlvShapeBase& base, const void* args, CPlvPath* figures,
                                  std::optional<POINT>* moveTo);
BOOL PlvCoreFigures(HDC dc, CPlvDrawing::EKind kind, FPlvBuildFigures build, const void* args);

// The state a drawing call of a printer DC is drawn with (pen, brush, colours, clip, transform,
// stretch mode), and the device rectangle of a logical one; false with ERROR_NOT_SUPPORTED for
// a DC that is no printer DC (ERROR_INVALID_HANDLE for one that is not live).
bool PlvCoreDrawingState(HDC dc, CPlvDrawing* drawing, RECT* device, int x, int y, int width, int height);
// Bit-block transfers of printer DCs (blits.cpp): the source DC's pixels (null for none), the
// rectangles in logical units of each DC. Answer FALSE with the last error set.
BOOL PlvCoreBlit(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, DWORD rop);

// A colour as a pen, brush or DC keeps it: RGB, or a palette colour with its kind kept
// (PALETTEINDEX, PALETTERGB).
COLORREF PlvKeptColor(COLORREF color);
// The RGB value of a kept colour against a palette's entries (entry 0 for an index past the end,
// black for an empty palette).
COLORREF PlvResolveColor(COLORREF color, const std::vector<COLORREF>& palette);
// The entries of the palette selected in a DC (the default palette's when that one is gone).
std::vector<COLORREF> PlvDcPaletteColors(HDC dc);

// The realized font selected in a DC; null with the last error set (ERROR_INVALID_HANDLE for a
// DC that is not live).
std::shared_ptr<const CRealFont> PlvDcFont(HDC dc);

// The resolution of a DC (LOGPIXELSX, LOGPIXELSY): the screen's for display DCs and
// information contexts alike.
int PlvScreenDpiX();
int PlvScreenDpiY();
