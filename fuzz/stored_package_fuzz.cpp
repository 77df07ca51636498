// Feeds bytes to the checkers of what the packaged settings stores read back from the printer's
// data and the user's key, for the sample model's description. The first byte chooses what the
// rest is (after a parameter byte):
//   odd:  the unmasked package of store (parameter % 9) of the sample model; whatever
//         OpenPackage accepts must have exactly the store's size and pass CheckPackage once
//         opened, what it refuses stays unchanged, and every value item then reads and writes
//         inside a buffer of exactly that size;
//   even: a stored layout named by (parameter) keywords (the sample model's features in turn,
//         scrambled as the stores keep them); ParseStoredLayout and RebuildFromStoredLayout must
//         agree, and every stored-layout item must read and write inside a buffer of exactly the
//         layout's size.
// Anything else, or a read or write out of bounds, is a finding.
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPreservation.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/stored_package.h"
#include "fuzz/fuzz_support.h"

#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using Zqpf::CFeatureLayoutEntry;

using plvfuzz::Check;

const std::vector<std::string>& FeatureNames()
{
    static const std::vector<std::string> names = [] {
        std::list<Zqpf::CDxdEntryHandle> features;
        std::vector<std::string> out;
        if (plvfuzz::SampleDescription().FindEntries(nullptr, "*Feature:", &features) == S_OK)
            for (const Zqpf::CDxdEntryHandle& f : features)
                out.emplace_back(plvfuzz::SampleDescription().GetEntryValue(&f));
        return out;
    }();
    return names;
}

// Every item reads its value and takes its default back, inside `buffer` of `size` bytes.
void Exercise(Zqpf::CFeatureOnDevmode& item, BYTE* buffer)
{
    const char* text = nullptr;
    if (item.GetText(buffer, &text)) (void)item.SetText(buffer, text);
    std::string defaultText;
    if (item.GetDefaultOption(&defaultText)) (void)item.SetText(buffer, defaultText.c_str());
}

std::unique_ptr<BYTE[]> ExactCopy(std::span<const BYTE> bytes, size_t size)
{
    auto buffer = std::make_unique<BYTE[]>(size == 0 ? 1 : size);
    std::memset(buffer.get(), 0, size == 0 ? 1 : size);
    std::memcpy(buffer.get(), bytes.data(), std::min(bytes.size(), size));
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 0x20000) return 0;
    const BYTE selector = data[0], parameter = data[1];
    const std::span<const BYTE> rest(data + 2, size - 2);
    const Zqpf::CDeviceDescription_PlugIn_bin& d = plvfuzz::SampleDescription();
    std::string error;

    if (selector & 1) {
        const auto& classes = Zqpf::CPrinterDriverSettings::GetStorageClasses();
        const Zqpf::CStorageClass& c = classes[parameter % classes.size()];
        Zqpf::CPreservation store;
        std::vector<CFeatureLayoutEntry> layout;
        Check(store.BuildLayout(&d, c.className, c.documentKind, c.deviceKind, &layout));
        const DWORD storeSize = store.GetRequiredSize();
        std::vector<BYTE> values(rest.begin(), rest.end());
        if (!Zqpf::OpenPackage(values, layout, storeSize, &error)) {
            Check(!error.empty());
            Check(values.size() == rest.size() && std::equal(values.begin(), values.end(), rest.begin()));
            return 0;
        }
        Check(values.size() == storeSize);
        Check(Zqpf::CheckPackage(values, layout, storeSize, nullptr));
        auto buffer = ExactCopy(values, storeSize);
        for (const CFeatureLayoutEntry& e : layout) {
            std::unique_ptr<Zqpf::CFeatureOnDevmode> item;
            if (e.IsPickOne())
                item = std::make_unique<Zqpf::CFeatureOnDevmode_pickOne>(&d, e);
            else
                item = std::make_unique<Zqpf::CFeatureOnDevmode_any>(&d, e);
            Exercise(*item, buffer.get());
        }
        return 0;
    }

    std::vector<std::u16string> keywords;
    for (size_t i = 0; i < parameter && !FeatureNames().empty(); ++i)
        keywords.push_back(
            Zqpf::Utf8ToWString(Zqpf::EncryptString(FeatureNames()[i % FeatureNames().size()])));
    Zqpf::CStoredLayout parsed;
    const bool accepted = Zqpf::ParseStoredLayout(rest, keywords.size(), &parsed, &error);
    if (!accepted) Check(!error.empty());
    Zqpf::CPreservation store;
    std::vector<CFeatureLayoutEntry> unused;
    Check(store.BuildLayout(&d, "OEMDM", nullptr, nullptr, &unused)); // gives the store its description
    const bool rebuilt =
        store.RebuildFromStoredLayout(&d, keywords, rest.data(), static_cast<DWORD>(rest.size()));
    Check(accepted == rebuilt);
    if (!rebuilt) return 0;
    Check(parsed.valueSize <= Zqpf::kMaxFeatureDataSize);
    Check(store.GetStoredLayoutSize() == parsed.valueSize);
    for (const CFeatureLayoutEntry& r : parsed.records)
        Check(UINT64(r.offset) + r.ByteSize() <= parsed.valueSize);
    auto buffer = ExactCopy(rest, parsed.valueSize);
    for (const auto& entry : store.GetStoredLayoutItems()) Exercise(*entry.second, buffer.get());
    return 0;
}
