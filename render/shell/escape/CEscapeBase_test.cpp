// The UI plug-in's tag escapes as the rendering plug-in answers them: packets built byte by byte
// as the UI plug-in sends them, on a plug-in PDEV of the sample printer's DEVMODE.
#include "render/shell/escape/CEscapeBase.h"

#include "render/engine/escape/XLEscape.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/escape/CCaptureFile.h"
#include "render/shell/escape/escape_tags.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"
#include "render/testhelpers/render_data_block.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/system_probes.h"
#include "framework/jobheader/CJobInfoFileName.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using plvrendertest::CRenderDataBlock;

Bytes Longs(std::initializer_list<LONG> values)
{
    Bytes b(values.size() * 4);
    size_t at = 0;
    for (LONG v : values) {
        std::memcpy(b.data() + at, &v, 4);
        at += 4;
    }
    return b;
}

LONG FirstLong(const Bytes& b)
{
    LONG v = 0;
    std::memcpy(&v, b.data(), 4);
    return v;
}

// A plug-in PDEV behind a surface, with a DEVMODE of the sample's layout (public part, a core
// part whose size word says 16, the plug-in's part of `partSize` bytes) and no renderer.
struct CSurface
{
    COemPDEVUni pdev;
    DEVOBJ device{};
    SURFOBJ surface{};
    Bytes devmode;

    explicit CSurface(WORD extraBeyondCore = 0, DWORD partSize = 64)
    {
        const WORD core = 16;
        devmode.assign(sizeof(DEVMODEW) + core + partSize + extraBeyondCore, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = static_cast<WORD>(core + partSize + extraBeyondCore);
        std::memcpy(devmode.data() + sizeof(DEVMODEW) + 8, &core, 2);
        BYTE* part = devmode.data() + sizeof(DEVMODEW) + core;
        std::memcpy(part, &partSize, 4);
        for (DWORD i = 4; i < partSize; ++i) part[i] = static_cast<BYTE>(i);
        device.dwSize = sizeof device;
        device.pdevOEM = &pdev;
        device.pPublicDM = dm;
        device.pOEMDM = part;
        surface.dhpdev = &device;
        surface.iType = STYPE_DEVICE;
    }
    LONG Send(DWORD tag, const Bytes& in, Bytes* out = nullptr)
    {
        return CEscapeBase().Dispatch(&surface, tag, ULONG(in.size()), in.empty() ? nullptr : in.data(),
                                      out ? ULONG(out->size()) : 0, out && !out->empty() ? out->data() : nullptr);
    }
};

TEST(CEscapeBaseTest, AnswersOnlyItsTagsAndOnlyOnAPlugInSurface)
{
    CSurface s;
    struct Row
    {
        const char* name;
        ULONG escape;
        Bytes input;
        LONG answer;
    } rows[] = {
        {"support of 'VKBj'", kXLEscQuerySupport, Longs({LONG(PESC_SEND_DATA)}), 1},
        {"support of 'VKBl'", kXLEscQuerySupport, Longs({LONG(PESC_START_JOB)}), 1},
        {"support of 'VKBm'", kXLEscQuerySupport, Longs({LONG(PESC_QUERY_JOB)}), 1},
        {"support of 'VKBn'", kXLEscQuerySupport, Longs({LONG(PESC_OPEN_CAPTURE)}), 1},
        {"support of 'ZQPV'", kXLEscQuerySupport, Longs({LONG(PESC_VENDOR_DATA)}), 1},
        {"support of 'VKBo'", kXLEscQuerySupport, Longs({LONG(PESC_SEND_CHUNK)}), 0},
        {"support of a numbered escape", kXLEscQuerySupport, Longs({17}), 0},
        {"support without input", kXLEscQuerySupport, {}, 0},
        {"support with three bytes", kXLEscQuerySupport, {0x6A, 0x42, 0x4B}, 0},
        {"a chunk", PESC_SEND_CHUNK, Bytes(65548, 0), 0},
        {"a numbered escape", kXLEscSetCopyCount, Longs({2}), 0},
        {"vendor data of another data tag", PESC_VENDOR_DATA, Longs({0x12345678, 1, 2}), 1},
        {"vendor data too short for its tag", PESC_VENDOR_DATA, {1, 2}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(s.Send(row.escape, row.input), row.answer);
    }
    // No surface, or a surface without a plug-in PDEV, is no one's: the renderer's turn.
    const Bytes start = Longs({1, 0});
    EXPECT_EQ(CEscapeBase().Dispatch(nullptr, PESC_START_JOB, 8, start.data(), 0, nullptr), 0);
    SURFOBJ bare{};
    EXPECT_EQ(CEscapeBase().Dispatch(&bare, PESC_START_JOB, 8, start.data(), 0, nullptr), 0);
    DEVOBJ empty{};
    bare.dhpdev = &empty;
    EXPECT_EQ(CEscapeBase().Dispatch(&bare, PESC_START_JOB, 8, start.data(), 0, nullptr), 0);
    EXPECT_EQ(s.pdev.m_jobState, kJobStateNone);
}

// The job announced, and the two state queries by which the UI plug-in learns which road the
// job takes.
TEST(CEscapeBaseTest, AnnouncesTheJobAndAnswersItsState)
{
    CSurface s;
    struct Start
    {
        const char* name;
        Bytes input;
    } refused[] = {
        {"first value 0", Longs({0, 0})},
        {"first value 2", Longs({2, 0})},
        {"seven bytes", Bytes{1, 0, 0, 0, 0, 0, 0}},
        {"no input", {}},
    };
    for (const Start& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(s.Send(PESC_START_JOB, row.input), -1);
        EXPECT_EQ(s.pdev.m_jobState, kJobStateNone);
    }
    auto query = [&](LONG code, size_t outputSize, LONG* first) {
        Bytes out(outputSize, 0xEE);
        const LONG answer = s.Send(PESC_QUERY_JOB, Longs({code, 0}), &out);
        *first = out.size() >= 4 ? FirstLong(out) : 0;
        return answer;
    };
    LONG first = 0;
    EXPECT_EQ(query(kQueryJobAnnounced, 8, &first), 8);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(query(kQueryJobStarted, 8, &first), 8);
    EXPECT_EQ(first, 0);
    // Longer starts are taken; the state is announced.
    EXPECT_EQ(s.Send(PESC_START_JOB, Longs({1, 0, 99})), 1);
    EXPECT_EQ(s.pdev.m_jobState, kJobStateAnnounced);
    EXPECT_EQ(query(kQueryJobAnnounced, 8, &first), 8);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(query(kQueryJobStarted, 8, &first), 8);
    EXPECT_EQ(first, 0);
    for (LONG state : {kJobStateStartedAnnounced, kJobStateStartedAlone}) {
        s.pdev.m_jobState = state;
        EXPECT_EQ(query(kQueryJobAnnounced, 8, &first), 8);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(query(kQueryJobStarted, 8, &first), 8);
        EXPECT_EQ(first, 1);
    }
    struct Bad
    {
        const char* name;
        Bytes input;
        size_t outputSize;
    } bad[] = {
        {"query 2 into 16 bytes", Longs({2, 0}), 16},
        {"query 2 into 4 bytes", Longs({2, 0}), 4},
        {"query 6 without output", Longs({6, 0}), 0},
        {"a query of 12 bytes", Longs({2, 0, 0}), 8},
        {"a query of 4 bytes", Longs({2}), 8},
        {"no query", {}, 8},
        {"query 1", Longs({1, 0}), 8},
        {"query 7", Longs({7, 0}), 8},
        {"the settings list without document information", Longs({5, 0}), 64},
    };
    for (const Bad& row : bad) {
        SCOPED_TRACE(row.name);
        Bytes out(row.outputSize, 0);
        EXPECT_EQ(s.Send(PESC_QUERY_JOB, row.input, &out), -1);
    }
}

// The renderer's DEVMODE image: the public part up to the plug-in's part, then the plug-in's
// part as long as its own first value says; the PDEV's copy of the part when it has one.
TEST(CEscapeBaseTest, DevmodeImageOfEitherLayout)
{
    auto image = [](CSurface& s, LONG query, size_t outputSize, Bytes* out) {
        out->assign(outputSize, 0xEE);
        return s.Send(PESC_QUERY_JOB, Longs({query, 0}), out);
    };
    {
        CSurface s;
        const size_t head = sizeof(DEVMODEW) + 16, total = head + 64;
        Bytes out;
        EXPECT_EQ(image(s, kQueryDevmodeUnidrv, 0, &out), LONG(total));
        EXPECT_EQ(image(s, kQueryDevmodeUnidrv, total - 1, &out), LONG(total));
        EXPECT_EQ(out, Bytes(total - 1, 0xEE)) << "written into an output too small";
        EXPECT_EQ(image(s, kQueryDevmodeUnidrv, total + 8, &out), LONG(total));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + total, s.devmode.begin()));
        EXPECT_EQ(out[total], 0xEE);
        // The Unidrv layout read as PostScript: the driver extra (80) is below 117, so the
        // image is the public part and the part straight after it.
        EXPECT_EQ(image(s, kQueryDevmodePostScript, 4096, &out), LONG(sizeof(DEVMODEW) + 64));
    }
    {
        // The PostScript layout: the offset at dmSize + 114 needs a driver extra of 117.
        CSurface s(60, 64);
        auto* dm = reinterpret_cast<DEVMODEW*>(s.devmode.data());
        const WORD k = 120;
        std::memcpy(s.devmode.data() + sizeof(DEVMODEW) + 114, &k, 2);
        BYTE* part = s.devmode.data() + sizeof(DEVMODEW) + k;
        const DWORD partSize = 20;
        std::memcpy(part, &partSize, 4);
        s.device.pOEMDM = part;
        Bytes out;
        EXPECT_EQ(dm->dmDriverExtra, 140);
        EXPECT_EQ(image(s, kQueryDevmodePostScript, 4096, &out), LONG(sizeof(DEVMODEW) + 120 + 20));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + sizeof(DEVMODEW) + 140, s.devmode.begin()));
        dm->dmDriverExtra = 116;
        EXPECT_EQ(image(s, kQueryDevmodePostScript, 0, &out), -1) << "k 0: the part is not where pOEMDM is";
    }
    struct Row
    {
        const char* name;
        std::function<void(CSurface&)> spoil;
    } rows[] = {
        {"an offset beyond the driver extra",
         [](CSurface& s) { const WORD k = 200; std::memcpy(s.devmode.data() + sizeof(DEVMODEW) + 8, &k, 2); }},
        {"a part longer than what remains",
         [](CSurface& s) { const DWORD n = 65; std::memcpy(static_cast<BYTE*>(s.device.pOEMDM), &n, 4); }},
        {"a part of length 0",
         [](CSurface& s) { const DWORD n = 0; std::memcpy(static_cast<BYTE*>(s.device.pOEMDM), &n, 4); }},
        {"a core part outside the DEVMODE", [](CSurface& s) { s.device.pOEMDM = s.devmode.data(); }},
        {"no public DEVMODE", [](CSurface& s) { s.device.pPublicDM = nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSurface s;
        row.spoil(s);
        Bytes out;
        EXPECT_EQ(image(s, kQueryDevmodeUnidrv, 4096, &out), -1);
        EXPECT_EQ(out, Bytes(4096, 0xEE));
    }
}

class EscapeJobTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // The temporary folder both plug-ins use, as a host path.
    static std::string TempFolder()
    {
        std::u16string folder;
        EXPECT_TRUE(Zqpf::ExpandEnvironmentFolder(folder));
        return PlvMapPath(folder);
    }
    static std::u16string TempPath(const std::u16string& name)
    {
        std::u16string folder;
        EXPECT_TRUE(Zqpf::ExpandEnvironmentFolder(folder));
        return folder + name;
    }
    static size_t FilesInTemp()
    {
        std::error_code ignored;
        size_t count = 0;
        for (auto it = std::filesystem::directory_iterator(TempFolder(), ignored);
             it != std::filesystem::directory_iterator(); ++it)
            ++count;
        return count;
    }

    plvtest::CSampleDdm m_sample;
};

LONG Escape(SURFOBJ* surface, DWORD tag, const Bytes& in, Bytes* out = nullptr)
{
    return OEMEscape(surface, tag, ULONG(in.size()), in.empty() ? nullptr : const_cast<BYTE*>(in.data()),
                     out ? ULONG(out->size()) : 0, out && !out->empty() ? out->data() : nullptr);
}

// The render data before the document and during it; the settings list it brings is the answer
// of query 5; a status record goes on to the renderer's status escape, whose refusal fails the
// block; a chunk is neither the tag escapes' nor the renderer's.
TEST_F(EscapeJobTest, RenderDataReachesTheDocument)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    Bytes chunkSupport = Longs({LONG(PESC_SEND_CHUNK)});
    EXPECT_EQ(Escape(dc.Surface(), kXLEscQuerySupport, chunkSupport), 0);
    EXPECT_EQ(Escape(dc.Surface(), PESC_SEND_CHUNK, Bytes(65548, 0)), 0);

    const Bytes block = CRenderDataBlock().AddSettings({{"MailboxTray", "Tray3"}}).Bytes();
    EXPECT_EQ(Escape(dc.Surface(), PESC_SEND_DATA, block), 1) << "before StartDoc: nothing to keep";

    EXPECT_EQ(Escape(dc.Surface(), PESC_START_JOB, Longs({1, 0})), 1);
    plvrendertest::CSpoolJob job(m_sample.Printer(), "escapes.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Escapes", job.Id()));
    EXPECT_EQ(dc.Plugin()->m_jobState, kJobStateStartedAnnounced);
    Bytes state(8);
    EXPECT_EQ(Escape(dc.Surface(), PESC_QUERY_JOB, Longs({kQueryJobAnnounced, 0}), &state), 8);
    EXPECT_EQ(FirstLong(state), 0) << "the renderer of this device context holds the job itself";

    Bytes list(4);
    EXPECT_EQ(Escape(dc.Surface(), PESC_QUERY_JOB, Longs({kQuerySettingsList, 0}), &list), 0);
    EXPECT_EQ(Escape(dc.Surface(), PESC_SEND_DATA, block), 1);
    const Bytes expected = {'M', 'a', 'i', 'l', 'b', 'o', 'x', 'T', 'r', 'a', 'y', 0, 'T', 'r', 'a', 'y', '3', 0, 0};
    EXPECT_EQ(Escape(dc.Surface(), PESC_QUERY_JOB, Longs({kQuerySettingsList, 0}), &list), LONG(expected.size()));
    EXPECT_EQ(list, Bytes(4, 0)) << "written into an output too small";
    list.assign(expected.size(), 0);
    EXPECT_EQ(Escape(dc.Surface(), PESC_QUERY_JOB, Longs({kQuerySettingsList, 0}), &list), LONG(expected.size()));
    EXPECT_EQ(list, expected);

    // A block of version 0xFFFF is refused whole.
    Bytes broken = block;
    broken[8] = 0xFF, broken[9] = 0xFF, broken[10] = 0, broken[11] = 0;
    EXPECT_EQ(Escape(dc.Surface(), PESC_SEND_DATA, broken), -1);
    // A status record the renderer's status escape refuses (it takes exactly 12 bytes).
    EXPECT_EQ(Escape(dc.Surface(), PESC_SEND_DATA, CRenderDataBlock().Add(8200, {1, 2, 3}).Bytes()), -1);
    // The status the renderer answers, handed back as the UI plug-in does.
    Bytes status(12);
    ASSERT_EQ(Escape(dc.Surface(), kXLKvlGetPescStatus, {}, &status), 1);
    EXPECT_EQ(Escape(dc.Surface(), PESC_SEND_DATA, CRenderDataBlock().Add(8200, status).Bytes()), 1);

    // Vendor data: the record of the data tag is loaded into the document's record.
    Zqpf::CJobInfo record;
    ASSERT_TRUE(record.SetItemString(Zqpf::CJobInfo::UserName, "vendor-user"));
    Bytes vendor = Longs({LONG(PESC_VENDOR_DATA_TAG)});
    Bytes serialised(record.GetSerializedSize());
    serialised.resize(record.Serialize(serialised.data(), serialised.size()));
    vendor.insert(vendor.end(), serialised.begin(), serialised.end());
    EXPECT_EQ(Escape(dc.Surface(), PESC_VENDOR_DATA, vendor), 1);
    EXPECT_EQ(dc.Plugin()->GetDocumentInfo()->m_jobInfo.GetItemString(Zqpf::CJobInfo::UserName), "vendor-user");
    EXPECT_TRUE(OEMEndDoc(dc.Surface(), ED_ABORTDOC));
}

// The capture file is taken only under a job-information file's name, made only where nothing
// is, its owner's only, and kept only once its block arrived whole.
TEST_F(EscapeJobTest, CaptureFileOnlyUnderAJobInformationName)
{
    const std::u16string good(166, u'C');
    auto name = [](const std::u16string& text, bool terminated = true) {
        Bytes b;
        for (char16_t c : text) {
            b.push_back(static_cast<BYTE>(c));
            b.push_back(static_cast<BYTE>(c >> 8));
        }
        if (terminated) b.insert(b.end(), {0, 0});
        return b;
    };
    CSurface s;
    const size_t before = FilesInTemp();
    EXPECT_EQ(s.Send(PESC_OPEN_CAPTURE, name(good + u".fif")), 1) << "not a job the UI plug-in made";
    EXPECT_EQ(s.pdev.m_captureFile, nullptr);
    s.pdev.m_createdJob = 1;
    struct Row
    {
        const char* name;
        Bytes input;
    } hostile[] = {
        {"a folder above", name(u"..\\" + good.substr(3) + u".fif")},
        {"a drive", name(u"C:\\" + good.substr(3) + u".fif")},
        {"165 digits", name(good.substr(1) + u".fif")},
        {"lower-case digits", name(std::u16string(166, u'c') + u".fif")},
        {"no zero inside the input", name(good + u".fif", false)},
        {"an odd byte after the name", [&] { Bytes b = name(good + u".fif", false); b.push_back(0); return b; }()},
        {"an empty name", name(u"")},
        {"no input", {}},
    };
    for (const Row& row : hostile) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(s.Send(PESC_OPEN_CAPTURE, row.input), -1);
        EXPECT_EQ(s.pdev.m_captureFile, nullptr);
    }
    EXPECT_EQ(FilesInTemp(), before);

    const std::string path = PlvMapPath(TempPath(good + u".fif"));
    ASSERT_EQ(s.Send(PESC_OPEN_CAPTURE, name(good + u".fif")), 1);
    ASSERT_NE(s.pdev.m_captureFile, nullptr);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const Bytes block = CRenderDataBlock().AddSettings({{"A", "B"}}).Bytes();
    EXPECT_EQ(s.Send(PESC_SEND_DATA, {}), -1) << "an empty block";
    EXPECT_EQ(s.Send(PESC_SEND_DATA, block), 1);
    EXPECT_EQ(s.pdev.m_captureFile, nullptr);
    EXPECT_EQ(plvrendertest::ReadFileBytes(path), block);
    // The next capture under that name: the file there is neither written over nor taken.
    EXPECT_EQ(s.Send(PESC_OPEN_CAPTURE, name(good + u".fif")), -1);
    EXPECT_EQ(plvrendertest::ReadFileBytes(path), block);
    // Nor is a link planted under another name followed.
    const std::u16string linked(166, u'D');
    const std::string target = PlvMapPath(TempPath(u"target.bin"));
    ASSERT_EQ(::symlink(target.c_str(), PlvMapPath(TempPath(linked + u".fif")).c_str()), 0);
    EXPECT_EQ(s.Send(PESC_OPEN_CAPTURE, name(linked + u".fif")), -1);
    EXPECT_NE(::access(target.c_str(), F_OK), 0);

    // A capture whose block never came goes at the next capture and with the PDEV.
    const std::u16string first(166, u'E'), second(166, u'F');
    ASSERT_EQ(s.Send(PESC_OPEN_CAPTURE, name(first + u".fif")), 1);
    ASSERT_EQ(s.Send(PESC_OPEN_CAPTURE, name(second + u".fif")), 1);
    EXPECT_NE(::access(PlvMapPath(TempPath(first + u".fif")).c_str(), F_OK), 0);
    {
        CSurface other;
        other.pdev.m_createdJob = 1;
        other.pdev.m_captureFile = std::move(s.pdev.m_captureFile);
    }
    EXPECT_NE(::access(PlvMapPath(TempPath(second + u".fif")).c_str(), F_OK), 0);
}

} // namespace
