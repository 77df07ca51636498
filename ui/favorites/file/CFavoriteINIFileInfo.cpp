/*
 * Writes one favourite to an INI file and reads one back through the profile functions. Write
 * refuses values the format would alter, lets WriteAll fill a temporary file whose path m_writing
 * holds meanwhile, and renames that file over the target. Reading takes two calls: CheckHeader
 * compares the driver name and the customisation identity, and Read fills the entry without
 * checking either, so a caller needs CheckHeader first. Names and comments travel as hexadecimal
 * text, settings as plain text.
 */
#include "ui/favorites/file/CFavoriteINIFileInfo.h"

#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/command/CUICmd_Favorite.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/format_buffer.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/ini_document.h"
#include "platform/locale.h"
#include "platform/utf.h"

#include <algorithm>
#include <functional>
#include <list>
#include <vector>

namespace Zqpf {

namespace {

constexpr const char16_t* kHeader = u"Header";
constexpr const char16_t* kComment = u"Sel Comment";
constexpr const char16_t* kKeyword = u"Keyword";

// The first buffer of a list or a value, and the largest: a file the profile functions read
// holds no more characters than it has bytes.
constexpr DWORD kFirstBuffer = 2048;
// The two extra characters leave room for the NULs that end a list.
constexpr size_t kLargestBuffer = kPlvMaxIniFileBytes + 2;

// The blanks the profile functions drop around a value.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

// A value the file gives back as written.
bool IsCarriedUnchanged(const std::u16string& value)
{
    if (value.find_first_of(u"\r\n") != std::u16string::npos) return false;
    return value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()));
}

bool IsHexName(const std::u16string& hex)
{
    // Four digits make one UTF-16 unit, so "0041" passes as one character, while "004" and the
    // empty text are refused.
    if (hex.empty() || hex.size() % 4 != 0) return false;
    return std::all_of(hex.begin(), hex.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

// Reads with `read` (buffer, size) -> characters into a buffer that grows until the answer is
// not cut (`cut` characters below the size mean a cut). False when it never fits.
bool ReadGrowing(const std::function<DWORD(WCHAR*, DWORD)>& read, DWORD cut, std::vector<WCHAR>& out,
                 DWORD& length)
{
    // The profile functions report a cut answer only by its length: size - 1 for a single value,
    // size - 2 for a list. With 2048 characters and a cut of 1, an answer of 2047 gives 2047 + 1 =
    // 2048, which is not below the size, so the read is repeated with 4096. An answer that fits
    // exactly looks the same and costs one more round.
    for (size_t size = kFirstBuffer; size <= kLargestBuffer; size *= 2) {
        out.assign(size, 0);
        length = read(out.data(), static_cast<DWORD>(size));
        if (length + cut < size) return true;
    }
    return false;
}

// The strings of a NUL-separated list ended by an empty one.
std::vector<std::u16string> ListItems(const std::vector<WCHAR>& list, DWORD length)
{
    std::vector<std::u16string> items;
    size_t at = 0;
    // The walk stops at the empty string or at length, whichever comes first, so "A", NUL, "B",
    // NUL, NUL gives the two items "A" and "B".
    while (at < length && list[at] != 0) {
        const size_t end = std::find(list.begin() + static_cast<std::ptrdiff_t>(at),
                                     list.begin() + static_cast<std::ptrdiff_t>(length), WCHAR(0)) -
                           list.begin();
        items.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    return items;
}

bool IsNamed(const std::u16string& section, const char16_t* name)
{
    // The profile functions find sections without regard to case, so a file with "[HEADER]" must
    // be recognised here as well.
    return PlvEqualsNoCase(section, name);
}

} // namespace

// Pairs are appended to out, which is not cleared first. Only the first "=" splits a line, so
// "Keyword=a=b" gives the key "Keyword" and the value "a=b".
void ParseProfileSection(std::u16string_view lines, CProfilePairs& out)
{
    size_t at = 0;
    while (at < lines.size() && lines[at] != 0) {
        size_t end = lines.find(u'\0', at);
        if (end == std::u16string_view::npos) end = lines.size();
        const std::u16string_view line = lines.substr(at, end - at);
        const size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos) return;
        out.emplace_back(WStringToUtf8(line.substr(0, equals)), std::u16string(line.substr(equals + 1)));
        at = end + 1;
    }
}

CFavoriteINIFileInfo::CFavoriteINIFileInfo(const std::u16string* path, IDataMgr* data)
    : m_path(path), m_data(data)
{
}

CFavoriteINIFileInfo::~CFavoriteINIFileInfo() = default;

// The version is stored only when a driver name is found, and is 0 for a printer without a default
// DEVMODE. The name is copied into the result before info, which holds the printer data, goes out
// of scope.
std::u16string CFavoriteINIFileInfo::DriverName(WORD* driverVersion)
{
    if (!m_data) return {};
    CPrinterInfo info(m_data->GetContext(), 2);
    const PRINTER_INFO_2W* printer = info.Update() ? info.GetInfo2() : nullptr;
    if (!printer || !printer->pDriverName) return {};
    if (driverVersion) *driverVersion = printer->pDevMode ? printer->pDevMode->dmDriverVersion : 0;
    return printer->pDriverName;
}

bool CFavoriteINIFileInfo::GetCustomizeID(std::u16string& id)
{
    id.clear();
    IDeviceModelMgr* model = m_data ? m_data->GetDeviceModelMgr() : nullptr;
    if (!model || !model->IsCustomizeLoaded()) return false;
    std::string product;
    if (SUCCEEDED(m_data->GetGlobalAttributeString("*PDCTID:", product))) {
        id = Utf8ToWString(product);
        return true;
    }
    return GetPrinterID(m_data->GetContext(), &id);
}

// While Write runs, m_writing names the temporary file and takes precedence over the target.
// Outside Write the value goes straight to *m_path, so m_path must not be null then.
bool CFavoriteINIFileInfo::WriteValue(const char16_t* section, const char16_t* key,
                                      const std::u16string& value)
{
    const std::u16string& file = m_writing.empty() ? *m_path : m_writing;
    return WritePrivateProfileStringW(section, key, value.c_str(), file.c_str()) != FALSE;
}

bool CFavoriteINIFileInfo::WriteComment(const std::u16string& comment)
{
    if (!m_path) return false;
    size_t from = 0;
    // Runs at least once, so an empty comment still writes String1. A comment of "a", CR LF, "b"
    // becomes String1=0061 and String2=0062, and a trailing CR LF adds one last empty line, which
    // lets Read join the lines back to the same text.
    for (int line = 1;; ++line) {
        const size_t end = comment.find(u"\r\n", from);
        const std::u16string text =
            comment.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from);
        WCHAR key[128] = {};
        if (FAILED(FormatToBuffer(key, 128, "String%d", line)) ||
            !WriteValue(kComment, key, WStringToHex(text)))
            return false;
        if (end == std::u16string::npos) return true;
        from = end + 2;
    }
}

// Stops at the first failed value and may leave a partly filled file behind. That does no harm to
// the target, because Write calls it on the temporary file and deletes that on false.
bool CFavoriteINIFileInfo::WriteAll(const CFavoriteEntry& entry)
{
    WORD version = 0;
    const std::u16string driver = DriverName(&version);
    if (driver.empty()) return false;
    WCHAR number[48] = {};
    if (!WriteValue(kHeader, u"Model Name", driver)) return false;
    if (FAILED(FormatToBuffer(number, 48, "%d", static_cast<int>(version))) ||
        !WriteValue(kHeader, u"DRVVersion", number))
        return false;
    if (FAILED(FormatToBuffer(number, 48, "%d", static_cast<int>(GetUserDefaultLangID()))) ||
        !WriteValue(kHeader, u"Lang", number))
        return false;
    std::u16string id;
    if (GetCustomizeID(id)) (void)WriteValue(kHeader, u"CustomizeID", id);
    if (!WriteValue(kHeader, u"Sel Name", WStringToHex(entry.name))) return false;
    if (!WriteComment(entry.comment)) return false;
    for (const auto& [feature, value] : entry.settings)
        if (!WriteValue(Utf8ToWString(feature).c_str(), kKeyword, value)) return false;
    return true;
}

bool CFavoriteINIFileInfo::Write(const CFavoriteEntry& entry)
{
    m_unwritable.clear();
    // The loop runs over all settings before giving up, so that the caller can name every value
    // that stands in the way and not just the first.
    for (const auto& [feature, value] : entry.settings)
        if (!IsCarriedUnchanged(value)) m_unwritable.push_back(feature);
    if (!m_unwritable.empty() || !m_path || m_path->empty()) return false;

    // The new file beside the target, UTF-16LE from its mark on.
    WCHAR full[MAX_PATH] = {};
    LPWSTR name = nullptr;
    const DWORD length = GetFullPathNameW(m_path->c_str(), MAX_PATH, full, &name);
    // A length of MAX_PATH or more means the full path did not fit and the buffer is unusable. A
    // null name means the path ends in a folder and has no file part to replace.
    if (length == 0 || length >= MAX_PATH || !name) return false;
    const std::u16string folder(full, static_cast<size_t>(name - full));
    WCHAR temporary[MAX_PATH] = {};
    // The temporary file lies in the target's own folder, so the later rename stays on one volume;
    // MoveFileExW without the copy flag cannot move a file to another one.
    const HANDLE file = PlvCreateTempFileW(folder.c_str(), u"fav", temporary);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The mark has to be in the file before the first profile call. WritePrivateProfileStringW
    // keeps UTF-16 in a file that starts with it, but would write a new or unmarked file in the
    // ANSI code page and lose characters.
    const BYTE mark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    const bool marked = WriteFile(file, mark, 2, &written, nullptr) && written == 2;
    // The handle is closed before WriteAll, since the profile functions open the file by its path
    // themselves.
    CloseHandle(file);
    m_writing = temporary;
    bool done = marked && WriteAll(entry);
    m_writing.clear();
    if (done) done = MoveFileExW(temporary, full, MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!done) (void)DeleteFileW(temporary);
    return done;
}

bool CFavoriteINIFileInfo::ReadWhole(const char16_t* section, const char16_t* key, std::u16string& value)
{
    if (!m_path) return false;
    std::vector<WCHAR> buffer;
    DWORD length = 0;
    // An empty value and a missing key both come back with length 0, so only the last error tells
    // them apart. It is cleared first because an error left by an earlier call would make a good
    // read look failed.
    SetLastError(ERROR_SUCCESS);
    if (!ReadGrowing(
            [&](WCHAR* out, DWORD size) {
                return GetPrivateProfileStringW(section, key, nullptr, out, size, m_path->c_str());
            },
            1, buffer, length))
        return false;
    if (GetLastError() != ERROR_SUCCESS) return false;
    value.assign(buffer.data(), length);
    return true;
}

bool CFavoriteINIFileInfo::CheckHeader()
{
    std::u16string fileId;
    // A missing identity counts as an empty one, which is what a file from a model without
    // customisation data has.
    if (!ReadWhole(kHeader, u"CustomizeID", fileId)) fileId.clear();
    std::u16string id;
    IDeviceModelMgr* model = m_data ? m_data->GetDeviceModelMgr() : nullptr;
    if (model && model->IsCustomizeLoaded()) {
        // A customised model needs an identity of its own that equals the file's. Without
        // customisation the file must have none, so files do not pass between the two kinds of
        // model.
        if (!GetCustomizeID(id) || id.empty() || id != fileId) return false;
    } else if (!fileId.empty()) {
        return false;
    }
    const std::u16string driver = DriverName(nullptr);
    if (driver.empty()) return false;
    std::u16string modelName;
    return ReadWhole(kHeader, u"Model Name", modelName) && !modelName.empty() && modelName == driver;
}

unsigned CFavoriteINIFileInfo::NameLimit()
{
    std::list<std::string> values;
    if (!m_data || FAILED(m_data->GetFeatureAttributeString("FavoriteNameEdit", "*MaxLength:", values)) ||
        values.empty())
        return kDefaultNameLimit;
    const DWORD limit = StringToULong(values.front());
    // The result lies between 1 and 63: a limit of 20 is kept, while 0 and 100 both become 63.
    return limit == 0 || limit > kDefaultNameLimit ? kDefaultNameLimit : static_cast<unsigned>(limit);
}

bool CFavoriteINIFileInfo::Read(CFavoriteEntry& entry)
{
    m_leftOut.clear();
    if (!m_path) return false;
    std::u16string hex;
    if (!ReadWhole(kHeader, u"Sel Name", hex) || !IsHexName(hex)) return false;
    std::u16string name = HexToWString(hex);
    // A NUL ends a name, as it ends the name's text everywhere else.
    name.resize(std::u16string_view(name.c_str()).size());
    // The name as long as the name box lets it be, and never longer than the store keeps.
    const unsigned limit = NameLimit();
    // The limit counts characters on a PJL UTF-8 model and bytes of the device code page on
    // others, where a double-byte character uses two. The character cut to 63 that follows applies
    // in either case, also without a data manager.
    if (m_data && IsPJLUTF8Model(m_data))
        (void)TruncateString(name, static_cast<int>(limit), true);
    else if (m_data)
        (void)TruncateToByteLength(name, GetDeviceCodePage(m_data->GetDeviceModelMgr()), limit);
    (void)TruncateString(name, static_cast<int>(kDefaultNameLimit), true);
    // Tested after the cuts, because a name that starts with a NUL passes IsHexName and becomes
    // empty only here.
    if (name.empty()) return false;
    entry.initialName = name;
    entry.name = name;
    entry.comment.clear();
    entry.settings.clear();

    std::vector<WCHAR> list;
    DWORD length = 0;
    if (!ReadGrowing([&](WCHAR* out,
                         DWORD size) { return GetPrivateProfileSectionNamesW(out, size, m_path->c_str()); },
                     2, list, length))
        return false;
    const std::vector<std::u16string> sections = ListItems(list, length);
    if (sections.empty()) return false;

    CUICmd_Favorite command(m_data);
    const CFeatureList& features = command.GetFeatureList();
    for (const std::u16string& section : sections) {
        if (IsNamed(section, kHeader)) continue;
        std::vector<WCHAR> lines;
        DWORD size = 0;
        if (!ReadGrowing(
                [&](WCHAR* out, DWORD room) {
                    return GetPrivateProfileSectionW(section.c_str(), out, room, m_path->c_str());
                },
                2, lines, size))
            return false;
        CProfilePairs pairs;
        ParseProfileSection(std::u16string_view(lines.data(), size), pairs);
        // An empty section, or one of lines without "=", names no value.
        if (pairs.empty()) continue;
        if (IsNamed(section, kComment)) {
            std::u16string comment;
            for (size_t i = 0; i < pairs.size(); ++i) {
                if (i > 0) comment += u"\r\n";
                // The lines are joined in file order; the numbers in their keys are not looked at.
                comment += HexToWString(pairs[i].second);
            }
            entry.comment = comment;
            continue;
        }
        const std::string feature = WStringToUtf8(section);
        // The match is exact, with case, unlike the test for the two fixed sections. This check
        // also keeps sections foreign to the feature list out of the entry's settings.
        if (std::find(features.begin(), features.end(), feature) == features.end()) {
            m_leftOut.push_back(section);
            continue;
        }
        // Takes the section's first line whatever its key is; further lines are ignored.
        entry.settings[feature] = pairs.front().second;
    }
    return true;
}

bool CFavoriteFromFile::GetValue(const std::string& feature, std::u16string& value)
{
    value.clear();
    if (!m_entry) return false;
    const auto found = m_entry->settings.find(feature);
    if (found == m_entry->settings.end()) return false;
    value = found->second;
    return true;
}

// Erases from the entry the object was made over, so the value is gone for the owner of that entry
// too.
void CFavoriteFromFile::RemoveValue(const std::string& feature)
{
    if (m_entry) m_entry->settings.erase(feature);
}

CFavoriteFromFile::~CFavoriteFromFile() = default;

} // namespace Zqpf
