/*
 * Answers questions about options through the data-manager facade, and writes options back through
 * it or through the settings model. The customisation check is a chain in which the first decisive
 * answer ends it: driver state, current option, fixed feature, constraint solutions, final
 * settings. The group reset recurses through the layout and carries the names of its ancestors, so
 * a layout that contains itself still ends.
 */
#include "framework/model/features/option_checks.h"

#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/CDriverCustomizeInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <stdexcept>

namespace Zqpf {

namespace {

// The option level at which a constraint hides an option.
constexpr INT kHidden = 5;
// Check answers whose solutions name options the change would move: not allowed, dimmed,
// hidden.
constexpr INT kNotAllowed = 6;
constexpr INT kDimmed = 9;
// An action of the constraint check, on another scale than kHidden: a hidden option has level 5
// there but action 10 here.
constexpr INT kHide = 10;

// The zero-terminated text at `at`; false when its zero is not within the block.
bool ReadText(std::span<const BYTE> block, size_t& at, std::string& text)
{
    const BYTE* begin = block.data() + at;
    // The search is bounded by the bytes left, so `at` must not lie past the end. On failure
    // neither `at` nor `text` is changed.
    const void* zero = std::memchr(begin, 0, block.size() - at);
    if (!zero) return false;
    const size_t length = static_cast<size_t>(static_cast<const BYTE*>(zero) - begin);
    text.assign(reinterpret_cast<const char*>(begin), length);
    at += length + 1;
    return true;
}

// Whether the entry would move a feature that the customisation fixes off its fixed option.
bool MovesFixedFeature(const CCustomizeInfo& customize, const std::string& feature, const std::string& option)
{
    // With a feature fixed to Changed, Default gives true and Changed gives false; a feature that
    // is not fixed gives false for every option.
    return customize.IsNotChange(feature) && !customize.IsFixedToOption(feature, option);
}

// Resets the features of each child, then goes down into that child. `path` holds the entries from
// the start down to `entry`; a child is on it only during its own walk, so one that stands in two
// branches is walked in both.
void ResetChildren(IDataMgr* facade, const std::string& entry, std::vector<std::string>& path)
{
    std::list<std::string> children;
    try {
        if (!facade->EnumLayout(entry, children, false)) return;
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& child : children) {
        std::vector<std::string> features;
        bool bound = false;
        try {
            bound = facade->GetFeatures(child, features);
        } catch (const std::exception&) {
            bound = false;
        }
        if (bound) {
            for (const std::string& feature : features) {
                std::list<std::string> defaults;
                if (facade->GetFeatureAttributeString(feature, "DefaultOption", defaults) == S_OK &&
                    !defaults.empty())
                    (void)facade->SetOptionString(feature, defaults.front());
            }
        }
        // The features are reset before this test, so an item that repeats an ancestor still has
        // its own features set; only the descent is skipped.
        if (std::find(path.begin(), path.end(), child) != path.end()) continue;
        path.push_back(child);
        ResetChildren(facade, child, path);
        path.pop_back();
    }
}

} // namespace

std::vector<std::pair<std::string, std::string>> ParsePairBlock(std::span<const BYTE> block)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = 0;
    while (at < block.size()) {
        std::string name;
        if (!ReadText(block, at, name) || name.empty()) break;
        std::string value;
        // A name that ends on the last byte leaves no value to read: Copies and its zero take 7
        // bytes, so `at` becomes 7, the block size, and the pair is dropped.
        if (at >= block.size() || !ReadText(block, at, value)) break;
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return pairs;
}

void SetTempValuesFromPairs(IDeviceModelMgr* model, DWORD count, const BYTE* block)
{
    if (!model || !block) return;
    // A pair the model refuses does not stop those after it.
    for (const auto& [name, value] : ParsePairBlock(std::span<const BYTE>(block, count)))
        (void)model->SetOptionString(name, value);
}

bool IsCurrentOption(IDataMgr* facade, const std::string& feature, const std::string& option)
{
    std::string current;
    return facade && facade->GetOptionString(feature, current) == S_OK && current == option;
}

bool IsChangeAllowedByCustomize(IDataMgr* facade, const std::string& feature, const std::string& option)
{
    if (!facade) return true;
    IDeviceModelMgr* model = facade->GetDeviceModelMgr();
    if (!CDriverCustomizeInfo(model, facade->GetContext()).IsCustomized()) return true;
    if (IsCurrentOption(facade, feature, option)) return true;

    const CCustomizeInfo customize(model);
    if (MovesFixedFeature(customize, feature, option)) return false;

    CWhyCstInfo why;
    (void)facade->CheckOptionAndReset(nullptr, 0, feature.c_str(), option.c_str(), &why);
    const INT action = why.GetAction();
    // Other actions leave the solutions unread: with action 2, a solution that moves a fixed
    // feature does not refuse the change here, and the final settings decide.
    if (action == kNotAllowed || action == kDimmed || action == kHide) {
        for (const CCstEntry& entry : why.GetSolutions())
            if (MovesFixedFeature(customize, entry.feature, entry.option)) return false;
    }

    CFinalSolutionsInfo solutions;
    (void)facade->ApplyChange(nullptr, 0, feature.c_str(), option.c_str(), &solutions);
    // The pass over locked settings flags a change it refused; the record then holds at most
    // the fallback paper, which moves nothing fixed.
    if (solutions.GetWarning()) return false;
    for (const CSolution& solution : solutions.GetSolutions())
        if (MovesFixedFeature(customize, solution.feature, solution.option)) return false;
    return true;
}

bool IsOptionHidden(IDataMgr* facade, std::string feature, std::string option)
{
    if (!facade) return false;
    CCstOptionsInfo options;
    if (!facade->EvaluateRulesEx(nullptr, 0, feature.c_str(), &options)) return false;
    const std::list<CCstOptionLevel> levels = options.GetList();
    for (const CCstOptionLevel& level : levels)
        if (level.option == option && level.level == kHidden) return true;
    return false;
}

bool IsCurrentOptionHidden(IDataMgr* facade, const std::string& feature)
{
    std::string current;
    if (!facade || facade->GetOptionString(feature, current) != S_OK) return false;
    return IsOptionHidden(facade, feature, current);
}

bool IsCurrentOptionListed(IDataMgr* facade, const std::string& feature)
{
    if (!facade) return false;
    std::string current;
    // A failed read searches for the empty text, which is found only if the feature offers an
    // option with an empty name.
    if (facade->GetOptionString(feature, current) != S_OK) current.clear();
    std::vector<std::string> options;
    (void)facade->GetOptionNames(feature, options, 0);
    return std::find(options.begin(), options.end(), current) != options.end();
}

bool ResetGroupToDefault(IDataMgr* facade, const std::string& entry)
{
    if (!facade) return true;
    // The entry itself starts the path, so a child with the same name is not walked again.
    std::vector<std::string> path{entry};
    ResetChildren(facade, entry, path);
    return true;
}

} // namespace Zqpf
