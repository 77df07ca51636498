#pragma once
// The main job's settings options: set and print single feature values of the sample printer
// through the driver's settings store, so that a user can watch a value survive a new process.
//
//   plvhost --set Feature=Value [--set ...] [--get Feature ...]
//
// Each value goes where the model's description keeps it, through the transfer that the
// driver's own sheets use for that store: a value of the private DEVMODE into the user's own
// default DEVMODE of the printer (kept by the spooler, level 9; made with the description's
// defaults when missing or from another layout); printer-wide values, installed options and
// device communication through a printer-properties transfer (the printer's data and the
// user's key); the user's document properties and the document values beside the DEVMODE
// through a printing-preferences transfer (the user's key; "PrinterPreference" is then set in
// the DEVMODE, as the preferences sheet does); the print-time pop-up's values through a
// job-start transfer (the user's key). Temporary values live only while the settings are open:
// setting one is reported and fails.
//
// Every --set runs before every --get, in the order given. Every value is checked before any is
// set: a feature that is not stored, a temporary one, one whose option the administrator
// enforces in the driver's configuration file (set to another option: reported with the
// enforced option), or a value that the feature cannot hold whole or that its description does
// not allow (a number outside its range or its type's size, a text longer than its room, a byte
// string that is not hexadecimal of at most its size, an option it does not have) is reported
// with what the feature takes, and then nothing is set.
// A --get prints "Feature=value"; the value of an encrypted feature (a password, a PIN) is
// never printed: "Feature=(hidden)". A --set prints "Feature=Value" and where it was kept once
// a fresh settings store reads it back there (values of the DEVMODE once the DEVMODE is kept),
// or says that it could not be kept. Saves of other processes do not meet this one's: the
// printer's data is locked from a save to its read-back, and the user's DEVMODE is read again
// and written back under that lock with only this run's values changed.

#include <string>
#include <vector>

namespace Zqpf {
class CFeatureOnDevmode;
class CPrinterDriverSettings;
} // namespace Zqpf

namespace plvhost {

// Where the values of the settings store `store` are kept, as the messages name it ("the user's
// own default DEVMODE of the printer" for store 0).
const char* WhereOf(int store);
// The first store that holds `feature`, as the settings store looks it up, with its item in
// *item; -1 for none.
int StoreOf(const Zqpf::CPrinterDriverSettings& settings, const std::string& feature,
            Zqpf::CFeatureOnDevmode** item);

struct CAssignment
{
    std::string feature;
    std::string value;
    // Kept without a line of its own (a setting that another one of the list brings with it).
    bool quiet = false;
};

// Runs the options on the sample printer, installed from the build's staged model when
// missing. Returns 0 when every value was set and read; 1 when the printer cannot be installed
// or opened, a --set is refused (then none is set), a value could not be kept, or a --get has
// no value (each reported on stderr; the --get options still run). A wmName that names a stored
// watermark brings that mark's other settings, as choosing it in the watermark list does; the
// settings given beside it still hold.
int RunSettingsCommand(const std::vector<CAssignment>& sets, const std::vector<std::string>& gets);

} // namespace plvhost
