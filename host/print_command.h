#pragma once
// --print FILE.emf [FILE.emf ...] [--truetype substitute|download|bitmap] [--set Feature=Value ...]
// [-v] [-o JOB]: prints one page per metafile with the sample printer's current settings (the user's
// printing preferences, with the values of --set for this job only: each checked to be a value of
// the DEVMODE the feature takes, else refused with what the DEVMODE holds, what the feature takes
// or where the value lives) as one document of a printer DC (platform/printer_dc.h) into JOB, or
// without -o to the printer's port. The host's print core (print_core.h) serves the DC with the
// rendering plug-in loaded by path (render_plugin.h): the DC's creation enables the plug-in's
// PDEV on the DC's printer handle, StartDocW, StartPage, EndPage and EndDoc (AbortDoc for a job
// that failed) reach DrvStartDoc, DrvStartPage, DrvSendPage and DrvEndDoc of the plug-in's hook
// table, and ExtEscape DrvEscape; DeleteDC ends with DisablePDEV. Each page's
// records are still played straight into the renderer's drawing calls (emf_drawing.h). It prints
// "Job ID: N pages, B bytes" once the job is whole.
// Every file is checked before the job starts. It prints the GDIINFO and DEVINFO answers and both
// paper records on standard output, and names on standard error what it does not draw. Text in
// a face that names one of the printer's device fonts is set in that font; --truetype sets how
// the DEVMODE says TrueType faces print (substitute: by the printer's device fonts where its
// substitution table or scoring finds one; download: as downloaded fonts; bitmap: as bitmaps).
// "--escape NAME[=VALUE]" among the files sends an escape on the printer device context as an
// application or the document-event side would (those that draw at the first page, before its
// drawing; the others before the document starts), prints each answer, and after the job the
// renderer parameters whose values changed.
//
// The DC's document events reach the UI plug-in (driver_in_process.h) as the system hands them
// to the driver (the despooler's DCs too): at StartDocW it announces the job to the renderer, and once the renderer holds
// the job it hands it the job's render data by escape (the job information it assembled, the
// device options), which the job's header then carries.
//
// --spool prints the document as a program whose jobs are spooled as metafiles: the DC's
// renderer answers its escapes but does not start the job; the DC records the document (its
// DEVMODE, the pages and the escapes sent on it after the document started, as the system's
// metafile spooling keeps a driver's escapes) into a metafile job of the spooler (spooled_job.h),
// and once the document has ended a despooler of its own (despool_command.h) renders the queued
// jobs in the spooler's order and delivers the bytes to JOB or the port. The UI plug-in then
// finds the job rendered later: in an ordinary program it sends the render data on the DC all
// the same (kept with the pages); in the 32-bit application host (the platform setting
// "CommandLine" naming splwow64.exe, PLV_COMMANDLINE) it writes the job-information file, or,
// where it may not (a shared printer of another machine with "EMFDespoolingSetting" 1, or a
// file of that name already there), makes a capture job that the despooler renders first.
//
// --core PS prints the document on the PostScript test printer (InstallPostScriptSamplePrinter)
// instead: the UI plug-in bound with the PostScript core's helper gets the DC's document events
// of the PostScript kind, and the host's stand-in for the PostScript core's rendering side
// (postscript_core.h) serves the DC, writing a PostScript job of the document's pages, empty but
// for the watermark texts the document events hand it. The job's DEVMODE is the printer's
// default with the values of --set for the DEVMODE (the orientation in its public part); a
// --set of a document setting the printing preferences keep (the watermark, the image rotation,
// the booklet settings...) is kept for the printer as its printing preferences, as the
// preferences sheet keeps it. It takes no --spool, --truetype or --escape.

#include <string>
#include <vector>

namespace plvhost {

// `output` empty: to the printer's port. 0 when JOB (or the queue) holds the whole job; 1 when a
// file is not a metafile, the printer or its renderer context cannot be made, a --set is refused,
// or the job cannot be written (reported on standard error; JOB is then left as it was); 2 for an
// escape it does not know, a bad --truetype, a --set without Feature=Value, a --core other than
// PS, or --core PS with an option it does not take.
int RunPrintCommand(const std::vector<std::string>& arguments, const std::string& output);

} // namespace plvhost
