// The document information: the render data block the UI plug-in delivers, walked as outside
// input, and the document hooks that make and free it.
#include "render/shell/plugin/DocumentInfo.h"

#include "render/engine/XLPDEV.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Appends the value in the machine's byte order, which is how the walk reads it back with memcpy.
// The offset is taken before the resize, since afterwards the end has moved.
void Put32(Bytes& b, LONG v)
{
    const size_t at = b.size();
    b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

// Builds a block header whose length counts from offset 8, behind the first two values. The
// default 12 therefore gives 20 bytes: four values and 4 zero bytes, with the first item at offset
// 20. The length must not be negative, as it is cast to size_t for the resize.
Bytes Header(LONG headerLength = 12, LONG version = 0x10000, LONG count = 1)
{
    Bytes b;
    Put32(b, kRenderDataMagic);
    Put32(b, headerLength);
    Put32(b, version);
    Put32(b, count);
    b.resize(8 + size_t(headerLength), 0);
    return b;
}

// An item: its id, its size (`declared`, or the data's) and its data padded to 4 bytes.
void Item(Bytes& b, LONG id, const Bytes& data, LONG declared = -1)
{
    Put32(b, id);
    // A declared size of 0 or more replaces the true one, so a row can claim 4000 bytes while only
    // 5 follow.
    Put32(b, declared < 0 ? LONG(data.size()) : declared);
    b.insert(b.end(), data.begin(), data.end());
    // Rounds the whole block, not the data alone. The two agree only while the item starts at a
    // multiple of 4, as it does behind the default 20-byte header.
    b.resize((b.size() + 3) & ~size_t(3), 0);
}

// The record is made by CJobInfo's own Serialize, so the test does not depend on the record's
// layout. The id 77 is looked for again once the block has been parsed.
Bytes JobInfoRecord()
{
    Zqpf::CJobInfo info;
    const DWORD id = 77;
    EXPECT_TRUE(info.SetItemData(Zqpf::CJobInfo::JobId, &id, sizeof id));
    Bytes b(info.GetSerializedSize());
    EXPECT_EQ(info.Serialize(b.data(), b.size()), b.size());
    return b;
}

// Each row gives a block to a new DocumentInfoBase and checks the answer and the session data
// apart, because a failed item makes the answer -1 while later items are still taken. Afterwards
// the block with many kinds is parsed once more and its stored values are compared one by one.
// Model and surface are null throughout.
TEST(DocumentInfoTest, RenderDataBlocksAreWalkedWithinTheirBounds)
{
    const Bytes session = {1, 2, 3, 4, 5};
    // Two LONG values, 7 and 9, low byte first.
    const Bytes counters = {7, 0, 0, 0, 9, 0, 0, 0};
    // Three bytes are padded to 4 in the block, but the stored record must have exactly 3: the
    // item's declared size decides what is kept, not the padded one.
    const Bytes status = {0xAA, 0xBB, 0xCC};
    const Bytes marking = {0x11, 0x22};
    auto everyKind = [&] {
        Bytes b = Header(12, 0x10000, 9);
        Item(b, kRenderItemJobInfo, JobInfoRecord());
        Item(b, kRenderItemSettingsList, Bytes{'A', 0, 'B', 0});
        Item(b, kRenderItemSessionData, session);
        // The base class accepts this record without using the surface, so a null surface will do;
        // DocumentInfoUni would send it to the renderer's escape.
        Item(b, kRenderItemHeaderFooter, Bytes(16, 0));
        Item(b, kRenderItemMarkingSettings, marking);
        Item(b, kRenderItemMarkingData, marking);
        Item(b, kRenderItemMarkingCounters, counters);
        Item(b, kRenderItemStatus, status);
        Item(b, 4242, Bytes{9}); // not ours: passed by
        // Only 4 bytes remain here, too few for an id and a size, so the block passes only if the
        // end mark is seen before the size is asked for.
        Put32(b, kRenderItemEnd);
        return b;
    };
    // The row with a header longer than the block changes the low byte of the length from 12 to
    // 200. The first item would then start at offset 208 of a 20-byte block, so the header is
    // refused before any item is read.
    struct Row
    {
        const char* name;
        Bytes block;
        bool taken; // the answer is the block's size, else -1
        bool sessionKept;
    } rows[] = {
        {"every item kind", everyKind(), true, true},
        {"version 0xFFFF", [] { Bytes b = Header(12, 0xFFFF); Item(b, kRenderItemSessionData, {1}); return b; }(),
         false, false},
        {"header length 11", [] { Bytes b = Header(11); Item(b, kRenderItemSessionData, {1}); return b; }(), false,
         false},
        {"negative count", [] { Bytes b = Header(12, 0x10000, -1); Item(b, kRenderItemSessionData, {1}); return b; }(),
         false, false},
        {"wrong magic", [] { Bytes b = Header(); b[0] = 0; Item(b, kRenderItemSessionData, {1}); return b; }(), false,
         false},
        {"a header longer than the block", [] { Bytes b = Header(12); Bytes c = b; c[4] = 200; return c; }(), false,
         false},
        {"an item that runs past the end",
         [&] { Bytes b = Header(); Item(b, kRenderItemSessionData, session, 4000); return b; }(), false, false},
        {"a bad item followed by good ones",
         [&] {
             Bytes b = Header(12, 0x10000, 2);
             // The 8 bytes are no valid job record, but their size fits the block. The walk can
             // therefore step over them to the session item, and only the answer shows the
             // failure.
             Item(b, kRenderItemJobInfo, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
             Item(b, kRenderItemSessionData, session);
             return b;
         }(),
         false, true},
        {"counters too short for their two values",
         [&] { Bytes b = Header(); Item(b, kRenderItemMarkingCounters, {1, 2, 3, 4}); Item(b, kRenderItemSessionData, session); return b; }(),
         false, true},
        {"stray bytes after the last item",
         [&] { Bytes b = Header(); Item(b, kRenderItemSessionData, session); b.push_back(0); return b; }(), false,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new object for each row, so session data kept by one row cannot satisfy the next.
        DocumentInfoBase info;
        const LONG answer = info.ParseRenderData(nullptr, ULONG(row.block.size()), row.block.data(), nullptr);
        EXPECT_EQ(answer, row.taken ? LONG(row.block.size()) : -1);
        EXPECT_EQ(info.SessionData() == session, row.sessionKept);
    }
    DocumentInfoBase info;
    const Bytes block = everyKind();
    ASSERT_EQ(info.ParseRenderData(nullptr, ULONG(block.size()), block.data(), nullptr), LONG(block.size()));
    EXPECT_TRUE(info.m_jobInfoReceived);
    DWORD id = 0;
    EXPECT_TRUE(info.m_jobInfo.GetItemDword(Zqpf::CJobInfo::JobId, id));
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(info.SettingsList(), (Bytes{'A', 0, 'B', 0}));
    EXPECT_EQ(info.MarkingSettings(), marking);
    EXPECT_EQ(info.MarkingData(), marking);
    EXPECT_EQ(info.m_markingCounters[0], 7);
    EXPECT_EQ(info.m_markingCounters[1], 9);
    EXPECT_TRUE(info.m_statusReceived);
    EXPECT_EQ(info.m_status, status);
    // Written as a number rather than by its constant, so a change of the constant's value shows
    // up here.
    EXPECT_EQ(info.m_statusEscape, 20521u);
    // Too short for a header, or no block at all.
    EXPECT_EQ(info.ParseRenderData(nullptr, 15, block.data(), nullptr), -1);
    // The size alone would pass the length check; the null block must be refused before anything
    // is copied from it.
    EXPECT_EQ(info.ParseRenderData(nullptr, 64, nullptr, nullptr), -1);
}

// Every hook refuses what it cannot work with: a missing argument, or a renderer context whose
// magic is broken at its start or at its end; ERROR_INVALID_PARAMETER and FALSE or null.
TEST(DrawHookTest, RefusedCallsSetInvalidParameter)
{
    XLPDEV good{};
    good.leadingMagic = good.trailingMagic = kXLPDEVMagic;
    // One copy is broken only at the start and the other only at the end, so a hook that checks
    // just one of the two marks fails a row.
    XLPDEV brokenStart = good, brokenEnd = good;
    brokenStart.leadingMagic = 0;
    brokenEnd.trailingMagic = 0x514D5645;
    struct CContext
    {
        // Builds the chain the hooks follow: the surface's dhpdev leads to the device object, its
        // pdevOEM to the plug-in PDEV, and that to the renderer context. The pointers refer to the
        // object's own members, so a CContext must not be copied or moved.
        COemPDEVUni plugin;
        DEVOBJ device{};
        SURFOBJ surface{};
        explicit CContext(XLPDEV* context)
        {
            plugin.m_pXLPDEV = context;
            device.pdevOEM = &plugin;
            surface.dhpdev = &device;
            surface.iType = STYPE_DEVICE;
        }
    };
    CContext ok(&good), start(&brokenStart), end(&brokenEnd);
    SURFOBJ bitmap{}; // STYPE_BITMAP
    RECTL rect{0, 0, 10, 10};
    PATHOBJ path{};
    LINEATTRS geometric{};
    geometric.fl = LA_GEOMETRIC;
    FONTOBJ font{};
    font.iFace = 1;
    HGLYPH glyph = 1;
    USHORT width = 0;
    struct Row
    {
        const char* name;
        // Held as a call rather than a result, so that each hook runs inside the loop, after the
        // last error has been cleared. The lambdas refer to the locals above, which must outlive
        // the loop.
        std::function<bool()> refused; // true when the call answered FALSE or null
    } rows[] = {
        {"StrokePath without surface", [&] { return !OEMStrokePath(nullptr, &path, nullptr, nullptr, nullptr, nullptr, &geometric, 0); }},
        {"StrokePath without path", [&] { return !OEMStrokePath(&ok.surface, nullptr, nullptr, nullptr, nullptr, nullptr, &geometric, 0); }},
        {"StrokePath without line attributes", [&] { return !OEMStrokePath(&ok.surface, &path, nullptr, nullptr, nullptr, nullptr, nullptr, 0); }},
        {"StrokePath geometric without transform", [&] { return !OEMStrokePath(&ok.surface, &path, nullptr, nullptr, nullptr, nullptr, &geometric, 0); }},
        {"FillPath without path", [&] { return !OEMFillPath(&ok.surface, nullptr, nullptr, nullptr, nullptr, 0, 0); }},
        {"StrokeAndFillPath without line attributes", [&] { return !OEMStrokeAndFillPath(&ok.surface, &path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0); }},
        {"BitBlt without target rectangle", [&] { return !OEMBitBlt(&ok.surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0xCCCC); }},
        {"StretchBlt without source rectangle", [&] { return !OEMStretchBlt(&ok.surface, &bitmap, nullptr, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, 0); }},
        {"StretchBltROP without target", [&] { return !OEMStretchBltROP(nullptr, &bitmap, nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &rect, nullptr, 0, nullptr, 0xCCCC); }},
        {"CopyBits without source", [&] { return !OEMCopyBits(&ok.surface, nullptr, nullptr, nullptr, &rect, nullptr); }},
        {"CopyBits of a bitmap onto a bitmap", [&] { return !OEMCopyBits(&bitmap, &bitmap, nullptr, nullptr, &rect, nullptr); }},
        {"QueryFont face 0", [&] { return !OEMQueryFont(&ok.plugin, 0); }},
        {"QueryFont above the device fonts", [&] { return !OEMQueryFont(&ok.plugin, 1); }},
        {"QueryFont, magic broken at the start", [&] { return !OEMQueryFont(&start.plugin, 1); }},
        {"QueryFontTree mode 1", [&] { return !OEMQueryFontTree(&ok.plugin, 1, 1); }},
        {"QueryFontTree, magic broken at the end", [&] { return !OEMQueryFontTree(&end.plugin, 1, QFT_GLYPHSET); }},
        {"QueryAdvanceWidths without glyphs", [&] { return !OEMQueryAdvanceWidths(&ok.plugin, &font, 0, nullptr, &width, 1); }},
        {"QueryAdvanceWidths mode 2", [&] { return !OEMQueryAdvanceWidths(&ok.plugin, &font, 2, &glyph, &width, 1); }},
        {"QueryAdvanceWidths, magic broken at the end", [&] { return !OEMQueryAdvanceWidths(&end.plugin, &font, 0, &glyph, &width, 1); }},
        {"StartDoc, magic broken at the start", [&] { return !OEMStartDoc(&start.surface, u"x", 0); }},
        {"StartDoc, magic broken at the end", [&] { return !OEMStartDoc(&end.surface, u"x", 0); }},
        {"EndDoc, magic broken at the end", [&] { return !OEMEndDoc(&end.surface, 0); }},
        {"EndDoc without surface", [&] { return !OEMEndDoc(nullptr, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this reset, the error left by the row before would let a hook pass that refuses
        // without setting one.
        SetLastError(0);
        EXPECT_TRUE(row.refused());
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // A count of 0 needs nothing; the glyph mode and the dither colour are fixed answers.
    EXPECT_TRUE(OEMQueryAdvanceWidths(&start.plugin, nullptr, 7, nullptr, nullptr, 0));
    EXPECT_EQ(OEMGetGlyphMode(nullptr, nullptr), FO_GLYPHBITS);
    EXPECT_EQ(OEMDitherColor(nullptr, 0, 0x123456, nullptr), DCR_SOLID);
}

class DocumentHookTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a built
    // sample.
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }
    plvtest::CSampleDdm m_sample;
};

// StartDoc makes the document information only for a job with an id, and moves the job state
// on; EndDoc frees it. A copy from a device surface erases the target and draws nothing.
TEST_F(DocumentHookTest, DocumentInformationLivesFromStartDocToEndDoc)
{
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(dc.Context(), nullptr);
        plvrendertest::CSpoolJob job(m_sample.Printer(), "no-id.prn");
        // A job id of 0 still lets the document start, but no document information is made and the
        // job state stays at none.
        ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Without id", 0));
        EXPECT_EQ(dc.Plugin()->GetDocumentInfo(), nullptr);
        EXPECT_EQ(dc.Plugin()->m_jobState, kJobStateNone);
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), ED_ABORTDOC)); // nothing was started: nothing to abort
    }
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "with-id.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"With id", job.Id()));
    // The plug-in PDEV owns this object and OEMEndDoc frees it, so the pointer may be used only up
    // to that call.
    DocumentInfoUni* info = dc.Plugin()->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    DWORD id = 0;
    EXPECT_TRUE(info->m_jobInfo.GetItemDword(Zqpf::CJobInfo::JobId, id));
    EXPECT_EQ(id, job.Id());
    EXPECT_EQ(dc.Plugin()->m_jobState, kJobStateStartedAlone);
    EXPECT_EQ(dc.Plugin()->m_createdJob, 0);
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    EXPECT_TRUE(info->m_pageStarted);
    // From a device surface nothing can be read back: the target is erased to white.
    std::vector<DWORD> pixels(4 * 4, 0);
    SURFOBJ target{};
    target.iType = STYPE_BITMAP;
    target.iBitmapFormat = BMF_32BPP;
    target.sizlBitmap = SIZEL{4, 4};
    target.pvScan0 = pixels.data();
    // The distance between rows in bytes: 4 pixels of 4 bytes. It must match the pixel vector, or
    // the erase would write to the wrong place.
    target.lDelta = 16;
    // Right and bottom are exclusive, so the rectangle covers columns 1 and 2 of rows 1 and 2:
    // pixels 5, 6, 9 and 10 of the 16.
    RECTL rect{1, 1, 3, 3};
    EXPECT_TRUE(OEMCopyBits(&target, dc.Surface(), nullptr, nullptr, &rect, nullptr));
    // Pixel 5 is row 1, column 1, the first one inside the rectangle. Pixels 0 and 15 are opposite
    // corners outside it and must keep their 0, which shows that the erase stays within the
    // rectangle.
    EXPECT_EQ(pixels[5], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[15], 0u);
    ASSERT_TRUE(OEMSendPage(dc.Surface()));
    EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
    // The plug-in PDEV is asked again, because the pointer fetched after StartDoc no longer refers
    // to a live object.
    EXPECT_EQ(dc.Plugin()->GetDocumentInfo(), nullptr);
}

} // namespace
