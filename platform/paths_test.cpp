/*
 * Checks the path mapping in both directions with tables of rows, where SCOPED_TRACE puts the
 * row's name on a failure. Expected host paths are built on plvtest::Root(), so each test fetches
 * it before its table. Matching by case works against entries on disk, so that test first creates
 * a folder chain and a file. The last test turns host paths into Windows paths and maps them back.
 */
#include "platform/paths.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The drive's own folder is the floor for "..". In "C:\Windows\..\..\..\..\..\etc" the first ".."
// removes "Windows", the other four find the path no longer than its floor and change nothing, and
// "etc" then lands directly under <root>/c.
TEST(PlvPathsTest, MapsWindowsPathsUnderTheRoot)
{
    const std::string root = plvtest::Root();
    struct Row
    {
        const char* name;
        std::u16string win;
        std::string host;
    } rows[] = {
        {"drive", u"C:\\Windows\\System32\\x.dll", root + "/c/Windows/System32/x.dll"},
        {"other drive", u"d:\\Data", root + "/d/Data"},
        {"rooted", u"\\Users\\me", root + "/c/Users/me"},
        {"unc", u"\\\\srv\\share\\a", root + "/unc/srv/share/a"},
        {"drive z is the host", u"Z:\\tmp\\a.txt", "/tmp/a.txt"},
        {"host path", u"/tmp/b.txt", "/tmp/b.txt"},
        {"forward slashes", u"C:/a/b", root + "/c/a/b"},
        {"doubled separators", u"C:\\a\\\\b\\", root + "/c/a/b"},
        {"dot dot", u"C:\\a\\..\\b", root + "/c/b"},
        {"dot dot stays on its drive", u"C:\\Windows\\..\\..\\..\\..\\..\\etc", root + "/c/etc"},
        {"dot dot at the drive's root", u"C:\\..", root + "/c"},
        {"dot dot on another drive", u"d:\\a\\..\\..\\..\\b", root + "/d/b"},
        {"dot dot on the current drive", u"\\..\\..\\x", root + "/c/x"},
        {"dot dot stays in its share", u"\\\\srv\\share\\a\\..\\..\\..\\x", root + "/unc/srv/share/x"},
        {"dot dot on drive z stops at the host's root", u"Z:\\tmp\\..\\..\\etc", "/etc"},
        {"dot dot in a host path stops at its root", u"/tmp/../../etc", "/etc"},
        {"relative", u"rel\\a.txt", "rel/a.txt"},
        // A relative path is the cwd's: its ".." climbs from there, as the user typed it.
        {"dot dot of a relative path climbs from the cwd", u"..\\main\\a.dxd", "../main/a.dxd"},
        {"dot dot past a relative path's own folders", u"x/../../y/./../../z", "../../z"},
        {"dot dot inside a relative path", u"x\\y\\..\\z", "x/z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A relative path raises its floor with each ".." it keeps: "x/../../y/./../../z" goes
        // "./x", ".", "./..", "./../y", "./..", "./../..", "./../../z", and the leading "./" is
        // cut at the end.
        EXPECT_EQ(PlvMapPath(row.win), row.host);
    }
}

TEST(PlvPathsTest, FindsExistingNamesWhateverTheirCase)
{
    const std::string root = plvtest::Root();
    // These spellings are the ones the rows expect back, whatever case they ask with.
    ASSERT_TRUE(PlvCreateHostFolders(root + "/c/Windows/System32"));
    plvtest::WriteHostFile(root + "/c/Windows/System32/Kept.ini", "x");
    struct Row
    {
        const char* name;
        std::u16string win;
        std::string host;
    } rows[] = {
        {"a new name in folders of another case", u"c:\\WINDOWS\\system32\\New.txt",
         root + "/c/Windows/System32/New.txt"},
        {"a file as it is spelled", u"C:\\Windows\\System32\\Kept.ini", root + "/c/Windows/System32/Kept.ini"},
        {"a file of another case in its folder", u"C:\\Windows\\System32\\KEPT.INI",
         root + "/c/Windows/System32/Kept.ini"},
        {"a file and its folders of another case", u"c:\\windows\\SYSTEM32\\kept.ini",
         root + "/c/Windows/System32/Kept.ini"},
        {"a new name in a folder as it is spelled", u"C:\\Windows\\System32\\Other.ini",
         root + "/c/Windows/System32/Other.ini"},
        {"through a dot dot", u"C:\\Windows\\nowhere\\..\\System32\\kept.ini",
         root + "/c/Windows/System32/Kept.ini"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // In the row through a dot dot, "nowhere" is dropped as text and need not exist. The
        // folder then exists as spelled, so one look for "kept.ini" in it finds "Kept.ini".
        EXPECT_EQ(PlvMapPath(row.win), row.host);
    }
}

TEST(PlvPathsTest, WindowsFormRoundTrips)
{
    const std::string root = plvtest::Root();
    struct Row
    {
        const char* name;
        std::string host;
        std::u16string win;
    } rows[] = {
        {"drive", root + "/c/Windows/x.dll", u"C:\\Windows\\x.dll"},
        {"drive root", root + "/d", u"D:\\"},
        {"unc", root + "/unc/srv/share", u"\\\\srv\\share"},
        {"outside the root", "/work/a.txt", u"Z:\\work\\a.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A bare drive gets a trailing backslash, so <root>/d becomes "D:\".
        EXPECT_EQ(PlvWindowsPath(row.host), row.win);
        EXPECT_EQ(PlvMapPath(row.win), row.host == root + "/d" ? root + "/d" : row.host);
    }
}

} // namespace
