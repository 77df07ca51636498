#pragma once
// The display information of the page-list boxes of inserts and exceptions: the text with its
// length bounds, and the bounds of a page.

#include "ui/controls/info/CDspInfo.h"

namespace Zqpf {

// The highest page a special page can name: pages are stored in 16 bits, so a larger
// "*MaxValue:", or none, gives this bound.
inline constexpr INT kSPHighestPage = 65535;

class CDspInfo_Pages : public CDspInfo_Text
{
public:
    using CDspInfo_Text::CDspInfo_Text;

    // The text binding, then the page bounds of "*MaxValue:" and "*MinValue:" (0 without).
    bool SetFeature(const std::string& name) override;
    INT GetMaxValue() const override;
    INT GetMinValue() const override;

private:
    INT32 m_pagesMax = 0;
    INT32 m_pagesMin = 0;
};

} // namespace Zqpf
