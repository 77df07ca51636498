#pragma once
// Resource images that the resource compiler never writes, for the loader's tests.

#include "platform/resource_image.h"
#include "platform/types.h"

#include <cstring>
#include <vector>

namespace plvtest {

// An image whose `entries` directory entries all name one pooled string of 65,535 characters,
// as their type and as their name (they differ by language, 0 .. entries - 1), and share one
// resource of 4 bytes "DATA". With 40,000 entries the image is about 1 MB.
inline std::vector<BYTE> ResourceImageWithOneLongName(DWORD entries)
{
    constexpr DWORD kUnits = 0xFFFF;
    const DWORD dirOffset = kResourceImageHeaderSize;
    const DWORD poolOffset = dirOffset + entries * kResourceImageEntrySize;
    const DWORD poolSize = 2 + 2 * kUnits;
    const DWORD dataOffset = (poolOffset + poolSize + 3) & ~DWORD{3};
    const DWORD total = dataOffset + 4;
    std::vector<BYTE> out(total, 0);
    auto u16 = [&](DWORD at, WORD v) { std::memcpy(out.data() + at, &v, 2); };
    auto u32 = [&](DWORD at, DWORD v) { std::memcpy(out.data() + at, &v, 4); };
    std::memcpy(out.data(), kResourceImageMagic, sizeof kResourceImageMagic);
    u16(8, kResourceImageVersion);
    u16(10, static_cast<WORD>(kResourceImageHeaderSize));
    u32(12, entries);
    u32(16, dirOffset);
    u32(20, poolOffset);
    u32(24, poolSize);
    u32(28, total);
    for (DWORD i = 0; i < entries; ++i) {
        const DWORD at = dirOffset + i * kResourceImageEntrySize;
        u32(at, kResourceImageNamedFlag);
        u32(at + 4, kResourceImageNamedFlag);
        u16(at + 8, static_cast<WORD>(i));
        u32(at + 12, dataOffset);
        u32(at + 16, 4);
    }
    u16(poolOffset, static_cast<WORD>(kUnits));
    for (DWORD i = 0; i < kUnits; ++i) u16(poolOffset + 2 + 2 * i, static_cast<WORD>(u'A' + i % 26));
    std::memcpy(out.data() + dataOffset, "DATA", 4);
    return out;
}

} // namespace plvtest
