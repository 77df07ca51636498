/*
 * Renders queued metafile jobs of the sample printer one after another and starts that work as a
 * child process. RunDespooler launches this same program again with --despool, and
 * RunDespoolCommand is the body that the child runs. It registers a print core whose callbacks
 * lead to the rendering plug-in, takes a machine-wide mutex, then claims, parses and hands each
 * job to Despool until no untried job is left. Despool's CreateDCW reaches the enable callback,
 * which fills the CDriverDevice that both functions share, so the core must be registered before a
 * device context is made.
 */
#include "host/despool_command.h"

#include "host/emf_drawing.h"
#include "host/error_text.h"
#include "host/image_page.h"
#include "host/print_core.h"
#include "host/render_plugin.h"
#include "host/sample_printer.h"
#include "host/spooled_job.h"

#include "framework/foundation/strings.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/plugin/COemPDEVUni.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/mutex.h"
#include "platform/printer_dc.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/spooler_claim.h"
#include "platform/threads.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

// Handed to posix_spawn, so the child despooler runs with the same environment as its parent.
extern char** environ;

namespace plvhost {

namespace {

// The print core of the spooler's renderer: the document it starts is the spooled job's.
class CDespoolCore : public CPrintCore
{
public:
    // Despool sets this before it creates the device context; StartDoc reads it when StartDocW
    // reaches the core.
    DWORD spooledJob = 0;
    bool StartDoc(HDC dc, const CPlvDocument& document) override
    {
        // The document arrives const, so the id is replaced in a copy and the base class sees the
        // spooled job's id in place of the one it was called with.
        CPlvDocument spooled = document;
        spooled.jobId = spooledJob;
        return CPrintCore::StartDoc(dc, spooled);
    }
};

struct CQueued
{
    DWORD id;
    DWORD priority;
    DWORD order;
};

// The printer's metafile jobs that are spooled whole, in the order the spooler prints them.
// The queue changes while it is read (other commands start and end jobs beside this one): a
// buffer sized by one call may be too small for the next, which is then asked again with the
// size it names. False when the queue cannot be read.
bool QueuedMetafileJobs(HANDLE printer, std::vector<CQueued>* out)
{
    DWORD needed = 0, count = 0;
    std::vector<BYTE> buffer;
    // The first call passes no buffer and only learns the size; the loop ends when a call
    // succeeds.
    for (;;) {
        if (EnumJobsW(printer, 0, 0xFFFF, 1, buffer.empty() ? nullptr : buffer.data(),
                      static_cast<DWORD>(buffer.size()), &needed, &count))
            break;
        // Asking again makes sense only if the size named is larger than the buffer at hand.
        // Without that second test a call that kept failing at the same size would loop forever.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
        buffer.assign(needed, 0);
    }
    std::vector<CQueued>& jobs = *out;
    jobs.clear();
    if (count == 0) return true;
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const std::u16string type = info[i].pDatatype ? info[i].pDatatype : u"";
        // Only the prefix counts, so "NT EMF 1.008" is taken and "RAW" is passed over. A job
        // without a datatype counts as an empty text and is passed over too.
        if (type.rfind(u"NT EMF ", 0) != 0) continue;
        // A job that failed (left unfinished by a process that died among them) is not printed
        // unasked.
        if (info[i].Status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING | JOB_STATUS_DELETING | JOB_STATUS_ERROR))
            continue;
        jobs.push_back(CQueued{info[i].JobId, info[i].Priority, i});
    }
    // The sort must be stable to keep the spooler's order among equals: priorities 1, 99, 1 become
    // 99, 1, 1 with the two last still in the order they were queued.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const CQueued& a, const CQueued& b) { return a.priority > b.priority; });
    return true;
}

// Renders one spooled document; false with the reason on standard error.
bool Despool(CRenderPlugIn& renderer, CDespoolCore& core, CDriverDevice& side, DWORD jobId,
             const CSpooledDocument& document, short trueType)
{
    // Points into the document's own bytes, so the document has to outlive the CreateDCW call.
    // Without a DEVMODE in the job, null is passed.
    const DEVMODEW* devmode =
        document.devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(document.devmode.data());
    // Emptied first because the enable callback fills it during CreateDCW. A surface left from the
    // job before would otherwise let the test below pass although this job's device was never
    // enabled.
    side = CDriverDevice{};
    core.spooledJob = jobId;
    const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, devmode);
    if (!dc || !side.surface) {
        std::fprintf(stderr, "plvhost: the spooler's renderer of job %lu cannot be made: %s\n",
                     static_cast<unsigned long>(jobId), ErrorText(GetLastError()).c_str());
        if (dc) DeleteDC(dc);
        return false;
    }
    const GDIINFO gdi = side.gdi;
    const DOCINFOW info{sizeof(DOCINFOW), document.name.c_str(),
                        document.output.empty() ? nullptr : document.output.c_str(), nullptr, 0};
    if (StartDocW(dc, &info) <= 0) {
        std::fprintf(stderr, "plvhost: the spooled job %lu could not be started: %s\n",
                     static_cast<unsigned long>(jobId), ErrorText(GetLastError()).c_str());
        DeleteDC(dc);
        return false;
    }
    // The TrueType mode is frozen as the print road freezes it.
    if (trueType) {
        // The override table ends at the entry with id 0. Only entries with id 17 are switched on
        // and given the mode; with a mode of 0 the table is not touched at all.
        const PDEVOBJ device = renderer.DeviceObject(side);
        auto* plugin = device ? static_cast<COemPDEVUni*>(device->pdevOEM) : nullptr;
        if (XLPDEV* context = plugin ? plugin->m_pXLPDEV : nullptr)
            for (XLParamOverride* o = context->overrides; o->id != 0; ++o)
                if (o->id == 17) {
                    o->active = 1;
                    o->value = static_cast<DWORD>(trueType);
                }
    }
    bool ok = true;
    size_t pages = 0;
    // Kept for the whole job and not per page, so what PlayEmf records in it on one page is still
    // there on the next.
    std::set<DWORD> named;
    for (const CSpooledStep& step : document.steps) {
        if (!ok) break;
        switch (step.kind) {
        case CSpooledStep::EKind::StartPage:
            ok = StartPage(dc) > 0;
            break;
        case CSpooledStep::EKind::Escape: {
            // An escape that asks for no output gets a null pointer, not the address of an empty
            // vector. Its result is dropped: an escape that is refused does not end the job.
            std::vector<BYTE> output(static_cast<size_t>(step.outputSize));
            (void)ExtEscape(dc, step.escape, static_cast<int>(step.data.size()),
                            reinterpret_cast<LPCSTR>(step.data.data()), step.outputSize,
                            output.empty() ? nullptr : reinterpret_cast<LPSTR>(output.data()));
            break;
        }
        case CSpooledStep::EKind::EndPage: {
            std::string error;
            // Page kind 1 is decoded and played as a picture scaled to the device's resolution in
            // pixels; other kinds are played as a metafile. A metafile page without data plays
            // nothing and still counts as a good, blank page.
            if (step.pageKind == 1) {
                CPicture picture;
                ok = DecodePicture(step.data, &picture, &error) &&
                     PlayPicture(picture, dc, static_cast<LONG>(gdi.ulHorzRes),
                                 static_cast<LONG>(gdi.ulVertRes));
            } else if (!step.data.empty()) {
                CEmfPlayback playback;
                ok = PlayEmf(step.data, dc, static_cast<LONG>(gdi.ulLogPixelsX), gdi.ptlPhysOffset,
                             &named, &playback, &error);
            }
            // The page count goes up only after EndPage, hence the + 1: a failure on the first
            // page is reported as page 1. The reason can be empty, and then the colon is left out
            // as well.
            if (!ok)
                std::fprintf(stderr, "plvhost: page %zu of the spooled job %lu cannot be played%s%s\n",
                             pages + 1, static_cast<unsigned long>(jobId), error.empty() ? "" : ": ",
                             error.c_str());
            // EndPage stands first so that it is called even when playing failed. With ok in
            // front, the && would skip it and leave the page open.
            ok = EndPage(dc) > 0 && ok;
            ++pages;
            break;
        }
        }
    }
    // A failed step aborts the document, and the comma expression then yields false. The device
    // context is deleted either way, after the document has been ended or aborted.
    const bool ended = ok ? EndDoc(dc) > 0 : (AbortDoc(dc), false);
    DeleteDC(dc);
    if (!ended) {
        std::fprintf(stderr, "plvhost: the spooled job %lu could not be rendered\n",
                     static_cast<unsigned long>(jobId));
        return false;
    }
    std::printf("Despooled job %lu \"%s\": %zu page%s\n", static_cast<unsigned long>(jobId),
                Zqpf::WStringToUtf8(document.name).c_str(), pages, pages == 1 ? "" : "s");
    return true;
}

} // namespace

int RunDespoolCommand(short trueType)
{
    // The spooler's own process, whatever the application's process was.
    PlvSetSetting("CommandLine", "C:\\Windows\\System32\\spoolsv.exe");
    // Full access is tried first, then whatever the system grants by default, so a user without
    // administrator rights can still get a handle.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, &all) &&
        !OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr)) {
        std::fprintf(stderr, "plvhost: the printer cannot be opened: %s\n",
                     ErrorText(GetLastError()).c_str());
        return 1;
    }
    CRenderPlugIn renderer(InstalledDriverFile(u"AURC4530.GPD").host);
    if (!renderer.Load()) {
        ClosePrinter(printer);
        return 1;
    }
    CDriverDevice side;
    CDespoolCore core;
    // The callbacks hold the renderer and the device by reference, so the core must be
    // unregistered before this function returns; each return after the registration below does so.
    core.Attach(
        [&](const CPlvPrinterDcInfo& dcInfo, CDriverDevice* enabled) {
            if (!renderer.Enable(dcInfo, enabled)) return false;
            side = *enabled;
            return true;
        },
        [&](const DEVMODEW* devmode, CDriverDevice* reset) { return renderer.Reset(devmode, reset); },
        [&](CDriverDevice* disabled) { renderer.Disable(disabled); });
    PlvSetPrintCore(plvmodels::kSampleModelName, &core);
    // One despooler at a time on the machine, as the system has one spooler: two print commands
    // that spool side by side each start one, and without the lock both would take the queued
    // jobs and print each of them twice. A job leaves the queue before the lock is given back.
    HANDLE turn = CreateMutexW(nullptr, FALSE, u"Global\\PLV despooler");
    const DWORD waited = turn ? WaitForSingleObject(turn, INFINITE) : WAIT_FAILED;
    // An abandoned mutex means that its last owner ended without releasing it. The wait has still
    // given it to this process, so the work goes on as after a normal wait.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        std::fprintf(stderr, "plvhost: the despooler cannot take its turn: %s\n",
                     ErrorText(GetLastError()).c_str());
        if (turn) CloseHandle(turn);
        PlvSetPrintCore(plvmodels::kSampleModelName, nullptr);
        ClosePrinter(printer);
        return 1;
    }
    int status = 0;
    // Each job id gets one try in a run. This is what makes the loop end when a job stays in the
    // queue, for instance because another process has claimed it.
    std::set<DWORD> tried;
    // The queue is read afresh on each turn, so a job that finishes spooling while another is
    // rendered is picked up too, and a newly arrived job of higher priority goes next.
    for (;;) {
        std::vector<CQueued> queued;
        if (!QueuedMetafileJobs(printer, &queued)) {
            std::fprintf(stderr, "plvhost: the queue of the printer cannot be read: %s\n",
                         ErrorText(GetLastError()).c_str());
            status = 1;
            break;
        }
        std::erase_if(queued, [&](const CQueued& job) { return tried.count(job.id) != 0; });
        if (queued.empty()) break;
        const DWORD jobId = queued.front().id;
        // Noted before the claim, because the continue statements below would otherwise choose the
        // same job again without end.
        tried.insert(jobId);
        std::vector<BYTE> bytes;
        CSpooledDocument document;
        std::string error;
        // Claimed while it is rendered: a despooler that dies on the way leaves it failed, never
        // to be rendered a second time.
        const HANDLE claim = PlvClaimSpooledJob(printer, jobId, &bytes);
        if (!claim) {
            // A job that someone else holds is passed over silently and does not change the exit
            // status.
            if (GetLastError() == ERROR_BUSY) continue;
            std::fprintf(stderr, "plvhost: the spooled job %lu cannot be read: %s\n",
                         static_cast<unsigned long>(jobId), ErrorText(GetLastError()).c_str());
            status = 1;
            continue;
        }
        // Failures to parse or render only set the status; control still reaches the end of the
        // claim below, so the job is finished in either case.
        if (!ParseSpooledJob(bytes, &document, &error)) {
            std::fprintf(stderr, "plvhost: the spooled job %lu cannot be rendered: %s\n",
                         static_cast<unsigned long>(jobId), error.c_str());
            status = 1;
        } else if (!Despool(renderer, core, side, jobId, document, trueType)) {
            status = 1;
        }
        (void)PlvEndClaimedJob(printer, jobId, claim);
    }
    ReleaseMutex(turn);
    CloseHandle(turn);
    PlvSetPrintCore(plvmodels::kSampleModelName, nullptr);
    ClosePrinter(printer);
    return status;
}

int RunDespooler(short trueType)
{
    // Text still buffered here would otherwise appear after the child's own output.
    std::fflush(stdout);
    std::fflush(stderr);
    char self[4096];
    // readlink writes no terminating zero, so one byte is kept free for it.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return -1;
    self[length] = 0;
    const std::string mode = std::to_string(trueType);
    // The entries point into self and mode, which must stay alive until the spawn. Mode 2 gives
    // "--despool --truetype 2", mode 0 gives "--despool" alone.
    std::vector<char*> argv = {self, const_cast<char*>("--despool")};
    if (trueType) {
        argv.push_back(const_cast<char*>("--truetype"));
        argv.push_back(const_cast<char*>(mode.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int raw = 0;
    // A signal can interrupt the wait while the child still runs; only that case is tried again.
    while (::waitpid(child, &raw, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal has no exit status and is answered with -1, as a failed start is.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace plvhost
