#pragma once
// The log manager, its settings and the free functions of the logging module.
//
// How a module logs:
//   - "PSW" writers (C interface, device options, status readers, discovery):
//         pmc_log("PSW", NPmcLogLevel::kError, "[CPSWDevCommOption::refresh_options] %d", status);
//   - the transport and the SNMP layer, through their static handles (CPmcLogHandle.h):
//         g_pmcSnmpLog.get()->log(NPmcLogLevel::kDebug, "[RequestSession::send_sync] ...");
//         CPmcTraceScope trace(g_pmcSocketLog, "NPmcSocketAPI::set_api");  // enter and exit lines
//
// Logging is off as delivered: every session starts with mask 0 and no stream, so every log
// call returns without output. Settings of the platform (platform/settings.h: an override of
// the process, else the environment variable PLV_<NAME>) turn it on when the manager is made:
//   CommLogMask           level mask given to "All" and so to every session (default 0);
//   CommLogMask_<name>    level mask of the session <name> alone, given when it is created
//                         ("CommLogMask_PSW", "CommLogMask_socket", "CommLogMask_snmp");
//   CommLogFile           the path, below the library's log folder "log/plvcomm" under the
//                         machine root, of a file stream attached to "All" (see
//                         CPmcFileStream for the paths it accepts);
//   CommLogMaxSize        that file's maximum size in bytes (default 4194304);
//   CommLogStdout         non-zero: a standard-output stream attached to "All".
// Secrets are masked in every line whatever the settings (pmc_log_secrets.h).

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/logging/CPmcFileStream.h"
#include "devcomm/logging/CPmcLogBroadcastSession.h"
#include "devcomm/logging/CPmcNullLogSession.h"
#include "devcomm/logging/CPmcStdoutStream.h"
#include "devcomm/logging/IPmcLogManager.h"

#include <vector>

// The one manager of the process (pmc_get_log_manager), or a private one for a test. It owns
// every session and stream in its lists, the broadcast session "All" (first in the session list
// except during `reset`) and "null_session". Lock order: the manager's lock, then the lock of
// "All", then a session's lock.
class CPmcLogManager final : public IPmcLogManager
{
public:
    // With `applySettings` the settings above are read and applied.
    explicit CPmcLogManager(bool applySettings);
    ~CPmcLogManager();
    CPmcLogManager(const CPmcLogManager&) = delete;
    CPmcLogManager& operator=(const CPmcLogManager&) = delete;

    IPmcLogSession* create_session(const char* name, IPmcLogStream* stream, int* status) override;
    IPmcLogSessionGroup* get_group(const char* name, int* status) override;
    IPmcLogSession* get_session(const char* name, int* status) override;
    IPmcLogSessionGroup* find_group(const char* name, int* status) override;
    IPmcLogStream* open_stream(const char* type, const char* name) override;
    IPmcLogStream* find_stream(const char* name, int* status) override;
    int add_stream_type(IPmcLogStreamType* type) override;
    void reset() override;

    // Names of the settings.
    static constexpr const char kMaskSetting[] = "CommLogMask";
    static constexpr const char kFileSetting[] = "CommLogFile";
    static constexpr const char kMaxSizeSetting[] = "CommLogMaxSize";
    static constexpr const char kStdoutSetting[] = "CommLogStdout";
    // The stream names under which the settings' streams are opened.
    static constexpr const char kFileStreamName[] = "CommLogFile";
    static constexpr const char kStdoutStreamName[] = "CommLogStdout";

private:
    IPmcLogStreamType* FindType(const char* type);
    void ReleaseAll();
    void ApplySettings();

    CPmcCriticalSection m_lock;
    std::vector<IPmcLogSession*> m_sessions; // guarded by m_lock
    std::vector<IPmcLogStream*> m_streams;   // guarded by m_lock
    std::vector<IPmcLogStreamType*> m_types; // filled at construction
    CPmcStdoutStreamType m_stdoutType;
    CPmcFileStreamType m_fileType;
    CPmcLogBroadcastSession m_all;
    CPmcNullLogSession m_null;
    bool m_applySettings;
};

// The process's manager, made on first use (settings read then) and ended when the library is
// unloaded. `status` (may be null) is always 0.
IPmcLogManager* pmc_get_log_manager(int* status = nullptr);

// Writes one line through the session `name`; 0 or the session's status.
int pmc_log(const char* name, unsigned level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// get_session(name, null) of the process's manager.
IPmcLogSession* pmc_get_log_session(const char* name);
void pmc_set_log_level(const char* name, unsigned mask);
void pmc_set_log_header(const char* name, int flags);
// The reserved operation 15 of the session `name`.
int pmc_log_reserved(const char* name, int value, void* data);

// A number that changes whenever the process's manager is reset or ended, so that cached
// session pointers (CPmcLogHandle) know to resolve anew.
unsigned pmc_log_generation();
