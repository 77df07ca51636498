/*
 * Condenses the file system data of a list of files into one number by hashing at two levels: a
 * fresh hash per file, whose value is fed to an outer hash.
 */
#include "framework/description/description_stamp.h"

#include "framework/foundation/CMyHash.h"

#include "platform/fileapi.h"

namespace Zqpf {

DWORD ComputeDescriptionStamp(const std::vector<std::u16string>& files)
{
    CMyHash stamp;
    for (const std::u16string& path : files) {
        CMyHash file;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!path.empty() && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
            const size_t slash = path.rfind(u'\\');
            const std::u16string name =
                slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
            file.AddString(name.c_str());
            file.AddDword(data.dwFileAttributes);
            file.AddDword(data.ftLastWriteTime.dwLowDateTime);
            file.AddDword(data.nFileSizeLow);
        }
        // Also runs for an empty path or a file that was not found, whose hash is still at its
        // start value.
        stamp.AddDword(file.GetValue());
    }
    return stamp.GetValue();
}

} // namespace Zqpf
