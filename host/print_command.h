#pragma once
// --print FILE.emf [FILE.emf ...] [--truetype substitute|download|bitmap] -o JOB: prints one
// page per metafile with the sample
// printer's current settings (the user's printing preferences) into JOB through the spooler,
// the host playing the core driver and the graphics engine around the rendering plug-in:
// EnablePDEV, StartDoc with the spooler's job, StartPage and SendPage per page, EndDoc,
// DisablePDEV; each page's records are played into the renderer's drawing calls (emf_drawing.h).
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

// 0 when JOB holds the whole job; 1 when a file is not a metafile, the printer or its renderer
// context cannot be made, or the job cannot be written (reported on standard error; JOB is then
// left as it was); 2 for an escape it does not know or a bad --truetype.
int RunPrintCommand(const std::vector<std::string>& arguments, const std::string& output);

} // namespace plvhost
