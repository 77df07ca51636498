// The Unidrv kind's document events with a print core that answers the renderer's numbered
// escapes as a test decides: the render data block's items, the stamps of a page and of the
// document's end, and the refusals of the 32-bit application host.
#include "ui/docevent/object/CDocEventPCLKVL.h"

#include "ui/docevent/renderdata/CRenderSendData.h"
#include "ui/docevent/stamps/header_footer.h"
#include "ui/docevent/stamps/stamp_painters.h"
#include "ui/docevent/testhelpers/renderer_double.h"

#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Zqpf;
using plvtest::CBytes;

// The item ids of a render data block, in order, with their data.
std::vector<std::pair<INT32, CBytes>> Items(const CBytes& block)
{
    std::vector<std::pair<INT32, CBytes>> items;
    // The first 20 bytes of the block are not items. After them each item is a 32-bit id, a 32-bit
    // size and the data.
    size_t at = 20;
    while (at + 8 <= block.size()) {
        const INT32 id = plvtest::Int32At(block, at);
        const UINT32 size = static_cast<UINT32>(plvtest::Int32At(block, at + 4));
        // An id of -1 ends the list. An item whose size runs past the block also stops the walk,
        // so a damaged block gives fewer items instead of a read beyond its end.
        if (id == -1 || at + 8 + size > block.size()) break;
        items.emplace_back(id, CBytes(block.begin() + long(at) + 8, block.begin() + long(at + 8 + size)));
        // Data is padded to a multiple of 4. An item of 850 bytes takes 852, so with its 8-byte
        // head the next one starts 860 bytes on.
        at += 8 + ((size + 3u) & ~3u);
    }
    return items;
}

// Plays the renderer for the object under test. The escapes arrive in Answer, which reads the
// fixture's members at that moment, so a test can change pageInfo, endInfo, marking or owner
// between two print calls and the next request sees the new values.
class DocEventPclKvlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_printer.Start());
        m_printer.core.answerOther = [this](HDC, int code, const CBytes& in, int outSize, void* out) {
            return Answer(code, in, outSize, static_cast<BYTE*>(out));
        };
    }
    // Removes the host command line a test may have set, also when an assertion ended that test
    // early; the next test would otherwise run as the 32-bit host.
    void TearDown() override { PlvClearSetting("CommandLine"); }

    // Returns 1 for a request it accepts and -1 for one with a wrong buffer size, which the object
    // treats as a renderer that does not know the escape.
    int Answer(int code, const CBytes& in, int outSize, BYTE* out)
    {
        // Writes only when the caller gave room for 4 bytes, since requests such as
        // KVLESC_GETSETCALLSTARTPAGE come without an output buffer.
        const auto put32 = [&](INT32 v) {
            if (outSize >= 4 && out) std::memcpy(out, &v, 4);
        };
        switch (code) {
        case KVLESC_GETPAGEINFO: {
            if (outSize != 44) return -1;
            // The request's input is StampPage's `final` value, which chooses between the flags
            // for a page and those for the document's end.
            const bool final = in.size() >= 4 && plvtest::Int32At(in, 0) == 1;
            KVL_PAGEINFO info = final ? endInfo : pageInfo;
            // Both areas get their extent here, so the tests need to set only the flags that say
            // which stamps are due.
            info.areaA[2] = info.areaB[2] = 4800;
            info.areaA[3] = info.areaB[3] = 6800;
            std::memcpy(out, &info, sizeof info);
            return 1;
        }
        case KVLESC_GET_NQDDATA:
        case KVLESC_GET_JOBOWNERINFO: {
            const CBytes& data = code == KVLESC_GET_NQDDATA ? marking : owner;
            if (in.size() < 2) return -1;
            // The first step sends the WORD 0 and gets the size; any other value asks for the
            // bytes and must offer exactly that size. Empty data answers size 0, after which the
            // object does not ask again.
            if (in[0] == 0) {
                put32(static_cast<INT32>(data.size()));
                return 1;
            }
            if (outSize != int(data.size())) return -1;
            std::memcpy(out, data.data(), data.size());
            return 1;
        }
        case KVLESC_GETPESC_STATUS:
            if (outSize != 12) return -1;
            // A recognisable fill, so that the block's escape status item can be compared with
            // what was given here.
            std::memset(out, 0x5A, 12);
            return 1;
        case KVLESC_GETHEADERFOOTER: {
            if (outSize != 768) return -1;
            HEADER_FOOTER_RECORD record{};
            record.enabled = 1;
            // Every item is off except the one at index 3, so a header and footer pass has a
            // single item to draw.
            std::fill(std::begin(record.positions), std::end(record.positions), kItemNotPrinted);
            record.positions[3] = 515;
            record.pageNumber = 1;
            std::memcpy(out, &record, sizeof record);
            return 1;
        }
        // The remaining escapes, among them the mode switches, succeed, so the tests here do not
        // reach the paths for a refused switch.
        default:
            put32(1);
            return 1;
        }
    }
    // The codes sent of `code`.
    size_t Count(int code)
    {
        const std::vector<int> codes = m_printer.core.Codes();
        return size_t(std::count(codes.begin(), codes.end(), code));
    }
    CBytes LastBlock(HDC dc)
    {
        // Without a block the result is empty, and Items then returns an empty list instead of
        // failing.
        const auto blocks = m_printer.core.Dc(dc).blocks;
        return blocks.empty() ? CBytes{} : blocks.back();
    }

    plvtest::CDocEventPrinter m_printer;
    KVL_PAGEINFO pageInfo{};
    KVL_PAGEINFO endInfo{};
    CBytes marking;
    CBytes owner;
};

// The block's items in their order; a renderer without marking data is not asked twice; each
// document of a DC hands over its own job-owner data only.
TEST_F(DocEventPclKvlTest, SendsTheItemsOfTheUnidrvKindForEachDocument)
{
    HDC dc = m_printer.NewDc();
    ASSERT_NE(dc, nullptr);
    for (BYTE fill : {BYTE(1), BYTE(2)}) {
        SCOPED_TRACE(int(fill));
        // The fill differs in each round, so bytes left over from the first document would show in
        // the second. The length of 850 is no multiple of 4 and puts the padding to use as well.
        owner.assign(850, fill);
        // Forgets the earlier round, so that the counts below cover one document only.
        m_printer.core.ClearEvents();
        const DOCINFOW info{sizeof(DOCINFOW), u"items", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc, &info), 0);
        const auto items = Items(LastBlock(dc));
        std::vector<INT32> ids;
        for (const auto& item : items) ids.push_back(item.first);
        // No marking ids appear because `marking` is empty and interaction is not set up. The
        // job-owner item is there only because `owner` has bytes.
        EXPECT_EQ(ids, (std::vector<INT32>{kRenderDataJobInfo, kRenderDataFeatures, kRenderDataHeaderFooter,
                                           kRenderDataEscapeStatus, kRenderDataJobOwner}));
        for (const auto& [id, data] : items) {
            if (id == kRenderDataHeaderFooter) {
                EXPECT_EQ(data.size(), 768u);
            }
            if (id == kRenderDataEscapeStatus) {
                EXPECT_EQ(data, CBytes(12, 0x5A)) << "given back as it came";
            }
            if (id == kRenderDataJobOwner) {
                EXPECT_EQ(data, owner) << "this document's data alone";
            }
        }
        EXPECT_EQ(Count(KVLESC_GET_NQDDATA), 1u) << "a size of 0 asks no more";
        // One request for the size and one for the bytes.
        EXPECT_EQ(Count(KVLESC_GET_JOBOWNERINFO), 2u);
        EXPECT_GT(EndDoc(dc), 0);
    }
    EXPECT_TRUE(DeleteDC(dc));
}

// At the end of a page the header and footer go on that page; at the end of the document a
// watermark due on a page of its own and the header and footer share one page of their own.
TEST_F(DocEventPclKvlTest, StampsAPageAndOpensOnePageAtTheEnd)
{
    m_printer.Set("HFPageNumberToPrint", "On");
    HDC dc = m_printer.NewDc();
    ASSERT_NE(dc, nullptr);
    const DOCINFOW info{sizeof(DOCINFOW), u"stamps", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    // The document's watermark, a value kept beside the DEVMODE.
    const auto object = FindDocEvent(m_printer.core.Dc(dc).printer);
    ASSERT_NE(object, nullptr);
    // Set on the live object's model, which StampPage reads through IsWatermarkSelected. The
    // renderer's flags alone would not bring a watermark.
    ASSERT_EQ(object->Model().SetOptionW("wmName", u"Draft"), S_OK);
    ASSERT_EQ(object->Model().SetOptionW("wmText", u"DRAFT"), S_OK);
    m_printer.core.ClearEvents();
    // Only the header and footer are due here; watermark and ownPage stay 0, so the selected
    // watermark is not drawn on this page.
    pageInfo.headerFooter = 1;
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(m_printer.core.StartedPages(), 1) << "the page of the document alone";
    EXPECT_EQ(m_printer.core.EndedPages(), 1);
    EXPECT_EQ(Count(KVLESC_GETSETCALLSTARTPAGE), 0u);
    EXPECT_EQ(Count(KVLESC_GETSETHEADERMODE), 2u);

    m_printer.core.ClearEvents();
    // With both flags set, a second page would be started if StampPage did not remember that the
    // watermark had already opened one.
    endInfo.ownPage = 1;
    endInfo.headerFooter = 1;
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(m_printer.core.StartedPages(), 1) << "one page of its own";
    EXPECT_EQ(m_printer.core.EndedPages(), 1);
    std::vector<INT32> callStartPage;
    for (const auto& sent : m_printer.core.Sent())
        if (sent.code == KVLESC_GETSETCALLSTARTPAGE) callStartPage.push_back(plvtest::Int32At(sent.input, 0));
    // The 1 comes from OpenStampPage and the 0 from CloseStampPage.
    EXPECT_EQ(callStartPage, (std::vector<INT32>{1, 0}));
    // StampWatermarkOnPage sends one request to enter the mode and one to leave it.
    EXPECT_EQ(Count(KVLESC_GETSETSTAMPMODE), 2u) << "the watermark on it";
    EXPECT_EQ(Count(KVLESC_GETSETHEADERMODE), 2u) << "and the header and footer";
    size_t texts = 0;
    for (const auto& e : m_printer.core.Events())
        if (e.escape == 0 && e.drawing.kind == CPlvDrawing::EKind::Text) ++texts;
    // One text is the watermark and the other the single header and footer item that Answer leaves
    // switched on.
    EXPECT_EQ(texts, 2u);
    EXPECT_TRUE(DeleteDC(dc));
}

// A ResetDC inside the started job hands the renderer the header and footer record again.
TEST_F(DocEventPclKvlTest, HandsTheRecordOverAgainAfterAReset)
{
    m_printer.Set("HFUserNameToPrint", "On");
    HDC dc = m_printer.NewDc();
    ASSERT_NE(dc, nullptr);
    const DOCINFOW info{sizeof(DOCINFOW), u"reset", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    // The record also travels in the render data block at the start of the job; clearing here
    // leaves only what the reset itself sends.
    m_printer.core.ClearEvents();
    ASSERT_EQ(ResetDCW(dc, m_printer.Sample().Devmode()), dc);
    std::vector<CBytes> records;
    for (const auto& sent : m_printer.core.Sent())
        if (sent.code == KVLESC_SETHEADERFOOTER) records.push_back(sent.input);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 768u);
    EXPECT_EQ(plvtest::Int32At(records[0], 0), 1) << "the user's name is printed";
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
}

// The 32-bit application host refuses a stamped job it renders itself, with message 111; an
// ordinary program prints it.
TEST_F(DocEventPclKvlTest, TheThirtyTwoBitHostRefusesAStampedJob)
{
    std::vector<PlvMessageBoxRecord> shown;
    // Stands in for the real message box: it notes what would be shown and answers IDOK at once,
    // so the test does not wait for a user.
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& record) {
        shown.push_back(record);
        return PlvMessageBoxAnswer{IDOK, false};
    });
    m_printer.Set("HFDateToPrint", "On");
    // Both rounds print with the same settings and differ only in the command line, so the host
    // alone accounts for the different outcome.
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host);
        shown.clear();
        if (host)
            PlvSetSetting("CommandLine", "C:\\Windows\\splwow64.exe 8192");
        else
            PlvClearSetting("CommandLine");
        HDC dc = m_printer.NewDc();
        ASSERT_NE(dc, nullptr);
        const DOCINFOW info{sizeof(DOCINFOW), u"stamped", nullptr, nullptr, 0};
        const int job = StartDocW(dc, &info);
        // The DOCUMENTEVENT_FAILURE from OnStartDocPost makes StartDocW return no job id.
        EXPECT_EQ(job > 0, !host);
        ASSERT_EQ(shown.size(), host ? 1u : 0u);
        if (host) {
            EXPECT_EQ(shown[0].caption, u"Printing");
            EXPECT_EQ(shown[0].text, u"The printer cannot print this job as it is set.");
        }
        if (job > 0) {
            EXPECT_GT(EndDoc(dc), 0);
        }
        EXPECT_TRUE(DeleteDC(dc));
    }
    // The hook refers to the local `shown`, so it must be gone before the test returns.
    PlvSetMessageBoxHook(nullptr);
}

// Marking of a "KVL" printer without interaction prints, with marking switched off; a marking
// library that cannot count the outputs fails the block's marking (63) but the block goes.
TEST_F(DocEventPclKvlTest, DocumentMarkingFromTheThirtyTwoBitHostAndItsOutputCount)
{
    PlvSetSetting("CommandLine", "C:\\Windows\\splwow64.exe 8192");
    // Both options are needed to reach the interaction check in IsJobRefused; with another
    // language or with marking off, the job passes without it and "Quenlia" stays untouched.
    m_printer.Set("PDLKind", "KVL");
    m_printer.Set("Quenlia", "On");
    HDC dc = m_printer.NewDc();
    ASSERT_NE(dc, nullptr);
    const DOCINFOW info{sizeof(DOCINFOW), u"marked", nullptr, nullptr, 0};
    HANDLE eventPrinter = m_printer.core.Dc(dc).printer;
    ASSERT_GT(StartDocW(dc, &info), 0);
    // The lookup gives the base type, while SendRenderData's marking part belongs to this class,
    // so the cast also proves which kind was created.
    const auto object = std::dynamic_pointer_cast<CDocEventPCLKVL>(FindDocEvent(eventPrinter));
    ASSERT_NE(object, nullptr);
    std::string marking;
    EXPECT_EQ(object->Model().GetOptionString("Quenlia", marking), S_OK);
    // The job started, so it was not refused, and IsJobRefused wrote "Off" into the model on the
    // way.
    EXPECT_EQ(marking, "Off");
    EXPECT_GT(EndDoc(dc), 0);
    PlvClearSetting("CommandLine");

    // The marking library of the sample's driver, which cannot count.
    const std::u16string library = u"C:\\Program Files\\Quenlia\\zqnqddrv.dll";
    ASSERT_TRUE(plvtest::InstallBuiltFile("modules/nqd_full.dll", library));
    // These values name the library and this printer's model. The failed count expected below can
    // only come from the branch for enabled interaction, so the test depends on them.
    plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic", u"DRVIFInstallPath", library);
    plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic\\PRINTERS", u"TYPE_1",
                              u"\"PLV Aurora C4530 MFP\"");
    plvtest::CTestLibrary nqd(library);
    ASSERT_NE(nqd.Get(), nullptr);
    nqd.Proc<void (*)()>("PlvTestNqdReset")();
    // An output number of -1 makes the count fail, which leads AddMarkingData into its error
    // return.
    nqd.Proc<void (*)(int)>("PlvTestNqdSetOutputs")(-1);
    ASSERT_EQ(object->Model().SetOptionString("PDLKind", "PCL"), S_OK);
    m_printer.core.ClearEvents();
    const size_t before = m_printer.core.Dc(dc).blocks.size();
    // Reset first, so that the error code read below must come from this call.
    SetLastError(0);
    // Called directly, outside a job, so that the return value and the last error can be seen
    // without the print calls in between.
    EXPECT_EQ(object->SendRenderData(), -1);
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    const auto blocks = m_printer.core.Dc(dc).blocks;
    ASSERT_EQ(blocks.size(), before + 1) << "the block is sent all the same";
    std::vector<INT32> ids;
    for (const auto& item : Items(blocks.back())) ids.push_back(item.first);
    // The escape status is added after the marking step, so finding it shows that the failure did
    // not cut the block short.
    EXPECT_NE(std::find(ids.begin(), ids.end(), kRenderDataEscapeStatus), ids.end());
    // AddMarkingData returned before adding its items, so the block carries no marking info rather
    // than a made-up count.
    EXPECT_EQ(std::find(ids.begin(), ids.end(), kRenderDataMarkingInfo), ids.end());
    EXPECT_TRUE(DeleteDC(dc));
}

} // namespace
