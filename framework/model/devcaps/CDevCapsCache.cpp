/*
 * Stores and fetches DeviceCapabilities answers along two parallel paths: registry values below
 * the user's printer key, and printer data reached through the printer handle. The entry methods
 * move Data and Result but do not judge their age; that is left to separate time stamp tests,
 * which a caller runs before relying on a read. IsUserCopyCurrent also leaves state behind:
 * StampUserCopy and StoreUserFormsTime write out the times it found, so they write nothing until
 * it has run on the same object.
 */
#include "framework/model/devcaps/CDevCapsCache.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/printer_data.h"
#include "framework/settings/user_registry.h"

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <cstring>
#include <vector>

namespace Zqpf {

namespace {

// Used on both sides: appended to the user's key for the registry, and taken as it stands for the
// printer data sub key.
constexpr const WCHAR* kCapabilitiesPath = u"DriverSettings\\Capabilities";
constexpr const WCHAR* kFormsKeyPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
constexpr const WCHAR* kData = u"Data";
constexpr const WCHAR* kResult = u"Result";
constexpr const WCHAR* kUpdateTime = u"UpdateTime";
constexpr const WCHAR* kFormDBTime = u"FormDBTime";

// Zero stands for "no time to write": both kept times start at zero, and IsUserCopyCurrent resets
// them to it.
bool IsZero(const FILETIME& t)
{
    return t.dwLowDateTime == 0 && t.dwHighDateTime == 0;
}

bool Equal(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

UINT64 Ticks(const FILETIME& t)
{
    // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    return (static_cast<UINT64>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

std::u16string Join(const std::u16string& a, const std::u16string& b)
{
    return a + u"\\" + b;
}

} // namespace

CDevCapsCache::CDevCapsCache(HANDLE printer, BYTE stampPrinterCopies)
    : m_printer(printer), m_stampPrinterCopies(stampPrinterCopies)
{
    // Taken once, so all printer entries stamped by one object carry the same time. A call to Now
    // here would not reach a derived class's override, because the derived part is not yet
    // constructed.
    GetSystemTimeAsFileTime(&m_creationTime);
}

CDevCapsCache::~CDevCapsCache() = default;

FILETIME CDevCapsCache::Now()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return now;
}

bool CDevCapsCache::IsRecentStamp(const SYSTEMTIME& stored, const SYSTEMTIME& now)
{
    if (stored.wYear != now.wYear || stored.wMonth != now.wMonth || stored.wDay != now.wDay ||
        stored.wHour != now.wHour)
        return false;
    const DWORD nowSeconds = static_cast<DWORD>(now.wMinute) * 60 + now.wSecond;
    const DWORD storedSeconds = static_cast<DWORD>(stored.wMinute) * 60 + stored.wSecond;
    // Within one hour both counts lie between 0 and 3599 for valid times. Stored 30:05 and now
    // 30:00 give 1800 - 1805, which wraps to 4294967291 and so fails the test.
    return static_cast<DWORD>(nowSeconds - storedSeconds) < 11;
}

std::u16string CDevCapsCache::PrinterCapabilitiesKey()
{
    return kCapabilitiesPath;
}

std::u16string CDevCapsCache::UserCapabilitiesKey(const std::u16string& userKey)
{
    return Join(userKey, kCapabilitiesPath);
}

std::u16string CDevCapsCache::MakeUserEntryKey(const std::u16string& userKey, const std::u16string& name)
{
    return Join(UserCapabilitiesKey(userKey), name);
}

std::u16string CDevCapsCache::MakePrinterEntryKey(const std::u16string& name)
{
    return Join(PrinterCapabilitiesKey(), name);
}

bool CDevCapsCache::GetUserKey(std::u16string& key)
{
    if (!GetPrinterUserKey(m_printer, key)) return false;
    return CCurrentUserRegAccess(key).IsKeyExist();
}

bool CDevCapsCache::ReadFileTime(const std::u16string& keyPath, const std::u16string& name, FILETIME& out)
{
    BYTE bytes[sizeof(FILETIME)];
    DWORD size = sizeof bytes;
    // The exact size test turns down a shorter value, which would leave part of the buffer unset.
    if (!CCurrentUserRegAccess(keyPath).GetBinary(name, bytes, &size) || size != sizeof bytes) return false;
    std::memcpy(&out, bytes, sizeof out);
    return true;
}

bool CDevCapsCache::ReadPrinterFileTime(const std::u16string& subKey, const std::u16string& name,
                                        FILETIME& out)
{
    std::vector<BYTE> bytes;
    if (!GetPrinterDataBinary(m_printer, subKey, name, bytes) || bytes.size() != sizeof(FILETIME))
        return false;
    std::memcpy(&out, bytes.data(), sizeof out);
    return true;
}

bool CDevCapsCache::GetFormsKeyTime(FILETIME& time)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFormsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    FILETIME written{};
    const LSTATUS err = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, &written);
    // Closed before err is examined, so the handle is released on the failing path too.
    RegCloseKey(key);
    if (err != ERROR_SUCCESS) return false;
    time = written;
    return true;
}

bool CDevCapsCache::WriteUserEntry(const std::u16string& name, const void* data, DWORD size, DWORD result,
                                   bool stamp)
{
    std::u16string userKey;
    if (!GetUserKey(userKey)) return false;
    const CCurrentUserRegAccess entry(MakeUserEntryKey(userKey, name));
    // Data goes first and a failure ends the write, so a new Result is not recorded for data that
    // was not stored.
    if (data && !entry.SetBinary(kData, static_cast<const BYTE*>(data), size)) return false;
    if (!entry.SetDword(kResult, result)) return false;
    // A failed stamp goes unreported: the write still answers true, and the entry keeps its former
    // stamp or has none.
    if (stamp) StampUserEntry(name);
    return true;
}

bool CDevCapsCache::ReadUserEntry(const std::u16string& name, void* data, DWORD* size, DWORD* result)
{
    std::u16string userKey;
    if (!result || !GetUserKey(userKey)) return false;
    const CCurrentUserRegAccess entry(MakeUserEntryKey(userKey, name));
    DWORD length = 0;
    if (data) {
        if (!size) return false;
        // A local length keeps the caller's *size intact until Result has been read as well. The
        // buffer itself may already be filled when Result turns out to be missing.
        length = *size;
        if (!entry.GetBinary(kData, static_cast<BYTE*>(data), &length)) return false;
    }
    DWORD value = 0;
    if (!entry.GetDword(kResult, value)) return false;
    if (data) *size = length;
    *result = value;
    return true;
}

bool CDevCapsCache::WritePrinterEntry(const std::u16string& name, const void* data, DWORD size, DWORD result,
                                      bool stamp)
{
    const std::u16string key = MakePrinterEntryKey(name);
    if (data && !SetPrinterDataBinary(
                    m_printer, key, kData,
                    std::vector<BYTE>(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size)))
        return false;
    if (!SetPrinterDataDword(m_printer, key, kResult, result)) return false;
    // Unlike the user side, a failed stamp is returned, so false can also mean that Data and
    // Result were stored but not stamped.
    if (stamp) return StampPrinterEntry(name);
    return true;
}

bool CDevCapsCache::ReadPrinterEntry(const std::u16string& name, void* data, DWORD* size, DWORD* result)
{
    if (!result) return false;
    const std::u16string key = MakePrinterEntryKey(name);
    std::vector<BYTE> bytes;
    if (data) {
        if (!size) return false;
        // The value is fetched whole and then measured against the caller's capacity. The caller's
        // buffer is filled only after Result has been read, so a failed read leaves it untouched.
        if (!GetPrinterDataBinary(m_printer, key, kData, bytes) || bytes.size() > *size) return false;
    }
    DWORD value = 0;
    if (!GetPrinterDataDword(m_printer, key, kResult, value)) return false;
    if (data) {
        std::memcpy(data, bytes.data(), bytes.size());
        *size = static_cast<DWORD>(bytes.size());
    }
    *result = value;
    return true;
}

bool CDevCapsCache::IsUserEntryRecent(const std::u16string& name)
{
    std::u16string userKey;
    if (!GetUserKey(userKey)) return false;
    BYTE bytes[sizeof(SYSTEMTIME)];
    DWORD size = sizeof bytes;
    if (!CCurrentUserRegAccess(MakeUserEntryKey(userKey, name)).GetBinary(kUpdateTime, bytes, &size) ||
        size != sizeof bytes)
        return false;
    SYSTEMTIME stored;
    std::memcpy(&stored, bytes, sizeof stored);
    const FILETIME nowFile = Now();
    SYSTEMTIME now;
    // The conversion yields UTC, as it did when StampUserEntry stored the time, so time zone and
    // daylight saving changes do not matter.
    if (!FileTimeToSystemTime(&nowFile, &now)) return false;
    return IsRecentStamp(stored, now);
}

bool CDevCapsCache::IsUserCopyCurrent(const std::u16string& userKey, const std::u16string& name,
                                      bool checkForms)
{
    // Cleared so that a failed read cannot leave an earlier entry's time for StampUserCopy to
    // write.
    m_printerCopyTime = FILETIME{};
    FILETIME userTime{}, printerTime{};
    const bool userRead = ReadFileTime(MakeUserEntryKey(userKey, name), kUpdateTime, userTime);
    const bool printerRead = ReadPrinterFileTime(MakePrinterEntryKey(name), kUpdateTime, printerTime);
    // Kept even when the user copy is missing or stale, the very case in which the caller rewrites
    // it and then needs this time.
    if (printerRead) m_printerCopyTime = printerTime;
    // Equality, not order, decides: a user stamp later than the printer's is stale too.
    bool current = userRead && printerRead && Equal(userTime, printerTime);
    // Returns before the forms state is touched, so the forms-clock flag and the forms time to
    // record keep their earlier values.
    if (!checkForms || !current) return current;

    m_formsClockAhead = 1;
    m_formsTimeToRecord = FILETIME{};
    FILETIME userForms{};
    const bool userFormsRead = ReadFileTime(UserCapabilitiesKey(userKey), kFormDBTime, userForms);
    current = false;
    FILETIME written{};
    if (!GetFormsKeyTime(written)) return false;
    // The test is strict: a write time equal to now counts as ahead, since another change could
    // still fall on the same time.
    if (Ticks(Now()) > Ticks(written)) {
        m_formsClockAhead = 0;
        if (userFormsRead && Equal(userForms, written))
            current = true;
        else
            m_formsTimeToRecord = written;
    }
    return current;
}

bool CDevCapsCache::IsPrinterFormsTimeCurrent()
{
    FILETIME stored{};
    // Without a stored time the method ends before touching the flag, so IsFormsClockAhead still
    // reports the previous test.
    if (!ReadPrinterFileTime(PrinterCapabilitiesKey(), kFormDBTime, stored)) return false;
    m_formsClockAhead = 1;
    FILETIME written{};
    if (!GetFormsKeyTime(written)) return false;
    if (Ticks(Now()) <= Ticks(written)) return false;
    m_formsClockAhead = 0;
    return Equal(stored, written);
}

bool CDevCapsCache::StampPrinterEntry(const std::u16string& name)
{
    // Leaving the old stamp in place keeps matching user copies current even though the printer
    // copy's data was rewritten.
    if (!m_stampPrinterCopies) return true;
    return SetPrinterDataBuffer(m_printer, MakePrinterEntryKey(name), kUpdateTime,
                                reinterpret_cast<const BYTE*>(&m_creationTime), sizeof m_creationTime);
}

void CDevCapsCache::StampUserCopy(const std::u16string& name)
{
    if (IsZero(m_printerCopyTime)) return;
    std::u16string userKey;
    if (!GetUserKey(userKey)) return;
    (void)CCurrentUserRegAccess(MakeUserEntryKey(userKey, name))
        .SetBinary(kUpdateTime, reinterpret_cast<const BYTE*>(&m_printerCopyTime), sizeof m_printerCopyTime);
}

bool CDevCapsCache::StorePrinterFormsTime()
{
    FILETIME written{};
    // Reads the forms key afresh, whereas StoreUserFormsTime writes the time kept by the last
    // check. A form added after that check therefore leaves the user's value older, and the next
    // check finds it stale.
    if (!GetFormsKeyTime(written)) return false;
    return SetPrinterDataBuffer(m_printer, PrinterCapabilitiesKey(), kFormDBTime,
                                reinterpret_cast<const BYTE*>(&written), sizeof written);
}

void CDevCapsCache::StoreUserFormsTime()
{
    if (IsZero(m_formsTimeToRecord)) return;
    std::u16string userKey;
    if (!GetUserKey(userKey)) return;
    (void)CCurrentUserRegAccess(UserCapabilitiesKey(userKey))
        .SetBinary(kFormDBTime, reinterpret_cast<const BYTE*>(&m_formsTimeToRecord),
                   sizeof m_formsTimeToRecord);
}

bool CDevCapsCache::IsLocalPrinter()
{
    CPrinterInfo info(m_printer, 4);
    if (!info.Update() || !info.GetInfo4()) return false;
    return (info.GetInfo4()->Attributes & PRINTER_ATTRIBUTE_LOCAL) != 0;
}

bool CDevCapsCache::IsFormsClockAhead()
{
    return m_formsClockAhead != 0;
}

void CDevCapsCache::StampUserEntry(const std::u16string& name)
{
    std::u16string userKey;
    if (!GetUserKey(userKey)) return;
    // Goes through Now, so a replaced clock governs both the stamp and the later IsUserEntryRecent
    // test.
    const FILETIME nowFile = Now();
    SYSTEMTIME now;
    if (!FileTimeToSystemTime(&nowFile, &now)) return;
    (void)CCurrentUserRegAccess(MakeUserEntryKey(userKey, name))
        .SetBinary(kUpdateTime, reinterpret_cast<const BYTE*>(&now), sizeof now);
}

} // namespace Zqpf
