// Feeds bytes to the checker of stored description images, as a compiled description file and
// as a cache file. Whatever is accepted must encode back to the same bytes (the reserved fields
// aside), must answer every description query without leaving its tables, and must merge into a
// tree whose own image passes the checks. Anything else, or a read out of bounds, is a finding.
#include "framework/description/CDXDAccess.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "fuzz/fuzz_support.h"

#include "platform/errors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Zqpf::CDeviceDescription_PlugIn_bin;
using Zqpf::CDxdEntryHandle;
using Zqpf::CDxdImage;

using plvfuzz::Check;

void CheckRoundTrip(const CDxdImage& image, std::span<const BYTE> input)
{
    const bool cache = image.GetMagic() == CDxdImage::kMagicCache;
    std::vector<BYTE> out;
    Check(image.Encode(cache ? CDxdImage::EKind::Cache : CDxdImage::EKind::Description, image.GetStamp(),
                       &out, nullptr));
    std::vector<BYTE> expected(input.begin(), input.end());
    expected[2] = expected[3] = 0;                      // reserved
    expected[26] = expected[27] = 0;                    // reserved
    if (!cache) std::memset(expected.data() + 8, 0, 4); // a compiled description is written with stamp 0
    Check(out == expected);
}

// Every list, breadth-first from the top level: each entry is found again by its keyword and by
// its keyword and value, and its value reads the same through every query.
void QueryEverything(const CDeviceDescription_PlugIn_bin& d)
{
    const CDxdImage& image = d.GetImage();
    const Zqpf::CDXDAccess access(&d);
    std::deque<CDxdEntryHandle> parents{CDxdEntryHandle{0, 0}};
    bool top = true;
    while (!parents.empty()) {
        const CDxdEntryHandle parent = parents.front();
        parents.pop_front();
        const CDxdEntryHandle* p = top ? nullptr : &parent;
        top = false;
        CDxdEntryHandle first;
        const bool has = d.GetFirstChild(p, &first);
        CDeviceDescription_PlugIn_bin::ValueList values = nullptr;
        DWORD count = 0;
        Check(d.GetValuesCached(p, &values, &count, "", true) == S_OK); // every entry of the list
        Check(values != nullptr && values[count] == nullptr);
        Check(p == nullptr || (has ? count > 0 : count == 0)); // the top level always "has" entry 1
        for (DWORD i = 0; i < count; ++i) {
            const DWORD index = first.index + i;
            const CDxdEntryHandle entry{0, index};
            const char* keyword = image.GetKeyword(index);
            const char* value = d.GetEntryValue(&entry);
            Check(value != nullptr && value == values[i]);
            if (image.GetEntry(index).block != 0) parents.push_back(entry);
            if (!*keyword) continue; // an empty keyword is refused by the keyword queries
            CDxdEntryHandle found;
            Check(d.FindEntry(p, &found, keyword, 0) == S_OK);
            Check(std::strcmp(image.GetKeyword(found.index), keyword) == 0);
            const HRESULT hr = d.FindEntryByValue(p, &found, keyword, value);
            if (std::strcmp(keyword, "*Feature:") != 0 || p == nullptr) Check(hr == S_OK);
            if (hr == S_OK) Check(std::strcmp(image.GetValue(found.index), value) == 0);
            const char* nth = nullptr;
            DWORD length = 0;
            Check(d.GetNthValue(p, &nth, &length, keyword, 0) == S_OK && length == std::strlen(nth) + 1);
            std::list<std::string> parts;
            Check(d.SplitList(value, &parts));
            std::vector<CDxdEntryHandle> handles;
            access.FindEntries(p, keyword, handles);
            (void)d.GetValueByIndex(d.GetFirstChildIndex(&entry) + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    plvfuzz::UseMaxLen(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const BYTE> bytes(data, size);
    CDxdImage cache;
    std::string error;
    const bool cacheOk = CDxdImage::Decode(bytes, CDxdImage::EKind::Cache, &cache, &error);
    Check(cacheOk || !error.empty());
    CDxdImage image;
    if (!CDxdImage::Decode(bytes, CDxdImage::EKind::Description, &image, &error)) {
        Check(!cacheOk && !error.empty());
        return 0;
    }
    CheckRoundTrip(image, bytes);

    Zqpf::CDxdTree tree;
    try {
        tree.BuildFromImage(image, 0);
        // What the tree gives compiles into an image that passes every check.
        const CDxdImage rebuilt(tree);
        std::vector<BYTE> stored;
        Check(rebuilt.Encode(CDxdImage::EKind::Cache, 7, &stored, nullptr));
        CDxdImage back;
        Check(CDxdImage::Decode(stored, CDxdImage::EKind::Cache, &back, nullptr));
    } catch (const std::invalid_argument& e) {
        Check(*e.what() != '\0'); // only nesting deeper than the parser allows
    }

    const CDeviceDescription_PlugIn_bin description{std::move(image)};
    QueryEverything(description);
    return 0;
}
