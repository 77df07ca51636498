#pragma once
// Small questions about the current settings that several displays and the opening of a sheet
// ask: whether a feature reads a given option, the shortest passcode the administrator allows,
// and whether a folded and stapled booklet's subsets hold more sheets than the device can fold.
// Each reads the model afresh through the data-manager facade (borrowed; null answers as an
// unreadable setting). One UI thread.

#include <string>

namespace Zqpf {

class IDataMgr;

// True when `feature` reads and its option is exactly `option`; false otherwise.
bool IsSettingEqual(IDataMgr* data, const std::string& feature, const std::string& option);
// The option of `feature`; empty when it cannot be read.
std::string GetSettingOption(IDataMgr* data, const std::string& feature);

// The fewest characters a passcode or billing password must have: "MinDigitPasscode" read as
// text, "1" to "12" give 1 to 12; "0", any other value and an unreadable setting give 0.
int GetMinPasscodeDigits(IDataMgr* data);

// The most sheets per subset of a folded and stapled booklet: the decimal digits after the last
// "_" of the option of "MaxBookletNumber" (the whole option when it has none; 0 without leading
// digits or when the setting cannot be read).
int GetMaxBookletNumber(IDataMgr* data);

// True exactly when "PageLayout" is "Booklet", "Divide" is "CustomSubsets", "BookletFinishing"
// is "FoldAndStaple" and "SheetsPerSubsets" (0 when unreadable) is above GetMaxBookletNumber,
// which is above 0 (a limit of 0 is no limit).
bool IsBookletSubsetOverLimit(IDataMgr* data);

// True when the customization or the administrator's pre-configuration (MakePreConfig) makes
// "SamplePrint" or "SecurePrint" the default of "JobType": such a job-type dialog opens with
// its job-type command. The pre-configuration is read once per call.
bool IsSampleOrSecureDefaultJobType(IDataMgr* data);

} // namespace Zqpf
