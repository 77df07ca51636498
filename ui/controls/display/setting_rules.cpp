#include "ui/controls/display/setting_rules.h"

#include "ui/controls/display/session_seams.h"

#include "framework/description/CPreConfigInfo.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <memory>

namespace Zqpf {

namespace {

constexpr int kMostPasscodeDigits = 12;

// The leading decimal digits of `text` as a number, saturated so that a long run cannot wrap.
int LeadingNumber(const std::string& text)
{
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

} // namespace

bool IsSettingEqual(IDataMgr* data, const std::string& feature, const std::string& option)
{
    std::string value;
    return data && SUCCEEDED(data->GetOptionString(feature, value)) && value == option;
}

std::string GetSettingOption(IDataMgr* data, const std::string& feature)
{
    std::string option;
    if (!data || FAILED(data->GetOptionString(feature, option))) option.clear();
    return option;
}

int GetMinPasscodeDigits(IDataMgr* data)
{
    std::string value;
    if (!data || FAILED(data->GetOptionString("MinDigitPasscode", value))) return 0;
    for (int digits = 1; digits <= kMostPasscodeDigits; ++digits)
        if (value == std::to_string(digits)) return digits;
    return 0;
}

int GetMaxBookletNumber(IDataMgr* data)
{
    std::string option;
    if (!data || FAILED(data->GetOptionString("MaxBookletNumber", option))) return 0;
    const size_t underscore = option.rfind('_');
    return LeadingNumber(underscore == std::string::npos ? option : option.substr(underscore + 1));
}

bool IsBookletSubsetOverLimit(IDataMgr* data)
{
    INT sheets = 0;
    if (!data || FAILED(data->GetOptionInt("SheetsPerSubsets", sheets))) sheets = 0;
    // A limit of 0 or below is none: the device did not say how many sheets it folds.
    const int limit = GetMaxBookletNumber(data);
    return limit > 0 && IsSettingEqual(data, "PageLayout", "Booklet") && IsSettingEqual(data, "Divide", "CustomSubsets") &&
           IsSettingEqual(data, "BookletFinishing", "FoldAndStaple") && sheets > limit;
}

bool IsSampleOrSecureDefaultJobType(IDataMgr* data)
{
    if (!data) return false;
    const std::unique_ptr<CPreConfigInfo> preConfig = MakePreConfig(data->GetContext());
    const CCustomizeInfo customize(data->GetDeviceModelMgr());
    return customize.IsDefaultSelected("JobType", "SamplePrint") ||
           customize.IsDefaultSelected("JobType", "SecurePrint") ||
           (preConfig && (preConfig->IsDefaultOptionSelected("JobType", "SamplePrint", data) ||
                          preConfig->IsDefaultOptionSelected("JobType", "SecurePrint", data)));
}

} // namespace Zqpf
