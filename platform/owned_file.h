#pragma once
// Reading a file that another program of the same user leaves for one reader.
//
// Such a file is only as trustworthy as its place: any user who can write to its folder could
// put a file (or a link to someone else's file) of that name there. So it is read only when it
// is a regular file with one name, not a link, owned by the current user, in a folder that
// other users cannot write to (a shared folder whose sticky bit keeps others from replacing
// what is there counts as closed).

#include "platform/types.h"

#include <string_view>

// Reads at most `size` bytes of the file at the host path `path` into `buffer` and deletes it.
// TRUE with *read set when the file is as above and was read and deleted; FALSE otherwise
// (nothing deleted), with ERROR_ACCESS_DENIED for a file or folder that fails the checks.
BOOL PlvReadOwnedFileOnce(std::string_view path, BYTE* buffer, DWORD size, DWORD* read);
