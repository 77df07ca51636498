// The stored blocks and the settings block that an access-library session reads from outside:
// a block whose size field passes the check must hold its data, and a settings block that reads
// must have every name and value inside the given bytes.

#include "ddmif/access/access_blocks.h"
#include "ddmif/plvddm.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<BYTE> bytes(data, data + size);
    for (DWORD version : {0u, 3u}) {
        for (const plvddm::CBlockShape shape : {plvddm::NDevShape(version), plvddm::InfoShape(version)}) {
            DWORD dataSize = 0;
            if (plvddm::BlockDataSize(bytes, shape, &dataSize) && UINT64(shape.dataOffset) + dataSize > bytes.size())
                std::abort();
        }
    }
    // Chunked printer data: the first 4 bytes the stored size, the rest the chunks as stored.
    if (size >= 4) {
        DWORD total = 0;
        std::memcpy(&total, data, 4);
        std::vector<std::vector<BYTE>> chunks;
        for (size_t at = 4; at < size; at += plvddm::kChunkSize)
            chunks.emplace_back(data + at, data + std::min(size, at + plvddm::kChunkSize));
        std::vector<BYTE> joined;
        if (plvddm::JoinChunks(total, chunks, &joined) && joined.size() != total) std::abort();
    }
    std::vector<plvddm::CBlockSection> sections;
    const INT32 result = plvddm::ReadSettingsBlock(bytes, "QK Test Driver 3", 0x4B51, &sections);
    if (result == kDdmOk) {
        const BYTE* begin = bytes.data();
        const BYTE* end = begin + bytes.size();
        for (const auto& section : sections) {
            if (!section.name.empty() && (section.name.data() < begin || section.name.data() + section.name.size() > end))
                std::abort();
            for (const auto& value : section.values)
                if (!value.bytes.empty() && (value.bytes.data() < begin || value.bytes.data() + value.bytes.size() > end))
                    std::abort();
        }
    }
    return 0;
}
