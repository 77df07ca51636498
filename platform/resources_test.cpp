/*
 * Checks the resource functions against a built library, the test program itself, a shared object
 * and images made on the spot. The fixture copies the library into the mapped machine folder and
 * loads it for each of its tests, while the other tests write small files and open them as data.
 * Found data is compared with source files or read field by field, which also pins the binary
 * layout of dialogs, icon groups and version blocks. Failure cases check the last error along with
 * the return value.
 */
#include "platform/resources.h"

#include "platform/byte_reader.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resource_image.h"
#include "platform/testdata/resource_ids.h"
#include "platform/testhelpers/resource_images.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

// The test resource library, installed in a driver folder of the machine root and opened as
// the framework opens its resource libraries.
class PlvResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The steps depend on each other: the host folder must exist before the copy, and the copy
        // before the load. copy_file throws when the target is already there, so each test needs a
        // root without the library.
        const std::string target = PlvMapPath(m_path);
        PlvCreateHostFolders(std::filesystem::path(target).parent_path().string());
        std::filesystem::copy_file(plvtest::BuiltProgram("resources/PLVTEST.DLL"), target);
        m_module = LoadLibraryExW(m_path.c_str(), nullptr,
                                  DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(m_module, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp failed, and then there is no module to
        // free.
        if (m_module) {
            EXPECT_TRUE(FreeLibrary(m_module));
        }
    }

    // Answers an empty span for a resource that is not found. The span points into the module, so
    // it must not be used after TearDown.
    std::span<const BYTE> Data(LPCWSTR name, LPCWSTR type)
    {
        HRSRC r = FindResourceW(m_module, name, type);
        if (!r) return {};
        return {static_cast<const BYTE*>(LockResource(LoadResource(m_module, r))),
                SizeofResource(m_module, r)};
    }

    const std::u16string m_path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PLVTEST.DLL";
    HMODULE m_module = nullptr;
};

// Loads a string into a buffer prefilled with '#', so that a call which writes nothing can be told
// from one which writes an empty string. The buffer has one character more than the size passed
// on.
std::u16string Load(HMODULE module, UINT id, int size, int* result)
{
    std::u16string buf(static_cast<size_t>(size) + 1, u'#');
    *result = LoadStringW(module, id, buf.data(), size);
    return size > 0 ? std::u16string(buf.c_str()) : buf;
}

TEST_F(PlvResourcesTest, LoadsStringsFromTheirBlocks)
{
    // The expected text is compared as a prefix: an untouched buffer of 100 marks matches the
    // single "#" of the missing block. Id 2 shares block 1 with ids 1 to 15 and is merely absent
    // from it, while id 300 would lie in block 19, which does not exist. With size 5 the long text
    // keeps 4 characters, "A lo", since one place goes to the terminator.
    struct Row
    {
        const char* name;
        UINT id;
        int size;
        int result;
        std::u16string text;
    } rows[] = {
        {"first id", IDS_FIRST, 100, 5, u"First"},
        {"adjacent strings joined", IDS_GREETING, 100, 12, u"Hello, world"},
        {"escapes", IDS_ESCAPES, 100, 40, u"tab\there\nquote\" \"twice\" back\\slash \u263A end"},
        {"far block", IDS_LONG, 100, 43, u"A longer text that the tests read in pieces"},
        {"highest id", IDS_HIGHEST, 100, 7, u"Highest"},
        {"empty string", IDS_EMPTY, 100, 0, u""},
        {"missing from an existing block", 2, 100, 0, u""},
        {"missing block", 300, 100, 0, u"#"},
        {"cut to the buffer", IDS_LONG, 5, 4, u"A lo"},
        {"room for the terminator only", IDS_FIRST, 1, 0, u""},
        {"neutral language first", IDS_SECOND_LANGUAGE, 100, 7, u"Neutral"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from -1 keeps a result of 0 from being the variable's own initial value.
        int result = -1;
        const std::u16string text = Load(m_module, row.id, row.size, &result);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(text.substr(0, row.text.size()), row.text);
    }
}

TEST_F(PlvResourcesTest, HandsOutReadOnlyStringsWithTheZeroSizeForm)
{
    const WCHAR* text = nullptr;
    // With size 0 the function treats its buffer argument as the address of a pointer, hence the
    // cast of &text.
    EXPECT_EQ(LoadStringW(m_module, IDS_LONG, reinterpret_cast<LPWSTR>(&text), 0), 43);
    ASSERT_NE(text, nullptr);
    // The string in the block has no terminator, so its length must be given explicitly.
    EXPECT_EQ(std::u16string(text, 43), u"A longer text that the tests read in pieces");
    const auto block = Data(MAKEINTRESOURCEW(IDS_LONG / 16 + 1), RT_STRING);
    // Both ends of the string must lie within its block, which shows that the pointer refers to
    // the resource itself and not to a copy.
    EXPECT_GE(reinterpret_cast<const BYTE*>(text), block.data());
    EXPECT_LE(reinterpret_cast<const BYTE*>(text + 43), block.data() + block.size());

    text = nullptr;
    // An empty string and a missing block both answer 0. Only the pointer tells them apart: it is
    // set for the empty string and left alone for the missing block.
    EXPECT_EQ(LoadStringW(m_module, IDS_EMPTY, reinterpret_cast<LPWSTR>(&text), 0), 0);
    EXPECT_NE(text, nullptr);
    text = nullptr;
    EXPECT_EQ(LoadStringW(m_module, 300, reinterpret_cast<LPWSTR>(&text), 0), 0);
    EXPECT_EQ(text, nullptr); // nothing is written for a missing block
}

TEST_F(PlvResourcesTest, ChoosesLanguages)
{
    // MAKELANGID gives (1 << 10) | 7 = 0x0407.
    const WORD german = MAKELANGID(0x07, SUBLANG_DEFAULT);
    // The extended search takes the type before the name, the reverse of FindResourceW. Going
    // through it is needed because LoadStringW has no language argument and would find the neutral
    // text.
    HRSRC r = FindResourceExW(m_module, RT_STRING, MAKEINTRESOURCEW(IDS_SECOND_LANGUAGE / 16 + 1), german);
    ASSERT_NE(r, nullptr);
    const auto text = PlvFindStringInBlock(
        {static_cast<const BYTE*>(LoadResource(m_module, r)), SizeofResource(m_module, r)},
        IDS_SECOND_LANGUAGE % 16);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(std::u16string(text->text, text->length), u"Deutsch");
    // Block 2 exists, but not in 0x0409. An explicit language has no fallback, whereas language 0
    // accepts what the default order finds.
    EXPECT_EQ(FindResourceExW(m_module, RT_STRING, MAKEINTRESOURCEW(2), 0x0409), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
    EXPECT_NE(FindResourceExW(m_module, RT_STRING, MAKEINTRESOURCEW(2), 0), nullptr);
}

// One item of a DLGTEMPLATEEX, read field by field.
struct DialogItem
{
    // Class and title are each either a text or a number; the ordinal is 0 when a text was read,
    // and the text is empty when an ordinal was read.
    DWORD style, id;
    SHORT x, y, cx, cy;
    WORD classOrdinal;
    std::u16string className;
    WORD titleOrdinal;
    std::u16string title;
};

// Reads a terminated text or an ordinal (0xFFFF and a number) at the cursor.
void ReadNameOrOrdinal(CByteReader& r, WORD& ordinal, std::u16string& text)
{
    ordinal = 0;
    text.clear();
    // The first word is only peeked at, because it belongs to the text unless it is 0xFFFF. An
    // absent menu or class is a single 0 word and comes out as ordinal 0 with an empty text.
    if (r.U16At(r.Position()) == 0xFFFF) {
        r.Skip(2);
        ordinal = r.ReadU16();
        return;
    }
    while (WORD c = r.ReadU16()) text.push_back(static_cast<char16_t>(c));
}

TEST_F(PlvResourcesTest, HoldsDialogTemplatesInTheExtendedForm)
{
    // The template is packed and its texts vary in length, so fields can only be reached by
    // reading through what precedes them, in exactly this order.
    const auto bytes = Data(MAKEINTRESOURCEW(IDD_OPTIONS), RT_DIALOG);
    ASSERT_FALSE(bytes.empty());
    CByteReader r(bytes);
    // Version 1 followed by 0xFFFF marks the extended template; the older form starts directly
    // with its style.
    EXPECT_EQ(r.ReadU16(), 1);
    EXPECT_EQ(r.ReadU16(), 0xFFFF);
    r.Skip(8);                           // help id, extended style
    EXPECT_EQ(r.ReadU32(), 0x80C800C0u); // DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
    const WORD count = r.ReadU16();
    EXPECT_EQ(count, 8);
    // Coordinates are signed 16-bit values, so the unsigned reads are cast before comparing.
    EXPECT_EQ(static_cast<SHORT>(r.ReadU16()), 10);
    EXPECT_EQ(static_cast<SHORT>(r.ReadU16()), 20);
    EXPECT_EQ(static_cast<SHORT>(r.ReadU16()), 200);
    EXPECT_EQ(static_cast<SHORT>(r.ReadU16()), 120);
    WORD ordinal;
    std::u16string text;
    ReadNameOrOrdinal(r, ordinal, text); // menu
    ReadNameOrOrdinal(r, ordinal, text); // class
    ReadNameOrOrdinal(r, ordinal, text);
    EXPECT_EQ(text, u"Options");
    // The font fields that follow are present only because the style includes DS_SETFONT; without
    // that flag the items would come next.
    EXPECT_EQ(r.ReadU16(), 9);   // point size
    EXPECT_EQ(r.ReadU16(), 400); // weight
    EXPECT_EQ(r.ReadU8(), 0);    // italic
    EXPECT_EQ(r.ReadU8(), 1);    // character set
    ReadNameOrOrdinal(r, ordinal, text);
    EXPECT_EQ(text, u"Sample Sans");

    std::vector<DialogItem> items;
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a 4-byte boundary, but the texts before it may end on any even
        // offset: a cursor at 50 moves to 52. Without this step the next item's fields would be
        // read shifted.
        r.AlignTo(4);
        DialogItem item;
        // Help id and extended style come before the style in an extended item, 4 bytes each.
        r.Skip(8);
        item.style = r.ReadU32();
        item.x = static_cast<SHORT>(r.ReadU16());
        item.y = static_cast<SHORT>(r.ReadU16());
        item.cx = static_cast<SHORT>(r.ReadU16());
        item.cy = static_cast<SHORT>(r.ReadU16());
        item.id = r.ReadU32();
        ReadNameOrOrdinal(r, item.classOrdinal, item.className);
        ReadNameOrOrdinal(r, item.titleOrdinal, item.title);
        // An item ends with the byte count of its creation data, followed by that data. The count
        // must be read even when it is 0, or the next item would start two bytes early.
        r.Skip(r.ReadU16());
        items.push_back(item);
    }
    // One check after the loop covers the reads made so far. Ending exactly at the last byte also
    // shows that no field was missed or read twice.
    ASSERT_FALSE(r.Failed());
    EXPECT_EQ(r.Position(), bytes.size());
    struct Expected
    {
        // The leading 0x50 in the styles is WS_CHILD | WS_VISIBLE. Class ordinals stand for the
        // predefined classes: 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box. Ordinal 0 goes
        // with a class given by name, as for the up-down control.
        DWORD style, id;
        WORD classOrdinal;
        std::u16string className, title;
        WORD titleOrdinal;
    } expected[] = {
        {0x50020000, 0xFFFFFFFF, 0x82, u"", u"&Name:", 0},              // LTEXT
        {0x50810080, IDC_NAME, 0x81, u"", u"", 0},                      // EDITTEXT, ES_AUTOHSCROLL
        {0x50000006, IDC_SPIN, 0, u"msctls_updown32", u"", 0},          // CONTROL by class name
        {0x50000003, IDC_DUPLEX, 0x80, u"", u"Print on both sides", 0}, // AUTOCHECKBOX, NOT WS_TABSTOP
        {0x50210003, IDC_TRAYS, 0x85, u"", u"", 0},                     // COMBOBOX
        {0x50000003, IDC_PICTURE, 0x82, u"", u"", IDI_MARKER},          // ICON, by ordinal
        {0x50010001, 1, 0x80, u"", u"OK", 0},                           // DEFPUSHBUTTON
        {0x50010000, 2, 0x80, u"", u"Cancel", 0},                       // PUSHBUTTON
    };
    // The loop indexes both arrays with one counter, so differing sizes must end the test here.
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].style, expected[i].style);
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].classOrdinal, expected[i].classOrdinal);
        EXPECT_EQ(items[i].className, expected[i].className);
        EXPECT_EQ(items[i].title, expected[i].title);
        EXPECT_EQ(items[i].titleOrdinal, expected[i].titleOrdinal);
    }
    // Positions are not part of the table above; these samples cover one field each of x, height
    // and width.
    EXPECT_EQ(items[1].x, 50);
    EXPECT_EQ(items[4].cy, 60);
    EXPECT_EQ(items[5].cx, 0);
}

TEST_F(PlvResourcesTest, HoldsBitmapsAsPackedDibsAndIconsAsGroups)
{
    // A bitmap resource is the file without its 14-byte file header, so the comparison starts at
    // the info header.
    const std::string bmp = plvtest::ReadHostFile(std::string(PLV_TESTDATA_DIR) + "/swatch.bmp");
    EXPECT_TRUE(
        plvtest::BytesEqual(Data(MAKEINTRESOURCEW(IDB_SWATCH), RT_BITMAP),
                            std::span(reinterpret_cast<const BYTE*>(bmp.data()) + 14, bmp.size() - 14)));

    // An icon file becomes a group resource plus one RT_ICON resource for each image. Both
    // directories have a 6-byte header with the count at offset 4, but file entries take 16 bytes
    // and end in a 4-byte file offset, while group entries take 14 and end in a 2-byte resource
    // id.
    const std::string ico = plvtest::ReadHostFile(std::string(PLV_TESTDATA_DIR) + "/marker.ico");
    const std::span<const BYTE> icoBytes(reinterpret_cast<const BYTE*>(ico.data()), ico.size());
    CByteReader file(icoBytes);
    const auto group = Data(MAKEINTRESOURCEW(IDI_MARKER), RT_GROUP_ICON);
    CByteReader g(group);
    ASSERT_EQ(g.U16At(4), file.U16At(4));
    // A group of two images, for example, takes 6 + 14 * 2 = 34 bytes.
    EXPECT_EQ(group.size(), 6u + 14u * g.U16At(4));
    for (WORD i = 0; i < g.U16At(4); ++i) {
        SCOPED_TRACE(i);
        const UINT64 at = 6 + 14 * i;
        EXPECT_EQ(g.U8At(at), file.U8At(6 + 16 * i));           // width
        EXPECT_EQ(g.U16At(at + 6), file.U16At(6 + 16 * i + 6)); // bits per pixel
        // Offset 12 of a group entry holds the id of the RT_ICON resource with the image's bytes.
        const auto image = Data(MAKEINTRESOURCEW(g.U16At(at + 12)), RT_ICON);
        EXPECT_EQ(image.size(), g.U32At(at + 8));
        // In the file the image is found through its entry: for i = 1 the entry starts at 22, with
        // its size at 30 and its offset at 34.
        EXPECT_TRUE(plvtest::BytesEqual(
            image, icoBytes.subspan(file.U32At(6 + 16 * i + 12), file.U32At(6 + 16 * i + 8))));
    }
}

TEST_F(PlvResourcesTest, HoldsRawDataByNumberAndByName)
{
    // The same resource must be found by its integer and by the text "#400".
    const BYTE table[] = {1, 0, 2, 0, 0, 0, 1, 0, 'a', 'b', 'c', 0};
    EXPECT_TRUE(plvtest::BytesEqual(Data(MAKEINTRESOURCEW(IDR_TABLE), RT_RCDATA), table));
    EXPECT_TRUE(plvtest::BytesEqual(Data(u"#400", RT_RCDATA), table));
    const BYTE named[] = {7, 0};
    EXPECT_TRUE(plvtest::BytesEqual(Data(u"named", RT_RCDATA), named));
    // Both arguments are texts here: the name differs in case from the earlier query, and "#10"
    // stands for the integer type of RT_RCDATA.
    EXPECT_TRUE(plvtest::BytesEqual(Data(u"NaMeD", u"#10"), named));
}

TEST_F(PlvResourcesTest, EnumeratesNamesOfAType)
{
    // The callback is a plain function pointer and cannot capture, so its state travels through
    // `param`. A limit of 99 lets the enumeration run to its end.
    struct Seen
    {
        std::vector<std::u16string> names;
        int stopAfter;
    } seen{{}, 99};
    auto collect = [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        auto* s = reinterpret_cast<Seen*>(param);
        // An integer name is no readable address, so it has to be recognised before the argument
        // is treated as text.
        if (IS_INTRESOURCE(name)) {
            const std::string id = "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
            s->names.emplace_back(id.begin(), id.end());
        } else {
            // The text is valid only during the call; constructing a string copies it.
            s->names.emplace_back(name);
        }
        return static_cast<int>(s->names.size()) < s->stopAfter;
    };
    EXPECT_TRUE(EnumResourceNamesW(m_module, RT_RCDATA, collect, reinterpret_cast<LONG_PTR>(&seen)));
    // String names come back as the directory holds them, in capitals, although lookups accept
    // other spellings.
    EXPECT_EQ(seen.names, (std::vector<std::u16string>{u"#400", u"NAMED"}));
    // With a limit of 1 the first name already makes the callback answer FALSE, since 1 < 1 does
    // not hold.
    seen = {{}, 1};
    EXPECT_FALSE(EnumResourceNamesW(m_module, RT_RCDATA, collect, reinterpret_cast<LONG_PTR>(&seen)));
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_ENUM_USER_STOP);
    // A type without resources fails before the callback is called, so the limit left in `seen`
    // plays no part.
    EXPECT_FALSE(EnumResourceNamesW(m_module, RT_MENU, collect, reinterpret_cast<LONG_PTR>(&seen)));
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST_F(PlvResourcesTest, AnswersMissingResourcesAndBadHandles)
{
    // The address of a local variable is readable memory that is neither a module nor a resource
    // entry, so the same pointer serves as a false module and, further down, as a false resource
    // handle.
    int notAModule = 0;
    const HMODULE bogus = reinterpret_cast<HMODULE>(&notAModule);
    struct Row
    {
        const char* name;
        HMODULE module;
        LPCWSTR resName;
        LPCWSTR type;
        DWORD error;
    } rows[] = {
        {"missing type", m_module, MAKEINTRESOURCEW(1), RT_MENU, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"missing id", m_module, MAKEINTRESOURCEW(999), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"missing name", m_module, u"NOTHERE", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"not a module", bogus, MAKEINTRESOURCEW(1), RT_VERSION, ERROR_INVALID_HANDLE},
        {"a module without resources", GetModuleHandleW(u"kernel32"), MAKEINTRESOURCEW(1), RT_VERSION,
         ERROR_RESOURCE_DATA_NOT_FOUND},
        {"id 0", m_module, MAKEINTRESOURCEW(0), RT_VERSION, ERROR_INVALID_PARAMETER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing the last error keeps a row from passing on the code left by the row before it.
        SetLastError(0);
        EXPECT_EQ(FindResourceW(row.module, row.resName, row.type), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }
    WCHAR buf[8];
    EXPECT_EQ(LoadStringW(bogus, 1, buf, 8), 0);
    EXPECT_EQ(LoadStringW(m_module, 1, nullptr, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(LoadResource(m_module, reinterpret_cast<HRSRC>(&notAModule)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    // A resource handle of one module given with another module.
    HRSRC r = FindResourceW(m_module, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_NE(r, nullptr);
    // The program's handle is valid but does not own this resource, so the call fails. A null
    // module skips the ownership check, and the same resource then loads.
    EXPECT_EQ(LoadResource(GetModuleHandleW(nullptr), r), nullptr);
    EXPECT_NE(LoadResource(nullptr, r), nullptr);
    EXPECT_FALSE(FreeResource(LoadResource(m_module, r)));
}

TEST_F(PlvResourcesTest, ReadsTheProgramsOwnResources)
{
    WCHAR buf[32];
    // A null module means the program. Id 3 lies in block 3 / 16 + 1 = 1, the block that is looked
    // up below through the program's explicit handle.
    EXPECT_EQ(LoadStringW(nullptr, 3, buf, 32), 16);
    EXPECT_EQ(std::u16string(buf), u"From the program");
    EXPECT_NE(FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), RT_STRING), nullptr);
}

// Reads the version information of a file as the About box does.
struct VersionInfo
{
    // `fixed` points into this block. Returning the struct by move keeps the vector's memory and
    // so the pointer; a copy would still point into the original's block.
    std::vector<BYTE> block;
    const VS_FIXEDFILEINFO* fixed = nullptr;
    std::u16string legal;
};

VersionInfo ReadVersion(const std::u16string& path)
{
    VersionInfo v;
    // A value other than 0 makes it visible that the function resets the handle.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0) return v;
    v.block.resize(size);
    EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, v.block.data()));
    void* p = nullptr;
    UINT length = 0;
    // The root value's length is in bytes, so it can be compared with the size of the structure,
    // which is 52.
    if (VerQueryValueW(v.block.data(), u"\\", &p, &length) && length == sizeof(VS_FIXEDFILEINFO))
        v.fixed = static_cast<const VS_FIXEDFILEINFO*>(p);
    // The translation value is a list of pairs of 16-bit language and code page; 4 bytes are one
    // pair, and only the first is used.
    if (VerQueryValueW(v.block.data(), u"\\VarFileInfo\\Translation", &p, &length) && length >= 4) {
        WORD pair[2];
        std::memcpy(pair, p, 4);
        char sub[64];
        // Four hexadecimal digits for each number with leading zeros are needed to match the
        // table's key: 0x0409 and 0x04b0 give "040904b0". The finished query has 39 characters and
        // fits the buffer.
        std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04x%04x\\LegalCopyRight", pair[0], pair[1]);
        const std::u16string query(sub, sub + std::strlen(sub));
        // For texts the length counts characters including the terminator, which is dropped here;
        // a length of 0 has to be excluded first, or the subtraction would wrap around.
        if (VerQueryValueW(v.block.data(), query.c_str(), &p, &length) && length > 0)
            v.legal = std::u16string(static_cast<const WCHAR*>(p), length - 1);
    }
    return v;
}

TEST_F(PlvResourcesTest, ReadsVersionInformationOfFiles)
{
    const VersionInfo lib = ReadVersion(m_path);
    ASSERT_NE(lib.fixed, nullptr);
    EXPECT_EQ(lib.fixed->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(lib.fixed->dwFileVersionMS, 0x00060009u);
    EXPECT_EQ(lib.fixed->dwFileVersionLS, 0x00000004u);
    EXPECT_EQ(lib.fixed->dwProductVersionMS, 0x00060009u);
    EXPECT_EQ(lib.fixed->dwProductVersionLS, 0x00010002u);
    EXPECT_EQ(lib.fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(lib.fixed->dwFileOS, 0x40004u);
    EXPECT_EQ(lib.fixed->dwFileType, 2u);
    EXPECT_EQ(lib.legal, u"(c) Sample Works");
    void* p = nullptr;
    UINT length = 0;
    EXPECT_TRUE(VerQueryValueW(lib.block.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &p, &length));
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(p)), u"6.9.1.2");
    EXPECT_FALSE(VerQueryValueW(lib.block.data(), u"\\StringFileInfo\\040904b0\\Missing", &p, &length));
    // `p` still held the product version from the query before, so null shows that a failed query
    // clears its output.
    EXPECT_EQ(p, nullptr);

    // The shared object's own version resource, read without loading its code.
    const VersionInfo object = ReadVersion(
        PlvWindowsPath(std::filesystem::canonical(plvtest::BuiltProgram("modules/plvtestmod.dll")).string()));
    ASSERT_NE(object.fixed, nullptr);
    EXPECT_EQ(object.fixed->dwProductVersionMS, 0x00050006u);
    EXPECT_EQ(object.fixed->dwProductVersionLS, 0x00070008u);
    EXPECT_EQ(object.legal, u"(c) Sample plug-in makers");
}

TEST_F(PlvResourcesTest, NeverReadsPastACopyCutShort)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(m_path.c_str(), &handle);
    // The fixed cuts below go up to 100, so the block must be longer for them to be cuts at all.
    ASSERT_GT(size, 120u);
    BYTE tiny[5];
    EXPECT_FALSE(GetFileVersionInfoW(m_path.c_str(), 0, sizeof tiny, tiny));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // 6 is the smallest length accepted, just a node header. In a version block that header, the
    // 32-byte key and 2 bytes of padding make 40, so a cut at 40 ends where the fixed information
    // begins. That information ends at 92, which puts a cut at 100 among the child nodes. The last
    // cut loses a single byte.
    for (DWORD cut : {6u, 7u, 40u, 100u, size - 1}) {
        SCOPED_TRACE(cut);
        std::vector<BYTE> block(cut); // exactly the copy, so that a read past it is caught
        ASSERT_TRUE(GetFileVersionInfoW(m_path.c_str(), 0, cut, block.data()));
        WORD root;
        std::memcpy(&root, block.data(), 2);
        EXPECT_LE(root, cut);
        void* p = nullptr;
        UINT length = 0;
        (void)VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &length);
        // A successful query must end within the copy. A failed one leaves null and 0, so the
        // comparison covers both outcomes, and the query's own answer does not matter.
        EXPECT_LE(static_cast<const BYTE*>(p) + length, block.data() + cut);
    }
}

TEST(PlvVersionInfoTest, AnswersFilesWithoutVersionInformation)
{
    const std::string folder = PlvMapPath(u"C:\\Files");
    PlvCreateHostFolders(folder);
    plvtest::WriteHostFile(folder + "/Text.dll", "plain text");
    std::vector<BYTE> image;
    // The image holds one resource of type 10, so the file does open as a module with resources
    // and only the version type is absent.
    ASSERT_TRUE(PlvBuildResourceImage({{CResourceKey::Id(10), CResourceKey::Id(1), 0, {1}}}, image));
    plvtest::WriteHostFile(folder + "/NoVersion.dll", std::string(image.begin(), image.end()));
    struct Row
    {
        const char* name;
        const char16_t* path;
        DWORD error;
    } rows[] = {
        {"missing file", u"C:\\Files\\Missing.dll", ERROR_FILE_NOT_FOUND},
        {"not a module", u"C:\\Files\\Text.dll", ERROR_RESOURCE_DATA_NOT_FOUND},
        {"no version resource", u"C:\\Files\\NoVersion.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DWORD handle = 0;
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeW(row.path, &handle), 0u);
        EXPECT_EQ(GetLastError(), row.error);
        BYTE buf[64];
        // 64 bytes pass the check for the smallest length, so the failure comes from the file
        // itself.
        EXPECT_FALSE(GetFileVersionInfoW(row.path, 0, sizeof buf, buf));
    }
    // Reading the version information leaves no module loaded.
    EXPECT_EQ(GetModuleHandleW(u"NoVersion.dll"), nullptr);
}

TEST(PlvVersionInfoTest, VersionResourceShorterThanANodeHeaderIsNeverReadPast)
{
    // A damaged library whose version resource holds a single byte: not even the root node's
    // length is there to be read.
    const std::string folder = PlvMapPath(u"C:\\Files");
    PlvCreateHostFolders(folder);
    std::vector<BYTE> image;
    // Type 16 is RT_VERSION; the resource's data is the one byte 0x40.
    ASSERT_TRUE(
        PlvBuildResourceImage({{CResourceKey::Id(16), CResourceKey::Id(VS_VERSION_INFO), 0, {0x40}}}, image));
    plvtest::WriteHostFile(folder + "/OneByte.dll", std::string(image.begin(), image.end()));
    const char16_t* path = u"C:\\Files\\OneByte.dll";
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(path, &handle), 1u);
    BYTE block[64];
    // The filler is not 0, so a byte of the root length left unwritten would show: the copied 0x40
    // alone would read back as 0xEE40.
    std::memset(block, 0xEE, sizeof block);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, sizeof block, block));
    WORD root;
    std::memcpy(&root, block, 2);
    // The stored length 0x40 is lowered to the single byte copied, giving 1.
    EXPECT_LE(root, 1u) << "the root length covers no more than was copied";
    void* p = nullptr;
    UINT length = 0;
    // One byte cannot hold a node header, so even the root value is not found.
    EXPECT_FALSE(VerQueryValueW(block, u"\\", &p, &length));
}

// The library of about 1 MB whose 40,000 entries all name one string of 65,535 characters
// loads as any other: its names are read once, and lookups by that name or by the type find
// what is there.
TEST(PlvResourceLibraryTest, LoadsALibraryWhoseEntriesAllNameOneLongString)
{
    const std::vector<BYTE> image = plvtest::ResourceImageWithOneLongName(40000);
    const std::string folder = PlvMapPath(u"C:\\Files");
    PlvCreateHostFolders(folder);
    plvtest::WriteHostFile(folder + "/LONG.DLL", std::string(image.begin(), image.end()));
    HMODULE module = LoadLibraryExW(u"C:\\Files\\LONG.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << GetLastError();
    // 0xFFFF is the greatest length that a 16-bit count can express.
    std::u16string name(0xFFFF, u'\0');
    for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char16_t>(u'a' + i % 26); // any case
    // One string serves as type and as name, so the entries can be told apart only by language.
    // 39999 exists and 40000 does not, which makes the second search fail on the language and not
    // on the name.
    HRSRC r = FindResourceExW(module, name.c_str(), name.c_str(), 39999);
    ASSERT_NE(r, nullptr) << GetLastError();
    EXPECT_EQ(SizeofResource(module, r), 4u);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(module, r)), "DATA", 4), 0);
    EXPECT_EQ(FindResourceExW(module, name.c_str(), name.c_str(), 40000), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
    // Changing just the last character forces the comparison through the whole text. Type and name
    // are the same string, and the missing type is what gets reported.
    name.back() = u'!';
    EXPECT_EQ(FindResourceW(module, name.c_str(), name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    // 0xFFFE is the index of the last character, so this restores what the loop had put there.
    name.back() = u'a' + (0xFFFE % 26);
    int names = 0;
    EXPECT_TRUE(EnumResourceNamesW(
        module, name.c_str(),
        [](HMODULE, LPCWSTR, LPWSTR n, LONG_PTR count) {
            // The callback counts through `param`. It goes on only when the name has its full
            // length, so a shortened name would make the enumeration itself answer FALSE.
            ++*reinterpret_cast<int*>(count);
            return std::u16string_view(n).size() == 0xFFFF ? TRUE : FALSE;
        },
        reinterpret_cast<LONG_PTR>(&names)));
    EXPECT_EQ(names, 1) << "one distinct name however many entries have it";
    EXPECT_TRUE(FreeLibrary(module));
}

} // namespace
