/*
 * Expands the percent sequences of a message text into one bounded string and hands it to the
 * caller, in the caller's buffer or in a block from LocalAlloc. The entry point checks flags and
 * pointers, then Format walks the text and passes each numbered insert to AppendInsert, which
 * parses the conversion, picks the argument slots and formats a string, character or integer;
 * these meet in AppendPadded. The text grows in one COutput, which checks its bound before it
 * appends. On failure the last error is set and false is passed up, so a half-built text never
 * reaches the caller.
 */
#include "platform/format_message.h"

#include "platform/errors.h"
#include "platform/memory.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// One "%n!...!" conversion, as printf reads it.
struct CConversion
{
    bool left = false;  // '-'
    bool plus = false;  // '+'
    bool space = false; // ' '
    bool alt = false;   // '#'
    bool zero = false;  // '0'
    bool widthArg = false;
    bool precisionArg = false;
    int width = 0;
    int precision = -1;  // none
    bool wide64 = false; // ll, I64
    char16_t type = u's';
};

// Reads the text between the two '!' of an insert. False for anything printf would not take
// from a wide message (narrow strings "S" and "hs" are not supported here).
bool ParseConversion(std::u16string_view spec, CConversion& c)
{
    size_t i = 0;
    for (; i < spec.size(); ++i) {
        const char16_t f = spec[i];
        if (f == u'-')
            c.left = true;
        else if (f == u'+')
            c.plus = true;
        else if (f == u' ')
            c.space = true;
        else if (f == u'#')
            c.alt = true;
        else if (f == u'0')
            c.zero = true;
        else
            break;
    }
    // Digits of a width or precision, kept just beyond what the output can hold (so such a
    // width fails when it is padded, before anything of its size is made).
    auto number = [&](int& out) {
        // Clamping at every digit keeps the sum small: value is at most 32768, so the next step
        // reaches at most 327689 and cannot overflow an int. No digits at all give 0, so "%1!.s!"
        // has a precision of 0, not none.
        int value = 0;
        for (; i < spec.size() && spec[i] >= u'0' && spec[i] <= u'9'; ++i)
            value = std::min(value * 10 + (spec[i] - u'0'), static_cast<int>(kMaxFormattedMessage) + 1);
        out = value;
        return true;
    };
    if (i < spec.size() && spec[i] == u'*') {
        c.widthArg = true;
        ++i;
    } else if (!number(c.width)) {
        return false;
    }
    if (i < spec.size() && spec[i] == u'.') {
        ++i;
        if (i < spec.size() && spec[i] == u'*') {
            c.precisionArg = true;
            ++i;
        } else if (!number(c.precision)) {
            return false;
        }
    }
    const std::u16string_view rest = spec.substr(i);
    std::u16string_view type = rest;
    // Longer prefixes stand before their own beginnings: with "l" ahead of "ll", "lld" would leave
    // "ld" and be refused. Only I64 and ll widen the value to 64 bits.
    for (std::u16string_view prefix : {u"I64", u"I32", u"ll", u"l", u"h", u"w", u"I"}) {
        if (rest.starts_with(prefix)) {
            c.wide64 = prefix == u"I64" || prefix == u"ll";
            if (prefix == u"h" && rest.size() > 1 && (rest[1] == u's' || rest[1] == u'c')) return false;
            type = rest.substr(prefix.size());
            break;
        }
    }
    if (type.size() != 1) return false;
    c.type = type[0];
    return std::u16string_view(u"sciduxXo").find(c.type) != std::u16string_view::npos;
}

// The output under construction, bounded by kMaxFormattedMessage.
class COutput
{
public:
    bool Append(std::u16string_view text)
    {
        if (text.size() > kMaxFormattedMessage - m_text.size()) return Overflow();
        m_text.append(text);
        return true;
    }
    bool Append(char16_t c, size_t count = 1)
    {
        // The room left is found by subtraction, which cannot wrap because m_text never grows past
        // the bound; adding the sizes first could wrap for a huge count.
        if (count > kMaxFormattedMessage - m_text.size()) return Overflow();
        m_text.append(count, c);
        return true;
    }
    const std::u16string& Text() const { return m_text; }

private:
    static bool Overflow()
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::u16string m_text;
};

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

// Pads `body` (after `prefix`: a sign or "0x") to the conversion's width.
bool AppendPadded(COutput& out, const CConversion& c, std::u16string_view prefix, std::u16string_view body,
                  bool numeric)
{
    const size_t length = prefix.size() + body.size();
    const size_t pad = static_cast<size_t>(c.width) > length ? static_cast<size_t>(c.width) - length : 0;
    if (c.left) return out.Append(prefix) && out.Append(body) && out.Append(u' ', pad);
    // Zeros go between the prefix and the digits, so -5 with "05d" becomes "-0005". A precision
    // turns zero padding off, and '-' has already won above.
    if (c.zero && numeric && c.precision < 0)
        return out.Append(prefix) && out.Append(u'0', pad) && out.Append(body);
    return out.Append(u' ', pad) && out.Append(prefix) && out.Append(body);
}

bool AppendString(COutput& out, const CConversion& c, DWORD_PTR value)
{
    const auto* text = reinterpret_cast<const char16_t*>(value);
    // The replacement text obeys width and precision like any other: ".2s" of a null argument
    // gives "(n".
    if (!text) text = u"(null)";
    // Reads no further than the precision allows, so a precision bounds an unterminated text.
    size_t length = 0;
    const size_t limit = c.precision >= 0 ? static_cast<size_t>(c.precision) : kMaxFormattedMessage + 1;
    while (length < limit && text[length]) ++length;
    if (length > kMaxFormattedMessage) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return AppendPadded(out, c, {}, std::u16string_view(text, length), false);
}

bool AppendInteger(COutput& out, const CConversion& c, DWORD_PTR value)
{
    // Without a 64-bit prefix only the low half of the slot counts, so a slot holding
    // 0x00000000FFFFFFFB prints as -5 with "d" and as 4294967291 with "u".
    const UINT64 raw =
        c.wide64 ? static_cast<UINT64>(value) : static_cast<UINT64>(static_cast<UINT32>(value));
    bool negative = false;
    UINT64 magnitude = raw;
    int base = 10;
    if (c.type == u'd' || c.type == u'i') {
        const INT64 signedValue =
            c.wide64 ? static_cast<INT64>(raw) : static_cast<INT32>(static_cast<UINT32>(raw));
        negative = signedValue < 0;
        // Negated as unsigned, because the lowest INT64 has no positive counterpart; its magnitude
        // comes out as 2^63.
        magnitude =
            negative ? UINT64{0} - static_cast<UINT64>(signedValue) : static_cast<UINT64>(signedValue);
    } else if (c.type == u'x' || c.type == u'X') {
        base = 16;
    } else if (c.type == u'o') {
        base = 8;
    }
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    std::u16string body;
    const size_t count = static_cast<size_t>(result.ptr - digits);
    // A precision is the least number of digits: 7 with ".3d" becomes "007".
    if (c.precision > static_cast<int>(count)) body.append(static_cast<size_t>(c.precision) - count, u'0');
    // Zero with a precision of 0 prints no digits at all, as in printf; only a sign, blank, octal
    // prefix or padding can remain.
    if (!(c.precision == 0 && magnitude == 0)) {
        for (size_t i = 0; i < count; ++i) {
            const char d = digits[i];
            body.push_back(static_cast<char16_t>(c.type == u'X' && d >= 'a' ? d - 'a' + 'A' : d));
        }
    }
    // At most one prefix applies. '#' with "o" adds a 0 only if the body does not start with one
    // already: 8 gives "010", and 0 stays "0".
    std::u16string_view prefix;
    if (negative)
        prefix = u"-";
    else if ((c.type == u'd' || c.type == u'i') && c.plus)
        prefix = u"+";
    else if ((c.type == u'd' || c.type == u'i') && c.space)
        prefix = u" ";
    else if (c.alt && magnitude != 0 && c.type == u'x')
        prefix = u"0x";
    else if (c.alt && magnitude != 0 && c.type == u'X')
        prefix = u"0X";
    else if (c.alt && c.type == u'o' && (body.empty() || body[0] != u'0'))
        prefix = u"0";
    return AppendPadded(out, c, prefix, body, true);
}

// A width or precision taken from an argument: a negative width means left-justified, a
// negative precision none; anything beyond the output's bound fails.
bool TakeStar(DWORD_PTR slot, int& out, bool width, bool& left)
{
    const INT32 value = static_cast<INT32>(static_cast<UINT32>(slot));
    if (value < 0) {
        if (!width) {
            out = -1;
            return true;
        }
        left = true;
        // The lower bound is checked before the sign is turned, since negating the lowest INT32
        // would overflow. A "*" argument of -6 gives left = true and a width of 6.
        if (value < -static_cast<INT32>(kMaxFormattedMessage)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        out = -value;
        return true;
    }
    if (value > static_cast<INT32>(kMaxFormattedMessage)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    out = value;
    return true;
}

// Formats insert `number` (1 to 99) with the conversion `spec` from the argument array.
bool AppendInsert(COutput& out, unsigned number, std::u16string_view spec, const DWORD_PTR* arguments)
{
    CConversion c;
    if (!ParseConversion(spec, c)) return Fail(ERROR_INVALID_PARAMETER);
    // Slots are taken in the order width, precision, value. For "%1!*.*s!" they are 0, 1 and 2;
    // for "%99!*.*s!" 98, 99 and 100, the last of kMessageArgumentSlots. The array must hold every
    // slot the text reaches, as its length is not known here.
    size_t slot = number - 1;
    if (c.widthArg && !TakeStar(arguments[slot++], c.width, true, c.left)) return false;
    if (c.precisionArg && !TakeStar(arguments[slot++], c.precision, false, c.left)) return false;
    const DWORD_PTR value = arguments[slot];
    if (c.type == u's') return AppendString(out, c, value);
    if (c.type == u'c') {
        const char16_t ch = static_cast<char16_t>(value & 0xFFFF);
        return AppendPadded(out, c, {}, std::u16string_view(&ch, 1), false);
    }
    return AppendInteger(out, c, value);
}

// The whole text into `out`; false with the last error set on failure.
bool Format(std::u16string_view text, bool ignoreInserts, const DWORD_PTR* arguments, COutput& out)
{
    size_t i = 0;
    while (i < text.size()) {
        const size_t percent = text.find(u'%', i);
        if (!out.Append(text.substr(i, percent == std::u16string_view::npos ? std::u16string_view::npos
                                                                            : percent - i)))
            return false;
        if (percent == std::u16string_view::npos) return true;
        i = percent + 1;
        if (i == text.size()) return out.Append(u'%'); // a lone '%' at the end stands as written
        const char16_t next = text[i];
        if (next == u'0') return true; // ends the message, without a line end
        if (next >= u'1' && next <= u'9') {
            unsigned number = next - u'0';
            size_t end = i + 1;
            // At most two digits belong to the number; with a first digit from '1' to '9' it is 1
            // to 99, so `number - 1` in AppendInsert never wraps.
            if (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
                number = number * 10 + (text[end++] - u'0');
            std::u16string_view spec = u"s";
            if (end < text.size() && text[end] == u'!') {
                // When inserts are ignored, a missing closing '!' is no error: `end` stays at the
                // opening one and the rest follows as plain text.
                const size_t close = text.find(u'!', end + 1);
                if (close != std::u16string_view::npos) {
                    spec = text.substr(end + 1, close - end - 1);
                    end = close + 1;
                } else if (!ignoreInserts) {
                    return Fail(ERROR_INVALID_PARAMETER); // a conversion without its closing '!'
                }
            }
            if (ignoreInserts) {
                if (!out.Append(text.substr(percent, end - percent))) return false;
            } else if (!arguments) {
                return Fail(ERROR_INVALID_PARAMETER);
            } else if (!AppendInsert(out, number, spec, arguments)) {
                return false;
            }
            i = end;
            continue;
        }
        bool ok = true;
        switch (next) {
        case u'%':
            ok = out.Append(u'%');
            break;
        case u'n':
            ok = out.Append(u"\r\n");
            break;
        case u'r':
            ok = out.Append(u'\r');
            break;
        case u't':
            ok = out.Append(u'\t');
            break;
        case u' ':
            ok = out.Append(u' ');
            break;
        case u'.':
            ok = out.Append(u'.');
            break;
        case u'!':
            ok = out.Append(u'!');
            break;
        default:
            ok = out.Append(text.substr(percent, 2));
            break; // a form this system does not know stays as written
        }
        if (!ok) return false;
        i += 1;
    }
    return true;
}

} // namespace

DWORD PlvFormatMessageFromString(DWORD flags, LPCWSTR format, LPWSTR buffer, DWORD size, va_list* arguments)
{
    const DWORD known = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                        FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    const bool allocate = (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0;
    const bool ignoreInserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
    // Without an argument array the arguments would be a va_list, which this system does not
    // take: a text that needs them fails.
    const bool array = (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0;
    // Unless inserts are ignored, a non-null `arguments` without the array flag is refused even if
    // the text has no inserts; a null one passes and fails only when an insert needs it.
    if ((flags & ~known) || !format || !buffer || (arguments && !array && !ignoreInserts)) {
        if (allocate && buffer) *reinterpret_cast<LPWSTR*>(buffer) = nullptr;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Cleared before any further step can fail, so the caller finds a null pointer after a failure
    // and never a stale one.
    if (allocate) *reinterpret_cast<LPWSTR*>(buffer) = nullptr;

    std::u16string_view text(format);
    COutput out;
    if (!Format(text, ignoreInserts, array ? reinterpret_cast<const DWORD_PTR*>(arguments) : nullptr, out))
        return 0;
    const std::u16string& result = out.Text();
    const size_t length = result.size();

    LPWSTR target = buffer;
    if (allocate) {
        // When allocating, `size` is a minimum in characters: a text of 3 with size 10 gets 10,
        // with size 0 it gets 4.
        const size_t chars = std::max<size_t>(length + 1, size);
        target = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, chars * sizeof(WCHAR)));
        if (!target) return 0; // LocalAlloc set ERROR_NOT_ENOUGH_MEMORY
        *reinterpret_cast<LPWSTR*>(buffer) = target;
    } else if (length >= size) {
        // Reached also when only the terminator lacks room: "abc" needs a size of 4. The buffer is
        // left untouched.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(target, result.data(), length * sizeof(WCHAR));
    target[length] = 0;
    // An empty text also answers 0, so a caller that must tell it from a failure clears the last
    // error first and checks it afterwards.
    return static_cast<DWORD>(length);
}
