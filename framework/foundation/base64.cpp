/*
 * Converts between bytes and Base64 text in buffers owned by the caller. Both directions check
 * pointers, then lengths, then capacity before writing, and set the out-length only on success.
 * Encoding takes three bytes at a time and pads the rest. Decoding pulls characters through
 * CBase64Reader, which hides white space and the end of the text, and looks them up in a table
 * built from the encoding alphabet. Text that breaks off or holds a foreign character still
 * returns kCodecOk, with the bytes completed so far.
 */
#include "framework/foundation/base64.h"

#include <array>

namespace Zqpf {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr BYTE kNoValue = 0xFF;

// Inverts kAlphabet. Unused entries need 0xFF because 0 is a real value, that of 'A'. '=' is not
// in the alphabet and so also maps to kNoValue.
constexpr std::array<BYTE, 256> MakeDecodeTable()
{
    std::array<BYTE, 256> table{};
    table.fill(kNoValue);
    for (BYTE i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr std::array<BYTE, 256> kDecodeTable = MakeDecodeTable();

// Reads characters of a bounded text, skipping white space; the end of the text and a NUL
// both read as NUL.
class CBase64Reader
{
public:
    CBase64Reader(const char* text, INT length) : m_text(text), m_length(length) {}

    // Does not step past a NUL or the end, so further calls keep returning NUL. Skipped white
    // space still counts towards the length.
    char Next()
    {
        while (m_pos < m_length && IsBase64Space(m_text[m_pos])) ++m_pos;
        if (m_pos >= m_length || m_text[m_pos] == '\0') return '\0';
        return m_text[m_pos++];
    }

private:
    const char* m_text;
    INT m_length;
    INT m_pos = 0;
};

BYTE ValueOf(char c)
{
    // Where char is signed, a byte of 0x80 or more would be a negative index without the cast.
    return kDecodeTable[static_cast<unsigned char>(c)];
}

} // namespace

bool IsBase64Space(char c)
{
    return (c >= 9 && c <= 13) || c == ' ';
}

INT Base64Encode(const BYTE* input, INT inputLength, char* output, INT* outLength, INT outputCapacity)
{
    if (!input || !output || !outLength) return kCodecNullPointer;
    if (inputLength < 1 || outputCapacity < 1) return kCodecBadLength;
    // Rounds up to whole groups: 4 bytes need 8 characters. The sum is done in 64 bits because
    // 2147483647 bytes would need 2863311532, more than an INT holds.
    const INT64 needed = 4 * ((static_cast<INT64>(inputLength) + 2) / 3);
    if (outputCapacity < needed) return kCodecTooSmall;

    INT out = 0;
    INT pos = 0;
    for (; inputLength - pos >= 3; pos += 3) {
        // "Man" gives 0x4D616E, which splits into 19, 22, 5 and 46, written as "TWFu".
        const DWORD bits = (static_cast<DWORD>(input[pos]) << 16) |
                           (static_cast<DWORD>(input[pos + 1]) << 8) | input[pos + 2];
        output[out++] = kAlphabet[(bits >> 18) & 0x3F];
        output[out++] = kAlphabet[(bits >> 12) & 0x3F];
        output[out++] = kAlphabet[(bits >> 6) & 0x3F];
        output[out++] = kAlphabet[bits & 0x3F];
    }
    const INT rest = inputLength - pos;
    if (rest > 0) {
        // The missing bytes count as zero bits: "M" gives 19 and 16, so "TQ==", and "Ma" gives 19,
        // 22 and 4, so "TWE=".
        DWORD bits = static_cast<DWORD>(input[pos]) << 16;
        if (rest == 2) bits |= static_cast<DWORD>(input[pos + 1]) << 8;
        output[out++] = kAlphabet[(bits >> 18) & 0x3F];
        output[out++] = kAlphabet[(bits >> 12) & 0x3F];
        output[out++] = rest == 2 ? kAlphabet[(bits >> 6) & 0x3F] : kPad;
        output[out++] = kPad;
    }
    *outLength = out;
    return kCodecOk;
}

INT Base64Decode(const char* input, INT inputLength, BYTE* output, INT* outLength, INT outputCapacity)
{
    if (!input || !output || !outLength) return kCodecNullPointer;
    if (inputLength < 1 || outputCapacity < 1) return kCodecBadLength;
    // Padding and white space are not deducted: "TQ==" yields one byte but needs room for 3, and 5
    // characters need room for 6.
    const INT64 groups = (static_cast<INT64>(inputLength) + 3) / 4;
    if (outputCapacity < 3 * groups) return kCodecTooSmall;

    // Every complete group consumes at least four of the inputLength characters, so at most
    // `groups` groups are decoded and 3 * groups bytes written; the reader never looks past
    // inputLength.
    CBase64Reader reader(input, inputLength);
    INT out = 0;
    for (;;) {
        const char c1 = reader.Next();
        if (c1 == '\0' || ValueOf(c1) == kNoValue) break;
        const char c2 = reader.Next();
        if (c2 == '\0' || ValueOf(c2) == kNoValue) break;
        const char c3 = reader.Next();
        // Must precede the write below: "TQ" gives nothing, while "TQ==" passes and gives 19 * 4 +
        // 1 = 77, the 'M'.
        if (c3 == '\0') break;
        const BYTE v1 = ValueOf(c1), v2 = ValueOf(c2);
        output[out++] = static_cast<BYTE>((v1 << 2) | (v2 >> 4));
        if (c3 == kPad || ValueOf(c3) == kNoValue) break;
        const char c4 = reader.Next();
        // Unpadded "TWE" stops here with "M" alone; with its '=' the second byte is written too,
        // giving "Ma".
        if (c4 == '\0') break;
        const BYTE v3 = ValueOf(c3);
        output[out++] = static_cast<BYTE>(((v2 & 0x0F) << 4) | (v3 >> 2));
        if (c4 == kPad || ValueOf(c4) == kNoValue) break;
        output[out++] = static_cast<BYTE>(((v3 & 0x03) << 6) | ValueOf(c4));
    }
    *outLength = out;
    return kCodecOk;
}

} // namespace Zqpf
