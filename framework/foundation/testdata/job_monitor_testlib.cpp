// A stand-in for the job-monitor client's library. Variants: "full" (every entry, with
// "WybSetWybDataEx"), "compact" (without the three optional entries) and "broken" (without
// the required "WybSetParamStyle"). The PlvTest... exports let a test set answers and read what
// the library was given.

#include "platform/module.h"
#include "platform/types.h"

#include <cstring>
#include <vector>

namespace {
HANDLE g_client = reinterpret_cast<HANDLE>(0x5151);
int g_initializeCalls = 0;
int g_uninitializeCalls = 0;
int g_execCalls = 0;
std::vector<BYTE> g_data;          // the record last given, as the library read it
long long g_firstEntryOffset = -1; // compact: the head's entry address minus the block's start
bool g_dataEx = false;
} // namespace

PLV_EXPORT void PlvTestWybSetClient(HANDLE client)
{
    g_client = client;
}
PLV_EXPORT int PlvTestWybCalls(int which)
{
    return which == 0 ? g_initializeCalls : which == 1 ? g_uninitializeCalls : g_execCalls;
}
PLV_EXPORT size_t PlvTestWybData(BYTE* out, size_t capacity, long long* firstEntryOffset, int* extended)
{
    if (out) std::memcpy(out, g_data.data(), g_data.size() < capacity ? g_data.size() : capacity);
    *firstEntryOffset = g_firstEntryOffset;
    *extended = g_dataEx ? 1 : 0;
    return g_data.size();
}

PLV_EXPORT HANDLE WybInitializeDocMon(int)
{
    ++g_initializeCalls;
    return g_client;
}
PLV_EXPORT int WybUnInitializeDocMon(HANDLE)
{
    ++g_uninitializeCalls;
    return 7;
}
PLV_EXPORT int WybExecDocMon(HANDLE)
{
    ++g_execCalls;
    return 1;
}
PLV_EXPORT INT_PTR WybCreateJobId(HANDLE, void* text)
{
    std::strcpy(static_cast<char*>(text), "JOB-1");
    return 1;
}
PLV_EXPORT INT_PTR WybCreateClientId(HANDLE, void* text)
{
    std::strcpy(static_cast<char*>(text), "CLIENT-1");
    return 1;
}
PLV_EXPORT int WybSetWybData(HANDLE, const void* data)
{
    const BYTE* block = static_cast<const BYTE*>(data);
    INT32 count = 0;
    std::memcpy(&count, block, 4);
    g_data.assign(block, block + 536 + 660 * static_cast<size_t>(count));
    const BYTE* first = nullptr;
    std::memcpy(&first, block + 528, sizeof first);
    g_firstEntryOffset = first - block;
    g_dataEx = false;
    return 11;
}
PLV_EXPORT int WybSetGroupStyle()
{
    return 0;
}
PLV_EXPORT int WybSetJobId()
{
    return 0;
}
PLV_EXPORT int WybSetDestinationCount()
{
    return 0;
}
PLV_EXPORT int WybSetPortName()
{
    return 0;
}
PLV_EXPORT int WybSetFriendlyName()
{
    return 0;
}
#ifndef PLV_WYB_BROKEN
PLV_EXPORT int WybSetParamStyle()
{
    return 0;
}
#endif
PLV_EXPORT int WybExecDocMonPreferences()
{
    return 0;
}
PLV_EXPORT int WybSetJobDestinations()
{
    return 0;
}

#ifdef PLV_WYB_EXTENDED
PLV_EXPORT int WybExecDocMonWithStatus()
{
    return 0;
}
PLV_EXPORT int WybExecDocMonPreferencesWithStatus()
{
    return 0;
}
PLV_EXPORT int WybSetWybDataEx(HANDLE, const void* data)
{
    const BYTE* record = static_cast<const BYTE*>(data);
    INT32 count = 0;
    std::memcpy(&count, record + 4, 4);
    g_data.assign(record, record + 608 + 812 * static_cast<size_t>(count));
    g_firstEntryOffset = -1;
    g_dataEx = true;
    return 12;
}
#endif
