#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/utf.h"

namespace plvmodels {

namespace {

// The description files, main description first; a missing one is an error.
constexpr const WCHAR* kDescriptionFiles[] = {u"AURC4530.dxd", u"AURPAPER.dxh", u"AURFIN.dxh"};
// Files that the description names and a build produces; taken when the source folder has them.
constexpr const WCHAR* kStagedFiles[] = {u"AURSTR.DLL", u"AURLAY.DLL"};

bool IsFileIn(const std::string& folder, const WCHAR* name)
{
    std::string host = folder;
    if (!host.empty() && host.back() != '/') host += '/';
    const std::u16string path = PlvWindowsPath(host + PlvUtf16ToUtf8(name));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::string SampleModelFolder()
{
    return PLV_MODELS_DIR "/aurora_c4530";
}

std::vector<std::u16string> SampleModelDependentFiles(const std::string& sourceFolder)
{
    std::vector<std::u16string> files(std::begin(kDescriptionFiles), std::end(kDescriptionFiles));
    for (const WCHAR* name : kStagedFiles)
        if (IsFileIn(sourceFolder, name)) files.emplace_back(name);
    return files;
}

DWORD InstallSampleModel(const std::string& sourceFolder)
{
    for (const WCHAR* name : kDescriptionFiles)
        if (!IsFileIn(sourceFolder, name)) return ERROR_FILE_NOT_FOUND;
    PlvPrinterSetup setup;
    setup.sourceFolder = sourceFolder;
    setup.driverName = kSampleModelName;
    setup.driverFile = kDescriptionFiles[0];
    setup.dataFile = kDescriptionFiles[0];
    setup.configFile = kDescriptionFiles[0];
    setup.dependentFiles = SampleModelDependentFiles(sourceFolder);
    setup.port = PlvPortSetup{kSampleModelPort};
    setup.printerName = kSampleModelName;
    return PlvInstallPrinter(setup);
}

} // namespace plvmodels
