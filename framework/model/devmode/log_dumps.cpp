/*
 * Writes a few driver settings to the trace log and decides which values must not appear there.
 * The dump asks the manager for each option and passes its name through IsSecretFeature before the
 * value is written. A setting that cannot be read costs only its own line.
 */
#include "framework/model/devmode/log_dumps.h"

#include "framework/foundation/CLog.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/features/feature_text.h"
#include "framework/settings/CDevicePortal.h"

#include "platform/errors.h"

#include <iomanip>
#include <list>
#include <string>

namespace Zqpf {

namespace {

constexpr const char* kHidden = "(hidden)";

bool IsPostScriptModel(IDeviceModelMgr* manager)
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    // Looks at the default option of the description, not the current one; a failed read counts as
    // not PostScript.
    return manager->GetFeatureAttribute("PDLKind", "DefaultOption", &type, &data, &size) == S_OK &&
           AttributeText(data, size) == "PS";
}

} // namespace

bool IsSecretFeature(IDeviceModelMgr* manager, const char* keyword)
{
    if (!keyword) return false;
    // Comes before the manager check, so portal passwords are recognised even without a model.
    if (CDevicePortal::IsAccountSecret(Utf8ToWString(keyword))) return true;
    if (!manager) return false;
    std::list<std::string> security;
    return manager->GetFeatureAttributeString(keyword, "*Security:", security) == S_OK && !security.empty() &&
           security.front() == "Encrypt";
}

void DumpPrivateDevmode(CLog& log, IDeviceModelMgr* manager)
{
    log << "<PrivateDevmode>" << '\n' << std::flush;
    if (!manager) return;
    const bool postScript = IsPostScriptModel(manager);
    for (const char* keyword : {"OutputBin", "OutputMethod", "OutputColor", "BypassPaperType"}) {
        if (postScript && std::string_view(keyword) == "BypassPaperType") continue;
        const char* option = nullptr;
        if (manager->GetOption(keyword, &option) != S_OK || !option) {
            log << "Failed to get the setting of " << keyword << '\n' << std::flush;
            continue;
        }
        // The width applies to the name only, since setw lasts for one output.
        log << std::setw(25) << keyword << "=  " << (IsSecretFeature(manager, keyword) ? kHidden : option)
            << '\n'
            << std::flush;
    }
}

} // namespace Zqpf
