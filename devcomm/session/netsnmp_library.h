#pragma once
// Starting and stopping Net-SNMP's library, for the operations that hold it
// (NetSnmpLibraryState.h); kept apart from the library's headers, whose system types the
// platform's socket names would meet.

namespace NPmcNetSnmp {

// Initialises the library, once per process, to read no configuration and no MIB file, to
// load and store no persistent state (`folder`, made when missing, is the one folder it is
// given for all three), with its debugging off and its messages on the "snmp" log at the debug
// level. Later calls do nothing.
void start_library(const char* folder);
// Forgets what an operation left in the library besides its sessions: the users the sessions
// made, with their keys, and the engines' boots and times.
void clear_library();
// Closes a single library session.
void close_session(void* session);

} // namespace NPmcNetSnmp
