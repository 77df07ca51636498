// A stand-in for the outside colour-conversion plug-in, with its seven NIE_ entry points. It
// records every call (name and arguments, one line each) and converts an image by inverting
// every byte, so that a page shows whether the plug-in's conversion was used. PlvTestNie...
// read the record, clear it and choose the answers of the calls.

#include "platform/module.h"
#include "platform/types.h"

#include <map>
#include <string>

namespace {

std::string g_calls;
std::map<std::string, LONG> g_answers;
int g_handle = 0x4e;

LONG Answer(const char* name)
{
    const auto it = g_answers.find(name);
    return it == g_answers.end() ? 0 : it->second;
}

void Record(const std::string& line)
{
    g_calls += line;
    g_calls += '\n';
}

std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; text && *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

} // namespace

PLV_EXPORT void* NIE_LoadNIE32(const WCHAR* path)
{
    Record("Load " + Narrow(path));
    return Answer("NIE_LoadNIE32") ? nullptr : &g_handle;
}

PLV_EXPORT LONG NIE_FreeNIE32(void* handle)
{
    Record(handle == &g_handle ? "Free" : "Free ?");
    return Answer("NIE_FreeNIE32");
}

PLV_EXPORT LONG NIE_CreateParam_Begin32(void* handle, BYTE mode)
{
    Record(std::string(handle == &g_handle ? "Begin " : "Begin ? ") + std::to_string(mode));
    return Answer("NIE_CreateParam_Begin32");
}

PLV_EXPORT LONG NIE_CreateParam32(void* handle, const BYTE* pixels, LONG width, LONG height)
{
    Record(std::string(handle == &g_handle ? "Param " : "Param ? ") + std::to_string(width) + "x" +
           std::to_string(height) + (pixels ? "" : " null"));
    return Answer("NIE_CreateParam32");
}

PLV_EXPORT LONG NIE_CreateParam_End32(void* handle)
{
    Record(handle == &g_handle ? "End" : "End ?");
    return Answer("NIE_CreateParam_End32");
}

PLV_EXPORT LONG NIE_DeleteParam32(void* handle)
{
    Record(handle == &g_handle ? "Delete" : "Delete ?");
    return Answer("NIE_DeleteParam32");
}

PLV_EXPORT LONG NIE_ColorConvert32(void* handle, const BYTE* source, BYTE* destination, LONG width, LONG height)
{
    Record(std::string(handle == &g_handle ? "Convert " : "Convert ? ") + std::to_string(width) + "x" +
           std::to_string(height));
    const LONG answer = Answer("NIE_ColorConvert32");
    if (answer != 0 || !source || !destination || width <= 0 || height <= 0) return answer;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    for (size_t i = 0; i < bytes; ++i) destination[i] = static_cast<BYTE>(255 - source[i]);
    return 0;
}

// The calls since the last clear, one a line.
PLV_EXPORT const char* PlvTestNieCalls()
{
    return g_calls.c_str();
}

// Clears the record and the answers.
PLV_EXPORT void PlvTestNieReset()
{
    g_calls.clear();
    g_answers.clear();
}

// The answer of entry point `name` from now on (NIE_LoadNIE32: non-zero answers a null handle).
PLV_EXPORT void PlvTestNieAnswer(const char* name, LONG answer)
{
    g_answers[name] = answer;
}
