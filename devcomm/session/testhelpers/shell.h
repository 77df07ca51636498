#pragma once
// Shell commands for test support that also runs outside the tests (the benchmarks).

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plvtest {

// What a shell command prints on its standard output.
inline std::string Output(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) out += line;
    pclose(pipe);
    return out;
}

inline bool Sh(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace plvtest
