#include "platform/paths.h"

#include "platform/utf.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool HostExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool EqualsNoCaseAscii(const char* a, const std::string& b)
{
    return PlvEqualsNoCase(std::string_view(a), std::string_view(b));
}

// Appends one component to a host path, matching an existing entry case-insensitively when
// the exact spelling does not exist. ".." never climbs above the first `floor` characters of
// the path, the root of its drive or share: as on the system, "C:\.." is "C:\".
void AppendComponent(std::string& path, size_t floor, const std::string& component)
{
    if (component.empty() || component == ".") return;
    if (component == "..") {
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos || path.size() <= floor) return;
        if (slash >= floor && slash > 0)
            path.erase(slash);
        else
            path.erase(std::max<size_t>(floor, 1));
        return;
    }
    std::string candidate = path == "/" ? "/" + component : path + "/" + component;
    if (!HostExists(candidate)) {
        if (DIR* dir = ::opendir(path.empty() ? "." : path.c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                if (EqualsNoCaseAscii(e->d_name, component)) {
                    candidate = (path == "/" ? "/" : path + "/") + e->d_name;
                    break;
                }
            }
            ::closedir(dir);
        }
    }
    path = std::move(candidate);
}

// The same without looking at the host's entries: the component as it is spelled.
void AppendExact(std::string& path, size_t floor, const std::string& component)
{
    if (component.empty() || component == ".") return;
    if (component == "..") {
        AppendComponent(path, floor, component);
        return;
    }
    path = path == "/" ? "/" + component : path + "/" + component;
}

std::vector<std::string> SplitComponents(std::u16string_view rest)
{
    std::vector<std::string> parts;
    std::u16string current;
    for (char16_t c : rest) {
        if (c == u'\\' || c == u'/') {
            if (!current.empty()) parts.push_back(PlvUtf16ToUtf8(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(PlvUtf16ToUtf8(current));
    return parts;
}

bool IsDriveLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

std::string PlvMachineRoot()
{
    std::string root;
    if (const char* env = std::getenv("PLV_ROOT"); env && *env) {
        root = env;
    } else {
        const char* home = std::getenv("HOME");
        root = std::string(home && *home ? home : "/tmp") + "/.local/state/plv";
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The root holds the machine's database, its spool files and every user's settings: only
    // its owner may look in, as on the system whose files it stands for. A root made before the
    // first run by someone who did not know what it holds (a `mkdir -p` of a folder below it)
    // is taken back for its owner alone.
    struct stat st;
    if (::stat(root.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
            (void)::chmod(root.c_str(), st.st_mode & 0700);
    } else {
        PlvCreateOwnerOnlyFolder(root);
    }
    return root;
}

bool PlvCreateOwnerOnlyFolder(const std::string& hostPath)
{
    struct stat st;
    if (::stat(hostPath.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = hostPath.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !PlvCreateHostFolders(hostPath.substr(0, slash))) return false;
    if (::mkdir(hostPath.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PlvCreateHostFolders(const std::string& hostPath)
{
    if (hostPath.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos <= hostPath.size()) {
        size_t next = hostPath.find('/', pos);
        if (next == std::string::npos) next = hostPath.size();
        partial = hostPath.substr(0, next);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
        pos = next + 1;
    }
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PlvMapPath(std::u16string_view win)
{
    std::string path;
    std::u16string_view rest;
    // Components that still belong to the root of the path (a share's server and share name).
    int rootParts = 0;
    if (win.size() >= 2 && IsDriveLetter(win[0]) && win[1] == u':') {
        const char drive = static_cast<char>(win[0] | 0x20);
        path = drive == 'z' ? "/" : PlvMachineRoot() + "/" + drive;
        rest = win.substr(2);
    } else if (win.size() >= 2 && win[0] == u'\\' && win[1] == u'\\') {
        path = PlvMachineRoot() + "/unc";
        rest = win.substr(2);
        rootParts = 2;
    } else if (!win.empty() && win[0] == u'\\') {
        path = PlvMachineRoot() + "/c";
        rest = win.substr(1);
    } else if (!win.empty() && win[0] == u'/') {
        path = "/";
        rest = win.substr(1);
    } else {
        path = ".";
        rest = win;
    }
    const std::vector<std::string> components = SplitComponents(rest);
    const bool relative = path == ".";
    // `base` with the first `count` components appended, matched to existing entries when
    // `match`.
    const auto build = [&](std::string base, size_t count, bool match) {
        size_t floor = base.size();
        int rootLeft = rootParts;
        for (size_t i = 0; i < count; ++i) {
            const std::string& component = components[i];
            // A relative path is the current folder's: a ".." beyond its own folders climbs from
            // there, as it is kept.
            if (relative && component == ".." && base.size() == floor) {
                base += "/..";
                floor = base.size();
                continue;
            }
            if (match)
                AppendComponent(base, floor, component);
            else
                AppendExact(base, floor, component);
            if (rootLeft > 0 && component != "." && component != "..") {
                --rootLeft;
                floor = base.size();
            }
        }
        return base;
    };
    // Most paths name a file, or a new file in a folder, that exists as it is spelled: one look
    // at the whole path (or at its folder) then stands for a look at each of its components,
    // and gives the same path.
    std::string mapped = build(path, components.size(), false);
    if (!HostExists(mapped)) {
        const bool lastIsName = !components.empty() && components.back() != "." && components.back() != ".." &&
                                rootParts < static_cast<int>(components.size());
        std::string folder = lastIsName ? build(path, components.size() - 1, false) : std::string();
        if (lastIsName && HostExists(folder)) {
            size_t floor = folder.size(); // the name itself never climbs
            AppendComponent(folder, floor, components.back());
            mapped = std::move(folder);
        } else {
            mapped = build(path, components.size(), true);
        }
    }
    if (mapped.size() > 2 && mapped.compare(0, 2, "./") == 0) mapped.erase(0, 2);
    return mapped;
}

std::u16string PlvWindowsPath(std::string_view host)
{
    const std::string root = PlvMachineRoot();
    auto under = [&](std::string_view p, std::string_view base) {
        return p.size() >= base.size() && p.compare(0, base.size(), base) == 0 &&
               (p.size() == base.size() || p[base.size()] == '/');
    };
    std::u16string out;
    std::string_view rest;
    if (under(host, root) && host.size() > root.size() + 1) {
        std::string_view tail = host.substr(root.size() + 1);
        const auto slash = tail.find('/');
        const std::string_view first = tail.substr(0, slash);
        if (first.size() == 1 && first[0] >= 'a' && first[0] <= 'y') {
            out.push_back(static_cast<char16_t>(first[0] - 32));
            out += u":";
            rest = slash == std::string_view::npos ? std::string_view() : tail.substr(slash);
            if (rest.empty()) out += u"\\";
        } else if (first == "unc") {
            out = u"\\";
            rest = slash == std::string_view::npos ? std::string_view() : tail.substr(slash);
        }
    }
    if (out.empty()) {
        if (!host.empty() && host[0] == '/') {
            out = u"Z:";
            rest = host;
            if (rest.size() == 1) out += u"\\";
        } else {
            rest = host;
        }
    }
    for (char16_t c : PlvUtf8ToUtf16(rest)) out.push_back(c == u'/' ? u'\\' : c);
    return out;
}
