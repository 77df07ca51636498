/*
 * Formats a wide printf-style line into a fixed buffer on the stack and reports whether it fits
 * the line limit. DebugTrace walks the format, takes one argument for each conversion it knows and
 * passes the characters to CTraceLine, which goes on counting after the buffer is full.
 */
#include "framework/foundation/debug_trace.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace Zqpf {

namespace {

// Appends to a fixed buffer, counting what did not fit.
class CTraceLine
{
public:
    // The last slot is kept for the NUL. A line of 300 characters stores 263 of them, but the
    // length still reaches 300, which is how DebugTrace notices the cut.
    void Put(WCHAR c)
    {
        if (m_length < kDebugTraceBuffer - 1) m_text[m_length] = c;
        ++m_length;
    }
    // Widens through unsigned char, so that byte 0xE9 becomes 0x00E9 and not a sign-extended
    // 0xFFE9. No code page is applied.
    void PutNarrow(const char* text)
    {
        while (*text) Put(static_cast<WCHAR>(static_cast<unsigned char>(*text++)));
    }
    size_t Length() const { return m_length; }
    void End() { m_text[m_length < kDebugTraceBuffer - 1 ? m_length : kDebugTraceBuffer - 1] = 0; }

private:
    WCHAR m_text[kDebugTraceBuffer] = {};
    size_t m_length = 0;
};

} // namespace

bool DebugTrace(const WCHAR* format, ...)
{
    if (!format) return true;
    CTraceLine line;
    va_list arguments;
    va_start(arguments, format);
    for (const WCHAR* p = format; *p; ++p) {
        if (*p != u'%') {
            line.Put(*p);
            continue;
        }
        const WCHAR* start = p;
        int longs = 0;
        // Stops with p on the last 'l', or on the '%' if there is none, so p[1] is the conversion
        // letter.
        while (p[1] == u'l') {
            ++longs;
            ++p;
        }
        // Enough for any 64-bit value: the longest takes 20 characters and the NUL.
        char number[32];
        switch (p[1]) {
        case u'%':
            line.Put(u'%');
            break;
        case u's': {
            const WCHAR* text = va_arg(arguments, const WCHAR*);
            if (!text) text = u"(null)";
            while (*text) line.Put(*text++);
            break;
        }
        case u'S': {
            const char* text = va_arg(arguments, const char*);
            line.PutNarrow(text ? text : "(null)");
            break;
        }
        case u'c':
            // A WCHAR is promoted to int when passed through the ellipsis, so it must be read as
            // int.
            line.Put(static_cast<WCHAR>(va_arg(arguments, int)));
            break;
        case u'd':
        case u'i': {
            // The type read must match the type passed, or later arguments are read wrongly. Two
            // or more 'l' mean long long.
            const long long value = longs == 0   ? va_arg(arguments, int)
                                    : longs == 1 ? va_arg(arguments, long)
                                                 : va_arg(arguments, long long);
            std::snprintf(number, sizeof number, "%lld", value);
            line.PutNarrow(number);
            break;
        }
        case u'u':
        case u'x':
        case u'X': {
            const unsigned long long value = longs == 0   ? va_arg(arguments, unsigned)
                                             : longs == 1 ? va_arg(arguments, unsigned long)
                                                          : va_arg(arguments, unsigned long long);
            std::snprintf(number, sizeof number,
                          p[1] == u'u'   ? "%llu"
                          : p[1] == u'x' ? "%llx"
                                         : "%llX",
                          value);
            line.PutNarrow(number);
            break;
        }
        default:
            // Kept as written; a format ending in '%' keeps it too.
            for (const WCHAR* q = start; q <= p; ++q) line.Put(*q);
            // At the end of the format there is no letter to step over. Moving p back cancels the
            // step below, so the loop lands on the NUL and not beyond it.
            if (p[1])
                line.Put(p[1]);
            else
                --p;
            break;
        }
        ++p;
    }
    va_end(arguments);
    line.End();
    // Compares with the line limit, not the buffer: 261 to 263 characters are stored whole and
    // still answer false.
    return line.Length() <= kDebugTraceLine;
}

} // namespace Zqpf
