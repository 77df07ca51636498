/*
 * Combines bytes with a repeating four-byte key by exclusive or, and pairs that with Base64 to
 * turn a text into a printable form and back. EncryptString scrambles and then encodes;
 * DecryptString decodes and then runs the same scrambling again, which undoes it. The key is
 * fetched anew on each ScrambleBytes call, so a text comes back unchanged only if the setting was
 * the same both times.
 */
#include "framework/foundation/scramble.h"

#include "platform/settings.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace Zqpf {

namespace {

constexpr std::size_t kScrambleKeyDigits = 2 * kScrambleKeySize;

// Longest text that EncryptString takes: its Base64 form and the terminator still fit in INT.
constexpr std::size_t kMaxEncryptLength =
    static_cast<std::size_t>(std::numeric_limits<INT>::max() / 4) * 3 - 3;

std::optional<BYTE> HexDigit(char c)
{
    if (c >= '0' && c <= '9') return static_cast<BYTE>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<BYTE>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<BYTE>(c - 'A' + 10);
    return std::nullopt;
}

} // namespace

ScrambleKey GetScrambleKey()
{
    const std::optional<std::string> text = PlvGetSetting(kScrambleKeySetting);
    if (!text || text->size() != kScrambleKeyDigits) return kDefaultScrambleKey;
    ScrambleKey key{};
    for (std::size_t i = 0; i < kScrambleKeySize; ++i) {
        const std::optional<BYTE> high = HexDigit((*text)[2 * i]);
        const std::optional<BYTE> low = HexDigit((*text)[2 * i + 1]);
        // One bad digit discards the whole key, so a partly read key is never used. With good
        // digits, "1" and "2" give (1 << 4) | 2 = 0x12.
        if (!high || !low) return kDefaultScrambleKey;
        key[i] = static_cast<BYTE>((*high << 4) | *low);
    }
    return key;
}

INT ScrambleBytes(const BYTE* input, INT inputLength, BYTE* output, INT* outLength, INT outputCapacity)
{
    if (!input || !output || !outLength) return kCodecNullPointer;
    if (inputLength < 1 || outputCapacity < 1) return kCodecBadLength;
    const ScrambleKey key = GetScrambleKey();
    constexpr INT kGroup = static_cast<INT>(kScrambleKeySize);

    *outLength = 0;
    INT pos = 0;
    while (pos < inputLength) {
        // Each group restarts at key byte 0. As only the last group can be shorter than four, this
        // equals taking the key byte at position mod 4.
        const INT group = inputLength - pos < kGroup ? inputLength - pos : kGroup;
        // Checked before any byte of the group is written, so `*outLength` always matches the
        // bytes really stored.
        if (outputCapacity - *outLength < group) return kCodecTooSmall;
        *outLength += group;
        for (INT i = 0; i < group; ++i) output[pos + i] = static_cast<BYTE>(input[pos + i] ^ key[i]);
        pos += group;
    }
    return kCodecOk;
}

std::string EncryptString(std::string_view text)
{
    // At the longest accepted length, 1610612730, the capacity computed below is 2147483641, which
    // still fits in INT.
    if (text.empty() || text.size() > kMaxEncryptLength) return {};
    const INT n = static_cast<INT>(text.size());

    std::vector<BYTE> scrambled(static_cast<std::size_t>(n) + 1);
    INT scrambledLength = 0;
    if (ScrambleBytes(reinterpret_cast<const BYTE*>(text.data()), n, scrambled.data(), &scrambledLength,
                      n + 1) != kCodecOk)
        return {};

    // Four characters for each started group of three bytes, plus the terminator: 3 bytes need 5,
    // 4 bytes need 9.
    const INT capacity = (n + 2) / 3 * 4 + 1;
    std::string encoded(static_cast<std::size_t>(capacity), '\0');
    INT encodedLength = 0;
    if (Base64Encode(scrambled.data(), scrambledLength, encoded.data(), &encodedLength, capacity) != kCodecOk)
        return {};
    encoded.resize(static_cast<std::size_t>(encodedLength));
    return encoded;
}

std::string DecryptString(std::string_view text)
{
    // A longer text cannot be a stored value; its buffer sizes would not fit the codecs.
    if (text.empty() || text.size() >= static_cast<std::size_t>(std::numeric_limits<INT>::max())) return {};
    const INT n = static_cast<INT>(text.size());

    std::vector<BYTE> decoded(static_cast<std::size_t>(n) + 1);
    INT decodedLength = 0;
    if (Base64Decode(text.data(), n, decoded.data(), &decodedLength, n + 1) != kCodecOk) return {};

    std::vector<BYTE> plain(static_cast<std::size_t>(n) + 1);
    INT plainLength = 0;
    // When the decoder yields no bytes, the length 0 is refused here and the result is empty.
    if (ScrambleBytes(decoded.data(), decodedLength, plain.data(), &plainLength, n + 1) != kCodecOk)
        return {};

    const auto end = plain.begin() + plainLength;
    // A text with a NUL inside therefore comes back shortened, although EncryptString encoded all
    // of it.
    return std::string(plain.begin(), std::find(plain.begin(), end, BYTE{0}));
}

} // namespace Zqpf
