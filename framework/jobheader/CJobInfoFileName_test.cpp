/*
 * Checks the job-information file name against hand-worked bytes: a job with names too long for
 * their fields goes in, and the digits, the two cut names and their closing zeros are compared.
 * The same object is then filled again with shorter names, and a table of near misses tries the
 * form check.
 */
#include "framework/jobheader/CJobInfoFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Zqpf::CJobInfoFileName;

// The structure takes non-const pointers, hence the casts; null passes through and stands for a
// missing name.
JOB_INFO_1W Job(const char16_t* user, const char16_t* machine)
{
    JOB_INFO_1W job{};
    job.Submitted.wYear = 2024;
    job.Submitted.wMonth = 3;
    job.Submitted.wDayOfWeek = 2; // not part of the record
    job.Submitted.wDay = 5;
    job.Submitted.wHour = 14;
    job.Submitted.wMinute = 7;
    job.Submitted.wSecond = 9;
    job.Submitted.wMilliseconds = 250;
    job.pUserName = const_cast<LPWSTR>(user);
    job.pMachineName = const_cast<LPWSTR>(machine);
    return job;
}

// The UTF-16 text of `units` code units at `offset`, up to its zero.
std::u16string TextAt(const CJobInfoFileName& name, size_t offset, size_t units)
{
    std::u16string text;
    for (size_t i = 0; i < units; ++i) {
        // Low byte first, as the record stores it; the shift binds tighter than the `|`.
        const char16_t c = static_cast<char16_t>(name.Record()[offset + 2 * i] | name.Record()[offset + 2 * i + 1] << 8);
        if (!c) break;
        text += c;
    }
    return text;
}

TEST(CJobInfoFileNameTest, NameFollowsTheSpoolersRecordOfTheJob)
{
    CJobInfoFileName name;
    std::u16string text = u"unchanged";
    EXPECT_EQ(name.GetFileName(&text), E_FAIL);
    EXPECT_EQ(text, u"unchanged");

    ASSERT_EQ(name.SetJobInfo(Job(u"abcdefghijklmnopqrstuvwxy", u"\\\\MACHINE-ABCDEFGHIJ")), 0);
    ASSERT_EQ(name.GetFileName(&text), S_OK);
    ASSERT_EQ(text.size(), CJobInfoFileName::kNameLength);
    // Nine bytes make 18 digits: 2024 is 0x07E8, stored E8 07; then month 03, day 05, hour 0E,
    // minute 07, second 09; 250 ms is 0x00FA, stored FA 00.
    EXPECT_EQ(text.substr(0, 18), u"E80703050E0709FA00");
    EXPECT_EQ(text.substr(166), u".fif");
    EXPECT_TRUE(CJobInfoFileName::IsFileName(text));
    // 25 characters keep their last 20; 20 keep their first 15.
    EXPECT_EQ(TextAt(name, CJobInfoFileName::kUserNameOffset, CJobInfoFileName::kUserNameUnits),
              u"fghijklmnopqrstuvwxy");
    EXPECT_EQ(TextAt(name, CJobInfoFileName::kMachineNameOffset, CJobInfoFileName::kMachineNameUnits),
              u"\\\\MACHINE-ABCDE");
    // Each name ends with its zero inside its field, and the record's last byte is that zero.
    EXPECT_EQ(name.Record()[CJobInfoFileName::kUserNameOffset + 40], 0);
    EXPECT_EQ(name.Record()[82], 0);

    // Set again: nothing of the longer names before stays.
    ASSERT_EQ(name.SetJobInfo(Job(u"jo", nullptr)), 0);
    EXPECT_EQ(TextAt(name, CJobInfoFileName::kUserNameOffset, CJobInfoFileName::kUserNameUnits), u"jo");
    EXPECT_EQ(TextAt(name, CJobInfoFileName::kMachineNameOffset, CJobInfoFileName::kMachineNameUnits), u"");
    // "jo" takes bytes 9 to 12, so everything from 13 on must be zero again.
    for (size_t i = 13; i < CJobInfoFileName::kRecordSize; ++i) EXPECT_EQ(name.Record()[i], 0) << i;
}

TEST(CJobInfoFileNameTest, OnlyNamesOfTheFormPass)
{
    const std::u16string digits(166, u'A');
    // The folder and drive rows drop three digits for their three characters, so they keep the
    // right length of 170 and fail only by their characters. The row without an extension has the
    // right length too.
    struct Row
    {
        const char* name;
        std::u16string text;
        bool taken;
    } rows[] = {
        {"166 digits and .fif", digits + u".fif", true},
        {"165 digits", digits.substr(1) + u".fif", false},
        {"167 digits", digits + u"0.fif", false},
        {"lower-case digits", u"a" + digits.substr(1) + u".fif", false},
        {"upper-case extension", digits + u".FIF", false},
        {"a folder before it", u"..\\" + digits.substr(3) + u".fif", false},
        {"a drive before it", u"C:\\" + digits.substr(3) + u".fif", false},
        {"no extension", digits + u"0000", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CJobInfoFileName::IsFileName(row.text), row.taken);
    }
}

} // namespace
