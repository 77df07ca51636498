// A stand-in for the outside status library "plvstat.dll": GetStatus fills the record with what
// a test set through PlvTestStatSet, and remembers the address it was asked for.

#include "platform/module.h"
#include "platform/types.h"

#include <cstring>

namespace {
constexpr unsigned kRecordBytes = 132;
BYTE g_record[kRecordBytes] = {1}; // state 1: ready
int g_result = 0;
DWORD g_lastAddress = 0;
int g_calls = 0;
} // namespace

// The record GetStatus gives (at most 132 bytes, the rest 0) and its answer.
PLV_EXPORT void PlvTestStatSet(const BYTE* record, unsigned size, int result)
{
    std::memset(g_record, 0, sizeof g_record);
    std::memcpy(g_record, record, size < kRecordBytes ? size : kRecordBytes);
    g_result = result;
}

PLV_EXPORT DWORD PlvTestStatLastAddress()
{
    return g_lastAddress;
}

PLV_EXPORT int PlvTestStatCalls()
{
    return g_calls;
}

PLV_EXPORT int GetStatus(DWORD address, BYTE* record)
{
    ++g_calls;
    g_lastAddress = address;
    if (g_result == 0) std::memcpy(record, g_record, kRecordBytes);
    return g_result;
}
