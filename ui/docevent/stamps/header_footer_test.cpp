// The header and footer record from the settings and from the job, its texts, and the items
// drawn at their positions as the print core receives them.
#include "ui/docevent/stamps/header_footer.h"

#include "ui/docevent/testhelpers/renderer_double.h"

#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace Zqpf;

// Each row sends its pattern through the formatter and compares both the text and the returned
// length. In the first row "%2S" takes the second argument, "x", and prints nothing, so only the 7
// of "%1d" is left.
TEST(StampTextTest, FormatsFieldsByTheirNumbersAndTypes)
{
    struct CRow
    {
        std::u16string pattern;
        // The capacity counts the terminator: the ten characters of "2025/02/03" just fit in 11.
        // Segments are left out one by one, so a later short one can still go in: "ab%1dc" at
        // capacity 5 drops "12345" and still adds the "c".
        size_t capacity;
        std::vector<CStampArgument> arguments;
        std::u16string text;
    };
    const CRow rows[] = {
        {u"%2S%1d", 32, {7, u"x"}, u"7"},
        {u"%1d/%2s/%3s", 11, {2025, u"02", u"03"}, u"2025/02/03"},
        {u"%2s/%3s/%1d", 11, {2025, u"02", u"03"}, u"02/03/2025"},
        {u"%d:%s", 32, {5, u"five"}, u"5:five"},
        {u"100%% %1d", 32, {3}, u"100% 3"},
        {u"%1d%9s", 32, {1}, u"1%9s"},   // an index beyond the fields stands as it is
        {u"abc%1ddef", 5, {12}, u"abc"}, // segments that reach the capacity are left out
        {u"ab%1dc", 5, {12345}, u"abc"},
        {u"%q%", 8, {}, u"%q%"},
    };
    for (const CRow& row : rows) {
        // The copy narrows each UTF-16 unit to a char, which is enough for the ASCII patterns used
        // here.
        SCOPED_TRACE(std::string(row.pattern.begin(), row.pattern.end()));
        WCHAR out[64] = {};
        std::initializer_list<CStampArgument> none{};
        size_t length = 0;
        // An initializer list cannot be made from a vector whose size is known only at run time,
        // so each argument count has its own call. A row with more than three arguments would need
        // another case, because the default passes just the first three.
        switch (row.arguments.size()) {
        case 0:
            length = FormatDateTimeText(out, row.capacity, row.pattern, none);
            break;
        case 1:
            length = FormatDateTimeText(out, row.capacity, row.pattern, {row.arguments[0]});
            break;
        case 2:
            length = FormatDateTimeText(out, row.capacity, row.pattern, {row.arguments[0], row.arguments[1]});
            break;
        default:
            length = FormatDateTimeText(out, row.capacity, row.pattern,
                                        {row.arguments[0], row.arguments[1], row.arguments[2]});
        }
        EXPECT_EQ(std::u16string(out), row.text);
        EXPECT_EQ(length, row.text.size());
    }
}

TEST(StampTextTest, FillsThePageNumberOnlyAtItsOneField)
{
    EXPECT_EQ(FormatPageNumber(u"Page %d", 3), u"Page 3");
    EXPECT_EQ(FormatPageNumber(u"%d / n", 12), u"12 / n");
    // One foreign field leaves the whole text alone: the "%d" after the "%s" is not filled either.
    EXPECT_EQ(FormatPageNumber(u"%s %d", 3), u"%s %d");
    EXPECT_EQ(FormatPageNumber(u"%d %d", 3), u"%d %d");
    EXPECT_EQ(FormatPageNumber(u"%n", 3), u"%n");
    EXPECT_EQ(FormatPageNumber(u"Page", 3), u"Page");
}

TEST(StampTextTest, NamesTheUserWhoPrints)
{
    struct CRow
    {
        const char* user;
        const char16_t* logon; // "DefaultUserName", null for none
        // The return value is checked apart from the name: the last row expects false and still a
        // filled name.
        bool ok;
        std::u16string name;
    };
    const CRow rows[] = {
        {"alice", nullptr, true, u"alice"},
        {"   ", nullptr, true, u"UnknownUser"},
        {"\xE3\x80\x80 ", nullptr, true, u"UnknownUser"},
        {"SYSTEM", u"bob", true, u"bob"},
        {"SYSTEM", nullptr, false, u"UnknownUser"},
    };
    const std::u16string key = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.user);
        PlvSetSetting("UserName", row.user);
        HKEY logonKey = nullptr;
        // The value written for an earlier row is removed first. Without this the last row, which
        // has no logon name, would still find the "bob" of the row before it.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &logonKey) == ERROR_SUCCESS) {
            RegDeleteValueW(logonKey, u"DefaultUserName");
            RegCloseKey(logonKey);
        }
        if (row.logon) plvtest::SetMachineString(key, u"DefaultUserName", row.logon);
        WCHAR name[1024] = {};
        // The size goes in as the room in characters and comes back as the length without the
        // terminator: 5 for "alice", 11 for "UnknownUser".
        DWORD size = 1024;
        EXPECT_EQ(GetStampUserName(name, &size), row.ok);
        EXPECT_EQ(std::u16string(name), row.name);
        EXPECT_EQ(size, row.name.size());
    }
    // Settings outlive the test, so a name left here would reach tests that run later in the same
    // process.
    PlvClearSetting("UserName");
}

// --- the record ---------------------------------------------------------------------------------

class HeaderFooterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Day and month differ and both have one digit, so the date texts show the order of the
        // fields as well as the leading zeros.
        plvtest::FixWallClock(2025, 2, 3, 14, 5);
        PlvSetSetting("UserName", "carol");
        PlvSetSetting("ComputerName", "DESK7");
    }
    void TearDown() override
    {
        // This also clears what single tests set. It is done here and not at their ends because
        // TearDown runs even when an ASSERT has left the test early.
        for (const char* setting : {"WallClock", "UserName", "ComputerName", "Locale_IDATE", "AnsiCodePage"})
            PlvClearSetting(setting);
    }
    // A context over a sample model, without job-based accounting when `jba` is false.
    void Make(bool jba = true)
    {
        if (jba)
            ASSERT_TRUE(m_sample.Build());
        else
            ASSERT_TRUE(m_sample.Build({{"*CapSupport_JBA: True", "*CapSupport_JBA: False"}}));
        m_context =
            CreateHeaderFooterContext(&m_sample.Manager(), nullptr, m_sample.Devmode(), m_sample.Printer());
        ASSERT_NE(m_context, nullptr);
    }
    // A failing ASSERT leaves just this helper. Tests that call it without a wrapper go on, with
    // the failure recorded.
    void On(const char* feature)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, "On"), S_OK) << feature;
    }
    void Set(const char* feature, const char* option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << "=" << option;
    }
    // Valid only after Make, which creates the context and its record.
    HEADER_FOOTER_RECORD& Record() { return *m_context->record; }

    plvtest::CSampleDdm m_sample;
    // Declared after the sample, so it is destroyed first: the context borrows the sample's model,
    // DEVMODE and printer.
    std::unique_ptr<HeaderFooterContext> m_context;
};

TEST_F(HeaderFooterTest, WritesTheDateInTheUsersOrderAndTheTime)
{
    // An ASSERT inside Make returns from Make alone; the wrapper ends the test as well, before the
    // null context is used.
    ASSERT_NO_FATAL_FAILURE(Make());
    On("HFDateToPrint");
    On("HFTimeToPrint");
    struct CRow
    {
        const char* order;
        std::u16string date;
    };
    // An order outside 0 to 2, here "7", is expected to give the year-first form of "2".
    for (const CRow& row : {CRow{"0", u"02/03/2025"}, CRow{"1", u"03/02/2025"}, CRow{"2", u"2025/02/03"},
                            CRow{"7", u"2025/02/03"}}) {
        PlvSetSetting("Locale_IDATE", row.order);
        // The same record is built again for each order, so every pass also checks that the
        // previous date is replaced.
        EXPECT_EQ(BuildHeaderFooterRecord(*m_context), 1);
        EXPECT_EQ(std::u16string(Record().date), row.date) << row.order;
        EXPECT_EQ(std::u16string(Record().time), u"14:05");
        EXPECT_EQ(Record().enabled, 1);
    }
    Set("HFDateToPrint", "Off");
    Set("HFTimeToPrint", "Off");
    // With both items off the build still succeeds with 1, but it must empty the date left by the
    // loop and take `enabled` back to 0.
    EXPECT_EQ(BuildHeaderFooterRecord(*m_context), 1);
    EXPECT_EQ(Record().date[0], 0);
    EXPECT_EQ(Record().enabled, 0);
}

TEST_F(HeaderFooterTest, NamesTheUserAndTheUserId)
{
    // Without job-based accounting the user ID is made of the user and the computer, joined by a
    // backslash.
    ASSERT_NO_FATAL_FAILURE(Make(false));
    On("HFUserNameToPrint");
    On("HFUserIDToPrint");
    EXPECT_EQ(BuildHeaderFooterRecord(*m_context), 1);
    EXPECT_EQ(std::u16string(Record().userName), u"carol");
    EXPECT_EQ(std::u16string(Record().userId), u"carol\\DESK7");
    EXPECT_EQ(Record().enabled, 1);
    // A computer name that does not fit its buffer cannot be read.
    PlvSetSetting("ComputerName", "A-COMPUTER-NAME-TOO-LONG");
    // Both halves of the ID now fall back, each on its own: the blank user name to one substitute
    // and the unreadable computer name to the other.
    PlvSetSetting("UserName", "   ");
    EXPECT_EQ(BuildHeaderFooterRecord(*m_context), 1);
    EXPECT_EQ(std::u16string(Record().userName), u"UnknownUser");
    EXPECT_EQ(std::u16string(Record().userId), u"UnknownUser\\UnkownHost");
}

TEST_F(HeaderFooterTest, TakesTheJobOwnerOfJobBasedAccounting)
{
    // With job-based accounting the ID is a name alone, without the computer's part.
    ASSERT_NO_FATAL_FAILURE(Make());
    On("HFUserIDToPrint");
    EXPECT_EQ(BuildHeaderFooterRecord(*m_context), 1);
    EXPECT_EQ(std::u16string(Record().userId), u"carol") << "no owner named: the user";
    // The owner takes two settings, the choice to enter a name and the name itself. Until both are
    // made, the ID is the user's name, as checked above.
    Set("SpecifyJobOwnerName_User", "EnterName");
    ASSERT_EQ(m_sample.Manager().SetOptionW("JobOwnerName_User", u"dave"), S_OK);
    EXPECT_EQ(BuildHeaderFooterRecord(*m_context), 1);
    EXPECT_EQ(std::u16string(Record().userId), u"dave");
}

// The ANSI code page's texts are cut at the limit without splitting a character.
TEST_F(HeaderFooterTest, CutsTextsToWhatTheJobCanCarry)
{
    ASSERT_NO_FATAL_FAILURE(Make());
    // Eight units leave room for the limit of 5 and the terminator.
    WCHAR field[8] = {};
    EXPECT_EQ(m_context->CopyStampText(u"abcdefgh", field, 5), 5u);
    EXPECT_EQ(std::u16string(field), u"abcde");
    PlvSetSetting("AnsiCodePage", "932");
    // In code page 932 each of these characters takes two bytes, so the limit of 5 bytes holds two
    // of them (4 bytes) and the third would need 6. The result counts characters, not bytes.
    EXPECT_EQ(m_context->CopyStampText(u"\u65E5\u672C\u8A9E", field, 5), 2u);
    EXPECT_EQ(std::u16string(field), u"\u65E5\u672C");
}

// --- drawing -----------------------------------------------------------------------------------

class HeaderFooterDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_printer.Start());
        // This stands in for the renderer. It notes each code in order and reads the fixture's
        // members at the time of the call, so a test can change the answers after SetUp.
        m_printer.core.answerOther = [this](HDC, int code, const plvtest::CBytes&, int outSize, void* out) {
            m_codes.push_back(code);
            // The record is given only for a request of exactly its 768 bytes; -1 plays a renderer
            // that has none.
            if (code == 20486) {
                if (!m_answerRecord || outSize != 768) return -1;
                std::memcpy(out, &m_record, sizeof m_record);
                return 1;
            }
            // The job's ID, with 0 as both value and answer while no test has started a job.
            if (code == 20547 && outSize == 4) {
                std::memcpy(out, &m_jobId, 4);
                return m_jobId ? 1 : 0;
            }
            // The page number used when the record is built from the job; it becomes the "Page 4"
            // expected below.
            if (code == 20493 && outSize == 4) {
                const INT32 page = 4;
                std::memcpy(out, &page, 4);
                return 1;
            }
            // Other codes are accepted, so switching the header mode does not fail.
            return 1;
        };
        ASSERT_TRUE(m_sample.Build());
        m_context =
            CreateHeaderFooterContext(&m_sample.Manager(), nullptr, m_sample.Devmode(), m_sample.Printer());
        m_dc = m_printer.NewDc();
        ASSERT_NE(m_dc, nullptr);
        // Both areas are 4800 x 6800, so results do not depend on which one the area flag selects.
        m_info.areaA[2] = m_info.areaB[2] = 4800;
        m_info.areaA[3] = m_info.areaB[3] = 6800;
        m_record = HEADER_FOOTER_RECORD{};
        // A zero-filled record would not mean "nothing printed": -1 does, and the text painter
        // repeats a text over the page at position 0.
        std::fill(std::begin(m_record.positions), std::end(m_record.positions), kItemNotPrinted);
    }
    void TearDown() override
    {
        // SetUp may have stopped before the DC was made.
        if (m_dc) DeleteDC(m_dc);
        PlvClearSetting("WallClock");
    }
    std::vector<std::u16string> Texts()
    {
        std::vector<std::u16string> texts;
        // Events with escape 0 are drawings; the others are escapes and carry no text to collect.
        for (const auto& e : m_printer.core.Events())
            if (e.escape == 0 && e.drawing.kind == CPlvDrawing::EKind::Text) texts.push_back(e.drawing.text);
        return texts;
    }

    plvtest::CDocEventPrinter m_printer;
    plvtest::CSampleDdm m_sample;
    std::unique_ptr<HeaderFooterContext> m_context;
    HDC m_dc = nullptr;
    KVL_PAGEINFO m_info{};
    HEADER_FOOTER_RECORD m_record{};
    bool m_answerRecord = true;
    INT32 m_jobId = 0;
    std::vector<int> m_codes;
};

TEST_F(HeaderFooterDrawingTest, JoinsTheItemsOfOnePosition)
{
    m_record.enabled = 1;
    // Ten of the field's eleven units are written; the zero-filled record supplies the terminator.
    std::u16string(u"2025/02/03").copy(m_record.date, 10);
    std::u16string(u"14:05").copy(m_record.time, 5);
    std::u16string(u"erin").copy(m_record.userName, 4);
    m_record.pageNumber = 3;
    m_record.positions[0] = 257; // the user name, with an empty user ID at the same place
    m_record.positions[1] = 257;
    // 771 is 3 x 256 + 3, right at the bottom; the 515 of date and time is 2 x 256 + 3, centre at
    // the bottom.
    m_record.positions[3] = 771;
    m_record.positions[4] = 515;
    m_record.positions[5] = 515;
    EXPECT_EQ(StampHeaderFooter(*m_context, m_dc, &m_info, 0), 1);
    // Items sharing a position make one text, joined by " : ". The empty user ID adds neither text
    // nor separator to "erin", and the document name is absent because its position is still -1.
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"erin", u"Page 3", u"2025/02/03 : 14:05"}));
    ASSERT_GE(m_codes.size(), 3u);
    EXPECT_EQ(m_codes.front(), 20486);
    EXPECT_EQ(m_codes[1], 20488) << "header mode on";
    EXPECT_EQ(m_codes.back(), 20488) << "and off again";
}

// Without the renderer's record the job's makes it, each item at its own position, never
// repeated over the page.
TEST_F(HeaderFooterDrawingTest, BuildsTheRecordFromTheJobWhenTheRendererHasNone)
{
    for (const char* item : {"HFUserNameToPrint", "HFDocNameToPrint", "HFPageNumberToPrint"})
        ASSERT_EQ(m_sample.Manager().SetOptionString(item, "On"), S_OK);
    // Only the document name is moved; the other two items keep the positions of their settings,
    // and the checks below expect the user name at the top left.
    ASSERT_EQ(m_sample.Manager().SetOptionString("HFDocNamePosition", "RightBottom"), S_OK);
    m_answerRecord = false;
    // The job ID is still 0, so neither source can supply a record: the call must fail and draw
    // nothing.
    EXPECT_EQ(StampHeaderFooter(*m_context, m_dc, &m_info, 0), -1) << "no job either";
    EXPECT_TRUE(Texts().empty());

    const DOCINFOW doc{sizeof(DOCINFOW), u"Report.txt", nullptr, nullptr, 0};
    const int job = StartDocW(m_dc, &doc);
    ASSERT_GT(job, 0);
    m_jobId = job;
    // Drops what StartDocW and the failed attempt recorded, so the counts below cover this one
    // call.
    m_printer.core.ClearEvents();
    EXPECT_EQ(StampHeaderFooter(*m_context, m_dc, &m_info, 0), 1);
    // Each item is announced at its own place (the area flag of a page that is not a booklet's)
    // and drawn there: three copies, one each, none repeated over the page.
    std::vector<std::u16string> texts;
    std::vector<std::pair<INT32, INT32>> offsets;
    for (const auto& e : m_printer.core.Events()) {
        if (e.escape == 0 && e.drawing.kind == CPlvDrawing::EKind::Text) texts.push_back(e.drawing.text);
        // The escape's input is two 32-bit integers, x at byte 0 and y at byte 4.
        if (e.escape == 20484)
            offsets.push_back({plvtest::Int32At(e.input, 0), plvtest::Int32At(e.input, 4)});
    }
    ASSERT_EQ(texts.size(), 3u);
    // The first text is not compared, because this fixture sets no user name and it depends on the
    // machine.
    EXPECT_EQ(texts[1], u"Report.txt");
    EXPECT_EQ(texts[2], u"Page 4");
    ASSERT_EQ(offsets.size(), 3u);
    // 2400 and 3400 are half of the 4800 x 6800 area.
    EXPECT_LT(offsets[0].first, 2400) << "the user name at the left";
    EXPECT_LT(offsets[0].second, 3400) << "at the top";
    EXPECT_GT(offsets[1].first, 2400) << "the document's name at the right";
    EXPECT_GT(offsets[1].second, 3400) << "at the bottom";
    EXPECT_GT(EndDoc(m_dc), 0);
}

} // namespace
