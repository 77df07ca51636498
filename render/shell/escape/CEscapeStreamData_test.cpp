// The job-information file as the renderer reads it at StartDoc: only a file the user's own
// process made for the job (a regular file of one name, the user's, written by no one else,
// within the size of a render data block) is read, and it goes once read; anything planted in
// its place is neither read nor deleted.
#include "render/shell/escape/CEscapeStreamData.h"

#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"
#include "render/testhelpers/render_data_block.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/CSpoolJobInfo.h"
#include "framework/foundation/system_probes.h"
#include "framework/jobheader/CJobInfoFileName.h"

#include "platform/handles.h"
#include "platform/owner_file.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

std::u16string TempFolder()
{
    std::u16string folder;
    EXPECT_TRUE(Zqpf::ExpandEnvironmentFolder(folder));
    return folder;
}

// Writes the file as the UI plug-in writes it: made exclusively, for its owner only.
bool WriteAsThePlugInDoes(const std::u16string& path, const Bytes& bytes)
{
    HANDLE file = PlvCreateOwnerFileW(path.c_str());
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

Bytes BlockFor(const std::string& user)
{
    Zqpf::CJobInfo record;
    EXPECT_TRUE(record.SetItemString(Zqpf::CJobInfo::UserName, user));
    return plvrendertest::CRenderDataBlock().AddJobInfo(record).Bytes();
}

TEST(CEscapeStreamDataTest, PlantedFilesAreNeitherReadNorDeleted)
{
    const std::u16string folder = TempFolder();
    const Bytes block = BlockFor("planted");
    const std::u16string good = folder + u"good.fif";
    const std::string goodHost = PlvMapPath(good);
    struct Row
    {
        const char* name;
        std::function<void(const std::string& host)> plant;
    } rows[] = {
        {"a link to the user's own file",
         [&](const std::string& host) { ASSERT_EQ(::symlink(goodHost.c_str(), host.c_str()), 0); }},
        {"a file others may write",
         [&](const std::string& host) {
             plvtest::WriteHostFile(host, std::string(block.begin(), block.end()));
             ASSERT_EQ(::chmod(host.c_str(), 0666), 0);
         }},
        {"a file of a second name",
         [&](const std::string& host) { ASSERT_EQ(::link(goodHost.c_str(), host.c_str()), 0); }},
        {"a file larger than a render data block",
         [&](const std::string& host) {
             plvtest::WriteHostFile(host, std::string(block.begin(), block.end()));
             ASSERT_EQ(::chmod(host.c_str(), 0600), 0);
             ASSERT_EQ(::truncate(host.c_str(), off_t(Zqpf::kJobInfoFileLargest + 1)), 0);
         }},
        {"a folder", [&](const std::string& host) { ASSERT_EQ(::mkdir(host.c_str(), 0700), 0); }},
        {"a FIFO", [&](const std::string& host) { ASSERT_EQ(::mkfifo(host.c_str(), 0600), 0); }},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WriteAsThePlugInDoes(good, block));
        const std::u16string path = folder + u"planted" + std::u16string(1, char16_t(u'0' + n++)) + u".fif";
        const std::string host = PlvMapPath(path);
        row.plant(host);
        DocumentInfoBase info;
        EXPECT_EQ(CEscapeStreamData().LoadJobDataFile(nullptr, &info, path, nullptr), -1);
        EXPECT_FALSE(info.m_jobInfoReceived);
        struct stat st;
        EXPECT_EQ(::lstat(host.c_str(), &st), 0) << "deleted";
        EXPECT_EQ(plvrendertest::ReadFileBytes(goodHost), block) << "the file a link or name led to changed";
        ASSERT_EQ(::unlink(goodHost.c_str()), 0);
    }
    // Nothing there: no data, and no failure.
    DocumentInfoBase info;
    EXPECT_EQ(CEscapeStreamData().LoadJobDataFile(nullptr, &info, folder + u"missing.fif", nullptr), 0);
    // The plug-in's own file: read, taken and deleted.
    ASSERT_TRUE(WriteAsThePlugInDoes(good, block));
    EXPECT_EQ(CEscapeStreamData().LoadJobDataFile(nullptr, &info, good, nullptr), LONG(block.size()));
    EXPECT_TRUE(info.m_jobInfoReceived);
    EXPECT_EQ(info.m_jobInfo.GetItemString(Zqpf::CJobInfo::UserName), "planted");
    EXPECT_NE(::access(goodHost.c_str(), F_OK), 0);
    // A file the parser refuses is still the job's own: it goes as well.
    ASSERT_TRUE(WriteAsThePlugInDoes(good, Bytes{1, 2, 3}));
    EXPECT_EQ(CEscapeStreamData().LoadJobDataFile(nullptr, &info, good, nullptr), 3);
    EXPECT_NE(::access(goodHost.c_str(), F_OK), 0);
}

class StreamDataStartDocTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // The job's file under the name the spooler's record of the job gives.
    std::u16string JobFile(DWORD jobId)
    {
        Zqpf::CSpoolJobInfo job(m_sample.Printer(), jobId, 1);
        EXPECT_TRUE(job.Update());
        Zqpf::CJobInfoFileName name;
        std::u16string file;
        EXPECT_EQ(name.SetJobInfo(*job.GetInfo1()), 0);
        EXPECT_EQ(name.GetFileName(&file), S_OK);
        return TempFolder() + file;
    }

    plvtest::CSampleDdm m_sample;
};

// At StartDoc a job that was not announced to this renderer takes its render data from its
// file; an announced one, and a job the UI plug-in made itself, leave the file alone.
TEST_F(StreamDataStartDocTest, TheJobsFileIsReadOnlyOnTheSpooledRoad)
{
    struct Row
    {
        const char* name;
        bool announced;
        bool created;
        bool read;
    } rows[] = {
        {"not announced", false, false, true},
        {"announced", true, false, false},
        {"a job the UI plug-in made", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_sample.Manager().SetOptionInt("DocEventCreateJobType", row.created ? 1 : 0);
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(dc.Context(), nullptr);
        plvrendertest::CSpoolJob job(m_sample.Printer(), "stream.prn");
        const std::u16string path = JobFile(job.Id());
        ASSERT_TRUE(WriteAsThePlugInDoes(path, BlockFor("from-file")));
        if (row.announced) dc.Plugin()->m_jobState = kJobStateAnnounced;
        ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Stream", job.Id()));
        DocumentInfoUni* info = dc.Plugin()->GetDocumentInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_jobInfoReceived, row.read);
        EXPECT_EQ(info->m_jobInfo.GetItemString(Zqpf::CJobInfo::UserName) == "from-file", row.read);
        EXPECT_EQ(::access(PlvMapPath(path).c_str(), F_OK) == 0, !row.read);
        ::unlink(PlvMapPath(path).c_str());
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), ED_ABORTDOC));
    }
}

} // namespace
