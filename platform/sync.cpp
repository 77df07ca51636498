/*
 * Implements locks, atomic operations, sleeping and clocks on top of pthreads and POSIX time
 * calls. A lock lives inside the caller's CRITICAL_SECTION as a pthread mutex, so it must be
 * initialized before it is entered and deleted after its last use. Sleep and the tick counts share
 * one counter of skipped milliseconds. Wall-clock readers take their instant from one helper, and
 * date conversions pass through seconds since 1970 on their way to or from FILETIME.
 */
#include "platform/sync.h"

#include "platform/errors.h"
#include "platform/settings.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The mutex is built in place in the opaque bytes, so a platform whose pthread_mutex_t is larger
// or more strictly aligned has to fail here at compile time instead of overwriting the caller's
// neighbouring fields.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));
static_assert(alignof(pthread_mutex_t) <= 8);

namespace {

pthread_mutex_t* Mutex(LPCRITICAL_SECTION cs) { return reinterpret_cast<pthread_mutex_t*>(cs->opaque); }

// Callers own plain LONG variables, not std::atomic objects; the reference gives atomic access to
// that same storage. The const_cast drops volatile to match the reference's type.
std::atomic_ref<LONG> Ref(LONG volatile* target) { return std::atomic_ref<LONG>(*const_cast<LONG*>(target)); }

constexpr INT64 kUnixEpochInFileTime = 116444736000000000LL; // 1970-01-01 in 100 ns units since 1601

// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March so
// that the leap day falls at the end, and grouped in 400-year eras of 146097 days. For 2000-03-01,
// era is 5 and yoe, doy and doe are 0, giving 5 * 146097 - 719468 = 11017.
INT64 DaysFromCivil(INT64 y, unsigned m, unsigned d)
{
    // January and February belong to the preceding March-based year: 1970-01-01 is counted in
    // 1969, with doy 306.
    y -= m <= 2;
    const INT64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<INT64>(doe) - 719468;
}

void SystemTimeFromTm(const struct tm& t, LONG nanoseconds, LPSYSTEMTIME st)
{
    st->wYear = static_cast<WORD>(t.tm_year + 1900);
    st->wMonth = static_cast<WORD>(t.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st->wDay = static_cast<WORD>(t.tm_mday);
    st->wHour = static_cast<WORD>(t.tm_hour);
    st->wMinute = static_cast<WORD>(t.tm_min);
    st->wSecond = static_cast<WORD>(t.tm_sec);
    st->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

} // namespace

namespace {

// The wall clock: the real one, or the fixed instant of the setting "WallClock".
void WallClock(struct timespec* ts)
{
    if (const auto fixed = PlvGetSetting("WallClock"); fixed && !fixed->empty()) {
        char* end = nullptr;
        const long long seconds = std::strtoll(fixed->c_str(), &end, 10);
        // The whole text must be a number; "12x" leaves end at the x and falls through to the real
        // clock.
        if (end && *end == '\0') {
            ts->tv_sec = static_cast<time_t>(seconds);
            ts->tv_nsec = 0;
            return;
        }
    }
    ::clock_gettime(CLOCK_REALTIME, ts);
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // The default mutex type does not promise that its owner can lock it again; the recursive type
    // counts entries, which callers of nested EnterCriticalSection rely on.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(Mutex(cs), &attr);
    pthread_mutexattr_destroy(&attr);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD)
{
    InitializeCriticalSection(cs);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(Mutex(cs)); }
void EnterCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_lock(Mutex(cs)); }
// Any nonzero result, such as EBUSY while another thread holds the lock, becomes FALSE. The owner
// itself succeeds and owes one more LeaveCriticalSection.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return pthread_mutex_trylock(Mutex(cs)) == 0; }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_unlock(Mutex(cs)); }

// fetch_add returns the value before the addition, so one is added again to return the new value:
// a target of 4 becomes 5 and 5 is returned. InterlockedExchangeAdd below returns the old value
// instead.
LONG InterlockedIncrement(LONG volatile* target) { return Ref(target).fetch_add(1) + 1; }
LONG InterlockedDecrement(LONG volatile* target) { return Ref(target).fetch_sub(1) - 1; }
LONG InterlockedExchange(LONG volatile* target, LONG value) { return Ref(target).exchange(value); }
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) { return Ref(target).fetch_add(value); }
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand)
{
    // On a mismatch the call stores the value it found into comparand; on a match comparand
    // already equals the old value. Either way comparand is the previous value: with target 5 and
    // comparand 3, nothing is exchanged and 5 is returned.
    Ref(target).compare_exchange_strong(comparand, exchange);
    return comparand;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

namespace {

// The skipped sleeps of the playing clock (see sync.h), in milliseconds.
std::atomic<ULONGLONG> g_skippedMilliseconds{0};

bool ClockSkipsSleeps()
{
    return PlvGetSettingDword("ClockSkipsSleeps", 0) != 0;
}

} // namespace

void Sleep(DWORD milliseconds)
{
    if (ClockSkipsSleeps()) {
        g_skippedMilliseconds += milliseconds;
        return;
    }
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // A signal can end nanosleep early; it then writes the remaining time back into ts, so the
    // loop sleeps the rest and not the full length again.
    while (::nanosleep(&ts, &ts) != 0) {
    }
}

ULONGLONG GetTickCount64()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Adding the skipped time makes a wait loop that compares tick counts see its sleeps as
    // elapsed: after a skipped Sleep(5000) the result is 5000 higher at once.
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec / 1000000) +
           g_skippedMilliseconds.load();
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Counts nanoseconds, which must agree with the fixed frequency of 1000000000 reported by
    // QueryPerformanceFrequency; change both together.
    count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

FILETIME PlvFileTimeFromUnix(INT64 seconds, LONG nanoseconds)
{
    // Nanoseconds are cut to whole 100 ns units. One second after 1970 gives 10000000 +
    // 116444736000000000 = 116444736010000000, which is then split into the low and high 32 bits.
    const UINT64 v = static_cast<UINT64>(seconds * 10000000LL + nanoseconds / 100 + kUnixEpochInFileTime);
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

void GetSystemTimeAsFileTime(LPFILETIME ft)
{
    struct timespec ts;
    WallClock(&ts);
    *ft = PlvFileTimeFromUnix(ts.tv_sec, static_cast<LONG>(ts.tv_nsec));
}

void GetSystemTime(LPSYSTEMTIME st)
{
    struct timespec ts;
    WallClock(&ts);
    struct tm t;
    ::gmtime_r(&ts.tv_sec, &t);
    SystemTimeFromTm(t, static_cast<LONG>(ts.tv_nsec), st);
}

void GetLocalTime(LPSYSTEMTIME st)
{
    struct timespec ts;
    WallClock(&ts);
    struct tm t;
    ::localtime_r(&ts.tv_sec, &t);
    SystemTimeFromTm(t, static_cast<LONG>(ts.tv_nsec), st);
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st)
{
    if (!ft || !st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const UINT64 v = (static_cast<UINT64>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    // Values with the top bit set would turn negative in the signed conversion below, so they are
    // refused first.
    if (v >= 0x8000000000000000ull) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const INT64 units = static_cast<INT64>(v) - kUnixEpochInFileTime;
    INT64 secs = units / 10000000LL;
    INT64 rem = units % 10000000LL;
    // Division truncates toward zero, so times before 1970 need rounding down to keep the fraction
    // positive. For units = -1, secs 0 and rem -1 become -1 and 9999999, which is 23:59:59.999 on
    // the last day of 1969.
    if (rem < 0) {
        rem += 10000000LL;
        --secs;
    }
    const time_t t0 = static_cast<time_t>(secs);
    struct tm t;
    if (!::gmtime_r(&t0, &t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SystemTimeFromTm(t, static_cast<LONG>(rem * 100), st);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft)
{
    if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const INT64 days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    const INT64 secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    *ft = PlvFileTimeFromUnix(secs, static_cast<LONG>(st->wMilliseconds) * 1000000);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    // Both halves are joined before comparing, since the high part must outweigh the low: high 1
    // with low 0 is later than high 0 with low 0xFFFFFFFF.
    const UINT64 x = (static_cast<UINT64>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    const UINT64 y = (static_cast<UINT64>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : (x > y ? 1 : 0);
}

BOOL SystemTimeToTzSpecificLocalTime(const void* zone, const SYSTEMTIME* universal, LPSYSTEMTIME local)
{
    if (zone || !universal || !local || universal->wMonth < 1 || universal->wMonth > 12 ||
        universal->wDay < 1 || universal->wDay > 31 || universal->wHour > 23 || universal->wMinute > 59 ||
        universal->wSecond > 59) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct tm u
    {
    };
    u.tm_year = universal->wYear - 1900;
    u.tm_mon = universal->wMonth - 1;
    u.tm_mday = universal->wDay;
    u.tm_hour = universal->wHour;
    u.tm_min = universal->wMinute;
    u.tm_sec = universal->wSecond;
    // timegm reads the fields as UTC whatever the machine's zone; mktime would apply the local
    // offset here, and localtime_r would then merely undo it.
    const time_t when = ::timegm(&u);
    struct tm t
    {
    };
    if (when == static_cast<time_t>(-1) || !::localtime_r(&when, &t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SystemTimeFromTm(t, static_cast<LONG>(universal->wMilliseconds) * 1000000L, local);
    return TRUE;
}
