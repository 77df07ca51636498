/*
 * Answers small questions about the settings by reading options through the data manager on each
 * call, keeping no setting between calls. Most tests rest on IsSettingEqual, where a null manager
 * or a failed read counts as not equal. Numbers arrive as text and go through two parsers that
 * saturate instead of wrapping. The job-type default is the exception: it looks beyond the current
 * options to the customization and to the pre-configuration from MakePreConfig.
 */
#include "ui/controls/display/setting_rules.h"

#include "ui/controls/display/session_seams.h"

#include "framework/description/CPreConfigInfo.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <list>
#include <memory>
#include <string_view>
#include <utility>

namespace Zqpf {

namespace {

constexpr int kMostPasscodeDigits = 12;

// The leading decimal digits of `text` as a number, saturated so that a long run cannot wrap.
int LeadingNumber(const std::string& text)
{
    // Wider than the result, so one more digit can be added before the bound is tested:
    // "99999999999999" leaves the loop at 0x7FFFFFFF.
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

// The decimal number at the start of `text` after blanks, with an optional sign; 0 without
// digits, saturated at the 32-bit bounds.
INT32 LeadingSignedNumber(std::u16string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r'))) ++at;
    // At most one sign is taken, so "--5" has no digits after it and gives 0.
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    long long value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = value * 10 + (text[at] - u'0');
        // Stops just past 0x80000000, the largest magnitude needed: it is valid as a negative
        // number and saturates as a positive one.
        if (value > 0x80000000LL) break;
    }
    // The lowest value is returned by itself because its magnitude has no positive 32-bit
    // counterpart.
    if (negative) return value >= 0x80000000LL ? INT32(-0x7FFFFFFF - 1) : static_cast<INT32>(-value);
    return value > 0x7FFFFFFF ? INT32(0x7FFFFFFF) : static_cast<INT32>(value);
}

} // namespace

bool IsSettingEqual(IDataMgr* data, const std::string& feature, const std::string& option)
{
    std::string value;
    return data && SUCCEEDED(data->GetOptionString(feature, value)) && value == option;
}

bool GetPairedPaperSize(const std::string& paperSize, std::string& paired)
{
    // Made once for the process, walked in its order.
    static const std::pair<const char*, const char*> kPairs[] = {
        {"A3", "A4"},           {"A4", "A3"},           {"B4", "B5"},       {"B5", "B4"},
        {"Tabloid", "Letter"},  {"Letter", "Tabloid"},  {"8KAI", "16KAI"},  {"16KAI", "8KAI"},
        {"8KAI_GCO", "16KAI_GCO"}, {"16KAI_GCO", "8KAI_GCO"}};
    // Both directions are listed, so one pass finds the partner from either side.
    for (const auto& [size, partner] : kPairs)
        if (paperSize == size) {
            paired = partner;
            return true;
        }
    paired.clear();
    return false;
}

bool IsPaperSizeIn(IDataMgr* data, const char* macro, const std::string& paperSize)
{
    std::list<std::string> sizes;
    if (!data || !data->EvaluateMacro(macro, "PaperSize", sizes)) return false;
    for (const std::string& size : sizes)
        if (size == paperSize) return true;
    return false;
}

bool IsCurrentPaperSizeIn(IDataMgr* data, const char* macro)
{
    std::string current;
    return data && SUCCEEDED(data->GetOptionString("PaperSize", current)) && IsPaperSizeIn(data, macro, current);
}

bool GetFinisherFeatureSet(IDataMgr* data, INT32& dx, INT32& dy)
{
    // Cleared first, so each early return leaves both offsets at 0.
    dx = 0;
    dy = 0;
    if (!data || IsSettingEqual(data, "PDLKind", "KVL")) return false;
    // An unreadable Finisher fails the first test, so it counts as a printer that has one.
    if (!IsSettingEqual(data, "Finisher", "None") || IsSettingEqual(data, "pfsst_FeatureSet", "ZQ") ||
        IsSettingEqual(data, "CoilPunch", "True"))
        return false;
    std::u16string text;
    // A missing text still answers true, with an offset of 0.
    if (!data->GetPlugInString(kFinisherOffsetText, text)) return true;
    // Text after the number is ignored: " -12 units" gives -12.
    dy = LeadingSignedNumber(text);
    return true;
}

bool IsMixSizeSecondPattern(IDataMgr* data)
{
    return IsSettingEqual(data, "pfsst_MixSizeSettingPattern", "Second") &&
           IsSettingEqual(data, "FitToOrientation", "On") && IsSettingEqual(data, "EnableMixSizePrint", "True");
}

std::string GetSettingOption(IDataMgr* data, const std::string& feature)
{
    std::string option;
    // Clears whatever a failed read may have left in the text.
    if (!data || FAILED(data->GetOptionString(feature, option))) option.clear();
    return option;
}

int GetMinPasscodeDigits(IDataMgr* data)
{
    std::string value;
    if (!data || FAILED(data->GetOptionString("MinDigitPasscode", value))) return 0;
    // Comparing with the written form of each number accepts only the plain spelling: "4" gives 4,
    // while "04" and "4 " give 0.
    for (int digits = 1; digits <= kMostPasscodeDigits; ++digits)
        if (value == std::to_string(digits)) return digits;
    return 0;
}

int GetMaxBookletNumber(IDataMgr* data)
{
    std::string option;
    if (!data || FAILED(data->GetOptionString("MaxBookletNumber", option))) return 0;
    // "MaxBooklet_15" is read from "15"; an option without an underscore, such as "20", is read
    // whole.
    const size_t underscore = option.rfind('_');
    return LeadingNumber(underscore == std::string::npos ? option : option.substr(underscore + 1));
}

bool IsBookletSubsetOverLimit(IDataMgr* data)
{
    INT sheets = 0;
    if (!data || FAILED(data->GetOptionInt("SheetsPerSubsets", sheets))) sheets = 0;
    // A limit of 0 or below is none: the device did not say how many sheets it folds.
    const int limit = GetMaxBookletNumber(data);
    // The limit is tested first, so without one the other settings are not read. Exactly the limit
    // is still allowed: 15 of 15 is not over, 16 is.
    return limit > 0 && IsSettingEqual(data, "PageLayout", "Booklet") && IsSettingEqual(data, "Divide", "CustomSubsets") &&
           IsSettingEqual(data, "BookletFinishing", "FoldAndStaple") && sheets > limit;
}

bool IsSampleOrSecureDefaultJobType(IDataMgr* data)
{
    if (!data) return false;
    // Held for the whole call so that both job types are asked of the same reading; a null result
    // counts as no default.
    const std::unique_ptr<CPreConfigInfo> preConfig = MakePreConfig(data->GetContext());
    const CCustomizeInfo customize(data->GetDeviceModelMgr());
    return customize.IsDefaultSelected("JobType", "SamplePrint") ||
           customize.IsDefaultSelected("JobType", "SecurePrint") ||
           (preConfig && (preConfig->IsDefaultOptionSelected("JobType", "SamplePrint", data) ||
                          preConfig->IsDefaultOptionSelected("JobType", "SecurePrint", data)));
}

} // namespace Zqpf
