// The PostScript and PCL XL framing of a fax cover page.
#include "ui/docevent/faxcover/CDFaxCoverSheetInjection.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Zqpf {

namespace {

void Append(CByteBuffer** buffer, const std::string& text)
{
    BufferAppend(buffer, text.data(), static_cast<UINT32>(text.size()));
}

std::string Line(const char* format, double a, double b)
{
    char text[128];
    (void)std::snprintf(text, sizeof(text), format, a, b);
    return std::string(text) + "\r\n";
}

// A length in micrometres as whole points.
int Points(INT32 micrometres)
{
    const float inches = float(micrometres) / 1000 / 25.4f;
    return static_cast<int>(std::trunc(double(inches) * 72 + 0.5));
}

} // namespace

void CDFaxCoverSheetInjection_PS::BeginPage(const std::string&, INT32 width, INT32 height, INT32 resolutionX,
                                            INT32 resolutionY, CByteBuffer** buffer)
{
    const int w = Points(width), h = Points(height);
    std::string text = "%%DFax Cover Sheet\r\n";
    text += "save\r\n";
    text += "<</PageSize [" + std::to_string(w) + " " + std::to_string(h) + "]>>setpagedevice\r\n";
    text += "0 " + std::to_string(h) + " translate\r\n";
    text += Line("%.2f %.2f scale", 1, -1);
    text +=
        Line("%.2f %.2f scale", resolutionX ? 72.0 / resolutionX : 0, resolutionY ? 72.0 / resolutionY : 0);
    Append(buffer, text);
}

void CDFaxCoverSheetInjection_PS::EndPage(CByteBuffer** buffer)
{
    Append(buffer, "showpage\r\nrestore\r\n");
}

void CDFaxCoverSheetInjection_PCL::BeginPage(const std::string& paper, INT32 width, INT32 height, INT32,
                                             INT32, CByteBuffer** buffer)
{
    std::vector<BYTE> out{0xC0, 0x00, 0xF8, 0x28};
    if (paper == "A4" || paper == "Letter") {
        // The sixth byte is the media size code that the renderer reads back for the page's size.
        out.insert(out.end(), {0xC0, BYTE(paper == "A4" ? 0x02 : 0x00), 0xF8, 0x25, 0xC0, 0x01, 0xF8, 0x26});
    } else {
        // Any other paper by its size in millimetres (real32 pair, CustomMediaSizeUnits 1), so
        // that its page is opened as whole as an A4 or Letter one; the media source comes
        // first, so that no size code stands where the renderer looks for one.
        out.insert(out.end(), {0xC0, 0x01, 0xF8, 0x26});
        const float size[2] = {float(width) / 1000, float(height) / 1000};
        out.push_back(0xD5);
        for (float v : size) {
            BYTE bytes[4];
            std::memcpy(bytes, &v, 4);
            out.insert(out.end(), bytes, bytes + 4);
        }
        out.insert(out.end(), {0xF8, 0x2F, 0xC0, 0x01, 0xF8, 0x30});
    }
    out.insert(out.end(), {0x43, 0x61});
    BufferAppend(buffer, out.data(), static_cast<UINT32>(out.size()));
}

void CDFaxCoverSheetInjection_PCL::EndPage(CByteBuffer** buffer)
{
    const BYTE end[2] = {0x60, 0x44};
    BufferAppend(buffer, end, 2);
}

std::unique_ptr<IDFaxCoverSheetInjection> CreateFaxCoverSheetInjection(const std::string& pdlKind)
{
    if (pdlKind == "PS") return std::make_unique<CDFaxCoverSheetInjection_PS>();
    if (pdlKind == "PCL") return std::make_unique<CDFaxCoverSheetInjection_PCL>();
    return nullptr;
}

} // namespace Zqpf
