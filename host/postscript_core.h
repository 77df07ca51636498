#pragma once
// The host's stand-in for the PostScript core's rendering side, which this package does not
// have: registered as the print core of a driver's printers (PlvSetPrintCore), it writes each
// DC's document as a DSC-conforming PostScript job into the DC's spooler job (WritePrinter on
// PlvPrinterDcHandle) and places there the texts the UI plug-in hands it in chunk escapes.
//
// The chunk escape (PESC_SEND_CHUNK, 'VKBo'): always 65548 bytes, an int32 continuation (0
// starts a text, 1 continues the one held for the same injection point), an int32 version
// 0x00010000, the uint16 injection point, the uint16 page, then the text: its bytes up to the
// first zero byte, at most 65535. A text is held until the job reaches its point: 17, the end of
// the document set-up (written at the document's first page); 102, the end of a page's set-up;
// 105, the place before the page's showpage. A text that comes after its point has passed (a
// procedure sent on a later page) is dropped. The escape answers 1 for a chunk taken, -1 for one
// that is not of the format (its size, version or continuation, an injection point other than
// the three, a continuation with no text begun); nothing is held from such a chunk.
//
// The job queries (PESC_QUERY_JOB, 8 bytes: int32 query, int32 0): query 4 answers the DC's
// DEVMODE image (its size without room for it), query 5 the job's settings list, which names the
// pages' language: "PDLKind" "PS" (pairs of zero-ended texts, one more zero). Other queries
// answer -1; every other escape 0.
//
// The pages. The page content is the PostScript core's own and is not drawn here: the pages are
// empty but for the watermark (drawing calls are taken and dropped); the comment line
// "% page content" stands where it would be, after the page's set-up and the text for 102. The core reads the
// DC's DEVMODE through the PostScript core's helper: the paper is its "PageSize" (its PPD size and imageable
// area), the resolution dmPrintQuality, the orientation dmOrientation, the pages on one sheet its
// "%PagePerSheet". Each page is set up as the core sets one: device pixels at the job's resolution with y
// downwards and the origin at the imageable area's top-left corner. For an A4 portrait page at 600 dots per
// inch (imageable area 12 points in from each edge):
//
//   0 842 translate 0.12 -0.12 scale 100 100 translate
//
// (the paper's height in points, 72 / resolution, the imageable area's left and top margins in
// pixels); a landscape page lies turned on the sheet:
//
//   90 rotate 0.12 -0.12 scale 100 100 translate
//
// (the landscape page's left margin is the sheet's bottom margin, its top margin the sheet's
// left one). With one page on a sheet the page's set-up stays in force to its showpage, so the
// text for 105 stands in it too. With several, each page sits in its cell (grid of 4, 9 or 16;
// 2, 6 and 8 pages across the sheet turned a quarter, landscape pages of those upright on the
// sheet as it is), scaled to fit it and centred; the cell's own space is the page's default
// space (points, y upwards, the page's lower-left corner at the origin; a landscape page in a
// grid cell held upright like a portrait one). Each page's set-up is made inside it and ends
// before the text for 105, which therefore stands in the cell's space.
//
// The job: "%!PS-Adobe-3.0", the title, "%%Pages: (atend)", the sheet's bounding box, the
// orientation; an empty prolog; the set-up with the paper ("<< /PageSize [w h] >>
// setpagedevice") and the text for 17; then each sheet ("%%Page: n n") under save and restore,
// ended by showpage and "%%PageTrailer"; "%%Trailer", "%%Pages: n", "%%EOF". Lines end with
// CR LF. A sheet left part-filled at the end of the document is ended then.
//
// The DC is refused when its DEVMODE does not name a paper the helper can measure or its
// resolution is not one from 72 to 4800; StartPage, EndPage and EndDoc fail when the job's bytes
// cannot be written. The helper is borrowed and must outlive the core; the core is called on its
// DCs' threads and keeps each DC's state under one lock.

#include "ui/docevent/object/private_escapes.h"

#include "platform/gdi/print_core.h"
#include "platform/printcore.h"

#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plvhost {

// The format is the document events' own (private_escapes.h).
inline constexpr int kPostScriptChunkEscape = Zqpf::PESC_SEND_CHUNK;
inline constexpr int kPostScriptQueryEscape = Zqpf::PESC_QUERY_JOB;
using Zqpf::kInjectBeforeShowpage;
using Zqpf::kInjectDocumentSetup;
using Zqpf::kInjectPageSetup;
using Zqpf::kPostScriptChunkSize;
using Zqpf::kPostScriptChunkText;

// One chunk of the escape; `text` points into the bytes it was read from.
struct CPostScriptChunk
{
    INT32 continuation = 0;
    WORD point = 0;
    WORD page = 0;
    std::string_view text;
};

// Reads a chunk from the escape's input. False, with *chunk unchanged, unless `bytes` is
// kPostScriptChunkSize bytes with the version 0x00010000, a continuation of 0 or 1 and one of the
// three injection points.
bool ParsePostScriptChunk(std::span<const BYTE> bytes, CPostScriptChunk* chunk);

// The paper of a page as the core lays it out, in points (y upwards from the lower-left corner
// of the sheet held in portrait).
struct CPostScriptPaper
{
    std::string name;
    double width = 0, length = 0;
    double left = 0, bottom = 0, right = 0, top = 0;
};

// The PostScript of one page's set-up in the page's default space (above), each line ending
// with CR LF.
std::string PostScriptPageSetUp(const CPostScriptPaper& paper, int resolution, bool landscape);

class CPostScriptCore : public IPlvPrintCore
{
public:
    explicit CPostScriptCore(IPrintCoreHelperPS* helper) : m_helper(helper) {}

    bool CreateDc(HDC dc, const CPlvPrinterDcInfo& info, GDIINFO* gdi) override;
    bool ResetDc(HDC dc, const DEVMODEW* devmode, GDIINFO* gdi) override;
    bool StartDoc(HDC dc, const CPlvDocument& document) override;
    bool StartPage(HDC dc) override;
    bool EndPage(HDC dc) override;
    bool EndDoc(HDC dc, bool abort) override;
    int Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) override;
    bool Draw(HDC dc, const CPlvDrawing& drawing) override;
    void DeleteDc(HDC dc) override;

private:
    // What a DC's DEVMODE says about its pages.
    struct CLayout
    {
        CPostScriptPaper paper;
        int resolution = 0;
        bool landscape = false;
        int perSheet = 1;
    };
    struct CDc
    {
        std::vector<BYTE> devmode;
        HANDLE printer = nullptr;
        CLayout layout;
        std::optional<CLayout> next; // of a reset while a sheet is open: for the next sheet
        std::string title;
        std::string sheetPaper; // the paper's setpagedevice in force
        bool inDocument = false;
        bool setUpWritten = false;
        bool sheetOpen = false;
        int pages = 0;                    // pages started in the document
        int sheets = 0;                   // sheets begun
        int cells = 0;                    // pages begun on the open sheet
        std::map<WORD, std::string> held; // the texts begun, by injection point
    };

    bool ReadLayout(const std::vector<BYTE>& devmode, CLayout* layout) const;
    static void FillGdiInfo(const CLayout& layout, GDIINFO* gdi);
    // Writes `text` into the DC's job; false when the spooler does not take all of it.
    static bool Write(HDC dc, const std::string& text);
    // The text held for `point`, taken out of the DC's state.
    static std::string Take(CDc& d, WORD point);
    int TakeChunk(CDc& d, const void* in, int inSize);
    static int AnswerQuery(const CDc& d, const void* in, int inSize, int outSize, void* out);

    IPrintCoreHelperPS* m_helper;
    std::mutex m_lock;
    std::map<HDC, CDc> m_dcs;
};

} // namespace plvhost
