#include "render/testhelpers/test_printers.h"

#include "framework/foundation/CDriverInfo.h"
#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <filesystem>

namespace plvrendertest {

CPrinter::CPrinter(const std::u16string& name)
{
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

void InstallPrinterWithFiles(const std::u16string& name, const std::vector<std::u16string>& files)
{
    const std::string folder = plvtest::Root() + "/driver_source";
    std::filesystem::create_directories(folder);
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
    return Zqpf::GetDependentFileByExt(printer.Get(), extension);
}

} // namespace plvrendertest
