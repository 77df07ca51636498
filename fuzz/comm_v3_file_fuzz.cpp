// The main job's SNMPv3 settings file (--comm-v3) over any text a file may hold: what it reads
// leaves every text of the record terminated inside its field and every number 0 to 2, and a
// file read once reads the same again when written back in its own form.

#include "host/comm_v3_file.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool Terminated(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    PSWSnmpV3Settings settings;
    std::string bad;
    if (!plvhost::ParseV3Settings(text, &settings, &bad)) return 0;
    plvfuzz::Check(Terminated(settings.user_name, sizeof settings.user_name));
    plvfuzz::Check(Terminated(settings.auth_pass_phrase, sizeof settings.auth_pass_phrase));
    plvfuzz::Check(Terminated(settings.priv_pass_phrase, sizeof settings.priv_pass_phrase));
    plvfuzz::Check(Terminated(settings.context_name, sizeof settings.context_name));
    for (INT32 n : {settings.security_level, settings.auth_protocol, settings.priv_protocol})
        plvfuzz::Check(n >= 0 && n <= 2);
    // The record written back as a file reads as the same record.
    const std::string again = std::string("user=") + settings.user_name + "\nauth-phrase=" +
                              settings.auth_pass_phrase + "\npriv-phrase=" + settings.priv_pass_phrase +
                              "\ncontext=" + settings.context_name + "\nlevel=" +
                              std::to_string(settings.security_level) + "\nauth=" +
                              std::to_string(settings.auth_protocol) + "\npriv=" +
                              std::to_string(settings.priv_protocol) + "\n";
    PSWSnmpV3Settings second;
    // A text that holds a line feed of its own cannot be written back as one line.
    bool oneLine = true;
    for (const char* field : {settings.user_name, settings.auth_pass_phrase, settings.priv_pass_phrase,
                              settings.context_name})
        oneLine &= std::strchr(field, '\n') == nullptr;
    if (!oneLine) return 0;
    plvfuzz::Check(plvhost::ParseV3Settings(again, &second, &bad));
    plvfuzz::Check(std::memcmp(&settings, &second, sizeof settings) == 0);
    return 0;
}
