// Delivery of finished jobs to their printers' ports: a local port named by a file path gets the
// job as a new file put in place whole, a Standard TCP/IP port with the raw protocol gets the
// bytes over a TCP connection. Runs outside any transaction of the machine database.
#include "platform/errors.h"
#include "platform/registry_store.h"
#include "platform/spooler.h"
#include "platform/spooler_internal.h"
#include "platform/utf.h"
#include "platform/winsock_errors.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace plvspl {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr DWORD kDefaultTimeoutMs = 45000;

// Closes a host file descriptor at the end of a scope.
class CFd
{
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and reports a failure of the close itself.
    int Close()
    {
        const int rc = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

DWORD LastError()
{
    return Win32ErrorFromErrno(errno);
}

// Writes every byte, riding over short writes and interruptions.
DWORD WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return ERROR_SUCCESS;
}

// Copies the spool file whole into `out`.
DWORD CopyInto(int in, int out)
{
    std::vector<char> buf(kChunk);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(in, buf.data(), buf.size(), at);
        if (n == 0) return ERROR_SUCCESS;
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        const DWORD err = WriteAll(out, buf.data(), static_cast<size_t>(n));
        if (err != ERROR_SUCCESS) return err;
        at += n;
    }
}

// A file port. A regular file of the user's (or none yet) is replaced whole: the job goes into
// a temporary file of a name of its own beside it, readable by the user alone, which is then
// renamed over it, so that a reader sees the previous job or this one, and two jobs delivered at
// once each leave the file whole. Anything else at that path (a device, a pipe, a file or link
// of another user) is refused: a job holds what the user printed, secrets among it, and none of
// it goes where someone else put a way to read it.
DWORD DeliverToFile(std::u16string_view windowsPath, int in)
{
    const std::string target = HostPath(windowsPath);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
        if ((!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) || st.st_uid != ::geteuid()) return ERROR_ACCESS_DENIED;
    }
    const auto slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tmp = folder + "." + base + ".plvjob.XXXXXX";
    // The copy is written as a file without a name where the file system makes one, and named
    // only once whole, so that a delivery killed on the way leaves nothing beside the target.
    CFd out(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    const bool unnamed = out.get() >= 0;
    if (!unnamed) out.reset(::mkostemp(tmp.data(), O_CLOEXEC));
    if (out.get() < 0) return LastError();
    DWORD err = CopyInto(in, out.get());
    if (err == ERROR_SUCCESS && ::fdatasync(out.get()) != 0)
        err = LastError();
    if (err == ERROR_SUCCESS && unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(out.get());
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            tmp = folder + "." + base + ".plvjob.XXXXXX";
            for (size_t i = tmp.size() - 6; i < tmp.size(); ++i)
                tmp[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[random() % 36];
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            if (errno != EEXIST || attempt == 100) {
                err = LastError();
                tmp.clear();
                break;
            }
        }
    }
    if (out.Close() != 0 && err == ERROR_SUCCESS) err = LastError();
    if (err == ERROR_SUCCESS && ::rename(tmp.c_str(), target.c_str()) != 0) err = LastError();
    if (err != ERROR_SUCCESS && !tmp.empty()) ::unlink(tmp.c_str());
    return err;
}

using CClock = std::chrono::steady_clock;

// Waits for `events` on the socket until the deadline: ERROR_SUCCESS when they came,
// ERROR_TIMEOUT when the time ran out.
DWORD WaitFor(int fd, short events, CClock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CClock::now());
        if (left.count() <= 0) return ERROR_TIMEOUT;
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (rc > 0) return ERROR_SUCCESS;
        if (rc < 0 && errno != EINTR) return LastError();
    }
}

// The socket's pending error after a connect.
DWORD SocketError(int fd)
{
    int value = 0;
    socklen_t size = sizeof value;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &size) != 0) return LastError();
    return Win32ErrorFromErrno(value);
}

// Connects to the first of the host's addresses that answers, each within the time-out.
DWORD ConnectTo(const std::u16string& host, DWORD port, DWORD timeoutMs, CFd* out)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(PlvUtf16ToUtf8(host).c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return static_cast<DWORD>(WSAHOST_NOT_FOUND);
    DWORD err = ERROR_CONNECTION_REFUSED;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        CFd fd(::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (fd.get() < 0) {
            err = LastError();
            continue;
        }
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                err = LastError();
                continue;
            }
            err = WaitFor(fd.get(), POLLOUT, CClock::now() + std::chrono::milliseconds(timeoutMs));
            if (err == ERROR_SUCCESS) err = SocketError(fd.get());
            if (err != ERROR_SUCCESS) continue;
        }
        out->reset(fd.release());
        ::freeaddrinfo(found);
        return ERROR_SUCCESS;
    }
    ::freeaddrinfo(found);
    return err;
}

// A Standard TCP/IP port with the raw protocol: the job's bytes over one connection, then the
// sending side is shut. The delivery is complete once the peer has taken every byte (nothing of
// ours is left unacknowledged) or has closed the connection; the time-out bounds every wait in
// which nothing moves.
DWORD DeliverToTcp(const std::u16string& host, DWORD port, DWORD timeoutMs, int in)
{
    CFd sock;
    DWORD err = ConnectTo(host, port, timeoutMs, &sock);
    if (err != ERROR_SUCCESS) return err;
    const auto timeout = std::chrono::milliseconds(timeoutMs);
    std::vector<char> buf(kChunk);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(in, buf.data(), buf.size(), at);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        at += n;
        size_t done = 0;
        while (done < static_cast<size_t>(n)) {
            const ssize_t w =
                ::send(sock.get(), buf.data() + done, static_cast<size_t>(n) - done, MSG_NOSIGNAL);
            if (w >= 0) {
                done += static_cast<size_t>(w);
                continue;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return LastError();
            err = WaitFor(sock.get(), POLLOUT, CClock::now() + timeout);
            if (err != ERROR_SUCCESS) return err;
        }
    }
    if (::shutdown(sock.get(), SHUT_WR) != 0) return LastError();
    auto deadline = CClock::now() + timeout;
    int unsent = 0;
    for (;;) {
        if (::ioctl(sock.get(), SIOCOUTQ, &unsent) != 0) return LastError();
        if (unsent == 0) return ERROR_SUCCESS;
        err = WaitFor(sock.get(), POLLIN, std::min(deadline, CClock::now() + std::chrono::milliseconds(10)));
        if (err == ERROR_TIMEOUT) {
            if (CClock::now() >= deadline) return ERROR_TIMEOUT;
            continue;
        }
        if (err != ERROR_SUCCESS) return err;
        // What the device answers is read and dropped; its closing ends the delivery.
        const ssize_t r = ::recv(sock.get(), buf.data(), buf.size(), 0);
        if (r == 0) return ERROR_SUCCESS;
        if (r < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return LastError();
        if (r > 0) deadline = CClock::now() + timeout;
    }
}

bool IsFilePath(std::u16string_view portName)
{
    return portName.find_first_of(u"\\/") != std::u16string_view::npos;
}

} // namespace

DWORD FindJobDestination(CRegStore& store, const CPrinterRecord& printer, const std::u16string& outputFile,
                         CJobDestination* out)
{
    CJobDestination to;
    if (!outputFile.empty()) {
        to.kind = CJobDestination::EKind::File;
        to.file = outputFile;
        *out = std::move(to);
        return ERROR_SUCCESS;
    }
    const std::u16string& port = printer.port;
    if (PlvEqualsNoCase(port, kFilePort)) {
        *out = std::move(to); // no one to ask for a file name: the job stays queued
        return ERROR_SUCCESS;
    }
    RegKeyId local = 0;
    DWORD err = store.Open(CRegStore::kMachineRoot, kLocalPortsPath, &local);
    if (err == ERROR_SUCCESS) {
        err = store.GetValue(local, port, nullptr, nullptr);
        if (err == ERROR_SUCCESS) {
            if (IsFilePath(port)) {
                to.kind = CJobDestination::EKind::File;
                to.file = port;
            }
            *out = std::move(to);
            return ERROR_SUCCESS;
        }
    }
    if (err != ERROR_FILE_NOT_FOUND) return err;
    RegKeyId tcp = 0, key = 0;
    err = store.Open(CRegStore::kMachineRoot, kTcpPortsPath, &tcp);
    if (err == ERROR_SUCCESS) err = store.FindChild(tcp, port, &key);
    if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) return err;
    if (key == 0) {
        to.kind = CJobDestination::EKind::Fail;
        to.error = ERROR_UNKNOWN_PORT;
        *out = std::move(to);
        return ERROR_SUCCESS;
    }
    DWORD protocol = 0, number = 0;
    std::u16string host, address;
    const DWORD e1 = store.GetDword(key, u"Protocol", &protocol);
    const DWORD e2 = store.GetDword(key, u"PortNumber", &number);
    const DWORD e3 = store.GetString(key, u"HostName", &host);
    const DWORD e4 = store.GetString(key, u"IPAddress", &address);
    for (const DWORD e : {e1, e2, e3, e4})
        if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND && e != ERROR_INVALID_DATA) return e;
    if (host.empty()) host = address;
    if (protocol != PROTOCOL_RAWTCP_TYPE) {
        to.kind = CJobDestination::EKind::Fail;
        to.error = ERROR_NOT_SUPPORTED; // LPR has no client here
    } else if (host.empty() || number == 0 || number > 65535) {
        to.kind = CJobDestination::EKind::Fail;
        to.error = ERROR_UNKNOWN_PORT;
    } else {
        to.kind = CJobDestination::EKind::RawTcp;
        to.host = host;
        to.portNumber = number;
        to.timeoutMs = printer.txTimeout != 0 ? printer.txTimeout : kDefaultTimeoutMs;
    }
    *out = std::move(to);
    return ERROR_SUCCESS;
}

DWORD DeliverJob(const CJobDestination& to, const std::string& spoolFile)
{
    if (to.kind == CJobDestination::EKind::Fail) return to.error;
    if (to.kind == CJobDestination::EKind::Queue) return ERROR_SUCCESS;
    CFd in(::open(spoolFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return LastError();
    if (to.kind == CJobDestination::EKind::File) return DeliverToFile(to.file, in.get());
    return DeliverToTcp(to.host, to.portNumber, to.timeoutMs, in.get());
}

} // namespace plvspl
