// plvrc: compiles resource scripts into a resource library.
//
//   plvrc -o <library> [-I <folder>]... [-D NAME[=value]]... [--depfile <file>] <script>...
//
// The library is written whole or not at all. With --depfile, a make-style dependency file
// lists every file the scripts read, so that the build reruns the compiler when an included
// header, a bitmap or an icon changes.

#include "tools/plvrc/CRcCompiler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Hands the file's bytes to the compiler unchanged. When the path is not a regular file or cannot
// be opened, it returns false and leaves `contents` as it was.
bool ReadHostFile(const std::string& path, std::string& contents)
{
    std::error_code ec;
    // The `error_code` overload turns a missing path or a failed query into false instead of an
    // exception. It also rejects folders, which some platforms let a stream open.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    contents = ss.str();
    return static_cast<bool>(in) || in.eof();
}

bool WriteWhole(const std::string& path, const void* data, size_t size)
{
    // The temporary file sits beside the target, so the rename stays within one folder and readers
    // never see a half-written target.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // One test covers open, write and flush errors, because a failed stream stays failed
        // through the later calls. The target has not been touched at this point.
        if (!out.flush()) return false;
    }
    // The inner scope has closed the stream by now; Windows may refuse to rename a file that is
    // still open.
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

std::string DepfileEscape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out.push_back('\\');
        if (c == '$') out.push_back('$');
        out.push_back(c);
    }
    return out;
}

int Usage()
{
    std::cerr << "usage: plvrc -o <library> [-I <folder>]... [-D NAME[=value]]... [--depfile <file>] <script>...\n";
    return 2;
}

int Run(int argc, char** argv)
{
    std::string output, depfile;
    CRcOptions options;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and advances `i`, so the loop does not
        // read it again as an option or script.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "-o") {
            if (!value(output)) return Usage();
        } else if (arg == "--depfile") {
            if (!value(depfile)) return Usage();
        } else if (arg == "-I" || (arg.size() > 2 && arg.compare(0, 2, "-I") == 0)) {
            // Accepts both `-Iinc` and `-I inc`: an empty remainder means the folder is the next
            // argument.
            std::string dir = arg.size() > 2 ? arg.substr(2) : std::string();
            if (dir.empty() && !value(dir)) return Usage();
            options.includeDirs.push_back(dir);
        } else if (arg == "-D" || (arg.size() > 2 && arg.compare(0, 2, "-D") == 0)) {
            std::string def = arg.size() > 2 ? arg.substr(2) : std::string();
            if (def.empty() && !value(def)) return Usage();
            const auto eq = def.find('=');
            // Splits at the first `=`: `A=b=c` defines `A` as `b=c`, `A=` gives an empty body, and
            // plain `A` becomes `1`.
            options.defines.emplace_back(def.substr(0, eq), eq == std::string::npos ? "1" : def.substr(eq + 1));
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            scripts.push_back(arg);
        }
    }
    if (output.empty() || scripts.empty()) return Usage();

    // One compiler takes all the scripts in command-line order, and `Finish` then yields a single
    // item list for the library. The first failure ends the run before any output is written.
    CRcCompiler compiler(ReadHostFile, options);
    for (const auto& script : scripts) {
        if (!compiler.CompileFile(script)) {
            std::cerr << compiler.Error() << "\n";
            return 1;
        }
    }
    std::vector<CResourceItem> items;
    if (!compiler.Finish(items)) {
        std::cerr << compiler.Error() << "\n";
        return 1;
    }
    std::vector<BYTE> image;
    std::string error;
    if (!PlvBuildResourceImage(items, image, &error)) {
        std::cerr << output << ": error: " << error << "\n";
        return 1;
    }
    if (!WriteWhole(output, image.data(), image.size())) {
        std::cerr << output << ": error: cannot write the library\n";
        return 1;
    }
    // Written last, so a failure here returns 1 with the new library already in place.
    if (!depfile.empty()) {
        std::string text = DepfileEscape(output) + ":";
        for (const auto& f : compiler.FilesRead()) text += " \\\n  " + DepfileEscape(f);
        text += "\n";
        if (!WriteWhole(depfile, text.data(), text.size())) {
            std::cerr << depfile << ": error: cannot write the dependency file\n";
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "plvrc: error: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "plvrc: error: " << e.what() << "\n";
        return 1;
    }
}
