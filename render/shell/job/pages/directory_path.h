#pragma once
// Making the folders of a path, for a file the renderer is about to write there (a form file in
// the folder the settings name).

#include "platform/types.h"

// String ids of the box shown when a folder cannot be made.
inline constexpr UINT kXLFolderFailCaption = 4117;
inline constexpr UINT kXLFolderFailText = 4118;

// Makes every missing folder of `path`, from the top down, stopping at the first that cannot be
// made. Separators are "\", "/" and the yen sign (U+00A5, the backslash of a Japanese code
// page, written as "\" in the folder names made). A path beginning with two separators
// names a server and a share, which exist already or not at all; the folders below the share
// are made. A path beginning with one separator, or with a drive ("X:" with or without its
// root), starts below its root. The last name is a folder too unless the path ends with a
// separator. A folder that exists already counts as made.
// 0; -1 after the warning box (text kXLFolderFailText, caption kXLFolderFailCaption of
// `resourceModule`, over the active window) was answered; -2 when the box could not be shown;
// -1 for a null path.
int XLCreateDirectoryPath(HMODULE resourceModule, const WCHAR* path);
// Makes one folder: 0 when it was made or exists already; otherwise the warning box as above.
int XLCreateOneDirectory(HMODULE resourceModule, const WCHAR* path);
