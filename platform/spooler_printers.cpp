// Printers of the spooler: opened, read, changed, listed, added and deleted.
#include "platform/spooler.h"

#include "platform/api_guard.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/spooler_internal.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using plvspl::AddHandle;
using plvspl::CDriverRecord;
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
using plvspl::kDelete;
using plvspl::kLocalMonitor;
using plvspl::kReadControl;
using plvspl::kTcpMonitor;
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

// These bits lie above the low 24 bits that MapAccess keeps, so they are only requests: they are
// translated there and do not reach the mask a handle stores.
constexpr ACCESS_MASK kGenericRead = 0x80000000, kGenericWrite = 0x40000000, kGenericExecute = 0x20000000,
                      kGenericAll = 0x10000000, kMaximumAllowed = 0x02000000;

// Turns the asked rights into specific ones. Its result is what Permitted judges and what the
// handle keeps, so a later check such as the one in SetPrinterW tests specific bits alone.
ACCESS_MASK MapAccess(ACCESS_MASK asked, bool server)
{
    // Asking for nothing still gives the lowest useful right, so a caller without defaults gets a
    // handle that reads the printer and sets its own DEVMODE.
    if (asked == 0) return server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
    // Specific bits pass through as asked: 0x80000008 leaves 0x00000008 here, and the next line
    // adds the read rights for its top bit.
    ACCESS_MASK out = asked & 0x00FFFFFF & ~kMaximumAllowed;
    if (asked & kGenericRead) out |= server ? SERVER_READ : PRINTER_READ;
    if (asked & kGenericWrite) out |= server ? SERVER_WRITE : PRINTER_WRITE;
    if (asked & kGenericExecute) out |= server ? SERVER_EXECUTE : PRINTER_EXECUTE;
    // A generic-all request gets full rights here even from a user who is no administrator, and
    // Permitted then refuses it. A maximum-allowed request gets them from an administrator alone.
    if ((asked & kGenericAll) || ((asked & kMaximumAllowed) && UserIsAdmin()))
        out |= server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
    // This is the very mask Permitted allows, so asking for the maximum succeeds for a plain user
    // unless other bits were asked for beside it.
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
    // One bit outside the allowed mask refuses the whole request; nothing is trimmed away.
    // PRINTER_ALL_ACCESS holds the administer right, so it leaves a remainder and fails.
    return (granted & ~allowed) == 0;
}

// Drops spaces alone, no tabs; a text of nothing but spaces becomes empty. The result is a copy,
// so it does not depend on the viewed text.
std::u16string TrimLeft(std::u16string_view s)
{
    while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
    return std::u16string(s);
}

// Writes one fixed record at the given index and lets the packer place the texts and DEVMODEs it
// points to. Callers reserve the fixed part with PrinterInfoSize, so a level added here has to be
// added there too. An unknown level writes nothing.
void FillPrinter(CPacker& p, size_t index, DWORD level, const CPrinterRecord& r)
{
    switch (level) {
    case 1: {
        PRINTER_INFO_1W info{};
        info.Flags = PRINTER_ENUM_ICON8;
        // The three parts are joined by commas even when one is empty: a printer without a
        // location gets a description that ends in a comma.
        info.pDescription = p.String(r.name + u"," + r.driver + u"," + r.location);
        info.pName = p.String(r.name);
        info.pComment = p.String(r.comment);
        p.Put(index, info);
        break;
    }
    case 2: {
        // The braces clear the record, so members not set below, such as the server name, go out
        // as null or 0.
        PRINTER_INFO_2W info{};
        info.pPrinterName = p.String(r.name);
        info.pShareName = p.String(r.share);
        info.pPortName = p.String(r.port);
        info.pDriverName = p.String(r.driver);
        info.pComment = p.String(r.comment);
        info.pLocation = p.String(r.location);
        // The user's own DEVMODE wins over the printer's default. Levels 8 and 9 give the two
        // apart, without this fallback.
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

// A size of 0 means the level is unknown, which GetPrinterW turns into an error. EnumPrintersW
// checks a shorter list of its own first, as levels 8 and 9 are not listed.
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
    // Goes through the hives of all users, not just the caller's. An error stops it with earlier
    // hives already changed, so it belongs inside the caller's write transaction.
    std::vector<CRegKeyEntry> hives;
    DWORD err = store.SubKeys(CRegStore::kUsersRoot, &hives);
    if (err != ERROR_SUCCESS) return err;
    for (const auto& hive : hives) {
        RegKeyId key = 0;
        err = store.Open(hive.id, kUserDevmodePath, &key);
        // A user without the key has no DEVMODE of their own for any printer, which is no error.
        if (err == ERROR_FILE_NOT_FOUND) continue;
        if (err != ERROR_SUCCESS) return err;
        DWORD type = 0;
        std::vector<BYTE> data;
        err = store.GetValue(key, oldName, &type, &data);
        if (err == ERROR_FILE_NOT_FOUND) continue;
        if (err != ERROR_SUCCESS) return err;
        // The bytes are held in data by now, so the old value can go first. In the other order,
        // two names that match the same value would lose what was just set.
        err = store.DeleteValue(key, oldName);
        if (err == ERROR_SUCCESS && !newName.empty()) err = store.SetValue(key, newName, type, data);
        if (err != ERROR_SUCCESS) return err;
    }
    return ERROR_SUCCESS;
}

// Applies a level-2 record onto a printer's record, checking what it names.
DWORD ApplyPrinterInfo2(CRegStore& store, const PRINTER_INFO_2W& info, CPrinterRecord* r)
{
    // A null pointer in the record means: keep what the printer has. On an error the record may be
    // half changed, so the caller must not save it; both callers return first.
    if (info.pPrinterName) {
        if (!IsValidPrinterName(info.pPrinterName)) return ERROR_INVALID_PRINTER_NAME;
        r->name = info.pPrinterName;
    }
    if (info.pPortName) {
        bool exists = false;
        const DWORD err = PortExists(store, info.pPortName, &exists);
        if (err != ERROR_SUCCESS) return err;
        if (!exists) return ERROR_UNKNOWN_PORT;
        // The port keeps the caller's spelling, whereas the driver below takes the name from its
        // loaded record.
        r->port = info.pPortName;
    }
    if (info.pDriverName) {
        CDriverRecord d;
        const DWORD err = LoadDriver(store, info.pDriverName, &d);
        if (err != ERROR_SUCCESS) return err;
        r->driver = d.name;
    }
    if (info.pPrintProcessor) {
        // Any case is accepted, but the constant's spelling is stored.
        if (!PlvEqualsNoCase(info.pPrintProcessor, PLV_PRINT_PROCESSOR)) return ERROR_UNKNOWN_PRINTPROCESSOR;
        r->printProcessor = PLV_PRINT_PROCESSOR;
    }
    // An empty datatype counts as none given. A new printer then keeps the RAW that AddPrinterW
    // put there.
    if (info.pDatatype && *info.pDatatype) {
        if (!IsValidDatatype(info.pDatatype)) return ERROR_INVALID_DATATYPE;
        r->datatype = info.pDatatype;
    }
    // For these texts an empty string is a value and clears the field; only null keeps the old
    // one.
    if (info.pShareName) r->share = info.pShareName;
    if (info.pComment) r->comment = info.pComment;
    if (info.pLocation) r->location = info.pLocation;
    if (info.pSepFile) r->sepFile = info.pSepFile;
    if (info.pParameters) r->parameters = info.pParameters;
    // This changes the printer's default; a user's own DEVMODE is set through level 9 of
    // SetPrinterW.
    if (info.pDevMode) {
        const DWORD err = CopyDevmode(info.pDevMode, &r->devmode);
        if (err != ERROR_SUCCESS) return err;
    }
    // The numbers have no value that means keep, so a caller who wants to change one text must
    // pass the current numbers back. The local bit is forced on and the network bit off.
    r->attributes = (info.Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
    // A priority out of range is replaced instead of refused: 100 is above MAX_PRIORITY and
    // becomes DEF_PRIORITY.
    r->priority =
        (info.Priority >= MIN_PRIORITY && info.Priority <= MAX_PRIORITY) ? info.Priority : DEF_PRIORITY;
    // Here 0 is allowed, and it also stands in for a value that is too large.
    r->defaultPriority = info.DefaultPriority <= MAX_PRIORITY ? info.DefaultPriority : 0;
    r->startTime = info.StartTime;
    r->untilTime = info.UntilTime;
    return ERROR_SUCCESS;
}

} // namespace

// --- printers -------------------------------------------------------------------------------

BOOL OpenPrinterW(LPCWSTR pPrinterName, LPHANDLE phPrinter, const PRINTER_DEFAULTSW* pDefault)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        // The caller's handle is set to null right after this check, so each later failure leaves
        // null behind and not an old value.
        if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
        *phPrinter = nullptr;
        // Asked when a handle is opened. GetPrinterW, SetPrinterW and DeletePrinter do not ask it,
        // so a handle from before a stop goes on working.
        if (!SpoolerRunning()) return Fail(RPC_S_SERVER_UNAVAILABLE);
        // The handle is registered by AddHandle as the last step; any earlier return just lets
        // this object go.
        auto h = std::make_shared<CPrinterHandle>();
        std::u16string name = Str(pPrinterName);
        const ACCESS_MASK asked = pDefault ? pDefault->DesiredAccess : 0;
        if (name.empty()) {
            h->kind = EHandleKind::Server;
        } else if (name[0] == u',') {
            // For ",XcvMonitor Local Port" the comma and any spaces after it are dropped, and the
            // monitor's name is what follows the prefix.
            std::u16string rest = TrimLeft(std::u16string_view(name).substr(1));
            constexpr std::u16string_view kXcv = u"XcvMonitor ";
            // The prefix has 11 characters, so the rest needs at least 12. Testing the length
            // first also refuses a prefix with no monitor behind it.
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
            // In \\plvhost\Plv Test Printer the search from index 2 finds the backslash at 9.
            // Characters 2 to 8 are the computer's name, and erasing the first 10 leaves the
            // printer's.
            if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\') {
                const auto slash = name.find(u'\\', 2);
                if (slash == std::u16string::npos) return Fail(ERROR_INVALID_PRINTER_NAME);
                if (!PlvEqualsNoCase(std::u16string_view(name).substr(2, slash - 2), PlvComputerName()))
                    return Fail(ERROR_INVALID_PRINTER_NAME);
                name.erase(0, slash + 1);
            }
            // The handle keeps the printer's key and not its name, so it stays on the printer when
            // SetPrinterW renames it.
            const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) {
                CRegStore store(c);
                return FindPrinter(store, name, &h->printer);
            });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        // The kind is set above for the server and the monitors alone; for a printer it stays as
        // constructed. Monitors are judged by the server's rights.
        const bool server = h->kind != EHandleKind::Printer;
        // Mapping comes before the check, so that generic requests are judged by the specific
        // rights they stand for.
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
            // The lock covers the work with the handle. Packing runs after it is released, as rec
            // is a copy of its own.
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
        // Level 9 takes a null record as one with a null DEVMODE: both remove the user's own.
        if (!pPrinter && Level != 9) return Fail(ERROR_INVALID_PARAMETER);
        const bool userLevel = Level == 9;
        // Either bit is enough for level 9, as any one shared bit makes the test true. The other
        // levels change the printer for everybody and need the administer right.
        if (!(h->access &
              (userLevel ? PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER)))
            return Fail(ERROR_ACCESS_DENIED);
        PRINTER_INFO_2W info2{};
        LPDEVMODEW devmode = nullptr;
        // The bytes are copied out because pPrinter promises no alignment. Levels 8 and 9 are
        // records of a single pointer, so just that pointer is read.
        if (Level == 2)
            std::memcpy(&info2, pPrinter, sizeof info2);
        else if (pPrinter)
            std::memcpy(&devmode, pPrinter, sizeof devmode);
        // The printer's default can be replaced at this level but not removed.
        if (Level == 8 && !devmode) return Fail(ERROR_INVALID_PARAMETER);
        std::vector<BYTE> devmodeBytes;
        if (devmode) {
            // Checked and copied before the lock and the transaction, so a bad DEVMODE fails with
            // nothing written.
            const DWORD err = CopyDevmode(devmode, &devmodeBytes);
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        std::lock_guard guard(h->lock);
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            CPrinterRecord rec;
            // The record is read inside the write transaction that saves it, so the fields not
            // being changed go back as they stand now.
            DWORD e = HandlePrinter(store, *h, &rec);
            if (e != ERROR_SUCCESS) return e;
            if (Level == 8) {
                rec.devmode = devmodeBytes;
                return SavePrinter(store, rec);
            }
            if (Level == 9) {
                RegKeyId hive = 0, key = 0;
                // The value goes into the current user's hive under the printer's name, which is
                // why two users of one printer have separate DEVMODEs.
                e = store.UserHive(true, &hive);
                if (e != ERROR_SUCCESS) return e;
                bool created = false;
                e = store.Create(hive, kUserDevmodePath, u"", &key, &created);
                if (e != ERROR_SUCCESS) return e;
                // No bytes means removal, and removing what is not there counts as success.
                if (devmodeBytes.empty()) {
                    e = store.DeleteValue(key, rec.name);
                    return e == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : e;
                }
                return store.SetValue(key, rec.name, REG_BINARY, devmodeBytes);
            }
            // Kept aside because ApplyPrinterInfo2 overwrites the name in the record.
            const std::u16string oldName = rec.name;
            e = ApplyPrinterInfo2(store, info2, &rec);
            if (e != ERROR_SUCCESS) return e;
            // This comparison minds case, so a change of case alone still renames the key. The
            // users' DEVMODEs are moved only when the names differ beyond case, as their values
            // are found in any case.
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
        // Levels 8 and 9 have a size in PrinterInfoSize but are refused here, before the size is
        // used.
        if (Level != 1 && Level != 2 && Level != 4 && Level != 5) return Fail(ERROR_INVALID_LEVEL);
        if ((Flags & PRINTER_ENUM_NAME) && !IsLocalServer(Name)) return Fail(ERROR_INVALID_NAME);
        std::vector<CPrinterRecord> printers;
        // With neither flag the list stays empty and the call goes on with a fixed size of 0.
        if (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) {
            const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
                CRegStore store(c);
                RegKeyId root = 0;
                DWORD e = PrintersKey(store, false, &root);
                // A root of 0 without an error means no printer was ever added; the empty list is
                // then a success.
                if (e != ERROR_SUCCESS || root == 0) return e;
                std::vector<CRegKeyEntry> keys;
                e = store.SubKeys(root, &keys);
                if (e != ERROR_SUCCESS) return e;
                for (const auto& k : keys) {
                    CPrinterRecord rec;
                    e = LoadPrinter(store, k.id, &rec);
                    // One record that cannot be loaded fails the whole listing, so a caller does
                    // not get a list with a printer left out.
                    if (e != ERROR_SUCCESS) return e;
                    printers.push_back(std::move(rec));
                }
                return ERROR_SUCCESS;
            });
            if (err != ERROR_SUCCESS) return Fail(err);
        }
        const size_t size = PrinterInfoSize(Level);
        // The fixed records of all printers come first, at their index.
        const BOOL ok = PackOut(pPrinterEnum, cbBuf, pcbNeeded, size * printers.size(), [&](CPacker& p) {
            for (size_t i = 0; i < printers.size(); ++i) FillPrinter(p, i, Level, printers[i]);
        });
        // The count is set on success alone; a caller whose buffer was too small sees 0 and the
        // needed size.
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
        // There is no handle yet whose rights could be checked, so the user is asked about
        // directly.
        if (!UserIsAdmin()) return fail(ERROR_ACCESS_DENIED);
        PRINTER_INFO_2W info{};
        std::memcpy(&info, pPrinter, sizeof info);
        // These members are required here because ApplyPrinterInfo2 reads null as keep, and a new
        // printer has nothing to keep.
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
            // Looked up in the same write transaction that creates the key. An id of 0 means the
            // name is free.
            e = store.FindChild(root, info.pPrinterName, &existing);
            if (e != ERROR_SUCCESS) return e;
            if (existing != 0) return ERROR_PRINTER_ALREADY_EXISTS;
            CPrinterRecord rec;
            // The defaults go in before the caller's record is applied: a given datatype replaces
            // RAW, while the time-outs have no member at level 2 and stay.
            rec.datatype = u"RAW";
            rec.dnsTimeout = 15000;
            rec.txTimeout = 45000;
            // Port, driver and the rest are checked before the key is created, so a refused
            // printer has no key to clean up.
            e = ApplyPrinterInfo2(store, info, &rec);
            if (e != ERROR_SUCCESS) return e;
            bool created = false;
            e = store.Create(root, rec.name, u"", &key, &created);
            if (e != ERROR_SUCCESS) return e;
            // SavePrinter gets just the store and the record, so the record must carry its key.
            rec.key = key;
            e = SavePrinter(store, rec);
            if (e != ERROR_SUCCESS) return e;
            // The forms database's key stands once the machine has a printer, as on the system.
            RegKeyId forms = 0;
            return store.Create(CRegStore::kMachineRoot, plvspl::kFormsPath, u"", &forms, &created);
        });
        if (err != ERROR_SUCCESS) return fail(err);
        auto h = std::make_shared<CPrinterHandle>();
        // Full rights are given without MapAccess, as the user was found to be an administrator
        // above.
        h->printer = key;
        h->access = PRINTER_ALL_ACCESS;
        return AddHandle(std::move(h));
    });
}

namespace plvspl {

// Does the deletion that DeletePrinter put off while a job was printing. The names of the spool
// files are added for the caller, who removes the files once the transaction has succeeded;
// nothing is unlinked here.
DWORD FinishPendingDeletion(CRegStore& store, RegKeyId printerKey, std::vector<std::u16string>* spoolFiles)
{
    CPrinterRecord rec;
    std::vector<CJobRecord> jobs;
    DWORD e = LoadPrinter(store, printerKey, &rec);
    // For a printer that is not pending, e is ERROR_SUCCESS here, so the call is a harmless no-op.
    if (e != ERROR_SUCCESS || !(rec.status & PRINTER_STATUS_PENDING_DELETION)) return e;
    e = LoadJobs(store, rec.key, &jobs);
    if (e != ERROR_SUCCESS) return e;
    // One job still printing keeps the printer; the call made after the last one has ended gets
    // past this.
    for (const auto& j : jobs)
        if (j.status & JOB_STATUS_PRINTING) return ERROR_SUCCESS;
    CDbStatement st = store.Db().Statement("DELETE FROM spl_jobs WHERE printer = ?1");
    st.Bind(1, rec.key);
    e = st.Run();
    if (e != ERROR_SUCCESS) return e;
    for (const auto& j : jobs) spoolFiles->push_back(j.spoolFile);
    // The users' DEVMODEs are found by the printer's name. Left behind, they would pass to a later
    // printer of the same name.
    e = MoveUserDevmodes(store, rec.name, u"");
    if (e != ERROR_SUCCESS) return e;
    return store.DeleteTree(rec.key, false);
}

} // namespace plvspl

BOOL DeletePrinter(HANDLE hPrinter)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        auto h = FindHandle(hPrinter);
        if (!h || h->kind != EHandleKind::Printer) return Fail(ERROR_INVALID_HANDLE);
        if (!(h->access & kDelete)) return Fail(ERROR_ACCESS_DENIED);
        std::vector<CJobRecord> jobs;
        std::vector<std::u16string> removed;
        std::lock_guard guard(h->lock);
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            // Emptied at the start of the body, so that running it again could not list a file
            // twice.
            removed.clear();
            CRegStore store(c);
            CPrinterRecord rec;
            DWORD e = HandlePrinter(store, *h, &rec);
            if (e != ERROR_SUCCESS) return e;
            // The jobs are read before any row goes, as their spool file names are needed
            // afterwards.
            e = LoadJobs(store, rec.key, &jobs);
            if (e != ERROR_SUCCESS) return e;
            // A job whose bytes are on their way cannot be taken back: the printer waits for it
            // as pending deletion and goes when its last printing job has ended.
            bool printing = false;
            for (const auto& j : jobs) printing = printing || (j.status & JOB_STATUS_PRINTING) != 0;
            if (printing) {
                for (const auto& j : jobs) {
                    // With three jobs and the second printing, the first and third are deleted now
                    // and the second stays.
                    if (j.status & JOB_STATUS_PRINTING) continue;
                    CDbStatement st = c.Statement("DELETE FROM spl_jobs WHERE id = ?1");
                    st.Bind(1, j.id);
                    e = st.Run();
                    if (e != ERROR_SUCCESS) return e;
                    removed.push_back(j.spoolFile);
                }
                // The flag is added to the status bits already set. The call reports success
                // although the printer still exists; FinishPendingDeletion looks for this flag.
                return store.SetDword(rec.key, u"Status", rec.status | PRINTER_STATUS_PENDING_DELETION);
            }
            CDbStatement st = c.Statement("DELETE FROM spl_jobs WHERE printer = ?1");
            st.Bind(1, rec.key);
            e = st.Run();
            if (e != ERROR_SUCCESS) return e;
            for (const auto& j : jobs) removed.push_back(j.spoolFile);
            e = MoveUserDevmodes(store, rec.name, u"");
            if (e != ERROR_SUCCESS) return e;
            return store.DeleteTree(rec.key, false);
        });
        if (err != ERROR_SUCCESS) return Fail(err);
        // Files go after the transaction has succeeded: had it failed, the jobs would still be
        // queued and need their bytes. A file that cannot be removed is passed over.
        for (const auto& file : removed) ::unlink(HostPath(file).c_str());
        return TRUE;
    });
}
