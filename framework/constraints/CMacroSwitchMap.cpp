/*
 * Keeps one value per switch name, adding or overwriting through operator[].
 */
#include "framework/constraints/CMacroSwitchMap.h"

namespace Zqpf {

int CMacroSwitchMap::SetValue(const std::string& name, const std::string& value)
{
    m_values[name] = value;
    return 0;
}

} // namespace Zqpf
