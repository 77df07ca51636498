// The main job's settings options on the sample printer as it is installed, without the
// installation step, so that a test can run many of them side by side on one machine root:
//
//   plvhost_settings_probe [--set Feature=Value]... [--get Feature]...
//
// Output and exit status are those of "plvhost --set ... --get ..." (settings_command.h); 2 for
// wrong arguments.

#include "host/settings_command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<plvhost::CAssignment> sets;
    std::vector<std::string> gets;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const std::string argument = argv[i + 1];
        const size_t equals = argument.find('=');
        if (option == "--set" && equals != std::string::npos && equals > 0)
            sets.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
        else if (option == "--get")
            gets.push_back(argument);
        else
            return 2;
    }
    if (argc % 2 == 0) return 2;
    return plvhost::RunSettingsOnSamplePrinter(sets, gets);
}
