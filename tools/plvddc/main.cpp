// plvddc: compiles the text source of a model's device data into its ".ddd" and ".cdd" files.
//
//   plvddc -o <name>.ddd <source>
//
// The ".cdd" is written beside the ".ddd" under the same base name. Both files are written
// whole or not at all.

#include "tools/plvddc/CDdcCompiler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "-o") {
        std::fputs("usage: plvddc -o <name>.ddd <source>\n", stderr);
        return 2;
    }
    const std::string output = argv[2];
    const size_t dot = output.rfind('.');
    if (dot == std::string::npos || output.substr(dot) != ".ddd") {
        std::fprintf(stderr, "plvddc: %s: the output must end in .ddd\n", output.c_str());
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "plvddc: %s cannot be read\n", argv[3]);
        return 1;
    }
    std::ostringstream source;
    source << in.rdbuf();
    try {
        const plvddc::CDeviceDataFiles files = plvddc::CompileDeviceData(source.str(), argv[3]);
        const std::string cdd = output.substr(0, dot) + ".cdd";
        if (!WriteWhole(output, files.ddd) || !WriteWhole(cdd, files.cdd)) {
            std::fprintf(stderr, "plvddc: %s or %s cannot be written\n", output.c_str(), cdd.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plvddc: %s\n", e.what());
        return 1;
    }
    return 0;
}
