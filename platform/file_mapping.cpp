/*
 * Read-only file mappings built on mmap. CreateFileMappingW checks the request and registers a
 * CMappingHandle with its own duplicate of the file's descriptor and a size fixed at that moment.
 * MapViewOfFile looks that object up, maps a range of it and records the base address and length
 * in the process-wide table behind Views(). UnmapViewOfFile needs that record, because munmap
 * wants a length and its caller passes only an address. Views depend on neither handle once made,
 * so handles and views may be released in any order.
 */
#include "platform/memoryapi.h"

#include "platform/errors.h"
#include "platform/file_internal.h"
#include "platform/handles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

namespace {

// A mapping object: its own descriptor of the file (so that the file handle may be closed) and
// the mapped size.
class CMappingHandle : public CPlvHandleObject
{
public:
    CMappingHandle(int fd, UINT64 size) : CPlvHandleObject(PlvHandleKind::FileMapping), fd(fd), size(size) {}
    ~CMappingHandle() override { ::close(fd); }

    const int fd;
    const UINT64 size;
};

// View offsets must be multiples of this. It also meets mmap's own rule that an offset be a
// multiple of the page size, for pages of up to 64 KiB.
constexpr UINT64 kViewAlignment = 65536;

// The live views: base address to their mapped length.
struct CViews
{
    // Guards live, which any thread that maps or unmaps a view changes.
    std::mutex lock;
    std::map<const void*, size_t> live;
};

CViews& Views()
{
    // Never deleted, so the table still exists for code that unmaps a view while static objects
    // are being destroyed at exit.
    static CViews* views = new CViews;
    return *views;
}

template <typename T> T Fail(DWORD error, T result)
{
    SetLastError(error);
    return result;
}

} // namespace

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES /*security*/, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name)
{
    bool canRead = false;
    const int fd = PlvFileDescriptorOf(file, &canRead);
    if (fd < 0) return Fail<HANDLE>(ERROR_INVALID_HANDLE, nullptr);
    if (protect != PAGE_READONLY || name) return Fail<HANDLE>(ERROR_NOT_SUPPORTED, nullptr);
    if (!canRead) return Fail<HANDLE>(ERROR_ACCESS_DENIED, nullptr);
    struct stat st;
    if (::fstat(fd, &st) != 0) return Fail<HANDLE>(Win32ErrorFromErrno(errno), nullptr);
    const UINT64 fileSize = static_cast<UINT64>(st.st_size);
    const UINT64 wanted = (UINT64(maximumSizeHigh) << 32) | maximumSizeLow;
    if (wanted > fileSize) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
    // A requested size of 0 means the whole file. An empty file therefore still has size 0 here
    // and is refused next, as mmap cannot map zero bytes.
    const UINT64 size = wanted == 0 ? fileSize : wanted;
    if (size == 0) return Fail<HANDLE>(ERROR_FILE_INVALID, nullptr);
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return Fail<HANDLE>(Win32ErrorFromErrno(errno), nullptr);
    HANDLE handle = PlvRegisterHandle(std::make_unique<CMappingHandle>(own, size));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto* object = static_cast<CMappingHandle*>(PlvLookupHandle(mapping, PlvHandleKind::FileMapping));
    if (!object) return Fail<LPVOID>(ERROR_INVALID_HANDLE, nullptr);
    if (access != FILE_MAP_READ) return Fail<LPVOID>(ERROR_ACCESS_DENIED, nullptr);
    const UINT64 offset = (UINT64(offsetHigh) << 32) | offsetLow;
    if (offset % kViewAlignment != 0) return Fail<LPVOID>(ERROR_MAPPED_ALIGNMENT, nullptr);
    // The offset is tested first so that the subtraction cannot wrap below zero. With a size of
    // 70000 and an offset of 65536, 4464 bytes remain: asking for 5000 fails, and asking for 0
    // maps all 4464.
    if (offset >= object->size || bytes > object->size - offset)
        return Fail<LPVOID>(ERROR_INVALID_PARAMETER, nullptr);
    const UINT64 length = bytes == 0 ? object->size - offset : bytes;
    void* base = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, object->fd,
                        static_cast<off_t>(offset));
    if (base == MAP_FAILED) return Fail<LPVOID>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    CViews& views = Views();
    const std::lock_guard guard(views.lock);
    views.live[base] = static_cast<size_t>(length);
    SetLastError(ERROR_SUCCESS);
    return base;
}

BOOL UnmapViewOfFile(LPCVOID base)
{
    CViews& views = Views();
    size_t length = 0;
    {
        // The entry goes before the memory does. Once munmap has run, another thread's mmap may
        // get the same address, and erasing afterwards would remove that new view's entry.
        const std::lock_guard guard(views.lock);
        const auto it = views.live.find(base);
        if (it == views.live.end()) return Fail<BOOL>(ERROR_INVALID_ADDRESS, FALSE);
        length = it->second;
        views.live.erase(it);
    }
    ::munmap(const_cast<void*>(base), length);
    return TRUE;
}
