#pragma once
// Reading the value text forms: fields by the C scanf rules, without scanf.
//
// The text forms of the values are read as the C library's scanf reads "%d", "%x" and "%2x"
// fields with literal separators: each field skips leading white space, takes an optional sign
// and as many digits as it can ("%x" also a 0x prefix; a width counts the sign, the prefix and
// the digits), a literal must match the next character exactly, and characters after the last
// field are ignored. Unlike scanf, a number too large for 64 bits is reported as such instead
// of being undefined, so that every caller can refuse a value outside its range rather than
// store it wrapped. Texts are outside input: nothing here reads past the view it is given.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace NPmsTextScan {

// One number read from a field.
struct CNumber
{
    bool negative = false;
    bool tooLarge = false; // the magnitude does not fit in 64 bits
    uint64_t magnitude = 0;

    // True when the number lies in [low, high].
    bool in_range(int64_t low, uint64_t high) const;
    // The value as a 64-bit signed number; only meaningful when in_range said so.
    int64_t as_signed() const;
};

class CScanner
{
public:
    explicit CScanner(std::string_view text) : m_text(text) {}

    // A "%d" field; false (nothing consumed) when no digit follows the white space and sign.
    bool decimal(CNumber& out);
    // A "%x" field, or "%<width>x" when width is not 0.
    bool hex(CNumber& out, size_t width = 0);
    // The literal character `c`; false (nothing consumed) when the next character differs.
    bool literal(char c);
    // Skips white space; true when the text is used up.
    bool at_end();

    // Skips white space.
    void skip_space() { SkipSpace(); }

private:
    void SkipSpace();

    std::string_view m_text;
    size_t m_pos = 0;
};

// Reads `text` as the C library's sscanf reads it with a format of "%d" fields, white space
// (any amount of white space in the text, none included) and literal characters, and answers
// how many fields were converted, as sscanf does: reading stops at the first literal or field
// that does not match, and the rest of the format does not matter. A number outside the 32-bit
// range counts as not converted and ends the reading (where sscanf's result is undefined).
// The converted numbers go to values[0..capacity); a format of more fields than that stops at
// the capacity.
size_t scan_decimals(std::string_view text, std::string_view format, int32_t* values, size_t capacity);

} // namespace NPmsTextScan
