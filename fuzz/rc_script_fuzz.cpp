// Feeds text to the resource compiler as a resource script. A script may be refused with an
// error, but the compiler must never crash, hang or read out of bounds, and what it accepts
// must make an image that the resource library loader reads back.

#include "tools/plvrc/CRcCompiler.h"

#include "platform/resource_image.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The files a fuzzed script may name: those of the platform tests' scripts.
const std::map<std::string, std::string>& Files()
{
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> f;
        for (const char* name : {"resource_ids.h", "swatch.bmp", "marker.ico"}) {
            std::ifstream in(std::string(PLV_FUZZ_TESTDATA_DIR) + "/" + name, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            f[std::string("/fuzz/") + name] = ss.str();
        }
        return f;
    }();
    return files;
}

bool Reader(const std::string& path, std::string& contents)
{
    auto it = Files().find(path);
    if (it == Files().end()) return false;
    contents = it->second;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRcCompiler compiler(Reader, CRcOptions{});
    std::vector<CResourceItem> items;
    if (!compiler.CompileText(std::string_view(reinterpret_cast<const char*>(data), size),
                              "/fuzz/script.rc") ||
        !compiler.Finish(items))
        return 0;
    std::vector<BYTE> image;
    if (!PlvBuildResourceImage(items, image)) return 0;
    CResourceDirectory directory;
    if (!PlvParseResourceImage(image, directory) || directory.entries.size() != items.size())
        __builtin_trap();
    return 0;
}
