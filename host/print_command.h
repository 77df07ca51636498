#pragma once
// --print FILE.emf [FILE.emf ...] [--truetype substitute|download|bitmap] [--set Feature=Value ...]
// [-o JOB]: prints one page per metafile with the sample printer's current settings (the user's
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

#include <string>
#include <vector>

namespace plvhost {

// `output` empty: to the printer's port. 0 when JOB (or the queue) holds the whole job; 1 when a file is not a metafile, the printer or its renderer
// context cannot be made, a --set is refused, or the job cannot be written (reported on standard
// error; JOB is then left as it was); 2 for an escape it does not know, a bad --truetype or a
// --set without Feature=Value.
int RunPrintCommand(const std::vector<std::string>& arguments, const std::string& output);

} // namespace plvhost
