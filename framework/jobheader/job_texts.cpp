/*
 * Converts UTF-16 text to a code page in two passes, one to measure and one to write, and can
 * report whether a character had to be replaced by the default one.
 */
#include "framework/jobheader/job_texts.h"

#include "platform/codepage.h"

#include <climits>

namespace Zqpf {

bool ConvertToCodePage(std::u16string_view text, UINT codePage, std::string& out, bool* usedDefault)
{
    out.clear();
    if (usedDefault) *usedDefault = false;
    const auto nul = text.find(u'\0');
    if (nul != std::u16string_view::npos) text = text.substr(0, nul);
    // The system call fails on a length of 0, so an empty text is answered here, as a success.
    if (text.empty()) return true;
    if (text.size() > INT_MAX) return false;
    const int n = static_cast<int>(text.size());
    // UTF-8 holds every character, and the system refuses a default-character report for it.
    const bool utf8 = codePage == CP_UTF8;
    // Without this flag a character missing from the code page could turn into a similar one
    // unreported. For UTF-8 the system call rejects the flag.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* report = utf8 ? nullptr : &defaulted;
    const int needed = WideCharToMultiByte(codePage, flags, text.data(), n, nullptr, 0, nullptr, report);
    if (needed <= 0) return false;
    std::string bytes(static_cast<size_t>(needed), '\0');
    const int written =
        WideCharToMultiByte(codePage, flags, text.data(), n, bytes.data(), needed, nullptr, report);
    if (written <= 0) return false;
    bytes.resize(static_cast<size_t>(written));
    // Set only once both passes have succeeded, so after a failure out is empty and never holds
    // part of a text.
    out = std::move(bytes);
    if (usedDefault) *usedDefault = defaulted != FALSE;
    return true;
}

} // namespace Zqpf
