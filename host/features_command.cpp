/*
 * Prints one line for each feature of the sample printer's settings model, built from the device
 * model manager and the administrator's presets. The command opens the sample settings, starts the
 * trace, asks the manager for the keywords and passes each to PrintFeature, which gathers value,
 * display name and notes into a single string. The settings must stay open throughout, since every
 * lookup goes through their manager. The presets are loaded at the first feature and shared by the
 * rest.
 */
#include "host/features_command.h"

#include "host/sample_printer.h"

#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/features/CFeature.h"
#include "framework/model/features/CFeature_PlugIn.h"

#include "host/sample_settings.h"
#include "host/trace_log.h"

#include "models/sample_model.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CDeviceModelMgr;

// The pseudo feature that names the resource libraries; it is no setting.
constexpr const char* kResourceFeature = "RESDLL";

// Only the first value of the attribute is compared, and the match is exact, case included.
bool IsEncrypted(CDeviceModelMgr& manager, const char* keyword)
{
    std::list<std::string> security;
    return manager.GetFeatureAttributeString(keyword, "*Security:", security) == S_OK && !security.empty() &&
           security.front() == "Encrypt";
}

// The administrator's presets of the driver's configuration file of the manager's printer, read
// once (the refused ones reported then).
const Zqpf::CPreConfigInfo& PreConfigOf(CDeviceModelMgr& manager)
{
    // Built from the manager of the first call and kept for the life of the process; a later call
    // with another manager would still get these presets.
    static const Zqpf::CPreConfigInfo preConfig(manager.GetContext(), nullptr);
    // The comma expression ties the report to the initialisation of a static, so it runs once
    // however many features are printed.
    static const bool reported = (ReportRefusedPresets(preConfig), true);
    (void)reported;
    return preConfig;
}

void PrintFeature(CDeviceModelMgr& manager, const char* keyword)
{
    std::string line = std::string("  ") + keyword + " = ";
    std::string option;
    // The order of the branches matters: the encryption test comes before the one that appends the
    // option, so a hidden value never enters the line.
    if (manager.GetOptionString(keyword, option) != S_OK) {
        line += "(no value)";
    } else if (IsEncrypted(manager, keyword)) {
        line += "(hidden)";
    } else {
        // An empty option is shown as a pair of quotes, which tells it apart from a value that
        // could not be read.
        line += option.empty() ? "\"\"" : option;
    }
    std::u16string name;
    // The display name is left out when it adds nothing: the lookup failed, gave "unknown" or
    // repeated the keyword.
    if (manager.GetFeatureDisplayNameW(keyword, name) && name != u"unknown" &&
        name != Zqpf::Utf8ToWString(keyword))
        line += "  \"" + Zqpf::WStringToUtf8(name) + "\"";
    std::vector<std::string> notes;
    Zqpf::CFeature* feature = manager.FindFeature(keyword);
    // A dynamic_cast of a null pointer gives null, so a keyword without a feature object simply
    // gets no such note.
    if (auto* plugIn = dynamic_cast<Zqpf::CFeature_PlugIn*>(feature); plugIn && plugIn->IsMapped())
        notes.push_back(std::string("GPD ") + plugIn->GetCoreFeatureKeyword());
    if (feature && feature->GetModelKind() == Zqpf::CFeature::kCore) notes.push_back("GPD only");
    if (feature && feature->IsFixed()) notes.push_back("fixed");
    const Zqpf::CPreConfigInfo& preConfig = PreConfigOf(manager);
    std::string preset;
    if (preConfig.GetEnforcedOption(keyword, preset))
        notes.push_back("fixed by the administrator: " + preset);
    if (preConfig.GetDefaultOption(keyword, preset)) notes.push_back("administrator's default: " + preset);
    if (const auto display = preConfig.GetDisplayMap().find(std::string_view(keyword));
        display != preConfig.GetDisplayMap().end()) {
        // Any entry other than HIDE or DIMOUT is reported as shown.
        notes.push_back(display->second == "HIDE"     ? "hidden by the administrator"
                        : display->second == "DIMOUT" ? "dimmed by the administrator"
                                                      : "shown by the administrator");
    }
    // The first note opens the bracket and later ones follow a comma: "GPD PaperSize" and "fixed"
    // give "[GPD PaperSize, fixed]".
    for (size_t i = 0; i < notes.size(); ++i) line += (i ? ", " : "  [") + notes[i];
    if (!notes.empty()) line += "]";
    std::printf("%s\n", line.c_str());
}

} // namespace

int RunFeaturesCommand()
{
    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    CDeviceModelMgr& manager = sample.Manager();
    const std::u16string device = plvmodels::kSampleModelName;
    const std::string& gpdPath = sample.GpdPath();
    // Begun only after the printer is open, so the early return above leaves no entry line without
    // its exit line.
    BeginTrace(sample.Printer(), "plvhost --features");
    TraceDevmodes(manager.GetPublicData(), &manager);

    const char** keywords = nullptr;
    // Starting from null and 0 makes an enumeration that delivers nothing an empty list, printed
    // as 0 features.
    DWORD count = 0;
    (void)manager.EnumFeatures(&keywords, &count);
    // Uses the same filter as the loop below, so the heading agrees with the lines printed: 120
    // keywords including the pseudo feature give 119.
    const DWORD listed =
        static_cast<DWORD>(std::count_if(keywords, keywords + count, [](const char* keyword) {
            return std::strcmp(keyword, kResourceFeature) != 0;
        }));
    std::printf("Features of the printer \"%s\" (Unidrv core, GPD %s): %lu features\n",
                Zqpf::WStringToUtf8(device).c_str(), gpdPath.c_str(), static_cast<unsigned long>(listed));
    for (DWORD i = 0; i < count; ++i)
        if (std::strcmp(keywords[i], kResourceFeature) != 0) PrintFeature(manager, keywords[i]);
    EndTrace("plvhost --features");
    return 0;
}

} // namespace plvhost
