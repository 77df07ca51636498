/*
 * Reads SNMPv3 settings text line by line into one record of fixed-size fields, with a strict
 * number reader that the command line's numeric options share. ParseV3Settings stops at the first
 * bad line and clears the record, so a caller gets either the whole text's settings or none. No
 * key is required: a text of comments alone succeeds and leaves the record cleared.
 */
#include "host/comm_v3_file.h"

#include <cstdlib>
#include <cstring>

namespace plvhost {

bool ParseCommNumber(const std::string& text, UINT32* out)
{
    // Nine digits give at most 999999999, which fits UINT32, so strtoul cannot overflow. Signs and
    // spaces are refused, and *out keeps its value on failure.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = static_cast<UINT32>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

bool ParseV3Settings(const std::string& text, PSWSnmpV3Settings* out, std::string* bad)
{
    *out = {};
    // The value must be shorter than its field, so that a terminating zero remains: a field of 32
    // bytes takes 31 characters.
    auto field = [](const std::string& value, char* into, size_t size) {
        if (value.size() >= size || value.find('\0') != std::string::npos) return false;
        // A later line of the same key leaves nothing of the earlier text behind.
        std::memset(into, 0, size);
        std::memcpy(into, value.c_str(), value.size());
        return true;
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line feed.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        // Only the first '=' splits the line, so a pass phrase may itself contain '='. Spaces and
        // a carriage return stay part of the value.
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        UINT32 n = 0;
        bool ok = equals != std::string::npos;
        if (key == "user") ok = ok && field(value, out->user_name, sizeof out->user_name);
        else if (key == "auth-phrase") ok = ok && field(value, out->auth_pass_phrase, sizeof out->auth_pass_phrase);
        else if (key == "priv-phrase") ok = ok && field(value, out->priv_pass_phrase, sizeof out->priv_pass_phrase);
        else if (key == "context") ok = ok && field(value, out->context_name, sizeof out->context_name);
        else if (key == "level" && ParseCommNumber(value, &n) && n <= 2) out->security_level = static_cast<INT32>(n);
        else if (key == "auth" && ParseCommNumber(value, &n) && n <= 2) out->auth_protocol = static_cast<INT32>(n);
        else if (key == "priv" && ParseCommNumber(value, &n) && n <= 2) out->priv_protocol = static_cast<INT32>(n);
        else ok = false;
        if (!ok) {
            if (bad) *bad = key;
            // What was read so far may hold a pass phrase.
            *out = {};
            return false;
        }
    }
    return true;
}

} // namespace plvhost
