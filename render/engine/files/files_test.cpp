#include "render/engine/files/files.h"

#include "render/engine/global_memory.h"
#include "render/testhelpers/test_printers.h"

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/testing/small_file_system.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using plvrendertest::CPrinter;

std::vector<DWORD> g_pieces;

void CountPiece(HANDLE, DWORD bytes)
{
    g_pieces.push_back(bytes);
}

// A block is written in pieces of at most 1,000,000 bytes, as the spooler counts them.
TEST(XLFilesTest, WritesToThePrinterInPieces)
{
    plvrendertest::InstallPrinterWithFiles(u"Chunk Printer", {u"CHUNK.DLL"});
    CPrinter printer(u"Chunk Printer");
    struct Row
    {
        DWORD length;
        std::vector<DWORD> pieces;
    } rows[] = {{1000000, {1000000}}, {1000001, {1000000, 1}}, {2500000, {1000000, 1000000, 500000}}};
    const std::vector<BYTE> data(2500000, 0x5A);
    PlvSetWritePrinterObserver(&CountPiece);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        std::u16string document = u"chunks";
        DOC_INFO_1W doc{document.data(), nullptr, nullptr};
        ASSERT_NE(StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
        g_pieces.clear();
        DWORD written = 7;
        EXPECT_TRUE(XLWritePrinterChunks(printer.Get(), data.data(), row.length, &written));
        EXPECT_EQ(written, row.length);
        EXPECT_EQ(g_pieces, row.pieces);
        ASSERT_TRUE(AbortPrinter(printer.Get()));
    }
    // Nothing to write succeeds at once; no data or no open document fails with 0 reported.
    g_pieces.clear();
    DWORD written = 7;
    EXPECT_TRUE(XLWritePrinterChunks(printer.Get(), nullptr, 0, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(XLWritePrinterChunks(printer.Get(), nullptr, 5, &written));
    EXPECT_FALSE(XLWritePrinterChunks(printer.Get(), data.data(), 1500000, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(g_pieces.empty());
    PlvSetWritePrinterObserver(nullptr);
}

// Forms: the spooler's thousandths rounded to tenths, by name and by position.
TEST(XLFilesTest, FormsInTenthsOfAMillimetre)
{
    EXPECT_EQ(XLFormTenths(210000), 2100);
    EXPECT_EQ(XLFormTenths(210049), 2100);
    EXPECT_EQ(XLFormTenths(210050), 2101);

    plvrendertest::InstallPrinterWithFiles(u"Form Printer", {u"FORM.DLL"});
    CPrinter printer(u"Form Printer");
    std::u16string name = u"Rounded Form With A Name Longer Than Thirty-One";
    FORM_INFO_1W form{FORM_USER, name.data(), {210050, 297049}, {5050, 4949, 205000, 292000}};
    ASSERT_TRUE(AddFormW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&form)));
    XLFormRecord record{};
    ASSERT_EQ(XLGetFormInfo(printer.Get(), name.c_str(), 0, &record), kXLFormOk);
    EXPECT_EQ(record.width, 2101);
    EXPECT_EQ(record.height, 2970);
    EXPECT_EQ(record.left, 51);
    EXPECT_EQ(record.top, 49);
    EXPECT_EQ(record.right, 2050);
    EXPECT_EQ(record.bottom, 2920);
    EXPECT_EQ(std::u16string(record.name), name.substr(0, 31));

    FORM_INFO_1W* forms = nullptr;
    DWORD bytes = 0, count = 0;
    ASSERT_EQ(XLEnumForms(printer.Get(), &forms, &bytes, &count), kXLFormOk);
    ASSERT_GT(count, 1u);
    EXPECT_EQ(std::u16string(forms[count - 1].pName), name);
    // The first form by position is a built-in one; the added one is not.
    XLFormRecord first{};
    ASSERT_EQ(XLGetFormInfo(printer.Get(), nullptr, 1, &first), kXLFormOk);
    EXPECT_EQ(std::u16string(first.name), std::u16string(forms[0].pName).substr(0, 31));
    EXPECT_EQ(XLIsBuiltinForm(printer.Get(), 1), 1);
    EXPECT_EQ(XLIsBuiltinForm(printer.Get(), count), 0);
    WCHAR* lastName = nullptr;
    ASSERT_EQ(XLGetFormNameByIndex(printer.Get(), count, &lastName), kXLFormOk);
    EXPECT_EQ(std::u16string(lastName), name);
    XLFreeBuffer(lastName);
    XLFreeBuffer(forms);

    EXPECT_EQ(XLGetFormInfo(printer.Get(), nullptr, 0, &record), kXLFormInvalid);
    EXPECT_EQ(XLGetFormInfo(printer.Get(), u"No Such Form", 0, &record), kXLFormNotFound);
    EXPECT_EQ(XLGetFormInfo(printer.Get(), nullptr, count + 1, &record), kXLFormNotFound);
}

// The device-data file is the first dependent file whose extension is ".ddd" in any case; a
// name that only ends in "ddd" is none.
TEST(XLFilesTest, FindsTheDeviceDataAmongTheDriversFiles)
{
    plvrendertest::InstallPrinterWithFiles(u"Data Printer",
                                           {u"DATA.DLL", u"modelddd", u"MODEL.DDD", u"other.ddd"});
    plvrendertest::InstallPrinterWithFiles(u"Bare Printer", {u"BARE.DLL", u"ddd", u"bare.cfg"});
    {
        CPrinter printer(u"Data Printer");
        CXLBufferPtr<WCHAR> path(XLFindDddFile(printer.Get()));
        ASSERT_NE(path, nullptr);
        const std::u16string found(path.get());
        EXPECT_EQ(found.substr(found.rfind(u'\\') + 1), u"MODEL.DDD");
    }
    CPrinter bare(u"Bare Printer");
    EXPECT_EQ(XLFindDddFile(bare.Get()), nullptr);
    EXPECT_EQ(XLFindDddFile(nullptr), nullptr);
}

// A temporary file is made in the first folder that takes it, with a name no one can plan
// ahead; when no folder takes one the call fails, and no fixed name is ever handed out.
TEST(XLFilesTest, TemporaryNamesFromTheFirstUsableFolder)
{
    WCHAR temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    WCHAR windows[MAX_PATH + 1] = {};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::string tempHost = PlvMapPath(temp);
    const std::string windowsHost = PlvMapPath(windows);
    const std::string current = plvtest::Root() + "/current";
    std::filesystem::create_directories(current);
    // A system's Windows and system folders always stand.
    WCHAR system[MAX_PATH + 1] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    std::filesystem::create_directories(PlvMapPath(system));
    // The current folder takes no file: a file system without a free inode.
    plvtest::CSmallFileSystem noInodes(current + "/full", 4096, "nr_inodes=1");
    ASSERT_TRUE(noInodes.Ok()) << noInodes.Error();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(current);

    // A folder is made unusable by a file in its place (the current folder by removing it).
    auto spoil = [](const std::string& folder) {
        std::filesystem::remove_all(folder);
        plvtest::WriteHostFile(folder, "not a folder");
    };
    struct Row
    {
        const char* name;
        std::function<void()> step;
        std::string folder; // empty: the call fails
    } rows[] = {
        {"the temporary folder", [] {}, tempHost},
        {"the Windows folder", [&] { spoil(tempHost); }, windowsHost},
        // The system folder lies in the Windows folder: a Windows folder that takes no file here
        // is gone with its system folder.
        {"the current folder", [&] { spoil(windowsHost); }, current},
        {"no folder", [&] { std::filesystem::current_path(current + "/full"); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.step();
        WCHAR name[260];
        std::fill(std::begin(name), std::end(name), u'x');
        const int ok = XLGetTempFileName(name);
        if (row.folder.empty()) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(name[0], 0);
            continue;
        }
        ASSERT_EQ(ok, 1);
        const std::string host = PlvMapPath(name);
        SCOPED_TRACE(PlvUtf16ToUtf8(name));
        EXPECT_EQ(std::filesystem::path(host).parent_path(), std::filesystem::path(row.folder));
        const std::string file = std::filesystem::path(host).filename().string();
        EXPECT_EQ(file.size(), 3u + 16 + 4) << file;
        EXPECT_EQ(file.substr(0, 3), "ZQP");
        // Made, empty and its owner's alone.
        ASSERT_TRUE(std::filesystem::is_regular_file(host));
        EXPECT_EQ(std::filesystem::file_size(host), 0u);
        EXPECT_EQ(std::filesystem::status(host).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // Its owner opens it, without following a link.
        const HANDLE file2 = XLCreateFile(name, kXLFileOwnTemp);
        ASSERT_NE(file2, INVALID_HANDLE_VALUE);
        CloseHandle(file2);
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(XLGetTempFileName(nullptr), 0);
}

// The file wrappers' rules for zero counts, missing buffers and failed calls.
TEST(XLFilesTest, FileWrappers)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\f")));
    const HANDLE file = XLCreateFile(u"C:\\f\\a.bin", kXLFileCreate);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 9;
    EXPECT_TRUE(XLWriteFile(file, "abc", 3, &done));
    EXPECT_EQ(done, 3u);
    EXPECT_TRUE(XLWriteFile(file, nullptr, 0, &done));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(XLSeekFileEnd(file), 3);
    done = 9;
    char buffer[4] = {};
    EXPECT_FALSE(XLReadFile(file, nullptr, 3, &done));
    EXPECT_EQ(done, 9u);
    EXPECT_FALSE(XLReadFile(INVALID_HANDLE_VALUE, buffer, 3, &done));
    EXPECT_EQ(done, 9u);
    EXPECT_TRUE(XLReadFile(file, buffer, 0, &done));
    EXPECT_EQ(done, 0u);
    CloseHandle(file);
    EXPECT_EQ(XLSeekFileEnd(INVALID_HANDLE_VALUE), -1);
    // Read only: a write fails.
    const HANDLE readOnly = XLCreateFile(u"C:\\f\\a.bin", kXLFileReadOnly);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(XLWriteFile(readOnly, "x", 1, &done));
    EXPECT_TRUE(XLReadFile(readOnly, buffer, 3, &done));
    EXPECT_EQ(std::string(buffer, 3), "abc");
    CloseHandle(readOnly);
    // A section of an INI file, and none for a missing one.
    plvtest::WriteHostFile(PlvMapPath(u"C:\\f\\a.ini"), "[LOG]\r\nLog=3\r\nLOGOUT.DDMID=5\r\n");
    CXLBufferPtr<WCHAR> section(XLReadIniSection(u"C:\\f\\a.ini", u"LOG"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(std::u16string(section.get()), u"Log=3");
    EXPECT_EQ(std::u16string(section.get() + 6), u"LOGOUT.DDMID=5");
    EXPECT_EQ(XLReadIniSection(u"C:\\f\\a.ini", u"NONE"), nullptr);
    EXPECT_EQ(XLReadIniSection(u"C:\\f\\missing.ini", u"LOG"), nullptr);
}

} // namespace
