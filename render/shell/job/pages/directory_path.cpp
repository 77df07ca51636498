#include "render/shell/job/pages/directory_path.h"

#include "render/engine/probes/resource_module.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <string>

namespace {

bool IsSeparator(WCHAR c)
{
    return c == u'\\' || c == u'/' || c == u'\u00A5';
}

// The index where a path's own folders begin: past the server and share of a network path, past
// the root of a rooted path, past the drive and its root.
size_t FirstFolder(const std::u16string& path)
{
    const size_t n = path.size();
    if (n >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        size_t i = 2;
        for (int part = 0; part < 2; ++part) { // the server, then the share
            while (i < n && !IsSeparator(path[i])) ++i;
            if (i < n) ++i;
        }
        return i;
    }
    if (n >= 1 && IsSeparator(path[0])) return 1;
    if (n >= 2 && path[1] == u':') return n >= 3 && IsSeparator(path[2]) ? 3 : 2;
    return 0;
}

} // namespace

int XLCreateOneDirectory(HMODULE resourceModule, const WCHAR* path)
{
    if (!path) return -1;
    if (CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    const std::u16string text = XLLoadResourceText(resourceModule, kXLFolderFailText);
    const std::u16string caption = XLLoadResourceText(resourceModule, kXLFolderFailCaption);
    const int answer =
        MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    return answer == 0 ? -2 : -1;
}

int XLCreateDirectoryPath(HMODULE resourceModule, const WCHAR* path)
{
    if (!path) return -1;
    // The path services know the backslash and "/", not the yen sign.
    std::u16string working(path);
    for (WCHAR& c : working)
        if (c == u'\u00A5') c = u'\\';
    const size_t first = FirstFolder(working);
    size_t begin = first;
    for (size_t i = first; i < working.size(); ++i) {
        if (!IsSeparator(working[i])) continue;
        // Two separators in a row name no folder between them.
        if (i > begin) {
            const int made = XLCreateOneDirectory(resourceModule, working.substr(0, i).c_str());
            if (made != 0) return made;
        }
        begin = i + 1;
    }
    if (begin < working.size()) return XLCreateOneDirectory(resourceModule, working.c_str());
    return 0;
}
