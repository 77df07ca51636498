// What the spooler's source files share: the table of open handles, the checks and helpers, the
// packing of answers into callers' buffers, and the records of printers, drivers, ports and jobs
// read from the machine database. The calls themselves live in the files named after what they
// keep: spooler_printers.cpp, spooler_drivers.cpp, spooler_printer_data.cpp, spooler_jobs.cpp and
// spooler_forms.cpp.
#include "platform/spooler.h"

#include "platform/db.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/spooler_internal.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <unistd.h>

#include <cstring>
#include <unordered_map>

namespace plvspl {

namespace {

// Maps handle values to shared records. The lock guards the map and the next value, while each
// record has a lock of its own. Values start at 0x20000 and grow by 16 (0x20000, 0x20010, ...);
// next is not wound back on a reset, so a stale handle finds nothing instead of a newer printer.
struct CHandleTable
{
    std::mutex lock;
    std::unordered_map<UINT_PTR, std::shared_ptr<CPrinterHandle>> open;
    UINT_PTR next = 0x20000;
};

// A function-local static is built on first use, so the table is ready even for a caller that runs
// during static initialization.
CHandleTable& Table()
{
    static CHandleTable t;
    return t;
}

// Empties the table under its lock and closes the files afterwards, so the table lock is not held
// while waiting for a record's lock. Setting fd to -1 matters because another thread may still
// hold the record through its shared_ptr.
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

// Exists for its initializer, which registers the hook at program start; the comma expression only
// supplies a value to store.
const bool kResetRegistered = (PlvAddResetHook(&ResetHandles), true);

constexpr size_t kMaxPrinterName = 220;

// Reads a text value, where a missing one or ERROR_INVALID_DATA counts as empty. Other failures go
// to *err, but only if it still holds ERROR_SUCCESS, so a caller can chain many reads, check once
// and see the first failure. *err must therefore be ERROR_SUCCESS before the first read.
std::u16string ReadString(CRegStore& store, RegKeyId key, std::u16string_view name, DWORD* err)
{
    std::u16string s;
    const DWORD e = store.GetString(key, name, &s);
    if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND && e != ERROR_INVALID_DATA && *err == ERROR_SUCCESS)
        *err = e;
    return s;
}

// Follows the error rule of ReadString, with the fallback in place of an empty text. The fallback
// is returned explicitly, so whatever a failed read left in v does not matter.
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

// Returns a shared copy, so the record stays alive for the caller even if another thread removes
// the handle meanwhile. An unknown value gives null.
std::shared_ptr<CPrinterHandle> FindHandle(HANDLE h)
{
    CHandleTable& t = Table();
    std::lock_guard guard(t.lock);
    auto it = t.open.find(reinterpret_cast<UINT_PTR>(h));
    return it == t.open.end() ? nullptr : it->second;
}

// Only takes the record out of the table: fd is not closed here, and other holders of the
// shared_ptr keep the record alive. Of two threads removing the same handle, one gets the record
// and the other null.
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
    // Works on whole 16-bit units, so an odd last byte is dropped. Copying also avoids reading
    // char16_t through a pointer into a byte buffer.
    std::u16string all(data.size() / 2, u'\0');
    if (!all.empty()) std::memcpy(all.data(), data.data(), all.size() * 2);
    std::vector<std::u16string> out;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find(u'\0', pos);
        if (end == std::u16string::npos) end = all.size();
        // An empty string ends the list, whatever follows it. The units a, 0, b, 0, 0 give "a" and
        // "b"; a last string without its terminator is still taken.
        if (end == pos) break;
        out.push_back(all.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Writes each string with its terminator, low byte first, then one more terminator. {"ab"} becomes
// 61 00 62 00 00 00 00 00, and an empty list becomes two zero bytes. Entries must not be empty,
// since SplitMultiString takes an empty string as the end.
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

// No name, or an empty one, means this machine. Otherwise a leading "\\\\" is dropped and the rest
// compared with the computer name in any case; the prefix alone is not stripped, because something
// must follow it.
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

// The length counts UTF-16 units, not characters. FindPrinter applies this check before it looks
// for a key, so a name refused here never reaches the registry.
bool IsValidPrinterName(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxPrinterName) return false;
    return name.find_first_of(u"\\,") == std::u16string_view::npos;
}

// The devmode must not be null, and dmSize + dmDriverExtra bytes must be readable behind it, as
// its own fields set the length copied. The fields are read with memcpy, so the pointer need not
// be aligned. The sum of the two WORDs is computed as int and cannot wrap. *out is untouched on
// failure.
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

// Accepts stored bytes only if their length is exactly dmSize + dmDriverExtra, and gives an empty
// vector otherwise, which callers treat as no devmode. For example, a dmSize of 220 with a
// dmDriverExtra of 36 needs 256 bytes. The length is checked first so that short data is not read
// for its fields.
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
    // Without a buffer nothing is written and null is returned, but m_pos advances all the same,
    // so a measuring pass yields the size that a writing pass needs. From position 10, u"abc"
    // takes 8 bytes with its terminator and moves m_pos to 18.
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
    // Joins the list even when only measuring, since the joined length is what m_pos must advance
    // by.
    const std::vector<BYTE> bytes = JoinMultiString(list);
    Align(alignof(WCHAR));
    BYTE* at = m_buf ? m_buf + m_pos : nullptr;
    if (at) std::memcpy(at, bytes.data(), bytes.size());
    m_pos += bytes.size();
    return reinterpret_cast<LPWSTR>(at);
}

BYTE* CPacker::Bytes(std::span<const BYTE> bytes)
{
    // Aligned to 8 because the bytes may be a structure, as in Devmode. With a buffer, an empty
    // span still returns the current position and not null.
    Align(8);
    BYTE* at = m_buf ? m_buf + m_pos : nullptr;
    if (at && !bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    m_pos += bytes.size();
    return at;
}

LPDEVMODEW CPacker::Devmode(const std::vector<BYTE>& devmode)
{
    // No devmode is answered as a null pointer and takes no space, not even for alignment.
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
    // A machine without the key simply has no printers: that is success with an id of 0, which
    // callers must test before using it as a parent.
    if (err == ERROR_FILE_NOT_FOUND) {
        *id = 0;
        return ERROR_SUCCESS;
    }
    return err;
}

// A missing root key and a missing child both end as ERROR_INVALID_PRINTER_NAME, while other store
// errors are passed on unchanged. FindChild reports an absent child as success with an id of 0,
// hence the separate test. *id is written only on success.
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

// Fills a local record and moves it to *out at the very end, so a failure leaves the caller's
// record as it was. Missing values take the defaults given here, such as priority DEF_PRIORITY or
// a dnsTimeout of 15000.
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
    // A stored devmode that fails CheckedDevmode loads as empty and does not make the printer
    // unreadable.
    if (err == ERROR_SUCCESS)
        r.devmode = CheckedDevmode(std::move(devmode));
    else if (err != ERROR_FILE_NOT_FOUND)
        return err;
    RegKeyId hive = 0, perUser = 0;
    err = store.UserHive(false, &hive);
    if (err != ERROR_SUCCESS) return err;
    // The user's own devmode is stored under the printer's name, not its key, so r.name must be
    // read before this. A missing hive, or a path that cannot be opened, just means the user has
    // none.
    if (hive != 0 && store.Open(hive, kUserDevmodePath, &perUser) == ERROR_SUCCESS) {
        std::vector<BYTE> mine;
        err = store.GetValue(perUser, r.name, nullptr, &mine);
        if (err == ERROR_SUCCESS)
            r.userDevmode = CheckedDevmode(std::move(mine));
        else if (err != ERROR_FILE_NOT_FOUND)
            return err;
    }
    // The job count is taken from the job table on each load and is not a stored value, so
    // SavePrinter has nothing to write for it.
    CDbStatement st = store.Db().Statement("SELECT COUNT(*) FROM spl_jobs WHERE printer = ?1");
    st.Bind(1, key);
    if (st.Step()) r.jobs = static_cast<DWORD>(st.Int(0));
    if (st.Failed()) return st.Error();
    *out = std::move(r);
    return ERROR_SUCCESS;
}

// Writes the values that belong to the printer itself; userDevmode and jobs are not saved. It
// stops at the first error with the earlier values already set, so a caller that needs all or
// nothing must arrange that around the call.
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
    // An empty devmode is kept as an absent value, which LoadPrinter reads back as empty. Deleting
    // a value that is not there counts as success.
    if (r.devmode.empty()) {
        const DWORD err = store.DeleteValue(k, u"Default DevMode");
        return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err;
    }
    return store.SetValue(k, u"Default DevMode", REG_BINARY, r.devmode);
}

// A handle keeps only the printer's key id and can outlive the printer, so existence is checked on
// each use. A deleted printer then answers ERROR_INVALID_HANDLE, as does a handle of another kind.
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
    // No drivers key and no such driver under it are the same answer to the caller; only other
    // store errors keep their own code.
    if (err == ERROR_FILE_NOT_FOUND || (err == ERROR_SUCCESS && key == 0))
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    if (err != ERROR_SUCCESS) return err;
    CDriverRecord d;
    CRegKeyEntry self;
    DWORD subs = 0, maxSub = 0, maxClass = 0, values = 0, maxName = 0, maxValue = 0;
    err = store.KeyInfo(key, &self, &subs, &maxSub, &maxClass, &values, &maxName, &maxValue);
    if (err != ERROR_SUCCESS) return err;
    // Takes the name as the key spells it, which may differ in case from the one asked for.
    d.name = self.name;
    d.driver = ReadString(store, key, u"Driver", &err);
    d.data = ReadString(store, key, u"Data File", &err);
    d.config = ReadString(store, key, u"Configuration File", &err);
    d.help = ReadString(store, key, u"Help File", &err);
    d.monitor = ReadString(store, key, u"Monitor", &err);
    d.datatype = ReadString(store, key, u"Datatype", &err);
    d.version = ReadDword(store, key, u"Version", 3, &err);
    if (err != ERROR_SUCCESS) return err;
    // err is used again below, so the errors gathered by the chained reads must be checked before
    // this point.
    std::vector<BYTE> deps;
    err = store.GetValue(key, u"Dependent Files", nullptr, &deps);
    if (err == ERROR_SUCCESS)
        d.dependents = SplitMultiString(deps);
    else if (err != ERROR_FILE_NOT_FOUND)
        return err;
    *out = std::move(d);
    return ERROR_SUCCESS;
}

// The USB printing ports, as the USB port monitor finds them: every interface of the printing
// port class with a "Port Number" (1 to 999) in its "#\\Device Parameters" gives "USB<nnn>"; a
// port stays while its device is unplugged.
DWORD UsbPortNames(CRegStore& store, std::vector<std::u16string>* out)
{
    constexpr std::u16string_view interfaces =
        u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    RegKeyId key = 0;
    DWORD e = store.Open(CRegStore::kMachineRoot, interfaces, &key);
    if (e == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (e != ERROR_SUCCESS) return e;
    std::vector<CRegKeyEntry> keys;
    if ((e = store.SubKeys(key, &keys)) != ERROR_SUCCESS) return e;
    for (const CRegKeyEntry& k : keys) {
        RegKeyId parameters = 0;
        const std::u16string path = std::u16string(interfaces) + u"\\" + k.name + u"\\#\\Device Parameters";
        // An interface without parameters or with an unusable number is skipped, so one odd device
        // does not hide the other ports.
        if (store.Open(CRegStore::kMachineRoot, path, &parameters) != ERROR_SUCCESS) continue;
        DWORD number = 0;
        if (store.GetDword(parameters, u"Port Number", &number) != ERROR_SUCCESS || number == 0 || number > 999)
            continue;
        // Pads to three digits: 7 gives "USB007" and 45 gives "USB045". The min keeps the unsigned
        // subtraction from wrapping should the text ever be longer than three.
        const std::string digits = std::to_string(number);
        out->push_back(u"USB" + std::u16string(3 - std::min<size_t>(3, digits.size()), u'0') +
                       std::u16string(digits.begin(), digits.end()));
    }
    return ERROR_SUCCESS;
}

// Looks in turn at the file port, the local ports, the USB ports and the TCP ports, and stops at
// the first match. A port found nowhere is success with *exists false; an error code means the
// search itself failed.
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
        // Both outputs are null because only the presence of the value counts: local ports are
        // value names, whereas TCP ports below are subkeys.
        err = store.GetValue(local, name, nullptr, nullptr);
        if (err == ERROR_SUCCESS) {
            *exists = true;
            return ERROR_SUCCESS;
        }
    }
    // ERROR_FILE_NOT_FOUND can mean a missing key or a missing value here, and either way the
    // search goes on.
    if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) return err;
    std::vector<std::u16string> usb;
    if ((err = UsbPortNames(store, &usb)) != ERROR_SUCCESS) return err;
    for (const std::u16string& u : usb)
        if (PlvEqualsNoCase(u, name)) {
            *exists = true;
            return ERROR_SUCCESS;
        }
    RegKeyId tcp = 0, port = 0;
    err = store.Open(CRegStore::kMachineRoot, kTcpPortsPath, &tcp);
    if (err == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (err != ERROR_SUCCESS) return err;
    err = store.FindChild(tcp, name, &port);
    if (err != ERROR_SUCCESS) return err;
    *exists = port != 0;
    return ERROR_SUCCESS;
}

// Lists a printer's jobs in queue order, with the id deciding between equal queue_order values so
// that the order is stable. *out is replaced only when all rows were read.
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
        // A damaged devmode leaves this job without one and does not fail the whole list.
        j.devmode = CheckedDevmode(st.Blob(12));
        j.spoolFile = st.Wide(13);
        // Positions count from 1 and come from the row order, so the first job read gets 1
        // whatever its queue_order is.
        j.position = static_cast<DWORD>(jobs.size() + 1);
        jobs.push_back(std::move(j));
    }
    // Step returns false at the end of the rows and on an error alike; only this check tells a
    // complete list from one cut short.
    if (st.Failed()) return st.Error();
    *out = std::move(jobs);
    return ERROR_SUCCESS;
}

} // namespace plvspl
