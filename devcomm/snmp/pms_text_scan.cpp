/*
 * Reads numbers and literal characters from a text view by moving one position forward. The
 * decimal and hex fields collect sign and 64-bit magnitude separately in a CNumber, so a caller
 * asks in_range first and takes as_signed only after that. A field without digits puts the
 * position back to where it began. scan_decimals drives a scanner along a format and stops at the
 * first mismatch.
 */
#include "devcomm/snmp/pms_text_scan.h"

namespace NPmsTextScan {

namespace {

// The white space of the C locale written out, so the result does not depend on the current locale
// or on the sign of char.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c, unsigned base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // Letters get a value in any base and are sorted out here: 'a' is 10, which passes for base 16
    // and gives -1 for base 10.
    return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

} // namespace

bool CNumber::in_range(int64_t low, uint64_t high) const
{
    if (tooLarge) return false;
    // For a low of -2147483648 the limit below is 2147483647 + 1, so magnitude 2147483648 passes
    // and 2147483649 does not. A "-0" counts as plain zero.
    if (negative) {
        if (magnitude == 0) return low <= 0;
        // -magnitude >= low, written so that it cannot overflow.
        return low < 0 && magnitude <= static_cast<uint64_t>(-(low + 1)) + 1;
    }
    return magnitude <= high && (low <= 0 || magnitude >= static_cast<uint64_t>(low));
}

int64_t CNumber::as_signed() const
{
    if (!negative) return static_cast<int64_t>(magnitude);
    // Taking 1 off before the cast lets magnitude 2^63 through: it becomes -(2^63 - 1) - 1, the
    // lowest int64_t.
    return magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
}

void CScanner::SkipSpace()
{
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
}

bool CScanner::at_end()
{
    SkipSpace();
    return m_pos >= m_text.size();
}

bool CScanner::literal(char c)
{
    if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
}

bool CScanner::decimal(CNumber& out)
{
    const size_t start = m_pos;
    SkipSpace();
    CNumber n;
    if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
        n.negative = m_text[m_pos] == '-';
        ++m_pos;
    }
    const size_t digits = m_pos;
    for (int d; m_pos < m_text.size() && (d = DigitValue(m_text[m_pos], 10)) >= 0; ++m_pos) {
        // Tested before multiplying: after 1844674407370955161 a 5 still fits and a 6 does not.
        // Further digits are still consumed, and tooLarge stays set.
        if (n.magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / 10)
            n.tooLarge = true;
        else
            n.magnitude = n.magnitude * 10 + static_cast<uint64_t>(d);
    }
    if (m_pos == digits) {
        m_pos = start;
        return false;
    }
    out = n;
    return true;
}

bool CScanner::hex(CNumber& out, size_t width)
{
    const size_t start = m_pos;
    SkipSpace();
    // The width counts from after the white space and is compared with what is left, so a huge
    // width cannot overflow the sum. A width of 2 leaves no room for a 0x prefix and its digit.
    const size_t limit = width == 0 || width > m_text.size() - m_pos ? m_text.size() : m_pos + width;
    CNumber n;
    if (m_pos < limit && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
        n.negative = m_text[m_pos] == '-';
        ++m_pos;
    }
    // A 0x prefix counts only when a hexadecimal digit follows it within the width.
    if (limit - m_pos >= 3 && m_text[m_pos] == '0' &&
        (m_text[m_pos + 1] == 'x' || m_text[m_pos + 1] == 'X') && DigitValue(m_text[m_pos + 2], 16) >= 0) {
        m_pos += 2;
    }
    const size_t digits = m_pos;
    for (int d; m_pos < limit && (d = DigitValue(m_text[m_pos], 16)) >= 0; ++m_pos) {
        if (n.magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / 16)
            n.tooLarge = true;
        else
            n.magnitude = n.magnitude * 16 + static_cast<uint64_t>(d);
    }
    if (m_pos == digits) {
        m_pos = start;
        return false;
    }
    out = n;
    return true;
}

size_t scan_decimals(std::string_view text, std::string_view format, int32_t* values, size_t capacity)
{
    CScanner scanner(text);
    size_t converted = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (IsSpace(c)) {
            scanner.skip_space();
        } else if (c == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
            ++i;
            CNumber number;
            // A null values array acts like a capacity of 0. An out-of-range number ends the
            // reading uncounted.
            if (converted >= capacity || !values || !scanner.decimal(number) ||
                !number.in_range(INT32_MIN, INT32_MAX))
                break;
            values[converted++] = static_cast<int32_t>(number.as_signed());
        } else if (!scanner.literal(c)) {
            break;
        }
    }
    return converted;
}

} // namespace NPmsTextScan
