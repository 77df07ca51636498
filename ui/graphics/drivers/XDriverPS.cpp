// The PostScript driver: paths, colours, hatch patterns and 24-bit pictures as PostScript text.
#include "ui/graphics/drivers/XDriver.h"

#include "framework/foundation/format_buffer.h"

#include <cstdio>
#include <cstdlib>

namespace Zqpf {

namespace {

// Eight hex bytes, one for each row of an 8 x 8 cell. The share of set bits is the share of ink:
// 11 and 88 set two bits of eight, a quarter; AA and 55 a half; EE and 77 three quarters. Any
// other index, -1 too, gives a full cell.
const char* HatchMask(INT32 hatch)
{
    switch (hatch) {
    case 0:
        return "11 88 11 88 11 88 11 88";
    case 1:
        return "AA 55 AA 55 AA 55 AA 55";
    case 2:
        return "EE 77 EE 77 EE 77 EE 77";
    default:
        return "FF FF FF FF FF FF FF FF";
    }
}

} // namespace

std::string CXDriverPS::PathText(const XPath& path)
{
    std::string text = "newpath\r\n";
    size_t handled = 0;
    // Every step counts towards the line break, one that draws nothing too.
    ForEachPathStep(path, [&](BYTE kind, const XPathPoint* p, bool close) {
        if (kind == kXPointLineTo)
            text += FormatText("%d %d %s ", p[0].x, p[0].y, "lineto");
        else if (kind == kXPointBezierTo)
            text +=
                FormatText("%d %d %d %d %d %d %s ", p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, "curveto");
        else if (kind == kXPointMoveTo)
            text += FormatText("%d %d %s ", p[0].x, p[0].y, "moveto");
        if (close) text += "closepath\r\n";
        // A curve counts as one step, so a move and eleven curves fill a line. When the twelfth
        // step also closes the figure, the break comes after the one that closepath brings and
        // leaves an empty line.
        if (++handled % 12 == 0) text += "\r\n";
    });
    return text;
}

// The division by 255 is left to the interpreter: red becomes "255 255 div 0 255 div 0 255 div". A
// brush of another kind gives an empty text, which leaves the colour in force as it was.
std::string CXDriverPS::ColorText(const XBrushInfo& brush)
{
    const int r = GetRValue(brush.color), g = GetGValue(brush.color), b = GetBValue(brush.color);
    if (brush.kind == kXBrushSolid)
        return "\r\n[/DeviceRGB] setcolorspace\r\n" +
               FormatText("%d 255 div %d 255 div %d 255 div setcolor\r\n", r, g, b);
    // The cell is an uncoloured pattern (PaintType 2), so its colour is passed to setcolor in
    // front of the pattern's name. That is why the colour space names DeviceRGB under Pattern, and
    // why both have to be set before setcolor runs.
    if (brush.kind == kXBrushHatch)
        return FormatText("/specialpattern {<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8] /XStep "
                      "8/YStep 8 "
                      "/PaintProc{ pop 8 8 true [ 1 0 0 1 0 0] {< %s >} imagemask}\r\n>>matrix makepattern} "
                      "def\r\n[/Pattern /DeviceRGB] setcolorspace\r\n",
                      HatchMask(brush.hatch)) +
               FormatText("%d 255 div %d 255 div %d 255 div specialpattern setcolor\r\n", r, g, b);
    return {};
}

bool CXDriverPS::GetResolution(const XDeviceInfo& device, INT32* x, INT32* y)
{
    return XPrinterResolution(device, x, y);
}

// A null colour or pen adds no text, and the stroke then uses what the page has in force. There is
// no gsave here, so the join, colour and width set stay in force for later output.
bool CXDriverPS::StrokePath(const XDeviceInfo&, const XPath* path, const XBrushInfo* penColor,
                            const XPenInfo* pen)
{
    if (!path || path->empty()) return false;
    std::string text = "1 setlinejoin\r\n";
    if (penColor) text += ColorText(*penColor);
    if (pen) text += FormatText("%d %s", pen->width, "setlinewidth") + "\r\n";
    text += PathText(*path);
    (void)WriteString(text);
    (void)WriteString("stroke");
    (void)WriteString("\r\n");
    return true;
}

bool CXDriverPS::StrokeAndFillPath(const XDeviceInfo&, const XPath* path, const XBrushInfo*, const XPenInfo*,
                                   const XBrushInfo* fillColor)
{
    if (!path || path->empty()) return false;
    // The path is built before initmatrix, so its points keep the matrix in force until then,
    // while the hatch cell is made under the default matrix. The grestore after the fill brings
    // the matrix and the colour back.
    std::string text = PathText(*path) + "gsave\r\ninitmatrix\r\n";
    if (fillColor) text += ColorText(*fillColor);
    (void)WriteString(text);
    (void)WriteString("fill\r\ngrestore\r\n");
    return true;
}

bool CXDriverPS::FillPath(const XDeviceInfo& device, const XPath* path, const XBrushInfo* fillColor)
{
    return StrokeAndFillPath(device, path, nullptr, nullptr, fillColor);
}

// Writes a small program: an array for the rows, a loader that reads them from the text that
// follows, then an image dictionary that hands them out one by one. All of it goes out in one
// write, since the loader reads on from its own place in the text.
bool CXDriverPS::DrawImage(const XDeviceInfo&, const RECT& rect, const XImageInfo& image, INT32, DWORD)
{
    if (!image.header || !image.bits || image.header->biBitCount != 24) return false;
    const LONG width = image.header->biWidth;
    const LONG height = image.header->biHeight;
    // A negative height is valid and means that the rows are stored top first.
    if (width <= 0 || height == 0) return false;
    const LONG rows = std::labs(height);
    // DIB rows are padded to four bytes: 3 pixels are 9 bytes of colour in a row of 12. The stride
    // finds a row; only rowBytes of it are written.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::string text =
        FormatText("%%DrawWatermark\r\ngsave\r\n/wmstrarray %d array def\r\n/loadimage { 0 1 %d 1 sub { "
               "/imageline exch def\r\nwmstrarray imageline\r\ncurrentfile /ASCII85Decode filter %d  "
               "string readstring pop put } for } bind def\r\nloadimage\r\n",
               int(rows), int(rows), int(rowBytes));
    std::string reversed(rowBytes, '\0');
    for (LONG k = 0; k < rows; ++k) {
        // The picture's top row first: the last stored row of a bottom-up DIB.
        const LONG stored = height > 0 ? rows - 1 - k : k;
        const BYTE* row = image.bits + static_cast<size_t>(stored) * stride;
        // Turning the bytes round makes RGB out of the stored BGR, but also puts the pixels right
        // to left: red, green stored as 00 00 FF 00 FF 00 becomes 00 FF 00 FF 00 00, green then
        // red. The negative x scale below mirrors them back.
        for (size_t j = 0; j < rowBytes; ++j) reversed[j] = static_cast<char>(row[rowBytes - 1 - j]);
        // Each row is encoded by itself and so has its own end mark, because the loader opens a
        // new decode filter for each row.
        text += Ascii85(reinterpret_cast<const BYTE*>(reversed.data()), rowBytes);
    }
    text += "\r\n";
    // The origin goes to the right edge and x is scaled by the negative width, which undoes the
    // reversed rows: a rectangle from 0 to 60 gives "60 0 translate -60 20 scale". Once the rows
    // are used up, imagedata returns an empty string, which ends the data. The final grestore
    // matches the gsave at the start of the text.
    text += FormatText(
        "/line 0 def /imagedata { line %d lt { wmstrarray line get line 1 add /line exch def } { () } "
        "ifelse } bind def\r\n/DeviceRGB setcolorspace\r\n%d %d translate -%d %d scale\r\n/imageHeight %d "
        "def\r\n/imageWidth %d def\r\n/WMBmpDict 12 dict def\r\nWMBmpDict begin\r\n/ImageType 1 "
        "def\r\n/Height imageHeight def\r\n/Width imageWidth def\r\n/ImageMatrix [Width 0 0 Height 0 0] "
        "def\r\n/MultipleDataSources false def\r\n/DataSource { imagedata } cvx def\r\n/BitsPerComponent 8 "
        "def\r\n/Decode [0 1 0 1 0 1] def\r\n/Interpolate false def\r\nend\r\nWMBmpDict image grestore\r\n",
        int(rows), int(rect.right), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top),
        int(rows), int(width));
    (void)WriteString(text);
    return true;
}

} // namespace Zqpf
