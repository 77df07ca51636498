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
// through the device model manager (features_command.h); with --caps the DeviceCapabilities
// answers of the sample printer, from the settings model and from the stored answers
// (caps_command.h); with --layout the dialog layouts of the sample printer's sheets as a tree,
// and with --transfer KIND the values that a settings transfer of that kind changes
// (layout_command.h); with --show-dialog NAME one tab, page or dialog opened from the layout,
// each control listed and the window written as a PNG (show_dialog.h); with --sheet DOCPROP or
// DEVPROP the whole printing-preferences or printer-properties sheet through the UI plug-in, with
// the user's actions (sheet_command.h); with --papers the paper sizes it offers under each core, measured for
// the current settings, and the spooler forms they were matched to (papers_command.h); with
// --check Feature=Option what setting that option does under the description's constraint
// rules: the action, its reasons, the resulting changes, the boxes a user would see and what
// each answer does (check_command.h); with --devmode the UI plug-in plvui, loaded by path as the core loads it,
// sizes, defaults, converts and merges a DEVMODE of the sample printer, and with --ticket IN
// [OUT] its PrintTicket provider edits a PrintTicket (plugin_command.h); with --register-form
// FILE it sends a saved form file to the sample printer as a form registration job
// (form_command.h); with --ddm [ID=VALUE]... the settings by identifier of the sample
// printer's settings-interface manager, listed or written (ddm_command.h); with --ddm-session
// a settings session on a device context of the sample printer through the settings-interface
// escape, as other programs open one (ddm_session_command.h); with --setup-network A.B.C.D and
// --setup-remove network|usb the installer's steps on the machine root (setup_command.h). A description that
// cannot be read or holds no features, or a printer that cannot be installed, prints the reason
// and exits 1; "-h" or "--help" prints the usage and
// exits 0; wrong arguments print it and exit 2. Paths in messages are shown as they were typed;
// errors of the platform show their text and number.
#include "framework/constraints/constraint_engine.h"
#include "framework/description/CDXDAccess.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/foundation/strings.h"
#include "framework/model/devmodels/CDDAttribute.h"

#include "host/caps_command.h"
#include "host/check_command.h"
#include "host/comm_command.h"
#include "host/ddm_command.h"
#include "host/ddm_session_command.h"
#include "host/despool_command.h"
#include "host/error_text.h"
#include "host/features_command.h"
#include "host/form_command.h"
#include "host/layout_command.h"
#include "host/message_boxes.h"
#include "host/models_command.h"
#include "host/papers_command.h"
#include "host/pjl_command.h"
#include "host/plugin_command.h"
#include "host/print_command.h"
#include "host/renderer_command.h"
#include "host/sample_printer.h"
#include "host/settings_command.h"
#include "host/setup_command.h"
#include "host/special_pages_command.h"
#include "host/watermark_command.h"
#include "host/favorite_command.h"
#include "host/sheet_command.h"
#include "host/show_dialog.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/spooler.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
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

// The features a listing shows: every "*Feature:" but the resource pseudo feature.
std::vector<std::string> ListedFeatures(const CDeviceDescription_PlugIn* description)
{
    const CDXDAccess access(description);
    std::vector<std::string> features;
    access.GetValues(nullptr, "*Feature:", features, false);
    std::erase(features, std::string(kResourceFeature));
    return features;
}

void PrintDescription(const CDeviceDescription_PlugIn* description, const std::string& source)
{
    const CDXDAccess access(description);
    std::string model;
    access.GetValue(nullptr, "*ModelName:", 0, model);
    std::printf("%s (%s)\n", model.empty() ? "unnamed model" : model.c_str(), source.c_str());
    for (const std::string& feature : ListedFeatures(description)) PrintFeature(description, feature);
}

// Where the names of a description file (its Windows form `windowsPath`) are looked
// up: beside the file; for a file of the sample model's own folder in the source tree, which
// holds the string library only as its resource script, beside the same file in the build's
// staged model, where that library is built.
std::u16string LibraryPath(const std::u16string& windowsPath)
{
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::weakly_canonical(PlvMapPath(windowsPath), ec);
    if (ec) return windowsPath;
    const std::filesystem::path source =
        std::filesystem::weakly_canonical(plvmodels::SampleModelFolder(), ec);
    if (ec || file.parent_path() != source) return windowsPath;
    const std::filesystem::path staged =
        std::filesystem::path(plvmodels::StagedSampleModelFolder()) / file.filename();
    if (!std::filesystem::is_directory(staged.parent_path(), ec)) return windowsPath;
    return PlvWindowsPath(staged.string());
}

// The description file `given`, as typed: a host path ("/work/m/a.dxd", "m/a.dxd") or a Windows
// path ("C:\\m\\a.dxd"). The parser reads it under that name, so that its messages name the file
// and its includes as the user wrote them; the resource libraries are looked up in the folder of
// its Windows form.
int ListDescriptionFile(const std::string& given)
{
    const bool hostPath = given.find('/') != std::string::npos && given.find('\\') == std::string::npos;
    const std::u16string typed = Zqpf::Utf8ToWString(given);
    const std::u16string windowsPath = hostPath ? PlvWindowsPath(given) : typed;
    const DWORD attributes = GetFileAttributesW(typed.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "plvhost: %s is a folder, not a description file\n", given.c_str());
        return 1;
    }
    const Zqpf::CDxdTree tree(typed.c_str());
    Zqpf::CDeviceDescription_PlugIn_bin description{Zqpf::CDxdImage(tree)};
    description.SetDescriptionFolder(LibraryPath(windowsPath).c_str());
    if (ListedFeatures(&description).empty()) {
        std::fprintf(stderr, "plvhost: %s holds no features (is it a description file?)\n", given.c_str());
        return 1;
    }
    PrintDescription(&description, given);
    return 0;
}

// The sample printer, installed when missing, through the process's description.
int ListSamplePrinter()
{
    if (!plvhost::EnsureSamplePrinter()) return 1;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr)) {
        std::fprintf(stderr, "plvhost: the sample printer cannot be opened: %s\n",
                     plvhost::ErrorText(GetLastError()).c_str());
        return 1;
    }
    struct CClose
    {
        HANDLE printer;
        ~CClose() { ClosePrinter(printer); }
    } close{printer};
    const CDeviceDescription_PlugIn* description = Zqpf::CDXDSingleton::GetInstance()->Get(printer);
    const std::string folder = Zqpf::WStringToUtf8(description->GetDescriptionFolder());
    if (ListedFeatures(description).empty()) {
        std::fprintf(stderr, "plvhost: the sample printer's description (in %s) holds no features\n",
                     folder.c_str());
        return 1;
    }
    PrintDescription(description, "printer \"" + Zqpf::WStringToUtf8(plvmodels::kSampleModelName) +
                                      "\", description in " + folder);
    return 0;
}

constexpr const char* kUsage = "usage: plvhost [description file]\n"
                               "       plvhost [--set Feature=Value]... [--get Feature]...\n"
                               "       plvhost --pjl [PS|PCL|KVL]\n"
                               "       plvhost --models\n"
                               "       plvhost --features\n"
                               "       plvhost --caps\n"
                               "       plvhost --layout\n"
                               "       plvhost --show-dialog NAME [-o FILE.png] [ACTION]... [--ok]\n"
                               "       plvhost --sheet DOCPROP|DEVPROP [-o DIR] [ACTION]... [--ok]\n"
                               "         ACTION: --type ITEM=TEXT | --pick ITEM=OPTION | --click ITEM\n"
                               "       plvhost --transfer KIND   (KIND 0 to 9)\n"
                               "       plvhost --papers\n"
                               "       plvhost --check Feature=Option\n"
                               "       plvhost --devmode\n"
                               "       plvhost --ticket IN.xml [OUT.xml]\n"
                               "       plvhost --register-form FILE\n"
                               "       plvhost --ddm [ID=VALUE]...\n"
                               "       plvhost --params [ID ...]\n"
                               "       plvhost --devdata\n"
                               "       plvhost --ddm-session [user|printer] COMMAND...\n"
                               "         COMMAND: get | set ID=VALUE... | devmode | fonts [FACE=DEVICE...]\n"
                               "                  | extra [L,T,R,B] | support | watermarks | margins\n"
                               "                  | watermark access|apply|delete NAME\n"
                               "                  | margin access|apply|delete NAME | save\n"
                               "       plvhost --watermarks\n"
                               "       plvhost --watermark save|load|delete NAME | --watermark delete-all\n"
                               "       plvhost --favorites\n"
                               "       plvhost --favorite save NAME [COMMENT] | show|apply|delete NAME | rename OLD NEW\n"
                               "                | order NAME...\n"
                               "                | export NAME FILE | import FILE [NAME]\n"
                               "       plvhost --special-pages\n"
                               "       plvhost --special-page delete ROW | --special-page delete-all\n"
                               "       plvhost --setup-network A.B.C.D\n"
                               "       plvhost --setup-remove network|usb\n"
                               "       plvhost --setup-usb | --setup-plug-usb | --setup-unplug-usb\n"
                               "       plvhost --print FILE.emf [FILE.emf ...] [--truetype MODE] [--spool] [-v] [-o JOB]\n"
                               "       plvhost --print FILE.emf [FILE.emf ...] --core PS [--set F=V]... [-o JOB]\n"
                               "       plvhost --despool\n"
                               "       plvhost --comm-find [ADDRESS] [COMM-OPTION]...\n"
                               "       plvhost --comm-device ADDRESS [COMM-OPTION]...\n"
                               "       plvhost --comm-jobs ADDRESS [KIND] [COMM-OPTION]...\n"
                               "       plvhost --comm-cancel ADDRESS JOBID [COMM-OPTION]...\n"
                               "         COMM-OPTION: --comm-community TEXT | --comm-write-community TEXT\n"
                               "                      | --comm-timeout MS | --comm-retries N | --comm-v3 FILE\n"
                               "       plvhost -h | --help\n";
// The line after a malformed command line's mistake.
constexpr const char* kSeeHelp = "plvhost -h lists every command and its arguments\n";

// A malformed command line: its one-line mistake and where the usage is, not the usage itself.
int RefuseCommandLine(const std::string& mistake)
{
    std::fprintf(stderr, "plvhost: %s\n%s", mistake.c_str(), kSeeHelp);
    return 2;
}

// The settings options: each --set takes Feature=Value, each --get a feature. The mistake, as
// the user is told it, for anything else; empty when they are right.
std::string ParseSettingsOptions(int argc, char** argv, std::vector<plvhost::CAssignment>* sets,
                                 std::vector<std::string>* gets)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--set" && option != "--get") return "unknown option " + option;
        if (i + 1 >= argc) return option + " needs " + (option == "--set" ? "Feature=Value" : "a feature");
        const std::string argument = argv[++i];
        if (option == "--set") {
            const size_t equals = argument.find('=');
            if (equals == 0 || equals == std::string::npos)
                return "--set " + argument + ": a setting is Feature=Value";
            sets->push_back({argument.substr(0, equals), argument.substr(equals + 1)});
        } else {
            if (argument.empty()) return "--get needs a feature";
            gets->push_back(argument);
        }
    }
    return {};
}

} // namespace

namespace {

// The options that stand alone: the option, whether the arguments after it are right, and what
// it runs. The settings options and a description file are taken by main itself.
// What is wrong with the arguments after the option, as the user is told it; empty when they
// are right.
struct CCommand
{
    std::string_view option;
    std::string (*mistake)(int argc, char** argv);
    int (*run)(int argc, char** argv);
};

std::string NoArguments(int argc, char** argv)
{
    return argc == 2 ? std::string() : std::string(argv[1]) + " takes no argument, not \"" + argv[2] + "\"";
}

// The device-communication commands: their forms are in the usage.
std::string CommMistake(int argc, char** argv)
{
    if (plvhost::IsCommUsage(argv[1], std::vector<std::string>(argv + 2, argv + argc))) return {};
    return std::string(argv[1]) + ": these are not its arguments (its form is in the usage)";
}

// "Feature=Option": both parts present.
std::string OneAssignment(int argc, char** argv)
{
    if (argc < 3) return std::string(argv[1]) + " needs Feature=Option";
    if (argc > 3) return std::string(argv[1]) + " takes one Feature=Option, not \"" + argv[3] + "\" as well";
    const std::string_view assignment = argv[2];
    const size_t equals = assignment.find('=');
    if (equals == 0 || equals == std::string_view::npos || equals + 1 == assignment.size())
        return std::string(argv[1]) + " " + argv[2] + ": a change is Feature=Option";
    return {};
}

// A parameter identifier: 1 to 65535 in decimal or with "0x" in hexadecimal.
std::optional<unsigned> ParameterId(std::string_view text)
{
    unsigned value = 0;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value == 0 || value > 0xFFFF)
        return std::nullopt;
    return value;
}

const CCommand kCommands[] = {
    {"--pjl",
     [](int argc, char** argv) -> std::string {
         if (argc > 3)
             return std::string("--pjl takes one printer language, not \"") + argv[3] + "\" as well";
         const std::string_view kind = argc > 2 ? argv[2] : "";
         if (kind.empty() || kind == "PS" || kind == "PCL" || kind == "KVL") return {};
         return "--pjl " + std::string(kind) + ": the printer languages are PS, PCL and KVL (as written)";
     },
     [](int argc, char** argv) { return plvhost::RunPjlCommand(argc > 2 ? argv[2] : ""); }},
    {"--models", NoArguments, [](int, char**) { return plvhost::RunModelsCommand(); }},
    {"--watermarks", NoArguments, [](int, char**) { return plvhost::RunWatermarksCommand(); }},
    {"--watermark",
     [](int argc, char** argv) -> std::string {
         const std::string_view action = argc > 2 ? argv[2] : "";
         if (action == "delete-all") return argc == 3 ? "" : "--watermark delete-all takes no NAME";
         if (action != "save" && action != "load" && action != "delete")
             return "--watermark needs save, load or delete NAME, or delete-all";
         return argc == 4 && argv[3][0] != '\0' ? "" : "--watermark " + std::string(action) + " needs one NAME";
     },
     [](int argc, char** argv) { return plvhost::RunWatermarkCommand(argv[2], argc > 3 ? argv[3] : ""); }},
    {"--favorites", NoArguments, [](int, char**) { return plvhost::RunFavoritesCommand(); }},
    {"--favorite",
     [](int argc, char** argv) { return plvhost::FavoriteMistake(std::vector<std::string>(argv + 2, argv + argc)); },
     [](int argc, char** argv) { return plvhost::RunFavoriteCommand(std::vector<std::string>(argv + 2, argv + argc)); }},
    {"--special-pages", NoArguments, [](int, char**) { return plvhost::RunSpecialPagesCommand(); }},
    {"--special-page",
     [](int argc, char** argv) -> std::string {
         const std::string_view action = argc > 2 ? argv[2] : "";
         if (action == "delete-all") return argc == 3 ? "" : "--special-page delete-all takes no ROW";
         if (action != "delete") return "--special-page needs delete ROW or delete-all";
         if (argc != 4) return "--special-page delete needs one ROW";
         const std::string_view row = argv[3];
         const bool digits = !row.empty() && row.size() <= 9 &&
                             row.find_first_not_of("0123456789") == std::string_view::npos && row[0] != '0';
         return digits ? "" : "--special-page delete " + std::string(row) + ": ROW is a row number from 1";
     },
     [](int argc, char** argv) { return plvhost::RunSpecialPageCommand(argv[2], argc > 3 ? argv[3] : ""); }},
    {"--features", NoArguments, [](int, char**) { return plvhost::RunFeaturesCommand(); }},
    {"--caps", NoArguments, [](int, char**) { return plvhost::RunCapsCommand(); }},
    {"--papers", NoArguments, [](int, char**) { return plvhost::RunPapersCommand(); }},
    {"--layout", NoArguments, [](int, char**) { return plvhost::RunLayoutCommand(); }},
    {"--show-dialog",
     [](int argc, char** argv) { return plvhost::ShowDialogMistake(std::vector<std::string>(argv + 2, argv + argc)); },
     [](int argc, char** argv) { return plvhost::RunShowDialogCommand(std::vector<std::string>(argv + 2, argv + argc)); }},
    {"--sheet",
     [](int argc, char** argv) { return plvhost::SheetMistake(std::vector<std::string>(argv + 2, argv + argc)); },
     [](int argc, char** argv) { return plvhost::RunSheetCommand(std::vector<std::string>(argv + 2, argv + argc)); }},
    {"--transfer",
     [](int argc, char** argv) -> std::string {
         if (argc < 3) return "--transfer needs a KIND from 0 to 9";
         if (argc > 3) return std::string("--transfer takes one KIND, not \"") + argv[3] + "\" as well";
         const std::string_view kind = argv[2];
         if (kind.size() == 1 && kind[0] >= '0' && kind[0] <= '9') return {};
         return "--transfer " + std::string(kind) + ": a KIND is a number from 0 to 9";
     },
     [](int, char** argv) { return plvhost::RunTransferCommand(argv[2][0] - '0'); }},
    {"--check", OneAssignment,
     [](int, char** argv) {
         const std::string assignment = argv[2];
         const size_t equals = assignment.find('=');
         return plvhost::RunCheckCommand(assignment.substr(0, equals), assignment.substr(equals + 1));
     }},
    {"--devmode", NoArguments, [](int, char**) { return plvhost::RunDevmodeCommand(); }},
    {"--ticket",
     [](int argc, char**) -> std::string {
         if (argc == 3 || argc == 4) return {};
         return argc < 3 ? "--ticket needs the PrintTicket IN.xml" : "--ticket takes IN.xml and at most OUT.xml";
     },
     [](int argc, char** argv) { return plvhost::RunTicketCommand(argv[2], argc == 4 ? argv[3] : ""); }},
    {"--register-form",
     [](int argc, char** argv) -> std::string {
         if (argc == 3 && argv[2][0] != '\0') return {};
         return argc > 3 ? "--register-form takes one FILE" : "--register-form needs a FILE";
     },
     [](int, char** argv) { return plvhost::RunRegisterFormCommand(argv[2]); }},
    {"--ddm",
     [](int argc, char** argv) -> std::string {
         for (int i = 2; i < argc; ++i)
             if (!plvhost::IsDdmAssignment(argv[i]))
                 return std::string("--ddm ") + argv[i] + ": a setting by identifier is ID=Value";
         return {};
     },
     [](int argc, char** argv) {
         return plvhost::RunDdmCommand(std::vector<std::string>(argv + 2, argv + argc));
     }},
    {"--params",
     [](int argc, char** argv) -> std::string {
         for (int i = 2; i < argc; ++i)
             if (!ParameterId(argv[i])) return std::string("--params ") + argv[i] +
                        ": a parameter is a number from 1 to 65535 (decimal, or hexadecimal after 0x)";
         return {};
     },
     [](int argc, char** argv) {
         std::vector<unsigned> ids;
         for (int i = 2; i < argc; ++i) ids.push_back(*ParameterId(argv[i]));
         return plvhost::RunParamsCommand(ids);
     }},
    {"--devdata", NoArguments, [](int, char**) { return plvhost::RunDevdataCommand(); }},
    {"--ddm-session",
     [](int argc, char** argv) { return plvhost::DdmSessionMistake(std::vector<std::string>(argv + 2, argv + argc)); },
     [](int argc, char** argv) {
         return plvhost::RunDdmSessionCommand(std::vector<std::string>(argv + 2, argv + argc));
     }},
    {"--comm-find", CommMistake,
     [](int argc, char** argv) { return plvhost::RunCommCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc)); }},
    {"--comm-device", CommMistake,
     [](int argc, char** argv) { return plvhost::RunCommCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc)); }},
    {"--comm-jobs", CommMistake,
     [](int argc, char** argv) { return plvhost::RunCommCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc)); }},
    {"--comm-cancel", CommMistake,
     [](int argc, char** argv) { return plvhost::RunCommCommand(argv[1], std::vector<std::string>(argv + 2, argv + argc)); }},
    {"--setup-network",
     [](int argc, char** argv) -> std::string {
         if (argc < 3) return "--setup-network needs the printer's address A.B.C.D";
         if (argc > 3) return std::string("--setup-network takes one address, not \"") + argv[3] + "\" as well";
         return {};
     },
     [](int, char** argv) { return plvhost::RunSetupNetworkCommand(argv[2]); }},
    {"--setup-remove",
     [](int argc, char** argv) -> std::string {
         if (argc == 3 && (std::string_view(argv[2]) == "network" || std::string_view(argv[2]) == "usb")) return {};
         return "--setup-remove takes one kind of printer: network or usb";
     },
     [](int, char** argv) { return plvhost::RunSetupRemoveCommand(argv[2]); }},
    {"--setup-usb",
     [](int argc, char** argv) -> std::string {
         return argc == 2 ? std::string() : std::string("--setup-usb takes nothing more, not \"") + argv[2] + "\"";
     },
     [](int, char**) { return plvhost::RunSetupUsbCommand(); }},
    {"--setup-plug-usb",
     [](int argc, char** argv) -> std::string {
         return argc == 2 ? std::string() : std::string("--setup-plug-usb takes nothing more, not \"") + argv[2] + "\"";
     },
     [](int, char**) { return plvhost::RunSetupPlugUsbCommand(true); }},
    {"--setup-unplug-usb",
     [](int argc, char** argv) -> std::string {
         return argc == 2 ? std::string() : std::string("--setup-unplug-usb takes nothing more, not \"") + argv[2] + "\"";
     },
     [](int, char**) { return plvhost::RunSetupPlugUsbCommand(false); }},
    {"--despool",
     [](int argc, char** argv) -> std::string {
         if (argc == 2) return {};
         const std::string_view mode = argc == 4 ? argv[3] : "";
         if (std::string_view(argv[2]) == "--truetype" && (mode == "1" || mode == "2" || mode == "3")) return {};
         return "--despool takes nothing more but the print road's --truetype 1, 2 or 3";
     },
     [](int argc, char** argv) {
         return plvhost::RunDespoolCommand(argc == 4 ? static_cast<short>(argv[3][0] - '0') : 0);
     }},
    {"--print",
     [](int argc, char** argv) -> std::string {
         // "-o JOB" closes the command when it is given; without it the job goes to the port.
         const bool toFile = argc >= 4 && std::string_view(argv[argc - 2]) == "-o";
         if (toFile && argv[argc - 1][0] == '\0') return "--print -o needs a file name";
         for (int i = 2; i < (toFile ? argc - 2 : argc); ++i)
             if (std::string_view(argv[i]) == "-o") return "--print ends with -o JOB";
         if (argc < (toFile ? 5 : 3)) return "--print needs FILE.emf";
         return {};
     },
     [](int argc, char** argv) {
         const bool toFile = std::string_view(argv[argc - 2]) == "-o";
         return plvhost::RunPrintCommand(std::vector<std::string>(argv + 2, argv + argc - (toFile ? 2 : 0)),
                                         toFile ? argv[argc - 1] : "");
     }},
};

} // namespace

int main(int argc, char** argv)
{
    plvhost::PrintMessageBoxes();
    // The plug-ins lend the settings model the constraint engine when they start.
    Zqpf::InstallConstraintEngine();
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "-h" || first == "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (const CCommand& command : kCommands) {
        if (first != command.option) continue;
        if (const std::string mistake = command.mistake(argc, argv); !mistake.empty())
            return RefuseCommandLine(mistake);
        try {
            return command.run(argc, argv);
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "plvhost: %s\n", e.what());
            return 1;
        }
    }
    const bool settingsOptions = first.substr(0, 2) == "--";
    std::vector<plvhost::CAssignment> sets;
    std::vector<std::string> gets;
    // An option the job does not know is no file name ("./-x" names a file "-x").
    const bool unknownOption = !settingsOptions && first.size() > 1 && first[0] == '-';
    const std::string mistake = unknownOption     ? "unknown option " + std::string(first)
                                : settingsOptions ? ParseSettingsOptions(argc, argv, &sets, &gets)
                                : argc > 2        ? "one description file at most, not \"" + std::string(argv[2]) + "\" as well"
                                                  : std::string();
    if (!mistake.empty()) return RefuseCommandLine(mistake);
    try {
        if (settingsOptions) return plvhost::RunSettingsCommand(sets, gets);
        return argc == 2 ? ListDescriptionFile(argv[1]) : ListSamplePrinter();
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "plvhost: %s\n", e.what());
        return 1;
    }
}
