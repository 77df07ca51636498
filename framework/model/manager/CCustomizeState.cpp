/*
 * Accumulates customisation words into one flag word: calls add bits until "None" overwrites them,
 * so order matters.
 */
#include "framework/model/manager/CCustomizeState.h"

namespace Zqpf {

void CCustomizeState::ParseFlag(std::string_view word)
{
    if (word == "DefaultOption") {
        m_flags |= kUseDefaultOption;
    } else if (word == "NotChange") {
        m_flags |= kUseDefaultOption | kNotChange;
    } else if (word == "None") {
        m_flags = kNone;
    }
}

} // namespace Zqpf
