// The watermark preview: the page at the screen's resolution (page pixels), drawn by the
// watermark painter, shrunk onto a small paper with its shadow; the editor's copy can be
// dragged.
//
// Every paint prepares the page: the small paper is laid out across the control's width
// ("Landscape") or height, the page rebuilt when the preview's paper or orientation changed (and
// at every paint while the mark repeats over the page), the user's margins taken again. A page
// whose paper has a side of 0, or a control too small to hold a paper, is not prepared: nothing
// is drawn and the mouse does nothing, so no size divides by zero. The drag copies a window of a
// layer three times the small paper, where the painter's reduced picture of the mark sits at the
// centre; the painter draws only at paints.

#include "ui/dialogs/dialog_controls.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/featurectrls/margins/CMargins.h"
#include "ui/graphics/gdi/MiniGdi.h"
#include "ui/graphics/watermark/CWatermarkPainter.h"

#include "framework/ddm/watermarks/CWatermarkInfo.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/model/paper/paper_units.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <string_view>
#include <utility>

namespace Zqpf {

namespace {

// IsEditorPreview compares the control's name with this one. A match turns on the drag, the
// magenta frame and the wider shadow, and turns off the outline round the paper.
constexpr const char* kEditorPreview = "BMP_D026_wmPreviewBitmap";
// DragStep writes the dragged offsets straight into these two dialog fields, by their control ids.
constexpr int kHorizontalField = 41038;
constexpr int kVerticalField = 41040;
// One factor serves both directions: ToPagePixels multiplies by it and DragStep divides by it, so
// a distance survives the way to pixels and back except for the rounding.
constexpr double kInchesPerMillimetre = 0.03937008;
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// One flag for the whole process, shared by the instances of the preview. While it is set, the
// next press, or move with the left button held, that could drag is swallowed and clears it.
bool g_pictureJustChosen = false;

// Thousandths of a millimetre in page pixels at `dpi`, rounded half up.
LONG ToPagePixels(double micrometres, INT32 dpi)
{
    // 210000 at 96 dpi gives 793.7 and so 794 pixels. Floor with the added half also holds for the
    // negative values ComputeMargins passes: -4191 gives -15.84 and so -16.
    return static_cast<LONG>(std::floor(micrometres * kInchesPerMillimetre * dpi / 1000.0 + 0.5));
}

// Turns a length in page pixels into one on the page surface. At scale 1 the value passes through
// unchanged; at the fallback scale of 0.1 a width of 794 becomes 79.
LONG Scaled(LONG value, double scale)
{
    return scale == 1.0 ? value : static_cast<LONG>(std::floor(value * scale + 0.5));
}

// Rounds positive and negative offsets alike: 2.5 gives 3 and -2.5 gives -3, where floor(value +
// 0.5) would give -2. Equal drags to the left and to the right therefore store equal amounts.
double RoundHalfAway(double value)
{
    return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Reads the first `count` numbers of a paper's attribute. Too few texts count as a failure and
// leave `values` untouched; further texts are ignored. After success the callers may index up to
// count - 1 without another check.
bool ReadIntegers(IDataMgr* data, const std::string& paper, const char* attribute, size_t count,
                  std::vector<INT32>& values)
{
    std::list<std::string> texts;
    if (FAILED(data->GetOptionAttributeString("PaperSize", paper, attribute, texts)) || texts.size() < count)
        return false;
    values.clear();
    for (const std::string& text : texts) {
        values.push_back(LeadingDecimal(text));
        if (values.size() == count) break;
    }
    return true;
}

// The feature's range (its "*MinValue:" and "*MaxValue:"), or the whole of INT32.
INT32 ClampToRange(IDataMgr* data, const char* feature, INT64 value)
{
    // The limits start at the ends of INT32 and each is replaced on its own, so a feature with
    // just one of the two attributes is still held on that side.
    INT64 low = INT32_MIN, high = INT32_MAX;
    std::list<std::string> texts;
    if (SUCCEEDED(data->GetFeatureAttributeString(feature, "*MinValue:", texts)) && !texts.empty())
        low = LeadingDecimal(texts.front());
    texts.clear();
    if (SUCCEEDED(data->GetFeatureAttributeString(feature, "*MaxValue:", texts)) && !texts.empty())
        high = LeadingDecimal(texts.front());
    // std::clamp is undefined when the low limit is above the high one, so limits given in the
    // wrong order are exchanged first.
    if (low > high) std::swap(low, high);
    return static_cast<INT32>(std::clamp(value, low, high));
}

// Accepts a null DC and does nothing then. The brush is a stock object, which needs no deletion.
void FillWhite(HDC dc, LONG width, LONG height)
{
    if (!dc) return;
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// The rectangle's edges in the DC's pen, its inside left as it is.
void Outline(HDC dc, const RECT& r)
{
    // The right and bottom of a RECT lie outside it, hence the - 1. LineTo leaves out its end
    // point, but each end is the start of the next line and the last line returns to the first
    // corner, so no pixel of the frame is missing.
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right - 1, r.top);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
}

} // namespace

CBitmapCtrl_WatermarkPreview::CBitmapCtrl_WatermarkPreview(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                           const std::string& name)
    : CBitmapCtrl(owner, data, dialog, name), m_screen(std::make_unique<GDIInfo>())
{
    // These two remember what the page was last built for; PreparePage compares them with the
    // current settings to decide on a rebuild.
    m_paperSize = GetSettingOption(data, "wmPreviewPaperSize");
    m_orientation = GetSettingOption(data, "wmPreviewOrientation");
}

CBitmapCtrl_WatermarkPreview::~CBitmapCtrl_WatermarkPreview()
{
    FreeAll();
}

void CBitmapCtrl_WatermarkPreview::SetPictureJustChosen(bool chosen)
{
    g_pictureJustChosen = chosen;
}

bool CBitmapCtrl_WatermarkPreview::PictureJustChosen()
{
    return g_pictureJustChosen;
}

// GetName is called through a const_cast because this method is const. The object itself is not
// meant to change here.
bool CBitmapCtrl_WatermarkPreview::IsEditorPreview() const
{
    return const_cast<CBitmapCtrl_WatermarkPreview*>(this)->GetName() == kEditorPreview;
}

// Gives out the layout of the last prepared page. Before the first success, or after a failed
// rebuild, it returns false and leaves the caller's structure as it was.
bool CBitmapCtrl_WatermarkPreview::Geometry(CGeometry& geometry) const
{
    if (!m_prepared) return false;
    geometry = m_geometry;
    return true;
}

// Makes a memory DC with a bitmap of the given size, releasing what the surface held before. After
// any failure the surface is empty, so testing its dc tells whether it can be drawn on.
bool CBitmapCtrl_WatermarkPreview::MakeSurface(HDC reference, LONG width, LONG height, CSurface& surface)
{
    FreeSurface(surface);
    if (width <= 0 || height <= 0) return false;
    surface.dc = CreateCompatibleDC(reference);
    if (!surface.dc) return false;
    // The bitmap is made to match the reference DC and not the new memory DC: a fresh memory DC
    // holds a monochrome bitmap of one pixel, and a bitmap compatible with it would have no
    // colours.
    surface.bitmap = CreateCompatibleBitmap(reference, width, height);
    if (!surface.bitmap) {
        FreeSurface(surface);
        return false;
    }
    // The DC's first bitmap is kept, because FreeSurface has to select it back before the new one
    // can be deleted.
    surface.previous = SelectObject(surface.dc, surface.bitmap);
    surface.size = SIZE{width, height};
    return true;
}

void CBitmapCtrl_WatermarkPreview::FreeSurface(CSurface& surface)
{
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the old
    // one goes back in first. The reset at the end makes a second call on the same surface do
    // nothing.
    if (surface.dc && surface.previous) SelectObject(surface.dc, surface.previous);
    if (surface.bitmap) DeleteObject(surface.bitmap);
    if (surface.dc) DeleteDC(surface.dc);
    surface = CSurface{};
}

// Releases what depends on the paper and its orientation and marks the page as not prepared. The
// picture and the background depend on the control instead and stay.
void CBitmapCtrl_WatermarkPreview::FreePageSurfaces()
{
    FreeSurface(m_page);
    FreeSurface(m_shadow);
    FreeSurface(m_paper);
    FreeSurface(m_layer);
    m_prepared = false;
}

void CBitmapCtrl_WatermarkPreview::FreeAll()
{
    FreePageSurfaces();
    FreeSurface(m_picture);
    FreeSurface(m_background);
    if (m_whiteBrush) DeleteObject(m_whiteBrush);
    if (m_shadowBrush) DeleteObject(m_shadowBrush);
    m_whiteBrush = m_shadowBrush = nullptr;
}

LRESULT CBitmapCtrl_WatermarkPreview::RefreshBeforeFocus(CMsgInfo& message)
{
    // This can run again on a living control, so the earlier brushes are deleted before new ones
    // are made. The shadow takes the lighter system colour in the editor and the dark one
    // elsewhere.
    if (m_whiteBrush) DeleteObject(m_whiteBrush);
    if (m_shadowBrush) DeleteObject(m_shadowBrush);
    m_whiteBrush = CreateSolidBrush(kWhite);
    m_shadowBrush = CreateSolidBrush(GetSysColor(IsEditorPreview() ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW));
    FreeSurface(m_picture);
    // The picture gets the size of the client area. A failure here can be ignored, because
    // PreparePage makes the picture again when it is absent or of another size.
    if (const HWND window = GetControlWindow()) {
        RECT client{};
        GetClientRect(window, &client);
        if (const HDC dc = GetDC(window)) {
            (void)MakeSurface(dc, client.right - client.left, client.bottom - client.top, m_picture);
            ReleaseDC(window, dc);
        }
    }
    return CBitmapCtrl::RefreshBeforeFocus(message);
}

LRESULT CBitmapCtrl_WatermarkPreview::SyncFromFeature(CMsgInfo&)
{
    (void)GetStateFlags();
    SubclassWindow();
    UpdateDisplayStateDefault();
    // No redraw is asked for during a drag: DragStep has already composed the picture, and
    // OnMessage invalidates the window after each step.
    if (!m_dragging)
        if (const HWND window = GetControlWindow())
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
    return 1;
}

bool CBitmapCtrl_WatermarkPreview::LayOutPaper(LONG clientWidth, LONG clientHeight, LONG shortSide, LONG longSide,
                                               bool landscape, CGeometry& g)
{
    // Five pixels stay free at both ends of the filled direction, so a control of 10 pixels or
    // less has no room left.
    if (clientWidth <= 10 || clientHeight <= 10 || shortSide <= 0 || longSide <= 0) return false;
    if (landscape) {
        g.x0 = 5;
        g.w = clientWidth - 10;
        g.h = static_cast<LONG>(INT64(g.w) * shortSide / longSide);
        g.y0 = (clientHeight - g.h) / 2;
    } else {
        // In a control of 150 x 210 an A4 page gets h = 200 and w = 200 x 210000 / 297000 = 141,
        // with x0 = (150 - 141) / 2 = 4. The product is taken in 64 bits because the paper's sides
        // are in thousandths of a millimetre.
        g.y0 = 5;
        g.h = clientHeight - 10;
        g.w = static_cast<LONG>(INT64(g.h) * shortSide / longSide);
        g.x0 = (clientWidth - g.w) / 2;
    }
    // The division can round a very narrow paper down to 0. Refusing it here lets DragStep divide
    // by w and h without a check of its own.
    return g.w > 0 && g.h > 0;
}

// Finds the printable rectangle and the size of a paper in thousandths of a millimetre, in the
// orientation the paper's dimension is written in. It returns false when an attribute is absent or
// cannot be read; `size` may already be set by then.
bool CBitmapCtrl_WatermarkPreview::ImageableMicrons(IDataMgr* data, const std::string& paper, RECT& area, SIZE& size)
{
    if (!data || paper.empty()) return false;
    std::vector<INT32> dimension;
    if (!ReadIntegers(data, paper, "PaperDimension", 2, dimension)) return false;
    size = SIZE{dimension[0], dimension[1]};
    if (IsSettingEqual(data, "PDLKind", "PS")) {
        std::vector<INT32> v;
        if (!ReadIntegers(data, paper, "ImageableArea", 4, v)) return false;
        // The attribute lists bottom, top, right and left, so the four numbers are put into RECT
        // order: 290000, 5000, 200000, 10000 becomes left 10000, top 5000, right 200000, bottom
        // 290000.
        area = RECT{v[3], v[1], v[2], v[0]};
        return true;
    }
    IDeviceModelMgr* model = data->GetDeviceModelMgr();
    if (!model) return false;
    INT32 x = 0, y = 0;
    // Papers with these prefixes, and "SpecifySize" itself, take their origin from the two custom
    // attributes instead of from an entry of their own.
    if (StartsWith(paper, "ZQC_") || StartsWith(paper, "ZQL_") || paper == "SpecifySize") {
        if (!GetCustomOriginAttribute(model, "*CustPrintableOriginX:", x) ||
            !GetCustomOriginAttribute(model, "*CustPrintableOriginY:", y))
            return false;
    } else if (!GetPrintableOrigin(model, paper, x, y)) {
        return false;
    }
    // The one origin is applied at both ends of each side. With 4191 on A4 the printable width
    // runs from 4191 to 210000 - 4191 = 205809.
    area = RECT{x, y, size.cx - x, size.cy - y};
    return true;
}

// Returns the user's margins in tenths of a millimetre, all 0 when they are switched off. The
// common set applies unless the search below finds a set for this very paper.
RECT CBitmapCtrl_WatermarkPreview::UserMarginTenths(IDataMgr* data, const std::string& paper)
{
    if (!data || !IsSettingEqual(data, "SpecifyMargins", "On")) return RECT{};
    const CMargins margins(data);
    INT key = CMargins::kCommonSet;
    if (!IsSettingEqual(data, "SpecifyMarginsPaperSize", "Off")) {
        std::vector<std::string> entries;
        INT last = CMargins::kLastSet;
        // The last index is cut to the number of names in the list: three names allow indexes up
        // to 2. If the list cannot be read, the search runs to kLastSet.
        if (SUCCEEDED(data->GetOptionNames("MarginsEntryList", entries, 0)))
            last = std::min<INT>(last, static_cast<INT>(entries.size()) - 1);
        for (INT i = CMargins::kFirstSet; i <= last; ++i) {
            const std::string entry = margins.GetPaperSize(i);
            // An entry marked "NotDefined" never matches, even if the paper were called that. The
            // first matching entry wins.
            if (entry != "NotDefined" && entry == paper) {
                key = i;
                break;
            }
        }
    }
    RECT tenths{};
    margins.GetMargins(key, tenths);
    return tenths;
}

bool CBitmapCtrl_WatermarkPreview::RebuildPage(HDC windowDC, const std::string& paper, const std::string& orientation,
                                               LONG clientWidth, LONG clientHeight)
{
    // The old surfaces go first, which also clears m_prepared. An early return below therefore
    // leaves no half-built page behind, and PreparePage tries again at the next call.
    FreePageSurfaces();
    m_firstBuild = false;
    m_paperSize = paper;
    m_orientation = orientation;
    RECT area{};
    SIZE size{};
    if (!ImageableMicrons(m_data, paper, area, size)) return false;
    LONG across = size.cx, along = size.cy;
    // From here on the short side lies across. When the paper is defined the other way round, the
    // printable rectangle is turned with it: left changes places with top, and right with bottom.
    if (across > along) {
        std::swap(across, along);
        area = RECT{area.top, area.left, area.bottom, area.right};
    }
    const bool landscape = orientation == "Landscape";
    CGeometry g;
    if (!LayOutPaper(clientWidth, clientHeight, across, along, landscape, g)) return false;
    const INT32 dpiX = m_screen->LogPixelsX(), dpiY = m_screen->LogPixelsY();
    g.IL = ToPagePixels(area.left, dpiX);
    g.IR = ToPagePixels(area.right, dpiX);
    g.IT = ToPagePixels(area.top, dpiY);
    g.IB = ToPagePixels(area.bottom, dpiY);
    const LONG shortSide = ToPagePixels(across, dpiX), longSide = ToPagePixels(along, dpiY);
    // The edges were converted for the upright page. Landscape exchanges the two sides and the
    // matching edges, so A4 at 96 dpi becomes 1123 x 794.
    if (landscape) {
        g.W = longSide;
        g.H = shortSide;
        std::swap(g.IL, g.IT);
        std::swap(g.IR, g.IB);
    } else {
        g.W = shortSide;
        g.H = longSide;
    }
    if (g.W <= 0 || g.H <= 0) return false;
    // The printable edge on the small paper, rounded down: 16 x 141 / 794 gives 2. W and H were
    // checked just above, so the division is defined.
    g.mx = static_cast<LONG>(INT64(g.IL) * g.w / g.W);
    g.my = static_cast<LONG>(INT64(g.IT) * g.h / g.H);
    g.scale = 1.0;
    // When a bitmap of the full page cannot be had, the page is drawn at a tenth of its size. The
    // geometry stays in full page pixels; drawing code has to pass it through Scaled with this
    // factor.
    if (!MakeSurface(windowDC, g.W, g.H, m_page)) {
        g.scale = 0.1;
        if (!MakeSurface(windowDC, Scaled(g.W, g.scale), Scaled(g.H, g.scale), m_page)) return false;
    }
    // The three small surfaces are needed together, so a failure of one releases them all, the
    // page included.
    if (!MakeSurface(windowDC, g.w, g.h, m_shadow) || !MakeSurface(windowDC, g.w, g.h, m_paper) ||
        !MakeSurface(windowDC, 3 * g.w, 3 * g.h, m_layer)) {
        FreePageSurfaces();
        return false;
    }
    FillWhite(m_layer.dc, m_layer.size.cx, m_layer.size.cy);
    m_geometry = g;
    // The origin the margins are measured from, in the page's orientation.
    m_origin = landscape ? POINT{area.top, area.left} : POINT{area.left, area.top};
    return true;
}

void CBitmapCtrl_WatermarkPreview::ComputeMargins(const std::string& paper)
{
    CGeometry& g = m_geometry;
    g.L = g.T = g.R = g.B = 0;
    // A mark repeated over the page ignores the user's margins, so the eight values stay 0.
    if (!IsSettingEqual(m_data, "wmRepeatOnWholePage", "On")) {
        const RECT tenths = UserMarginTenths(m_data, paper);
        // Four zeros mean no margins at all. As soon as one side is set, the other sides count
        // too, and a side of 0 then lies outside the printable edge and turns negative.
        if (tenths.left || tenths.top || tenths.right || tenths.bottom) {
            const INT32 dpiX = m_screen->LogPixelsX(), dpiY = m_screen->LogPixelsY();
            // Tenths of a millimetre times 100 give thousandths, and the printable origin is taken
            // off: 100 tenths is 10000 - 4191 = 5809, which is 22 pixels at 96 dpi.
            g.L = ToPagePixels(double(tenths.left) * 100 - m_origin.x, dpiX);
            g.R = ToPagePixels(double(tenths.right) * 100 - m_origin.x, dpiX);
            g.T = ToPagePixels(double(tenths.top) * 100 - m_origin.y, dpiY);
            g.B = ToPagePixels(double(tenths.bottom) * 100 - m_origin.y, dpiY);
        }
    }
    // The same margins on the small paper, cut toward 0: 22 x 141 / 794 gives 3, and -16 gives -2.
    g.ox = static_cast<LONG>(INT64(g.L) * g.w / g.W);
    g.oy = static_cast<LONG>(INT64(g.T) * g.h / g.H);
    g.rx = static_cast<LONG>(INT64(g.R) * g.w / g.W);
    g.ry = static_cast<LONG>(INT64(g.B) * g.h / g.H);
}

// Brings the surfaces and the geometry up to date for a paint or a drag step; both must stop when
// it returns false. It draws no mark: it leaves a white page, a filled shadow and a white paper
// behind.
bool CBitmapCtrl_WatermarkPreview::PreparePage()
{
    const HWND window = GetControlWindow();
    if (!window || !m_data || !m_screen) return false;
    const HDC dc = GetDC(window);
    if (!dc) return false;
    const std::string paper = GetSettingOption(m_data, "wmPreviewPaperSize");
    const std::string orientation = GetSettingOption(m_data, "wmPreviewOrientation");
    RECT client{};
    GetClientRect(window, &client);
    const LONG cw = client.right - client.left, ch = client.bottom - client.top;
    // The background is copied from the window once, before the preview has painted over it. A
    // later copy would contain the preview itself.
    if (!m_background.dc && MakeSurface(dc, cw, ch, m_background))
        BitBlt(m_background.dc, 0, 0, cw, ch, dc, 0, 0, SRCCOPY);
    if (!m_picture.dc || m_picture.size.cx != cw || m_picture.size.cy != ch) (void)MakeSurface(dc, cw, ch, m_picture);
    // Putting the background back first wipes the paper and shadow of the previous picture.
    if (m_picture.dc && m_background.dc) BitBlt(m_picture.dc, 0, 0, cw, ch, m_background.dc, 0, 0, SRCCOPY);
    const bool repeat = IsSettingEqual(m_data, "wmRepeatOnWholePage", "On");
    bool ok = m_prepared;
    if (m_firstBuild || paper != m_paperSize || orientation != m_orientation || repeat || !m_prepared)
        ok = m_prepared = RebuildPage(dc, paper, orientation, cw, ch);
    if (ok) {
        ComputeMargins(paper);
        const CGeometry& g = m_geometry;
        // During a drag the layer holds the mark that BuildDragLayer drew at the last full paint,
        // and DragStep still copies from it, so it must not be wiped.
        if (!m_dragging) FillWhite(m_layer.dc, m_layer.size.cx, m_layer.size.cy);
        FillWhite(m_page.dc, m_page.size.cx, m_page.size.cy);
        const RECT small{0, 0, g.w, g.h};
        // The grey stock brush steps in when RefreshBeforeFocus has not made the shadow brush.
        FillRect(m_shadow.dc, &small, m_shadowBrush ? m_shadowBrush : reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        FillWhite(m_paper.dc, g.w, g.h);
    }
    ReleaseDC(window, dc);
    return ok;
}

// Uses the page as scratch space to fill the layer the drag copies from. It must run before the
// real mark is drawn, since it ends by wiping the page.
void CBitmapCtrl_WatermarkPreview::BuildDragLayer()
{
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    const CGeometry& g = m_geometry;
    const double s = g.scale;
    const SIZE paper{Scaled(g.W, s), Scaled(g.H, s)};
    const RECT area{Scaled(g.IL, s), Scaled(g.IT, s), Scaled(g.IR, s), Scaled(g.IB, s)};
    bool drawn = false;
    try {
        CPaintDC dc(m_page.dc, model);
        CGraphics graphics(dc);
        CWatermarkPainter painter(&graphics, m_page.dc, paper, area, RECT{0, 0, 0, 0});
        // A third of the size here and a layer three papers wide cancel out. A mark of 300 page
        // pixels is drawn 100 wide, and the stretch from 794 to 3 x 141 = 423 makes it 53, the
        // same as 300 x 141 / 794 in the ordinary preview.
        painter.SetDrawingFactor(static_cast<FLOAT>(s / 3));
        painter.SetInColor(IsSettingEqual(m_data, "wmPreviewInColor", "On"));
        CWatermarkInfo record(model);
        drawn = record.GetWatermark(&painter.Record()) && painter.DrawPreviewFrame();
    } catch (const std::exception&) {
        drawn = false;
    }
    if (drawn) {
        SetStretchBltMode(m_layer.dc, HALFTONE);
        StretchBlt(m_layer.dc, 0, 0, 3 * g.w, 3 * g.h, m_page.dc, 0, 0, paper.cx, paper.cy, SRCCOPY);
    }
    FillWhite(m_page.dc, m_page.size.cx, m_page.size.cy);
}

void CBitmapCtrl_WatermarkPreview::DrawMark()
{
    IDeviceModelMgr* model = m_data->GetDeviceModelMgr();
    // First, because it draws on m_page and clears it again.
    BuildDragLayer();
    const CGeometry& g = m_geometry;
    const double s = g.scale;
    RECT placed{};
    bool hasPlaced = false;
    try {
        CPaintDC dc(m_page.dc, model);
        CGraphics graphics(dc);
        CWatermarkPainter painter(&graphics, m_page.dc, SIZE{Scaled(g.W, s), Scaled(g.H, s)},
                                  RECT{Scaled(g.IL, s), Scaled(g.IT, s), Scaled(g.IR, s), Scaled(g.IB, s)},
                                  RECT{Scaled(g.L, s), Scaled(g.T, s), Scaled(g.R, s), Scaled(g.B, s)});
        painter.SetDrawingFactor(static_cast<FLOAT>(s));
        painter.SetInColor(IsSettingEqual(m_data, "wmPreviewInColor", "On"));
        CWatermarkInfo record(model);
        if (record.GetWatermark(&painter.Record())) {
            if (painter.Record().kind == 1)
                (void)painter.DrawBitmapMark();
            else
                (void)painter.DrawTextMark();
        }
        RECT mark{};
        // DragStep needs the mark's size to find its centre relative to an anchor. When the
        // painter has no rectangle, the size becomes 0 and the drag treats the mark as a point.
        m_markSize = painter.GetMarkRect(&mark) ? SIZE{mark.right - mark.left, mark.bottom - mark.top} : SIZE{0, 0};
        hasPlaced = painter.GetBorderRect(&placed);
    } catch (const std::exception&) {
        hasPlaced = false;
    }
    // Runs even when the painter failed: the strips are still drawn, and a null rectangle leaves
    // out the frame and the dots.
    DrawStripsAndDecorations(hasPlaced ? &placed : nullptr);
}

// Whitens the parts of the mark that reach into the user's margins, then adds the editor's frame
// and the line to the anchor. The strips come first, so that they cannot cover the decorations.
void CBitmapCtrl_WatermarkPreview::DrawStripsAndDecorations(const RECT* placed)
{
    const CGeometry& g = m_geometry;
    const double s = g.scale;
    const LONG W = Scaled(g.W, s), H = Scaled(g.H, s), IL = Scaled(g.IL, s), IT = Scaled(g.IT, s),
               IR = Scaled(g.IR, s), L = Scaled(g.L, s), T = Scaled(g.T, s), R = Scaled(g.R, s),
               B = Scaled(g.B, s);
    const HBRUSH white = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const HDC dc = m_page.dc;
    // Negative or zero margins need no strip. With IL = 16 and L = 22 the white runs from 16 to
    // 38.
    if (L > 0) {
        const RECT strip{IL, 0, IL + L, H};
        FillRect(dc, &strip, white);
    }
    if (T > 0) {
        const RECT strip{0, IT, W, IT + T};
        FillRect(dc, &strip, white);
    }
    if (R > 0) {
        const RECT strip{IR - R, 0, IR, H};
        FillRect(dc, &strip, white);
    }
    if (B > 0) {
        const RECT strip{0, H - IT - B, W, H};
        FillRect(dc, &strip, white);
    }
    if (!IsEditorPreview() || !placed) return;
    const HPEN dashed = CreatePen(PS_DASH, 1, kMagenta);
    HGDIOBJ oldPen = SelectObject(dc, dashed);
    Outline(dc, *placed);
    // The pen has to leave the DC before it can be deleted; the second pen and the brush below
    // follow the same order.
    SelectObject(dc, oldPen);
    DeleteObject(dashed);
    const std::string position = GetSettingOption(m_data, "wmPosition");
    // A centred mark gets the frame alone, without dots or a line.
    if (position == "Center") return;
    // Unequal margins move the middle by their full difference, not by half of it: W = 794 with L
    // = 22 and R = 0 gives 419. DragStep subtracts the same L - R, so the two must change
    // together.
    const LONG midX = static_cast<LONG>(std::lround(W / 2.0 + L - R));
    const LONG midY = static_cast<LONG>(std::lround(H / 2.0 + T - B));
    const LONG leftX = IL + L + 1, rightX = W - IL - R - 1, topY = IT + T + 1, bottomY = H - IT - B - 1;
    const LONG markMidX = (placed->left + placed->right) / 2, markMidY = (placed->top + placed->bottom) / 2;
    // The start values serve the right bottom corner and also any position not named below.
    POINT anchor{rightX, bottomY}, mark{placed->right - 1, placed->bottom - 1};
    if (position == "LeftTop") anchor = {leftX, topY}, mark = {placed->left + 1, placed->top + 1};
    else if (position == "Top") anchor = {midX, topY}, mark = {markMidX, placed->top + 1};
    else if (position == "RightTop") anchor = {rightX, topY}, mark = {placed->right - 1, placed->top + 1};
    else if (position == "Left") anchor = {leftX, midY}, mark = {placed->left + 1, markMidY};
    else if (position == "Right") anchor = {rightX, midY}, mark = {placed->right - 1, markMidY};
    else if (position == "LeftBottom") anchor = {leftX, bottomY}, mark = {placed->left + 1, placed->bottom - 1};
    else if (position == "Bottom") anchor = {midX, bottomY}, mark = {markMidX, placed->bottom - 1};
    // Fifteen page pixels shrink to two or three on the small paper. The ellipse's right and
    // bottom edges are exclusive, hence the + 1 there, which makes a dot 31 pixels wide.
    const LONG radius = static_cast<LONG>(std::lround(15 * s));
    const HPEN solid = CreatePen(PS_SOLID, 1, kMagenta);
    const HBRUSH fill = CreateSolidBrush(kMagenta);
    oldPen = SelectObject(dc, solid);
    const HGDIOBJ oldBrush = SelectObject(dc, fill);
    for (const POINT& dot : {anchor, mark})
        Ellipse(dc, dot.x - radius, dot.y - radius, dot.x + radius + 1, dot.y + radius + 1);
    MoveToEx(dc, anchor.x, anchor.y, nullptr);
    LineTo(dc, mark.x, mark.y);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(solid);
}

void CBitmapCtrl_WatermarkPreview::ComposePicture()
{
    if (!m_picture.dc) return;
    const CGeometry& g = m_geometry;
    const double s = g.scale;
    const LONG shadow = IsEditorPreview() ? 5 : 3;
    // From back to front: the shadow is shifted down and right, the paper covers all but its lower
    // and right edge, and the page comes last.
    BitBlt(m_picture.dc, g.x0 + shadow, g.y0 + shadow, g.w, g.h, m_shadow.dc, 0, 0, SRCCOPY);
    BitBlt(m_picture.dc, g.x0, g.y0, g.w, g.h, m_paper.dc, 0, 0, SRCCOPY);
    SetStretchBltMode(m_picture.dc, HALFTONE);
    const LONG IL = Scaled(g.IL, s), IT = Scaled(g.IT, s);
    // Just the printable part of the page is copied, so nothing drawn in the unprintable edge can
    // show. On A4 at 96 dpi 762 page pixels shrink to 141 - 2 x 2 = 137.
    StretchBlt(m_picture.dc, g.x0 + g.mx, g.y0 + g.my, g.w - 2 * g.mx, g.h - 2 * g.my, m_page.dc, IL, IT,
               Scaled(g.IR, s) - IL, Scaled(g.IB, s) - IT, SRCCOPY);
    if (IsEditorPreview()) return;
    const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    const HGDIOBJ oldPen = SelectObject(m_picture.dc, pen);
    Outline(m_picture.dc, RECT{g.x0, g.y0, g.x0 + g.w, g.y0 + g.h});
    SelectObject(m_picture.dc, oldPen);
    DeleteObject(pen);
}

LRESULT CBitmapCtrl_WatermarkPreview::OnPaint(CMsgInfo&)
{
    const HWND window = GetControlWindow();
    if (!window) return 0;
    PAINTSTRUCT paint{};
    // BeginPaint also validates the window. It comes before the page is prepared, so that a page
    // that cannot be made does not bring WM_PAINT back without end.
    const HDC dc = BeginPaint(window, &paint);
    if (!dc) return 0;
    bool draw = true;
    // During a drag DragStep has already composed m_picture, so the paint just copies it and the
    // painter is left alone.
    if (!m_dragging) {
        if (!PreparePage()) {
            draw = false;
        } else {
            if (!GetSettingOption(m_data, "wmName").empty()) DrawMark();
            ComposePicture();
        }
    }
    if (draw && m_picture.dc) BitBlt(dc, 0, 0, m_picture.size.cx, m_picture.size.cy, m_picture.dc, 0, 0, SRCCOPY);
    EndPaint(window, &paint);
    if (draw) UpdateDisplayStateDefault();
    return 0;
}

bool CBitmapCtrl_WatermarkPreview::DragAllowed()
{
    return IsEditorPreview() && m_data && !GetSettingOption(m_data, "wmName").empty() &&
           !IsSettingEqual(m_data, "wmRepeatOnWholePage", "On");
}

LRESULT CBitmapCtrl_WatermarkPreview::OnMessage(CMsgInfo& message)
{
    if (message.message == WM_PAINT) return OnPaint(message);
    const HWND window = GetControlWindow();
    if (window && DragAllowed()) {
        // The casts to SHORT keep the sign. With the mouse captured, a point left of the control
        // has a negative x, and -50 would otherwise arrive as 65486.
        const POINT point{static_cast<SHORT>(LOWORD(message.lParam)), static_cast<SHORT>(HIWORD(message.lParam))};
        switch (message.message) {
        case WM_LBUTTONDOWN:
            if (g_pictureJustChosen) {
                g_pictureJustChosen = false;
                return 0;
            }
            // The capture keeps moves and the release coming when the pointer leaves the control.
            SetCapture(window);
            m_dragging = true;
            // m_dragging is set before the step, because PreparePage must keep the layer. DragStep
            // clears it again when the drag cannot go on, and the invalidated window is then
            // painted in full.
            DragStep(point, true);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_MOUSEMOVE:
            if (!(message.wParam & MK_LBUTTON)) break;
            if (g_pictureJustChosen) {
                g_pictureJustChosen = false;
                return 0;
            }
            m_dragging = true;
            DragStep(point, false);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            // The offsets were stored by the last step, so the release's own point is not used.
            // With the flag cleared, the next paint draws the mark afresh.
            m_dragging = false;
            PostSettingsChanged(message);
            return 0;
        default:
            break;
        }
    }
    return DefaultProc(message);
}

LRESULT CRadioButtons_WmPosition::OnCommand(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    // This has to come before the base class handles the click, while GetSelectedIndex still gives
    // the old choice. Offsets are measured from the anchor, so a new anchor starts at 0; clicking
    // the current one again keeps them.
    if (info && m_data && m_dialog)
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (IsDlgButtonChecked(m_dialog, m_buttons[i].id) != BST_CHECKED) continue;
            if (info->CountVisible(static_cast<INT>(i)) != info->GetSelectedIndex()) {
                (void)m_data->SetOptionInt("wmHorizontal", 0);
                (void)m_data->SetOptionInt("wmVertical", 0);
            }
            break;
        }
    return CRadioButtons::OnCommand(message);
}

// Turns a mouse point into offsets from the chosen anchor, stores them, shows them in the fields
// and composes the picture with the mark under the pointer. A point it cannot use clears
// m_dragging and changes no setting.
void CBitmapCtrl_WatermarkPreview::DragStep(POINT point, bool start)
{
    if (!PreparePage()) {
        m_dragging = false;
        return;
    }
    const CGeometry& g = m_geometry;
    // The usable area is the small paper less its unprintable edge and the user's margins, in the
    // control's pixels.
    const LONG areaLeft = g.x0 + g.mx + g.ox, areaTop = g.y0 + g.my + g.oy;
    const LONG areaWidth = g.w - 2 * g.mx - g.rx - g.ox, areaHeight = g.h - 2 * g.my - g.ry - g.oy;
    if (areaWidth <= 0 || areaHeight <= 0) {
        m_dragging = false;
        return;
    }
    POINT p{point.x - areaLeft, point.y - areaTop};
    // A press must hit the area. The answer is kept, so that the moves after a press outside are
    // ignored too; the moves of a valid drag are held at the area's border.
    if (start) {
        m_startedOutside = p.x < 0 || p.y < 0 || p.x >= areaWidth || p.y >= areaHeight;
        if (m_startedOutside) {
            m_dragging = false;
            return;
        }
    } else {
        p.x = std::clamp<LONG>(p.x, 0, areaWidth - 1);
        p.y = std::clamp<LONG>(p.y, 0, areaHeight - 1);
        if (m_startedOutside) {
            m_dragging = false;
            return;
        }
    }
    // The distance from the paper's centre, with up as positive. For A4 in a control of 150 x 210,
    // a point 20 pixels right of the centre gives dx = 20, which is 113 page pixels.
    const LONG dx = p.x + g.mx + g.ox - g.w / 2;
    const LONG dy = g.h / 2 - p.y - g.oy - g.my;
    const LONG E0 = std::lround(double(dx) * g.W / g.w);
    const LONG F0 = std::lround(double(dy) * g.H / g.h);
    const LONG u = m_markSize.cx / 2, v = m_markSize.cy / 2, hw = (g.IR - g.IL) / 2, hh = (g.IB - g.IT) / 2;
    const std::string position = GetSettingOption(m_data, "wmPosition");
    const bool left = position == "LeftTop" || position == "Left" || position == "LeftBottom";
    const bool right = position == "RightTop" || position == "Right" || position == "RightBottom";
    const bool middleX = position == "Top" || position == "Center" || position == "Bottom";
    const bool top = position == "LeftTop" || position == "Top" || position == "RightTop";
    const bool bottom = position == "LeftBottom" || position == "Bottom" || position == "RightBottom";
    const bool middleY = position == "Left" || position == "Center" || position == "Right";
    LONG E = E0, F = F0;
    // Each case subtracts where the mark's centre lies when it sits at its anchor. With hw = 381,
    // u = 150 and L = 0 a left mark has its centre at -231, so dropping it there gives -231 + 381
    // - 150 = 0. A position of another name is measured from the paper's centre.
    if (left) E = E0 + hw - u - g.L;
    else if (middleX) E = E0 + g.R - g.L;
    else if (right) E = E0 + g.R + u - hw;
    if (top) F = F0 + g.T + v - hh;
    else if (middleY) F = F0 + g.T - g.B;
    else if (bottom) F = F0 + hh - g.B - v;
    const INT32 dpiX = m_screen->LogPixelsX(), dpiY = m_screen->LogPixelsY();
    const double millimetresX = E / kInchesPerMillimetre / dpiX, millimetresY = F / kInchesPerMillimetre / dpiY;
    // The offset is rounded to whole millimetres first and then stored in tenths: 113 pixels at 96
    // dpi are 29.9 mm, stored as 300. The feature's limits apply last.
    const INT32 horizontal = ClampToRange(m_data, "wmHorizontal", INT64(RoundHalfAway(millimetresX)) * 10);
    const INT32 vertical = ClampToRange(m_data, "wmVertical", INT64(RoundHalfAway(millimetresY)) * 10);
    (void)m_data->SetOptionInt("wmHorizontal", horizontal);
    (void)m_data->SetOptionInt("wmVertical", vertical);
    if (m_dialog) {
        const bool inches = IsSettingEqual(m_data, "Units", "Inches");
        const char* format = IsSettingEqual(m_data, "Units", "Millimeter") ? "%.0f" : "%.1f";
        // The fields show the distance before that rounding and clamping, converted to inches
        // where needed: 29.9 mm appears as "30" in millimetres and as "1.2" in inches.
        const double shown[2] = {inches ? millimetresX * kInchesPerMillimetre : millimetresX,
                                 inches ? millimetresY * kInchesPerMillimetre : millimetresY};
        const int fields[2] = {kHorizontalField, kVerticalField};
        for (int i = 0; i < 2; ++i) {
            char text[10] = {};
            std::snprintf(text, sizeof text, format, shown[i]);
            const std::u16string wide(text, text + std::char_traits<char>::length(text));
            SetDlgItemTextW(m_dialog, fields[i], wide.c_str());
        }
    }
    if (!m_picture.dc) return;
    // The fixed 5 matches the editor's shadow in ComposePicture, since DragAllowed admits the
    // editor's preview alone.
    BitBlt(m_picture.dc, g.x0 + 5, g.y0 + 5, g.w, g.h, m_shadow.dc, 0, 0, SRCCOPY);
    BitBlt(m_picture.dc, g.x0, g.y0, g.w, g.h, m_paper.dc, 0, 0, SRCCOPY);
    // Moving the window over the layer against the drag moves the mark with it. With w = 141, mx =
    // 2 and dx = 20 the copy starts at 123, so the layer's centre, 211, lands 88 pixels into the
    // area, right under the pointer. The start equals w + w / 2 - p.x, which keeps the window
    // inside the three papers.
    BitBlt(m_picture.dc, areaLeft, areaTop, areaWidth, areaHeight, m_layer.dc, g.w + g.mx + g.ox - dx,
           g.h + g.my + g.oy + dy, SRCCOPY);
}

} // namespace Zqpf
