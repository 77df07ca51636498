#pragma once
// The machine database: one SQLite database under the machine root ("<root>/machine.db") that
// holds the registry and the spooler, shared by every process of the machine.
//
// Only platform code uses this header; SQLite itself is included by db.cpp alone. The database
// runs in WAL mode with a busy timeout, so readers never wait for a writer and writers of several
// processes take turns. Every change is one transaction (PlvDbTransact): it either commits whole
// or leaves nothing behind, and a process that dies in the middle of one loses only that one.
// Commits are not synced to the disk each time (synchronous=NORMAL): a committed change survives
// the death of its process, a power loss may roll back the last few commits but never corrupts
// the file.
//
// Each process keeps one connection, opened on first use and guarded by a process-wide lock.
// It follows PLV_ROOT: a call after the machine root changed opens the new root's database, and
// the reset hook (platform/reset.h) closes it. A child made by fork() never uses its parent's
// connection; it opens its own.

#include "platform/types.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct CSqliteClose
{
    void operator()(sqlite3* db) const noexcept;
};
struct CSqliteFinalize
{
    void operator()(sqlite3_stmt* stmt) const noexcept;
};
using CSqlitePtr = std::unique_ptr<sqlite3, CSqliteClose>;
using CSqliteStmtPtr = std::unique_ptr<sqlite3_stmt, CSqliteFinalize>;

class CDbConnection;

// One prepared statement borrowed for one use: bind, step, read columns. The statement is reset
// and its bindings cleared when the object ends. A failure of a bind or a step is sticky: it is
// recorded in the statement and in its connection, Step() answers false from then on, and the
// transaction that the statement belongs to fails with that error.
class CDbStatement
{
public:
    CDbStatement(CDbStatement&& other) noexcept;
    CDbStatement& operator=(CDbStatement&&) = delete;
    CDbStatement(const CDbStatement&) = delete;
    ~CDbStatement();

    // Parameters are numbered from 1, as in the SQL text (?1, ?2, ...).
    CDbStatement& Bind(int index, INT64 value);
    CDbStatement& BindBlob(int index, std::span<const BYTE> bytes);
    // Wide text is stored as a blob of its UTF-16LE code units, so that every name keeps its
    // exact units (unpaired surrogates included).
    CDbStatement& BindWide(int index, std::u16string_view text);
    CDbStatement& BindNull(int index);

    // True when a row is ready; false at the end of the rows and after a failure (see Failed).
    [[nodiscard]] bool Step();
    // Steps to the end; the Win32 error of the first failure, ERROR_SUCCESS otherwise.
    [[nodiscard]] DWORD Run();
    bool Failed() const { return m_error != 0; }
    DWORD Error() const { return m_error; }

    // Columns of the current row, numbered from 0. A NULL column reads as 0 or empty.
    INT64 Int(int column) const;
    std::vector<BYTE> Blob(int column) const;
    std::u16string Wide(int column) const;
    bool IsNull(int column) const;

private:
    friend class CDbConnection;
    CDbStatement(CDbConnection* db, sqlite3_stmt* stmt, bool* inUse, CSqliteStmtPtr owned);
    void Fail(int rc);

    CDbConnection* m_db;
    sqlite3_stmt* m_stmt;
    bool* m_inUse;          // the cache entry's flag, or null for a statement of its own
    CSqliteStmtPtr m_owned; // set when the cached one was busy
    DWORD m_error = 0;
};

// The process's connection to the machine database, as the body of a transaction sees it.
class CDbConnection
{
public:
    CDbConnection(CSqlitePtr db, std::string path, int pid);
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // The statement for `sql`, prepared once per connection and kept. A statement still in use
    // further up the stack is not handed out twice: a fresh one is prepared for the nested use.
    // A text that does not prepare gives a statement that has already failed.
    CDbStatement Statement(const char* sql);
    // Runs SQL text without results (several statements allowed); the Win32 error.
    [[nodiscard]] DWORD Exec(const char* sql);
    // Runs one statement of transaction control ("BEGIN", "COMMIT", ...), prepared once per
    // connection and kept; SQLite's result code, SQLITE_OK when it ran. No failure is recorded.
    int Control(const char* sql);
    INT64 LastInsertId() const;
    int Changes() const;

    // The first failure of this transaction (ERROR_SUCCESS when none) and whether it was a
    // lock conflict with another connection, after which the whole transaction is run again.
    DWORD Error() const { return m_error; }
    bool Busy() const { return m_busy; }

    const std::string& Path() const { return m_path; }
    int Pid() const { return m_pid; }
    sqlite3* Handle() const { return m_db.get(); }
    // Forgets the recorded failure (at the start of each transaction).
    void ClearError();
    // Records a failure of an SQLite call with result code `rc`; returns its Win32 error.
    DWORD Record(int rc);
    // Gives up the connection without closing it: for a child process made by fork(), whose
    // closing could disturb the parent's locks and WAL files.
    void Abandon();

private:
    struct CCached
    {
        CSqliteStmtPtr stmt;
        bool inUse = false;
    };
    CSqlitePtr m_db;
    std::string m_path;
    int m_pid;
    std::unordered_map<std::string, CCached> m_cache;
    DWORD m_error = 0;
    bool m_busy = false;
};

enum class EDbMode
{
    Read,
    Write,
};

// Runs `body` in one transaction on this process's connection to the machine database of the
// current machine root, opening (and on first use creating) the database as needed. The body
// returns a Win32 error; the transaction commits only when it returns ERROR_SUCCESS and no
// statement failed, and rolls back otherwise. A lock conflict runs the body again (after the
// busy timeout, a few times), so the body must keep its effects inside the database until it
// returns. A call made from inside a body joins the running transaction (a write inside a
// read transaction fails with ERROR_INVALID_FUNCTION). Exceptions from the body roll back and
// pass through. Returns the body's error, the first database error, or ERROR_BUSY when the
// database stayed locked.
[[nodiscard]] DWORD PlvDbTransact(EDbMode mode, const std::function<DWORD(CDbConnection&)>& body);

// The host path of the machine database of the current machine root.
std::string PlvDbPath();

// What every machine has from its installation (the fonts of its font folder, the components the
// system itself registers) is written into a machine root by set-up steps. Each step runs once
// per machine database, the first time a process connects to a database that has not recorded
// it, inside one write transaction that records its name: a fresh root gets every step before
// any other transaction sees it, and a root made before a step existed gains it. A step writes
// through the connection it is given (CRegStore over it) and answers a Win32 error; a failed
// step is rolled back and tried again by the next process that connects. Steps are registered
// from static initialisers of the platform layer.
using PlvMachineSetupStep = DWORD (*)(CDbConnection& db);
void PlvAddMachineSetupStep(const char* name, PlvMachineSetupStep step);

// Runs SQLite's integrity check on the machine database; true when it reports no damage.
bool PlvDbIntegrityOk();

// The one translation of an SQLite result code into a Win32 error.
DWORD Win32ErrorFromSqlite(int rc);
