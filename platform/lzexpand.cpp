/*
 * Hands out small integer handles for files opened for reading, keeping the real handles in a map
 * that a mutex guards together with the counter.
 */
#include "platform/lzexpand.h"

#include "platform/errors.h"
#include "platform/fileapi.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
INT g_next = 0;

std::map<INT, HANDLE>& Open()
{
    static std::map<INT, HANDLE> files;
    return files;
}

} // namespace

INT LZOpenFileW(LPCWSTR fileName, LPOFSTRUCT ofStruct, WORD style)
{
    if (ofStruct) {
        std::memset(ofStruct, 0, sizeof *ofStruct);
        // The structure's 136 bytes fit the BYTE field.
        ofStruct->cBytes = sizeof *ofStruct;
        ofStruct->fFixedDisk = 1;
    }
    if (style != OF_READ || !fileName) return LZERROR_BADVALUE;
    const HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The error is read straight after the failed open, before another call can replace it.
        if (ofStruct) ofStruct->nErrCode = static_cast<WORD>(GetLastError());
        return LZERROR_BADINHANDLE;
    }
    std::lock_guard guard(g_lock);
    const INT handle = g_next++;
    if (g_next < 0) g_next = 0;
    Open()[handle] = file;
    return handle;
}

void LZClose(INT file)
{
    HANDLE handle = nullptr;
    {
        std::lock_guard guard(g_lock);
        const auto it = Open().find(file);
        if (it == Open().end()) return;
        handle = it->second;
        // Erased before closing, so a second LZClose of the same number finds nothing; the close
        // itself runs outside the lock.
        Open().erase(it);
    }
    CloseHandle(handle);
}
