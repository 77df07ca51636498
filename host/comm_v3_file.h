#pragma once
// The text of the main job's SNMPv3 settings file (--comm-v3), read apart from the file so that
// anything a file may hold can be tried on it.

#include "devcomm/api/PSWSnmpV3Settings.h"

#include <string>

namespace plvhost {

// Reads `text`: one "key=value" a line (lines split at line feeds; empty lines and lines that
// begin with '#' skipped). Keys: user, auth-phrase, priv-phrase, context (texts that fit their
// fields; a later line of a key replaces the earlier), level, auth, priv (decimal numbers 0 to
// 2). *out is cleared first. False, with the key of the first line that is not of the form in
// *bad and *out cleared again, when a line is not.
bool ParseV3Settings(const std::string& text, PSWSnmpV3Settings* out, std::string* bad);

// A decimal number of 1 to 9 digits; false for any other text.
bool ParseCommNumber(const std::string& text, UINT32* out);

} // namespace plvhost
