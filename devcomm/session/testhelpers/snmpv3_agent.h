#pragma once
// Test support for the SNMPv3 session: the users every SNMPv3 test agent knows, user-based
// targets for them, and Net-SNMP's command-line tools asked as the same users, reading no
// configuration of the machine or the user and writing only below the test's root.

#include "devcomm/session/testhelpers/snmp_agent.h"

#include "devcomm/snmp/pms_create.h"

#include <string>

namespace plvtest {

// One SNMPv3 user as the agent and the tools name it. Levels: 0 noAuthNoPriv, 1 authNoPriv,
// 2 authPriv; protocols: 1 MD5 or DES, 2 SHA or AES.
struct CV3User
{
    const char* name;
    int level;
    int auth;
    const char* authPhrase;
    int priv;
    const char* privPhrase;
    bool writes;
};

// The users: authPriv with SHA and AES, authNoPriv with MD5, authPriv with MD5 and DES (the
// defaults of the user settings), noAuthNoPriv.
inline const CV3User kShaAes = {"plvshaaes", 2, 2, "sha-auth-phrase-1", 2, "aes-priv-phrase-1", true};
inline const CV3User kMd5 = {"plvmd5", 1, 1, "md5-auth-phrase-2", 0, "", false};
inline const CV3User kMd5Des = {"plvmd5des", 2, 1, "md5-auth-phrase-3", 1, "des-priv-phrase-3", true};
inline const CV3User kNoAuth = {"plvnoauth", 0, 0, "", 0, "", false};

// The agent's SNMPv3 lines: its engine identifier (a text), the four users (the SHA user's
// authentication phrase replaced by `shaPhrase` when given), their access, a writable text
// and its system name.
// The agent's lines for its engine identifier (a text) and the four users with their access
// (the SHA user's authentication phrase replaced by `shaPhrase` when given).
inline std::string V3UserLines(const std::string& engine, const std::string& shaPhrase = "")
{
    const std::string sha = shaPhrase.empty() ? kShaAes.authPhrase : shaPhrase;
    return "engineID " + engine + "\n" + "createUser plvshaaes SHA \"" + sha + "\" AES \"" +
           kShaAes.privPhrase + "\"\n" + "createUser plvmd5 MD5 \"" + kMd5.authPhrase + "\"\n" +
           "createUser plvmd5des MD5 \"" + kMd5Des.authPhrase + "\" DES \"" + kMd5Des.privPhrase + "\"\n" +
           "createUser plvnoauth\n" +
           "rwuser plvshaaes priv\nrouser plvmd5 auth\nrwuser plvmd5des priv\nrouser plvnoauth noauth\n";
}

inline std::string V3AgentConfig(const std::string& engine, const std::string& sysName,
                                 const std::string& shaPhrase = "")
{
    return V3UserLines(engine, shaPhrase) +
           "override -rw .1.3.6.1.2.1.43.5.1.1.16.1 octet_str \"Sample printer\"\n" + "sysname " + sysName +
           "\n" + "syslocation Test bench\n";
}

// A user-based target of `user` for host and port.
inline CTargetPtr V3Target(const CV3User& user, const char* host, USHORT port, int timeoutMs = 500,
                           int retries = 0)
{
    IPmsUsmTarget* target = pms_create_usm_target(nullptr);
    target->set_version(NPmsVersion::kV3);
    target->set_timeout(timeoutMs);
    target->set_retries(retries);
    target->set_max_message_size(1400);
    (void)target->set_user_name(user.name);
    (void)target->set_security_level(user.level);
    (void)target->set_auth_protocol(user.auth);
    (void)target->set_auth_pass_phrase(user.authPhrase);
    (void)target->set_priv_protocol(user.priv);
    (void)target->set_priv_pass_phrase(user.privPhrase);
    IPmcNetworkAddress* address = pmc_create_network_address_from_text(host, port, nullptr);
    if (address) {
        (void)target->set_address(address);
        address->release();
    }
    return CTargetPtr(target);
}

// The tool's options for the user, as Net-SNMP names levels and protocols.
inline std::string V3Options(const CV3User& user)
{
    static const char* levels[] = {"noAuthNoPriv", "authNoPriv", "authPriv"};
    std::string out = std::string("-v3 -u ") + user.name + " -l " + levels[user.level];
    if (user.level >= 1)
        out += std::string(" -a ") + (user.auth == 1 ? "MD5" : "SHA") + " -A " + user.authPhrase;
    if (user.level == 2)
        out += std::string(" -x ") + (user.priv == 1 ? "DES" : "AES") + " -X " + user.privPhrase;
    return out;
}

// What a Net-SNMP tool prints on its standard output for the request, reading no snmp.conf
// of the machine or the user and keeping its persistent files below the test's root.
inline std::string V3Tool(const std::string& tool, const std::string& options, const std::string& endpoint,
                          const std::string& names, const std::string& netns = "")
{
    const std::string folder = Root() + "/tools";
    std::filesystem::create_directories(folder + "/persist");
    const std::string prefix = netns.empty() ? "" : "ip netns exec " + netns + " ";
    return Output(prefix + "env MIBS= SNMPCONFPATH=" + folder + " SNMP_PERSISTENT_DIR=" + folder +
                  "/persist " + tool + " " + options + " -Onqt -t 1 -r 0 " + endpoint + " " + names +
                  " 2>/dev/null");
}

} // namespace plvtest
