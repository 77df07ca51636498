/*
 * Checks the stamp against a second, hand-written form of its hash, then against edits to files on
 * disk. Put writes a file with a chosen last-write time, so a test can vary size, time or
 * attributes one at a time. The second test takes one stamp as baseline and compares each later
 * state with it.
 */
#include "framework/description/description_stamp.h"

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zqpf::ComputeDescriptionStamp;

class DescriptionStampTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m"))); }
    // Writes the bytes first and sets the time afterwards through a new handle, because writing
    // the file would itself update the last-write time.
    static void Put(const char16_t* path, std::string_view bytes, FILETIME time)
    {
        plvtest::WriteHostFile(PlvMapPath(path), bytes);
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
        CloseHandle(file);
    }
};

// The stamp by its definition, written out: hash = hash * 137 + byte over each file's name
// units, attributes, time and size (low byte first), then over the files' hashes.
DWORD Step(DWORD hash, DWORD value, int bytes)
{
    // The unit 'A' (65) taken as two bytes from hash 0 gives 65, then 65 * 137 + 0 = 8905.
    for (int i = 0; i < bytes; ++i) hash = hash * 137 + ((value >> (8 * i)) & 0xFF);
    return hash;
}

TEST_F(DescriptionStampTest, HashesNameAttributesTimeAndSize)
{
    const FILETIME time{0x89ABCDEFu, 0x01D5C000u};
    Put(u"C:\\m\\AB.dxd", "12345", time);
    DWORD file = 0;
    for (const char16_t unit : std::u16string(u"AB.dxd")) file = Step(file, unit, 2);
    file = Step(file, FILE_ATTRIBUTE_NORMAL, 4);
    file = Step(file, time.dwLowDateTime, 4);
    // 5 is the length of "12345", the content written above.
    file = Step(file, 5, 4);
    EXPECT_EQ(ComputeDescriptionStamp({u"C:\\m\\AB.dxd"}), Step(0, file, 4));
    EXPECT_EQ(ComputeDescriptionStamp({u"C:\\m\\AB.dxd", u"C:\\m\\none.cfg"}), Step(Step(0, file, 4), 0, 4))
        << "a missing file hashes to 0";
    EXPECT_EQ(ComputeDescriptionStamp({}), 0u);
}

TEST_F(DescriptionStampTest, ChangesWithWhatTheStampCovers)
{
    const FILETIME time{0x10000000u, 0x01D5C000u};
    Put(u"C:\\m\\main.dxd", "*A: 1\n", time);
    Put(u"C:\\m\\more.dxd", "*B: 2\n", time);
    Put(u"C:\\m\\drv.cfg", "[x]\n", time);
    const std::vector<std::u16string> set = {u"C:\\m\\main.dxd", u"C:\\m\\more.dxd"};
    const DWORD before = ComputeDescriptionStamp(set);

    EXPECT_NE(ComputeDescriptionStamp({u"C:\\m\\more.dxd", u"C:\\m\\main.dxd"}), before) << "order counts";
    EXPECT_NE(ComputeDescriptionStamp({u"C:\\m\\main.dxd", u"C:\\m\\more.dxd", u"C:\\m\\drv.cfg"}), before)
        << "adding the configuration file";

    // Both texts are six bytes long and the time is the same, so just the content differs.
    Put(u"C:\\m\\more.dxd", "*B: 3\n", time);
    EXPECT_EQ(ComputeDescriptionStamp(set), before) << "an edit that keeps size and time is not seen";
    // The low half of the time moves by one unit while the size stays at six.
    Put(u"C:\\m\\more.dxd", "*B: 3\n", {0x10000001u, 0x01D5C000u});
    EXPECT_NE(ComputeDescriptionStamp(set), before) << "a new last-write time";
    Put(u"C:\\m\\more.dxd", "*B: 30\n", time);
    EXPECT_NE(ComputeDescriptionStamp(set), before) << "a new size";
    // Returns to the baseline size and time; the assertion below makes sure that the next
    // difference comes from the attributes alone.
    Put(u"C:\\m\\more.dxd", "*B: 3\n", time);
    ASSERT_EQ(ComputeDescriptionStamp(set), before);
    ASSERT_TRUE(SetFileAttributesW(u"C:\\m\\more.dxd", FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(ComputeDescriptionStamp(set), before) << "new attributes";
    // The read-only mark has to go first, since DeleteFileW refuses a read-only file.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\m\\more.dxd", FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileW(u"C:\\m\\more.dxd"));
    EXPECT_NE(ComputeDescriptionStamp(set), before) << "a file gone";
}

} // namespace
