// The key/value lists over arbitrary bytes: the accounting tool's answers are parsed in them.

#include "framework/foundation/CMultiSzA.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    // The first byte picks the separator, the second half of the rest is the key to look for;
    // the list is an exactly sized copy, closed with two zeros.
    const char separator = static_cast<char>(data[0]) == '=' ? '=' : 0;
    const std::size_t listSize = (size - 1) / 2;
    std::vector<char> list(data + 1, data + 1 + listSize);
    list.push_back(0);
    list.push_back(0);
    const std::string key(reinterpret_cast<const char*>(data + 1 + listSize), size - 1 - listSize);

    Zqps::CMultiSzPairA pairs(separator);
    pairs.SetData(list.data());
    if (pairs.GetCount() < 0) __builtin_trap();
    for (int i = -1; i <= pairs.GetCount() + 1; ++i) (void)pairs.GetAt(i);
    (void)pairs.FindKey(key.c_str());
    if (const char* value = pairs.GetValue(key.c_str())) (void)std::strlen(value);
    while (pairs.GetNext()) {
    }

    Zqps::CMultiSzA plain(separator);
    plain.SetData(list.data());
    (void)plain.Contains(key.c_str());
    (void)plain.Add(key.c_str());
    (void)plain.AddMultiSz(list.data());
    for (int i = 0; i < plain.GetCount(); ++i)
        if (!plain.GetAt(i) && separator == 0) __builtin_trap();
    return 0;
}
