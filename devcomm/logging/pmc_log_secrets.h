#pragma once
// The secrets that no log line may carry.
//
// Community strings, SNMPv3 pass phrases and keys must never reach a log at any level. The
// objects that hold one (the targets and sessions of the SNMP layer) remember it here for as
// long as they hold it, and every log session masks each remembered secret in the message part
// of every line before any stream sees the line. Code must still not log a secret on purpose:
// this is the net under the rule, not a licence.
//
// Registrations are counted: bytes remembered twice stay masked until they are forgotten twice.
// The registry keeps its own copy of each secret and wipes it when the last registration goes.
// Safe to use from any thread.

#include <cstddef>

namespace NPmcLogSecrets {

// What stands in a line where a secret was.
inline constexpr const char kMask[] = "****";

// Remembers `length` bytes as a secret. Nothing happens for an empty secret or null bytes.
// 0, or -3 when memory runs out (the secret is then not masked).
int remember(const void* bytes, size_t length);

// Remembers a key: its bytes and their hexadecimal text in lower and upper case, the forms in
// which a key could be printed. 0 or -3 (then none of the forms is remembered).
int remember_key(const void* bytes, size_t length);

// Ends one registration of the secret (of the key's forms); unknown bytes are ignored.
void forget(const void* bytes, size_t length);
void forget_key(const void* bytes, size_t length);

// Masks the remembered secrets in the message part of a line: the bytes [from, length) of
// `line`, a buffer of `capacity` bytes that holds `length` bytes and a terminator. Each
// occurrence is replaced by kMask; when `cut` is true (the message was cut at the end of the
// buffer) a tail that begins a secret is masked too. Returns the new length (the result is
// cut to capacity - 1 bytes and terminated). Allocates nothing.
size_t mask(char* line, size_t from, size_t length, size_t capacity, bool cut);

// Overwrites `length` bytes so that the compiler cannot drop the stores.
void wipe(void* bytes, size_t length);

} // namespace NPmcLogSecrets
