// Printer drivers and ports of the spooler: drivers installed with their files, the driver
// folder, and the local and Standard TCP/IP ports with their monitors' "AddPort" command.
#include "platform/spooler.h"

#include "platform/api_guard.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/machine_lock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/spooler_internal.h"
#include "platform/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

using plvspl::CDriverRecord;
using plvspl::CPacker;
using plvspl::CPrinterRecord;
using plvspl::EHandleKind;
using plvspl::Fail;
using plvspl::FindHandle;
using plvspl::HandlePrinter;
using plvspl::HostPath;
using plvspl::IsLocalServer;
using plvspl::JoinMultiString;
using plvspl::JoinPath;
using plvspl::kDriverDir;
using plvspl::kDriversPath;
using plvspl::kFilePort;
using plvspl::kInstalledDriverDir;
using plvspl::kLocalMonitor;
using plvspl::kLocalPortsPath;
using plvspl::kTcpMonitor;
using plvspl::kTcpPortsPath;
using plvspl::LoadDriver;
using plvspl::PackOut;
using plvspl::PortExists;
using plvspl::PrintersKey;
using plvspl::Str;
using plvspl::UserIsAdmin;

namespace {

// The environment argument of the driver calls: null or this machine's.
bool IsOurEnvironment(LPCWSTR env)
{
    // An empty string counts like null, and the comparison ignores case.
    return !env || !*env || PlvEqualsNoCase(env, PLV_SPOOLER_ENVIRONMENT);
}

// The part after the last backslash or slash, or the whole text when it has neither:
// "C:\drv\a.dll" gives "a.dll". A path that ends in a separator gives an empty name, which
// ResolveDriverFile refuses.
std::u16string BaseName(std::u16string_view path)
{
    const auto slash = path.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// Makes sure the host folder of a Windows path exists. The error is taken from errno, so nothing
// that could change errno may go between the failed call and the conversion.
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
        // Saved before the close, which may overwrite errno.
        const int e = errno;
        ::close(in);
        return Win32ErrorFromErrno(e);
    }
    const auto slash = to.find_last_of('/');
    // The temporary file has to lie in the target's folder, since rename cannot move a file to
    // another file system. For "/d/a.dll" the pattern is "/d/.plvcopy.a.dll.XXXXXX".
    std::string tmp = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".plvcopy." +
                      (slash == std::string::npos ? to : to.substr(slash + 1)) + ".XXXXXX";
    // mkostemp writes the chosen letters over the X's inside `tmp` itself, so from here on `tmp`
    // holds the real name that rename and unlink need.
    const int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return Win32ErrorFromErrno(e);
    }
    std::vector<char> buf(65536);
    DWORD err = ERROR_SUCCESS;
    for (;;) {
        // A short read is normal and just gives a smaller block; only 0 means the end of the file.
        // A read interrupted by a signal is tried again.
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = Win32ErrorFromErrno(errno);
            break;
        }
        ssize_t done = 0;
        // write may take only part of the block. If 65536 bytes were read and the first write
        // takes 40000, `done` becomes 40000 and the next write sends the other 25536.
        while (done < n) {
            const ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                err = Win32ErrorFromErrno(errno);
                break;
            }
            done += w;
        }
        // The break after a write error leaves only the inner loop; this check ends the copy.
        if (err != ERROR_SUCCESS) break;
    }
    ::close(in);
    if (err == ERROR_SUCCESS) {
        // The times are set after the last write, because each write moves the last-write time.
        // InstallDriverFile later compares that time with the source's, so it must be the source's
        // and not the time of the copy. The access time becomes the current time.
        const struct timespec times[2] = {{0, UTIME_NOW}, src.st_mtim};
        // mkostemp creates the file readable by its owner only; mode 0644 lets other users'
        // processes read the installed driver.
        if (::fchmod(out, 0644) != 0 || ::futimens(out, times) != 0) err = Win32ErrorFromErrno(errno);
    }
    // close can report a write error that came late, so its result counts before the rename. An
    // earlier error is kept, as it is the cause.
    if (::close(out) != 0 && err == ERROR_SUCCESS) err = Win32ErrorFromErrno(errno);
    if (err == ERROR_SUCCESS && ::rename(tmp.c_str(), to.c_str()) != 0) err = Win32ErrorFromErrno(errno);
    // After a successful rename the temporary name no longer exists. On any failure the target is
    // still as it was and only the temporary file has to go.
    if (err != ERROR_SUCCESS) ::unlink(tmp.c_str());
    return err;
}

// A driver file as ResolveDriverFile found it: where to copy it from and the name it gets. Only
// the bare name reaches the driver's record; GetPrinterDriverW puts the folder in front again.
struct CDriverFile
{
    std::string source;  // host path
    std::u16string name; // bare name in the installed folder
};

// Finds a driver file given as a full path or as a bare name in the driver folders.
DWORD ResolveDriverFile(std::u16string_view given, CDriverFile* out)
{
    const std::u16string name = BaseName(given);
    // "." and ".." would name a folder instead of a file once joined to the driver folder.
    if (name.empty() || name == u"." || name == u"..") return ERROR_INVALID_PARAMETER;
    std::vector<std::string> candidates;
    // A separator or a colon marks a path, which is then the only place looked at. A bare name is
    // looked for in kDriverDir first and in kInstalledDriverDir second, and the first match wins.
    if (given.find_first_of(u"\\/:") != std::u16string_view::npos) {
        candidates.push_back(HostPath(given));
    } else {
        candidates.push_back(HostPath(JoinPath(kDriverDir, name)));
        candidates.push_back(HostPath(JoinPath(kInstalledDriverDir, name)));
    }
    for (const auto& c : candidates) {
        struct stat st;
        // stat follows symbolic links, so a link to a regular file is accepted; a folder or device
        // of that name is passed over.
        if (::stat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            *out = CDriverFile{c, name};
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

// Puts one resolved file into the folder of its driver version, which must exist already. With
// APD_COPY_NEW_FILES alone an installed file that is as new as the source stays; with
// APD_COPY_ALL_FILES, or with neither flag, it is replaced whatever its age.
DWORD InstallDriverFile(const CDriverFile& file, DWORD flags, DWORD version)
{
    const std::string target = HostPath(JoinPath(plvspl::DriverFilesDir(version), file.name));
    struct stat src, dst;
    if (::stat(file.source.c_str(), &src) != 0) return Win32ErrorFromErrno(errno);
    if (::stat(target.c_str(), &dst) == 0) {
        // The same device and inode mean that the source is the installed file itself, for example
        // when the caller gave its full installed path. There is nothing to copy.
        if (src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) return ERROR_SUCCESS;
        // Seconds are compared first and nanoseconds only when the seconds are equal. Equal times
        // count as up to date: because CopyHostFile passes on the source's time, installing an
        // unchanged file again copies nothing, while a source at 100.7 s replaces a target at
        // 100.5 s.
        if ((flags & APD_COPY_NEW_FILES) && !(flags & APD_COPY_ALL_FILES) &&
            (dst.st_mtim.tv_sec > src.st_mtim.tv_sec ||
             (dst.st_mtim.tv_sec == src.st_mtim.tv_sec && dst.st_mtim.tv_nsec >= src.st_mtim.tv_nsec)))
            return ERROR_SUCCESS;
    }
    return CopyHostFile(file.source, target);
}

// Reads the port name from the raw input of "AddPort", up to the first NUL or the end of the data,
// so the NUL may be absent. An odd last byte is ignored: with size 5 the units at 0 and 2 are
// read, and the loop ends at 4 because 5 < 5 is false. No data gives an empty name, which
// AddLocalPort refuses.
std::u16string LocalPortName(const BYTE* data, DWORD size)
{
    std::u16string name;
    for (DWORD i = 0; i + 1 < size; i += 2) {
        char16_t c;
        // The input is plain bytes with no promised alignment, so each unit is copied out instead
        // of being read through a cast pointer.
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
    // The record's size is not checked here: the caller must know that `offset` plus two bytes for
    // each of `units` lies inside it. The NUL counts as one of the units, so a field of 4 units
    // holds at most 3 characters. Without a NUL, `out` stays unchanged.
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

// Reads a number at any alignment. As with FixedString, the caller must have checked that the
// record reaches past `offset` + 4.
DWORD FixedDword(std::span<const BYTE> record, size_t offset)
{
    DWORD v;
    std::memcpy(&v, record.data() + offset, 4);
    return v;
}

// Checks a PORT_DATA_1 record and saves it as a key below kTcpPortsPath that bears the port's
// name, with one value for each saved field. The error code it returns becomes the status of
// XcvDataW.
DWORD AddTcpPort(std::span<const BYTE> record)
{
    // This must stay ahead of all field reads, since FixedString and FixedDword rely on it. A
    // longer record is accepted and its tail ignored.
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
    // The name becomes part of a registry path, where a backslash would split it into nested keys.
    // A comma is refused because it separates the names where a printer lists several ports.
    if (name.empty() || name.find_first_of(u"\\,") != std::u16string::npos) return ERROR_INVALID_PARAMETER;
    if (version != 1 || (protocol != PROTOCOL_RAWTCP_TYPE && protocol != PROTOCOL_LPR_TYPE))
        return ERROR_INVALID_PARAMETER;
    // Either a host name or an IP address is enough to reach the device; the other may be empty
    // and is then stored empty.
    if (host.empty() && ip.empty()) return ERROR_INVALID_PARAMETER;
    // Only a raw port needs a usable TCP port number, 1 to 65535. For LPR the number is stored as
    // given.
    if (protocol == PROTOCOL_RAWTCP_TYPE && (portNumber == 0 || portNumber > 65535))
        return ERROR_INVALID_PARAMETER;
    // The check for the name and the writes share one write transaction, so the decision that the
    // name is free and the new key belong together.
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

// Saves a local port as a value of kLocalPortsPath: the value's name is the port's name and its
// data is empty. Since the name is no part of a key path, a backslash is allowed here, unlike in
// AddTcpPort, so a file path can be a port.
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

// One port in the list of EnumPortsW. With both flags false the port belongs to the local monitor;
// `usb` is tested before `tcp`.
struct CPortEntry
{
    std::u16string name;
    bool tcp = false;
    bool usb = false;
};

constexpr std::u16string_view kUsbMonitor = u"USB Monitor";
constexpr std::u16string_view kUsbPortDescription = u"Virtual printer port for USB";

} // namespace

// --- drivers --------------------------------------------------------------------------------

BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FindHandle(hPrinter);
        // Server and monitor handles have no printer, and so no driver to report.
        if (!h || h->kind != EHandleKind::Printer) return Fail(ERROR_INVALID_HANDLE);
        if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
        if (Level < 1 || Level > 3) return Fail(ERROR_INVALID_LEVEL);
        if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
        CDriverRecord d;
        {
            // The handle stays locked while HandlePrinter uses it. The driver is copied into `d`,
            // so the lock is free again before the caller's buffer is filled.
            std::lock_guard guard(h->lock);
            // The printer and its driver are read in one transaction, so the driver found is the
            // one the printer record names at that moment.
            const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
                CRegStore store(c);
                CPrinterRecord rec;
                const DWORD e = HandlePrinter(store, *h, &rec);
                if (e != ERROR_SUCCESS) return e;
                return LoadDriver(store, rec.driver, &d);
            });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        // The record holds bare file names; the folder follows from the driver's version.
        auto full = [&d](const std::u16string& name) {
            return JoinPath(plvspl::DriverFilesDir(d.version), name);
        };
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
            // Levels 2 and 3 share this code: the larger structure is filled as far as level 2
            // goes, and level 3 then adds the rest.
            DRIVER_INFO_3W info{};
            info.cVersion = d.version;
            info.pName = p.String(d.name);
            info.pEnvironment = p.String(PLV_SPOOLER_ENVIRONMENT);
            info.pDriverPath = p.String(full(d.driver));
            info.pDataFile = p.String(full(d.data));
            info.pConfigFile = p.String(full(d.config));
            if (Level == 2) {
                DRIVER_INFO_2W info2{};
                // DRIVER_INFO_2W has the same fields in the same order as the start of
                // DRIVER_INFO_3W, so copying its size in bytes gives a complete level 2 structure.
                std::memcpy(&info2, &info, sizeof info2);
                p.Put(0, info2);
                return;
            }
            // The optional fields stay null when the record has no text for them, so a caller sees
            // a null pointer and not an empty string.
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

// Installs a driver in three stages: every named file is found first, then the files are copied
// under the machine lock, and the registry record is written last. The record therefore appears
// only after its files are in place, and installing under an existing name replaces that driver's
// record.
BOOL AddPrinterDriverExW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
        if (Level != 2 && Level != 3) return Fail(ERROR_INVALID_LEVEL);
        if (!pDriverInfo) return Fail(ERROR_INVALID_PARAMETER);
        if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED);
        DRIVER_INFO_3W info{};
        // Level 2 fills only the front part of `info`. The help file, dependent files, monitor and
        // datatype then stay null from the initialisation, so the code below needs few level
        // checks.
        std::memcpy(&info, pDriverInfo, Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
        // Version 3 drivers, and the older versions 2 and 0 that other driver families still install.
        if (info.cVersion != 3 && info.cVersion != 2 && info.cVersion != 0)
            return Fail(ERROR_INVALID_PARAMETER);
        if (!IsOurEnvironment(info.pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
        auto given = [](LPCWSTR s) { return s && *s; };
        if (!given(info.pName) || !given(info.pDriverPath) || !given(info.pDataFile) ||
            !given(info.pConfigFile))
            return Fail(ERROR_INVALID_PARAMETER);
        CDriverRecord d;
        d.name = info.pName;
        std::vector<CDriverFile> files;
        // Turns one path from the caller into a file to copy and the bare name for the record. All
        // files are resolved before the first copy, so a missing file fails the call with nothing
        // installed.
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
            // The list is a row of NUL-terminated strings that ends with an empty one. For
            // "a.dll", "b.dll" each step moves 5 + 1 units, to the next name and then to the empty
            // string that stops the loop. Without that last NUL the loop would run past the list.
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
        // Needed before the copies, because CopyHostFile creates its temporary file in this
        // folder.
        err = EnsureFolders(plvspl::DriverFilesDir(info.cVersion));
        if (err != ERROR_SUCCESS) return Fail(err);
        for (const auto& f : files) {
            err = InstallDriverFile(f, dwFileCopyFlags, info.cVersion);
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            RegKeyId key = 0;
            bool created = false;
            DWORD e =
                store.Create(CRegStore::kMachineRoot, JoinPath(kDriversPath, d.name), u"", &key, &created);
            if (e != ERROR_SUCCESS) return e;
            // An earlier driver of the same name may have left values or subkeys, so the key is
            // emptied first. The key itself is still needed, as the new values go under the same
            // `key`.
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
            return store.SetDword(key, u"Version", info.cVersion);
        });
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

BOOL AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo)
{
    // The plain call never puts an older file over a newer installed one.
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
        // The folder for installed files is created before the answer, so a caller can count on it
        // being there.
        const DWORD err = EnsureFolders(kInstalledDriverDir);
        if (err != ERROR_SUCCESS) return Fail(err);
        // There is no structure in front of the text, hence the fixed size of 0: the buffer
        // receives just the string.
        return PackOut(pDriverDirectory, cbBuf, pcbNeeded, 0, [&](CPacker& p) { p.String(kDriverDir); });
    });
}

// Removes a driver's record if no printer uses it. Only the registry key goes; the installed files
// stay in the driver folder.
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
            // An unknown driver ends the call here with LoadDriver's error. The later steps use
            // the name from the loaded record, not the caller's text.
            DWORD e = LoadDriver(store, pDriverName, &d);
            if (e != ERROR_SUCCESS) return e;
            RegKeyId root = 0;
            e = PrintersKey(store, false, &root);
            if (e != ERROR_SUCCESS) return e;
            // A zero root means that there is no printers key yet, so no printer can be using the
            // driver.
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
            // Still the transaction that looked through the printers, so the finding that the
            // driver is unused and the deletion belong together.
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
        // emplace keeps the first entry of a key, so a name met again in a later source is listed
        // once, as the earlier kind. The map also sets the order of the output.
        std::map<std::u16string, CPortEntry> ports; // by upper-cased name
        // This port is part of the list even when the registry holds no ports at all.
        ports.emplace(PlvAsciiUpper(kFilePort), CPortEntry{std::u16string(kFilePort), false});
        const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            RegKeyId key = 0;
            DWORD e = store.Open(CRegStore::kMachineRoot, kLocalPortsPath, &key);
            if (e == ERROR_SUCCESS) {
                std::vector<CRegValueEntry> values;
                e = store.Values(key, &values);
                if (e != ERROR_SUCCESS) return e;
                // The value names are the port names, as AddLocalPort stores them; the data is not
                // needed.
                for (auto& v : values) ports.emplace(PlvAsciiUpper(v.name), CPortEntry{v.name, false});
            } else if (e != ERROR_FILE_NOT_FOUND) {
                return e;
            }
            std::vector<std::u16string> usb;
            if ((e = plvspl::UsbPortNames(store, &usb)) != ERROR_SUCCESS) return e;
            for (const std::u16string& name : usb) ports.emplace(name, CPortEntry{name, false, true});
            e = store.Open(CRegStore::kMachineRoot, kTcpPortsPath, &key);
            // A missing key only means that no TCP/IP port was ever added. Returning is right here
            // because this is the last source; the local ports above must go on instead.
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
        // The fixed part is an array with one structure for each port, and the strings come in
        // addition. With 3 ports at level 1 it is 3 * sizeof(PORT_INFO_1W).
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
                info.pMonitorName = p.String(port.usb ? kUsbMonitor : port.tcp ? kTcpMonitor : kLocalMonitor);
                info.pDescription = p.String(port.usb ? kUsbPortDescription : port.tcp ? kTcpMonitor : kLocalMonitor);
                info.fPortType = PORT_TYPE_WRITE | PORT_TYPE_READ;
                p.Put(i++, info);
            }
        });
        // Set only on success; after a failure such as a buffer that is too small, the count stays
        // at the 0 stored at the start.
        if (ok) *pcReturned = static_cast<DWORD>(ports.size());
        return ok;
    });
}

// Runs a command of a port monitor. There are two results: FALSE with the last error when the call
// itself is wrong, and TRUE with the command's own error in `pdwStatus`, so a caller has to look
// at both. The output buffer is unused, as "AddPort" returns no data.
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, const BYTE* pInputData, DWORD cbInputData, LPBYTE, DWORD,
              LPDWORD pcbOutputNeeded, LPDWORD pdwStatus)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FindHandle(hXcv);
        if (!h || (h->kind != EHandleKind::LocalMonitor && h->kind != EHandleKind::TcpMonitor))
            return Fail(ERROR_INVALID_HANDLE);
        if (!pszDataName || !pdwStatus) return Fail(ERROR_INVALID_PARAMETER);
        if (pcbOutputNeeded) *pcbOutputNeeded = 0;
        // Any other command is a valid call that the monitor does not know, so it is reported
        // through the status.
        if (!PlvEqualsNoCase(pszDataName, u"AddPort")) {
            *pdwStatus = ERROR_INVALID_FUNCTION;
            return TRUE;
        }
        // The right was settled when the handle was opened; it is read from the handle and not
        // worked out again for the current user.
        if (!(h->access & SERVER_ACCESS_ADMINISTER)) {
            *pdwStatus = ERROR_ACCESS_DENIED;
            return TRUE;
        }
        if (!pInputData) {
            *pdwStatus = ERROR_INVALID_PARAMETER;
            return TRUE;
        }
        // The handle's kind decides how the bytes are read: a PORT_DATA_1 record for the TCP/IP
        // monitor, a bare port name for the local one.
        const std::span<const BYTE> input(pInputData, cbInputData);
        *pdwStatus = h->kind == EHandleKind::TcpMonitor
                         ? AddTcpPort(input)
                         : AddLocalPort(LocalPortName(pInputData, cbInputData));
        return TRUE;
    });
}
