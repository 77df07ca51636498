#include "host/sample_printer.h"

#include "host/error_text.h"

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

} // namespace plvhost
