#pragma once
// The main job's PJL option: the PJL job header and trailer that a job of the sample printer
// gets for the printer's current settings, so that a user can watch a changed setting show in
// the header.
//
//   plvhost --pjl [PS|PCL|KVL]
//
// The settings are the ones a job of the current user would print with, read through the
// device model manager as the plug-ins read them (CSampleSettings, sample_settings.h): the
// user's own default DEVMODE of the printer (the description's defaults when there is none) and
// every value kept for the user and the printer (the transfer of the user's printing
// preferences); the job header maker runs the description's constraint rules over them, so an
// item that asks whether a feature is dimmed or hidden sees the rules' answer. The PDL kind
// given replaces "PDLKind" for this run only (it is a temporary value); without one the
// printer's own applies. The job information is what the job header reads of a job that has not
// been spooled: the printer, the user who runs the command and the computer, and the job
// settings, with the job type the print road's document start would give the job (a job kept on
// the printer, or a fax, without the option it needs is a normal print, and a line before the
// header says so). Nothing is printed and nothing is changed.
//
// The header is printed line by line, the universal exit language shown as "<ESC>%-12345X",
// after a line that names the line end; the values of passwords and keys are shown as
// "(hidden)". A line the header leaves out because a stored value holds a character no PJL line
// can carry (a double quote, a control character) is named on stderr with that character.

#include "framework/jobheader/CPjlCommand.h"
#include "framework/jobheader/job_type.h"

#include <string>
#include <vector>

namespace Zqpf {
class IDeviceModelMgr;
}

namespace plvhost {

// Runs the option; `pdlKind` is "PS", "PCL", "KVL" or empty. Returns 0 when the header was
// printed; 1 when the printer cannot be installed or opened or the PDL kind is not one the
// printer takes (reported on stderr).
int RunPjlCommand(const std::string& pdlKind);

// The header and trailer of a job of `printer` over `manager`, and the lines they left out.
struct CJobHeader
{
    std::string header;
    std::string trailer;
    INT pdlKind = 0;
    std::vector<Zqpf::CPjlCommand::CLeftOutLine> leftOut;
    // The job type the header carries, as the print road resolves it.
    Zqpf::CJobTypeChoice jobType;
};
// With `resolveJobType` the job type is the one the print road would give the job; without it
// the stored "JobType" as it is (every line a job of these settings may carry once the printer
// has the options its type needs).
CJobHeader MakeJobHeader(Zqpf::IDeviceModelMgr& manager, HANDLE printer, bool resolveJobType = true);

} // namespace plvhost
