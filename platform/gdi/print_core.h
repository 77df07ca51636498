#pragma once
// The seam between printer DCs and the print core that serves their driver.
//
// The platform keeps a printer DC's GDI state (objects, colours, mapping, paths, clip) and its
// spooler job, and knows nothing of drivers: a print core registers itself for a driver's
// printers (PlvSetPrintCore), and every printer DC of that driver made afterwards hands the core
// its life (creation with its DEVMODE, resets, the document steps, escapes, deletion) and its
// drawing, already in device pixels with the state it is drawn with. A driver without a core
// gets DCs all the same, which answer its drawing FALSE and its escapes 0.
//
// The core is called on the caller's thread, outside the platform's locks; it may call GDI on
// other DCs (not on the one it is called for). The core outlives every DC made while it was
// registered.

#include "platform/ddi.h"
#include "platform/gdi.h"
#include "platform/types.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A point of a device path, with the kind GetPath gives it: PT_MOVETO starts a figure,
// PT_LINETO a line to it, PT_BEZIERTO a curve point (three a curve), and PT_CLOSEFIGURE or-ed
// onto a figure's last point closes it.
inline constexpr BYTE PT_CLOSEFIGURE = 0x01;
inline constexpr BYTE PT_LINETO = 0x02;
inline constexpr BYTE PT_BEZIERTO = 0x04;
inline constexpr BYTE PT_MOVETO = 0x06;

struct CPlvPathPoint
{
    double x = 0;
    double y = 0;
    BYTE type = PT_MOVETO;
};
using CPlvPath = std::vector<CPlvPathPoint>;

// A world-to-device matrix: device = (x m11 + y m21 + dx, x m12 + y m22 + dy).
struct CPlvMatrix
{
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // This one followed by `then`.
    CPlvMatrix Then(const CPlvMatrix& then) const;
    double X(double x, double y) const { return x * m11 + y * m21 + dx; }
    double Y(double x, double y) const { return x * m12 + y * m22 + dy; }
    // How much lengths grow: the mean of the two axes' scales.
    double LengthScale() const;
};

// The clip in force, in device pixels: nothing clipped, or the intersection of a rectangle, of
// a region and of clip paths (filled by the alternate rule). A region is rectangles that do not
// overlap, sorted by rows (gdi_regions.h); while there is one, `rect` is its bounds, so that a
// reader of the rectangle alone clips to no less than the region.
//
// A clip is copied with every saved state of a DC and every drawing made under it, so what its
// region and paths hold is shared between the copies: a copy costs the same whatever the clip
// holds, and a change of one copy (a new region, one more path) leaves the others as they are.
class CPlvClipRegion
{
public:
    CPlvClipRegion() = default;
    CPlvClipRegion& operator=(std::vector<RECT> rects)
    {
        m_rects = std::make_shared<const std::vector<RECT>>(std::move(rects));
        return *this;
    }
    void reset() { m_rects.reset(); }
    explicit operator bool() const { return m_rects != nullptr; }
    bool has_value() const { return m_rects != nullptr; }
    const std::vector<RECT>& operator*() const { return *m_rects; }
    const std::vector<RECT>* operator->() const { return m_rects.get(); }

private:
    std::shared_ptr<const std::vector<RECT>> m_rects;
};

// The clip paths, the newest first; every copy shares the paths it has in common with the
// others.
class CPlvClipPaths
{
    struct CNode
    {
        CPlvPath path;
        std::shared_ptr<const CNode> older;
    };

public:
    class CIterator
    {
    public:
        using value_type = CPlvPath;
        using difference_type = std::ptrdiff_t;
        CIterator() = default;
        explicit CIterator(const CNode* node) : m_node(node) {}
        const CPlvPath& operator*() const { return m_node->path; }
        const CPlvPath* operator->() const { return &m_node->path; }
        CIterator& operator++()
        {
            m_node = m_node->older.get();
            return *this;
        }
        CIterator operator++(int)
        {
            CIterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const CIterator& other) const { return m_node == other.m_node; }

    private:
        const CNode* m_node = nullptr;
    };

    void push_back(CPlvPath path)
    {
        m_newest = std::make_shared<const CNode>(CNode{std::move(path), m_newest});
        if (!m_oldest) m_oldest = m_newest;
        ++m_count;
    }
    void clear() { *this = CPlvClipPaths{}; }
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    // The path that was added first.
    const CPlvPath& front() const { return m_oldest->path; }
    CIterator begin() const { return CIterator(m_newest.get()); }
    CIterator end() const { return CIterator(); }

private:
    std::shared_ptr<const CNode> m_newest;
    std::shared_ptr<const CNode> m_oldest;
    size_t m_count = 0;
};

struct CPlvClip
{
    std::optional<RECT> rect;
    CPlvClipRegion region;
    CPlvClipPaths paths;
    bool Trivial() const { return !rect && !region && paths.empty(); }
};

// The pen and brush a drawing call paints with.
struct CPlvPen
{
    DWORD style = 0;          // PS_ style, end cap, join and type bits
    double width = 0;         // device pixels (0: the thinnest line)
    COLORREF color = 0;
    std::vector<double> dashes; // PS_USERSTYLE, device pixels
    double miterLimit = 10;
    bool Null() const { return (style & 0xF) == PS_NULL; }
};
struct CPlvBrush
{
    UINT style = BS_SOLID; // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN
    COLORREF color = 0;
    ULONG hatch = 0;
    bool Null() const { return style == BS_NULL; }
};

// One drawing call of a printer DC.
struct CPlvDrawing
{
    enum class EKind
    {
        Stroke,        // the path with the pen
        Fill,          // the path with the brush
        StrokeAndFill, // both
        Text,          // ExtTextOutW
        Bitmap,        // a DIB stretched onto a device rectangle
    };
    EKind kind = EKind::Stroke;
    CPlvPath path;
    bool ellipse = false; // the path is one ellipse
    CPlvPen pen;
    CPlvBrush brush;
    int fillMode = 1; // ALTERNATE or WINDING
    int rop2 = 13;    // R2_COPYPEN
    CPlvClip clip;
    CPlvMatrix world; // logical to device
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = 2; // OPAQUE

    // Text: the characters, the device point of the reference point, each character's device
    // advance (empty: the font's, each with the character extra), the font with its height in device pixels, the alignment
    // (TA_ bits) and the options and rectangle of ExtTextOutW in device pixels.
    std::u16string text;
    double x = 0, y = 0;
    std::vector<double> advances;
    double charExtra = 0; // added to each of the font's advances (text without advances)
    LOGFONTW font{};
    double fontHeight = 0; // font.lfHeight in device pixels before it was rounded (0: lfHeight)
    UINT textAlign = 0;
    UINT options = 0;
    std::optional<RECT> textRect;

    // Bitmap: a bit-block transfer onto the device rectangle `target` (negative extents
    // mirror). Its source is a DIB (header and colour table of RGB colours, then the pixels;
    // both empty for an operation without source, as PatBlt's) and the source rectangle in it,
    // rows counted from the picture's top. How it is drawn: with the raster operation `rop` (the
    // ROP3 code in bits 16-23, as BitBlt takes it) and the brush, blended by `blend`
    // (AlphaBlend), or with the source's pixels of `transparent` left out (TransparentBlt). The
    // DC's stretch mode goes with it.
    enum class EBlit
    {
        Rop,
        AlphaBlend,
        Transparent,
    };
    EBlit blit = EBlit::Rop;
    std::vector<BYTE> dibInfo;
    std::vector<BYTE> dibBits;
    RECT source{};
    RECT target{};
    DWORD rop = 0x00CC0020;
    BLENDFUNCTION blend{};
    COLORREF transparent = 0;
    int stretchMode = 1; // BLACKONWHITE
};

// What a DC tells its core when it is made.
struct CPlvPrinterDcInfo
{
    HANDLE printer = nullptr; // the DC's printer handle (its spooler job's, once a document starts)
    std::u16string driver;
    std::u16string device;
    const DEVMODEW* devmode = nullptr; // valid during the call
};

// A document's start.
struct CPlvDocument
{
    std::u16string name;
    std::u16string output;   // DOCINFOW's output file, empty for the printer's port
    std::u16string dataType; // empty for the printer's default
    DWORD jobId = 0;
};

class IPlvPrintCore
{
public:
    virtual ~IPlvPrintCore() = default;
    // The DC is made: the core enables its device for the DEVMODE and fills *gdi (what
    // GetDeviceCaps answers). False refuses the DC.
    virtual bool CreateDc(HDC dc, const CPlvPrinterDcInfo& info, GDIINFO* gdi) = 0;
    // ResetDCW with a new DEVMODE; *gdi as above. False keeps the DC as it was.
    virtual bool ResetDc(HDC dc, const DEVMODEW* devmode, GDIINFO* gdi) = 0;
    // The spooler job is open; false fails StartDocW (the job is then cancelled).
    virtual bool StartDoc(HDC dc, const CPlvDocument& document) = 0;
    virtual bool StartPage(HDC dc) = 0;
    virtual bool EndPage(HDC dc) = 0;
    // EndDoc, or (abort) AbortDoc; false for a job that was not written whole.
    virtual bool EndDoc(HDC dc, bool abort) = 0;
    virtual int Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) = 0;
    virtual bool Draw(HDC dc, const CPlvDrawing& drawing) = 0;
    virtual void DeleteDc(HDC dc) = 0;
};

// `core` serves the driver `driverName` (compared without regard to case) for the DCs made from
// now on; null takes it away. FALSE with ERROR_INVALID_PARAMETER for a null or empty name.
BOOL PlvSetPrintCore(LPCWSTR driverName, IPlvPrintCore* core);

// The printer handle of a live printer DC (its spooler job's once StartDocW opened one); null
// otherwise. The core writes the job's bytes with WritePrinter on it.
HANDLE PlvPrinterDcHandle(HDC dc);

// AlphaBlend (`transparentBlt` false) or TransparentBlt from a DIB (its header and colour table
// of RGB colours or, DIB_PAL_COLORS, of indexes into the DC's palette, then `bits`) instead of a
// memory DC, whose surface keeps colours without their alpha: the DIB goes to the core whole, its
// own alpha with it. The source rectangle's rows count from the picture's top. On printer DCs
// only (FALSE with ERROR_NOT_SUPPORTED otherwise); negative extents or a blend operation other
// than AC_SRC_OVER fail with ERROR_INVALID_PARAMETER. The caller vouches that `info` and `bits`
// hold what the header says.
BOOL PlvBlitDib(HDC dc, int x, int y, int width, int height, const BITMAPINFO* info, const void* bits, UINT usage,
                int sourceX, int sourceY, int sourceWidth, int sourceHeight, bool transparentBlt, BLENDFUNCTION blend,
                UINT transparent);
