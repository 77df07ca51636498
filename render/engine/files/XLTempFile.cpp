/*
 * Keeps one temporary file per record, tracking size and position itself so that reads and seeks
 * can be checked before the system is asked. A record is first reset, then created, used and
 * deleted; creating again deletes the previous file. Writes are the only step that talks to the
 * user: a short or failed write goes through the disk-full dialog, whose answer decides between
 * another try and marking the file unusable. The handle's own position has to match the recorded
 * one, since reads and writes go to wherever the handle stands.
 */
#include "render/engine/files/XLTempFile.h"

#include "render/engine/files/files.h"
#include "render/engine/probes/resource_module.h"
#include "render/shell/job/stream/temp_file_registry.h"

#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <cstring>

namespace {

constexpr UINT kCaptionString = 4123;
constexpr UINT kTextString = 4124;
constexpr std::u16string_view kBuiltinText = u"Unable to write to print file. \nCheck that you have "
                                             u"sufficient disk space on %c drive. \n\nClick \"OK\" "
                                             u"to try again or \n\"Cancel\" to stop printing.";

// Null counts as closed as well as INVALID_HANDLE_VALUE, so a zero-filled record is refused too.
bool IsOpenAndUsable(const XLTempFile* file)
{
    return file && file->file != INVALID_HANDLE_VALUE && file->file != nullptr && file->usable;
}

// Delivers the bytes held back for a later write; there never are any here.
void DeliverPending(XLTempFile* file)
{
    file->pendingCount = 0;
}

bool SeekTo(XLTempFile* file, DWORD offset)
{
    LARGE_INTEGER distance{};
    // The offset is unsigned and widened to 64 bits, so one above 2 GB does not turn negative.
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    return SetFilePointerEx(file->file, distance, &position, FILE_BEGIN) && position.QuadPart == offset;
}

// Closes and deletes nothing, and leaves the resource module to the callers.
void ClearRecord(XLTempFile* file)
{
    file->file = INVALID_HANDLE_VALUE;
    std::memset(file->name, 0, sizeof file->name);
    file->size = 0;
    file->position = 0;
    file->pendingCount = 0;
    file->usable = 0;
}

} // namespace

BYTE XLSpoolCompressionMode(DWORD parameter330)
{
    return parameter330 == 0 ? 1 : parameter330 == 2 ? 4 : 7;
}

std::u16string XLDiskFullText(std::u16string_view format, WCHAR drive)
{
    std::u16string text;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // Only the first "%c" is filled: with drive D, "%c, then %c" becomes "D, then %c". A lone
        // '%' at the end is copied, as the length is checked before the next character is read.
        if (!filled && format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'c') {
            text += drive;
            filled = true;
            ++i;
            continue;
        }
        text += format[i];
    }
    return text;
}

// Works on a record with any content, as it does not look at the old handle or name. A file still
// open in it must be deleted first, or its handle is lost.
int XLTempFileReset(XLTempFile* file, bool cleanup, HMODULE resourceModule)
{
    if (!file) return -1;
    if (cleanup) (void)XLCleanupStaleTempFiles();
    ClearRecord(file);
    file->resourceModule = resourceModule;
    return 0;
}

int XLTempFileCreate(XLTempFile* file)
{
    if (!file) return -1;
    // A name without a handle also counts as a previous file. Failure to delete it does not stop
    // the new one.
    if ((file->file != INVALID_HANDLE_VALUE && file->file != nullptr) || file->name[0])
        (void)XLTempFileDelete(file);
    WCHAR name[260] = {};
    if (!XLGetTempFileName(name)) {
        std::memset(file->name, 0, sizeof file->name);
        return -1;
    }
    const HANDLE handle = XLCreateFile(name, kXLFileOwnTemp);
    if (handle == INVALID_HANDLE_VALUE) {
        // The file made for us was replaced meanwhile: it is no longer ours to touch.
        std::memset(file->name, 0, sizeof file->name);
        return -1;
    }
    // The name enters the record only once the file is open, so a later delete cannot hit a file
    // this record never held.
    std::memcpy(file->name, name, sizeof name);
    file->file = handle;
    (void)XLRegisterTempFile(file->name);
    file->size = 0;
    file->position = 0;
    file->pendingCount = 0;
    file->usable = 1;
    return 0;
}

int XLTempFileDelete(XLTempFile* file)
{
    if (!file) return -1;
    int result = 0;
    // A failed close does not end the work: the file is still deleted, and the failure shows in
    // the result.
    if (file->file != INVALID_HANDLE_VALUE && file->file != nullptr && !CloseHandle(file->file)) result = -1;
    file->file = INVALID_HANDLE_VALUE;
    if (file->name[0]) {
        // The registry entry goes only after the file does, so a file that could not be deleted
        // can still be found by a later clean-up.
        if (DeleteFileW(file->name)) {
            (void)XLUnregisterTempFile(file->name);
        } else {
            result = -1;
        }
    }
    const HMODULE module = file->resourceModule;
    ClearRecord(file);
    file->resourceModule = module;
    return result;
}

LONG XLTempFileWrite(XLTempFile* file, const void* data, DWORD length)
{
    if (!file || file->file == INVALID_HANDLE_VALUE || !file->file || (length && !data) || !file->usable)
        return -1;
    if (length == 0) return 0;
    const auto* bytes = static_cast<const BYTE*>(data);
    DWORD total = 0;
    for (;;) {
        DWORD done = 0;
        const bool ok = XLWriteFile(file->file, bytes + total, length - total, &done);
        // Counts a partial write too, so position and size stay true whatever the user answers.
        file->position += done;
        if (file->position > file->size) file->size = file->position;
        total += done;
        // Success with fewer bytes than asked is treated like a failure. If 8192 of 16384 bytes
        // were stored, OK resumes at byte 8192 of the data.
        if (ok && total == length) return static_cast<LONG>(total);
        if (XLTempFileWriteError(file) != IDOK) {
            file->usable = 0;
            return -1;
        }
        // The rest goes after what was written.
        if (!SeekTo(file, file->position)) return -1;
    }
}

LONG XLTempFileRead(XLTempFile* file, void* buffer, DWORD length)
{
    if (!IsOpenAndUsable(file) || (length && !buffer)) return -1;
    DeliverPending(file);
    if (length == 0) return 0;
    // With size 10 and position 4, six bytes may be read and seven are refused. The second test
    // catches a position past the size, where the unsigned subtraction would wrap to a huge
    // number.
    if (length > file->size - file->position || file->position > file->size) return -1;
    DWORD done = 0;
    if (!XLReadFile(file->file, buffer, length, &done)) return -1;
    file->position += done;
    return static_cast<LONG>(done);
}

LONG XLTempFileSeek(XLTempFile* file, DWORD offset)
{
    if (!IsOpenAndUsable(file) || offset > file->size) return -1;
    DeliverPending(file);
    if (!SeekTo(file, offset)) return -1;
    file->position = offset;
    return static_cast<LONG>(offset);
}

LONG XLTempFileSeekEnd(XLTempFile* file)
{
    if (!IsOpenAndUsable(file)) return -1;
    DeliverPending(file);
    const LONGLONG end = XLSeekFileEnd(file->file);
    // The position is returned as a LONG in which -1 means failure, so an end beyond its range is
    // refused.
    if (end < 0 || end > 0x7FFFFFFF) return -1;
    file->position = static_cast<DWORD>(end);
    if (file->position > file->size) file->size = file->position;
    return static_cast<LONG>(end);
}

LONG XLTempFileSize(const XLTempFile* file)
{
    if (!IsOpenAndUsable(file)) return -1;
    return static_cast<LONG>(file->size);
}

int XLTempFileWriteError(XLTempFile* file)
{
    if (!file) return IDCANCEL;
    // The space stays when the name does not begin with a letter and a colon.
    WCHAR drive = u' ';
    if (file->name[0] && file->name[1] == u':') {
        drive = file->name[0];
        if (drive >= u'a' && drive <= u'z') drive = static_cast<WCHAR>(drive - u'a' + u'A');
    }
    const std::u16string caption = XLLoadResourceText(file->resourceModule, kCaptionString);
    std::u16string format = XLLoadResourceText(file->resourceModule, kTextString);
    if (format.empty()) format = kBuiltinText;
    const std::u16string text = XLDiskFullText(format, drive);
    return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(),
                       MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
