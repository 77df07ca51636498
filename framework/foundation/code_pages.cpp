// Code-page conversions of the framework, over the platform's MultiByteToWideChar and
// WideCharToMultiByte.
#include "framework/foundation/strings.h"

#include "platform/codepage.h"

#include <climits>
#include <vector>

namespace Zqpf {

namespace {

// Gives counted text the end that a C string would have: five characters "ab", NUL, "cd" become
// "ab". The result is a view into the caller's text, not a copy.
template <typename Char>
std::basic_string_view<Char> UpToNul(std::basic_string_view<Char> text)
{
    const auto nul = text.find(Char(0));
    return nul == std::basic_string_view<Char>::npos ? text : text.substr(0, nul);
}

} // namespace

// Converts in two passes: the first call has no output buffer and only returns the size, the
// second fills a string of that size. Empty input and a failed conversion both give an empty
// string, so a caller cannot tell them apart.
std::u16string ToWString(std::string_view text, UINT codePage)
{
    text = UpToNul(text);
    // The platform calls take an int length and treat 0 as an error, so both cases end here.
    if (text.empty() || text.size() > INT_MAX) return {};
    const int n = static_cast<int>(text.size());
    // With an explicit length the count includes no terminator.
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), n, nullptr, 0);
    if (needed <= 0) return {};
    std::u16string out(static_cast<size_t>(needed), u'\0');
    const int written = MultiByteToWideChar(codePage, 0, text.data(), n, out.data(), needed);
    if (written <= 0) return {};
    out.resize(static_cast<size_t>(written));
    return out;
}

std::string ToNarrowString(std::u16string_view text, UINT codePage)
{
    text = UpToNul(text);
    if (text.empty() || text.size() > INT_MAX) return {};
    const int n = static_cast<int>(text.size());
    // The two null arguments select the system's default replacement character and give no notice
    // when it is used. CP_UTF8 requires both to be null.
    const int needed = WideCharToMultiByte(codePage, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<size_t>(needed), '\0');
    const int written = WideCharToMultiByte(codePage, 0, text.data(), n, out.data(), needed, nullptr, nullptr);
    if (written <= 0) return {};
    out.resize(static_cast<size_t>(written));
    return out;
}

std::u16string Utf8ToWString(std::string_view text) { return ToWString(text, CP_UTF8); }
std::string WStringToUtf8(std::u16string_view text) { return ToNarrowString(text, CP_UTF8); }
std::u16string AnsiToWString(std::string_view text) { return ToWString(text, CP_ACP); }
std::string WStringToAnsi(std::u16string_view text) { return ToNarrowString(text, CP_ACP); }
// Goes through UTF-16; a character that the ANSI code page lacks does not survive.
std::string Utf8ToAnsi(std::string_view text) { return WStringToAnsi(Utf8ToWString(text)); }
std::string AnsiToUtf8(std::string_view text) { return WStringToUtf8(AnsiToWString(text)); }

// Returns the count with the terminator, so "ab" gives 3, and the caller frees the buffer with
// delete[]. On failure the answer is 0 and `*out`, when given, is null.
int AllocWideString(const char* text, WCHAR** out, UINT codePage)
{
    if (!out) return 0;
    *out = nullptr;
    if (!text) return 0;
    // Length -1 makes the platform read up to the NUL and convert it too, so the buffer ends up
    // terminated.
    const int needed = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (needed <= 0) return 0;
    auto* buffer = new WCHAR[static_cast<size_t>(needed)];
    const int written = MultiByteToWideChar(codePage, 0, text, -1, buffer, needed);
    if (written <= 0) {
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    return written;
}

} // namespace Zqpf
