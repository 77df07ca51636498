/*
 * Decides whether the document settings store may open a path, in two stages. A pure text check
 * compares the path with a given folder and the permitted name shape. Only when that passes does
 * the second function look for a registry record under the printer's driver key, so a rejected
 * path never causes a registry read.
 */
#include "framework/settings/document_file.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"

#include "platform/fileapi.h"

#include <array>

namespace Zqpf {

namespace {

// The prefixes with which the driver's creators name their files.
constexpr std::array<std::u16string_view, 2> kPrefixes = {u"zq", u"ddm"};
constexpr std::u16string_view kExtension = u".tmp";
constexpr size_t kMaxNumberDigits = 4;

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsHexDigit(char16_t c)
{
    c = Lower(c);
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

} // namespace

bool IsDocumentFileName(std::u16string_view path, std::u16string_view tempFolder)
{
    // The folder must end in a backslash, otherwise a sibling folder whose name merely starts the
    // same would match. The path must also be longer than the folder, so the name is never empty.
    if (tempFolder.empty() || tempFolder.back() != u'\\' || path.size() <= tempFolder.size()) return false;
    if (!EqualsIgnoringCase(path.substr(0, tempFolder.size()), tempFolder)) return false;
    if (path.find(u'/') != std::u16string_view::npos) return false;
    const std::u16string_view name = path.substr(tempFolder.size());
    for (std::u16string_view prefix : kPrefixes) {
        // Strictly longer leaves room for at least one digit, and keeps prefix and extension from
        // overlapping: "zq.tmp" is skipped, "zq1.tmp" goes on.
        if (name.size() <= prefix.size() + kExtension.size()) continue;
        if (!EqualsIgnoringCase(name.substr(0, prefix.size()), prefix)) continue;
        if (!EqualsIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension)) continue;
        const std::u16string_view number =
            name.substr(prefix.size(), name.size() - prefix.size() - kExtension.size());
        if (number.empty() || number.size() > kMaxNumberDigits) continue;
        bool digits = true;
        for (char16_t c : number) digits = digits && IsHexDigit(c);
        if (digits) return true;
    }
    return false;
}

bool IsDriverDocumentFile(HANDLE printer, std::u16string_view path)
{
    std::array<WCHAR, MAX_PATH + 1> folder{};
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    // When the buffer is too small, GetTempPathW returns the needed size and the folder text is
    // unusable.
    if (length == 0 || length >= folder.size()) return false;
    if (!IsDocumentFileName(path, std::u16string_view(folder.data(), length))) return false;
    const CCurrentUserRegAccess records(GetDriverRegistryPath(printer) + u"\\" + kDocumentFileRecordKey);
    DWORD size = 0;
    return records.GetBinary(std::u16string(path), nullptr, &size);
}

} // namespace Zqpf
