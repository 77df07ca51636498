// The main job. Until the print path stands it shows what the sample printer offers: it installs
// the sample printer "PLV Aurora C4530 MFP" on the machine of PLV_ROOT (the printer when it is
// missing; the driver's files from the build's staged model every time), opens it, takes the
// process's device description through the description singleton (the cache file when it is
// current) and prints every feature with its options, each under its display name from the
// model's resource library, the default option marked. A name that does not resolve shows as
// the keyword. Given a description file instead, it reads that file and resolves the names
// against the libraries of its folder. With --set Feature=Value and --get Feature it sets and
// prints single values of the sample printer through the driver's settings store instead
// (settings_command.h); with --pjl [PS|PCL|KVL] it prints the PJL job header and trailer
// that a job of the sample printer gets for its current settings (pjl_command.h); with --models
// it lists the features of each device model of the sample printer (models_command.h); with
// --features every feature of the sample printer's settings model with its current value,
// through the device model manager (features_command.h); with --layout the dialog layouts of the
// sample printer's sheets as a tree, and with --transfer KIND the values that a settings transfer
// of that kind changes (layout_command.h). A
// description that cannot be read, or a printer that cannot be installed, prints the reason and
// exits 1; wrong arguments exit 2.
#include "framework/description/CDXDAccess.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/foundation/strings.h"
#include "framework/model/CDDAttribute.h"

#include "host/features_command.h"
#include "host/layout_command.h"
#include "host/models_command.h"
#include "host/pjl_command.h"
#include "host/settings_command.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"

#include <cstdio>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Zqpf::CDeviceDescription_PlugIn;
using Zqpf::CDXDAccess;
using Zqpf::CDxdEntryHandle;

// The pseudo feature that names the resource libraries; it is no setting.
constexpr const char* kResourceFeature = "RESDLL";

// The display name of an entry: its "*rcNameID:" text from the resource libraries, else
// `keyword`.
std::string DisplayName(const CDeviceDescription_PlugIn* description, const CDxdEntryHandle& entry,
                        const std::string& keyword)
{
    Zqpf::CDDAttribute attribute;
    attribute.Attach(description, entry);
    std::list<std::string> names;
    if (attribute.GetResourceStringsUtf8("*rcNameID:", &names) == S_OK && !names.empty() &&
        !names.front().empty())
        return names.front();
    return keyword;
}

std::string ValueOf(const CDXDAccess& access, const CDxdEntryHandle& entry, const std::string& keyword,
                    const std::string& fallback = {})
{
    std::string value;
    return access.GetValue(&entry, keyword, 0, value) ? value : fallback;
}

void PrintFeature(const CDeviceDescription_PlugIn* description, const std::string& feature)
{
    const CDXDAccess access(description);
    CDxdEntryHandle entry;
    if (!access.FindEntryByValue(nullptr, "*Feature:", feature, entry)) return;
    std::printf("Feature %s: %s\n", feature.c_str(), DisplayName(description, entry, feature).c_str());

    std::vector<std::string> options;
    access.GetValues(&entry, "*Option:", options, false);
    std::string defaultOption = ValueOf(access, entry, "*DefaultOption:");
    if (defaultOption.empty() && !options.empty()) defaultOption = options.front();
    if (ValueOf(access, entry, "*InputType:") == "Integer") {
        std::printf("  Integer %s to %s (default %s)\n", ValueOf(access, entry, "*MinValue:", "?").c_str(),
                    ValueOf(access, entry, "*MaxValue:", "?").c_str(), defaultOption.c_str());
    }
    for (const std::string& option : options) {
        CDxdEntryHandle optionEntry;
        if (!access.FindEntryByValue(&entry, "*Option:", option, optionEntry)) continue;
        std::printf("  Option %s: %s%s\n", option.c_str(),
                    DisplayName(description, optionEntry, option).c_str(),
                    option == defaultOption ? " (default)" : "");
    }
}

void PrintDescription(const CDeviceDescription_PlugIn* description, const std::string& source)
{
    const CDXDAccess access(description);
    std::string model;
    access.GetValue(nullptr, "*ModelName:", 0, model);
    std::printf("%s (%s)\n", model.empty() ? "unnamed model" : model.c_str(), source.c_str());
    std::vector<std::string> features;
    access.GetValues(nullptr, "*Feature:", features, false);
    for (const std::string& feature : features)
        if (feature != kResourceFeature) PrintFeature(description, feature);
}

// The description file `given` (a host path with '/' is taken in its Windows form, so that
// includes and resource libraries are found in its folder).
int ListDescriptionFile(const std::string& given)
{
    const bool hostPath = given.find('/') != std::string::npos && given.find('\\') == std::string::npos;
    const std::u16string path = hostPath ? PlvWindowsPath(given) : Zqpf::Utf8ToWString(given);
    const Zqpf::CDxdTree tree(path.c_str());
    Zqpf::CDeviceDescription_PlugIn_bin description{Zqpf::CDxdImage(tree)};
    description.SetDescriptionFolder(path.c_str());
    PrintDescription(&description, Zqpf::WStringToUtf8(path));
    return 0;
}

// The sample printer, installed when missing, through the process's description.
int ListSamplePrinter()
{
    const DWORD installed = plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder());
    if (installed != ERROR_SUCCESS) {
        std::fprintf(stderr, "plvhost: the sample printer cannot be installed (error %lu)\n",
                     static_cast<unsigned long>(installed));
        return 1;
    }
    HANDLE printer = nullptr;
    if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr)) {
        std::fprintf(stderr, "plvhost: the sample printer cannot be opened (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    struct CClose
    {
        HANDLE printer;
        ~CClose() { ClosePrinter(printer); }
    } close{printer};
    const CDeviceDescription_PlugIn* description = Zqpf::CDXDSingleton::GetInstance()->Get(printer);
    PrintDescription(description, "printer \"" + Zqpf::WStringToUtf8(plvmodels::kSampleModelName) +
                                      "\", description in " +
                                      Zqpf::WStringToUtf8(description->GetDescriptionFolder()));
    return 0;
}

constexpr const char* kUsage = "usage: plvhost [description file]\n"
                               "       plvhost [--set Feature=Value]... [--get Feature]...\n"
                               "       plvhost --pjl [PS|PCL|KVL]\n"

                               "       plvhost --models\n"
                               "       plvhost --features\n"
                               "       plvhost --layout\n"
                               "       plvhost --transfer KIND   (KIND 0 to 9)\n";

// The settings options: each --set takes Feature=Value, each --get a feature. False for
// anything else.
bool ParseSettingsOptions(int argc, char** argv, std::vector<plvhost::CAssignment>* sets,
                          std::vector<std::string>* gets)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return false;
        const std::string argument = argv[++i];
        if (option == "--set") {
            const size_t equals = argument.find('=');
            if (equals == 0 || equals == std::string::npos) return false;
            sets->push_back({argument.substr(0, equals), argument.substr(equals + 1)});
        } else if (option == "--get") {
            if (argument.empty()) return false;
            gets->push_back(argument);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]) == "--pjl") {
        const std::string kind = argc > 2 ? argv[2] : "";
        if (argc > 3 || (!kind.empty() && kind != "PS" && kind != "PCL" && kind != "KVL")) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        try {
            return plvhost::RunPjlCommand(kind);
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "plvhost: %s\n", e.what());
            return 1;
        }
    }
    if (argc > 1 && std::string_view(argv[1]) == "--features") {
        if (argc > 2) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        try {
            return plvhost::RunFeaturesCommand();
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "plvhost: %s\n", e.what());
            return 1;
        }
    }
    if (argc > 1 && (std::string_view(argv[1]) == "--layout" || std::string_view(argv[1]) == "--transfer")) {
        const bool layout = std::string_view(argv[1]) == "--layout";
        const std::string_view kind = argc > 2 ? argv[2] : "";
        if (layout ? argc != 2 : (argc != 3 || kind.size() != 1 || kind[0] < '0' || kind[0] > '9')) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        try {
            return layout ? plvhost::RunLayoutCommand() : plvhost::RunTransferCommand(kind[0] - '0');
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "plvhost: %s\n", e.what());
            return 1;
        }
    }
    const bool modelsOption = argc == 2 && std::string_view(argv[1]) == "--models";
    const bool settingsOptions = !modelsOption && argc > 1 && std::string_view(argv[1]).substr(0, 2) == "--";
    std::vector<plvhost::CAssignment> sets;
    std::vector<std::string> gets;
    if (settingsOptions ? !ParseSettingsOptions(argc, argv, &sets, &gets) : argc > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        if (modelsOption) return plvhost::RunModelsCommand();
        if (settingsOptions) return plvhost::RunSettingsCommand(sets, gets);
        return argc == 2 ? ListDescriptionFile(argv[1]) : ListSamplePrinter();
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "plvhost: %s\n", e.what());
        return 1;
    }
}
