#pragma once
// The main job's capability listing: the DeviceCapabilities answers of the sample printer, as
// the UI plug-in gives them to applications.
//
//   plvhost --caps
//
// The settings model is bound as for the user's printing preferences (sample_settings.h). When
// this user may change the printer's data and its stored answers are stale (a change flag is
// "On" or the forms database changed since: CheckDevCapsCacheState), they are refreshed first,
// as the printer's initialisation does. Then every index the plug-in answers under the Unidrv
// core is asked twice, in index order:
//   - as the plug-in asks once the core has bound the model: the unbound pass, then the bound
//     one, whose answer from the settings model is shown (it also keeps the user's own copies
//     and short-term answers);
//   - by a new query from the stored answers alone, without binding the model (pass 0), as an
//     application's questions are answered while they are fresh.
// Each line names the index, where the answer came from ("settings model", "stored answers",
// "fixed answer" for the indexes that are never stored) and the answer: a value, or the count
// and the entries of a list (paper and bin identifiers, sizes and extents in tenths of a
// millimetre, names, resolutions in dots per inch). A list is asked twice, for its count with no
// buffer and then into a buffer of that size, as applications ask. A user with the printer's
// per-user key is answered from the user's own copies, one without it from the printer's.

namespace plvhost {

// Lists the answers; 0 when the settings model answered every index, 1 when the printer or its
// settings model cannot be had or an index was not answered (each reported).
int RunCapsCommand();

} // namespace plvhost
