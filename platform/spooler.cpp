// Printers, drivers and ports of the spooler, and what its other files share.
#include "platform/spooler.h"

#include "platform/api_guard.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/machine_lock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/spooler_internal.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <unordered_map>

namespace plvspl {

namespace {

struct CHandleTable
{
    std::mutex lock;
    std::unordered_map<UINT_PTR, std::shared_ptr<CPrinterHandle>> open;
    UINT_PTR next = 0x20000;
};

CHandleTable& Table()
{
    static CHandleTable t;
    return t;
}

void ResetHandles()
{
    std::unordered_map<UINT_PTR, std::shared_ptr<CPrinterHandle>> gone;
    {
        CHandleTable& t = Table();
        std::lock_guard guard(t.lock);
        gone.swap(t.open);
    }
    for (auto& [value, h] : gone) {
        std::lock_guard guard(h->lock);
        if (h->fd >= 0) ::close(h->fd);
        h->fd = -1;
    }
}

const bool kResetRegistered = (PlvAddResetHook(&ResetHandles), true);

constexpr size_t kMaxPrinterName = 220;

std::u16string ReadString(CRegStore& store, RegKeyId key, std::u16string_view name, DWORD* err)
{
    std::u16string s;
    const DWORD e = store.GetString(key, name, &s);
    if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND && e != ERROR_INVALID_DATA && *err == ERROR_SUCCESS)
        *err = e;
    return s;
}

DWORD ReadDword(CRegStore& store, RegKeyId key, std::u16string_view name, DWORD fallback, DWORD* err)
{
    DWORD v = fallback;
    const DWORD e = store.GetDword(key, name, &v);
    if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND && e != ERROR_INVALID_DATA && *err == ERROR_SUCCESS)
        *err = e;
    return e == ERROR_SUCCESS ? v : fallback;
}

} // namespace

// --- handles --------------------------------------------------------------------------------

HANDLE AddHandle(std::shared_ptr<CPrinterHandle> handle)
{
    CHandleTable& t = Table();
    std::lock_guard guard(t.lock);
    const UINT_PTR value = t.next;
    t.next += 16;
    t.open.emplace(value, std::move(handle));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<CPrinterHandle> FindHandle(HANDLE h)
{
    CHandleTable& t = Table();
    std::lock_guard guard(t.lock);
    auto it = t.open.find(reinterpret_cast<UINT_PTR>(h));
    return it == t.open.end() ? nullptr : it->second;
}

std::shared_ptr<CPrinterHandle> RemoveHandle(HANDLE h)
{
    CHandleTable& t = Table();
    std::lock_guard guard(t.lock);
    auto it = t.open.find(reinterpret_cast<UINT_PTR>(h));
    if (it == t.open.end()) return nullptr;
    auto handle = std::move(it->second);
    t.open.erase(it);
    return handle;
}

// --- helpers --------------------------------------------------------------------------------

std::vector<std::u16string> SplitMultiString(const std::vector<BYTE>& data)
{
    std::u16string all(data.size() / 2, u'\0');
    if (!all.empty()) std::memcpy(all.data(), data.data(), all.size() * 2);
    std::vector<std::u16string> out;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find(u'\0', pos);
        if (end == std::u16string::npos) end = all.size();
        if (end == pos) break;
        out.push_back(all.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

std::vector<BYTE> JoinMultiString(const std::vector<std::u16string>& list)
{
    std::vector<BYTE> out;
    auto push = [&](char16_t c) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    };
    for (const auto& s : list) {
        for (char16_t c : s) push(c);
        push(u'\0');
    }
    push(u'\0');
    return out;
}

bool UserIsAdmin()
{
    return PlvGetSettingDword("UserIsAdmin", 1) != 0;
}

bool SpoolerRunning()
{
    return PlvGetSettingDword("SpoolerRunning", 1) != 0;
}

bool IsLocalServer(LPCWSTR name)
{
    if (!name || !*name) return true;
    std::u16string_view n(name);
    if (n.size() > 2 && n[0] == u'\\' && n[1] == u'\\') n.remove_prefix(2);
    return PlvEqualsNoCase(n, PlvComputerName());
}

bool IsValidDatatype(std::u16string_view datatype)
{
    static constexpr std::u16string_view kKnown[] = {
        u"RAW",          u"RAW [FF appended]", u"RAW [FF auto]", u"NT EMF 1.003", u"NT EMF 1.006",
        u"NT EMF 1.007", u"NT EMF 1.008",      u"TEXT",          u"XPS2GDI",
    };
    for (const auto k : kKnown)
        if (PlvEqualsNoCase(datatype, k)) return true;
    return false;
}

bool IsValidPrinterName(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxPrinterName) return false;
    return name.find_first_of(u"\\,") == std::u16string_view::npos;
}

DWORD CopyDevmode(const DEVMODEW* devmode, std::vector<BYTE>* out)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    WORD size = 0, extra = 0;
    std::memcpy(&size, bytes + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, bytes + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    if (size < PLV_MIN_DEVMODE_SIZE) return ERROR_INVALID_PARAMETER;
    out->assign(bytes, bytes + size + extra);
    return ERROR_SUCCESS;
}

std::vector<BYTE> CheckedDevmode(std::vector<BYTE> bytes)
{
    if (bytes.size() < PLV_MIN_DEVMODE_SIZE) return {};
    WORD size = 0, extra = 0;
    std::memcpy(&size, bytes.data() + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, bytes.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    if (size < PLV_MIN_DEVMODE_SIZE || static_cast<size_t>(size) + extra != bytes.size()) return {};
    return bytes;
}

std::u16string Str(LPCWSTR s)
{
    return s ? std::u16string(s) : std::u16string();
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name)
{
    std::u16string out(folder);
    out += u'\\';
    out += name;
    return out;
}

std::string HostPath(std::u16string_view windowsPath)
{
    return PlvMapPath(windowsPath);
}

// --- packing --------------------------------------------------------------------------------

LPWSTR CPacker::String(std::u16string_view s)
{
    Align(alignof(WCHAR));
    BYTE* at = m_buf ? m_buf + m_pos : nullptr;
    if (at) {
        if (!s.empty()) std::memcpy(at, s.data(), s.size() * sizeof(WCHAR));
        std::memset(at + s.size() * sizeof(WCHAR), 0, sizeof(WCHAR));
    }
    m_pos += (s.size() + 1) * sizeof(WCHAR);
    return reinterpret_cast<LPWSTR>(at);
}

LPWSTR CPacker::MultiString(const std::vector<std::u16string>& list)
{
    const std::vector<BYTE> bytes = JoinMultiString(list);
    Align(alignof(WCHAR));
    BYTE* at = m_buf ? m_buf + m_pos : nullptr;
    if (at) std::memcpy(at, bytes.data(), bytes.size());
    m_pos += bytes.size();
    return reinterpret_cast<LPWSTR>(at);
}

BYTE* CPacker::Bytes(std::span<const BYTE> bytes)
{
    Align(8);
    BYTE* at = m_buf ? m_buf + m_pos : nullptr;
    if (at && !bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    m_pos += bytes.size();
    return at;
}

LPDEVMODEW CPacker::Devmode(const std::vector<BYTE>& devmode)
{
    if (devmode.empty()) return nullptr;
    return reinterpret_cast<LPDEVMODEW>(Bytes(devmode));
}

// --- records --------------------------------------------------------------------------------

DWORD PrintersKey(CRegStore& store, bool create, RegKeyId* id)
{
    if (create) {
        bool created = false;
        return store.Create(CRegStore::kMachineRoot, kPrintersPath, u"", id, &created);
    }
    const DWORD err = store.Open(CRegStore::kMachineRoot, kPrintersPath, id);
    if (err == ERROR_FILE_NOT_FOUND) {
        *id = 0;
        return ERROR_SUCCESS;
    }
    return err;
}

DWORD FindPrinter(CRegStore& store, std::u16string_view name, RegKeyId* id)
{
    if (!IsValidPrinterName(name)) return ERROR_INVALID_PRINTER_NAME;
    RegKeyId root = 0;
    DWORD err = PrintersKey(store, false, &root);
    if (err != ERROR_SUCCESS) return err;
    RegKeyId found = 0;
    if (root != 0) {
        err = store.FindChild(root, name, &found);
        if (err != ERROR_SUCCESS) return err;
    }
    if (found == 0) return ERROR_INVALID_PRINTER_NAME;
    *id = found;
    return ERROR_SUCCESS;
}

DWORD LoadPrinter(CRegStore& store, RegKeyId key, CPrinterRecord* out)
{
    CPrinterRecord r;
    DWORD err = ERROR_SUCCESS;
    r.key = key;
    r.name = ReadString(store, key, u"Name", &err);
    r.share = ReadString(store, key, u"Share Name", &err);
    r.port = ReadString(store, key, u"Port", &err);
    r.driver = ReadString(store, key, u"Printer Driver", &err);
    r.comment = ReadString(store, key, u"Description", &err);
    r.location = ReadString(store, key, u"Location", &err);
    r.sepFile = ReadString(store, key, u"Separator File", &err);
    r.printProcessor = ReadString(store, key, u"Print Processor", &err);
    r.datatype = ReadString(store, key, u"Datatype", &err);
    r.parameters = ReadString(store, key, u"Parameters", &err);
    r.attributes = ReadDword(store, key, u"Attributes", PRINTER_ATTRIBUTE_LOCAL, &err);
    r.priority = ReadDword(store, key, u"Priority", DEF_PRIORITY, &err);
    r.defaultPriority = ReadDword(store, key, u"Default Priority", 0, &err);
    r.startTime = ReadDword(store, key, u"StartTime", 0, &err);
    r.untilTime = ReadDword(store, key, u"UntilTime", 0, &err);
    r.status = ReadDword(store, key, u"Status", 0, &err);
    r.dnsTimeout = ReadDword(store, key, u"dnsTimeout", 15000, &err);
    r.txTimeout = ReadDword(store, key, u"txTimeout", 45000, &err);
    if (err != ERROR_SUCCESS) return err;
    std::vector<BYTE> devmode;
    err = store.GetValue(key, u"Default DevMode", nullptr, &devmode);
    if (err == ERROR_SUCCESS)
        r.devmode = CheckedDevmode(std::move(devmode));
    else if (err != ERROR_FILE_NOT_FOUND)
        return err;
    RegKeyId hive = 0, perUser = 0;
    err = store.UserHive(false, &hive);
    if (err != ERROR_SUCCESS) return err;
    if (hive != 0 && store.Open(hive, kUserDevmodePath, &perUser) == ERROR_SUCCESS) {
        std::vector<BYTE> mine;
        err = store.GetValue(perUser, r.name, nullptr, &mine);
        if (err == ERROR_SUCCESS)
            r.userDevmode = CheckedDevmode(std::move(mine));
        else if (err != ERROR_FILE_NOT_FOUND)
            return err;
    }
    CDbStatement st = store.Db().Statement("SELECT COUNT(*) FROM spl_jobs WHERE printer = ?1");
    st.Bind(1, key);
    if (st.Step()) r.jobs = static_cast<DWORD>(st.Int(0));
    if (st.Failed()) return st.Error();
    *out = std::move(r);
    return ERROR_SUCCESS;
}

DWORD SavePrinter(CRegStore& store, const CPrinterRecord& r)
{
    const RegKeyId k = r.key;
    const std::pair<std::u16string_view, const std::u16string*> texts[] = {
        {u"Name", &r.name},
        {u"Share Name", &r.share},
        {u"Port", &r.port},
        {u"Printer Driver", &r.driver},
        {u"Description", &r.comment},
        {u"Location", &r.location},
        {u"Separator File", &r.sepFile},
        {u"Print Processor", &r.printProcessor},
        {u"Datatype", &r.datatype},
        {u"Parameters", &r.parameters},
    };
    for (const auto& [name, value] : texts) {
        const DWORD err = store.SetString(k, name, *value);
        if (err != ERROR_SUCCESS) return err;
    }
    const std::pair<std::u16string_view, DWORD> numbers[] = {
        {u"Attributes", r.attributes}, {u"Priority", r.priority},   {u"Default Priority", r.defaultPriority},
        {u"StartTime", r.startTime},   {u"UntilTime", r.untilTime}, {u"Status", r.status},
        {u"dnsTimeout", r.dnsTimeout}, {u"txTimeout", r.txTimeout},
    };
    for (const auto& [name, value] : numbers) {
        const DWORD err = store.SetDword(k, name, value);
        if (err != ERROR_SUCCESS) return err;
    }
    if (r.devmode.empty()) {
        const DWORD err = store.DeleteValue(k, u"Default DevMode");
        return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err;
    }
    return store.SetValue(k, u"Default DevMode", REG_BINARY, r.devmode);
}

DWORD HandlePrinter(CRegStore& store, const CPrinterHandle& h, CPrinterRecord* out)
{
    if (h.kind != EHandleKind::Printer) return ERROR_INVALID_HANDLE;
    bool exists = false;
    const DWORD err = store.Exists(h.printer, &exists);
    if (err != ERROR_SUCCESS) return err;
    if (!exists) return ERROR_INVALID_HANDLE;
    return LoadPrinter(store, h.printer, out);
}

DWORD LoadDriver(CRegStore& store, std::u16string_view name, CDriverRecord* out)
{
    if (name.empty()) return ERROR_UNKNOWN_PRINTER_DRIVER;
    RegKeyId root = 0, key = 0;
    DWORD err = store.Open(CRegStore::kMachineRoot, kDriversPath, &root);
    if (err == ERROR_SUCCESS) err = store.FindChild(root, name, &key);
    if (err == ERROR_FILE_NOT_FOUND || (err == ERROR_SUCCESS && key == 0))
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    if (err != ERROR_SUCCESS) return err;
    CDriverRecord d;
    CRegKeyEntry self;
    DWORD subs = 0, maxSub = 0, maxClass = 0, values = 0, maxName = 0, maxValue = 0;
    err = store.KeyInfo(key, &self, &subs, &maxSub, &maxClass, &values, &maxName, &maxValue);
    if (err != ERROR_SUCCESS) return err;
    d.name = self.name;
    d.driver = ReadString(store, key, u"Driver", &err);
    d.data = ReadString(store, key, u"Data File", &err);
    d.config = ReadString(store, key, u"Configuration File", &err);
    d.help = ReadString(store, key, u"Help File", &err);
    d.monitor = ReadString(store, key, u"Monitor", &err);
    d.datatype = ReadString(store, key, u"Datatype", &err);
    d.version = ReadDword(store, key, u"Version", 3, &err);
    if (err != ERROR_SUCCESS) return err;
    std::vector<BYTE> deps;
    err = store.GetValue(key, u"Dependent Files", nullptr, &deps);
    if (err == ERROR_SUCCESS)
        d.dependents = SplitMultiString(deps);
    else if (err != ERROR_FILE_NOT_FOUND)
        return err;
    *out = std::move(d);
    return ERROR_SUCCESS;
}

DWORD PortExists(CRegStore& store, std::u16string_view name, bool* exists)
{
    *exists = false;
    if (PlvEqualsNoCase(name, kFilePort)) {
        *exists = true;
        return ERROR_SUCCESS;
    }
    RegKeyId local = 0;
    DWORD err = store.Open(CRegStore::kMachineRoot, kLocalPortsPath, &local);
    if (err == ERROR_SUCCESS) {
        err = store.GetValue(local, name, nullptr, nullptr);
        if (err == ERROR_SUCCESS) {
            *exists = true;
            return ERROR_SUCCESS;
        }
    }
    if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) return err;
    RegKeyId tcp = 0, port = 0;
    err = store.Open(CRegStore::kMachineRoot, kTcpPortsPath, &tcp);
    if (err == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (err != ERROR_SUCCESS) return err;
    err = store.FindChild(tcp, name, &port);
    if (err != ERROR_SUCCESS) return err;
    *exists = port != 0;
    return ERROR_SUCCESS;
}

DWORD LoadJobs(CRegStore& store, RegKeyId printer, std::vector<CJobRecord>* out)
{
    CDbStatement st = store.Db().Statement(
        "SELECT id, document, user_name, machine, datatype, status_text, status, priority, total_pages, "
        "pages_printed, submitted, size, devmode, spool_file FROM spl_jobs WHERE printer = ?1 "
        "ORDER BY queue_order, id");
    st.Bind(1, printer);
    std::vector<CJobRecord> jobs;
    while (st.Step()) {
        CJobRecord j;
        j.id = static_cast<DWORD>(st.Int(0));
        j.printer = printer;
        j.document = st.Wide(1);
        j.user = st.Wide(2);
        j.machine = st.Wide(3);
        j.datatype = st.Wide(4);
        if (!st.IsNull(5)) j.statusText = st.Wide(5);
        j.status = static_cast<DWORD>(st.Int(6));
        j.priority = static_cast<DWORD>(st.Int(7));
        j.totalPages = static_cast<DWORD>(st.Int(8));
        j.pagesPrinted = static_cast<DWORD>(st.Int(9));
        j.submitted = st.Int(10);
        j.size = st.Int(11);
        j.devmode = CheckedDevmode(st.Blob(12));
        j.spoolFile = st.Wide(13);
        j.position = static_cast<DWORD>(jobs.size() + 1);
        jobs.push_back(std::move(j));
    }
    if (st.Failed()) return st.Error();
    *out = std::move(jobs);
    return ERROR_SUCCESS;
}

} // namespace plvspl

using plvspl::AddHandle;
using plvspl::CDriverRecord;
using plvspl::CheckedDevmode;
using plvspl::CJobRecord;
using plvspl::CopyDevmode;
using plvspl::CPacker;
using plvspl::CPrinterHandle;
using plvspl::CPrinterRecord;
using plvspl::EHandleKind;
using plvspl::Fail;
using plvspl::FindHandle;
using plvspl::FindPrinter;
using plvspl::HandlePrinter;
using plvspl::HostPath;
using plvspl::IsLocalServer;
using plvspl::IsValidDatatype;
using plvspl::IsValidPrinterName;
using plvspl::JoinMultiString;
using plvspl::JoinPath;
using plvspl::kDelete;
using plvspl::kDriverDir;
using plvspl::kDriversPath;
using plvspl::kFilePort;
using plvspl::kInstalledDriverDir;
using plvspl::kLocalMonitor;
using plvspl::kLocalPortsPath;
using plvspl::kReadControl;
using plvspl::kTcpMonitor;
using plvspl::kTcpPortsPath;
using plvspl::kUserDevmodePath;
using plvspl::LoadDriver;
using plvspl::LoadJobs;
using plvspl::LoadPrinter;
using plvspl::PackOut;
using plvspl::PortExists;
using plvspl::PrintersKey;
using plvspl::SavePrinter;
using plvspl::SpoolerRunning;
using plvspl::Str;
using plvspl::UserIsAdmin;

namespace {

constexpr ACCESS_MASK kGenericRead = 0x80000000, kGenericWrite = 0x40000000, kGenericExecute = 0x20000000,
                      kGenericAll = 0x10000000, kMaximumAllowed = 0x02000000;

ACCESS_MASK MapAccess(ACCESS_MASK asked, bool server)
{
    if (asked == 0) return server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
    ACCESS_MASK out = asked & 0x00FFFFFF & ~kMaximumAllowed;
    if (asked & kGenericRead) out |= server ? SERVER_READ : PRINTER_READ;
    if (asked & kGenericWrite) out |= server ? SERVER_WRITE : PRINTER_WRITE;
    if (asked & kGenericExecute) out |= server ? SERVER_EXECUTE : PRINTER_EXECUTE;
    if ((asked & kGenericAll) || ((asked & kMaximumAllowed) && UserIsAdmin()))
        out |= server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
    if ((asked & kMaximumAllowed) && !UserIsAdmin())
        out |= server ? SERVER_ACCESS_ENUMERATE | kReadControl : PRINTER_ACCESS_USE | kReadControl;
    return out;
}

// What a user who is not an administrator may hold.
bool Permitted(ACCESS_MASK granted, bool server)
{
    if (UserIsAdmin()) return true;
    const ACCESS_MASK allowed =
        server ? (SERVER_ACCESS_ENUMERATE | kReadControl) : (PRINTER_ACCESS_USE | kReadControl);
    return (granted & ~allowed) == 0;
}

std::u16string TrimLeft(std::u16string_view s)
{
    while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
    return std::u16string(s);
}

// The environment argument of the driver calls: null or this machine's.
bool IsOurEnvironment(LPCWSTR env)
{
    return !env || !*env || PlvEqualsNoCase(env, PLV_SPOOLER_ENVIRONMENT);
}

std::u16string BaseName(std::u16string_view path)
{
    const auto slash = path.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

DWORD EnsureFolders(std::u16string_view windowsFolder)
{
    return PlvCreateHostFolders(HostPath(windowsFolder)) ? ERROR_SUCCESS : Win32ErrorFromErrno(errno);
}

// Copies a host file whole to `to` as the system's file copy does (the contents, the source's
// last-write time), through a temporary file of a name of its own in the target's folder that
// is renamed over the target at the end: a reader sees the old file or the new one, never a
// part, and copies that run at once never share a temporary file.
DWORD CopyHostFile(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Win32ErrorFromErrno(errno);
    struct stat src;
    if (::fstat(in, &src) != 0) {
        const int e = errno;
        ::close(in);
        return Win32ErrorFromErrno(e);
    }
    const auto slash = to.find_last_of('/');
    std::string tmp = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".plvcopy." +
                      (slash == std::string::npos ? to : to.substr(slash + 1)) + ".XXXXXX";
    const int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return Win32ErrorFromErrno(e);
    }
    std::vector<char> buf(65536);
    DWORD err = ERROR_SUCCESS;
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = Win32ErrorFromErrno(errno);
            break;
        }
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                err = Win32ErrorFromErrno(errno);
                break;
            }
            done += w;
        }
        if (err != ERROR_SUCCESS) break;
    }
    ::close(in);
    if (err == ERROR_SUCCESS) {
        const struct timespec times[2] = {{0, UTIME_NOW}, src.st_mtim};
        if (::fchmod(out, 0644) != 0 || ::futimens(out, times) != 0) err = Win32ErrorFromErrno(errno);
    }
    if (::close(out) != 0 && err == ERROR_SUCCESS) err = Win32ErrorFromErrno(errno);
    if (err == ERROR_SUCCESS && ::rename(tmp.c_str(), to.c_str()) != 0) err = Win32ErrorFromErrno(errno);
    if (err != ERROR_SUCCESS) ::unlink(tmp.c_str());
    return err;
}

struct CDriverFile
{
    std::string source;  // host path
    std::u16string name; // bare name in the installed folder
};

// Finds a driver file given as a full path or as a bare name in the driver folders.
DWORD ResolveDriverFile(std::u16string_view given, CDriverFile* out)
{
    const std::u16string name = BaseName(given);
    if (name.empty() || name == u"." || name == u"..") return ERROR_INVALID_PARAMETER;
    std::vector<std::string> candidates;
    if (given.find_first_of(u"\\/:") != std::u16string_view::npos) {
        candidates.push_back(HostPath(given));
    } else {
        candidates.push_back(HostPath(JoinPath(kDriverDir, name)));
        candidates.push_back(HostPath(JoinPath(kInstalledDriverDir, name)));
    }
    for (const auto& c : candidates) {
        struct stat st;
        if (::stat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            *out = CDriverFile{c, name};
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

DWORD InstallDriverFile(const CDriverFile& file, DWORD flags)
{
    const std::string target = HostPath(JoinPath(kInstalledDriverDir, file.name));
    struct stat src, dst;
    if (::stat(file.source.c_str(), &src) != 0) return Win32ErrorFromErrno(errno);
    if (::stat(target.c_str(), &dst) == 0) {
        if (src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) return ERROR_SUCCESS;
        if ((flags & APD_COPY_NEW_FILES) && !(flags & APD_COPY_ALL_FILES) &&
            (dst.st_mtim.tv_sec > src.st_mtim.tv_sec ||
             (dst.st_mtim.tv_sec == src.st_mtim.tv_sec && dst.st_mtim.tv_nsec >= src.st_mtim.tv_nsec)))
            return ERROR_SUCCESS;
    }
    return CopyHostFile(file.source, target);
}

void FillPrinter(CPacker& p, size_t index, DWORD level, const CPrinterRecord& r)
{
    switch (level) {
    case 1: {
        PRINTER_INFO_1W info{};
        info.Flags = PRINTER_ENUM_ICON8;
        info.pDescription = p.String(r.name + u"," + r.driver + u"," + r.location);
        info.pName = p.String(r.name);
        info.pComment = p.String(r.comment);
        p.Put(index, info);
        break;
    }
    case 2: {
        PRINTER_INFO_2W info{};
        info.pPrinterName = p.String(r.name);
        info.pShareName = p.String(r.share);
        info.pPortName = p.String(r.port);
        info.pDriverName = p.String(r.driver);
        info.pComment = p.String(r.comment);
        info.pLocation = p.String(r.location);
        info.pDevMode = p.Devmode(r.userDevmode.empty() ? r.devmode : r.userDevmode);
        info.pSepFile = p.String(r.sepFile);
        info.pPrintProcessor = p.String(r.printProcessor);
        info.pDatatype = p.String(r.datatype);
        info.pParameters = p.String(r.parameters);
        info.Attributes = r.attributes;
        info.Priority = r.priority;
        info.DefaultPriority = r.defaultPriority;
        info.StartTime = r.startTime;
        info.UntilTime = r.untilTime;
        info.Status = r.status;
        info.cJobs = r.jobs;
        p.Put(index, info);
        break;
    }
    case 4: {
        PRINTER_INFO_4W info{};
        info.pPrinterName = p.String(r.name);
        info.Attributes = r.attributes;
        p.Put(index, info);
        break;
    }
    case 5: {
        PRINTER_INFO_5W info{};
        info.pPrinterName = p.String(r.name);
        info.pPortName = p.String(r.port);
        info.Attributes = r.attributes;
        info.DeviceNotSelectedTimeout = r.dnsTimeout;
        info.TransmissionRetryTimeout = r.txTimeout;
        p.Put(index, info);
        break;
    }
    case 8: {
        PRINTER_INFO_8W info{};
        info.pDevMode = p.Devmode(r.devmode);
        p.Put(index, info);
        break;
    }
    case 9: {
        PRINTER_INFO_9W info{};
        info.pDevMode = p.Devmode(r.userDevmode);
        p.Put(index, info);
        break;
    }
    default:
        break;
    }
}

size_t PrinterInfoSize(DWORD level)
{
    switch (level) {
    case 1:
        return sizeof(PRINTER_INFO_1W);
    case 2:
        return sizeof(PRINTER_INFO_2W);
    case 4:
        return sizeof(PRINTER_INFO_4W);
    case 5:
        return sizeof(PRINTER_INFO_5W);
    case 8:
        return sizeof(PRINTER_INFO_8W);
    case 9:
        return sizeof(PRINTER_INFO_9W);
    default:
        return 0;
    }
}

// Moves the users' own DEVMODEs of a printer to its new name, or drops them (empty name).
DWORD MoveUserDevmodes(CRegStore& store, std::u16string_view oldName, std::u16string_view newName)
{
    std::vector<CRegKeyEntry> hives;
    DWORD err = store.SubKeys(CRegStore::kUsersRoot, &hives);
    if (err != ERROR_SUCCESS) return err;
    for (const auto& hive : hives) {
        RegKeyId key = 0;
        err = store.Open(hive.id, kUserDevmodePath, &key);
        if (err == ERROR_FILE_NOT_FOUND) continue;
        if (err != ERROR_SUCCESS) return err;
        DWORD type = 0;
        std::vector<BYTE> data;
        err = store.GetValue(key, oldName, &type, &data);
        if (err == ERROR_FILE_NOT_FOUND) continue;
        if (err != ERROR_SUCCESS) return err;
        err = store.DeleteValue(key, oldName);
        if (err == ERROR_SUCCESS && !newName.empty()) err = store.SetValue(key, newName, type, data);
        if (err != ERROR_SUCCESS) return err;
    }
    return ERROR_SUCCESS;
}

// Applies a level-2 record onto a printer's record, checking what it names.
DWORD ApplyPrinterInfo2(CRegStore& store, const PRINTER_INFO_2W& info, CPrinterRecord* r)
{
    if (info.pPrinterName) {
        if (!IsValidPrinterName(info.pPrinterName)) return ERROR_INVALID_PRINTER_NAME;
        r->name = info.pPrinterName;
    }
    if (info.pPortName) {
        bool exists = false;
        const DWORD err = PortExists(store, info.pPortName, &exists);
        if (err != ERROR_SUCCESS) return err;
        if (!exists) return ERROR_UNKNOWN_PORT;
        r->port = info.pPortName;
    }
    if (info.pDriverName) {
        CDriverRecord d;
        const DWORD err = LoadDriver(store, info.pDriverName, &d);
        if (err != ERROR_SUCCESS) return err;
        r->driver = d.name;
    }
    if (info.pPrintProcessor) {
        if (!PlvEqualsNoCase(info.pPrintProcessor, PLV_PRINT_PROCESSOR)) return ERROR_UNKNOWN_PRINTPROCESSOR;
        r->printProcessor = PLV_PRINT_PROCESSOR;
    }
    if (info.pDatatype && *info.pDatatype) {
        if (!IsValidDatatype(info.pDatatype)) return ERROR_INVALID_DATATYPE;
        r->datatype = info.pDatatype;
    }
    if (info.pShareName) r->share = info.pShareName;
    if (info.pComment) r->comment = info.pComment;
    if (info.pLocation) r->location = info.pLocation;
    if (info.pSepFile) r->sepFile = info.pSepFile;
    if (info.pParameters) r->parameters = info.pParameters;
    if (info.pDevMode) {
        const DWORD err = CopyDevmode(info.pDevMode, &r->devmode);
        if (err != ERROR_SUCCESS) return err;
    }
    r->attributes = (info.Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
    r->priority =
        (info.Priority >= MIN_PRIORITY && info.Priority <= MAX_PRIORITY) ? info.Priority : DEF_PRIORITY;
    r->defaultPriority = info.DefaultPriority <= MAX_PRIORITY ? info.DefaultPriority : 0;
    r->startTime = info.StartTime;
    r->untilTime = info.UntilTime;
    return ERROR_SUCCESS;
}

std::u16string LocalPortName(const BYTE* data, DWORD size)
{
    std::u16string name;
    for (DWORD i = 0; i + 1 < size; i += 2) {
        char16_t c;
        std::memcpy(&c, data + i, 2);
        if (c == u'\0') break;
        name.push_back(c);
    }
    return name;
}

// A NUL-terminated string of at most `units` code units at `offset` of a record; the field
// must hold its NUL.
bool FixedString(std::span<const BYTE> record, size_t offset, size_t units, std::u16string* out)
{
    std::u16string s;
    for (size_t i = 0; i < units; ++i) {
        char16_t c;
        std::memcpy(&c, record.data() + offset + 2 * i, 2);
        if (c == u'\0') {
            *out = std::move(s);
            return true;
        }
        s.push_back(c);
    }
    return false;
}

DWORD FixedDword(std::span<const BYTE> record, size_t offset)
{
    DWORD v;
    std::memcpy(&v, record.data() + offset, 4);
    return v;
}

DWORD AddTcpPort(std::span<const BYTE> record)
{
    if (record.size() < sizeof(PORT_DATA_1)) return ERROR_INVALID_PARAMETER;
    std::u16string name, host, community, queue, ip;
    if (!FixedString(record, offsetof(PORT_DATA_1, sztPortName), MAX_PORTNAME_LEN, &name) ||
        !FixedString(record, offsetof(PORT_DATA_1, sztHostAddress), MAX_NETWORKNAME_LEN, &host) ||
        !FixedString(record, offsetof(PORT_DATA_1, sztSNMPCommunity), MAX_SNMP_COMMUNITY_STR_LEN,
                     &community) ||
        !FixedString(record, offsetof(PORT_DATA_1, sztQueue), MAX_QUEUENAME_LEN, &queue) ||
        !FixedString(record, offsetof(PORT_DATA_1, sztIPAddress), MAX_IPADDR_STR_LEN, &ip))
        return ERROR_INVALID_PARAMETER;
    const DWORD version = FixedDword(record, offsetof(PORT_DATA_1, dwVersion));
    const DWORD protocol = FixedDword(record, offsetof(PORT_DATA_1, dwProtocol));
    const DWORD portNumber = FixedDword(record, offsetof(PORT_DATA_1, dwPortNumber));
    if (name.empty() || name.find_first_of(u"\\,") != std::u16string::npos) return ERROR_INVALID_PARAMETER;
    if (version != 1 || (protocol != PROTOCOL_RAWTCP_TYPE && protocol != PROTOCOL_LPR_TYPE))
        return ERROR_INVALID_PARAMETER;
    if (host.empty() && ip.empty()) return ERROR_INVALID_PARAMETER;
    if (protocol == PROTOCOL_RAWTCP_TYPE && (portNumber == 0 || portNumber > 65535))
        return ERROR_INVALID_PARAMETER;
    return PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
        CRegStore store(c);
        bool exists = false;
        DWORD err = PortExists(store, name, &exists);
        if (err != ERROR_SUCCESS) return err;
        if (exists) return ERROR_ALREADY_EXISTS;
        RegKeyId key = 0;
        bool created = false;
        err = store.Create(CRegStore::kMachineRoot, JoinPath(kTcpPortsPath, name), u"", &key, &created);
        if (err != ERROR_SUCCESS) return err;
        const std::pair<std::u16string_view, DWORD> numbers[] = {
            {u"Protocol", protocol},
            {u"Version", version},
            {u"PortNumber", portNumber},
            {u"Double Spool", FixedDword(record, offsetof(PORT_DATA_1, dwDoubleSpool))},
            {u"SNMP Enabled", FixedDword(record, offsetof(PORT_DATA_1, dwSNMPEnabled))},
            {u"SNMP Index", FixedDword(record, offsetof(PORT_DATA_1, dwSNMPDevIndex))},
        };
        for (const auto& [n, v] : numbers) {
            err = store.SetDword(key, n, v);
            if (err != ERROR_SUCCESS) return err;
        }
        const std::pair<std::u16string_view, const std::u16string*> texts[] = {
            {u"HostName", &host}, {u"IPAddress", &ip}, {u"SNMP Community", &community}, {u"Queue", &queue}};
        for (const auto& [n, v] : texts) {
            err = store.SetString(key, n, *v);
            if (err != ERROR_SUCCESS) return err;
        }
        return ERROR_SUCCESS;
    });
}

DWORD AddLocalPort(const std::u16string& name)
{
    if (name.empty() || name.find(u',') != std::u16string::npos) return ERROR_INVALID_PARAMETER;
    return PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
        CRegStore store(c);
        bool exists = false;
        DWORD err = PortExists(store, name, &exists);
        if (err != ERROR_SUCCESS) return err;
        if (exists) return ERROR_ALREADY_EXISTS;
        RegKeyId key = 0;
        bool created = false;
        err = store.Create(CRegStore::kMachineRoot, kLocalPortsPath, u"", &key, &created);
        if (err != ERROR_SUCCESS) return err;
        return store.SetString(key, name, u"");
    });
}

struct CPortEntry
{
    std::u16string name;
    bool tcp = false;
};

} // namespace

// --- printers -------------------------------------------------------------------------------

BOOL OpenPrinterW(LPCWSTR pPrinterName, LPHANDLE phPrinter, const PRINTER_DEFAULTSW* pDefault)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
        *phPrinter = nullptr;
        if (!SpoolerRunning()) return Fail(RPC_S_SERVER_UNAVAILABLE);
        auto h = std::make_shared<CPrinterHandle>();
        std::u16string name = Str(pPrinterName);
        const ACCESS_MASK asked = pDefault ? pDefault->DesiredAccess : 0;
        if (name.empty()) {
            h->kind = EHandleKind::Server;
        } else if (name[0] == u',') {
            std::u16string rest = TrimLeft(std::u16string_view(name).substr(1));
            constexpr std::u16string_view kXcv = u"XcvMonitor ";
            if (rest.size() <= kXcv.size() ||
                !PlvEqualsNoCase(std::u16string_view(rest).substr(0, kXcv.size()), kXcv))
                return Fail(ERROR_INVALID_PRINTER_NAME);
            const std::u16string monitor = rest.substr(kXcv.size());
            if (PlvEqualsNoCase(monitor, kLocalMonitor))
                h->kind = EHandleKind::LocalMonitor;
            else if (PlvEqualsNoCase(monitor, kTcpMonitor))
                h->kind = EHandleKind::TcpMonitor;
            else
                return Fail(ERROR_INVALID_PRINTER_NAME);
        } else {
            if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\') {
                const auto slash = name.find(u'\\', 2);
                if (slash == std::u16string::npos) return Fail(ERROR_INVALID_PRINTER_NAME);
                if (!PlvEqualsNoCase(std::u16string_view(name).substr(2, slash - 2), PlvComputerName()))
                    return Fail(ERROR_INVALID_PRINTER_NAME);
                name.erase(0, slash + 1);
            }
            const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) {
                CRegStore store(c);
                return FindPrinter(store, name, &h->printer);
            });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        const bool server = h->kind != EHandleKind::Printer;
        h->access = MapAccess(asked, server);
        if (!Permitted(h->access, server)) return Fail(ERROR_ACCESS_DENIED);
        if (pDefault && pDefault->pDatatype && *pDefault->pDatatype) {
            if (!IsValidDatatype(pDefault->pDatatype)) return Fail(ERROR_INVALID_DATATYPE);
            h->datatype = pDefault->pDatatype;
        }
        if (pDefault && pDefault->pDevMode) {
            const DWORD err = CopyDevmode(pDefault->pDevMode, &h->devmode);
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        *phPrinter = AddHandle(std::move(h));
        return TRUE;
    });
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FindHandle(hPrinter);
        if (!h || h->kind != EHandleKind::Printer) return Fail(ERROR_INVALID_HANDLE);
        if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
        const size_t fixed = PrinterInfoSize(Level);
        if (fixed == 0) return Fail(ERROR_INVALID_LEVEL);
        CPrinterRecord rec;
        {
            std::lock_guard guard(h->lock);
            const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) {
                CRegStore store(c);
                return HandlePrinter(store, *h, &rec);
            });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        return PackOut(pPrinter, cbBuf, pcbNeeded, fixed, [&](CPacker& p) { FillPrinter(p, 0, Level, rec); });
    });
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FindHandle(hPrinter);
        if (!h || h->kind != EHandleKind::Printer) return Fail(ERROR_INVALID_HANDLE);
        if (Command != 0) return Fail(ERROR_INVALID_PARAMETER);
        if (Level != 2 && Level != 8 && Level != 9) return Fail(ERROR_INVALID_LEVEL);
        if (!pPrinter && Level != 9) return Fail(ERROR_INVALID_PARAMETER);
        const bool userLevel = Level == 9;
        if (!(h->access &
              (userLevel ? PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER)))
            return Fail(ERROR_ACCESS_DENIED);
        PRINTER_INFO_2W info2{};
        LPDEVMODEW devmode = nullptr;
        if (Level == 2)
            std::memcpy(&info2, pPrinter, sizeof info2);
        else if (pPrinter)
            std::memcpy(&devmode, pPrinter, sizeof devmode);
        if (Level == 8 && !devmode) return Fail(ERROR_INVALID_PARAMETER);
        std::vector<BYTE> devmodeBytes;
        if (devmode) {
            const DWORD err = CopyDevmode(devmode, &devmodeBytes);
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        std::lock_guard guard(h->lock);
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            CPrinterRecord rec;
            DWORD e = HandlePrinter(store, *h, &rec);
            if (e != ERROR_SUCCESS) return e;
            if (Level == 8) {
                rec.devmode = devmodeBytes;
                return SavePrinter(store, rec);
            }
            if (Level == 9) {
                RegKeyId hive = 0, key = 0;
                e = store.UserHive(true, &hive);
                if (e != ERROR_SUCCESS) return e;
                bool created = false;
                e = store.Create(hive, kUserDevmodePath, u"", &key, &created);
                if (e != ERROR_SUCCESS) return e;
                if (devmodeBytes.empty()) {
                    e = store.DeleteValue(key, rec.name);
                    return e == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : e;
                }
                return store.SetValue(key, rec.name, REG_BINARY, devmodeBytes);
            }
            const std::u16string oldName = rec.name;
            e = ApplyPrinterInfo2(store, info2, &rec);
            if (e != ERROR_SUCCESS) return e;
            if (rec.name != oldName) {
                e = store.Rename(rec.key, rec.name);
                if (e == ERROR_ALREADY_EXISTS) return ERROR_PRINTER_ALREADY_EXISTS;
                if (e != ERROR_SUCCESS) return e;
                if (!PlvEqualsNoCase(rec.name, oldName)) {
                    e = MoveUserDevmodes(store, oldName, rec.name);
                    if (e != ERROR_SUCCESS) return e;
                }
            }
            return SavePrinter(store, rec);
        });
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

BOOL EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                   LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
        *pcReturned = 0;
        if (!SpoolerRunning()) return Fail(RPC_S_SERVER_UNAVAILABLE);
        if (Level != 1 && Level != 2 && Level != 4 && Level != 5) return Fail(ERROR_INVALID_LEVEL);
        if ((Flags & PRINTER_ENUM_NAME) && !IsLocalServer(Name)) return Fail(ERROR_INVALID_NAME);
        std::vector<CPrinterRecord> printers;
        if (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) {
            const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
                CRegStore store(c);
                RegKeyId root = 0;
                DWORD e = PrintersKey(store, false, &root);
                if (e != ERROR_SUCCESS || root == 0) return e;
                std::vector<CRegKeyEntry> keys;
                e = store.SubKeys(root, &keys);
                if (e != ERROR_SUCCESS) return e;
                for (const auto& k : keys) {
                    CPrinterRecord rec;
                    e = LoadPrinter(store, k.id, &rec);
                    if (e != ERROR_SUCCESS) return e;
                    printers.push_back(std::move(rec));
                }
                return ERROR_SUCCESS;
            });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        const size_t size = PrinterInfoSize(Level);
        const BOOL ok = PackOut(pPrinterEnum, cbBuf, pcbNeeded, size * printers.size(), [&](CPacker& p) {
            for (size_t i = 0; i < printers.size(); ++i) FillPrinter(p, i, Level, printers[i]);
        });
        if (ok) *pcReturned = static_cast<DWORD>(printers.size());
        return ok;
    });
}

HANDLE AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter)
{
    return PlvGuardLastError<HANDLE>(nullptr, [&]() -> HANDLE {
        auto fail = [](DWORD e) -> HANDLE {
            SetLastError(e);
            return nullptr;
        };
        if (!IsLocalServer(pName)) return fail(ERROR_INVALID_NAME);
        if (Level != 2) return fail(ERROR_INVALID_LEVEL);
        if (!pPrinter) return fail(ERROR_INVALID_PARAMETER);
        if (!UserIsAdmin()) return fail(ERROR_ACCESS_DENIED);
        PRINTER_INFO_2W info{};
        std::memcpy(&info, pPrinter, sizeof info);
        if (!info.pPrinterName || !IsValidPrinterName(info.pPrinterName))
            return fail(ERROR_INVALID_PRINTER_NAME);
        if (!info.pPortName || !*info.pPortName) return fail(ERROR_UNKNOWN_PORT);
        if (!info.pDriverName || !*info.pDriverName) return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
        if (!info.pPrintProcessor || !*info.pPrintProcessor) return fail(ERROR_UNKNOWN_PRINTPROCESSOR);
        RegKeyId key = 0;
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            RegKeyId root = 0, existing = 0;
            DWORD e = PrintersKey(store, true, &root);
            if (e != ERROR_SUCCESS) return e;
            e = store.FindChild(root, info.pPrinterName, &existing);
            if (e != ERROR_SUCCESS) return e;
            if (existing != 0) return ERROR_PRINTER_ALREADY_EXISTS;
            CPrinterRecord rec;
            rec.datatype = u"RAW";
            rec.dnsTimeout = 15000;
            rec.txTimeout = 45000;
            e = ApplyPrinterInfo2(store, info, &rec);
            if (e != ERROR_SUCCESS) return e;
            bool created = false;
            e = store.Create(root, rec.name, u"", &key, &created);
            if (e != ERROR_SUCCESS) return e;
            rec.key = key;
            return SavePrinter(store, rec);
        });
        if (err != ERROR_SUCCESS) return fail(err);
        auto h = std::make_shared<CPrinterHandle>();
        h->printer = key;
        h->access = PRINTER_ALL_ACCESS;
        return AddHandle(std::move(h));
    });
}

BOOL DeletePrinter(HANDLE hPrinter)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FindHandle(hPrinter);
        if (!h || h->kind != EHandleKind::Printer) return Fail(ERROR_INVALID_HANDLE);
        if (!(h->access & kDelete)) return Fail(ERROR_ACCESS_DENIED);
        std::vector<CJobRecord> jobs;
        std::lock_guard guard(h->lock);
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            CPrinterRecord rec;
            DWORD e = HandlePrinter(store, *h, &rec);
            if (e != ERROR_SUCCESS) return e;
            e = LoadJobs(store, rec.key, &jobs);
            if (e != ERROR_SUCCESS) return e;
            CDbStatement st = c.Statement("DELETE FROM spl_jobs WHERE printer = ?1");
            st.Bind(1, rec.key);
            e = st.Run();
            if (e != ERROR_SUCCESS) return e;
            e = MoveUserDevmodes(store, rec.name, u"");
            if (e != ERROR_SUCCESS) return e;
            return store.DeleteTree(rec.key, false);
        });
        if (err != ERROR_SUCCESS) return Fail(err);
        for (const auto& j : jobs) ::unlink(HostPath(j.spoolFile).c_str());
        return TRUE;
    });
}

// --- drivers --------------------------------------------------------------------------------

BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FindHandle(hPrinter);
        if (!h || h->kind != EHandleKind::Printer) return Fail(ERROR_INVALID_HANDLE);
        if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
        if (Level < 1 || Level > 3) return Fail(ERROR_INVALID_LEVEL);
        if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
        CDriverRecord d;
        {
            std::lock_guard guard(h->lock);
            const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
                CRegStore store(c);
                CPrinterRecord rec;
                const DWORD e = HandlePrinter(store, *h, &rec);
                if (e != ERROR_SUCCESS) return e;
                return LoadDriver(store, rec.driver, &d);
            });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        auto full = [](const std::u16string& name) { return JoinPath(kInstalledDriverDir, name); };
        const size_t fixed = Level == 1   ? sizeof(DRIVER_INFO_1W)
                             : Level == 2 ? sizeof(DRIVER_INFO_2W)
                                          : sizeof(DRIVER_INFO_3W);
        return PackOut(pDriverInfo, cbBuf, pcbNeeded, fixed, [&](CPacker& p) {
            if (Level == 1) {
                DRIVER_INFO_1W info{};
                info.pName = p.String(d.name);
                p.Put(0, info);
                return;
            }
            DRIVER_INFO_3W info{};
            info.cVersion = d.version;
            info.pName = p.String(d.name);
            info.pEnvironment = p.String(PLV_SPOOLER_ENVIRONMENT);
            info.pDriverPath = p.String(full(d.driver));
            info.pDataFile = p.String(full(d.data));
            info.pConfigFile = p.String(full(d.config));
            if (Level == 2) {
                DRIVER_INFO_2W info2{};
                std::memcpy(&info2, &info, sizeof info2);
                p.Put(0, info2);
                return;
            }
            if (!d.help.empty()) info.pHelpFile = p.String(full(d.help));
            if (!d.dependents.empty()) {
                std::vector<std::u16string> paths;
                for (const auto& f : d.dependents) paths.push_back(full(f));
                info.pDependentFiles = p.MultiString(paths);
            }
            if (!d.monitor.empty()) info.pMonitorName = p.String(d.monitor);
            if (!d.datatype.empty()) info.pDefaultDataType = p.String(d.datatype);
            p.Put(0, info);
        });
    });
}

BOOL AddPrinterDriverExW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
        if (Level != 2 && Level != 3) return Fail(ERROR_INVALID_LEVEL);
        if (!pDriverInfo) return Fail(ERROR_INVALID_PARAMETER);
        if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
        DRIVER_INFO_3W info{};
        std::memcpy(&info, pDriverInfo, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
        if (info.cVersion != 3) return Fail(ERROR_INVALID_PARAMETER);
        if (!IsOurEnvironment(info.pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
        auto given = [](LPCWSTR s) { return s && *s; };
        if (!given(info.pName) || !given(info.pDriverPath) || !given(info.pDataFile) ||
            !given(info.pConfigFile))
            return Fail(ERROR_INVALID_PARAMETER);
        CDriverRecord d;
        d.name = info.pName;
        std::vector<CDriverFile> files;
        auto resolve = [&](LPCWSTR path, std::u16string* name) -> DWORD {
            CDriverFile f;
            const DWORD e = ResolveDriverFile(path, &f);
            if (e != ERROR_SUCCESS) return e;
            *name = f.name;
            files.push_back(std::move(f));
            return ERROR_SUCCESS;
        };
        DWORD err = resolve(info.pDriverPath, &d.driver);
        if (err == ERROR_SUCCESS) err = resolve(info.pDataFile, &d.data);
        if (err == ERROR_SUCCESS) err = resolve(info.pConfigFile, &d.config);
        if (err == ERROR_SUCCESS && given(info.pHelpFile)) err = resolve(info.pHelpFile, &d.help);
        if (err == ERROR_SUCCESS && info.pDependentFiles) {
            for (LPCWSTR p = info.pDependentFiles; *p && err == ERROR_SUCCESS;
                 p += std::u16string_view(p).size() + 1) {
                std::u16string name;
                err = resolve(p, &name);
                if (err == ERROR_SUCCESS) d.dependents.push_back(std::move(name));
            }
        }
        if (err != ERROR_SUCCESS) return Fail(err);
        if (Level == 3) {
            d.monitor = Str(info.pMonitorName);
            d.datatype = Str(info.pDefaultDataType);
        }
        // The spooler installs one driver at a time on the machine: no other process may copy
        // or register driver files until this driver's files and record are in place.
        const CPlvMachineLock lock("spooler-drivers");
        if (!lock.Held()) return Fail(lock.Error());
        err = EnsureFolders(kInstalledDriverDir);
        if (err != ERROR_SUCCESS) return Fail(err);
        for (const auto& f : files) {
            err = InstallDriverFile(f, dwFileCopyFlags);
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            RegKeyId key = 0;
            bool created = false;
            DWORD e =
                store.Create(CRegStore::kMachineRoot, JoinPath(kDriversPath, d.name), u"", &key, &created);
            if (e != ERROR_SUCCESS) return e;
            e = store.DeleteTree(key, true);
            if (e != ERROR_SUCCESS) return e;
            const std::pair<std::u16string_view, const std::u16string*> texts[] = {
                {u"Driver", &d.driver},  {u"Data File", &d.data},  {u"Configuration File", &d.config},
                {u"Help File", &d.help}, {u"Monitor", &d.monitor}, {u"Datatype", &d.datatype},
            };
            for (const auto& [n, v] : texts) {
                e = store.SetString(key, n, *v);
                if (e != ERROR_SUCCESS) return e;
            }
            e = store.SetValue(key, u"Dependent Files", REG_MULTI_SZ, JoinMultiString(d.dependents));
            if (e != ERROR_SUCCESS) return e;
            return store.SetDword(key, u"Version", 3);
        });
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

BOOL AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo)
{
    return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                DWORD cbBuf, LPDWORD pcbNeeded)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
        if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
        if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
        if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
        const DWORD err = EnsureFolders(kInstalledDriverDir);
        if (err != ERROR_SUCCESS) return Fail(err);
        return PackOut(pDriverDirectory, cbBuf, pcbNeeded, 0, [&](CPacker& p) { p.String(kDriverDir); });
    });
}

BOOL DeletePrinterDriverW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
        if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
        if (!pDriverName || !*pDriverName) return Fail(ERROR_INVALID_PARAMETER);
        if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            CDriverRecord d;
            DWORD e = LoadDriver(store, pDriverName, &d);
            if (e != ERROR_SUCCESS) return e;
            RegKeyId root = 0;
            e = PrintersKey(store, false, &root);
            if (e != ERROR_SUCCESS) return e;
            if (root != 0) {
                std::vector<CRegKeyEntry> printers;
                e = store.SubKeys(root, &printers);
                if (e != ERROR_SUCCESS) return e;
                for (const auto& p : printers) {
                    std::u16string driver;
                    e = store.GetString(p.id, u"Printer Driver", &driver);
                    if (e == ERROR_SUCCESS && PlvEqualsNoCase(driver, d.name))
                        return ERROR_PRINTER_DRIVER_IN_USE;
                }
            }
            RegKeyId key = 0;
            e = store.Open(CRegStore::kMachineRoot, JoinPath(kDriversPath, d.name), &key);
            if (e != ERROR_SUCCESS) return e;
            return store.DeleteTree(key, false);
        });
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

// --- ports ----------------------------------------------------------------------------------

BOOL EnumPortsW(LPCWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
        *pcReturned = 0;
        if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
        if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
        std::map<std::u16string, CPortEntry> ports; // by upper-cased name
        ports.emplace(PlvAsciiUpper(kFilePort), CPortEntry{std::u16string(kFilePort), false});
        const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            RegKeyId key = 0;
            DWORD e = store.Open(CRegStore::kMachineRoot, kLocalPortsPath, &key);
            if (e == ERROR_SUCCESS) {
                std::vector<CRegValueEntry> values;
                e = store.Values(key, &values);
                if (e != ERROR_SUCCESS) return e;
                for (auto& v : values) ports.emplace(PlvAsciiUpper(v.name), CPortEntry{v.name, false});
            } else if (e != ERROR_FILE_NOT_FOUND) {
                return e;
            }
            e = store.Open(CRegStore::kMachineRoot, kTcpPortsPath, &key);
            if (e == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
            if (e != ERROR_SUCCESS) return e;
            std::vector<CRegKeyEntry> keys;
            e = store.SubKeys(key, &keys);
            if (e != ERROR_SUCCESS) return e;
            for (auto& k : keys) ports.emplace(PlvAsciiUpper(k.name), CPortEntry{k.name, true});
            return ERROR_SUCCESS;
        });
        if (err != ERROR_SUCCESS) return Fail(err);
        const size_t size = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
        const BOOL ok = PackOut(pPort, cbBuf, pcbNeeded, size * ports.size(), [&](CPacker& p) {
            size_t i = 0;
            for (const auto& [fold, port] : ports) {
                if (Level == 1) {
                    PORT_INFO_1W info{};
                    info.pName = p.String(port.name);
                    p.Put(i++, info);
                    continue;
                }
                PORT_INFO_2W info{};
                info.pPortName = p.String(port.name);
                info.pMonitorName = p.String(port.tcp ? kTcpMonitor : kLocalMonitor);
                info.pDescription = p.String(port.tcp ? kTcpMonitor : kLocalMonitor);
                info.fPortType = PORT_TYPE_WRITE | PORT_TYPE_READ;
                p.Put(i++, info);
            }
        });
        if (ok) *pcReturned = static_cast<DWORD>(ports.size());
        return ok;
    });
}

BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, const BYTE* pInputData, DWORD cbInputData, LPBYTE, DWORD,
              LPDWORD pcbOutputNeeded, LPDWORD pdwStatus)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FindHandle(hXcv);
        if (!h || (h->kind != EHandleKind::LocalMonitor && h->kind != EHandleKind::TcpMonitor))
            return Fail(ERROR_INVALID_HANDLE);
        if (!pszDataName || !pdwStatus) return Fail(ERROR_INVALID_PARAMETER);
        if (pcbOutputNeeded) *pcbOutputNeeded = 0;
        if (!PlvEqualsNoCase(pszDataName, u"AddPort")) {
            *pdwStatus = ERROR_INVALID_FUNCTION;
            return TRUE;
        }
        if (!(h->access & SERVER_ACCESS_ADMINISTER)) {
            *pdwStatus = ERROR_ACCESS_DENIED;
            return TRUE;
        }
        if (!pInputData) {
            *pdwStatus = ERROR_INVALID_PARAMETER;
            return TRUE;
        }
        const std::span<const BYTE> input(pInputData, cbInputData);
        *pdwStatus = h->kind == EHandleKind::TcpMonitor
                         ? AddTcpPort(input)
                         : AddLocalPort(LocalPortName(pInputData, cbInputData));
        return TRUE;
    });
}
