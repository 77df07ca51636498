#pragma once
// The one step every command of the main job starts with: the sample printer installed on the
// machine of PLV_ROOT (only what is missing or differs is installed, under the installer's lock).

#include <string>

namespace Zqpf {
class CPreConfigInfo;
}

namespace plvhost {

// True when the sample printer stands installed from the build's staged model. Otherwise prints
// "plvhost: the sample printer cannot be installed: <error text>" to standard error and answers
// false; the caller then exits with status 1.
bool EnsureSamplePrinter();

// A file of the installed driver, by name ("AURC4530.GPD"): where the host finds it, and the
// Windows path a message names it by (in the installed driver folder).
struct CDriverFile
{
    std::string host;
    std::string shown;
};
CDriverFile InstalledDriverFile(const char16_t* name);

// Prints each administrator preset of the printer's configuration file that the driver refused
// to standard error, "plvhost: the driver's configuration file: <what was refused and why>".
void ReportRefusedPresets(const Zqpf::CPreConfigInfo& preConfig);

} // namespace plvhost
