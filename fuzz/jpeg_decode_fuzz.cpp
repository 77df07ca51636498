// PlvJpegDecode over arbitrary bytes: a JPEG file a user prints is outside input. A damaged file
// must end in a clear refusal, never in a read past its bytes or a jump that leaks the decoder.

#include "platform/jpeg_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<BYTE> bytes(data, data + size);
    PlvJpegImage image;
    std::string error;
    // A small pixel limit keeps each run quick; the limit's check is the same for any size.
    if (PlvJpegDecode(bytes.data(), bytes.size(), 1 << 20, &image, &error)) {
        if (image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
