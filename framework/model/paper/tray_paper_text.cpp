/*
 * Turns the option values stored for the device's trays into texts for display. The tray functions
 * share one pattern: read the feature's value, then look up a name for it, or format it when it is
 * a custom size, and clear the output when a step fails. EnumTrayPaperInfo goes over all visible
 * trays and lists the short size names that occur more than once. Its result is meant to be passed
 * to GetTrayPaperSizeText as `duplicates`, so it has to be built first, and again when the trays
 * change. All data comes through the IDataMgr argument; nothing is cached.
 */
#include "framework/model/paper/tray_paper_text.h"

#include "framework/foundation/strings.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/paper_checks.h"

#include "platform/errors.h"

#include <cstdio>
#include <limits>
#include <list>
#include <map>
#include <set>
#include <vector>

namespace Zqpf {

namespace {

// A custom size: "*Size:W,L"; a value that begins "*Size" but is otherwise malformed is no
// paper name either.
constexpr std::string_view kCustomSize = "*Size";

// An empty value counts as unread, and so does a null data manager, so the callers that start here
// need no null check of their own.
bool ReadValue(IDataMgr* data, const std::string& feature, std::string& value)
{
    value.clear();
    return data && SUCCEEDED(data->GetOptionString(feature, value)) && !value.empty();
}

// Decimal digits only, fitting 32 bits.
bool ParseMicrometres(std::string_view text, UINT32& out)
{
    if (text.empty()) return false;
    UINT64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<UINT64>(c - '0');
        // Checked after every digit: the value before each step fits 32 bits, so ten times it plus
        // a digit cannot overflow 64 bits, however long the text is.
        if (value > std::numeric_limits<UINT32>::max()) return false;
    }
    out = static_cast<UINT32>(value);
    return true;
}

std::u16string Ascii(const char* text)
{
    std::u16string out;
    // Going through unsigned char keeps a byte above 127 from being sign-extended into a different
    // character.
    for (const char* c = text; *c; ++c) out += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return out;
}

// The display name of an option, unless it cannot be read or is "unknown".
bool OptionName(IDataMgr* data, const std::string& feature, const std::string& option, std::u16string& out)
{
    out.clear();
    if (!data->GetOptionDisplayNameW(feature, option, out) || out == u"unknown") {
        out.clear();
        return false;
    }
    return true;
}

// The user's name of a custom option, else its display name; `bracketsId` cuts a weight group.
bool PaperOptionText(const std::string& feature, const char* optionFeature, std::u16string& out, IDataMgr* data,
                     UINT bracketsId)
{
    out.clear();
    std::string value;
    if (!ReadValue(data, feature, value)) return false;
    // A custom option without a stored name is not a failure; it falls through to the display name
    // below.
    if (value.compare(0, 6, "Custom") == 0 && GetCustomName(data, value, out)) return true;
    if (!OptionName(data, optionFeature, value, out)) return false;
    // An id of 0 means that the name is kept whole. A name the user gave has already been returned
    // above and is never cut.
    if (bracketsId) RemoveBracketedRemark(out, bracketsId, data, true);
    return true;
}

// The "InputBin" options that a rule hides.
std::set<std::string> HiddenTrays(IDataMgr* data)
{
    std::set<std::string> hidden;
    CCstOptionsInfo states;
    // When the rules cannot be evaluated, no tray counts as hidden.
    if (!data->EvaluateRulesEx(nullptr, 0, "InputBin", &states)) return hidden;
    for (const CCstOptionLevel& level : states.GetList())
        if (level.level == kCstHide) hidden.insert(level.option);
    return hidden;
}

} // namespace

bool IsBidiCommunicationEnabled(IDataMgr* data)
{
    if (!data) return false;
    std::string value;
    if (SUCCEEDED(data->GetOptionString("IsIEProtectedProcess", value)) && value == "True") return false;
    std::string feature;
    // The feature that holds the switch differs between feature sets, so its name is looked up
    // before its value is read.
    if (FAILED(GetTrayInfoFeatureName(data, feature))) return false;
    return SUCCEEDED(data->GetOptionString(feature, value)) && value == "On";
}

void RemoveBracketedRemark(std::u16string& text, UINT bracketsId, IDataMgr* data, bool weightOnly)
{
    std::u16string brackets;
    // Without both bracket characters the text stays as it is.
    if (!data || !data->GetPlugInString(bracketsId, brackets) || brackets.size() < 2) return;
    // With the brackets "()" the text "A4 (210x297mm)" has its last opening one at 3 and its last
    // closing one at 13; the part before is "A4 ", which loses its blank and leaves "A4".
    const size_t open = text.rfind(brackets[0]);
    const size_t close = text.rfind(brackets[1]);
    if (open == std::u16string::npos || close == std::u16string::npos || open >= close) return;
    if (weightOnly && !ContainsWeightUnit(std::u16string_view(text).substr(open + 1, close - open - 1))) return;
    std::u16string before = text.substr(0, open);
    if (!before.empty() && before.back() == u' ') before.pop_back();
    // Text after the group is kept, so "A4 (x) R" becomes "A4 R".
    text = before + text.substr(close + 1);
}

bool IsCustomTraySize(const std::string& value)
{
    return value.compare(0, kCustomSize.size(), kCustomSize) == 0;
}

bool ParseTraySize(const std::string& value, UINT32& width, UINT32& length)
{
    // The colon follows "*Size" at once, and the comma comes after it.
    const size_t colon = kCustomSize.size();
    const size_t comma = value.find(',');
    if (!IsCustomTraySize(value) || value.size() <= colon || value[colon] != ':' || comma == std::string::npos ||
        comma < colon)
        return false;
    const std::string_view text(value);
    // The width may already be written when the length turns out to be bad, so a caller uses
    // neither number unless the answer is true.
    return ParseMicrometres(text.substr(colon + 1, comma - colon - 1), width) &&
           ParseMicrometres(text.substr(comma + 1), length);
}

std::u16string FormatTraySize(UINT32 width, UINT32 length, bool inches)
{
    // Large enough for the extremes: 4294967295 micrometres is 4294967 whole millimetres or
    // 169093.2 inches, so either text stays under 20 characters.
    char text[64] = {};
    // A width of 210000 gives 8267 thousandths and the text 8.2. Unlike FormatPaperSizeText,
    // nothing is rounded to hundredths first: 210700 gives 8295 and 8.2 here, but 8.3 there.
    if (inches) {
        // Thousandths of an inch, then whole inches and the tenths cut from the rest.
        const UINT64 w = static_cast<UINT64>(width) * 10 / 254;
        const UINT64 l = static_cast<UINT64>(length) * 10 / 254;
        std::snprintf(text, sizeof(text), "%llu.%llux%llu.%llu\"", static_cast<unsigned long long>(w / 1000),
                      static_cast<unsigned long long>(w % 1000 / 100), static_cast<unsigned long long>(l / 1000),
                      static_cast<unsigned long long>(l % 1000 / 100));
    } else {
        std::snprintf(text, sizeof(text), "%lux%lumm", static_cast<unsigned long>(width / 1000),
                      static_cast<unsigned long>(length / 1000));
    }
    return Ascii(text);
}

bool ReadInchUnits(IDataMgr* data, bool& inches)
{
    std::list<std::string> values;
    if (!data || FAILED(data->GetFeatureAttributeString("Units", "DefaultOption", values)) || values.empty())
        return false;
    // Any other default counts as metric. An unreadable one is reported by the return value
    // instead, so that a caller does not mistake it for millimetres.
    inches = values.front() == "Inches";
    return true;
}

bool GetCustomName(IDataMgr* data, const std::string& option, std::u16string& out)
{
    std::u16string name;
    // The output is written only on success, so PaperOptionText can go on to the display name with
    // it still empty.
    if (!data || FAILED(data->GetOptionW(option + "_CustomName", name)) || name.empty()) return false;
    out = name;
    return true;
}

bool GetTrayPaperSizeText(const std::string& feature, std::u16string& out, IDataMgr* data,
                          const std::u16string& duplicates, bool byDisplayName)
{
    out.clear();
    std::string value;
    if (!ReadValue(data, feature, value)) return false;
    // Anything that begins like a custom size is settled in this branch: a malformed one fails
    // here and is not looked up as a paper name.
    if (IsCustomTraySize(value)) {
        UINT32 width = 0;
        UINT32 length = 0;
        bool inches = false;
        if (!ParseTraySize(value, width, length) || !ReadInchUnits(data, inches)) return false;
        out = FormatTraySize(width, length, inches);
        return true;
    }
    std::u16string full;
    if (byDisplayName) {
        if (!OptionName(data, "PaperSize", value, full)) return false;
    } else {
        std::list<std::string> base;
        if (FAILED(data->GetOptionAttributeString("PaperSize", value, "DisplayNameBase", base)) || base.empty() ||
            base.front() == "unknown")
            return false;
        full = Utf8ToWString(base.front());
    }
    std::u16string shortName = full;
    // The result of the cut is compared with the list, so the list must hold names cut with the
    // same brackets, as EnumTrayPaperInfo does.
    RemoveBracketedRemark(shortName, kSizeBracketsText, data, false);
    // The marks on both sides make this a match of whole names: "|A4|" is not found in "|A4
    // Wide|".
    out = duplicates.find(u"|" + shortName + u"|") != std::u16string::npos ? full : shortName;
    return true;
}

bool GetTrayFeedDirectionText(const std::string& feature, std::u16string& out, IDataMgr* data)
{
    out.clear();
    std::string value;
    if (!ReadValue(data, feature, value) || (value != "LEF" && value != "SEF")) return false;
    std::string switched;
    const bool fb = SUCCEEDED(data->GetOptionString("pfsst_FeedDirection", switched)) && switched == "FB";
    // The comparison acts as a switch: without "FB", "LEF" takes text A and "SEF" text B; with
    // "FB" they change places. A setting that cannot be read counts as not "FB".
    const UINT id = (value == "LEF") == fb ? kFeedDirectionTextB : kFeedDirectionTextA;
    if (!data->GetPlugInString(id, out)) {
        out.clear();
        return false;
    }
    return true;
}

bool GetTrayPaperTypeText(const std::string& feature, std::u16string& out, IDataMgr* data)
{
    return PaperOptionText(feature, "PaperType", out, data, kWeightBracketsText);
}

bool GetTrayPaperColorText(const std::string& feature, std::u16string& out, IDataMgr* data)
{
    // The 0 leaves any bracketed part of a colour name in place.
    return PaperOptionText(feature, "PaperColor", out, data, 0);
}

void EnumTrayPaperInfo(std::u16string& out, IDataMgr* data)
{
    out.clear();
    std::vector<std::string> trays;
    if (!data || FAILED(data->GetOptionNames("InputBin", trays, 0))) return;
    const std::set<std::string> hidden = HiddenTrays(data);
    std::map<std::u16string, int> counted; // in ascending order of the names
    // Counts tray positions from 1, not options: "Bypass" uses up a number, while hidden and
    // automatic entries do not. For "Auto", a tray, "Bypass" and another tray, the two trays get 1
    // and 3, which AdjustTrayIndex then turns into the number in the feature name.
    UINT counter = 1;
    for (const std::string& tray : trays) {
        if (hidden.count(tray) || tray == "Auto" || tray == "Auto_Type_Color") continue;
        if (tray == "Bypass") {
            ++counter;
            continue;
        }
        const std::string feature = "PaperSize_Tray" + std::to_string(AdjustTrayIndex(data, counter));
        // Advanced before the size is read, so a tray with no size or a custom one still takes its
        // number and the trays after it keep theirs.
        ++counter;
        std::string value;
        if (!ReadValue(data, feature, value) || IsCustomTraySize(value)) continue;
        std::u16string name;
        if (!OptionName(data, "PaperSize", value, name)) continue;
        RemoveBracketedRemark(name, kSizeBracketsText, data, false);
        ++counted[name];
    }
    // Each repeated name appears once, however many trays hold it, and brings its own two marks:
    // A4 twice, A3 twice and A5 once give "|A3||A4|".
    for (const auto& [name, count] : counted)
        if (count > 1) out += u"|" + name + u"|";
}

} // namespace Zqpf
