/*
 * Starts, watches, ends and lists host processes behind the Windows process calls. A process
 * handle stands for an object that holds the process id and, for a child, the duty to reap it; the
 * object learns of the end by polling, and waiting, terminating and reading the exit code go
 * through that one poll. The codes given to TerminateProcess and the list of started processes are
 * shared by the whole program under one mutex. Process lists are read from /proc once, as a
 * snapshot that Process32FirstW and Process32NextW then walk.
 */
#include "platform/process_control.h"

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/reset.h"
#include "platform/threads.h"
#include "platform/utf.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Exit code for a process that left no normal exit status and has no code from TerminateProcess.
constexpr DWORD kEndedBySignal = 0xC000013A;
constexpr DWORD ERROR_BAD_LENGTH = 24;

// Exit codes given by TerminateProcess, by process id: the host only reports the signal.
std::mutex g_codesLock;
std::map<pid_t, DWORD>& TerminateCodes()
{
    static std::map<pid_t, DWORD> codes;
    return codes;
}

std::vector<PlvProcessStart>& Starts()
{
    static std::vector<PlvProcessStart> starts;
    return starts;
}

void ForgetStarts()
{
    std::lock_guard guard(g_codesLock);
    Starts().clear();
}

// The comma expression registers the hook while the program's static objects are set up; the value
// itself carries nothing. A reset clears the list of starts and leaves the terminate codes.
const bool kResetRegistered = (PlvAddResetHook(&ForgetStarts), true);

// One process seen through a handle. m_child decides how its end is found: by waitpid for a
// process started here, by /proc for one that was merely opened, which waitpid cannot ask about.
class CProcessObject : public CPlvHandleObject
{
public:
    CProcessObject(pid_t pid, bool child, DWORD access)
        : CPlvHandleObject(PlvHandleKind::Process), m_pid(pid), m_child(child), m_access(access)
    {
    }
    ~CProcessObject() override
    {
        // A child that still runs is reaped when it ends, so that it leaves no zombie behind.
        if (m_child && !m_ended) {
            const pid_t pid = m_pid;
            // waitpid blocks for as long as the child runs, so a detached thread does it, with its
            // own copy of the id because the object is gone by then.
            std::thread([pid] {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

    pid_t Pid() const { return m_pid; }
    DWORD Access() const { return m_access; }

    // True once the process has ended; fills m_exitCode then.
    bool Poll()
    {
        // The end is remembered, since a reaped child cannot be waited for again and its id may go
        // to a new process.
        if (m_ended) return true;
        if (m_child) {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == 0) return false;
            m_ended = true;
            // A child that calls exit(3) gives 3; just the low eight bits arrive. One killed by
            // TerminateProcess(h, 7) has no exit status and gets its 7 from the recorded codes.
            if (r == m_pid && WIFEXITED(status)) m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
            else m_exitCode = SignalCode();
            return true;
        }
        if (IsRunning(m_pid)) return false;
        m_ended = true;
        m_exitCode = SignalCode();
        return true;
    }
    DWORD ExitCode() const { return m_exitCode; }

    static bool IsRunning(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string all;
        if (!std::getline(in, all)) return false;
        // The name in parentheses may itself hold blanks and parentheses, so the last ')' counts.
        // In "42 (my app) S 1" it is at index 10 and the state at 12. Z is an ended process that
        // is not yet reaped, X a dead one.
        const size_t close = all.rfind(')');
        return close != std::string::npos && close + 2 < all.size() && all[close + 2] != 'Z' &&
               all[close + 2] != 'X';
    }

private:
    DWORD SignalCode() const
    {
        std::lock_guard guard(g_codesLock);
        const auto it = TerminateCodes().find(m_pid);
        return it == TerminateCodes().end() ? kEndedBySignal : it->second;
    }

    pid_t m_pid;
    bool m_child;
    DWORD m_access;
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

struct CProcessRow
{
    DWORD pid = 0;
    DWORD parent = 0;
    std::u16string exe;
};

// The rows are fixed when the snapshot is taken. m_next is the place of the walk and belongs to
// the handle, so two walks over one handle share it.
class CSnapshotObject : public CPlvHandleObject
{
public:
    explicit CSnapshotObject(std::vector<CProcessRow> rows)
        : CPlvHandleObject(PlvHandleKind::Snapshot), m_rows(std::move(rows))
    {
    }
    std::vector<CProcessRow> m_rows;
    size_t m_next = 0;
};

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

std::string ExecutableOf(pid_t pid)
{
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    // The kernel adds this text to the link once the file is removed: "/opt/app (deleted)" becomes
    // "/opt/app".
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

DWORD ParentOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!std::getline(in, all)) return 0;
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    unsigned long parent = 0;
    char state = 0;
    if (std::sscanf(all.c_str() + close + 1, " %c %lu", &state, &parent) != 2) return 0;
    return static_cast<DWORD>(parent);
}

DWORD SpawnError(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
    }
}

// One bit of access on the handle is enough: a query passes with either of the two query rights. 0
// skips the check, as PlvWaitForProcess does.
CProcessObject* LookupProcess(HANDLE handle, DWORD access)
{
    auto* object = static_cast<CProcessObject*>(PlvLookupHandle(handle, PlvHandleKind::Process));
    if (!object) return nullptr;
    if (access && !(object->Access() & access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

} // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, void*, void*, BOOL, DWORD, LPVOID,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW, LPPROCESS_INFORMATION processInformation)
{
    if (!applicationName || !*applicationName || !processInformation) return Fail(ERROR_INVALID_PARAMETER);
    const std::string program = PlvMapPath(applicationName);
    struct stat st;
    if (::stat(program.c_str(), &st) != 0) return Fail(SpawnError(errno));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);

    // The arguments as the child's argv, and its command line whole for its GetCommandLineW.
    const std::u16string line = commandLine && *commandLine ? std::u16string(commandLine)
                                                            : u"\"" + std::u16string(applicationName) + u"\"";
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count)) {
        for (int i = 0; i < count; ++i) args.push_back(PlvUtf16ToUtf8(argv[i]));
        LocalFree(argv);
    }
    if (args.empty()) args.push_back(program);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change until the child is
    // spawned.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string commandSetting = "PLV_COMMANDLINE=" + PlvUtf16ToUtf8(line);
    std::vector<char*> envp;
    // An inherited entry would describe this process and compete with the child's own, so it is
    // left out. 16 is the length of the name with its "=".
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "PLV_COMMANDLINE=", 16) != 0) envp.push_back(*entry);
    envp.push_back(const_cast<char*>(commandSetting.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string folder;
    if (currentDirectory && *currentDirectory) {
        folder = PlvMapPath(currentDirectory);
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            posix_spawn_file_actions_destroy(&actions);
            return Fail(ERROR_DIRECTORY);
        }
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return Fail(SpawnError(rc));

    {
        std::lock_guard guard(g_codesLock);
        Starts().push_back({applicationName, line, static_cast<DWORD>(pid)});
    }
    processInformation->hProcess =
        PlvRegisterHandle(std::make_unique<CProcessObject>(pid, true, PROCESS_ALL_ACCESS));
    processInformation->hThread = nullptr;
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = 0;
    return TRUE;
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId)
{
    const pid_t pid = static_cast<pid_t>(processId);
    if (processId == 0 || !CProcessObject::IsRunning(pid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A child of this process is still reaped by the handle that started it; this one watches.
    return PlvRegisterHandle(std::make_unique<CProcessObject>(pid, false, desiredAccess));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    CProcessObject* object = LookupProcess(process, PROCESS_TERMINATE);
    if (!object) return FALSE;
    // A process that is known to have ended gets no signal, as its id may belong to another one by
    // now.
    if (object->Poll()) return Fail(ERROR_ACCESS_DENIED);
    {
        // The code is stored before the signal is sent, because another thread that polls may see
        // the end at once and look the code up.
        std::lock_guard guard(g_codesLock);
        TerminateCodes()[object->Pid()] = exitCode;
    }
    if (::kill(object->Pid(), SIGKILL) != 0) return Fail(ERROR_ACCESS_DENIED);
    // The call returns once the process is gone, as far as the caller can see: it is no longer
    // listed as running.
    for (int i = 0; i < 500 && CProcessObject::IsRunning(object->Pid()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    CProcessObject* object = LookupProcess(process, PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION);
    if (!object) return FALSE;
    if (!exitCode) return Fail(ERROR_INVALID_PARAMETER);
    *exitCode = object->Poll() ? object->ExitCode() : STILL_ACTIVE;
    return TRUE;
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, PDWORD size)
{
    CProcessObject* object = LookupProcess(process, PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION);
    if (!object) return FALSE;
    if (flags != 0 || !exeName || !size) return Fail(ERROR_INVALID_PARAMETER);
    const std::string host = ExecutableOf(object->Pid());
    if (host.empty()) return Fail(ERROR_ACCESS_DENIED);
    const std::u16string path = PlvWindowsPath(host);
    // *size counts characters, with the null on the way in and without it on the way out: a path
    // of 8 characters needs 9 and gives back 8. When the buffer is too small, *size stays as it
    // was.
    if (path.size() + 1 > *size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(exeName, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(path.size());
    return TRUE;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<CProcessRow> rows;
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const uid_t me = ::getuid();
    // Keeps the running processes of this user whose executable can be read. A process can end
    // during the walk, so a failure to read one skips it instead of ending the list.
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        struct stat st;
        if (::stat(("/proc/" + std::string(entry->d_name)).c_str(), &st) != 0 || st.st_uid != me) continue;
        if (!CProcessObject::IsRunning(static_cast<pid_t>(pid))) continue;
        const std::string exe = ExecutableOf(static_cast<pid_t>(pid));
        if (exe.empty()) continue;
        rows.push_back({static_cast<DWORD>(pid), ParentOf(static_cast<pid_t>(pid)), PlvWindowsPath(exe)});
    }
    ::closedir(proc);
    return PlvRegisterHandle(std::make_unique<CSnapshotObject>(std::move(rows)));
}

namespace {

// Checks the entry before it touches the walk, so that a wrong dwSize loses no row.
// ERROR_NO_MORE_FILES is the normal end of a walk.
BOOL NextProcess(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first)
{
    auto* object = static_cast<CSnapshotObject*>(PlvLookupHandle(snapshot, PlvHandleKind::Snapshot));
    if (!object) return FALSE;
    if (!entry || entry->dwSize != sizeof(PROCESSENTRY32W)) return Fail(ERROR_BAD_LENGTH);
    if (first) object->m_next = 0;
    if (object->m_next >= object->m_rows.size()) return Fail(ERROR_NO_MORE_FILES);
    const CProcessRow& row = object->m_rows[object->m_next++];
    // Clears everything behind dwSize, the first field, which keeps its value so that the caller
    // can pass the same entry again.
    std::memset(reinterpret_cast<BYTE*>(entry) + sizeof entry->dwSize, 0, sizeof *entry - sizeof entry->dwSize);
    entry->cntUsage = 0;
    entry->th32ProcessID = row.pid;
    entry->th32ParentProcessID = row.parent;
    entry->cntThreads = 1;
    const size_t slash = row.exe.find_last_of(u'\\');
    std::u16string name = slash == std::u16string::npos ? row.exe : row.exe.substr(slash + 1);
    if (name.size() >= MAX_PATH) name.resize(MAX_PATH - 1);
    std::memcpy(entry->szExeFile, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

} // namespace

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return NextProcess(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return NextProcess(snapshot, entry, false);
}

// Answers a copy made under the lock, so the caller can read it while other threads start
// processes. Ended processes stay in the list until the next reset.
std::vector<PlvProcessStart> PlvStartedProcesses()
{
    std::lock_guard guard(g_codesLock);
    return Starts();
}

bool PlvIsProcessHandle(HANDLE handle)
{
    // The lookup may change the last error; it is put back so that a mere question leaves no
    // trace.
    const DWORD saved = GetLastError();
    const bool is = PlvLookupHandle(handle, PlvHandleKind::Process) != nullptr;
    SetLastError(saved);
    return is;
}

// Looks every 5 ms. The process is polled before the clock is read, so a wait of 0 asks once, and
// a process that has ended by the deadline counts as ended.
DWORD PlvWaitForProcess(HANDLE handle, DWORD milliseconds)
{
    CProcessObject* object = LookupProcess(handle, 0);
    if (!object) return WAIT_FAILED;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!object->Poll()) {
        if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= until) return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WAIT_OBJECT_0;
}
