/*
 * Each query function loads a local record object, reads it through the typed accessor and returns
 * copies, because the record's pointers die with that object when the function ends. The extension
 * test works on text alone and makes no spooler call.
 */
#include "framework/foundation/CDriverInfo.h"

#include "framework/foundation/spool_record.h"

namespace Zqpf {

CDriverInfo::~CDriverInfo() = default;

void CDriverInfo::Load(HANDLE printer, DWORD level)
{
    // Dropping the old record first means that a fetch that throws cannot leave it behind under
    // the new level.
    m_buffer.reset();
    m_level = level;
    m_buffer = detail::FetchSpoolRecord([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetPrinterDriverW(printer, nullptr, level, buffer, size, needed);
    });
}

DRIVER_INFO_1W* CDriverInfo1::GetInfo() const
{
    return GetLevel() == 1 ? reinterpret_cast<DRIVER_INFO_1W*>(GetBuffer()) : nullptr;
}

DRIVER_INFO_3W* CDriverInfo3::GetInfo() const
{
    return GetLevel() == 3 ? reinterpret_cast<DRIVER_INFO_3W*>(GetBuffer()) : nullptr;
}

std::u16string GetDriverName(HANDLE printer)
{
    CDriverInfo1 info;
    info.Load(printer, 1);
    const DRIVER_INFO_1W* record = info.GetInfo();
    if (!record || !record->pName) return {};
    return record->pName;
}

std::u16string GetDependentFileByExt(HANDLE printer, std::u16string_view extension)
{
    CDriverInfo3 info;
    info.Load(printer, 3);
    const DRIVER_INFO_3W* record = info.GetInfo();
    if (!record) return {};
    std::u16string found;
    ForEachMultiSzEntry(record->pDependentFiles, [&](std::u16string_view entry) {
        if (!HasFileExtension(entry, extension)) return false;
        // The entry is a view into the record's buffer, so it is copied; returning true then ends
        // the walk at the first match.
        found = entry;
        return true;
    });
    return found;
}

std::vector<std::u16string> GetDependentFilesByExt(HANDLE printer, std::u16string_view extension)
{
    CDriverInfo3 info;
    info.Load(printer, 3);
    const DRIVER_INFO_3W* record = info.GetInfo();
    std::vector<std::u16string> found;
    if (!record) return found;
    ForEachMultiSzEntry(record->pDependentFiles, [&](std::u16string_view entry) {
        if (HasFileExtension(entry, extension)) found.emplace_back(entry);
        // Returning false keeps the walk going to the end of the list, so later matches are
        // collected too.
        return false;
    });
    return found;
}

bool HasFileExtension(std::u16string_view fileName, std::u16string_view extension)
{
    const size_t dot = fileName.rfind(u'.');
    if (dot == std::u16string_view::npos) return false;
    // The tail keeps its dot, so u"cfg" (3 characters) can never match ".cfg" (4). Equal sizes
    // also keep extension[i] in range below.
    const std::u16string_view tail = fileName.substr(dot);
    if (tail.size() != extension.size()) return false;
    auto fold = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    for (size_t i = 0; i < tail.size(); ++i)
        if (fold(tail[i]) != fold(extension[i])) return false;
    return true;
}

} // namespace Zqpf
