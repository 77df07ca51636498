#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/netsnmp_library.h"

#include "platform/paths.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Its own header last: the library's headers define macros (TRUE, FALSE, ...) that the
// project's would meet.
#include "devcomm/session/netsnmp_api.h"

namespace NPmcNetSnmp {

int status_of(int libraryError)
{
    switch (libraryError) {
    case 0:
        return NPmcStatus::kOk;
    case -66: // just a context probe
        return NPmcStatus::kOpenFailed;
    case -62: // memory
        return NPmcStatus::kNoMemory;
    case -24: // time-out
        return NPmcStatus::kTimeout;
    case -32: // unknown engine identifier
    case -25: // receive failed
        return NPmcStatus::kReceiveFailed;
    case -12: // send failed
        return NPmcStatus::kSendFailed;
    // Messages that do not parse, decrypt or fit the protocol.
    case -64:
    case -50:
    case -49:
    case -48:
    case -47:
    case -41:
    case -38:
    case -31:
    case -29:
    case -13:
    case -11:
        return NPmcStatus::kMalformed;
    // The agent refused the user, its keys, its level or its time window.
    case -46:
    case -44:
    case -43:
    case -42:
    case -37:
    case -36:
    case -35:
    case -34:
    case -33:
    case -30:
        return NPmcStatus::kSecurity;
    // Requests the library refused to build.
    case -61:
    case -60:
    case -59:
    case -58:
    case -57:
    case -56:
    case -45:
    case -28:
    case -27:
    case -23:
    case -19:
    case -17:
    case -14:
    case -5:
    case -4:
    case -3:
        return NPmcStatus::kBadArgument;
    default:
        return NPmcStatus::kLibraryFailed;
    }
}

namespace {

int Report(const char* name, int systemError, int libraryError, char* text)
{
    if (systemError != 0 && libraryError != 0 && text && *text)
        g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "%s(): ErrNo = %d, SnmpErrNo = %d, %s", name,
                                systemError, libraryError, text);
    else
        g_pmcSnmpLog.get()->log(NPmcLogLevel::kError, "%s(): unknown", name);
    std::free(text);
    return status_of(libraryError);
}

} // namespace

int report(const char* name, void* session)
{
    int systemError = 0;
    int libraryError = 0;
    char* text = nullptr;
    if (session) snmp_sess_error(session, &systemError, &libraryError, &text);
    return Report(name, systemError, libraryError, text);
}

int report_unopened(const char* name, netsnmp_session* session)
{
    int systemError = 0;
    int libraryError = 0;
    char* text = nullptr;
    if (session) snmp_error(session, &systemError, &libraryError, &text);
    return Report(name, systemError, libraryError, text);
}

} // namespace NPmcNetSnmp

namespace NPmcNetSnmp {

namespace {

// The library's messages, which it would otherwise write to the standard error.
int LogLibraryMessage(int, int, void* message, void*)
{
    const auto* m = static_cast<const snmp_log_message*>(message);
    if (!m || !m->msg) return 0;
    size_t length = std::strlen(m->msg);
    while (length && (m->msg[length - 1] == '\n' || m->msg[length - 1] == '\r')) --length;
    g_pmcSnmpLog.get()->log(NPmcLogLevel::kDebug, "[netsnmp] %.*s", static_cast<int>(length), m->msg);
    return 0;
}

} // namespace

void start_library(const char* folder)
{
    static bool started = false;
    if (started) return;
    started = true;
    (void)PlvCreateHostFolders(folder);
    snmp_set_do_debugging(0);
    snmp_disable_log();
    (void)snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, &LogLibraryMessage, nullptr);
    snmp_enable_calllog();
    const int off[] = {NETSNMP_DS_LIB_DONT_READ_CONFIGS,       NETSNMP_DS_LIB_DONT_PERSIST_STATE,
                       NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE,
                       NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES,    NETSNMP_DS_LIB_NO_TOKEN_WARNINGS};
    for (const int flag : off) (void)netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, flag, 1);
    // The folder holds no MIB file: names are numeric here.
    for (const int path :
         {NETSNMP_DS_LIB_PERSISTENT_DIR, NETSNMP_DS_LIB_CONFIGURATION_DIR, NETSNMP_DS_LIB_MIBDIRS})
        (void)netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, path, folder);
    init_snmp("");
}

void clear_library()
{
    // Every user the operation's sessions made, with its keys, and every engine's time.
    while (struct usmUser* user = usm_get_userList()) {
        (void)usm_remove_user(user);
        (void)usm_free_user(user);
    }
    free_etimelist();
}

void close_session(void* session)
{
    if (session) (void)snmp_sess_close(session);
}

} // namespace NPmcNetSnmp
