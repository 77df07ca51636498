#pragma once
// The main job's feature listing: every feature of the sample printer's settings model with its
// current value, read through the device model manager, the way the plug-ins read settings.
//
//   plvhost --features
//
// The manager is built as the Unidrv core builds it for the user's printing preferences
// (CSampleSettings, sample_settings.h). Each line shows the feature keyword, its current option, its
// display name and where the value lives: a plug-in feature mapped onto a GPD feature names it
// ("GPD PaperSize"), a feature only the GPD has says "GPD only", a feature fixed by the driver's
// customisation says "fixed". The administrator's presets of the driver's configuration file
// show too: an enforced option as "fixed by the administrator: <option>", a preset default as
// "administrator's default: <option>", and "hidden", "dimmed" or "shown by the administrator";
// presets the driver refused are reported on stderr. The value of an encrypted feature (a
// password, a PIN) is never shown: "(hidden)". A feature whose value cannot be read shows
// "(no value)".
// While the trace log is switched on (trace_log.h) the command also writes its entry and exit
// lines and the DEVMODE dumps there.

namespace plvhost {

// Lists the features; 0 on success, 1 when the printer cannot be installed or opened, the GPD
// cannot be read or the manager cannot be built (each reported on stderr).
int RunFeaturesCommand();

} // namespace plvhost
