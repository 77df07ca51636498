// The default SNMPv3 user plug-in: its merge rule over records of callers, with and without
// the library settings of the default user, and the record's texts read as outside input.

#include "devcomm/api/CPSWPluginUSMDefault.h"

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// What a plug-in answers.
struct CState
{
    // The order of the fields matters: the braced lists in StateOf and in the rows fill them by
    // position, and two swapped integers or texts would still compile.
    int version;
    std::string user;
    int level;
    int auth;
    int priv;
    std::string authPhrase;
    std::string privPhrase;
    std::string context;
};

// The getters lend pointers whose text the next set_settings overwrites; the std::string members
// take copies, so a state compares by content and stays as it was.
CState StateOf(const IPSWPluginUSM& plugin)
{
    return {plugin.get_version(),          plugin.get_user_name(),     plugin.get_security_level(),
            plugin.get_auth_protocol(),    plugin.get_priv_protocol(), plugin.get_auth_pass_phrase(),
            plugin.get_priv_pass_phrase(), plugin.get_context_name()};
}

void ExpectState(const CState& actual, const CState& expected)
{
    EXPECT_EQ(actual.version, expected.version);
    EXPECT_EQ(actual.user, expected.user);
    EXPECT_EQ(actual.level, expected.level);
    EXPECT_EQ(actual.auth, expected.auth);
    EXPECT_EQ(actual.priv, expected.priv);
    EXPECT_EQ(actual.authPhrase, expected.authPhrase);
    EXPECT_EQ(actual.privPhrase, expected.privPhrase);
    EXPECT_EQ(actual.context, expected.context);
}

// Zeroes the record first and copies at most size - 1 characters, so each text keeps a terminating
// zero and "" reads as not given. The numbers go in unchecked, which lets a row hand over 5, 9 or
// -1.
PSWSnmpV3Settings Record(const char* user, int level, int auth, int priv, const char* authPhrase,
                         const char* privPhrase, const char* context)
{
    PSWSnmpV3Settings record;
    std::memset(&record, 0, sizeof record);
    std::strncpy(record.user_name, user, sizeof record.user_name - 1);
    record.security_level = level;
    record.auth_protocol = auth;
    record.priv_protocol = priv;
    std::strncpy(record.auth_pass_phrase, authPhrase, sizeof record.auth_pass_phrase - 1);
    std::strncpy(record.priv_pass_phrase, privPhrase, sizeof record.priv_pass_phrase - 1);
    std::strncpy(record.context_name, context, sizeof record.context_name - 1);
    return record;
}

// For each row, sets or clears the three settings, builds a fresh plug-in, checks its defaults,
// applies the record and compares, then resets with a null record.
TEST(CPSWPluginUSMDefaultTest, MergesTheRecordWithTheDefaults)
{
    struct Row
    {
        const char* name;
        bool configured; // the three library settings hold a default user
        int version;
        PSWSnmpV3Settings record;
        CState expected;
    };
    // In the first row, level 5 and protocols 9 and -1 lie outside 0 to 2, so the defaults 2, 1
    // and 1 stay, and the empty texts leave the configured ones. Zero is inside the range and
    // counts as given: the last row's privacy protocol 0 replaces the default 1.
    const Row rows[] = {
        {"version 2, level 5 and no user: the default user at authPriv",
         true,
         2,
         Record("", 5, 9, -1, "", "", ""),
         {2, "plvmd5des", 2, 1, 1, "md5-auth-phrase-3", "des-priv-phrase-3", ""}},
        {"version 3: community-based requests",
         true,
         3,
         Record("", 5, 9, -1, "", "", ""),
         {-1, "plvmd5des", 2, 1, 1, "md5-auth-phrase-3", "des-priv-phrase-3", ""}},
        {"the all-zero record: level and protocols 0, the default texts",
         true,
         0,
         Record("", 0, 0, 0, "", "", ""),
         {0, "plvmd5des", 0, 0, 0, "md5-auth-phrase-3", "des-priv-phrase-3", ""}},
        {"only a privacy pass phrase: the default authentication phrase stays",
         true,
         2,
         Record("", 7, 7, 7, "", "own-priv", ""),
         {2, "plvmd5des", 2, 1, 1, "md5-auth-phrase-3", "own-priv", ""}},
        {"every field given",
         true,
         2,
         Record("plvshaaes", 1, 2, 2, "sha-phrase", "aes-phrase", "ctx"),
         {2, "plvshaaes", 1, 2, 2, "sha-phrase", "aes-phrase", "ctx"}},
        {"negative version and codes",
         true,
         -2,
         Record("", -1, -1, -1, "", "", ""),
         {-1, "plvmd5des", 2, 1, 1, "md5-auth-phrase-3", "des-priv-phrase-3", ""}},
        {"nothing configured: no user and no pass phrase at all",
         false,
         2,
         Record("", 5, 9, 9, "", "", ""),
         {2, "", 2, 1, 1, "", "", ""}},
        {"nothing configured, the caller's user",
         false,
         2,
         Record("plvmd5", 1, 1, 0, "md5-auth-phrase-2", "", ""),
         {2, "plvmd5", 1, 1, 0, "md5-auth-phrase-2", "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The settings go in before the plug-in is built, since the constructor already takes its
        // defaults from them.
        if (row.configured) {
            PlvSetSetting(CPSWPluginUSMDefault::kUserNameSetting, "plvmd5des");
            PlvSetSetting(CPSWPluginUSMDefault::kAuthPassPhraseSetting, "md5-auth-phrase-3");
            PlvSetSetting(CPSWPluginUSMDefault::kPrivPassPhraseSetting, "des-priv-phrase-3");
        } else {
            // Overrides of an earlier row would otherwise still apply. The empty texts expected
            // here also need the PLV_ environment variables of the three settings to be unset. As
            // the unconfigured rows come last, the test ends with the overrides cleared.
            PlvClearSetting(CPSWPluginUSMDefault::kUserNameSetting);
            PlvClearSetting(CPSWPluginUSMDefault::kAuthPassPhraseSetting);
            PlvClearSetting(CPSWPluginUSMDefault::kPrivPassPhraseSetting);
        }
        CPSWPluginUSMDefault plugin;
        ExpectState(StateOf(plugin), {-1, row.configured ? "plvmd5des" : "", 2, 1, 1,
                                      row.configured ? "md5-auth-phrase-3" : "",
                                      row.configured ? "des-priv-phrase-3" : "", ""});
        plugin.set_settings(row.version, &row.record);
        ExpectState(StateOf(plugin), row.expected);
        // A later record starts again from the defaults, and the texts are answered in place.
        const char* user = plugin.get_user_name();
        // After the row with every field given, this must bring level 1 and context "ctx" back to
        // 2 and empty.
        plugin.set_settings(0, nullptr);
        // Both sides are const char*, so this compares addresses, not contents: objects that
        // borrowed the text rely on the buffer staying put.
        EXPECT_EQ(plugin.get_user_name(), user);
        EXPECT_EQ(plugin.get_context_name(), std::string());
        EXPECT_EQ(plugin.get_security_level(), 2);
    }
}

TEST(CPSWPluginUSMDefaultTest, ReadsTheRecordAndTheSettingsAsOutsideInput)
{
    // Opened before the plug-in is built, because the constructor already reads the settings and
    // reports the over-long one.
    plvtest::CRecordedLog log("PSW", NPmcLogLevel::kError);
    // A default longer than its field is not cut: it is not used.
    PlvSetSetting(CPSWPluginUSMDefault::kUserNameSetting, "plvmd5des");
    // 64 + 7 = 71 characters, over the limit of 63; the distinct ending makes a logged copy
    // findable below.
    PlvSetSetting(CPSWPluginUSMDefault::kAuthPassPhraseSetting, std::string(64, 'a') + "-secret");
    // The longest text accepted: 63 characters and the terminating zero fill the 64-byte field.
    PlvSetSetting(CPSWPluginUSMDefault::kPrivPassPhraseSetting, std::string(63, 'p'));
    CPSWPluginUSMDefault plugin;
    EXPECT_STREQ(plugin.get_auth_pass_phrase(), "");
    EXPECT_EQ(plugin.get_priv_pass_phrase(), std::string(63, 'p'));

    // Fields that fill their width without a terminating zero are not read past and count as
    // not given.
    PSWSnmpV3Settings record = Record("", 1, 2, 2, "", "", "");
    // All 64 bytes are set, so no zero is left in the field. A read without a bound would go on
    // into security_level, which starts at offset 64.
    std::memset(record.user_name, 'u', sizeof record.user_name);
    std::memset(record.priv_pass_phrase, 's', sizeof record.priv_pass_phrase);
    std::memset(record.context_name, 'c', sizeof record.context_name);
    std::strcpy(record.auth_pass_phrase, "given-phrase");
    plugin.set_settings(2, &record);
    EXPECT_STREQ(plugin.get_user_name(), "plvmd5des");
    EXPECT_EQ(plugin.get_priv_pass_phrase(), std::string(63, 'p'));
    EXPECT_STREQ(plugin.get_context_name(), "");
    EXPECT_STREQ(plugin.get_auth_pass_phrase(), "given-phrase");
    EXPECT_EQ(plugin.get_security_level(), 1);
    const std::string all = log.take();
    EXPECT_NE(all.find("the setting CommSnmpV3AuthPassPhrase is longer than 63 characters; not used."),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("the user name of the settings record has no terminating zero inside its 64 bytes"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("the privacy pass phrase of the settings record"), std::string::npos) << all;
    EXPECT_NE(all.find("the context name of the settings record"), std::string::npos) << all;
    // No text of a setting or of the record reaches the log.
    for (const char* secret : {"-secret", "ssss", "uuuu", "cccc", "pppp", "plvmd5des", "given-phrase"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    // The overrides belong to the process, not to the plug-in, and would reach later tests. The
    // EXPECT checks above do not return early, so this runs even when one fails.
    PlvClearSetting(CPSWPluginUSMDefault::kUserNameSetting);
    PlvClearSetting(CPSWPluginUSMDefault::kAuthPassPhraseSetting);
    PlvClearSetting(CPSWPluginUSMDefault::kPrivPassPhraseSetting);
}

} // namespace
