#pragma once
// Descriptions for the settings tests: one made from a text, and the sample printer model's.

#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace plvtest {

inline std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> DescriptionFromText(std::string_view text,
                                                                                DWORD stamp = 0)
{
    Zqpf::CDxdTree tree;
    tree.LoadText({reinterpret_cast<const BYTE*>(text.data()), text.size()}, u"C:\\m\\test.dxd");
    auto description = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(Zqpf::CDxdImage(tree));
    description->SetStamp(stamp);
    return description;
}

// The sample model's main description file in the source tree, as a host path.
inline std::string SampleModelPath()
{
    return std::string(PLV_SOURCE_DIR) + "/models/aurora_c4530/AURC4530.dxd";
}

inline std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> SampleDescription(DWORD stamp = 0x4530)
{
    const Zqpf::CDxdTree tree(PlvWindowsPath(SampleModelPath()).c_str());
    auto description = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(Zqpf::CDxdImage(tree));
    description->SetStamp(stamp);
    return description;
}

// The "*Feature:" entry index of a top-level feature (0 when there is none).
inline DWORD FeatureIndex(const Zqpf::CDeviceDescription_PlugIn& description, const char* name)
{
    Zqpf::CDxdEntryHandle feature;
    if (description.FindEntryByValue(nullptr, &feature, "*Feature:", name) != S_OK) return 0;
    return feature.index;
}

} // namespace plvtest
