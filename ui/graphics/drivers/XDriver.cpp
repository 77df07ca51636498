// The output sink, the common part of the drivers, the screen driver and ASCII85.
#include "ui/graphics/drivers/XDriver.h"

#include "ui/graphics/gdi/MiniGdi.h"

#include "platform/gdi_paths.h"

#include <cstring>

namespace Zqpf {

CXSpooler::~CXSpooler()
{
    FreeByteBuffer(m_buffer);
}

const BYTE* CXSpooler::Data() const
{
    return m_buffer ? m_buffer->Data() : nullptr;
}

UINT32 CXSpooler::Size() const
{
    return m_buffer ? m_buffer->used : 0;
}

void CXSpooler::Clear()
{
    BufferCreate(&m_buffer);
    // Only the fill count is reset, so the storage serves the next output; the zero byte makes the
    // contents read as an empty string.
    m_buffer->used = 0;
    m_buffer->Data()[0] = 0;
}

void CXSpooler::Append(const void* bytes, UINT32 count)
{
    // Returning before BufferCreate keeps an unused spooler without a buffer, so Data stays null.
    if (!bytes || count == 0) return;
    BufferCreate(&m_buffer);
    BufferAppend(&m_buffer, bytes, count);
}

// --- common --------------------------------------------------------------------------------------

void CXDriver::SetOutput(CXSpooler* sink)
{
    // Null detaches the sink: later writes are dropped, and the former sink keeps its bytes.
    m_sink = sink;
    if (m_sink) m_sink->Clear();
}

bool CXDriver::Write(const void* bytes, UINT32 count)
{
    if (m_sink && bytes && count != 0) m_sink->Append(bytes, count);
    return true;
}

bool CXDriver::WriteString(const std::string& text)
{
    if (!text.empty()) (void)Write(text.data(), static_cast<UINT32>(text.size()));
    return true;
}

bool XPrinterResolution(const XDeviceInfo& device, INT32* x, INT32* y)
{
    if (!device.devmode) return false;
    const INT32 quality = device.devmode->dmPrintQuality;
    // Either pointer may be null when the caller wants only one axis.
    if (x) *x = quality;
    if (y) *y = quality;
    return true;
}

std::string Ascii85(const BYTE* bytes, size_t count)
{
    std::string out;
    // Five characters per full group, and 8 more for up to four tail characters and the two of the
    // end marker. Ten bytes reserve 18 and need at most 15.
    out.reserve(count / 4 * 5 + 8);
    size_t i = 0;
    // Adding to i instead of subtracting from count keeps the unsigned arithmetic from wrapping
    // for inputs under four bytes.
    for (; i + 4 <= count; i += 4) {
        const UINT32 group =
            UINT32(bytes[i]) << 24 | UINT32(bytes[i + 1]) << 16 | UINT32(bytes[i + 2]) << 8 | bytes[i + 3];
        if (group == 0) {
            out += 'z';
            continue;
        }
        char digits[5];
        UINT32 v = group;
        // The remainder gives the lowest base-85 digit first, so the array is filled from the
        // back. The bytes 4D 61 6E 20 (hex) give the digits 24, 73, 80, 78, 61, written as 9jqo^.
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        out.append(digits, 5);
    }
    // A tail of one to three bytes is padded with zeros to a full group, and one character more
    // than its byte count is kept. The single byte 1 gives the digits 0, 27, 27, 9, 1, of which
    // the first two are written. A zero tail is never shortened to z, since z stands for four
    // whole bytes.
    if (const size_t left = count - i) {
        UINT32 group = 0;
        for (size_t k = 0; k < 4; ++k) group = group << 8 | (k < left ? bytes[i + k] : 0);
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + group % 85);
            group /= 85;
        }
        out.append(digits, left + 1);
    }
    out += "~>";
    return out;
}

// --- the screen ------------------------------------------------------------------------------------

bool CXDriverDisp::GetResolution(const XDeviceInfo&, INT32* x, INT32* y)
{
    // The device argument is not read, so a preview DC also gets the screen's values.
    const GDIInfo screen;
    if (x) *x = screen.LogPixelsX();
    if (y) *y = screen.LogPixelsY();
    return true;
}

bool CXDriverDisp::Draw(const XDeviceInfo& device, const XPath& path, const XBrushInfo* penColor,
                        const XPenInfo* pen, const XBrushInfo* fillColor)
{
    HDC dc = device.dc;
    // From here to EndPath, GDI records the calls as a path instead of painting them.
    if (!BeginPath(dc)) return false;
    ForEachPathStep(path, [&](BYTE kind, const XPathPoint* p, bool close) {
        if (kind == kXPointMoveTo) {
            (void)MoveToEx(dc, p[0].x, p[0].y, nullptr);
        } else if (kind == kXPointLineTo) {
            (void)LineTo(dc, p[0].x, p[0].y);
        } else if (kind == kXPointBezierTo) {
            // XPathPoint also carries a type, so its array cannot be passed as POINTs.
            // PolyBezierTo starts at the current position, so two control points and the end point
            // suffice.
            const POINT curve[3] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}};
            (void)PolyBezierTo(dc, curve, 3);
        }
        // Closing comes after the step, so that the line back to the figure's start leaves from
        // the step's last point.
        if (close) (void)CloseFigure(dc);
    });
    (void)EndPath(dc);
    HPEN newPen = nullptr;
    HBRUSH newBrush = nullptr;
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
    if (penColor && pen) {
        newPen = CreatePen(pen->style, pen->width, penColor->color);
        // If the pen cannot be made, the one already in the DC is used and there is nothing to
        // restore; the brush is handled the same way.
        if (newPen) oldPen = SelectObject(dc, newPen);
    }
    if (fillColor) {
        newBrush = CreateSolidBrush(fillColor->color);
        if (newBrush) oldBrush = SelectObject(dc, newBrush);
    }
    BOOL drawn = FALSE;
    // The global qualifier is needed because this class has methods of the same names, which would
    // hide the GDI functions. The last branch is reached only from StrokePath, as the other two
    // callers insist on a fill colour.
    if (penColor && pen && fillColor)
        drawn = ::StrokeAndFillPath(dc);
    else if (fillColor)
        drawn = ::FillPath(dc);
    else
        drawn = ::StrokePath(dc);
    // The old objects go back first, because GDI does not delete a pen or brush that is still
    // selected in a DC.
    if (oldPen) (void)SelectObject(dc, oldPen);
    if (oldBrush) (void)SelectObject(dc, oldBrush);
    if (newPen) (void)DeleteObject(newPen);
    if (newBrush) (void)DeleteObject(newBrush);
    (void)drawn;
    return true;
}

bool CXDriverDisp::StrokePath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                              const XPenInfo* pen)
{
    // Draw reads a null pen or colour as a choice of operation, so a missing argument has to be
    // refused here.
    if (!device.dc || !path || path->empty() || !penColor || !pen) return false;
    return Draw(device, *path, penColor, pen, nullptr);
}

bool CXDriverDisp::StrokeAndFillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                                     const XPenInfo* pen, const XBrushInfo* fillColor)
{
    if (!device.dc || !path || path->empty() || !penColor || !pen || !fillColor) return false;
    return Draw(device, *path, penColor, pen, fillColor);
}

bool CXDriverDisp::FillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* fillColor)
{
    if (!device.dc || !path || path->empty() || !fillColor) return false;
    // The two nulls select Draw's fill-only branch.
    return Draw(device, *path, nullptr, nullptr, fillColor);
}

bool CXDriverDisp::DrawImage(const XDeviceInfo& device, const RECT& rect, const XImageInfo& image, INT32,
                             DWORD rop)
{
    if (!device.dc || !image.header || !image.bits) return false;
    BITMAPINFO info{};
    info.bmiHeader = *image.header;
    // Only the basic header is copied, so its size must say so even if the source began a longer
    // one: a 124-byte V5 header becomes 40 here.
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    const int drawn =
        StretchDIBits(device.dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0,
                      image.header->biWidth, image.header->biHeight, image.bits, &info, DIB_RGB_COLORS, rop);
    // StretchDIBits answers the number of scan lines copied, and 0 when it fails.
    return drawn != 0;
}

} // namespace Zqpf
