// The document-marking block's stored forms over arbitrary bytes: the printer's data, the
// user's key and the document-property file are written by other programs. The first byte
// chooses the check: a stored length and block (the length in the next four bytes), or the
// file's length entry (the rest as UTF-16 units). What is accepted must agree with the limit.

#include "framework/model/outside/CNqdInfo.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const BYTE> rest(data + 1, size - 1);
    if (data[0] & 1) {
        if (rest.size() < 4) return 0;
        DWORD declared = 0;
        std::memcpy(&declared, rest.data(), 4);
        const std::span<const BYTE> block = rest.subspan(4);
        const bool valid = Zqpf::IsValidNqdBlock(declared, block);
        plvfuzz::Check(valid == (declared == block.size() && declared <= Zqpf::kMaxNqdBlockSize));
        return 0;
    }
    std::u16string entry(rest.size() / 2, u'\0');
    std::memcpy(entry.data(), rest.data(), entry.size() * 2);
    DWORD length = 0xFFFFFFFF;
    if (Zqpf::ParseNqdLengthEntry(entry, &length)) {
        plvfuzz::Check(length <= Zqpf::kMaxNqdBlockSize);
        plvfuzz::Check(entry.size() % 4 == 0 && !entry.empty());
    } else {
        plvfuzz::Check(length == 0xFFFFFFFF);
    }
    return 0;
}
