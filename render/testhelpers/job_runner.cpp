/*
 * Stands in for the host around the renderer's hooks. PrintPages enables a device context, opens a
 * spooler document on a file, runs the document and page hooks around the drawing functions,
 * disables the context and only then ends the document and reads the file back. Files live in one
 * folder for each process, which TestOutputPath creates on demand.
 */
#include "render/testhelpers/job_runner.h"

#include "render/shell/hooks/oem_hooks.h"

#include "platform/paths.h"
#include "platform/spooler.h"

#include "render/testhelpers/pclxl_decoder.h"

#include <filesystem>
#include <unistd.h>

namespace plvrendertest {

namespace {

// The test program's folder of jobs. It goes when the program ends with every test passed; after
// a failure it stays, so that the jobs the failures name can be looked at.
struct COutputFolder
{
    std::filesystem::path path;
    pid_t owner = 0; // a child that inherits the object leaves its parent's folder alone
    ~COutputFolder()
    {
        // An empty path means that no test asked for a file, so there is nothing to remove.
        if (path.empty() || owner != ::getpid() || !::testing::UnitTest::GetInstance()->Passed()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

std::string TestOutputPath(const std::string& name)
{
    static COutputFolder folder;
    const std::filesystem::path own =
        std::filesystem::path(::testing::TempDir()) / ("plvrender-" + std::to_string(::getpid()));
    // True on the first call, and again in a forked child, which inherits the parent's values and
    // so moves to a folder under its own process id.
    if (folder.owner != ::getpid()) {
        folder.path = own;
        folder.owner = ::getpid();
    }
    std::filesystem::create_directories(own);
    return (own / name).string();
}

CDeviceContext::CDeviceContext(Zqpf::CDeviceModelMgr* manager, HANDLE printer)
{
    m_plugin.m_pDeviceModel = manager;
    m_plugin.m_hPrinter = printer;
    m_device.dwSize = sizeof m_device;
    // The surface, the device and the plug-in are tied together by pointers to this object's own
    // members, so it must stay at one address. The links are set before OEMEnablePDEV runs.
    m_device.pdevOEM = &m_plugin;
    m_device.hEngine = &m_device;
    m_device.hPrinter = printer;
    m_surface.dhpdev = &m_device;
    m_surface.iType = STYPE_DEVICE;
    m_enabled = OEMEnablePDEV(&m_plugin, nullptr, 0, nullptr, sizeof m_gdi, &m_gdi, sizeof m_dev, &m_dev,
                              &m_device, nullptr) != nullptr;
}

CDeviceContext::~CDeviceContext()
{
    Disable();
}

void CDeviceContext::Disable()
{
    // The flag makes a second call harmless, such as the destructor's after an explicit one, and
    // skips a context that was not enabled.
    if (!m_enabled) return;
    OEMDisablePDEV(&m_plugin);
    m_enabled = false;
}

CSpoolJob::CSpoolJob(HANDLE printer, const std::string& name) : m_printer(printer), m_path(TestOutputPath(name))
{
    // A file left from before would otherwise be read back as this job's bytes if nothing new were
    // written.
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
    const std::u16string output = PlvWindowsPath(m_path);
    std::u16string document = u"Test document";
    DOC_INFO_1W info{document.data(), const_cast<WCHAR*>(output.c_str()), nullptr};
    // An id of 0 means the document did not start; Finish and the destructor then do not end it.
    m_id = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
}

CSpoolJob::~CSpoolJob()
{
    if (!m_finished && m_id) (void)EndDocPrinter(m_printer);
}

std::vector<BYTE> CSpoolJob::Finish()
{
    if (!m_finished && m_id) EndDocPrinter(m_printer);
    m_finished = true;
    return ReadFileBytes(m_path);
}

CPrintedJob PrintPages(Zqpf::CDeviceModelMgr* manager, HANDLE printer, const std::string& name,
                       const std::vector<std::function<void(SURFOBJ*, XLPDEV*)>>& pages,
                       const std::function<void(XLPDEV*)>& prepare)
{
    CPrintedJob printed;
    CDeviceContext dc(manager, printer);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; hence
    // the separate return with an empty job.
    EXPECT_NE(dc.Context(), nullptr);
    if (!dc.Context()) return printed;
    if (prepare) prepare(dc.Context());
    printed.offset = dc.Gdi().ptlPhysOffset;
    CSpoolJob job(printer, name);
    EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Drawing", job.Id()));
    for (const auto& draw : pages) {
        EXPECT_TRUE(OEMStartPage(dc.Surface()));
        draw(dc.Surface(), dc.Context());
        EXPECT_TRUE(OEMSendPage(dc.Surface()));
    }
    EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
    dc.Disable();
    printed.path = job.Path();
    printed.bytes = job.Finish();
    return printed;
}

} // namespace plvrendertest
