#include "platform/db.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/reset.h"
#include "platform/sync.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Version of the schema below, kept in the database's user_version.
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 10000;
constexpr int kMaxAttempts = 20;

// Registry keys form a tree under two roots: 1 is HKEY_LOCAL_MACHINE, 2 holds one hive per user
// (HKEY_CURRENT_USER is the current user's child of 2). Names are UTF-16LE blobs as written;
// `fold` is the name in upper case as UTF-16BE, so that comparing blobs byte by byte compares
// code units (the order of enumeration). Ids are never reused, so a handle to a deleted key
// can tell. Jobs belong to a printer, named by the id of the printer's registry key.
constexpr const char* kSchema = R"sql(
CREATE TABLE reg_keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER,
  name BLOB NOT NULL,
  fold BLOB NOT NULL,
  class BLOB NOT NULL DEFAULT x'',
  write_time INTEGER NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE reg_values(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL,
  name BLOB NOT NULL,
  fold BLOB NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, fold));
CREATE TABLE spl_jobs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  printer INTEGER NOT NULL,
  queue_order INTEGER NOT NULL,
  document BLOB NOT NULL,
  user_name BLOB NOT NULL,
  machine BLOB NOT NULL,
  datatype BLOB NOT NULL,
  status_text BLOB,
  status INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  total_pages INTEGER NOT NULL,
  pages_printed INTEGER NOT NULL,
  submitted INTEGER NOT NULL,
  size INTEGER NOT NULL,
  devmode BLOB,
  output_file BLOB,
  spool_file BLOB NOT NULL);
CREATE INDEX spl_jobs_printer ON spl_jobs(printer, queue_order);
)sql";

INT64 NowFileTime()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return static_cast<INT64>((static_cast<UINT64>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

bool IsBusy(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The process's connection and the state of the transaction running on it.
struct CDbState
{
    std::recursive_mutex lock;
    std::unique_ptr<CDbConnection> conn;
    // Whether the set-up steps were looked at for this connection.
    bool setUpChecked = false;
    // RootSetting() when the connection was last found to be the root's.
    std::string rootSetting;
    int depth = 0;
    EDbMode mode = EDbMode::Read;
};

CDbState& State()
{
    static CDbState s;
    return s;
}

void CloseConnection()
{
    CDbState& s = State();
    std::lock_guard guard(s.lock);
    if (s.conn && s.conn->Pid() != static_cast<int>(::getpid())) s.conn->Abandon();
    s.conn.reset();
}

const bool kResetRegistered = (PlvAddResetHook(&CloseConnection), true);

int UserVersion(sqlite3* db, int* version)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr);
    CSqliteStmtPtr stmt(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return rc;
    *version = sqlite3_column_int(stmt.get(), 0);
    return SQLITE_OK;
}

// Creates the tables on first use, inside one write transaction so that processes that start
// together create them once.
int EnsureSchema(sqlite3* db)
{
    int version = 0;
    int rc = UserVersion(db, &version);
    if (rc != SQLITE_OK) return rc;
    if (version == kSchemaVersion) return SQLITE_OK;
    if (version > kSchemaVersion) return SQLITE_NOTADB;
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = UserVersion(db, &version);
    if (rc == SQLITE_OK && version == 0) {
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_stmt* raw = nullptr;
            rc = sqlite3_prepare_v2(db,
                                    "INSERT INTO reg_keys(id, parent, name, fold, write_time) VALUES "
                                    "(1, NULL, x'', x'', ?1), (2, NULL, x'', x'', ?1)",
                                    -1, &raw, nullptr);
            CSqliteStmtPtr stmt(raw);
            if (rc == SQLITE_OK) {
                sqlite3_bind_int64(stmt.get(), 1, NowFileTime());
                rc = sqlite3_step(stmt.get());
                if (rc == SQLITE_DONE) rc = SQLITE_OK;
            }
        }
        if (rc == SQLITE_OK) {
            const std::string set = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
            rc = sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr);
        }
    } else if (rc == SQLITE_OK && version != kSchemaVersion) {
        rc = SQLITE_NOTADB;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

int OpenOnce(const std::string& path, CSqlitePtr* out)
{
    // The database holds every user's settings and the queue: made owner-only before SQLite
    // opens it (its journal and shared-memory files take the database's mode).
    if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    CSqlitePtr db(raw);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // WAL lets readers go on while one process writes; NORMAL keeps a commit once write() has
    // returned, which is what a dying process needs.
    rc = sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // The working tables of a statement (a key's subtree that a deletion walks) stay in memory:
    // in a temporary file each would cost a file made and removed on every such statement.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    // The last connection to close leaves the log as it is instead of copying it into the
    // database: every short process of the machine would otherwise sync the database and the log
    // twice (at its end, and when its first commit starts a new log), where the log's own
    // checkpoints every thousand pages suffice.
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (rc == SQLITE_OK) rc = EnsureSchema(db.get());
    if (rc != SQLITE_OK) return rc;
    *out = std::move(db);
    return SQLITE_OK;
}

// What the machine root's path is made of (PlvMachineRoot): a connection stays while they stay,
// without the root's folder being looked at again on every transaction.
std::string RootSetting()
{
    const char* root = std::getenv("PLV_ROOT");
    const char* home = std::getenv("HOME");
    return std::string(root ? root : "") + '\0' + (home ? home : "");
}

DWORD Connect(CDbState& s)
{
    const int pid = static_cast<int>(::getpid());
    if (s.conn && s.conn->Pid() == pid && s.rootSetting == RootSetting()) return ERROR_SUCCESS;
    const std::string path = PlvDbPath();
    if (s.conn && (s.conn->Pid() != pid || s.conn->Path() != path)) {
        if (s.conn->Pid() != pid) s.conn->Abandon();
        s.conn.reset();
    }
    s.rootSetting = RootSetting();
    if (s.conn) return ERROR_SUCCESS;
    s.setUpChecked = false;
    int rc = SQLITE_BUSY;
    for (int attempt = 0; attempt < kMaxAttempts && IsBusy(rc); ++attempt) {
        CSqlitePtr db;
        rc = OpenOnce(path, &db);
        if (rc == SQLITE_OK) {
            s.conn = std::make_unique<CDbConnection>(std::move(db), path, pid);
            return ERROR_SUCCESS;
        }
        if (IsBusy(rc)) Sleep(5 + 5 * static_cast<DWORD>(attempt));
    }
    return Win32ErrorFromSqlite(rc);
}

struct CSetupStep
{
    const char* name;
    PlvMachineSetupStep step;
};

std::vector<CSetupStep>& SetupSteps()
{
    static std::vector<CSetupStep> steps;
    return steps;
}

constexpr const char* kSetupTable = "CREATE TABLE IF NOT EXISTS machine_setup(name BLOB PRIMARY KEY)";

// True when the database records every registered step (a read; the table may not exist yet).
bool SetupComplete(CDbConnection& c)
{
    for (const CSetupStep& step : SetupSteps()) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(c.Handle(), "SELECT 1 FROM machine_setup WHERE name = ?1", -1, &raw, nullptr) !=
            SQLITE_OK)
            return false;
        CSqliteStmtPtr stmt(raw);
        sqlite3_bind_blob(stmt.get(), 1, step.name, static_cast<int>(std::strlen(step.name)), SQLITE_STATIC);
        if (sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
    }
    return true;
}

DWORD RunSetupSteps(CDbConnection& c)
{
    if (const DWORD err = c.Exec(kSetupTable); err != ERROR_SUCCESS) return err;
    for (const CSetupStep& step : SetupSteps()) {
        bool done = false;
        {
            CDbStatement st = c.Statement("SELECT 1 FROM machine_setup WHERE name = ?1");
            st.BindBlob(1, std::span(reinterpret_cast<const BYTE*>(step.name), std::strlen(step.name)));
            done = st.Step();
            if (st.Failed()) return st.Error();
        }
        if (done) continue;
        if (const DWORD err = step.step(c); err != ERROR_SUCCESS) return err;
        CDbStatement insert = c.Statement("INSERT INTO machine_setup(name) VALUES (?1)");
        insert.BindBlob(1, std::span(reinterpret_cast<const BYTE*>(step.name), std::strlen(step.name)));
        if (const DWORD err = insert.Run(); err != ERROR_SUCCESS) return err;
    }
    return ERROR_SUCCESS;
}

// Ends a transaction that did not commit; nothing to do when SQLite already rolled it back.
void RollbackQuietly(CDbConnection& c)
{
    if (!sqlite3_get_autocommit(c.Handle())) (void)c.Control("ROLLBACK");
}

class CDepthGuard
{
public:
    CDepthGuard(CDbState& s, EDbMode mode) : m_s(s)
    {
        ++m_s.depth;
        m_s.mode = mode;
    }
    ~CDepthGuard() { --m_s.depth; }

private:
    CDbState& m_s;
};

} // namespace

void CSqliteClose::operator()(sqlite3* db) const noexcept
{
    sqlite3_close_v2(db);
}
void CSqliteFinalize::operator()(sqlite3_stmt* stmt) const noexcept
{
    sqlite3_finalize(stmt);
}

DWORD Win32ErrorFromSqlite(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
        return ERROR_WRITE_PROTECT;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_CANTOPEN:
        return ERROR_CANTOPEN;
    case SQLITE_IOERR:
        return (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ) ? ERROR_CANTREAD : ERROR_CANTWRITE;
    case SQLITE_CONSTRAINT:
        return ERROR_ALREADY_EXISTS;
    case SQLITE_TOOBIG:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_RANGE:
    case SQLITE_MISUSE:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_BADDB;
    }
}

std::string PlvDbPath()
{
    return PlvMachineRoot() + "/machine.db";
}

// --- CDbStatement ---------------------------------------------------------------------------

CDbStatement::CDbStatement(CDbConnection* db, sqlite3_stmt* stmt, bool* inUse, CSqliteStmtPtr owned)
    : m_db(db), m_stmt(stmt), m_inUse(inUse), m_owned(std::move(owned))
{
}

CDbStatement::CDbStatement(CDbStatement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_inUse(other.m_inUse), m_owned(std::move(other.m_owned)),
      m_error(other.m_error)
{
    other.m_stmt = nullptr;
    other.m_inUse = nullptr;
}

CDbStatement::~CDbStatement()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    if (m_inUse) *m_inUse = false;
}

void CDbStatement::Fail(int rc)
{
    if (m_error == 0) m_error = m_db->Record(rc);
    if (m_error == 0) m_error = ERROR_BADDB;
}

CDbStatement& CDbStatement::Bind(int index, INT64 value)
{
    if (!m_stmt) return *this;
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

CDbStatement& CDbStatement::BindBlob(int index, std::span<const BYTE> bytes)
{
    if (!m_stmt) return *this;
    // An empty blob is bound as a zero-length blob, never as NULL.
    static const BYTE kEmpty = 0;
    const int rc = sqlite3_bind_blob64(m_stmt, index, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(),
                                       SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

CDbStatement& CDbStatement::BindWide(int index, std::u16string_view text)
{
    std::vector<BYTE> bytes(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
    return BindBlob(index, bytes);
}

CDbStatement& CDbStatement::BindNull(int index)
{
    if (!m_stmt) return *this;
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

bool CDbStatement::Step()
{
    if (!m_stmt || m_error != 0) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail(rc);
    return false;
}

DWORD CDbStatement::Run()
{
    while (Step()) {
    }
    return m_error;
}

INT64 CDbStatement::Int(int column) const
{
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

bool CDbStatement::IsNull(int column) const
{
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::vector<BYTE> CDbStatement::Blob(int column) const
{
    if (!m_stmt) return {};
    const void* p = sqlite3_column_blob(m_stmt, column);
    const int n = sqlite3_column_bytes(m_stmt, column);
    if (!p || n <= 0) return {};
    const auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
}

std::u16string CDbStatement::Wide(int column) const
{
    if (!m_stmt) return {};
    const void* p = sqlite3_column_blob(m_stmt, column);
    const int n = sqlite3_column_bytes(m_stmt, column);
    if (!p || n <= 0) return {};
    const auto* b = static_cast<const BYTE*>(p);
    std::u16string out(static_cast<size_t>(n) / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(b[2 * i] | (static_cast<unsigned>(b[2 * i + 1]) << 8));
    return out;
}

// --- CDbConnection --------------------------------------------------------------------------

CDbConnection::CDbConnection(CSqlitePtr db, std::string path, int pid)
    : m_db(std::move(db)), m_path(std::move(path)), m_pid(pid)
{
}

CDbConnection::~CDbConnection()
{
    // Statements are finalized before the connection closes.
    m_cache.clear();
}

void CDbConnection::Abandon()
{
    for (auto& entry : m_cache) (void)entry.second.stmt.release();
    m_cache.clear();
    (void)m_db.release();
}

void CDbConnection::ClearError()
{
    m_error = 0;
    m_busy = false;
}

DWORD CDbConnection::Record(int rc)
{
    const DWORD err = Win32ErrorFromSqlite(rc);
    if (m_error == 0) {
        m_error = err;
        m_busy = IsBusy(rc);
    }
    return err;
}

CDbStatement CDbConnection::Statement(const char* sql)
{
    auto [it, inserted] = m_cache.try_emplace(sql);
    CCached& entry = it->second;
    if (inserted || !entry.stmt) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(m_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        entry.stmt.reset(raw);
        if (rc != SQLITE_OK) {
            entry.stmt.reset();
            CDbStatement failed(this, nullptr, nullptr, nullptr);
            failed.Fail(rc);
            return failed;
        }
    }
    if (!entry.inUse) {
        entry.inUse = true;
        return CDbStatement(this, entry.stmt.get(), &entry.inUse, nullptr);
    }
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(m_db.get(), sql, -1, &raw, nullptr);
    CSqliteStmtPtr own(raw);
    if (rc != SQLITE_OK) {
        CDbStatement failed(this, nullptr, nullptr, nullptr);
        failed.Fail(rc);
        return failed;
    }
    sqlite3_stmt* s = own.get();
    return CDbStatement(this, s, nullptr, std::move(own));
}

int CDbConnection::Control(const char* sql)
{
    CCached& entry = m_cache[sql];
    if (!entry.stmt) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(m_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        if (rc != SQLITE_OK) return rc;
        entry.stmt.reset(raw);
    }
    const int rc = sqlite3_step(entry.stmt.get());
    sqlite3_reset(entry.stmt.get());
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

DWORD CDbConnection::Exec(const char* sql)
{
    const int rc = sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? ERROR_SUCCESS : Record(rc);
}

INT64 CDbConnection::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db.get());
}
int CDbConnection::Changes() const
{
    return sqlite3_changes(m_db.get());
}

// --- transactions ---------------------------------------------------------------------------

DWORD PlvDbTransact(EDbMode mode, const std::function<DWORD(CDbConnection&)>& body)
{
    CDbState& s = State();
    std::lock_guard guard(s.lock);
    if (s.depth > 0) {
        if (mode == EDbMode::Write && s.mode == EDbMode::Read) return ERROR_INVALID_FUNCTION;
        const DWORD err = body(*s.conn);
        return err != ERROR_SUCCESS ? err : s.conn->Error();
    }
    DWORD err = ERROR_BUSY;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (attempt > 0) Sleep(2 + 3 * static_cast<DWORD>(attempt));
        err = Connect(s);
        if (err == ERROR_BUSY) continue;
        if (err != ERROR_SUCCESS) return err;
        if (!s.setUpChecked) {
            // Once per connection: a database that lacks a step gets it now, before the body
            // sees it. A failure (a read-only database) leaves it to the next connection.
            s.setUpChecked = true;
            if (!SetupSteps().empty() && !SetupComplete(*s.conn)) (void)PlvDbTransact(EDbMode::Write, RunSetupSteps);
            if (!s.conn) continue;
        }
        CDbConnection& c = *s.conn;
        c.ClearError();
        const int rc = c.Control(mode == EDbMode::Write ? "BEGIN IMMEDIATE" : "BEGIN");
        if (rc != SQLITE_OK) {
            err = Win32ErrorFromSqlite(rc);
            // Still locked after the busy wait: try again, and answer ERROR_BUSY (never
            // success) when the last attempt finds it locked too.
            if (IsBusy(rc)) continue;
            return err;
        }
        DWORD result;
        try {
            CDepthGuard depth(s, mode);
            result = body(c);
        } catch (...) {
            RollbackQuietly(c);
            throw;
        }
        if (c.Error() != ERROR_SUCCESS) {
            const bool busy = c.Busy();
            err = c.Error();
            RollbackQuietly(c);
            if (busy) continue;
            return err;
        }
        if (result != ERROR_SUCCESS) {
            RollbackQuietly(c);
            return result;
        }
        const int crc = c.Control("COMMIT");
        if (crc == SQLITE_OK) return ERROR_SUCCESS;
        err = Win32ErrorFromSqlite(crc);
        RollbackQuietly(c);
        if (!IsBusy(crc)) return err;
    }
    return err;
}

void PlvAddMachineSetupStep(const char* name, PlvMachineSetupStep step)
{
    SetupSteps().push_back({name, step});
}

bool PlvDbIntegrityOk()
{
    bool ok = false;
    const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
        CDbStatement st = c.Statement("PRAGMA integrity_check");
        std::vector<BYTE> text;
        int rows = 0;
        while (st.Step()) {
            text = st.Blob(0);
            ++rows;
        }
        ok = rows == 1 && text.size() == 2 && std::memcmp(text.data(), "ok", 2) == 0;
        return st.Error();
    });
    return err == ERROR_SUCCESS && ok;
}
