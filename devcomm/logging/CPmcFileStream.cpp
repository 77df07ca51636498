/*
 * Appends log lines to a size-limited file below a fixed log folder. The factory builds a stream
 * from a name and a path parameter, and falls back to one shared null stream, so its caller always
 * gets a usable pointer. The file is opened by the first written line, and a running byte count
 * decides when it is moved aside. The setters and write_line take the stream's lock; the open,
 * close and rotate helpers take none and rely on write_line holding it.
 */
#include "devcomm/logging/CPmcFileStream.h"

#include "devcomm/pmc_status.h"

#include "platform/confined_file.h"

#include <cstring>
#include <new>

namespace {

int AnswerFileStream(IPmcLogFileStream* self, const char* id, void** out)
{
    if (!id || !out) return NPmcStatus::kBadArgument;
    // The cast fixes which base pointer goes into the untyped output, since the caller will read
    // it back as exactly that interface. No reference is counted.
    if (NPmcLogId::matches(id, NPmcLogId::kObject) || NPmcLogId::matches(id, NPmcLogId::kStream)) {
        *out = static_cast<IPmcLogStream*>(self);
        return NPmcStatus::kOk;
    }
    if (NPmcLogId::matches(id, NPmcLogId::kFileStream)) {
        *out = self;
        return NPmcStatus::kOk;
    }
    *out = nullptr;
    return NPmcStatus::kNoInterface;
}

// Constant initialisation makes the object usable even from other files' static constructors.
constinit CPmcNullFileStream g_nullFile;

// A line that cannot fit even an empty file.
constexpr int kLineTooLong = NPmcStatus::kNotFound;

} // namespace

CPmcFileStream::CPmcFileStream(const char* name)
{
    CPmcLockGuard guard(m_lock);
    m_name.assign(name);
}

CPmcFileStream::~CPmcFileStream()
{
    Close();
}

int CPmcFileStream::query_interface(const char* id, void** out)
{
    return AnswerFileStream(this, id, out);
}
int CPmcFileStream::query_object(const char* id, void** out)
{
    return AnswerFileStream(this, id, out);
}
int CPmcFileStream::reserved()
{
    return NPmcStatus::kNotSupported;
}
// There is no reference count: one call ends the stream, whoever else still holds the pointer.
void CPmcFileStream::release()
{
    delete this;
}
const char* CPmcFileStream::get_type_name()
{
    return "file";
}
const char* CPmcFileStream::get_name()
{
    return m_name.c_str();
}

bool CPmcFileStream::set_max_size(unsigned bytes)
{
    CPmcLockGuard guard(m_lock);
    m_maxSize = bytes;
    return true;
}

int CPmcFileStream::set_path(const char* path)
{
    if (!path || !PlvIsConfinedPath(path)) return NPmcStatus::kBadArgument;
    // A file that is already open stays in use; the new path counts from the next open.
    CPmcLockGuard guard(m_lock);
    m_path.assign(path);
    // A stored length that differs from the given one shows that the text was not kept whole.
    return m_path.length() == std::strlen(path) ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
}

bool CPmcFileStream::ConfinedPath(CPmcText& out) const
{
    if (m_path.empty()) return false;
    out.assign(kLogFolder);
    out.append('/');
    out.append(m_path.c_str(), m_path.length());
    // The size of the folder name includes its terminator, which here accounts for the slash: 4
    // letters and a path of 5 give 5 + 5 = 10.
    return out.length() == sizeof(kLogFolder) + m_path.length();
}

bool CPmcFileStream::Open(bool truncate)
{
    CPmcText path;
    if (!ConfinedPath(path)) return false;
    ULONGLONG length = 0;
    m_file = PlvOpenConfinedFile(path.c_str(),
                                 truncate ? EPlvConfinedOpen::kTruncate : EPlvConfinedOpen::kAppend, &length);
    if (!m_file) return false;
    // Counting starts at the existing length, so lines from earlier runs use up the limit too.
    m_written = length;
    return true;
}

void CPmcFileStream::Close()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

// Moves the full file aside and opens a new one with room for `needed` bytes; false when no
// file could be opened (the stream then holds none).
bool CPmcFileStream::Rotate(unsigned long long needed)
{
    CPmcText path;
    // The result of the move is ignored because the length found on reopening shows whether it
    // worked.
    if (ConfinedPath(path)) (void)PlvMoveConfinedFileAside(path.c_str(), kBackupSuffix, m_file);
    Close();
    if (!Open(false)) return false;
    // With a limit of 1000, a file still at 990 and 22 bytes needed, the sum 1012 leads to the
    // truncating open below.
    if (m_written + needed <= m_maxSize) return true;
    // The file could not be moved aside and is still full: start it afresh in place.
    Close();
    return Open(true);
}

int CPmcFileStream::write_line(const char* line)
{
    if (!line) line = "";
    CPmcLockGuard guard(m_lock);
    if (!m_file && !Open(false)) return NPmcStatus::kOpenFailed;
    const size_t length = std::strlen(line);
    // The two extra bytes are the line ending, and the 64-bit type keeps the sums from wrapping.
    const uint64_t needed = static_cast<uint64_t>(length) + 2;
    // Tested before rotating, so a line that can never fit does not push the current file aside.
    if (needed > m_maxSize) return kLineTooLong;
    if (m_written + needed > m_maxSize && !Rotate(needed)) return NPmcStatus::kOpenFailed;
    // Flushing each line brings a write error to light here, while this line's status can still
    // report it.
    const bool written = std::fwrite(line, 1, length, m_file) == length &&
                         std::fwrite("\r\n", 1, 2, m_file) == 2 && std::fflush(m_file) == 0;
    if (!written) {
        // What reached the file is unknown: the next line opens it again and takes its length.
        Close();
        return NPmcStatus::kOpenFailed;
    }
    m_written += needed;
    return NPmcStatus::kOk;
}

CPmcNullFileStream& CPmcNullFileStream::instance()
{
    return g_nullFile;
}
int CPmcNullFileStream::query_interface(const char* id, void** out)
{
    return AnswerFileStream(this, id, out);
}
int CPmcNullFileStream::query_object(const char* id, void** out)
{
    return AnswerFileStream(this, id, out);
}
int CPmcNullFileStream::reserved()
{
    return NPmcStatus::kNotSupported;
}
const char* CPmcNullFileStream::get_type_name()
{
    return "null_file";
}
const char* CPmcNullFileStream::get_name()
{
    return "null_file";
}

IPmcLogStream* CPmcFileStreamType::create_stream(const char* name, IPmcLogStreamParams* params)
{
    if (!name) return &CPmcNullFileStream::instance();
    CPmcFileStream* stream = new (std::nothrow) CPmcFileStream(name);
    if (!stream) return &CPmcNullFileStream::instance();
    // A non-empty name that reads back empty was not stored; a name that was empty from the start
    // is accepted.
    if (*name && !*stream->get_name()) {
        stream->release();
        return &CPmcNullFileStream::instance();
    }
    // Without parameters the stream has no path yet, and its lines fail with kOpenFailed until
    // set_path succeeds.
    if (!params) return stream;
    const char* path = params->select_key("ExtentionName") ? params->get_value() : nullptr;
    if (!path || stream->set_path(path) != NPmcStatus::kOk) {
        stream->release();
        return &CPmcNullFileStream::instance();
    }
    return stream;
}

const char* CPmcFileStreamType::get_type_name()
{
    return "file";
}
