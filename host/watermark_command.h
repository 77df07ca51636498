#pragma once
// The main job's watermark commands: the sample printer's predefined watermarks and the user's
// own, kept in the user's registry below the driver's key.
//
//   plvhost --watermarks                      lists the predefined marks, then the user's
//   plvhost --watermark save NAME             keeps the current watermark as the user's NAME
//   plvhost --watermark load NAME             chooses NAME (predefined first, else the user's)
//                                             as the current watermark, shows its settings
//                                             and keeps them: the next job prints it
//   plvhost --watermark delete NAME           deletes the user's NAME
//   plvhost --watermark delete-all            deletes every user mark
//
// The current watermark is the one of the user's printing preferences (CSampleSettings); load
// keeps the mark's settings there, as choosing it in the watermark list and confirming the
// preferences would. A user mark may not take a predefined mark's name, its name holds at most
// 63 characters, and the store keeps at most as many marks as the model's "Watermark" list has
// places. A record of the store that holds no mark is named and skipped; the others are listed.

#include "host/settings_command.h"

#include <string>
#include <vector>

namespace plvhost {

// `sets` with each wmName that names a stored watermark (predefined first, else the user's)
// followed by that mark's other settings, as choosing it in the watermark list sets them; the
// settings after it in `sets` still hold. The settings a choice adds are not reported one by
// one. False, said on standard error, when the stores cannot be read.
bool WithChosenWatermarks(std::vector<CAssignment>* sets);

// 0 on success; 1 when the printer cannot be installed or opened, or the store refuses.
int RunWatermarksCommand();
// `action` is save, load, delete (with `name`) or delete-all (`name` empty).
int RunWatermarkCommand(const std::string& action, const std::string& name);

} // namespace plvhost
