#pragma once
// The main job's watermark commands: the sample printer's predefined watermarks and the user's
// own, kept in the user's registry below the driver's key.
//
//   plvhost --watermarks                      lists the predefined marks, then the user's
//   plvhost --watermark save NAME             keeps the current watermark as the user's NAME
//   plvhost --watermark load NAME             makes NAME (predefined first, else the user's)
//                                             the current watermark and shows its settings
//   plvhost --watermark delete NAME           deletes the user's NAME
//   plvhost --watermark delete-all            deletes every user mark
//
// The current watermark is the one of the user's printing preferences (CSampleSettings); load
// shows what the mark sets without storing it. A user mark may not take a predefined mark's
// name, and the store keeps at most as many marks as the model's "Watermark" list has places.

#include <string>

namespace plvhost {

// 0 on success; 1 when the printer cannot be installed or opened, or the store refuses.
int RunWatermarksCommand();
// `action` is save, load, delete (with `name`) or delete-all (`name` empty).
int RunWatermarkCommand(const std::string& action, const std::string& name);

} // namespace plvhost
