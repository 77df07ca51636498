// The despooler's reader of a spooled job over arbitrary bytes: it must never read past them,
// and a job it accepts holds its document's DEVMODE whole (or none) and steps that fit the file.

#include "fuzz/fuzz_support.h"
#include "host/spooled_job.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<BYTE> bytes(data, data + size);
    plvhost::CSpooledDocument document;
    std::string error;
    const bool accepted = plvhost::ParseSpooledJob(bytes, &document, &error);
    plvfuzz::Check(accepted == error.empty());
    if (accepted) {
        size_t held = document.devmode.size() + 2 * (document.name.size() + document.output.size());
        for (const plvhost::CSpooledStep& step : document.steps) {
            held += step.data.size();
            plvfuzz::Check(step.outputSize >= 0);
        }
        plvfuzz::Check(held <= size);
        if (!document.devmode.empty()) plvfuzz::Check(document.devmode.size() >= sizeof(DEVMODEW));
    }
    return 0;
}
