#include "render/shell/job/stream/fax_sets.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/test_printers.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/job_monitor.h"
#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/paths.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace plvfaxsetstest {
namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE kOpRectangle = 0xA0;
constexpr WORD kAttrBoundingBox = 0x42;
// Page i of a job carries a mark whose left edge is 300 (i + 1) dots at 600 dpi.
constexpr int kMarkStep = 300;
constexpr int kRenderDpi = 75;

// Set data of `records` records, the count at byte 16 saying `count`; record i starts with the
// byte i + 1.
Bytes SetData(WORD count, WORD records)
{
    Bytes b(kXLSetHeadSize + kXLSetRecordSize * records, 0);
    std::memcpy(b.data() + kXLSetCountOffset, &count, sizeof count);
    const char16_t first[] = u"Sender";
    std::memcpy(b.data() + kXLSetFirstTextOffset, first, sizeof first);
    for (WORD i = 0; i < records; ++i) b[kXLSetHeadSize + kXLSetRecordSize * i] = static_cast<BYTE>(i + 1);
    return b;
}

void PutText(Bytes& b, size_t at, const std::u16string& text)
{
    std::memcpy(b.data() + at, text.data(), text.size() * 2);
}

// One destination of a set: its fax number, recipient and company, its flag and prefix.
struct CDestination
{
    std::u16string number, recipient, company;
    WORD flag = 0;
    WORD prefix = 0;
};

// Set data whose head carries `subject` and `message` and whose records are `destinations`.
Bytes SetData(const std::u16string& subject, const std::u16string& message,
              const std::vector<CDestination>& destinations)
{
    Bytes b = SetData(static_cast<WORD>(destinations.size()), static_cast<WORD>(destinations.size()));
    std::fill(b.begin() + kXLSetFirstTextOffset, b.begin() + kXLSetFirstTextOffset + kXLSetFirstTextSize, 0);
    PutText(b, kXLSetFirstTextOffset, subject);
    PutText(b, kXLSetSecondTextOffset, message);
    for (size_t i = 0; i < destinations.size(); ++i) {
        const size_t at = kXLSetHeadSize + kXLSetRecordSize * i;
        const CDestination& d = destinations[i];
        std::memcpy(b.data() + at + kXLSetFlagOffset, &d.flag, 2);
        std::memcpy(b.data() + at + kXLSetPrefixOffset, &d.prefix, 2);
        PutText(b, at + kXLSetRecordTextOffsets[0], d.number);
        PutText(b, at + kXLSetRecordTextOffsets[1], d.recipient);
        PutText(b, at + kXLSetRecordTextOffsets[2], d.company);
    }
    return b;
}

// A text the device places on the generated page: where (device pixels) and what (ANSI bytes).
struct CPlacedText
{
    float x = 0, y = 0;
    std::string text;
};

// The device's own records of a generated page: the document's title and the cover sheet's
// texts, cut out of the job, so that what remains is the page stream alone.
struct CDeviceRecords
{
    bool title = false;
    std::string titleText;
    bool texts = false;
    std::vector<CPlacedText> placed;
    // The file-name record came before the texts.
    bool titleFirst = false;
};

WORD BigEndian16(const std::string& b, size_t at)
{
    return static_cast<WORD>((BYTE(b.at(at)) << 8) | BYTE(b.at(at + 1)));
}

float BigEndianFloat(const std::string& b, size_t at)
{
    const DWORD bits = (DWORD(BYTE(b.at(at))) << 24) | (DWORD(BYTE(b.at(at + 1))) << 16) |
                       (DWORD(BYTE(b.at(at + 2))) << 8) | DWORD(BYTE(b.at(at + 3)));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Cuts the generated page's records out of `job`: the file-name record of `title` (when given)
// and the positioned-text record, read item by item. A record that is there but does not read
// as its format says fails the test.
CDeviceRecords CutDeviceRecords(std::string* job, const std::string& title = {})
{
    CDeviceRecords found;
    size_t titleAt = std::string::npos;
    if (!title.empty()) {
        std::string head = "Eg";
        head += static_cast<char>(title.size() >> 8);
        head += static_cast<char>(title.size() & 0xFF);
        titleAt = job->find(head + title);
        if (titleAt != std::string::npos) {
            const size_t matrix = titleAt + 4 + title.size();
            const float identity[6] = {1, 0, 0, 1, 0, 0};
            bool ok = true;
            for (int i = 0; i < 6; ++i) ok = ok && BigEndianFloat(*job, matrix + 4 * i) == identity[i];
            EXPECT_TRUE(ok) << "the title's matrix is the identity";
            EXPECT_EQ(job->at(matrix + 24), '\0');
            found.title = true;
            found.titleText = title;
            job->erase(titleAt, title.size() + 29);
        }
    }
    const std::string head("ARAK\x02"
                           "AL\x01\x00\x00\x00\x0D"
                           "AM\x02\x04\x00\x00\x00",
                           19);
    const size_t at = job->find(head);
    if (at == std::string::npos) return found;
    found.texts = true;
    found.titleFirst = titleAt != std::string::npos && titleAt < at;
    size_t p = at + head.size();
    while (p + 1 < job->size() && job->at(p) == 'D') {
        const char item = job->at(p + 1);
        if (item == 'A') {
            p += 4;
        } else if (item == 'b') {
            p += 2 + 24;
        } else if (item == 'd') {
            CPlacedText t;
            t.x = BigEndianFloat(*job, p + 2);
            t.y = BigEndianFloat(*job, p + 6);
            EXPECT_EQ(job->at(p + 10), '\x02');
            const WORD chars = BigEndian16(*job, p + 11);
            const size_t bytesAt = p + 13 + 4 * chars;
            const WORD bytes = BigEndian16(*job, bytesAt);
            t.text = job->substr(bytesAt + 2, bytes);
            found.placed.push_back(t);
            p = bytesAt + 2 + bytes;
        } else {
            break;
        }
    }
    job->erase(at, p - at);
    return found;
}

// The placed texts' words in order.
std::vector<std::string> PlacedWords(const CDeviceRecords& records)
{
    std::vector<std::string> words;
    for (const CPlacedText& t : records.placed) words.push_back(t.text);
    return words;
}

// What one spooler job holds, with its generated page's records cut out first: the interpreter
// reads the page stream, not the device's own records.
struct CJobShown
{
    long sessions = -1;
    std::vector<int> pages;
    std::vector<plvrendertest::CRenderedPage> rendered;
    CDeviceRecords records;
    bool ok = false;
};

CJobShown Show(std::string job, const std::string& name, const std::string& title = {})
{
    CJobShown shown;
    shown.records = CutDeviceRecords(&job, title);
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(Bytes(job.begin(), job.end()));
    EXPECT_TRUE(decoded.ok) << name << ": " << decoded.error;
    const Bytes ops = plvrendertest::Operators(decoded);
    shown.sessions = static_cast<long>(std::count(ops.begin(), ops.end(), kXLOpBeginSession));
    const std::string path = plvrendertest::TestOutputPath(name);
    std::ofstream(path, std::ios::binary) << job;
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(path, kRenderDpi);
    EXPECT_TRUE(rendering.ok) << name << ": " << rendering.output;
    shown.ok = rendering.ok;
    // A page's mark names it; the generated page (-1) carries none.
    for (const plvrendertest::CRenderedPage& page : rendering.pages) {
        const double dots = page.left * 600.0 / kRenderDpi;
        const double width = (page.right - page.left + 1) * 600.0 / kRenderDpi;
        const bool mark = !page.blank && width < 2 * 150;
        shown.pages.push_back(mark ? static_cast<int>(std::lround(dots / kMarkStep)) - 1 : -1);
    }
    shown.rendered = rendering.pages;
    return shown;
}

class XLFaxSetsTest : public ::testing::Test
{
protected:
    // The sample model as a direct-fax device.
    void SetUp() override { ASSERT_TRUE(m_sample.Build({{"*RMDeviceMode: PRINTER", "*RMDeviceMode: DIRECTFAX"}})); }

    // A job of `pages` marked pages on a direct-fax device whose document-event side sends
    // `data` with `options` before the first page; `beforeEnd` sees the context before the
    // document's end. The job's own bytes.
    std::string Print(const std::string& name, int pages, const Bytes& data, XLFaxSetOptions options,
                      const std::function<void(XLPDEV*)>& beforeEnd = nullptr)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        EXPECT_NE(pdev, nullptr);
        if (!pdev) return {};
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        m_job = job.Id();
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Fax sets", job.Id()));
        EXPECT_EQ(pdev->directFax, 1u);
        EXPECT_EQ(XLReceiveFaxSets(pdev, data.empty() ? nullptr : data.data(), DWORD(data.size()), options), 0);
        for (int page = 0; page < pages; ++page) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
            const SHORT left = static_cast<SHORT>(kMarkStep * (page + 1));
            EXPECT_EQ(XLPutBox(pdev, left, 600, static_cast<SHORT>(left + 150), 900), 0);
            EXPECT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
            EXPECT_EQ(XLPutByte(pdev, kOpRectangle), 0);
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        if (beforeEnd) beforeEnd(pdev);
        m_ended = OEMEndDoc(dc.Surface(), 0) != FALSE;
        EXPECT_EQ(pdev->faxSets.block, nullptr) << "the sets go with the job's resources";
        EXPECT_EQ(pdev->escapeReplayCount, 0u);
        dc.Disable();
        const Bytes bytes = job.Finish();
        return std::string(bytes.begin(), bytes.end());
    }

    void Set(const char* feature, const std::string& value)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, value), S_OK) << feature << " " << value;
    }

    static XLFaxSetOptions Options(WORD sets, bool settings)
    {
        static const XLPaperRecord a4{9, 2100, 2970, 2000, 2870, 50, 50, {}, 50, 50, 50, 50, 0};
        XLFaxSetOptions o{};
        o.setsHaveSettings = settings ? 1 : 0;
        o.setCount = sets;
        o.paper = &a4;
        o.mediaCode = 2; // A4
        return o;
    }

    plvtest::CSampleDdm m_sample;
    DWORD m_job = 0;
    bool m_ended = false;
};

// Three sets with their own settings: the document's own spooler job carries set 0, two more
// RAW jobs sets 1 and 2; each is a whole job of one session with its generated first page and
// every stored page after it.
TEST_F(XLFaxSetsTest, EverySetIsAJobWithItsGeneratedPageAndTheStoredPages)
{
    const std::string own = Print("fax-three.prn", 2, SetData(3, 3), Options(3, true));
    EXPECT_TRUE(m_ended);
    std::vector<std::string> jobs{own};
    const std::vector<std::string> further = plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job);
    EXPECT_EQ(further.size(), 2u);
    jobs.insert(jobs.end(), further.begin(), further.end());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE("set " + std::to_string(i));
        const CJobShown shown = Show(jobs[i], "fax-three-" + std::to_string(i) + ".prn");
        EXPECT_EQ(shown.sessions, 1);
        EXPECT_EQ(shown.pages, (std::vector<int>{-1, 0, 1}));
        EXPECT_NE(jobs[i].find("@PJL EOJ"), std::string::npos);
    }
}

// Each set's generated page carries the cover sheet of its own destination: the number with its
// dialling prefix, the recipient and company, and the subject and message every set shares, with
// the sender's texts from the job's settings; a destination whose flag keeps its number off the
// page shows neither the number nor its label. Cut out of the page, the device's record leaves
// a page stream the interpreter renders whole.
TEST_F(XLFaxSetsTest, EachGeneratedPageNamesItsOwnDestination)
{
    Set("FaxSenderCode", "AS1");
    Set("FaxSenderName", "Ada Sender");
    Set("FaxSenderPhone", "+44 20 7946 0000");
    Set("FaxUrgency", "Urgent");
    Set("FaxDialPrefix", "On");
    Set("FaxPrefixOutsideLine", "9,");
    Set("FaxPrefixInternational", "00");
    const Bytes data = SetData(u"Quarterly figures", u"Please find the figures attached.\r\nRegards",
                               {{u"0123 456", u"Bob Recipient", u"Acme Ltd\r\nSales", 0, 2},
                                {u"0987 654", u"Carol", u"", 0, 1},
                                {u"555", u"Dan", u"", 1, 2}});
    const std::string own = Print("fax-covers.prn", 2, data, Options(3, true));
    EXPECT_TRUE(m_ended);
    std::vector<std::string> jobs{own};
    const std::vector<std::string> further = plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job);
    jobs.insert(jobs.end(), further.begin(), further.end());
    ASSERT_EQ(jobs.size(), 3u);
    using Words = std::vector<std::string>;
    const Words head = {"FAX", "AS1", "To:"};
    const Words tail = {"From:",
                        "Ada Sender",
                        "Phone:",
                        "+44 20 7946 0000",
                        "Fax:",
                        "Subject:",
                        "Quarterly figures",
                        "Message:",
                        "Please find the figures attached.",
                        "Regards"};
    const Words own0 = {"Bob Recipient", "URGENT", "Acme Ltd", "Sales", "Fax:", "9,0123 456"};
    const Words own1 = {"Carol", "URGENT", "Fax:", "000987 654"};
    const Words own2 = {"Dan", "URGENT"};
    const Words* owns[] = {&own0, &own1, &own2};
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE("set " + std::to_string(i));
        const CJobShown shown = Show(jobs[i], "fax-covers-" + std::to_string(i) + ".prn");
        ASSERT_TRUE(shown.records.texts);
        EXPECT_FALSE(shown.records.title) << "no title on a page of content kind 0";
        Words expected = head;
        expected.insert(expected.end(), owns[i]->begin(), owns[i]->end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(PlacedWords(shown.records), expected);
        // "To:" stands on its baseline 35 mm from the left and 68 mm down, in the job's 600 dpi.
        ASSERT_GE(shown.records.placed.size(), 3u);
        EXPECT_NEAR(shown.records.placed[2].x, 350 * 600 / 254.0, 0.01);
        EXPECT_NEAR(shown.records.placed[2].y, 680 * 600 / 254.0, 0.01);
        EXPECT_EQ(shown.pages, (std::vector<int>{-1, 0, 1}));
        EXPECT_TRUE(!shown.rendered.empty() && shown.rendered[0].blank)
            << "the cover sheet is the device's drawing";
    }
}

// One cover for every destination: each set's page names the job's list of destinations
// instead of its own, without the destination's marks, company and number.
TEST_F(XLFaxSetsTest, OneCoverForAllNamesTheListOfDestinations)
{
    Set("FaxOneCoverForAll", "On");
    Set("FaxDestinationList", "Sales team (3)");
    Set("FaxUrgency", "Urgent");
    Set("FaxCoverLayout", "Simple");
    const Bytes data = SetData(u"Figures", u"", {{u"1", u"Bob", u"Acme", 0, 0}, {u"2", u"Carol", u"", 0, 0}});
    const std::string own = Print("fax-all.prn", 1, data, Options(2, true));
    EXPECT_TRUE(m_ended);
    const CJobShown shown = Show(own, "fax-all.prn");
    // The simple layout's labels.
    EXPECT_EQ(PlacedWords(shown.records),
              (std::vector<std::string>{"FACSIMILE", "Recipient:", "Sales team (3)", "Sender:",
                                        "Phone number:", "Fax number:", "Re:", "Figures", "Note:"}));
    EXPECT_EQ(shown.pages, (std::vector<int>{-1, 0}));
}

// The generated page's paper and what it carries by the page's content kind: the paper the sets
// were given, or the device data's (paper 9, A4) when they ask for it or the page carries the
// document's title; content kind 2 puts the title's record before the cover texts, kind 1 draws
// the model's own frame of the cover sheet (the driver file the device data names).
TEST_F(XLFaxSetsTest, TheGeneratedPagesPaperAndContentFollowItsKind)
{
    Set("FaxDocumentPath", "C:\\Reports\\Quarterly figures.docx");
    Set("FaxSenderName", "Ada Sender");
    static const XLPaperRecord a5{11, 1480, 2100, 1396, 2016, 42, 42, {}, 42, 42, 42, 42, 0};
    struct Row
    {
        const char* name;
        DWORD kind;
        DWORD useDevicePaper;
        bool a4;
        bool title;
        bool drawing;
    } rows[] = {
        {"the given paper", 0, 0, false, false, false},
        {"the device's paper when asked", 0, 1, true, false, false},
        {"the title on the device's paper", 2, 0, true, true, false},
        {"the model's drawing", 1, 1, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XLFaxSetOptions options = Options(1, true);
        options.paper = &a5;
        options.mediaCode = 16; // A5
        options.pageContentKind = row.kind;
        options.useDevicePaper = row.useDevicePaper;
        const std::string own =
            Print("fax-kind.prn", 1, SetData(u"S", u"", {{u"1", u"Bob", u"", 0, 0}}), options);
        EXPECT_TRUE(m_ended);
        const CJobShown shown = Show(own, "fax-kind.prn", "Quarterly figures");
        EXPECT_EQ(shown.records.title, row.title);
        EXPECT_TRUE(shown.records.texts);
        if (row.title) {
            EXPECT_TRUE(shown.records.titleFirst);
        }
        ASSERT_EQ(shown.pages, (std::vector<int>{-1, 0}));
        const plvrendertest::CRenderedPage& page = shown.rendered[0];
        // A4 is 620 x 877 pixels at 75 dpi, A5 437 x 620.
        EXPECT_NEAR(page.width, row.a4 ? 620 : 437, 2);
        EXPECT_NEAR(page.height, row.a4 ? 877 : 620, 2);
        EXPECT_EQ(page.blank, !row.drawing);
        if (row.drawing) {
            // The frame reaches from the band under the title to the message box's foot, 150 x
            // 216.6 mm.
            EXPECT_NEAR((page.right - page.left + 1) * 25.4 / kRenderDpi, 150.0, 1.0);
            EXPECT_NEAR((page.bottom - page.top + 1) * 25.4 / kRenderDpi, 216.6, 1.0);
        }
    }
}

// Sets without settings get no generated page; the stored pages follow the job start at once.
TEST_F(XLFaxSetsTest, SetsWithoutSettingsCarryOnlyTheStoredPages)
{
    const std::string own = Print("fax-plain.prn", 2, {}, Options(2, false));
    EXPECT_TRUE(m_ended);
    const std::vector<std::string> further = plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job);
    ASSERT_EQ(further.size(), 1u);
    for (const std::string* job : {&own, &further[0]}) {
        const CJobShown shown = Show(*job, "fax-plain.prn");
        EXPECT_EQ(shown.sessions, 1);
        EXPECT_EQ(shown.pages, (std::vector<int>{0, 1}));
    }
}

// No sets: nothing is written, in the job's own spooler job or any other.
TEST_F(XLFaxSetsTest, NoSetsWriteNothing)
{
    const std::string own = Print("fax-none.prn", 2, SetData(0, 0), Options(0, true));
    EXPECT_TRUE(m_ended);
    EXPECT_EQ(own, "");
    EXPECT_TRUE(plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job).empty());
}

// A set whose settings cannot be loaded (its record is missing) is left out rather than sent
// with the set before it's settings; the others are written and the document's end reports the
// failure.
TEST_F(XLFaxSetsTest, ASetThatCannotBeLoadedIsLeftOut)
{
    const std::string own = Print("fax-missing.prn", 1, SetData(2, 2), Options(3, true));
    EXPECT_FALSE(m_ended);
    const std::vector<std::string> further = plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job);
    ASSERT_EQ(further.size(), 1u) << "sets 0 and 1 only";
    for (const std::string* job : {&own, &further[0]}) {
        const CJobShown shown = Show(*job, "fax-missing.prn");
        EXPECT_EQ(shown.sessions, 1);
        EXPECT_EQ(shown.pages, (std::vector<int>{-1, 0}));
    }
}

// The job-monitor client of the output is run and released after its set.
TEST_F(XLFaxSetsTest, TheJobMonitorClientIsRunAndReleasedAfterTheSet)
{
    ASSERT_NO_FATAL_FAILURE(plvtest::InstallJobMonitor());
    plvtest::CTestLibrary library(plvtest::kJobMonitorLibrary);
    ASSERT_NE(library.Get(), nullptr);
    const auto calls = library.Proc<int (*)(int)>("PlvTestWybCalls");
    const int uninitialized = calls(1), executed = calls(2);
    const std::string own = Print("fax-monitor.prn", 1, SetData(1, 1), Options(1, true), [](XLPDEV* pdev) {
        pdev->jobMonitorClient = Zqpf::JobMonitorInitialize(0);
        EXPECT_NE(pdev->jobMonitorClient, nullptr);
    });
    EXPECT_TRUE(m_ended);
    EXPECT_EQ(calls(2) - executed, 1);
    EXPECT_EQ(calls(1) - uninitialized, 1);
    EXPECT_EQ(Show(own, "fax-monitor.prn").pages, (std::vector<int>{-1, 0}));
}

// Set data that does not hold together is refused whole: nothing of it is kept and the job
// keeps printing its pages as they come.
TEST(XLFaxSetDataTest, SetDataThatDoesNotHoldTogetherIsRefused)
{
    auto unterminated = [](DWORD offset, DWORD size) {
        Bytes b = SetData(1, 1);
        std::fill(b.begin() + offset, b.begin() + offset + size, BYTE('x'));
        return b;
    };
    Bytes shortHead = SetData(0, 0);
    shortHead.resize(kXLSetHeadSize - 1);
    Bytes oddTail = SetData(1, 1);
    oddTail.pop_back();
    struct Row
    {
        const char* name;
        Bytes data;
        bool settings;
        int result;
    } rows[] = {
        {"one record", SetData(1, 1), true, 0},
        {"no records", SetData(0, 0), true, 0},
        {"more records than the count", SetData(1, 3), true, 0},
        {"a count past the data", SetData(2, 1), true, -1},
        {"the largest count on a head alone", SetData(0xFFFF, 0), true, -1},
        {"a record cut short", oddTail, true, -1},
        {"a head cut short", shortHead, true, -1},
        {"a first text without its end", unterminated(kXLSetFirstTextOffset, kXLSetFirstTextSize), true, -1},
        {"a second text without its end", unterminated(kXLSetSecondTextOffset, kXLSetSecondTextSize), true, -1},
        {"sets with settings but no data", {}, true, -1},
        {"sets without settings and no data", {}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XLPDEV pdev{};
        XLFaxSetOptions options{};
        options.setsHaveSettings = row.settings ? 1 : 0;
        options.setCount = 1;
        EXPECT_EQ(XLReceiveFaxSets(&pdev, row.data.empty() ? nullptr : row.data.data(), DWORD(row.data.size()),
                                   options),
                  row.result);
        EXPECT_EQ(pdev.escapeReplayCount, row.result == 0 ? 1u : 0u);
        EXPECT_EQ(pdev.faxSets.block != nullptr, row.result == 0 && !row.data.empty());
        if (row.result == 0 && !row.data.empty()) {
            // Each record loads into the buffer with the two texts behind it; the one past the
            // count does not, and leaves the buffer as it was.
            Bytes buffer(kXLSetBufferSize, 0xEE);
            WORD count = 0;
            std::memcpy(&count, row.data.data() + kXLSetCountOffset, 2);
            for (WORD i = 0; i < count; ++i) {
                ASSERT_EQ(XLLoadSetSettings(&pdev, i, buffer.data()), 0);
                EXPECT_EQ(buffer[0], i + 1);
                EXPECT_EQ(std::memcmp(buffer.data() + kXLSetRecordSize, u"Sender", 14), 0);
            }
            const Bytes before = buffer;
            EXPECT_EQ(XLLoadSetSettings(&pdev, count, buffer.data()), -1);
            EXPECT_EQ(buffer, before);
        }
        XLFreeFaxSets(&pdev);
        EXPECT_EQ(pdev.escapeReplayCount, 0u);
    }
}

} // namespace
} // namespace plvfaxsetstest
