#pragma once
// Helpers shared by the fuzz targets.

#include <cstdlib>

#ifdef PLV_SAMPLE_DESCRIPTION
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"

#include "platform/paths.h"

#include <memory>
#endif

namespace plvfuzz {

// A property the target asserts; a violation is a finding.
inline void Check(bool ok)
{
    if (!ok) std::abort();
}

#ifdef PLV_SAMPLE_DESCRIPTION
// The sample model's description, parsed once per fuzzing process.
inline const Zqpf::CDeviceDescription_PlugIn_bin& SampleDescription()
{
    static const auto description = [] {
        const Zqpf::CDxdTree tree(PlvWindowsPath(PLV_SAMPLE_DESCRIPTION).c_str());
        return std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(Zqpf::CDxdImage(tree));
    }();
    return *description;
}
#endif

} // namespace plvfuzz
