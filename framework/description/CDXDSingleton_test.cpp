/*
 * Runs the singleton against printers installed from real files and checks what it loads, what it
 * caches and when it loads again. A parse is told from a cache hit by a counter in the
 * pre-configuration seam, which LoadDescription reaches only when no cache matched. NewProcess
 * stands for a process restart: it drops the singleton and its description while the files on disk
 * stay, so a cache written before it can be found after it. Many checks compare the stamp of the
 * description, the stamp stored in the cache file and the stamp computed from the files as they
 * are at that moment.
 */
#include "framework/description/CDXDSingleton.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/description/CResourceHandler.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CDxdFileInfo.h"

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/reset.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using plvtest::CPrinterHandle;
using Zqpf::CDXDAccess;
using Zqpf::CDxdFileInfo;
using Zqpf::CDxdImage;
using Zqpf::CDXDSingleton;
using EKind = CDxdImage::EKind;

constexpr const char16_t* kSample = u"PLV Aurora C4530 MFP";
const std::u16string kInstalled = plvtest::kInstalledDriverFolder;

// The platform calls take Windows paths, while std::filesystem needs the path on the host.
std::string HostPath(const std::u16string& windowsPath)
{
    return PlvMapPath(windowsPath);
}

std::string TopLevel(const Zqpf::CDeviceDescription_PlugIn* description, const std::string& keyword)
{
    std::string value;
    CDXDAccess(description).GetValue(nullptr, keyword, 0, value);
    return value;
}

// A null parent means the top level, so a feature nested in another block is not found.
bool HasFeature(const Zqpf::CDeviceDescription_PlugIn* description, const std::string& feature)
{
    Zqpf::CDxdEntryHandle entry;
    return CDXDAccess(description).FindEntryByValue(nullptr, "*Feature:", feature, entry);
}

// Each test starts as a fresh process on a machine with the sample printer installed. The
// pre-configuration seam counts how often the process parsed the description (a cache hit does
// not ask for the pre-configuration).
class DXDSingletonTest : public ::testing::Test
{
protected:
    // The seam must be in place before the first Get, or the first load would go uncounted.
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        ASSERT_TRUE(OpenPrinterW(kSample, m_printer.out(), nullptr));
        m_parses = 0;
        CountParses();
    }

    void CountParses()
    {
        // The empty text keeps the driver's own presets out of the description, so the tests see
        // just what the description files hold.
        Zqpf::CPreConfigInfo::SetConstraintTextSourceForTest([this](HANDLE, const std::u16string&) {
            ++m_parses;
            return std::string();
        });
    }

    // As a new process: every process-wide state is dropped (the seam too, set again), and
    // with it every printer handle; the sample printer is opened again.
    void NewProcess()
    {
        // Destroys the singleton, so a description pointer taken earlier is dangling afterwards
        // and must be fetched again. The stored handle went with the reset too, hence it is set to
        // null before the printer is opened anew.
        PlvResetProcessState();
        *m_printer.out() = nullptr;
        ASSERT_TRUE(OpenPrinterW(kSample, m_printer.out(), nullptr));
        // From here the counter speaks for the new process alone.
        m_parses = 0;
        CountParses();
    }

    std::u16string CachePath(INT32 place) const
    {
        // Asked afresh at each call, so the path follows the handle that NewProcess has opened.
        return CDxdFileInfo(m_printer.get()).GetCacheFilePath(place);
    }

    // The stamp of the files as they are now, the sample driver's configuration file with them.
    DWORD CurrentStamp() const
    {
        // Neither GetInstance nor ComputeStamp loads a description, so this can be called at any
        // point of a test without adding a parse.
        const CDxdFileInfo files(m_printer.get());
        return CDXDSingleton::GetInstance()->ComputeStamp(
            files, Zqpf::GetDependentFileByExt(m_printer.get(), u".cfg"));
    }

    static DWORD StoredStamp(const std::u16string& path)
    {
        // A path that does not load as a cache image, for instance a missing file, gives 0.
        CDxdImage image(path.c_str(), EKind::Cache);
        return image.IsEmpty() ? 0 : image.GetStamp();
    }

    CPrinterHandle m_printer;
    // Atomic because in the concurrent test the seam runs on whichever thread gets to load.
    std::atomic<int> m_parses{0};
};

// With no cache yet, the first request parses and writes place 0; WriteCache returns at the first
// place that succeeds, so place 1 stays empty.
TEST_F(DXDSingletonTest, ParsesTheTextFilesOnceAndWritesTheCache)
{
    Zqpf::CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(m_printer.get());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(m_parses, 1);
    EXPECT_EQ(TopLevel(description, "*ModelName:"), "PLV Aurora C4530 MFP");
    EXPECT_TRUE(HasFeature(description, "PaperSize")) << "from the included AURPAPER.dxh";
    EXPECT_TRUE(HasFeature(description, "StapleInMenu")) << "from the included AURFIN.dxh";
    EXPECT_EQ(description->GetDescriptionFolder(), kInstalled);
    EXPECT_EQ(description->GetStamp(), CurrentStamp());
    EXPECT_EQ(CachePath(0), kInstalled + u"PLV Aurora C4530 MFP.dxdc");
    EXPECT_EQ(StoredStamp(CachePath(0)), CurrentStamp());
    EXPECT_FALSE(std::filesystem::exists(HostPath(CachePath(1)))) << "the description folder took it";

    // The description's folder serves its resource libraries.
    Zqpf::CResourceHandler resources(description->GetDescriptionFolder());
    std::u16string text;
    ASSERT_TRUE(resources.GetString(description, 1100, text));
    EXPECT_EQ(text, u"Paper Size");

    // The second request finds the description stored and returns the same pointer without
    // touching the files.
    EXPECT_EQ(CDXDSingleton::GetInstance()->Get(m_printer.get()), description);
    EXPECT_EQ(m_parses, 1);
}

TEST_F(DXDSingletonTest, NextProcessTakesTheCacheAndParsesNothing)
{
    (void)CDXDSingleton::GetInstance()->Get(m_printer.get());
    ASSERT_EQ(m_parses, 1);

    // The cache of the next process holds another description with the current stamp: that
    // one is what the process uses, so the cache is what is read.
    const auto other = plvtest::DescriptionFromText(
        "*ModelName: \"From the cache\"\n*Feature: Cached\n{\n}\n", u"C:\\x\\cache.dxd");
    // The stamp is all that ties a cache to the description files. The content is not compared
    // with them, so a foreign image with the right stamp is accepted.
    ASSERT_TRUE(other->GetImage().Write(CachePath(0).c_str(), EKind::Cache, CurrentStamp()));
    NewProcess();
    Zqpf::CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(m_printer.get());
    EXPECT_EQ(m_parses, 0);
    EXPECT_EQ(TopLevel(description, "*ModelName:"), "From the cache");
    EXPECT_TRUE(HasFeature(description, "Cached"));
    // The folder and the stamp are set after the image is loaded, from the printer's files, so the
    // C:\x path that the other description was built with does not show.
    EXPECT_EQ(description->GetDescriptionFolder(), kInstalled) << "the folder of the first description file";
    EXPECT_EQ(description->GetStamp(), CurrentStamp());

    // A cache with another stamp, or damaged, is not used; it is rebuilt.
    struct Row
    {
        const char* name;
        bool damage;
    };
    // Each turn leaves a good cache behind, which the next turn overwrites with its own unusable
    // one.
    for (const Row& row : {Row{"stale stamp", false}, Row{"cut by a byte", true}}) {
        SCOPED_TRACE(row.name);
        // One more than the current stamp differs from it even if the DWORD wraps round to 0.
        ASSERT_TRUE(other->GetImage().Write(CachePath(0).c_str(), EKind::Cache, CurrentStamp() + 1));
        if (row.damage) {
            // Written again with the right stamp, so that the missing byte and not a stale stamp
            // is the reason for the rebuild.
            ASSERT_TRUE(other->GetImage().Write(CachePath(0).c_str(), EKind::Cache, CurrentStamp()));
            std::filesystem::resize_file(HostPath(CachePath(0)),
                                         std::filesystem::file_size(HostPath(CachePath(0))) - 1);
        }
        NewProcess();
        description = CDXDSingleton::GetInstance()->Get(m_printer.get());
        EXPECT_EQ(m_parses, 1);
        EXPECT_EQ(TopLevel(description, "*ModelName:"), "PLV Aurora C4530 MFP");
        EXPECT_EQ(StoredStamp(CachePath(0)), CurrentStamp());
    }
}

TEST_F(DXDSingletonTest, CompiledDescriptionFileIsRead)
{
    // A driver whose only description file is the sample model compiled to a ".dxdb" image.
    const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/compiled");
    {
        // Parsing the main file pulls in its includes, so the image written next holds the whole
        // model.
        const Zqpf::CDxdTree tree(PlvWindowsPath(folder + "/AURC4530.dxd").c_str());
        ASSERT_TRUE(
            CDxdImage(tree).Write(PlvWindowsPath(folder + "/AURC4530.dxdb").c_str(), EKind::Description, 0));
    }
    // Only the image and the resource library are installed. PaperSize, which the text model takes
    // from an include, must therefore come out of the image itself.
    ASSERT_TRUE(plvtest::InstallPrinterFromFolder(u"PLV Compiled", u"PLV Compiled", folder,
                                                  {u"AURC4530.dxdb", u"AURSTR.DLL"}));
    CPrinterHandle printer;
    ASSERT_TRUE(OpenPrinterW(u"PLV Compiled", printer.out(), nullptr));
    Zqpf::CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(printer.get());
    // A compiled description file is still a source and not a cache: it is loaded through the tree
    // and the pre-configuration is asked for, so it counts as one parse.
    EXPECT_EQ(m_parses, 1);
    EXPECT_EQ(TopLevel(description, "*ModelName:"), "PLV Aurora C4530 MFP");
    EXPECT_TRUE(HasFeature(description, "PaperSize"));
    EXPECT_TRUE(std::filesystem::exists(HostPath(kInstalled + u"PLV Compiled.dxdc")));
    Zqpf::CResourceHandler resources(description->GetDescriptionFolder());
    std::u16string text;
    ASSERT_TRUE(resources.GetString(description, 1102, text));
    EXPECT_EQ(text, u"A4 (210 x 297 mm)");
}

TEST_F(DXDSingletonTest, ChangedDescriptionFileRebuildsTheCache)
{
    // Changes the content and the size together, and the added feature shows afterwards whether
    // the new text was read.
    auto append = [](const std::string& path) {
        plvtest::WriteHostFile(path, plvtest::ReadHostFile(path) + "*Feature: Added\r\n{\r\n}\r\n");
    };
    struct Row
    {
        const char* name;
        const char16_t* file;
        std::function<void(const std::string& path)> change;
        bool added; // the change adds the feature "Added"
    };
    const Row rows[] = {
        {"size changed", u"AURC4530.dxd", append, true},
        {"time changed", u"AURC4530.dxd",
         [](const std::string& path) {
             // The time is moved back, with the size unchanged: an older file must change the
             // stamp just as a newer one does.
             std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                                        std::chrono::hours(30));
         },
         false},
        // An installation replaces only the files that changed: an include alone can change.
        {"an included file changed", u"AURPJL.dxh", append, true},
    };
    // The rows build on each other, as the installed files are not restored between them.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = HostPath(kInstalled + row.file);
        NewProcess();
        (void)CDXDSingleton::GetInstance()->Get(m_printer.get());
        // The stamp before the change, taken from a cache known to be current, so that a rebuild
        // below can only come from the change.
        const DWORD before = StoredStamp(CachePath(0));
        ASSERT_EQ(before, CurrentStamp());
        const std::uintmax_t size = std::filesystem::file_size(path);
        row.change(path);
        // Checks that the change did what its row says: the size differs exactly when a feature
        // was appended.
        EXPECT_EQ(std::filesystem::file_size(path) != size, row.added);
        NewProcess();
        Zqpf::CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(m_printer.get());
        EXPECT_EQ(m_parses, 1) << "rebuilt";
        EXPECT_NE(CurrentStamp(), before);
        EXPECT_EQ(StoredStamp(CachePath(0)), CurrentStamp());
        EXPECT_EQ(description->GetStamp(), CurrentStamp());
        // This holds for the time row as well, because the first row has already put the feature
        // into the same file.
        EXPECT_TRUE(HasFeature(description, "Added"));
    }
}

TEST_F(DXDSingletonTest, AddedConfigurationFileChangesTheStamp)
{
    const DWORD without = CDXDSingleton::GetInstance()->Get(m_printer.get())->GetStamp();
    const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/with-cfg");
    plvtest::WriteHostFile(folder + "/AURC4530.cfg", "[DEFAULT]\r\n");
    // Installs the sample again from a copy of the model that holds the configuration file written
    // above.
    ASSERT_EQ(plvmodels::InstallSampleModel(folder), ERROR_SUCCESS);

    NewProcess();
    std::u16string seenConfig;
    // Set after NewProcess, because the reset drops the seam and NewProcess puts the counting one
    // in its place. This one records the path that LoadDescription passes on.
    Zqpf::CPreConfigInfo::SetConstraintTextSourceForTest([&](HANDLE printer, const std::u16string& config) {
        EXPECT_EQ(printer, m_printer.get());
        seenConfig = config;
        return std::string();
    });
    const CDxdFileInfo files(m_printer.get());
    const DWORD with = CDXDSingleton::GetInstance()->Get(m_printer.get())->GetStamp();
    EXPECT_NE(with, without);
    // The path is spelled out here instead of being looked up, which shows that this very file
    // went into the stamp of the description.
    EXPECT_EQ(with, CDXDSingleton::GetInstance()->ComputeStamp(files, kInstalled + u"AURC4530.cfg"));
    EXPECT_EQ(seenConfig, kInstalled + u"AURC4530.cfg")
        << "the pre-configuration reads the driver's .cfg file";
}

TEST_F(DXDSingletonTest, CacheGoesToTheTemporaryFolderWhenTheDescriptionFolderIsNotWritable)
{
    // A folder in the place of the cache file: the file cannot be created there.
    ASSERT_TRUE(CreateDirectoryW(CachePath(0).c_str(), nullptr));
    Zqpf::CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(m_printer.get());
    EXPECT_TRUE(HasFeature(description, "PaperSize"));
    // Place 0 failed, so WriteCache went on to place 1 with the same stamp.
    EXPECT_EQ(StoredStamp(CachePath(1)), CurrentStamp());

    NewProcess();
    description = CDXDSingleton::GetInstance()->Get(m_printer.get());
    // The folder at place 0 loads as an empty image, so the search does not stop there and takes
    // the valid cache of place 1.
    EXPECT_EQ(m_parses, 0) << "the next process finds the cache in the temporary folder";
    EXPECT_TRUE(HasFeature(description, "PaperSize"));
}

TEST_F(DXDSingletonTest, CacheThatCannotBeWrittenAnywhereLeavesTheDescriptionUsable)
{
    ASSERT_TRUE(CreateDirectoryW(CachePath(0).c_str(), nullptr));
    // With both places blocked, WriteCache returns false and LoadDescription goes on with the
    // image in memory.
    ASSERT_TRUE(CreateDirectoryW(CachePath(1).c_str(), nullptr));
    Zqpf::CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(m_printer.get());
    EXPECT_TRUE(HasFeature(description, "PaperSize"));
    EXPECT_EQ(description->GetStamp(), CurrentStamp());
    // The failed writes have left the blocking folders as they were.
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(CachePath(0))));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(CachePath(1))));

    NewProcess();
    EXPECT_TRUE(HasFeature(CDXDSingleton::GetInstance()->Get(m_printer.get()), "PaperSize"));
    EXPECT_EQ(m_parses, 1) << "each process parses again";
}

TEST_F(DXDSingletonTest, DescriptionTooLargeForTheStoredFormatIsUsedUncached)
{
    // More than the compiled format's 65,534 distinct strings, in short blocks (the parser
    // looks for a keyword among its siblings).
    std::string text;
    // 410 blocks of 80 entries are 32,800 entries, each with its own keyword and its own value:
    // 65,600 distinct strings, above the limit even before the feature names count.
    for (int f = 0; f < 410; ++f) {
        text += "*Feature: F" + std::to_string(f) + "\n{\n";
        for (int i = 0; i < 80; ++i) {
            // The underscore keeps the numbers apart: without it block 1 entry 11 and block 11
            // entry 1 would both give 111.
            const std::string n = std::to_string(f) + "_" + std::to_string(i);
            text += "*K" + n + ": v" + n + "\n";
        }
        text += "}\n";
    }
    const std::string folder = plvtest::Root() + "/large";
    PlvCreateHostFolders(folder);
    plvtest::WriteHostFile(folder + "/LARGE.dxd", text);
    ASSERT_TRUE(plvtest::InstallPrinterFromFolder(u"PLV Large", u"PLV Large", folder, {u"LARGE.dxd"}));
    CPrinterHandle large;
    ASSERT_TRUE(OpenPrinterW(u"PLV Large", large.out(), nullptr));

    Zqpf::CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(large.get());
    const CDXDAccess access(description);
    Zqpf::CDxdEntryHandle last;
    std::string value;
    // The last entry of the last block is read, so the description is complete and not cut at the
    // limit.
    ASSERT_TRUE(access.FindEntryByValue(nullptr, "*Feature:", "F409", last));
    ASSERT_TRUE(access.GetValue(&last, "*K409_79:", 0, value));
    EXPECT_EQ(value, "v409_79");
    const CDxdFileInfo files(large.get());
    // A refused image leaves no file at either place, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(HostPath(files.GetCacheFilePath(0))));
    EXPECT_FALSE(std::filesystem::exists(HostPath(files.GetCacheFilePath(1))));
}

TEST_F(DXDSingletonTest, OneDescriptionServesEveryPrinterOfTheProcess)
{
    const std::string folder = plvtest::Root() + "/other-model";
    PlvCreateHostFolders(folder);
    // The model has its own registry key and a feature that the sample lacks, so each check below
    // can tell which description answered.
    plvtest::WriteHostFile(
        folder + "/OTHER.dxd",
        "*ModelName: \"Other model\"\n*RegSubKey: \"Other\\Model\"\n*Feature: OtherOnly\n{\n}\n");
    ASSERT_TRUE(plvtest::InstallPrinterFromFolder(u"PLV Other", u"PLV Other", folder, {u"OTHER.dxd"}));
    CPrinterHandle other;
    ASSERT_TRUE(OpenPrinterW(u"PLV Other", other.out(), nullptr));

    CDXDSingleton* singleton = CDXDSingleton::GetInstance();
    // The order of these two requests decides the outcome: the first one loads the sample, and the
    // second only records its handle.
    Zqpf::CDeviceDescription_PlugIn* first = singleton->Get(m_printer.get());
    EXPECT_EQ(singleton->GetPrinter(), m_printer.get());
    Zqpf::CDeviceDescription_PlugIn* second = singleton->Get(other.get());
    EXPECT_EQ(second, first);
    EXPECT_EQ(singleton->GetPrinter(), other.get()) << "the latest handle is recorded";
    EXPECT_FALSE(HasFeature(second, "OtherOnly"));
    // Asked with the other printer's handle, but the key comes from the description already
    // loaded, so it is the sample's.
    EXPECT_EQ(Zqpf::GetDriverRegistryPath(other.get()), u"Software\\PLV\\Aurora C4530 MFP");
    EXPECT_EQ(m_parses, 1);

    // In a process that asks for the other printer first, that one's description is the one.
    NewProcess();
    *other.out() = nullptr;
    // The reset dropped this handle too, and NewProcess reopens only the sample printer.
    ASSERT_TRUE(OpenPrinterW(u"PLV Other", other.out(), nullptr));
    EXPECT_TRUE(HasFeature(CDXDSingleton::GetInstance()->Get(other.get()), "OtherOnly"));
    EXPECT_FALSE(HasFeature(CDXDSingleton::GetInstance()->Get(m_printer.get()), "PaperSize"));
    // The mirror case: the sample's handle now gives the other model's key.
    EXPECT_EQ(Zqpf::GetDriverRegistryPath(m_printer.get()), u"Software\\Other\\Model");
}

TEST_F(DXDSingletonTest, ConcurrentFirstRequestsLoadOnce)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    // Sized before the threads start, so each thread writes its own element and the vector does
    // not move under them.
    std::vector<Zqpf::CDeviceDescription_PlugIn*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Each thread reports in and then waits until all eight have done so, which makes the
            // first requests fall as close together as possible.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            seen[static_cast<size_t>(i)] = CDXDSingleton::GetInstance()->Get(m_printer.get());
        });
    for (std::thread& t : threads) t.join();
    // One thread loads under the lock. The others wait for it and then find the description
    // stored.
    EXPECT_EQ(m_parses, 1);
    for (Zqpf::CDeviceDescription_PlugIn* d : seen) EXPECT_EQ(d, seen.front());
    EXPECT_TRUE(HasFeature(seen.front(), "PaperSize"));
}

TEST_F(DXDSingletonTest, LoadErrorLeavesNothingAndTheNextRequestTriesAgain)
{
    const std::string folder = plvtest::Root() + "/broken";
    PlvCreateHostFolders(folder);
    plvtest::WriteHostFile(folder + "/BROKEN.dxd", "*Feature: A\n{\n}\n}\n");
    ASSERT_TRUE(plvtest::InstallPrinterFromFolder(u"PLV Broken", u"PLV Broken", folder, {u"BROKEN.dxd"}));
    CPrinterHandle broken;
    ASSERT_TRUE(OpenPrinterW(u"PLV Broken", broken.out(), nullptr));
    // The rows change the installed copy, since that is the file the driver reads, and not the one
    // in the source folder.
    const std::string installed = HostPath(kInstalled + u"BROKEN.dxd");

    struct Row
    {
        const char* name;
        const char* text; // null: the file is removed
        const char* message;
    };
    // The message is searched for as a part of the error text, because the parser may put more
    // around it, such as the path before "is not found".
    const Row rows[] = {
        {"brace error", "*Feature: A\n{\n}\n}\n", "too many close braces"},
        {"unclosed block", "*Feature: A\n{\n", "lack of close brace"},
        {"file missing", nullptr, "BROKEN.dxd is not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.text)
            plvtest::WriteHostFile(installed, row.text);
        else
            std::filesystem::remove(installed);
        // A request that returns normally is the failure here; an exception of another type is not
        // caught and fails the test as well.
        try {
            (void)CDXDSingleton::GetInstance()->Get(broken.get());
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
        // The error leaves LoadDescription before WriteCache is reached, so a failed load leaves
        // no cache for a later process to find.
        EXPECT_FALSE(std::filesystem::exists(HostPath(kInstalled + u"PLV Broken.dxdc")));
    }
    // Mended, the same process loads it at the next request.
    plvtest::WriteHostFile(installed, "*Feature: A\n{\n}\n");
    // There is no NewProcess before this: the failed loads stored nothing in the singleton, so the
    // request loads afresh.
    EXPECT_TRUE(HasFeature(CDXDSingleton::GetInstance()->Get(broken.get()), "A"));
}

TEST_F(DXDSingletonTest, PrinterWithoutDescriptionFilesThrowsTheMissingFileError)
{
    const std::string folder = plvtest::Root() + "/nofiles";
    PlvCreateHostFolders(folder);
    // The driver has a file, but none that is a description. The cache search is then skipped and
    // the tree's constructor raises the error.
    plvtest::WriteHostFile(folder + "/plvui.dll", "bytes");
    ASSERT_TRUE(plvtest::InstallPrinterFromFolder(u"PLV None", u"PLV None", folder, {u"plvui.dll"}));
    CPrinterHandle none;
    ASSERT_TRUE(OpenPrinterW(u"PLV None", none.out(), nullptr));
    EXPECT_THROW((void)CDXDSingleton::GetInstance()->Get(none.get()), std::invalid_argument);
    // The failure belongs to that request only: the same singleton then loads the sample.
    EXPECT_TRUE(HasFeature(CDXDSingleton::GetInstance()->Get(m_printer.get()), "PaperSize"));
}

TEST_F(DXDSingletonTest, PreConfigurationJoinsTheDescriptionAndItsFileIsDeleted)
{
    std::vector<WCHAR> buffer(1024);
    ASSERT_GT(GetTempPathW(1024, buffer.data()), 0u);
    const std::string temp = HostPath(buffer.data());
    // Counts the files in the temporary folder whose names begin with DXD; rfind with position 0
    // matches only at the start of the name.
    auto leftovers = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(temp))
            if (entry.path().filename().string().rfind("DXD", 0) == 0) ++n;
        return n;
    };

    // Takes the place of the counting seam, so it has to count for itself. The text sets a default
    // for a feature the model already has and adds a rule set of its own.
    Zqpf::CPreConfigInfo::SetConstraintTextSourceForTest([&](HANDLE, const std::u16string&) {
        ++m_parses;
        return std::string("*Feature: Duplex\n{\n*DefaultOption: DuplexLongEdge\n}\n"
                           "*ForcedConstraintsArray: PreConfig_Duplex_display_1\n{\n"
                           "*Constraint: LIST(Duplex, 1, NONE)\n}\n");
    });
    Zqpf::CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(m_printer.get());
    EXPECT_EQ(m_parses, 1);
    const CDXDAccess access(description);
    Zqpf::CDxdEntryHandle duplex;
    ASSERT_TRUE(access.FindEntryByValue(nullptr, "*Feature:", "Duplex", duplex));
    std::string preset;
    ASSERT_TRUE(access.GetValue(&duplex, "*DefaultOption:", 0, preset));
    EXPECT_EQ(preset, "DuplexLongEdge") << "the administrator's default replaces the model's";
    std::vector<std::string> forced;
    access.GetValues(nullptr, "*ForcedConstraintsArray:", forced, false);
    EXPECT_NE(std::find(forced.begin(), forced.end(), "PreConfig_Duplex_display_1"), forced.end())
        << "beside the model's own forced rule sets";
    EXPECT_EQ(leftovers(), 0) << "the temporary file is deleted";

    // A pre-configuration text that does not parse fails the load and is deleted all the same.
    NewProcess();
    // The first load left a cache whose stamp is still current, since the seam's text is no part
    // of the stamp. With that file in place the load would be a cache hit and the bad text would
    // not be read.
    std::filesystem::remove(HostPath(CachePath(0)));
    Zqpf::CPreConfigInfo::SetConstraintTextSourceForTest(
        [](HANDLE, const std::u16string&) { return std::string("}\n"); });
    // The parser throws while the temporary file's guard object is alive, and unwinding runs its
    // destructor, which deletes the file.
    EXPECT_THROW((void)CDXDSingleton::GetInstance()->Get(m_printer.get()), std::invalid_argument);
    EXPECT_EQ(leftovers(), 0);

    // The sample driver's own presets make a file; a driver without a configuration file makes
    // none.
    Zqpf::CPreConfigInfo::SetConstraintTextSourceForTest(nullptr);
    // With a null path the object finds the driver's configuration file itself, as the next check
    // shows.
    Zqpf::CPreConfigInfo sample(m_printer.get(), nullptr);
    EXPECT_EQ(sample.GetConfigPath(), kInstalled + u"AURC4530.cfg");
    std::u16string made;
    ASSERT_TRUE(sample.CreateConstraintFile(made));
    EXPECT_EQ(plvtest::ReadHostFile(HostPath(made)), sample.BuildConstraintText());
    // The file belongs to the caller once it is made, so the test deletes it, as LoadDescription
    // does through its guard; the count at the end relies on this.
    EXPECT_TRUE(DeleteFileW(made.c_str()));
    ASSERT_TRUE(plvtest::InstallTestPrinter(u"No Config Driver", u"No Config Printer", {u"NOCFG.DXD"}));
    CPrinterHandle other;
    ASSERT_TRUE(OpenPrinterW(u"No Config Printer", other.out(), nullptr));
    Zqpf::CPreConfigInfo info(other.get(), nullptr);
    std::u16string path = u"<before>";
    EXPECT_FALSE(info.CreateConstraintFile(path));
    // When no file is made, the caller's string stays as it was.
    EXPECT_EQ(path, u"<before>");
    EXPECT_TRUE(info.GetConfigPath().empty()) << "that driver has no .cfg file";
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(DXDSingletonTest, DriverRegistryPathFromTheRegistrySubKey)
{
    struct Row
    {
        const char* name;
        // Null stands for the sample printer that SetUp installed; otherwise this is the whole
        // text of a description file.
        const char* text;
        const char16_t* path;
    };
    const Row rows[] = {
        {"the sample's key", nullptr, u"Software\\PLV\\Aurora C4530 MFP"},
        {"vendor and driver", "*RegSubKey: \"Vendor\\Driver\"\n", u"Software\\Vendor\\Driver"},
        {"no key", "*ModelName: x\n", u"Software\\Undefined\\Print Driver Data"},
        {"empty key", "*RegSubKey: \"\"\n", u"Software\\Undefined\\Print Driver Data"},
    };
    // Numbers the folders and printers, so that each row with a text installs its own.
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The description lasts as long as the process, so without this each later row would get
        // the key of the first.
        NewProcess();
        CPrinterHandle printer;
        if (row.text) {
            const std::string folder = plvtest::Root() + "/key" + std::to_string(n);
            // The increment stands here, after the folder name was built, so folder and printer
            // share a number: key0 goes with "PLV Key 0".
            const std::u16string name = u"PLV Key " + PlvUtf8ToUtf16(std::to_string(n++));
            PlvCreateHostFolders(folder);
            plvtest::WriteHostFile(folder + "/KEY.dxd", row.text);
            ASSERT_TRUE(plvtest::InstallPrinterFromFolder(name, name, folder, {u"KEY.dxd"}));
            ASSERT_TRUE(OpenPrinterW(name.c_str(), printer.out(), nullptr));
        } else {
            ASSERT_TRUE(OpenPrinterW(kSample, printer.out(), nullptr));
        }
        EXPECT_EQ(Zqpf::GetDriverRegistryPath(printer.get()), row.path);
    }
}

} // namespace
