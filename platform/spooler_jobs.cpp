// Print jobs of the spooler: documents written through a printer handle, and the queue.
#include "platform/api_guard.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/file_internal.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/spooler_claim.h"
#include "platform/spooler_internal.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

using plvspl::CJobRecord;
using plvspl::CPacker;
using plvspl::CPrinterHandle;
using plvspl::CPrinterRecord;
using plvspl::EHandleKind;
using plvspl::Fail;
using plvspl::FindHandle;
using plvspl::HandlePrinter;
using plvspl::HostPath;
using plvspl::IsValidDatatype;
using plvspl::JoinPath;
using plvspl::kSpoolDir;
using plvspl::LoadJobs;
using plvspl::PackOut;
using plvspl::Str;

namespace {

// Pads the id to at least five digits: job 7 gives 00007.SPL and job 123456 gives 123456.SPL. The
// name follows from the id alone, so a file can be found or unlinked without reading its row.
std::u16string SpoolFileName(DWORD jobId)
{
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(jobId));
    return JoinPath(kSpoolDir, PlvUtf8ToUtf16(name));
}

// Removes the row and leaves the file alone, so that it can run inside a larger transaction; the
// caller unlinks the file once that transaction has ended.
DWORD DeleteJobRow(CDbConnection& c, DWORD jobId)
{
    CDbStatement st = c.Statement("DELETE FROM spl_jobs WHERE id = ?1");
    st.Bind(1, jobId);
    return st.Run();
}

// Deletes a job and its spool file.
DWORD DeleteJob(DWORD jobId)
{
    // The file goes even when the row could not be deleted, and just the row's error is returned.
    // A row left behind as spooling then has no file, so FailAbandonedJobs finds no holder and
    // marks it failed.
    const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) { return DeleteJobRow(c, jobId); });
    ::unlink(HostPath(SpoolFileName(jobId)).c_str());
    return err;
}

// A job's spool file is held, by a lock of one of its open files, for as long as a process
// works on the job: while it is spooled, delivered or rendered. The lock goes with the last
// descriptor of that open file, also when its process dies, so a job that shows one of those
// states without a holder was left by a process that died.
bool HoldSpoolFile(int fd, short type)
{
    // Zero start and length cover the whole file, also the part that is written later. Locks of
    // this kind also require the zeroed l_pid.
    struct flock hold{};
    hold.l_type = type;
    hold.l_whence = SEEK_SET;
    // Does not wait: a conflicting lock of another open file makes this return false at once.
    // Repeating it on the same open file changes the kind of the lock already held, as EndDocument
    // does. F_RDLCK needs a descriptor open for reading, F_WRLCK one open for writing.
    return ::fcntl(fd, F_OFD_SETLK, &hold) == 0;
}

// Asks whether some open file holds a lock on the spool file, without taking one.
bool SpoolFileHeld(const std::u16string& spoolFile)
{
    // O_NONBLOCK keeps the open from waiting if the path is something like a pipe, and O_NOFOLLOW
    // refuses a symbolic link.
    const int fd = ::open(HostPath(spoolFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // A file that cannot be opened counts as not held, so a working job whose file is missing is
    // treated as abandoned.
    if (fd < 0) return false;
    struct flock probe{};
    // A write lock conflicts with read and write locks alike, so the probe finds a job being
    // delivered as well as one being spooled.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // The kernel sets l_type to F_UNLCK when nothing conflicts. These locks belong to open files,
    // not to processes, so a job held by this very process shows as held too, and closing the
    // probe's descriptor does not release that lock.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Jobs that show being spooled or printed while no process holds them were left by a process
// that died: they are marked failed (a job being deleted goes), so that no other process prints
// what was never whole, or prints twice what was on its way, unasked. `jobs` are brought up to
// date.
DWORD FailAbandonedJobs(std::vector<CJobRecord>* jobs)
{
    constexpr DWORD kWorking = JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING;
    // Points into `jobs`, so the vector must not grow or shrink until the transaction below is
    // done.
    std::vector<const CJobRecord*> abandoned;
    for (const CJobRecord& j : *jobs)
        if ((j.status & kWorking) && !SpoolFileHeld(j.spoolFile)) abandoned.push_back(&j);
    // Saves a write transaction on the usual path where no job was left behind.
    if (abandoned.empty()) return ERROR_SUCCESS;
    std::vector<DWORD> gone;
    const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
        // Starts empty on each run of the body, so a repeated run does not list an id twice.
        gone.clear();
        for (const CJobRecord* j : abandoned) {
            // Only as it was seen: a job that moved on meanwhile has a live holder.
            CDbStatement st = j->status & JOB_STATUS_DELETING
                                  ? c.Statement("DELETE FROM spl_jobs WHERE id = ?1 AND status = ?2")
                                  : c.Statement("UPDATE spl_jobs SET status = (status & ~?3) | ?4 "
                                                "WHERE id = ?1 AND status = ?2");
            st.Bind(1, j->id).Bind(2, j->status);
            // The DELETE has no third and fourth parameter.
            if (!(j->status & JOB_STATUS_DELETING)) st.Bind(3, kWorking).Bind(4, JOB_STATUS_ERROR);
            const DWORD e = st.Run();
            if (e != ERROR_SUCCESS) return e;
            // No changed row means that the job's status was no longer the one seen; its file then
            // has to stay.
            if (c.Changes() && (j->status & JOB_STATUS_DELETING)) gone.push_back(j->id);
        }
        return ERROR_SUCCESS;
    });
    if (err != ERROR_SUCCESS) return err;
    // Repeats the change of the UPDATE on the records in memory, so the caller need not load the
    // jobs again.
    for (CJobRecord& j : *jobs) {
        if (!(j.status & kWorking) || SpoolFileHeld(j.spoolFile)) continue;
        if (!(j.status & JOB_STATUS_DELETING)) j.status = (j.status & ~kWorking) | JOB_STATUS_ERROR;
    }
    // Files and records go after the transaction has succeeded: an error above leaves both, and
    // `abandoned` no longer needs its pointers into the vector.
    for (const DWORD id : gone) {
        ::unlink(HostPath(SpoolFileName(id)).c_str());
        std::erase_if(*jobs, [&](const CJobRecord& j) { return j.id == id; });
    }
    return ERROR_SUCCESS;
}

// Forgets the handle's open document (the job itself stays as it is).
void CloseDocument(CPrinterHandle& h)
{
    // Closing also gives up the spool file's lock, unless a duplicate of the descriptor is still
    // open, as in EndDocument.
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    // Zero is the mark for "no open document" which the document, page and write calls test.
    h.jobId = 0;
    h.inPage = false;
    h.pages = 0;
}

// True when the job's spool file was deleted under the open document.
bool Cancelled(const CPrinterHandle& h)
{
    // Works on the descriptor, not the path: an unlinked file stays readable and writable through
    // it, and its link count of zero is what shows the deletion. Must therefore run before
    // CloseDocument; a failing fstat counts as cancelled.
    struct stat st;
    return ::fstat(h.fd, &st) != 0 || st.st_nlink == 0;
}

// Prefers the file's current length, because the row's size stays 0 from StartDocPrinterW until
// EndDocument stores it. Without a readable file the stored size is returned.
INT64 SpoolSize(const CJobRecord& j)
{
    struct stat st;
    if (::stat(HostPath(j.spoolFile).c_str(), &st) == 0) return st.st_size;
    return j.size;
}

// Turns the stored 64-bit file time into calendar fields without applying a time zone. The result
// stays all zero if the conversion fails.
SYSTEMTIME SubmittedTime(INT64 value)
{
    SYSTEMTIME st{};
    const FILETIME ft = PlvFileTimeFromInt(value);
    FileTimeToSystemTime(&ft, &st);
    return st;
}

// Fills slot `index` of the output with one job. Strings are packed first because the structure
// must already carry their pointers when Put stores it. Any level but 1 is taken as 2, so callers
// check the level beforehand.
void FillJob(CPacker& p, size_t index, DWORD level, const CJobRecord& j, const CPrinterRecord& printer)
{
    if (level == 1) {
        JOB_INFO_1W info{};
        info.JobId = j.id;
        info.pPrinterName = p.String(printer.name);
        info.pMachineName = p.String(j.machine);
        info.pUserName = p.String(j.user);
        info.pDocument = p.String(j.document);
        info.pDatatype = p.String(j.datatype);
        info.pStatus = p.OptionalString(j.statusText);
        info.Status = j.status;
        info.Priority = j.priority;
        info.Position = j.position;
        info.TotalPages = j.totalPages;
        info.PagesPrinted = j.pagesPrinted;
        info.Submitted = SubmittedTime(j.submitted);
        p.Put(index, info);
        return;
    }
    JOB_INFO_2W info{};
    info.JobId = j.id;
    info.pPrinterName = p.String(printer.name);
    info.pMachineName = p.String(j.machine);
    info.pUserName = p.String(j.user);
    info.pDocument = p.String(j.document);
    // No separate name is kept for notifications, so the job's user is given.
    info.pNotifyName = p.String(j.user);
    info.pDatatype = p.String(j.datatype);
    info.pPrintProcessor = p.String(PLV_PRINT_PROCESSOR);
    info.pParameters = p.String(u"");
    info.pDriverName = p.String(printer.driver);
    info.pDevMode = p.Devmode(j.devmode);
    info.pStatus = p.OptionalString(j.statusText);
    info.Status = j.status;
    info.Priority = j.priority;
    info.Position = j.position;
    // The time window is the printer's; the job record is not asked for one.
    info.StartTime = printer.startTime;
    info.UntilTime = printer.untilTime;
    info.TotalPages = j.totalPages;
    const INT64 size = SpoolSize(j);
    // The field has 32 bits. A file of 5368709120 bytes is reported as 4294967295; a plain cast
    // would give 1073741824.
    info.Size = size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    info.Submitted = SubmittedTime(j.submitted);
    info.PagesPrinted = j.pagesPrinted;
    p.Put(index, info);
}

// A printer handle with its lock held for the call.
struct CLockedPrinter
{
    // Must stay declared before `lock`: members are destroyed in reverse order, so the mutex is
    // unlocked before the last reference to the handle that contains it can go.
    std::shared_ptr<CPrinterHandle> h;
    std::unique_lock<std::mutex> lock;
};

// Finds a printer handle and waits until no other call is using it. On false `out` is unchanged,
// and callers report ERROR_INVALID_HANDLE for unknown handles and for those of another kind.
bool LockPrinter(HANDLE hPrinter, CLockedPrinter* out)
{
    auto h = FindHandle(hPrinter);
    if (!h || h->kind != EHandleKind::Printer) return false;
    // The local `h` keeps the handle alive during the wait, even if ClosePrinter removes it
    // meanwhile.
    out->lock = std::unique_lock(h->lock);
    out->h = std::move(h);
    return true;
}

// Searching backwards from position 0 can match just at the start, so this is a prefix test. "nt
// emf 1.008" passes; "RAW" does not, nor does "NT EMF" without the blank after it.
bool IsMetafileDatatype(const std::u16string& datatype)
{
    return PlvAsciiUpper(datatype).rfind(u"NT EMF ", 0) == 0;
}

// Ends the open document and delivers the job to its port. The document counts as spooled once
// its job left the spooling state, whatever the delivery then does: a delivered job leaves the
// queue (or stays as printed on a printer that keeps printed jobs), a failed one stays with the
// error status. No transaction is held while the bytes travel.
DWORD EndDocument(CPrinterHandle& h)
{
    // Cancellation, size and id are read first, because CloseDocument below clears the descriptor
    // and the id they come from.
    const bool cancelled = Cancelled(h);
    struct stat st;
    const INT64 size = ::fstat(h.fd, &st) == 0 ? st.st_size : 0;
    const DWORD jobId = h.jobId;
    // The job stays held, now for reading, until its delivery has ended: the change of the
    // lock's kind is one step, so the job is never without its holder.
    struct CHeld
    {
        int fd;
        // Runs on each way out of EndDocument, so the hold ends with the function whether the job
        // was delivered, queued, cancelled or failed.
        ~CHeld()
        {
            if (fd >= 0) ::close(fd);
        }
    } held{::dup(h.fd)};
    if (held.fd >= 0 && !HoldSpoolFile(held.fd, F_RDLCK)) {
        ::close(held.fd);
        held.fd = -1;
    }
    // From here the handle has no document, whatever happens later: a second EndDocPrinter gets
    // ERROR_SPL_NO_STARTDOC, and a new document can be started.
    CloseDocument(h);
    if (cancelled) return ERROR_PRINT_CANCELLED;
    plvspl::CJobDestination to;
    bool keepPrinted = false;
    DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
        // Clears a single bit, so other marks, such as a pause set while the document was written,
        // stay.
        CDbStatement up = c.Statement("UPDATE spl_jobs SET status = status & ~?2, size = ?3 WHERE id = ?1");
        up.Bind(1, jobId).Bind(2, JOB_STATUS_SPOOLING).Bind(3, size);
        DWORD e = up.Run();
        if (e != ERROR_SUCCESS) return e;
        // The row can be deleted between the check of the file above and this transaction.
        if (c.Changes() == 0) return ERROR_PRINT_CANCELLED;
        CRegStore store(c);
        CPrinterRecord printer;
        e = HandlePrinter(store, h, &printer);
        if (e != ERROR_SUCCESS) return e;
        keepPrinted = (printer.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
        std::u16string outputFile, datatype;
        CDbStatement q = c.Statement("SELECT output_file, datatype FROM spl_jobs WHERE id = ?1");
        q.Bind(1, jobId);
        // Step gives false both for a missing row and for an error; Failed below tells the two
        // apart.
        if (q.Step()) {
            if (!q.IsNull(0)) outputFile = q.Wide(0);
            if (!q.IsNull(1)) datatype = q.Wide(1);
        }
        if (q.Failed()) return q.Error();
        // A metafile job waits in the queue for the print processor that plays it.
        if (IsMetafileDatatype(datatype)) return ERROR_SUCCESS;
        e = plvspl::FindJobDestination(store, printer, outputFile, &to);
        if (e != ERROR_SUCCESS || to.kind == plvspl::CJobDestination::EKind::Queue) return e;
        // Marked in the same transaction that ended the spooling state. Otherwise the job would
        // for a moment show neither, and PlvClaimSpooledJob could take it while it is about to be
        // delivered here.
        CDbStatement printing = c.Statement("UPDATE spl_jobs SET status = status | ?2 WHERE id = ?1");
        printing.Bind(1, jobId).Bind(2, JOB_STATUS_PRINTING);
        return printing.Run();
    });
    // A metafile job returned above without touching `to`, so its stop here relies on a newly made
    // CJobDestination having the kind Queue.
    if (err != ERROR_SUCCESS || to.kind == plvspl::CJobDestination::EKind::Queue) return err;
    const DWORD delivered = plvspl::DeliverJob(to, HostPath(SpoolFileName(jobId)));
    const bool remove = delivered == ERROR_SUCCESS && !keepPrinted;
    // A job deleted meanwhile is not brought back: the statements then change nothing. A printer
    // deleted while the job printed goes now.
    std::vector<std::u16string> spoolFiles;
    err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
        spoolFiles.clear();
        CRegStore store(c);
        CPrinterRecord printer;
        // An unknown printer is no error at this point: the job's own row still has to be settled,
        // and just the printer's pending deletion is skipped.
        const bool known = HandlePrinter(store, h, &printer) == ERROR_SUCCESS;
        DWORD e = ERROR_SUCCESS;
        CDbStatement q = c.Statement("SELECT status FROM spl_jobs WHERE id = ?1");
        q.Bind(1, jobId);
        // SetJobW sets this mark when a job is deleted during its delivery. It outweighs both a
        // failed delivery and a printer that keeps printed jobs.
        const bool deleting = q.Step() && (static_cast<DWORD>(q.Int(0)) & JOB_STATUS_DELETING) != 0;
        if (q.Failed()) return q.Error();
        if (remove || deleting) {
            // The row goes before FinishPendingDeletion is called, in the same transaction, so
            // that call already sees the queue without this job.
            e = DeleteJobRow(c, jobId);
            if (e != ERROR_SUCCESS || !known) return e;
            return plvspl::FinishPendingDeletion(store, printer.key, &spoolFiles);
        }
        // The old outcome is cleared before the new one is set, so PRINTED and ERROR never stand
        // together. PAUSED and PRINTING becomes PAUSED and PRINTED after a good delivery, with all
        // pages counted as printed; after a failed one it becomes PAUSED and ERROR and the count
        // stays.
        CDbStatement up = c.Statement("UPDATE spl_jobs SET status = (status & ~?2) | ?3, "
                                      "pages_printed = CASE WHEN ?4 THEN total_pages ELSE pages_printed END "
                                      "WHERE id = ?1");
        up.Bind(1, jobId)
            .Bind(2, JOB_STATUS_PRINTING | JOB_STATUS_PRINTED | JOB_STATUS_ERROR)
            .Bind(3, delivered == ERROR_SUCCESS ? JOB_STATUS_PRINTED : JOB_STATUS_ERROR)
            .Bind(4, delivered == ERROR_SUCCESS ? 1 : 0);
        e = up.Run();
        if (e != ERROR_SUCCESS || !known) return e;
        return plvspl::FinishPendingDeletion(store, printer.key, &spoolFiles);
    });
    // Files are unlinked after the transaction, so a failed one does not leave a row without its
    // file.
    if (err == ERROR_SUCCESS && remove) ::unlink(HostPath(SpoolFileName(jobId)).c_str());
    if (err == ERROR_SUCCESS)
        for (const auto& file : spoolFiles) ::unlink(HostPath(file).c_str());
    // A failed delivery is not returned: EndDocPrinter then still succeeds, and the failure shows
    // in the job's status.
    return err;
}

// Whether the current user may change a job through this handle.
bool MayChangeJob(const CPrinterHandle& h, const CJobRecord& j)
{
    // Needs either a handle with administer access or the job's own user; user names are compared
    // without regard to case.
    return (h.access & PRINTER_ACCESS_ADMINISTER) || PlvEqualsNoCase(j.user, PlvCurrentUserName());
}

// The printer's jobs and among them the job `jobId`, which the handle's user may change:
// ERROR_INVALID_PARAMETER for no such job of the printer, ERROR_ACCESS_DENIED for another's.
DWORD FindChangeableJob(CDbConnection& c, const CPrinterHandle& h, DWORD jobId, std::vector<CJobRecord>* jobs,
                        const CJobRecord** job)
{
    CRegStore store(c);
    CPrinterRecord printer;
    DWORD e = HandlePrinter(store, h, &printer);
    if (e != ERROR_SUCCESS) return e;
    // Loads this printer's jobs alone, so the id of a job in another queue is reported as no such
    // job.
    e = LoadJobs(store, printer.key, jobs);
    if (e != ERROR_SUCCESS) return e;
    *job = nullptr;
    // `*job` points into `*jobs`: the caller must keep the vector, unchanged, for as long as it
    // uses the job.
    for (const CJobRecord& j : *jobs)
        if (j.id == jobId) *job = &j;
    if (!*job) return ERROR_INVALID_PARAMETER;
    return MayChangeJob(h, **job) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Moves a job to a position counted from 1 and renumbers the whole queue. With jobs 5, 6, 7, 8,
// moving 8 to position 2 takes it from index 3 and inserts it at index 1: 5, 8, 6, 7 get the
// orders 1 to 4. The list is taken by value, so pointers into the caller's list stay valid.
DWORD MoveJob(CDbConnection& c, std::vector<CJobRecord> jobs, DWORD jobId, DWORD position)
{
    size_t from = 0;
    while (from < jobs.size() && jobs[from].id != jobId) ++from;
    if (from == jobs.size()) return ERROR_INVALID_PARAMETER;
    // Checked before the erase: position - 1 is then at most the length of the shortened list, so
    // the insert below ends at its end at the latest.
    if (position < 1 || position > jobs.size()) return ERROR_INVALID_PARAMETER;
    CJobRecord moved = std::move(jobs[from]);
    jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(from));
    jobs.insert(jobs.begin() + static_cast<std::ptrdiff_t>(position - 1), std::move(moved));
    // Every row is written, which also closes gaps left by deleted jobs. An error midway is
    // returned so that the caller's transaction body fails with it.
    for (size_t i = 0; i < jobs.size(); ++i) {
        CDbStatement st = c.Statement("UPDATE spl_jobs SET queue_order = ?2 WHERE id = ?1");
        st.Bind(1, jobs[i].id).Bind(2, static_cast<INT64>(i + 1));
        const DWORD e = st.Run();
        if (e != ERROR_SUCCESS) return e;
    }
    return ERROR_SUCCESS;
}

} // namespace

BOOL ClosePrinter(HANDLE hPrinter)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        // Removed from the table first, so no new call can find the handle; the guard below then
        // waits for a call that is already using it.
        auto h = plvspl::RemoveHandle(hPrinter);
        if (!h) return Fail(ERROR_INVALID_HANDLE);
        std::lock_guard guard(h->lock);
        // A document left open is ended and delivered as by EndDocPrinter, not thrown away. Its
        // error is dropped, and closing still succeeds.
        if (h->jobId != 0) (void)EndDocument(*h);
        return TRUE;
    });
}

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo)
{
    return PlvGuardLastError<DWORD>(0, [&]() -> DWORD {
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        CPrinterHandle& h = *lp.h;
        if (!(h.access & PRINTER_ACCESS_USE)) return Fail(ERROR_ACCESS_DENIED);
        if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
        if (!pDocInfo) return Fail(ERROR_INVALID_PARAMETER);
        // A handle carries one document at a time; the open one has to be ended or aborted first.
        if (h.jobId != 0) return Fail(ERROR_INVALID_PRINTER_STATE);
        DOC_INFO_1W doc{};
        // Copied out because the caller passes a plain byte pointer, which need not be aligned for
        // the structure.
        std::memcpy(&doc, pDocInfo, sizeof doc);
        std::u16string datatype = Str(doc.pDatatype);
        if (!datatype.empty() && !IsValidDatatype(datatype)) return Fail(ERROR_INVALID_DATATYPE);
        DWORD jobId = 0;
        int fd = -1;
        if (!PlvCreateOwnerOnlyFolder(HostPath(kSpoolDir))) return Fail(Win32ErrorFromErrno(errno));
        DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            CPrinterRecord rec;
            DWORD e = HandlePrinter(store, h, &rec);
            if (e != ERROR_SUCCESS) return e;
            // The document's own datatype comes first, then the one of the handle, then the
            // printer's, and RAW last.
            if (datatype.empty()) datatype = !h.datatype.empty() ? h.datatype : rec.datatype;
            if (datatype.empty()) datatype = u"RAW";
            // The handle's devmode wins over the user's devmode for the printer, and that one over
            // the printer's own.
            const std::vector<BYTE>& devmode =
                !h.devmode.empty() ? h.devmode : (!rec.userDevmode.empty() ? rec.userDevmode : rec.devmode);
            // The new job goes to the end of its queue: an empty queue gives 0 + 1 = 1, one whose
            // highest order is 4 gives 5. The spool file's name stays blank for now because it
            // needs the id that this insert creates.
            CDbStatement ins = c.Statement(
                "INSERT INTO spl_jobs(printer, queue_order, document, user_name, machine, datatype, status, "
                "priority, total_pages, pages_printed, submitted, size, devmode, output_file, spool_file) "
                "VALUES (?1, (SELECT IFNULL(MAX(queue_order), 0) + 1 FROM spl_jobs WHERE printer = ?1), ?2, "
                "?3, "
                "?4, ?5, ?6, ?7, 0, 0, ?8, 0, ?9, ?10, x'')");
            ins.Bind(1, rec.key)
                .BindWide(2, Str(doc.pDocName))
                .BindWide(3, PlvCurrentUserName())
                .BindWide(4, u"\\\\" + PlvComputerName())
                .BindWide(5, datatype)
                .Bind(6, JOB_STATUS_SPOOLING)
                .Bind(7, rec.defaultPriority >= MIN_PRIORITY ? rec.defaultPriority : DEF_PRIORITY)
                .Bind(8, PlvNowFileTime());
            if (devmode.empty())
                ins.BindNull(9);
            else
                ins.BindBlob(9, devmode);
            if (doc.pOutputFile)
                ins.BindWide(10, doc.pOutputFile);
            else
                ins.BindNull(10);
            e = ins.Run();
            if (e != ERROR_SUCCESS) return e;
            const INT64 id = c.LastInsertId();
            // The id must fit a DWORD and must not be 0, since 0 is both this function's failure
            // result and the mark for no open document.
            if (id <= 0 || id > 0xFFFFFFFFll) return ERROR_INVALID_DATA;
            jobId = static_cast<DWORD>(id);
            CDbStatement up = c.Statement("UPDATE spl_jobs SET spool_file = ?2 WHERE id = ?1");
            up.Bind(1, id).BindWide(2, SpoolFileName(jobId));
            e = up.Run();
            if (e != ERROR_SUCCESS) return e;
            // The spool file is made and held before the job is seen: a job being spooled
            // always has its holder. A spool file holds what a user prints: only the spooler's
            // owner reads it.
            if (fd >= 0) ::close(fd);
            // Opened for reading too, because EndDocument later turns the write lock into a read
            // lock on this same open file. O_APPEND puts each write at the end of the file.
            fd = ::open(HostPath(SpoolFileName(jobId)).c_str(),
                        O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0 || !HoldSpoolFile(fd, F_WRLCK)) return Win32ErrorFromErrno(errno);
            return ERROR_SUCCESS;
        });
        // The body may have made the file before the transaction failed, so it is closed and
        // unlinked here.
        if (err != ERROR_SUCCESS) {
            if (fd >= 0) {
                ::close(fd);
                if (jobId) ::unlink(HostPath(SpoolFileName(jobId)).c_str());
            }
            return Fail(err);
        }
        // The handle takes over the document just after the transaction has succeeded; a failed
        // start leaves it without one.
        h.jobId = jobId;
        h.fd = fd;
        h.pages = 0;
        h.inPage = false;
        return jobId;
    });
}

BOOL StartPagePrinter(HANDLE hPrinter)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        if (lp.h->jobId == 0) return Fail(ERROR_SPL_NO_STARTDOC);
        // Lets a program learn at the start of a page that its job was deleted, before it sends
        // more data.
        if (Cancelled(*lp.h)) return Fail(ERROR_PRINT_CANCELLED);
        lp.h->inPage = true;
        return TRUE;
    });
}

BOOL EndPagePrinter(HANDLE hPrinter)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        CPrinterHandle& h = *lp.h;
        if (h.jobId == 0) return Fail(ERROR_SPL_NO_STARTDOC);
        h.inPage = false;
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            // Counted in the row, so the growing number is visible through GetJobW and EnumJobsW
            // while the document is still being written.
            CDbStatement up = c.Statement("UPDATE spl_jobs SET total_pages = total_pages + 1 WHERE id = ?1");
            up.Bind(1, h.jobId);
            const DWORD e = up.Run();
            if (e != ERROR_SUCCESS) return e;
            // No changed row means the job was deleted meanwhile, so the spool file need not be
            // checked as well.
            return c.Changes() == 0 ? ERROR_PRINT_CANCELLED : ERROR_SUCCESS;
        });
        if (err != ERROR_SUCCESS) return Fail(err);
        // The handle's own count follows just after the row's has been raised, so a failed call
        // counts no page.
        ++h.pages;
        return TRUE;
    });
}

namespace {
// Atomic because it can be replaced on one thread while other threads are writing.
std::atomic<PlvWritePrinterObserver> g_writeObserver{nullptr};
} // namespace

void PlvSetWritePrinterObserver(PlvWritePrinterObserver observer)
{
    g_writeObserver.store(observer);
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!pcWritten) return Fail(ERROR_INVALID_PARAMETER);
        *pcWritten = 0;
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        CPrinterHandle& h = *lp.h;
        if (h.jobId == 0) return Fail(ERROR_SPL_NO_STARTDOC);
        if (cbBuf > 0 && !pBuf) return Fail(ERROR_INVALID_PARAMETER);
        // Writing to an unlinked file would still succeed, so the deletion has to be looked for.
        if (Cancelled(h)) return Fail(ERROR_PRINT_CANCELLED);
        // Loaded once, so the pointer tested is the one called even if it is replaced in between.
        // The observer runs before any byte is written and with the handle's lock held: calling
        // back with the same handle would block, as the mutex is not recursive.
        if (const PlvWritePrinterObserver observer = g_writeObserver.load()) observer(hPrinter, cbBuf);
        const auto* bytes = static_cast<const BYTE*>(pBuf);
        DWORD done = 0;
        // A write may take fewer bytes than asked: if the first of 10000 bytes takes 4096, the
        // next asks for the remaining 5904 from offset 4096.
        while (done < cbBuf) {
            const ssize_t n = ::write(h.fd, bytes + done, cbBuf - done);
            if (n < 0) {
                // Interrupted by a signal before anything was written; the same piece is tried
                // again.
                if (errno == EINTR) continue;
                *pcWritten = done;
                // The caller is told how many bytes reached the file before the error; those stay
                // in the job.
                return Fail(Win32ErrorFromErrno(errno));
            }
            done += static_cast<DWORD>(n);
        }
        *pcWritten = done;
        return TRUE;
    });
}

BOOL EndDocPrinter(HANDLE hPrinter)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        if (lp.h->jobId == 0) return Fail(ERROR_SPL_NO_STARTDOC);
        // Delivery runs inside this call with the handle's lock held, so other calls on the same
        // handle wait until it has ended.
        const DWORD err = EndDocument(*lp.h);
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

BOOL AbortPrinter(HANDLE hPrinter)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        CPrinterHandle& h = *lp.h;
        if (h.jobId == 0) return Fail(ERROR_SPL_NO_STARTDOC);
        // Saved first because CloseDocument resets it. The document is closed without EndDocument,
        // so nothing is delivered.
        const DWORD jobId = h.jobId;
        CloseDocument(h);
        const DWORD err = DeleteJob(jobId);
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

// Copies a job's bytes without claiming it: no lock is taken and the status does not change.
// `data` is replaced on success alone.
BOOL PlvReadSpooledJob(HANDLE hPrinter, DWORD jobId, std::vector<BYTE>* data)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!data) return Fail(ERROR_INVALID_PARAMETER);
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        CJobRecord job;
        const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            CPrinterRecord printer;
            DWORD e = HandlePrinter(store, *lp.h, &printer);
            if (e != ERROR_SUCCESS) return e;
            std::vector<CJobRecord> jobs;
            e = LoadJobs(store, printer.key, &jobs);
            if (e != ERROR_SUCCESS) return e;
            for (auto& j : jobs)
                if (j.id == jobId) {
                    job = std::move(j);
                    return ERROR_SUCCESS;
                }
            return ERROR_INVALID_PARAMETER;
        });
        if (err != ERROR_SUCCESS) return Fail(err);
        // The file is still growing at this stage, so a copy would be incomplete.
        if (job.status & JOB_STATUS_SPOOLING) return Fail(ERROR_BUSY);
        if (!MayChangeJob(*lp.h, job)) return Fail(ERROR_ACCESS_DENIED);
        const int fd = ::open(HostPath(job.spoolFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return Fail(Win32ErrorFromErrno(errno));
        std::vector<BYTE> bytes;
        BYTE chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Taken before the close, which may change errno.
                const DWORD e = Win32ErrorFromErrno(errno);
                ::close(fd);
                return Fail(e);
            }
            if (n == 0) break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        ::close(fd);
        *data = std::move(bytes);
        return TRUE;
    });
}

// Takes a waiting job for the caller to print. The returned handle owns the descriptor and with it
// the hold on the job, so it has to stay open until the work is done and then go to
// PlvEndClaimedJob.
HANDLE PlvClaimSpooledJob(HANDLE hPrinter, DWORD jobId, std::vector<BYTE>* data)
{
    return PlvGuardLastError<HANDLE>(nullptr, [&]() -> HANDLE {
        if (!data) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Held first, then marked: the job is never shown as printed without its holder.
        const int fd = ::open(HostPath(SpoolFileName(jobId)).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // The name was built from the id without looking at the queue, so a missing file means
            // that there is no such job.
            SetLastError(errno == ENOENT ? ERROR_INVALID_PARAMETER : Win32ErrorFromErrno(errno));
            return nullptr;
        }
        // Fails while the document is still being written under its write lock. Read locks do not
        // exclude each other, so two claimers can both get past this point; the status test in the
        // transaction decides between them.
        if (!HoldSpoolFile(fd, F_RDLCK)) {
            ::close(fd);
            SetLastError(ERROR_BUSY);
            return nullptr;
        }
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            std::vector<CJobRecord> jobs;
            const CJobRecord* job = nullptr;
            const DWORD e = FindChangeableJob(c, *lp.h, jobId, &jobs, &job);
            if (e != ERROR_SUCCESS) return e;
            // The test and the mark share one write transaction, so a second claimer finds
            // PRINTING set and gets ERROR_BUSY.
            if (job->status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING | JOB_STATUS_DELETING | JOB_STATUS_ERROR))
                return ERROR_BUSY;
            CDbStatement up = c.Statement("UPDATE spl_jobs SET status = status | ?2 WHERE id = ?1");
            up.Bind(1, jobId).Bind(2, JOB_STATUS_PRINTING);
            return up.Run();
        });
        std::vector<BYTE> bytes;
        DWORD readError = ERROR_SUCCESS;
        if (err == ERROR_SUCCESS) {
            BYTE chunk[65536];
            for (off_t at = 0;;) {
                // Reads at its own offset and so leaves the descriptor's position at the start for
                // whoever gets the handle. A file of 100000 bytes comes as 65536, then 34464, then
                // 0, which ends the loop.
                const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    readError = Win32ErrorFromErrno(errno);
                    break;
                }
                if (n == 0) break;
                bytes.insert(bytes.end(), chunk, chunk + n);
                at += n;
            }
        }
        // After a failed read the row keeps PRINTING; with the descriptor closed, the next GetJobW
        // or EnumJobsW that meets the job turns this into an error.
        if (err != ERROR_SUCCESS || readError != ERROR_SUCCESS) {
            ::close(fd);
            // A claimed job that cannot be read is no longer held: it shows as failed.
            SetLastError(err != ERROR_SUCCESS ? err : readError);
            return nullptr;
        }
        *data = std::move(bytes);
        SetLastError(ERROR_SUCCESS);
        return PlvFileHandleOfDescriptor(fd, true, false);
    });
}

// Finishes a job taken with PlvClaimSpooledJob by removing it from the queue. The claim is used up
// on failure as well, so the caller must not close it again.
BOOL PlvEndClaimedJob(HANDLE hPrinter, DWORD jobId, HANDLE claim)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!claim) return Fail(ERROR_INVALID_HANDLE);
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) {
            CloseHandle(claim);
            return Fail(ERROR_INVALID_HANDLE);
        }
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            CPrinterRecord printer;
            const DWORD e = HandlePrinter(store, *lp.h, &printer);
            if (e != ERROR_SUCCESS) return e;
            // Bound to this printer and to the PRINTING mark, so a job that nobody claimed keeps
            // its row.
            CDbStatement del = c.Statement("DELETE FROM spl_jobs WHERE id = ?1 AND printer = ?2 AND status & ?3");
            del.Bind(1, jobId).Bind(2, printer.key).Bind(3, JOB_STATUS_PRINTING);
            return del.Run();
        });
        if (err == ERROR_SUCCESS) ::unlink(HostPath(SpoolFileName(jobId)).c_str());
        // Closed after the row is gone; the other way round the job would show as printing without
        // a holder and could be marked failed.
        CloseHandle(claim);
        return err == ERROR_SUCCESS ? TRUE : Fail(err);
    });
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
        CPrinterRecord printer;
        CJobRecord job;
        const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            DWORD e = HandlePrinter(store, *lp.h, &printer);
            if (e != ERROR_SUCCESS) return e;
            std::vector<CJobRecord> jobs;
            e = LoadJobs(store, printer.key, &jobs);
            if (e != ERROR_SUCCESS) return e;
            for (auto& j : jobs) {
                if (j.id == JobId) {
                    job = std::move(j);
                    return ERROR_SUCCESS;
                }
            }
            return ERROR_INVALID_PARAMETER;
        });
        if (err != ERROR_SUCCESS) return Fail(err);
        std::vector<CJobRecord> one{job};
        // Runs outside the read transaction above because it may need a write transaction of its
        // own.
        if (const DWORD e = FailAbandonedJobs(&one); e != ERROR_SUCCESS) return Fail(e);
        // The job was being deleted when its process died and has just been removed, so it is
        // reported like one that does not exist.
        if (one.empty()) return Fail(ERROR_INVALID_PARAMETER);
        job = std::move(one.front());
        const size_t fixed = Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
        return PackOut(pJob, cbBuf, pcbNeeded, fixed,
                       [&](CPacker& p) { FillJob(p, 0, Level, job, printer); });
    });
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
        *pcReturned = 0;
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
        CPrinterRecord printer;
        std::vector<CJobRecord> jobs;
        const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
            CRegStore store(c);
            const DWORD e = HandlePrinter(store, *lp.h, &printer);
            if (e != ERROR_SUCCESS) return e;
            return LoadJobs(store, printer.key, &jobs);
        });
        if (err != ERROR_SUCCESS) return Fail(err);
        // Done before the range is picked, so jobs removed here neither take up an index nor count
        // towards NoJobs.
        if (const DWORD e = FailAbandonedJobs(&jobs); e != ERROR_SUCCESS) return Fail(e);
        std::vector<CJobRecord> chosen;
        // FirstJob counts from 0. With five jobs, FirstJob 3 and NoJobs 10 give the two at indexes
        // 3 and 4; a FirstJob past the end gives none.
        for (size_t i = FirstJob; i < jobs.size() && chosen.size() < NoJobs; ++i) chosen.push_back(jobs[i]);
        const size_t size = Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
        const BOOL ok = PackOut(pJob, cbBuf, pcbNeeded, size * chosen.size(), [&](CPacker& p) {
            for (size_t i = 0; i < chosen.size(); ++i) FillJob(p, i, Level, chosen[i], printer);
        });
        // Stays 0 when packing fails, for instance because the buffer is too small.
        if (ok) *pcReturned = static_cast<DWORD>(chosen.size());
        return ok;
    });
}

BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CLockedPrinter lp;
        if (!LockPrinter(hPrinter, &lp)) return Fail(ERROR_INVALID_HANDLE);
        if (Level != 0 && Level != 1) return Fail(ERROR_INVALID_LEVEL);
        if (Level == 1 && !pJob) return Fail(ERROR_INVALID_PARAMETER);
        // Level 0 brings no data, so without a command there would be nothing to do; level 1 may
        // come with command 0.
        if (Level == 0 && Command == 0) return Fail(ERROR_INVALID_PARAMETER);
        if (Command > JOB_CONTROL_DELETE) return Fail(ERROR_INVALID_PARAMETER);
        JOB_INFO_1W info{};
        if (Level == 1) {
            std::memcpy(&info, pJob, sizeof info);
            // The priority is always written, so it must be valid even when the caller wants to
            // change something else; filling the structure through GetJobW first ensures that.
            if (info.Priority < MIN_PRIORITY || info.Priority > MAX_PRIORITY)
                return Fail(ERROR_INVALID_PARAMETER);
            if (info.pDatatype && !IsValidDatatype(info.pDatatype)) return Fail(ERROR_INVALID_DATATYPE);
        }
        bool deleted = false;
        const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
            std::vector<CJobRecord> jobs;
            const CJobRecord* job = nullptr;
            DWORD e = FindChangeableJob(c, *lp.h, JobId, &jobs, &job);
            if (e != ERROR_SUCCESS) return e;
            // Read before the update below, which does not touch the status column, so the value
            // stays current for the command.
            DWORD status = job->status;
            if (Level == 1) {
                // A null pointer binds NULL and IFNULL then keeps the column, while an empty
                // string replaces it. The status bits in the caller's structure are not taken
                // over; they change through commands.
                CDbStatement up =
                    c.Statement("UPDATE spl_jobs SET priority = ?2, document = IFNULL(?3, document), "
                                "user_name = IFNULL(?4, user_name), datatype = IFNULL(?5, datatype), "
                                "status_text = IFNULL(?6, status_text) WHERE id = ?1");
                up.Bind(1, JobId).Bind(2, info.Priority);
                const LPWSTR texts[] = {info.pDocument, info.pUserName, info.pDatatype, info.pStatus};
                for (int i = 0; i < 4; ++i) {
                    if (texts[i])
                        up.BindWide(3 + i, texts[i]);
                    else
                        up.BindNull(3 + i);
                }
                e = up.Run();
                if (e != ERROR_SUCCESS) return e;
                if (info.Position != JOB_POSITION_UNSPECIFIED) {
                    // An invalid position makes the whole body fail, even though the update above
                    // has already run.
                    e = MoveJob(c, jobs, JobId, info.Position);
                    if (e != ERROR_SUCCESS) return e;
                }
            }
            switch (Command) {
            case JOB_CONTROL_PAUSE:
                status |= JOB_STATUS_PAUSED;
                break;
            case JOB_CONTROL_RESUME:
                status &= ~JOB_STATUS_PAUSED;
                break;
            case JOB_CONTROL_RESTART:
                status |= JOB_STATUS_RESTART;
                break;
            case JOB_CONTROL_CANCEL:
            case JOB_CONTROL_DELETE:
                // Remembered for after the transaction, because the file must not go before the
                // row's change has succeeded.
                deleted = true;
                // Bytes on their way cannot be called back: the job shows as deleting until its
                // delivery has ended, which then takes it away.
                if (!(status & JOB_STATUS_PRINTING)) return DeleteJobRow(c, JobId);
                // EndDocument reads this mark when its delivery has ended and then deletes the
                // row.
                status |= JOB_STATUS_DELETING;
                break;
            default:
                // Reached with command 0, since larger values than JOB_CONTROL_DELETE were refused
                // above: the level 1 data is stored and the status stays.
                return ERROR_SUCCESS;
            }
            CDbStatement st = c.Statement("UPDATE spl_jobs SET status = ?2 WHERE id = ?1");
            st.Bind(1, JobId).Bind(2, status);
            return st.Run();
        });
        if (err != ERROR_SUCCESS) return Fail(err);
        // For a document still being written, this is how its writer learns of the deletion: the
        // link count drops to zero, and its next WritePrinter fails with ERROR_PRINT_CANCELLED.
        if (deleted) ::unlink(HostPath(SpoolFileName(JobId)).c_str());
        return TRUE;
    });
}
