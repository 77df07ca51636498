#pragma once
// The main job's device communication: plvcomm.so loaded by name, as the outside device
// configuration library loads it, and driven through its PSW functions against any agent.
//
//   plvhost --comm-find [ADDRESS]           the supported printers that answer a broadcast
//                                           (ADDRESS, else 255.255.255.255): address, model,
//                                           sysObjectID, one a line
//   plvhost --comm-device ADDRESS           every option key with its value, then each status
//                                           table as its records hold it
//   plvhost --comm-jobs ADDRESS [KIND]      the job records (KIND 0 all, 1 not completed,
//                                           2 completed)
//   plvhost --comm-cancel ADDRESS JOBID     cancels the job
//
// with the options --comm-community TEXT (read and find community), --comm-write-community
// TEXT, --comm-timeout MS (one try, default 2000), --comm-retries N (default 1) and
// --comm-v3 FILE (SNMPv3 with the user of FILE, which only its owner may read: lines
// "user=", "level=" 0 to 2, "auth=" 1 MD5 or 2 SHA, "priv=" 1 DES or 2 AES, "auth-phrase=",
// "priv-phrase=", "context="). An address may be IPv4 or IPv6; the SNMP port is 161.

#include <string>
#include <vector>

namespace plvhost {

// Whether the arguments after the command's option are its form.
bool IsCommUsage(const std::string& command, const std::vector<std::string>& arguments);
// 0 when every step answered 0; 1 with the failing step and its status on standard error.
int RunCommCommand(const std::string& command, const std::vector<std::string>& arguments);

} // namespace plvhost
