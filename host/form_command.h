#pragma once
// The main job's form registration: a saved print file of a form is sent to the sample printer
// as a job of its own, of the job type "Form", as the printer-properties button does.
//
//   plvhost --register-form FILE
//
// FILE is a host path (or a Windows path with backslashes). The file must be a regular file of
// at most the size the device's form store takes, holding a language line ("@PL>..." or
// "@PJL ENTER LANGUAGE=...") and a closing universal exit language within its last 2048 bytes.
// The job carries a fresh PJL job header of the job header maker for the printer's current
// settings, the page data between the language line and the closing exit, and the maker's
// trailer (unless the file ends with its own job trailer). It goes through the spooler to the
// printer's queue (the printer prints to "FILE:"; the job stays queued with its spool file).
//
// On success it prints the job's id, document name, size and spool file. A refused file, an
// accounting system that needs details this job cannot ask for, or any step of the job that
// fails (the job is then aborted: no job remains) prints the reason on standard error.

#include <string>

namespace plvhost {

// Runs the option; 0 when the job was sent, 1 otherwise (reported on stderr).
int RunRegisterFormCommand(const std::string& file);

} // namespace plvhost
