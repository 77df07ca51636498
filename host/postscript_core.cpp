/*
 * Turns a print job on a device context into PostScript with DSC comments and places text injected
 * through escapes at fixed points of it. A context's state is made from its DEVMODE when it is
 * created and sits in a map guarded by one lock. Escapes park text under an injection point;
 * starting or ending a page takes that text out and joins it to the page's own code. The output is
 * built under the lock and written to the spooler after the lock is released. A document has to be
 * started before its pages, and injected text has to arrive before the page call that uses it.
 */
#include "host/postscript_core.h"

#include "platform/byte_reader.h"
#include "platform/ddi.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plvhost {

namespace {

// The settings list of the job: the pages' language.
constexpr char kSettingsList[] = "PDLKind\0PS\0";
// A print quality outside these limits makes the DEVMODE unusable. The lower one also shuts out
// the negative DMRES_ values, which name a quality and not a number of dots per inch.
constexpr int kLeastResolution = 72;
constexpr int kMostResolution = 4800;
// The place of the page's content, which is the PostScript core's own and not drawn here.
constexpr char kContentPlace[] = "% page content\r\n";

// A number of points or a factor as PostScript text: at most `decimals` decimals, no trailing
// zeros, no "-0". Points are written to hundredths, which the PPD's sizes are given in.
std::string Number(double value, int decimals = 2)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // Zeros are stripped only behind a decimal point, so with no decimals "100" stays "100".
    // 612.00 becomes "612", and -0.001 goes from "-0.00" to "-0" and then "0".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
    return out;
}

// Rounds to the nearest device pixel: 18 points at 600 dpi give 150.
LONG Pixels(double points, int resolution)
{
    return static_cast<LONG>(std::lround(points * resolution / 72.0));
}

// 25400 micrometres are one inch, so a width of 215900 gives 612 points.
double Points(LONG micrometres)
{
    return micrometres * 72.0 / 25400.0;
}

// The paper seen with the sheet turned a quarter clockwise, its left edge on top: the view of a
// landscape page.
CPostScriptPaper Turned(const CPostScriptPaper& p)
{
    // For a 612 by 792 sheet with left 18, right 594, top 780 and bottom 12, the result is 792 by
    // 612 with left 12, right 780, top 594 and bottom 18. The old left margin of 18 is now the
    // margin above the area, 612 - 594.
    CPostScriptPaper t;
    t.name = p.name;
    t.width = p.length;
    t.length = p.width;
    t.left = p.bottom;
    t.bottom = p.width - p.right;
    t.right = p.top;
    t.top = p.width - p.left;
    return t;
}

// A document title as a DSC comment takes it: printable ASCII only.
std::string CommentText(const std::u16string& text)
{
    std::string out;
    // Works by UTF-16 unit, so a surrogate pair becomes two question marks. Control characters go
    // the same way, which keeps a line break in a title from ending the DSC comment early.
    for (const char16_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out;
}

// How the pages of a sheet lie: the sheet's frame (turned a quarter for pages across it), the
// grid of cells, and the page as its cell holds it.
struct CSheetGrid
{
    bool turnedFrame = false;
    int columns = 1, rows = 1;
    bool pageUpright = true; // false: a landscape page held upright like a portrait one
};

// Six portrait pages give 3 columns by 2 rows on the turned frame; six landscape pages give 2 by 3
// on the sheet as it is. Square grids never turn the frame; there a landscape page is rotated
// inside its own cell, as it is on a sheet of one page.
CSheetGrid GridOf(int perSheet, bool landscape)
{
    CSheetGrid g;
    switch (perSheet) {
    case 2:
    case 6:
    case 8: {
        const int across = perSheet == 2 ? 2 : perSheet == 6 ? 3 : 4;
        const int down = perSheet == 2 ? 1 : 2;
        // Portrait pages lie across the turned sheet; landscape pages are stacked on the sheet
        // as it is.
        g.turnedFrame = !landscape;
        g.columns = landscape ? down : across;
        g.rows = landscape ? across : down;
        return g;
    }
    case 4:
    case 9:
    case 16:
        g.columns = g.rows = perSheet == 4 ? 2 : perSheet == 9 ? 3 : 4;
        g.pageUpright = !landscape;
        return g;
    default:
        g.pageUpright = !landscape;
        return g;
    }
}

} // namespace

// Accepts a chunk of exactly the fixed size: continuation flag at 0, version at 4, injection point
// at 8, page at 10, text from 12. On failure `chunk` is left untouched. The text is a view into
// `bytes`, so it must be copied before that buffer goes away.
bool ParsePostScriptChunk(std::span<const BYTE> bytes, CPostScriptChunk* chunk)
{
    if (bytes.size() != kPostScriptChunkSize) return false;
    CByteReader r(bytes);
    const INT32 continuation = static_cast<INT32>(r.U32At(0));
    const DWORD version = r.U32At(4);
    const WORD point = r.U16At(8);
    const WORD page = r.U16At(10);
    if (r.Failed() || version != DWORD(Zqpf::kPostScriptChunkVersion) ||
        (continuation != 0 && continuation != 1))
        return false;
    if (point != kInjectDocumentSetup && point != kInjectPageSetup && point != kInjectBeforeShowpage)
        return false;
    const auto* text = reinterpret_cast<const char*>(bytes.data() + 12);
    // The text ends at its first NUL, or fills the whole field when there is none.
    const size_t length = std::find(text, text + kPostScriptChunkText, '\0') - text;
    chunk->continuation = continuation;
    chunk->point = point;
    chunk->page = page;
    chunk->text = std::string_view(text, length);
    return true;
}

// Leaves the origin at the imageable area's top-left corner as the page is read, with one unit per
// pixel and y running down. At 600 dpi, with length 792, left 18 and top 780, the upright form is
// "0 792 translate 0.12 -0.12 scale 150 100 translate".
std::string PostScriptPageSetUp(const CPostScriptPaper& paper, int resolution, bool landscape)
{
    const std::string scale = Number(72.0 / resolution, 6);
    // After the rotation and the flipped y axis, x runs up the sheet and y to the right. The
    // bottom margin therefore becomes the x offset and the left margin the y offset, matching what
    // Turned gives FillGdiInfo.
    if (landscape)
        return "90 rotate " + scale + " -" + scale + " scale " +
               std::to_string(Pixels(paper.bottom, resolution)) + " " +
               std::to_string(Pixels(paper.left, resolution)) + " translate\r\n";
    return "0 " + Number(paper.length) + " translate " + scale + " -" + scale + " scale " +
           std::to_string(Pixels(paper.left, resolution)) + " " +
           std::to_string(Pixels(paper.length - paper.top, resolution)) + " translate\r\n";
}

// Fills `layout` only when resolution, paper size and imageable area are all usable. It fails
// without a helper or with fewer bytes than a DEVMODEW, which includes the empty vector CreateDc
// passes when it was given no DEVMODE.
bool CPostScriptCore::ReadLayout(const std::vector<BYTE>& devmode, CLayout* layout) const
{
    if (!m_helper || devmode.size() < sizeof(DEVMODEW)) return false;
    DEVMODEW dm{};
    std::memcpy(&dm, devmode.data(), sizeof dm);
    const auto* whole = reinterpret_cast<const DEVMODEW*>(devmode.data());
    const DWORD size = static_cast<DWORD>(devmode.size());
    CLayout l;
    l.resolution = dm.dmPrintQuality;
    if (l.resolution < kLeastResolution || l.resolution > kMostResolution) return false;
    l.landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
    LPCSTR option = nullptr;
    if (m_helper->GetOption(whole, size, "PageSize", &option) != S_OK || !option) return false;
    l.paper.name = option;
    DWORD type = 0, bytes = 0;
    PBYTE data = nullptr;
    LONG dimension[2] = {}, area[4] = {};
    if (m_helper->GetOptionAttribute("PageSize", option, "PaperDimension", &type, &data, &bytes) != S_OK ||
        type != kADT_SIZE || bytes < sizeof dimension || !data)
        return false;
    // Copied out now because the next query overwrites `data` and `bytes`.
    std::memcpy(dimension, data, sizeof dimension);
    if (m_helper->GetOptionAttribute("PageSize", option, "ImageableArea", &type, &data, &bytes) != S_OK ||
        type != kADT_RECT || bytes < sizeof area || !data)
        return false;
    std::memcpy(area, data, sizeof area);
    // The area comes as left, top, right, bottom, top and bottom measured upwards.
    l.paper.width = Points(dimension[0]);
    l.paper.length = Points(dimension[1]);
    l.paper.left = Points(area[0]);
    l.paper.top = Points(area[1]);
    l.paper.right = Points(area[2]);
    l.paper.bottom = Points(area[3]);
    // Written as a negated conjunction so that one failed comparison refuses the paper. Later
    // steps rely on it: the page scale divides by width and length, and the pixel extents are cast
    // to unsigned.
    if (!(l.paper.width > 0 && l.paper.length > 0 && l.paper.left >= 0 && l.paper.bottom >= 0 &&
          l.paper.right > l.paper.left && l.paper.top > l.paper.bottom && l.paper.right <= l.paper.width &&
          l.paper.top <= l.paper.length))
        return false;
    // Unlike the paper, this option may be missing or odd without an error. The whole string has
    // to be one of the supported counts; "4" is taken, while "4x" or "5" leaves perSheet at its
    // initial value.
    if (m_helper->GetOption(whole, size, "%PagePerSheet", &option) == S_OK && option) {
        const std::string_view text(option);
        int count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error == std::errc{} && end == text.data() + text.size() &&
            (count == 2 || count == 4 || count == 6 || count == 8 || count == 9 || count == 16))
            l.perSheet = count;
    }
    *layout = l;
    return true;
}

// Describes one logical page, not the sheet, so pages per sheet play no part. A landscape page is
// measured on the turned paper. An area 576 points wide at 600 dpi gives 203 millimetres and 4800
// pixels.
void CPostScriptCore::FillGdiInfo(const CLayout& layout, GDIINFO* gdi)
{
    const CPostScriptPaper p = layout.landscape ? Turned(layout.paper) : layout.paper;
    const int r = layout.resolution;
    GDIINFO g{};
    g.ulVersion = GDI_DRIVER_VERSION;
    g.ulTechnology = DT_RASPRINTER;
    g.ulHorzSize = static_cast<ULONG>(std::lround((p.right - p.left) * 25.4 / 72.0));
    g.ulVertSize = static_cast<ULONG>(std::lround((p.top - p.bottom) * 25.4 / 72.0));
    g.ulHorzRes = static_cast<ULONG>(Pixels(p.right - p.left, r));
    g.ulVertRes = static_cast<ULONG>(Pixels(p.top - p.bottom, r));
    g.cBitsPixel = 24;
    g.cPlanes = 1;
    g.ulNumColors = 0xFFFFFF;
    g.ulLogPixelsX = g.ulLogPixelsY = static_cast<ULONG>(r);
    g.ulAspectX = g.ulAspectY = static_cast<ULONG>(r);
    g.ulAspectXY = static_cast<ULONG>(r * 1414 / 1000);
    g.xStyleStep = g.yStyleStep = 1;
    // Integer division: 24 at 600 dpi. The least accepted resolution still gives 2, so this never
    // becomes zero.
    g.denStyleStep = r / 25;
    // The origin of the device space is the imageable area's top-left corner.
    g.ptlPhysOffset = {Pixels(p.left, r), Pixels(p.length - p.top, r)};
    g.szlPhysSize = {Pixels(p.width, r), Pixels(p.length, r)};
    *gdi = g;
}

// The context is stored only after its layout has been read, so a refused DEVMODE leaves no entry
// behind. An entry already under the same handle is replaced.
bool CPostScriptCore::CreateDc(HDC dc, const CPlvPrinterDcInfo& info, GDIINFO* gdi)
{
    CDc d;
    if (info.devmode) {
        const auto* bytes = reinterpret_cast<const BYTE*>(info.devmode);
        // The private part follows the public one directly, so both sizes are needed to keep the
        // plug-in's data for the helper and for AnswerQuery.
        d.devmode.assign(bytes, bytes + info.devmode->dmSize + info.devmode->dmDriverExtra);
    }
    if (!ReadLayout(d.devmode, &d.layout)) return false;
    d.printer = info.printer;
    FillGdiInfo(d.layout, gdi);
    std::lock_guard guard(m_lock);
    m_dcs[dc] = std::move(d);
    return true;
}

bool CPostScriptCore::ResetDc(HDC dc, const DEVMODEW* devmode, GDIINFO* gdi)
{
    if (!devmode) return false;
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    // Copied and read before the lock is taken; a layout that can't be read leaves the context as
    // it was.
    std::vector<BYTE> copy(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
    CLayout layout;
    if (!ReadLayout(copy, &layout)) return false;
    std::lock_guard guard(m_lock);
    const auto it = m_dcs.find(dc);
    if (it == m_dcs.end()) return false;
    // A new layout holds from the next sheet on; the sheet begun keeps its cells.
    it->second.devmode = std::move(copy);
    if (it->second.sheetOpen)
        it->second.next = layout;
    else
        it->second.layout = layout;
    FillGdiInfo(layout, gdi);
    return true;
}

// Writes nothing yet. The header waits for the first StartPage, so set-up text can still arrive
// through Escape. Text held from before this call is dropped.
bool CPostScriptCore::StartDoc(HDC dc, const CPlvDocument& document)
{
    std::lock_guard guard(m_lock);
    const auto it = m_dcs.find(dc);
    if (it == m_dcs.end()) return false;
    CDc& d = it->second;
    d.title = CommentText(document.name);
    d.inDocument = true;
    d.setUpWritten = false;
    d.sheetOpen = false;
    d.pages = 0;
    d.sheets = 0;
    d.held.clear();
    d.sheetPaper.clear();
    return true;
}

// Removes the text as it hands it over, so one injection is emitted once. The caller must hold the
// lock.
std::string CPostScriptCore::Take(CDc& d, WORD point)
{
    const auto it = d.held.find(point);
    if (it == d.held.end()) return {};
    std::string text = std::move(it->second);
    d.held.erase(it);
    return text;
}

// Emits the document header before the first page, the sheet's opening when no sheet is open, and
// then this page's coordinate set-up with its injected text. Fails outside a document.
bool CPostScriptCore::StartPage(HDC dc)
{
    std::string text;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_dcs.find(dc);
        if (it == m_dcs.end() || !it->second.inDocument) return false;
        CDc& d = it->second;
        if (!d.sheetOpen && d.next) {
            d.layout = *d.next;
            d.next.reset();
        }
        const CLayout& l = d.layout;
        const std::string paperSize = "<< /PageSize [" + Number(l.paper.width) + " " +
                                      Number(l.paper.length) + "] >> setpagedevice\r\n";
        if (!d.setUpWritten) {
            // Rounds up to whole points but forgives half a hundredth: 595.276 becomes 596, while
            // 612.003 stays 612.
            const long width = std::lround(std::ceil(l.paper.width - 0.005));
            const long length = std::lround(std::ceil(l.paper.length - 0.005));
            text +=
                "%!PS-Adobe-3.0\r\n%%Title: " + d.title + "\r\n%%Creator: plvhost\r\n%%Pages: (atend)\r\n";
            text += "%%BoundingBox: 0 0 " + std::to_string(width) + " " + std::to_string(length) + "\r\n";
            text += std::string("%%Orientation: ") + (l.landscape ? "Landscape" : "Portrait") + "\r\n";
            text += "%%LanguageLevel: 2\r\n%%EndComments\r\n%%BeginProlog\r\n%%EndProlog\r\n%%BeginSetup\r\n";
            text += "%%BeginFeature: *PageSize " + l.paper.name + "\r\n" + paperSize + "%%EndFeature\r\n";
            text += Take(d, kInjectDocumentSetup);
            text += "%%EndSetup\r\n";
            d.setUpWritten = true;
            // Remembered so that the first sheet doesn't repeat the paper size the set-up section
            // has just set.
            d.sheetPaper = paperSize;
        }
        // A procedure that comes after the document's set-up has no place left.
        (void)Take(d, kInjectDocumentSetup);
        // Index of this page's cell, equal to the pages already on the open sheet. It has to be
        // read with this test because `cells` still holds the previous sheet's count until the
        // reset below.
        const int cell = d.sheetOpen ? d.cells : 0;
        if (!d.sheetOpen) {
            ++d.sheets;
            d.sheetOpen = true;
            d.cells = 0;
            const std::string n = std::to_string(d.sheets);
            text += "%%Page: " + n + " " + n + "\r\n%%BeginPageSetup\r\n";
            // A sheet of another paper than the one before (after a reset) sets its own.
            if (paperSize != d.sheetPaper) text += paperSize;
            d.sheetPaper = paperSize;
            // Paired with the "plvpagesave restore" that EndPage or EndDoc writes before showpage,
            // so changes to the graphics state don't leak into the next sheet.
            text += "/plvpagesave save def\r\n";
        }
        const CSheetGrid grid = GridOf(l.perSheet, l.landscape);
        const bool turnedSetUp = !grid.pageUpright;
        // A landscape page that its grid keeps upright needs the turned paper; otherwise the
        // rotation is left to PostScriptPageSetUp. Doing both would turn the page twice.
        const CPostScriptPaper paper = l.landscape && grid.pageUpright ? Turned(l.paper) : l.paper;
        if (l.perSheet == 1) {
            text += PostScriptPageSetUp(paper, l.resolution, turnedSetUp);
            text += Take(d, kInjectPageSetup);
            text += "%%EndPageSetup\r\n";
            text += kContentPlace;
        } else {
            // With several pages the section closes once per sheet, ahead of the first cell, so
            // each page's injected set-up text lands inside its own cell instead.
            if (cell == 0) text += "%%EndPageSetup\r\n";
            // The cell: the frame of the sheet, then the page scaled into its place and centred.
            const double sheetWidth = l.paper.width, sheetLength = l.paper.length;
            const double frameWidth = grid.turnedFrame ? sheetLength : sheetWidth;
            const double frameHeight = grid.turnedFrame ? sheetWidth : sheetLength;
            const double cellWidth = frameWidth / grid.columns, cellHeight = frameHeight / grid.rows;
            // The smaller ratio keeps the page's proportions. Two portrait 612 by 792 pages share
            // a 792 by 612 frame with cells of 396 by 612, so k is 396 / 612 = 0.647059; the
            // second page gets x = 396 and y = 49.76.
            const double k = std::min(cellWidth / paper.width, cellHeight / paper.length);
            const int column = cell % grid.columns, row = cell / grid.columns;
            const double x = column * cellWidth + (cellWidth - k * paper.width) / 2;
            // Rows count from the top while PostScript's y runs upwards, hence the subtraction
            // from the frame's height.
            const double y = frameHeight - (row + 1) * cellHeight + (cellHeight - k * paper.length) / 2;
            text += "gsave\r\n";
            // Moves the origin to the sheet's lower right corner before rotating, which brings the
            // turned frame back onto the sheet.
            if (grid.turnedFrame) text += Number(sheetWidth) + " 0 translate 90 rotate\r\n";
            text += Number(x) + " " + Number(y) + " translate " + Number(k, 6) + " " + Number(k, 6) +
                    " scale\r\n";
            // This second gsave separates the page's pixel coordinates from the cell's point
            // coordinates; EndPage undoes the two one at a time.
            text += "gsave\r\n" + PostScriptPageSetUp(paper, l.resolution, turnedSetUp);
            text += Take(d, kInjectPageSetup);
            text += kContentPlace;
        }
        ++d.pages;
        ++d.cells;
    }
    return Write(dc, text);
}

// Closes the page, and the sheet too once its last cell is filled. A part-filled sheet stays open
// for the next StartPage or for EndDoc.
bool CPostScriptCore::EndPage(HDC dc)
{
    std::string text;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_dcs.find(dc);
        if (it == m_dcs.end() || !it->second.sheetOpen) return false;
        CDc& d = it->second;
        if (d.layout.perSheet == 1) {
            text += Take(d, kInjectBeforeShowpage);
        } else {
            // The injected text goes between the two restores: it still has the cell's place and
            // scale but is measured in points from the page's lower left corner. It is emitted for
            // each page, not once per sheet.
            text += "grestore\r\n" + Take(d, kInjectBeforeShowpage) + "grestore\r\n";
        }
        if (d.cells == d.layout.perSheet) {
            text += "plvpagesave restore\r\nshowpage\r\n%%PageTrailer\r\n";
            d.sheetOpen = false;
        }
        // Page set-up text that arrived after this page began is discarded here, so it can't slip
        // onto the next page.
        d.held.erase(kInjectPageSetup);
    }
    return Write(dc, text);
}

// An abort ends the document without writing anything more, and a document without pages produces
// no output at all.
bool CPostScriptCore::EndDoc(HDC dc, bool abort)
{
    std::string text;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_dcs.find(dc);
        if (it == m_dcs.end() || !it->second.inDocument) return false;
        CDc& d = it->second;
        d.inDocument = false;
        d.held.clear();
        if (abort) return true;
        // A sheet left part-filled ends with the document.
        if (d.sheetOpen) text += "plvpagesave restore\r\nshowpage\r\n%%PageTrailer\r\n";
        d.sheetOpen = false;
        if (!d.setUpWritten) return true;
        // Supplies the count the header announced as "(atend)". It counts sheets: five pages at
        // four per sheet give 2.
        text += "%%Trailer\r\n%%Pages: " + std::to_string(d.sheets) + "\r\n%%EOF\r\n";
    }
    return Write(dc, text);
}

// Returns 1 when the text was taken and -1 otherwise. The negative size is ruled out first because
// it would turn into a huge span length.
int CPostScriptCore::TakeChunk(CDc& d, const void* in, int inSize)
{
    CPostScriptChunk chunk;
    if (!in || inSize < 0 ||
        !ParsePostScriptChunk(std::span<const BYTE>(static_cast<const BYTE*>(in), size_t(inSize)), &chunk))
        return -1;
    // A first chunk replaces whatever was held for its point. A continuation needs text still
    // waiting there, so one that comes after Take has removed the beginning is refused.
    if (chunk.continuation == 0) {
        d.held[chunk.point] = std::string(chunk.text);
        return 1;
    }
    const auto it = d.held.find(chunk.point);
    if (it == d.held.end()) return -1;
    it->second += chunk.text;
    return 1;
}

// Returns the full size of the answer even when nothing was copied, so a caller can ask with no
// buffer first and then again with one large enough. A short buffer is left untouched. The
// settings list counts 12 bytes, including the literal's own closing NUL.
int CPostScriptCore::AnswerQuery(const CDc& d, const void* in, int inSize, int outSize, void* out)
{
    if (!in || inSize != 8) return -1;
    INT32 query = 0;
    std::memcpy(&query, in, sizeof query);
    std::span<const BYTE> answer;
    if (query == Zqpf::kQueryDevmodePostScript)
        answer = d.devmode;
    else if (query == Zqpf::kQuerySettingsList)
        answer = std::span<const BYTE>(reinterpret_cast<const BYTE*>(kSettingsList), sizeof kSettingsList);
    else
        return -1;
    if (out && outSize >= static_cast<int>(answer.size())) std::memcpy(out, answer.data(), answer.size());
    return static_cast<int>(answer.size());
}

// Answers 0 for other escapes and for an unknown context, which keeps those cases apart from the
// -1 of a malformed request. The lock is held across both helpers, since they work on the stored
// context itself.
int CPostScriptCore::Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out)
{
    if (escape != kPostScriptChunkEscape && escape != kPostScriptQueryEscape) return 0;
    std::lock_guard guard(m_lock);
    const auto it = m_dcs.find(dc);
    if (it == m_dcs.end()) return 0;
    if (escape == kPostScriptChunkEscape) return TakeChunk(it->second, in, inSize);
    return AnswerQuery(it->second, in, inSize, outSize, out);
}

bool CPostScriptCore::Draw(HDC, const CPlvDrawing&)
{
    // The page content is the core's own; nothing of it is drawn here.
    return true;
}

void CPostScriptCore::DeleteDc(HDC dc)
{
    std::lock_guard guard(m_lock);
    m_dcs.erase(dc);
}

// Called without the lock, so a slow spooler doesn't hold up other contexts. Empty text succeeds;
// a missing job handle or a partial write fails. The callers have already advanced their page
// state by then, and a failure doesn't roll it back.
bool CPostScriptCore::Write(HDC dc, const std::string& text)
{
    if (text.empty()) return true;
    const HANDLE job = PlvPrinterDcHandle(dc);
    DWORD written = 0;
    return job &&
           WritePrinter(job, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written) &&
           written == text.size();
}

} // namespace plvhost
