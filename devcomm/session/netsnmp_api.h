#pragma once
// Net-SNMP's library as the SNMPv3 road sees it: the one header that includes the library's own
// headers, the owning pointer of its PDUs, its error space turned into the library's statuses,
// and the error report. Only the sources of the SNMPv3 road include it.

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>

#include <memory>

namespace NPmcNetSnmp {

struct CPduFree
{
    void operator()(netsnmp_pdu* pdu) const
    {
        if (pdu) snmp_free_pdu(pdu);
    }
};
using CPduPtr = std::unique_ptr<netsnmp_pdu, CPduFree>;

// The status of one of the library's numbered errors (SNMPERR_...): 0 for 0, -10 a context
// probe only, -3 memory, -203 time-out, -204 receive failures and unknown engine, -205 send
// failures, -250 messages that do not parse or decrypt, -214 refused security, -2 bad requests,
// -200 every other error.
int status_of(int libraryError);

// The library's error of a single session (the handle of snmp_sess_open), logged to "snmp" at
// the error level as "<name>(): ErrNo = <errno>, SnmpErrNo = <n>, <text>", or "<name>():
// unknown" when the library names none; the mapped status of that error.
int report(const char* name, void* session);

// The same for a session structure that was never opened (the failure of snmp_sess_open lies in
// the structure given to it).
int report_unopened(const char* name, netsnmp_session* session);

} // namespace NPmcNetSnmp
