// The PCL XL driver: paths painted with a pen and a brush of plain colours.
#include "ui/graphics/drivers/XDriver.h"

namespace Zqpf {

namespace {

// Keeps the low 16 bits and writes the low byte first: 300 goes out as 2C 01, and -1 as FF FF.
void Put16(std::vector<BYTE>& out, INT32 value)
{
    const auto v = static_cast<UINT16>(value & 0xFFFF);
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>(v >> 8));
}

// A point takes seven bytes, x before y. The attribute byte at the end tells the points of one
// operator apart, as the three of a curve need.
void PutPoint(std::vector<BYTE>& out, const XPathPoint& p, BYTE attribute)
{
    out.push_back(0xD3);
    Put16(out, p.x);
    Put16(out, p.y);
    out.insert(out.end(), {0xF8, attribute});
}

void PutColor(std::vector<BYTE>& out, COLORREF color)
{
    out.insert(out.end(),
               {0xC8, 0xC0, 0x03, GetRValue(color), GetGValue(color), GetBValue(color), 0xF8, 0x0B});
}

} // namespace

bool CXDriverPCL::GetResolution(const XDeviceInfo& device, INT32* x, INT32* y)
{
    return XPrinterResolution(device, x, y);
}

bool CXDriverPCL::StrokePath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* penColor,
                             const XPenInfo* pen)
{
    return StrokeAndFillPath(device, path, penColor, pen, nullptr);
}

// Writes width, pen, brush and path in that order, so the operator that paints comes last. The
// result tells whether there was a path to draw, not whether the output took the bytes.
bool CXDriverPCL::StrokeAndFillPath(const XDeviceInfo&, const XPath* path, const XBrushInfo* penColor,
                                    const XPenInfo* pen, const XBrushInfo* fillColor)
{
    if (!path || path->empty()) return false;
    std::vector<BYTE> out{0xC0, 0x02, 0xF8, 0x03, 0x6A};
    out.push_back(0xC1);
    Put16(out, pen ? pen->width : 2);
    out.insert(out.end(), {0xF8, 0x4B, 0x7A});
    // Without a pen colour the outline takes the fill colour, so a shape filled with 0x112233 is
    // also outlined in 0x112233. With neither colour a null pen is written.
    if (const XBrushInfo* color = penColor ? penColor : fillColor) {
        PutColor(out, color->color);
        out.push_back(0x79);
    } else {
        out.insert(out.end(), {0xC0, 0x00, 0xF8, 0x05, 0x79});
    }
    // A missing fill is written out as a null brush, so that a plain stroke does not pick up the
    // brush of an earlier call.
    if (fillColor) {
        PutColor(out, fillColor->color);
        out.push_back(0x63);
    } else {
        out.insert(out.end(), {0xC0, 0x00, 0xF8, 0x04, 0x63});
    }
    out.push_back(0x85);
    // Operands go before their operator: a curve writes its three points first, then a single
    // 0x93.
    ForEachPathStep(*path, [&](BYTE kind, const XPathPoint* p, bool close) {
        if (kind == kXPointMoveTo) {
            PutPoint(out, p[0], 0x4C);
            out.push_back(0x6B);
        } else if (kind == kXPointLineTo) {
            PutPoint(out, p[0], 0x45);
            out.push_back(0x9B);
        } else if (kind == kXPointBezierTo) {
            PutPoint(out, p[0], 0x51);
            PutPoint(out, p[1], 0x52);
            PutPoint(out, p[2], 0x45);
            out.push_back(0x93);
        }
        if (close) out.push_back(0x84);
    });
    out.push_back(0x86);
    (void)Write(out.data(), static_cast<UINT32>(out.size()));
    return true;
}

// With no pen given, the shape also gets an outline of width 2 in its own colour.
bool CXDriverPCL::FillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* fillColor)
{
    return StrokeAndFillPath(device, path, nullptr, nullptr, fillColor);
}

bool CXDriverPCL::DrawImage(const XDeviceInfo&, const RECT&, const XImageInfo&, INT32, DWORD)
{
    return false;
}

} // namespace Zqpf
