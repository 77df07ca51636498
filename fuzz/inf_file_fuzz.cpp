// The printer INF reader over arbitrary bytes: an INF comes with a package from outside. Whatever
// the bytes, a driver read from them names only bare file names and source folders below the
// INF's own folder, and as many source folders as files; its devices serve hardware ids.

#include "fuzz/fuzz_support.h"
#include "platform/inf_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using plvfuzz::Check;

bool Bare(const std::u16string& name)
{
    return !name.empty() && name.find_first_of(u"\\/:") == std::u16string::npos && name != u"..";
}

bool Below(const std::u16string& folder)
{
    if (!folder.empty() && (folder[0] == u'\\' || folder[0] == u'/')) return false;
    size_t start = 0;
    while (start <= folder.size()) {
        size_t end = folder.find_first_of(u"\\/", start);
        if (end == std::u16string::npos) end = folder.size();
        const std::u16string part = folder.substr(start, end - start);
        if (part == u".." || part.find(u':') != std::u16string::npos) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const BYTE> bytes(data, size);
    for (const char16_t* model : {u"RX7300LV LAN", u"A"}) {
        DWORD error = 0;
        const auto driver = PlvReadInfDriver(bytes, model, &error);
        if (!driver) {
            Check(error != 0);
            continue;
        }
        Check(error == 0);
        Check(Bare(driver->driverFile) && Bare(driver->dataFile) && Bare(driver->configFile));
        Check(driver->helpFile.empty() || Bare(driver->helpFile));
        for (const std::u16string& name : driver->dependentFiles) Check(Bare(name));
        const size_t files = 3 + (driver->helpFile.empty() ? 0 : 1) + driver->dependentFiles.size();
        Check(driver->sourceFolders.size() == files);
        for (const std::u16string& folder : driver->sourceFolders) Check(Below(folder));
    }
    // The device reader: a class and models that each serve at least one hardware id.
    DWORD error = 0;
    if (const auto devices = PlvReadInfDevices(bytes, &error)) {
        Check(error == 0 && !devices->className.empty());
        for (const PlvInfModel& model : devices->models) {
            Check(!model.hardwareIds.empty());
            for (const std::u16string& id : model.hardwareIds) Check(!id.empty());
        }
    } else {
        Check(error != 0);
    }
    return 0;
}
