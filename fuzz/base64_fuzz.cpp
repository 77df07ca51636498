// Base64Decode and DecryptString over arbitrary bytes: both read values stored outside the
// program (printer data, the user's registry, settings-interface packets).

#include "framework/foundation/base64.h"
#include "framework/foundation/scramble.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<INT>::max() / 4)) return 0;
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<char> text(data, data + size);
    const INT n = static_cast<INT>(size);

    // The smallest capacity the decoder accepts, exactly sized, and one below it.
    const INT capacity = 3 * ((n + 3) / 4);
    std::vector<BYTE> out(static_cast<std::size_t>(capacity));
    INT length = -1;
    if (Zqpf::Base64Decode(text.data(), n, out.data(), &length, capacity) != Zqpf::kCodecOk) std::abort();
    if (length < 0 || length > capacity) std::abort();
    if (capacity > 1) {
        std::vector<BYTE> small(static_cast<std::size_t>(capacity - 1));
        INT smallLength = -1;
        if (Zqpf::Base64Decode(text.data(), n, small.data(), &smallLength, capacity - 1) !=
                Zqpf::kCodecTooSmall ||
            smallLength != -1)
            std::abort();
    }

    const std::string_view view(text.data(), text.size());
    const std::string plain = Zqpf::DecryptString(view);
    if (plain.size() > size || plain.find('\0') != std::string::npos) std::abort();

    // Whatever the input, its printable form comes back up to its first NUL.
    const std::string printable = Zqpf::EncryptString(view);
    if (printable.size() != (size + 2) / 3 * 4) std::abort();
    if (Zqpf::DecryptString(printable) != std::string(view.substr(0, view.find('\0')))) std::abort();
    return 0;
}
