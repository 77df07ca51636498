#pragma once
// The main job's views of the renderer of the sample printer.
//
// --params [ID ...]: makes the renderer context of the sample printer as the rendering plug-in's
// EnablePDEV will (the settings-interface manager over the user's printing preferences, the
// colour byte of "*RMColorDevice:", the captured overrides) and prints each parameter given (by
// default every one the renderer reads) with its type, its width and its value: numbers in
// decimal (flags and unsigned 32-bit values in hexadecimal too), texts in quotes, a secret
// (password, PIN, a feature kept encrypted) as "(hidden)", and "captured" for the twelve values
// the renderer freezes for a job. An identifier the renderer's tables do not know is reported as
// such and makes the command end with status 1.
//
// --devdata: prints the sample printer's device data: the header of each file, the fixed fields
// 27, 28 and 35, every paper entry with its ranges and margins, the paper sources and media
// types, and the device fonts.

#include <string>
#include <vector>

namespace plvhost {

// 0 on success; 1 when the printer or its context cannot be made (reported on stderr), or when
// an identifier is unknown.
int RunParamsCommand(const std::vector<unsigned>& ids);
// 0 on success; 1 when the printer or its device data cannot be opened.
int RunDevdataCommand();

} // namespace plvhost
