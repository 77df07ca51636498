/*
 * Picks the description files out of a driver's dependent files and composes the path of the cache
 * file. The file list and its folder are fixed at construction, while the cache name is asked from
 * the driver again on each call, so a driver changed in between can alter the name but not the
 * list.
 */
#include "framework/foundation/CDxdFileInfo.h"

#include "framework/foundation/CDriverInfo.h"

#include "platform/fileapi.h"

#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace Zqpf {

namespace {

constexpr std::u16string_view kFallbackFolder = u"C:\\temp\\";
constexpr DWORD kTempPathChars = 8192;

} // namespace

CDxdFileInfo::CDxdFileInfo(HANDLE printer) : m_printer(printer)
{
    try {
        CDriverInfo3 info;
        info.Load(printer, 3);
        const DRIVER_INFO_3W* record = info.GetInfo();
        if (record && record->pDependentFiles) {
            // Compiled and text descriptions come first, in their own order; then the ".dxdt"
            // and ".dxds" files.
            const std::initializer_list<std::u16string_view> passes[] = {
                {u".dxdb", u".dxd"}, {u".dxdt"}, {u".dxds"}};
            // The whole list is walked once per pass, which sorts by kind and keeps the driver's
            // order within a kind: a.dxdt, b.dxd, c.dxds, d.dxdb becomes b.dxd, d.dxdb, a.dxdt,
            // c.dxds.
            for (const auto& extensions : passes) {
                ForEachMultiSzEntry(record->pDependentFiles, [&](std::u16string_view entry) {
                    for (std::u16string_view extension : extensions)
                        if (HasFileExtension(entry, extension)) {
                            // Copied, because the entry points into the buffer of `info`, which is
                            // freed when the try block ends.
                            m_files.emplace_back(entry);
                            break;
                        }
                    return false;
                });
            }
        }
        if (!m_files.empty()) {
            const size_t slash = m_files.front().rfind(u'\\');
            // The backslash is kept, so a file name can be appended directly.
            if (slash != std::u16string::npos) m_folder = m_files.front().substr(0, slash + 1);
        }
    } catch (...) {
        throw std::invalid_argument("CDxdFileInfo");
    }
}

CDxdFileInfo::~CDxdFileInfo() = default;

UINT32 CDxdFileInfo::GetCount() const
{
    return static_cast<UINT32>(m_files.size());
}

std::u16string CDxdFileInfo::GetFileName(INT32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_files.size()) return {};
    return m_files[static_cast<size_t>(index)];
}

INT32 CDxdFileInfo::GetKind() const
{
    return 2;
}

std::u16string CDxdFileInfo::GetCacheFilePath(INT32 place) const
{
    std::u16string folder(kFallbackFolder);
    if (place == 0) {
        folder = m_folder;
    } else if (place == 1) {
        std::u16string buffer(kTempPathChars, u'\0');
        const DWORD length = GetTempPathW(kTempPathChars, buffer.data());
        // When the buffer is too small, GetTempPathW returns the size it needs instead of writing
        // the path; such an answer is at least 8192 and leaves the fallback folder in place.
        if (length < kTempPathChars) folder.assign(buffer.c_str());
    }
    return folder + getCacheFileName();
}

std::u16string CDxdFileInfo::getCacheFileName() const
{
    try {
        CDriverInfo3 info;
        info.Load(m_printer, 3);
        std::u16string name;
        if (const DRIVER_INFO_3W* record = info.GetInfo()) {
            ForEachMultiSzEntry(record->pDependentFiles, [&](std::u16string_view entry) {
                const size_t slash = entry.rfind(u'\\');
                // The backslash is tested first, since its position is needed to cut off the
                // folder.
                if (slash == std::u16string_view::npos || !HasFileExtension(entry, u".dxdc")) return false;
                name = entry.substr(slash + 1);
                return true;
            });
        }
        // Reached both when the record cannot be read and when no entry qualifies; the driver name
        // takes a further query at level 1.
        if (name.empty()) name = GetDriverName(m_printer) + u".dxdc";
        return name;
    } catch (...) {
        throw std::invalid_argument("getCacheFileName");
    }
}

} // namespace Zqpf
