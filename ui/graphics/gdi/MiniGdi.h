#pragma once
// The small graphics layer ("Mini-GDI") of the overlays: the watermark painter, the fax cover
// sheet and the watermark editor's preview draw the same figures on a screen, into PostScript
// or into PCL XL with it.
//
// A caller wraps a DC in a CDC (CPaintDC for a window or preview, CPrintDC for a memory DC
// compatible with a printer DC), builds one CGraphics on it, makes figures (CPath), colours
// (CSolidBrush, CHatchBrush, CPen), fonts (CFont) and pictures (CBitmap), places them with the
// graphics context's world transform and lets the vector driver that the CDC chose
// (drivers/XDriver.h) write them. Figures are built in the logical units of the CDC's DC; every
// drawing maps them through the world transform and then the DC's own mapping (LPtoDP).
//
// The module is started from a CGraphics's construction to its destruction, one at a time (a
// second one takes the module over, and its end stops it for both). A drawing object made while
// no CGraphics lives throws CMiniGdiError; callers catch it inside the plug-in. One thread at a
// time: the module state is one unlocked object of the process.

#include "ui/graphics/drivers/XDriver.h"

#include "platform/devmode.h"
#include "platform/gdi.h"
#include "platform/gdi_paths.h"
#include "platform/types.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Zqpf {

class IDeviceModelMgr;

// The screen's logical resolution, read when it is made (GetDC of the screen, LOGPIXELSX and
// LOGPIXELSY); both 0 when no screen DC can be had.
class GDIInfo
{
public:
    GDIInfo();
    virtual ~GDIInfo() = default;
    INT32 LogPixelsX() const { return m_x; }
    INT32 LogPixelsY() const { return m_y; }

private:
    INT32 m_x = 0;
    INT32 m_y = 0;
};

struct CDcDeleter
{
    void operator()(HDC dc) const
    {
        if (dc) (void)DeleteDC(dc);
    }
};
// A DC deleted with its owner.
using CDcPtr = std::unique_ptr<std::remove_pointer_t<HDC>, CDcDeleter>;

// A memory DC compatible with a DC of `printer` made with the printer's own DEVMODE (level-2
// information); null when the information or either DC cannot be had. The printer's DC only
// lends the memory DC its kind and is deleted at once: no document starts on it.
CDcPtr CreatePrinterMemoryDC(HANDLE printer);

// A DC that the layer draws on (the HDC, the model and the DEVMODE are borrowed).
class CDC
{
public:
    CDC(HDC dc, IDeviceModelMgr* model, const DEVMODEW* devmode, bool printer)
        : m_dc(dc), m_printer(printer), m_model(model), m_devmode(devmode)
    {
    }
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;
    // A new driver for this DC, or none.
    virtual std::unique_ptr<IXDriver> CreateXDriver() { return nullptr; }

    HDC Hdc() const { return m_dc; }
    bool IsPrinter() const { return m_printer; }
    IDeviceModelMgr* Model() const { return m_model; }
    const DEVMODEW* Devmode() const { return m_devmode; }

private:
    HDC m_dc;
    bool m_printer;
    IDeviceModelMgr* m_model;
    const DEVMODEW* m_devmode;
};

// A memory DC of a printer with the job's DEVMODE: the driver by the model's "PDLKind" ("PS"
// PostScript, "PCL" PCL XL, anything else none), writing to the sink (borrowed; set it before
// the CGraphics is built).
class CPrintDC : public CDC
{
public:
    CPrintDC(HDC dc, IDeviceModelMgr* model, const DEVMODEW* devmode) : CDC(dc, model, devmode, true) {}
    std::unique_ptr<IXDriver> CreateXDriver() override;
    void SetSpooler(CXSpooler* sink) { m_sink = sink; }
    CXSpooler* Spooler() const { return m_sink; }

private:
    CXSpooler* m_sink = nullptr;
};

// A window's or a preview's DC: always the screen driver.
class CPaintDC : public CDC
{
public:
    CPaintDC(HDC dc, IDeviceModelMgr* model) : CDC(dc, model, nullptr, false) {}
    std::unique_ptr<IXDriver> CreateXDriver() override;
};

// The error of a drawing object made while the module is not started.
class CMiniGdiError : public std::runtime_error
{
public:
    CMiniGdiError() : std::runtime_error("Mini-GDI module is not started!") {}
};

// The module state of the process: started (0) or not (1), and the current CDC.
class CGSToken
{
public:
    static CGSToken& Instance();
    virtual ~CGSToken() = default;
    INT32 started = 1;
    CDC* current = nullptr;
};

class CGDIObject
{
public:
    // Throws CMiniGdiError when no CGraphics lives.
    CGDIObject();
    virtual ~CGDIObject() = default;
};

class CBrush : public CGDIObject
{
public:
    virtual INT32 GetType() const { return -1; }
    virtual XBrushInfo GetInfo() const = 0;
};

class CSolidBrush : public CBrush
{
public:
    explicit CSolidBrush(COLORREF color) : m_color(color) {}
    INT32 GetType() const override { return kXBrushSolid; }
    XBrushInfo GetInfo() const override { return XBrushInfo{kXBrushSolid, m_color, -1}; }

private:
    COLORREF m_color;
};

class CHatchBrush : public CBrush
{
public:
    CHatchBrush(INT32 hatch, COLORREF color) : m_color(color), m_hatch(hatch) {}
    INT32 GetType() const override { return kXBrushHatch; }
    XBrushInfo GetInfo() const override { return XBrushInfo{kXBrushHatch, m_color, m_hatch}; }

private:
    COLORREF m_color;
    INT32 m_hatch;
};

// A pen of a width (device units) in a brush's colour: solid (kind 0) or hatched (kind 1).
class CPen : public CGDIObject
{
public:
    CPen(INT32 width, const CBrush& brush);
    INT32 Kind() const { return m_kind; }
    INT32 Width() const { return m_width; }
    COLORREF Color() const { return m_color; }
    INT32 Hatch() const { return m_hatch; }

private:
    INT32 m_kind;
    INT32 m_width;
    COLORREF m_color;
    INT32 m_hatch;
};

// A copy of a LOGFONTW, its face name cut to 31 characters and always ended.
class CFont : public CGDIObject
{
public:
    explicit CFont(const LOGFONTW& font);
    const LOGFONTW& Logical() const { return m_font; }

private:
    LOGFONTW m_font{};
};

// Figures built on the current CDC's DC (taken when the path is made) and kept as its GDI path
// points in that DC's logical units.
class CPath : public CGDIObject
{
public:
    CPath();
    // What `draw` draws on the DC between BeginPath and EndPath, with a transparent background
    // and `font` (when given) selected for the time of the drawing; false when it leaves no
    // point.
    bool AddDrawn(const std::function<void(HDC)>& draw, const LOGFONTW* font = nullptr);
    // The text's glyph outlines with its top-left at (x, y), in the font.
    bool AddText(const std::u16string& text, const CFont& font, INT32 x, INT32 y);
    bool AddEllipse(const RECT& rect);
    bool AddRectangle(const RECT& rect);
    // Appends the DC's closed GDI path (after EndPath): false when it holds no point.
    bool AddCurrentPath();
    // The points in reverse order, the first one made a move, the last one taking the type of
    // the one before it; fewer than two points stay as they are.
    void Reverse();
    const XPath& Points() const { return m_points; }
    HDC Hdc() const { return m_dc; }

private:
    XPath m_points;
    HDC m_dc = nullptr;
};

// What a BMP file's headers say, checked against the file.
struct CBitmapFileInfo
{
    INT32 width = 0;
    INT32 height = 0; // rows, positive
    bool topDown = false; // the first row is the top one (a negative height in the file)
    WORD bitCount = 0;
    DWORD headerSize = 0; // 12 for the old core header, else 40, 108 or 124
    bool bitFields = false; // 16 or 32 bits a pixel with colour masks
    INT32 pelsX = 0; // 3780 where the file says 0 (or has no field for it)
    INT32 pelsY = 0;
    std::vector<BYTE> palette; // 4-byte entries (the core header's 3-byte ones widened)
    UINT64 pixelOffset = 0;    // where the rows start in the file
    UINT64 stride = 0;         // bytes a row, padded to 4
};
// The largest picture read: width and height each, and their product.
inline constexpr INT32 kMaxBitmapSide = 32767;
inline constexpr INT64 kMaxBitmapPixels = INT64(64) << 20;
// Reads and checks a BMP file's headers, the one reader of the BMP files users hand the driver
// (watermark pictures, stamp bitmaps): the "BM" signature, a header of 12 (core), 40, 108 or 124
// bytes inside the file, a positive width and a non-zero height within the limits, one plane, a
// bit count of 1, 4, 8, 16, 24 or 32 (core: 1, 4, 8 or 24), no compression but bit fields, a
// colour table of at most 256 entries (and no more than the bit count can index) inside the file
// before the pixels, and the pixel rows (from the file header's offset, or right behind the
// table when it says 0) inside the file. False, `info` unchanged, when one fails.
bool ReadBitmapFileInfo(std::span<const BYTE> file, CBitmapFileInfo* info);

// One colour byte lightened by `density` percent: c + (255 - c) x (100 - density) / 100, so 100
// keeps it and 0 gives 255.
BYTE LightenByte(BYTE value, int density);

// A picture loaded from a BMP file as 24-bit rows: a 40-byte header, 4 zero bytes, then the rows,
// bottom-up, each padded to 4 bytes.
class CBitmap : public CGDIObject
{
public:
    explicit CBitmap(std::u16string file);
    ~CBitmap() override;
    // Reads the file's headers and pixels (the DC of the current CDC converts them); false when
    // the headers fail or the picture does not load. A picture whose pixels cannot be read
    // answers true and stays not loaded.
    bool Load();
    // Every channel lightened by `density` (LightenByte); false without pixels.
    bool Lighten(WORD density);
    // Each pixel grey (0.3, 0.6 and 0.1 of its stored bytes); false without pixels.
    bool ToGrey();
    // Resampled by `factor` (above 1 or not above 0: 1); false without pixels.
    bool Resample(double factor);

    bool IsLoaded() const { return m_loaded; }
    INT32 Width() const { return m_width; }
    INT32 Height() const { return m_height; }
    INT32 PelsX() const { return m_pelsX; }
    INT32 PelsY() const { return m_pelsY; }
    const BITMAPINFOHEADER* Header() const { return m_header; }
    const BYTE* Bits() const { return m_bits; }
    WORD PaletteCount() const { return m_paletteCount; }

private:
    size_t RowBytes() const { return (size_t(m_width) * 3 + 3) / 4 * 4; }

    bool m_loaded = false;
    HBITMAP m_bitmap = nullptr;
    std::u16string m_file;
    INT32 m_width = 0;
    INT32 m_height = 0;
    WORD m_paletteCount = 0;
    std::vector<BYTE> m_palette;
    const BITMAPINFOHEADER* m_header = nullptr;
    BYTE* m_bits = nullptr;
    std::vector<BYTE> m_block;
    INT32 m_pelsX = 0;
    INT32 m_pelsY = 0;
};

// The graphics context: the module started on a CDC, its driver, the world transform and the
// device resolution.
class CGraphics
{
public:
    explicit CGraphics(CDC& dc);
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;
    virtual ~CGraphics();

    bool StrokePath(const CPen& pen, const CPath& path);
    bool FillPath(const CBrush& brush, const CPath& path);
    bool DrawImage(const CBitmap& bitmap, const RECT& rect);
    // The world transform followed by a scaling (0 on either axis: false, nothing changed) or a
    // translation; the answer of CombineTransform.
    bool Scale(FLOAT sx, FLOAT sy);
    bool Translate(FLOAT dx, FLOAT dy);
    // The world transform followed by `matrix`.
    bool Transform(const XFORM& matrix);
    void ResetTransform() { m_world = XFORM{1, 0, 0, 1, 0, 0}; }
    const XFORM& WorldTransform() const { return m_world; }
    void SetWorldTransform(const XFORM& world) { m_world = world; }

    INT32 ResolutionX() const { return m_resolutionX; }
    INT32 ResolutionY() const { return m_resolutionY; }
    IXDriver* Driver() const { return m_driver.get(); }
    CDC& Dc() const { return m_dc; }
    // Points mapped as every drawing maps them: world transform, then the DC's mapping.
    void MapPoints(std::vector<POINT>& points) const;

private:
    void MapPath(const XPath& path);

    CDC& m_dc;
    std::unique_ptr<IXDriver> m_driver;
    XDeviceInfo m_device;
    XBrushInfo m_strokeColor;
    XPenInfo m_pen;
    XPath m_points;
    XBrushInfo m_fillColor;
    XFORM m_world{1, 0, 0, 1, 0, 0};
    INT32 m_resolutionX = 0;
    INT32 m_resolutionY = 0;
};

} // namespace Zqpf
