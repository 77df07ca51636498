#pragma once
// Net-SNMP's library for one SNMPv3 operation at a time.
//
// The library keeps its whole state (open sessions, the default store, callbacks, alarms,
// transports, the user-based model's users, keys and engine times) in globals of its shared
// object, which cannot be given a copy per thread from outside. So every SNMPv3 operation of the
// process holds one process-wide lock from its start to its end, and no two operations ever meet
// inside the library; operations of several threads run one after the other.
//
// Preparing: the socket interface is bound, the platform's cryptographic provider is bound by
// name ("advapi32.dll", once per process), and the library is initialised (once per process:
// it takes a second initialisation after its shutdown, but each such round loses some of its
// memory) to read no configuration file and no MIB file, to load and store no persistent state
// (the folder it insists on lies below the machine root: <PLV_ROOT>/var/plvcomm/snmp), with its
// debugging off and its messages going to the "snmp" log at the debug level, never to the
// standard error. Releasing: every library session the operation left open is closed and
// everything else an operation leaves in the library is cleared (the users its sessions made,
// their keys, the engines' boots and times), so each operation starts from the library's
// initial state, whichever thread runs it.

#include <cstddef>

// One operation's hold on the library, from construction to destruction, on one thread.
class CPmcNetSnmpOperation
{
public:
    CPmcNetSnmpOperation();
    ~CPmcNetSnmpOperation();
    CPmcNetSnmpOperation(const CPmcNetSnmpOperation&) = delete;
    CPmcNetSnmpOperation& operator=(const CPmcNetSnmpOperation&) = delete;

    // What the preparation answered: 0, the socket interface's status, or -10 when the
    // cryptographic provider cannot be bound.
    int status() const { return m_status; }

private:
    int m_status = 0;
};

namespace NPmcNetSnmpState {

// A library session (a handle of snmp_sess_open) opened inside the current operation; the
// operation closes it at its end unless it was closed and forgotten before.
void adopt_session(void* session);
void forget_session(void* session);

// For the tests: operations in progress (0 or 1 outside a test's own operation) and library
// sessions of the current operation still open.
int use_count();
size_t open_sessions();

// Test seam: the module name of the cryptographic provider (null restores "advapi32.dll"); a
// provider already bound stays bound until the next name is set.
void set_crypto_module_for_test(const char16_t* name);

} // namespace NPmcNetSnmpState
