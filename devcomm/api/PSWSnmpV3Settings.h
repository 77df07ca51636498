#pragma once
// The SNMPv3 settings record that callers of the library hand to its searches and bindings.

#include "devcomm/api/psw_export.h"

#include "platform/types.h"

#include <cstddef>

// 716 bytes, little-endian, every text NUL-terminated inside its field. An empty text or a
// number outside 0 to 2 leaves the user plug-in's default in force (CPSWPluginUSMDefault). The
// record comes from the caller: a text that has no terminating zero inside its field counts as
// not given.
struct PSWSnmpV3Settings
{
    static constexpr size_t kUserNameSize = 64;
    static constexpr size_t kPassPhraseSize = 64;
    static constexpr size_t kContextNameSize = 512;

    char user_name[kUserNameSize];
    INT32 security_level; // 0 noAuthNoPriv, 1 authNoPriv, 2 authPriv
    INT32 auth_protocol;  // 1 HMAC-MD5, 2 HMAC-SHA
    INT32 priv_protocol;  // 1 DES, 2 AES
    char auth_pass_phrase[kPassPhraseSize];
    char priv_pass_phrase[kPassPhraseSize];
    char context_name[kContextNameSize];
};
static_assert(sizeof(PSWSnmpV3Settings) == 716);
static_assert(offsetof(PSWSnmpV3Settings, user_name) == 0);
static_assert(offsetof(PSWSnmpV3Settings, security_level) == 64);
static_assert(offsetof(PSWSnmpV3Settings, auth_protocol) == 68);
static_assert(offsetof(PSWSnmpV3Settings, priv_protocol) == 72);
static_assert(offsetof(PSWSnmpV3Settings, auth_pass_phrase) == 76);
static_assert(offsetof(PSWSnmpV3Settings, priv_pass_phrase) == 140);
static_assert(offsetof(PSWSnmpV3Settings, context_name) == 204);
