#include "platform/db.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>
// A second connection of its own plays another program that uses the machine database.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class DbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(PlvDbTransact(EDbMode::Write,
                                [](CDbConnection& c) {
                                    return c.Exec(
                                        "CREATE TABLE t(k INTEGER PRIMARY KEY, v INTEGER NOT NULL)");
                                }),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        if (m_other) sqlite3_close_v2(m_other);
    }

    static DWORD Insert(CDbConnection& c, INT64 key, INT64 value = 0)
    {
        return c.Statement("INSERT INTO t(k, v) VALUES (?1, ?2)").Bind(1, key).Bind(2, value).Run();
    }
    static std::optional<INT64> ValueOf(INT64 key)
    {
        std::optional<INT64> out;
        const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
            CDbStatement st = c.Statement("SELECT v FROM t WHERE k = ?1");
            st.Bind(1, key);
            if (st.Step()) out = st.Int(0);
            return st.Error();
        });
        EXPECT_EQ(err, ERROR_SUCCESS);
        return out;
    }
    static INT64 Rows()
    {
        INT64 n = -1;
        EXPECT_EQ(PlvDbTransact(EDbMode::Read,
                                [&](CDbConnection& c) -> DWORD {
                                    CDbStatement st = c.Statement("SELECT count(*) FROM t");
                                    if (st.Step()) n = st.Int(0);
                                    return st.Error();
                                }),
                  ERROR_SUCCESS);
        return n;
    }

    // Another connection to the machine database, which never waits for a lock.
    sqlite3* Other()
    {
        if (!m_other) {
            EXPECT_EQ(sqlite3_open_v2(PlvDbPath().c_str(), &m_other, SQLITE_OPEN_READWRITE, nullptr),
                      SQLITE_OK);
            sqlite3_busy_timeout(m_other, 0);
        }
        return m_other;
    }
    int OtherExec(const char* sql) { return sqlite3_exec(Other(), sql, nullptr, nullptr, nullptr); }

    sqlite3* m_other = nullptr;
};

// A transaction commits only when its body succeeded and every statement in it did; otherwise
// none of its changes stay, and the connection is ready for the next transaction.
TEST_F(DbTest, ATransactionCommitsWholeOrNotAtAll)
{
    struct Row
    {
        const char* name;
        DWORD (*body)(CDbConnection&);
        DWORD result;
    } rows[] = {
        {"everything succeeds", [](CDbConnection& c) { return Insert(c, 1); }, ERROR_SUCCESS},
        {"the body fails after a change",
         [](CDbConnection& c) -> DWORD {
             (void)Insert(c, 1);
             return ERROR_ACCESS_DENIED;
         },
         ERROR_ACCESS_DENIED},
        {"a statement fails and the body ignores it",
         [](CDbConnection& c) -> DWORD {
             (void)Insert(c, 1);
             (void)Insert(c, 1); // the same key again
             return ERROR_SUCCESS;
         },
         ERROR_ALREADY_EXISTS},
        {"a statement that does not prepare",
         [](CDbConnection& c) -> DWORD {
             (void)Insert(c, 1);
             (void)c.Statement("INSERT INTO nowhere VALUES (1)").Run();
             return ERROR_SUCCESS;
         },
         ERROR_BADDB},
        {"a statement fails and later ones succeed",
         [](CDbConnection& c) -> DWORD {
             (void)Insert(c, 1);
             (void)c.Exec("INSERT INTO t(k, v) VALUES (NULL, NULL)");
             return Insert(c, 2);
         },
         ERROR_ALREADY_EXISTS},
    };
    INT64 next = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DWORD err = PlvDbTransact(EDbMode::Write, row.body);
        EXPECT_EQ(err, row.result);
        const bool kept = row.result == ERROR_SUCCESS;
        EXPECT_EQ(ValueOf(1).has_value(), kept);
        EXPECT_FALSE(ValueOf(2).has_value());
        // The next transaction starts clean and commits.
        EXPECT_EQ(PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) { return Insert(c, next); }),
                  ERROR_SUCCESS);
        EXPECT_TRUE(ValueOf(next++).has_value());
        EXPECT_EQ(ValueOf(1).has_value(), kept) << "a later commit took the failed changes along";
        ASSERT_EQ(PlvDbTransact(EDbMode::Write,
                                [](CDbConnection& c) { return c.Exec("DELETE FROM t WHERE k < 100"); }),
                  ERROR_SUCCESS);
    }
}

TEST_F(DbTest, AThrowingBodyRollsBackAndTheExceptionPasses)
{
    EXPECT_THROW((void)PlvDbTransact(EDbMode::Write,
                                     [](CDbConnection& c) -> DWORD {
                                         (void)Insert(c, 1);
                                         throw std::runtime_error("the body gives up");
                                     }),
                 std::runtime_error);
    EXPECT_FALSE(ValueOf(1).has_value());
    EXPECT_EQ(PlvDbTransact(EDbMode::Write, [](CDbConnection& c) { return Insert(c, 2); }), ERROR_SUCCESS);
    EXPECT_FALSE(ValueOf(1).has_value());
    EXPECT_TRUE(ValueOf(2).has_value());
}

// A call from inside a body joins the running transaction: its changes commit or roll back with
// it. A write cannot join a read transaction, which holds no write lock.
TEST_F(DbTest, NestedCallsJoinTheRunningTransaction)
{
    DWORD inner = ERROR_SUCCESS;
    EXPECT_EQ(PlvDbTransact(EDbMode::Read,
                            [&](CDbConnection&) {
                                inner = PlvDbTransact(EDbMode::Write,
                                                      [](CDbConnection& c) { return Insert(c, 1); });
                                return ERROR_SUCCESS;
                            }),
              ERROR_SUCCESS);
    EXPECT_EQ(inner, ERROR_INVALID_FUNCTION);
    EXPECT_FALSE(ValueOf(1).has_value());

    bool seen = false;
    EXPECT_EQ(PlvDbTransact(EDbMode::Write,
                            [&](CDbConnection& c) -> DWORD {
                                (void)Insert(c, 1);
                                seen = ValueOf(1).has_value();
                                inner = PlvDbTransact(EDbMode::Write,
                                                      [](CDbConnection& n) { return Insert(n, 2); });
                                return ERROR_ACCESS_DENIED;
                            }),
              ERROR_ACCESS_DENIED);
    EXPECT_TRUE(seen) << "a nested read sees the running transaction's changes";
    EXPECT_EQ(inner, ERROR_SUCCESS);
    EXPECT_FALSE(ValueOf(1).has_value());
    EXPECT_FALSE(ValueOf(2).has_value()) << "the nested write rolled back with its transaction";

    // A nested statement that fails fails the transaction, whatever the bodies answer.
    EXPECT_EQ(PlvDbTransact(EDbMode::Write,
                            [&](CDbConnection& c) -> DWORD {
                                (void)Insert(c, 3);
                                (void)PlvDbTransact(EDbMode::Write,
                                                    [](CDbConnection& n) { return Insert(n, 3); });
                                return ERROR_SUCCESS;
                            }),
              ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ValueOf(3).has_value());
}

// A write transaction holds the machine's write lock from its start, before its first
// statement: what it reads cannot change under it before it writes.
TEST_F(DbTest, WritersTakeTheWriteLockAtTheStart)
{
    int otherBegin = SQLITE_OK;
    ASSERT_EQ(PlvDbTransact(EDbMode::Write,
                            [&](CDbConnection&) {
                                otherBegin = OtherExec("BEGIN IMMEDIATE");
                                if (otherBegin == SQLITE_OK) OtherExec("ROLLBACK");
                                return ERROR_SUCCESS;
                            }),
              ERROR_SUCCESS);
    EXPECT_EQ(otherBegin & 0xFF, SQLITE_BUSY) << "another writer got in during a write transaction";

    // A read transaction lets writers in, and keeps reading what it saw first.
    std::optional<INT64> first, second;
    ASSERT_EQ(PlvDbTransact(EDbMode::Read,
                            [&](CDbConnection& c) -> DWORD {
                                CDbStatement st = c.Statement("SELECT count(*) FROM t");
                                if (st.Step()) first = st.Int(0);
                                (void)st.Run();
                                EXPECT_EQ(OtherExec("INSERT INTO t(k, v) VALUES (7, 7)"), SQLITE_OK);
                                CDbStatement again = c.Statement("SELECT count(*) FROM t");
                                if (again.Step()) second = again.Int(0);
                                return again.Error();
                            }),
              ERROR_SUCCESS);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(ValueOf(7).has_value());
}

// A transaction that finds the write lock held beyond the connection's wait is run again, until
// the lock comes free or its attempts are used up (ERROR_BUSY, nothing done).
TEST_F(DbTest, LockConflictsAreRetried)
{
    // Our connection waits 20 ms for a lock instead of seconds, so that each attempt gives up soon.
    ASSERT_EQ(PlvDbTransact(EDbMode::Read,
                            [](CDbConnection& c) {
                                sqlite3_busy_timeout(c.Handle(), 20);
                                return ERROR_SUCCESS;
                            }),
              ERROR_SUCCESS);
    ASSERT_EQ(OtherExec("BEGIN IMMEDIATE"), SQLITE_OK);
    std::thread release([this] {
        Sleep(300);
        OtherExec("COMMIT");
    });
    int runs = 0;
    const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) {
        ++runs;
        return Insert(c, 1);
    });
    release.join();
    EXPECT_EQ(err, ERROR_SUCCESS);
    EXPECT_EQ(runs, 1) << "the body ran before the lock was had";
    EXPECT_TRUE(ValueOf(1).has_value());

    ASSERT_EQ(OtherExec("BEGIN IMMEDIATE"), SQLITE_OK);
    runs = 0;
    EXPECT_EQ(PlvDbTransact(EDbMode::Write,
                            [&](CDbConnection& c) {
                                ++runs;
                                return Insert(c, 2);
                            }),
              ERROR_BUSY);
    EXPECT_EQ(runs, 0);
    OtherExec("ROLLBACK");
    EXPECT_FALSE(ValueOf(2).has_value());
}

// Eight processes each make 200 read-modify-write changes at once: every change is reported as
// done, and every one is there.
TEST_F(DbTest, WritersInEightProcessesLoseNothing)
{
    constexpr int kProcesses = 8;
    constexpr int kWrites = 200;
    ASSERT_EQ(PlvDbTransact(EDbMode::Write, [](CDbConnection& c) { return Insert(c, 0, 0); }), ERROR_SUCCESS);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int i = 0; i < kWrites; ++i) {
                const DWORD err = PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) -> DWORD {
                    CDbStatement read = c.Statement("SELECT v FROM t WHERE k = 0");
                    if (!read.Step()) return read.Error() ? read.Error() : ERROR_FILE_NOT_FOUND;
                    const INT64 count = read.Int(0);
                    (void)read.Run();
                    const DWORD e = c.Statement("UPDATE t SET v = ?1 WHERE k = 0").Bind(1, count + 1).Run();
                    return e != ERROR_SUCCESS ? e : Insert(c, 1 + p * kWrites + i, p);
                });
                if (err != ERROR_SUCCESS) ++failed;
            }
            ::_exit(failed > 0 ? 1 : 0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write was reported as failed";
    }
    EXPECT_EQ(ValueOf(0), kProcesses * kWrites);
    EXPECT_EQ(Rows(), 1 + kProcesses * kWrites);
    EXPECT_TRUE(PlvDbIntegrityOk());
}

// A machine root made by the system, its database and the database's journal files are the
// owner's alone, whatever the process's umask lets others have.
TEST(DbFilesTest, TheRootAndTheDatabaseAreOwnerOnly)
{
    const std::string base = plvtest::Root() + "/fresh";
    const std::string root = base + "/machine";
    const char* saved = std::getenv("PLV_ROOT");
    const std::string before = saved ? saved : "";
    const mode_t mask = ::umask(022);
    ::setenv("PLV_ROOT", root.c_str(), 1);
    EXPECT_EQ(PlvDbTransact(EDbMode::Write, [](CDbConnection& c) { return c.Exec("CREATE TABLE u(k)"); }),
              ERROR_SUCCESS);
    const auto modeOf = [](const std::string& path) {
        struct stat st{};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(modeOf(root + "/machine.db"), 0600u);
    EXPECT_EQ(modeOf(root + "/machine.db-wal"), 0600u);
    EXPECT_EQ(modeOf(base) & 0755, 0755u) << "the parents as usual";
    // A root made before the first run, by a `mkdir -p` of a folder below it, is taken back.
    const std::string early = base + "/early";
    ASSERT_EQ(::mkdir(early.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((early + "/c").c_str(), 0755), 0);
    ::setenv("PLV_ROOT", early.c_str(), 1);
    EXPECT_EQ(PlvDbTransact(EDbMode::Write, [](CDbConnection& c) { return c.Exec("CREATE TABLE u(k)"); }),
              ERROR_SUCCESS);
    EXPECT_EQ(modeOf(early), 0700u);
    ::setenv("PLV_ROOT", before.c_str(), 1);
    ::umask(mask);
}

} // namespace
