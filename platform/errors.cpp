/*
 * Holds each thread's last-error value, translates errno values into Win32 codes and turns codes
 * into English message texts. FormatMessageW takes one of two ways: a caller's own text goes to
 * PlvFormatMessageFromString, while a system code is searched in a sorted table and its text
 * copied out. Failures on the table's way set the last error and return 0. Win32ErrorFromErrno
 * only returns a code, so its caller must store it with SetLastError if it is to be seen there.
 */
#include "platform/errors.h"

#include "platform/api_guard.h"
#include "platform/format_message.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {
// No success path in this code resets the value, so it should be read only after a call has
// reported failure, and before another call can replace it.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// The texts are views of string literals, which live as long as the program, so a pointer to an
// entry stays valid. They carry no line end; FormatMessageW adds it.
struct CMessage
{
    DWORD code;
    std::u16string_view text;
};

// The system's texts of the codes this system meets, in code order.
constexpr CMessage kMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, u"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, u"The data is invalid."},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    {ERROR_NO_MORE_FILES, u"There are no more files."},
    {ERROR_WRITE_PROTECT, u"The media is write protected."},
    {ERROR_SHARING_VIOLATION,
     u"The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     u"The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, u"Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, u"The disk is full."},
    {ERROR_NOT_SUPPORTED, u"The request is not supported."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended."},
    {ERROR_BUFFER_OVERFLOW, u"The file name is too long."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_INVALID_LEVEL, u"The system call level is not correct."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_BAD_PATHNAME, u"The specified path is invalid."},
    {ERROR_BUSY, u"The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, u"%1 is not a valid Win32 application."},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
    {ERROR_MORE_DATA, u"More data is available."},
    {ERROR_NO_MORE_ITEMS, u"No more data is available."},
    {ERROR_DIRECTORY, u"The directory name is invalid."},
    {ERROR_NOT_OWNER, u"Attempt to release mutex not owned by caller."},
    {ERROR_MR_MID_NOT_FOUND,
     u"The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_CAN_NOT_COMPLETE, u"Cannot complete this function."},
    {ERROR_INVALID_FLAGS, u"Invalid flags."},
    {ERROR_BADDB, u"The configuration registry database is corrupt."},
    {ERROR_BADKEY, u"The configuration registry key is invalid."},
    {ERROR_CANTOPEN, u"The configuration registry key could not be opened."},
    {ERROR_CANTREAD, u"The configuration registry key could not be read."},
    {ERROR_CANTWRITE, u"The configuration registry key could not be written."},
    {ERROR_KEY_DELETED, u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_SERVICE_DOES_NOT_EXIST, u"The specified service does not exist as an installed service."},
    {ERROR_NO_UNICODE_TRANSLATION,
     u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_DLL_INIT_FAILED, u"A dynamic link library (DLL) initialization routine failed."},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
    {ERROR_UNKNOWN_PORT, u"The specified port is unknown."},
    {ERROR_UNKNOWN_PRINTER_DRIVER, u"The printer driver is unknown."},
    {ERROR_UNKNOWN_PRINTPROCESSOR, u"The print processor is unknown."},
    {ERROR_INVALID_PRINTER_NAME, u"The printer name is invalid."},
    {ERROR_PRINTER_ALREADY_EXISTS, u"The printer already exists."},
    {ERROR_INVALID_PRINTER_COMMAND, u"The printer command is invalid."},
    {ERROR_INVALID_DATATYPE, u"The specified datatype is invalid."},
    {ERROR_INVALID_ENVIRONMENT, u"The environment specified is invalid."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, u"The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, u"The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, u"The specified resource name cannot be found in the image file."},
    {ERROR_RESOURCE_LANG_NOT_FOUND, u"The specified resource language ID cannot be found in the image file."},
    {ERROR_INVALID_FORM_NAME, u"The specified form name is invalid."},
    {ERROR_INVALID_FORM_SIZE, u"The specified form size is invalid."},
    {ERROR_ALREADY_WAITING, u"The specified printer handle is already being waited on."},
    {ERROR_PRINTER_DELETED, u"The specified printer has been deleted."},
    {ERROR_INVALID_PRINTER_STATE, u"The state of the printer is invalid."},
    {ERROR_CANT_ACCESS_FILE, u"The file cannot be accessed by the system."},
    {ERROR_PRINTER_DRIVER_IN_USE, u"The specified printer driver is currently in use."},
    {ERROR_SPL_NO_STARTDOC, u"A StartDocPrinter call was not issued."},
    {ERROR_RESOURCE_ENUM_USER_STOP, u"User stopped resource enumeration."},
};

// Compares each entry with the one before it. Equal codes fail as well, so a code cannot have two
// texts.
constexpr bool InCodeOrder()
{
    for (size_t i = 1; i < std::size(kMessages); ++i)
        if (kMessages[i - 1].code >= kMessages[i].code) return false;
    return true;
}
// A new entry in the wrong place stops the build; otherwise the binary search could miss entries
// that are in the table.
static_assert(InCodeOrder(), "the message table is looked up by code");

// Binary search for the first entry whose code is not below the wanted one; null when that entry
// has another code. For example, 29 has no text: the search ends at the entry for 32, which
// follows 19, and the codes differ.
const CMessage* FindMessage(DWORD code)
{
    size_t lo = 0, hi = std::size(kMessages);
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        // An entry that is not below the code may be the match, so hi stays on it and does not go
        // past it; lo steps over mid, which makes the range shrink in every round.
        if (kMessages[mid].code < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    // For a code above the last entry, lo equals the table's size, so the bound must be tested
    // before the entry is read.
    return lo < std::size(kMessages) && kMessages[lo].code == code ? &kMessages[lo] : nullptr;
}

} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

DWORD Win32ErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    // ENOENT does not tell whether the file or a folder on the way to it is missing, so both give
    // ERROR_FILE_NOT_FOUND; callers that need the difference must find it out themselves.
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    // Gives ERROR_ALREADY_EXISTS (183), not ERROR_FILE_EXISTS (80); a caller that has to report
    // the latter must map it itself.
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    // Windows also answers "access denied" when a directory is opened as if it were a file.
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBUSY:
        return ERROR_BUSY;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    case ECONNREFUSED:
        return ERROR_CONNECTION_REFUSED;
    case EHOSTUNREACH:
        return ERROR_HOST_UNREACHABLE;
    case ENETUNREACH:
        return ERROR_NETWORK_UNREACHABLE;
    case ENOSYS:
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    // An unlisted errno value still becomes a nonzero code, so a failure cannot pass for
    // ERROR_SUCCESS.
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD /*languageId*/, LPWSTR buffer,
                     DWORD size, va_list* arguments)
{
    // Only FROM_STRING without FROM_SYSTEM goes this way. With both flags set, control reaches the
    // check below, where FROM_STRING is not among the known flags and the call is refused.
    if ((flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_SYSTEM)) == FORMAT_MESSAGE_FROM_STRING)
        return PlvGuardLastError<DWORD>(0, [&] {
            return PlvFormatMessageFromString(flags, static_cast<LPCWSTR>(source), buffer, size, arguments);
        });
    // The width mask covers the whole low byte, so any width value passes the flag check, not just
    // 0xFF.
    const DWORD known =
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER is refused here as an unknown flag, so from this point on the
    // buffer really is an array of characters and not the address of a pointer.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & ~known) || source || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const CMessage* message = FindMessage(messageId);
    if (!message) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // A '%' in a table text marks an insert, as in "%1 is not a valid Win32 application." With
    // FORMAT_MESSAGE_IGNORE_INSERTS the "%1" is copied as it stands.
    if (!(flags & FORMAT_MESSAGE_IGNORE_INSERTS) && message->text.find(u'%') != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Any nonzero low byte of the flags drops the line end; the width itself is not used to break
    // lines.
    const std::u16string_view end = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) ? u"" : u"\r\n";
    const size_t length = message->text.size() + end.size();
    // Equality fails too, because the NUL needs a place. "Access is denied." has 17 characters and
    // 19 with its line end, so 20 is the smallest size that works, or 18 under the width mask. The
    // test comes before the first copy, so a short buffer is left untouched.
    if (length >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, message->text.data(), message->text.size() * sizeof(WCHAR));
    std::memcpy(buffer + message->text.size(), end.data(), end.size() * sizeof(WCHAR));
    // Neither copy brings a NUL along, since the views count only their characters.
    buffer[length] = 0;
    // No text in the table is empty, so a result of 0 can only mean failure.
    return static_cast<DWORD>(length);
}
