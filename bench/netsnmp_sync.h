#pragma once
// Net-SNMP's synchronous session API, kept in a file of its own so that its headers meet none
// of the project.

#include <string>

// Opens a v2c session to 127.0.0.1:port with the community; false when it cannot be opened.
bool NetSnmpOpen(unsigned short port, const std::string& community);
// One GET of `oid` (dotted) answered by the agent; false on any failure. The text is read
// into an OID once and kept while the same text pointer is asked again.
bool NetSnmpGet(const char* oid);
void NetSnmpClose();
