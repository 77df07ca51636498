#pragma once
// The main job's PJL option: the PJL job header and trailer that a job of the sample printer
// gets for the printer's current settings, so that a user can watch a changed setting show in
// the header.
//
//   plvhost --pjl [PS|PCL|KVL]
//
// The settings are the ones a job of the current user would print with: the user's own default
// DEVMODE of the printer (the description's defaults when there is none) and every value kept
// for the user and the printer (the transfer of the user's printing preferences). The PDL kind
// given replaces "PDLKind" for this run only (it is a temporary value); without one the
// printer's own applies. The job information is what the job header reads of a job that has not
// been spooled: the printer, the user who runs the command and the computer, and the job
// settings. Nothing is printed and nothing is changed.
//
// The header is printed line by line, the universal exit language shown as "<ESC>%-12345X",
// after a line that names the line end; the values of passwords and keys are shown as
// "(hidden)".

#include <string>

namespace plvhost {

// Runs the option; `pdlKind` is "PS", "PCL", "KVL" or empty. Returns 0 when the header was
// printed; 1 when the printer cannot be installed or opened or the PDL kind is not one the
// printer takes (reported on stderr).
int RunPjlCommand(const std::string& pdlKind);

} // namespace plvhost
