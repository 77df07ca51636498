/*
 * Exercises the cache on an installed sample printer, after first testing the ten-second rule by
 * itself on fixed times. The fixture supplies a handle with full access, and most tests create the
 * per-user key themselves because user entries cannot be written without it. Separate cache
 * objects stand for separate refreshes, since each stamps printer copies with its own creation
 * time. Where time must move, a subclass with a settable clock replaces waiting.
 */
#include "framework/model/devcaps/CDevCapsCache.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/printer_data.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

namespace Zqpf {
namespace {

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms = 0)
{
    // The day of the week stays zero; neither the conversion to FILETIME nor IsRecentStamp looks
    // at it.
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

FILETIME FileTime(const SYSTEMTIME& t)
{
    FILETIME f{};
    EXPECT_TRUE(SystemTimeToFileTime(&t, &f));
    // A failed conversion is reported but does not stop the test.
    return f;
}

UINT64 Ticks(const FILETIME& t)
{
    return (static_cast<UINT64>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME FromTicks(UINT64 ticks)
{
    // The inverse of Ticks: the first cast keeps the low 32 bits, the shift yields the high ones.
    // 4294967301 becomes low 5 and high 1.
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A cache whose clock the test sets (real time until it does).
class CClockCache : public CDevCapsCache
{
public:
    using CDevCapsCache::CDevCapsCache;
    FILETIME Now() override { return m_now ? *m_now : CDevCapsCache::Now(); }
    void Set(FILETIME now) { m_now = now; }
    // FILETIME counts units of 100 nanoseconds, so one second is 10000000. The first call without
    // Set starts from real time and freezes the clock there.
    void Advance(UINT64 seconds) { m_now = FromTicks(Ticks(Now()) + seconds * 10000000ull); }

private:
    std::optional<FILETIME> m_now;
};

class DevCapsCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
        // Full access is requested because writing printer copies needs the administer right.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all)) << GetLastError();
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp fails, so the handle may still be null.
        if (m_printer) ClosePrinter(m_printer);
    }
    // Builds the path for whoever is the current user at the time of the call, without creating
    // the key.
    std::u16string UserKey()
    {
        std::u16string key;
        EXPECT_TRUE(GetPrinterUserKey(m_printer, key));
        return key;
    }
    // A failed assertion leaves only this helper; the calling test goes on.
    void MakeUserKey() { ASSERT_TRUE(EnsurePrinterUserKey(m_printer, UserKey())); }

    HANDLE m_printer = nullptr;
};

TEST(DevCapsCacheStampTest, ShortTermEntriesAreRecentForTenSecondsWithinTheHour)
{
    // The minute row gives 1864 - 1855 = 9 seconds, which passes. The hour row is only 4 seconds
    // apart but fails, because the hours differ before any seconds are compared.
    struct Row
    {
        const char* name;
        SYSTEMTIME stored, now;
        bool recent;
    } rows[] = {
        {"same second", Time(2024, 5, 6, 10, 30, 0), Time(2024, 5, 6, 10, 30, 0), true},
        {"ten seconds later", Time(2024, 5, 6, 10, 30, 0), Time(2024, 5, 6, 10, 30, 10), true},
        {"eleven seconds later", Time(2024, 5, 6, 10, 30, 0), Time(2024, 5, 6, 10, 30, 11), false},
        {"over a minute boundary", Time(2024, 5, 6, 10, 30, 55), Time(2024, 5, 6, 10, 31, 4), true},
        {"over an hour boundary", Time(2024, 5, 6, 10, 59, 58), Time(2024, 5, 6, 11, 0, 2), false},
        {"stored later than now", Time(2024, 5, 6, 10, 30, 5), Time(2024, 5, 6, 10, 30, 0), false},
        {"another day", Time(2024, 5, 5, 10, 30, 0), Time(2024, 5, 6, 10, 30, 0), false},
        {"milliseconds ignored", Time(2024, 5, 6, 10, 30, 0, 999), Time(2024, 5, 6, 10, 30, 10, 0), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CDevCapsCache::IsRecentStamp(row.stored, row.now), row.recent);
    }
}

TEST_F(DevCapsCacheTest, UserEntriesNeedThePrintersUserKeyAndAreReadOnlyWhenTheyFit)
{
    CClockCache cache(m_printer, 1);
    const BYTE data[] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(cache.WriteUserEntry(u"DC_BINS", data, sizeof data, 3, true)) << "no per-user key yet";
    EXPECT_FALSE(CCurrentUserRegAccess(UserKey()).IsKeyExist()) << "a write must not make the user's key";
    MakeUserKey();
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_BINS", data, sizeof data, 3, true));

    BYTE out[8];
    // The fill pattern makes any byte the cache writes visible, both after the refused read and
    // behind the six stored bytes.
    std::memset(out, 0xCD, sizeof out);
    DWORD size = 5, result = 99;
    EXPECT_FALSE(cache.ReadUserEntry(u"DC_BINS", out, &size, &result)) << "a buffer one byte short";
    EXPECT_EQ(out[0], 0xCD) << "nothing is copied into a buffer the data does not fit";
    EXPECT_EQ(result, 99u);
    // The size is both input and output, and the refused read left it at 5, so the full capacity
    // must be set again.
    size = sizeof out;
    ASSERT_TRUE(cache.ReadUserEntry(u"DC_BINS", out, &size, &result));
    EXPECT_EQ(size, sizeof data);
    EXPECT_EQ(result, 3u);
    EXPECT_EQ(std::memcmp(out, data, sizeof data), 0);
    EXPECT_EQ(out[6], 0xCD) << "written past the data";
    DWORD count = 0;
    // Without a buffer only Result is read, so the size pointer may be null.
    ASSERT_TRUE(cache.ReadUserEntry(u"DC_BINS", nullptr, nullptr, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(cache.ReadUserEntry(u"DC_PAPERS", nullptr, nullptr, &count)) << "a missing entry";
}

TEST_F(DevCapsCacheTest, ShortTermEntriesAreRecentByTheirStampAndForTheirUserOnly)
{
    MakeUserKey();
    CClockCache cache(m_printer, 1);
    cache.Set(FileTime(Time(2024, 5, 6, 10, 30, 0)));
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_DUPLEX", nullptr, 0, 1, true));
    EXPECT_TRUE(cache.IsUserEntryRecent(u"DC_DUPLEX"));
    cache.Advance(10);
    EXPECT_TRUE(cache.IsUserEntryRecent(u"DC_DUPLEX"));
    // Eleven seconds in all since the stamp, the first difference the rule refuses.
    cache.Advance(1);
    EXPECT_FALSE(cache.IsUserEntryRecent(u"DC_DUPLEX"));
    // Unstamped: never recent.
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_STAPLE", nullptr, 0, 1, false));
    EXPECT_FALSE(cache.IsUserEntryRecent(u"DC_STAPLE"));
    // A stamp of another size counts as missing.
    const BYTE shortStamp[8] = {};
    // Eight bytes is the size of a long-term copy's FILETIME, so this also shows that such a stamp
    // does not pass for a short-term one.
    ASSERT_TRUE(CCurrentUserRegAccess(cache.MakeUserEntryKey(UserKey(), u"DC_STAPLE"))
                    .SetBinary(u"UpdateTime", shortStamp, sizeof shortStamp));
    EXPECT_FALSE(cache.IsUserEntryRecent(u"DC_STAPLE"));

    // Another user of the machine has no entry of this printer.
    cache.Set(FileTime(Time(2024, 5, 6, 10, 30, 0)));
    // Stamped anew at the clock's present time, so the entry would be recent for its own user, and
    // the refusals below can come only from the change of user.
    ASSERT_TRUE(cache.WriteUserEntry(u"DC_DUPLEX", nullptr, 0, 1, true));
    PlvSetSetting("UserName", "someone-else");
    EXPECT_FALSE(cache.IsUserEntryRecent(u"DC_DUPLEX"));
    DWORD result = 0;
    EXPECT_FALSE(cache.ReadUserEntry(u"DC_DUPLEX", nullptr, nullptr, &result));
}

TEST_F(DevCapsCacheTest, UserCopiesAreCurrentWhileTheyCarryThePrinterCopysStamp)
{
    MakeUserKey();
    const std::u16string name = u"DC_DUPLEX_LONGTIME";
    // The creation time of this object becomes the printer copy's stamp, which is what the query
    // below must pick up.
    CDevCapsCache refresh(m_printer, 1);
    ASSERT_TRUE(refresh.WritePrinterEntry(name, nullptr, 0, 1, true));

    // A query: the unbound pass reads the printer copy's time, the bound pass stamps the user
    // copy with it.
    CDevCapsCache query(m_printer, 1);
    const std::u16string userKey = UserKey();
    // Though the answer is false, the call keeps the printer copy's time, and StampUserCopy below
    // depends on that.
    EXPECT_FALSE(query.IsUserCopyCurrent(userKey, name, false)) << "no user copy yet";
    EXPECT_EQ(Ticks(query.GetPrinterCopyTime()), Ticks(refresh.GetCreationTime()));
    // Written without a stamp, because stamping here would store a 16-byte SYSTEMTIME where a
    // long-term copy needs the 8-byte printer time.
    ASSERT_TRUE(query.WriteUserEntry(name, nullptr, 0, 1, false));
    query.StampUserCopy(name);
    EXPECT_TRUE(query.IsUserCopyCurrent(userKey, name, false));

    // A refresh from the printing preferences (no stamp) rewrites the data only.
    ::usleep(2000);
    // The zero flag overrides the stamp argument of the write below: StampPrinterEntry then
    // answers true without writing.
    CDevCapsCache preferences(m_printer, 0);
    ASSERT_TRUE(preferences.WritePrinterEntry(name, nullptr, 0, 0, true));
    EXPECT_TRUE(query.IsUserCopyCurrent(userKey, name, false));
    DWORD value = 9;
    // Result went from 1 to 0 while the user copy stayed current, which shows that only the stamp
    // decides.
    ASSERT_TRUE(query.ReadPrinterEntry(name, nullptr, nullptr, &value));
    EXPECT_EQ(value, 0u);

    // A stamping refresh makes every user's copy stale at once.
    ::usleep(2000);
    CDevCapsCache sheet(m_printer, 1);
    ASSERT_TRUE(sheet.WritePrinterEntry(name, nullptr, 0, 1, true));
    EXPECT_FALSE(query.IsUserCopyCurrent(userKey, name, false));
}

TEST_F(DevCapsCacheTest, PaperCopiesFollowTheFormsDatabase)
{
    MakeUserKey();
    CClockCache cache(m_printer, 1);
    EXPECT_FALSE(cache.IsPrinterFormsTimeCurrent()) << "no forms time stored yet";
    ASSERT_TRUE(cache.StorePrinterFormsTime());
    EXPECT_TRUE(cache.IsPrinterFormsTimeCurrent());
    EXPECT_FALSE(cache.IsFormsClockAhead());

    // A user copy built against the database: current after the user's forms time is stored.
    const std::u16string name = u"DC_PAPERS_LONGTIME";
    const std::u16string userKey = UserKey();
    ASSERT_TRUE(cache.WritePrinterEntry(name, nullptr, 0, 0, true));
    // Fails for want of a user copy, but leaves the printer copy time that StampUserCopy writes
    // two steps later.
    EXPECT_FALSE(cache.IsUserCopyCurrent(userKey, name, true));
    ASSERT_TRUE(cache.WriteUserEntry(name, nullptr, 0, 0, false));
    cache.StampUserCopy(name);
    // The stamps now match, so this call is the first to reach the forms test. It finds no stored
    // user time and keeps the forms key's time for StoreUserFormsTime.
    EXPECT_FALSE(cache.IsUserCopyCurrent(userKey, name, true)) << "the user's forms time is not stored yet";
    EXPECT_NE(Ticks(cache.GetFormsTimeToRecord()), 0u);
    cache.StoreUserFormsTime();
    EXPECT_TRUE(cache.IsUserCopyCurrent(userKey, name, true));
    EXPECT_TRUE(cache.IsUserCopyCurrent(userKey, name, false));

    // A new form changes the database: both copies are stale for papers.
    ::usleep(2000);
    FORM_INFO_1W form{0, const_cast<LPWSTR>(u"Cache Form"), SIZEL{1000, 1000}, RECTL{0, 0, 1000, 1000}};
    ASSERT_TRUE(AddFormW(m_printer, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
    EXPECT_FALSE(cache.IsPrinterFormsTimeCurrent());
    EXPECT_FALSE(cache.IsUserCopyCurrent(userKey, name, true));
    EXPECT_TRUE(cache.IsUserCopyCurrent(userKey, name, false)) << "other indexes do not watch the forms";

    // A database whose last write lies ahead of the clock: unusable until the clock passes it.
    ASSERT_TRUE(cache.StorePrinterFormsTime());
    // Writes the time kept by the failed check with forms above; the check without forms that
    // followed did not disturb it.
    cache.StoreUserFormsTime();
    EXPECT_TRUE(cache.IsPrinterFormsTimeCurrent());
    const FILETIME real = cache.Now();
    // Sets the clock back one hour, 36000000000 units, so the forms key's last write lies in its
    // future although the stored times still match.
    cache.Set(FromTicks(Ticks(real) - 3600ull * 10000000ull));
    EXPECT_FALSE(cache.IsPrinterFormsTimeCurrent());
    EXPECT_TRUE(cache.IsFormsClockAhead());
    EXPECT_FALSE(cache.IsUserCopyCurrent(userKey, name, true));
    EXPECT_TRUE(cache.IsFormsClockAhead());
    // One second past the real time read above, so the last write again lies strictly before now.
    cache.Set(FromTicks(Ticks(real) + 10000000ull));
    EXPECT_TRUE(cache.IsPrinterFormsTimeCurrent());
    EXPECT_FALSE(cache.IsFormsClockAhead());
}

TEST_F(DevCapsCacheTest, PrinterCopiesNeedTheAdministerRight)
{
    CDevCapsCache admin(m_printer, 1);
    const BYTE data[] = {7, 8};
    ASSERT_TRUE(admin.WritePrinterEntry(u"DC_BINS_LONGTIME", data, sizeof data, 1, true));
    HANDLE use = nullptr;
    // Opened without requested defaults, so this handle lacks the administer right that the write
    // below needs.
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &use, nullptr));
    CDevCapsCache reader(use, 1);
    // Size 1 and result 9 differ from the stored entry, so the reads at the end would reveal a
    // write that got through.
    EXPECT_FALSE(reader.WritePrinterEntry(u"DC_BINS_LONGTIME", data, 1, 9, true));
    EXPECT_TRUE(reader.IsLocalPrinter());
    BYTE out[2] = {};
    DWORD size = 1, result = 0;
    EXPECT_FALSE(reader.ReadPrinterEntry(u"DC_BINS_LONGTIME", out, &size, &result)) << "a buffer too small";
    size = sizeof out;
    ASSERT_TRUE(reader.ReadPrinterEntry(u"DC_BINS_LONGTIME", out, &size, &result));
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(out[1], 8);
    // The cache only borrows its handle, so the test must close this one itself.
    ClosePrinter(use);
}

} // namespace
} // namespace Zqpf
