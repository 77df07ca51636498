#pragma once
// Model folders and printers for the description tests: copies of the build's staged sample
// model in the test's machine root, descriptions compiled from text, and printers installed on
// drivers made of such folders.

#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/foundation/testhelpers/test_printer.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plvtest {

// Copies the file `from` to `to` (host paths), making the folders of `to`.
inline void CopyHostFile(const std::string& from, const std::string& to)
{
    bool ok = false;
    const std::string bytes = ReadHostFile(from, &ok);
    ASSERT_TRUE(ok) << "cannot read " << from;
    ASSERT_TRUE(PlvCreateHostFolders(std::filesystem::path(to).parent_path().string()));
    WriteHostFile(to, bytes);
    ASSERT_TRUE(std::filesystem::exists(to)) << "cannot write " << to;
}

// A copy of the staged sample model (its description files and AURSTR.DLL) in the host folder
// `folder` of the machine root, with the resource-handler tests' libraries RESTESTA.DLL and
// RESTESTB.DLL beside them. Returns the folder.
inline std::string CopyStagedModel(const std::string& folder)
{
    PlvCreateHostFolders(folder);
    for (const auto& entry : std::filesystem::directory_iterator(plvmodels::StagedSampleModelFolder()))
        if (entry.is_regular_file())
            CopyHostFile(entry.path().string(), folder + "/" + entry.path().filename().string());
    for (const char* name : {"RESTESTA.DLL", "RESTESTB.DLL"})
        CopyHostFile(BuiltProgram(std::string("resources/") + name), folder + "/" + name);
    return folder;
}

// A description compiled from `text`, read as the file `path` (a Windows path, whose folder
// becomes the description folder).
inline std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> DescriptionFromText(std::string_view text,
                                                                                const std::u16string& path)
{
    Zqpf::CDxdTree tree;
    tree.LoadText(std::span(reinterpret_cast<const BYTE*>(text.data()), text.size()), path.c_str());
    auto description = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(Zqpf::CDxdImage(tree));
    description->SetDescriptionFolder(path.c_str());
    return description;
}

// Installs the driver `driver` from the host folder `folder` with the dependent files
// `dependents` (bare names of files in that folder, in the driver's order) and the printer
// `printer` on "FILE:".
inline ::testing::AssertionResult InstallPrinterFromFolder(const std::u16string& driver,
                                                           const std::u16string& printer,
                                                           const std::string& folder,
                                                           const std::vector<std::u16string>& dependents)
{
    PlvPrinterSetup s;
    s.sourceFolder = folder;
    s.driverName = driver;
    s.driverFile = dependents.front();
    s.dataFile = dependents.front();
    s.configFile = dependents.front();
    s.dependentFiles = dependents;
    s.port = PlvPortSetup{u"FILE:"};
    s.printerName = printer;
    const DWORD err = PlvInstallPrinter(s);
    if (err != ERROR_SUCCESS) return ::testing::AssertionFailure() << "PlvInstallPrinter: " << err;
    return ::testing::AssertionSuccess();
}

// The sample printer "PLV Aurora C4530 MFP" installed from the staged model.
inline ::testing::AssertionResult InstallStagedSamplePrinter()
{
    const DWORD err = plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder());
    if (err != ERROR_SUCCESS) return ::testing::AssertionFailure() << "InstallSampleModel: " << err;
    return ::testing::AssertionSuccess();
}

} // namespace plvtest
