#pragma once
// CBitmapCtrl_Indicator: the density dialog's bar chart of the three density values (low,
// middle and high areas, each -3 to +3) of one target toner colour. Each value fills that many
// of its row's seven cells, from the left, in the row's shade of the target colour; the others
// stay white. The cells lie where 21 marker items of the dialog lie, read once at the first
// refresh. The chart is drawn into a bitmap of its own and copied to the window on paint.

#include "ui/controls/pictures/CBitmapCtrl.h"

#include <array>

namespace Zqpf {

inline constexpr size_t kIndicatorRows = 3;
inline constexpr size_t kIndicatorLevels = 7;

// The fill of row `row` (0 low, 1 middle, 2 high) for a "TargetColor" option.
COLORREF IndicatorRowColor(const std::string& targetColor, size_t row);

class CBitmapCtrl_Indicator : public CBitmapCtrl
{
public:
    using CBitmapCtrl::CBitmapCtrl;
    ~CBitmapCtrl_Indicator() override;

    // The cells and the chart's bitmap, once; then the synchronisation.
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The chart drawn again from the settings and the window invalidated; 1.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The painted area copied from the chart's bitmap; 1.
    LRESULT OnPaint(CMsgInfo& message) override;

    const std::array<RECT, kIndicatorRows * kIndicatorLevels>& Cells() const { return m_cells; }

private:
    std::array<RECT, kIndicatorRows * kIndicatorLevels> m_cells{};
    bool m_cellsBuilt = false;
    HDC m_chartDC = nullptr;
    HBITMAP m_chart = nullptr;
    HGDIOBJ m_chartPrevious = nullptr;
};

} // namespace Zqpf
