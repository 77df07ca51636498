#include "render/shell/job/pages/page_store.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLBrush.h"
#include "render/engine/files/XLTempFile.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/device_keys.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/job_frame.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/settings/testhelpers/document_files.h"

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Named: the tests are compiled together, and other files keep constants of these names.
namespace plvpagestoretest {
namespace {

constexpr BYTE kOpRectangle = 0xA0;
constexpr WORD kAttrBoundingBox = 0x42;
// Page i of a job carries a mark whose left edge is 300 (i + 1) dots at 600 dpi.
constexpr int kMarkStep = 300;

// The renderer's temporary files left in the user's temporary folder.
std::vector<std::string> RendererTempFiles()
{
    std::vector<std::string> found;
    const std::filesystem::path folder(PlvMapPath(plvtest::TempFolder()));
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ZQP", 0) == 0) found.push_back(name);
    }
    return found;
}

class XLPageStoreJobTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }
    void Set(const char* feature, const char* option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
    }

    // A job of `pages` marked pages; `started` runs after StartDoc. With `colors` (one a page,
    // blue, green and red from the low byte) each mark is filled with its page's colour through
    // the renderer's brush, whose colour detection sees it.
    std::vector<BYTE> Print(const std::string& name, int pages, const std::function<void(XLPDEV*)>& started = nullptr,
                            const std::vector<ULONG>& colors = {})
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        EXPECT_NE(pdev, nullptr);
        if (!pdev) return {};
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Stored pages", job.Id()));
        if (started) started(pdev);
        for (int page = 0; page < pages; ++page) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
            const SHORT left = static_cast<SHORT>(kMarkStep * (page + 1));
            if (static_cast<size_t>(page) < colors.size()) {
                EXPECT_EQ(XLSelectSolidColor(pdev, colors[static_cast<size_t>(page)], kXLTargetBrush, false),
                          1);
            }
            EXPECT_EQ(XLPutBox(pdev, left, 600, static_cast<SHORT>(left + 150), 900), 0);
            EXPECT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
            EXPECT_EQ(XLPutByte(pdev, kOpRectangle), 0);
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        m_path = job.Path();
        return job.Finish();
    }

    // The page each rendered page shows, by its mark's left edge (-1: none found).
    static std::vector<int> PagesShown(const plvrendertest::CRendering& rendering)
    {
        std::vector<int> shown;
        for (const plvrendertest::CRenderedPage& page : rendering.pages) {
            const int step = kMarkStep / 4; // at 150 dpi
            shown.push_back(page.blank ? -1 : static_cast<int>((page.left + step / 2) / step) - 1);
        }
        return shown;
    }

    plvtest::CSampleDdm m_sample;
    std::string m_path;
};

// Jobs whose pages go through the page store come out whole: every copy the driver makes of the
// collated pages in page order, or the pages last first, each page with its own header and end,
// one session around them; the store's file is gone afterwards. A job the device collates
// itself, or one without copies, sends each page once as it is drawn.
TEST_F(XLPageStoreJobTest, StoredPagesComeOutWhole)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        int copies;
        bool reverse;
        int pages;
        std::vector<int> shown;
        bool stored;
    } rows[] = {
        {"one copy", {}, 1, false, 2, {0, 1}, false},
        {"copies the device collates", {{"Collate", "On"}, {"DeviceCollate", "True"}}, 3, false, 2, {0, 1}, false},
        {"uncollated copies", {{"Collate", "Off"}, {"DeviceCollate", "False"}}, 3, false, 2, {0, 1}, false},
        {"three copies the driver collates", {{"Collate", "On"}, {"DeviceCollate", "False"}}, 3, false, 2,
         {0, 1, 0, 1, 0, 1}, true},
        {"reverse order", {}, 1, true, 3, {2, 1, 0}, true},
        {"two collated copies in reverse order", {{"Collate", "On"}, {"DeviceCollate", "False"}}, 2, true, 2,
         {1, 0, 1, 0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : row.options) Set(feature, option);
        ASSERT_EQ(m_sample.Manager().SetOptionInt("Copies", row.copies), S_OK);
        bool stored = false;
        if (row.reverse) Set("PageOrder", "Reverse");
        const auto started = [&](XLPDEV* pdev) { stored = pdev->docSettings.replayAtJobEnd != 0; };
        const std::vector<BYTE> bytes = Print(std::string("stored-") + row.name + ".prn", row.pages, started);
        EXPECT_EQ(stored, row.stored);
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_TRUE(plvrendertest::IsJobFrame(decoded));
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpBeginSession), 1);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpBeginPage), static_cast<long>(row.shown.size()));
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpEndPage), static_cast<long>(row.shown.size()));
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(PagesShown(rendering), row.shown);
        EXPECT_TRUE(RendererTempFiles().empty());
    }
}

// ResetPDEV between stored pages: the store moves with the job, the old context is disabled
// (under ASan: it frees nothing of the store), and the new one writes every copy whole.
TEST_F(XLPageStoreJobTest, StoredPagesMoveWithAReset)
{
    Set("Collate", "On");
    Set("DeviceCollate", "False");
    ASSERT_EQ(m_sample.Manager().SetOptionInt("Copies", 2), S_OK);
    auto first = std::make_unique<plvrendertest::CDeviceContext>(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(first->Context(), nullptr);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "stored-reset.prn");
    ASSERT_TRUE(OEMStartDoc(first->Surface(), u"Reset", job.Id()));
    const auto mark = [](plvrendertest::CDeviceContext& dc, int page) {
        ASSERT_TRUE(OEMStartPage(dc.Surface()));
        ASSERT_EQ(XLEnsurePageStarted(dc.Context()), 0);
        const SHORT left = static_cast<SHORT>(kMarkStep * (page + 1));
        ASSERT_EQ(XLPutBox(dc.Context(), left, 600, static_cast<SHORT>(left + 150), 900), 0);
        ASSERT_EQ(XLPutAttrId(dc.Context(), kAttrBoundingBox), 0);
        ASSERT_EQ(XLPutByte(dc.Context(), kOpRectangle), 0);
        ASSERT_TRUE(OEMSendPage(dc.Surface()));
    };
    mark(*first, 0);
    ASSERT_TRUE(first->Context()->jobLayerFlags & kXLLayerPageStore);
    plvrendertest::CDeviceContext second(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(second.Context(), nullptr);
    ASSERT_TRUE(OEMResetPDEV(first->Plugin(), second.Plugin()));
    first.reset();
    EXPECT_TRUE(second.Context()->jobLayerFlags & kXLLayerPageStore);
    ASSERT_TRUE(OEMStartDoc(second.Surface(), u"Reset", job.Id()));
    mark(second, 1);
    ASSERT_TRUE(OEMEndDoc(second.Surface(), 0));
    second.Disable();
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job.Finish());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job.Path());
    EXPECT_TRUE(rendering.ok) << rendering.output;
    EXPECT_EQ(PagesShown(rendering), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_TRUE(RendererTempFiles().empty());
}

// An abort while pages are stored writes nothing of them and deletes the store's file.
TEST_F(XLPageStoreJobTest, AbortDropsTheStoredPages)
{
    Set("Collate", "On");
    Set("DeviceCollate", "False");
    ASSERT_EQ(m_sample.Manager().SetOptionInt("Copies", 2), S_OK);
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "stored-abort.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Aborted", job.Id()));
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    ASSERT_TRUE(OEMSendPage(dc.Surface()));
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
    EXPECT_TRUE(pdev->jobLayerFlags & kXLLayerStoringPage);
    EXPECT_FALSE(RendererTempFiles().empty());
    EXPECT_EQ(XLAbortJob(pdev), 0);
    EXPECT_TRUE(RendererTempFiles().empty());
    EXPECT_TRUE(OEMEndDoc(dc.Surface(), ED_ABORTDOC));
    dc.Disable();
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job.Finish());
    EXPECT_FALSE(decoded.ok);
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpBeginPage), 0);
}

// A job that died while it stored pages left its store's file and the file's entry in the
// machine's temp-file registry (its process closed the file and never deleted it). The next
// document start removes both; the file of a job that still works in its store loses only its
// entry, and that job deletes the file itself.
TEST_F(XLPageStoreJobTest, ADocumentStartRemovesWhatDeadJobsLeft)
{
    // A first job sets the driver's registry path of the process.
    std::u16string registry;
    Print("before.prn", 1, [&](XLPDEV* pdev) {
        WCHAR* root = nullptr;
        ASSERT_EQ(XLGetUserRegistryRoot(pdev, &root), 0);
        registry = root;
        XLFreeBuffer(root);
    });
    if (!registry.empty() && registry.back() == u'\\') registry.pop_back();
    const auto recorded = [&](const XLTempFile& file) {
        std::u16string key = registry + u"\\TempFile\\";
        for (const WCHAR* p = file.name; *p; ++p) key += *p == u'\\' ? u'/' : *p;
        HKEY handle = nullptr;
        if (RegOpenKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &handle) != ERROR_SUCCESS) return false;
        RegCloseKey(handle);
        return true;
    };
    XLTempFile dead{}, alive{};
    for (XLTempFile* file : {&dead, &alive}) {
        ASSERT_EQ(XLTempFileReset(file, false, nullptr), 0);
        ASSERT_EQ(XLTempFileCreate(file), 0);
        ASSERT_EQ(XLTempFileWrite(file, "stored page", 11), 11);
        ASSERT_TRUE(recorded(*file));
    }
    // The process of the first died: the system closed its file.
    ASSERT_TRUE(CloseHandle(dead.file));
    dead.file = INVALID_HANDLE_VALUE;
    const std::string deadPath = PlvMapPath(dead.name), alivePath = PlvMapPath(alive.name);
    Print("after.prn", 1);
    EXPECT_FALSE(std::filesystem::exists(deadPath));
    EXPECT_FALSE(recorded(dead));
    EXPECT_TRUE(std::filesystem::exists(alivePath));
    EXPECT_FALSE(recorded(alive));
    EXPECT_EQ(XLTempFileSeek(&alive, 0), 0);
    char back[11] = {};
    EXPECT_EQ(XLTempFileRead(&alive, back, 11), 11);
    EXPECT_EQ(std::string(back, 11), "stored page");
    EXPECT_EQ(XLTempFileDelete(&alive), 0);
    EXPECT_TRUE(RendererTempFiles().empty());
}

// The store's states: a page begins only in an active store with a mask of the recording bits, a
// discard waits for the open page, and a stored page whose record does not hold together is not
// replayed past it.
TEST_F(XLPageStoreJobTest, StoreStatesAndBrokenRecords)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "store-states.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"States", job.Id()));
    EXPECT_EQ(XLPageStoreStart(pdev, 0, 1), -1); // no session yet
    ASSERT_EQ(XLStartJob(pdev), 0);
    EXPECT_EQ(XLPageStoreBeginPage(pdev, 0, 0, kXLRecordHeader), -1); // the store is not active
    ASSERT_EQ(XLPageStoreStart(pdev, 0, 1), 0);
    EXPECT_EQ(XLPageStoreStart(pdev, 0, 1), -1);
    for (DWORD mask : {0x00u, 0x40u, 0x03u}) EXPECT_EQ(XLPageStoreBeginPage(pdev, 0, 0, mask), -1) << mask;
    EXPECT_EQ(XLPageStoreBeginPage(pdev, 1, 0, kXLRecordKeep), -1); // not the next page
    ASSERT_EQ(XLPageStoreBeginPage(pdev, 0, 0, kXLRecordKeep | kXLRecordHeader | kXLRecordPageEnd), 0);
    EXPECT_EQ(XLPageStoreBeginPage(pdev, 0, 0, kXLRecordKeep), -1);
    EXPECT_EQ(XLDiscardPageStore(pdev), -1);
    ASSERT_EQ(XLWritePageStart(pdev, 1, 1, 2, 0, 0), 0);
    ASSERT_EQ(XLComment(pdev, "stored"), 0);
    ASSERT_EQ(XLWritePageEnd(pdev), 0);
    // A state record shorter than its type.
    const BYTE shortState[8] = {};
    ASSERT_EQ(XLStreamStoreRecord(pdev->stream, kXLRecordTypeState, sizeof shortState, shortState), 0);
    ASSERT_EQ(XLPageStoreEndPage(pdev), 0);
    EXPECT_EQ(pdev->stream->storedPages, 1);
    EXPECT_EQ(XLReplayPage(pdev, 0, kXLReplayHeader, 0, 0xFFFF, 0), -1); // the page is its own other
    EXPECT_EQ(XLReplayPage(pdev, 0, kXLReplayHeader, kXLNoPage, 0xFFFF, 0), -1);
    EXPECT_EQ(pdev->stream->cursor.state, 0);
    EXPECT_EQ(XLDiscardPageStore(pdev), 0);
    EXPECT_EQ(XLReplayPage(pdev, 0, kXLReplayHeader, kXLNoPage, 0xFFFF, 0), 0); // nothing stored now
    EXPECT_TRUE(RendererTempFiles().empty());
    EXPECT_EQ(XLAbortJob(pdev), 0);
    EXPECT_TRUE(OEMEndDoc(dc.Surface(), ED_ABORTDOC));
}

// The page entries of the store: the layout each page was drawn on, and its colour as the page
// turned out, undecided for a dual-colour page whose colour was never decided; only pages the
// store holds have entries.
TEST_F(XLPageStoreJobTest, PageEntriesKeepTheLayoutAndTheColourOfEachPage)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "store-entries.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Entries", job.Id()));
    ASSERT_EQ(XLStartJob(pdev), 0);
    XLPaperRecord paper{};
    LONG orientation = 0;
    EXPECT_EQ(XLPageStoreSetLayout(pdev, &paper, 0, 0), -1); // no store
    ASSERT_EQ(XLPageStoreStart(pdev, 0, 2), 0);
    EXPECT_EQ(XLPageStoreGetLayout(pdev, &paper, &orientation, 0), -1); // no page yet
    struct Row
    {
        LONG colorMode;
        DWORD dualColor;
        LONG decided;
        LONG stored; // the entry's colour
    };
    const Row rows[] = {{2, 0, 0, 2}, {1, 1, 1, 1}, {2, 1, 0, 0}};
    for (WORD page = 0; page < 3; ++page) {
        const Row& row = rows[page];
        ASSERT_EQ(XLPageStoreBeginPage(pdev, page, 0, kXLRecordKeep), 0);
        XLPaperRecord drawn{};
        drawn.code = static_cast<WORD>(9 + page);
        drawn.width = 2100;
        drawn.height = static_cast<WORD>(2970 + page);
        drawn.flag = 1;
        ASSERT_EQ(XLPageStoreSetLayout(pdev, &drawn, page % 2, page), 0);
        EXPECT_EQ(XLPageStoreSetLayout(pdev, &drawn, 0, static_cast<WORD>(page + 1)), -1) << "a page not begun";
        pdev->pageColorMode = row.colorMode;
        pdev->docSettings.dualColor = row.dualColor;
        pdev->pageColorDecided = row.decided;
        ASSERT_EQ(XLPageStoreEndPage(pdev), 0);
    }
    for (WORD page = 0; page < 3; ++page) {
        ASSERT_EQ(XLPageStoreGetLayout(pdev, &paper, &orientation, page), 0);
        EXPECT_EQ(paper.code, 9 + page);
        EXPECT_EQ(paper.height, 2970 + page);
        EXPECT_EQ(orientation, page % 2);
        LONG color = -1;
        ASSERT_EQ(XLPageStoreGetColor(pdev, &color, page), 0);
        EXPECT_EQ(color, rows[page].stored) << "page " << page;
    }
    EXPECT_EQ(XLPageStoreGetLayout(pdev, &paper, &orientation, 3), -1);
    EXPECT_EQ(XLPageStoreGetLayout(pdev, nullptr, &orientation, 0), -1);
    pdev->docSettings.dualColor = 0;
    ASSERT_EQ(XLDiscardPageStore(pdev), 0);
    EXPECT_EQ(XLPageStoreGetLayout(pdev, &paper, &orientation, 0), -1);
    EXPECT_EQ(XLAbortJob(pdev), 0);
    EXPECT_TRUE(OEMEndDoc(dc.Surface(), ED_ABORTDOC));
}

// The colour a side is told from the entries of its two pages: colour when either is, with the
// number of distinct colours of both in the upper four bits where the pages counted them (at most
// 15 there, the page's count keeping them all), monochrome otherwise, and 3 under a colour mode
// of the job; a page the store does not hold merges nothing.
TEST_F(XLPageStoreJobTest, MergedColourOfTwoPages)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "store-merge.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Merge", job.Id()));
    ASSERT_EQ(XLStartJob(pdev), 0);
    ASSERT_EQ(XLPageStoreStart(pdev, 0, 2), 0);
    for (WORD page = 0; page < 2; ++page) {
        ASSERT_EQ(XLPageStoreBeginPage(pdev, page, 0, kXLRecordKeep), 0);
        ASSERT_EQ(XLPageStoreEndPage(pdev), 0);
    }
    // The colour header of an entry: the counting flag, the count, a limit and a value, 16 slots.
    const auto header = [](DWORD counting, std::vector<DWORD> colors) {
        std::vector<BYTE> bytes(76, 0);
        const WORD count = static_cast<WORD>(colors.size());
        std::memcpy(bytes.data(), &counting, 4);
        std::memcpy(bytes.data() + 4, &count, 2);
        colors.resize(16, 0xFFFFFF);
        std::memcpy(bytes.data() + 12, colors.data(), 64);
        return bytes;
    };
    std::vector<DWORD> sixteen, otherSixteen;
    for (DWORD i = 0; i < 16; ++i) {
        sixteen.push_back(0x010000 * i);
        otherSixteen.push_back(0x000100 * (i + 1));
    }
    struct Row
    {
        const char* name;
        LONG colors[2];                 // the entries' colours
        std::vector<BYTE> headers[2];
        WORD other;
        LONG colorMode;
        BYTE kind;
        LONG pageColor;
        WORD count;
    } rows[] = {
        {"two gray pages", {0, 1}, {header(0, {}), header(0, {})}, 1, 0, 1, 1, 0},
        {"the other page in colour", {0, 2}, {header(0, {}), header(0, {})}, 1, 0, 2, 2, 0},
        {"alone in colour", {2, 0}, {header(0, {}), header(0, {})}, kXLNoPage, 0, 2, 2, 0},
        {"colours counted on both", {2, 0}, {header(1, {0xFF, 0xFF00, 0xFF0000}), header(1, {0xFF, 0xFFFF})}, 1, 0,
         0x42, 2, 4},
        {"colours counted on one", {0, 2}, {header(0, {0xFF, 0xFF00}), header(1, {0xFF})}, 1, 0, 0x12, 2, 1},
        {"more colours than the kind holds", {2, 2}, {header(1, sixteen), header(1, otherSixteen)}, 1, 0, 0xF2, 2, 32},
        {"the job's colour mode", {2, 0}, {header(1, {0xFF}), header(0, {})}, 1, 2, 3, 2, 1},
        {"the job in gray", {0, 0}, {header(0, {}), header(0, {})}, 1, 1, 3, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (WORD page = 0; page < 2; ++page)
            ASSERT_EQ(XLPageStoreSetEntry(pdev, row.colors[page], row.headers[page].data(), page), 0);
        pdev->pageColorMode = 0;
        pdev->pageColorDecided = 0;
        pdev->pageColorCount = 7;
        BYTE kind = 0;
        ASSERT_EQ(XLMergePageColor(pdev, 0, row.other, row.colorMode, &kind), 0);
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(pdev->pageColorMode, row.pageColor);
        EXPECT_EQ(pdev->pageColorDecided, row.pageColor == 2 ? 2 : 0);
        EXPECT_EQ(pdev->pageColorCount, row.count);
    }
    BYTE kind = 9;
    pdev->pageColorMode = 5;
    EXPECT_EQ(XLMergePageColor(pdev, 0, 2, 0, &kind), -1); // no page 2
    EXPECT_EQ(XLMergePageColor(pdev, 3, kXLNoPage, 0, &kind), -1);
    EXPECT_EQ(XLMergePageColor(pdev, 0, kXLNoPage, 0, nullptr), -1);
    EXPECT_EQ(kind, 9);
    EXPECT_EQ(pdev->pageColorMode, 5);
    ASSERT_EQ(XLDiscardPageStore(pdev), 0);
    EXPECT_EQ(XLMergePageColor(pdev, 0, kXLNoPage, 0, &kind), -1); // no store
    EXPECT_EQ(XLAbortJob(pdev), 0);
    EXPECT_TRUE(OEMEndDoc(dc.Surface(), ED_ABORTDOC));
}

// A replay writes the page's bytes and, by its mask, the header it recorded (with another media
// source when one is given) and the page end: PopGS and EndPage close what PushGS opened.
TEST_F(XLPageStoreJobTest, ReplayWritesWhatItsMaskAsks)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "store-replay.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Replay", job.Id()));
    ASSERT_EQ(XLStartJob(pdev), 0);
    ASSERT_EQ(XLPageStoreStart(pdev, 0, 1), 0);
    ASSERT_EQ(XLPageStoreBeginPage(pdev, 0, 0, kXLRecordKeep | kXLRecordHeader | kXLRecordPageEnd), 0);
    ASSERT_EQ(XLWritePageStart(pdev, 1, 1, 2, 0, 0), 0); // source 1, A4
    ASSERT_EQ(XLPutBox(pdev, 600, 600, 1200, 1200), 0);
    ASSERT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
    ASSERT_EQ(XLPutByte(pdev, kOpRectangle), 0);
    ASSERT_EQ(XLWritePageEnd(pdev), 0);
    ASSERT_EQ(XLPageStoreEndPage(pdev), 0);
    pdev->pagesWritten = 1;
    ASSERT_EQ(XLReplayPage(pdev, 0, kXLReplayHeader | kXLReplayPageEnd, kXLNoPage, 4, 0), 0);
    ASSERT_EQ(XLDiscardPageStore(pdev), 0);
    ASSERT_EQ(XLWriteJobEnd(pdev), 0);
    ASSERT_EQ(XLStreamClose(pdev->stream), 0);
    EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
    dc.Disable();
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job.Finish());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    std::vector<BYTE> page;
    for (BYTE op : plvrendertest::Operators(decoded))
        if (op != kXLOpComment) page.push_back(op);
    EXPECT_EQ(page, (std::vector<BYTE>{0x41, 0x48, 0x43, 0x61, kOpRectangle, 0x60, 0x44, 0x49, 0x42}));
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    const size_t beginPage = static_cast<size_t>(std::find(ops.begin(), ops.end(), 0x43) - ops.begin());
    bool source = false;
    for (const auto& [attr, value] : plvrendertest::AttributesBefore(decoded, beginPage))
        if (attr == kXLAttrMediaSource) source = value.numbers == std::vector<double>{4};
    EXPECT_TRUE(source);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job.Path());
    EXPECT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    EXPECT_NEAR(rendering.pages[0].left, 150, 2);
    EXPECT_NEAR(rendering.pages[0].right, 300, 2);
}

// The colour each sheet side written again from the store tells the device: a page of a job in
// automatic colour says what its drawing turned out to be (the detection saw it only after the
// page's header was stored), and a booklet side says colour when either of its two pages is
// colour, whichever of them writes the side's header; a job of its own colour mode leaves the
// side to it. The job information's line of each side agrees (a poster page's line too, whose
// tiles are written as the page ends), and the interpreter shows each page's mark, in colour on
// the sides that say so.
TEST_F(XLPageStoreJobTest, ReplayedSidesTellTheColourOfTheirPages)
{
    constexpr ULONG kGray = 0x808080, kRed = 0xD00000; // red in the high byte
    enum { kMark, kRedMark, kNothing };
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        std::vector<ULONG> colors;        // one a page
        std::vector<std::string> marks;   // the colour comment of each side ("" none)
        std::vector<std::string> modes;   // the job information's mode of each side
        std::vector<int> shows;           // each rendered side: kMark, kRedMark or kNothing
    } rows[] = {
        {"reverse order, automatic colour", {{"PageOrder", "Reverse"}, {"OutputColor", "Auto"}},
         {kGray, kRed, kGray}, {"01", "03", "01"}, {"MONOCHROME", "COLOR", "MONOCHROME"}, {kMark, kRedMark, kMark}},
        {"reverse order, the job in colour", {{"PageOrder", "Reverse"}, {"OutputColor", "Color"}},
         {kGray, kRed, kGray}, {"", "", ""}, {"COLOR", "COLOR", "COLOR"}, {kMark, kRedMark, kMark}},
        // Four pages fold into the sides (3, 0) and (1, 2); the higher page of a side writes its
        // header.
        {"booklet, automatic colour", {{"PageLayout", "Booklet"}, {"OutputColor", "Auto"}},
         {kGray, kRed, kGray, kGray}, {"01", "03"}, {"MONOCHROME", "COLOR"}, {kMark, kRedMark}},
        {"booklet, the colour page beside the one that writes the header",
         {{"PageLayout", "Booklet"}, {"OutputColor", "Auto"}},
         {kRed, kGray, kGray, kGray}, {"03", "01"}, {"COLOR", "MONOCHROME"}, {kRedMark, kMark}},
        // Each page's tiles as the page ends; both marks lie in the first tile of their page.
        {"poster, automatic colour", {{"PageLayout", "Poster"}, {"PosterMode", "2x2"}, {"OutputColor", "Auto"}},
         {kGray, kRed}, {"01", "01", "01", "01", "03", "03", "03", "03"},
         {"MONOCHROME", "MONOCHROME", "MONOCHROME", "MONOCHROME", "COLOR", "COLOR", "COLOR", "COLOR"},
         {kMark, kNothing, kNothing, kNothing, kRedMark, kNothing, kNothing, kNothing}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : row.options) Set(feature, option);
        const std::vector<BYTE> bytes = Print(std::string("colour-") + std::to_string(&row - rows) + ".prn",
                                              static_cast<int>(row.colors.size()), nullptr, row.colors);
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded));
        // Each side's header: its colour comment, if any, then its face comment.
        std::vector<std::string> marks;
        std::string pending;
        for (const std::string& comment : plvrendertest::Comments(decoded)) {
            if (comment.find("ZQPC=") != std::string::npos) pending = comment.substr(comment.find("ZQPC=") + 5, 2);
            if (comment.find("ZQDD=") == std::string::npos) continue;
            marks.push_back(pending);
            pending.clear();
        }
        EXPECT_EQ(marks, row.marks);
        std::vector<std::string> modes;
        for (const std::string& line : plvrendertest::JobInfoLines(decoded.trailer)) {
            const size_t at = line.find("MODE[");
            if (line.rfind("PAGEINFO=", 0) == 0 && at != std::string::npos)
                modes.push_back(line.substr(at + 5, line.find(']', at) - at - 5));
        }
        EXPECT_EQ(modes, row.modes);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 20);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), row.shows.size());
        for (size_t side = 0; side < row.shows.size(); ++side) {
            const plvrendertest::CRgbImage& image = rendering.pages[side].image;
            bool red = false;
            for (unsigned y = 0; y < image.height && !red; ++y)
                for (unsigned x = 0; x < image.width && !red; ++x) {
                    const unsigned char* p = image.At(x, y);
                    red = p[0] > p[1] + 60 && p[0] > p[2] + 60;
                }
            EXPECT_EQ(rendering.pages[side].blank, row.shows[side] == kNothing) << "side " << side;
            EXPECT_EQ(red, row.shows[side] == kRedMark) << "side " << side;
        }
        EXPECT_TRUE(RendererTempFiles().empty());
    }
}

// A page store damaged in its file between the storing and the replay at the job's end: a record
// head with a body length its type does not have, one that runs past the page, an unknown type, a
// link past the page or into the record's own body. The replay reads nothing past the damage:
// the pages before it go out, the damaged one and those after it do not, the job is aborted
// (no job end, the end of the document fails) and the store's file is gone.
TEST_F(XLPageStoreJobTest, DamagedStoreAbortsTheJob)
{
    struct Row
    {
        const char* name;
        size_t field; // offset in the record's head: 0 type, 2 body length, 4 link
        DWORD value;  // with kPastPage: the distance from the record to the page's end added
        bool pastPage;
        DWORD bytes;
    } rows[] = {
        {"a body length its type does not have", 2, 40, false, 2},
        {"a body length past the page", 2, 0xFFFF, false, 2},
        {"an unknown type", 0, 9, false, 2},
        {"a link past the page", 4, 100, true, 4},
        {"a link to the page's very end", 4, 0, true, 4},
        {"a link into the record's own body", 4, 20, false, 4},
        {"a link backwards", 4, 0xFFFFFFF0u, false, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Set("PageOrder", "Reverse");
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        plvrendertest::CSpoolJob job(m_sample.Printer(), std::string("store-damaged-") + row.name + ".prn");
        ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Damaged", job.Id()));
        ASSERT_NE(pdev->docSettings.replayAtJobEnd, 0u);
        for (int page = 0; page < 2; ++page) {
            ASSERT_TRUE(OEMStartPage(dc.Surface()));
            ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
            const SHORT left = static_cast<SHORT>(kMarkStep * (page + 1));
            ASSERT_EQ(XLPutBox(pdev, left, 600, static_cast<SHORT>(left + 150), 900), 0);
            ASSERT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
            ASSERT_EQ(XLPutByte(pdev, kOpRectangle), 0);
            ASSERT_TRUE(OEMSendPage(dc.Surface()));
        }
        // The first page's first record is its header; reversed, the page is replayed last.
        XLStream* stream = pdev->stream;
        ASSERT_EQ(stream->storedPages, 2);
        XLPageIndex index{};
        std::memcpy(&index, stream->indexTable.storage, sizeof index);
        ASSERT_GE(index.firstRecord, index.start);
        const DWORD value = row.pastPage ? static_cast<DWORD>(index.end - index.firstRecord) + row.value : row.value;
        ASSERT_GE(XLTempFileSeek(&stream->pageStore, static_cast<DWORD>(index.firstRecord) + row.field), 0);
        ASSERT_EQ(XLTempFileWrite(&stream->pageStore, &value, row.bytes), static_cast<LONG>(row.bytes));
        EXPECT_FALSE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job.Finish());
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpBeginPage), 1);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpEndPage), 1);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpEndSession), 0);
        EXPECT_TRUE(RendererTempFiles().empty());
    }
}

// A settings model that names the fax file of parameter 375.
class CFaxSettings : public Zqpf::CDeviceModelMgr
{
public:
    std::u16string file;
    HRESULT GetDdmIntValue(DEVMODEW*, DWORD, WORD, INT32*) override { return E_FAIL; }
    HRESULT GetDdmDataNode(DEVMODEW*, DWORD, WORD id, LPCWSTR* text) override
    {
        if (id != 375) return E_FAIL;
        *text = file.c_str();
        return S_OK;
    }
};

// The fax file of a direct-fax job is deleted only when it is a document settings file the
// driver made and recorded; a name from the settings that points anywhere else is left alone.
TEST(XLDirectFaxTest, DeletesOnlyTheDriversOwnFile)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    const std::u16string recorded = plvtest::CreateDocumentFile(sample.Printer());
    std::vector<WCHAR> name(MAX_PATH + 1);
    ASSERT_NE(GetTempFileNameW(plvtest::TempFolder().c_str(), u"zq", 0, name.data()), 0u);
    const std::u16string unrecorded(name.data());
    const std::string elsewhere = plvrendertest::TestOutputPath("not-the-drivers.txt");
    std::ofstream(elsewhere) << "keep";
    struct Row
    {
        const char* name;
        std::u16string path;
        std::u16string target; // the file the path reaches
        bool deleted;
    } rows[] = {
        {"a file of the driver's shape that it never recorded", unrecorded, unrecorded, false},
        {"any other file", PlvWindowsPath(elsewhere), PlvWindowsPath(elsewhere), false},
        {"a recorded file reached through another folder", plvtest::TempFolder() + u"..\\" +
             std::filesystem::path(PlvMapPath(plvtest::TempFolder())).parent_path().filename().u16string() +
             u"\\" + recorded.substr(plvtest::TempFolder().size()), recorded, false},
        {"a recorded file of the driver", recorded, recorded, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(std::filesystem::exists(PlvMapPath(recorded)));
        CFaxSettings model;
        model.file = row.path;
        COemPDEVUni plugin;
        plugin.m_pDeviceModel = &model;
        XLPDEV pdev{};
        pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
        pdev.pluginPdev = &plugin;
        pdev.printer = sample.Printer();
        XLInitParamOverrides(&pdev, false);
        EXPECT_EQ(XLDeleteFaxFile(&pdev), 0);
        EXPECT_EQ(!std::filesystem::exists(PlvMapPath(row.target)), row.deleted);
    }
    EXPECT_TRUE(std::filesystem::exists(PlvMapPath(unrecorded)));
    EXPECT_TRUE(std::filesystem::exists(elsewhere));
    EXPECT_FALSE(std::filesystem::exists(PlvMapPath(recorded)));
    DeleteFileW(unrecorded.c_str());
}

} // namespace
} // namespace plvpagestoretest
