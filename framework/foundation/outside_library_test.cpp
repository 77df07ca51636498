/*
 * Checks the module lookup, the name and path rules and the bounded copies, with the test program
 * itself standing as the module that holds the framework. Expected paths are built from
 * PlugInFolder, so the tests do not depend on where the program lies, only on its file name and on
 * a folder short enough for the length test.
 */
#include "framework/foundation/outside_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zqpf;

TEST(OutsideLibraryTest, ThePlugInsOwnModuleIsTheProgramThatHoldsTheFramework)
{
    std::u16string path;
    ASSERT_TRUE(GetPlugInModulePath(path));
    // Ties the test to the program's file name, which has no extension here; the narrowing after
    // << only serves the failure message.
    EXPECT_TRUE(path.ends_with(u"\\foundation_test")) << std::string(path.begin(), path.end());
    EXPECT_TRUE(IsFullyQualifiedPath(path));
    // Only the file name is taken off, so the folder must keep its final backslash.
    EXPECT_EQ(PlugInFolder(), path.substr(0, path.size() - std::u16string(u"foundation_test").size()));
}

TEST(OutsideLibraryTest, OnlyBareNamesAreAccepted)
{
    struct Row
    {
        const char* name;
        std::u16string text;
        bool bare;
    } rows[] = {
        {"plain name", u"ZQFAX.DLL", true},
        {"name without extension", u"fax", true},
        {"name with blanks", u"My Fax.dll", true},
        {"empty", u"", false},
        {"backslash", u"sub\\fax.dll", false},
        {"slash", u"sub/fax.dll", false},
        {"drive", u"C:fax.dll", false},
        {"parent folder", u"..\\fax.dll", false},
        {"dots alone", u"..", false},
        {"dots inside a name", u"fax..dll", false},
        {"absolute path", u"C:\\Windows\\fax.dll", false},
        {"UNC path", u"\\\\server\\share\\fax.dll", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsBareLibraryName(row.text), row.bare);
        // Each name also goes through PathBesidePlugIn, to show that a refused name yields no path
        // at all and an accepted one is appended unchanged.
        const std::u16string beside = PathBesidePlugIn(row.text);
        if (row.bare)
            EXPECT_EQ(beside, PlugInFolder() + row.text);
        else
            EXPECT_EQ(beside, u"");
    }
}

TEST(OutsideLibraryTest, FullyQualifiedPathsAreThoseTheSearchPathNeverResolves)
{
    // "C:x.dll" and "\x.dll" look absolute but still depend on a current folder or drive, so they
    // must count as unqualified.
    struct Row
    {
        const char* name;
        std::u16string path;
        bool qualified;
    } rows[] = {
        {"drive path", u"C:\\Program Files\\x.dll", true},
        {"lower-case drive", u"d:\\x.dll", true},
        {"UNC path", u"\\\\server\\share\\x.dll", true},
        {"bare name", u"x.dll", false},
        {"relative path", u"lib\\x.dll", false},
        {"drive-relative path", u"C:x.dll", false},
        {"rooted without drive", u"\\x.dll", false},
        {"device path", u"\\\\?\\C:\\x.dll", false},
        {"empty", u"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsFullyQualifiedPath(row.path), row.qualified);
    }
}

TEST(OutsideLibraryTest, APathBesideThePlugInLongerThanTheSystemsLimitIsRefused)
{
    const size_t folder = PlugInFolder().size();
    // Keeps the unsigned subtractions below from wrapping and leaves room for a name. With a
    // folder of 20 characters the names have 239 and 240, giving paths of 259, the limit, and 260.
    ASSERT_LT(folder, 250u);
    const std::u16string fits(259 - folder, u'a');
    const std::u16string tooLong(260 - folder, u'a');
    EXPECT_EQ(PathBesidePlugIn(fits).size(), 259u);
    EXPECT_EQ(PathBesidePlugIn(tooLong), u"");
}

TEST(OutsideLibraryTest, TextsOfOutsideLibrariesAreReadWithinTheirBuffers)
{
    // Sized to exactly four characters, so there is no NUL to stop at.
    const char filled[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(BoundedText(filled, 4), "abcd") << "no terminator: the buffer's end";
    // The capacity of 5 leaves out the literal's own terminator, so it is the NUL at index 2 that
    // ends the copy.
    EXPECT_EQ(BoundedText("ab\0cd", 5), "ab");
    EXPECT_EQ(BoundedText(static_cast<const char*>(nullptr), 5), "");
    const char16_t wide[3] = {u'x', u'y', u'z'};
    EXPECT_EQ(BoundedText(wide, 3), u"xyz");
    // A capacity below the array's size ends the copy early, after two of the three units.
    EXPECT_EQ(BoundedText(wide, 2), u"xy");
}

} // namespace
