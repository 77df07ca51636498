/*
 * Do-nothing defaults, so a derived maker overrides only what it needs.
 */
#include "framework/jobheader/CJclMakerBase.h"

namespace Zqpf {

bool CJclMakerBase::MakeHeader(std::string&)
{
    return true;
}

bool CJclMakerBase::MakeTrailer(std::string&)
{
    return true;
}

} // namespace Zqpf
