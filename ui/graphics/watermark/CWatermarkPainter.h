#pragma once
// CWatermarkPainter: draws one watermark record (framework/ddm/watermarks/CWatermarkInfo.h) on
// one page through the graphics layer (gdi/MiniGdi.h): the text extent, the ring of a bordered
// text, rotation, the anchor with its offsets, tiling over the sheet, a bitmap's size, density
// and grey, and the vertical hatch of a transparent text.
//
// Everything is in painter pixels, pixels of the screen's resolution (GDIInfo): the font size,
// the offsets, the paper size and the rectangles. The last step of every placement scales
// painter pixels to the graphics context's device resolution. A painter serves one drawing: the
// caller builds it on the page's graphics context, sets the flags, factors and record, calls one
// operation and deletes it. The graphics context and the measuring DC are borrowed. Drawing
// objects are made inside the calls, so a call made while the graphics module is not started
// throws CMiniGdiError, which the callers catch.

#include "framework/ddm/watermarks/CWatermarkInfo.h"

#include "platform/gdi.h"
#include "platform/types.h"

#include <memory>
#include <vector>

namespace Zqpf {

class CBrush;
class CGraphics;
class CPath;
class GDIInfo;

class CWatermarkPainter
{
public:
    // The paper size and the area rectangle (only its width and height count) are painter
    // pixels; the offset rectangle shifts the anchors (all 0 when printing).
    CWatermarkPainter(CGraphics* graphics, HDC measuring, SIZE paper, const RECT& area, const RECT& offsets);
    CWatermarkPainter(const CWatermarkPainter&) = delete;
    CWatermarkPainter& operator=(const CWatermarkPainter&) = delete;
    virtual ~CWatermarkPainter();

    void SetInColor(bool inColor) { m_inColor = inColor; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    void SetDrawingFactor(FLOAT factor) { m_drawFactor = factor; }
    void SetFontFactor(FLOAT factor) { m_fontFactor = factor; }
    WATERMARK_RECORD& Record() { return m_record; }

    // A text or time-stamp mark (kinds 0 and 2); an empty text draws nothing and answers true.
    bool DrawTextMark();
    // A bitmap mark; an empty path answers true, a file that does not load or a scale of 0 false.
    bool DrawBitmapMark();
    // The mark's size as (0, 0, width, height); false for a bitmap that does not load.
    bool GetMarkRect(RECT* out);
    // Where the placed mark lies on the paper (painter pixels, y down); false for a mark at its
    // anchor with both offsets 0, a repeated mark or no rectangle.
    bool GetBorderRect(RECT* out);
    // The editor's reduced picture with a drop shadow; false with a drawing factor of 1.
    bool DrawPreviewFrame();

    // The rules the operations share, for the tests.
    LOGFONTW ScaledFont() const;
    double RingWidth() const;
    COLORREF MarkColor() const;
    SIZE TextExtent() const;
    SIZE TextBox(const SIZE& extent) const;
    static SIZE RotatedBox(const SIZE& box, int angle);
    SIZE PlacementBox(const SIZE& box) const;
    // The anchor position (x right, y up from the paper's centre) of a box.
    void Anchor(const SIZE& box, double* x, double* y) const;
    // The resampling factor of a bitmap of wp x hp pixels at scale s repeated in n tiles.
    static double TileResampleFactor(double wp, double hp, double scale, double tiles);

private:
    SIZE BitmapSize(INT32 width, INT32 height, INT32 pelsX, INT32 pelsY) const;
    bool MarkTransform(const SIZE& box, double x, double y, int angle);
    std::unique_ptr<CBrush> MakeBrush() const;
    // The ring path and text path of the text body in (0, 0, W, H), the text extent `extent`.
    void BodyPaths(const SIZE& box, const SIZE& extent, CPath& ring, CPath& text) const;
    bool FillBody(const CBrush& brush, const CPath& ring, const CPath& text);
    bool TileText(const SIZE& cell, const SIZE& box, const SIZE& extent);
    // The tile positions over the sheet (none for an empty cell).
    std::vector<POINT> TilePositions(const SIZE& cell) const;
    bool PreviewBody(const SIZE& box, const SIZE& extent);

    CGraphics* m_graphics;
    WATERMARK_RECORD m_record{};
    HDC m_measuring;
    SIZE m_paper;
    RECT m_area;
    RECT m_offsets;
    bool m_inColor = true;
    bool m_transparent = false;
    FLOAT m_drawFactor = 1.0f;
    FLOAT m_fontFactor = 1.0f;
    std::unique_ptr<GDIInfo> m_screen;
};

} // namespace Zqpf
