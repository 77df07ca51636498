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

//
// Within one operation of the C interface (a status read, a walk, a search) the library's state
// may be kept from the operation's first SNMPv3 request to its end: a `CPmcNetSnmpKeep` on the
// thread makes the first SNMPv3 request take hold of the library for the keep's whole life, so
// that the requests after it find the library sessions opened before (with the engine's
// identifier, boots and time the library learned for them and the users' localised keys) and
// the keys made from the pass phrases. Its end releases the library as an operation's end does
// and wipes what it kept. A keep whose thread makes no SNMPv3 request takes nothing.

#include <cstddef>
#include <string>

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

// The library's state kept within one operation of the C interface, from construction to
// destruction, on one thread; a keep inside another does nothing of its own.
class CPmcNetSnmpKeep
{
public:
    CPmcNetSnmpKeep();
    ~CPmcNetSnmpKeep();
    CPmcNetSnmpKeep(const CPmcNetSnmpKeep&) = delete;
    CPmcNetSnmpKeep& operator=(const CPmcNetSnmpKeep&) = delete;
};

namespace NPmcNetSnmpState {

// Whether the thread is inside a keep.
bool keeping();
// The library session kept for `key` (a text that names everything the session was opened
// with) within the thread's keep, or null.
void* kept_session(const std::string& key);
// Keeps `session` (adopted) for `key` when the thread is inside a keep: true then, and the
// keep's end closes it; false outside a keep.
bool keep_session(const std::string& key, void* session);
// Lets a kept session go from the keep (the caller closes it).
void drop_session(void* session);
// A key made before within the keep for `id` (the hash and the pass phrase) into `key` (room
// for `room` bytes) and its length into *length: true; false when none was kept.
bool kept_key(const std::string& id, unsigned char* key, size_t room, size_t* length);
// Keeps a key made for `id` when the thread is inside a keep.
void keep_key(const std::string& id, const unsigned char* key, size_t length);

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
