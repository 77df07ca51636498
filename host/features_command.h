#pragma once
// The main job's feature listing: every feature of the sample printer's settings model with its
// current value, read through the device model manager, the way the plug-ins read settings.
//
//   plvhost --features
//
// The manager is built as the Unidrv core builds it: over the printer, its device description,
// the core's helper (the host's stand-in over the sample GPD) and a DEVMODE made of the public
// part, the core's part and the plug-in's part. The plug-in's part is the user's own default
// DEVMODE's when the spooler keeps one with a part of this model (so values set with --set show),
// else one with the description's defaults; the stored settings are then loaded as for the
// user's printing preferences. Each line shows the feature keyword, its current option, its
// display name and where the value lives: a plug-in feature mapped onto a GPD feature names it
// ("GPD PaperSize"), a feature only the GPD has says "GPD only", a feature fixed by the driver's
// customisation says "fixed". The value of an encrypted feature (a password, a PIN) is never
// shown: "(hidden)". A feature whose value cannot be read shows "(no value)". While the trace log
// is switched on (trace_log.h) the command also writes its entry and exit lines and the DEVMODE
// dumps there.

namespace plvhost {

// Lists the features; 0 on success, 1 when the printer cannot be installed or opened, the GPD
// cannot be read or the manager cannot be built (each reported on stderr).
int RunFeaturesCommand();

} // namespace plvhost
