// Message variants and the UTF-16 cut over arbitrary text: display texts come from the
// description's resource libraries.

#include "framework/foundation/text_helpers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Splits the input into a short key and UTF-16 text, then traps if a variant or cut outgrows the
// text or a positive limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::size_t keySize = data[0] % 8;
    if (size < 1 + keySize) return 0;
    const std::string key(reinterpret_cast<const char*>(data + 1), keySize);
    // Ten bytes with a first byte of 10 give a 2-byte key and 3 units; the odd last byte is
    // dropped.
    std::u16string text((size - 1 - keySize) / 2, u'\0');
    std::memcpy(text.data(), data + 1 + keySize, text.size() * 2);

    std::u16string variant;
    Zqpf::SelectStringVariant(variant, key, text);
    if (variant.size() > text.size()) __builtin_trap();

    for (int max : {0, 1, 2, 3, static_cast<int>(text.size()), static_cast<int>(text.size()) + 1}) {
        std::u16string cut = text;
        const bool changed = Zqpf::TruncateString(cut, max, (max & 1) != 0);
        // A limit of 0 is held only to the text's own length.
        if (cut.size() > text.size() || (max > 0 && cut.size() > static_cast<std::size_t>(max)))
            __builtin_trap();
        // Returning false must mean the text is untouched.
        if (!changed && cut != text) __builtin_trap();
    }
    return 0;
}
