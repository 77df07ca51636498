#pragma once
// Net-SNMP's GETBULK walk, as its snmpbulkwalk makes it, in-process (so that no process start
// is timed); kept in a file of its own so that its headers meet none of the project.

#include <string>

struct CNetSnmpUser
{
    std::string name;
    std::string authPhrase; // HMAC-SHA
    std::string privPhrase; // AES
};

// Opens a session to host:port: v2c with the community, or SNMPv3 authPriv with the user when
// one is given. False when it cannot be opened.
bool NetSnmpWalkOpen(const std::string& host, unsigned short port, const std::string& community,
                     const CNetSnmpUser* user);
// Walks the subtree with GETBULK (10 repetitions, as snmpbulkwalk asks): the number of objects
// under it, or -1 on a failure.
int NetSnmpBulkWalk(const char* root);
// One GET of an integer (a counter), or -1.
long NetSnmpGetInteger(const char* name);
void NetSnmpWalkClose();
