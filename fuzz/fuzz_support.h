#pragma once
// Helpers shared by the fuzz targets.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

#ifdef PLV_FUZZ_MAX_LEN
// Called from LLVMFuzzerInitialize: adds the target's own "-max_len=" (PLV_FUZZ_MAX_LEN, set by
// plv_fuzz MAX_LEN) to the fuzzer's arguments unless they name one, so that inputs as large as
// the target's worst cases can occur whoever runs it.
inline void UseMaxLen(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
    static std::string flag = "-max_len=" + std::to_string(PLV_FUZZ_MAX_LEN);
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag.data());
    args.push_back(nullptr);
    *argv = args.data();
    ++*argc;
}
#endif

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
