/*
 * Turns a stored favourite into live settings and tells later whether the two still agree.
 * Applying works in stages on one model: the stored values are set, the resolution rules run over
 * them, then the open rules. Each stage relies on the settings the one before it left, so their
 * order matters. For a user favourite, the answer to a question then decides whether the corrected
 * values go back to the store. The comparison leaves its verdict in "IsFavoriteChanged".
 */
#include "ui/favorites/selection/favorite_apply.h"

#include "ui/favorites/command/CFavoriteFromReg.h"
#include "ui/favorites/command/CUICmd_Favorite.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/constraints/CMessage.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/features/option_checks.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Zqpf {

namespace {

// The features whose value a favourite's choice does not fix: never compared.
constexpr const char* kNotCompared[] = {
    "FavoriteCurrentSelName", "OutputBin",        "PJLOutputBin",           "DocPropFileName",
    "SelectedOutputFormCRC",  "SelectedFormName", "SelectedFormType",       "ICMMethod",
    "PrinterPreference",      "MixPageSize_RM",   "ResConversionThreshold", "FontThreshold",
    "DefaultSource",          "SelectedLocalFormWidth", "SelectedLocalFormLength", "Resolution",
    "TTOption",               "ColorMode"};

// The mark before the name of a favourite the settings differ from.
constexpr UINT kChangedMark = 20627;

// The header and footer font left empty by a favourite stands for this plug-in string.
constexpr UINT kDefaultHeaderFooterFont = 20540;

// The value set, or held already.
bool SetValue(IDataMgr* data, const std::string& feature, const std::u16string& value)
{
    const HRESULT hr = value.empty() ? data->SetOptionString(feature, std::string()) : data->SetOptionW(feature, value);
    if (SUCCEEDED(hr)) return true;
    // A failed set is forgiven when the feature already holds the value: "2Up" refused over a
    // current "2Up" gives true, over "None" false.
    std::u16string current;
    return SUCCEEDED(data->GetOptionW(feature, current)) && current == value;
}

void ApplySolutions(IDataMgr* data, const CFinalSolutionsInfo& solutions)
{
    for (const CSolution& solution : solutions.GetSolutions())
        (void)data->SetOptionString(solution.feature, solution.option);
}

} // namespace

std::u16string FavoriteMessageLibraries(IDataMgr* data)
{
    std::u16string libraries;
    if (!data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

void ReportFavoritesNotKept(IDataMgr* data, HWND owner, const CFavoriteNames& names)
{
    if (!data || names.empty()) return;
    CMessage message(*data, FavoriteMessageLibraries(data), owner, CMessage::kWarning);
    message.LoadCaption(kFavoritesNotKeptCaption);
    message.AddResourceText(kFavoritesNotKeptText);
    for (const std::u16string& name : names) message.AddText(u"    " + name + u"\n");
    (void)message.Show();
}

CFavoriteApplyResult ApplyFavorite(CUICmd_Favorite& command, IDataMgr* data, HWND owner, const std::u16string& name)
{
    CFavoriteApplyResult result;
    if (!data || !command.IsFavoriteExist(name)) return result;
    result.applied = true;
    // A copy of its own, so whatever RemoveHeaderFooterFeatures changes stays out of the list
    // UpdateFavoriteChanged asks the command for.
    CFeatureList features = command.GetFeatureList();
    (void)command.RemoveHeaderFooterFeatures(features);
    for (const std::string& feature : features) {
        std::u16string value;
        bool usedDefault = true;
        (void)command.ReadFavoriteValue(name, feature, value, usedDefault);
        // A value the feature does not take counts as refused, as a locked one does; the empty
        // text goes as the narrow one, which the model takes for a text feature.
        const std::string narrow = WStringToUtf8(value);
        // The lock is asked first, so a locked feature is never set. A refusal does not end the
        // loop: with "MultipleUp" locked, "Copies" still becomes 3.
        if (!IsChangeAllowedByCustomize(data, feature, narrow) || !SetValue(data, feature, value)) result.refused = true;
    }

    CFinalSolutionsInfo resolution;
    std::string driverResolution;
    // The resolution is sent as a change to its own current value, to have the rules judge it
    // against the values just set. Their solutions must be in the model before the open check
    // looks at it.
    if (FAILED(data->GetOptionString("DriverResolution", driverResolution))) driverResolution.clear();
    (void)data->ApplyChange(nullptr, 0, "DriverResolution", driverResolution.c_str(), &resolution);
    ApplySolutions(data, resolution);

    CFinalSolutionsInfo open;
    (void)data->ApplyChange(nullptr, 0, "DocProp", "OPEN", &open);
    // Taken before CheckHeaderFooterValues gets `open`, so the store update below works from the
    // list as the rules gave it.
    const std::list<CSolution> corrected = open.GetSolutions();
    CFavoriteFromReg favorite(name, data);
    CFeatureList drop;
    bool changed = false;
    command.CheckHeaderFooterValues(&favorite, open, drop, changed);
    CFeatureOptionPairs pairs;
    for (const CSolution& solution : open.GetSolutions()) {
        (void)data->SetOptionString(solution.feature, solution.option);
        // Once true it stays true. A solution that is not reportable is still set and listed in
        // `pairs`, but opens no box by itself.
        if (!changed) changed = IsReportableChange(solution.feature);
        pairs.push_back({solution.feature, solution.option});
    }

    const std::u16string libraries = FavoriteMessageLibraries(data);
    // Comes before the test of `changed`, so a favourite applied only in part never reaches the
    // question that rewrites it, and changedByRules stays false whatever the rules did.
    if (result.refused) {
        (void)CCstMessage_112(*data, libraries, owner).Show();
        return result;
    }
    if (!changed) return result;
    result.changedByRules = true;
    if (command.IsDefaultFavorite(name)) {
        (void)CCstMessage_60(*data, libraries, owner, "Favorites", name).Confirm(pairs);
        return result;
    }
    // Declining leaves the corrected settings in force, as they were set before the question; only
    // the store keeps the old values.
    if (!CCstMessage_59(*data, libraries, owner, "Favorites", name).Confirm(pairs)) return result;
    bool kept = true;
    for (const std::string& feature : drop) {
        favorite.RemoveValue(feature);
        std::u16string left;
        // A removal is judged by reading back: a value that can still be read was not removed.
        // Failures only clear `kept`, so the remaining values are still tried.
        if (favorite.GetValue(feature, left)) kept = false;
    }
    for (const CSolution& solution : corrected) {
        if (solution.feature == "DocProp") continue;
        const std::u16string value = Utf8ToWString(solution.option);
        // The paper gets two writes, this one and then the plain value like other features; the
        // second is tried even if the first fails.
        if (solution.feature == "PaperSize" && !command.WriteFavoritePaperSize(name, solution.feature, value))
            kept = false;
        if (!command.WriteFavoriteValue(name, solution.feature, value)) kept = false;
    }
    result.updated = kept;
    if (!kept) ReportFavoritesNotKept(data, owner, {name});
    return result;
}

// The flag starts at "False"; the first difference turns it to "True" and ends the search.
void UpdateFavoriteChanged(CUICmd_Favorite& command, IDataMgr* data)
{
    if (!data) return;
    (void)data->SetOptionString("IsFavoriteChanged", "False");
    std::u16string name;
    if (FAILED(data->GetOptionW("FavoriteCurrentSelName", name))) name.clear();
    std::string pdl;
    const bool pcl = SUCCEEDED(data->GetOptionString("PDLKind", pdl)) && pdl == "PCL";
    const CFeatureList features = command.GetFeatureList();
    for (const std::string& feature : features) {
        if (std::find(std::begin(kNotCompared), std::end(kNotCompared), feature) != std::end(kNotCompared)) continue;
        if (pcl && feature == "WarningDisplaying") continue;
        std::u16string current, stored;
        bool usedDefault = true;
        // A feature that cannot be read counts as empty, so it matches only an empty stored value.
        if (FAILED(data->GetOptionW(feature, current))) current.clear();
        (void)command.ReadFavoriteValue(name, feature, stored, usedDefault);
        if (current == stored) continue;
        // Empty and the plug-in's font name are the same choice: with nothing stored, a current
        // "Standard Font" is no change if that is the plug-in string, while "Mono" is one.
        if (feature == "HFFont" && stored.empty()) {
            std::u16string standard;
            if (!data->GetPlugInString(kDefaultHeaderFooterFont, standard)) standard.clear();
            if (current == standard) continue;
        }
        (void)data->SetOptionString("IsFavoriteChanged", "True");
        return;
    }
}

std::u16string ChangedFavoriteText(IDataMgr* data, const std::u16string& name)
{
    if (!data) return name;
    std::u16string text;
    if (!data->GetPlugInString(kChangedMark, text)) text.clear();
    text += name;
    std::list<std::string> values;
    if (FAILED(data->GetFeatureAttributeString("FavoriteCurrentSelName", "*MaxLength:", values)) || values.empty())
        return text;
    const int max = static_cast<int>(StringToULong(values.front()));
    if (max <= 0) return text;
    if (IsPJLUTF8Model(data)) {
        (void)TruncateString(text, max, false);
        return text;
    }
    // Measured in the ANSI code page, which the closed list draws in.
    const UINT codePage = GetACP();
    // This call only counts bytes. The length is passed, so no terminator is included and the size
    // compares directly with `max`.
    const int size = WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= max) return text;
    std::string bytes(static_cast<size_t>(size), '\0');
    (void)WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                              nullptr);
    size_t keep = 0;
    // Takes whole characters while they fit. "*" and three kana in code page 932 are 7 bytes; with
    // a limit of 4, `keep` goes to 1, then 3, and stops because 3 + 2 > 4.
    while (keep < bytes.size()) {
        const size_t width = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[keep])) ? 2 : 1;
        if (keep + width > static_cast<size_t>(max)) break;
        keep += width;
    }
    // No room for even the first character. MultiByteToWideChar fails on a length of zero, so the
    // empty text is returned here.
    if (keep == 0) return std::u16string();
    const int wide = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(keep), nullptr, 0);
    std::u16string cut(static_cast<size_t>(wide > 0 ? wide : 0), u'\0');
    if (wide > 0) (void)MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(keep), cut.data(), wide);
    return cut;
}

} // namespace Zqpf
