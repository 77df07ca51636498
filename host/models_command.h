#pragma once
// The main job's --models option: the features of each device model of the sample printer.
//
//   plvhost --models
//
// Installs the sample printer when it is missing, as the listing does, and builds the device
// models the settings model stands on, each over its own source: the plug-in model (kind 0) over
// the printer's description; the GPD model (kind 1 under the Unidrv core) over the Unidrv core's
// helper, which reads the model's GPD, and the PPD model (kind 1 under the PostScript core) over
// the PostScript core's helper, which reads the model's PPD with libcups; the public model (kind
// 2) over the public part of a fresh DEVMODE of the printer. The two core helpers keep their
// options in fresh DEVMODEs of their own.
//
// For each model it prints a heading with the model's kind, its source and its number of
// features, then one line per feature: the keyword, the display name in quotes when the model
// gives one, the default (plug-in model: its "DefaultOption") or the current option (the others:
// what their DEVMODE holds, fresh from the defaults), and the options the model lists. For the
// GPD and PPD models a last line names the features a favourite keeps.

namespace plvhost {

// 0 when every model was built and listed; 1 when the printer cannot be installed or opened or
// a GPD or PPD cannot be read (the reason on stderr).
int RunModelsCommand();

} // namespace plvhost
