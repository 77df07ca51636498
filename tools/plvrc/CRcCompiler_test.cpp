/*
 * Runs small resource scripts through CRcCompiler and compares the binary resources, or the error
 * text, with hand-written expectations. Scripts and the files they name live in an in-memory map
 * served by the fixture's reader, so a test fills that map and the include folders before it
 * compiles, then picks resources out of the result by type, name and language. Some layouts are
 * compared byte for byte; others are read back with a byte reader or the platform's own lookup
 * functions. One table-driven test pairs failing scripts with their exact messages.
 */
#include "tools/plvrc/CRcCompiler.h"

#include "platform/byte_reader.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Compiles scripts held in memory.
class CRcCompilerTest : public ::testing::Test
{
protected:
    // Full path to contents; the lookup is exact, so a key must be spelled the way the
    // preprocessor joins it, for example /inc/shared.h for folder /inc and name shared.h.
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_includeDirs;

    // The lambda keeps a pointer to the fixture, which has to outlive the compiler using it. The
    // preprocessor also probes for include files with this call, so false for an absent path is a
    // normal answer and no test failure.
    CRcFileReader Reader()
    {
        return [this](const std::string& path, std::string& contents) {
            auto it = m_files.find(path);
            if (it == m_files.end()) return false;
            contents = it->second;
            return true;
        };
    }

    // The resources of a script, or an empty list with `error` set.
    std::vector<CResourceItem> Compile(const std::string& text, std::string* error = nullptr,
                                       const std::string& name = "/src/test.rc")
    {
        CRcCompiler c(Reader(), CRcOptions{m_includeDirs, {}});
        std::vector<CResourceItem> items;
        if (!c.CompileText(text, name) || !c.Finish(items)) {
            if (error) *error = c.Error();
            else ADD_FAILURE() << c.Error();
            return {};
        }
        return items;
    }

    // The result points into `items`, so the list has to stay alive and unchanged while it is
    // used. Resources of a named type are not found here, and the language must match exactly; 0
    // is what scripts without a LANGUAGE statement get.
    static const CResourceItem* Find(const std::vector<CResourceItem>& items, WORD type, CResourceKey name,
                                     WORD language = 0)
    {
        for (const auto& i : items)
            if (i.type.Matches(CResourceKey::Id(type)) && i.name.Matches(name) && i.language == language) return &i;
        return nullptr;
    }
};

std::vector<BYTE> Le(std::initializer_list<int> bytes) { return std::vector<BYTE>(bytes.begin(), bytes.end()); }

// The text in slot `index` (0 to 15) of a string block. When the lookup finds nothing, a marker
// text comes back, which makes the failed comparison readable.
std::u16string StringAt(const std::vector<BYTE>& block, UINT index)
{
    const auto s = PlvFindStringInBlock(block, index);
    if (!s) return u"<none>";
    std::u16string out(s->length, u'\0');
    std::memcpy(out.data(), s->text, s->length * 2);
    return out;
}

TEST_F(CRcCompilerTest, WritesExtendedDialogTemplates)
{
    const auto items = Compile("1 DIALOGEX 1, 2, 30, 40\n"
                               "CAPTION \"T\"\n"
                               "BEGIN\n"
                               "  PUSHBUTTON \"B\", 7, 3, 4, 5, 6\n"
                               "END\n");
    const CResourceItem* d = Find(items, 5, CResourceKey::Id(1));
    ASSERT_NE(d, nullptr);
    // The header fields take 30 bytes and the title 4, which ends at 34, so two padding bytes
    // bring the first control to offset 36, a multiple of 4. No FONT is given, so DS_SETFONT stays
    // clear and no font block follows the title. The style reads 0x80C80000: 0x80000000 popup,
    // 0x00C00000 caption (which contains the border bit), 0x00080000 system menu.
    const auto expected = Le({
        0x01, 0x00, 0xFF, 0xFF,                          // version 1, extended signature
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // help id, extended style
        0x00, 0x00, 0xC8, 0x80,                          // WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION
        0x01, 0x00,                                      // one item
        0x01, 0x00, 0x02, 0x00, 0x1E, 0x00, 0x28, 0x00,  // x, y, cx, cy
        0x00, 0x00, 0x00, 0x00,                          // no menu, no class
        0x54, 0x00, 0x00, 0x00,                          // "T"
        0x00, 0x00,                                      // padding to 4
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // help id, extended style
        0x00, 0x00, 0x01, 0x50,                          // BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE
        0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00,  // x, y, cx, cy
        0x07, 0x00, 0x00, 0x00,                          // id
        0xFF, 0xFF, 0x80, 0x00,                          // the button class by ordinal
        0x42, 0x00, 0x00, 0x00,                          // "B"
        0x00, 0x00,                                      // no creation data
    });
    EXPECT_TRUE(plvtest::BytesEqual(d->data, expected));
}

TEST_F(CRcCompilerTest, AppliesControlStylesAndClasses)
{
    // The STYLE line sets WS_CHILD and takes it away again, leaving 0x400 from DS_CONTROL. The
    // controls cover a cleared default, a class written by name, a lower-case class name that has
    // an ordinal, and a numeric text.
    const auto items = Compile("#define IDC_X 9\n"
                               "2 DIALOGEX 0, 0, 10, 10\n"
                               "STYLE WS_CHILD | NOT WS_CHILD | DS_CONTROL\n"
                               "FONT 8, \"F\"\n"
                               "BEGIN\n"
                               "  LTEXT \"a\", -1, 0, 0, 1, 1, NOT WS_GROUP | SS_NOPREFIX\n"
                               "  CONTROL \"\", IDC_X, \"SysListView32\", LVS_REPORT | WS_BORDER, 0, 0, 1, 1, "
                               "WS_EX_CLIENTEDGE\n"
                               "  CONTROL \"b\", 3, \"button\", BS_AUTOCHECKBOX, 0, 0, 1, 1\n"
                               "  CONTROL 105, 4, \"Static\", SS_BITMAP, 0, 0, 1, 1\n"
                               "END\n");
    const CResourceItem* d = Find(items, 5, CResourceKey::Id(2));
    ASSERT_NE(d, nullptr);
    CByteReader r(d->data);
    EXPECT_EQ(r.U32At(12), 0x400u | 0x40u);  // STYLE replaced the default; FONT added DS_SETFONT
    EXPECT_EQ(r.U16At(16), 4);
    // Walk to the items: menu, class, title "", then the font block 8, 0, 0, 0, "F".
    UINT64 at = 26 + 2 + 2 + 2;
    EXPECT_EQ(r.U16At(at), 8);
    // Six bytes of numbers (point size, weight, then italic and character set in a byte each) and
    // 4 bytes for "F" with its terminator, taking `at` from 32 to 42.
    at += 6 + 4;
    struct Item
    {
        DWORD style, exStyle, id;
        bool ordinalClass;
        WORD classOrdinal;
        std::u16string className;
    };
    std::vector<Item> got;
    for (int i = 0; i < 4; ++i) {
        at = (at + 3) & ~UINT64{3};
        // The fixed part of an item is 24 bytes: help id at 0, extended style at 4, style at 8,
        // position and size at 12, id at 20.
        Item item{r.U32At(at + 8), r.U32At(at + 4), r.U32At(at + 20), false, 0, {}};
        at += 24;
        // A first word of 0xFFFF means that an ordinal follows, 4 bytes together; otherwise the
        // class is a zero-terminated UTF-16 name.
        if (r.U16At(at) == 0xFFFF) {
            item.ordinalClass = true;
            item.classOrdinal = r.U16At(at + 2);
            at += 4;
        } else {
            while (WORD c = r.U16At(at)) {
                item.className.push_back(static_cast<char16_t>(c));
                at += 2;
            }
            at += 2;
        }
        if (r.U16At(at) == 0xFFFF) at += 4;
        else {
            while (r.U16At(at)) at += 2;
            at += 2;
        }
        at += 2;  // creation data size
        got.push_back(item);
    }
    ASSERT_FALSE(r.Failed());
    // The LTEXT default is 0x50020000 (child, visible, group); taking out 0x20000 and adding 0x80
    // gives this value.
    EXPECT_EQ(got[0].style, 0x50000080u);  // WS_GROUP cleared, SS_NOPREFIX added
    EXPECT_EQ(got[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(got[1].className, u"SysListView32");
    EXPECT_EQ(got[1].style, 0x50800001u);
    EXPECT_EQ(got[1].exStyle, 0x200u);
    EXPECT_EQ(got[1].id, 9u);
    EXPECT_TRUE(got[2].ordinalClass);  // class names of the system's own controls become ordinals
    EXPECT_EQ(got[2].classOrdinal, 0x80);
    EXPECT_EQ(got[2].style, 0x50000003u);
    EXPECT_EQ(got[3].classOrdinal, 0x82);
}

TEST_F(CRcCompilerTest, SplitsStringTablesIntoBlocksOfSixteen)
{
    // A string goes to block id / 16 + 1, slot id % 16: 15 lands in block 1 slot 15, 16 in block 2
    // slot 0, 31 in block 2 slot 15. Two STRINGTABLE statements feed the same block, and the
    // German 16 is no duplicate because blocks are kept per language.
    const auto items = Compile("STRINGTABLE { 15, \"a\" 16 \"b\" }\n"
                               "STRINGTABLE BEGIN 31 \"c\" END\n"
                               "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n"
                               "STRINGTABLE BEGIN 16 \"d\" END\n");
    const CResourceItem* b1 = Find(items, 6, CResourceKey::Id(1));
    const CResourceItem* b2 = Find(items, 6, CResourceKey::Id(2));
    const CResourceItem* de = Find(items, 6, CResourceKey::Id(2), 0x0407);
    ASSERT_TRUE(b1 && b2 && de);
    EXPECT_EQ(StringAt(b1->data, 15), u"a");
    EXPECT_EQ(StringAt(b2->data, 0), u"b");
    EXPECT_EQ(StringAt(b2->data, 15), u"c");
    EXPECT_EQ(StringAt(de->data, 0), u"d");
    // A block holds 16 slots, each a length word and then the text without a terminator; an empty
    // slot is a lone zero word. Here that is "b", 14 empty slots and "c", 36 bytes in total.
    std::vector<BYTE> expected = Le({1, 0, 'b', 0});
    for (int i = 1; i < 15; ++i) expected.insert(expected.end(), {0, 0});
    expected.insert(expected.end(), {1, 0, 'c', 0});
    EXPECT_TRUE(plvtest::BytesEqual(b2->data, expected));
}

TEST_F(CRcCompilerTest, DecodesStringsAsUtf16)
{
    // The C++ literal is split after \x9F because the following e would otherwise be read as one
    // more hex digit. String 2 mixes both ways of writing a quote, and its \x263A stops after four
    // digits, so the g after it stays text. String 3 joins a wide and a narrow literal.
    const auto items = Compile("STRINGTABLE BEGIN\n"
                               " 1 \"Gr\xC3\xBC\xC3\x9F" "e \xE2\x98\xBA\"\n"
                               " 2 \"a\\tb\\nc\\\\d\\\"e\"\"f\\x263Ag\\0h\"\n"
                               " 3 L\"wide\" \" and narrow\"\n"
                               "END\n");
    const CResourceItem* b = Find(items, 6, CResourceKey::Id(1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(StringAt(b->data, 1), u"Gr\u00FC\u00DFe \u263A");
    EXPECT_EQ(StringAt(b->data, 2), std::u16string(u"a\tb\nc\\d\"e\"f\u263Ag\0h", 15));
    EXPECT_EQ(StringAt(b->data, 3), u"wide and narrow");
}

TEST_F(CRcCompilerTest, WritesRawData)
{
    // Plain numbers take 2 bytes and L numbers 4, so -2 becomes FE FF and 0x10000L becomes 00 00
    // 01 00. Narrow strings give bytes and wide ones UTF-16 units, low byte first; no terminator
    // or padding is put between the items, which makes 13 bytes.
    const auto items = Compile("1 RCDATA BEGIN 1, -2, 0x10000L, \"ab\\x41\", L\"\\x263A\" END\n"
                               "\"Custom\" 300 { 5 }\n"
                               "7 MYTYPE { 6 }\n");
    const CResourceItem* raw = Find(items, 10, CResourceKey::Id(1));
    ASSERT_NE(raw, nullptr);
    EXPECT_TRUE(plvtest::BytesEqual(raw->data, Le({1, 0, 0xFE, 0xFF, 0, 0, 1, 0, 'a', 'b', 'A', 0x3A, 0x26})));
    const CResourceItem* custom = Find(items, 300, CResourceKey::Name(u"custom"));
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(plvtest::BytesEqual(custom->data, Le({5, 0})));
    bool named = false;
    for (const auto& i : items) named = named || (i.type.name == u"MYTYPE" && i.name.id == 7);
    EXPECT_TRUE(named);
}

TEST_F(CRcCompilerTest, WritesMenuTemplatesWithEndMarks)
{
    // The last item of each level carries MF_END (0x80), a pop-up MF_POPUP (0x10) and no id.
    const auto items = Compile("841 MENU LANGUAGE 4, 2\nBEGIN\n  POPUP \"S\"\n  BEGIN\n"
                               "    MENUITEM \"o\", 32776\n    MENUITEM SEPARATOR\n"
                               "    MENUITEM \"x\", 32774, GRAYED\n  END\nEND\n");
    const CResourceItem* menu = Find(items, 4, CResourceKey::Id(841), 0x0804);
    ASSERT_NE(menu, nullptr);
    // The pop-up is also the last item of its level, 0x80 + 0x10 = 0x90, and goes straight from
    // flags to text. Item ids are words, 32776 = 0x8008 written as 08 80, and the greyed last item
    // has 0x80 + 0x01. The separator is an item with zero flags, zero id and empty text.
    EXPECT_TRUE(plvtest::BytesEqual(menu->data, Le({0, 0, 0, 0,                      // header
                                                    0x90, 0, 'S', 0, 0, 0,           // POPUP, last
                                                    0, 0, 0x08, 0x80, 'o', 0, 0, 0,  // 32776
                                                    0, 0, 0, 0, 0, 0,                // separator
                                                    0x81, 0, 0x06, 0x80, 'x', 0, 0, 0})));
}

TEST_F(CRcCompilerTest, FollowsIncludesAndConditionals)
{
    // shared.h can be found only through this folder; ids.h lies beside the script, and windows.h
    // is not in the map at all, which exercises the skipping of known system headers.
    m_includeDirs = {"/inc"};
    m_files["/src/ids.h"] = "#pragma once\n#define BASE 100 /* a comment */\n"
                            "int not_for_the_compiler(void); // C code in a header is skipped\n"
                            "#include <shared.h>\n";
    m_files["/inc/shared.h"] = "#define NEXT (BASE + 1)\n#define WITH_EXTRA\n";
    // NEXT expands to (100 + 1), so "extra" gets id 101. The #else text holds an open quote that
    // would be an error if a skipped branch were tokenised, and #elif 1 must lose although it is
    // true, because the #if before it was taken.
    const auto items = Compile("#include <windows.h>\n"
                               "#include \"ids.h\"\n"
                               "#ifdef WITH_EXTRA\n"
                               "STRINGTABLE { NEXT \"extra\" }\n"
                               "#else\n"
                               "this is never read \"\n"
                               "#endif\n"
                               "#if defined(BASE) && BASE > 99\n"
                               "STRINGTABLE { BASE \"base\" }\n"
                               "#elif 1\n"
                               "STRINGTABLE { 5 \"wrong\" }\n"
                               "#endif\n"
                               "#ifndef WS_CHILD\n"
                               "#error built-in constants count as defined\n"
                               "#endif\n");
    const CResourceItem* b = Find(items, 6, CResourceKey::Id(100 / 16 + 1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(StringAt(b->data, 100 % 16), u"base");
    EXPECT_EQ(StringAt(b->data, 101 % 16), u"extra");
    EXPECT_EQ(Find(items, 6, CResourceKey::Id(1)), nullptr);
}

TEST_F(CRcCompilerTest, SplitsIconFilesIntoImagesAndAGroup)
{
    // Two images: 4 bytes at offset 38, 2 bytes at offset 42.
    std::string ico("\0\0\1\0\2\0", 6);
    // A directory entry: 16 by 16 pixels, one plane, 32 bits, then the size 4 and the file offset
    // 0x26 = 38, which is the 6-byte header plus two 16-byte entries.
    ico += std::string("\x10\x10\0\0\1\0\x20\0\4\0\0\0\x26\0\0\0", 16);
    ico += std::string("\x20\x20\0\0\1\0\x20\0\2\0\0\0\x2A\0\0\0", 16);
    ico += "IMG1I2";
    m_files["/src/a.ico"] = ico;
    const auto items = Compile("5 ICON \"a.ico\"\n\"SECOND\" ICON \"a.ico\"\n");
    const CResourceItem* group = Find(items, 14, CResourceKey::Id(5));
    ASSERT_NE(group, nullptr);
    // Group entries are 14 bytes: the first 12 match the file's entry, and the 4-byte file offset
    // gives way to a 2-byte RT_ICON id, 1 and 2 here.
    EXPECT_TRUE(plvtest::BytesEqual(group->data, Le({0, 0, 1, 0, 2, 0,                                   //
                                                     0x10, 0x10, 0, 0, 1, 0, 0x20, 0, 4, 0, 0, 0, 1, 0,  //
                                                     0x20, 0x20, 0, 0, 1, 0, 0x20, 0, 2, 0, 0, 0, 2, 0})));
    ASSERT_NE(Find(items, 3, CResourceKey::Id(1)), nullptr);
    EXPECT_TRUE(plvtest::BytesEqual(Find(items, 3, CResourceKey::Id(2))->data, Le({'I', '2'})));
    // The second group numbers its images after the first's.
    EXPECT_NE(Find(items, 3, CResourceKey::Id(4)), nullptr);
    EXPECT_NE(Find(items, 14, CResourceKey::Name(u"second")), nullptr);
}

TEST_F(CRcCompilerTest, WritesVersionInformationThatReadsBack)
{
    const auto items = Compile("VS_VERSION_INFO VERSIONINFO\n"
                               " FILEVERSION 1,2,3,4\n"
                               " PRODUCTVERSION 5,6\n"
                               " FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\n"
                               "BEGIN\n"
                               " BLOCK \"StringFileInfo\" BEGIN\n"
                               "  BLOCK \"040904b0\" BEGIN\n"
                               "   VALUE \"ProductName\", \"Sample\"\n"
                               "   VALUE \"Odd\", \"abc\"\n"
                               "  END\n"
                               " END\n"
                               " BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x409, 1200 END\n"
                               "END\n");
    const CResourceItem* v = Find(items, 16, CResourceKey::Id(1));
    ASSERT_NE(v, nullptr);
    const auto& b = v->data;
    CByteReader r(b);
    EXPECT_EQ(r.U16At(0), b.size());
    const auto fixed = PlvFindVersionValue(b, u"\\");
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(fixed->length, 52u);
    EXPECT_EQ(r.U32At(fixed->offset), 0xFEEF04BDu);
    // Version numbers are packed in pairs, the first in the high word: 1,2 is 0x00010002 and 3,4
    // is 0x00030004. The numbers left out after 5,6 read as 0.
    EXPECT_EQ(r.U32At(fixed->offset + 8), 0x00010002u);
    EXPECT_EQ(r.U32At(fixed->offset + 12), 0x00030004u);
    EXPECT_EQ(r.U32At(fixed->offset + 16), 0x00050006u);
    EXPECT_EQ(r.U32At(fixed->offset + 20), 0u);
    EXPECT_EQ(r.U32At(fixed->offset + 24), 0x3Fu);
    const auto name = PlvFindVersionValue(b, u"\\StringFileInfo\\040904B0\\productname");
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(name->isText);
    EXPECT_EQ(name->length, 7u);  // the terminator counts
    EXPECT_EQ(r.U16At(name->offset), 'S');
    const auto translation = PlvFindVersionValue(b, u"\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation.has_value());
    EXPECT_FALSE(translation->isText);
    EXPECT_EQ(translation->length, 4u);
    EXPECT_EQ(r.U32At(translation->offset), 0x04B00409u);
    EXPECT_FALSE(PlvFindVersionValue(b, u"\\StringFileInfo\\040904b0\\Missing").has_value());
    EXPECT_FALSE(PlvFindVersionValue(b, u"\\StringFileInfo").has_value());  // a block has no value

    // A child whose length runs past its parent, or a tree cut short, is never read past.
    for (size_t n = 0; n < b.size(); ++n) {
        // An exact-size copy of the first n bytes, for each n below the full size; the result does
        // not matter, the call just has to return.
        std::vector<BYTE> cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        (void)PlvFindVersionValue(cut, u"\\VarFileInfo\\Translation");
    }
    std::vector<BYTE> lying = b;
    // The first child starts after the 52-byte fixed value, rounded up to a multiple of 4, and
    // begins with its length word. Setting that to 0xFFFF makes it claim more than its parent
    // holds, so the lookup has to give up.
    const size_t childAt = (fixed->offset + 52 + 3) & ~size_t{3};
    lying[childAt] = 0xFF;
    lying[childAt + 1] = 0xFF;
    EXPECT_FALSE(PlvFindVersionValue(lying, u"\\StringFileInfo\\040904b0\\ProductName").has_value());
}

TEST_F(CRcCompilerTest, ReportsErrorsWithFileAndLine)
{
    m_files["/src/bad.h"] = "#define OK 1\n\n#define BROKEN(x) x\n";
    m_files["/src/text.bmp"] = "not a bitmap";
    struct Row
    {
        const char* name;
        // A std::string and not a pointer, since the UTF-16 row contains a zero byte.
        std::string source;
        std::string error;
    } rows[] = {
        {"undefined symbol", "STRINGTABLE\nBEGIN\n  IDS_NOWHERE \"x\"\nEND\n",
         "/src/test.rc:3: error: undefined symbol 'IDS_NOWHERE'"},
        {"unterminated string", "STRINGTABLE BEGIN\n1 \"open\nEND\n", "/src/test.rc:2: error: unterminated string"},
        {"classic dialog", "\n1 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n",
         "/src/test.rc:2: error: DIALOG resources are not supported; write DIALOGEX"},
        {"unsupported resource", "1 MENUEX BEGIN END\n", "/src/test.rc:1: error: MENUEX resources are not supported"},
        {"empty menu", "1 MENU BEGIN END\n", "/src/test.rc:1: error: a menu level needs at least one item"},
        {"menu item without id", "1 MENU BEGIN MENUITEM \"a\" END\n", "/src/test.rc:1: error: expected ',' before 'END'"},
        {"string defined twice", "STRINGTABLE { 1 \"a\"\n 1 \"b\" }\n",
         "/src/test.rc:2: error: string id 1 is defined twice (first at /src/test.rc:1)"},
        {"resource defined twice", "1 RCDATA { 1 }\n\n1 RCDATA { 2 }\n",
         "/src/test.rc:3: error: resource 1 of type 10 is defined twice (first at /src/test.rc:1)"},
        {"string id too large", "STRINGTABLE { 65536 \"a\" }\n", "/src/test.rc:1: error: string id 65536 is above 65535"},
        {"missing endif", "#ifdef X\n1 RCDATA { 1 }\n", "/src/test.rc:2: error: missing #endif"},
        {"else without if", "\n#else\n", "/src/test.rc:2: error: #else without #if"},
        {"error directive", "#if 1\n#error stop here\n#endif\n", "/src/test.rc:2: error: #error stop here"},
        {"missing include", "#include \"nowhere.h\"\n", "/src/test.rc:1: error: cannot find include file 'nowhere.h'"},
        {"error inside an include", "\n#include \"bad.h\"\n",
         "/src/bad.h:3: error: function-like macros are not supported"},
        {"missing bitmap file", "1 BITMAP \"gone.bmp\"\n", "/src/test.rc:1: error: cannot find file 'gone.bmp'"},
        {"not a bitmap", "1 BITMAP \"text.bmp\"\n", "/src/test.rc:1: error: not a bitmap file"},
        {"unquoted file name", "1 BITMAP gone.bmp\n", "/src/test.rc:1: error: unexpected character '.' (file names must be quoted)"},
        {"bad escape", "STRINGTABLE { 1 \"\\q\" }\n", "/src/test.rc:1: error: unknown escape '\\q' in a string"},
        {"coordinate out of range", "1 DIALOGEX 0, 40000, 1, 1 BEGIN END\n",
         "/src/test.rc:1: error: coordinate 40000 is out of range"},
        {"unknown control", "1 DIALOGEX 0, 0, 1, 1\nBEGIN\n  SLIDER 1, 0, 0, 1, 1\nEND\n",
         "/src/test.rc:3: error: expected a control, found 'SLIDER'"},
        {"missing comma", "1 DIALOGEX 0, 0, 1 1 BEGIN END\n", "/src/test.rc:1: error: expected ',' before '1'"},
        {"unexpected end", "STRINGTABLE BEGIN 1 \"a\"\n", "/src/test.rc:1: error: unexpected end of the script"},
        {"name out of range", "0 RCDATA { 1 }\n", "/src/test.rc:1: error: resource name 0 is not in 1..65535"},
        {"stray character", "1 RCDATA { 1 @ }\n", "/src/test.rc:1: error: unexpected character '@'"},
        {"unterminated comment", "1 RCDATA { 1 }\n/* open\n\n", "/src/test.rc:2: error: unterminated comment"},
        {"division by zero", "STRINGTABLE { 1/0 \"a\" }\n", "/src/test.rc:1: error: division by zero"},
        {"utf-16 script", std::string("\xFF\xFE" "1\0", 4),
         "/src/test.rc:1: error: UTF-16 scripts are not supported; save the file as UTF-8"},
        {"bad utf-8", "STRINGTABLE { 1 \"\xC3\" }\n",
         "/src/test.rc:1: error: invalid UTF-8 in a string (scripts are UTF-8)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        // A failing script has to give no resources at all, even where an earlier statement in it
        // was fine, as in the row with a resource defined twice.
        EXPECT_TRUE(Compile(row.source, &error).empty());
        EXPECT_EQ(error, row.error);
    }
}

TEST_F(CRcCompilerTest, ListsEveryFileItRead)
{
    m_files["/src/test.rc"] = "#include \"a.h\"\n1 RCDATA \"data.bin\"\n";
    m_files["/src/a.h"] = "";
    m_files["/src/data.bin"] = "xy";
    CRcCompiler c(Reader(), CRcOptions{});
    ASSERT_TRUE(c.CompileFile("/src/test.rc")) << c.Error();
    // Order of first successful read: the script, its include, then the data file met while
    // parsing.
    EXPECT_EQ(c.FilesRead(), (std::vector<std::string>{"/src/test.rc", "/src/a.h", "/src/data.bin"}));
}

} // namespace
