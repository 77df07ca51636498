/*
 * Turns a wide printf-style format and its variadic arguments into one UTF-16 message and hands it
 * to the debugger. FormatWide walks the format once and takes the arguments in order as the
 * directives ask for them. Texts and characters are placed by AppendField, while numbers and
 * pointers get a rebuilt narrow directive that AppendNumber runs through snprintf. DebugOutput
 * owns the argument list, cuts the finished text to the limit and reports whether it fitted.
 */
#include "framework/ddm/debug_output.h"

#include "framework/foundation/strings.h"

#include "platform/debugapi.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Zqpf {

namespace {

bool IsFlag(WCHAR c)
{
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

bool IsDigit(WCHAR c)
{
    return c >= u'0' && c <= u'9';
}

// A text placed in its field: cut to the precision (when one is given), padded to the width.
void AppendField(std::u16string& out, std::u16string text, bool leftAlign, int width, int precision)
{
    // The cut comes before the padding, so "%-5.2s" with "abc" keeps "ab" and then adds three
    // blanks to reach the width of 5.
    if (precision >= 0 && text.size() > size_t(precision)) text.resize(size_t(precision));
    const size_t pad = width > 0 && size_t(width) > text.size() ? size_t(width) - text.size() : 0;
    if (!leftAlign) out.append(pad, u' ');
    out += text;
    if (leftAlign) out.append(pad, u' ');
}

// One number through the C library's narrow formatter, with the directive as written.
template <typename T>
void AppendNumber(std::u16string& out, const std::string& directive, int width, int precision, T value)
{
    // T must be the type the directive reads: long long after "ll", double, or void*. Each "*" in
    // the directive takes one int ahead of the value, so the call chosen here has to match the
    // stars FormatWide wrote.
    char buffer[512];
    int n = 0;
    if (width >= 0 && precision >= 0)
        n = std::snprintf(buffer, sizeof(buffer), directive.c_str(), width, precision, value);
    else if (width >= 0)
        n = std::snprintf(buffer, sizeof(buffer), directive.c_str(), width, value);
    else if (precision >= 0)
        n = std::snprintf(buffer, sizeof(buffer), directive.c_str(), precision, value);
    else
        n = std::snprintf(buffer, sizeof(buffer), directive.c_str(), value);
    // snprintf returns the length it wanted, which can exceed the buffer, so the count is clamped
    // to the 511 characters really written. A negative return adds nothing.
    if (n > 0)
        out += Utf8ToWString(std::string_view(buffer, std::min<size_t>(size_t(n), sizeof(buffer) - 1)));
}

std::u16string FormatWide(LPCWSTR format, va_list args)
{
    std::u16string out;
    for (LPCWSTR p = format; *p;) {
        if (*p != u'%') {
            out += *p++;
            continue;
        }
        // Remembers the place of the "%", so that a directive that turns out unfinished or unknown
        // can be copied as it was written.
        LPCWSTR start = p++;
        if (*p == u'%') {
            out += *p++;
            continue;
        }
        std::string flags;
        while (IsFlag(*p)) flags += char(*p++);
        const bool leftAlign = flags.find('-') != std::string::npos;
        // Width and precision are passed to the number formatter as '*' arguments.
        int width = -1;
        if (*p == u'*') {
            width = va_arg(args, int);
            ++p;
        } else if (IsDigit(*p)) {
            // The cap is applied after each digit, which keeps the product from overflowing:
            // "99999" goes 9, 99, 999, 4096, 4096.
            width = 0;
            while (IsDigit(*p)) width = std::min(width * 10 + (*p++ - u'0'), 4096);
        }
        int precision = -1;
        if (*p == u'.') {
            ++p;
            // A point without digits means precision 0, so "%.s" gives an empty text; -1 stands
            // for no precision at all.
            precision = 0;
            if (*p == u'*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (IsDigit(*p)) precision = std::min(precision * 10 + (*p++ - u'0'), 4096);
            }
        }
        std::string length;
        while (*p == u'h' || *p == u'l' || *p == u'z' || *p == u'j' || *p == u't' || *p == u'L' || *p == u'w')
            length += char(*p++);
        // "I64" is the Windows spelling of a 64-bit length. It is handled before the conversion is
        // read, since "I" would otherwise count as an unknown conversion.
        if (*p == u'I' && p[1] == u'6' && p[2] == u'4') {
            length = "ll";
            p += 3;
        }
        const WCHAR conversion = *p;
        // The format ended inside a directive: the piece is copied as written, and the loop must
        // stop before stepping past the terminator.
        if (!conversion) {
            out.append(start, p);
            break;
        }
        ++p;
        std::string directive = "%" + flags + (width >= 0 ? "*" : "") + (precision >= 0 ? ".*" : "");
        switch (conversion) {
        case u's':
        case u'S': {
            // "%hs", "%hS" and a plain "%S" read a narrow text; other lengths, such as "%ls" or
            // "%ws", read a wide one.
            const bool narrow = length == "h" || (conversion == u'S' && length.empty());
            std::u16string text;
            if (narrow) {
                const char* s = va_arg(args, const char*);
                text = s ? AnsiToWString(s) : u"(null)";
            } else {
                LPCWSTR s = va_arg(args, LPCWSTR);
                text = s ? std::u16string(s) : u"(null)";
            }
            AppendField(out, std::move(text), leftAlign, width, precision);
            break;
        }
        case u'c':
        case u'C': {
            // A character passed through "..." is promoted to int and has to be fetched as one.
            // The precision goes on as -1, so it cannot cut the character away.
            const WCHAR c = static_cast<WCHAR>(va_arg(args, int));
            AppendField(out, std::u16string(1, c), leftAlign, width, -1);
            break;
        }
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            const bool isSigned = conversion == u'd' || conversion == u'i';
            // Integers of any length are widened to long long below, so the directive carries "ll"
            // whatever length the format named.
            directive += "ll";
            directive += char(conversion);
            long long value = 0;
            if (length == "ll" || length == "j")
                value = va_arg(args, long long);
            else if (length == "l" || length == "z" || length == "t")
                value = isSigned ? va_arg(args, long) : static_cast<long long>(va_arg(args, unsigned long));
            else
                value = isSigned ? va_arg(args, int) : static_cast<long long>(va_arg(args, unsigned int));
            // Short arguments arrive promoted to int and are narrowed again here: 0x12345 under
            // "%hx" prints 2345.
            if (length == "h")
                value = isSigned ? static_cast<short>(value) : static_cast<unsigned short>(value);
            if (length == "hh")
                value = isSigned ? static_cast<signed char>(value) : static_cast<unsigned char>(value);
            if (!isSigned && length != "ll" && length != "j" && length != "l" && length != "z" &&
                length != "t")
                value = static_cast<unsigned int>(value);
            AppendNumber(out, directive, width, precision, value);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            directive += char(conversion);
            AppendNumber(out, directive, width, precision, va_arg(args, double));
            break;
        case u'p':
            directive += 'p';
            AppendNumber(out, directive, width, precision, va_arg(args, void*));
            break;
        case u'n':
            (void)va_arg(args, void*);
            break;
        default:
            // An unknown conversion is echoed from its "%" on, and no value is taken for it.
            out.append(start, p);
            break;
        }
    }
    return out;
}

} // namespace

bool DebugOutput(LPCWSTR format, ...)
{
    if (!format) return false;
    va_list args;
    va_start(args, format);
    std::u16string text = FormatWide(format, args);
    va_end(args);
    // Counted in UTF-16 units: 260 still fit, 261 are cut to 260 and still sent, with false as the
    // result.
    const bool fitted = text.size() <= kDebugOutputLimit;
    if (!fitted) text.resize(kDebugOutputLimit);
    OutputDebugStringW(text.c_str());
    return fitted;
}

} // namespace Zqpf
