/*
 * Writes message files in code page 936 to the mapped program folder and reads them back through
 * the class under test. The first tests use small files made for one rule each: code pages,
 * filling of the code line, room and width limits, defaults and window texts. The last one takes
 * the shipped file, checks its content state by state without the class, and then reads a few
 * texts through it. Folders have to exist before a file is written, which the fixture sees to.
 */
#include "monitor/status/CStatusTexts.h"

#include "monitor/app/monitor_files.h"
#include "monitor/status/StatusCodeTable.h"

#include "platform/codepage.h"
#include "platform/ini_document.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char16_t kFile[] = u"C:\\Program Files\\ZORV\\K7WB\\RX7300LV_RES_NET.DAT";

// UTF-8 text as the bytes of code page 936.
std::string Cp936(const std::string& utf8)
{
    // An empty text returns early because the conversion call treats a length of 0 as an error.
    const std::u16string wide = PlvUtf8ToUtf16(utf8);
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr,
                        nullptr);
    return bytes;
}

class StatusTextsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Program Files\\ZORV\\K7WB"))); }
    // Writes the message file from UTF-8 lines, in code page 936.
    void WriteFile(const std::vector<std::string>& lines)
    {
        // Converts line by line; keys and section names are ASCII and keep their bytes, so only
        // the translated texts change.
        std::string text;
        for (const std::string& line : lines) text += Cp936(line) + "\r\n";
        plvtest::WriteHostFile(PlvMapPath(kFile), text);
    }
    // Made before a test writes its file. That works because the constructor stores the path and
    // nothing is read until a text is asked for.
    CStatusTexts texts{kFile};
};

// Lets the tests name a row by its code, so they do not depend on the order of the table.
size_t Row(INT32 code)
{
    return Stm::FindStatusRow(code);
}

TEST_F(StatusTextsTest, TheTextsOfARowInEitherAnsiCodePage)
{
    // Line i3 is left out on purpose: i4 is there but must not be shown.
    WriteFile({"[FW_MSG]", "V_READY=就绪", "V_READYc2=状态代码：%s", "V_READYi1=打印机已就绪。",
               "V_READYi2=第二行", "V_READYi4=after a gap"});
    // The file stays the same and only the setting changes, so equal results show that the
    // machine's code page does not affect the decoded text.
    for (const char* codePage : {"1252", "936"}) {
        SCOPED_TRACE(codePage);
        PlvSetSetting("AnsiCodePage", codePage);
        EXPECT_EQ(texts.FirstText(Row(10001)), u"就绪\r\n状态代码：10001");
        EXPECT_EQ(texts.SecondText(Row(10001)), u"打印机已就绪。\r\n第二行\r\n")
            << "it stops at the first empty line";
    }
    // A row with a key would give at least CR LF, so the fully empty text shows that row 96 has
    // none.
    EXPECT_EQ(texts.FirstText(96), u"");
    EXPECT_EQ(CStatusTexts::CodeText(5), u"0005");
}

TEST_F(StatusTextsTest, TheCodeLineIsFilledNeverFormatted)
{
    // Directives such as %n and %x would read or write through arguments that do not exist if a
    // line ever reached printf; here they must come out as plain text.
    struct
    {
        const char16_t* format;
        const char16_t* line;
    } rows[] = {
        {u"%s", u"41201"},
        {u"code %d%n: %s", u"code %d%n: 41201"},
        {u"%%s is %s", u"%%s is 41201"},
        {u"%s and %s", u"41201 and %s"},
        {u"%x%p%08s%s", u"%x%p%08s41201"},
        {u"no directive", u"no directive"},
        {u"ends with %", u"ends with %"},
        {u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(PlvUtf16ToUtf8(row.format));
        EXPECT_EQ(FillCodeLine(row.format, u"41201"), row.line);
    }
    // Repeats the rule through the file, so that FirstText is shown to use the filler and not a
    // formatting call.
    WriteFile({"[FW_MSG]", "V_NO_PAPER_T1=缺纸", "V_NO_PAPER_T1c2=%d%n%s%s%n"});
    EXPECT_EQ(texts.FirstText(Row(41201)), u"缺纸\r\n%d%n41201%s%n");
}

TEST_F(StatusTextsTest, ExplanationLinesAndTheirRoom)
{
    const std::string hundred(100, 'x');
    std::vector<std::string> lines = {"[FW_MSG]",
                                      "V_CONSUM_N_END=耗材即将用尽",
                                      "V_CONSUM_N_ENDi1=以下耗材即将用尽：",
                                      "V_CONSUM_N_ENDi2=墨粉盒",
                                      "V_CONSUM_N_ENDi3=硒鼓",
                                      "V_CONSUM_N_ENDi4=请准备。"};
    // Nine lines exist, the most that SecondText asks for, so the room and not the number of lines
    // ends the text.
    for (int i = 1; i <= 9; ++i) lines.push_back("V_JAM_INSIDEi" + std::to_string(i) + "=" + hundred);
    // A line longer than a line's width, in double-byte characters.
    std::string longLine;
    // 150 characters of two bytes each make 300 bytes, more than the line width of 255.
    for (int i = 0; i < 150; ++i) longLine += "纸";
    lines.push_back("V_N_PAPERi1=" + longLine);
    WriteFile(lines);
    EXPECT_EQ(texts.SecondText(Row(10205)), u"以下耗材即将用尽：\r\n    墨粉盒\r\n    硒鼓\r\n请准备。\r\n")
        << "the second and third lines of V_CONSUM_N_END begin with four blanks";

    // Each line takes 102 characters: five fit the room of 512, the sixth is left out with the rest.
    std::u16string five;
    for (int i = 0; i < 5; ++i) five += std::u16string(100, u'x') + u"\r\n";
    EXPECT_EQ(texts.SecondText(Row(44115)), five);

    // 255 bytes of a line: 127 whole characters, the cut one left out.
    PlvSetSetting("AnsiCodePage", "1252");
    const std::u16string cut = texts.SecondText(Row(41901));
    EXPECT_EQ(cut, std::u16string(127, u'纸') + u"\r\n");
}

TEST_F(StatusTextsTest, AMissingFileGivesEmptyTextsAndTheDefaults)
{
    // The code is in the table, so its key exists and the separator remains between two empty
    // lines.
    EXPECT_EQ(texts.FirstText(Row(10001)), u"\r\n");
    EXPECT_EQ(texts.SecondText(Row(10001)), u"");
    EXPECT_EQ(texts.SuppliesPage(), CStatusTexts::kDefaultSuppliesPage);
    EXPECT_EQ(texts.DialogCaption(140, u"current"), u"current");
}

TEST_F(StatusTextsTest, TheWindowTextsOfTheFile)
{
    // T007 tests the padding to three digits, and the empty I1426 tests a key that is present
    // without a text.
    WriteFile({"[DLG_MSG]", "T140=打印机状态", "T007=seven", "I1427=关闭&C", "I1426=", "[WEBSITE]",
               "current=https://shop.example.org/"});
    EXPECT_EQ(texts.DialogCaption(140, u"x"), u"打印机状态");
    EXPECT_EQ(texts.DialogCaption(7, u"x"), u"seven") << "three digits";
    EXPECT_EQ(texts.ControlText(1426, u"Cancel"), u"") << "an empty text is a text";
    EXPECT_EQ(texts.ControlText(1425, u"Retry"), u"Retry");
    EXPECT_EQ(texts.SuppliesPage(), u"https://shop.example.org/");

    // Real windows are needed because localizing reads the current text from the window and writes
    // the result back to it.
    HWND dialog =
        CreateWindowExW(0, u"#32770", u"Monitor", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND close = CreateWindowExW(0, u"Button", u"Close", WS_CHILD, 0, 0, 10, 10, dialog,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1427)), nullptr, nullptr);
    HWND retry = CreateWindowExW(0, u"Button", u"Retry", WS_CHILD, 0, 0, 10, 10, dialog,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1425)), nullptr, nullptr);
    ASSERT_TRUE(dialog && close && retry);
    EXPECT_TRUE(texts.LocalizeDialog(dialog, 140));
    EXPECT_TRUE(texts.LocalizeControl(close, 1427));
    // The file has no I1425, so the button's own text is written back and the call still succeeds.
    EXPECT_TRUE(texts.LocalizeControl(retry, 1425));
    WCHAR text[64] = {};
    GetWindowTextW(dialog, text, 64);
    EXPECT_EQ(std::u16string(text), u"打印机状态");
    GetWindowTextW(close, text, 64);
    EXPECT_EQ(std::u16string(text), u"关闭&C");
    GetWindowTextW(retry, text, 64);
    EXPECT_EQ(std::u16string(text), u"Retry");
    DestroyWindow(dialog);
    // The handle is dead now; its text length alone would look like an empty caption, so this
    // covers the IsWindow check.
    EXPECT_FALSE(texts.LocalizeDialog(dialog, 140));
}

TEST_F(StatusTextsTest, TheShippedMessageFileHasEveryState)
{
    bool read = false;
    const std::string shipped = plvtest::ReadHostFile(PLV_MONITOR_DIR "/RX7300LV_RES_NET.DAT", &read);
    // The checks below would mean nothing on an empty buffer, so the test ends here if the file
    // cannot be read.
    ASSERT_TRUE(read);
    // It is code page 936 throughout.
    EXPECT_GT(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, shipped.data(), static_cast<int>(shipped.size()),
                                  nullptr, 0),
              0);
    // Every state has a title, a code line with its one "%s" and an explanation.
    const CPlvIniDocument doc(std::vector<BYTE>(shipped.begin(), shipped.end()), 1252);
    const auto lines = doc.SectionLines(u"FW_MSG");
    ASSERT_TRUE(lines.has_value());
    std::map<std::u16string, std::u16string> values;
    for (const std::u16string& line : *lines) {
        // Splitting before decoding is sound: second bytes in code page 936 start at 0x40, so '='
        // (0x3D) is never half of a character. The first sign splits, so a value may contain more.
        const size_t eq = line.find(u'=');
        if (eq != std::u16string::npos)
            values[line.substr(0, eq)] = DecodeCp936(Stm::ToAnsi(line.substr(eq + 1)));
    }
    for (size_t row = 0; row < Stm::kStatusRowCount; ++row) {
        const std::u16string key(Stm::StatusMessageKey(row));
        SCOPED_TRACE(PlvUtf16ToUtf8(key));
        EXPECT_FALSE(values[key].empty());
        const std::u16string& codeLine = values[key + u"c2"];
        EXPECT_NE(codeLine.find(u"%s"), std::u16string::npos);
        // The first "%s" is also the last percent sign, so there is no second "%s" and no
        // directive after it.
        EXPECT_EQ(codeLine.find(u"%s"), codeLine.rfind(u'%'));
        EXPECT_FALSE(values[key + u"i1"].empty());
    }
    // U+FFFD is the replacement character, so finding it would mean that a value was damaged on
    // its way through the conversions.
    for (const auto& [name, value] : values)
        EXPECT_EQ(value.find(u'\uFFFD'), std::u16string::npos) << PlvUtf16ToUtf8(name);
    // Read through the monitor's own texts.
    plvtest::WriteHostFile(PlvMapPath(kFile), shipped);
    // These compare exact wording, so editing the shipped texts means editing these lines as well.
    EXPECT_EQ(texts.FirstText(Row(10001)), u"就绪\r\n状态代码：10001");
    EXPECT_EQ(texts.SecondText(Row(10205)),
              u"以下耗材即将用尽，请准备新的耗材：\r\n    墨粉盒\r\n    硒鼓\r\n");
    EXPECT_EQ(texts.DialogCaption(140, u""), u"RX7300LV_NET打印机状态监视");
    EXPECT_EQ(texts.ControlText(1426, u""), u"取消打印&l");
    EXPECT_EQ(texts.SuppliesPage(), u"https://supplies.example.com/rx7300lv/");
}

} // namespace
