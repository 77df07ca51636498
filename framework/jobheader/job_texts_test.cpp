#include "framework/jobheader/job_texts.h"

#include "framework/jobheader/testhelpers/table_model.h"

#include "platform/codepage.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

TEST(JobTextsTest, CutToUnitsNeverLeavesHalfASurrogatePair)
{
    const std::u16string smile = u"\U0001F600"; // two units
    struct Row
    {
        const char* name;
        std::u16string text;
        size_t max;
        std::u16string expected;
        bool cut;
    } rows[] = {
        {"short text", u"abc", 5, u"abc", false},
        {"exact length", u"abc", 3, u"abc", false},
        {"plain cut", u"abcdef", 3, u"abc", true},
        {"pair across the end", u"ab" + smile + u"c", 3, u"ab", true},
        {"pair before the end", u"a" + smile + u"bc", 3, u"a" + smile, true},
        {"pair at the end kept", u"ab" + smile, 4, u"ab" + smile, false},
        {"to nothing", u"abc", 0, u"", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string text = row.text;
        EXPECT_EQ(CutToUnits(text, row.max), row.cut);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(JobTextsTest, CutToBytesKeepsWholeCharactersOfTheCodePage)
{
    struct Row
    {
        const char* name;
        const char* ansiCodePage;
        UINT codePage;
        std::string text;
        size_t max;
        std::string expected;
    } rows[] = {
        {"Shift-JIS lead byte at the limit", "932", CP_ACP, "\x41\x82\xA0\x82\xA2", 4, "\x41\x82\xA0"},
        {"Shift-JIS on a boundary", "932", CP_ACP, "\x41\x82\xA0\x82\xA2", 3, "\x41\x82\xA0"},
        {"GBK", "936", CP_ACP, "\xD6\xD0\xCE\xC4", 3, "\xD6\xD0"},
        {"Korean", "949", CP_ACP, "\xC7\xD1\xB1\xDB", 3, "\xC7\xD1"},
        {"Big5", "950", CP_ACP, "\xA4\xA4\xA4\xE5", 1, ""},
        {"single-byte page cuts at the byte", "1252", CP_ACP, "\x41\x82\xA0\x82\xA2", 4, "\x41\x82\xA0\x82"},
        {"an explicit page", "1252", 932, "\x82\xA0\x82\xA2", 3, "\x82\xA0"},
        {"UTF-8 sequence", "1252", CP_UTF8, "a\xC3\xA9", 2, "a"},
        {"UTF-8 three-byte sequences", "1252", CP_UTF8, "\xE6\x97\xA5\xE6\x9C\xAC", 5, "\xE6\x97\xA5"},
        {"UTF-8 four-byte sequence", "1252", CP_UTF8, "a\xF0\x9F\x98\x80", 4, "a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        std::string text = row.text;
        EXPECT_TRUE(CutToBytes(text, row.max, row.codePage));
        EXPECT_EQ(text, row.expected);
    }
    std::string fits = "abc";
    EXPECT_FALSE(CutToBytes(fits, 3, CP_ACP));
    EXPECT_EQ(fits, "abc");
}

TEST(JobTextsTest, ConvertToCodePageReportsTheDefaultCharacter)
{
    std::string out;
    bool defaulted = true;
    ASSERT_TRUE(ConvertToCodePage(u"caf\u00E9", 1252, out, &defaulted));
    EXPECT_EQ(out, "caf\xE9");
    EXPECT_FALSE(defaulted);
    ASSERT_TRUE(ConvertToCodePage(u"\u65E5", 1252, out, &defaulted));
    EXPECT_EQ(out, "?");
    EXPECT_TRUE(defaulted);
    ASSERT_TRUE(ConvertToCodePage(u"\u65E5", CP_UTF8, out, &defaulted));
    EXPECT_EQ(out, "\xE6\x97\xA5");
    EXPECT_FALSE(defaulted);
    ASSERT_TRUE(ConvertToCodePage(u"", 1252, out, &defaulted));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ConvertToCodePage(u"a", 12345, out, &defaulted)) << "no such code page";
}

TEST(JobTextsTest, IsBlankWide)
{
    EXPECT_TRUE(IsBlankWide(u""));
    EXPECT_TRUE(IsBlankWide(u"  "));
    EXPECT_TRUE(IsBlankWide(u" \u3000 "));
    EXPECT_FALSE(IsBlankWide(u" a"));
    EXPECT_FALSE(IsBlankWide(u"\t"));
}

TEST(JobTextsTest, RemoveApplicationPrefixTakesTheFirstInOptionOrder)
{
    plvtest::CTableModel model;
    model.optionLists["ExePrefixInfo"] = {"Short", "None", "Long"};
    model.optionAttributes[{"ExePrefixInfo", "Short", "*Description:"}] = {"App - "};
    model.optionAttributes[{"ExePrefixInfo", "Long", "*Description:"}] = {"App - Doc"};
    struct Row
    {
        const char* name;
        const char* setting; // null: unreadable
        std::u16string name_in;
        std::u16string expected;
    } rows[] = {
        {"setting off", "Off", u"App - Doc - x", u"App - Doc - x"},
        {"setting unreadable", nullptr, u"App - Doc - x", u"App - Doc - x"},
        {"two prefixes match: the first option's goes", "On", u"App - Doc - x", u"Doc - x"},
        {"prefix later in the name", "On", u"My App - x", u"My App - x"},
        {"no prefix", "On", u"Report", u"Report"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        model.options.erase("RemoveAppNamefromDocName");
        if (row.setting) model.options["RemoveAppNamefromDocName"] = row.setting;
        std::u16string name = row.name_in;
        RemoveApplicationPrefix(&model, name);
        EXPECT_EQ(name, row.expected);
    }
    std::u16string name = u"App - x";
    RemoveApplicationPrefix(nullptr, name);
    EXPECT_EQ(name, u"App - x");
}

} // namespace
} // namespace Zqpf
