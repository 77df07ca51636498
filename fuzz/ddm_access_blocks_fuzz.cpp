// The stored blocks that an access-library session reads from the printer's data and the user's
// registry: a block whose size field passes the check must hold its data, and chunks that join
// must give the stored size.

#include "ddmif/access/access_blocks.h"
#include "ddmif/plvddm.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
            if (plvddm::BlockDataSize(bytes, shape, &dataSize) &&
                UINT64(shape.dataOffset) + dataSize > bytes.size())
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
    return 0;
}
