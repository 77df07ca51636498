// The placement of a PostScript page's watermark and the three texts around it.
#include "ui/docevent/pswatermark/CWMPageContext.h"

#include "ui/docevent/object/devmode_option.h"

#include "framework/ddm/watermarks/CWatermarkInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/outside/document_helpers.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/model/paper/paper_checks.h"

#include "platform/errors.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <utility>

namespace Zqpf {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kProcedure = "DrawWatermark";

// One formatted line of at most 259 characters, closed by CR LF.
[[gnu::format(printf, 1, 2)]] std::string Line(const char* format, ...)
{
    // vsnprintf cuts longer text to fit, and CR LF is added afterwards, so the line end survives.
    // A formatting error yields a bare CR LF.
    char buffer[260];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string line = written > 0 ? std::string(buffer) : std::string();
    line += kCrLf;
    return line;
}

// Swaps x and y for a sheet held the other way: {100, 200, 2000, 2800} becomes {200, 100, 2800,
// 2000}. Applying it twice restores the area.
CWMArea Exchanged(const CWMArea& area)
{
    return CWMArea{area.bottom, area.left, area.top, area.right};
}

} // namespace

// The paper is looked up under "PaperSize" even when its name came from "OutputPaperSize". `area`
// is written only on success, and a value that is not a number counts as 0 through atoi.
bool ReadImageableArea(IDeviceModelMgr* model, const std::string& paper, CWMArea& area)
{
    std::list<std::string> values;
    if (!model || model->GetOptionAttributeString("PaperSize", paper, "ImageableArea", values) != S_OK ||
        values.size() < 4)
        return false;
    auto it = values.begin();
    const INT32 top = std::atoi((it++)->c_str());
    const INT32 bottom = std::atoi((it++)->c_str());
    const INT32 right = std::atoi((it++)->c_str());
    const INT32 left = std::atoi(it->c_str());
    area = CWMArea{left, bottom, right, top};
    return true;
}

bool CWMPageContext::DevmodeOption(const char* feature, std::string& value) const
{
    return ReadDevmodeOption(model, devmode, feature, value);
}

// An empty value the model returns with S_OK is final: the DEVMODE is asked only when the model's
// call fails or there is no model.
bool CWMPageContext::ReadOption(const char* feature, std::string& value) const
{
    value.clear();
    if (model && model->GetOptionString(feature, value) == S_OK) return true;
    return DevmodeOption(feature, value);
}

// An unreadable setting equals nothing, so Repeat() and RepeatOff() can both be false and one is
// not the negation of the other. NUp() negates a test and is therefore true when "MultipleUp"
// cannot be read.
bool CWMPageContext::IsOption(const char* feature, std::string_view value) const
{
    std::string read;
    return ReadOption(feature, read) && !read.empty() && read == value;
}

// Asks the model alone, without the DEVMODE fallback that NUp() has. Unknown names count as one
// cell, so the result is never 0.
WORD CWMPageContext::GetCellCount(IDeviceModelMgr* model)
{
    std::string nup;
    if (!model || model->GetOptionString("MultipleUp", nup) != S_OK) return 1;
    constexpr std::pair<std::string_view, WORD> kCounts[] = {
        {"2Up", 2}, {"4Up", 4}, {"6Up", 6}, {"9Up", 9}, {"16Up", 16}};
    for (const auto& [name, count] : kCounts)
        if (nup == name) return count;
    return 1;
}

// The inequality acts as an exclusive or: a portrait 2Up sheet with the repeated mark is
// exchanged, while a landscape one is exchanged twice and so stays as it is.
bool CWMPageContext::AxesExchanged() const
{
    return landscape != (Repeat() && WideCells());
}

CWMSize CWMPageContext::GetPaperSizeMicrons() const
{
    CWMSize size{INT32(paperWidth) * 100, INT32(paperLength) * 100};
    if (AxesExchanged()) std::swap(size.width, size.height);
    return size;
}

CWMArea CWMPageContext::GetImageableMicrons() const
{
    return AxesExchanged() ? Exchanged(imageable) : imageable;
}

// `micrometres` must not be negative, as it is multiplied unsigned; at 2400 dpi the product holds
// up to about 1.79 m. At 600 dpi 4233 gives 99.99, so 100, and 297000 gives 7016.
INT32 CWMPageContext::ToPixels(INT32 micrometres) const
{
    const unsigned product = unsigned(micrometres) * unsigned(resolution);
    const float inches = float(product) / 1000.0f / 25.4f;
    return INT32(double(inches) + 0.5);
}

CWMSize CWMPageContext::GetPaperSizePixels() const
{
    const CWMSize size = GetPaperSizeMicrons();
    return CWMSize{ToPixels(size.width), ToPixels(size.height)};
}

CWMArea CWMPageContext::GetImageablePixels() const
{
    const CWMArea area = GetImageableMicrons();
    return CWMArea{ToPixels(area.left), ToPixels(area.bottom), ToPixels(area.right), ToPixels(area.top)};
}

// 2970 tenths of a millimetre are 841.89 points, so 842.
INT32 CWMPageContext::TenthsToPoints(INT32 tenths)
{
    constexpr float kInch = 25.4f;
    return INT32(double(tenths) / 10 / kInch * 72 + 0.5);
}

INT32 CWMPageContext::MicronsToPoints(INT32 micrometres)
{
    const float points = float(micrometres) * 72.0f / 25.4f / 1000.0f;
    return INT32(double(points) + 0.5);
}

// 600 dpi gives 0.12 points a pixel; a resolution of 0 gives 0 instead of a division by zero.
FLOAT CWMPageContext::ScaleFactor() const
{
    return resolution ? 72.0f / float(resolution) : 0.0f;
}

bool CWMPageContext::GetBookletOutputPaper(std::string& paper) const
{
    if (cellCount != 1 || !model) return false;
    std::string booklet, document;
    if (model->GetOptionString("BookletOutputPaperSize", booklet) != S_OK || !DevmodeOption("PaperSize", document))
        return false;
    return GetSignaturePaperSize(model, document, booklet, paper);
}

// The paper compared with the job's own and used for the zoom, read from the DEVMODE outside
// booklets. Without "FitToNewPage" it is the document's paper itself, so IsScaledOutput() finds no
// difference.
bool CWMPageContext::OutputPaper(std::string& paper) const
{
    if (IsOption("BookletLayout", "On")) return GetBookletOutputPaper(paper);
    return DevmodeOption(IsOption("FitToNewPage", "On") ? "OutputPaperSize" : "PaperSize", paper);
}

// The paper whose geometry is looked up. Outside booklets it comes from the model's current
// option, not from the DEVMODE as in OutputPaper().
bool CWMPageContext::OutputPaperName(std::string& paper) const
{
    if (IsOption("BookletLayout", "On")) return GetBookletOutputPaper(paper);
    return model && model->GetOptionString("OutputPaperSize", paper) == S_OK;
}

bool CWMPageContext::GetOutputImageableMicrons(CWMArea& area) const
{
    if (!IsScaledOutput()) {
        area = GetImageableMicrons();
        return true;
    }
    std::string paper;
    if (!OutputPaperName(paper) || !ReadImageableArea(model, paper, area)) return false;
    // Only the orientation exchanges the axes here; the wide-cell term of AxesExchanged() is not
    // applied to an output paper.
    if (landscape) area = Exchanged(area);
    return true;
}

bool CWMPageContext::GetOutputImageablePixels(CWMArea& area) const
{
    if (!GetOutputImageableMicrons(area)) return false;
    area = CWMArea{ToPixels(area.left), ToPixels(area.bottom), ToPixels(area.right), ToPixels(area.top)};
    return true;
}

bool CWMPageContext::GetOutputPaperSizeMicrons(CWMSize& size) const
{
    if (!IsScaledOutput()) {
        size = GetPaperSizeMicrons();
        return true;
    }
    std::string paper;
    std::list<std::string> values;
    // OutputPaperName() fails without a model, so the calls through `model` after it need no test
    // of their own.
    if (!OutputPaperName(paper) ||
        model->GetOptionAttributeString("OutputPaperSize", paper, "PaperDimension", values) != S_OK ||
        values.size() < 2)
        return false;
    size = CWMSize{std::atoi(values.front().c_str()), std::atoi(std::next(values.begin())->c_str())};
    if (landscape) std::swap(size.width, size.height);
    return true;
}

// The model's zoom is a percentage: 50 becomes 0.5. The 0 for a missing model or paper is what
// IsScaledOutput() takes as "not scaled".
double CWMPageContext::GetOutputZoom() const
{
    std::string document, output;
    if (!model || !DevmodeOption("PaperSize", document) || !OutputPaper(output)) return 0;
    return CalcFitToPaperZoom(model, document, output) / 100.0;
}

bool CWMPageContext::IsScaledOutput() const
{
    if (cellCount != 1) return false;
    std::string document, output;
    if (!DevmodeOption("PaperSize", document) || !OutputPaper(output) || output == document) return false;
    // A paper the model cannot measure gives no zoom and no geometry to scale into: the page
    // is then placed as an ordinary one.
    if (!(GetOutputZoom() > 0)) return false;
    // The same look-ups that GetOutputImageableMicrons() and GetOutputPaperSizeMicrons() make
    // later, tried here so that the scaled form is chosen only when they can answer.
    std::string name;
    CWMArea area;
    std::list<std::string> values;
    return OutputPaperName(name) && ReadImageableArea(model, name, area) &&
           model->GetOptionAttributeString("OutputPaperSize", name, "PaperDimension", values) == S_OK &&
           values.size() >= 2;
}

// Moves the origin from the imageable area's corner to the sheet's, from which the body is
// measured: a margin of 4233 micrometres at 600 dpi gives "-100 -100 translate".
std::string CWMPageContext::OriginStep() const
{
    const bool nup = NUp();
    const bool repeatOff = RepeatOff();
    if (nup && !(repeatOff && Background()) && !(!repeatOff && Mixed())) return {};
    const CWMArea area = GetImageablePixels();
    return Line("-%d -%d %s", area.left, area.bottom, "translate");
}

// rectclip can only narrow the current clip, so the cell's clip must be dropped before ClipStep()
// sets the sheet's.
std::string CWMPageContext::InitClipStep() const
{
    return NUp() && Repeat() ? Line("initclip") : std::string();
}

std::string CWMPageContext::InitMatrixStep() const
{
    return NUp() && Repeat() ? Line("initmatrix") : std::string();
}

// Lifts the origin to the top edge, in points and hence before ScaleStep(): a portrait 4Up A4
// sheet gives "0 842 translate". The cases left out are those CellRotateStep() turns instead, and
// landscape pages of mixed size.
std::string CWMPageContext::CellTranslateStep() const
{
    if (!NUp() || !(Repeat() || !Background())) return {};
    const bool repeat = Repeat();
    const bool wide = WideCells();
    if ((GridCells() && landscape) || (wide && !landscape && repeat) || (wide && landscape && !repeat) ||
        (Mixed() && landscape))
        return {};
    const INT32 height = TenthsToPoints(AxesExchanged() ? paperWidth : paperLength);
    return Line("0 %d %s ", height, "translate");
}

// After the quarter turn and the negative y scale, x runs up the sheet and y to the right. The
// bottom-left corner is then the top-left of the sheet held sideways, so no translation is needed.
std::string CWMPageContext::CellRotateStep() const
{
    if (!NUp() || !(Repeat() || !Background())) return {};
    const bool repeat = Repeat();
    const bool wide = WideCells();
    if (!((GridCells() && landscape) || (wide && !landscape && repeat) || (wide && landscape && !repeat))) return {};
    return Line("90 %s ", "rotate");
}

// Goes from points to device pixels and turns y downwards: "0.12 -0.12 scale" at 600 dpi. Lengths
// written after this step are in pixels.
std::string CWMPageContext::ScaleStep() const
{
    if (!NUp() || !(Repeat() || !Background())) return {};
    const double s = ScaleFactor();
    return Line("%.2f -%.2f %s", s, s, "scale");
}

// rectclip takes a corner, a width and a height, hence the differences. For the area 4233, 4233,
// 205767, 292767 at 600 dpi it is "100 100 4761 6816 rectclip".
std::string CWMPageContext::ClipStep() const
{
    if (NUp() && !Repeat()) return {};
    const CWMArea area = GetImageablePixels();
    return Line("%d %d %d %d rectclip", area.left, area.bottom, area.right - area.left, area.top - area.bottom);
}

// The two lines together take a point (x, y) to (width - x, height - y), a half turn that stays on
// the sheet. The setting is tested by exclusion: "Off" and the name of the other orientation leave
// the mark alone.
std::string CWMPageContext::ImageRotationStep() const
{
    if (Mixed() || IsOption("ImageRotation", "Off")) return {};
    if (Background() && (cellCount == 1 || !Repeat())) return {};
    if (landscape ? IsOption("ImageRotation", "Portrait") : IsOption("ImageRotation", "Landscape")) return {};
    const CWMSize size = GetPaperSizePixels();
    return Line("%d %d %s", size.width, size.height, "translate") + Line("180 rotate");
}

// Landscape flips y and portrait flips x, each after a shift by the sheet's size that keeps the
// mirrored mark on the sheet. A portrait A4 sheet at 600 dpi gets "4961 0 translate" and "-1 1
// scale".
std::string CWMPageContext::MirrorStep() const
{
    if (Mixed() || IsOption("MirroringImage", "False") || Background()) return {};
    const CWMSize size = GetPaperSizePixels();
    if (landscape) return Line("0 %d %s", size.height, "translate") + Line("1 -1 %s", "scale");
    return Line("%d 0 %s", size.width, "translate") + Line("-1 1 %s", "scale");
}

// Each operator works in the space left by those before it, so the order is fixed: resets first,
// then moves in points, the scale, and last the steps in pixels.
std::string CWMPageContext::MakeTransformChain() const
{
    return OriginStep() + InitClipStep() + InitMatrixStep() + CellTranslateStep() + CellRotateStep() + ScaleStep() +
           ClipStep() + ImageRotationStep() + MirrorStep();
}

// Starts from the device default space, so the imageable corner needs no OriginStep(). Landscape
// needs only the turn, for the reason given at CellRotateStep(); portrait moves the origin to the
// top edge.
std::string CWMPageContext::SingleUpSetUp() const
{
    if (!IsOption("MultipleUp", "None") || Background()) return {};
    std::string text = Line("initclip") + Line("initmatrix");
    if (landscape)
        text += Line("90 rotate");
    else
        text += Line("0 %d %s", MicronsToPoints(GetPaperSizeMicrons().height), "translate");
    const double s = ScaleFactor();
    text += Line("%.2f -%.2f %s", s, s, "scale");
    const CWMArea area = GetImageablePixels();
    text += Line("%d %d %d %d rectclip", area.left, area.bottom, area.right - area.left, area.top - area.bottom);
    return text + OrientationSteps();
}

// `a` is the output area and `b` the document's, both in pixels; dividing by the zoom expresses
// `a` in the document's scale. With widths 4000 and 6000 and zoom 0.5 the clip starts at -1000 and
// is 8000 wide, centred on the document's area.
std::string CWMPageContext::ScaledSetUp() const
{
    CWMArea a;
    const double z = GetOutputZoom();
    if (!(z > 0) || !GetOutputImageablePixels(a)) return {};
    const CWMArea b = GetImageablePixels();
    const double x0 = -std::fabs(std::trunc((a.right - a.left) * 0.5 / z - (b.right - b.left) * 0.5 + 0.5));
    const double y0 = -std::fabs(std::trunc((a.top - a.bottom) * 0.5 / z - (b.top - b.bottom) * 0.5 + 0.5));
    const int w = int(std::trunc((a.right - a.left) / z + 0.5));
    const int h = int(std::trunc((a.top - a.bottom) / z + 0.5));
    std::string text = Line("%d %d %d %d rectclip", int(x0), int(y0), w, h);
    // A repeated mark is made for the output paper, so the origin moves to that sheet's corner and
    // the scale undoes the zoom: 0.5 gives "2.00 2.00 scale". Otherwise the mark keeps the
    // document's scale.
    if (Repeat())
        text += Line("%.0f %.0f %s", x0 - a.left / z, y0 - a.bottom / z, "translate") +
                Line("%.2f %.2f %s", 1 / z, 1 / z, "scale");
    else
        text += Line("%d %d %s", -a.left, -a.bottom, "translate");
    return text;
}

// Leaves `type` alone on failure. The drawing forms call it before "gsave", so a record that does
// not load writes nothing at all.
bool CWMPageContext::LoadRecordType(INT32& type) const
{
    if (!model) return false;
    WATERMARK_RECORD record{};
    CWatermarkInfo info(model);
    if (!info.GetWatermark(&record)) return false;
    type = record.kind;
    return true;
}

std::string CWMPageContext::Body(const CWMSize& paper, const CWMArea& area) const
{
    if (!generator) return {};
    return generator->GenerateBody(model, paper, area, printer, devmode);
}

void CWMPageContext::EmitTextMark(std::string& out) const
{
    // Must agree with the conditions in MakeProcedureDefinition(): calling the name where it was
    // not defined is a PostScript error. In the other cases the body itself is written, behind a
    // comment line with the name.
    if (!Mixed() && RepeatOff())
        out += kProcedure;
    else
        out += std::string("%%") + kProcedure + kCrLf + DocumentBody();
    out += kCrLf;
}

// A bitmap gets no procedure, so its body is written out in full each time.
void CWMPageContext::EmitBitmapMark(std::string& out) const
{
    out += DocumentBody();
    out += kCrLf;
}

void CWMPageContext::DrawMark(std::string& out) const
{
    INT32 type = -1;
    if (!LoadRecordType(type)) return;
    if (type == 0 || type == 2)
        EmitTextMark(out);
    else if (type == 1)
        EmitBitmapMark(out);
}

void CWMPageContext::DrawPlaced(std::string& out) const
{
    INT32 type = -1;
    if (!IsWatermarkSelected(model) || !LoadRecordType(type)) return;
    // gsave and grestore enclose the set-up, so that its matrix and clip do not reach the rest of
    // the page.
    out += Line("gsave");
    out += MakeTransformChain();
    DrawMark(out);
    out += Line("grestore");
}

void CWMPageContext::DrawSingleUp(std::string& out) const
{
    INT32 type = -1;
    if (!IsWatermarkSelected(model) || !LoadRecordType(type)) return;
    // SingleUpSetUp() returns nothing under the same conditions; without this test the mark would
    // be drawn with no placement.
    if (!IsOption("MultipleUp", "None") || Background()) return;
    out += Line("gsave");
    out += SingleUpSetUp();
    DrawMark(out);
    out += Line("grestore");
}

void CWMPageContext::DrawScaled(std::string& out) const
{
    INT32 type = -1;
    if (!LoadRecordType(type)) return;
    out += Line("gsave");
    out += ScaledSetUp();
    // The repeated mark is generated for the output sheet's size and area, matching the space
    // ScaledSetUp() builds. The other branches use the document's geometry.
    if (Repeat()) {
        CWMSize size;
        CWMArea area;
        if (GetOutputPaperSizeMicrons(size) && GetOutputImageableMicrons(area)) out += Body(size, area);
    } else if (type == 0 || type == 2) {
        EmitTextMark(out);
    } else {
        out += DocumentBody();
    }
    out += kCrLf;
    out += Line("grestore");
}

void CWMPageContext::MakeProcedureDefinition(std::string& out) const
{
    // Later pages only call the procedure, so its body keeps the geometry of the first page.
    if (!IsWatermarkSelected(model) || pageIndex != 0) return;
    INT32 type = -1;
    if (!LoadRecordType(type) || Mixed() || !(type == 0 || type == 2) || !RepeatOff()) return;
    out += kCrLf;
    // Global memory lets the definition outlive a restore between pages. currentglobal leaves the
    // old allocation mode on the stack, and the closing "put setglobal" stores the procedure and
    // then sets that mode again.
    out += "currentglobal true setglobal globaldict /";
    out += kProcedure;
    out += " {";
    out += kCrLf;
    out += Line("gsave");
    out += DocumentBody();
    out += Line("grestore} put setglobal");
}

void CWMPageContext::MakeBackgroundText(std::string& out) const
{
    if (!IsWatermarkSelected(model) || !Background()) return;
    if (IsOption("WatermarkFirstPageOnly", "On") && pageIndex > 0) return;
    // A repeated mark belongs to the sheet and is drawn with its first cell: with 4 cells on pages
    // 0, 4 and 8. Testing the count first avoids a remainder by 0.
    if (Repeat() && cellCount && pageIndex % cellCount != 0) return;
    if (IsScaledOutput())
        DrawScaled(out);
    else
        DrawPlaced(out);
}

void CWMPageContext::MakeForegroundText(std::string& out) const
{
    // Anything but "Background" counts as foreground, an unreadable setting included, so a page
    // gets its mark from one of the two texts at most.
    if (!IsWatermarkSelected(model) || Background()) return;
    if (IsOption("WatermarkFirstPageOnly", "On") && pageIndex > 0) {
        // With the repeated mark the whole first sheet counts as the first page: with 4 cells
        // pages 1 to 3 still pass and page 4 does not.
        if (cellCount == 1 || RepeatOff() || (Repeat() && pageIndex >= cellCount)) return;
    }
    const bool scaled = IsScaledOutput();
    // Only a single cell without mixed sizes is placed from the device default space by
    // DrawSingleUp(); N-up and mixed pages go through the transform chain. Scaled output takes
    // DrawScaled() either way.
    if (cellCount == 1 && !Mixed()) {
        if (scaled)
            DrawScaled(out);
        else
            DrawSingleUp(out);
    } else if (scaled) {
        DrawScaled(out);
    } else {
        DrawPlaced(out);
    }
}

} // namespace Zqpf
