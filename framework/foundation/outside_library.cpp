/*
 * Locates the module that holds this code and decides which library names and paths are
 * acceptable. PathBesidePlugIn joins both halves: it checks the name, then appends it to
 * PlugInFolder, which cuts the file name off GetPlugInModulePath's result. A failure along the way
 * comes out as an empty string, so callers test for that before loading.
 */
#include "framework/foundation/outside_library.h"

#include <vector>

namespace Zqpf {

namespace {

// An address inside this module, for asking the loader which module that is.
void ModuleAnchor() {}

} // namespace

bool GetPlugInModulePath(std::u16string& path)
{
    HMODULE self = nullptr;
    // The first flag makes the loader read the argument as an address instead of a name; the
    // second takes no reference, so self must not be freed.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleAnchor), &self))
        return false;
    std::vector<WCHAR> buffer(kMaxModulePath);
    const DWORD n = GetModuleFileNameW(self, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A path that does not fit is cut and reported with the full buffer size, so n == 260 means
    // truncation and 259 is the longest accepted.
    if (n == 0 || n >= buffer.size()) return false;
    path.assign(buffer.data(), n);
    return true;
}

bool IsBareLibraryName(std::u16string_view name)
{
    if (name.empty() || name.find(u"..") != std::u16string_view::npos) return false;
    return name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

bool IsFullyQualifiedPath(std::u16string_view path)
{
    if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') {
        const char16_t drive = path[0];
        return (drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z');
    }
    // The tests on the third character refuse device paths such as "\\?\C:\x.dll", which also
    // begin with two backslashes.
    return path.size() > 2 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'\\' && path[2] != u'?' &&
           path[2] != u'.';
}

std::u16string PathBesidePlugIn(std::u16string_view name)
{
    if (!IsBareLibraryName(name)) return {};
    std::u16string path = PlugInFolder();
    if (path.empty()) return {};
    path += name;
    if (path.size() > kMaxModulePath - 1) return {};
    return path;
}

std::u16string PlugInFolder()
{
    std::u16string path;
    if (!GetPlugInModulePath(path)) return {};
    const size_t slash = path.find_last_of(u'\\');
    if (slash == std::u16string::npos) return {};
    // The backslash is kept so that a name can be appended directly.
    path.resize(slash + 1);
    return path;
}

std::string BoundedText(const char* buffer, size_t capacity)
{
    if (!buffer) return {};
    // The capacity is tested before the unit is read, so a buffer without a NUL is never read past
    // its end.
    size_t n = 0;
    while (n < capacity && buffer[n] != '\0') ++n;
    return std::string(buffer, n);
}

std::u16string BoundedText(const char16_t* buffer, size_t capacity)
{
    if (!buffer) return {};
    size_t n = 0;
    while (n < capacity && buffer[n] != u'\0') ++n;
    return std::u16string(buffer, n);
}

} // namespace Zqpf
