/*
 * Sets up printers for tests and reads back what they queued. The install functions report through
 * gtest assertions, so a failure marks the running test and returns to the caller, which carries
 * on unless it checks.
 */
#include "render/testhelpers/test_printers.h"

#include "framework/foundation/CDriverInfo.h"
#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace plvrendertest {

CPrinter::CPrinter(const std::u16string& name)
{
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(OpenPrinterW(name.c_str(), &m_printer, nullptr)) << GetLastError();
}

CPrinter::~CPrinter()
{
    if (m_printer) ClosePrinter(m_printer);
}

void InstallSamplePrinter()
{
    ASSERT_EQ(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()), ERROR_SUCCESS);
}

// files must hold at least one name, since its first entry also serves as data and configuration
// file.
void InstallPrinterWithFiles(const std::u16string& name, const std::vector<std::u16string>& files)
{
    const std::string folder = plvtest::Root() + "/driver_source";
    std::filesystem::create_directories(folder);
    // The files have to exist before PlvInstallPrinter is given their folder as the source.
    for (const std::u16string& file : files) plvtest::WriteHostFile(folder + "/" + PlvUtf16ToUtf8(file), "x");
    PlvPrinterSetup setup;
    setup.sourceFolder = folder;
    setup.driverName = name;
    setup.driverFile = files.front();
    setup.dataFile = files.front();
    setup.configFile = files.front();
    setup.dependentFiles = files;
    setup.port = PlvPortSetup{u"FILE:"};
    setup.printerName = name;
    ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
}

std::u16string SampleDriverFile(const std::u16string& extension)
{
    CPrinter printer(plvmodels::kSampleModelName);
    // The handle is needed only for the lookup and is closed on return.
    return Zqpf::GetDependentFileByExt(printer.Get(), extension);
}

std::vector<std::string> QueuedSpoolFiles(HANDLE printer, DWORD except)
{
    DWORD needed = 0, count = 0;
    // This call has no buffer and only asks for the size. A size of 0 means there is nothing to
    // list.
    EnumJobsW(printer, 0, 100, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    std::vector<std::string> out;
    if (!needed || !EnumJobsW(printer, 0, 100, 1, buffer.data(), needed, &needed, &count)) return out;
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (jobs[i].JobId == except) continue;
        char name[16];
        // Spool files are named by the job number in five digits: job 7 is 00007.SPL.
        std::snprintf(name, sizeof name, "%05u.SPL", unsigned(jobs[i].JobId));
        const std::string path = PlvMapPath(u"C:\\Windows\\System32\\spool\\PRINTERS\\" +
                                            std::u16string(name, name + std::strlen(name)));
        std::ifstream in(path, std::ios::binary);
        // A spool file that cannot be opened still adds an empty string, so the count of entries
        // matches the jobs.
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

} // namespace plvrendertest
