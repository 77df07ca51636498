#pragma once
// The main job's paper listing: the paper sizes the sample printer offers, measured for the
// current settings, under each core, and the spooler forms they were matched to.
//
//   plvhost --papers
//
// The settings model is built twice over the printer and its description: as the Unidrv core
// builds it (the host's stand-in over the sample GPD, CSampleSettings) and as the PostScript core
// does (the stand-in over the sample PPD, read with libcups); both load the stored settings as
// for the user's printing preferences, so values set with --set (the margins, the custom size)
// show. For each core it prints the current paper, then one line per paper of "PaperSize" (the
// fixed papers matched to spooler forms, the shared and the user's own forms, the custom size)
// with its display name, its size and printable size in millimetres, its four margins and where
// it comes from; then the spooler form each fixed paper was matched to, the papers of the model
// that no spooler form stands for, and the zoom that fits the current paper onto the output
// paper.

namespace plvhost {

// 0 when both lists were printed; 1 when the printer cannot be installed or opened, a GPD or PPD
// cannot be read or a settings model cannot be built (the reason on stderr).
int RunPapersCommand();

} // namespace plvhost
