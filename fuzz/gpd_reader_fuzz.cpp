// The GPD reader over arbitrary bytes: the Unidrv core's stand-in reads the printer's GPD, which
// is outside input. A GPD that reads gives a helper whose every feature answers one of its own
// options, and whose options written into a DEVMODE read back as written.

#include "fuzz/fuzz_support.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using plvfuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> helper(
        plvcore::CPrintCoreHelperUni::FromText(text, &error));
    if (!helper) {
        Check(!error.empty());
        return 0;
    }
    LPCSTR* features = nullptr;
    DWORD count = 0;
    Check(helper->EnumFeatures(&features, &count) == S_OK && count == helper->Gpd().features.size());

    std::vector<BYTE> bytes = plvcore::MakeDevmodeBuffer(u"Fuzz", helper->Settings().PartSize(), 0);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    const DWORD dmSize = static_cast<DWORD>(bytes.size());
    Check(helper->Settings().WriteDefaultPart(dm, dmSize) == S_OK);
    for (DWORD f = 0; f < count && f < 64; ++f) {
        LPCSTR* options = nullptr;
        DWORD n = 0;
        Check(helper->EnumOptions(features[f], &options, &n) == S_OK && n > 0);
        LPCSTR current = nullptr;
        Check(helper->GetOption(dm, dmSize, features[f], &current) == S_OK);
        Check(std::find(options, options + n, std::string_view(current)) != options + n);
        // Without conflict resolution an option is written as given.
        const PRINT_FEATURE_OPTION pair{features[f], options[n - 1]};
        DWORD written = 0;
        Check(helper->SetOptions(dm, dmSize, FALSE, &pair, 1, &written, nullptr) == S_OK && written == 1);
        Check(helper->GetOption(dm, dmSize, features[f], &current) == S_OK &&
              std::string_view(current) == options[n - 1]);
        DWORD result = 0;
        Check(helper->SetOptions(nullptr, 0, TRUE, &pair, 1, nullptr, &result) == S_OK &&
              result <= SETOPTIONS_RESULT_CONFLICT_REMAINED);
    }
    return 0;
}
