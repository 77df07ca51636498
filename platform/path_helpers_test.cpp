/*
 * Checks the joining, splitting and rebuilding of Windows paths, and the call that reports the
 * process's current folder. The path helpers are run over tables of inputs and expected texts,
 * then at the exact edge of their buffers and with arguments they refuse. Output buffers are often
 * marked with '?' beforehand, so that an emptied result can be told from one that was not touched.
 * Splitting and rebuilding are tied together by feeding the parts of each split path back in. The
 * current folder is compared with what getcwd reports, turned into a Windows path.
 */
#include "platform/path_helpers.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Each row gives a folder, a file and the canonical result. For "\\srv\share\x" with "..\..\b" the
// first ".." removes "x", the second finds only the share root and is dropped, and "b" lands
// directly under the share.
TEST(PlvPathCombineTest, JoinsAndCanonicalises)
{
    struct CCase
    {
        const char16_t* dir; // null: no folder given
        const char16_t* file;
        const char16_t* result;
    };
    const CCase cases[] = {
        {u"C:\\Forms", u"a.frm", u"C:\\Forms\\a.frm"},
        {u"C:\\Forms\\", u"a.frm", u"C:\\Forms\\a.frm"},
        {u"C:", u"a.frm", u"C:\\a.frm"},
        {u"C:\\", u"a.frm", u"C:\\a.frm"},
        {u"C:\\Forms", u"D:\\Other\\b", u"D:\\Other\\b"},              // a full path is taken alone
        {u"C:\\Forms", u"\\\\srv\\share\\b", u"\\\\srv\\share\\b"},
        {u"C:\\Forms\\Sub", u"\\Top\\b", u"C:\\Top\\b"},                // from the folder's root
        {u"\\\\srv\\share\\x", u"\\b", u"\\\\srv\\share\\b"},
        {u"C:\\Forms", u"..\\..\\..\\b", u"C:\\b"},                     // never above the drive
        {u"\\\\srv\\share\\x", u"..\\..\\b", u"\\\\srv\\share\\b"},     // nor above the share
        {u"C:\\Forms\\.\\Sub", u".\\b", u"C:\\Forms\\Sub\\b"},
        {u"C:\\Forms", u"", u"C:\\Forms"},
        {u"C:\\Forms", nullptr, u"C:\\Forms"},
        {nullptr, u"C:\\a\\..\\b", u"C:\\b"},
        {u"", u"", u"\\"},
        {u"work", u"a.txt", u"work\\a.txt"},                            // relative stays relative
        {u"work", u"..\\..\\a.txt", u"..\\a.txt"},                      // with what it cannot climb
        {u"C:\\a/b", u"c", u"C:\\a/b\\c"},                               // '/' is part of a name
        {u"C:\\Forms", u"Sub\\", u"C:\\Forms\\Sub\\"},
    };
    for (const CCase& c : cases) {
        // The trace tells only whether the row had a folder; the row itself shows in the compared
        // texts.
        SCOPED_TRACE(std::string(c.dir ? "dir given" : "no dir"));
        WCHAR dest[MAX_PATH];
        dest[0] = u'?';
        // Success is answered with the caller's own buffer, so the pointers are compared, not the
        // texts.
        ASSERT_EQ(PathCombineW(dest, c.dir, c.file), dest);
        EXPECT_EQ(std::u16string(dest), c.result);
    }
}

// Lengths are tested on both sides of the limit, for the joined result and for a single input.
TEST(PlvPathCombineTest, RefusesWhatDoesNotFit)
{
    WCHAR dest[MAX_PATH];
    const std::u16string folder = u"C:\\" + std::u16string(200, u'f');
    const std::u16string name(60, u'n'); // 3 + 200 + 1 + 60 = 264 characters
    dest[0] = u'?';
    EXPECT_EQ(PathCombineW(dest, folder.c_str(), name.c_str()), nullptr);
    EXPECT_EQ(dest[0], 0) << "an empty result, not a cut path";
    // The folder has 203 characters, so with MAX_PATH at 260 this name has 55, and 203 + 1 + 55 =
    // 259 leaves just the place for the NUL.
    const std::u16string fits(MAX_PATH - 1 - folder.size() - 1, u'n');
    ASSERT_EQ(PathCombineW(dest, folder.c_str(), fits.c_str()), dest);
    EXPECT_EQ(std::u16string(dest).size(), MAX_PATH - 1);
    // An input longer than MAX_PATH is refused even when ".." would shorten it.
    const std::u16string longInput = u"C:\\" + std::u16string(300, u'x') + u"\\..";
    // The input has 3 + 300 + 3 = 306 characters and is refused while being read, before any ".."
    // is resolved.
    EXPECT_EQ(PathCombineW(dest, longInput.c_str(), u"a"), nullptr);
    EXPECT_EQ(PathCombineW(dest, nullptr, nullptr), nullptr);
    EXPECT_EQ(PathCombineW(nullptr, u"C:\\", u"a"), nullptr);
}

// Holds the four parts as strings, for the expected values of a row as well as for what the split
// returned, so that they compare by text and not by address.
struct CSplit
{
    std::u16string drive, dir, fname, ext;
};

// Each path is split and its parts are joined again. That gives back the same text because a
// folder part here is empty or already ends with its separator, and an extension is empty or
// already has its dot, so nothing is added.
TEST(PlvSplitPathTest, TakesAPathApart)
{
    struct CCase
    {
        const char16_t* path;
        CSplit parts;
    };
    // The last dot alone divides name and extension: "a.b.c" gives "a.b" and ".c", ".profile" is
    // all extension, and "name." keeps the bare dot as its extension, without which the path could
    // not be rebuilt.
    const CCase cases[] = {
        {u"C:\\Forms\\letter.frm", {u"C:", u"\\Forms\\", u"letter", u".frm"}},
        {u"C:letter.frm", {u"C:", u"", u"letter", u".frm"}},
        {u"\\\\srv\\share\\a.b.c", {u"", u"\\\\srv\\share\\", u"a.b", u".c"}},
        {u"Z:/work/a.txt", {u"Z:", u"/work/", u"a", u".txt"}},
        {u"C:\\dir.d\\name", {u"C:", u"\\dir.d\\", u"name", u""}}, // a dot in the folder is no extension
        {u"C:\\Forms\\", {u"C:", u"\\Forms\\", u"", u""}},
        {u".profile", {u"", u"", u"", u".profile"}},
        {u"name.", {u"", u"", u"name", u"."}},
        {u"", {u"", u"", u"", u""}},
    };
    for (const CCase& c : cases) {
        WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        ASSERT_EQ(_wsplitpath_s(c.path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT), 0);
        const CSplit got{drive, dir, fname, ext};
        EXPECT_EQ(got.drive, c.parts.drive);
        EXPECT_EQ(got.dir, c.parts.dir);
        EXPECT_EQ(got.fname, c.parts.fname);
        EXPECT_EQ(got.ext, c.parts.ext);

        // Put together again, the same path.
        WCHAR path[_MAX_PATH];
        ASSERT_EQ(_wmakepath_s(path, _MAX_PATH, drive, dir, fname, ext), 0);
        EXPECT_EQ(std::u16string(path), c.path);
    }
}

// Covers null buffers with count 0, a part that is too long, and buffers that do not match their
// counts.
TEST(PlvSplitPathTest, PartsNotWantedAndErrors)
{
    WCHAR dir[_MAX_DIR], fname[_MAX_FNAME], ext[4];
    // Only the folder and the name are wanted.
    ASSERT_EQ(_wsplitpath_s(u"C:\\Forms\\letter.frm", nullptr, 0, dir, _MAX_DIR, fname, _MAX_FNAME, nullptr, 0), 0);
    EXPECT_EQ(std::u16string(dir), u"\\Forms\\");
    EXPECT_EQ(std::u16string(fname), u"letter");

    // A part that does not fit clears every buffer.
    dir[0] = fname[0] = ext[0] = u'?';
    // ".long" needs 6 places and has 4. The folder and the name fit and are written before it, so
    // finding them empty afterwards shows that they were cleared again.
    EXPECT_EQ(_wsplitpath_s(u"C:\\Forms\\letter.long", nullptr, 0, dir, _MAX_DIR, fname, _MAX_FNAME, ext, 4), ERANGE);
    EXPECT_EQ(dir[0], 0);
    EXPECT_EQ(fname[0], 0);
    EXPECT_EQ(ext[0], 0);
    EXPECT_EQ(_wsplitpath_s(u"C:\\Forms\\letter.fr", nullptr, 0, dir, _MAX_DIR, fname, _MAX_FNAME, ext, 4), 0)
        << "the extension and its NUL fit exactly";

    // A buffer without a size, a size without a buffer, no path.
    fname[0] = u'?';
    // The fault lies in the drive's arguments, yet the valid name buffer must be emptied too.
    EXPECT_EQ(_wsplitpath_s(u"a.b", nullptr, 3, nullptr, 0, fname, _MAX_FNAME, nullptr, 0), EINVAL);
    EXPECT_EQ(fname[0], 0);
    EXPECT_EQ(_wsplitpath_s(u"a.b", nullptr, 0, dir, 0, fname, _MAX_FNAME, nullptr, 0), EINVAL);
    EXPECT_EQ(_wsplitpath_s(nullptr, nullptr, 0, dir, _MAX_DIR, nullptr, 0, nullptr, 0), EINVAL);
}

// Null and empty parts must leave no trace, not even the ':' , '\' or '.' that would go with them;
// missing separators are added and present ones are not doubled.
TEST(PlvMakePathTest, PutsAPathTogether)
{
    struct CCase
    {
        const char16_t* drive;
        const char16_t* dir;
        const char16_t* fname;
        const char16_t* ext;
        const char16_t* result;
    };
    const CCase cases[] = {
        {u"C", u"\\Forms", u"letter", u"frm", u"C:\\Forms\\letter.frm"}, // ':', '\' and '.' added
        {u"C:", u"\\Forms/", u"letter", u".frm", u"C:\\Forms/letter.frm"},
        {nullptr, u"Forms", u"letter", nullptr, u"Forms\\letter"},
        {u"", u"", u"letter", u"", u"letter"},
        {u"D:", u"\\", nullptr, nullptr, u"D:\\"},
        {nullptr, nullptr, nullptr, nullptr, u""},
    };
    for (const CCase& c : cases) {
        WCHAR path[_MAX_PATH];
        ASSERT_EQ(_wmakepath_s(path, _MAX_PATH, c.drive, c.dir, c.fname, c.ext), 0);
        EXPECT_EQ(std::u16string(path), c.result);
    }

    WCHAR small[8];
    small[0] = u'?';
    EXPECT_EQ(_wmakepath_s(small, 8, u"C:", u"\\Forms", u"a", u"b"), ERANGE) << "C:\\Forms\\a.b needs 13";
    EXPECT_EQ(small[0], 0);
    // Without a folder no '\' follows the drive, so the result is "C:abc.d", relative to the
    // drive's own folder.
    EXPECT_EQ(_wmakepath_s(small, 8, u"C:", nullptr, u"abc", u"d"), 0) << "seven characters and the NUL fit exactly";
    EXPECT_EQ(std::u16string(small), u"C:abc.d");
    EXPECT_EQ(_wmakepath_s(nullptr, 8, u"C:", nullptr, u"a", nullptr), EINVAL);
    // With count 0 not even a NUL may be written, so the error is all the caller gets.
    EXPECT_EQ(_wmakepath_s(small, 0, u"C:", nullptr, u"a", nullptr), EINVAL);
}

// The answer's meaning depends on the outcome: the length without the NUL when the path was
// copied, the size with the NUL when the buffer is too small.
TEST(PlvCurrentDirectoryTest, IsTheProcessFolderAsAWindowsPath)
{
    char host[4096];
    ASSERT_NE(::getcwd(host, sizeof host), nullptr);
    const std::u16string expected = PlvWindowsPath(host);
    ASSERT_GE(expected.size(), 3u);

    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    EXPECT_EQ(needed, expected.size() + 1) << "the size with its NUL";
    std::vector<WCHAR> buffer(needed);
    EXPECT_EQ(GetCurrentDirectoryW(needed, buffer.data()), expected.size());
    EXPECT_EQ(std::u16string(buffer.data()), expected);
    // One place short is enough to fail, since the NUL would have no room.
    EXPECT_EQ(GetCurrentDirectoryW(needed - 1, buffer.data()), needed) << "too small: the size needed";
    // A null buffer is accepted only with size 0, as in the size query above.
    EXPECT_EQ(GetCurrentDirectoryW(5, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A name taken relative to the process's folder is the same file as under its Windows path.
    const DWORD attributes = GetFileAttributesW((expected + u"\\.").c_str());
    // Must be checked before the folder bit: INVALID_FILE_ATTRIBUTES has all its bits set, so the
    // next test would pass on a failure too.
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace
