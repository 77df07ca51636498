/*
 * Draws the density chart into an off-screen bitmap and copies it to the window on paint. The
 * first RefreshBeforeFocus creates that bitmap and measures the cells; SyncFromFeature then fills
 * them from the settings and invalidates the window, and OnPaint just copies. The setup must
 * therefore come before the first synchronisation. The cell array is stored row by row, and the
 * name tables, the colours and the density settings all follow the same row order.
 */
#include "ui/featurectrls/graphics/CBitmapCtrl_Indicator.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <string>

namespace Zqpf {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Subtracted from a density value to get a cell index: -3 gives cell 0, +3 gives cell 6.
constexpr INT kLowestLevel = -3;

// Both tables go into the marker names, as in "BMP_D023_Mid_P1". Their order fixes which cell a
// marker sets, so it must match the row order in SyncFromFeature and the rising values there.
const char* const kRowNames[kIndicatorRows] = {"Low", "Mid", "High"};
const char* const kLevelNames[kIndicatorLevels] = {"M3", "M2", "M1", "Standard", "P1", "P2", "P3"};

// Draws a rectangle with a black one-pixel pen over a fill.
void DrawCell(HDC dc, const RECT& cell, COLORREF fill)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
    const HBRUSH brush = CreateSolidBrush(fill);
    // The previous pen and brush are kept so that they can be selected back before the new ones
    // are deleted; GDI objects should not be deleted while a DC still uses them.
    const HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    const HGDIOBJ oldBrush = brush ? SelectObject(dc, brush) : nullptr;
    Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (brush) DeleteObject(brush);
    if (pen) DeleteObject(pen);
}

} // namespace

COLORREF IndicatorRowColor(const std::string& targetColor, size_t row)
{
    static constexpr COLORREF kCyan[kIndicatorRows] = {RGB(0xA4, 0xF9, 0xF9), RGB(0x00, 0xFF, 0xFF), RGB(0x30, 0xCD, 0xCD)};
    static constexpr COLORREF kMagentaRows[kIndicatorRows] = {RGB(0xF9, 0xA4, 0xF9), RGB(0xFF, 0x00, 0xFF),
                                                              RGB(0xCD, 0x1E, 0xCD)};
    static constexpr COLORREF kYellow[kIndicatorRows] = {RGB(0xF9, 0xF9, 0xA4), RGB(0xFF, 0xFF, 0x00),
                                                         RGB(0xCD, 0xCD, 0x30)};
    static constexpr COLORREF kBlackRows[kIndicatorRows] = {RGB(0x78, 0x78, 0x78), RGB(0x46, 0x46, 0x46),
                                                            RGB(0x00, 0x00, 0x00)};
    // Checked before any table is indexed. A target other than the three named below gets the
    // yellow shades.
    if (row >= kIndicatorRows) return kWhite;
    if (targetColor == "Black") return kBlackRows[row];
    if (targetColor == "Cyan") return kCyan[row];
    if (targetColor == "Magenta") return kMagentaRows[row];
    return kYellow[row];
}

// Order matters: the chart bitmap is taken out of its DC before it is deleted, and the DC goes
// last.
CBitmapCtrl_Indicator::~CBitmapCtrl_Indicator()
{
    if (m_chartDC && m_chartPrevious) SelectObject(m_chartDC, m_chartPrevious);
    if (m_chart) DeleteObject(m_chart);
    if (m_chartDC) DeleteDC(m_chartDC);
}

LRESULT CBitmapCtrl_Indicator::RefreshBeforeFocus(CMsgInfo& message)
{
    // Later calls do nothing, not even a redraw; a changed setting reaches the chart through
    // SyncFromFeature.
    if (m_cellsBuilt) return 1;
    const HWND window = GetControlWindow();
    if (window) {
        RECT client{};
        GetClientRect(window, &client);
        if (const HDC windowDC = GetDC(window)) {
            m_chartDC = CreateCompatibleDC(windowDC);
            // Made from the window's DC to get its colours, and as large as the client area, so
            // that chart and window share coordinates.
            m_chart = m_chartDC ? CreateCompatibleBitmap(windowDC, client.right, client.bottom) : nullptr;
            ReleaseDC(window, windowDC);
        }
        if (m_chartDC && m_chart) {
            m_chartPrevious = SelectObject(m_chartDC, m_chart);
            // White ground with a black frame around the whole chart; the cells are drawn over it
            // later.
            DrawCell(m_chartDC, client, kWhite);
        }
        for (size_t row = 0; row < kIndicatorRows; ++row)
            for (size_t level = 0; level < kIndicatorLevels; ++level) {
                // Row 1, level 3 is entry 1 * 7 + 3 = 10, measured from "BMP_D023_Mid_Standard".
                RECT& cell = m_cells[row * kIndicatorLevels + level];
                const std::string name = std::string("BMP_D023_") + kRowNames[row] + "_" + kLevelNames[level];
                std::u16string libraries;
                UINT id = 0;
                const HWND marker =
                    m_data && m_data->GetResource(name, "Resource", libraries, id) ? GetDlgItem(m_dialog, id) : nullptr;
                // A cell whose marker is not found keeps its zero rectangle.
                if (!marker) continue;
                // The markers belong to the dialog, so their position is taken on the screen and
                // then converted to this window's client area, corner by corner. Each call treats
                // two neighbouring fields of the rectangle as one point.
                GetWindowRect(marker, &cell);
                ScreenToClient(window, reinterpret_cast<POINT*>(&cell.left));
                ScreenToClient(window, reinterpret_cast<POINT*>(&cell.right));
            }
    }
    // Set even without a window, so the setup is tried just once.
    m_cellsBuilt = true;
    BeforeRefresh();
    return SyncFromFeature(message);
}

LRESULT CBitmapCtrl_Indicator::SyncFromFeature(CMsgInfo&)
{
    std::string target;
    if (!m_data || FAILED(m_data->GetOptionString("TargetColor", target))) target.clear();
    // Reduced to one of four fixed words because it completes the setting names, as in
    // "LowDensity_Cyan". An unreadable or other target becomes Yellow, in line with
    // IndicatorRowColor.
    const char* colour = target == "Black" ? "Black" : target == "Cyan" ? "Cyan" : target == "Magenta" ? "Magenta" : "Yellow";
    if (m_chartDC) {
        const char* const kAreas[kIndicatorRows] = {"LowDensity_", "MiddleDensity_", "HighDensity_"};
        for (size_t row = 0; row < kIndicatorRows; ++row) {
            INT value = 0;
            // An unreadable density counts as 0, the middle of the scale.
            if (!m_data || FAILED(m_data->GetOptionInt(std::string(kAreas[row]) + colour, value))) value = 0;
            // -3..+3 fills one to seven cells; a value beyond the range fills none or all.
            const INT64 filled = static_cast<INT64>(value) - kLowestLevel;
            // A value of 0 gives 3, so levels 0 to 3 are coloured: four cells. The unfilled cells
            // are drawn too, in white, which clears those left from a higher value. The 64-bit
            // difference cannot overflow, however large the setting.
            for (size_t level = 0; level < kIndicatorLevels; ++level)
                DrawCell(m_chartDC, m_cells[row * kIndicatorLevels + level],
                         static_cast<INT64>(level) <= filled ? IndicatorRowColor(colour, row) : kWhite);
        }
    }
    SubclassWindow();
    UpdateDisplayStateDefault();
    // This just marks the window for painting; OnPaint copies the new chart later.
    if (const HWND window = GetControlWindow()) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
    return 1;
}

LRESULT CBitmapCtrl_Indicator::OnPaint(CMsgInfo&)
{
    const HWND window = GetControlWindow();
    if (!window) return 1;
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint run even when there is no chart to copy, since otherwise the area
    // would stay invalid and Windows would keep asking for a paint.
    const HDC dc = BeginPaint(window, &paint);
    if (dc && m_chartDC)
        BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
               paint.rcPaint.bottom - paint.rcPaint.top, m_chartDC, paint.rcPaint.left, paint.rcPaint.top, SRCCOPY);
    EndPaint(window, &paint);
    return 1;
}

} // namespace Zqpf
