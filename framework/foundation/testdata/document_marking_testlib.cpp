// A stand-in for the document-marking library. The full variant has every ZQNQD_ entry; the
// bare one only "ZQNQD_CreateHandle" and "ZQNQD_ReleaseHandle". PlvTestNqd... set the answers
// and tell what the library was asked.

#include "platform/module.h"
#include "platform/types.h"

#include <cstring>
#include <string>

namespace {
HANDLE g_handle = reinterpret_cast<HANDLE>(0x4e51);
int g_answer = 1;
std::string g_created; // the create call's texts and number, joined with '|'
int g_releases = 0;
} // namespace

PLV_EXPORT void PlvTestNqdSetHandle(HANDLE handle)
{
    g_handle = handle;
}
PLV_EXPORT void PlvTestNqdSetAnswer(int answer)
{
    g_answer = answer;
}
PLV_EXPORT const char* PlvTestNqdCreated()
{
    return g_created.c_str();
}
PLV_EXPORT int PlvTestNqdReleases()
{
    return g_releases;
}

PLV_EXPORT HANDLE ZQNQD_CreateHandle(const char* printer, const char* model, const char* language,
                                     unsigned version)
{
    g_created = std::string(printer) + "|" + model + "|" + language + "|" + std::to_string(version);
    return g_handle;
}
PLV_EXPORT int ZQNQD_ReleaseHandle(HANDLE)
{
    ++g_releases;
    return 1;
}

#ifdef PLV_NQD_FULL
PLV_EXPORT int ZQNQD_DisplayUI(HANDLE, HWND, void* settings, unsigned size, BOOL* markingOn)
{
    if (settings && size) std::memset(settings, 0xAB, size);
    if (markingOn) *markingOn = TRUE;
    return g_answer;
}
PLV_EXPORT int ZQNQD_GetSizeOfSettings(HANDLE)
{
    return 48;
}
PLV_EXPORT int ZQNQD_SetNQDSettings(HANDLE, const void*, unsigned size, const void*, int size2)
{
    return static_cast<int>(size) + size2;
}
PLV_EXPORT int ZQNQD_CheckConflict(HANDLE, void*, const void*, unsigned, HWND)
{
    return g_answer;
}
PLV_EXPORT int ZQNQD_GetNumOfIDs(HANDLE)
{
    return 3;
}
PLV_EXPORT int ZQNQD_GetIDList(HANDLE, void* records)
{
    std::memset(records, 0x11, 12);
    return 1;
}
PLV_EXPORT int ZQNQD_SetDriverSettings(HANDLE, void*)
{
    return 5;
}
PLV_EXPORT int ZQNQD_GetNumOfOutputs(HANDLE)
{
    return 2;
}
PLV_EXPORT int ZQNQD_SetJobInfo(HANDLE, void*)
{
    return 9;
}
PLV_EXPORT int ZQNQD_AddTM(HANDLE, const char*, const char*, void*, int output)
{
    return 100 + output;
}
#endif
