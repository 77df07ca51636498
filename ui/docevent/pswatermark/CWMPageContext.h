#pragma once
// The watermark of a page on the PostScript core, as PostScript text for three places of the
// core's page stream: the background mark at the end of the page set-up (before the page's
// content), the procedure "DrawWatermark" at the end of the document set-up (first page only),
// and the foreground mark after the page's content, before showpage.
//
// CWMPageContext holds what one page needs: the sheet's geometry from the job DEVMODE, the
// imageable area of its paper and the page index. Its set-ups place the mark: where a set-up
// starts again from the device default space ("initmatrix") it builds device pixels at the
// job's resolution with y downwards and the origin at the sheet's top-left corner; otherwise it
// adjusts the space the core set up for the page or the N-up cell. Settings are read afresh for
// every text: the model's current option first, the job DEVMODE's when the model does not
// answer; a setting that cannot be read fails every test made on it.
//
// CWMJobGenerator makes the mark itself: the watermark painter draws the current record through
// the graphics layer onto a memory context of the printer whose PostScript driver writes into a
// text sink. Every line of every text ends with CR LF.
//
// Everything lives for one call on the thread of the page's document event.

#include "platform/devmode.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>

namespace Zqpf {

class GDIInfo;
class IDeviceModelMgr;

// Micrometre or pixel rectangle: left, bottom, right, top (y upwards, paper held in portrait).
struct CWMArea
{
    INT32 left = 0;
    INT32 bottom = 0;
    INT32 right = 0;
    INT32 top = 0;
};

struct CWMSize
{
    INT32 width = 0;
    INT32 height = 0;
};

// The first four numbers of the paper's "ImageableArea" (top, bottom, right, left as the model
// hands them over) as left, bottom, right, top; false without a model or with fewer than four.
bool ReadImageableArea(IDeviceModelMgr* model, const std::string& paper, CWMArea& area);

class CWMJobGenerator
{
public:
    // Reads the screen's resolution, the unit the painter draws in.
    CWMJobGenerator();
    CWMJobGenerator(const CWMJobGenerator&) = delete;
    CWMJobGenerator& operator=(const CWMJobGenerator&) = delete;
    virtual ~CWMJobGenerator();

    // The PostScript of the current mark for a sheet of `paper` micrometres with the imageable
    // area `area`; empty when the model is not a CDeviceModelMgr, there is no printer, the printer's
    // information or a device context cannot be had, or the record does not load.
    std::string GenerateBody(IDeviceModelMgr* model, const CWMSize& paper, const CWMArea& area, HANDLE printer,
                             DEVMODEW* devmode);

private:
    std::unique_ptr<GDIInfo> m_screen;
};

class CWMPageContext
{
public:
    std::unique_ptr<CWMJobGenerator> generator;
    WORD cellCount = 1;
    INT32 resolution = 0;
    IDeviceModelMgr* model = nullptr;
    DEVMODEW* devmode = nullptr;
    bool landscape = false;
    SHORT paperLength = 0; // tenths of a millimetre
    SHORT paperWidth = 0;
    CWMArea imageable;     // micrometres, of the job's paper
    HANDLE printer = nullptr;
    WORD pageIndex = 0;

    // The three texts, each appended to `out`.
    void MakeBackgroundText(std::string& out) const;
    void MakeProcedureDefinition(std::string& out) const;
    void MakeForegroundText(std::string& out) const;

    // "feature is value": the model's option, else the job DEVMODE's; never for an empty or
    // unreadable value.
    bool IsOption(const char* feature, std::string_view value) const;
    // The logical pages per sheet from the model's "MultipleUp": 2, 4, 6, 9, 16, else 1.
    static WORD GetCellCount(IDeviceModelMgr* model);

    // The terms of the set-ups.
    bool NUp() const { return !IsOption("MultipleUp", "None"); }
    bool Repeat() const { return IsOption("wmRepeatOnWholePage", "On"); }
    bool RepeatOff() const { return IsOption("wmRepeatOnWholePage", "Off"); }
    bool Background() const { return IsOption("WatermarkOptions", "Background"); }
    bool Mixed() const { return IsOption("EnableMixSizePrint", "True"); }
    bool WideCells() const { return IsOption("MultipleUp", "2Up") || IsOption("MultipleUp", "6Up"); }
    bool GridCells() const
    {
        return IsOption("MultipleUp", "4Up") || IsOption("MultipleUp", "9Up") || IsOption("MultipleUp", "16Up");
    }

    // The derived geometry.
    bool AxesExchanged() const;
    CWMSize GetPaperSizeMicrons() const;
    CWMArea GetImageableMicrons() const;
    CWMSize GetPaperSizePixels() const;
    CWMArea GetImageablePixels() const;
    // Micrometres to device pixels at the job's resolution.
    INT32 ToPixels(INT32 micrometres) const;
    static INT32 TenthsToPoints(INT32 tenths);
    static INT32 MicronsToPoints(INT32 micrometres);
    FLOAT ScaleFactor() const;
    // The booklet's sheet paper (cell count 1 only); false when there is none.
    bool GetBookletOutputPaper(std::string& paper) const;
    // Scaled output: one cell, an output paper other than the document's that the model can
    // measure (its area, its size and a zoom above 0).
    bool IsScaledOutput() const;
    bool GetOutputImageableMicrons(CWMArea& area) const;
    bool GetOutputImageablePixels(CWMArea& area) const;
    bool GetOutputPaperSizeMicrons(CWMSize& size) const;
    double GetOutputZoom() const;

    // The set-ups.
    std::string MakeTransformChain() const;
    std::string OriginStep() const;
    std::string InitClipStep() const;
    std::string InitMatrixStep() const;
    std::string CellTranslateStep() const;
    std::string CellRotateStep() const;
    std::string ScaleStep() const;
    std::string ClipStep() const;
    std::string ImageRotationStep() const;
    std::string MirrorStep() const;
    std::string OrientationSteps() const { return ImageRotationStep() + MirrorStep(); }
    std::string SingleUpSetUp() const;
    std::string ScaledSetUp() const;

    // The drawing forms and the mark.
    void DrawPlaced(std::string& out) const;
    void DrawSingleUp(std::string& out) const;
    void DrawScaled(std::string& out) const;
    void EmitTextMark(std::string& out) const;
    void EmitBitmapMark(std::string& out) const;

private:
    bool ReadOption(const char* feature, std::string& value) const;
    bool DevmodeOption(const char* feature, std::string& value) const;
    bool OutputPaper(std::string& paper) const;
    bool OutputPaperName(std::string& paper) const;
    // The record's type (0 text, 1 bitmap, 2 time stamp); false when it does not load.
    bool LoadRecordType(INT32& type) const;
    std::string Body(const CWMSize& paper, const CWMArea& area) const;
    // The body for the document's paper and imageable area after exchange.
    std::string DocumentBody() const { return Body(GetPaperSizeMicrons(), GetImageableMicrons()); }
    void DrawMark(std::string& out) const;
};

} // namespace Zqpf
