/*
 * Keeps the SNMPv3 user, security level, protocols, pass phrases and context name of a session,
 * with defaults taken from constants and the library settings. set_settings first returns
 * everything to the defaults and then lays the usable fields of the caller's record over them, so
 * nothing from an earlier call survives. An unusable field is not an error to the caller: its
 * default stays.
 */
#include "devcomm/api/CPSWPluginUSMDefault.h"

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/pmc_log_secrets.h"

#include "platform/settings.h"

#include <cstring>
#include <string>

namespace {

constexpr int kDefaultSecurityLevel = 2; // authPriv
constexpr int kDefaultAuthProtocol = 1;  // HMAC-MD5
constexpr int kDefaultPrivProtocol = 1;  // DES

// One range serves the version, the security level and both protocols; a value outside 0 to 2
// leaves the default in place.
bool IsCode(int value)
{
    return value >= 0 && value <= 2;
}

// The library setting `name` into `out` (`size` bytes); empty when it is not configured or
// longer than the field holds.
template <size_t N> void LoadSetting(const char* name, char (&out)[N])
{
    // Wiped first, so a refused setting leaves the field empty, and the copy below, which writes
    // no terminator, relies on the zeros left here.
    NPmcLogSecrets::wipe(out, N);
    std::string value = PlvGetSettingOr(name, "");
    // A value of exactly N characters is refused too, as it would leave no room for the
    // terminator. The log gives the setting's name, not its value.
    if (value.size() >= N) {
        pmc_log(
            "PSW", NPmcLogLevel::kError,
            "[CPSWPluginUSMDefault::set_settings] the setting %s is longer than %zu characters; not used.",
            name, N - 1);
    } else {
        std::memcpy(out, value.data(), value.size());
    }
    // The local string may hold a pass phrase, so it is wiped before its memory is given back.
    NPmcLogSecrets::wipe(value.data(), value.size());
}

// A text field of the caller's record into `out` when it is given: terminated inside its
// field and not empty.
template <size_t N> void TakeText(const char (&field)[N], char (&out)[N], const char* what)
{
    // The search is bounded by the field, so a record without a terminator is not read past its
    // end.
    const void* end = std::memchr(field, '\0', N);
    if (!end) {
        pmc_log("PSW", NPmcLogLevel::kError,
                "[CPSWPluginUSMDefault::set_settings] the %s of the settings record has no terminating zero "
                "inside its %zu bytes; the default applies.",
                what, N);
        return;
    }
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - field);
    // Empty means not given, so a caller cannot blank out a configured default this way.
    if (length == 0) return;
    // Without the wipe, a short text would keep the tail of a longer default behind it.
    NPmcLogSecrets::wipe(out, N);
    std::memcpy(out, field, length);
}

} // namespace

CPSWPluginUSMDefault::CPSWPluginUSMDefault()
{
    std::memset(m_userName, 0, sizeof m_userName);
    std::memset(m_authPassPhrase, 0, sizeof m_authPassPhrase);
    std::memset(m_privPassPhrase, 0, sizeof m_privPassPhrase);
    std::memset(m_contextName, 0, sizeof m_contextName);
    Reset();
}

CPSWPluginUSMDefault::~CPSWPluginUSMDefault()
{
    NPmcLogSecrets::wipe(m_authPassPhrase, sizeof m_authPassPhrase);
    NPmcLogSecrets::wipe(m_privPassPhrase, sizeof m_privPassPhrase);
}

// The object must have been created with new, and must not be used after this call.
void CPSWPluginUSMDefault::release()
{
    delete this;
}

void CPSWPluginUSMDefault::Reset()
{
    // Lies outside the range IsCode accepts, so it marks that no version was chosen.
    m_version = -1;
    LoadSetting(kUserNameSetting, m_userName);
    m_securityLevel = kDefaultSecurityLevel;
    m_authProtocol = kDefaultAuthProtocol;
    m_privProtocol = kDefaultPrivProtocol;
    LoadSetting(kAuthPassPhraseSetting, m_authPassPhrase);
    LoadSetting(kPrivPassPhraseSetting, m_privPassPhrase);
    std::memset(m_contextName, 0, sizeof m_contextName);
}

void CPSWPluginUSMDefault::set_settings(int version, const PSWSnmpV3Settings* settings)
{
    Reset();
    // Applied before the null check, so a version counts even without a record. Version 3 fails
    // the range check and leaves -1.
    if (IsCode(version)) m_version = version;
    if (!settings) return;
    TakeText(settings->user_name, m_userName, "user name");
    if (IsCode(settings->security_level)) m_securityLevel = settings->security_level;
    if (IsCode(settings->auth_protocol)) m_authProtocol = settings->auth_protocol;
    if (IsCode(settings->priv_protocol)) m_privProtocol = settings->priv_protocol;
    TakeText(settings->auth_pass_phrase, m_authPassPhrase, "authentication pass phrase");
    TakeText(settings->priv_pass_phrase, m_privPassPhrase, "privacy pass phrase");
    TakeText(settings->context_name, m_contextName, "context name");
}
