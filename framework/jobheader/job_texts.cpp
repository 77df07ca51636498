#include "framework/jobheader/job_texts.h"

#include "framework/foundation/strings.h"
#include "framework/model/IDeviceModelMgr.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <climits>
#include <list>
#include <vector>

namespace Zqpf {

namespace {

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsUtf8Continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

bool ConvertToCodePage(std::u16string_view text, UINT codePage, std::string& out, bool* usedDefault)
{
    out.clear();
    if (usedDefault) *usedDefault = false;
    const auto nul = text.find(u'\0');
    if (nul != std::u16string_view::npos) text = text.substr(0, nul);
    if (text.empty()) return true;
    if (text.size() > INT_MAX) return false;
    const int n = static_cast<int>(text.size());
    // UTF-8 holds every character, and the system refuses a default-character report for it.
    const bool utf8 = codePage == CP_UTF8;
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
    out = std::move(bytes);
    if (usedDefault) *usedDefault = defaulted != FALSE;
    return true;
}

bool CutToUnits(std::u16string& text, size_t maxUnits)
{
    if (text.size() <= maxUnits) return false;
    size_t keep = maxUnits;
    if (keep > 0 && IsHighSurrogate(text[keep - 1])) --keep; // its low half is cut
    text.resize(keep);
    return true;
}

bool CutToBytes(std::string& text, size_t maxBytes, UINT codePage)
{
    if (text.size() <= maxBytes) return false;
    size_t keep = 0;
    if (codePage == CP_UTF8) {
        keep = maxBytes;
        while (keep > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[keep]))) --keep;
    } else {
        // Walk by characters from the start: only the walk knows which bytes are trail bytes.
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t width =
                IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
            if (pos + width > maxBytes) break;
            pos += width;
        }
        keep = pos;
    }
    text.resize(keep);
    return true;
}

bool IsBlankWide(std::u16string_view text)
{
    for (const char16_t c : text)
        if (c != u' ' && c != u'\u3000') return false;
    return true;
}

void RemoveApplicationPrefix(IDeviceModelMgr* model, std::u16string& documentName)
{
    if (!model) return;
    std::string remove;
    if (model->GetOptionString("RemoveAppNamefromDocName", remove) != S_OK || remove != "On") return;
    std::vector<std::string> options;
    if (model->GetOptionNames("ExePrefixInfo", options, 0) != S_OK) return;
    for (const std::string& option : options) {
        std::list<std::string> descriptions;
        if (model->GetOptionAttributeString("ExePrefixInfo", option, "*Description:", descriptions) != S_OK ||
            descriptions.empty())
            continue;
        const std::u16string prefix = Utf8ToWString(descriptions.front());
        if (documentName.compare(0, prefix.size(), prefix) == 0) {
            documentName.erase(0, prefix.size());
            return;
        }
    }
}

} // namespace Zqpf
