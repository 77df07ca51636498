/*
 * Answers version queries and version tests from settings that are read again on each call.
 * Setting texts go through one parser, and a text it refuses falls back: the reported version to
 * the true one, the true one to the default. The queries fill the caller's record with the
 * reported version, while VerifyVersionInfoW works on the true one, so the two can disagree. For a
 * test, the caller first packs its conditions with VerSetConditionMask, and the same three-bit
 * layout is unpacked here.
 */
#include "platform/version.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/settings.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct CVersion
{
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
};

constexpr CVersion kDefaultVersion{10, 0, 19045};

// "major.minor" or "major.minor.build"; nothing for any other text.
std::optional<CVersion> ParseVersion(const std::string& text)
{
    CVersion v;
    // Filled in this order; when the text ends after the minor number, the build keeps its 0.
    DWORD* fields[] = {&v.major, &v.minor, &v.build};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    int read = 0;
    for (DWORD* field : fields) {
        const auto [next, ec] = std::from_chars(p, end, *field);
        // from_chars skips no blanks, takes no minus sign for an unsigned field and reports
        // overflow, so "4294967296.0" is refused rather than wrapped.
        if (ec != std::errc() || next == p) return std::nullopt;
        ++read;
        p = next;
        if (p == end) break;
        if (*p != '.') return std::nullopt;
        ++p;
    }
    if (p != end || read < 2) return std::nullopt;
    return v;
}

CVersion TrueVersion()
{
    if (auto s = PlvGetSetting("OsVersion"))
        if (auto v = ParseVersion(*s)) return *v;
    return kDefaultVersion;
}

CVersion ReportedVersion()
{
    if (auto s = PlvGetSetting("OsReportedVersion"))
        if (auto v = ParseVersion(*s)) return *v;
    // Not the default: with only "OsVersion" set, the queries and the tests must agree.
    return TrueVersion();
}

// Expects a type bit that is set, as the loop ends only on a 1. VER_MAJORVERSION (2) has index 1,
// so its condition lies in bits 3 to 5; a type never given a condition reads as 0.
BYTE ConditionOf(ULONGLONG mask, DWORD typeBit)
{
    int index = 0;
    while (!(typeBit & 1u)) {
        typeBit >>= 1;
        ++index;
    }
    return static_cast<BYTE>((mask >> (index * 3)) & 7u);
}

// The system's value stands on the left: VER_GREATER asks whether the system is newer than the
// wanted value, not the reverse.
bool Holds(BYTE condition, ULONGLONG actual, ULONGLONG wanted)
{
    switch (condition) {
    case VER_EQUAL:
        return actual == wanted;
    case VER_GREATER:
        return actual > wanted;
    case VER_GREATER_EQUAL:
        return actual >= wanted;
    case VER_LESS:
        return actual < wanted;
    case VER_LESS_EQUAL:
        return actual <= wanted;
    default:
        return false;
    }
}

bool IsComparison(BYTE condition)
{
    // Keeps out 0 (no condition given) as well as VER_AND and VER_OR, which Holds could not
    // evaluate.
    return condition >= VER_EQUAL && condition <= VER_LESS_EQUAL;
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!info) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The size tells which record the caller really has, so it is checked before anything is
        // written. Both layouts agree up to szCSDVersion, which is why one pointer type serves for
        // both.
        const DWORD size = info->dwOSVersionInfoSize;
        if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        const CVersion v = ReportedVersion();
        info->dwMajorVersion = v.major;
        info->dwMinorVersion = v.minor;
        info->dwBuildNumber = v.build;
        info->dwPlatformId = VER_PLATFORM_WIN32_NT;
        std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
        // These fields start at byte 276, just past the end of the shorter record, so they may be
        // written only when the caller named the longer one.
        if (size == sizeof(OSVERSIONINFOEXW)) {
            auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
            ex->wServicePackMajor = 0;
            ex->wServicePackMinor = 0;
            ex->wSuiteMask = 0;
            ex->wProductType = VER_NT_WORKSTATION;
            ex->wReserved = 0;
        }
        return TRUE;
    });
}

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The narrow record holds its text in bytes and is shorter (148 against 276), so the query
    // fills a wide record of its own and the numbers are copied over one by one.
    OSVERSIONINFOW wide{};
    wide.dwOSVersionInfoSize = sizeof wide;
    if (!GetVersionExW(&wide)) return FALSE;
    info->dwMajorVersion = wide.dwMajorVersion;
    info->dwMinorVersion = wide.dwMinorVersion;
    info->dwBuildNumber = wide.dwBuildNumber;
    info->dwPlatformId = wide.dwPlatformId;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return TRUE;
}

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition)
{
    if (condition == 0 || condition > VER_OR) return conditionMask;
    for (int index = 0; index < 8; ++index) {
        if (!(typeMask & (1u << index))) continue;
        const int shift = index * 3;
        // The old condition must go first: setting VER_EQUAL (1) over VER_LESS (4) without
        // clearing would leave 5, which is VER_LESS_EQUAL.
        conditionMask &= ~(7ull << shift);
        conditionMask |= static_cast<ULONGLONG>(condition) << shift;
    }
    return conditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, DWORDLONG conditionMask)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        constexpr DWORD kKnown = VER_MINORVERSION | VER_MAJORVERSION | VER_BUILDNUMBER | VER_PLATFORMID |
                                 VER_SERVICEPACKMINOR | VER_SERVICEPACKMAJOR | VER_PRODUCT_TYPE;
        if (!info || typeMask == 0 || (typeMask & ~kKnown)) {
            SetLastError(ERROR_BAD_ARGUMENTS);
            return FALSE;
        }
        // Every named type is checked before any comparison, so a missing condition is reported
        // even when an earlier field would already have failed the test.
        for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1)
            if ((typeMask & bit) && !IsComparison(ConditionOf(conditionMask, bit))) {
                SetLastError(ERROR_BAD_ARGUMENTS);
                return FALSE;
            }

        const CVersion v = TrueVersion();
        bool holds = true;

        // The version fields, most significant first: the first that differs decides with its own
        // condition; when all named ones are equal, the least significant one's condition decides.
        struct Field
        {
            DWORD bit;
            ULONGLONG actual;
            ULONGLONG wanted;
        } const fields[] = {
            {VER_MAJORVERSION, v.major, info->dwMajorVersion},
            {VER_MINORVERSION, v.minor, info->dwMinorVersion},
            {VER_SERVICEPACKMAJOR, 0, info->wServicePackMajor},
            {VER_SERVICEPACKMINOR, 0, info->wServicePackMinor},
        };
        const Field* last = nullptr;
        const Field* decisive = nullptr;
        // For 10.0 against a wanted 5.1 the major version differs and decides, so the smaller
        // minor version is never looked at. For 6.1 against 6.1 nothing differs, and the minor
        // version's condition decides: VER_GREATER_EQUAL holds, VER_GREATER does not.
        for (const Field& f : fields) {
            if (!(typeMask & f.bit)) continue;
            last = &f;
            if (f.actual != f.wanted) {
                decisive = &f;
                break;
            }
        }
        if (!decisive) decisive = last;
        // Stays null when the type mask names none of the four fields; the result then rests on
        // the separate tests below.
        if (decisive)
            holds = Holds(ConditionOf(conditionMask, decisive->bit), decisive->actual, decisive->wanted);

        // The build is not part of the ordering above: a newer major version does not make up for
        // a build that fails its own condition.
        if (holds && (typeMask & VER_BUILDNUMBER))
            holds = Holds(ConditionOf(conditionMask, VER_BUILDNUMBER), v.build, info->dwBuildNumber);
        if (holds && (typeMask & VER_PLATFORMID))
            holds =
                Holds(ConditionOf(conditionMask, VER_PLATFORMID), VER_PLATFORM_WIN32_NT, info->dwPlatformId);
        if (holds && (typeMask & VER_PRODUCT_TYPE))
            holds =
                Holds(ConditionOf(conditionMask, VER_PRODUCT_TYPE), VER_NT_WORKSTATION, info->wProductType);

        if (!holds) {
            SetLastError(ERROR_OLD_WIN_VERSION);
            return FALSE;
        }
        return TRUE;
    });
}
