#pragma once
// Threads, locks and clocks of the platform layer.

#include "platform/types.h"

// A recursive lock, as the system's critical section: the owning thread may enter again and
// must leave as often as it entered. The storage is opaque; only platform/ knows its content.
struct CRITICAL_SECTION
{
    alignas(8) unsigned char opaque[48];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);

LONG InterlockedIncrement(LONG volatile* target);
LONG InterlockedDecrement(LONG volatile* target);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// Sleeps. With the setting "ClockSkipsSleeps" (platform/settings.h) at 1 the sleep returns at
// once and the tick counts below move on by its length instead, so that a test of a long wait
// takes no time; the other clocks are not moved.
void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start (the monotonic clock), wrapping at 2^32.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Wall-clock time: the machine's, or with the setting "WallClock" (seconds since 1970, UTC) that
// fixed instant, so that a test can print a known date.
void GetSystemTime(LPSYSTEMTIME st);
void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTimeAsFileTime(LPFILETIME ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// A UTC time as the machine's local time; the zone must be null (the machine's own). FALSE with
// ERROR_INVALID_PARAMETER for a time that is no date.
BOOL SystemTimeToTzSpecificLocalTime(const void* zone, const SYSTEMTIME* universal, LPSYSTEMTIME local);

// Conversions between host time (seconds and nanoseconds since 1970) and FILETIME (100 ns
// units since 1601), for the platform's own use.
FILETIME PlvFileTimeFromUnix(INT64 seconds, LONG nanoseconds);
