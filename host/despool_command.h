#pragma once
// --despool [--truetype 1|2|3]: the spooler's part of the spooled road (print_command.h's
// --spool). It renders the sample printer's queued metafile jobs (spooled_job.h) in the
// spooler's order, the job of the highest priority first and, among equal priorities, the one
// queued first (so a job set to priority 99 goes before the application's job queued before
// it), each as the spooler's renderer does: a printer DC of the job's own DEVMODE served by the
// rendering plug-in loaded by path, whose document events reach the UI plug-in as every printer
// DC's do (in the spooler's process the plug-in leaves the job's start to the application's
// process and draws on the rendered pages what the job's settings ask: the watermark, the header
// and the footer); StartDocW with the job's name and output file, the renderer's StartDoc given
// the spooled job's id (so that it finds the job-information file the application left for that
// job), the kept escapes replayed after it and the pages played in their order; EndDoc delivers
// the rendered bytes to the output file or the printer's port. The metafile job then leaves
// the queue. A job that cannot be read or rendered is named on standard error, leaves the queue
// as well, and makes the exit status 1.
//
// The despooler is the spooler's process: the setting "CommandLine" of the application (the
// 32-bit application host) is not its own. The TrueType mode is the application's --truetype,
// which the graphics engine of the host plays (print_command.h).

namespace plvhost {

int RunDespoolCommand(short trueType);

// Runs the despooler as a process of its own (this program with --despool) and waits for it;
// its exit status, or -1 when it could not be started.
int RunDespooler(short trueType);

} // namespace plvhost
