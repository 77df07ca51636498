// Taking paths apart and putting them together (platform/path_helpers.h).

#include "platform/path_helpers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads a caller's text of at most `max` characters; false when it is longer.
bool Read(LPCWSTR text, size_t max, std::u16string* out)
{
    // Cleared first, so that a null text reads as an empty one and a reused string keeps nothing
    // old.
    out->clear();
    if (!text) return true;
    for (size_t i = 0; text[i]; ++i) {
        // The NUL is tested before the limit, so exactly `max` characters pass and one more fails.
        // `out` then holds only the start of the text and must not be used.
        if (i >= max) return false;
        out->push_back(text[i]);
    }
    return true;
}

// The character before the ':' is not checked, so "1:x" has a drive too.
bool HasDrive(std::u16string_view p)
{
    return p.size() >= 2 && p[1] == u':';
}

bool IsUnc(std::u16string_view p)
{
    return p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\';
}

// The root of a path: "X:\" or "X:" for a drive, "\\server\share" for a share, "\" for a path
// from the current drive's root, "" for a relative path.
size_t RootLength(std::u16string_view p)
{
    if (HasDrive(p)) return p.size() >= 3 && p[2] == u'\\' ? 3 : 2;
    if (IsUnc(p)) {
        size_t at = 2;
        // In "\\srv\share\x" the first round finds the '\' at 5 and steps over it to 6, the second
        // stops at the '\' at 11: the root is "\\srv\share", without a closing '\'. "\\srv" alone
        // is all root.
        for (int part = 0; part < 2 && at <= p.size(); ++part) {
            const size_t slash = p.find(u'\\', at);
            at = slash == std::u16string_view::npos ? p.size() : slash;
            if (part == 0 && at < p.size()) ++at;
        }
        return std::min(at, p.size());
    }
    return !p.empty() && p[0] == u'\\' ? 1 : 0;
}

// "." and ".." resolved, never above the root; separators kept single where names meet.
std::u16string Canonical(std::u16string_view p)
{
    if (p.empty()) return u"\\";
    const size_t rootLength = RootLength(p);
    std::u16string root(p.substr(0, rootLength));
    std::vector<std::u16string_view> parts;
    size_t at = rootLength;
    bool trailing = false;
    while (at < p.size()) {
        size_t end = p.find(u'\\', at);
        if (end == std::u16string_view::npos) end = p.size();
        const std::u16string_view part = p.substr(at, end - at);
        trailing = end < p.size();
        at = end + 1;
        if (part == u".") continue;
        if (part == u"..") {
            // A kept ".." is never popped by the next one: "work\..\..\a" drops "work", keeps the
            // second ".." and gives "..\a". Under a root the surplus ".." is simply dropped.
            if (!parts.empty() && parts.back() != u"..")
                parts.pop_back();
            else if (root.empty())
                parts.push_back(part); // nothing to climb out of in a relative path: keep it
            continue;
        }
        // PathCombineW relies on this: the root "C:\" put before "\b" makes "C:\\b", and the empty
        // part between the separators goes.
        if (part.empty()) continue;
        parts.push_back(part);
    }
    std::u16string out = root;
    // The roots "C:" and "\\srv\share" come without a closing '\', while "C:\" and "\" bring
    // theirs.
    if (HasDrive(root) && root.size() == 2 && !parts.empty()) out += u'\\';
    if (IsUnc(root) && !parts.empty()) out += u'\\';
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += u'\\';
        out += parts[i];
    }
    // With no parts left the root stands alone and gets no further '\'.
    if (trailing && !parts.empty()) out += u'\\';
    if (out.empty()) out = u"\\";
    return out;
}

void Clear(WCHAR* buffer, size_t count)
{
    if (buffer && count) buffer[0] = 0;
}

bool Put(std::u16string_view part, WCHAR* buffer, size_t count)
{
    if (!buffer) return true;
    // The NUL needs a place too: ".frm" takes a count of 5. Nothing is written on failure.
    if (part.size() + 1 > count) return false;
    std::memcpy(buffer, part.data(), part.size() * sizeof(WCHAR));
    buffer[part.size()] = 0;
    return true;
}

} // namespace

LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file)
{
    if (!dest) return nullptr;
    dest[0] = 0;
    if (!dir && !file) return nullptr;
    std::u16string d, f;
    if (!Read(dir, MAX_PATH - 1, &d) || !Read(file, MAX_PATH - 1, &f)) return nullptr;
    std::u16string joined;
    // The order matters: a share path also starts with '\', so it must be recognised before the
    // case that puts the file under the folder's root.
    if (f.empty())
        joined = d;
    else if (d.empty() || HasDrive(f) || IsUnc(f))
        joined = f;
    else if (f[0] == u'\\')
        joined = std::u16string(d.substr(0, RootLength(d))).append(f);
    else
        joined = d + (d.back() == u'\\' ? u"" : u"\\") + f;
    const std::u16string result = Canonical(joined);
    // Checked again because two inputs that each fit can be too long once joined.
    if (result.size() + 1 > MAX_PATH) return nullptr;
    std::memcpy(dest, result.c_str(), (result.size() + 1) * sizeof(WCHAR));
    return dest;
}

errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveCount, WCHAR* dir, size_t dirCount,
                      WCHAR* fname, size_t fnameCount, WCHAR* ext, size_t extCount)
{
    const auto clearAll = [&] {
        Clear(drive, driveCount);
        Clear(dir, dirCount);
        Clear(fname, fnameCount);
        Clear(ext, extCount);
    };
    // A buffer and its count must be given together or left out together.
    const auto mismatched = [](const WCHAR* buffer, size_t count) { return (buffer == nullptr) != (count == 0); };
    if (!path || mismatched(drive, driveCount) || mismatched(dir, dirCount) || mismatched(fname, fnameCount) ||
        mismatched(ext, extCount)) {
        clearAll();
        return EINVAL;
    }
    const std::u16string_view p(path);
    const size_t driveEnd = HasDrive(p) ? 2 : 0;
    const size_t slash = p.find_last_of(u"\\/");
    // Without a separator after the drive the name starts right behind it: at 2 in "C:letter.frm".
    const size_t nameStart = slash == std::u16string_view::npos || slash < driveEnd ? driveEnd : slash + 1;
    const size_t dot = p.find_last_of(u'.');
    // A dot before the name belongs to a folder: in "C:\dir.d\name" the dot is at 6 and the name
    // at 9, so the extension is empty.
    const size_t extStart = dot == std::u16string_view::npos || dot < nameStart ? p.size() : dot;
    // Parts are written one after another, so when a later one does not fit, the earlier buffers
    // are already filled and must be emptied as well.
    if (!Put(p.substr(0, driveEnd), drive, driveCount) ||
        !Put(p.substr(driveEnd, nameStart - driveEnd), dir, dirCount) ||
        !Put(p.substr(nameStart, extStart - nameStart), fname, fnameCount) || !Put(p.substr(extStart), ext, extCount)) {
        clearAll();
        return ERANGE;
    }
    return 0;
}

errno_t _wmakepath_s(WCHAR* path, size_t count, const WCHAR* drive, const WCHAR* dir, const WCHAR* fname,
                     const WCHAR* ext)
{
    if (!path || count == 0) return EINVAL;
    std::u16string out;
    if (drive && drive[0]) {
        // Only the first character is taken, so "C" and "C:" give the same drive.
        out += drive[0];
        out += u':';
    }
    if (dir && dir[0]) {
        out += dir;
        if (out.back() != u'\\' && out.back() != u'/') out += u'\\';
    }
    if (fname) out += fname;
    if (ext && ext[0]) {
        if (ext[0] != u'.') out += u'.';
        out += ext;
    }
    // The whole path is built before anything is copied, so a path that is too long never leaves a
    // cut one in the buffer.
    if (!Put(out, path, count)) {
        path[0] = 0;
        return ERANGE;
    }
    return 0;
}
