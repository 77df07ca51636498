// CPlvIniDocument over arbitrary bytes: every INI file the profile functions read (the driver's
// configuration file, document settings, favourites, the monitor's data files) is outside input.
// The first byte picks the ANSI code page; the rest is the file. Besides reading every listing,
// the target checks that reading keeps every byte and that each edit reads back as written.

#include "fuzz/fuzz_support.h"
#include "platform/ini_document.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxNamesTried = 8;

// Names that survive being written in any of the code pages below: printable ASCII.
bool IsPlainAscii(const std::u16string& s)
{
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; });
}

std::u16string Trimmed(std::u16string s)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    while (!s.empty() && blank(s.front())) s.erase(s.begin());
    return s;
}

using plvfuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static constexpr UINT kCodePages[] = {1252, 932, 65001, 936};
    const UINT cp = kCodePages[data[0] % 4];
    const std::vector<BYTE> bytes(data + 1, data + size);
    const CPlvIniDocument doc(bytes, cp);

    // Reading keeps every byte (a UTF-16 file drops only an odd last byte).
    if (doc.GetEncoding() == CPlvIniDocument::Encoding::Utf16Le && bytes.size() % 2 != 0) {
        Check(doc.Bytes().size() + 1 == bytes.size() &&
              std::equal(doc.Bytes().begin(), doc.Bytes().end(), bytes.begin()));
    } else {
        Check(doc.Bytes() == bytes);
    }

    const std::vector<std::u16string> sections = doc.SectionNames();
    for (size_t i = 0; i < sections.size() && i < kMaxNamesTried; ++i) {
        const std::u16string& s = sections[i];
        Check(!s.empty() && s.find(u'\0') == std::u16string::npos);
        const auto keys = doc.KeyNames(s);
        const auto lines = doc.SectionLines(s);
        Check(keys.has_value() && lines.has_value() && lines->size() >= keys->size());
        for (size_t k = 0; k < keys->size() && k < kMaxNamesTried; ++k)
            Check(doc.FindValue(s, (*keys)[k]).has_value());
    }

    // Edits on names taken from the file where it has plain ones, else on new names.
    std::u16string section = u"Fuzz";
    for (const auto& s : sections)
        if (IsPlainAscii(s)) {
            section = s;
            break;
        }
    std::u16string key = u"Key";
    if (const auto keys = doc.KeyNames(section)) {
        for (const auto& k : *keys)
            if (IsPlainAscii(k)) {
                key = k;
                break;
            }
    }
    const std::u16string value = u"  fuzz value ";

    CPlvIniDocument set(doc.Bytes(), cp);
    Check(set.SetValue(section, key, value));
    Check(CPlvIniDocument(set.Bytes(), cp).FindValue(section, key) == Trimmed(value));

    CPlvIniDocument deletedKey(doc.Bytes(), cp);
    Check(deletedKey.DeleteKey(section, key));
    Check(!CPlvIniDocument(deletedKey.Bytes(), cp).FindValue(section, key).has_value());

    CPlvIniDocument deletedSection(doc.Bytes(), cp);
    Check(deletedSection.DeleteSection(section));
    Check(!CPlvIniDocument(deletedSection.Bytes(), cp).SectionLines(section).has_value());

    const std::vector<std::u16string> newLines = {u"a=1", u"b"};
    CPlvIniDocument replaced(doc.Bytes(), cp);
    Check(replaced.ReplaceSection(section, newLines));
    Check(CPlvIniDocument(replaced.Bytes(), cp).SectionLines(section) == std::optional(newLines));

    // Texts with line breaks are refused and change nothing.
    CPlvIniDocument refused(doc.Bytes(), cp);
    Check(!refused.SetValue(section, key, u"x\r\n[Injected]") && !refused.IsChanged());
    return 0;
}
