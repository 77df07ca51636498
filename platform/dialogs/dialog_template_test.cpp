/*
 * Checks that dialog templates in the extended binary form are parsed field by field, that damaged
 * ones are refused with a fitting message, and that a template written from memory parses back
 * unchanged. The writer class lays out bytes by hand, so the parser is tested against an
 * independent encoding; only the last test pairs it with PlvWriteDialogTemplate. Good() supplies
 * one valid template, which the first test reads in full and the second cuts short or alters byte
 * by byte. The tests share no state.
 */
#include "platform/dialogs/dialog_template.h"

#include "platform/dialogs/dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes templates as the resource compiler does, so that each test damages one field.
class CTemplateWriter
{
public:
    std::vector<BYTE> bytes;

    // Low byte first whatever the host: 300 goes out as 0x2C, 0x01. U32 builds on this by writing
    // its low word first.
    void U16(WORD v)
    {
        bytes.push_back(static_cast<BYTE>(v));
        bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    void U32(DWORD v)
    {
        U16(static_cast<WORD>(v));
        U16(static_cast<WORD>(v >> 16));
    }
    // The text ends with a zero word, so an empty text is just that word. Header uses the same
    // single zero for "no menu".
    void Text(std::u16string_view s)
    {
        for (char16_t c : s) U16(c);
        U16(0);
    }
    // The leading 0xFFFF tells a reader that a number follows in place of a text.
    void Ordinal(WORD v)
    {
        U16(0xFFFF);
        U16(v);
    }
    // Padding is counted from the start of the vector, which must therefore begin with the
    // template. A size of 26 grows to 28, and a multiple of 4 stays as it is.
    void Align()
    {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    void Header(WORD items, DWORD style = DS_SETFONT | WS_POPUP | WS_CAPTION)
    {
        DLGTEMPLATEEX_HEADER h{1, 0xFFFF, 7, 0, style, items, 1, 2, 100, 50};
        const auto* p = reinterpret_cast<const BYTE*>(&h);
        bytes.insert(bytes.end(), p, p + sizeof(h));
        U16(0);           // no menu
        Text(u"Panel");   // a named class
        Text(u"Caption"); // the title
        // The font block is present only with DS_SETFONT: point size, weight, one byte each for
        // italic and character set, then the typeface. Without the bit the items follow the title.
        if (style & DS_SETFONT) {
            U16(9);
            U16(700);
            bytes.push_back(1);
            bytes.push_back(0);
            Text(u"MS Shell Dlg");
        }
    }
    // The flag swaps both fields at once: an ordinal class comes with a text title, a named class
    // with an ordinal title. Two items thus cover both forms of each.
    void Item(DWORD id, bool ordinalClass, std::vector<BYTE> extra = {})
    {
        Align();
        DLGITEMTEMPLATEEX_HEADER h{0, 0, WS_CHILD | WS_VISIBLE, 3, 4, 30, 12, id};
        const auto* p = reinterpret_cast<const BYTE*>(&h);
        bytes.insert(bytes.end(), p, p + sizeof(h));
        if (ordinalClass) Ordinal(0x80);
        else Text(u"msctls_updown32");
        if (ordinalClass) Text(u"&OK");
        else Ordinal(300);
        // The size counts only the extra bytes and not itself, so three bytes are preceded by 3,
        // and no data by 0.
        U16(static_cast<WORD>(extra.size()));
        bytes.insert(bytes.end(), extra.begin(), extra.end());
    }
};

std::vector<BYTE> Good()
{
    CTemplateWriter w;
    w.Header(2);
    w.Item(IDOK, true);
    // The id fills all 32 bits, and the three data bytes leave the template at an odd length.
    w.Item(0xFFFFFFFFu, false, {0xAA, 0xBB, 0xCC});
    return w.bytes;
}

TEST(PlvDialogTemplateTest, ReadsEveryField)
{
    CDialogTemplate t;
    std::string error;
    // An assertion and not an expectation, since the field checks below mean nothing after a
    // failed parse.
    ASSERT_TRUE(PlvParseDialogTemplate(Good(), t, &error)) << error;
    EXPECT_EQ(t.helpId, 7u);
    EXPECT_EQ(t.x, 1);
    EXPECT_EQ(t.cy, 50);
    EXPECT_FALSE(t.windowClass.isOrdinal);
    EXPECT_EQ(t.windowClass.name, u"Panel");
    EXPECT_EQ(t.title, u"Caption");
    EXPECT_TRUE(t.hasFont);
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.weight, 700);
    EXPECT_EQ(t.italic, 1);
    EXPECT_EQ(t.typeface, u"MS Shell Dlg");
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_TRUE(t.items[0].windowClass.isOrdinal);
    EXPECT_EQ(PlvDialogClassOfOrdinal(t.items[0].windowClass.ordinal), u"Button");
    EXPECT_EQ(t.items[0].title.name, u"&OK");
    EXPECT_EQ(t.items[0].id, static_cast<DWORD>(IDOK));
    EXPECT_TRUE(t.items[0].creationData.empty());
    EXPECT_EQ(t.items[1].windowClass.name, u"msctls_updown32");
    EXPECT_TRUE(t.items[1].title.isOrdinal);
    EXPECT_EQ(t.items[1].title.ordinal, 300);
    EXPECT_EQ(t.items[1].id, 0xFFFFFFFFu);
    EXPECT_EQ(t.items[1].creationData, (std::vector<BYTE>{3, 0, 0xAA, 0xBB, 0xCC})) << "with its size first";
    // An ordinal with no known class gives an empty name, and dialogs.cpp relies on that to fall
    // back to a "#134" style name.
    EXPECT_EQ(PlvDialogClassOfOrdinal(0x86), u"");
}

TEST(PlvDialogTemplateTest, RefusesDamagedTemplates)
{
    const std::vector<BYTE> good = Good();
    // Every template cut short fails, and reads nothing past what it is given.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<long>(n));
        CDialogTemplate t;
        // A value set beforehand shows whether a failed parse wrote to its output.
        t.title = u"kept";
        EXPECT_FALSE(PlvParseDialogTemplate(cut, t));
        EXPECT_EQ(t.title, u"kept") << "a failure changes nothing";
    }
    struct Row
    {
        const char* name;
        std::vector<BYTE> bytes;
        const char* error;
    };
    std::vector<Row> rows;
    {
        auto b = good;
        b[0] = 2;
        rows.push_back({"another version", b, "not an extended dialog template"});
    }
    {
        auto b = good;
        // The low byte of the second word is cleared, turning the 0xFFFF mark into 0xFF00.
        b[2] = 0;
        rows.push_back({"the plain template of 16-bit programs", b, "not an extended dialog template"});
    }
    {
        auto b = good;
        // The item count sits at offset 16, after two words and three double words. Both bytes set
        // make it 65535.
        b[16] = 0xFF;
        b[17] = 0xFF;
        rows.push_back({"more items than the limit", b, "more than 4096"});
    }
    {
        CTemplateWriter w;
        // 200 is below the 4096 limit, so only the comparison with the bytes that remain can
        // refuse it.
        w.Header(200);
        w.Item(1, true);
        rows.push_back({"more items than the bytes hold", w.bytes, "more than its bytes can hold"});
    }
    {
        CTemplateWriter w;
        w.Header(1, WS_POPUP);
        w.Align();
        // Written by hand because Item() can only produce a size that matches its data.
        DLGITEMTEMPLATEEX_HEADER h{0, 0, WS_CHILD, 0, 0, 1, 1, 1};
        const auto* p = reinterpret_cast<const BYTE*>(&h);
        w.bytes.insert(w.bytes.end(), p, p + sizeof(h));
        w.Ordinal(0x82);
        w.U16(0);
        w.U16(500); // 500 bytes of creation data, none there
        // Forty bytes follow the size word, so some data is there but far less than the 500
        // announced.
        w.bytes.resize(w.bytes.size() + 40);
        rows.push_back({"creation data past the end", w.bytes, "creation data run past the end"});
    }
    {
        CTemplateWriter w;
        // Built without Header(), whose title is fixed.
        DLGTEMPLATEEX_HEADER h{1, 0xFFFF, 0, 0, WS_POPUP, 0, 0, 0, 1, 1};
        const auto* p = reinterpret_cast<const BYTE*>(&h);
        w.bytes.insert(w.bytes.end(), p, p + sizeof(h));
        w.U16(0);
        w.U16(0);
        for (int i = 0; i < 5000; ++i) w.U16(u'x'); // a title longer than any text may be
        w.U16(0);
        rows.push_back({"a text beyond the limit", w.bytes, "longer than 4096"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDialogTemplate t;
        std::string error;
        EXPECT_FALSE(PlvParseDialogTemplate(row.bytes, t, &error));
        // The message is compared too, so that a row can't pass by failing for another reason.
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

// A template built in memory reads back as it was written, and spans exactly its bytes.
TEST(PlvDialogTemplateWriterTest, WhatIsWrittenReadsBack)
{
    CDialogTemplate t;
    t.style = DS_SETFONT | WS_POPUP | WS_CAPTION;
    t.x = 3;
    t.cx = 120;
    t.cy = 40;
    t.windowClass.name = u"Frame";
    t.title = u"Written";
    t.pointSize = 9;
    t.weight = 700;
    t.italic = 1;
    t.typeface = u"DejaVu Sans";
    CDialogTemplateItem ok;
    ok.style = WS_CHILD | WS_VISIBLE;
    ok.x = 5;
    ok.cx = 50;
    ok.cy = 14;
    ok.id = 1;
    ok.windowClass.isOrdinal = true;
    ok.windowClass.ordinal = 0x80;
    ok.title.name = u"OK";
    CDialogTemplateItem custom = ok;
    // Larger than 65535, so an id cut to 16 bits on the way would show.
    custom.id = 70000;
    custom.windowClass = CDialogNameOrOrdinal{false, 0, u"SysTreeView32"};
    custom.title = CDialogNameOrOrdinal{true, 12, {}};
    // The data carries its own size word in front, the same form the parser hands out: 3, 0, then
    // three bytes.
    custom.creationData = {3, 0, 7, 8, 9};
    t.items = {ok, custom};
    std::vector<BYTE> bytes = PlvWriteDialogTemplate(t);
    bytes.resize(bytes.size() + 6, 0xEE); // what follows is not the template's
    CDialogTemplate back;
    size_t length = 0;
    ASSERT_TRUE(PlvParseDialogTemplate(bytes, back, nullptr, &length));
    // The reported length must stop before the six filler bytes.
    EXPECT_EQ(length, bytes.size() - 6);
    EXPECT_EQ(back.style, t.style);
    EXPECT_EQ(back.x, 3);
    EXPECT_EQ(back.windowClass.name, u"Frame");
    EXPECT_EQ(back.title, u"Written");
    EXPECT_EQ(back.typeface, u"DejaVu Sans");
    EXPECT_EQ(back.weight, 700);
    EXPECT_EQ(back.italic, 1);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[0].title.name, u"OK");
    EXPECT_TRUE(back.items[0].windowClass.isOrdinal);
    EXPECT_EQ(back.items[1].id, 70000u);
    EXPECT_EQ(back.items[1].windowClass.name, u"SysTreeView32");
    EXPECT_TRUE(back.items[1].title.isOrdinal);
    EXPECT_EQ(back.items[1].title.ordinal, 12);
    EXPECT_EQ(back.items[1].creationData, (std::vector<BYTE>{3, 0, 7, 8, 9}));
}

} // namespace
