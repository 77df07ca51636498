/*
 * Makes the PJL header and trailer for the printer's current settings and prints them in readable
 * form. RunPjlCommand opens the sample settings, applies a given printer language to the manager
 * and calls MakeJobHeader, which collects the job information and lets CPjlMaker write both texts.
 * PrintPjl then hides secret values, splits the text at the line end of the chosen language and
 * shows escape characters. MakeJobHeader can also be called alone with a manager and an open
 * printer.
 */
#include "host/pjl_command.h"

#include "host/sample_settings.h"

#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/CPjlMaker.h"
#include "framework/jobheader/job_type.h"
#include "framework/jobheader/pjl_trace.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include <cstdio>
#include <string>

namespace plvhost {

namespace {

// Every kind other than the two named ones is shown as PCL XL.
const char* KindName(INT kind)
{
    switch (kind) {
    case Zqpf::kPdlPostScript:
        return "PostScript";
    case Zqpf::kPdlKvl:
        return "KVL";
    default:
        return "PCL XL";
    }
}

// The PJL text line by line, the universal exit language made visible.
void PrintPjl(const std::string& pjl, const std::string& lineEnd)
{
    // Secrets are hidden in the whole text before it is split, so no line below is made from the
    // raw values.
    const std::string shown = Zqpf::HidePjlSecrets(pjl);
    size_t pos = 0;
    while (pos < shown.size()) {
        // The line end must not be empty, or pos would never move on. A last line without a line
        // end is still printed, and a text that ends in one gives no extra empty line.
        const size_t end = shown.find(lineEnd, pos);
        std::string line = shown.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? shown.size() : end + lineEnd.size();
        // The search can go on at the same position because the replacement holds no escape
        // character itself.
        for (size_t esc = line.find('\x1B'); esc != std::string::npos; esc = line.find('\x1B', esc))
            line.replace(esc, 1, "<ESC>");
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

CJobHeader MakeJobHeader(Zqpf::IDeviceModelMgr& manager, HANDLE printer, bool resolveJobType)
{
    Zqpf::CJobInfo info;
    info.SetDeviceModelMgr(&manager);
    info.SetUtf8(Zqpf::IsPJLUTF8(&manager));
    info.Reset();
    // The job type the job would really get, as the print road's document start resolves it
    // before the header is made: the printer's installed options may make it a normal print.
    Zqpf::CJobTypeChoice choice;
    // Without resolveJobType the choice keeps its initial state, and that is also what the
    // result's jobType then holds.
    if (resolveJobType && Zqpf::ChooseJobType(manager, printer, choice))
        (void)info.SetItemString(Zqpf::CJobInfo::JobType, choice.jobType);
    info.Collect(printer);

    Zqpf::CPjlMaker maker(&manager, &info);
    CJobHeader job;
    maker.MakeHeader(job.header);
    // The left-out lines are fetched after each of the two texts is made, first the header's and
    // then the trailer's. The append takes begin and end from two calls, so both must refer to the
    // same container.
    job.leftOut = maker.GetLeftOutLines();
    maker.MakeTrailer(job.trailer);
    job.leftOut.insert(job.leftOut.end(), maker.GetLeftOutLines().begin(), maker.GetLeftOutLines().end());
    job.pdlKind = maker.GetPdlKind();
    job.jobType = choice;
    return job;
}

int RunPjlCommand(const std::string& pdlKind)
{
    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    Zqpf::CDeviceModelMgr& manager = sample.Manager();
    // An empty kind leaves the stored language alone; a refused one ends the run before a header
    // is made.
    if (!pdlKind.empty() && FAILED(manager.SetOptionString("PDLKind", pdlKind))) {
        std::fprintf(stderr, "plvhost: the sample printer has no printer language %s\n", pdlKind.c_str());
        return 1;
    }

    const CJobHeader job = MakeJobHeader(manager, sample.Printer());
    for (const auto& line : job.leftOut)
        std::fprintf(stderr, "plvhost: the line %s... was left out of the job header: its stored value holds %s, "
                             "which no PJL line can carry\n",
                     line.line.c_str(), line.character.c_str());
    const bool postScript = job.pdlKind == Zqpf::kPdlPostScript;
    // Has to agree with the line end the header was written with. Splitting PostScript's CR LF at
    // LF alone would leave a CR at the end of each printed line.
    const std::string lineEnd = postScript ? "\r\n" : "\n";
    if (job.jobType.storedPrintedNormally || job.jobType.faxPrintedNormally) {
        // The stored type is read from the manager, since the resolved one went into the job
        // information alone. If both flags are set, the message names the fax unit.
        std::string chosen;
        (void)manager.GetOptionString("JobType", chosen);
        std::printf("The job type %s is printed as a normal print: the printer has no %s installed\n", chosen.c_str(),
                    job.jobType.faxPrintedNormally ? "fax unit" : "hard disk (or RAM disk)");
    }
    std::printf("PJL header of a %s job (lines end in %s):\n", KindName(job.pdlKind), postScript ? "CR LF" : "LF");
    PrintPjl(job.header, lineEnd);
    std::printf("PJL trailer:\n");
    PrintPjl(job.trailer, lineEnd);
    return 0;
}

} // namespace plvhost
