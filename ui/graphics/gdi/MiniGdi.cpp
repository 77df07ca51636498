// The device contexts, the module state, the drawing objects but pictures, and the graphics
// context.
#include "ui/graphics/gdi/MiniGdi.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"
#include "platform/printer_dc.h"

#include <algorithm>
#include <cstring>

namespace Zqpf {

GDIInfo::GDIInfo()
{
    const HDC screen = GetDC(nullptr);
    if (!screen) return;
    m_x = GetDeviceCaps(screen, LOGPIXELSX);
    m_y = GetDeviceCaps(screen, LOGPIXELSY);
    (void)ReleaseDC(nullptr, screen);
}

CDcPtr CreatePrinterMemoryDC(HANDLE printer)
{
    CPrinterInfo info(printer, 2);
    if (!info.Update() || !info.GetInfo2()) return nullptr;
    const CDcPtr printerDc(
        CreateDCW(u"WINSPOOL", info.GetInfo2()->pPrinterName, nullptr, info.GetInfo2()->pDevMode));
    if (!printerDc) return nullptr;
    // A memory DC keeps nothing of the DC it was made from.
    return CDcPtr(CreateCompatibleDC(printerDc.get()));
}

// CGraphics calls this from its constructor, so the sink has to be set before then. A null answer
// leaves that CGraphics without a driver, and its drawing calls answer false.
std::unique_ptr<IXDriver> CPrintDC::CreateXDriver()
{
    std::string kind;
    if (!Model() || Model()->GetOptionString("PDLKind", kind) != S_OK) return nullptr;
    std::unique_ptr<IXDriver> driver;
    if (kind == "PS")
        driver = std::make_unique<CXDriverPS>();
    else if (kind == "PCL")
        driver = std::make_unique<CXDriverPCL>();
    else
        return nullptr;
    driver->SetOutput(m_sink);
    return driver;
}

std::unique_ptr<IXDriver> CPaintDC::CreateXDriver()
{
    return std::make_unique<CXDriverDisp>();
}

CGSToken& CGSToken::Instance()
{
    static CGSToken token;
    return token;
}

CGDIObject::CGDIObject()
{
    if (CGSToken::Instance().started != 0) throw CMiniGdiError();
}

// The pen copies the kind, colour and hatch out of the brush and keeps no reference to it, so a
// temporary brush will do.
CPen::CPen(INT32 width, const CBrush& brush) : m_width(width)
{
    const XBrushInfo info = brush.GetInfo();
    m_kind = info.kind;
    m_color = info.color;
    m_hatch = info.kind == kXBrushSolid ? -1 : info.hatch;
}

CFont::CFont(const LOGFONTW& font) : m_font(font)
{
    constexpr size_t kFaceChars = 31;
    // The scan stops after 31 characters, so a name that fills the array without an end is cut and
    // not read past. Clearing the whole field first leaves a zero behind the copied name.
    size_t length = 0;
    while (length < kFaceChars && font.lfFaceName[length]) ++length;
    std::fill(std::begin(m_font.lfFaceName), std::end(m_font.lfFaceName), u'\0');
    std::copy(font.lfFaceName, font.lfFaceName + length, m_font.lfFaceName);
}

// --- paths ---------------------------------------------------------------------------------------

CPath::CPath()
{
    if (CDC* current = CGSToken::Instance().current) m_dc = current->Hdc();
}

bool CPath::AddCurrentPath()
{
    // With a size of 0 GetPath only answers the number of points, or -1 when the DC has no closed
    // path; 0 and -1 both end here.
    const int count = GetPath(m_dc, nullptr, nullptr, 0);
    if (count < 1) return false;
    std::vector<POINT> points(static_cast<size_t>(count));
    std::vector<BYTE> types(static_cast<size_t>(count));
    if (GetPath(m_dc, points.data(), types.data(), count) != count) return true;
    // Points are appended, so several calls gather several figures in one path.
    for (int i = 0; i < count; ++i)
        m_points.push_back(XPathPoint{points[size_t(i)].x, points[size_t(i)].y, types[size_t(i)]});
    return true;
}

bool CPath::AddDrawn(const std::function<void(HDC)>& draw, const LOGFONTW* font)
{
    const HFONT created = font ? CreateFontIndirectW(font) : nullptr;
    const HGDIOBJ old = created ? SelectObject(m_dc, created) : nullptr;
    (void)SetBkMode(m_dc, TRANSPARENT);
    (void)BeginPath(m_dc);
    // Between BeginPath and EndPath GDI records the shapes instead of painting them. The
    // transparent mode keeps the box behind a text out of the path.
    draw(m_dc);
    (void)EndPath(m_dc);
    // The points are read before AbortPath throws the DC's path away.
    const bool added = AddCurrentPath();
    (void)AbortPath(m_dc);
    // The old font goes back first, because a font still selected into a DC must not be deleted.
    if (old) (void)SelectObject(m_dc, old);
    if (created) (void)DeleteObject(created);
    return added;
}

bool CPath::AddText(const std::u16string& text, const CFont& font, INT32 x, INT32 y)
{
    return AddDrawn([&](HDC dc) { (void)TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size())); },
                    &font.Logical());
}

bool CPath::AddEllipse(const RECT& rect)
{
    return AddDrawn([&](HDC dc) { (void)Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom); });
}

bool CPath::AddRectangle(const RECT& rect)
{
    return AddDrawn([&](HDC dc) { (void)Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom); });
}

// A rectangle's types move, line, line, line with close become move, line, line, line: the close
// flag sat on the old last point, which is now the first and is made a move.
void CPath::Reverse()
{
    if (m_points.size() < 2) return;
    std::reverse(m_points.begin(), m_points.end());
    m_points.front().type = kXPointMoveTo;
    m_points.back().type = m_points[m_points.size() - 2].type;
}

// --- the graphics context ------------------------------------------------------------------------

CGraphics::CGraphics(CDC& dc) : m_dc(dc)
{
    CGSToken& token = CGSToken::Instance();
    token.started = 0;
    token.current = &dc;
    // The DC's class picks the driver. It may be null; the resolution then stays 0 on both axes.
    m_driver = dc.CreateXDriver();
    m_device = XDeviceInfo{dc.Model(), dc.Devmode(), dc.Hdc()};
    if (m_driver) (void)m_driver->GetResolution(m_device, &m_resolutionX, &m_resolutionY);
}

CGraphics::~CGraphics()
{
    // The driver finishes while it and the borrowed DC and sink still exist, so the caller has to
    // keep those two alive longer than this object.
    if (m_driver) (void)m_driver->Finish();
    CGSToken& token = CGSToken::Instance();
    token.started = 1;
    token.current = nullptr;
}

bool CGraphics::Transform(const XFORM& matrix)
{
    // CombineTransform applies its second argument first, so the new matrix works on the result of
    // the earlier ones. A translation by 100 and then a scaling by 2 take x = 10 to 220.
    return CombineTransform(&m_world, &m_world, &matrix) != FALSE;
}

bool CGraphics::Scale(FLOAT sx, FLOAT sy)
{
    if (sx == 0 || sy == 0) return false;
    return Transform(XFORM{sx, 0, 0, sy, 0, 0});
}

bool CGraphics::Translate(FLOAT dx, FLOAT dy)
{
    return Transform(XFORM{1, 0, 0, 1, dx, dy});
}

void CGraphics::MapPoints(std::vector<POINT>& points) const
{
    const HDC dc = m_device.dc;
    (void)SetGraphicsMode(dc, GM_ADVANCED);
    // The world transform is only lent to the DC for this call; GDI accepts one in advanced mode
    // only.
    XFORM saved{1, 0, 0, 1, 0, 0};
    const bool kept = GetWorldTransform(dc, &saved) != FALSE;
    (void)::SetWorldTransform(dc, &m_world);
    if (!points.empty()) (void)LPtoDP(dc, points.data(), static_cast<int>(points.size()));
    // GDI goes back to the compatible mode only from an identity transform, so the saved transform
    // is restored before the mode.
    if (kept) (void)::SetWorldTransform(dc, &saved);
    (void)SetGraphicsMode(dc, GM_COMPATIBLE);
}

void CGraphics::MapPath(const XPath& path)
{
    std::vector<POINT> points(path.size());
    // The path itself stays unmapped, so it can be drawn again under another transform. LPtoDP
    // keeps the order, so each type still fits its point.
    for (size_t i = 0; i < path.size(); ++i) points[i] = POINT{path[i].x, path[i].y};
    MapPoints(points);
    m_points.resize(path.size());
    for (size_t i = 0; i < path.size(); ++i) m_points[i] = XPathPoint{points[i].x, points[i].y, path[i].type};
}

bool CGraphics::StrokePath(const CPen& pen, const CPath& path)
{
    MapPath(path.Points());
    if (pen.Kind() == kXBrushSolid) {
        m_strokeColor = CSolidBrush(pen.Color()).GetInfo();
    } else if (pen.Kind() == kXBrushHatch) {
        m_strokeColor = CHatchBrush(pen.Hatch(), pen.Color()).GetInfo();
    } else {
        return false;
    }
    // The width goes to the driver unmapped: a scaling enlarges the figure but not its line.
    m_pen = XPenInfo{0, pen.Width()};
    if (!m_driver) return false;
    return m_driver->StrokePath(m_device, &m_points, &m_strokeColor, &m_pen);
}

bool CGraphics::FillPath(const CBrush& brush, const CPath& path)
{
    m_fillColor = brush.GetInfo();
    MapPath(path.Points());
    if (!m_driver) return false;
    return m_driver->FillPath(m_device, &m_points, &m_fillColor);
}

bool CGraphics::DrawImage(const CBitmap& bitmap, const RECT& rect)
{
    if (!bitmap.IsLoaded()) return false;
    std::vector<POINT> corners{POINT{rect.left, rect.top}, POINT{rect.right, rect.bottom}};
    MapPoints(corners);
    const RECT mapped{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (!m_driver) return false;
    return m_driver->DrawImage(m_device, mapped, XImageInfo{bitmap.Header(), bitmap.Bits()}, 0, SRCCOPY);
}

} // namespace Zqpf
