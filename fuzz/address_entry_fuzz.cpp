// The installer's reading of the scan program's device list ([a3device] "devices" of
// "zorvA3Settings.ini", which the machine's users may write): any value gives an address or
// none, read within the value, and an address it gives stands in the value as its entry says.

#include "setup/wizard/CIPAddressDlg.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The value holds what the profile functions give: at most 260 characters.
    const std::string value(reinterpret_cast<const char*>(data), std::min<size_t>(size, 260));
    const auto address = Setup::CIPAddressDlg::EntryAddress(value);
    if (!address) return 0;
    const size_t at = value.find("RX7300LV");
    const size_t end = value.find(';', at);
    if (at == std::string::npos || end == std::string::npos || end < at + 10) std::abort();
    return 0;
}
