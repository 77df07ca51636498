#include "platform/confined_file.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Splits a confined path into its components; false when it is not one.
bool SplitConfined(std::string_view path, std::vector<std::string>& components)
{
    components.clear();
    if (path.empty()) return false;
    size_t pos = 0;
    while (true) {
        const size_t next = path.find_first_of("/\\", pos);
        const std::string_view part =
            path.substr(pos, next == std::string_view::npos ? path.npos : next - pos);
        if (part.empty() || part == "." || part == ".." || part.find(':') != part.npos ||
            part.find('\0') != part.npos) {
            return false;
        }
        components.emplace_back(part);
        if (next == std::string_view::npos) return true;
        pos = next + 1;
    }
}

// Owns one descriptor.
class CFd
{
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    ~CFd() { reset(); }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A link where a folder or file was expected shows as ELOOP (O_NOFOLLOW on the last
// component) or ENOTDIR (O_DIRECTORY on something else), a folder in the file's place as EISDIR
// and a pipe without reader as ENXIO: all refusals, not absences.
DWORD ErrorOfOpen(int err)
{
    if (err == ELOOP || err == ENOTDIR || err == EISDIR || err == ENXIO) return ERROR_ACCESS_DENIED;
    return Win32ErrorFromErrno(err);
}

// Opens the folder that holds the last component, walking from the root without following
// links; creates missing folders when asked. -1 with *error set on failure.
int OpenParentFolder(const std::vector<std::string>& components, bool create, DWORD* error)
{
    const std::string root = PlvMachineRoot();
    if (root.empty() || root[0] != '/') {
        *error = ERROR_PATH_NOT_FOUND;
        return -1;
    }
    CFd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        *error = ErrorOfOpen(errno);
        return -1;
    }
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const char* name = components[i].c_str();
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(folder.get(), name, flags);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(folder.get(), name, 0700) != 0 && errno != EEXIST) {
                *error = Win32ErrorFromErrno(errno);
                return -1;
            }
            next = ::openat(folder.get(), name, flags);
        }
        if (next < 0) {
            *error = ErrorOfOpen(errno);
            return -1;
        }
        folder.reset(next);
    }
    return folder.release();
}

} // namespace

bool PlvIsConfinedPath(std::string_view path)
{
    std::vector<std::string> components;
    return SplitConfined(path, components);
}

FILE* PlvOpenConfinedFile(std::string_view path, EPlvConfinedOpen mode, ULONGLONG* length)
{
    std::vector<std::string> components;
    if (!SplitConfined(path, components)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    DWORD error = ERROR_SUCCESS;
    CFd folder(OpenParentFolder(components, true, &error));
    if (folder.get() < 0) {
        SetLastError(error);
        return nullptr;
    }
    // O_NONBLOCK keeps a pipe planted in the file's place from blocking the open; it is refused
    // below like every other file that is not regular.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (mode == EPlvConfinedOpen::kAppend) flags |= O_APPEND;
    CFd file(::openat(folder.get(), components.back().c_str(), flags, 0600));
    if (file.get() < 0) {
        SetLastError(ErrorOfOpen(errno));
        return nullptr;
    }
    struct stat st;
    if (::fstat(file.get(), &st) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Emptied only once it is known to be the regular file of this name.
    if (mode == EPlvConfinedOpen::kTruncate) {
        if (::ftruncate(file.get(), 0) != 0) {
            SetLastError(Win32ErrorFromErrno(errno));
            return nullptr;
        }
        st.st_size = 0;
    }
    const int fileFlags = ::fcntl(file.get(), F_GETFL);
    if (fileFlags < 0 || ::fcntl(file.get(), F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return nullptr;
    }
    FILE* stream = ::fdopen(file.get(), mode == EPlvConfinedOpen::kAppend ? "ab" : "wb");
    if (!stream) {
        SetLastError(Win32ErrorFromErrno(errno));
        return nullptr;
    }
    file.release();
    if (length) *length = static_cast<ULONGLONG>(st.st_size);
    return stream;
}

DWORD PlvMoveConfinedFileAside(std::string_view path, std::string_view suffix, FILE* open)
{
    std::vector<std::string> components;
    if (!SplitConfined(path, components) || suffix.empty() || suffix.find_first_of("/\\:") != suffix.npos ||
        suffix.find('\0') != suffix.npos) {
        return ERROR_INVALID_NAME;
    }
    DWORD error = ERROR_SUCCESS;
    CFd folder(OpenParentFolder(components, false, &error));
    if (folder.get() < 0) return error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error;
    const std::string& name = components.back();
    struct stat atPath;
    if (::fstatat(folder.get(), name.c_str(), &atPath, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32ErrorFromErrno(errno);
    }
    if (open) {
        struct stat opened;
        if (::fstat(::fileno(open), &opened) != 0) return Win32ErrorFromErrno(errno);
        if (opened.st_dev != atPath.st_dev || opened.st_ino != atPath.st_ino) return ERROR_FILE_NOT_FOUND;
    }
    const std::string aside = name + std::string(suffix);
    if (::renameat(folder.get(), name.c_str(), folder.get(), aside.c_str()) != 0) {
        return Win32ErrorFromErrno(errno);
    }
    return ERROR_SUCCESS;
}
