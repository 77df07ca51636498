#include "ui/sheets/bidi/CBidiADCInitializer.h"

namespace Zqpf {

void CBidiADCInitializer::StartStatusMonitor()
{
    // The status program is not part of this package: nothing is started.
    ++m_starts;
}

} // namespace Zqpf
