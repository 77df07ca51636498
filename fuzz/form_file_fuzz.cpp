// The scan of a form file over arbitrary bytes: the user picks the file. A scan that succeeds
// names a body inside the file that ends at a universal exit language.

#include "framework/jobheader/CZqFormFile.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Zqpf::CFormScan scan;
    if (!Zqpf::ScanFormData(std::span<const BYTE>(data, size), scan)) return 0;
    plvfuzz::Check(scan.kind >= 1 && scan.kind <= 3 && scan.fileSize == size);
    plvfuzz::Check(scan.bodyStart <= scan.bodyEnd && scan.bodyEnd + 9 <= size);
    plvfuzz::Check(std::memcmp(data + scan.bodyEnd, "\x1B%-12345X", 9) == 0);
    plvfuzz::Check(scan.BodyLength() <= size - scan.bodyStart);
    return 0;
}
