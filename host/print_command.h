#pragma once
// --print FILE.emf [FILE.emf ...] -o JOB: prints one page per metafile with the sample
// printer's current settings (the user's printing preferences) into JOB through the spooler,
// the host playing the core driver and the graphics engine around the rendering plug-in:
// EnablePDEV, StartDoc with the spooler's job, StartPage and SendPage per page, EndDoc,
// DisablePDEV. Every file is checked before the job starts. It prints the GDIINFO and DEVINFO
// answers and both paper records on standard output, and says on standard error that the
// pages come out empty (their drawing records come with the drawing calls).

#include <string>
#include <vector>

namespace plvhost {

// 0 when JOB holds the whole job; 1 when a file is not a metafile, the printer or its renderer
// context cannot be made, or the job cannot be written (reported on standard error; JOB is then
// left as it was).
int RunPrintCommand(const std::vector<std::string>& files, const std::string& output);

} // namespace plvhost
