#pragma once
// The vector output drivers of the graphics layer: a driver takes finished device-space figures
// (a path to stroke or fill, a 24-bit picture to place in a rectangle) and draws them on a
// screen or preview DC (CXDriverDisp), or appends them as PostScript text (CXDriverPS) or PCL XL
// operators (CXDriverPCL) to the byte buffer of an output sink (CXSpooler), whose owner puts the
// bytes into a job later.
//
// A driver is made by the device context of the graphics layer (gdi/MiniGdi.h), owned by the
// graphics context and deleted through the virtual destructor. One thread at a time.

#include "framework/ddm/byte_buffer.h"

#include "platform/devmode.h"
#include "platform/gdi.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class IDeviceModelMgr;

// GDI's point types as GetPath answers them; bit 0 closes the figure at the point.
inline constexpr BYTE kXPointMoveTo = 6;
inline constexpr BYTE kXPointLineTo = 2;
inline constexpr BYTE kXPointBezierTo = 4;
inline constexpr BYTE kXPointClose = 1;

struct XDeviceInfo
{
    IDeviceModelMgr* model = nullptr;  // not read by the drivers
    const DEVMODEW* devmode = nullptr; // null for screen contexts
    HDC dc = nullptr;
};

struct XPathPoint
{
    INT32 x = 0;
    INT32 y = 0;
    BYTE type = 0;
};
using XPath = std::vector<XPathPoint>;

// Walks `path` as GDI's point types draw it, calling step(kind, points, close) once for each
// step: kXPointMoveTo or kXPointLineTo with one point, kXPointBezierTo with the curve's three
// points, and 0 (nothing to draw) for a point of any other type and for a curve point with fewer
// than two points behind it. `close` is the close bit of the step's last point.
template <typename F> void ForEachPathStep(const XPath& path, F&& step)
{
    for (size_t i = 0; i < path.size(); ++i) {
        const BYTE kind = path[i].type & ~kXPointClose;
        if (kind == kXPointBezierTo && i + 2 < path.size()) {
            step(kXPointBezierTo, &path[i], (path[i + 2].type & kXPointClose) != 0);
            i += 2;
        } else {
            const bool drawn = kind == kXPointMoveTo || kind == kXPointLineTo;
            step(drawn ? kind : BYTE(0), &path[i], (path[i].type & kXPointClose) != 0);
        }
    }
}

inline constexpr INT32 kXBrushSolid = 0;
inline constexpr INT32 kXBrushHatch = 1;

struct XBrushInfo
{
    INT32 kind = kXBrushSolid;
    COLORREF color = 0; // red, green, blue, 0
    INT32 hatch = -1;   // -1 for solid
};

struct XPenInfo
{
    INT32 style = 0;
    INT32 width = 0; // device units
};

struct XImageInfo
{
    const BITMAPINFOHEADER* header = nullptr;
    const BYTE* bits = nullptr; // DIB rows, each padded to 4 bytes
};

// An in-memory spool of bytes over a growable buffer; the destructor frees the buffer.
class CXSpooler
{
public:
    CXSpooler() = default;
    CXSpooler(const CXSpooler&) = delete;
    CXSpooler& operator=(const CXSpooler&) = delete;
    virtual ~CXSpooler();

    // The buffer (null until the first byte or Clear) and its bytes.
    CByteBuffer* Buffer() const { return m_buffer; }
    const BYTE* Data() const;
    UINT32 Size() const;
    // Empties the buffer, making it when there is none. Throws std::bad_alloc.
    void Clear();
    // Appends bytes (none: nothing). Throws std::bad_alloc.
    void Append(const void* bytes, UINT32 count);

private:
    CByteBuffer* m_buffer = nullptr;
};

class IXDriver
{
public:
    virtual ~IXDriver() = default;
    // The device's resolution in dots per inch; false, outputs unchanged, when it is not known.
    virtual bool GetResolution(const XDeviceInfo& device, INT32* x, INT32* y) = 0;
    // Called by the graphics context before it deletes the driver.
    virtual bool Finish() = 0;
    // `path` null or empty answers false and draws nothing; a null colour or pen is "not given".
    virtual bool StrokePath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                            const XPenInfo* pen) = 0;
    virtual bool StrokeAndFillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                                   const XPenInfo* pen, const XBrushInfo* fillColor) = 0;
    virtual bool FillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* fillColor) = 0;
    virtual bool DrawImage(const XDeviceInfo& device, const RECT& rect, const XImageInfo& image,
                           INT32 reserved, DWORD rop) = 0;
    // The sink that Write appends to (not owned); setting it empties it.
    virtual void SetOutput(CXSpooler* sink) = 0;
    virtual bool Write(const void* bytes, UINT32 count) = 0;
    virtual bool WriteString(const std::string& text) = 0;
};

class CXDriver : public IXDriver
{
public:
    bool Finish() override { return true; }
    void SetOutput(CXSpooler* sink) override;
    // Appends to the sink (none, or no bytes: nothing); true.
    bool Write(const void* bytes, UINT32 count) override;
    bool WriteString(const std::string& text) override;

protected:
    CXSpooler* m_sink = nullptr;
};

// GDI on the device information's DC: the screen's resolution; paths with a pen and a solid
// brush of the colour (hatches are not drawn on the screen); pictures by StretchDIBits.
class CXDriverDisp : public CXDriver
{
public:
    bool GetResolution(const XDeviceInfo& device, INT32* x, INT32* y) override;
    bool StrokePath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                    const XPenInfo* pen) override;
    bool StrokeAndFillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                           const XPenInfo* pen, const XBrushInfo* fillColor) override;
    bool FillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* fillColor) override;
    bool DrawImage(const XDeviceInfo& device, const RECT& rect, const XImageInfo& image, INT32 reserved,
                   DWORD rop) override;

private:
    bool Draw(const XDeviceInfo& device, const XPath& path, const XBrushInfo* penColor, const XPenInfo* pen,
              const XBrushInfo* fillColor);
};

// The resolution of both the PostScript and the PCL XL driver: the DEVMODE's dmPrintQuality on
// both axes; false without a DEVMODE.
bool XPrinterResolution(const XDeviceInfo& device, INT32* x, INT32* y);

// PostScript text, lines ended by CR LF. A fill is the path filled in the fill colour (a hatch
// as an 8 x 8 pattern); the pen is not drawn with it.
class CXDriverPS : public CXDriver
{
public:
    bool GetResolution(const XDeviceInfo& device, INT32* x, INT32* y) override;
    bool StrokePath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                    const XPenInfo* pen) override;
    bool StrokeAndFillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                           const XPenInfo* pen, const XBrushInfo* fillColor) override;
    bool FillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* fillColor) override;
    // 24-bit pictures only; the raster operation is not used.
    bool DrawImage(const XDeviceInfo& device, const RECT& rect, const XImageInfo& image, INT32 reserved,
                   DWORD rop) override;

    // The texts the driver writes, for its tests.
    static std::string PathText(const XPath& path);
    static std::string ColorText(const XBrushInfo& brush);
};

// PCL XL operators. Only the colour of a brush counts (no hatches); a fill is also outlined by a
// pen of width 2 in the fill colour. Pictures are not supported.
class CXDriverPCL : public CXDriver
{
public:
    bool GetResolution(const XDeviceInfo& device, INT32* x, INT32* y) override;
    bool StrokePath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                    const XPenInfo* pen) override;
    bool StrokeAndFillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                           const XPenInfo* pen, const XBrushInfo* fillColor) override;
    bool FillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* fillColor) override;
    bool DrawImage(const XDeviceInfo& device, const RECT& rect, const XImageInfo& image, INT32 reserved,
                   DWORD rop) override;
};

// The ASCII85 text of `bytes` (four bytes as five characters, "z" for four zeros) with the
// end-of-data marker "~>".
std::string Ascii85(const BYTE* bytes, size_t count);

} // namespace Zqpf
