// A stand-in for the job-owner library that a description names with "*DHDLL:". PlvTestDH...
// set its answers and tell what it was asked. The job-header tests load it too.

#include "platform/module.h"
#include "platform/types.h"

#include <cstring>
#include <string>

namespace {
int g_result = 1;
std::string g_text = "owner";
bool g_unterminated = false;
std::string g_call; // the last call: its name and small arguments
std::u16string g_typed;
// The host-address entry's own answer, once a test sets one; until then it answers as the others.
bool g_hostAnswerSet = false;
int g_hostResult = 1;
std::string g_hostText;
} // namespace

PLV_EXPORT void PlvTestDHSetAnswer(int result, const char* text, int unterminated)
{
    g_result = result;
    g_text = text;
    g_unterminated = unterminated != 0;
}
PLV_EXPORT void PlvTestDHSetHostAddressAnswer(int result, const char* text)
{
    g_hostAnswerSet = true;
    g_hostResult = result;
    g_hostText = text;
}
PLV_EXPORT const char* PlvTestDHCall()
{
    return g_call.c_str();
}
PLV_EXPORT size_t PlvTestDHTyped(char16_t* out, size_t capacity)
{
    const size_t n = g_typed.size() < capacity ? g_typed.size() : capacity;
    std::memcpy(out, g_typed.data(), n * sizeof(char16_t));
    return g_typed.size();
}

namespace {
int Answer(char* out, WORD* size, const std::string& text, int result)
{
    if (g_unterminated) {
        std::memset(out, 'Z', *size);
    } else {
        const size_t n = text.size() + 1 <= *size ? text.size() + 1 : *size;
        std::memcpy(out, text.c_str(), n);
        *size = static_cast<WORD>(n);
    }
    return result;
}
int Answer(char* out, WORD* size)
{
    return Answer(out, size, g_text, g_result);
}
} // namespace

PLV_EXPORT int DHGetKVORStringOfJobOwnerStringFromUserHostName(WORD kind, WORD flag, void* reserved,
                                                               char* out, WORD* size, int* status)
{
    g_call = "FromUserHostName " + std::to_string(kind) + " " + std::to_string(flag) + " " +
             (reserved ? "ptr" : "0") + " " + std::to_string(*size);
    *status = 0;
    return Answer(out, size);
}
PLV_EXPORT int DHGetKVORStringOfJobOwnerFromInputW(WORD kind, const WCHAR* name, WORD flag, void* reserved,
                                                   char* out, WORD* size, int* status)
{
    g_call = "FromInputW " + std::to_string(kind) + " " + std::to_string(flag) + " " +
             (reserved ? "ptr" : "0") + " " + std::to_string(*size);
    g_typed = name;
    *status = 0;
    return Answer(out, size);
}
PLV_EXPORT int DHGetKVORStringOfHostAddress(char* out, WORD* size, int* status)
{
    g_call = "HostAddress " + std::to_string(*size);
    *status = 0;
    if (g_hostAnswerSet) return Answer(out, size, g_hostText, g_hostResult);
    return Answer(out, size);
}
PLV_EXPORT int DHIsValidJobOwnerStringCodeAndLengthW()
{
    return 1;
}
PLV_EXPORT int DHGetKVORStringOfNup()
{
    return 1;
}
