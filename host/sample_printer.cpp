#include "host/sample_printer.h"

#include "host/error_text.h"

#include "framework/description/CPreConfigInfo.h"

#include "models/sample_model.h"

#include "platform/errors.h"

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

void ReportRefusedPresets(const Zqpf::CPreConfigInfo& preConfig)
{
    // Once a process: every command that loads the configuration reports it, some twice over.
    static bool reported = false;
    if (reported) return;
    reported = true;
    for (const Zqpf::CPreConfigInfo::CRefusedPreset& refused : preConfig.GetRefusedPresets())
        std::fprintf(stderr, "plvhost: the driver's configuration file: %s\n", refused.Describe().c_str());
}

} // namespace plvhost
