#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/utf.h"

#include <string_view>

namespace plvmodels {

namespace {

constexpr const WCHAR* kMainDescription = u"AURC4530.dxd";
// The kinds of the model's files that belong to the driver: the description, its includes and
// configuration, its libraries, the device data pair, the core drivers' own descriptions (GPD,
// PPD), the help file and the page-stream drawings the device data names.
constexpr std::u16string_view kDriverFileKinds[] = {u".dxd", u".dxh", u".cfg", u".dll", u".ddd",
                                                    u".cdd", u".gpd", u".ppd", u".chm", u".pxl"};

std::u16string WindowsPathIn(const std::string& folder, std::u16string_view name)
{
    std::string host = folder;
    if (!host.empty() && host.back() != '/') host += '/';
    return PlvWindowsPath(host + PlvUtf16ToUtf8(name));
}

bool IsFileIn(const std::string& folder, std::u16string_view name)
{
    const DWORD attributes = GetFileAttributesW(WindowsPathIn(folder, name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameUpper(std::u16string_view a, std::u16string_view b) { return PlvEqualsNoCase(a, b); }

bool IsDriverFileKind(std::u16string_view name)
{
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return false;
    for (std::u16string_view kind : kDriverFileKinds)
        if (SameUpper(name.substr(dot), kind)) return true;
    return false;
}

} // namespace

std::string SampleModelFolder()
{
    return PLV_MODELS_DIR "/aurora_c4530";
}

std::string StagedSampleModelFolder()
{
    return PLV_SAMPLE_MODEL_DIR;
}

std::vector<std::u16string> SampleModelDependentFiles(const std::string& sourceFolder)
{
    std::vector<std::u16string> files = {kMainDescription};
    WIN32_FIND_DATAW data;
    const std::u16string pattern = WindowsPathIn(sourceFolder, u"*");
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return files;
    // The search hands the names out in the order of their upper-cased forms.
    do {
        const std::u16string_view name(data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (SameUpper(name, kMainDescription) || !IsDriverFileKind(name)) continue;
        files.emplace_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
}

DWORD InstallSampleModel(const std::string& sourceFolder)
{
    return InstallSampleModelAs(kSampleModelName, sourceFolder);
}

DWORD InstallSampleModelAs(const std::u16string& name, const std::string& sourceFolder)
{
    if (!IsFileIn(sourceFolder, kMainDescription)) return ERROR_FILE_NOT_FOUND;
    PlvPrinterSetup setup;
    setup.sourceFolder = sourceFolder;
    setup.driverName = name;
    setup.driverFile = kMainDescription;
    setup.dataFile = kMainDescription;
    setup.configFile = kMainDescription;
    setup.dependentFiles = SampleModelDependentFiles(sourceFolder);
    // The driver's configuration file is the administrator's once it is installed.
    for (const std::u16string& file : setup.dependentFiles)
        if (file.size() > 4 && SameUpper(std::u16string_view(file).substr(file.size() - 4), u".cfg"))
            setup.keptFiles.push_back(file);
    setup.port = PlvPortSetup{kSampleModelPort};
    setup.printerName = name;
    return PlvInstallPrinter(setup);
}

} // namespace plvmodels
