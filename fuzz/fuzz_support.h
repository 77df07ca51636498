#pragma once
// Helpers shared by the fuzz targets.

#include <cstdlib>
#include <cstring>
#include <deque>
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

// Called from LLVMFuzzerInitialize: adds the flag `name` (such as "-timeout=") with `value` to
// the fuzzer's arguments unless they name it already, so that the target's own bounds hold
// whoever runs it.
inline void UseFlag(int* argc, char*** argv, const char* name, const std::string& value)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], name, std::strlen(name)) == 0) return;
    // Each flag and argument list lives as long as the process: libFuzzer keeps the pointers.
    static std::deque<std::string> flags;
    static std::deque<std::vector<char*>> lists;
    std::string& flag = flags.emplace_back(std::string(name) + value);
    std::vector<char*>& args = lists.emplace_back(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag.data());
    args.push_back(nullptr);
    *argv = args.data();
    ++*argc;
}

#ifdef PLV_FUZZ_MAX_LEN
// The target's own "-max_len=" (PLV_FUZZ_MAX_LEN, set by plv_fuzz MAX_LEN), so that inputs as
// large as the target's worst cases can occur whoever runs it.
inline void UseMaxLen(int* argc, char*** argv)
{
    UseFlag(argc, argv, "-max_len=", std::to_string(PLV_FUZZ_MAX_LEN));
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
