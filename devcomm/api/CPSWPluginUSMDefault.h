#pragma once
// The built-in SNMPv3 user plug-in of a session.

#include "devcomm/api/IPSWPluginUSM.h"

// Its defaults, the state after construction and at the start of every `set_settings`: version
// selector -1, security level 2 (authPriv), HMAC-MD5, DES, an empty context name, and the user
// name and the two pass phrases of the library settings below. No user name or pass phrase is
// built into the library: where an installation configures none, the texts are empty, and a
// request that needs them is refused by the printer. The texts are never logged.
//
// The settings (platform settings: an override of the process, else the environment variable
// PLV_<NAME in upper case>), each of at most 63 characters; a longer one is not used (logged,
// without its text), since a cut pass phrase would be another secret:
//   CommSnmpV3UserName        the default user name
//   CommSnmpV3AuthPassPhrase  the default authentication pass phrase
//   CommSnmpV3PrivPassPhrase  the default privacy pass phrase
//
// Merge rule of `set_settings`: every member back to its default; a version selector of 0, 1 or
// 2 is kept (any other leaves -1); a non-empty user name, pass phrase or context name of the
// record replaces the default; a security level or protocol of 0, 1 or 2 of the record is kept.
// A text of the record without its terminating zero inside its field counts as not given (the
// default applies); that caller's error is logged to the "PSW" log, without the text. So an
// all-zero record gives version 0, security level 0 and protocols 0 with the default texts.
class PSW_EXPORT_CLASS CPSWPluginUSMDefault final : public IPSWPluginUSM
{
public:
    static constexpr const char kUserNameSetting[] = "CommSnmpV3UserName";
    static constexpr const char kAuthPassPhraseSetting[] = "CommSnmpV3AuthPassPhrase";
    static constexpr const char kPrivPassPhraseSetting[] = "CommSnmpV3PrivPassPhrase";

    CPSWPluginUSMDefault();
    ~CPSWPluginUSMDefault() override;
    CPSWPluginUSMDefault(const CPSWPluginUSMDefault&) = delete;
    CPSWPluginUSMDefault& operator=(const CPSWPluginUSMDefault&) = delete;

    void set_settings(int version, const PSWSnmpV3Settings* settings) override;
    void release() override;
    int get_version() const override { return m_version; }
    const char* get_user_name() const override { return m_userName; }
    int get_security_level() const override { return m_securityLevel; }
    int get_auth_protocol() const override { return m_authProtocol; }
    int get_priv_protocol() const override { return m_privProtocol; }
    const char* get_auth_pass_phrase() const override { return m_authPassPhrase; }
    const char* get_priv_pass_phrase() const override { return m_privPassPhrase; }
    const char* get_context_name() const override { return m_contextName; }

private:
    void Reset();

    int m_version;
    char m_userName[PSWSnmpV3Settings::kUserNameSize];
    int m_securityLevel;
    int m_authProtocol;
    int m_privProtocol;
    char m_authPassPhrase[PSWSnmpV3Settings::kPassPhraseSize];
    char m_privPassPhrase[PSWSnmpV3Settings::kPassPhraseSize];
    char m_contextName[PSWSnmpV3Settings::kContextNameSize];
};
