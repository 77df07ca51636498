/*
 * Answers yes-or-no questions about a job's texts and trims document names, reading the settings
 * model by keyword on each call and keeping nothing between calls. The name trimming checks its
 * switch first and only then collects the prefixes, so a job with the switch off skips the walk
 * through the options.
 */
#include "framework/model/outside/document_helpers.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

namespace {

constexpr const char* kHeaderFooterSwitches[] = {"HFUserNameToPrint",   "HFUserIDToPrint", "HFDocNameToPrint",
                                                 "HFPageNumberToPrint", "HFDateToPrint",   "HFTimeToPrint"};

bool ReadsOn(IDeviceModelMgr* model, const char* keyword)
{
    // Success is tested before the text, so whatever a failed read leaves behind is not compared.
    // The match is exact: "on" counts as off.
    std::string value;
    return SUCCEEDED(model->GetOptionString(keyword, value)) && value == "On";
}

} // namespace

void GetExePrefixList(IDeviceModelMgr* model, std::vector<std::u16string>& prefixes)
{
    prefixes.clear();
    if (!model) return;
    std::vector<std::string> options;
    if (FAILED(model->GetOptionNames("ExePrefixInfo", options, 0))) return;
    for (const std::string& option : options) {
        // A new list for each option keeps the previous option's values away from front().
        std::list<std::string> values;
        if (FAILED(model->GetOptionAttributeString("ExePrefixInfo", option, "*Description:", values)) ||
            values.empty())
            continue;
        prefixes.push_back(Utf8ToWString(values.front()));
    }
}

void RemoveAppNameFromDocName(IDeviceModelMgr* model, std::u16string& documentName)
{
    if (!model || !ReadsOn(model, "RemoveAppNamefromDocName")) return;
    std::vector<std::u16string> prefixes;
    GetExePrefixList(model, prefixes);
    for (const std::u16string& prefix : prefixes) {
        if (documentName.starts_with(prefix)) {
            // With "Editor - " listed before "Editor - Viewer ", the name "Editor - Viewer
            // notes.txt" loses nine characters and keeps "Viewer notes.txt".
            documentName.erase(0, prefix.size());
            return;
        }
    }
}

bool IsHeaderFooterPrinted(IDeviceModelMgr* model)
{
    if (!model) return false;
    for (const char* keyword : kHeaderFooterSwitches)
        if (ReadsOn(model, keyword)) return true;
    return false;
}

bool IsWatermarkSelected(IDeviceModelMgr* model)
{
    if (!model) return false;
    std::u16string name;
    return SUCCEEDED(model->GetOptionW("wmName", name)) && !name.empty();
}

} // namespace Zqpf
