/*
 * Installs the sample printer, locates the files of its installed driver and reports refused
 * presets, sending failures and refusals to standard error.
 */
#include "host/sample_printer.h"

#include "host/error_text.h"

#include "framework/description/CPreConfigInfo.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <cstdio>

namespace plvhost {

bool EnsureSamplePrinter()
{
    const DWORD installed = plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder());
    if (installed == ERROR_SUCCESS) return true;
    std::fprintf(stderr, "plvhost: the sample printer cannot be installed: %s\n",
                 ErrorText(installed).c_str());
    return false;
}

CDriverFile InstalledDriverFile(const char16_t* name)
{
    // The installed drivers' files are in the "3" folder of the driver folder.
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    // If the spooler does not give the folder, the standard x64 path stands in. Both forms end in
    // a backslash, so the name can be appended directly; whether the file exists is not checked.
    std::u16string path = GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                                     sizeof folder, &needed)
                              ? std::u16string(folder) + u"\\3\\"
                              : std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
    path += name;
    return {PlvMapPath(path), PlvUtf16ToUtf8(path)};
}

void ReportRefusedPresets(const Zqpf::CPreConfigInfo& preConfig)
{
    // Once a process: every command that loads the configuration reports it, some twice over.
    static bool reported = false;
    if (reported) return;
    // Set before the loop and even if this configuration has no refused presets, so a later call
    // prints nothing whatever configuration it is given.
    reported = true;
    for (const Zqpf::CPreConfigInfo::CRefusedPreset& refused : preConfig.GetRefusedPresets())
        std::fprintf(stderr, "plvhost: the driver's configuration file: %s\n", refused.Describe().c_str());
}

} // namespace plvhost
